// A program file's window: the cursor windows that write into it (it never closes while one of
// them stays open, and Exit and Close All stop when a cursor cannot be written back or its
// window's close is refused), and the name Save As gives it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QMdiArea>
#include <QTest>

#include "CursorFileBytes.h"
#include "EditorKinds.h"
#include "library_ui/LibraryUiTestSupport.h"
#include "app/MainFrame.h"
#include "app/WindowArrangement.h"
#include "cursor/CurIcoFile.h"
#include "cursor/ui/CursorDoc.h"
#include "editor/CursorView.h"
#include "library/ui/FileExeDoc.h"
#include "library/ui/FileExeView.h"
#include "platform/MDIChildWnd.h"

using namespace libuitest;

namespace {

// Every question answered from the table and recorded.
struct Answers : apptest::ScriptedPrompts {
    int editWindows = kIdYes;  // "Save changes in the all edit windows ...?"
    int program = kIdNo;       // "Save Changes?" about the program file
    int cursor = kIdCancel;    // "Save Changes?" about the cursor window
    int Message(const QString& text, uint32_t flags) override {
        messages << text;
        if (text.startsWith(QStringLiteral("Save changes in the all edit windows"))) return editWindows;
        return (flags & 0x0F) == 4 ? kIdNo : kIdOk;
    }
    int SaveChanges(const QString& path) override {
        asked << "save:" + path;
        return path.endsWith(QStringLiteral(".dll")) ? program : cursor;
    }
};

enum class Closing { ctrlF4, exit, closeAll };

// A program with data after its image (it opens as a program file) holding two cursors.
QString ProgramFile(LibrarySandbox& box, const std::string& name) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(StaticGroup("a", 1));
    groups.push_back(StaticGroup("b", 2));
    const QString dll = apptest::Q(box.dir / name);
    if (!orv::WriteCursorLibraryDll(orv::QStringToPath(dll), orv::GroupPointers(groups)).ok()) return {};
    QFile f(dll);
    if (!f.open(QIODevice::Append)) return {};
    f.write("TRAILING");
    return dll;
}

// The main window shown and active, and a program file of two cursors opened in it.
CFileExeView* ShowProgramFile(LibrarySandbox& box, const std::string& name, QString* path) {
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    if (!QTest::qWaitForWindowActive(&frame)) return nullptr;
    *path = ProgramFile(box, name);
    CDocument* doc = path->isEmpty() ? nullptr : box.app->OpenDocumentFile(*path);
    return doc ? dynamic_cast<CFileExeView*>(doc->GetFirstView()) : nullptr;
}

}  // namespace

// Cursor 2 is edited in its window, then replaced in the program's window, so that the edit has
// nowhere to go in the program file: each way of closing asks, the write-back fails with its
// message, and unless the cursor window's own question is answered No nothing closes and the
// edit stays.
TEST(ProgramFileWindows, TheProgramNeverClosesUnderACursorWindowThatWritesIntoIt) {
    struct Case {
        const char* name;
        Closing how;
        int program;  // the answer about the program file
        int cursor;   // the answer about the cursor window
        bool closes;  // everything closed (and, for Exit, the program ended)
    } const cases[] = {
        {"Ctrl+F4, No, Cancel", Closing::ctrlF4, kIdNo, kIdCancel, false},
        {"Ctrl+F4, No, Yes", Closing::ctrlF4, kIdNo, kIdYes, false},
        {"Ctrl+F4, No, No", Closing::ctrlF4, kIdNo, kIdNo, true},
        {"Exit, Yes", Closing::exit, kIdYes, kIdCancel, false},
        {"Exit, No, Cancel", Closing::exit, kIdNo, kIdCancel, false},
        {"Exit, No, Yes", Closing::exit, kIdNo, kIdYes, false},
        {"Exit, No, No", Closing::exit, kIdNo, kIdNo, true},
        {"Close All, No, Cancel", Closing::closeAll, kIdNo, kIdCancel, false},
        {"Close All, Yes", Closing::closeAll, kIdYes, kIdCancel, false},
    };
    const apptest::EditorKinds kinds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LibrarySandbox box;
        ASSERT_TRUE(box.StartQuiet());
        Answers answers;
        answers.program = c.program;
        answers.cursor = c.cursor;
        SetPrompts(&answers);
        box.libPrompts.modifyAnswer = kIdYes;
        CMainFrame& frame = box.Frame();
        frame.show();
        QApplication::setActiveWindow(&frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));

        const QString dll = ProgramFile(box, "c.dll");
        ASSERT_FALSE(dll.isEmpty());
        CDocument* doc = box.app->OpenDocumentFile(dll);
        auto* program = doc ? dynamic_cast<CFileExeView*>(doc->GetFirstView()) : nullptr;
        ASSERT_NE(program, nullptr);
        const QByteArray before = FileBytes(dll);

        program->List().DeselectAll();
        program->List().SetSel(1, true);
        program->List().setFocus();
        QTest::keyClick(&program->List(), Qt::Key_Return);
        QCoreApplication::processEvents();
        auto* cursor = dynamic_cast<CCursorView*>(ChildFramesInOrder(frame.MdiArea()).front()->GetActiveView());
        ASSERT_TRUE(cursor && cursor->IsEditingItemOf(program, 0));
        ASSERT_TRUE(apptest::ChooseMenuCommand(frame, 32849));  // Image > Invert Colors
        ASSERT_TRUE(cursor->IsModified());
        QPointer<CCursorView> cursorAlive = cursor;

        // The item leaves the program's list under the window, the program file changed (Replace
        // Cursor settles its windows first, so the list is changed here as nothing the user does).
        program->List().DeleteItem(1);
        program->GetDocument()->SetModifiedFlag(true);

        frame.MdiArea()->setActiveSubWindow(program->GetParentFrame());
        program->List().setFocus();
        switch (c.how) {
            case Closing::ctrlF4: {
                QWidget* focus = QApplication::focusWidget();
                QTest::keyClick(focus ? focus : static_cast<QWidget*>(&frame), Qt::Key_F4, Qt::ControlModifier);
                break;
            }
            case Closing::exit: ASSERT_TRUE(apptest::ChooseMenuCommand(frame, 57665)); break;
            case Closing::closeAll: ASSERT_TRUE(apptest::ChooseMenuCommand(frame, 33371)); break;
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        apptest::FlushDeletes();

        EXPECT_GE(answers.messages.filter(QStringLiteral("The cursor is no longer in the program file")).size(), 1)
            << answers.messages.join(" | ").toStdString();
        if (c.closes) {
            EXPECT_EQ(box.OpenCount(), 0);
            if (c.how == Closing::exit) EXPECT_FALSE(frame.isVisible());
        } else {
            ASSERT_EQ(box.OpenCount(), 2) << "neither window closed";
            ASSERT_TRUE(cursorAlive);
            EXPECT_TRUE(cursor->IsModified()) << "the edit stays";
            EXPECT_TRUE(cursor->IsEditingItemOf(program, 0));
            EXPECT_EQ(cursor->GetDoc()->GetSourceTitle(), QStringLiteral("c.dll"));
            EXPECT_TRUE(frame.isVisible());
            cursor->GetDoc()->SetModifiedFlag(false);
            program->GetDocument()->SetModifiedFlag(false);
        }
        EXPECT_EQ(FileBytes(dll), before) << "nothing was written into the file";
        SetPrompts(&box.prompts);
        box.Stop();
    }
}

