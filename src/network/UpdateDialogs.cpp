/*
 * Shows the update check to the user and deals with what it leaves behind. RunUpdateCheck() runs
 * the progress dialog, whose OnInitDialog() starts a thread on RunUpdateProtocol(); the sink turns
 * each report into a queued call, so the controls are touched on the interface thread only. The
 * two threads share the m_bAbort flag, and cancelling sets it and then waits for the final report
 * before the dialog closes. Afterwards RunUpdateCheck() moves the downloaded program to the
 * download folder, deletes it, or shows the failure dialog, depending on the dialog's answer and
 * m_nStatus.
 */
#include "network/UpdateDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>

#include "settings/AppGlobals.h"
#include "settings/AppTexts.h"
#include "network/HttpDownload.h"
#include "settings/Language.h"
#include "ui/MessageBox.h"
#include "ui/UiFonts.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"
#include "util/TempFiles.h"

using namespace orv::ui;

namespace {

constexpr int kScreenPicture = 5955, kArrowsOut = 5723, kArrowsIn = 5724, kServerPicture = 5722, kDonePicture = 5725;
constexpr int kStatusLine = 1001, kHeadline = 1002, kProgressBar = 5036, kTimeLeftLabel = 5953, kTimeLeft = 1004;

// Several controls share one place and rely on ShowCtrl() to take turns: the two arrow animations
// have the same rectangle, the screen and done pictures too, and the status line overlaps the
// headline and the progress bar. Showing one of them means hiding its counterpart.
const DialogTemplate& CheckForUpdatesTemplate() {
    static const DialogTemplate tpl{
        1536,
        "Check for Updates/d:1",
        290,
        112,
        {
            LText(kScreenPicture, "IMAGE|screen|1", 10, 12, 40, 40),
            LText(kArrowsOut, "IMAGE|arrowanim3x1|1|3|150", 54, 24, 36, 16),
            LText(kArrowsIn, "IMAGE|arrowleftanim3x1|1|3|150", 54, 24, 36, 16),
            LText(kServerPicture, "IMAGE|webupdate|1", 94, 12, 40, 40),
            LText(kDonePicture, "IMAGE|updateok|1", 10, 12, 40, 40),
            LText(kStatusLine, "<status>", 142, 14, 140, 36),
            LText(kHeadline, "<status>", 142, 10, 140, 20),
            LText(kProgressBar, "VTPROGRESS", 142, 34, 140, 10),
            LText(kTimeLeftLabel, "Estimated time left:", 142, 50, 140, 9),
            LText(kTimeLeft, "Calculating...", 142, 60, 140, 18),
            PushButton(IDOK, " &Apply Update ", 146, 90, 70, 15),
            DefPushButton(IDCANCEL, "Cancel", 222, 90, 60, 15),
        }};
    return tpl;
}

const DialogTemplate& UpdateFailedTemplate() {
    static const DialogTemplate tpl{
        1537,
        "Check for Updates Failed/d:1",
        260,
        118,
        {
            LText(5711, "IMAGE|err|1", 7, 7, 32, 32),
            LText(-1, "}Check for Update Failed", 46, 8, 206, 12),
            LText(5949, "The Check for Update of the application failed to complete for the following reason:", 46, 24,
                  206, 18),
            LText(5951, "@<error_message>", 58, 46, 194, 20),
            LText(5053, "IMAGE|symbols|0|6|0|0", 46, 46, 10, 10),
            LText(-1, "Please try again or contact Vantrel if the problem persists. ", 46, 72, 206, 18),
            DefPushButton(IDOK, "OK", 194, 96, 58, 15),
        }};
    return tpl;
}

// Picks the unit by size: 1000 stays a plain number, 1536 becomes 1.5 (1536 / 1024) and 1572864
// becomes 1.50 (1572864 / 1048576), each in its own message text.
QString UpdateSizeText(int64_t n) {
    if (n < 1024) return AppFormat(56016, {QString::number(n)});
    if (n >= 1048576) return AppFormat(56018, {QString::number(double(n) / 1048576.0, 'f', 2)});
    return AppFormat(56017, {QString::number(double(n) / 1024.0, 'f', 1)});
}

// The worker's reports as queued calls on the dialog (the dialog outlives the worker: its
// destructor stops and waits for it, and the worker never waits for the dialog without watching
// its stop flag).
class CDialogUpdateSink : public IUpdateCheckSink {
public:
    CDialogUpdateSink(CDialCheckForUpdates* dlg, const std::atomic<bool>* stop) : m_dlg(dlg), m_stop(stop) {}
    template <class F>
    void Post(F&& f) {
        // The dialog is the receiver, so the functor runs on the dialog's thread, and Qt drops
        // calls still queued when the dialog is destroyed. Functors must capture by value, since
        // the worker has moved on by the time they run.
        QMetaObject::invokeMethod(m_dlg, std::forward<F>(f), Qt::QueuedConnection);
    }
    void OnContacting() override {
        Post([d = m_dlg] {
            d->SetStatusTextId(56067);
            d->ShowCtrl(kArrowsOut, true);
            d->ShowCtrl(kArrowsIn, false);
        });
    }
    void OnDownloading(const QString& shown) override {
        Post([d = m_dlg, shown] { d->ShowDownloading(shown); });
    }
    void OnTotal(int64_t bytes) override {
        Post([d = m_dlg, bytes] { d->SetProgressTotal(bytes); });
    }
    void OnProgress(int percent, int64_t done, int64_t total, int64_t secondsLeft) override {
        Post([d = m_dlg, percent, done, total, secondsLeft] {
            // The caption and the bar move together and only when the percentage changed; the
            // time-left line follows its own condition.
            if (percent >= 0) {
                d->SetPercentCaption(percent);
                d->SetProgressPos(done);
            }
            if (secondsLeft >= 0) d->SetTimeLeftText(secondsLeft, done, total);
        });
    }
    bool AskContinueInEnglish() override {
        // 0 means not answered yet, 1 Yes, 2 No. The value is shared because a stop can end the
        // wait while the queued question is still pending or open, and its later answer must still
        // have somewhere to go.
        auto answer = std::make_shared<std::atomic<int>>(0);
        Post([answer] { *answer = AppMessageBoxId(55965, MB_YESNO | MB_ICONQUESTION) == IDYES ? 1 : 2; });
        while (*answer == 0 && !m_stop->load()) QThread::msleep(20);
        return *answer == 1;
    }
    void OnFinished(const UpdateCheckResult& result) override {
        Post([d = m_dlg, result] { d->OnUpdateFinished(result); });
    }

private:
    CDialCheckForUpdates* m_dlg;
    const std::atomic<bool>* m_stop;
};

}  // namespace

