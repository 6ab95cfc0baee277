// Two instances of the built program over one profile (two sessions of one user, each with its
// own runtime folder) end at the same moment, as a logout ends them: what each changed in the
// files they share stays. A user's keys and clicks reach the windows of an instance through the
// X display (xdotool); without one only the changes made by opening files are tried.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <signal.h>

#include <functional>
#include <string>
#include <memory>
#include <utility>
#include <vector>

#include "CursorFileBytes.h"
#include "common/EventWait.h"
#include "desktop/AssociationStore.h"
#include "desktop/SingleInstance.h"

namespace {

// The windows of the X display the instances show themselves on, as a user's keys and mouse
// reach them.
class Desk {
public:
    static bool Usable() {
        return qgetenv("QT_QPA_PLATFORM") == "xcb" && !qgetenv("DISPLAY").isEmpty() &&
               !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
    }

    // The window of the process `pid` with the title `title`, once it is shown; empty when it
    // never comes.
    static QString Window(qint64 pid, const QString& title) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < orvtest::kEventWaitMs) {
            const QString found = Find(pid, title);
            if (!found.isEmpty()) return found;
            QThread::msleep(50);
        }
        return {};
    }

    // Waits until the window of `pid` titled `title` is gone.
    static bool Closed(qint64 pid, const QString& title) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < orvtest::kEventWaitMs) {
            if (Find(pid, title).isEmpty()) return true;
            QThread::msleep(50);
        }
        return false;
    }

    // The keyboard goes to `window`, as when the user clicks its title; then `keys` are pressed
    // one after the other.
    static void Keys(const QString& window, const QStringList& keys) {
        Focus(window);
        for (const QString& key : keys) Run({"key", "--clearmodifiers", key});
    }
    static void Type(const QString& window, const QString& text) {
        Focus(window);
        Run({"type", "--clearmodifiers", text});
    }
    // A click of the left button at (x, y) of `window`.
    static void Click(const QString& window, int x, int y) {
        Run({"windowraise", window});
        Run({"mousemove", "--sync", "--window", window, QString::number(x), QString::number(y)});
        Run({"click", "1"});
    }

private:
    static QString Find(qint64 pid, const QString& title) {
        QProcess search;
        search.start(QStringLiteral("xdotool"), {"search", "--all", "--onlyvisible", "--pid", QString::number(pid),
                                                 "--name", "^" + QRegularExpression::escape(title) + "$"});
        search.waitForFinished(orvtest::kEventWaitMs);
        return QString::fromUtf8(search.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).value(0);
    }
    static void Focus(const QString& window) { Run({"windowfocus", "--sync", window}); }
    static void Run(const QStringList& args) {
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(u' ').toStdString();
    }
};

struct Instance {
    std::unique_ptr<QProcess> process;
    QString runtime;
    qint64 Pid() const { return process->processId(); }
    // The main window, once shown.
    QString Main() const { return Desk::Window(Pid(), QStringLiteral("Vantrel Orvanet")); }
};

// One user's home for the program, which instances with runtime folders of their own share.
class SharedHome {
public:
    SharedHome() { QDir().mkpath(Path("config/Vantrel")); }
    QString Path(const QString& relative) const { return m_dir.filePath(relative); }
    QString Settings() const { return Path("config/Vantrel/Orvanet.ini"); }
    QString Socket(const QString& runtime) const { return Path(runtime + "/Vantrel/VTOrvanetClass"); }
    QString Data(const QString& relative) const { return Path("data/Vantrel/Orvanet/" + relative); }
    CAssociationStore Associations() const { return CAssociationStore(Path("config"), Path("data"), {}, QStringLiteral(ORV_ORVANET)); }

