// A computer search of a fixture folder opens a results window in the real main frame.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QAbstractButton>
#include <QLineEdit>
#include <QUrl>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "common/EventWait.h"
#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FoundItemsFixtures.h"
#include "browse/ExplorerColumns.h"
#include "util/Texts.h"
#include "browse/ExplorerElement.h"
#include "browse/FileSearch.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/SearchDialogs.h"
#include "browse/ui/SearchView.h"
#include "app/DocTemplates.h"
#include "app/LibrarianBarBase.h"
#include "bars/MenuResource.h"
#include "fullscreen/FullScreenWnd.h"
#include "app/VantrelMDI.h"
#include "platform/CommandRouter.h"
#include <QAction>
#include <QToolBar>
#include "ui/WinStyles.h"
#include "ui/VtDialog.h"
#include "ui/MessageBox.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/ImageHandover.h"
#include "cursor/CursorFixtures.h"
#include "browse/BrowseFixtures.h"
#include "platform/CmdUI.h"

namespace fs = std::filesystem;

namespace {

// Reads the rows of the model and sorts the names, so a test can compare what is listed without
// depending on the window's sort order. The comparison is by character code, which puts capitals
// first: "TWO.CUR" comes before "one.cur".
std::vector<std::string> ListNames(const CSearchView& view) {
    std::vector<std::string> names;
    const CExplorerListModel* model = view.List()->Model();
    for (int row = 0; row < model->rowCount(); ++row) names.push_back(model->Element(row)->m_strName);
    std::sort(names.begin(), names.end());
    return names;
}

// Find > On the Librarian from the menu bar: the name typed in its dialog (and the folder, when
// given, as Browse... chooses it), OK, and the search run to its end.
bool FindInLibrarian(apptest::AppSandbox& sandbox, const QString& typed, const QString& folder = {}) {
    // One hook serves both dialogs of the command, told apart by their type: first the one that
    // takes the criteria, then the one that shows the progress. It refers to this function's
    // parameters, so it must be removed before the function returns.
    SetModalDialogHook([&](CVtDialog& dialog) {
        if (auto* find = dynamic_cast<CDialFindInLibrarian*>(&dialog)) {
            if (!folder.isEmpty()) {
                // The member takes the full path while the field shows just its last part: for
                // ".../Lib/Cursors" the user sees "Cursors". Setting the text alone would lose the
                // rest of the path.
                find->m_strFolder = folder;
                find->SetDlgItemText(5276, QFileInfo(folder).fileName());
            }
            auto* name = qobject_cast<QLineEdit*>(dialog.GetDlgItem(5487));
            ASSERT_NE(name, nullptr);
            // The field may still hold the name of an earlier search, and typed keys would be
            // added to it.
            name->clear();
            QTest::keyClicks(name, typed);
            QTest::mouseClick(static_cast<QAbstractButton*>(dialog.GetDlgItem(IDOK)), Qt::LeftButton);
        } else if (auto* progress = dynamic_cast<CDialSearching*>(&dialog)) {
            // The wait keeps the event loop running while the worker searches. A failed assertion
            // in here leaves only the hook, not the test that called this function.
            ASSERT_TRUE(QTest::qWaitFor([&] { return progress->State().IsFinished(); }, orvtest::kEventWaitMs));
            progress->OnTick();
        }
    });
    // The result says that the menu command was chosen, not that anything was found. Callers look
    // at the windows and the messages for that.
    const bool chosen = apptest::ChooseMenuCommand(sandbox.Frame(), 32924);
    SetModalDialogHook({});
    return chosen;
}

}  // namespace

// The search runs here without its dialogs. Its result travels as the program passes it: from the
// search state into the shared list g_astrFoundFiles, and from there into the window that opens.
TEST(SearchWindow, ComputerSearchFillsAResultsWindowThatKeepsItsPaths) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "tree";
    fs::create_directories(root / "sub");
    // The name in capitals and the content that is no cursor show that the search goes by the
    // extension, in either case, and does not read the file.
    orvtest::WriteText(root / "Arrow.CUR", "x");
    orvtest::WriteAll(root / "sub" / "wide.png", cursortest::EncodePng(20, 10, cursortest::PatternRgba(20, 10)));
    orvtest::WriteText(root / "sub" / "readme.txt", "not a media file");

    CSearchState state;
    ComputerSearchCriteria criteria;
    criteria.folder = root.string();
    // Called directly, the search is over when it returns, so its finds can be taken on the next
    // line without a wait.
    RunComputerSearch(criteria, state);
    g_astrFoundFiles = state.TakeFound();
    CDocument* doc = sandbox.app->OpenComputerSearchResults();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(g_astrFoundFiles.empty());  // the window took them at once
    auto* search = dynamic_cast<CSearchDoc*>(doc);
    ASSERT_NE(search, nullptr);
    EXPECT_TRUE(search->IsComputerResults());
    auto* view = dynamic_cast<CSearchView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);

    // A later search refilling the shared list does not reach this window.
    g_astrFoundFiles = {(root / "readme.txt").string()};
    // The list fills on a late heartbeat, not when the window opens. Twelve ticks get past it, and
    // they come after the shared list was changed, so a window that read that list late would show
    // readme.txt.
    for (int tick = 0; tick < 12; ++tick) {
        sandbox.Frame().UpdateUiOnTimer();
        QApplication::processEvents();
    }
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"Arrow.CUR", "wide.png"}));
    EXPECT_EQ(view->m_nSelectedFiles, 1);  // the first item is selected

    // Ctrl+A selects every file.
    view->OnSelectAllFiles();
    EXPECT_EQ(view->m_nSelectedFiles, 2);
    EXPECT_EQ(view->List()->ViewerItemCount(), 2);

    // F11 on a picture: the main frame's full-screen viewer, stepping through this list.
    view->List()->SelectionModel()->clearSelection();
    // Both rows were selected by the step before. The selection is emptied first so that the
    // picture is the one the viewer starts on.
    view->List()->SelectRow(view->List()->FindRowByName("wide.png"), true);
    ASSERT_TRUE(view->onCommand(33036));
    CFullScreenWnd* viewer = sandbox.Frame().FullScreenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->Path(), apptest::Q(root / "sub" / "wide.png"));
    QTest::keyClick(viewer, Qt::Key_Escape);
    // Lets the close that Esc began run to its end before the frame is asked about its viewer.
    QApplication::processEvents();
    EXPECT_FALSE(sandbox.Frame().IsFullScreenViewerOpen());
    // The shared list outlives this test. A path left in it would turn up in the next results
    // window that opens.
    g_astrFoundFiles.clear();
}

