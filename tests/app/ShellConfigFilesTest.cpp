// The configuration files a start reads (the program's and the maker-wide settings, the desktop's
// file associations) when something that is no file bears their names, and settings writes that
// fail while the program runs: each is refused or told with its reason, at once and once.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QTest>

#include <functional>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "common/EventWait.h"
#include "common/LatePipeWriter.h"
#include "preferences/PrefsSheet.h"
#include "ui/WinStyles.h"

using apptest::AppSandbox;

namespace {

int CountContaining(const QStringList& texts, const QString& part) {
    return static_cast<int>(std::count_if(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); }));
}

}  // namespace

// A pipe, a link to /dev/zero or a folder in the place of each configuration file the start
// reads: the program comes up without waiting on it (a pipe gets a writer only once the wait is
// over), tells which file was not read and why, and leaves the thing as it was at its end. (Web
// pages' local links are the web browser's own table.)
TEST(ShellConfigFiles, WhatIsNoFileInAConfigurationFilesPlaceIsRefusedWithItsReason) {
    struct Kind {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* words;
    } const kinds[] = {
        {"pipe", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "it is a pipe"},
        {"link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a device"},
        {"folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inside"); },
         "it is a folder"},
    };
    struct File {
        const char* name;
        std::function<std::filesystem::path(AppSandbox&, apptest::XdgSandbox&)> path;
        const char* told;
    } const files[] = {
        {"settings", [](AppSandbox& box, apptest::XdgSandbox&) { return orv::QStringToPath(box.AppIni()); },
         "The settings file %1 was not read: "},
        {"maker-wide settings", [](AppSandbox& box, apptest::XdgSandbox&) { return orv::QStringToPath(box.MakerIni()); },
         "The settings file %1 was not read: "},
        {"desktop's associations", [](AppSandbox&, apptest::XdgSandbox& xdg) { return xdg.config / "mimeapps.list"; },
         "The desktop's file associations in %1 were not read: "},
    };
    for (const File& file : files) {
        for (const Kind& kind : kinds) {
            SCOPED_TRACE(std::string(file.name) + ", " + kind.name);
            apptest::XdgSandbox xdg;
            AppSandbox box;
            const std::filesystem::path path = file.path(box, xdg);
            kind.make(path);
            struct stat before {};
            ASSERT_EQ(::lstat(path.c_str(), &before), 0);
            orvtest::LatePipeWriter writer(path.string());

            ASSERT_TRUE(box.Start());
            const QString told = QString::fromLatin1(file.told).arg(apptest::Q(path)) + QString::fromLatin1(kind.words);
            EXPECT_EQ(CountContaining(box.prompts.messages, told), 1) << box.prompts.messages.join(" / ").toStdString();
            box.Frame().show();
            QApplication::setActiveWindow(&box.Frame());
            ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
            QApplication::processEvents();
            box.Stop();
            writer.Stop();
            EXPECT_FALSE(writer.Waited());
            EXPECT_EQ(CountContaining(box.prompts.messages, apptest::Q(path)), 1) << "told once";

            struct stat after {};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
        }
    }
}

// Preferences > OK with the settings folder made read-only: the write that fails is told as it
// fails, while the program runs on (not only at the exit), and the exit that fails again says
// nothing more.
TEST(ShellConfigFiles, ASettingsWriteThatFailsIsToldWhenItFailsAndOnce) {
    AppSandbox box;
    box.greetUser = true;
    {
        CProfileStore store(box.AppIni());
        store.WriteProfileInt("prefs", "NewProjectAtStartup", 0);
        for (const char* notice : {"ShowSplashScreen", "ShowWarnComponents", "ShowWarnTypes", "ShowWelcome"})
            store.WriteProfileInt("prefs", notice, 0);
    }
    ASSERT_TRUE(box.Start());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    const QString told = QStringLiteral("The settings could not be saved in ") + box.AppIni();
    ASSERT_EQ(CountContaining(box.prompts.messages, told), 0);
    const int before = g_settings.LibrarianItemInformation;
    {
        orvtest::ReadOnlyFolder readOnly(box.dir.path(), {box.dir / "Orvanet.ini"});
        ASSERT_TRUE(readOnly.ok());
        SetPrefsSheetRunner([](CPrefsPropertySheet& sheet) {
            sheet.show();
            sheet.SetActivePage(4);
            apptest::ClickControl(sheet.m_pageLibrarian.GetDlgItem(5440));  // item information
            apptest::ClickControl(sheet.GetDlgItem(IDOK));
            const int result = sheet.result();
            sheet.hide();
            return result;
        });
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33046));  // Edit > Preferences...
        SetPrefsSheetRunner({});
        ASSERT_NE(g_settings.LibrarianItemInformation, before);
        EXPECT_TRUE(QTest::qWaitFor([&] { return CountContaining(box.prompts.messages, told) > 0; }, orvtest::kEventWaitMs))
            << box.prompts.messages.join(" / ").toStdString();
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
        QApplication::processEvents();
        box.Stop();
    }
    EXPECT_EQ(CountContaining(box.prompts.messages, told), 1) << box.prompts.messages.join(" / ").toStdString();
}