// A program file saved under a new name with File > Save As enters File > Open Recent and the
// Recently Used box under that name, which the box shows while its window is the active one.
TEST(ProgramFileWindows, SaveAsEntersTheRecentFilesUnderTheNewName) {
    const apptest::EditorKinds kinds;
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    CMainFrame& frame = box.Frame();
    QString dll;
    CFileExeView* program = ShowProgramFile(box, "u32.dll", &dll);
    ASSERT_NE(program, nullptr);
    CDocument* doc = program->GetDocument();
    program->List().DeselectAll();
    program->List().SetSel(1, true);
    ASSERT_TRUE(program->ReplaceCursorFromFile(box.File("same.cur", apptest::CursorFileBytes({32}, 40))));
    const QString copy = apptest::Q(box.dir / "u32b.dll");
    box.libPrompts.saveNames = {copy};
    program->List().setFocus();
    ASSERT_TRUE(apptest::ChooseMenuCommand(frame, 57604));  // File > Save As...
    ASSERT_EQ(doc->GetPathName(), copy);
    frame.UpdateUiOnTimer();
    EXPECT_EQ(frame.RecentlyUsedBox()->currentText(), copy);
    EXPECT_EQ(g_astrRecentlyUsed.value(0), copy);
    QStringList recent;
    if (QMenu* menu = apptest::MenuHolding(frame, 33900))
        for (QAction* a : menu->actions())
            if (a->isEnabled()) recent << a->statusTip();
    EXPECT_EQ(recent.value(0), copy) << recent.join(" | ").toStdString();
    EXPECT_TRUE(recent.contains(dll));
}

// A cursor of a program file opened with Enter is titled as the program's list names it (its
// place in the file), not "Untitled".
TEST(ProgramFileWindows, ACursorWindowTakesTheNameTheListGivesIt) {
    const apptest::EditorKinds kinds;
    LibrarySandbox box;
    ASSERT_TRUE(box.StartQuiet());
    CMainFrame& frame = box.Frame();
    QString dll;
    CFileExeView* program = ShowProgramFile(box, "named.dll", &dll);
    ASSERT_NE(program, nullptr);
    program->List().DeselectAll();
    program->List().SetSel(1, true);
    program->List().setFocus();
    QTest::keyClick(&program->List(), Qt::Key_Return);
    QCoreApplication::processEvents();
    auto* cursor = dynamic_cast<CCursorView*>(ChildFramesInOrder(frame.MdiArea()).front()->GetActiveView());
    ASSERT_TRUE(cursor && cursor->IsEditingItemOf(program, 0));
    const QString title = cursor->GetParentFrame()->windowTitle();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Cursor 2 - Static Cursor (embedded in"))) << title.toStdString();
}
