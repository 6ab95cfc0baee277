/*
 * Runs the two menu commands that install a transfer plug-in into Photoshop or Illustrator.
 * InstallHostPlugin drives the whole path: the dialog asks for the host's folder, the payload and
 * the Hostwire program are unpacked into a temporary folder, and StartHostwire runs Hostwire as a
 * separate process, through pkexec when the destination is not writable. That process is watched
 * from the event loop, so the command returns before the installation ends, and a callback then
 * clears the running flag, removes the unpacked files and shows the text HostwireOutcomeText
 * picks. The folder typed for each host is remembered until the program ends, and one flag keeps a
 * second installation from starting beside a running one.
 */
#include "devices/PluginInstall.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>

#include <memory>

#include "settings/AppTexts.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/core/StringTable.h"
#include "plugininstaller/PluginInstaller.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/PayloadResources.h"
#include "util/TempFiles.h"

using namespace orv::ui;

namespace {

constexpr int kFolderEdit = 5447, kBrowse = 5044, kSubFolder = 5857;

DialogTemplate PluginTemplate(bool illustrator) {
    const char* host = illustrator ? "Illustrator" : "Photoshop";
    // The template is handed c.c_str(), so the text must outlive this call; one string for each
    // host keeps building the second template from changing the first one's caption.
    static std::string caption[2];
    std::string& c = caption[illustrator ? 1 : 0];
    c = std::string("Install the ") + host + "® to Orvanet Transfer Plug-in/t:Install the " + host + "® Plug-in.../l:" +
        (illustrator ? "ILLUSTRATORPLUGIN" : "PHOTOSHOPPLUGIN");
    return DialogTemplate{
        illustrator ? 1502 : 1422,
        c.c_str(),
        300,
        200,
        {
            LText(-1,
                  illustrator ? "The plug-in sends the pictures of Illustrator® straight to Orvanet, through memory."
                              : "The plug-in sends the pictures of Photoshop® (and of other paint programs that take its "
                                "plug-ins) straight to Orvanet, through memory.",
                  10, 36, 280, 18),
            LText(-1, "The plug-in file will be installed in the location below. When the folder is protected, "
                      "the system asks for the administrator's password.",
                  10, 56, 280, 18),
            LText(1071, "Location:", 10, 82, 40, 9),
            EditText(kFolderEdit, 52, 80, 214, 12, ES_AUTOHSCROLL),
            PushButton(kBrowse, "...", 270, 80, 20, 12),
            AutoCheckBox(kSubFolder, "Install the file in a sub-folder named \"Vantrel\"", 52, 98, 238, 10),
            LText(5054, "IMAGE|help|0|1", 10, 118, 16, 16),
            LText(-1, "$Learn more...", 30, 120, 200, 9),
            LText(5811, illustrator ? "HELP|Installing the plug-in|Install_the_Illustrator_plug-in.htm"
                                    : "HELP|Installing the plug-in|Install_the_Photoshop_plug-in.htm",
                  30, 132, 200, 9),
            LText(5812, illustrator ? "HELP|Using the plug-in|Use_the_Illustrator_plug-in.htm"
                                    : "HELP|Using the plug-in|Use_the_Photoshop_plug-in.htm",
                  30, 142, 200, 9),
            LText(5813, illustrator ? "HELP|Why a plug-in|Why_an_Illustrator_plug-in.htm"
                                    : "HELP|Why a plug-in|Why_a_Photoshop_plug-in.htm",
                  30, 152, 200, 9),
            LText(5053, "IMAGE|symbols|0|6|0|3", 10, 152, 10, 10),
            Separator(9999, 0, 170, 300),
            DefPushButton(IDOK, "  OK, Install...", 162, 178, 70, 15),
            PushButton(IDCANCEL, " Cancel ", 238, 178, 54, 15),
        }};
}

// The first call builds both templates; being static, they stay valid for as long as a dialog
// refers to them.
const DialogTemplate& PluginTemplateRef(bool illustrator) {
    static const DialogTemplate photoshop = PluginTemplate(false);
    static const DialogTemplate illus = PluginTemplate(true);
    return illustrator ? illus : photoshop;
}

constexpr uint32_t kPluginHelpIds[] = {5447, 1281, 5044, 1036, 5857, 1282, 0, 0};

// The values chosen in this run of the program.
struct PluginChoice {
    // Kept as the user typed it, not normalized, so the dialog shows the same text when it opens
    // again.
    QString folder;
    int subFolder = 1;
    bool warned = false;
};
// Returns a reference into static storage, so what InstallHostPlugin writes through it is still
// there at the next command for the same host.
PluginChoice& Choice(bool illustrator) {
    static PluginChoice choices[2];
    return choices[illustrator ? 1 : 0];
}

}  // namespace

