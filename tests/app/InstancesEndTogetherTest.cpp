// Two instances of the built program over one profile (two sessions of one user, each with its
// own runtime folder) end at the same moment, as a logout ends them: what each changed in the
// files they share stays.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <memory>

#include "CursorFileBytes.h"
#include "common/EventWait.h"
#include "desktop/SingleInstance.h"

namespace {

// One user's home for the program, which instances with runtime folders of their own share.
class SharedHome {
public:
    SharedHome() { QDir().mkpath(Path("config/Vantrel")); }
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    QString Settings() const { return Path("config/Vantrel/Orvanet.ini"); }
    QString Socket(const QString& runtime) const { return Path(runtime + "/Vantrel/VTOrvanetClass"); }

    // Starts an instance with the runtime folder `runtime` and waits until it answers there.
    std::unique_ptr<QProcess> Start(const QString& runtime) {
        QDir().mkpath(Path(runtime));
        QFile::setPermissions(Path(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Path("."));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("XDG_CACHE_HOME", Path("cache"));
        env.insert("XDG_DATA_HOME", Path("data"));
        env.insert("XDG_RUNTIME_DIR", Path(runtime));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("ORVANET_BENCH_END_WHEN_SHOWN");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(ORV_ORVANET), {});
        EXPECT_TRUE(process->waitForStarted(orvtest::kEventWaitMs));
        EXPECT_TRUE(Hand(runtime, {})) << process->readAll().toStdString();
        return process;
    }

    // Hands `args` to the instance of `runtime`, as a start from the desktop does; an empty list
    // only asks whether it answers.
    bool Hand(const QString& runtime, const QStringList& args) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < orvtest::kEventWaitMs) {
            if (CSingleInstance::SendToRunningInstance(Socket(runtime), Path("."), args)) return true;
            QThread::msleep(50);
        }
        return false;
    }

private:
    QTemporaryDir m_dir;
};

bool EndsNormally(QProcess& process) {
    const bool ended = process.waitForFinished(orvtest::kEventWaitMs);
    EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << process.readAll().toStdString();
    return ended;
}

}  // namespace

// Each instance opens a cursor of its own; both are sent SIGTERM in one go, round after round:
// the recent files of the settings hold both cursors each time.
TEST(InstancesEndTogether, BothOpenedFilesStayInTheRecentFiles) {
    SharedHome home;
    {
        // A first start makes the settings; the start-up notices are then turned off, as by a
        // user who has seen them.
        std::unique_ptr<QProcess> first = home.Start("rt1");
        ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
        ASSERT_TRUE(EndsNormally(*first));
        QSettings settings(home.Settings(), QSettings::IniFormat);
        for (const char* name : {"ShowWelcome", "ShowWarnComponents", "ShowWarnTypes", "NewProjectAtStartup", "ShowSplashScreen"})
            settings.setValue(QStringLiteral("prefs/") + name, 0);
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const QString a = home.Path(QStringLiteral("ZedG%1.cur").arg(round));
        const QString b = home.Path(QStringLiteral("ZedH%1.cur").arg(round));
        for (const QString& file : {a, b}) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(apptest::CursorFileBytes({32}, static_cast<uint32_t>(round + 1)));
        }
        std::unique_ptr<QProcess> first = home.Start("rt1");
        std::unique_ptr<QProcess> second = home.Start("rt2");
        ASSERT_TRUE(home.Hand("rt1", {a}));
        ASSERT_TRUE(home.Hand("rt2", {b}));
        // Each has taken its file in by the time it answers again.
        ASSERT_TRUE(home.Hand("rt1", {}));
        ASSERT_TRUE(home.Hand("rt2", {}));
        ::kill(static_cast<pid_t>(first->processId()), SIGTERM);
        ::kill(static_cast<pid_t>(second->processId()), SIGTERM);
        ASSERT_TRUE(EndsNormally(*first));
        ASSERT_TRUE(EndsNormally(*second));

        QFile settings(home.Settings());
        ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
        const QByteArray text = settings.readAll();
        EXPECT_TRUE(text.contains(QFileInfo(a).fileName().toUtf8())) << text.toStdString();
        EXPECT_TRUE(text.contains(QFileInfo(b).fileName().toUtf8())) << text.toStdString();
        const QStringList beside =
            QDir(home.Path("config/Vantrel")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(beside, QStringList{"Orvanet.ini"}) << "nothing left beside the settings";
    }
}