// Drives the whole command through its dialogs: a blank folder brings the question back, the
// second answer starts the worker, and the finished worker leads to the results. Of the four
// files, one.cur and a/TWO.CUR match the pattern; three.ani and four.png do not.
TEST(SearchWindow, CtrlGFindsCursorsWithProgressAndOpensTheResults) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "tree";
    fs::create_directories(root / "a" / "b");
    for (const char* name : {"one.cur", "a/TWO.CUR", "a/b/three.ani", "a/b/four.png"}) orvtest::WriteText(root / name, "x");

    QStringList seen;
    // The list of template numbers is also the step counter: its size is 1 while the first dialog
    // shows and 2 when the same dialog comes back.
    SetModalDialogHook([&](CVtDialog& dialog) {
        seen << QString::number(dialog.GetTemplateId());
        if (dynamic_cast<CDialFindOnComputer*>(&dialog)) {
            if (seen.size() == 1) {
                dialog.SetDlgItemText(5276, QStringLiteral("  "));  // no folder: asked again
            } else {
                // The blanks around the pattern must be dropped: the search finds by "*.cur", and
                // the setting checked below is stored without them.
                dialog.SetDlgItemText(5487, QStringLiteral(" *.cur "));
                dialog.SetDlgItemText(5276, apptest::Q(root));
            }
            dialog.OnCommand(IDOK, 0, nullptr);
        } else if (auto* progress = dynamic_cast<CDialSearchingComputer*>(&dialog)) {
            // The worker runs beside this thread, so the loop lets events through while it waits.
            // The time limit turns a worker that hangs into a failed test instead of a run that
            // does not end.
            QElapsedTimer clock;
            clock.start();
            while (!progress->State().IsFinished() && clock.elapsed() < orvtest::kEventWaitMs) QTest::qWait(5);
            // The count is read before the tick, because the tick closes the dialog.
            EXPECT_EQ(progress->State().Read().found, 2u);
            progress->OnTick();  // a finished worker closes the dialog
        }
    });
    // The command returns after its dialogs have closed, so the hook can be removed right away and
    // the recorded numbers are complete.
    sandbox.Frame().onCommand(32922);
    SetModalDialogHook({});
    EXPECT_EQ(seen, (QStringList{"1364", "1364", "1289"}));
    EXPECT_EQ(sandbox.prompts.messages.size(), 1);  // the empty folder
    EXPECT_EQ(g_settings.ComputerSearchString, QStringLiteral("*.cur"));
    std::vector<CDocument*> docs = sandbox.DocsAt(kTplSearch);
    ASSERT_EQ(docs.size(), 1u);
    auto* view = dynamic_cast<CSearchView*>(docs.front()->GetFirstView());
    ASSERT_NE(view, nullptr);
    // The view is stepped directly here, without the frame's timer, until its list has filled.
    for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"TWO.CUR", "one.cur"}));

    // The results of different folders are told apart by their Location column.
    const CExplorerListModel* model = view->List()->Model();
    // Location is the last column, so its index follows from the count: with seven columns it is
    // 6.
    const int location = model->columnCount() - 1;
    EXPECT_EQ(model->headerData(location, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Location"));
    // Looks the row up by name at each call, since the order of the rows is not fixed by this
    // test.
    const auto folderOf = [&](const std::string& name) {
        return model->data(model->index(view->List()->FindRowByName(name), location), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(folderOf("one.cur"), apptest::Q(root));
    EXPECT_EQ(folderOf("TWO.CUR"), apptest::Q(root / "a"));
}

// Authors are not in the cursor files but in the texts written beside the librarian's items, so
// both items get theirs before the search. The dialog sequence holds the same question twice, as
// an answer without any criterion is refused.
TEST(SearchWindow, CtrlFFindsLibrarianItemsByAuthor) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    g_librarianSearch = {};  // criteria last until the program ends
    // The root is the one in force for the sandbox, so it is read after the start and not before.
    const fs::path root = orv::ToStdString(g_strLibrarianRoot);
    fs::create_directories(root / "Mine");
    for (const char* name : {"Mine/a.cur", "Mine/b.cur"}) {
        orvtest::WriteText(root / name, "x");
        CExplorerElement e;
        e.m_strPath = (root / name).string();
        // The index 5 is the first character after "Mine/", whose five characters take 0 to 4: 'a'
        // for a.cur, 'b' for b.cur.
        e.m_strAuthor = name[5] == 'a' ? "Ann" : "Bob";
        ASSERT_TRUE(e.WriteInfoFile());
    }
    QStringList seen;
    SetModalDialogHook([&](CVtDialog& dialog) {
        seen << QString::number(dialog.GetTemplateId());
        if (dynamic_cast<CDialFindInLibrarian*>(&dialog)) {
            // Typed with blanks and a small letter, it must still find "Ann": the criterion is
            // trimmed and compared without regard to case.
            if (seen.size() > 1) dialog.SetDlgItemText(5029, QStringLiteral(" ann "));  // the first: no criterion
            dialog.OnCommand(IDOK, 0, nullptr);
        } else if (auto* progress = dynamic_cast<CDialSearching*>(&dialog)) {
            QElapsedTimer clock;
            clock.start();
            while (!progress->State().IsFinished() && clock.elapsed() < orvtest::kEventWaitMs) QTest::qWait(5);
            progress->OnTick();
        }
    });
    sandbox.Frame().onCommand(32924);
    SetModalDialogHook({});
    EXPECT_EQ(seen, (QStringList{"1366", "1366", "1288"}));
    // A search of the librarian also brings the librarian into view.
    EXPECT_TRUE(sandbox.Frame().IsLibrarianVisible());
    std::vector<CDocument*> docs = sandbox.DocsAt(kTplSearch);
    ASSERT_EQ(docs.size(), 1u);
    EXPECT_FALSE(dynamic_cast<CSearchDoc*>(docs.front())->IsComputerResults());
    auto* view = dynamic_cast<CSearchView*>(docs.front()->GetFirstView());
    for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    // b.cur lies in the same folder and differs by its author alone, so its absence shows that the
    // criterion was applied.
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"a.cur"}));
}

// A librarian search of a folder that cannot be listed (gone, or a file in its place: the stand-in
// for one refused to an ordinary user) says so, as the computer search does, instead of the box of
// an empty result.
TEST(SearchWindow, LibrarianSearchOfAFolderThatCannotBeListedSaysWhy) {
    // The cases build on each other and must keep their order: the folder is made, then removed,
    // then a plain file takes its name. The last step can write that file only because the one
    // before it has cleared the name.
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    g_librarianSearch = {};
    const fs::path cursors = fs::path(orv::ToStdString(g_strLibrarianRoot)) / "Cursors";
    const struct {
        const char* change;
        std::function<void()> make;
        int error;
    } cases[] = {
        {"listed",
         [&] {
             fs::create_directories(cursors);
             orvtest::WriteText(cursors / "xcur.cur", "x");
             CExplorerElement texts;  // as the librarian leaves its items
             SetElementPath(texts, (cursors / "xcur.cur").string());
             ASSERT_TRUE(texts.WriteInfoFile());
         },
         0},
        {"gone", [&] { fs::remove_all(cursors); }, ENOENT},
        {"a file in its place", [&] { orvtest::WriteText(cursors, "not a folder"); }, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        c.make();
        sandbox.prompts.messages.clear();
        // Counted anew for each case, since the window opened by the first case stays open: the
        // count goes from 0 to 1 there and must stay 1 in the two that fail.
        const size_t windows = sandbox.DocsAt(kTplSearch).size();
        ASSERT_TRUE(FindInLibrarian(sandbox, QStringLiteral("xcur"), apptest::Q(cursors)));
        if (c.error == 0) {
            EXPECT_EQ(sandbox.DocsAt(kTplSearch).size(), windows + 1);
            EXPECT_TRUE(sandbox.prompts.messages.isEmpty()) << sandbox.prompts.messages.join(" / ").toStdString();
            // The rest of the loop is for the cases that fail; a search that succeeds has no
            // message to compare.
            continue;
        }
        EXPECT_EQ(sandbox.DocsAt(kTplSearch).size(), windows);
        // The cause is taken from the system's own text for the error number, so ENOENT and
        // ENOTDIR must each reach the user as themselves. Comparing the whole list also shows that
        // nothing else was said.
        EXPECT_EQ(sandbox.prompts.messages,
                  QStringList{QStringLiteral("The folder '%1' could not be searched: %2.")
                                  .arg(apptest::Q(cursors), QString::fromStdString(std::generic_category().message(c.error)))});
    }
}

TEST(SearchWindow, CtrlHOpensAnImageSearchInTheDesktopsBrowser) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    int runs = 0;
    // The first run presses OK with the fields as they are, which gives the one message about the
    // query. The second run fills them in.
    SetModalDialogHook([&](CVtDialog& dialog) {
        if (++runs == 2) {
            // The blanks at the ends vanish and the inner ones become plus signs, so the address
            // ends in "cookies+AND+chocolate".
            dialog.SetDlgItemText(5487, QStringLiteral(" cookies AND chocolate "));
            dialog.CheckDlgButton(5591, 0);
            dialog.CheckDlgButton(5594, 1);  // PicSearch, the fifth engine
        }
        dialog.OnCommand(IDOK, 0, nullptr);
    });
    sandbox.Frame().onCommand(32923);
    SetModalDialogHook({});
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(sandbox.prompts.messages.size(), 1);  // the empty query
    // The engine is stored counted from zero, so the fifth one is 4.
    EXPECT_EQ(g_settings.WebSearchEngine, 4);
    // The sandbox records the address that would go to the desktop, and the test compares it from
    // there.
    EXPECT_EQ(sandbox.prompts.external,
              QStringList{QStringLiteral("https://www.picsearch.com/search.cgi?q=cookies+AND+chocolate")});
}

