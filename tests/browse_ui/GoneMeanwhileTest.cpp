// Commands of Found Items and the File Browser on files another program removes, cuts or
// replaces by a folder, before the command or while its first dialog is open: the command acts on
// what is still there and names the rest, in the program's own words.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QToolBar>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"
#include "app/ImageHandover.h"
#include "app/LibrarianBarBase.h"
#include "app/VantrelMDI.h"
#include "platform/CommandRouter.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/SearchView.h"
#include "browse/ui/ThumbnailPrint.h"
#include "settings/AppGlobals.h"

using namespace browsetest;

namespace {

// The window whose list gets the selection; it also decides which view's IdleStep serves as the
// heartbeat while a dialog is up.
enum class Where { foundItems, fileBrowser };
// Either the files change after they are selected but before the menu command runs, or the change
// is handed to ModalAnswers to run while the command's dialog is open.
enum class When { beforeCommand, underDialog };
// What happens to a file on disk: it is deleted, it is shortened to 100 bytes but stays under its
// name, or a folder with one file in it takes its name.
enum class Change { remove, cut, folder };

// One row of the table below. File names are relative to the test's root folder. The order within
// gone and unreadable matters, because the message built from them is compared as a whole.
struct GoneCase {
    const char* what;
    Where where;
    int command;
    std::vector<std::string> selected;
    When when;
    std::vector<std::pair<std::string, Change>> changes;
    std::vector<std::string> gone;        // named as no longer there
    std::vector<std::string> unreadable;  // named as files that could not be read
    // `opened`: the number of windows the command opened.
    std::function<void(const fs::path& root, const fs::path& librarian, const std::function<int()>& opened)> check;
};

// One sentence for each name, in the order given and with the full path. No line break follows the
// last one, so a caller can append more text, as the test of the long list does.
QString GoneLines(const fs::path& root, const std::vector<std::string>& names) {
    QStringList lines;
    for (const std::string& name : names)
        lines << QString::fromStdString("'" + (root / name).string() + "' is no longer there: it was moved or deleted meanwhile.");
    return lines.join('\n');
}

// Replaces the selection instead of adding to it, which matters after OpenBrowserWithAllSelected
// has selected every row. The names must be in the list already, so call this before the files are
// removed.
void Select(CExplorerListCtrl& list, const std::vector<std::string>& names) {
    list.SelectionModel()->clearSelection();
    for (const std::string& name : names)
        list.SelectionModel()->select(list.Model()->index(list.FindRowByName(name), 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.CurrentView()->setFocus();
}

// A started program and the folder of the files found.
struct GoneMeanwhile : ::testing::Test {
    // A member of the fixture, so each test starts its own program and folder.
    apptest::AppSandbox sandbox;
    fs::path root;
    void SetUp() override {
        ASSERT_TRUE(sandbox.StartWithoutNewProject());
        root = sandbox.dir / "found";
        fs::create_directories(root);
    }
    // OpenFoundItems leaves its paths in this global, which outlives the sandbox; a later test
    // would otherwise start with them.
    void TearDown() override { g_astrFoundFiles.clear(); }
};

}  // namespace

// Each case goes through the same steps: make the files, open the window, select, change the
// files, run the command, compare the message texts exactly, then run the case's own check.
TEST(CommandsOnGoneFiles, NameWhatIsGoneOrUnreadable) {
    const std::vector<std::string> six = {"cur1.cur", "cur2.cur", "cur3.cur", "cur4.cur", "cur5.cur", "cur6.cur"};
    // Three of the six cursors change, each in another way, while cur1, cur5 and cur6 stay whole.
    // The removed file and the one replaced by a folder are both expected as gone, the shortened
    // one as unreadable.
    const std::vector<std::pair<std::string, Change>> underSnapshot = {
        {"cur2.cur", Change::remove}, {"cur3.cur", Change::cut}, {"cur4.cur", Change::folder}};
    // The command still opens one window, since three of the six cursors can be used.
    const auto sheetOpened = [](const fs::path&, const fs::path&, const std::function<int()>& opened) { EXPECT_EQ(opened(), 1); };
    const GoneCase cases[] = {
        {"New library, one removed before", Where::foundItems, 33308, {"cur1.cur", "cur2.cur", "cur3.cur", "pic.png"},
         When::beforeCommand, {{"cur3.cur", Change::remove}}, {"cur3.cur"}, {},
         [](const fs::path& root, const fs::path&, const std::function<int()>&) {
             // Neither the removed cursor nor pic.png may be in the list, although pic.png was
             // selected and is still there.
             EXPECT_EQ(g_astrNewLibraryFiles, (std::vector<std::string>{(root / "cur1.cur").string(), (root / "cur2.cur").string()}));
         }},
        {"New animated project, two removed before", Where::foundItems, 33342,
         {"cur1.cur", "cur2.cur", "cur3.cur", "cur4.cur", "pic.png"}, When::beforeCommand,
         {{"cur3.cur", Change::remove}, {"cur4.cur", Change::remove}}, {"cur3.cur", "cur4.cur"}, {},
         [](const fs::path&, const fs::path&, const std::function<int()>&) {
             // Three frames side by side: no empty cell for the files that went.
             ASSERT_FALSE(g_dibNewProjectSource.IsEmpty());
             // Five files are selected and two go, so three square frames give a width of three
             // heights. A cell kept for each missing file would make it five.
             EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 3 * g_dibNewProjectSource.GetHeight());
         }},
        {"Add to the Librarian, a folder in a file's place", Where::foundItems, 32770, {"cur5.cur", "cur6.cur"},
         When::beforeCommand, {{"cur6.cur", Change::folder}}, {"cur6.cur"}, {},
         [](const fs::path&, const fs::path& librarian, const std::function<int()>&) {
             EXPECT_TRUE(fs::exists(librarian / "cur5.cur"));
             EXPECT_FALSE(fs::exists(librarian / "cur6.cur"));
             // The folder must not have been added under a numbered name either.
             EXPECT_FALSE(fs::exists(librarian / "cur6 (2).cur"));
         }},
        {"Snapshot of one cursor removed before", Where::foundItems, 33303, {"cur1.cur"}, When::beforeCommand,
         {{"cur1.cur", Change::remove}}, {"cur1.cur"}, {},
         [](const fs::path&, const fs::path&, const std::function<int()>& opened) { EXPECT_EQ(opened(), 0); }},
        {"Snapshot, Found Items, changes under its dialog", Where::foundItems, 33303, six, When::underDialog,
         underSnapshot, {"cur2.cur", "cur4.cur"}, {"cur3.cur"}, sheetOpened},
        {"Snapshot, File Browser, changes under its dialog", Where::fileBrowser, 33303, six, When::underDialog,
         underSnapshot, {"cur2.cur", "cur4.cur"}, {"cur3.cur"}, sheetOpened},
    };
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new program for each case, so windows, files and the Librarian's contents of one case
        // cannot reach the next.
        apptest::AppSandbox sandbox;
        ASSERT_TRUE(sandbox.StartWithoutNewProject());
        const fs::path root = sandbox.dir / "found";
        fs::create_directories(root);
        std::vector<std::string> paths;
        for (const std::string& name : six) {
            sandbox.CursorFile("found/" + name);
            paths.push_back((root / name).string());
        }
        // The seventh file is a picture and not a cursor, for the cases that select mixed kinds.
        orvtest::WriteAll(root / "pic.png", cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16)));
        paths.push_back((root / "pic.png").string());
        CLibrarianBarBase* bar = sandbox.Frame().LibrarianBar();
        ASSERT_NE(bar, nullptr);
        const fs::path librarian = orv::ToStdString(bar->CurrentFolder());
        ASSERT_FALSE(librarian.empty());
        fs::create_directories(librarian);
        // The checks read these globals, so what they find must come from this case's command.
        g_astrNewLibraryFiles.clear();
        g_dibNewProjectSource.Clear();

        CExplorerListCtrl* list = nullptr;
        // The two views are of different types; this wraps the IdleStep of either, so the code
        // below need not know which one is open.
        std::function<void()> heartbeat;
        if (c.where == Where::foundItems) {
            CSearchView* view = OpenFoundItems(sandbox, paths);
            ASSERT_NE(view, nullptr);
            list = view->List();
            heartbeat = [view] { view->IdleStep(); };
        } else {
            // Waits for all seven rows, the six cursors and the picture, so that each name can be
            // found when the selection is made.
            CExplorerView* view = OpenBrowserWithAllSelected(sandbox, root, static_cast<int>(paths.size()));
            ASSERT_NE(view, nullptr);
            list = view->List();
            heartbeat = [view] { view->IdleStep(); };
        }
        Select(*list, c.selected);

        // Works on the disk only and tells the view nothing; finding out is left to the program.
        const auto change = [&] {
            for (const auto& [name, what] : c.changes) {
                const fs::path path = root / name;
                switch (what) {
                    case Change::remove: fs::remove(path); break;
                    // The file still exists, so it has to be reported as unreadable and not as
                    // gone.
                    case Change::cut: fs::resize_file(path, 100); break;
                    case Change::folder:
                        // A folder cannot be created while a file holds the name, so the file goes
                        // first.
                        fs::remove(path);
                        fs::create_directory(path);
                        orvtest::WriteText(path / "notes.txt", "x");
                        break;
                }
            }
        };
        if (c.when == When::beforeCommand) change();
        // Counted after the list's own window has opened, so the difference taken later holds only
        // the windows the command opened.
        const int before = sandbox.OpenCount();
        QStringList texts;
        {
            // The conversion to std::function is needed because a lambda and nullptr have no
            // common type in a conditional expression. The texts are copied out before this object
            // ends with the block.
            ModalAnswers answers(heartbeat, c.when == When::underDialog ? std::function<void()>(change) : nullptr);
            ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), c.command));
            texts = answers.texts;
        }
        QStringList expected;
        QStringList blocks;
        if (!c.gone.empty()) blocks << GoneLines(root, c.gone);
        if (!c.unreadable.empty()) {
            QStringList names;
            for (const std::string& name : c.unreadable) names << QString::fromStdString((root / name).string());
            blocks << "These files could not be read:\n" + names.join('\n');
        }
        // Both kinds share one message, gone files first, with an empty line between the blocks.
        // For the Snapshot cases that is cur2 and cur4, the empty line, then the heading with
        // cur3. With no block, no message at all is expected.
        if (!blocks.isEmpty()) expected << blocks.join("\n\n");
        EXPECT_EQ(texts, expected) << texts.join(" | ").toStdString();
        c.check(root, librarian, [&] { return sandbox.OpenCount() - before; });
        g_dibNewProjectSource.Clear();
        g_bSourceIsImageSeries = false;
        g_astrNewLibraryFiles.clear();
    }
    g_astrFoundFiles.clear();
}

