/*
 * Runs the library bar in a sandbox and checks its pane, tree, history and the files on disk
 * against each other. A test usually makes its files first, opens the bar and then goes to a
 * folder or library; box.Show comes back with the pane filled, while a bare tree selection needs
 * ticks after it because the fill is delayed. Drops are made by filling the shared g_dragRecord
 * and calling AddToLibrarian, and questions are answered by values set in box beforehand. Edits of
 * a shown library stay in memory until it is saved, so LibraryNames, which reads the file, tells
 * saved from unsaved.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>

#include "browse/BrowseFixtures.h"
#include "browse_ui/FolderReports.h"
#include "common/EventWait.h"
#include "librarian/LibrarianTestSupport.h"
#include "librarian/core/DesktopIni.h"
#include "librarian/core/LibrarianPaths.h"
#include "ui/DragRecord.h"

using libtest::BarSandbox;
using libtest::CursorNames;
namespace lib = orv::librarian;

TEST(LibraryBarLayout, SideBySideWhenAtLeastAsWideAsTallAndClampedSeparators) {
    // Equal sides still count as wide: 300 by 300 lies side by side, and one pixel less in width
    // stacks the panes.
    EXPECT_TRUE(CLibraryBar::WideLayoutFor({300, 300}));
    EXPECT_FALSE(CLibraryBar::WideLayoutFor({299, 300}));
    // The separator keeps 50 from either end. With an extent of 400 the range is 50 to 350, so 380
    // comes back as 350 and 10 as 50, while 300 and 60 pass unchanged.
    struct Case {
        int position, extent, expected;
    } cases[] = {{300, 400, 300}, {380, 400, 350}, {10, 400, 50}, {60, 400, 60}};
    for (const Case& c : cases) EXPECT_EQ(CLibraryBar::ClampSeparator(c.position, c.extent), c.expected) << c.position;

    BarSandbox box;
    CLibraryBar& bar = box.Open({400, 400});
    EXPECT_EQ(bar.Splitter()->orientation(), Qt::Horizontal);
    // From 400 by 400 to 300 by 500 the bar becomes taller than wide, so the resize alone must
    // turn the splitter; no tick is given in between.
    bar.resize(300, 500);
    EXPECT_EQ(bar.Splitter()->orientation(), Qt::Vertical);
    // Stacked, the separator's position runs along the height. The upper bound is taken from the
    // splitter's own height, as that need not equal the bar's 500.
    EXPECT_GE(g_settings.LibrarianSeparatorH, 50);
    EXPECT_LE(g_settings.LibrarianSeparatorH, bar.Splitter()->height() - 50);
}

// Nothing is put into the sandbox before the bar opens, so the folders checked first can only come
// from the start itself.
TEST(LibraryBar, FirstStartBuildsTheStandardFoldersAndFollowsTheTreeAfter200Ms) {
    BarSandbox box;
    CLibraryBar& bar = box.Open();
    CLibTreeCtrl* tree = bar.Tree();
    std::vector<std::string> labels;
    for (int i = 0; i < tree->RootItem()->childCount(); ++i) labels.push_back(tree->RootItem()->child(i)->text(0).toStdString());
    // Deleted Items is missing from this list on purpose: it is reached through TrashItem and is
    // no child of the root item.
    EXPECT_EQ(labels, (std::vector<std::string>{"Cursors", "Media Files", "Objects"}));
    ASSERT_TRUE(tree->TrashItem());
    EXPECT_TRUE(QFileInfo(box.Path("Media Files/Images")).isDir());
    EXPECT_EQ(g_settings.RebuildNewLibrarianFolders, 0);
    // Kinds from the tree's shape and labels.
    EXPECT_EQ(tree->GetItemKind(tree->TopItem()), lib::kKindTop);
    EXPECT_EQ(tree->GetItemKind(tree->RootItem()), lib::kKindRoot);
    EXPECT_EQ(tree->GetItemKind(tree->TrashItem()), lib::kKindTrash);
    EXPECT_EQ(tree->GetItemPath(tree->TrashItem()), box.Path("Deleted Items"));

    // Starts on Cursors; the fill waits for 200 ms after the last change.
    EXPECT_EQ(tree->GetSelectedPath(), box.Path("Cursors"));
    box.CursorFile("Objects/a.cur");
    // Six ticks let the first fill, of Cursors, run its course, so the wait tested next is counted
    // from the change to Objects alone.
    box.Tick(6);
    tree->SelectPath(box.Path("Objects"), false);
    // Three ticks are still short of the 200 ms: the tree is on Objects already, but the list must
    // not have followed.
    box.Tick(3);
    EXPECT_EQ(bar.LibraryShownState(), 0);
    EXPECT_NE(bar.FileList()->m_strCurrentFolder, orv::ToStdString(box.Path("Objects")));
    // With these two, five ticks have passed since the change, which is beyond the delay. The
    // list, the history and the row of a.cur must now all be there.
    box.Tick(2);
    EXPECT_EQ(bar.FileList()->m_strCurrentFolder, orv::ToStdString(box.Path("Objects")));
    EXPECT_EQ(bar.History().Entries().back(), orv::ToStdString(box.Path("Objects")));
    EXPECT_GE(bar.FileList()->FindRowByName("a.cur"), 0);

    // The top item empties the pane and adds no history entry.
    const size_t entries = bar.History().Entries().size();
    // The top item stands for no folder, so there is nothing to go back to. The history is
    // compared with its length just before, which keeps the check free of how many entries the
    // start made.
    tree->setCurrentItem(tree->TopItem());
    box.Tick(6);
    EXPECT_EQ(bar.FileList()->Model()->rowCount(), 0);
    EXPECT_EQ(bar.History().Entries().size(), entries);
}

// Feeds keys straight to HandleKey for the tree or the list and compares both the commands sent
// and whether the key stops there.
TEST(LibraryBar, KeyTable) {
    BarSandbox box;
    libtest::RecordingBar& bar = box.Open();
    box.Tick(6);
    // The commands and the consumed flag are independent of each other. A plain A in the list
    // sends nothing yet is consumed, while Escape sends 33254 and is still passed on. A new row
    // has to state both.
    struct Case {
        bool tree;
        int key;
        Qt::KeyboardModifiers mods;
        std::vector<int> commands;
        bool consumed;
    } cases[] = {
        {true, Qt::Key_Insert, Qt::NoModifier, {33023}, true},
        {true, Qt::Key_Insert, Qt::ControlModifier, {32834}, true},
        {true, Qt::Key_Insert, Qt::ShiftModifier, {33066}, true},
        {true, Qt::Key_Delete, Qt::NoModifier, {32839}, true},
        {false, Qt::Key_Delete, Qt::NoModifier, {32842}, true},
        {false, Qt::Key_Delete, Qt::ShiftModifier, {32837}, true},
        {false, Qt::Key_A, Qt::NoModifier, {}, true},
        {false, Qt::Key_A, Qt::ControlModifier, {33153}, true},
        {false, Qt::Key_C, Qt::ControlModifier, {32834}, true},
        {false, Qt::Key_C, Qt::NoModifier, {}, false},
        {false, Qt::Key_E, Qt::ControlModifier, {32908}, true},
        {false, Qt::Key_Plus, Qt::KeypadModifier, {33148}, true},
        {false, Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, {33151}, true},
        {false, Qt::Key_Minus, Qt::KeypadModifier, {33239}, true},
        {false, Qt::Key_Asterisk, Qt::KeypadModifier, {33156}, true},
        {true, Qt::Key_Asterisk, Qt::KeypadModifier, {}, false},
        {false, Qt::Key_F6, Qt::NoModifier, {33125}, true},
        // Other modifiers leave the key to the frame (Next Window, Paste as a New Image).
        {false, Qt::Key_F6, Qt::ControlModifier, {}, false},
        {false, Qt::Key_F6, Qt::ControlModifier | Qt::ShiftModifier, {}, false},
        // Tab with Ctrl or Shift is the bar's and does nothing.
        {false, Qt::Key_Tab, Qt::ControlModifier, {}, true},
        {true, Qt::Key_Backtab, Qt::ShiftModifier, {}, true},
        {false, Qt::Key_F6, Qt::ShiftModifier, {33125}, true},
        {false, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier, {}, false},
        {true, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, {}, false},
        {false, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, {}, false},
        {true, Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier, {}, false},
        {false, Qt::Key_Delete, Qt::ControlModifier, {}, false},
        {false, Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier, {}, false},
        {false, Qt::Key_F11, Qt::AltModifier, {}, false},
        {false, Qt::Key_Escape, Qt::NoModifier, {33254}, false},
        {false, Qt::Key_Return, Qt::AltModifier, {32980}, true},
        {true, Qt::Key_Return, Qt::AltModifier, {33110}, true},
    };
    bar.record = true;
    for (const Case& c : cases) {
        // Emptied for each row, so that a command sent by one key cannot count for the next.
        bar.commands.clear();
        // The pane decides what a key means: Delete sends 32839 from the tree but 32842 from the
        // list. The casts give both branches the one type that the conditional needs.
        QObject* pane = c.tree ? static_cast<QObject*>(bar.Tree()) : static_cast<QObject*>(bar.FileList()->CurrentView());
        EXPECT_EQ(bar.HandleKey(pane, c.key, c.mods), c.consumed) << c.key;
        EXPECT_EQ(bar.commands, c.commands) << c.key;
    }
}

// Goes through real key events, from Insert in the tree to the typed name, where other tests call
// InsertNewItem and EndLabelEdit directly.
TEST(LibraryBar, NewLibraryByKeysTakesThreeCursorsAndIsWrittenAtQuit) {
    BarSandbox box;
    QStringList files;
    for (int i = 1; i <= 3; ++i) files << box.CursorFile(QStringLiteral("in/c%1.cur").arg(i), i);
    CLibraryBar& bar = box.Open();
    box.Tick(6);
    bar.Tree()->setFocus();
    QTest::keyClick(bar.Tree(), Qt::Key_Insert);
    ASSERT_TRUE(bar.Tree()->IsNewItemPending());
    // The label is edited in a line edit that is a child of the tree, which is how the test gets
    // at it. It exists only while the new item is pending, so that is checked first.
    auto* edit = bar.Tree()->findChild<QLineEdit*>();
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    QTest::keyClick(edit, Qt::Key_Return);
    // Lets the events that follow Return run, so that the label edit is over before the tree's
    // state is looked at.
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(bar.Tree()->IsNewItemPending());
    // The typed "abc" is turned into "Abc.cul": the first letter is raised and the extension
    // added. The path checked on disk below has to use this form.
    EXPECT_EQ(bar.Tree()->GetSelectedText(), "Abc.cul");
    box.Tick(6);
    const QString library = box.Path("Cursors/Abc.cul");
    ASSERT_EQ(bar.LibraryShownState(), 1);
    EXPECT_TRUE(QFileInfo::exists(library));  // written empty when first shown

    // Takes the place of a mouse drag: the fields a drop would leave behind are set by hand, and
    // AddToLibrarian works from them.
    CDragRecord& r = g_dragRecord;
    r.bFromCursorList = false;
    r.nTransferSource = kTransferFilesToLibrarianCursors;
    r.dragFiles = files;
    // An index of -1 names no place in the list, so the files are appended in the order given, c1
    // to c3.
    r.nDropIconIndex = -1;
    bar.AddToLibrarian();
    EXPECT_EQ(bar.Cursors()->GetCount(), 3);
    EXPECT_TRUE(bar.IsLibraryModified());
    box.Close();  // quitting saves without a question
    EXPECT_TRUE(box.prompts.asked.isEmpty());
    // Read only after Close, because until then the three cursors exist in the list alone and the
    // file is still the empty library written earlier.
    EXPECT_EQ(libuitest::LibraryNames(library), (std::vector<std::string>{"c1", "c2", "c3"}));
}

TEST(LibraryBar, LeavingAChangedLibraryAsksAndAFailedWriteKeepsIt) {
    BarSandbox box;
    const QString library = box.Library("Cursors/Set.cul", {"a", "b"});
    CLibraryBar& bar = box.Open();
    box.Show("Cursors/Set.cul");
    ASSERT_EQ(bar.LibraryShownState(), 1);
    ASSERT_EQ(CursorNames(*bar.Cursors()), (std::vector<std::string>{"a", "b"}));
    // Removes "a" from the list only; the file holds both cursors until a save succeeds.
    bar.Cursors()->DeleteItem(0);
    ASSERT_TRUE(bar.IsLibraryModified());

    // Cancel keeps the library shown and the tree on it.
    box.prompts.saveAnswer = kIdCancel;
    // Going elsewhere raises the save question. Cancel has to undo the tree's move as well, or the
    // tree would stand on Objects while the pane still shows the library.
    box.Show("Objects");
    EXPECT_EQ(bar.LibraryShownState(), 1);
    EXPECT_EQ(bar.Tree()->GetSelectedPath(), library);

    // Yes, but the folder is gone: the write fails, the changes stay and so does the tree.
    box.prompts.saveAnswer = kIdYes;
    const QString moved = box.Path("Elsewhere");
    // Taking the whole folder away makes the write fail for root too, which a folder without write
    // permission would not.
    ASSERT_TRUE(QDir().rename(box.Path("Cursors"), moved));
    EXPECT_FALSE(bar.SaveLibraryChanges(true));
    EXPECT_TRUE(bar.IsLibraryModified());
    // The folder must be back before the next step, where the answer is still Yes and the save has
    // to succeed for the bar to leave the library.
    ASSERT_TRUE(QDir().rename(moved, box.Path("Cursors")));

    box.Show("Objects");
    EXPECT_EQ(bar.LibraryShownState(), 0);
    // Only "b" is left on disk, so the edit outlived both the Cancel and the failed write.
    EXPECT_EQ(libuitest::LibraryNames(library), (std::vector<std::string>{"b"}));
}

TEST(LibraryBar, AddToLibrarianMovesKeepIdsCopiesGetNewOnesAndFilesOnANodeGoInFront) {
    BarSandbox box;
    box.Library("Cursors/Five.cul", {"1", "2", "3", "4", "5"});
    const QString other = box.Library("Cursors/Other.cul", {"x"});
    CLibraryBar& bar = box.Open();
    box.Show("Cursors/Five.cul");
    ASSERT_EQ(bar.Cursors()->GetCount(), 5);

    CIconListBox source(nullptr, CIconListBox::kOwnerLibraryView);
    // Each group is copied into an object of its own, since InsertGroup takes over the pointer it
    // is given.
    for (const auto& g : libuitest::Named({"m", "n"})) source.InsertGroup(source.GetCount(), std::make_unique<CIconGroup>(*g));
    // Noted from the source list, as it tells a move from a copy later: a move carries this id
    // along, a copy must not.
    const int idM = source.GetGroup(0)->m_nId;
    CDragRecord& r = g_dragRecord;
    // Sets all the fields the drop depends on at each call, since the record is shared and keeps
    // its values from one drop to the next. Item 0 is "m" both times, because the copy leaves the
    // source as it was.
    auto hand = [&](bool copy, int at) {
        r.bFromCursorList = true;
        r.pDragSourceList = &source;
        r.dragSelItems = {0};
        r.bDragCopy = copy;
        r.nTransferSource = kTransferCursorsToLibrarianList;
        r.nDropIconIndex = at;
        bar.AddToLibrarian();
    };
    // The list becomes 1, 2, 3, m, 4, 5: the copy takes index 3 and pushes the old fourth cursor
    // back.
    hand(true, 3);  // a copy: new id, at index 3 of 5
    EXPECT_EQ(bar.Cursors()->GetGroup(3)->m_strName, "m");
    EXPECT_NE(bar.Cursors()->GetGroup(3)->m_nId, idM);
    EXPECT_EQ(source.GetCount(), 2);
    // The list holds six cursors by now, so the appended one lands at index 6 and the source is
    // left with "n" alone.
    hand(false, -1);  // a move: the same id, appended, gone from the source
    EXPECT_EQ(bar.Cursors()->GetGroup(6)->m_nId, idM);
    EXPECT_EQ(source.GetCount(), 1);

    // Files dropped on another library's node go in front of its cursors.
    r.bFromCursorList = false;
    // The pane still shows Five.cul while the drop goes to Other.cul. Such a drop is written to
    // the target's file at once, so it can be read back without a save.
    r.nTransferSource = kTransferFilesToLibraryNode;
    r.strDropLibraryPath = other;
    r.dragFiles = {box.CursorFile("in/new.cur")};
    bar.AddToLibrarian();
    EXPECT_EQ(libuitest::LibraryNames(other), (std::vector<std::string>{"new", "x"}));

    // A file that is no library takes no drop and stays as it was.
    QFile bad(box.Path("Cursors/Bad.cul"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a library");
    bad.close();
    r.nTransferSource = kTransferFilesToLibraryNode;
    r.strDropLibraryPath = bad.fileName();
    bar.AddToLibrarian();
    // "not a library" is 13 bytes long; any other size would mean that the drop had written to the
    // file.
    EXPECT_EQ(QFileInfo(bad.fileName()).size(), 13);
}

// The file is made after the folder is shown, so the bar has to notice it by itself.
TEST(LibraryBar, AnOutsideFileAppearsOnce) {
    BarSandbox box;
    CLibraryBar& bar = box.Open();
    box.Show("Objects");
    box.CursorFile("Objects/outside.cur");
    for (int i = 0; i < 40 && bar.FileList()->FindRowByName("outside.cur") < 0; ++i) {
        // Gives the change time to be reported and then lets the bar act on it, for at most 40
        // rounds of 25 ms. The loop ends as soon as the row is there.
        QTest::qWait(25);
        box.Tick();
    }
    // Counts over the whole model, since FindRowByName gives back a single row and would not show
    // a second one.
    int rows = 0;
    for (int i = 0; i < bar.FileList()->Model()->rowCount(); ++i)
        if (bar.FileList()->Model()->Element(i)->m_strName == "outside.cur") ++rows;
    EXPECT_EQ(rows, 1);
    // Fifty more ticks give any later refresh the chance to add the file again before the second
    // count.
    box.Tick(50);
    rows = 0;
    for (int i = 0; i < bar.FileList()->Model()->rowCount(); ++i)
        if (bar.FileList()->Model()->Element(i)->m_strName == "outside.cur") ++rows;
    EXPECT_EQ(rows, 1);
}

// The pane left alone on a folder lists nothing of it again until a file in it changes; a cursor
// another program writes over in place then shows what it holds now.
TEST(LibraryBar, AnIdleShownFolderIsNotReadAgainUntilAFileInItChanges) {
    BarSandbox box;
    const QString written = box.CursorFile("Objects/a.cur");
    ASSERT_FALSE(box.CursorFile("Objects/b.cur", 2).isEmpty());
    for (const char* name : {"a.cur", "b.cur"}) browsetest::AgeFile(orv::QStringToPath(box.Path("Objects/") + name), 100);
    CLibraryBar& bar = box.Open();
    box.Show("Objects");
    // Looks the element up anew at each call, because a refresh may move or replace it, and gives
    // null while the name has no row.
    const auto row = [&](const std::string& name) {
        const int at = bar.FileList()->FindRowByName(name);
        return at < 0 ? nullptr : bar.FileList()->Model()->Element(at);
    };
    ASSERT_TRUE(row("a.cur") && row("b.cur"));
    // The pane's first work (the items' texts, the thumbnails) is over before the counting starts.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // The heartbeat is driven by the test, so the wait has to tick for itself or the
        // thumbnails would never be finished.
        box.Tick();
        return bar.FileList()->m_bThumbnailsDone != 0;
    }, orvtest::kEventWaitMs));
    browsetest::FolderReports reports(orv::QStringToPath(box.Path("Objects")));
    // Without a working watch no report could ever come, and the check for silence below would
    // pass without proving anything.
    ASSERT_TRUE(reports.Watching());

    // Many heartbeats with nothing happening: nothing lists the folder.
    for (int step = 0; step < 400 && reports.Read().empty(); ++step) {
        box.Tick();
        QApplication::processEvents();
    }
    // Compared as text, so that a failure prints which report broke the silence; the loop above
    // stops at the first one.
    EXPECT_EQ(reports.Joined(), "");

    // Written over in place with two cursors: the row shows what the file holds now.
    const qint64 before = QFileInfo(written).size();
    browsetest::WriteCursorFile(orv::QStringToPath(written), 2);
    const qint64 after = QFileInfo(written).size();
    // The new size is what the wait below looks for. Were it equal to the old one, the row could
    // match before it had been read again.
    ASSERT_NE(after, before);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        box.Tick();
        const CExplorerElement* e = row("a.cur");
        // All four have to hold at once: the size may be up to date while the cursor is still the
        // old one or not loaded yet.
        return e && static_cast<qint64>(e->m_dwSize) == after && e->m_bLoaded && e->m_pIconGroup &&
               e->m_pIconGroup->GetImageCount() == 2;
    }, orvtest::kEventWaitMs));
    // The reports are kept in order, so the first one must be the write. The bar's own listing of
    // the folder may only come after it.
    const std::vector<std::string>& seen = reports.Read();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "wrote a.cur") << "the folder was listed before anything changed: " << reports.Joined();
}

TEST(LibraryBar, BackForwardAndParentFolder) {
    BarSandbox box;
    QDir().mkpath(box.Path("Cursors/Arrows"));
    CLibraryBar& bar = box.Open();
    box.Show("Cursors");
    box.Show("Cursors/Arrows");
    box.Show("Objects");
    // The history is Cursors, Arrows, Objects at this point. Two steps back lead to Cursors, and
    // showing Media Files from there cuts off what lay ahead, leaving Cursors and Media Files.
    bar.OnGoBack();
    box.Tick();
    EXPECT_EQ(bar.Tree()->GetSelectedPath(), box.Path("Cursors/Arrows"));
    bar.OnGoBack();
    box.Tick();
    box.Show("Media Files");
    EXPECT_EQ(bar.History().Entries().size(), 2u);  // Arrows and Objects dropped
    EXPECT_FALSE(bar.History().CanGoForward());

    box.Show("Cursors/Arrows");
    bar.OnParentFolder();
    box.Tick();
    EXPECT_EQ(bar.Tree()->GetSelectedPath(), box.Path("Cursors"));
    // Going up selects the folder just left, so exactly one row is selected and it is Arrows.
    const std::vector<int> rows = bar.FileList()->SelectedRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(bar.FileList()->Model()->Element(rows.front())->m_strName, "Arrows");
}

TEST(LibTreeCtrl, NewItemsRenamesAndFolderDrops) {
    BarSandbox box;
    box.Library("Cursors/Lib.cul", {"a"});
    QDir().mkpath(box.Path("Cursors/A/B"));
    CLibraryBar& bar = box.Open();
    CLibTreeCtrl* tree = bar.Tree();

    // New Folder on the root: the first child, in edit mode; Escape removes it.
    tree->setCurrentItem(tree->RootItem());
    // The argument chooses the kind of item: false makes a folder, true a library.
    tree->InsertNewItem(false);
    EXPECT_EQ(tree->RootItem()->child(0)->text(0), "New folder");
    // A null text stands for Escape; a pointer to a string is the name as typed.
    tree->EndLabelEdit(tree->RootItem()->child(0), nullptr);
    EXPECT_EQ(tree->RootItem()->child(0)->text(0), "Cursors");
    EXPECT_FALSE(tree->IsNewItemPending());

    // New library beside the shown library, before it; an existing name is refused with 55597.
    box.Show("Cursors/Lib.cul");
    QTreeWidgetItem* lib = tree->SelectedItem();
    // Noted before the insert, as the new row takes this very index and pushes the shown library
    // down by one.
    const int at = lib->parent()->indexOfChild(lib);
    tree->InsertNewItem(true);
    EXPECT_EQ(lib->parent()->child(at)->text(0), "New Library");
    const QString typed = QStringLiteral("lib");
    // "lib" becomes "Lib.cul" by the same name rule as above, and only in that form does it
    // collide with the library beside it. The message therefore has to name "Lib.cul".
    tree->EndLabelEdit(lib->parent()->child(at), &typed);
    EXPECT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages.back().contains("Lib.cul"));

    // A folder typed with ".cul" loses it; "/" is refused.
    tree->SelectPath(box.Path("Objects"), false);
    tree->InsertNewItem(false);
    QTreeWidgetItem* item = tree->SelectedItem();
    const QString name = QStringLiteral("abc.cul");
    tree->EndLabelEdit(item, &name);
    EXPECT_TRUE(QFileInfo(box.Path("Objects/abc")).isDir());
    // Selected again because a new item is placed by the selection, which the folder just made has
    // taken.
    tree->SelectPath(box.Path("Objects"), false);
    tree->InsertNewItem(false);
    const QString slash = QStringLiteral("a/b");
    tree->EndLabelEdit(tree->SelectedItem(), &slash);
    // Taken as a path, "a/b" would have needed a folder "a", so its absence shows that no part of
    // the name was used.
    EXPECT_FALSE(QFileInfo::exists(box.Path("Objects/a")));

    // Dragging A onto its own child, itself or its parent changes nothing; onto Objects moves it.
    QTreeWidgetItem* a = tree->SelectPath(box.Path("Cursors/A"), true);
    QTreeWidgetItem* b = tree->SelectPath(box.Path("Cursors/A/B"), false);
    ASSERT_TRUE(a && b);
    // Tries the child, the folder itself and its parent in turn. None of them may move A, whose
    // item is used once more for the drop that does work.
    for (QTreeWidgetItem* target : {b, a, a->parent()}) tree->DropFolder(a, target);
    EXPECT_TRUE(QFileInfo(box.Path("Cursors/A/B")).isDir());
    tree->DropFolder(a, tree->SelectPath(box.Path("Objects"), false));
    EXPECT_TRUE(QFileInfo(box.Path("Objects/A/B")).isDir());
    EXPECT_EQ(tree->GetSelectedPath(), box.Path("Objects/A"));
}

TEST(LibTreeCtrl, RenamesNeverReplaceExceptALibraryAfterYes) {
    BarSandbox box;
    const QString one = box.Library("Cursors/One.cul", {"1"});
    const QString two = box.Library("Cursors/Two.cul", {"2"});
    QDir().mkpath(box.Path("Objects/X"));
    QDir().mkpath(box.Path("Objects/Y"));
    CLibraryBar& bar = box.Open();
    CLibTreeCtrl* tree = bar.Tree();

    // Folder onto an existing folder: refused, both stay.
    tree->SelectPath(box.Path("Objects/X"), false);
    tree->StartRename();
    const QString y = QStringLiteral("Y");
    // A refused name puts the old label back, so the tree keeps showing what is on disk.
    tree->EndLabelEdit(tree->SelectedItem(), &y);
    EXPECT_EQ(tree->SelectedItem()->text(0), "X");
    EXPECT_TRUE(QFileInfo(box.Path("Objects/X")).isDir());

    // Library onto an existing library: 1222 asks; No keeps both, Yes replaces.
    tree->SelectPath(one, false);
    tree->StartRename();
    const QString typed = QStringLiteral("two");
    box.libPrompts.overwriteAnswer = 7;
    tree->EndLabelEdit(tree->SelectedItem(), &typed);
    EXPECT_EQ(libuitest::LibraryNames(two), (std::vector<std::string>{"2"}));
    EXPECT_TRUE(QFileInfo::exists(one));
    // The refused rename left the library under its old path, from which the second try starts.
    tree->SelectPath(one, false);
    tree->StartRename();
    box.libPrompts.overwriteAnswer = 6;
    tree->EndLabelEdit(tree->SelectedItem(), &typed);
    EXPECT_FALSE(QFileInfo::exists(one));
    // The content tells which file survived: Two.cul now holds the cursor "1" of the renamed
    // library.
    EXPECT_EQ(libuitest::LibraryNames(two), (std::vector<std::string>{"1"}));
}

TEST(LibraryBar, DeleteFolderGoesToDeletedItemsAndTheTrashIconFollows) {
    BarSandbox box;
    QDir().mkpath(box.Path("Objects/Only"));
    // Full and empty get different files and different indexes, so the icon read back shows which
    // state was applied.
    g_settings.FullTrashDirIconFileName = QStringLiteral("/icons/full.dll");
    g_settings.FullTrashDirIconIndex = 2;
    g_settings.EmptyTrashDirIconFileName = QStringLiteral("/icons/empty.dll");
    g_settings.EmptyTrashDirIconIndex = 1;
    // Turns the question before a deletion off, so that the command below runs through without an
    // answer.
    g_settings.LibrarianAskDeletion = 0;
    CLibraryBar& bar = box.Open();
    const std::string trash = orv::ToStdString(box.Path("Deleted Items"));
    // Deleted Items holds nothing after the start, so it wears the empty icon first; the change to
    // the full one can then only come from the deletion.
    EXPECT_EQ(lib::GetFolderIcon(trash).file, "/icons/empty.dll");
    box.Show("Objects/Only");
    bar.onCommand(32839);
    EXPECT_FALSE(QFileInfo::exists(box.Path("Objects/Only")));
    EXPECT_EQ(bar.Tree()->GetSelectedPath(), box.Path("Objects"));  // the only child: its parent
    EXPECT_EQ(lib::GetFolderIcon(trash).file, "/icons/full.dll");
    EXPECT_EQ(lib::GetFolderIcon(trash).index, 2);
}

TEST(LibraryBar, PatternSelectionSkipsFoldersAndSaysWhenNothingMatched) {
    BarSandbox box;
    box.CursorFile("Objects/a.cur");
    box.CursorFile("Objects/b.cur");
    QDir().mkpath(box.Path("Objects/c.cur"));  // a folder with a matching name
    CLibraryBar& bar = box.Open();
    box.Show("Objects");
    // Sorts the names, so the checks do not depend on the order in which the pane lists them.
    auto selectedNames = [&] {
        std::vector<std::string> names;
        for (int row : bar.FileList()->SelectedRows()) names.push_back(bar.FileList()->Model()->Element(row)->m_strName);
        std::sort(names.begin(), names.end());
        return names;
    };
    // The pattern in capitals still finds the names in small letters, and the folder c.cur stays
    // out although its name fits.
    EXPECT_TRUE(bar.ApplyPattern("*.CUR", true, true));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"a.cur", "b.cur"}));
    // With both flags false the matches are taken out of the selection: "a*" drops a.cur and
    // leaves b.cur.
    EXPECT_TRUE(bar.ApplyPattern("a*", false, false));
    EXPECT_EQ(selectedNames(), (std::vector<std::string>{"b.cur"}));
    // The messages pile up over the test, so the new one is found by counting from here.
    const qsizetype before = box.prompts.messages.size();
    EXPECT_FALSE(bar.ApplyPattern("*.ani", true, true));
    EXPECT_EQ(box.prompts.messages.size(), before + 1);
    EXPECT_TRUE(box.prompts.messages.back().contains("No Match Found."));
}

TEST(LibraryBar, CursorsDroppedOnALibraryNodeGoInFrontAndLeaveTheShownOne) {
    BarSandbox box;
    box.Library("Cursors/Shown.cul", {"a", "b", "c"});
    const QString target = box.Library("Cursors/Target.cul", {"t"});
    CLibraryBar& bar = box.Open();
    box.Show("Cursors/Shown.cul");
    CDragRecord& r = g_dragRecord;
    // Drags the first and third cursor of the shown library to the node with the given path. The
    // record holds an index instead of an item pointer, so the node is searched among the shown
    // library's neighbours and turned into its index.
    auto drop = [&](const QString& on) {
        r.bFromCursorList = true;
        r.pDragSourceList = bar.Cursors();
        r.dragSelItems = {0, 2};
        r.bDragCopy = false;
        r.nTransferSource = kTransferCursorsToLibrarianFolder;
        QTreeWidgetItem* node = bar.Tree()->SelectedItem()->parent();
        for (int i = 0; i < node->childCount(); ++i)
            if (bar.Tree()->GetItemPath(node->child(i)) == on) r.hDropTreeItem = bar.Tree()->IndexOfItem(node->child(i));
        bar.AddToLibrarian();
    };
    drop(box.Path("Cursors/Shown.cul"));  // onto itself: refused
    EXPECT_EQ(CursorNames(*bar.Cursors()), (std::vector<std::string>{"a", "b", "c"}));
    drop(target);
    // "a" and "c" keep their order in front of "t". The target is on disk already, whereas their
    // removal from the shown library is still an unsaved edit.
    EXPECT_EQ(libuitest::LibraryNames(target), (std::vector<std::string>{"a", "c", "t"}));
    EXPECT_EQ(CursorNames(*bar.Cursors()), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(bar.IsLibraryModified());
}

TEST(LibraryBar, SortByNameInALibraryGathersTheSelection) {
    BarSandbox box;
    box.Library("Cursors/Set.cul", {"c", "b", "a"});
    CLibraryBar& bar = box.Open();
    box.Show("Cursors/Set.cul");
    CIconListBox& list = *bar.Cursors();
    list.DeselectAll();
    list.SetSel(0, true);
    list.SetSel(2, true);
    bar.onCommand(33200);
    // "c" and "a" were selected at indexes 0 and 2. Sorted, they come together from the first
    // selected place on, and the unselected "b" moves behind them.
    EXPECT_EQ(CursorNames(list), (std::vector<std::string>{"a", "c", "b"}));
    // One selected: asked first; No leaves the order.
    list.DeselectAll();
    list.SetSel(2, true);
    bar.onCommand(33200);
    EXPECT_EQ(CursorNames(list), (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_TRUE(box.prompts.messages.back().contains("only one cursor"));
}

TEST(LibraryBar, ALibraryInARenamedFolderIsStillSavedWhereItIs) {
    BarSandbox box;
    box.Library("Cursors/Box/Set.cul", {"a", "b"});
    CLibraryBar& bar = box.Open();
    box.Show("Cursors/Box/Set.cul");
    ASSERT_EQ(bar.LibraryShownState(), 1);
    bar.Cursors()->DeleteItem(0);
    QTreeWidgetItem* folder = bar.Tree()->SelectedItem()->parent();
    // No tick follows this selection, so the delayed fill has not run and the library with its
    // unsaved edit is still the one shown while its folder is renamed.
    bar.Tree()->setCurrentItem(folder);
    bar.Tree()->StartRename();
    const QString typed = QStringLiteral("Crate");
    bar.Tree()->EndLabelEdit(folder, &typed);
    ASSERT_TRUE(QFileInfo(box.Path("Cursors/Crate/Set.cul")).isFile());
    // The save has to use the library's path under the new folder name. The old folder must not
    // come back because of it, which the last check makes sure of.
    EXPECT_TRUE(bar.SaveLibraryChangesQuietly());
    EXPECT_EQ(libuitest::LibraryNames(box.Path("Cursors/Crate/Set.cul")), (std::vector<std::string>{"b"}));
    EXPECT_FALSE(QFileInfo::exists(box.Path("Cursors/Box")));
}

#include <QFileIconProvider>

#include "common/TestSupport.h"
#include "librarian/ChangeIconDialogs.h"
#include "platform/ResourceStoreQt.h"
#include "util/TempFiles.h"

// Libraries in the tree wear the program's library icon, unpacked into the temporary folder as
// "_tmp_cul.ico"; when it cannot be written there the system's icon of the file stands in.
TEST(LibTreeCtrl, LibrariesWearTheUnpackedLibraryIconOrTheSystemsWhenItCannotBeWritten) {
    orv::InstallProgramResources();  // as the program does at its start
    BarSandbox box;
    const QString library = box.Library("Cursors/Arrows.cul", {"a"});
    CLibraryBar& bar = box.Open();
    CLibTreeCtrl* tree = bar.Tree();
    const QString icon = orv::ToQString(GetTempFolderPath()) + QStringLiteral("_tmp_cul.ico");
    ASSERT_EQ(tree->m_strLibraryIconFile, icon);
    // The sizes inside the icon are checked only where icotool is installed; the comparisons of
    // pictures below need no tool.
    if (orvtest::HasProgram("icotool")) {
        std::string listing;
        EXPECT_EQ(orvtest::RunCommand("icotool -l '" + orv::ToStdString(icon) + "' 2>&1", &listing), 0) << listing;
        EXPECT_NE(listing.find("--width=16 --height=16 --bit-depth=32"), std::string::npos) << listing;
        EXPECT_NE(listing.find("--width=32 --height=32 --bit-depth=32"), std::string::npos) << listing;
    }
    // Gives a null image when the selection is not on the library, so that the picture of another
    // node is never compared by mistake. It captures the tree variable by reference and so follows
    // when that is set again.
    auto libraryItemPicture = [&] {
        tree->SelectPath(library, false);
        QTreeWidgetItem* item = tree->currentItem();
        return item && item->text(0) == QStringLiteral("Arrows.cul") ? item->icon(0).pixmap(32).toImage() : QImage();
    };
    const QImage own = IconOfFile(icon, 0).pixmap(32).toImage();
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(libraryItemPicture(), own);

    // A temporary folder that cannot take the file: a plain file stands in its way.
    const std::string temp = GetTempFolderPath();
    // A folder cannot be made below a plain file, not even by root, so unpacking the icon there is
    // bound to fail.
    QFile blocker(box.Path("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    orv::SetTempFolder(orv::ToStdString(box.Path("blocker/tmp/")));
    bar.OnRefresh();
    // Fetched again after the refresh, so that the checks and the lambda above work on the tree
    // the bar has now.
    tree = bar.Tree();
    EXPECT_TRUE(tree->m_strLibraryIconFile.isEmpty());
    const QImage fallback = libraryItemPicture();
    // Shows that the two pictures differ at all; otherwise the comparison with the system's icon
    // would not tell which one is worn.
    EXPECT_NE(fallback, own);
    EXPECT_EQ(fallback, QFileIconProvider().icon(QFileInfo(library)).pixmap(32).toImage());
    // The temporary folder is set for the whole process, so it is put back for the tests that run
    // after this one.
    orv::SetTempFolder(temp);
}

// A folder shows an expand button when it holds a folder (hidden or through a link) or a library.
TEST(LibTreeCtrl, FoldersWithFoldersOrLibrariesAreExpandable) {
    BarSandbox box;
    struct Case {
        const char* folder;
        std::vector<const char*> files, folders;
        const char* link;
        bool expandable;
    } cases[] = {
        {"empty", {}, {}, nullptr, false},
        {"cursors", {"a.cur", "b.ani", "notes.txt"}, {}, nullptr, false},
        {"library", {"a.cur", "Set.CUL"}, {}, nullptr, true},
        {"sub", {"a.cur"}, {"inner"}, nullptr, true},
        {"hidden", {}, {".inner"}, nullptr, true},
        {"linked", {"a.cur"}, {}, "empty", true},
    };
    // The order of the rows matters: "empty" is made first, and the link in "linked" points to it.
    // That row is expandable although the folder behind the link holds nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = box.Path(c.folder);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const char* file : c.files) {
            QFile f(folder + '/' + file);
            // The files are created without content, so it is the name alone that makes Set.CUL
            // count as a library, in capitals too.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        for (const char* sub : c.folders) ASSERT_TRUE(QDir().mkpath(folder + '/' + sub));
        if (c.link) {
            ASSERT_TRUE(QFile::link(box.Path(c.link), folder + "/link"));
        }
        EXPECT_EQ(CLibTreeCtrl::HasLibraries(folder), c.expandable);
    }
    // A folder that does not exist simply has no expand button.
    EXPECT_FALSE(CLibTreeCtrl::HasLibraries(box.Path("missing")));
}

// New Folder and New Cursor Library on a folder with nothing in it: the new item is shown and
// edited; dropped with Escape, the folder is childless again; typed, it is made.
TEST(LibTreeCtrl, NewItemsInAnEmptyFolderAreShownAndEdited) {
    BarSandbox box;
    CLibraryBar& bar = box.Open();
    CLibTreeCtrl* tree = bar.Tree();
    // The library's round uses the folder that the first round left behind, so it also depends on
    // Escape having made it childless again.
    for (bool library : {false, true}) {
        SCOPED_TRACE(library ? "library" : "folder");
        QTreeWidgetItem* objects = tree->SelectPath(box.Path("Objects"), false);
        ASSERT_TRUE(objects);
        ASSERT_EQ(objects->childCount(), 0);
        tree->InsertNewItem(library);
        QTreeWidgetItem* item = objects->child(0);
        ASSERT_TRUE(item);
        // An item under a collapsed parent has no valid rectangle, so this proves that the folder
        // was opened for its new child.
        EXPECT_TRUE(tree->visualItemRect(item).isValid());
        EXPECT_EQ(tree->currentItem(), item);
        tree->EndLabelEdit(item, nullptr);
        EXPECT_EQ(objects->childCount(), 0);
        // Removing the child is not enough: the expand button that came with it has to go as well.
        EXPECT_EQ(objects->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    }
    QTreeWidgetItem* objects = tree->SelectPath(box.Path("Objects"), false);
    tree->InsertNewItem(false);
    const QString name = QStringLiteral("Fresh");
    tree->EndLabelEdit(objects->child(0), &name);
    EXPECT_TRUE(QFileInfo(box.Path("Objects/Fresh")).isDir());
    QTreeWidgetItem* fresh = tree->SelectPath(box.Path("Objects/Fresh"), false);
    ASSERT_TRUE(fresh);
    // The folder made from the typed name must be visible in the tree too, not just present on
    // disk.
    EXPECT_TRUE(tree->visualItemRect(fresh).isValid());
}