CDialInstallPlugin::CDialInstallPlugin(bool illustrator, QWidget* parent)
    : CVtDialog(PluginTemplateRef(illustrator), parent) {
    SetHelpIds(kPluginHelpIds);
}

// Serves both directions: the members set before DoModal fill the controls, and on OK the
// controls' values come back for InstallHostPlugin to read.
void CDialInstallPlugin::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kFolderEdit, m_strFolder);
    DDX_Check(pDX, kSubFolder, m_bSubFolder);
}

bool CDialInstallPlugin::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // The shield where the system will ask for the administrator's password.
    const QString dest = PluginDestination(NormalizePluginFolder(m_strFolder), m_bSubFolder != 0, true);
    // An empty folder would make a destination directly under "/", such as
    // "/Vantrel/ExportToOrvanet.aip", and show the shield for a folder nobody named. The check
    // covers the folder the dialog opens with; StartHostwire tests the final one again.
    if (!m_strFolder.trimmed().isEmpty() && !CanWritePluginDestination(dest))
        if (auto* ok = qobject_cast<QPushButton*>(GetDlgItem(IDOK)))
            ok->setIcon(QIcon::fromTheme(QStringLiteral("security-high"), style()->standardIcon(QStyle::SP_VistaShield)));
    return true;
}

void CDialInstallPlugin::OnCommand(int id, int code, QWidget* control) {
    if (id == kBrowse && code == BN_CLICKED) return OnBrowse();
    CVtDialog::OnCommand(id, code, control);
}

void CDialInstallPlugin::OnBrowse() {
    const QString folder = QFileDialog::getExistingDirectory(this, QString::fromStdString(orv::LoadString(55157)));
    // A cancelled folder dialog returns an empty string, and the typed folder then stays as it
    // was.
    if (folder.isEmpty()) return;
    SetDlgItemText(kFolderEdit, QDir::toNativeSeparators(folder));
    GotoDlgCtrl(GetDlgItem(kFolderEdit));
}

// Cuts one trailing slash or backslash, then the blanks around the name, so that PluginDestination
// can append "/..." to it: "/opt/ps/" becomes "/opt/ps". A lone "/" becomes empty, which
// InstallHostPlugin refuses like a missing folder.
QString NormalizePluginFolder(const QString& typed) {
    QString f = typed;
    if (f.endsWith(QLatin1Char('/')) || f.endsWith(QLatin1Char('\\'))) f.chop(1);
    return f.trimmed();
}

QString PluginPayloadName(const QString& folder, bool illustrator) {
    if (!illustrator) return QStringLiteral("OVPLUGIN_8BE");
    // The whole path is searched, in any case, so "/apps/Illustrator CS4/Plug-ins" selects the CS4
    // payload because of a parent folder's name.
    return folder.toLower().contains(QLatin1String("cs4")) ? QStringLiteral("OVPLUGIN_AIP_CS4") : QStringLiteral("OVPLUGIN_AIP");
}

// Expects a folder without a trailing slash: "/opt/ps" with the sub-folder gives
// "/opt/ps/Vantrel/ExportToOrvanet.8be" for Photoshop. Nothing is created here.
QString PluginDestination(const QString& folder, bool subFolder, bool illustrator) {
    QString d = folder;
    if (subFolder) d += QStringLiteral("/Vantrel");
    return d + (illustrator ? QStringLiteral("/ExportToOrvanet.aip") : QStringLiteral("/ExportToOrvanet.8be"));
}

namespace {

// The folder a destination's missing folders would be made in (the destination's own folder when
// it exists); a file when one stands where a folder of the path should be.
QFileInfo NearestExistingFolder(const QString& destination) {
    // The first step drops the file name, the loop then climbs one folder at a time. With only
    // "/opt" present, "/opt/ps/Vantrel/ExportToOrvanet.8be" is tried as "/opt/ps/Vantrel",
    // "/opt/ps" and then "/opt"; the root ends the climb at the latest.
    QFileInfo at(QFileInfo(destination).absolutePath());
    while (!at.exists() && !at.isRoot()) at = QFileInfo(at.absolutePath());
    return at;
}

}  // namespace

// Decides both how Hostwire is started and which failure text is shown, so the two uses have to
// keep the same meaning.
bool CanWritePluginDestination(const QString& destination) {
    const QFileInfo at = NearestExistingFolder(destination);
    // A file in a folder's place is no protected folder: the administrator could not write
    // there either, and the user's own run says it is a file.
    return !at.isDir() || at.isWritable();
}

