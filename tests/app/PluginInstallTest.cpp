// Installing the host plug-in: the folder rules, the Hostwire command, and the Hostwire the build
// made run on a private folder, its outcome and a failed start told.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "AppTestSupport.h"
#include "settings/AppTexts.h"
#include "devices/PluginInstall.h"
#include "plugininstaller/PluginInstaller.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/Vtzb.h"

#include <dlfcn.h>
#include <sys/mount.h>

#include <cstring>

#include <optional>

#include "plugins/photoshop/ExportInterface.h"

TEST(PluginInstall, FoldersPayloadsAndCommands) {
    EXPECT_EQ(NormalizePluginFolder(QStringLiteral("/opt/Adobe Illustrator CS4/Plug-ins/")),
              QStringLiteral("/opt/Adobe Illustrator CS4/Plug-ins"));
    EXPECT_EQ(NormalizePluginFolder(QStringLiteral("   ")), QString());
    EXPECT_EQ(PluginPayloadName(QStringLiteral("/opt/Adobe Illustrator CS4/Plug-ins"), true), QStringLiteral("OVPLUGIN_AIP_CS4"));
    EXPECT_EQ(PluginPayloadName(QStringLiteral("/opt/illustrator cs4/plugins"), true), QStringLiteral("OVPLUGIN_AIP_CS4"));
    EXPECT_EQ(PluginPayloadName(QStringLiteral("/opt/Illustrator CS3/Plug-ins"), true), QStringLiteral("OVPLUGIN_AIP"));
    EXPECT_EQ(PluginDestination(QStringLiteral("/p/Plug-ins"), true, true), QStringLiteral("/p/Plug-ins/Vantrel/ExportToOrvanet.aip"));
    EXPECT_EQ(PluginDestination(QStringLiteral("/p/Plug-ins"), false, false), QStringLiteral("/p/Plug-ins/ExportToOrvanet.8be"));

    QString program;
    QStringList args;
    HostwireCommand(QStringLiteral("/w/Hostwire"), QStringLiteral("/d/x.aip"), true, program, args);
    EXPECT_EQ(program, QStringLiteral("/w/Hostwire"));
    EXPECT_EQ(args, QStringList{"/d/x.aip"});
    HostwireCommand(QStringLiteral("/w/Hostwire"), QStringLiteral("/d/x.aip"), false, program, args);
    EXPECT_EQ(program, QStringLiteral("pkexec"));
    EXPECT_EQ(args, (QStringList{"/w/Hostwire", "/d/x.aip"}));

    EXPECT_TRUE(HostwireOutcomeText(0, true, {}).contains(QStringLiteral("Illustrator")));
    EXPECT_TRUE(HostwireOutcomeText(kHostwireExitCancelled, true, {}).isEmpty());
    EXPECT_EQ(HostwireOutcomeText(kMsgCannotCopy, true, {}), QString::fromUtf8(GetHostwireMessage(kMsgCannotCopy).data()));
    // Hostwire not started, or the administrator's rights refused, for a folder this user may
    // write: the folder asked for is named.
    const QString destination = QDir::tempPath() + QStringLiteral("/host/Plug-ins/ExportToOrvanet.aip");
    for (const int code : {-1, 126, 127}) EXPECT_EQ(HostwireOutcomeText(code, true, destination), AppFormat(55955, {destination}));
}

