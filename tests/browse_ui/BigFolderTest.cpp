// A File Browser and a results window over 20,000 files: Ctrl+A selects them all, the window
// takes the next key at once and the status bar counts the selection.

#include <gtest/gtest.h>

#include <QApplication>
#include <QProgressDialog>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "browse/ui/SearchView.h"
#include "common/EventWait.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 20000;

// Empty pictures and cursors by turns (the list shows them by their names; nothing is read).
std::vector<std::string> WriteFiles(const fs::path& folder) {
    fs::create_directories(folder);
    std::vector<std::string> paths;
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "item%05d.%s", i, i % 2 ? "cur" : "png");
        paths.push_back((folder / name).string());
        std::ofstream{paths.back()};
    }
    return paths;
}

// Runs the event loop until the list shows this many selected rows.
bool WaitForSelected(const CExplorerListCtrl& list, size_t rows) {
    QElapsedTimer clock;
    clock.start();
    while (list.SelectedRowList().size() != rows && clock.elapsed() < orvtest::kEventWaitMs) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
    return list.SelectedRowList().size() == rows;
}

struct BigFolder : ::testing::Test {
    apptest::AppSandbox box;
    std::vector<std::string> paths;
    CAppSettings savedSettings = g_settings;

    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        paths = WriteFiles(box.dir / "Big");
        g_settings.ExplorerAutoPreview = 0;  // no thumbnails of 20,000 empty files
    }
    // File > File Browser on the big folder, once it lists every file.
    CExplorerView* OpenFileBrowser() {
        g_settings.ActualDir.clear();
        g_settings.ActualPath = apptest::Q(box.dir / "Big");
        if (!box.Frame().RouteCommand(32908)) return nullptr;
        QCoreApplication::processEvents();
        CExplorerView* view = nullptr;
        for (CDocument* doc : box.DocsAt(kTplExplorer)) view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
        if (!view || !browsetest::RunSteps(*view, [&] {
                return view->ShownFolder() == apptest::Q(box.dir / "Big") && view->List()->Model()->rowCount() == kFiles + 1;
            }))
            return nullptr;
        return view;
    }
    void TearDown() override {
        box.Stop();
        g_settings = savedSettings;
    }
};

}  // namespace

TEST_F(BigFolder, CtrlAInTheFileBrowserSelectsEveryFileAndTheNextKeyActs) {
    CExplorerView* view = OpenFileBrowser();
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();

    // A click on a tile, Ctrl+A, then Tab: the tree takes the keys.
    QAbstractItemView* items = list.CurrentView();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(list.Model()->index(1, 0)).center());
    ASSERT_EQ(list.SelectedRowList(), std::vector<int>{1});
    QTest::keyClick(items, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(WaitForSelected(list, kFiles));
    // Neighbouring rows make one range: a range per row makes every later step over the
    // selection grow with the square of the rows.
    EXPECT_EQ(list.SelectionModel()->selection().size(), 1);
    QTest::keyClick(items, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view->Tree());
    EXPECT_FALSE(list.IsRowSelected(0)) << "the Parent Folder item";
    box.Frame().RunUpdateOnce();
    EXPECT_TRUE(box.Frame().StatusPaneText(3).startsWith(QStringLiteral("Selection: 20000 Items"))) << box.Frame().StatusPaneText(3).toStdString();

    // Select... "*.cur" keeps every other row; Shift+End from the first row takes them all again.
    items->setFocus();
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<CVtDialog*>(QApplication::activeModalWidget())) {
            dialog->SetDlgItemText(5154, QStringLiteral("*.cur"));
            dialog->OnCommand(IDOK, BN_CLICKED, nullptr);
        }
    });
    QTest::keyClick(items, Qt::Key_Plus, Qt::KeypadModifier);
    ASSERT_TRUE(WaitForSelected(list, kFiles / 2));
    EXPECT_TRUE(list.IsRowSelected(2));
    EXPECT_FALSE(list.IsRowSelected(1));
    box.Frame().RunUpdateOnce();
    EXPECT_TRUE(box.Frame().StatusPaneText(3).startsWith(QStringLiteral("Selection: 10000 Items"))) << box.Frame().StatusPaneText(3).toStdString();
    list.SelectRow(1, true);
    QTest::keyClick(items, Qt::Key_End, Qt::ShiftModifier);
    ASSERT_TRUE(WaitForSelected(list, kFiles));
    box.Frame().RunUpdateOnce();
    EXPECT_TRUE(box.Frame().StatusPaneText(3).startsWith(QStringLiteral("Selection: 20000 Items"))) << box.Frame().StatusPaneText(3).toStdString();
}

