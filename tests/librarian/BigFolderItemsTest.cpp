// The librarian's item list over a folder of 20,000 files: Ctrl+A selects them all, the list
// takes the next key at once and the status bar counts the selection.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "common/EventWait.h"
#include "librarian/LibrarianTestSupport.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"

namespace {

constexpr int kFiles = 20000;

bool WaitForSelected(const CExplorerListCtrl& list, size_t rows) {
    QElapsedTimer clock;
    clock.start();
    while (list.SelectedRowList().size() != rows && clock.elapsed() < orvtest::kEventWaitMs) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
    return list.SelectedRowList().size() == rows;
}

struct LibrarianBigFolder : ::testing::Test {
    CAppSettings saved = g_settings;
    libuitest::LibrarySandbox box;
    void TearDown() override {
        box.Stop();
        RegisterLibrarianBar({});
        g_settings = saved;
    }
};

}  // namespace

TEST_F(LibrarianBigFolder, CtrlASelectsEveryFileAndTheNextKeyActs) {
    g_settings.LibrarianAutoPreview = 0;  // no thumbnails of 20,000 empty files
    CLibraryBar* bar = libtest::StartWithLibrarianAlone(box, QRect(0, 0, 600, 580));
    ASSERT_TRUE(bar);
    const QString folder = g_strLibrarianRoot + "Big";
    ASSERT_TRUE(QDir().mkpath(folder + "/Sub"));
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/item%05d.%s", i, i % 2 ? "cur" : "png");
        std::ofstream{(folder + name).toStdString()};
    }
    libtest::ShowPathInFrame(box, *bar, folder);
    CExplorerListCtrl& list = *bar->FileList();
    ASSERT_GE(list.Model()->rowCount(), kFiles);

    // A click on a file, Ctrl+A: every file and neither the folder nor the parent entry.
    QAbstractItemView* items = list.CurrentView();
    const int first = list.FindRowByName("item00000.png");
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(list.Model()->index(first, 0)).center());
    ASSERT_EQ(list.SelectedRowList(), std::vector<int>{first});
    QTest::keyClick(items, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(WaitForSelected(list, kFiles));
    EXPECT_EQ(list.SelectionModel()->selection().size(), 1) << "neighbouring rows as one range";
    EXPECT_FALSE(list.IsRowSelected(list.FindRowByName("Sub")));
    box.Frame().RunUpdateOnce();
    EXPECT_TRUE(box.Frame().StatusPaneText(3).startsWith(QStringLiteral("Selection: 20000 Items")))
        << box.Frame().StatusPaneText(3).toStdString();

    // Home takes the focus to the first item alone; Shift+End then selects to the last one.
    QTest::keyClick(items, Qt::Key_Home);
    ASSERT_TRUE(WaitForSelected(list, 1));
    QTest::keyClick(items, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_TRUE(WaitForSelected(list, static_cast<size_t>(list.Model()->rowCount())));
    box.Frame().RunUpdateOnce();
    EXPECT_TRUE(box.Frame().StatusPaneText(3).startsWith(
        QStringLiteral("Selection: %1 Items").arg(list.Model()->rowCount())))
        << box.Frame().StatusPaneText(3).toStdString();
}
