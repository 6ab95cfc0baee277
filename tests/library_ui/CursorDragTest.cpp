// The program's own drag of cursors between library windows, through the real widgets.
#include <gtest/gtest.h>

#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QTest>

#include "LibraryUiTestSupport.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "library/ui/FileCulDoc.h"
#include "platform/MDIChildWnd.h"

using namespace libuitest;

namespace {

class CursorDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartQuiet());
        // Within the offscreen screen (800 x 600), where windows can be found under a point.
        // The docks are hidden so that the document area starts at the left.
        box.Frame().setGeometry(0, 0, 780, 580);
        for (QDockWidget* dock : box.Frame().findChildren<QDockWidget*>()) dock->hide();
        box.Frame().show();
        pathA = box.Library("first.cul", Named({"a", "b", "c", "d"}));
        pathB = box.Library("second.cul", Named({"x", "y"}));
        a = box.Open(pathA);
        b = box.Open(pathB);
        ASSERT_TRUE(a && b);
        // Side by side, so that both lists are on the screen.
        a->GetParentFrame()->showNormal();
        b->GetParentFrame()->showNormal();
        a->GetParentFrame()->setGeometry(0, 0, 360, 400);
        b->GetParentFrame()->setGeometry(370, 0, 360, 400);
        QCoreApplication::processEvents();
    }
    QPoint ItemCenter(CFileCulView& view, int row) {
        return view.List().visualRect(view.List().model()->index(row, 0)).center();
    }
    // Presses on `row` of the source, moves past the threshold, then to `to` (global) and releases.
    void Drag(CFileCulView& from, int row, const QPoint& to) {
        QWidget* port = from.List().viewport();
        const QPoint start = ItemCenter(from, row);
        QTest::mousePress(port, Qt::LeftButton, {}, start);
        QTest::mouseMove(port, start + QPoint(3, 3));
        EXPECT_EQ(from.List().PressState(), 1) << "no drag within the threshold";
        QTest::mouseMove(port, start + QPoint(5, 0));
        EXPECT_EQ(from.List().PressState(), 2) << "a drag from 5 pixels";
        const QPoint local = port->mapFromGlobal(to);
        QTest::mouseMove(port, local);
        QTest::mouseRelease(port, Qt::LeftButton, {}, local);
        EXPECT_EQ(from.List().PressState(), 0);
    }
    LibrarySandbox box;
    QString pathA, pathB;
    CFileCulView* a = nullptr;
    CFileCulView* b = nullptr;
};

}  // namespace