    // Starts an instance with the runtime folder `runtime` and waits until it answers there.
    Instance Start(const QString& runtime) {
        QDir().mkpath(Path(runtime));
        QFile::setPermissions(Path(runtime), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", Path("."));
        env.insert("XDG_CONFIG_HOME", Path("config"));
        env.insert("XDG_CACHE_HOME", Path("cache"));
        env.insert("XDG_DATA_HOME", Path("data"));
        env.insert("XDG_RUNTIME_DIR", Path(runtime));
        env.insert("QT_QPA_PLATFORM", Desk::Usable() ? "xcb" : "offscreen");
        env.remove("ORVANET_BENCH_END_WHEN_SHOWN");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(QStringLiteral(ORV_ORVANET), {});
        EXPECT_TRUE(process->waitForStarted(orvtest::kEventWaitMs));
        EXPECT_TRUE(Hand(runtime, {})) << process->readAll().toStdString();
        return {std::move(process), runtime};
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

    // Opens a cursor file named after `mark` in the instance, as a double-click in a file manager
    // does; the instance has taken it in when this returns.
    QString OpenCursor(const Instance& instance, const QString& mark) const {
        const QString file = Path(mark + ".cur");
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(apptest::CursorFileBytes({32}, 1));
        out.close();
        EXPECT_TRUE(Hand(instance.runtime, {file}));
        EXPECT_TRUE(Hand(instance.runtime, {}));
        return file;
    }

    QByteArray Read(const QString& file) const {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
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

// The File Associations page of the preferences (F2), the keyboard in its list of types with
// the first type chosen; the sheet's window.
QString OpenFileAssociationsPage(const Instance& instance) {
    Desk::Keys(instance.Main(), {"F2"});
    const QString sheet = Desk::Window(instance.Pid(), QStringLiteral("Preferences"));
    Desk::Keys(sheet, {"ctrl+Tab", "ctrl+Tab", "ctrl+Tab", "Tab"});
    return sheet;
}

QString Mark(int which, int round) { return (which == 0 ? QStringLiteral("ZedG%1") : QStringLiteral("ZedH%1")).arg(round); }

// The types of the File Associations page each instance associates in each round, in the order
// the page lists them (by extension).
constexpr const char* kListedTypes[] = {"ani", "asp", "bmp", "cul", "cur", "fpx", "gif", "htm", "iff", "jp2", "jpg"};
constexpr int kAssociatedRow[3][2] = {{0, 3}, {2, 6}, {8, 10}};

// What a file shared by the instances must hold after a change: the file and a text in it.
using Found = std::vector<std::pair<QString, QByteArray>>;

// Each row is a test of its own, run under X as a ctest entry of its own (its name is listed in
// tests/app/CMakeLists.txt): three rounds of two instances take a while on a busy machine.
struct SharedFileRow {
    const char* name;  // the test's name: letters, digits and _
    bool throughWindows;  // the change is made with keys and clicks in the instance's windows
    // What instance `which` (0 or 1) changes in round `round`, up to its last step.
    std::function<void(const SharedHome&, const Instance&, int which, int round)> change;
    // The last step of the change (OK of a dialog), taken in both instances one right after the
    // other; none for a change written as the program ends.
    std::function<void(const Instance&)> finish;
    // What the files hold once that change stays.
    std::function<Found(const SharedHome&, int which, int round)> found;
};

void PressOk(const Instance& instance, const QStringList& keys) {
    Desk::Keys(Desk::Window(instance.Pid(), QStringLiteral("Preferences")), keys);
}

const std::vector<SharedFileRow>& SharedFileRows() {
    static const std::vector<SharedFileRow> rows = {
        // The settings: a file each opens goes to the recent files.
        {"settings", false,
         [](const SharedHome& home, const Instance& instance, int which, int round) {
             home.OpenCursor(instance, Mark(which, round));
         },
         {},
         [](const SharedHome& home, int which, int round) {
             return Found{{home.Settings(), (Mark(which, round) + ".cur").toUtf8()}};
         }},
        // The swatches: New Swatch (Ctrl+W in a cursor window), named, appended; written at the end.
        {"swatches", true,
         [](const SharedHome& home, const Instance& instance, int which, int round) {
             home.OpenCursor(instance, QStringLiteral("for") + Mark(which, round));
             Desk::Keys(instance.Main(), {"ctrl+w"});
             const QString dialog = Desk::Window(instance.Pid(), QStringLiteral("Add Swatch"));
             ASSERT_FALSE(dialog.isEmpty());
             Desk::Keys(dialog, {"Tab"});  // from the colour to the name
             Desk::Type(dialog, Mark(which, round));
             Desk::Keys(dialog, {"Return"});
             ASSERT_TRUE(Desk::Closed(instance.Pid(), QStringLiteral("Add Swatch")));
         },
         {},
         [](const SharedHome& home, int which, int round) {
             return Found{{home.Data("Color Swatches/SillaretSwatches"), Mark(which, round).toUtf8()}};
         }},
        // The file types: one instance types the first type's viewer, the other its editor, both
        // in the preferences open at once, then OK in both.
        {"file_types", true,
         [](const SharedHome&, const Instance& instance, int which, int round) {
             const QString sheet = OpenFileAssociationsPage(instance);
             // All, Associate, the icon, Change Icon, the viewer, its "...", the editor.
             Desk::Keys(sheet, QStringList(which == 0 ? 5 : 7, QStringLiteral("Tab")));
             Desk::Type(sheet, Mark(which, round));
         },
         [](const Instance& instance) { PressOk(instance, {"Return"}); },
         [](const SharedHome& home, int which, int round) {
             return Found{{home.Data("MediaFiles.vtd"), Mark(which, round).toUtf8()}};
         }},
        // The desktop's associations: each instance picks a type of its own in the list with the
        // mouse and associates it with the program (Associate / Restore...), in the preferences
        // open at once, then OK in both.
        {"associations", true,
         [](const SharedHome&, const Instance& instance, int which, int round) {
             const QString sheet = OpenFileAssociationsPage(instance);
             // The rows of the list are 17 pixels high, the first one's middle at 78.
             Desk::Click(sheet, 100, 78 + 17 * kAssociatedRow[round][which]);
             Desk::Keys(sheet, {"Tab", "Tab", "space"});
         },
         // Back to the list, whose Return is the sheet's OK.
         [](const Instance& instance) { PressOk(instance, {"shift+Tab", "shift+Tab", "Return"}); },
         [](const SharedHome& home, int which, int round) {
             const CAssociationStore store = home.Associations();
             const QByteArray mime =
                 store.MimeTypeOf(QString::fromLatin1(kListedTypes[kAssociatedRow[round][which]])).toUtf8();
             return Found{{store.MimeAppsPath(), mime + "=" + kOrvanetDesktopId}, {store.OwnEntryPath(), mime + ";"}};
         }},
    };
    return rows;
}

class InstancesEndTogether : public ::testing::TestWithParam<SharedFileRow> {};

}  // namespace

// Each instance changes each file they share in its own way; both are sent SIGTERM in one go,
// round after round: each file holds both changes each time, and nothing is left beside it.
TEST_P(InstancesEndTogether, EachSharedFileKeepsBothChanges) {
    const SharedFileRow& row = GetParam();
    if (row.throughWindows && !Desk::Usable()) GTEST_SKIP() << "needs an X display and xdotool";
    SharedHome home;
    {
        // A first start makes the settings; the start-up notices are then turned off, as by a
        // user who has seen them.
        Instance first = home.Start("rt1");
        ::kill(static_cast<pid_t>(first.Pid()), SIGTERM);
        ASSERT_TRUE(EndsNormally(*first.process));
        QSettings settings(home.Settings(), QSettings::IniFormat);
        for (const char* name : {"ShowWelcome", "ShowWarnComponents", "ShowWarnTypes", "NewProjectAtStartup", "ShowSplashScreen"})
            settings.setValue(QStringLiteral("prefs/") + name, 0);
    }
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Instance instances[2] = {home.Start("rt1"), home.Start("rt2")};
        for (int which : {0, 1}) row.change(home, instances[which], which, round);
        if (row.finish)
            for (const Instance& instance : instances) row.finish(instance);
        for (const Instance& instance : instances) ::kill(static_cast<pid_t>(instance.Pid()), SIGTERM);
        for (const Instance& instance : instances) ASSERT_TRUE(EndsNormally(*instance.process));

        for (int which : {0, 1})
            for (const auto& [file, text] : row.found(home, which, round)) {
                const QByteArray bytes = home.Read(file);
                EXPECT_TRUE(bytes.contains(text)) << file.toStdString() << " lacks " << text.toStdString();
                const QStringList beside =
                    QDir(QFileInfo(file).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
                for (const QString& name : beside)
                    EXPECT_FALSE(name.startsWith(u'.')) << "left beside " << file.toStdString() << ": " << name.toStdString();
            }
        const QStringList beside =
            QDir(home.Path("config/Vantrel")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        EXPECT_EQ(beside, QStringList{"Orvanet.ini"}) << "nothing left beside the settings";
    }
}

INSTANTIATE_TEST_SUITE_P(SharedFiles, InstancesEndTogether, ::testing::ValuesIn(SharedFileRows()),
                         [](const ::testing::TestParamInfo<SharedFileRow>& info) { return std::string(info.param.name); });

// Under X each row runs as a ctest entry of its own: a row missing from that list would be tried
// only where its windows cannot be reached.
TEST(InstancesEndTogetherEntries, EachRowHasOne) {
    QStringList names;
    for (const SharedFileRow& row : SharedFileRows()) names << QString::fromLatin1(row.name);
    EXPECT_EQ(names.join(u','), QStringLiteral(ORV_INSTANCES_END_TOGETHER_ROWS))
        << "list the rows in the entries of tests/app/CMakeLists.txt";
}