// A librarian search's results keep the seven columns of every results window, and Found Items >
// Display sorts them by the keys it names.
TEST(SearchWindow, LibrarianResultsKeepTheColumnsAndSortKeysOfResults) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    g_librarianSearch = {};
    const fs::path cursors = fs::path(orv::ToStdString(g_strLibrarianRoot)) / "Cursors";
    fs::create_directories(cursors);
    // Name, type, size and date each give another order.
    const struct {
        // The names carry their extension in reverse order, and sizes and ages are mixed. By size
        // the files run 100, 200, 300: a_x, c_a, b_a. By date the oldest comes first, 3000, 2000,
        // 1000: b_a, a_x, c_a.
        const char* name;
        size_t size;
        int age;
    } made[] = {{"a_x.png", 100, 2000}, {"b_a.cur", 300, 3000}, {"c_a.ani", 200, 1000}};
    for (const auto& file : made) {
        orvtest::WriteText(cursors / file.name, std::string(file.size, 'x'));
        // Files written one after the other would have nearly the same time, which leaves a sort
        // by date without a clear order.
        browsetest::AgeFile(cursors / file.name, file.age);
        CExplorerElement texts;  // as the librarian leaves its items
        SetElementPath(texts, (cursors / file.name).string());
        ASSERT_TRUE(texts.WriteInfoFile());
    }
    // Each of the three names contains an "a", so this one letter finds them all. No folder is
    // given, and the files lie in the librarian's own tree.
    ASSERT_TRUE(FindInLibrarian(sandbox, QStringLiteral("a")));
    std::vector<CDocument*> docs = sandbox.DocsAt(kTplSearch);
    ASSERT_EQ(docs.size(), 1u);
    auto* view = dynamic_cast<CSearchView*>(docs.front()->GetFirstView());
    ASSERT_NE(view, nullptr);
    for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    ASSERT_EQ(ListNames(*view), (std::vector<std::string>{"a_x.png", "b_a.cur", "c_a.ani"}));

    // The columns are those of the Details view, so the list is switched to it before the headings
    // and cells are read.
    ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), 33262));  // Details
    ASSERT_EQ(view->List()->CurrentView(), view->List()->DetailsView());
    const CExplorerListModel* model = view->List()->Model();
    QStringList headers;
    for (int column = 0; column < model->columnCount(); ++column)
        headers << model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    EXPECT_EQ(headers, (QStringList{"Name", "Ext", "Size", "Modified", "Properties", "Type", "Location"}));
    const int row = view->List()->FindRowByName("b_a.cur");
    // The Ext cell holds the extension in capitals and without its dot.
    EXPECT_EQ(model->index(row, 1).data().toString(), QStringLiteral("CUR"));
    // The location is shown relative to the librarian root, "Cursors", while a computer search
    // shows the full path of the folder.
    EXPECT_EQ(model->index(row, 6).data().toString(), QStringLiteral("Cursors"));

    // Unlike ListNames, this keeps the names in the order of the rows, as that order is what the
    // sorts below are judged by.
    const auto order = [&] {
        std::vector<std::string> names;
        for (int r = 0; r < model->rowCount(); ++r) names.push_back(model->Element(r)->m_strName);
        return names;
    };
    // Each expected order differs from the one before it, so from the second entry on a command
    // that did nothing would leave the earlier order and fail.
    const struct {
        int command;
        std::vector<std::string> names;
    } sorts[] = {
        {33197, {"c_a.ani", "b_a.cur", "a_x.png"}},  // Sort by Type
        {33201, {"a_x.png", "c_a.ani", "b_a.cur"}},  // Sort by Size
        {33195, {"b_a.cur", "a_x.png", "c_a.ani"}},  // Sort by Date
        {33199, {"a_x.png", "b_a.cur", "c_a.ani"}},  // Sort by Name
    };
    for (const auto& sort : sorts) {
        SCOPED_TRACE(sort.command);
        ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), sort.command));
        EXPECT_EQ(order(), sort.names);
    }
}

// One window is taken through several commands in turn: copy, properties, sort and delete. Each
// step selects its own file first, and the list still has all three until the delete.
TEST(SearchWindow, DeletedFilesLeaveTheListAndSortingIsNotStored) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "tree";
    fs::create_directories(root);
    for (const char* name : {"a.cur", "b.cur", "c.cur"}) orvtest::WriteText(root / name, "x");
    // The window takes its files from the shared list, so filling that list by hand stands in for
    // a search.
    g_astrFoundFiles = {(root / "a.cur").string(), (root / "b.cur").string(), (root / "c.cur").string()};
    CDocument* doc = sandbox.app->OpenComputerSearchResults();
    auto* view = dynamic_cast<CSearchView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    ASSERT_EQ(ListNames(*view).size(), 3u);

    // Copy: the selected files' paths on the clipboard.
    view->List()->SelectRow(view->List()->FindRowByName("a.cur"), true);
    // The copy must leave file addresses on the clipboard, not just text, so that a file manager
    // can paste the file itself.
    ASSERT_TRUE(view->onCommand(32833));
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->urls(), QList<QUrl>{QUrl::fromLocalFile(apptest::Q(root / "a.cur"))});

    // Properties: the explorer's item information of the selected files.
    QStringList shown;
    // The hook keeps the text of each box and answers OK at once. Without an answer the command
    // would wait for a user.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        shown << text;
        return IDOK;
    });
    // a.cur was selected for the copy. The information asked for next must be a single box, and it
    // must name this file.
    view->List()->SelectRow(view->List()->FindRowByName("c.cur"), true);
    view->onCommand(32979);
    SetMessageBoxHook({});
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().contains(QStringLiteral("c.cur")));

    // Kept from before the sort, so that the check does not depend on what the setting happens to
    // be.
    const int sortBy = g_settings.ExplorerSortBy;
    view->onCommand(33201);  // Sort by Size
    // Key 2 is the Size column, counted from zero. The list itself is sorted by it, while the File
    // Browser's stored choice stays as it was.
    EXPECT_EQ(view->List()->m_nSortBy, 2);
    EXPECT_EQ(g_settings.ExplorerSortBy, sortBy);

    // The trash of this test, not the user's.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    // The desktop's trash lies below the folder this variable names, so it is pointed into the
    // sandbox before anything is deleted.
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((sandbox.dir / "data-home").string()));
    view->List()->SelectRow(view->List()->FindRowByName("b.cur"), true);
    // Yes is the answer to the question before a delete. It is in place for both key presses, so
    // it cannot be the lack of an answer that keeps the file at the first one.
    SetMessageBoxHook([](const QString&, const QString&, uint32_t) { return IDYES; });
    // Elsewhere Shift+Delete often means deleting without the trash. Here it must have no effect,
    // which the check on the next line shows before the plain key is tried.
    QTest::keyClick(view->List()->CurrentView(), Qt::Key_Delete, Qt::ShiftModifier);  // nothing
    EXPECT_TRUE(fs::exists(root / "b.cur"));
    QTest::keyClick(view->List()->CurrentView(), Qt::Key_Delete);
    SetMessageBoxHook({});
    // qgetenv gives an empty value for a variable that is not set, so an empty one is restored by
    // removing it. Later tests in this process then see the environment they started with.
    if (savedDataHome.isEmpty()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedDataHome);
    EXPECT_FALSE(fs::exists(root / "b.cur"));
    // No idle step runs between the key and this check, so the row must go with the delete itself
    // and not at a later refresh.
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"a.cur", "c.cur"}));
}

// The hook plays the user inside the dialog's own run: it holds the worker, presses Cancel twice,
// notes whether the dialog is still open, and then waits for the worker to end. The checks after
// the run read the same state object.
TEST(SearchWindow, CancelAsksOnceAndOnlyStopsTheWorker) {
    orvtest::TempDir dir;
    for (int i = 0; i < 30; ++i) orvtest::WriteText(dir / ("f" + std::to_string(i) + ".cur"), "x");
    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        return IDYES;
    });
    CSearchState* seen = nullptr;
    bool closedByCancel = true;
    SetModalDialogHook([&](CVtDialog& dialog) {
        auto& progress = dynamic_cast<CDialSearching&>(dialog);
        // The address is kept to show afterwards that the dialog handed to the hook was the very
        // one created below.
        seen = &progress.State();
        progress.State().Pause();  // hold the worker so Cancel comes before the end
        dialog.OnCommand(IDCANCEL, 0, nullptr);  // asks, then stops
        dialog.OnCommand(IDCANCEL, 0, nullptr);  // stopped already: nothing
        // Cancel asks the worker to stop but must leave the dialog up. Closing comes with a tick,
        // once the worker has finished.
        closedByCancel = !dialog.isVisible();
        QElapsedTimer clock;
        clock.start();
        while (!progress.State().IsFinished() && clock.elapsed() < orvtest::kEventWaitMs) QTest::qWait(5);
        progress.OnTick();
    });
    CDialSearchingComputer progress;
    ComputerSearchCriteria criteria;
    criteria.folder = dir.path().string();
    // The worker waits from its first entry on, so Cancel always comes before the end; after the
    // answer it must find nothing more.
    progress.Run([criteria](CSearchState& state) {
        // This pause is made on the worker's side and the one in the hook on the dialog's, so the
        // worker is held whichever of the two gets there first.
        state.Pause();
        RunComputerSearch(criteria, state);
    });
    SetModalDialogHook({});
    SetMessageBoxHook({});
    EXPECT_EQ(asked, QStringList{QStringLiteral("Stop search process?")});
    EXPECT_FALSE(closedByCancel);
    ASSERT_EQ(seen, &progress.State());
    EXPECT_TRUE(progress.State().IsStopped());
    // The worker was paused when Yes was given. That it has finished shows that a stop also lets a
    // waiting worker go on.
    EXPECT_TRUE(progress.State().IsFinished());
    EXPECT_EQ(progress.State().FoundCount(), 0u);
}

