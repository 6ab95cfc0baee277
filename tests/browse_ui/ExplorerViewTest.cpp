#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <filesystem>
#include <functional>

#include "app/AppSettings.h"
#include "browse/BrowseFixtures.h"
#include "browse/ui/ExplorerView.h"
#include "formats/ImageLoading.h"
#include "platform/QtConvert.h"

namespace fs = std::filesystem;
using namespace browsetest;

namespace {

// Runs heartbeat steps (50 ms apart, as the main frame does) until the condition holds.
bool RunSteps(CExplorerView& view, const std::function<bool()>& done, int maxMs = 8000) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < maxMs) {
        view.IdleStep();
        QApplication::processEvents();
        if (done()) return true;
        QTest::qWait(50);
    }
    return false;
}

std::vector<std::string> RowNames(const CExplorerView& view) {
    std::vector<std::string> names;
    const CExplorerListModel* model = view.List()->Model();
    for (int row = 0; row < model->rowCount(); ++row) names.push_back(model->Element(row)->m_strName);
    return names;
}

struct ExplorerFixture : ::testing::Test {
    CacheScope cache;
    orvtest::TempDir files;
    CAppSettings savedSettings = g_settings;

    void SetUp() override {
        RegisterImageFormatReaders();
        fs::create_directory(files / "Sub");
        WriteCursorFile(files / "arrow.cur", 3);
        orvtest::WriteAll(files / "wide.png", cursortest::EncodePng(190, 77, cursortest::PatternRgba(190, 77)));
        orvtest::WriteText(files / "broken.jpg", "not a picture");
        orvtest::WriteText(files / "readme.txt", "skipped");
        for (const char* name : {"arrow.cur", "wide.png", "broken.jpg"}) AgeFile(files / name, 100);
        g_settings.ActualDir.clear();
        g_settings.ActualPath = orv::ToQString(files.path().string());
        g_settings.ExplorerSortBy = 0;
        g_settings.ExplorerSortOrder = 0;
        g_settings.ExplorerThumbnailSize = 0;
    }
    void TearDown() override { g_settings = savedSettings; }

    const CExplorerElement* Find(const CExplorerView& view, const std::string& name) {
        const int row = view.List()->FindRowByName(name);
        return row < 0 ? nullptr : view.List()->Model()->Element(row);
    }
};

}  // namespace

TEST_F(ExplorerFixture, OpensOnTheLastFolderAndBuildsTheTilesInTheBackground) {
    CExplorerView view;
    view.resize(900, 600);
    view.show();
    view.OnInitialUpdate();
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() > 0; }));
    EXPECT_EQ(view.ShownFolder().toStdString(), files.path().string());
    EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Parent Folder", "Sub", "arrow.cur", "broken.jpg", "wide.png"}));

    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->m_bThumbnailsDone != 0; }));
    const CExplorerElement* cur = Find(view, "arrow.cur");
    ASSERT_TRUE(cur && cur->m_bLoaded && cur->m_pIconGroup);
    EXPECT_EQ(GetTileStatusText(*cur, "arrow.cur"), "3 Formats");
    const CExplorerElement* png = Find(view, "wide.png");
    ASSERT_TRUE(png && png->m_pThumbnail);
    EXPECT_EQ(GetTileStatusText(*png, "wide.png"), "190x77x32");
    const CExplorerElement* jpg = Find(view, "broken.jpg");
    EXPECT_TRUE(jpg && jpg->m_bLoadError);

    // The tile of each file is painted by the list (77 x 88).
    const QImage tile = view.List()->Model()->data(view.List()->Model()->index(view.List()->FindRowByName("wide.png"), 0),
                                                   CExplorerListModel::TileRole).value<QImage>();
    EXPECT_EQ(tile.size(), QSize(77, 88));
    EXPECT_NE(tile.pixel(6 + 31, 16 + 26), tile.pixel(2, 40));

    // Sorting by size descending keeps the parent and the folder first.
    view.List()->SetSortOrder(2, 1, true);
    EXPECT_EQ(RowNames(view), (std::vector<std::string>{"Parent Folder", "Sub", "wide.png", "arrow.cur", "broken.jpg"}));
}

TEST_F(ExplorerFixture, OutsideChangesAreAppliedOnceAndFoldersAreOpened) {
    CExplorerView view;
    view.resize(900, 600);
    view.show();
    view.OnInitialUpdate();
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == 5; }));

    WriteCursorFile(files / "new.cur", 1);
    fs::remove(files / "broken.jpg");
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->FindRowByName("new.cur") >= 0; }, 4000));
    RunSteps(view, [] { return false; }, 1200);  // later checks must not add it again
    const std::vector<std::string> names = RowNames(view);
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(std::count(names.begin(), names.end(), std::string("new.cur")), 1);
    EXPECT_EQ(view.List()->FindRowByName("broken.jpg"), -1);

    // Opening the sub-folder, then Back and Forward through the history.
    view.OnListItemOpened(*Find(view, "Sub"));
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == 1; }));
    EXPECT_EQ(view.HistoryPos(), 1);
    view.OnGoBack();
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == files.path().string(); }));
    ASSERT_TRUE(RunSteps(view, [&] { return view.List()->Model()->rowCount() == 5; }));
    EXPECT_EQ(view.HistoryPos(), 0);
    EXPECT_EQ(view.History().size(), 2);
    view.OnGoForward();
    ASSERT_TRUE(RunSteps(view, [&] { return view.ShownFolder().toStdString() == (files / "Sub").string(); }));
}