CDialCheckForUpdates::CDialCheckForUpdates(UpdateCheckJob job, QWidget* parent)
    : CVtDialog(CheckForUpdatesTemplate(), parent), m_job(std::move(job)) {}

// The wait has to happen in the destructor's body: the worker uses m_job, m_bAbort and the sink,
// which are destroyed right after it.
CDialCheckForUpdates::~CDialCheckForUpdates() { StopWorker(); }

void CDialCheckForUpdates::StopWorker() {
    if (!m_pThread) return;
    // The flag must be set before the wait, otherwise the wait would last until the check ended by
    // itself.
    m_bAbort = true;
    m_pThread->wait();
    m_pThread.reset();
}

bool CDialCheckForUpdates::OnInitDialog() {
    CVtDialog::OnInitDialog();
    SetCtrlFont(kStatusLine, UiFont::DialogBold);
    SetCtrlFont(kHeadline, UiFont::DialogBold);
    ShowCtrl(IDOK, false);
    ShowCtrl(kArrowsOut, true);
    for (const int id : {kArrowsIn, kDonePicture, kProgressBar, kHeadline, kTimeLeftLabel, kTimeLeft}) ShowCtrl(id, false);
    SetDlgItemText(kStatusLine, QString());
    // The sink has to exist before the thread starts, because the worker's first act is to report
    // through it.
    m_pSink = std::make_unique<CDialogUpdateSink>(this, &m_bAbort);
    m_pThread.reset(QThread::create([this] { RunUpdateProtocol(m_job, m_bAbort, *m_pSink); }));
    if (!m_pThread) {
        EndDialog(IDCANCEL);
        return true;
    }
    m_pThread->start();
    return true;
}

void CDialCheckForUpdates::SetStatusText(const QString& text) { SetDlgItemText(kStatusLine, text); }
void CDialCheckForUpdates::SetStatusTextId(uint32_t id) { SetStatusText(AppText(id)); }
void CDialCheckForUpdates::SetPercentCaption(int percent) { setWindowTitle(AppFormat(56084, {QString::number(percent)})); }