// Both kinds of results open from the same sandbox, and their bars are compared by the command
// numbers of the buttons, which do not change with captions or pictures.
TEST(SearchWindow, ToolBarsDifferByTheKindOfResults) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    // Collects the command number each action carries as a property. An action without one, such
    // as a separator, gives 0, and a window without a bar gives an empty list.
    auto buttons = [](CDocument* doc) {
        std::vector<int> ids;
        auto* frame = dynamic_cast<CVantrelMDI*>(doc->GetFirstView()->GetParentFrame());
        if (frame && frame->GetToolBar())
            for (QAction* a : frame->GetToolBar()->actions()) ids.push_back(a->property(CCommandRouter::kCommandIdProperty).toInt());
        return ids;
    };
    // The document is kept, because the same window's bar is hidden and shown further down.
    CDocument* computerDoc = sandbox.app->OpenComputerSearchResults();
    const std::vector<int> computer = buttons(computerDoc);
    const std::vector<int> librarian = buttons(sandbox.app->OpenLibrarianSearchResults());
    auto has = [](const std::vector<int>& ids, int id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); };
    // This has to hold before the rest counts: an empty list would pass the check that a button is
    // absent.
    ASSERT_TRUE(has(computer, 33035));
    EXPECT_FALSE(has(computer, 33143));
    EXPECT_TRUE(has(computer, 32841));
    EXPECT_TRUE(has(librarian, 33143));
    EXPECT_FALSE(has(librarian, 32841));
    // 32770 adds files to the librarian, which has no use for files that are in it already.
    EXPECT_FALSE(has(librarian, 32770));
    // Local Toolbar hides and shows the window's tool bar and stores its visibility.
    CView* view = computerDoc->GetFirstView();
    auto* frame = dynamic_cast<CVantrelMDI*>(view->GetParentFrame());
    ASSERT_TRUE(frame && frame->GetToolBar());
    // The bar starts out visible, so the first command hides it. The second, under another number,
    // acts on the same bar and brings it back; the stored setting follows each time, 0 and then 1.
    view->onCommand(33259);
    EXPECT_TRUE(frame->GetToolBar()->isHidden());
    EXPECT_EQ(g_settings.ShowSearchToolBar, 0);
    view->onCommand(33008);
    EXPECT_FALSE(frame->GetToolBar()->isHidden());
    EXPECT_EQ(g_settings.ShowSearchToolBar, 1);
    // The window's menu bar has its Found Items menu.
    const std::vector<MenuEntry> menu = LoadMenuResource(112);
    // The ampersand belongs to the text as it is stored and marks the key letter of the menu, so
    // it is part of the comparison.
    EXPECT_TRUE(std::any_of(menu.begin(), menu.end(), [](const MenuEntry& e) { return e.text == QStringLiteral("Found &Items"); }));
}

// The walker below finds one file more than the limit and then runs until it is told to stop, so
// the test ends in time only if the answer No reaches it.
TEST(SearchWindow, MoreThanAThousandFoundAsksOnceWhileTheWorkerWaits) {
    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        return IDNO;
    });
    // Starts as true, the value that fails, so the test cannot pass if the stopped state is never
    // seen.
    bool cancelEnabled = true;
    SetModalDialogHook([&](CVtDialog& dialog) {
        auto& progress = dynamic_cast<CDialSearching&>(dialog);
        QElapsedTimer clock;
        clock.start();
        while (!progress.State().IsFinished() && clock.elapsed() < orvtest::kEventWaitMs) {
            // Ticks are given by hand in addition to the dialog's own timer. The question must
            // still come up once, although many ticks see the same count.
            progress.OnTick();
            // The button is read as soon as the stop shows, while the dialog is still open.
            if (progress.State().IsStopped()) cancelEnabled = dialog.GetDlgItem(IDCANCEL)->isEnabled();
            QTest::qWait(2);
        }
        // The answer may come from the dialog's own timer and the worker finish before the loop looks.
        if (progress.State().IsStopped()) cancelEnabled = dialog.GetDlgItem(IDCANCEL)->isEnabled();
        progress.OnTick();
    });
    CDialSearchingComputer progress;
    // A walker that finds 1001 files, then runs until it is stopped.
    progress.Run([](CSearchState& state) {
        // 1000 finds would not be "more than 1000"; the 1001st is the one that makes the dialog
        // ask.
        for (int i = 0; i < 1001; ++i) state.AddFound("/f" + std::to_string(i), "f");
        while (!state.IsStopped()) {
            // The wait holds this thread while the question is open. The short sleep after it
            // keeps the loop from using a whole core while no answer has come.
            state.WaitWhilePaused();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // This walker replaces the real search, so it must report its own end. The loop in the
        // hook waits for that report.
        state.Finish();
    });
    SetModalDialogHook({});
    SetMessageBoxHook({});
    EXPECT_EQ(asked, QStringList{QStringLiteral("More than 1000 matching files has been found. Continue?")});
    EXPECT_TRUE(progress.State().IsStopped());
    EXPECT_FALSE(cancelEnabled);
    // Stopping keeps what was found so far: the count is neither cleared nor increased after the
    // answer.
    EXPECT_EQ(progress.State().FoundCount(), 1001u);
}

namespace {

// A results window over the paths, filled.
CSearchView* OpenFilledResults(apptest::AppSandbox& sandbox, const std::vector<fs::path>& paths, bool computer) {
    // Empties the shared list first, so that paths left by an earlier step do not join these. The
    // flag chooses between the two kinds of results window, whose commands and bars differ. The
    // result is null when no window of the expected kind opened, which callers check.
    g_astrFoundFiles.clear();
    for (const fs::path& p : paths) g_astrFoundFiles.push_back(p.string());
    CDocument* doc = computer ? sandbox.app->OpenComputerSearchResults() : sandbox.app->OpenLibrarianSearchResults();
    auto* view = doc ? dynamic_cast<CSearchView*>(doc->GetFirstView()) : nullptr;
    // Enough idle steps for the list to fill, so callers may look for rows at once.
    if (view)
        for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    return view;
}

// Turns the bytes into a string, so that a file can be compared with a literal and a failure
// prints readable text.
std::string ReadText(const fs::path& file) {
    const std::vector<uint8_t> bytes = orvtest::ReadAll(file);
    return std::string(bytes.begin(), bytes.end());
}

// Selects whole rows, from the first column to the last, as the list does for a user. The old
// selection is replaced, so an empty list of names leaves nothing selected. Each name must be in
// the list, since its row is used unchecked. The view counts its selection at once, before a
// command is sent to it.
void SelectNames(CSearchView& view, const std::vector<std::string>& names) {
    QItemSelection selection;
    const CExplorerListModel* model = view.List()->Model();
    for (const std::string& name : names) {
        const int row = view.List()->FindRowByName(name);
        selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    }
    view.List()->SelectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    view.CountSelection();
}

// The counterpart of SelectNames: it reads back what is selected, sorted, so that the order of the
// rows and of the clicks does not matter.
std::vector<std::string> SelectedNames(const CSearchView& view) {
    std::vector<std::string> names;
    for (int row : view.List()->SelectedRows()) names.push_back(view.List()->Model()->Element(row)->m_strName);
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `action` on the modal dialog as soon as it shows.
void WhenModalDialog(std::function<void(CVtDialog*)> action) {
    // A timer of zero fires when events are next handled, which is inside the dialog's own loop,
    // so this must be set up before the command that opens the dialog. The action is copied
    // because the parameter is gone by then. It fires once: if no such dialog is up at that
    // moment, nothing is done.
    QTimer::singleShot(0, [action] {
        if (auto* dlg = qobject_cast<CVtDialog*>(QApplication::activeModalWidget())) action(dlg);
    });
}

}  // namespace

// The steps share one selection. The pattern picks b.png and c.png, and that pair is what the
// later steps expect: the failed unselect must keep it, the export copies it, and the properties
// count two rows.
TEST(SearchWindow, PatternSelectionExportAndTipsOfLibrarianResults) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    // Moved before the window opens, because the tips and the properties sheet below are judged by
    // this root. It ends in a slash.
    g_strLibrarianRoot = apptest::Q(sandbox.dir / "Lib") + QLatin1Char('/');
    const fs::path root = sandbox.dir / "Lib" / "Cursors" / "Arrows";
    fs::create_directories(root);
    orvtest::WriteText(root / "a.cur", "cursor a");
    orvtest::WriteText(root / "b.png", "picture b");
    orvtest::WriteText(root / "c.png", "picture c");
    // The description is stored in the texts beside a.cur, not in the cursor. It is written before
    // the window reads its files, and the tip at the end of the test shows it.
    CExplorerElement described;
    SetElementPath(described, (root / "a.cur").string());
    described.m_strDescription = "the arrow";
    ASSERT_TRUE(described.WriteInfoFile());
    CSearchView* view = OpenFilledResults(sandbox, {root / "a.cur", root / "b.png", root / "c.png"}, false);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(ListNames(*view).size(), 3u);