// Arguments go as a list without a shell, so blanks in a path need no quoting. With pkexec,
// Hostwire's own path becomes the first argument and the destination the second.
void HostwireCommand(const QString& hostwire, const QString& destination, bool writable, QString& program,
                     QStringList& arguments) {
    if (writable) {
        program = hostwire;
        arguments = {destination};
    } else {
        program = QStringLiteral("pkexec");
        arguments = {hostwire, destination};
    }
}

// Returns at once; `done` is called later from the event loop with Hostwire's exit code, or -1
// when it could not start, crashed or ran out of time. The process object belongs to `owner` until
// it deletes itself after the report.
void StartHostwire(const QString& hostwire, const QString& destination, const QString& workFolder, QObject* owner,
                   std::function<void(int exitCode, const QString& cause)> done, int timeoutMs) {
    QString program;
    QStringList arguments;
    HostwireCommand(hostwire, destination, CanWritePluginDestination(destination), program, arguments);
    auto* p = new QProcess(owner);
    p->setProgram(program);
    p->setArguments(arguments);
    p->setWorkingDirectory(workFolder);
    // Shared by the handlers below, since a normal end, a failed start and the timeout can each be
    // the one that reports.
    auto finish = std::make_shared<std::function<void(int, const QString&)>>(std::move(done));
    auto cause = std::make_shared<QString>();
    const auto end = [p, finish, cause](int code) {
        // An empty function means the outcome was already told: after a timeout, the killed
        // process still emits finished, which must not report a second time.
        if (!*finish) return;
        const auto report = std::move(*finish);
        *finish = nullptr;
        // Deleted later, not here, because this runs inside a signal of the process or of its
        // child timer.
        p->deleteLater();
        report(code, *cause);
    };
    // Hostwire asks Retry / Cancel on standard error (a plug-in in use) and reads the answer
    // from standard input; the cause of a failure comes there too.
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(p, &QProcess::readyReadStandardError, p, [p, pending, cause] {
        *pending += p->readAllStandardError();
        const QByteArray causeLine = QByteArray(kHostwireCaption) + ": " + kHostwireCauseMark;
        // Output arrives in pieces of any size, so only whole lines are taken and an unfinished
        // one waits in `pending` for the rest. If several lines give a cause, the last one is
        // kept.
        for (qsizetype eol; (eol = pending->indexOf('\n')) >= 0;) {
            const QByteArray line = pending->left(eol).trimmed();
            pending->remove(0, eol + 1);
            if (line.startsWith(causeLine)) *cause = QString::fromUtf8(line.mid(causeLine.size()));
            if (!line.endsWith("[Retry/Cancel]")) continue;
            // Hostwire waits for the answer: while other work runs, the question waits for its end.
            WhenNoJobRuns(p, [p] {
                const std::string_view question = GetHostwireMessage(kMsgPluginInUse);
                const int answer = AfxMessageBox(QString::fromUtf8(question.data(), qsizetype(question.size())),
                                                 MB_RETRYCANCEL | MB_ICONEXCLAMATION);
                // Anything but Retry is sent as a cancel; the newline ends the answer.
                p->write(answer == IDRETRY ? "r\n" : "c\n");
            });
        }
    });
    QObject::connect(p, &QProcess::finished, p, [end](int code, QProcess::ExitStatus status) {
        end(status == QProcess::NormalExit ? code : -1);
    });
    // Only a failed start is handled here, because finished does not follow it; after a crash
    // finished comes as well and reports -1.
    QObject::connect(p, &QProcess::errorOccurred, p, [end](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) end(-1);
    });
    auto* timer = new QTimer(p);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, p, [p, end] {
        p->kill();
        end(-1);
    });
    // The limit spans the whole run, including the time the password prompt or the Retry question
    // stays open, as nothing restarts the timer. All signals are connected before start(), so an
    // early failure is not missed.
    timer->start(timeoutMs);
    p->start();
}