// Found Items' Print Preview of the selected items: one removed and one cut while the print
// options are open. The gone one is named and not printed; the cut one is printed as it is now.
TEST_F(GoneMeanwhile, PrintPreviewOfFoundItemsReadsTheRowsAgain) {
    std::vector<std::string> paths;
    for (const char* name : {"a.cur", "b.cur", "c.cur"}) {
        sandbox.CursorFile(std::string("found/") + name);
        paths.push_back((root / name).string());
    }
    sandbox.Frame().show();
    QApplication::setActiveWindow(&sandbox.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sandbox.Frame()));
    CSearchView* view = OpenFoundItems(sandbox, paths);
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();
    Select(list, {"a.cur", "b.cur", "c.cur"});
    std::vector<std::string> printed;  // name and size of each cell the preview was given
    ThumbnailPrintHooks hooks;
    // Takes the place of the preview window: it sends the painting to a PDF file in the sandbox,
    // and then notes the rows as they stand after the painting.
    hooks.preview = [&](QPrinter& printer, const std::function<void(QPrinter*)>& paint) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(apptest::Q(sandbox.dir / "preview.pdf"));
        paint(&printer);
        const CExplorerListModel* model = list.Model();
        for (int row = 0; row < model->rowCount(); ++row)
            printed.push_back(model->Element(row)->m_strName + ":" + std::to_string(model->Element(row)->m_dwSize));
    };
    SetThumbnailPrintHooks(hooks);
    QStringList texts;
    {
        // The second function makes the changes while the print options are open, after the three
        // rows were selected with their full sizes.
        ModalAnswers answers([view] { view->IdleStep(); }, [&] {
            fs::remove(root / "b.cur");
            fs::resize_file(root / "c.cur", 100);
        });
        // Print Preview on the window's own tool bar.
        auto* frame = dynamic_cast<CVantrelMDI*>(view->GetParentFrame());
        ASSERT_TRUE(frame && frame->GetToolBar());
        QWidget* button = nullptr;
        // The button is found by the command id on its action, so its position and label on the
        // tool bar do not matter.
        for (QAction* a : frame->GetToolBar()->actions())
            if (a->property(CCommandRouter::kCommandIdProperty).toInt() == 57609) button = frame->GetToolBar()->widgetForAction(a);
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
        texts = answers.texts;
    }
    // The hook refers to local variables of this test and must not be called after they end.
    SetThumbnailPrintHooks({});
    EXPECT_EQ(texts, QStringList{GoneLines(root, {"b.cur"})}) << texts.join(" | ").toStdString();
    const std::string a = "a.cur:" + std::to_string(fs::file_size(root / "a.cur"));
    // The size of 100 shows that the row of c.cur was read again after the file was cut, and b.cur
    // has no entry.
    EXPECT_EQ(printed, (std::vector<std::string>{a, "c.cur:100"}));
}