namespace {

// Hostwire started as the command starts it, and its exit code once it has ended (-1: it did not
// start).
int HostwireExitCode(const QString& hostwire, const QString& destination, const QString& workFolder) {
    std::optional<int> code;
    StartHostwire(hostwire, destination, workFolder, nullptr, [&](int exit, const QString&) { code = exit; });
    QElapsedTimer clock;
    clock.start();
    while (!code && clock.elapsed() < orvtest::kEventWaitMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return code.value_or(-2);
}

}  // namespace

TEST(PluginInstall, HostwireInstallsIntoACs4FolderAndFailuresAreTold) {
    QTemporaryDir work, host;
    ASSERT_TRUE(work.isValid() && host.isValid());
    ASSERT_TRUE(QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString hostwire = work.filePath(QStringLiteral("Hostwire"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_HOSTWIRE), hostwire));
    QByteArray plugin(567808, '\0');
    for (int i = 0; i < plugin.size(); ++i) plugin[i] = char((i * 31) ^ (i >> 9));
    const auto block = CompressToVtzb(plugin.constData(), size_t(plugin.size()));
    ASSERT_TRUE(block.has_value());
    QFile payload(work.filePath(QLatin1String(kPluginPayloadName)));
    ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
    payload.write(reinterpret_cast<const char*>(block->data()), qint64(block->size()));
    payload.close();
    ASSERT_TRUE(QFile::setPermissions(payload.fileName(), QFile::ReadOwner | QFile::WriteOwner));

    const QString plugins = host.filePath(QStringLiteral("Adobe Illustrator CS4/Plug-ins"));
    ASSERT_TRUE(QDir().mkpath(plugins));
    const QString destination = PluginDestination(plugins, true, true);
    EXPECT_TRUE(CanWritePluginDestination(destination));
    EXPECT_EQ(HostwireExitCode(hostwire, destination, work.path()), 0);
    QFile installed(destination);
    ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
    EXPECT_EQ(installed.readAll(), plugin);
    EXPECT_FALSE(payload.exists());  // Hostwire took it

    // Again without a payload: Hostwire's own failure comes back.
    const int code = HostwireExitCode(hostwire, destination, work.path());
    EXPECT_EQ(code, kMsgCannotLoadData);
    EXPECT_FALSE(HostwireOutcomeText(code, true, hostwire).isEmpty());
    // A Hostwire that cannot start.
    EXPECT_EQ(HostwireExitCode(work.filePath(QStringLiteral("none")), destination, work.path()), -1);
}

TEST(PluginInstall, DialogGivesBackTheFolderAndTheFlag) {
    SetModalDialogHook([](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(5447), QStringLiteral("/opt/x"));
        EXPECT_EQ(dlg.IsDlgButtonChecked(5857), 1);
        dlg.SetDlgItemText(5447, QStringLiteral("/opt/Illustrator CS4/Plug-ins/"));
        dlg.CheckDlgButton(5857, 0);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    CDialInstallPlugin dlg(true);
    dlg.m_strFolder = QStringLiteral("/opt/x");
    EXPECT_EQ(dlg.DoModal(), IDOK);
    SetModalDialogHook({});
    EXPECT_EQ(dlg.m_strFolder, QStringLiteral("/opt/Illustrator CS4/Plug-ins/"));
    EXPECT_EQ(dlg.m_bSubFolder, 0);
}

// A folder that is no full path is refused as an empty one is, and the dialog comes back.
TEST(PluginInstall, AFolderThatIsNoFullPathIsRefused) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    std::vector<int> dialogs;
    SetModalDialogHook([&](CVtDialog& dlg) {
        dialogs.push_back(dlg.GetTemplateId());
        if (dialogs.size() > 1) return dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
        dlg.SetDlgItemText(5447, QStringLiteral("~/myplugs"));
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    ASSERT_TRUE(apptest::ChooseMenuCommand(sandbox.Frame(), 33367));  // Install Illustrator Plug-in
    SetModalDialogHook({});
    EXPECT_FALSE(IsHostwireRunning());
    ASSERT_EQ(dialogs.size(), 2u);
    EXPECT_EQ(dialogs[0], dialogs[1]);
    ASSERT_FALSE(sandbox.prompts.messages.isEmpty());
    EXPECT_EQ(sandbox.prompts.messages.back(), AppText(55960)) << sandbox.prompts.messages.join(" / ").toStdString();
}

// Hostwire as the command starts it: the call returns while Hostwire works, Hostwire's question
// about a plug-in in use reaches the user, and Retry or Cancel is what Hostwire gets.
TEST(PluginInstall, HostwireRunsOnItsOwnAndItsQuestionIsAsked) {
    QTemporaryDir work, host;
    ASSERT_TRUE(work.isValid() && host.isValid());
    ASSERT_TRUE(QFile::setPermissions(work.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QString hostwire = work.filePath(QStringLiteral("Hostwire"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORV_HOSTWIRE), hostwire));
    const QString plugins = host.filePath(QStringLiteral("Adobe Illustrator CS4/Plug-ins"));
    ASSERT_TRUE(QDir().mkpath(plugins));
    const QString destination = PluginDestination(plugins, true, true);
    const std::string_view inUse = GetHostwireMessage(kMsgPluginInUse);
    for (const bool retry : {false, true}) {
        SCOPED_TRACE(retry);
        QByteArray plugin(4096, 'p');
        const auto block = CompressToVtzb(plugin.constData(), size_t(plugin.size()));
        ASSERT_TRUE(block.has_value());
        QFile payload(work.filePath(QLatin1String(kPluginPayloadName)));
        ASSERT_TRUE(payload.open(QIODevice::WriteOnly));
        payload.write(reinterpret_cast<const char*>(block->data()), qint64(block->size()));
        payload.close();
        ASSERT_TRUE(QFile::setPermissions(payload.fileName(), QFile::ReadOwner | QFile::WriteOwner));
        // The old plug-in is a running program: it cannot be rewritten while it runs.
        QDir().mkpath(QFileInfo(destination).path());
        QFile::remove(destination);
        ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), destination));
        ASSERT_TRUE(QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcess running;
        running.start(destination, {QStringLiteral("60")});
        ASSERT_TRUE(running.waitForStarted(orvtest::kEventWaitMs));
        QStringList questions;
        SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
            questions << text;
            if (!retry) return IDCANCEL;
            running.kill();
            running.waitForFinished(5000);
            return IDRETRY;
        });
        std::optional<int> code;
        StartHostwire(hostwire, destination, work.path(), nullptr, [&](int exit, const QString&) { code = exit; });
        EXPECT_FALSE(code.has_value()) << "the call returns while Hostwire works";
        QElapsedTimer clock;
        clock.start();
        while (!code && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        SetMessageBoxHook({});
        ASSERT_TRUE(code.has_value());
        EXPECT_EQ(*code, retry ? 0 : kHostwireExitCancelled);
        EXPECT_EQ(questions, QStringList{QString::fromUtf8(inUse.data(), qsizetype(inUse.size()))});
        QFile installed(destination);
        ASSERT_TRUE(installed.open(QIODevice::ReadOnly));
        EXPECT_EQ(installed.readAll() == plugin, retry) << "replaced only on Retry";
        running.kill();
        running.waitForFinished(5000);
    }
}

namespace {

// File > Install Photoshop Plug-in from the menu bar, the folder given in its dialog (the sub-folder
// box as it comes), then the wait until Hostwire has ended; the dialogs shown are added to `dialogs`.
void InstallPhotoshopPluginFromTheMenu(apptest::AppSandbox& sandbox, const QString& folder, std::vector<int>& dialogs) {
    SetModalDialogHook([&](CVtDialog& dlg) {
        dialogs.push_back(dlg.GetTemplateId());
        EXPECT_EQ(dlg.IsDlgButtonChecked(5857), 1);
        dlg.SetDlgItemText(5447, folder);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    const bool chosen = apptest::ChooseMenuCommand(sandbox.Frame(), 33313);
    QElapsedTimer clock;
    clock.start();
    while (IsHostwireRunning() && clock.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    SetModalDialogHook({});
    ASSERT_TRUE(chosen);
    ASSERT_FALSE(IsHostwireRunning());
}

}  // namespace

// File > Install Photoshop Plug-in chosen in the menu bar: the user names the host's folder, and
// the module the program carries reaches it through Hostwire, a working export module.
TEST(PluginInstall, PhotoshopCommandInstallsTheCarriedModule) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const QString plugins = apptest::Q(sandbox.dir / "Adobe Photoshop/Plug-ins");
    ASSERT_TRUE(QDir().mkpath(plugins));
    std::vector<int> dialogs;
    ASSERT_NO_FATAL_FAILURE(InstallPhotoshopPluginFromTheMenu(sandbox, plugins + QLatin1Char('/'), dialogs));
    EXPECT_EQ(dialogs, std::vector<int>{1422});
    const QStringList& told = sandbox.prompts.messages;
    ASSERT_EQ(told.size(), 2) << told.join(QStringLiteral(" / ")).toStdString();
    EXPECT_TRUE(told[0].startsWith(AppText(55951))) << "no Photoshop folder is known here";
    EXPECT_EQ(told[1], HostwireOutcomeText(0, false, {}));

    const QString installed = plugins + QStringLiteral("/Vantrel/ExportToOrvanet.8be");
    void* module = ::dlopen(QFile::encodeName(installed).constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(module, "PluginMain"), nullptr);
    const auto* resource = static_cast<const ExportModuleResource*>(::dlsym(module, "PluginResource"));
    ASSERT_NE(resource, nullptr);
    EXPECT_STREQ(resource->name, "Export to Vantrel Orvanet...");
}

// A Location that is a file: the user is told it is a file, and no administrator tool is tried
// for it (run as root, the root rules meet the same file).
TEST(PluginInstall, PhotoshopCommandIntoAFileSaysItIsAFile) {
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const QString file = apptest::Q(sandbox.dir / "t/Plug-ins");
    ASSERT_TRUE(QDir().mkpath(apptest::Q(sandbox.dir / "t")));
    orvtest::WriteText(sandbox.dir / "t/Plug-ins", "not a folder");
    std::vector<int> dialogs;
    ASSERT_NO_FATAL_FAILURE(InstallPhotoshopPluginFromTheMenu(sandbox, file, dialogs));
    ASSERT_FALSE(sandbox.prompts.messages.isEmpty());
    EXPECT_EQ(sandbox.prompts.messages.last(), QString::fromUtf8(GetHostwireMessage(kMsgCannotCreateFolder).data()) +
                                                   QStringLiteral("\n\n\"") + file +
                                                   QStringLiteral("\": it is a file, not a folder"))
        << sandbox.prompts.messages.join(" / ").toStdString();
    EXPECT_TRUE(QFileInfo(file).isFile());
}

// The same command onto a full disk: the user is told the message with its cause, the file and the
// system's words, and the folder Hostwire made for the plug-in is gone again.
TEST(PluginInstall, PhotoshopCommandOntoAFullDiskSaysWhyAndLeavesNoFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "a small disk needs root";
    apptest::AppSandbox sandbox;
    ASSERT_TRUE(sandbox.StartWithoutNewProject());
    const QString plugins = apptest::Q(sandbox.dir / "Adobe Photoshop/Plug-ins");
    ASSERT_TRUE(QDir().mkpath(plugins));
    ASSERT_EQ(::mount("tmpfs", QFile::encodeName(plugins).constData(), "tmpfs", 0, "size=12k,mode=0755"), 0);
    std::vector<int> dialogs;
    InstallPhotoshopPluginFromTheMenu(sandbox, plugins, dialogs);
    const bool left = QDir(plugins).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty();
    ::umount2(QFile::encodeName(plugins).constData(), MNT_DETACH);
    ASSERT_FALSE(IsHostwireRunning());
    const QStringList& told = sandbox.prompts.messages;
    // (The warning that no host folder is known comes once a session, before the outcome.)
    ASSERT_FALSE(told.isEmpty());
    const QString destination = plugins + QStringLiteral("/Vantrel/ExportToOrvanet.8be");
    EXPECT_EQ(told.last(), QString::fromUtf8(GetHostwireMessage(kMsgCannotCopy).data()) + QStringLiteral("\n\n\"") +
                           destination + QStringLiteral("\": ") + QString::fromLocal8Bit(std::strerror(ENOSPC)));
    EXPECT_TRUE(left) << "the Vantrel folder it made is gone";
}
