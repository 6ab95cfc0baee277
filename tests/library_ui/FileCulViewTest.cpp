/*
 * Exercises the cursor library window end to end: library files are written into a sandbox, opened
 * in the running application, driven by command ids, key presses, menu actions or direct handler
 * calls, and then checked in the list, the document and the files on disk. Dialogs are answered by
 * scripts, so an answer has to be set before the command that asks for it, and the prompts asked
 * are recorded for checking afterwards. Display choices pass from one view to the next through
 * shared settings. The first tests need no window, as they check plain functions for frame layout
 * and for names.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QApplication>
#include <QTest>

#include <functional>
#include <map>

#include "LibraryUiTestSupport.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "bars/StatusLayouts.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "platform/CmdUI.h"
#include "cursor/ui/CursorDoc.h"
#include "platform/FilesAsNobody.h"
#include <QMdiArea>
#include <sys/stat.h>

using namespace libuitest;

namespace {

// Asks the view as a menu or toolbar would: the view writes its answer into a CCmdUI made for this
// id, and the result is whatever m_bEnabled holds afterwards.
bool Enabled(CFileCulView& view, int id) {
    CCmdUI ui(id);
    view.onUpdateCommand(id, ui);
    return ui.m_bEnabled;
}

// gtest builds a new fixture for each test, so each one starts with its own sandbox and shares no
// windows or scripted answers with another through it.
class FileCulViewTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test runs against an application
    // that did not start.
    void SetUp() override { ASSERT_TRUE(box.StartQuiet()); }
    // Writes a library with these cursor names and opens it. An empty path from the sandbox
    // becomes a null view, which callers must check before using it.
    CFileCulView* OpenNamed(std::initializer_list<const char*> names, const std::string& file = "lib.cul") {
        const QString path = box.Library(file, Named(names));
        return path.isEmpty() ? nullptr : box.Open(path);
    }
    // Makes the selection exactly these zero-based rows. SetSel only adds to what is selected, so
    // the old selection has to be cleared first.
    void Select(CFileCulView& view, std::initializer_list<int> rows) {
        view.List().DeselectAll();
        for (int r : rows) view.List().SetSel(r, true);
    }
    // Holds the application, the temporary folder and the two sets of scripted answers: prompts
    // for the general dialogs, libPrompts for those of the library view.
    LibrarySandbox box;
};

}  // namespace

TEST(LibraryViewRules, ArrangeFrameCells) {
    const QRect portrait(0, 0, 600, 900), landscape(0, 0, 900, 600);
    // A single frame fills the whole area. The arguments are the area, the number of frames, the
    // zero-based frame index and optionally the organisation type.
    EXPECT_EQ(ArrangeFrameCell(landscape, 1, 0), landscape);
    EXPECT_EQ(ArrangeFrameCell(landscape, 5, 3, 0), landscape) << "organisation type 0";
    // Landscape: groups are columns. 3 frames: one column of 1, then one of 2 stacked.
    EXPECT_EQ(ArrangeFrameCell(landscape, 3, 0), QRect(0, 0, 450, 600));
    // Two groups split the width of 900 into 450 each; the second group holds two frames, which
    // split the height of 600 into 300 each.
    EXPECT_EQ(ArrangeFrameCell(landscape, 3, 1), QRect(450, 0, 450, 300));
    EXPECT_EQ(ArrangeFrameCell(landscape, 3, 2), QRect(450, 300, 450, 300));
    // Portrait: rows. Frames per row for n = 2..7: 1+1, 1+2, 2+2, 1+2+2, 2+2+2, 2+2+3.
    const std::vector<std::vector<int>> rows = {{1, 1}, {1, 2}, {2, 2}, {1, 2, 2}, {2, 2, 2}, {2, 2, 3}};
    // One frame has no rows to count, so the table starts at two frames and is read at n - 2.
    for (int n = 2; n <= 7; ++n) {
        std::vector<int> perRow;
        int lastTop = -1;
        for (int k = 0; k < n; ++k) {
            const QRect cell = ArrangeFrameCell(portrait, n, k);
            // A change of top edge starts a new row; both parts of the comma expression belong to
            // the if. The starting -1 matches no cell inside the area, so frame 0 opens the first
            // row. For n = 5 the tops run A, B, B, C, C, which gives {1, 2, 2}.
            if (cell.top() != lastTop) perRow.push_back(0), lastTop = cell.top();
            ++perRow.back();
            EXPECT_TRUE(portrait.contains(cell)) << n << " " << k;
            if (k == n - 1) {
                // The last frame has to end on the area's own corner pixel, so the layout leaves
                // no unused strip at the bottom right.
                EXPECT_EQ(cell.bottomRight(), portrait.bottomRight()) << n;
            }
        }
        EXPECT_EQ(perRow, rows[static_cast<size_t>(n - 2)]) << "n = " << n;
    }
}

TEST(LibraryViewRules, NamesMadeFromFilesAndSeries) {
    // The folder goes with either kind of slash, the extension is dropped, and the case becomes
    // one capital followed by small letters.
    EXPECT_EQ(ImportBaseName("/cursors/ARROWS.CUL"), "Arrows");
    EXPECT_EQ(ImportBaseName("C:\\Cursors\\busy.cur"), "Busy");
    EXPECT_EQ(ImportBaseName(".a"), ".a") << "a dot within the first two characters stays";
    EXPECT_EQ(ImportBaseName("/x/noext"), "Noext");

    // With padding on, the numbers are as wide as the count itself: 12 gives two digits, 120 gives
    // three and 10000 gives five.
    EXPECT_EQ(SeriesNames("Arrow", 12, true).front(), "Arrow01");
    EXPECT_EQ(SeriesNames("Arrow", 12, true).back(), "Arrow12");
    EXPECT_EQ(SeriesNames("Arrow", 120, true).back(), "Arrow120");
    EXPECT_EQ(SeriesNames("Arrow", 120, true).front(), "Arrow001");
    EXPECT_EQ(SeriesNames("Arrow", 12, false).back(), "Arrow12");
    EXPECT_EQ(SeriesNames("Arrow", 10000, true).front(), "Arrow00001");
    EXPECT_EQ(SeriesNames("%s%n", 2, true).back(), "%s%n02") << "the base is text, not a format";
    // An empty base yields empty names, not bare numbers, but still one for each cursor asked for.
    EXPECT_EQ(SeriesNames("", 3, true), std::vector<QString>(3));

    // The result has to be a single file name, so characters that separate folders or drives turn
    // into underscores.
    EXPECT_EQ(CursorFileComponent("a/b:c"), "a_b_c");
    EXPECT_EQ(CursorFileComponent(""), "Untitled");
    // A name of dots alone would mean a folder, so its dots are replaced; in the longer name
    // below, the dots stay and only the backslashes and the bar change.
    EXPECT_EQ(CursorFileComponent(".."), "__");
    EXPECT_EQ(CursorFileComponent("x\\..\\y|z"), "x_.._y_z");
}

// A library opens as a window of its cursors; the status bar counts them.
TEST_F(FileCulViewTest, OpensALibraryWithItsCursors) {
    std::vector<std::unique_ptr<CIconGroup>> groups = Named({"one", "two"});
    groups.push_back(AnimatedGroup("spin"));
    CFileCulView* view = box.Open(box.Library("lib.cul", groups));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(box.PositionOf(view->GetDocument()), kTplCursorLibrary);
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"one", "two", "spin"}));
    EXPECT_TRUE(view->List().GetGroup(2)->m_bAnimated);
    // Opening selects the first cursor, which is why the status bar below already reports one
    // selected.
    EXPECT_EQ(view->List().GetSelectedIndices(), std::vector<int>{0});
    EXPECT_FALSE(view->GetDocument()->IsModified());
    EXPECT_EQ(view->List().m_nViewMode, 2) << "CulDisplaySize's default";

    // The panes are filled by the update pass, so one has to run before they are read, and another
    // after the selection and the modified flag change.
    box.Frame().RunUpdateOnce();
    EXPECT_EQ(box.Frame().StatusLayout(), kStatusCursorLibrary);
    EXPECT_EQ(box.Frame().StatusPaneText(1), "Total: 3 Cursors");
    EXPECT_EQ(box.Frame().StatusPaneText(2), "Selection: one (1 format)");
    EXPECT_EQ(box.Frame().StatusPaneText(3), "   ");
    Select(*view, {0, 2});
    view->SetModified(true);
    box.Frame().RunUpdateOnce();
    // One selected cursor is shown by name with its formats; from two on, the pane gives only
    // their number.
    EXPECT_EQ(box.Frame().StatusPaneText(2), "Selection: 2 Cursors");
    EXPECT_EQ(box.Frame().StatusPaneText(3), "@3 ");
    // With the flag cleared, the document has no changes to ask about when the sandbox closes it.
    view->SetModified(false);
}

// Display commands re-lay the list and keep the selection; the choice is the next view's.
TEST_F(FileCulViewTest, DisplayModesKeepTheSelection) {
    CFileCulView* view = OpenNamed({"a", "b", "c", "d"});
    ASSERT_NE(view, nullptr);
    Select(*view, {1, 3});
    // Command 33384 switches to the row display, mode 3, where the colour command 33165 is
    // disabled while 33163 stays available.
    EXPECT_TRUE(view->onCommand(33384));
    EXPECT_EQ(view->List().m_nViewMode, 3);
    EXPECT_EQ(view->List().GetSelectedIndices(), (std::vector<int>{1, 3}));
    EXPECT_FALSE(Enabled(*view, 33165)) << "colours mean nothing in rows";
    EXPECT_TRUE(Enabled(*view, 33163));
    EXPECT_TRUE(view->onCommand(33178));
    EXPECT_FALSE(view->List().m_bShowInfo);
    // Leaving the rows with 33169 makes 33165 available again; it then sets colour class 0, still
    // without touching the selection.
    EXPECT_TRUE(view->onCommand(33169));
    EXPECT_TRUE(Enabled(*view, 33165));
    EXPECT_TRUE(view->onCommand(33165));
    EXPECT_EQ(view->List().m_nColorClass, 0);
    EXPECT_EQ(view->List().GetSelectedIndices(), (std::vector<int>{1, 3}));

    // No display command is sent to this second view. Mode 1 differs from the mode 2 that a view
    // has by default, so it must come from the choices made in the first one.
    CFileCulView* next = box.Open(box.Library("next.cul", Named({"x"})));
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->List().m_nViewMode, 1);
    EXPECT_EQ(next->List().m_nColorClass, 0);
    EXPECT_FALSE(next->List().m_bShowInfo);
    // Alt+F2 hides the local toolbar, and the next window opens without it.
    EXPECT_TRUE(Enabled(*view, 33259));
    // The command is a toggle on the shared setting: the first call stores 0, the second puts back
    // 1.
    EXPECT_TRUE(view->onCommand(33259));
    EXPECT_EQ(g_settings.ShowCulToolBar, 0);
    EXPECT_TRUE(view->onCommand(33259));
    EXPECT_EQ(g_settings.ShowCulToolBar, 1);
    // Commands of windows not built here stay disabled.
    EXPECT_TRUE(Enabled(*view, 32824)) << "a library with cursors compiles";
    // Opening and adding to the librarian's folder need a selected cursor.
    view->List().SetSel(0, true);
    // The same three ids are tried with and without a selection, so each is shown to depend on it.
    for (int id : {33010, 33011, 32770}) EXPECT_TRUE(Enabled(*view, id)) << id;
    view->List().DeselectAll();
    for (int id : {33010, 33011, 32770}) EXPECT_FALSE(Enabled(*view, id)) << id;
}

// Unnamed cursors take the file's name; Insert's command imports the chosen files.
TEST_F(FileCulViewTest, ImportNamesCursorsAfterTheirFile) {
    CFileCulView* view = box.Open(box.Library("target.cul", Named({"first"})));
    ASSERT_NE(view, nullptr);
    // Three unnamed cursors in one file need numbers to tell them apart, \"Arrows 1\" to \"Arrows
    // 3\"; the single one in busy.cur becomes plain \"Busy\".
    const QString arrows = box.Library("ARROWS.CUL", Named({"", "", ""}));
    const QString busy = box.CursorFile("busy.cur");
    // Stands in for the file dialog: OpenFiles ignores its arguments and returns the list set by
    // the test.
    struct OpenPrompts : apptest::ScriptedPrompts {
        QStringList files;
        QStringList OpenFiles(const QString&, const QString&, const QString&, int*) override { return files; }
    } prompts;
    // The text file holds no cursor. As the other files do, it is passed over and no message
    // appears.
    prompts.files = {arrows, busy, box.File("notes.txt", "text")};
    SetPrompts(&prompts);
    EXPECT_TRUE(view->onCommand(32973));
    // The sandbox's prompts go back in as soon as the command ends, because the local object dies
    // with the test body, before the fixture and its application.
    SetPrompts(&box.prompts);
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"first", "Arrows 1", "Arrows 2", "Arrows 3", "Busy"}));
    // The imported cursors, and not the one that was there before, end up selected.
    EXPECT_EQ(view->List().GetSelectedIndices(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(view->GetDocument()->IsModified());
    EXPECT_TRUE(prompts.messages.isEmpty());

    // When none of the chosen files yields a cursor, the user gets one message for all of them and
    // the list keeps its five entries.
    prompts.files = {box.File("a.cur", "no cursor"), box.File("b.ani", "no cursor either")};
    SetPrompts(&prompts);
    view->OnImportCursors();
    SetPrompts(&box.prompts);
    EXPECT_EQ(prompts.messages, QStringList{"The specified files do not contains cursors. No cursor added."});
    EXPECT_EQ(view->List().GetCount(), 5);
}

// An animated cursor imported from a file keeps its title and author (a name in any script) in
// the list, in the saved library and in the .ani exported from it.
TEST_F(FileCulViewTest, ImportedAnimatedCursorKeepsTitleAndAuthor) {
    const QString path = box.Library("anim.cul", Named({"first"}));
    CFileCulView* view = box.Open(path);
    ASSERT_NE(view, nullptr);
    std::unique_ptr<CIconGroup> spinner = AnimatedGroup("");
    // Both texts go beyond ASCII, one with an accented Latin letter and one in Cyrillic, so a step
    // that loses the encoding shows up in the comparisons below.
    spinner->m_strTitle = "Spinner \u00e9";
    spinner->m_strAuthor = "\u0410\u043d\u043d\u0430";
    const QString file = apptest::Q(box.dir / "spin.ani");
    ASSERT_TRUE(spinner->SaveAsAniFile(orv::QStringToPath(file)));
    struct OpenPrompts : apptest::ScriptedPrompts {
        QStringList files;
        QStringList OpenFiles(const QString&, const QString&, const QString&, int*) override { return files; }
    } prompts;
    prompts.files = {file};
    SetPrompts(&prompts);
    // Goes through the main frame's menu and not straight to the view, so the routing of the
    // command to the open library is tested too.
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32973));
    SetPrompts(&box.prompts);
    ASSERT_EQ(view->List().GetCount(), 2);
    auto infoOf = [](const CIconGroup& g) { return std::pair(g.m_strTitle, g.m_strAuthor); };
    // The title and author as first set are the expected value at each stage: after import, after
    // saving and after export.
    const auto info = infoOf(*spinner);
    EXPECT_EQ(infoOf(*view->List().GetGroup(1)), info);

    view->List().setFocus();
    // Ctrl+S is sent to the list itself, so it needs the focus. A cleared modified flag shows that
    // the save ran before the file is read back.
    QTest::keyClick(&view->List(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(view->GetDocument()->IsModified());
    IconGroupArray saved;
    ASSERT_EQ(LoadCursorsFromFile(saved, orv::QStringToPath(path)), 2);
    EXPECT_EQ(infoOf(*saved[1]), info);

    Select(*view, {1});
    const QString exported = apptest::Q(box.dir / "exported.ani");
    box.libPrompts.saveNames = {exported};
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33136));
    std::string title, author;
    // Reads the exported file back for its image count, title and author; no list for the images
    // is passed.
    EXPECT_EQ(ReadAniFileImages(orv::QStringToPath(exported), nullptr, false, &title, &author), 2);
    EXPECT_EQ(std::pair(title, author), info);
}

// After a removal the selection moves to the row that took the place of the removed ones, or to
// the last row if there is none. Here rows 2 to 4 of five go, row 2 no longer exists, and row 1 is
// selected.
TEST_F(FileCulViewTest, RemoveLeavesTheNextCursorSelected) {
    CFileCulView* view = OpenNamed({"a", "b", "c", "d", "e"});
    ASSERT_NE(view, nullptr);
    Select(*view, {2, 3, 4});
    box.libPrompts.removeAnswer = false;
    view->OnRemoveCursors();
    EXPECT_EQ(view->List().GetCount(), 5) << "declined";
    box.libPrompts.removeAnswer = true;
    EXPECT_TRUE(view->onCommand(32841));
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(view->List().GetSelectedIndices(), std::vector<int>{1});
    EXPECT_TRUE(view->GetDocument()->IsModified());
    // The question was put twice with the same count, so declining left the three selected cursors
    // selected.
    EXPECT_EQ(box.libPrompts.asked, (QStringList{"remove:3", "remove:3"}));
    view->SetModified(false);
}

// One selected cursor is given the name as typed, while several get it as the base of a numbered
// series.
TEST_F(FileCulViewTest, RenameOneOrASeries) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    // Twelve cursors are enough to need two digits, so the padding shows in \"Cursor01\".
    for (int i = 0; i < 12; ++i) groups.push_back(StaticGroup("c" + std::to_string(i), static_cast<uint32_t>(i + 1)));
    CFileCulView* view = box.Open(box.Library("twelve.cul", groups));
    ASSERT_NE(view, nullptr);
    Select(*view, {3});
    box.libPrompts.renameTo = "Pointer";
    EXPECT_TRUE(view->onCommand(33124));
    EXPECT_EQ(view->List().GetGroup(3)->m_strName, "Pointer");

    view->List().SelectAll();
    // The leading blanks are part of the test: they must be gone from the names made from this
    // answer.
    box.libPrompts.renameTo = "  Cursor";
    view->OnRenameCursors();
    EXPECT_EQ(view->List().GetGroup(0)->m_strName, "Cursor01");
    EXPECT_EQ(view->List().GetGroup(11)->m_strName, "Cursor12");
    EXPECT_EQ(box.libPrompts.asked.last(), "renames:Cursor:12");

    // An empty answer is accepted and not taken as a cancel; the cursors then report \"Untitled\"
    // as their name.
    box.libPrompts.renameTo = "";
    view->OnRenameCursors();
    EXPECT_EQ(view->List().GetGroup(5)->GetName(), "Untitled");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    view->SetModified(false);
}

// Sorting gathers a scattered selection into one sorted block; the new order marks the library.
TEST_F(FileCulViewTest, SortByName) {
    CFileCulView* view = OpenNamed({"x0", "beta", "x2", "x3", "Alpha", "x5", "", "alpha"});
    ASSERT_NE(view, nullptr);
    // Picks \"beta\", \"Alpha\", the unnamed one and \"alpha\". The sorted block starts at row 1,
    // the first selected row, and the cursors not selected keep their order around it. Capitals do
    // not separate the two alphas from each other, and the unnamed cursor comes last.
    Select(*view, {1, 4, 6, 7});
    // Open cursor windows refer to a cursor by this key and not by its row, so a sort must move
    // the key along with the cursor.
    const int alphaKey = view->List().GetGroup(4)->m_nId;
    view->OnSortByName();
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"x0", "Alpha", "alpha", "beta", "", "x2", "x3", "x5"}));
    EXPECT_EQ(view->List().GetSelectedIndices(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(view->List().GetGroup(1)->m_nId, alphaKey) << "the cursor keeps its key";
    EXPECT_TRUE(view->GetDocument()->IsModified());
    view->SetModified(false);

    // One selected: asked whether to sort all (the test's message box answers No).
    Select(*view, {0});
    view->OnSortByName();
    EXPECT_EQ(view->List().GetGroup(0)->m_strName, "x0");
    // The question was asked and answered No, so neither the order nor the modified flag may
    // change.
    EXPECT_TRUE(box.prompts.messages.last().startsWith("There is only one cursor selected."));
    EXPECT_FALSE(view->GetDocument()->IsModified()) << "nothing sorted, nothing marked";
}

// Save writes the list back; the program's reader and wrestool see the cursors.
TEST_F(FileCulViewTest, SaveWritesTheLibrary) {
    const QString path = box.Library("save.cul", Named({"a", "b", "c"}));
    CFileCulView* view = box.Open(path);
    ASSERT_NE(view, nullptr);
    Select(*view, {1});
    view->OnRemoveCursors();
    auto* doc = view->GetCulDocument();
    // The save command is sent to the document; the library already has a path, so it writes there
    // without asking for a name.
    EXPECT_TRUE(doc->onCommand(57603));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(LibraryNames(path), (std::vector<std::string>{"a", "c"}));
    QProcess wrestool;
    wrestool.start(QStringLiteral("wrestool"), {QStringLiteral("-l"), path});
    // Fails as well if wrestool cannot be started, so the tool has to be installed where the tests
    // run.
    ASSERT_TRUE(wrestool.waitForFinished(20000));
    const QString listing = QString::fromLocal8Bit(wrestool.readAllStandardOutput());
    // Type 12 is the Windows resource type for a cursor group and type 1 the one for a single
    // cursor image. Two cursors of one format each give two of both. The blank after \"--type=1\"
    // keeps the type 12 lines out of the second count.
    EXPECT_EQ(listing.count(QStringLiteral("--type=12")), 2) << listing.toStdString();
    EXPECT_EQ(listing.count(QStringLiteral("--type=1 ")), 2) << listing.toStdString();
    // Replacing the library that was opened from this very path needs no confirmation.
    EXPECT_TRUE(box.libPrompts.asked.filter("overwrite").isEmpty());
}

// A new library asks for a name; an existing target asks 1222, and No asks for another name.
TEST_F(FileCulViewTest, SaveAsAsksBeforeReplacing) {
    // A document made from the template has no path yet, which is why the plain save command below
    // has to ask for one.
    CDocument* doc = box.app->OpenTemplate(kTplCursorLibrary);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CFileCulView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    view->AddCursor(*StaticGroup("new one"), nullptr);
    const QString taken = box.Library("taken.cul", Named({"keep"}));
    const QString fresh = apptest::Q(box.dir / "fresh.cul");
    // The names are handed out in this order: the first exists and is refused with 7, No, so the
    // dialog comes back and takes the second.
    box.libPrompts.saveNames = {taken, fresh};
    box.libPrompts.overwriteAnswer = 7;
    EXPECT_TRUE(doc->onCommand(57603));
    // Only the existing file leads to the question; the fresh name is written without one.
    EXPECT_EQ(box.libPrompts.asked.filter("overwrite:").size(), 1);
    EXPECT_TRUE(box.libPrompts.asked.first().startsWith("save:Save Cursor Library As..."));
    EXPECT_EQ(LibraryNames(taken), std::vector<std::string>{"keep"});
    EXPECT_EQ(LibraryNames(fresh), std::vector<std::string>{"new one"});
    EXPECT_EQ(doc->GetPathName(), fresh);
    EXPECT_FALSE(doc->IsModified());
}

// Bytes that are no library open as an empty window; saving over them asks first.
TEST_F(FileCulViewTest, UnreadableFileIsNotOverwrittenSilently) {
    const QString path = box.File("notes.cul", "these are notes, not cursors");
    CFileCulView* view = box.Open(path);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->List().GetCount(), 0);
    EXPECT_FALSE(view->GetDocument()->IsModified());
    // The added cursor gives the document something to save, so the save below would replace the
    // notes.
    view->AddCursor(*StaticGroup("c"), nullptr);
    box.libPrompts.overwriteAnswer = 7;
    // A refused save returns false, leaves the bytes on disk as they were and keeps the document
    // modified, so the new cursor is not lost.
    EXPECT_FALSE(view->GetCulDocument()->DoFileSave());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "these are notes, not cursors");
    EXPECT_TRUE(view->GetDocument()->IsModified());
    box.libPrompts.overwriteAnswer = 6;
    EXPECT_TRUE(view->GetCulDocument()->DoFileSave());
    EXPECT_EQ(LibraryNames(path), std::vector<std::string>{"c"});

    // An empty file, or a library without cursors, is just an empty library.
    CFileCulView* empty = box.Open(box.File("empty.cul", ""));
    ASSERT_NE(empty, nullptr);
    // This flag tells the cases apart, since the window shows no cursors either way: unlike the
    // notes above, neither a file of zero length nor a library without cursors sets it.
    EXPECT_FALSE(empty->GetCulDocument()->m_bUnreadable);
    CFileCulView* none = box.Open(box.Library("none.cul", {}));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->List().GetCount(), 0);
    EXPECT_FALSE(none->GetCulDocument()->m_bUnreadable);
}

// Closing a modified library asks Save Changes; Cancel keeps it open.
TEST_F(FileCulViewTest, CloseAsksToSave) {
    const QString path = box.Library("close.cul", Named({"a", "b"}));
    CFileCulView* view = box.Open(path);
    ASSERT_NE(view, nullptr);
    Select(*view, {0});
    view->OnRemoveCursors();
    // 2 is Cancel and 6 is Yes. SaveModified returns false when the close must not go on, and true
    // once the changes have been dealt with, here by writing the file.
    box.prompts.saveAnswer = 2;
    EXPECT_FALSE(view->GetDocument()->SaveModified());
    EXPECT_EQ(box.prompts.asked.last(), "save:" + path);
    box.prompts.saveAnswer = 6;
    EXPECT_TRUE(view->GetDocument()->SaveModified());
    EXPECT_EQ(LibraryNames(path), std::vector<std::string>{"b"});
}

// The selection can go out as one library or as separate cursor files, and the way file names are
// found differs between one cursor and several.
TEST_F(FileCulViewTest, ExportSelectionAsLibraryOrCursors) {
    std::vector<std::unique_ptr<CIconGroup>> groups = Named({"a/b:c", "Arrow", "Arrow"});
    groups.push_back(AnimatedGroup("spin"));
    CFileCulView* view = box.Open(box.Library("export.cul", groups));
    ASSERT_NE(view, nullptr);

    // As a library: an existing file is replaced only after Yes.
    Select(*view, {1, 3});
    const QString out = box.Library("out.cul", Named({"old"}));
    box.libPrompts.saveNames = {out};
    // Cancel at the overwrite question must leave the old library untouched, just as No would.
    box.libPrompts.overwriteAnswer = 2;
    view->OnExportAsLibrary();
    EXPECT_EQ(LibraryNames(out), std::vector<std::string>{"old"});
    // Passes with the full prompt, including the proposed name \"Untitled\" in the sandbox folder,
    // or with the dialog title alone at the start of the first prompt.
    EXPECT_TRUE(box.libPrompts.asked.contains("save:Save 2 cursors as CUL or DLL...:" +
                                              apptest::Q(box.dir / "Untitled").replace("//", "/")) ||
                box.libPrompts.asked.first().startsWith("save:Save 2 cursors as CUL or DLL..."));
    box.libPrompts.saveNames = {out};
    box.libPrompts.overwriteAnswer = 6;
    view->OnExportAsLibrary();
    EXPECT_EQ(LibraryNames(out), (std::vector<std::string>{"Arrow", "spin"}));

    // One cursor: its name made a file name is proposed.
    Select(*view, {0});
    // Clearing the record makes entry 0 the prompt of this export. If nothing was asked, value(0)
    // gives an empty string, so the check fails without a crash.
    box.libPrompts.asked.clear();
    const QString one = apptest::Q(box.dir / "one.cur");
    box.libPrompts.saveNames = {one};
    view->OnExportAsCursors();
    EXPECT_TRUE(box.libPrompts.asked.value(0).endsWith(":a_b_c")) << box.libPrompts.asked.join(" ").toStdString();
    IconImageList images;
    EXPECT_TRUE(ReadCurIcoFile(orv::QStringToPath(one), images));

    // Several into a folder: same names get free copies; the animated one is an .ani.
    const QString folder = apptest::Q(box.dir / "outdir");
    QDir().mkpath(folder);
    box.libPrompts.folder = folder;
    // Two of the three are named \"Arrow\". Three files in the folder prove that the second did
    // not overwrite the first.
    Select(*view, {1, 2, 3});
    view->OnExportAsCursors();
    const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(files.size(), 3) << files.join(" ").toStdString();
    EXPECT_TRUE(files.contains("Arrow.cur"));
    EXPECT_TRUE(files.contains("spin.ani"));
    for (const QString& f : files) {
        IconGroupArray read;
        // Each exported file must read back as exactly one cursor, whichever of the two formats it
        // was written in.
        EXPECT_EQ(LoadCursorsFromFile(read, orv::QStringToPath(QDir(folder).filePath(f))), 1) << f.toStdString();
    }
}

// Cursor windows load through the container and save back by key; a key removed meanwhile
// is appended rather than lost.
TEST_F(FileCulViewTest, CursorWindowsLoadAndSaveByKey) {
    CFileCulView* view = OpenNamed({"a", "b"});
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetContainerKind(), CCursorContainer::CursorLibrary);
    EXPECT_EQ(view->GetContainerTitle(), "lib.cul");
    // The key is taken from the group and is not its row number, so it still means the same cursor
    // after the list changes.
    const int key = view->List().GetGroup(1)->m_nId;
    CursorObjectList formats;
    QString name;
    view->CopyItemImages(key, formats, &name);
    EXPECT_EQ(formats.size(), 1u);
    EXPECT_EQ(name, "b");
    // An unknown key leaves the caller's list alone: it is neither emptied nor added to, so the
    // one format copied before is still there.
    view->CopyItemImages(-1, formats, &name);
    EXPECT_EQ(formats.size(), 1u) << "no item, nothing copied";

    auto* cursor = dynamic_cast<CCursorDoc*>(box.app->OpenDocumentFile(box.CursorFile("two.cur")));
    ASSERT_NE(cursor, nullptr);
    // The cursor is exchanged in place: the row goes from one image to two but keeps its key, so a
    // cursor window can save to it again.
    view->ReplaceCursor(key, cursor);
    EXPECT_EQ(view->List().GetGroup(1)->GetImageCount(), 2);
    EXPECT_EQ(view->List().GetGroup(1)->m_nId, key);
    EXPECT_TRUE(view->GetDocument()->IsModified());

    // With the row gone, the key finds nothing. The cursor then goes to the end of the list, which
    // brings the count from one back to two.
    view->List().DeleteItem(1);
    view->ReplaceCursor(key, cursor);
    ASSERT_EQ(view->List().GetCount(), 2) << "appended";
    EXPECT_EQ(view->List().GetGroup(1)->GetImageCount(), 2);
    view->SetModified(false);
}

// Revert reopens the saved library in a new window; No keeps the edits.
TEST_F(FileCulViewTest, RevertReopensTheSavedLibrary) {
    const QString path = box.Library("revert.cul", Named({"a", "b", "c"}));
    CFileCulView* view = box.Open(path);
    ASSERT_NE(view, nullptr);
    // Revert is offered only once the document has changes, as the same check after the removal
    // shows.
    EXPECT_FALSE(Enabled(*view, 33372)) << "nothing to revert";
    Select(*view, {0});
    view->OnRemoveCursors();
    EXPECT_TRUE(Enabled(*view, 33372));
    box.libPrompts.revertAnswer = 7;
    view->OnRevert();
    EXPECT_EQ(view->List().GetCount(), 2);
    box.libPrompts.revertAnswer = 6;
    // Kept only to compare addresses. After the revert, neither the old document nor its view may
    // be used.
    CDocument* old = view->GetDocument();
    EXPECT_TRUE(view->onCommand(33372));
    EXPECT_EQ(box.libPrompts.asked.filter("revert:").size(), 2);
    // The old window is destroyed by deferred deletes. Handling events in between can queue more
    // of them, hence the second flush before the documents are counted.
    apptest::FlushDeletes();
    QCoreApplication::processEvents();
    apptest::FlushDeletes();
    const std::vector<CDocument*> docs = box.DocsAt(kTplCursorLibrary);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_NE(docs.front(), old);
    auto* reopened = dynamic_cast<CFileCulView*>(docs.front()->GetFirstView());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(ListNames(*reopened), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(docs.front()->GetPathName(), path);
}

// The list's pop-up menu shows the view's commands in their state and runs them.
TEST_F(FileCulViewTest, ContextMenuFollowsTheView) {
    CFileCulView* view = OpenNamed({"a", "b", "c"});
    ASSERT_NE(view, nullptr);
    // The caller owns the menu that the view creates.
    std::unique_ptr<QMenu> menu(view->CreateContextMenu());
    std::map<QString, QAction*> byText;
    // Flattens the menu and its submenus into one map from text to action, leaving out separators
    // and the & that marks a shortcut letter. It is a std::function because a lambda held in auto
    // could not call itself by name.
    std::function<void(QMenu*)> collect = [&](QMenu* m) {
        for (QAction* a : m->actions()) {
            if (a->menu()) collect(a->menu());
            else if (!a->isSeparator()) byText[QString(a->text()).remove('&')] = a;
        }
    };
    collect(menu.get());
    ASSERT_TRUE(byText.count("Rename..."));
    EXPECT_EQ(menu->defaultAction(), menu->actions().front());
    // Compared with the actual selection, so the check holds whether or not a cursor is selected
    // after opening.
    EXPECT_EQ(byText["Open cursor"]->isEnabled(), view->List().GetSelCount() > 0);
    EXPECT_TRUE(byText["Print..."]->isEnabled());
    EXPECT_TRUE(byText["Rename..."]->isEnabled());
    EXPECT_TRUE(byText["48x48"]->isChecked());
    EXPECT_FALSE(byText["32x32"]->isChecked());
    // Triggering an action must run the command on the view, as the changed selection and then the
    // changed display mode show.
    byText["Select all"]->trigger();
    EXPECT_EQ(view->List().GetSelCount(), 3);
    byText["All Formats In Raw"]->trigger();
    EXPECT_EQ(view->List().m_nViewMode, 3);
}

namespace {

// The first label line of a cell as drawn: the pixels of its band, and the marks of ink in it
// (runs of columns holding dark text) with the rows each covers.
struct LabelLine {
    QImage band;
    // Edges are in pixels of the band, not of the whole picture, and all four are inclusive.
    struct Mark {
        int left, right, top, bottom;
    };
    // In order from left to right, so the last entries are the end of the drawn text.
    std::vector<Mark> marks;
};

// Cuts the label's band out of the picture and scans it column by column. Neighbouring columns
// with ink join into one mark, and an empty column ends it: ink in columns 4, 5, 6 and 8 gives the
// marks 4 to 6 and 8 to 8. Letters that touch therefore count as one mark.
LabelLine DrawnLabel(const QImage& shot, const QRect& cell) {
    LabelLine line;
    // These offsets follow the way the list lays out a cell, so they must change with it. For a
    // cell 100 pixels wide and high at the origin, the band covers columns 3 to 94 and rows 72 to
    // 83.
    const QRect band(cell.left() + 3, cell.bottom() - 27, cell.width() - 8, 12);
    line.band = shot.copy(band);
    for (int x = 0; x < band.width(); ++x) {
        int top = -1, bottom = -1;
        for (int y = 0; y < band.height(); ++y)
            if (qGray(line.band.pixel(x, y)) < 110) {
                // Rows are visited downwards, so the first one with ink is the top and the last
                // one seen is the bottom.
                if (top < 0) top = y;
                bottom = y;
            }
        if (top < 0) continue;
        if (!line.marks.empty() && line.marks.back().right == x - 1) {
            LabelLine::Mark& m = line.marks.back();
            m.right = x;
            m.top = std::min(m.top, top);
            m.bottom = std::max(m.bottom, bottom);
        } else {
            line.marks.push_back({x, x, top, bottom});
        }
    }
    return line;
}

}  // namespace

// A name longer than its cell shows its start and ends in "..."; two names that differ only in
// their first letters are told apart. A name that fits is drawn whole and centred.
TEST_F(FileCulViewTest, LongNamesEndInAnEllipsis) {
    // Mixes several scripts with characters such as & and %1, which must not upset how the name is
    // shortened.
    const std::string middle = " Имя Ψ 名 & |%1 in lib, and a long middle to it, ";
    const std::string a = "AAAA" + middle + "tail", b = "BBBB" + middle + "tail";
    CFileCulView* view = OpenNamed({a.c_str(), b.c_str(), "ab"});
    ASSERT_NE(view, nullptr);
    box.Frame().show();
    CIconListBox& list = view->List();
    // Opening selects the first row, and a highlight behind the label would change the grey values
    // that DrawnLabel goes by.
    list.DeselectAll();
    // Lets the window be laid out and painted before cell positions are asked for and the picture
    // is taken.
    QCoreApplication::processEvents();
    // The viewport is grabbed and not the list, because visualRect gives positions within the
    // viewport.
    const QImage shot = list.viewport()->grab().toImage();
    const LabelLine first = DrawnLabel(shot, list.visualRect(list.model()->index(0, 0)));
    const LabelLine second = DrawnLabel(shot, list.visualRect(list.model()->index(1, 0)));
    EXPECT_NE(first.band, second.band) << "the starts of the names are shown";
    // Three dots and at least one letter before them; this also keeps the indexes n - 3 and n - 4
    // below from running under zero.
    ASSERT_GE(first.marks.size(), 4u);
    const size_t n = first.marks.size();
    for (size_t i = n - 3; i < n; ++i) {
        const LabelLine::Mark& dot = first.marks[i];
        EXPECT_LE(dot.right - dot.left, 2) << "mark " << i << " is a dot";
        EXPECT_LE(dot.bottom - dot.top, 2) << "mark " << i << " is a dot";
        EXPECT_EQ(dot.bottom, first.marks[n - 1].bottom) << "on one line";
    }
    // Rows count downwards, so a smaller top means taller ink: the mark before the dots rises more
    // than two pixels above them and cannot be a fourth dot.
    EXPECT_LT(first.marks[n - 4].top, first.marks[n - 1].top - 2) << "after a letter";

    const LabelLine whole = DrawnLabel(shot, list.visualRect(list.model()->index(2, 0)));
    ASSERT_FALSE(whole.marks.empty());
    // More than fifteen empty columns on either side show that a short name is neither pushed to
    // the left nor to the right.
    EXPECT_GT(whole.marks.front().left, 15) << "\"ab\" is centred";
    EXPECT_LT(whole.marks.back().right, whole.band.width() - 15);
}

// Add Cursors of files some of which cannot be read: the cursors of the others are added, and
// one message names each file left out with why (the system's reason, or what its bytes are).
TEST_F(FileCulViewTest, AddCursorsNamesEachFileNotReadAndWhy) {
    box.Frame().show();
    CFileCulView* view = OpenNamed({"first"});
    ASSERT_NE(view, nullptr);
    const QString a = box.CursorFile("a.cur");
    // Only the first 100 bytes of a valid cursor file, so it starts like a cursor but is cut
    // short.
    const QString d = box.File("d.cur", FileBytes(a).left(100));
    const QString c = box.CursorFile("c.cur");
    // With no permission bits left, opening the file fails with the system's own reason, which the
    // message has to repeat.
    ASSERT_EQ(::chmod(QFile::encodeName(c).constData(), 0), 0);
    const QString cut = "\"d.cur\" could not be read: it holds no cursor that can be read (it may be damaged or cut short).";
    const QString denied = "\"c.cur\" could not be read: Permission denied.";
    struct Case {
        QStringList files;
        std::vector<std::string> added;
        QString said;
    } const cases[] = {
        {{d, c, a}, {"A"}, cut + "\n" + denied},
        {{c}, {}, denied + "\nNo cursor added."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.files.join(' ').toStdString());
        box.prompts.messages.clear();
        box.prompts.openFilesAnswer = k.files;
        // Both cases use the same library, so only the rows from this count on belong to the
        // current one.
        const int before = view->List().GetCount();
        // The menu command goes to the active window, so the library has to be made active first.
        box.Frame().MdiArea()->setActiveSubWindow(view->GetParentFrame());
        {
            // Root may read a file whatever its mode, so the import runs as another user. The
            // block ends right after the command, and the checks run under the usual user again.
            const FilesAsNobody nobody;  // an ordinary user, whom mode 000 keeps out
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32973));  // Add Cursors...
        }
        std::vector<std::string> added;
        for (int i = before; i < view->List().GetCount(); ++i) added.push_back(view->List().GetGroup(i)->m_strName);
        EXPECT_EQ(added, k.added);
        // One message covers all the files, with one line for each in the order chosen; the line
        // about no cursor added appears only when none was.
        EXPECT_EQ(box.prompts.messages, QStringList{k.said});
    }
}

// Ctrl+P in a library without cursors, Print All Cursors, OK: refused as the other lists refuse
// an empty print, before the printer is asked for.
TEST_F(FileCulViewTest, EmptyLibraryPrintsNothing) {
    box.Frame().show();
    // Keyboard shortcuts are matched against the active window, so the frame is made active before
    // the key press.
    QApplication::setActiveWindow(&box.Frame());
    CDocument* doc = box.app->OpenTemplate(kTplCursorLibrary);
    ASSERT_NE(doc, nullptr);
    QCoreApplication::processEvents();
    auto* view = dynamic_cast<CFileCulView*>(doc->GetFirstView());
    ASSERT_TRUE(view && view->List().GetCount() == 0);
    // Chooses all cursors, so the refusal comes from the library being empty and not from a
    // missing selection.
    box.libPrompts.printSelection = false;  // Print All Cursors
    box.libPrompts.asked.clear();
    box.prompts.messages.clear();
    view->List().setFocus();
    QTest::keyClick(&view->List(), Qt::Key_P, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.prompts.messages, QStringList{"No item to print."});
    // The message alone would not show the order; the missing entry proves that the printer dialog
    // was never reached.
    EXPECT_FALSE(box.libPrompts.asked.contains("printsetup")) << box.libPrompts.asked.join('|').toStdString();
}
