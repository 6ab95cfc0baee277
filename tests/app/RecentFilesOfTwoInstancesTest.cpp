// The recent files of two instances of the program over one settings file, each in a process of
// its own as the program's are: each opens a file and ends, at the same moment or while the other
// holds the settings; what each added to the list stays, or a write that could not wait longer is
// told, never lost without a word.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include "AppTestSupport.h"
#include "bars/MruFileManager.h"
#include "common/TestSupport.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/SharedFile.h"

namespace {

const QString kSection = QStringLiteral("Vantrel Recent Files");

// One instance's recent files, read from the settings at its start.
struct Instance {
    CProfileStore store;
    CMruFileManager manager{&store};
    explicit Instance(const QString& ini) : store(ini) {
        manager.AddList(33900, kSection, QStringLiteral("File%d"), [](const QString&) { return true; }, 20, false, 0);
    }
    // What the program's exit does with them: one batch that reads the settings as they are now
    // and writes the list.
    void End() {
        CProfileStore::Batch batch(store);
        store.FileAsItIsNow();
        manager.WriteAll();
    }
};

QStringList RecentFiles(const QString& ini) {
    const CProfileStore store(ini);
    QStringList list;
    for (int k = 1; k <= 20; ++k)
        if (const QString path = store.GetProfileString(kSection, QStringLiteral("File%1").arg(k)); !path.isEmpty()) list << path;
    return list;
}

using orvtest::ExitCodeOf;
using orvtest::StartChild;

char ReadOne(int fd) {
    char c = 0;
    while (::read(fd, &c, 1) < 0 && errno == EINTR) {
    }
    return c;
}

}  // namespace

// Each instance opens a file of its own and both end at once, round after round: the list holds
// both, on top of what was there.
TEST(RecentFilesOfTwoInstances, BothEndingTogetherKeepBothFiles) {
    apptest::SettingsSandbox box;
    {
        Instance earlier(box.AppIni());
        earlier.manager.AddFile("/home/u/base.png");
        earlier.End();
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        int gate[2];
        ASSERT_EQ(::pipe(gate), 0);
        const auto start = [&](const QString& opened) {
            return StartChild([&, opened] {
                ::close(gate[1]);
                Instance instance(box.AppIni());
                instance.manager.AddFile(opened);
                ReadOne(gate[0]);  // the end of the session reaches both
                instance.End();
                return 0;
            });
        };
        const QString a = QStringLiteral("/home/u/s%1a.png").arg(round), b = QStringLiteral("/home/u/s%1b.png").arg(round);
        const pid_t first = start(a), second = start(b);
        ::close(gate[0]);
        ::close(gate[1]);
        EXPECT_EQ(ExitCodeOf(first), 0);
        EXPECT_EQ(ExitCodeOf(second), 0);
        const QStringList list = RecentFiles(box.AppIni());
        EXPECT_TRUE(list.contains(a) && list.contains(b) && list.contains("/home/u/base.png")) << list.join(' ').toStdString();
    }
}

// The other instance holds the settings past this one's wait as this one ends (it was stopped
// while it wrote them), then writes its own file and lets go: this one waited once and said so
// once; it never writes what it read before over what the other wrote.
TEST(RecentFilesOfTwoInstances, AnInstanceThatCouldNotWaitLongerSaysSoAndLeavesTheOthersFile) {
    apptest::SettingsSandbox box;
    {
        Instance earlier(box.AppIni());
        earlier.manager.AddFile("/home/u/base.png");
        earlier.End();
    }
    int gate[2], report[2];
    ASSERT_EQ(::pipe(gate), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t ending = StartChild([&] {
        ::close(gate[1]);
        ::close(report[0]);
        int waits = 0, told = 0;
        SetProfileHeldFileHook([&](const QString&) {
            ++waits;
            (void)!::write(report[1], "w", 1);
        });
        SetProfileWriteFailureHandler([&](const QString&, const QString& cause) {
            if (cause.contains("held it for more than")) ++told;
        });
        Instance instance(box.AppIni());
        instance.manager.AddFile("/home/u/s1.png");
        ReadOne(gate[0]);
        instance.End();
        return waits * 10 + told;
    });
    ::close(gate[0]);
    ::close(report[1]);
    {
        Instance other(box.AppIni());
        other.manager.AddFile("/home/u/s2.png");
        const orv::SharedFileLock holding(orv::QStringToPath(box.AppIni()));
        ASSERT_TRUE(holding.Refusal().empty());
        (void)!::write(gate[1], "go", 1);
        EXPECT_EQ(ReadOne(report[0]), 'w') << "the ending instance gave up its wait";
        other.End();  // held already: written at once
    }
    const int code = ExitCodeOf(ending);
    EXPECT_EQ(code / 10, 1) << "one wait";
    EXPECT_EQ(code % 10, 1) << "told once";
    const QStringList list = RecentFiles(box.AppIni());
    EXPECT_TRUE(list.contains("/home/u/s2.png") && list.contains("/home/u/base.png")) << list.join(' ').toStdString();
    ::close(gate[1]);
    ::close(report[0]);
}
