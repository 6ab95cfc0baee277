// A folder holding fifos named like a picture and a cursor: the File Browser shows them, their
// thumbnails fail, a double-click says the file cannot be opened, and closing the window and the
// program does not wait on them.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QApplication>
#include <QTest>

#include <filesystem>

#include "AppTestSupport.h"
#include "ExplorerViewFixtures.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "browse/ExplorerElement.h"
#include "settings/AppSettings.h"
#include "ui/AppDialogs.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

namespace fs = std::filesystem;

TEST(FilesThatAreNotFiles, FifosInAFolderAreRefusedAndNeverWaitedOn) {
    apptest::AppSandbox box;
    CAppSettings savedSettings = g_settings;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    const fs::path folder = box.dir / "t1";
    fs::create_directories(folder);
    ASSERT_EQ(::mkfifo((folder / "p.png").c_str(), 0644), 0);
    ASSERT_EQ(::mkfifo((folder / "q.cur").c_str(), 0644), 0);
    box.File("t1/real.cur", QByteArray("not a cursor"));

    g_settings.ActualDir.clear();
    g_settings.ActualPath = apptest::Q(folder);
    ASSERT_TRUE(box.Frame().RouteCommand(32908));
    QCoreApplication::processEvents();
    CExplorerView* view = nullptr;
    for (CDocument* doc : box.DocsAt(kTplExplorer)) view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
    ASSERT_NE(view, nullptr);
    CExplorerListModel& model = *view->List()->Model();
    // Every row's thumbnail is tried, and fails.
    ASSERT_TRUE(browsetest::RunSteps(*view, [&] {
        if (model.rowCount() != 4) return false;
        for (int row = 1; row < model.rowCount(); ++row)
            if (!model.Element(row)->m_bLoaded) return false;
        return true;
    }));
    for (int row = 1; row < model.rowCount(); ++row) EXPECT_TRUE(model.Element(row)->m_bLoadError) << row;

    // A double-click on the picture that is a fifo says the file could not be read, naming it and
    // why; nothing opens.
    int pipeRow = -1;
    for (int row = 1; row < model.rowCount(); ++row)
        if (model.Element(row)->m_strName == "p.png") pipeRow = row;
    ASSERT_GT(pipeRow, 0);
    const int documentsBefore = box.OpenCount();
    QStringList loadErrors, messages;
    SetModalDialogHook([&](CVtDialog& dialog) {
        if (auto* error = dynamic_cast<CLoadErrorDialog*>(&dialog)) loadErrors << error->m_strPath;
        dialog.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        messages << text;
        return kIdOk;
    });
    browsetest::DoubleClickRow(*view->List(), pipeRow);
    SetModalDialogHook({});
    SetMessageBoxHook({});
    EXPECT_EQ(box.OpenCount(), documentsBefore);
    EXPECT_TRUE(loadErrors.isEmpty());
    ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
    EXPECT_TRUE(messages[0].contains("Unable to read the file")) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(apptest::Q(folder / "p.png"))) << messages[0].toStdString();

    // Ctrl+F4 closes the File Browser, then the main window closes: neither waits on the fifos.
    QApplication::setActiveWindow(&box.Frame());
    QAbstractItemView* items = view->List()->CurrentView();
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, items->visualRect(model.index(pipeRow, 0)).center());
    QTest::keyClick(items, Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::processEvents();
    apptest::FlushDeletes();
    EXPECT_TRUE(box.DocsAt(kTplExplorer).empty());
    box.Frame().close();
    box.Stop();
    g_settings = savedSettings;
}

}  // namespace