void CDialCheckForUpdates::SetProgressTotal(int64_t bytes) {
    // The bar counts in units of 1024 bytes, which keeps large files within int: 2147483648 bytes
    // become 2097152. The range is rounded to the nearest unit and positions are rounded down, so
    // a position within the total never passes the range.
    if (auto* bar = qobject_cast<CVtProgress*>(GetCtrlObject(kProgressBar))) bar->SetRange(int((bytes + 512) / 1024));
}

void CDialCheckForUpdates::SetProgressPos(int64_t bytes) {
    if (auto* bar = qobject_cast<CVtProgress*>(GetCtrlObject(kProgressBar))) bar->SetPos(int(bytes / 1024));
}

// Three message texts cover the cases: 45 gives seconds only, 120 gives 2 minutes because 120 % 60
// is 0, and 125 gives 2 minutes and 5 seconds.
void CDialCheckForUpdates::SetTimeLeftText(int64_t seconds, int64_t done, int64_t total) {
    const QString sizes = AppFormat(56012, {UpdateSizeText(done), UpdateSizeText(total)});
    QString time;
    if (seconds < 60) time = AppFormat(56013, {QString::number(seconds)});
    else if (seconds % 60 == 0) time = AppFormat(56014, {QString::number(seconds / 60)});
    else time = AppFormat(56015, {QString::number(seconds / 60), QString::number(seconds % 60)});
    SetDlgItemText(kTimeLeft, AppFormat(56019, {time, sizes}));
}

void CDialCheckForUpdates::ShowDownloading(const QString& versionShown) {
    ShowCtrl(kStatusLine, false);
    ShowCtrl(kArrowsOut, false);
    for (const int id : {kArrowsIn, kProgressBar, kTimeLeftLabel, kTimeLeft, kHeadline}) ShowCtrl(id, true);
    SetDlgItemText(kHeadline, AppFormat(56070, {versionShown}));
}

void CDialCheckForUpdates::OnUpdateFinished(const UpdateCheckResult& result) {
    // From here on the worker makes no more reports, so OnCancel() may close the dialog at once.
    m_bFinished = true;
    m_nStatus = result.status;
    m_strErrorText = result.errorText;
    m_strLocalFile = result.localFile;
    m_strNewVersion = result.newVersion;
    // The user can cancel after the worker succeeded but before this queued call ran. The stop
    // wins then: the status is replaced, so that RunUpdateCheck() stays silent, and the file is
    // deleted.
    if (m_bAbort.load()) {
        m_nStatus = kUpdateStopped;
        // What a stopped check downloaded is not kept.
        if (!m_strLocalFile.isEmpty()) QFile::remove(m_strLocalFile);
        m_strLocalFile.clear();
        EndDialog(IDCANCEL);
        return;
    }
    const auto showEnd = [this] {
        for (const int id : {kArrowsOut, kArrowsIn, kScreenPicture, kServerPicture, kProgressBar, kHeadline,
                             kTimeLeftLabel, kTimeLeft})
            ShowCtrl(id, false);
        ShowCtrl(kDonePicture, true);
        ShowCtrl(kStatusLine, true);
    };
    if (m_nStatus == kUpdateDownloaded) {
        showEnd();
        SetStatusTextId(56083);
        ShowCtrl(IDOK, true);
        EnableCtrlById(IDOK, true);
        SetDefID(IDOK);
        GotoDlgCtrl(GetDlgItem(IDOK));
        // The hand-over opens the desktop's file manager, never asks for rights: no shield.
        setWindowTitle(AppText(56085));
        return;
    }
    if (m_nStatus == kUpdateIsCurrent || m_nStatus == kUpdateDeclinedEnglish) {
        showEnd();
        SetStatusText(AppFormat(m_nStatus == kUpdateIsCurrent ? 56071 : 56078, {AppText(992)}));
        SetDlgItemText(IDCANCEL, AppText(56077));
        return;
    }
    // Any other status is a failure: the dialog closes without a word and RunUpdateCheck() shows
    // the reason.
    EndDialog(IDCANCEL);
}

