// The item commands on a real bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>

#include "app/ImageHandover.h"
#include "browse/ExplorerElement.h"
#include "cursor/CursorFixtures.h"
#include "formats/ImageLoading.h"
#include "formats/qt/InterfaceReaders.h"
#include "librarian/ItemCommands.h"
#include "librarian/LibrarianPrinting.h"
#include "librarian/LibrarianTestSupport.h"
#include "librarian/ProjectsFromItems.h"
#include "librarian/core/Trash.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

// A sandbox bar whose list rows are picked by file name, so that a test can run a command on a
// known selection. OpenItems comes first, then Show on the folder, then SelectRows: a name is
// looked up among the rows listed at that moment.
struct ItemBarBox : libtest::BarSandbox {
    // Null until OpenItems has run; SelectRows uses it without a check.
    libtest::RecordingBar* items = nullptr;
    libtest::RecordingBar& OpenItems() {
        items = &Open();
        return *items;
    }
    // Replaces the selection instead of adding to it. A name that is not listed fails the test but
    // returns only from this helper: the caller runs on with the rows selected so far.
    void SelectRows(std::initializer_list<const char*> names) {
        CExplorerListCtrl& list = *items->FileList();
        list.SelectionModel()->clearSelection();
        for (const char* name : names) {
            const int row = list.FindRowByName(name);
            ASSERT_GE(row, 0) << name;
            // Select without Clear, so each name adds its whole row to those picked before it.
            list.SelectionModel()->select(list.Model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        items->m_nActivePane = 1;
    }
};

// Writes a picture of one plain colour: the tests that use it look at sizes, not at pixels. A
// failed save ends this helper, not the calling test.
void WritePng(const QString& path, int w, int h) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG"));
}

}  // namespace

