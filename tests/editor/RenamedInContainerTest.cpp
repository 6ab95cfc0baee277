// A cursor renamed in its library while its window is open: the window's Ctrl+S writes the
// pixels back and leaves the library's name as it is; the window's title follows that name.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <map>
#include <memory>

#include "EditorTestSupport.h"
#include "app/MainFrame.h"
#include "cursor/IconGroup.h"
#include "cursor/ui/CursorContainer.h"
#include "cursor/ui/CursorDoc.h"

namespace {

// A library window as the cursor window sees it: cursors kept as groups, written back as the
// library views do.
class LibraryWindow : public QWidget, public CCursorContainer {
public:
    Kind GetContainerKind() const override { return CursorLibrary; }
    void CopyItemImages(int item, CursorObjectList& formats, QString* name) override {
        auto it = groups.find(item);
        if (it == groups.end()) return;
        if (name) *name = QString::fromStdString(it->second->m_strName);
        for (int i = 0; i < it->second->GetImageCount(); ++i)
            formats.push_back(std::make_unique<CCursorObject>(*it->second->GetImage(i)));
    }
    bool ReplaceCursor(int item, CCursorDoc* document) override {
        auto it = groups.find(item);
        if (it == groups.end()) return false;
        it->second->SetFromCursorDoc(document);
        ++replaced;
        return true;
    }
    QString GetContainerTitle() const override { return QStringLiteral("Arrows"); }
    std::map<int, std::unique_ptr<CIconGroup>> groups;
    int replaced = 0;
};

class RenamedInContainerTest : public editortest::EditorTest {};

}  // namespace

TEST_F(RenamedInContainerTest, CursorRenamedInItsLibraryKeepsTheNewName) {
    LibraryWindow library;
    auto group = std::make_unique<CIconGroup>();
    group->m_strName = "Hand";
    group->m_arrImages.push_back(cursortest::MakeImage(32, 32, 32, 1));
    library.groups[3] = std::move(group);

    CDocument* doc = box.app->OpenContainerStaticCursor(QStringLiteral("Hand"), 3, &library);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CCursorView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    QMdiSubWindow* frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Hand - Static Cursor"))) << frame->windowTitle().toStdString();

    // Cursor Library > Rename... in the library window, while another window is active.
    CCursorView* other = OpenOne("other.cur", 32, 32);
    ASSERT_NE(other, nullptr);
    library.groups[3]->m_strName = "Pointer";

    // Back in the cursor's window, which names the cursor as the library does now.
    frame->mdiArea()->setActiveSubWindow(frame);
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Pointer"));
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Pointer - Static Cursor"))) << frame->windowTitle().toStdString();

    // An edit and Ctrl+S: the pixels go back under the library's name.
    view->setFocus();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Image > Invert Colors
    ASSERT_TRUE(doc->IsModified());
    library.groups[3]->m_strName = "Finger";
    view->setFocus();
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(library.replaced, 1);
    EXPECT_EQ(library.groups[3]->m_strName, "Finger");
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetTitle(), QStringLiteral("Finger"));
    EXPECT_TRUE(frame->windowTitle().startsWith(QStringLiteral("Finger - Static Cursor"))) << frame->windowTitle().toStdString();
    box.app->OnFileCloseAll();
    apptest::FlushDeletes();
}