// New Static and New Animated Cursor Project from a file that holds no picture: the user reads
// which file and why, and no project is started.
TEST_F(GoneMeanwhile, ProjectsFromAFileWithoutAPictureSayWhy) {
    orvtest::WriteText(root / "broken.jpg", "not a picture");
    CSearchView* view = OpenFoundItems(sandbox, {(root / "broken.jpg").string()});
    ASSERT_NE(view, nullptr);
    const QString said = QString::fromStdString("'" + (root / "broken.jpg").string() +
                                                "' holds no picture that can be read: it is damaged, cut short, or of a kind that holds none.");
    for (const int command : {33337, 33342}) {
        SCOPED_TRACE(command);
        Select(*view->List(), {"broken.jpg"});
        // Emptied before each command, so the check below shows that this command stored no
        // picture.
        g_dibNewProjectSource.Clear();
        ModalAnswers answers([view] { view->IdleStep(); });
        ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), command));
        EXPECT_EQ(answers.texts, QStringList{said}) << answers.texts.join(" | ").toStdString();
        EXPECT_TRUE(g_dibNewProjectSource.IsEmpty());
    }
}

// A long list of files gone is cut after ten lines with the count of the rest.
TEST_F(GoneMeanwhile, ALongListSaysHowManyMoreItLeftOut) {
    std::vector<std::string> paths, names;
    // Twelve names, f10 to f21. All have two digits, so their alphabetical order is also their
    // numeric order.
    for (int i = 10; i < 22; ++i) {
        names.push_back("f" + std::to_string(i) + ".cur");
        orvtest::WriteText(root / names.back(), "x");
        paths.push_back((root / names.back()).string());
    }
    sandbox.Frame().show();
    QApplication::setActiveWindow(&sandbox.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sandbox.Frame()));
    CSearchView* view = OpenFoundItems(sandbox, paths);
    ASSERT_NE(view, nullptr);
    Select(*view->List(), names);
    // Removed only after the rows are selected, so the command starts from a selection of twelve
    // files that no longer exist.
    for (const std::string& path : paths) fs::remove(path);
    ModalAnswers answers([view] { view->IdleStep(); });
    bool clicked = false;
    // Set up before the key press, because the menu runs its own loop and the click has to come
    // from a timer inside it.
    ClickInNextPopup(32833, &clicked);  // Copy, in the list's pop-up menu
    QTest::keyClick(view->List()->CurrentView(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(clicked);
    // Ten of the twelve names are shown, which leaves the 2 in the last line of the message.
    const std::vector<std::string> shown(names.begin(), names.begin() + 10);
    EXPECT_EQ(answers.texts, QStringList{GoneLines(root, shown) + "\n... and 2 more."}) << answers.texts.join(" | ").toStdString();
}
