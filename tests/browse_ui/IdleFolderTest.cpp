// A File Browser left alone on a folder reads nothing of it again until something in it changes;
// then the change shows, a file written over in place too. The status bar keeps each window's
// own counts, and follows the rows as they change.

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "FolderReports.h"
#include "FoundItemsFixtures.h"
#include "app/MainFrame.h"

using namespace browsetest;

TEST_F(ExplorerFixture, AnIdleFolderIsNotReadAgainUntilAFileInItChanges) {
    // One level below the test's folder: other test programs that show the temporary folder in
    // their trees open each folder in it, which the system reports as this folder's openings.
    const fs::path quiet = files / "Quiet";
    fs::create_directory(quiet);
    for (const char* name : {"arrow.cur", "wide.png"}) {
        fs::copy_file(files / name, quiet / name);
        AgeFile(quiet / name, 100);
    }
    g_settings.ActualPath = orv::ToQString(quiet.string());
    OpenView open(quiet.string());
    CExplorerView& view = open.view;
    FolderReports reports(quiet);
    ASSERT_TRUE(reports.Watching());

    // Many heartbeat steps with nothing happening: nothing lists the folder.
    for (int step = 0; step < 400 && reports.Read().empty(); ++step) {
        view.IdleStep();
        QApplication::processEvents();
    }
    EXPECT_EQ(reports.Joined(), "");

    // Another program writes over a cursor in place: the tile shows what the file holds now.
    const CExplorerElement* before = Find(view, "arrow.cur");
    ASSERT_TRUE(before && before->m_pIconGroup);
    ASSERT_EQ(before->m_pIconGroup->GetImageCount(), 3);
    WriteCursorFile(quiet / "arrow.cur", 1);
    ASSERT_TRUE(RunSteps(view, [&] {
        const CExplorerElement* e = Find(view, "arrow.cur");
        return e && e->m_bLoaded && e->m_pIconGroup && e->m_pIconGroup->GetImageCount() == 1;
    }));
    const std::vector<std::string>& seen = reports.Read();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), "wrote arrow.cur") << "the folder was listed before anything changed: " << reports.Joined();
}

// Two File Browsers on folders of 3 and 1 files, switched with Ctrl+F6: the status bar counts the
// active one's rows and selection, also after a file came into its folder from outside.
TEST(IdleFolderStatus, TheStatusBarCountsTheActiveBrowsersRowsAsTheyChange) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    g_settings.ExplorerAutoPreview = 0;
    const fs::path three = box.dir / "Three", one = box.dir / "One";
    fs::create_directories(three);
    fs::create_directories(one);
    for (const char* name : {"a.png", "b.png", "c.png"})
        orvtest::WriteAll(three / name, cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    orvtest::WriteAll(one / "d.png", cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    CExplorerView* first = OpenBrowserWithAllSelected(box, three, 3);
    ASSERT_NE(first, nullptr);
    CExplorerView* second = OpenBrowserWithAllSelected(box, one, 1);
    ASSERT_NE(second, nullptr);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    QMdiArea* area = box.Frame().findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    const auto shows = [&](const QString& total, const QString& selection) {
        return QTest::qWaitFor([&] {
            box.Frame().RunUpdateOnce();
            return box.Frame().StatusPaneText(2).startsWith(total) && box.Frame().StatusPaneText(3).startsWith(selection);
        }, orvtest::kEventWaitMs);
    };
    ASSERT_TRUE(area->activeSubWindow() && area->activeSubWindow()->isAncestorOf(second));
    EXPECT_TRUE(shows("Total: 1 Items", "Selection: 1 Items")) << box.Frame().StatusPaneText(2).toStdString();

    // Ctrl+F6 to the other window: its own counts.
    second->List()->CurrentView()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() && area->activeSubWindow()->isAncestorOf(first); },
                                orvtest::kEventWaitMs));
    EXPECT_TRUE(shows("Total: 3 Items", "Selection: 3 Items")) << box.Frame().StatusPaneText(2).toStdString();

    // A file from outside, then one file clicked.
    orvtest::WriteAll(three / "e.png", cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    EXPECT_TRUE(shows("Total: 4 Items", "Selection: 3 Items")) << box.Frame().StatusPaneText(2).toStdString();
    CExplorerListCtrl& list = *first->List();
    QAbstractItemView* items = list.CurrentView();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualRect(list.Model()->index(list.FindRowByName("e.png"), 0)).center());
    EXPECT_TRUE(shows("Total: 4 Items", "Selection: 1 Items")) << box.Frame().StatusPaneText(3).toStdString();
}

// Found Items on three files: the status bar follows the selection (Ctrl+A, a click), a file
// another program writes over with more bytes, and a row that leaves with Delete.
TEST(IdleFolderStatus, FoundItemsCountsFollowTheSelectionAChangedFileAndARemoval) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    g_settings.ExplorerAutoPreview = 0;
    TestTrash trash(box.dir / "data-home");
    const fs::path found = box.dir / "found";
    fs::create_directories(found);
    std::vector<std::string> paths;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        orvtest::WriteText(found / name, std::string(1024, 'x'));
        paths.push_back((found / name).string());
    }
    CSearchView* view = OpenFoundItems(box, paths);
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
    const auto shows = [&](const QString& total, const QString& selection) {
        return QTest::qWaitFor([&] {
            view->IdleStep();
            box.Frame().RunUpdateOnce();
            return box.Frame().StatusPaneText(2) == total && box.Frame().StatusPaneText(3) == selection;
        }, orvtest::kEventWaitMs);
    };
    const auto panes = [&] { return (box.Frame().StatusPaneText(2) + " | " + box.Frame().StatusPaneText(3)).toStdString(); };
    EXPECT_TRUE(shows("Total: 3 Items (3 Kb)", "Selection: 1 Items (1 Kb)")) << panes();

    list.CurrentView()->setFocus();
    QTest::keyClick(list.CurrentView(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(shows("Total: 3 Items (3 Kb)", "Selection: 3 Items (3 Kb)")) << panes();

    orvtest::WriteText(found / "b.png", std::string(3072, 'y'));
    EXPECT_TRUE(shows("Total: 3 Items (5 Kb)", "Selection: 3 Items (5 Kb)")) << panes();

    QAbstractItemView* items = list.CurrentView();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {},
                      items->visualRect(list.Model()->index(list.FindRowByName("c.png"), 0)).center());
    EXPECT_TRUE(shows("Total: 3 Items (5 Kb)", "Selection: 1 Items (1 Kb)")) << panes();
    {
        ModalAnswers answers;
        QTest::keyClick(list.CurrentView(), Qt::Key_Delete);
        ASSERT_FALSE(fs::exists(found / "c.png")) << answers.texts.join(" | ").toStdString();
    }
    EXPECT_TRUE(shows("Total: 2 Items (4 Kb)", "Selection: 0 Items (0 b)")) << panes();
}
