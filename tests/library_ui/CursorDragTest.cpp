// The program's own drag of cursors between library windows, through the real widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QTest>

#include "LibraryUiTestSupport.h"
#include "common/EventWait.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "library/ui/FileCulDoc.h"
#include "platform/View.h"
#include "app/WindowArrangement.h"
#include "editor/CursorEditorKinds.h"
#include "editor/CursorView.h"
#include "platform/CommandIds.h"
#include "platform/MDIChildWnd.h"

using namespace libuitest;

namespace {

class CursorDragTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cursor windows open on a library's cursors.
        RegisterCursorEditorKinds();
        ASSERT_TRUE(box.StartQuiet());
        // Within the offscreen screen (800 x 600), where windows can be found under a point.
        // The docks are hidden so that the document area starts at the left.
        box.Frame().setGeometry(0, 0, 780, 580);
        for (QDockWidget* dock : box.Frame().findChildren<QDockWidget*>()) dock->hide();
        box.Frame().show();
        OpenBoth();
    }
    // The two libraries written anew and opened side by side, so that both lists are on the screen.
    void OpenBoth() {
        pathA = box.Library("first.cul", Named({"a", "b", "c", "d"}));
        pathB = box.Library("second.cul", Named({"x", "y"}));
        a = box.Open(pathA);
        b = box.Open(pathB);
        ASSERT_TRUE(a && b);
        a->GetParentFrame()->showNormal();
        b->GetParentFrame()->showNormal();
        a->GetParentFrame()->setGeometry(0, 0, 360, 400);
        b->GetParentFrame()->setGeometry(370, 0, 360, 400);
        QCoreApplication::processEvents();
    }
    // File > Save through the menu bar, with the view's window in front.
    void Save(CFileCulView& view) {
        box.Frame().MdiArea()->setActiveSubWindow(view.GetParentFrame());
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), ID_FILE_SAVE));
    }
    QPoint ItemCenter(CFileCulView& view, int row) {
        return view.List().visualRect(view.List().model()->index(row, 0)).center();
    }
    // Presses on `row` of the source, moves past the threshold, then to `to` (global) and releases,
    // with `keys` held from there on.
    void Drag(CFileCulView& from, int row, const QPoint& to, Qt::KeyboardModifiers keys = {}) {
        QWidget* port = from.List().viewport();
        const QPoint start = ItemCenter(from, row);
        QTest::mousePress(port, Qt::LeftButton, {}, start);
        QTest::mouseMove(port, start + QPoint(3, 3));
        EXPECT_EQ(from.List().PressState(), 1) << "no drag within the threshold";
        QTest::mouseMove(port, start + QPoint(5, 0));
        EXPECT_EQ(from.List().PressState(), 2) << "a drag from 5 pixels";
        const QPoint local = port->mapFromGlobal(to);
        QTest::mouseMove(port, local);
        QTest::mouseRelease(port, Qt::LeftButton, keys, local);
        EXPECT_EQ(from.List().PressState(), 0);
    }
    LibrarySandbox box;
    QString pathA, pathB;
    CFileCulView* a = nullptr;
    CFileCulView* b = nullptr;
};

}  // namespace

