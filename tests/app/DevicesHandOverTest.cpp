// What comes from and goes to the host plug-ins: a transfer file of 3 or more bytes a pixel opens
// as its picture (the bytes after the fourth unused), and a plug-in that cannot go into a
// protected folder says that the administrator tool could not do it, not that the path is wrong.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/mount.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "AppTestSupport.h"
#include "common/EventWait.h"
#include "common/LatePipeWriter.h"
#include "common/SmallDisk.h"
#include "common/TestSupport.h"
#include "devices/OvpsFile.h"
#include "devices/PluginInstall.h"
#include "image/ColorCodes.h"
#include "imagedoc/DibDoc.h"
#include "platform/QtConvert.h"
#include "settings/AppTexts.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

// A transfer file written and renamed as the plug-ins do, 20 x 10 pixels of 3, 4, 5 and 8 bytes
// (R = 10 x column, G = 20 x row, B = 7, then A = 200, then bytes that mean nothing): each becomes
// an image window with those colours, opaque with 3 bytes, nothing is said and the file is gone.
// One cut short in its seventh row keeps its first six rows; the rows it lacks are transparent.
TEST(DevicesTransferFile, PixelsOfThreeOrMoreBytesOpenAsTheirPicture) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.prompts.transferAction = 1;  // a new image window
    const std::string folder = GetOvpsTransferFolder();
    ASSERT_FALSE(folder.empty());
    struct Case {
        uint32_t bpp;
        int rowsWhole;  // rows the file holds whole; it ends in the middle of the next
    };
    for (const auto [bpp, rowsWhole] : {Case{3, 10}, Case{4, 10}, Case{5, 10}, Case{8, 10}, Case{4, 6}}) {
        SCOPED_TRACE(testing::Message() << bpp << " bytes, " << rowsWhole << " rows");
        box.prompts.messages.clear();
        const size_t before = box.DocsAt(kTplImage).size();
        std::vector<uint8_t> pixels;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 20; ++x) {
                const uint8_t rgba[] = {static_cast<uint8_t>(10 * x), static_cast<uint8_t>(20 * y), 7, 200};
                for (uint32_t k = 0; k < bpp; ++k) pixels.push_back(k < 4 ? rgba[k] : 0xEE);
            }
        ASSERT_EQ(pixels.size(), 200u * bpp);
        ASSERT_TRUE(WriteOvpsFile(folder + "ovps00001.ov", 20, 10, bpp, pixels.data()));
        if (rowsWhole < 10) fs::resize_file(folder + "ovps00001.ov", kOvpsHeaderBytes + (rowsWhole * 20 + 7) * bpp);
        ASSERT_EQ(std::rename((folder + "ovps00001.ov").c_str(), (folder + kOvpsTransferName).c_str()), 0);
        // The heartbeat looks for the file every few of its ticks.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                box.Frame().OnTimer();
                return box.DocsAt(kTplImage).size() > before || !box.prompts.messages.isEmpty();
            },
            orvtest::kEventWaitMs));
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        EXPECT_FALSE(fs::exists(folder + kOvpsTransferName));
        ASSERT_EQ(box.DocsAt(kTplImage).size(), before + 1);
        auto* doc = dynamic_cast<CDibDoc*>(box.DocsAt(kTplImage).back());
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->m_dib.GetWidth(), 20);
        EXPECT_EQ(doc->m_dib.GetHeight(), 10);
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{19, 0}, std::pair{3, 5}, std::pair{3, 6}, std::pair{3, 9}}) {
            int alpha = -1;
            const bool held = y < rowsWhole;
            EXPECT_EQ(doc->m_dib.GetPixel(x, y, &alpha), held ? orv::MakeColorRef(uint8_t(10 * x), uint8_t(20 * y), 7) : 0u)
                << x << "," << y;
            EXPECT_EQ(alpha, !held ? 0 : bpp >= 4 ? 200 : 255) << x << "," << y;
        }
    }
}


// A pipe bearing the transfer file's name: the heartbeat never waits on it; it is said and gone.
TEST(DevicesTransferFile, APipeInItsPlaceIsNeverWaitedOn) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    const std::string folder = GetOvpsTransferFolder();
    ASSERT_FALSE(folder.empty());
    const std::string pipe = folder + kOvpsTransferName;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    orvtest::LatePipeWriter writer(pipe);
    box.prompts.messages.clear();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            box.Frame().OnTimer();
            return !box.prompts.messages.isEmpty();
        },
        orvtest::kEventWaitMs));
    writer.Stop();
    EXPECT_FALSE(writer.Waited()) << "the pipe was opened to be read";
    EXPECT_TRUE(box.DocsAt(kTplImage).empty());
    EXPECT_FALSE(fs::exists(fs::symlink_status(pipe)));
}

// File > Install Illustrator Plug-in into a folder on a disk nobody may write to: the administrator
// tool (pkexec) is missing, fails, or its password is not given. Each time the user is told that
// the folder is protected and what became of the administrator tool; nothing says the path is
// wrong, and no plug-in is there.
TEST(DevicesPluginInstall, AProtectedFolderSaysWhatTheAdministratorToolDid) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    // A small disk of its own that nobody may write to, the administrator included (read-only).
    const fs::path disk = box.dir / "protected";
    testdisk::SmallDisk readOnly(disk, 64);
    if (!readOnly.mounted || ::mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "no read-only disk of its own can be mounted here";
    const QString plugins = apptest::Q(disk / "Adobe Illustrator" / "Plug-ins");
    // Stand-ins for the administrator tool in a folder of their own on the search path.
    const fs::path tools = box.dir / "tools";
    fs::create_directories(tools);
    const QByteArray path = qgetenv("PATH");
    struct Case {
        const char* what;
        const char* tool;  // the stand-in's script; null: none on the path
        uint32_t told;
    };
    const Case cases[] = {
        {"no administrator tool", nullptr, 63710},
        {"the tool fails (no agent to ask the password)", "#!/bin/sh\necho 'No authentication agent found.' >&2\nexit 127\n", 63710},
        {"the password is not given", "#!/bin/sh\nexit 126\n", 63711},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(tools / "pkexec");
        if (c.tool) {
            std::ofstream(tools / "pkexec") << c.tool;
            fs::permissions(tools / "pkexec", fs::perms::owner_all);
        }
        qputenv("PATH", QFile::encodeName(apptest::Q(tools)));
        box.prompts.messages.clear();
        SetModalDialogHook([&](CVtDialog& dlg) {
            dlg.SetDlgItemText(5447, plugins);
            dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        });
        const bool chosen = apptest::ChooseMenuCommand(box.Frame(), 33367);
        EXPECT_TRUE(QTest::qWaitFor([] { return !IsHostwireRunning(); }, orvtest::kEventWaitMs));
        SetModalDialogHook({});
        qputenv("PATH", path);
        ASSERT_TRUE(chosen);
        ASSERT_FALSE(box.prompts.messages.isEmpty());
        EXPECT_EQ(box.prompts.messages.back(), AppFormat(c.told, {apptest::Q(disk)}))
            << box.prompts.messages.join(" / ").toStdString();
        for (const QString& message : box.prompts.messages)
            EXPECT_FALSE(message.contains(QStringLiteral("check the target pathname"))) << message.toStdString();
        EXPECT_FALSE(QFileInfo::exists(plugins));
    }
}
