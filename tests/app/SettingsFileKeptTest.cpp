// The settings files as the user's changes and the exit write them keep what they are: a second
// name (a hard link) sees the new settings, the mode and the access list stay, and a new file
// gets the mode the umask allows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QProcess>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <tuple>

#include "AppTestSupport.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"

namespace {

constexpr int kCmdRecentlyUsedBar = 33257, kCmdExit = 57665;

struct stat StatOf(const QString& file) {
    struct stat st {};
    EXPECT_EQ(::stat(orv::QStringToPath(file).c_str(), &st), 0) << file.toStdString();
    return st;
}

// The access list as getfacl shows it, without the line that names the file.
std::string AccessListOf(const QString& file) {
    QProcess getfacl;
    getfacl.start(QStringLiteral("getfacl"), {QStringLiteral("-p"), file});
    getfacl.waitForFinished(-1);
    QStringList lines = QString::fromUtf8(getfacl.readAllStandardOutput()).split(u'\n');
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("# file:")); });
    return lines.join(u'\n').toStdString();
}

// View > Recently Used Bar turned off, then File > Exit: the program has ended when it returns.
void ChangeASettingAndExit(apptest::AppSandbox& box) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_EQ(g_settings.ShowCoolBarRecents, 1);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdRecentlyUsedBar));
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdExit));
    QApplication::processEvents();
    box.Stop();
}

}  // namespace

TEST(SettingsFileKept, AChangedSettingKeepsTheFilesNamesModeAndAccessList) {
    struct Standing {
        const char* what;
        std::function<void(const QString& file)> make;
    };
    const Standing standings[] = {
        {"a second name",
         [](const QString& file) {
             std::filesystem::create_hard_link(orv::QStringToPath(file), orv::QStringToPath(file + ".link"));
         }},
        {"an access list (group r--, mask rw-)",
         [](const QString& file) {
             ::chmod(orv::QStringToPath(file).c_str(), 0640);
             EXPECT_EQ(QProcess::execute(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:nobody:rw"), file}), 0);
         }},
        {"mode 0640", [](const QString& file) { ::chmod(orv::QStringToPath(file).c_str(), 0640); }},
    };
    for (const Standing& standing : standings) {
        SCOPED_TRACE(standing.what);
        apptest::AppSandbox box;
        // Both files as an earlier start left them (the maker-wide one lacks the folders the
        // exit writes into it).
        for (const QString& file : {box.AppIni(), box.MakerIni()}) {
            ASSERT_TRUE(CProfileStore(file).WriteProfileString("earlier", "Start", "1"));
            standing.make(file);
        }
        const struct stat appBefore = StatOf(box.AppIni()), makerBefore = StatOf(box.MakerIni());
        const std::string appList = AccessListOf(box.AppIni()), makerList = AccessListOf(box.MakerIni());

        ChangeASettingAndExit(box);

        for (const auto& [file, before, list] :
             {std::tuple(box.AppIni(), appBefore, appList), std::tuple(box.MakerIni(), makerBefore, makerList)}) {
            SCOPED_TRACE(file.toStdString());
            const struct stat after = StatOf(file);
            // A file with one name may be replaced by a new one that carries what it had.
            if (before.st_nlink > 1) EXPECT_EQ(after.st_ino, before.st_ino) << "the same file under both names";
            EXPECT_EQ(after.st_nlink, before.st_nlink);
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(AccessListOf(file), list);
            const QString read = QFileInfo::exists(file + ".link") ? file + ".link" : file;
            EXPECT_EQ(CProfileStore(read).GetProfileString("earlier", "Start"), "1");
        }
        const QString appRead = QFileInfo::exists(box.AppIni() + ".link") ? box.AppIni() + ".link" : box.AppIni();
        EXPECT_EQ(CProfileStore(appRead).GetProfileInt("prefs", "ShowCoolBarRecents", -1), 0);
        const QString makerRead = QFileInfo::exists(box.MakerIni() + ".link") ? box.MakerIni() + ".link" : box.MakerIni();
        EXPECT_TRUE(CProfileStore(makerRead).HasEntry("folders", "LibrarianLocation"));
    }
}

// A first start under umask 077: both settings files are the user's alone.
TEST(SettingsFileKept, NewSettingsFilesGetTheModeTheUmaskAllows) {
    apptest::AppSandbox box;
    const mode_t before = ::umask(077);
    ChangeASettingAndExit(box);
    ::umask(before);
    EXPECT_EQ(StatOf(box.AppIni()).st_mode & 07777, 0600u);
    EXPECT_EQ(StatOf(box.MakerIni()).st_mode & 07777, 0600u);
}