TEST_F(BigFolder, SelectAllInFoundItemsSelectsEveryResultAndTheNextKeyActs) {
    g_astrFoundFiles = paths;
    CDocument* doc = box.app->OpenComputerSearchResults();
    auto* view = doc ? dynamic_cast<CSearchView*>(doc->GetFirstView()) : nullptr;
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();
    QElapsedTimer clock;
    clock.start();
    while (list.Model()->rowCount() < kFiles && clock.elapsed() < orvtest::kEventWaitMs) {
        view->IdleStep();
        QApplication::processEvents();
    }
    ASSERT_EQ(list.Model()->rowCount(), kFiles);

    // A click on a tile, Ctrl+Num + (every file), then Ctrl+Num - (none).
    QAbstractItemView* items = list.CurrentView();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(list.Model()->index(3, 0)).center());
    ASSERT_EQ(list.SelectedRowList(), std::vector<int>{3});
    QTest::keyClick(items, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_TRUE(WaitForSelected(list, kFiles));
    EXPECT_EQ(list.SelectionModel()->selection().size(), 1);
    EXPECT_EQ(view->m_nSelectedFiles, kFiles);
    box.Frame().RunUpdateOnce();
    EXPECT_TRUE(box.Frame().StatusPaneText(3).startsWith(QStringLiteral("Selection: 20000 Items"))) << box.Frame().StatusPaneText(3).toStdString();
    QTest::keyClick(items, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
    ASSERT_TRUE(WaitForSelected(list, 0));
    EXPECT_EQ(view->m_nSelectedFiles, 0);
}

// Delete of 20,000 files: after Yes a progress window names the file in hand, Esc stops after the
// current file, and every file is then in its folder or in the trash.
TEST_F(BigFolder, DeleteOfEveryFileShowsProgressAndEscStopsIt) {
    browsetest::TestTrash trash(box.dir / "data-home");
    CExplorerView* view = OpenFileBrowser();
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();
    QAbstractItemView* items = list.CurrentView();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(list.Model()->index(1, 0)).center());
    QTest::keyClick(items, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(WaitForSelected(list, kFiles));

    // Yes to the question, then Esc once the progress window is up.
    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        return IDYES;
    });
    bool progressSeen = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (progress && progress->isVisible() && !progressSeen) {
            progressSeen = true;
            QTest::keyClick(progress, Qt::Key_Escape);
        }
    });
    answer.start(20);
    QTest::keyClick(items, Qt::Key_Delete);
    answer.stop();
    SetMessageBoxHook({});

    ASSERT_EQ(asked.size(), 1) << asked.join(" | ").toStdString();
    EXPECT_EQ(asked.front(), QStringLiteral("Move the 20000 selected items to the Trash?"));
    EXPECT_TRUE(progressSeen) << "a progress window while the files go";
    size_t inFolder = 0, inTrash = 0;
    for (const auto& entry : fs::directory_iterator(box.dir / "Big")) inFolder += entry.is_regular_file();
    if (fs::exists(box.dir / "data-home" / "Trash" / "files"))
        for (const auto& entry : fs::directory_iterator(box.dir / "data-home" / "Trash" / "files")) inTrash += entry.is_regular_file();
    EXPECT_GT(inFolder, 0u) << "Esc stopped the delete";
    EXPECT_GT(inTrash, 0u);
    EXPECT_EQ(inFolder + inTrash, static_cast<size_t>(kFiles)) << "every file in its folder or in the trash";
}