    // Select... with a pattern replaces the selection by the matching files.
    WhenModalDialog([](CVtDialog* dlg) {
        // The pattern is in capitals and the files are not, so the match must ignore case.
        dlg->SetDlgItemText(5154, "*.PNG");
        dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    // The command blocks in its dialog until the prepared action has pressed OK, so the selection
    // is final when it returns.
    ASSERT_TRUE(view->onCommand(33146));
    EXPECT_EQ(SelectedNames(*view), (std::vector<std::string>{"b.png", "c.png"}));
    EXPECT_EQ(view->m_nSelectedFiles, 2);
    // Unselect... with a pattern that matches nothing says so and keeps the selection.
    int messages = 0;
    // The comma expression counts the box and then gives IDOK as the answer.
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return ++messages, IDOK; });
    WhenModalDialog([](CVtDialog* dlg) {
        dlg->SetDlgItemText(5154, "*.ani");
        dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    view->onCommand(33237);
    SetMessageBoxHook({});
    EXPECT_EQ(messages, 1);
    EXPECT_EQ(SelectedNames(*view), (std::vector<std::string>{"b.png", "c.png"}));

    // Export copies the selection into the chosen folder, which is remembered; no Add to the
    // Librarian for librarian results.
    const fs::path out = sandbox.dir / "export";
    fs::create_directories(out);
    // A file of the same name already waits in the target, with other content, so the export has
    // to ask about it. The answer No, given below, must keep this text.
    orvtest::WriteText(out / "c.png", "kept");
    // The chooser is shared by all search views. It is replaced to answer without a folder dialog,
    // and put back afterwards because the replacement refers to a local variable.
    const auto savedChooser = CSearchView::s_chooseFolder;
    CSearchView::s_chooseFolder = [&](const QString&, const QString&) { return apptest::Q(out); };
    CCmdUI ui(33143);
    ASSERT_TRUE(view->onUpdateCommand(33143, ui));
    EXPECT_TRUE(ui.m_bEnabled);
    SetMessageBoxHook([](const QString&, const QString&, uint32_t) { return IDNO; });  // keep c.png
    view->onCommand(33143);
    SetMessageBoxHook({});
    CSearchView::s_chooseFolder = savedChooser;
    EXPECT_EQ(ReadText(out / "b.png"), "picture b");
    EXPECT_EQ(ReadText(out / "c.png"), "kept");
    // a.cur was not selected, so it must not have been copied along.
    EXPECT_FALSE(fs::exists(out / "a.cur"));
    EXPECT_EQ(g_settings.CurrentExportDirectory, apptest::Q(out));
    CCmdUI add(32770);
    view->onUpdateCommand(32770, add);
    EXPECT_FALSE(add.m_bEnabled);

    // Properties: the librarian's item sheet over the selection, once it is installed.
    CCmdUI props(32979);
    // No handler has been installed yet, so the command has nothing to open and stays disabled.
    view->onUpdateCommand(32979, props);
    EXPECT_FALSE(props.m_bEnabled);
    int sheets = 0;
    // The accessor gives the handler itself, so assigning to it installs one for the whole
    // program. The handler receives the list, with its two selected rows, and the root, and
    // returns true for having dealt with the command.
    LibrarianItemPropertiesHandler() = [&](CExplorerListCtrl& list, const std::string& root) {
        EXPECT_EQ(list.SelectedRows().size(), 2u);
        EXPECT_EQ(root, g_strLibrarianRoot.toStdString());
        return ++sheets, true;
    };
    // A fresh object is used, so the disabled state from the check before cannot carry over.
    CCmdUI props2(32979);
    view->onUpdateCommand(32979, props2);
    EXPECT_TRUE(props2.m_bEnabled);
    view->onCommand(32979);
    // Removed before the test ends, as the lambda counts in a local variable.
    LibrarianItemPropertiesHandler() = nullptr;
    EXPECT_EQ(sheets, 1);

    // The tip names the folder below the librarian root and ends with the item's description.
    const CExplorerListModel* model = view->List()->Model();
    // The file lies in Lib/Cursors/Arrows and the root is Lib/, so the first line of the tip reads
    // "a.cur (Cursors/Arrows)". The test fixes the beginning and the end and leaves the lines
    // between them open.
    const QString tip = model->data(model->index(view->List()->FindRowByName("a.cur"), 0), Qt::ToolTipRole).toString();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("a.cur (Cursors/Arrows)\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("\nthe arrow"))) << tip.toStdString();
}

// The commands are sent to the view alone, and what they hand over is read from the shared
// globals. These must be emptied after each step, or the next check would find the earlier
// picture.
TEST(SearchWindow, NewLibraryAndCursorProjectsFromTheSelection) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "found";
    fs::create_directories(root);
    orvtest::WriteAll(root / "a.png", cursortest::EncodePng(20, 10, cursortest::PatternRgba(20, 10)));
    orvtest::WriteAll(root / "b.png", cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16)));
    // The content is no cursor. That the file is still taken for a library shows that the choice
    // goes by the name.
    orvtest::WriteText(root / "c.cur", "x");
    orvtest::WriteText(root / "d.txt", "x");
    CSearchView* view = OpenFilledResults(sandbox, {root / "a.png", root / "b.png", root / "c.cur", root / "d.txt"}, true);
    ASSERT_NE(view, nullptr);

    // A new library takes only the files that can hold cursors; with none it says so.
    g_astrNewLibraryFiles.clear();
    // a.png is selected too but must be left out, as a picture holds no cursor.
    SelectNames(*view, {"a.png", "c.cur"});
    view->onCommand(33308);
    EXPECT_EQ(g_astrNewLibraryFiles, (std::vector<std::string>{(root / "c.cur").string()}));
    g_astrNewLibraryFiles.clear();
    int messages = 0;
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return ++messages, IDOK; });
    SelectNames(*view, {"a.png"});
    view->onCommand(33308);
    EXPECT_EQ(messages, 1);
    EXPECT_TRUE(g_astrNewLibraryFiles.empty());

    // A static project from the first selected picture: the shell takes the hand-over.
    view->onCommand(33337);
    // a.png is still the only file selected, and its width of 20 identifies it as the source. Kind
    // 0 goes with the static project, kind 1 with the animated one.
    ASSERT_FALSE(g_dibNewProjectSource.IsEmpty());
    EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 20);
    EXPECT_EQ(g_nNewProjectSourceKind, 0);
    g_dibNewProjectSource.Clear();

    // Several pictures make a strip of square cells for an animated project.
    SelectNames(*view, {"a.png", "b.png", "d.txt"});
    // The text file among the three is passed over without a message, as the two others give
    // pictures.
    view->onCommand(33342);
    ASSERT_FALSE(g_dibNewProjectSource.IsEmpty());
    EXPECT_TRUE(g_bSourceIsImageSeries);
    EXPECT_EQ(g_nNewProjectSourceKind, 1);
    // Two square cells of side s make a strip of 2s by s, so the width is twice the height
    // although the pictures measure 20 x 10 and 16 x 16. A third cell for d.txt would break this.
    EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 2 * g_dibNewProjectSource.GetHeight());
    g_dibNewProjectSource.Clear();
    // The flag is set apart from the picture and is not reset by clearing it. Left on, it would
    // describe the next source wrongly.
    g_bSourceIsImageSeries = false;
    // Nothing that makes a picture: 55949.
    SelectNames(*view, {"d.txt"});
    view->onCommand(33342);
    SetMessageBoxHook({});
    EXPECT_EQ(messages, 2);
    EXPECT_TRUE(g_dibNewProjectSource.IsEmpty());

    // The keys the menu shows: I and M in the list, not with Ctrl, nothing without a file.
    QWidget* list = view->List()->CurrentView();
    SelectNames(*view, {"a.png"});
    // With Ctrl held the letter must not start a project. The same key alone, tried next, shows
    // that the selection was a usable one.
    QTest::keyClick(list, Qt::Key_I, Qt::ControlModifier);
    EXPECT_TRUE(g_dibNewProjectSource.IsEmpty());
    QTest::keyClick(list, Qt::Key_I);
    ASSERT_FALSE(g_dibNewProjectSource.IsEmpty());
    EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 20);
    EXPECT_EQ(g_nNewProjectSourceKind, 0);
    g_dibNewProjectSource.Clear();
    SelectNames(*view, {"a.png", "b.png"});
    QTest::keyClick(list, Qt::Key_M);
    ASSERT_FALSE(g_dibNewProjectSource.IsEmpty());
    EXPECT_EQ(g_nNewProjectSourceKind, 1);
    EXPECT_TRUE(g_bSourceIsImageSeries);
    g_dibNewProjectSource.Clear();
    g_bSourceIsImageSeries = false;
    // An empty list of names clears the selection, so both keys are now pressed with no file to
    // work on.
    SelectNames(*view, {});
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return ++messages, IDOK; });
    QTest::keyClick(list, Qt::Key_M);
    QTest::keyClick(list, Qt::Key_I);
    SetMessageBoxHook({});
    // Still 2, the count from before: the keys do nothing here and show no message either.
    EXPECT_EQ(messages, 2);
    EXPECT_TRUE(g_dibNewProjectSource.IsEmpty());
}