// Between two library windows the cursors are copied (only the librarian's library gives its
// cursors up).
TEST_F(CursorDragTest, ThreeCursorsCopyBetweenLibrariesAndSave) {
    a->List().DeselectAll();
    for (int row : {0, 1, 2}) a->List().SetSel(row, true);
    const QPoint onY = b->List().viewport()->mapToGlobal(ItemCenter(*b, 1));
    Drag(*a, 1, onY);
    EXPECT_EQ(ListNames(*b), (std::vector<std::string>{"x", "a", "b", "c", "y"})) << "in order, before the aimed item";
    EXPECT_EQ(ListNames(*a), (std::vector<std::string>{"a", "b", "c", "d"})) << "a library's cursors are copied";
    EXPECT_EQ(b->List().GetSelCount(), 3);
    EXPECT_FALSE(a->GetDocument()->IsModified());
    EXPECT_TRUE(b->GetDocument()->IsModified());

    ASSERT_TRUE(b->GetDocument()->OnSaveDocument(pathB));
    EXPECT_EQ(LibraryNames(pathA), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(LibraryNames(pathB), (std::vector<std::string>{"x", "a", "b", "c", "y"}));
}

TEST_F(CursorDragTest, NoTargetTakesNothing) {
    a->List().DeselectAll();
    a->List().SetSel(0, true);
    // Released over the main window's frame, outside every cursor list.
    Drag(*a, 0, box.Frame().mapToGlobal(QPoint(770, 570)));
    EXPECT_EQ(ListNames(*a), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(ListNames(*b), (std::vector<std::string>{"x", "y"}));
    EXPECT_FALSE(a->GetDocument()->IsModified());
}

// A copy keeps the source; a program's unnamed cursors are named after the receiving library.
TEST(CursorDropRules, TransferNames) {
    EXPECT_EQ(TransferNameFromTitle("arrows.cul"), "Arrows");
    EXPECT_EQ(TransferNameFromTitle("my.lib.cul"), "My");
    EXPECT_EQ(TransferNameFromTitle("a.cul"), "A.cul") << "a dot within the first two characters stays";
    EXPECT_EQ(TransferNameFromTitle(""), "");
}

TEST_F(CursorDragTest, CopyDropKeepsTheSource) {
    CDragRecord& r = g_dragRecord;
    r.bFromCursorList = true;
    r.nTransferSource = kTransferCursorsToLibraryWindow;
    r.pDragSourceList = &a->List();
    r.dragSelItems = {3, 0};
    r.bDragCopy = true;
    r.nDropIconIndex = -1;
    ASSERT_TRUE(b->List().ReceiveDrop());
    EXPECT_EQ(ListNames(*b), (std::vector<std::string>{"x", "y", "d", "a"}));
    EXPECT_EQ(ListNames(*a), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(a->GetDocument()->IsModified());
    r.nTransferSource = kTransferNone;
    r.dragSelItems.clear();
    b->SetModified(false);
}

// Writing the selection into a folder: one library named as typed (but never outside the
// folder), or one file per cursor under free names.
TEST_F(CursorDragTest, SaveSelectionAsLibraryOrFiles) {
    const QString folder = apptest::Q(box.dir / "export");
    QDir().mkpath(folder);
    a->List().DeselectAll();
    for (int row : {1, 2}) a->List().SetSel(row, true);

    box.libPrompts.destinations = {{"  ../Picked.cul ", 1}};
    ASSERT_TRUE(a->List().SaveSelectionAs(false, folder));
    EXPECT_EQ(box.libPrompts.asked.last(), "dest:0:first:1") << "proposed: the library's name, grouped";
    const QStringList written = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_FALSE(written.front().contains('/'));
    EXPECT_EQ(LibraryNames(QDir(folder).filePath(written.front())), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(g_dragRecord.strLastLibraryName, "  ../Picked.cul ") << "remembered as typed";

    // The same name again: asked before replacing; No shows the dialog again (here cancelled).
    box.libPrompts.destinations = {{"  ../Picked.cul ", 1}};
    const int messages = box.prompts.messages.size();
    EXPECT_FALSE(a->List().SaveSelectionAs(false, folder));
    EXPECT_EQ(box.prompts.messages.size(), messages + 1);

    // Separate files, numbered when the name is taken.
    box.libPrompts.destinations = {{"", 0}, {"", 0}};
    ASSERT_TRUE(a->List().SaveSelectionAs(true, folder));
    ASSERT_TRUE(a->List().SaveSelectionAs(true, folder));
    for (const char* name : {"b.cur", "c.cur", "b (2).cur", "c (2).cur"})
        EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(name))) << name;
    g_dragRecord.strLastLibraryName.clear();
}

TEST_F(CursorDragTest, TabAndSpaceGoToTheLibrarian) {
    CMainFrame& frame = box.Frame();
    frame.ShowLibrarian(true);
    frame.activateWindow();
    QCoreApplication::processEvents();
    CLibrarianBarBase* bar = frame.LibrarianBar();
    ASSERT_NE(bar, nullptr);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Space}) {
        a->List().setFocus();
        QTest::keyClick(&a->List(), key);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus == bar || bar->isAncestorOf(focus)) << key;
    }
}

// Add to the Librarian writes the selected cursors into the folder the librarian shows.
TEST_F(CursorDragTest, AddToTheLibrarianWritesIntoItsFolder) {
    CLibrarianBarBase* bar = box.Frame().LibrarianBar();
    ASSERT_NE(bar, nullptr);
    const QString folder = bar->CurrentFolder();
    ASSERT_FALSE(folder.isEmpty());
    QDir().mkpath(folder);
    a->List().DeselectAll();
    a->List().SetSel(3, true);
    box.libPrompts.destinations = {{"", 0}};
    a->OnAddToLibrarian();
    EXPECT_EQ(box.libPrompts.asked.last(), "dest:1:first:0") << "the add dialog, one cursor: separate files";
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath("d.cur")));
}
