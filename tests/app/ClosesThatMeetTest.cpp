// Two closes that meet: a close reaches a document while another close's "Save Changes?" about it
// is open. Ctrl+F4 posts its close, so keys pressed while the program is busy (a long stroke)
// run inside the question that a close box, Close All or a second Ctrl+F4 opened meanwhile;
// and a command chosen while a question is up reaches the windows beneath it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>
#include <QTest>
#include <QWindow>

#include <optional>
#include <vector>

#include "AppTestSupport.h"
#include "EditorKinds.h"
#include "app/DocTemplates.h"
#include "app/FrameKeys.h"
#include "app/NewProjectHooks.h"
#include "app/WindowArrangement.h"
#include "cursor/CursorHooks.h"
#include "editor/CursorEditorKinds.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "platform/MDIChildWnd.h"
#include "platform/View.h"
#include "ui/VtDialog.h"

namespace {

// The questions are the real "Save Changes?" dialogs, answered by a click on their buttons.
struct RealQuestions : apptest::ScriptedPrompts {
    int SaveChanges(const QString& path) override { return CAppPrompts::SaveChanges(path); }
};

enum class Close { ctrlF4, closeAllKey, closeBox, exitMenu, closeAllMenu, windowCloseBox };

const char* NameOf(Close how) {
    switch (how) {
        case Close::ctrlF4: return "Ctrl+F4";
        case Close::closeAllKey: return "Ctrl+Shift+F4";
        case Close::closeBox: return "the close box";
        case Close::exitMenu: return "File > Exit";
        case Close::closeAllMenu: return "File > Close All";
        case Close::windowCloseBox: return "the document window's close box";
    }
    return "";
}

void Do(Close how, CMainFrame& frame, CMDIChildWnd* window) {
    QWidget* focus = QApplication::focusWidget();
    switch (how) {
        case Close::ctrlF4:
            QTest::keyClick(focus ? focus : &frame, Qt::Key_F4, Qt::ControlModifier);
            break;
        case Close::closeAllKey:
            QTest::keyClick(focus ? focus : &frame, Qt::Key_F4, Qt::ControlModifier | Qt::ShiftModifier);
            break;
        case Close::closeBox: {
            // What the window manager's close button sends to the main window.
            QCloseEvent event;
            QCoreApplication::sendEvent(frame.windowHandle(), &event);
            break;
        }
        case Close::exitMenu: EXPECT_TRUE(apptest::ClickMenuCommand(frame, 57665)); break;
        case Close::closeAllMenu: EXPECT_TRUE(apptest::ClickMenuCommand(frame, 33371)); break;
        case Close::windowCloseBox: window->close(); break;  // what its close button does
    }
}

}  // namespace