// Between two library windows the cursors move: the first library loses them and is marked, the
// second gains them; with Ctrl held at the drop they are copied and the first stays as it was.
// The files hold what the windows show once saved.
TEST_F(CursorDragTest, ThreeCursorsMoveBetweenLibrariesOrCopyWithCtrl) {
    const struct {
        const char* name;
        Qt::KeyboardModifiers keys;
        std::vector<std::string> first;
    } cases[] = {
        {"plain drag moves", {}, {"d"}},
        {"Ctrl copies", Qt::ControlModifier, {"a", "b", "c", "d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a->List().DeselectAll();
        for (int row : {0, 1, 2}) a->List().SetSel(row, true);
        const QPoint onY = b->List().viewport()->mapToGlobal(ItemCenter(*b, 1));
        Drag(*a, 1, onY, c.keys);
        EXPECT_EQ(ListNames(*b), (std::vector<std::string>{"x", "a", "b", "c", "y"})) << "in order, before the aimed item";
        EXPECT_EQ(ListNames(*a), c.first);
        EXPECT_EQ(b->List().GetSelCount(), 3);
        EXPECT_EQ(a->GetDocument()->IsModified(), c.first.size() != 4);
        EXPECT_TRUE(b->GetDocument()->IsModified());

        Save(*a);
        Save(*b);
        EXPECT_EQ(LibraryNames(pathA), c.first);
        EXPECT_EQ(LibraryNames(pathB), (std::vector<std::string>{"x", "a", "b", "c", "y"}));
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
        OpenBoth();
    }
}

// Within one library window a drag moves the cursor to the place aimed at: the library keeps its
// count and is marked, a cursor window open on the moved cursor still writes into it, and the
// file holds the new order once saved. Dropped back on itself, a cursor changes nothing.
TEST_F(CursorDragTest, DragWithinALibraryMovesTheCursor) {
    a->List().DeselectAll();
    a->List().SetSel(3, true);
    Drag(*a, 3, a->List().viewport()->mapToGlobal(ItemCenter(*a, 3)));
    EXPECT_EQ(ListNames(*a), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(a->GetDocument()->IsModified()) << "dropped where it was";

    // "d" opened in its cursor window (Enter in the list), then moved to the top.
    box.Frame().MdiArea()->setActiveSubWindow(a->GetParentFrame());
    a->List().setFocus();
    QTest::keyClick(&a->List(), Qt::Key_Return);
    QCoreApplication::processEvents();
    CCursorView* cursorView = nullptr;
    for (CMDIChildWnd* frame : ChildFramesInOrder(box.Frame().MdiArea()))
        if (auto* view = dynamic_cast<CCursorView*>(frame->GetActiveView())) cursorView = view;
    ASSERT_NE(cursorView, nullptr) << "a cursor window opened";
    box.Frame().MdiArea()->setActiveSubWindow(a->GetParentFrame());
    a->List().DeselectAll();
    a->List().SetSel(3, true);
    Drag(*a, 3, a->List().viewport()->mapToGlobal(ItemCenter(*a, 0)));
    EXPECT_EQ(ListNames(*a), (std::vector<std::string>{"d", "a", "b", "c"}));
    EXPECT_TRUE(a->GetDocument()->IsModified());

    // Image > Invert Colors and File > Save in the cursor window: the edit reaches "d".
    box.Frame().MdiArea()->setActiveSubWindow(cursorView->GetParentFrame());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QAction* invert = apptest::MenuAction(box.Frame(), 32849);
            return invert && invert->isEnabled();
        },
        orvtest::kEventWaitMs))
        << "the cursor window's menu";
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), ID_FILE_SAVE));
    EXPECT_FALSE(cursorView->GetDocument()->IsModified());
    EXPECT_TRUE(a->List().GetGroup(0)->m_bModified) << "the moved cursor took the edit";

    Save(*a);
    EXPECT_FALSE(a->GetDocument()->IsModified());
    EXPECT_EQ(LibraryNames(pathA), (std::vector<std::string>{"d", "a", "b", "c"}));
}

// Sort by Name (Ctrl+A, then the Cursor Library menu) reorders the library: it is marked, and
// Ctrl+F4 asks before the new order is lost. A library already in order is not marked.
TEST_F(CursorDragTest, SortByNameMarksAChangedOrder) {
    const struct {
        const char* file;
        std::vector<const char*> names;
        bool changed;
    } cases[] = {
        {"unsorted.cul", {"c", "a", "b"}, true},
        {"sorted.cul", {"a", "b", "c"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::unique_ptr<CIconGroup>> groups;
        for (const char* n : c.names) groups.push_back(StaticGroup(n));
        const QString path = box.Library(c.file, groups);
        CFileCulView* view = box.Open(path);
        ASSERT_NE(view, nullptr);
        box.Frame().MdiArea()->setActiveSubWindow(view->GetParentFrame());
        view->List().setFocus();
        QTest::keyClick(&view->List(), Qt::Key_A, Qt::ControlModifier);
        ASSERT_EQ(view->List().GetSelCount(), 3);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33199));
        EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(view->GetDocument()->IsModified(), c.changed);
        // Ctrl+F4 where the focus is, in the library's list.
        box.prompts.asked.clear();
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        view->List().setFocus();
        ASSERT_EQ(QApplication::focusWidget(), &view->List());
        QTest::keyClick(&view->List(), Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::processEvents();
        EXPECT_EQ(box.prompts.asked.contains("save:" + path), c.changed) << box.prompts.asked.join(' ').toStdString();
        apptest::FlushDeletes();
        EXPECT_EQ(box.OpenCount(), 2) << "the window closed";
    }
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