// The first half runs the snapshot twice to follow the title, the second half three times with a
// background that cannot be read. In both, the dialogs are answered by template number: 1416 asks
// for the kind of sheet, 1418 for its options.
TEST(SearchWindow, CursorSnapshotRemembersTheTitleAndSaysAnUnreadBackground) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "found";
    fs::create_directories(root);
    browsetest::WriteCursorFile(root / "arrow.cur", 2);
    browsetest::WriteCursorFile(root / "hand.cur", 1);
    orvtest::WriteAll(root / "wide.png", cursortest::EncodePng(20, 10, cursortest::PatternRgba(20, 10)));
    CSearchView* view = OpenFilledResults(sandbox, {root / "arrow.cur", root / "hand.cur", root / "wide.png"}, true);
    ASSERT_NE(view, nullptr);
    // The picture is selected along with the cursors. The command must still be enabled, and its
    // sheet is made of the two cursors.
    SelectNames(*view, {"arrow.cur", "hand.cur", "wide.png"});
    CCmdUI ui(33303);
    ASSERT_TRUE(view->onUpdateCommand(33303, ui));
    EXPECT_TRUE(ui.m_bEnabled);

    // The quick sheet of the two cursors: the title starts empty, then stays what the user typed.
    QStringList proposed;
    std::vector<int> shown;
    int answer = IDOK;
    SetModalDialogHook([&](CVtDialog& dlg) {
        shown.push_back(dlg.GetTemplateId());
        if (dlg.GetTemplateId() == 1418) {
            // The title is read before it is overwritten, so the list holds what the dialog
            // proposed: nothing at first, then the text of the run before.
            proposed << dlg.GetDlgItemText(5291);
            dlg.SetDlgItemText(5291, "Found Cursors");
            // The answer is a variable read at the moment of the call, which lets the same hook
            // press OK in the first run and Cancel in the second.
            dlg.OnCommand(answer, BN_CLICKED, nullptr);
            return;
        }
        // One of the two kinds is switched off as the other is switched on, so that exactly one
        // stays chosen.
        dlg.CheckDlgButton(5503, 0);
        dlg.CheckDlgButton(5502, 1);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    const int before = sandbox.OpenCount();
    view->onCommand(33303);
    EXPECT_EQ(view->m_strSnapshotTitle, QStringLiteral("Found Cursors"));
    EXPECT_EQ(sandbox.OpenCount(), before + 1);  // the sheet opened as a picture
    answer = IDCANCEL;
    view->onCommand(33303);
    SetModalDialogHook({});
    // Two runs of two dialogs each: the kind is asked again every time, also in the run that ends
    // in Cancel.
    EXPECT_EQ(shown, (std::vector<int>{1416, 1418, 1416, 1418}));
    EXPECT_EQ(proposed, (QStringList{QString(), QStringLiteral("Found Cursors")}));
    EXPECT_EQ(view->m_strSnapshotTitle, QStringLiteral("Found Cursors"));

    // A Custom Image that cannot be read: each kind of snapshot is made on white and says so, as
    // the cursor window does.
    const QString gone = apptest::Q(sandbox.dir / "gone.png");
    const struct {
        const char* kind;
        std::vector<std::string> selected;
        int kindButton;  // 0: one cursor, no kind asked
    } cases[] = {{"quick sheet", {"arrow.cur", "hand.cur"}, 5502},
                 {"detailed sheet", {"arrow.cur", "hand.cur"}, 5503},
                 {"one cursor", {"arrow.cur"}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        SelectNames(*view, c.selected);
        sandbox.prompts.messages.clear();
        SetModalDialogHook([&](CVtDialog& dlg) {
            if (dlg.GetTemplateId() == 1416) {
                // Each button is set from a comparison, so the one named by the case is on and the
                // other off. With 5502 the first line gives 1 and the second 0.
                dlg.CheckDlgButton(5502, c.kindButton == 5502);
                dlg.CheckDlgButton(5503, c.kindButton == 5503);
                dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
                return;
            }
            // All the other background choices are switched off before 5837, the custom image, is
            // switched on.
            for (int id : {5827, 5833, 5834, 5835, 5836}) dlg.CheckDlgButton(id, 0);
            dlg.CheckDlgButton(5837, 1);
            // Setting the button does not stand for a user's click, so the dialog is sent the
            // click as well before the file name goes in.
            dlg.OnCommand(5837, BN_CLICKED, nullptr);
            dlg.SetDlgItemText(5292, gone);
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
        // Counted for each case, as the snapshots made before stay open.
        const int before = sandbox.OpenCount();
        view->onCommand(33303);
        SetModalDialogHook({});
        EXPECT_EQ(sandbox.OpenCount(), before + 1) << "the snapshot is made";
        // The sheets hold two cursors, yet the whole list must be one message: the background is
        // reported once for a snapshot, not once for each cursor.
        EXPECT_EQ(sandbox.prompts.messages,
                  QStringList{QStringLiteral("The background image \"%1\" could not be read: No such file or "
                                             "directory. The snapshot is made on white.")
                                  .arg(gone)});
    }
}

// Each text is expanded for page 3 of a window with the given title. A results window stands for
// no single file, so the path is empty and just the brackets remain. An unknown macro is shown as
// such instead of being dropped, and text without macros passes unchanged.
TEST(SearchWindow, PrintedHeaderNamesTheWindowAndNoPath) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"{FileName}|{page}", "Found Media Files 2|3"},
        {"[{PATHNAME}]", "[]"},
        {"{foo}", "##UNKNOWN MACRO##"},
        {"no macro", "no macro"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandSearchHeaderFooter(QString::fromUtf8(c.text), 3, QStringLiteral("Found Media Files 2")),
                  QString::fromUtf8(c.expected))
            << c.text;
}

// The thumbnail sheets come with the printing of the file lists.
#include <QPrinter>

#include "browse/ui/ThumbnailPrint.h"

TEST(SearchWindow, PrintsThumbnailSheetsOfTheResults) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "found";
    fs::create_directories(root);
    std::vector<fs::path> paths;
    for (int i = 0; i < 3; ++i) {
        paths.push_back(root / ("p" + std::to_string(i) + ".png"));
        orvtest::WriteAll(paths.back(), cursortest::EncodePng(20, 10, cursortest::PatternRgba(20, 10)));
    }
    CSearchView* view = OpenFilledResults(sandbox, paths, true);
    ASSERT_NE(view, nullptr);
    const fs::path pdf = sandbox.dir / "sheets.pdf";
    ThumbnailPrintHooks hooks;
    // Takes the place of the printer dialog: it directs the output into a file the test can read,
    // and true lets the printing go on.
    hooks.printSetup = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(apptest::Q(pdf));
        return true;
    };
    SetThumbnailPrintHooks(hooks);
    view->onCommand(57607);  // Print: the current options, no options dialog
    // The hooks are shared and refer to local variables, so they are reset as soon as the command
    // is done.
    SetThumbnailPrintHooks({});
    // Three small pictures fit on one sheet, so a second page would mean that the layout had
    // broken them up.
    EXPECT_EQ(orvtest::PdfPageCount(pdf), 1);
}


