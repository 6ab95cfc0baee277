// Another instance holds the settings file (stopped while it wrote it): the user's exit, or OK of
// the preferences, waits for it once, says once that it could not be saved, and goes on at once
// after that; the rest of the exit does not wait again.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <functional>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "common/EventWait.h"
#include "platform/ProfileStore.h"
#include "preferences/PrefsSheet.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdRecentlyUsedBar = 33257, kCmdExit = 57665, kCmdPreferences = 33046;
constexpr int kLibrarianPage = 4, kItemInformation = 5440;

// The other instance's hold on the settings file, as it takes it while it writes them.
class HeldByAnotherInstance {
public:
    // flock belongs to the open file description, not to the process, so this descriptor shuts out
    // a separate open of the same lock file even within the test's own process. That lets the test
    // play the other instance without starting one.
    explicit HeldByAnotherInstance(const std::filesystem::path& folder) : m_lock(folder / ".Orvanet.ini.lock") {
        m_fd = ::open(m_lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    // The name is removed while the lock is still held, so no one can take the lock through this
    // path between its release and its removal.
    ~HeldByAnotherInstance() {
        std::filesystem::remove(m_lock);
        ::close(m_fd);
    }

private:
    std::filesystem::path m_lock;
    int m_fd = -1;
};

void Exit(apptest::AppSandbox& box) {
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdExit));
    QApplication::processEvents();
    box.Stop();
}

}  // namespace

TEST(SettingsHeldElsewhere, TheUsersCommandWaitsOnceAndSaysSoOnce) {
    // Each command ends with the exit, so one hold on the lock spans both the change and the exit
    // after it.
    struct Row {
        const char* what;
        std::function<void(apptest::AppSandbox&)> command;
    };
    const Row rows[] = {
        {"View > Recently Used Bar, File > Exit",
         [](apptest::AppSandbox& box) {
             ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdRecentlyUsedBar));
             Exit(box);
         }},
        {"Edit > Preferences, a box ticked, OK; then File > Exit",
         [](apptest::AppSandbox& box) {
             // The runner stands in for the sheet's modal loop: it clicks the controls itself and
             // hands back the result that OK left.
             SetPrefsSheetRunner([](CPrefsPropertySheet& sheet) {
                 sheet.show();
                 sheet.SetActivePage(kLibrarianPage);
                 apptest::ClickControl(sheet.m_pageLibrarian.GetDlgItem(kItemInformation));
                 apptest::ClickControl(sheet.GetDlgItem(IDOK));
                 const int result = sheet.result();
                 sheet.hide();
                 return result;
             });
             ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPreferences));
             SetPrefsSheetRunner({});
             // The failure must be told before the exit starts; otherwise the row would not show
             // that an exit after a failed save neither waits nor tells again.
             const QString told = QStringLiteral("The settings could not be saved in ") + box.AppIni();
             EXPECT_TRUE(QTest::qWaitFor([&] { return !box.prompts.messages.filter(told).isEmpty(); },
                                         orvtest::kEventWaitMs));
             Exit(box);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        apptest::AppSandbox box;
        ASSERT_TRUE(box.StartWithUserWhoSawTheNotices());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        QStringList waits;
        // The hook refers to the local list, so it is taken out again before the list goes out of
        // scope.
        SetProfileHeldFileHook([&](const QString& file) { waits << file; });
        {
            // Taken only after the start, so the start itself does not meet the lock; the inner
            // block releases it before the checks.
            const HeldByAnotherInstance other(box.dir.path());
            row.command(box);
        }
        SetProfileHeldFileHook({});
        // Comparing whole lists checks number and file together: a second wait, or one for another
        // file, fails here.
        EXPECT_EQ(waits, QStringList{box.AppIni()}) << "one wait";
        const QString told = QStringLiteral("The settings could not be saved in ") + box.AppIni();
        EXPECT_EQ(box.prompts.messages.filter(told).size(), 1) << box.prompts.messages.join(" / ").toStdString();
        EXPECT_EQ(box.prompts.messages.filter("held it for more than 5 seconds").size(), 1)
            << box.prompts.messages.join(" / ").toStdString();
    }
}
