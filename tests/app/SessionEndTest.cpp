// The built program ended from outside: SIGTERM, SIGHUP, SIGINT and SIGQUIT (a logout, a service
// manager, a closed terminal, Ctrl+C or Ctrl+\ in it) end it as the end of a session does, with its settings written and its socket and
// temporary files gone; a settings file it cannot write is left as it was and the cause is told
// once. What a dialog stores reaches the file while the program runs, so a kill keeps it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "common/EventWait.h"
#include "desktop/SingleInstance.h"

namespace {

// One user's home for the program: config, cache, data and a private runtime folder.
class ProgramHome {
public:
    explicit ProgramHome(bool asNobody) : m_asNobody(asNobody) {
        QDir().mkpath(Path("rt"));
        QFile::setPermissions(Path("rt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(Path("config/Vantrel"));
        if (asNobody) orvtest::RunCommand("chown -R nobody:nogroup '" + m_dir.path().toStdString() + "'");
    }
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    QString Settings() const { return Path("config/Vantrel/Orvanet.ini"); }
    QString Socket() const { return Path("rt/Vantrel/VTOrvanetClass"); }

    // Starts the program, waits until it answers as the running instance, sends `signalNumber`
    // and waits for its end. False when it did not come up or did not end.
    bool RunAndSignal(int signalNumber) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Path("."));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("XDG_CACHE_HOME", Path("cache"));
        env.insert("XDG_DATA_HOME", Path("data"));
        env.insert("XDG_RUNTIME_DIR", Path("rt"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.remove("ORVANET_BENCH_END_WHEN_SHOWN");
        process.setProcessEnvironment(env);
        if (m_asNobody)
            process.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", QStringLiteral(ORV_ORVANET)});
        else
            process.start(QStringLiteral(ORV_ORVANET), {});
        if (!process.waitForStarted(orvtest::kEventWaitMs)) return false;
        QElapsedTimer t;
        t.start();
        bool answered = false;
        while (!answered && process.state() == QProcess::Running && t.elapsed() < orvtest::kEventWaitMs) {
            answered = CSingleInstance::SendToRunningInstance(Socket(), Path("."), {});
            if (!answered) process.waitForFinished(50);
        }
        if (answered) ::kill(static_cast<pid_t>(process.processId()), signalNumber);
        const bool ended = process.waitForFinished(orvtest::kEventWaitMs);
        exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        output = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput());
        return answered && ended;
    }
    int exitCode = -1;
    QString output;

private:
    QTemporaryDir m_dir;
    bool m_asNobody;
};

QByteArray Bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// A fresh profile: the program is killed (or its terminal closed) while its start-up notices are
// open. It ends normally, having written its settings with what only the end writes (the window
// placement), and leaves neither its socket nor its temporary files.
TEST(SessionEnd, ASignalEndsTheProgramAsASessionsEndDoes) {
    for (const int signalNumber : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(signalNumber));
        ProgramHome home(false);
        ASSERT_TRUE(home.RunAndSignal(signalNumber)) << home.output.toStdString();
        EXPECT_EQ(home.exitCode, 0) << home.output.toStdString();
        const QByteArray settings = Bytes(home.Settings());
        EXPECT_TRUE(settings.contains("[mainwin]")) << settings.size();
        EXPECT_TRUE(settings.contains("ShowWelcome=1"));
        EXPECT_FALSE(QFileInfo::exists(home.Socket()));
        const QStringList left = QDir(home.Path("rt/Vantrel/vtov")).entryList(QDir::Files | QDir::Hidden);
        EXPECT_TRUE(left.isEmpty()) << left.join(" ").toStdString();
    }
}

// An ordinary user whose settings file, or its folder, was made read-only: the program ends
// normally on SIGTERM, the file is as it was, nothing is left beside it, and the cause is told
// once, in words.
TEST(SessionEnd, SettingsThatCannotBeWrittenAreToldOnceAndLeftAsTheyWere) {
    struct Case {
        const char* what;
        const char* made;  // chmod of the file or the folder
        const char* cause;
        bool asRoot = false;  // root may write anything: the mode alone tells
    };
    const Case cases[] = {
        {"read-only file", "0444 config/Vantrel/Orvanet.ini", "the file is read-only"},
        {"read-only folder", "0555 config/Vantrel", "cannot be written to"},
        {"read-only file, the program run by root", "0444 config/Vantrel/Orvanet.ini", "the file is read-only", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asRoot && ::geteuid() != 0) continue;
        ProgramHome home(!c.asRoot);
        ASSERT_TRUE(home.RunAndSignal(SIGTERM)) << home.output.toStdString();
        const QByteArray before = Bytes(home.Settings());
        ASSERT_TRUE(before.contains("[mainwin]"));
        const QString made = QString::fromLatin1(c.made);
        ASSERT_EQ(orvtest::RunCommand("chmod " + made.section(' ', 0, 0).toStdString() + " '" +
                                      home.Path(made.section(' ', 1)).toStdString() + "'"),
                  0);

        ASSERT_TRUE(home.RunAndSignal(SIGTERM)) << home.output.toStdString();
        EXPECT_EQ(home.exitCode, 0) << home.output.toStdString();
        EXPECT_EQ(Bytes(home.Settings()), before);
        EXPECT_EQ(QDir(home.Path("config/Vantrel")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"Orvanet.ini"});
        EXPECT_EQ(home.output.count("The settings could not be saved in " + home.Settings()), 1)
            << home.output.toStdString();
        EXPECT_TRUE(home.output.contains(c.cause)) << home.output.toStdString();
        orvtest::RunCommand("chmod -R u+w '" + home.Path(".").toStdString() + "'");
    }
}

// Help > Welcome, "Do not display at startup" ticked, OK: the settings file has it while the
// program runs on.
TEST(SessionEnd, WhatADialogStoresIsInTheFileWhileTheProgramRuns) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_EQ(g_settings.ShowWelcome, 1);
    SetModalDialogHook([](CVtDialog& dlg) {
        if (!dlg.IsDlgButtonChecked(33028)) apptest::ClickControl(dlg.GetDlgItem(33028));
        apptest::ClickControl(dlg.GetDlgItem(IDOK));
    });
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32938));  // Help > Welcome
    SetModalDialogHook({});
    ASSERT_EQ(g_settings.ShowWelcome, 0);
    QElapsedTimer t;
    t.start();
    while (!Bytes(box.AppIni()).contains("ShowWelcome=0") && t.elapsed() < orvtest::kEventWaitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(Bytes(box.AppIni()).contains("ShowWelcome=0"));
}