// A drop of search results on a folder (what the list's drag hands to the owner of the dragged
// list) copies the selected files there; the results keep their files.
TEST(SearchWindow, ResultsDroppedOnAFolderAreCopiedThere) {
    // No mouse is moved here. The test calls what a drop calls, with the row selected as a drag
    // would leave it.
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "found";
    const fs::path target = sandbox.dir / "target";
    fs::create_directories(root);
    fs::create_directories(target);
    orvtest::WriteAll(root / "wide.png", cursortest::EncodePng(20, 10, cursortest::PatternRgba(20, 10)));
    g_astrFoundFiles = {(root / "wide.png").string()};
    CDocument* results = sandbox.app->OpenComputerSearchResults();
    ASSERT_NE(results, nullptr);
    auto* search = dynamic_cast<CSearchView*>(results->GetFirstView());
    ASSERT_NE(search, nullptr);
    // Stops as soon as the row is there, and after 40 rounds of 20 ms, about 0.8 seconds, at the
    // latest. The assertion after the loop tells the two apart.
    for (int tick = 0; tick < 40 && search->List()->Model()->rowCount() == 0; ++tick) {
        sandbox.Frame().UpdateUiOnTimer();
        search->IdleStep();
        QTest::qWait(20);
    }
    ASSERT_EQ(search->List()->Model()->rowCount(), 1);
    search->List()->SelectRow(0, true);
    // Called through the owner interface, because that is all the dragged list knows of the view.
    IExplorerListOwner* owner = search;
    owner->CopySelectionToFolder(target.string(), false, true);
    EXPECT_TRUE(fs::exists(target / "wide.png"));
    EXPECT_TRUE(fs::exists(root / "wide.png")) << "results are copied, never moved";
    g_astrFoundFiles.clear();
}

// A double click on a found picture is Enter: with Auto Full Screen the full-screen viewer, else
// the picture opens in an image window.
TEST(SearchWindow, DoubleClickIsEnterWithAutoFullScreen) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "found";
    fs::create_directories(root);
    orvtest::WriteAll(root / "wide.png", cursortest::EncodePng(20, 10, cursortest::PatternRgba(20, 10)));
    g_astrFoundFiles = {(root / "wide.png").string()};
    CDocument* doc = sandbox.app->OpenComputerSearchResults();
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CSearchView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    // The list fills on the tenth heartbeat tick.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sandbox.Frame().UpdateUiOnTimer();
        return view->List()->FindRowByName("wide.png") >= 0;
    }, orvtest::kEventWaitMs));
    // The order matters: the pass without full screen opens an image window that stays open. Run
    // first, it would make the check for no image window fail in the other pass.
    for (const bool autoFullScreen : {true, false}) {
        SCOPED_TRACE(autoFullScreen);
        // The command switches the option over, so it is sent just when the present state is the
        // wrong one.
        if (view->m_bAutoFullScreen != autoFullScreen) ASSERT_TRUE(sandbox.Frame().RouteCommand(32805));
        ASSERT_EQ(view->m_bAutoFullScreen, autoFullScreen);
        const int row = view->List()->FindRowByName("wide.png");
        ASSERT_GE(row, 0);
        browsetest::DoubleClickRow(*view->List(), row);
        EXPECT_EQ(sandbox.Frame().IsFullScreenViewerOpen(), autoFullScreen);
        // Exactly one of the two must happen: with the option on a viewer and no image window,
        // with it off an image window and no viewer.
        EXPECT_EQ(sandbox.DocsAt(kTplImage).empty(), autoFullScreen);
        // Null in the pass that opens no viewer. Where there is one it is closed here, so the next
        // pass does not find it still open.
        if (CFullScreenWnd* viewer = sandbox.Frame().FullScreenViewer()) {
            EXPECT_EQ(viewer->Path(), apptest::Q(root / "wide.png"));
            QTest::keyClick(viewer, Qt::Key_Escape);
            QApplication::processEvents();
        }
    }
    g_astrFoundFiles.clear();
}

// Found files of one name from two folders, all added to the librarian's folder with the menu's
// Add to the Librarian: both arrive, the second numbered as a drop numbers it ("name (2).ext"),
// nothing is asked and the file after them arrives too.
TEST(SearchWindow, AddToTheLibrarianNumbersASecondFileOfTheSameName) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    CLibrarianBarBase* bar = sandbox.Frame().LibrarianBar();
    ASSERT_NE(bar, nullptr);
    // The copies go to the folder the librarian shows, so that is read from the bar and made in
    // case it does not exist yet.
    const fs::path librarian = orv::ToStdString(bar->CurrentFolder());
    ASSERT_FALSE(librarian.empty());
    fs::create_directories(librarian);
    const fs::path found = sandbox.dir / "found";
    const std::vector<fs::path> paths = {found / "one" / "pic0010.png", found / "two" / "pic0010.png",
                                         found / "two" / "zz.png"};
    for (size_t i = 0; i < paths.size(); ++i) {
        fs::create_directories(paths[i].parent_path());
        // Widths of 10, 11 and 12 give three files with different bytes, so the comparison at the
        // end can tell which of the two pic0010.png became which copy.
        const int width = 10 + static_cast<int>(i);
        orvtest::WriteAll(paths[i], cursortest::EncodePng(width, 8, cursortest::PatternRgba(width, 8)));
    }
    CSearchView* view = OpenFilledResults(sandbox, paths, true);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->List()->Model()->rowCount(), 3);
    std::vector<fs::path> listed;  // the order the copies are made in
    // The paths come from the rows, not from the order they were given in, since the number goes
    // to whichever of the two equal names is copied second.
    for (int row = 0; row < 3; ++row) listed.emplace_back(view->List()->Model()->Element(row)->m_strPath);

    QStringList asked;
    // Any question would be recorded and answered with Cancel, so it would show both in the list
    // and in files that did not arrive.
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        return IDCANCEL;
    });
    QWidget* list = view->List()->CurrentView();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(view->List()->SelectedRows().size(), 3u);
    ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), 32770));
    SetMessageBoxHook({});

    EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
    std::vector<fs::path> expected;  // where each listed file must land
    // Repeats the naming rule on the listed order: the first pic0010.png keeps its name, the
    // second finds it taken and becomes "pic0010 (2).png", and zz.png is free.
    for (const fs::path& from : listed) {
        fs::path to = librarian / from.filename();
        if (std::find(expected.begin(), expected.end(), to) != expected.end())
            to = librarian / (from.stem().string() + " (2)" + from.extension().string());
        expected.push_back(to);
    }
    // Makes sure that the case in question really arose, with the two equal names in the first two
    // rows.
    ASSERT_EQ(expected[1].filename(), "pic0010 (2).png");
    for (size_t i = 0; i < listed.size(); ++i) {
        SCOPED_TRACE(expected[i].string());
        // A file that did not arrive is reported and passed over, so that it is not read and the
        // remaining ones are still checked.
        if (!fs::exists(expected[i])) {
            ADD_FAILURE() << "not added";
            continue;
        }
        EXPECT_EQ(orvtest::ReadAll(expected[i]), orvtest::ReadAll(listed[i]));
        EXPECT_TRUE(fs::exists(listed[i])) << "found files are copied, never moved";
    }
    g_astrFoundFiles.clear();
}