QString HostwireOutcomeText(int exitCode, bool illustrator, const QString& destination, const QString& cause) {
    if (exitCode == 0) {
        return orv::ToQString(orv::LoadMessageText(illustrator ? 55967 : 55956));
    }
    // Empty text tells the caller to show nothing, as the user cancelled it himself.
    if (exitCode == kHostwireExitCancelled) return {};
    // Not started, or the administrator's rights not given (pkexec's 126 and 127): nothing was
    // written. Into a protected folder it is the administrator tool that failed, not the path.
    if (exitCode < 0 || exitCode == 126 || exitCode == 127) {
        // A negative code also covers a crash and the timeout. A writable destination means pkexec
        // was not involved, so the message names the destination; otherwise it names the nearest
        // existing folder, the one that is protected.
        if (CanWritePluginDestination(destination)) return AppFormat(55955, {destination});
        return AppFormat(exitCode == 126 ? 63711 : 63710, {NearestExistingFolder(destination).absoluteFilePath()});
    }
    const std::string_view text = GetHostwireMessage(exitCode);
    // A code without a message of its own gets the general failure text with the destination.
    if (text.empty()) return AppFormat(55955, {destination});
    const QString said = QString::fromUtf8(text.data(), qsizetype(text.size()));
    return cause.isEmpty() ? said : said + QStringLiteral("\n\n") + cause;
}

namespace {

bool s_bHostwireRunning = false;

// Both commands: the host's folder asked for, then Hostwire run on the host's payload.
void InstallHostPlugin(QWidget* frame, bool illustrator) {
    if (s_bHostwireRunning) {
        QApplication::beep();
        return;
    }
    PluginChoice& choice = Choice(illustrator);
    // No host folder is known on this system: the user names it.
    if (choice.folder.isEmpty() && !choice.warned) {
        choice.warned = true;
        const QString warning = orv::ToQString(orv::LoadMessageText(illustrator ? 55966 : 55951));
        AppMessageBox(warning + QStringLiteral("\n\n") + AppText(55952), MB_ICONEXCLAMATION);
    }
    QString folder;
    // Asks until the folder is absolute. The entries are stored before the check, so a refused
    // name is there to correct; Cancel leaves the earlier choice untouched.
    for (;;) {
        CDialInstallPlugin dlg(illustrator, frame);
        dlg.m_strFolder = choice.folder;
        dlg.m_bSubFolder = choice.subFolder;
        if (dlg.DoModal() != IDOK) return;
        choice.folder = dlg.m_strFolder;
        choice.subFolder = dlg.m_bSubFolder;
        folder = NormalizePluginFolder(dlg.m_strFolder);
        // A relative name would land beside the installer in the program's working folder.
        if (!folder.isEmpty() && QDir::isAbsolutePath(folder)) break;
        AppMessageBoxId(55960, MB_ICONHAND);
    }
    const QString work = QString::fromStdString(GetTempSubFolder());
    // HostwireCommand passes only the destination, so the payload is put next to Hostwire under
    // the name both sides share.
    const QString payload = work + QLatin1String(kPluginPayloadName);
    const QString hostwire = work + QStringLiteral("Hostwire");
    if (work.isEmpty() ||
        !WriteResourceToFile("VTZB", PluginPayloadName(folder, illustrator).toStdString(), payload.toStdString())) {
        QFile::remove(payload);
        AppMessageBox(AppFormat(55955, {payload}), MB_ICONHAND);
        return;
    }
    // The unpacked file needs the owner's execute permission before it can be started; if either
    // step fails, both files are removed again.
    if (!ExtractVtzbResource("PLUGIN_INSTALLER", hostwire.toStdString()) ||
        !QFile::setPermissions(hostwire, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)) {
        QFile::remove(payload);
        QFile::remove(hostwire);
        AppMessageBox(AppFormat(55955, {hostwire}), MB_ICONHAND);
        return;
    }
    // Hostwire runs on its own while the windows stay live; the outcome is told when it ends.
    s_bHostwireRunning = true;
    const QString destination = PluginDestination(folder, choice.subFolder != 0, illustrator);
    // Without a frame the application owns the process. The callback holds copies of its values,
    // since this function has long returned when it runs.
    StartHostwire(hostwire, destination, work, frame ? static_cast<QObject*>(frame) : qApp,
                  [hostwire, payload, illustrator, destination](int code, const QString& cause) {
                      // The flag is cleared and the files are removed before the message box,
                      // whose event loop could let the user start the next installation; removing
                      // them afterwards could delete that one's files.
                      s_bHostwireRunning = false;
                      // Both are in the user's private temporary folder: one left over harms nothing.
                      QFile::remove(hostwire);
                      QFile::remove(payload);  // Hostwire deletes it; not when it never ran
                      const QString text = HostwireOutcomeText(code, illustrator, destination, cause);
                      if (!text.isEmpty()) AppMessageBox(text, code == 0 ? MB_ICONASTERISK : MB_ICONHAND);
                  });
}

}  // namespace

void OnInstallIllustratorPlugin(QWidget* frame) { InstallHostPlugin(frame, true); }

void OnInstallPhotoshopPlugin(QWidget* frame) { InstallHostPlugin(frame, false); }

bool IsHostwireRunning() { return s_bHostwireRunning; }