void CDialCheckForUpdates::OnCommand(int id, int code, QWidget* control) {
    if (id == IDOK && code == BN_CLICKED) {
        // Apply counts only once a download is complete; before that the command is swallowed, so
        // it cannot close the dialog under a running worker.
        if (m_bFinished && m_nStatus == kUpdateDownloaded) EndDialog(IDOK);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

void CDialCheckForUpdates::OnCancel() {
    if (m_bFinished) {
        EndDialog(IDCANCEL);
        return;
    }
    // A second cancel changes nothing while the first is still being carried out.
    if (m_bAbort.load()) return;
    for (const int id : {kProgressBar, kHeadline, kTimeLeftLabel, kTimeLeft}) ShowCtrl(id, false);
    ShowCtrl(kStatusLine, true);
    SetStatusTextId(56024);
    // The dialog stays open after this; the worker notices the flag, and its final report closes
    // the dialog through OnUpdateFinished().
    m_bAbort = true;
    EnableCtrlById(IDCANCEL, false);
}

CDialUpdateFailed::CDialUpdateFailed(QWidget* parent) : CVtDialog(UpdateFailedTemplate(), parent) {}

void CDialUpdateFailed::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Fills the message line from m_strMessage, which therefore has to be set before DoModal().
    DDX_Text(pDX, 5951, m_strMessage);
}

QString UpdateFailureText(int status, const QString& errorText) {
    if (!errorText.isEmpty()) return errorText;
    return AppText(uint32_t(status));
}

UpdateCheckJob DefaultUpdateCheckJob() {
    UpdateCheckJob job;
    job.server = AppText(1004);
    job.folder = QStringLiteral("orvanet");
    job.product = AppText(990);
    job.version = AppText(991);
    job.languageCode = g_nCurrentLanguage;
    // Without a temporary folder the field stays empty, and the worker then refuses the job before
    // any request.
    if (!GetTempFolderPath().empty()) job.tempFolder = QString::fromStdString(GetTempSubFolder());
    StoredProxyCredentials(job.proxyUser, job.proxyPassword);
    return job;
}

QString UpdateDownloadPage() {
    // Slashes at the end are cut first, so the address gets exactly one before "download", however
    // the stored text ends.
    QString site = AppText(1004);
    while (site.endsWith(QLatin1Char('/'))) site.chop(1);
    return site + QStringLiteral("/download/");
}

QString HandOverDownloadedUpdate(const QString& file, const QString& downloadFolder) {
    if (downloadFolder.isEmpty() || !QDir().mkpath(downloadFolder)) return {};
    const QFileInfo info(file);
    const QDir dir(downloadFolder);
    QString target = dir.filePath(info.fileName());
    // A taken name gets a number before its extension: "a.exe" becomes "a (2).exe", then "a
    // (3).exe", up to 999. The check after the loop catches the case where all of them are taken,
    // so an existing file is never chosen as the target.
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = dir.filePath(QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
    if (QFileInfo::exists(target)) return {};
    if (!QFile::rename(file, target)) {
        // Another file system: copied, then the temporary one removed.
        if (!QFile::copy(file, target)) return {};
        QFile::remove(file);
    }
    return target;
}

void RunUpdateCheck(QWidget* parent, const std::function<void(const QString& address)>& openPage) {
    CDialCheckForUpdates dlg(DefaultUpdateCheckJob(), parent);
    const int answer = dlg.DoModal();
    if (answer == IDOK && !dlg.m_strLocalFile.isEmpty()) {
        const QString placed =
            HandOverDownloadedUpdate(dlg.m_strLocalFile, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
        // An empty path means the move failed: the temporary file is deleted and the user is told,
        // and the download page is not opened.
        if (placed.isEmpty()) {
            QFile::remove(dlg.m_strLocalFile);
            CDialUpdateFailed failed(parent);
            failed.m_strMessage = AppText(56082);
            failed.DoModal();
            return;
        }
        if (openPage) openPage(UpdateDownloadPage());
        return;
    }
    // Nothing kept in the temporary folder for a download the user did not take.
    if (!dlg.m_strLocalFile.isEmpty()) QFile::remove(dlg.m_strLocalFile);
    const int s = dlg.m_nStatus;
    // These four outcomes were already shown in the dialog or chosen by the user; whatever else
    // remains is a failure with a message to show.
    if (s == kUpdateDownloaded || s == kUpdateIsCurrent || s == kUpdateDeclinedEnglish || s == kUpdateStopped) return;
    CDialUpdateFailed failed(parent);
    failed.m_strMessage = UpdateFailureText(s, dlg.m_strErrorText);
    failed.DoModal();
}