// Each table row: the closes pressed while the program is busy (nothing runs between them), the
// close chosen while the first question is open, and the answer clicked. The document is asked
// about once, a No leaves its file as it was, and the close that asked goes on as answered: the
// one that met it neither asks, nor saves, nor closes. In the library rows the document is a
// library whose cursor window (linked to it, with the focus) holds edits: the library's close
// asks about both, and the cursor window's own close that meets it asks nothing.
TEST(ClosesThatMeet, EachDocumentIsAskedOnceAndNoNeverSaves) {
    struct Case {
        std::vector<Close> busy;
        std::optional<Close> during;
        int answer;
        bool exits;  // the main window has closed
        bool library = false;
    };
    const Case cases[] = {
        {{Close::ctrlF4, Close::closeBox}, {}, kIdNo, true},
        {{Close::ctrlF4, Close::closeBox}, {}, kIdYes, true},
        {{Close::ctrlF4, Close::ctrlF4}, {}, kIdNo, false},
        {{Close::ctrlF4, Close::closeAllKey}, {}, kIdNo, false},
        {{Close::ctrlF4}, Close::exitMenu, kIdNo, false},
        {{Close::ctrlF4}, Close::closeBox, kIdYes, false},
        {{Close::closeAllMenu}, Close::exitMenu, kIdNo, false},
        {{Close::exitMenu}, Close::closeAllMenu, kIdNo, true},
        {{Close::closeBox}, Close::closeAllMenu, kIdYes, true},
        {{Close::ctrlF4, Close::windowCloseBox}, {}, kIdNo, false, true},
        {{Close::ctrlF4, Close::windowCloseBox}, {}, kIdYes, false, true},
        {{Close::ctrlF4, Close::closeBox}, {}, kIdNo, true, true},
    };
    const apptest::EditorKinds kinds;
    for (const Case& c : cases) {
        std::string name;
        for (Close how : c.busy) name += std::string(NameOf(how)) + ", ";
        if (c.during) name += std::string("while asked ") + NameOf(*c.during) + ", ";
        SCOPED_TRACE(name + (c.answer == kIdYes ? "Yes" : "No") + (c.library ? ", a library" : ""));

        libuitest::LibrarySandbox box;
        ASSERT_TRUE(box.StartWithoutNewProject());
        RealQuestions prompts;
        SetPrompts(&prompts);
        SetLibraryPrompts(nullptr);
        CMainFrame& frame = box.Frame();
        frame.show();
        QApplication::setActiveWindow(&frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

        QString path;
        CDocument* doc = nullptr;
        CView* focus = nullptr;
        QStringList expected;
        if (c.library) {
            std::vector<std::unique_ptr<CIconGroup>> groups;
            groups.push_back(libuitest::StaticGroup("a", 1));
            path = box.Library("big.cul", groups);
            doc = box.app->OpenDocumentFile(path);
            ASSERT_NE(doc, nullptr);
            auto* library = dynamic_cast<CFileCulView*>(doc->GetFirstView());
            ASSERT_NE(library, nullptr);
            library->List().SetSel(0, true);
            library->OnOpenCursor();
            QCoreApplication::processEvents();
            focus = ChildFramesInOrder(frame.MdiArea()).front()->GetActiveView();
            ASSERT_NE(focus->GetDocument(), doc) << "a cursor window opened";
            focus->GetDocument()->SetModifiedFlag(true);
            // The question about the cursor windows, then (Yes) the library's own.
            expected << "1228:" + path;
            if (c.answer == kIdYes) expected << path;
        } else {
            path = apptest::Q(box.dir / "big.png");
            QImage picture(40, 30, QImage::Format_RGB32);
            picture.fill(Qt::red);
            ASSERT_TRUE(picture.save(path));
            doc = box.app->OpenDocumentFile(path);
            ASSERT_NE(doc, nullptr);
            doc->SetModifiedFlag(true);
            focus = doc->GetFirstView();
            expected << path;
        }
        CMDIChildWnd* window = doc->GetFirstView()->GetParentFrame();
        frame.MdiArea()->setActiveSubWindow(focus->GetParentFrame());
        focus->setFocus();
        QFile::resize(path, 0);  // so that a save shows
        box.AnswerYesToChangedFiles();

        QStringList asked;
        std::optional<Close> during = c.during;
        SetModalDialogHook([&](CVtDialog& d) {
            if (d.GetTemplateId() == 1228) asked << "1228:" + d.GetDlgItemText(5513);
            else if (d.GetTemplateId() == 1229) asked << d.GetDlgItemText(5513);
            else return;
            if (during) {
                const Close how = *during;
                during.reset();
                Do(how, frame, window);
            }
            // The question's event loop: what was posted meanwhile runs before the answer.
            QCoreApplication::processEvents();
            QTest::mouseClick(d.GetDlgItem(c.answer), Qt::LeftButton);
        });
        for (Close how : c.busy) Do(how, frame, window);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        apptest::FlushDeletes();

        EXPECT_EQ(asked, expected) << "asked once";
        EXPECT_EQ(QFileInfo(path).size() > 0, c.answer == kIdYes) << "a No never saves";
        EXPECT_EQ(box.OpenCount(), 0) << "the first close closed it";
        EXPECT_EQ(frame.isVisible(), !c.exits);
        SetPrompts(&box.prompts);
        SetLibraryPrompts(&box.libPrompts);
        box.Stop();
    }
}
