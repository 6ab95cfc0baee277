// The program ended by SIGTERM while the File Browser deletes, before the progress window shows:
// the delete stops before its next file, every file is where it was or in the trash, and the
// program ends on its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "common/EventWait.h"
#include "desktop/session/SessionEnd.h"
#include "settings/AppSettings.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

namespace fs = std::filesystem;

constexpr int kPictures = 200;

size_t FilesIn(const fs::path& folder) {
    size_t count = 0;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder)) count += entry.is_regular_file();
    return count;
}

}  // namespace

// The first file's name is too long for the trash: its question holds the delete at that file,
// and the signal comes while it is asked. Yes deletes that one for good; no other file goes.
TEST(SignalDuringDelete, StopsBeforeTheNextFileAndTheProgramEnds) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "the program does not catch SIGTERM";
    browsetest::TestTrash trash(box.dir / "data-home");
    const CAppSettings savedSettings = g_settings;
    const fs::path folder = box.dir / "pictures";
    fs::create_directories(folder);
    const std::string first = "0" + std::string(245, 'M') + ".png";
    orvtest::WriteText(folder / first, "x");
    for (int i = 0; i < kPictures; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pic%04d.png", i);
        orvtest::WriteText(folder / name, "x");
    }

    // File > File Browser on the folder, every file listed after the Parent Folder item.
    g_settings.ActualDir.clear();
    g_settings.ActualPath = apptest::Q(folder);
    g_settings.ExplorerAutoPreview = 0;
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32908));
    QCoreApplication::processEvents();
    CExplorerView* view = nullptr;
    for (CDocument* doc : box.DocsAt(kTplExplorer)) view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    CExplorerListCtrl& list = *view->List();
    ASSERT_TRUE(browsetest::RunSteps(*view, [&] { return list.Model()->rowCount() == kPictures + 2; }));
    ASSERT_EQ(list.Model()->Element(1)->m_strName, first);

    QAbstractItemView* items = list.CurrentView();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(list.Model()->index(1, 0)).center());
    QTest::keyClick(items, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(list.SelectedRowList().size(), static_cast<size_t>(kPictures + 1));

    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        if (text.contains(QStringLiteral("too long for the Trash"))) {
            ::raise(SIGTERM);
            EXPECT_TRUE(QTest::qWaitFor([] { return IsEndingUnattended(); }, orvtest::kEventWaitMs));
        }
        return IDYES;
    });
    QTest::keyClick(items, Qt::Key_Delete);

    ASSERT_EQ(asked.size(), 2) << asked.join(" | ").toStdString();
    EXPECT_EQ(asked[0], QStringLiteral("Move the %1 selected items to the Trash?").arg(kPictures + 1));
    EXPECT_FALSE(fs::exists(folder / first)) << "deleted for good on Yes";
    EXPECT_EQ(FilesIn(box.dir / "data-home" / "Trash" / "files"), 0u) << "the delete went on after the signal";
    EXPECT_EQ(FilesIn(folder), static_cast<size_t>(kPictures));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box.Frame().isVisible(); }, orvtest::kEventWaitMs)) << "the program ends";
    g_settings = savedSettings;
}