// A found file renamed or moved since the search: a double click, or Enter, says it is no longer
// there and takes its row from the list; no new cursor is offered in its name, and the files
// still there open as before.
TEST(SearchWindow, AFileRenamedOrMovedMeanwhileIsSaidGoneAndLeavesTheList) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path root = sandbox.dir / "found";
    fs::create_directories(root / "elsewhere");
    // These are real cursor files, not a letter of text, because the last step opens a.cur in an
    // editor window.
    for (const char* name : {"a.cur", "b.cur"}) sandbox.CursorFile(std::string("found/") + name);
    orvtest::WriteAll(root / "c.png", cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    g_astrFoundFiles = {(root / "a.cur").string(), (root / "b.cur").string(), (root / "c.png").string()};
    CDocument* doc = sandbox.app->OpenComputerSearchResults();
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CSearchView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        sandbox.Frame().UpdateUiOnTimer();
        return ListNames(*view).size() == 3u;
    }, orvtest::kEventWaitMs));
    // One file changes its name in place and the other its folder. No idle step follows, so both
    // rows are still in the list when they are opened.
    fs::rename(root / "b.cur", root / "b2.cur");
    fs::rename(root / "c.png", root / "elsewhere" / "c.png");

    QStringList said;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        said << text;
        return IDOK;
    });
    // The message names the full path the file had when it was found, which is the one the row
    // still holds.
    const auto gone = [&](const char* name) {
        return QString::fromStdString("'" + (root / name).string() + "' is no longer there: it was moved or deleted meanwhile.");
    };
    browsetest::DoubleClickRow(*view->List(), view->List()->FindRowByName("b.cur"));
    // Exactly one message is expected, and the next line shows that the row is gone with it,
    // without waiting for a refresh.
    EXPECT_EQ(said, QStringList{gone("b.cur")});
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"a.cur", "c.png"}));
    said.clear();
    view->List()->SelectRow(view->List()->FindRowByName("c.png"), true);
    view->List()->CurrentView()->setFocus();
    // The same outcome is wanted from the keyboard, which goes to the list and therefore needs the
    // focus set before it.
    QTest::keyClick(view->List()->CurrentView(), Qt::Key_Return);
    EXPECT_EQ(said, QStringList{gone("c.png")});
    EXPECT_EQ(ListNames(*view), std::vector<std::string>{"a.cur"});
    // Neither a cursor window for the old name nor any other has opened so far.
    EXPECT_EQ(sandbox.OpenCount(), 1) << "only the results window";
    EXPECT_TRUE(sandbox.prompts.asked.isEmpty()) << sandbox.prompts.asked.join(" / ").toStdString();
    EXPECT_TRUE(sandbox.prompts.messages.isEmpty()) << sandbox.prompts.messages.join(" / ").toStdString();

    said.clear();
    // The check on a.cur guards against a test that passes because nothing opens at all: no
    // message, and one cursor window.
    browsetest::DoubleClickRow(*view->List(), view->List()->FindRowByName("a.cur"));
    EXPECT_TRUE(said.isEmpty()) << said.join(" / ").toStdString();
    EXPECT_EQ(sandbox.DocsAt(kTplStaticCursor).size(), 1u);
    SetMessageBoxHook({});
    g_astrFoundFiles.clear();
}

// Find > On the Computer in a folder that cannot be searched: the user reads which folder and
// why, never "No Match Found.".
TEST(SearchWindow, AFolderThatCannotBeSearchedIsNamedWithTheCause) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    orvtest::WriteText(sandbox.dir / "plain.txt", "x");
    fs::create_directories(sandbox.dir / "empty");
    const struct Case {
        const char* what;
        fs::path folder;
        // Null marks the case that is searched without trouble and finds nothing; the others give
        // the cause the user must read.
        const char* said;
    } cases[] = {
        {"a folder that does not exist", sandbox.dir / "nowhere", "No such file or directory"},
        {"a file given as the folder", sandbox.dir / "plain.txt", "Not a directory"},
        {"a folder with nothing found", sandbox.dir / "empty", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sandbox.prompts.messages.clear();
        SetModalDialogHook([&](CVtDialog& dialog) {
            if (dynamic_cast<CDialFindOnComputer*>(&dialog)) {
                // A name that no file here has, so the empty folder ends in the ordinary message
                // about no match.
                dialog.SetDlgItemText(5487, QStringLiteral("huge"));
                dialog.SetDlgItemText(5276, apptest::Q(c.folder));
                dialog.OnCommand(IDOK, 0, nullptr);
            } else if (auto* progress = dynamic_cast<CDialSearchingComputer*>(&dialog)) {
                ASSERT_TRUE(QTest::qWaitFor([&] { return progress->State().IsFinished(); }, orvtest::kEventWaitMs));
                progress->OnTick();
            }
        });
        sandbox.Frame().onCommand(32922);
        SetModalDialogHook({});
        // For the first case this gives "The folder '.../nowhere' could not be searched: No such
        // file or directory."
        const QString expected = c.said ? QString::fromStdString("The folder '" + c.folder.string() + "' could not be searched: " +
                                                                 c.said + ".")
                                        : QStringLiteral("No Match Found.");
        EXPECT_EQ(sandbox.prompts.messages, QStringList{expected});
        // No results window may open in any of the cases, not even an empty one.
        EXPECT_TRUE(sandbox.DocsAt(kTplSearch).empty());
    }
}

// Items put into the librarian by another program have no texts yet (the librarian writes them
// when it first lists their folder): Find Items in the Librarian by name finds them all the same,
// at every depth below the folder searched, as the librarian lists them.
TEST(SearchWindow, ItemsWithoutTextsAreFoundByTheirNames) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    // Criteria outlast a single search, so an author left by another test would hide these items.
    g_librarianSearch = {};
    const fs::path cursors = fs::path(orv::ToStdString(g_strLibrarianRoot)) / "Cursors";
    fs::create_directories(cursors / "Arrows");
    fs::create_directories(cursors / "Hands" / "Deep");
    for (const char* name : {"Arrows/arrow.cur", "Arrows/arrow2.cur", "Arrows/bigarrow.cur", "toparrow.cur",
                             "Hands/Deep/arrowdeep.cur", "Hands/hand.cur"})
        browsetest::WriteCursorFile(cursors / name, 1);
    // The one item the librarian has listed: its texts are there.
    CExplorerElement texts;
    // One item gets its texts and the others have none, so both ways of finding an item are
    // covered by one search.
    SetElementPath(texts, (cursors / "toparrow.cur").string());
    ASSERT_TRUE(texts.WriteInfoFile());
    // The text may stand anywhere in the name: "arrow" finds bigarrow.cur and toparrow.cur as well
    // as arrow2.cur. hand.cur is the one that must stay out.
    ASSERT_TRUE(FindInLibrarian(sandbox, QStringLiteral("arrow"), apptest::Q(cursors)));
    std::vector<CDocument*> docs = sandbox.DocsAt(kTplSearch);
    ASSERT_EQ(docs.size(), 1u) << sandbox.prompts.messages.join(" / ").toStdString();
    auto* view = dynamic_cast<CSearchView*>(docs.front()->GetFirstView());
    ASSERT_NE(view, nullptr);
    for (int tick = 0; tick < 12; ++tick) view->IdleStep();
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"arrow.cur", "arrow2.cur", "arrowdeep.cur", "bigarrow.cur",
                                                          "toparrow.cur"}));
}

// A found file that another program rewrites with junk: its tile follows at once, as the
// librarian's list does, instead of keeping the old count and size until it is opened.
TEST(SearchWindow, AFoundTileFollowsAFileRewrittenFromOutside) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const fs::path folder = sandbox.dir / "found";
    fs::create_directories(folder);
    browsetest::WriteCursorFile(folder / "three.cur", 3);
    browsetest::WriteCursorFile(folder / "two.cur", 2);
    CSearchView* view = browsetest::OpenFoundItems(sandbox, {(folder / "three.cur").string(), (folder / "two.cur").string()});
    ASSERT_NE(view, nullptr);
    const CExplorerListModel* model = view->List()->Model();
    // The element is looked up again at each call and may be null. Its pointer is not kept, since
    // the list may replace its elements when a file changes.
    const auto element = [&](const char* name) {
        const int row = view->List()->FindRowByName(name);
        return row < 0 ? nullptr : model->Element(row);
    };
    const auto tile = [&](const char* name) {
        const CExplorerElement* e = element(name);
        // The substitute text can match no real tile, and it tells in a failure message that the
        // row itself was lacking.
        return e ? GetTileStatusText(*e, e->m_strName) : std::string("(no row)");
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Both tiles must show their first counts, 3 and 2, before the files are touched.
            // Otherwise the change could be taken in by the first reading and prove nothing.
            view->IdleStep();
            return tile("three.cur") == FormatFormatCount(3) && tile("two.cur") == FormatFormatCount(2);
        },
        orvtest::kEventWaitMs))
        << tile("three.cur") << ", " << tile("two.cur");

    const std::vector<uint8_t> junk(5000, 0x5A);
    orvtest::WriteAll(folder / "three.cur", junk);  // rewritten in place
    fs::path replacement = folder / "two.new";
    // The new content has four images and is complete before it takes the old name, so the list
    // meets a different file under a known name instead of a file being written.
    browsetest::WriteCursorFile(replacement, 4);
    fs::rename(replacement, folder / "two.cur");  // replaced under its name
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            view->IdleStep();
            // The size must be that of the junk, 5000, and the text must be neither the old count
            // nor empty. The exact wording is left open. two.cur must go from 2 to 4 in the same
            // wait.
            const CExplorerElement* three = element("three.cur");
            return three && three->m_dwSize == junk.size() && tile("three.cur") != FormatFormatCount(3) &&
                   !tile("three.cur").empty() && tile("two.cur") == FormatFormatCount(4);
        },
        orvtest::kEventWaitMs))
        << tile("three.cur") << ", " << tile("two.cur");
    // The rows are the same two as before: the rewritten file is not dropped, and the short-lived
    // two.new has not joined them.
    EXPECT_EQ(ListNames(*view), (std::vector<std::string>{"three.cur", "two.cur"}));
}