// F6 on five files: Cursor01.cur to Cursor05.cur (extensions in lower case, numbers already taken
// skipped), each ".ii" file renamed along; files and folders together are refused.
TEST(BarItemCommands, SeriesRenameKeepsTextsAndNeverReplaces) {
    ItemBarBox box;
    QDir().mkpath(box.Path("Arrows/sub"));
    for (const char* name : {"a.cur", "b.cur", "c.cur", "d.cur", "ARROW.CUR"}) orvtest::WriteText(orv::QStringToPath(box.Path(QStringLiteral("Arrows/") + name)), name);
    // Takes number 2 of the series before the rename starts, so the five files have to share the
    // numbers around it.
    orvtest::WriteText(orv::QStringToPath(box.Path("Arrows/Cursor02.cur")), "taken");
    // Gives a.cur an info file with an author, which is looked for under the new name after the
    // rename.
    CExplorerElement texts;
    SetElementPath(texts, orv::QStringToPath(box.Path("Arrows/a.cur")).string());
    texts.m_strAuthor = "Ann";
    ASSERT_TRUE(texts.WriteInfoFile());
    libtest::RecordingBar& bar = box.OpenItems();
    box.Show("Arrows");
    int messages = 0;
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return ++messages, IDOK; });

    // One file and one folder: the command must answer with a single message.
    box.SelectRows({"a.cur", "sub"});
    bar.onCommand(33125);
    EXPECT_EQ(messages, 1);  // 55069

    // A base that climbs out of the folder is refused with its reason; nothing moves.
    QStringList refusals;
    // Collects the texts instead of counting them; the comma operator appends the text and then
    // returns IDOK as the answer.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) { return refusals << text, IDOK; });
    SetModalDialogHook([](CVtDialog& d) {
        d.SetDlgItemText(5304, QStringLiteral("../../out"));
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    box.SelectRows({"a.cur", "b.cur"});
    bar.onCommand(33125);
    // Comparing the whole list also proves that the refusal is shown once, not once for each of
    // the two files.
    EXPECT_EQ(refusals, QStringList{QStringLiteral("'../../out' cannot be used as a name: a name cannot hold \"/\".")});
    EXPECT_TRUE(QFileInfo::exists(box.Path("Arrows/a.cur")));
    EXPECT_TRUE(QFileInfo::exists(box.Path("Arrows/b.cur")));
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return ++messages, IDOK; });

    SetModalDialogHook([](CVtDialog& d) {
        ASSERT_EQ(d.GetTemplateId(), 1356);
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    // Set before the command runs, as the names expected below have two digits, such as Cursor01.
    g_settings.RenameAddZeros = 1;
    // With 2 taken, five files get the numbers 1, 3, 4, 5 and 6. That is why six names are checked
    // below: the five renamed files and the one that was there before.
    box.SelectRows({"a.cur", "b.cur", "c.cur", "d.cur", "ARROW.CUR"});
    bar.onCommand(33125);
    // The message hook refers to a local counter of this test, so it must not outlive it.
    SetModalDialogHook({});
    SetMessageBoxHook({});
    for (const char* name : {"Cursor01.cur", "Cursor02.cur", "Cursor03.cur", "Cursor04.cur", "Cursor05.cur", "Cursor06.cur"})
        EXPECT_TRUE(QFileInfo::exists(box.Path(QStringLiteral("Arrows/") + name))) << name;
    EXPECT_EQ(orvtest::ReadAll(orv::QStringToPath(box.Path("Arrows/Cursor02.cur"))).size(), 5u);  // the taken one is kept
    // An element set to the new path finds the author written for a.cur, so the texts moved with
    // their file; the old info file must be gone too.
    CExplorerElement moved;
    SetElementPath(moved, orv::QStringToPath(box.Path("Arrows/Cursor01.cur")).string());
    ASSERT_TRUE(moved.ReadInfoFile());
    EXPECT_EQ(moved.m_strAuthor, "Ann");
    EXPECT_FALSE(QFileInfo::exists(box.Path("Arrows/a_cur.ii")));
}

// Delete through the command, Copy Pathname, the status texts and the print count on one folder.
TEST(BarItemCommands, DeleteCopyPathnameStatusAndPrintCount) {
    ItemBarBox box;
    QDir().mkpath(box.Path("Arrows/one"));
    QDir().mkpath(box.Path("Arrows/two"));
    for (const char* name : {"a.cur", "b.cur", "c.cur"}) orvtest::WriteText(orv::QStringToPath(box.Path(QStringLiteral("Arrows/") + name)), "12345");
    libtest::RecordingBar& bar = box.OpenItems();
    box.Show("Arrows");
    CExplorerListCtrl& list = *bar.FileList();

    box.SelectRows({"a.cur", "b.cur"});
    EXPECT_TRUE(CopySelectedPathnames(list));
    EXPECT_EQ(QApplication::clipboard()->text(), box.Path("Arrows/a.cur") + '\n' + box.Path("Arrows/b.cur") + '\n');
    // A single path is copied without a line end, while each of several paths above ends with one.
    box.SelectRows({"c.cur"});
    EXPECT_TRUE(CopySelectedPathnames(list));
    EXPECT_EQ(QApplication::clipboard()->text(), box.Path("Arrows/c.cur"));

    // Only the two folders are selected. The count is 0 with true, and 3 with false for the three
    // files beside them, so folders add nothing to either.
    box.SelectRows({"one", "two"});
    EXPECT_EQ(CountPrintItems(list, true), 0);
    EXPECT_EQ(CountPrintItems(list, false), 3);

    g_settings.LibrarianAskDeletion = 1;
    int notices = 0;
    // Every dialog is answered with OK, but only template 1284 is counted: one is expected for the
    // whole selection, not one for each of the three files.
    SetModalDialogHook([&](CVtDialog& d) {
        if (d.GetTemplateId() == 1284) ++notices;
        d.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    box.SelectRows({"a.cur", "b.cur", "c.cur"});
    bar.onCommand(32842);
    SetModalDialogHook({});
    EXPECT_EQ(notices, 1);
    EXPECT_FALSE(QFileInfo::exists(box.Path("Arrows/a.cur")));
    // Three files were deleted, and the name checked carries the number 3.
    EXPECT_TRUE(QFileInfo::exists(box.Path("Deleted Items/file00000003.del")));
    EXPECT_TRUE(IsTrashFull(orv::QStringToPath(box.Path("Deleted Items")).string()));
}

// A static project from an animated cursor of three 32x32 frames takes all its frames side by
// side, as its preview shows them.
TEST(BarItemCommands, ProjectFromAnAnimatedCursorTakesEveryFrame) {
    RegisterImageFormatReaders();
    RegisterInterfaceImageReaders();
    ItemBarBox box;
    QDir().mkpath(box.Path("Pointers"));
    orvtest::WriteAll(orv::QStringToPath(box.Path("Pointers/spin.ani")), cursortest::TwoSizeAni(3));
    libtest::RecordingBar& bar = box.OpenItems();
    box.Show("Pointers");
    box.SelectRows({"spin.ani"});
    // The source is a global, so it is emptied first: a picture left from earlier could otherwise
    // pass the size checks.
    g_dibNewProjectSource.Clear();
    EXPECT_TRUE(NewStaticCursorFromItems(*bar.FileList()));
    // Handed over already squared: the squaring is made beside the window with the read.
    EXPECT_EQ(g_dibNewProjectSource.GetHeight(), 96);
    // Three frames of 32 side by side are 96 wide; one frame alone would be 32.
    EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 96) << "three frames, not the first alone";
    g_dibNewProjectSource.Clear();
}

// Three pictures of 32x32, 48x48 and 32x16 make a strip of three 32x32 frames.
TEST(BarItemCommands, AnimatedProjectFromThreeImagesIsOneStrip) {
    RegisterImageFormatReaders();
    ItemBarBox box;
    QDir().mkpath(box.Path("Pictures"));
    WritePng(box.Path("Pictures/a.png"), 32, 32);
    WritePng(box.Path("Pictures/b.png"), 48, 48);
    WritePng(box.Path("Pictures/c.png"), 32, 16);
    libtest::RecordingBar& bar = box.OpenItems();
    box.Show("Pictures");
    box.SelectRows({"a.png", "b.png", "c.png"});
    g_dibNewProjectSource.Clear();
    EXPECT_TRUE(NewAnimatedCursorFromItems(*bar.FileList()));
    // 3 x 32 = 96. Pictures kept at their own widths would give 32 + 48 + 32 = 112, so the 48x48
    // one is fitted to the frame.
    EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 96);
    EXPECT_EQ(g_dibNewProjectSource.GetHeight(), 32);
    EXPECT_TRUE(g_bSourceIsImageSeries);
    g_dibNewProjectSource.Clear();
    // A picture that cannot be read takes no frame of the strip.
    orvtest::WriteText(orv::QStringToPath(box.Path("Pictures/broken.png")), "not a picture");
    // The file was written while the folder was already shown, so the list is refreshed and given
    // its ticks before the row is looked up by name.
    bar.OnRefresh();
    box.Tick(6);
    box.SelectRows({"a.png", "broken.png", "c.png"});
    EXPECT_TRUE(NewAnimatedCursorFromItems(*bar.FileList()));
    // Two readable pictures make 2 x 32 = 64: the broken one leaves no gap, and the command still
    // reports success.
    EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 64);
    g_dibNewProjectSource.Clear();
    // A folder among the selection: nothing starts.
    QDir().mkpath(box.Path("Pictures/sub"));
    bar.OnRefresh();
    box.Tick(6);
    box.SelectRows({"a.png", "sub"});
    EXPECT_FALSE(NewStaticCursorFromItems(*bar.FileList()));
    // Still empty from the Clear above, so the refused command handed nothing over.
    EXPECT_TRUE(g_dibNewProjectSource.IsEmpty());
}
