#pragma once
// A fixture folder and File Browser windows shown on it, run by heartbeat steps.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <filesystem>
#include <functional>

#include "common/EventWait.h"
#include "settings/AppSettings.h"
#include "browse/BrowseFixtures.h"
#include "browse/ui/ExplorerView.h"
#include "formats/ImageLoading.h"
#include "platform/QtConvert.h"

namespace browsetest {

namespace fs = std::filesystem;

// Runs heartbeat steps (50 ms apart, as the main frame does) until the condition holds.
inline bool RunSteps(CExplorerView& view, const std::function<bool()>& done, int maxMs = orvtest::kEventWaitMs) {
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

// A double click on a row of a thumbnail list: the row alone selected, then the view's own
// activation signal, which its double click sends.
inline void DoubleClickRow(CExplorerListCtrl& list, int row) {
    list.SelectionModel()->clearSelection();
    list.SelectRow(row, true);
    QAbstractItemView* view = list.CurrentView();
    emit view->activated(view->model()->index(row, 0));
    QApplication::processEvents();
}

inline std::vector<std::string> RowNames(const CExplorerView& view) {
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

    // "arrow.cur" as the librarian's trash keeps it: a ".del" copy in `trash` with its record
    // (former name "Arrow.cur").
    bool DeleteArrowInto(const fs::path& trash) {
        fs::copy_file(files / "arrow.cur", trash / "file00000001.del");
        CExplorerElement record;
        record.m_strPath = (trash / "file00000001.del").string();
        record.m_strFromFolder = files.path().string();
        record.m_strFormerName = "Arrow.cur";
        return record.WriteInfoFile();
    }

    const CExplorerElement* Find(const CExplorerView& view, const std::string& name) {
        const int row = view.List()->FindRowByName(name);
        return row < 0 ? nullptr : view.List()->Model()->Element(row);
    }
};

// A view shown on the fixture folder with its list filled.
struct OpenView {
    CExplorerView view;
    explicit OpenView(const std::string& folder, const QRect& geometry = QRect(0, 0, 900, 600)) {
        view.setGeometry(geometry);
        view.show();
        QApplication::setActiveWindow(&view);
        view.OnInitialUpdate();
        EXPECT_TRUE(RunSteps(view, [&] {
            return view.ShownFolder().toStdString() == folder && view.List()->Model()->rowCount() > 0 &&
                   view.List()->m_bThumbnailsDone;
        }));
    }
    void Select(const std::string& name) {
        view.List()->SelectRow(view.List()->FindRowByName(name), true);
        view.List()->CurrentView()->setFocus();
        view.OnListFocused();
    }
};


}  // namespace browsetest
