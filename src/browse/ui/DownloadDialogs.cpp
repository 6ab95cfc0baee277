#include "browse/ui/DownloadDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "network/FtpClient.h"
#include "network/HttpDownload.h"
#include "app/FeatureHooks.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

enum : int {
    kDownloadAddressEdit = 5000,
    kDownloadStatus = 1001,
    kDownloadFrom = 1002,
    kDownloadTimeLeft = 1004,
    kDownloadRate = 1005,
    kDownloadProgressBar = 5036,
    kLoginUser = 5786,
    kLoginPassword = 5508,
    kLoginServer = 5722,
};
constexpr int64_t kDownloadMaxBytes = int64_t{2} << 30;

const DialogTemplate& DownloadFileTemplate() {
    static const DialogTemplate tpl{
        1520,
        "Download a File/d:2",
        300,
        150,
        {
            LText(5721, "IMAGE|internet|1", 7, 7, 40, 40),
            LText(-1,
                  "Vantrel Sillaret can download and automatically open files stored on an Internet server. Enter "
                  "the full internet address of the document below:",
                  56, 8, 236, 26),
            LText(-1, "&Address:", 56, 40, 40, 9),
            EditText(kDownloadAddressEdit, 56, 51, 236, 12, ES_AUTOHSCROLL),
            LText(-1,
                  "*The file will be downloaded to a temporary folder and opened in a document window. If you want "
                  "to keep the file, save it or add it in the Librarian (downloaded files are deleted when you quit "
                  "the application).",
                  56, 68, 236, 34),
            LText(5805, "HELP|Which files formats are supported by Orvanet?|Supported_Media_Types.htm", 56, 106, 236, 9),
            DefPushButton(IDOK, "OK", 170, 128, 58, 15),
            PushButton(IDCANCEL, "Cancel", 234, 128, 58, 15),
        }};
    return tpl;
}

const DialogTemplate& DownloadProgressTemplate() {
    static const DialogTemplate tpl{
        124,
        "Download In Progress.../d:1",
        280,
        130,
        {
            LText(5721, "IMAGE|internet|1", 7, 7, 32, 32),
            LText(5723, "IMAGE|arrowanim3x1|1|3|150", 44, 16, 40, 16),
            LText(5722, "IMAGE|screen|1", 90, 7, 32, 32),
            LText(kDownloadStatus, "", 7, 44, 266, 10),
            LText(kDownloadFrom, "", 7, 56, 266, 9),
            LText(kDownloadProgressBar, "VTPROGRESS", 7, 70, 266, 10),
            LText(-1, "Estimated time left:", 7, 86, 70, 9),
            // The time left takes the whole row: "(... of ... copied)" runs long.
            LText(kDownloadTimeLeft, "", 80, 86, 193, 9),
            LText(-1, "Download file to:", 7, 98, 70, 9),
            LText(1006, "Temporary Folder", 80, 98, 100, 9),
            RText(kDownloadRate, "", 183, 98, 90, 9),
            PushButton(IDCANCEL, "Cancel", 215, 110, 58, 15),
        }};
    return tpl;
}

const DialogTemplate& HttpLoginTemplate() {
    static const DialogTemplate tpl{
        0,
        "Authentication Required/d:2",
        260,
        120,
        {
            LText(5721, "IMAGE|internet_lock|1", 7, 7, 40, 40),
            LText(-1, "The server asks for a username and a password:", 56, 8, 196, 10),
            LText(kLoginServer, "", 56, 20, 196, 10),
            LText(5953, "&Username:", 56, 42, 50, 9),
            EditText(kLoginUser, 108, 40, 140, 12, ES_AUTOHSCROLL),
            LText(5954, "&Password:", 56, 60, 50, 9),
            EditText(kLoginPassword, 108, 58, 140, 12, ES_AUTOHSCROLL | ES_PASSWORD),
            DefPushButton(IDOK, "OK", 130, 98, 58, 15),
            PushButton(IDCANCEL, "Cancel", 194, 98, 58, 15),
        }};
    return tpl;
}

QString DownloadString(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }
QString DownloadFill(uint32_t id, std::initializer_list<QString> args) {
    QString text = DownloadString(id);
    // QString::arg fills %1, %2, ... once each, so a value holding "%1" is never filled again.
    for (const QString& a : args) text = text.arg(a);
    return text;
}

}  // namespace

QString DownloadCannotCreateText(const QString& path, int code) {
    const QString cause = code ? QString::fromLocal8Bit(std::strerror(code)) : QString();
    return DownloadFill(62852, {DownloadFill(56023, {QString::number(code)}), path, cause});
}

// ---------------------------------------------------------------------------------------------

CDialDownloadFile::CDialDownloadFile(QWidget* parent) : CVtDialog(DownloadFileTemplate(), parent) {}

void CDialDownloadFile::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kDownloadAddressEdit, m_strAddress);
    DDV_MaxChars(pDX, m_strAddress, 256);
}

CDialHttpLogin::CDialHttpLogin(QWidget* parent) : CVtDialog(HttpLoginTemplate(), parent) {}

bool CDialHttpLogin::OnInitDialog() {
    const bool result = CVtDialog::OnInitDialog();
    SetDlgItemText(kLoginServer, m_strServer);
    return result;
}

void CDialHttpLogin::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kLoginUser, m_strUserName);
    DDX_Text(pDX, kLoginPassword, m_strPassword);
}

// ---------------------------------------------------------------------------------------------

CDialDownloadProgress::CDialDownloadProgress(QWidget* parent) : CVtDialog(DownloadProgressTemplate(), parent) {}

bool CDialDownloadProgress::OnInitDialog() {
    const bool result = CVtDialog::OnInitDialog();
    m_strTitle = windowTitle();
    SetCtrlFont(kDownloadStatus, UiFont::DialogBold);
    if (m_fnStop) {
        // Already under way: the owner feeds the bytes.
        m_bStarted = true;
        SetDlgItemText(1006, QFileInfo(m_strTargetFile).absolutePath());
        ShowSource(QUrl(m_strAddress));
        return result;
    }
    // An ftp address goes to the FTP client; "ftp." without a scheme is one too.
    m_bFtp = ParseFtpAddress(m_strAddress).has_value();
    const QString address = m_bFtp ? m_strAddress.trimmed() : HttpDownloadAddress(m_strAddress);
    if (address.isEmpty()) {
        // An address that is no ftp or http(s) address even with "http://" in front: closed silently.
        m_bFinished = true;
        QTimer::singleShot(0, this, [this] { EndDialog(IDCANCEL); });
        return result;
    }
    // The name is taken at once, and a file already there kept as it is: the download puts its
    // file in place only whole. Only a file this window created is its own (one another program
    // put there at the same moment is not), so the name is taken by an exclusive create.
    const QByteArray native = QFile::encodeName(m_strTargetFile);
    int file = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    const bool made = file >= 0;
    if (!made && errno == EEXIST) file = ::open(native.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (file < 0) {
        const int error = errno;
        m_bFinished = true;
        QTimer::singleShot(0, this, [this, error] {
            AfxMessageBox(DownloadCannotCreateText(m_strTargetFile, error), MB_OK);
            EndDialog(IDCANCEL);
        });
        return result;
    }
    ::close(file);
    m_bMadeTarget = made;
    ShowSource(QUrl(m_bFtp && !address.contains(QLatin1String("://")) ? QStringLiteral("ftp://") + address : address));
    QTimer::singleShot(0, this, [this] { m_bFtp ? RunFtpDownload() : RunDownload(); });
    return result;
}

void CDialDownloadProgress::ShowSource(const QUrl& url) {
    m_strServer = url.host();
    m_strDisplayName = orv::ToQString(DownloadDisplayName(orv::ToStdString(url.path())));
    SetDlgItemText(kDownloadFrom, DownloadFill(55997, {m_strDisplayName, m_strServer}));
}

void CDialDownloadProgress::FollowTransfer(std::function<void()> stop) { m_fnStop = std::move(stop); }

void CDialDownloadProgress::EndTransfer(const QString& error) {
    if (m_bFinished) return;
    m_strError = error;
    Finish(!error.isEmpty());
}

void CDialDownloadProgress::RunDownload() {
    if (m_bStarted || m_bFinished) return;
    m_bStarted = true;
    // A close of the windows beneath stops the download first.
    const CRunningJob job(parentWidget(), [this] { OnCancel(); });
    HttpDownloadOptions options;
    options.stop = &m_bAbort;
    options.allowDialogs = true;
    options.dialogParent = this;
    options.maxBytes = kDownloadMaxBytes;
    StoredProxyCredentials(options.proxyUserName, options.proxyPassword);
    options.status = [this](HttpDownloadStage stage, const QString& info) { OnStage(static_cast<int>(stage), info); };
    options.progress = [this](int64_t done, int64_t total) { OnProgress(done, total); };
    int httpStatus = 0, networkError = 0;
    QString cause;
    options.httpStatus = &httpStatus;
    options.networkError = &networkError;
    options.errorText = &cause;
    for (;;) {
        const int code = HttpDownloadToFile(m_strAddress, m_strTargetFile, options);
        if (code == kDownloadOk) return Finish(false);
        if (m_bAbort || code == kDownloadStopped) return Finish(false);
        if (code == kDownloadNeedsLogin) {
            // Our own question for the server's user name and password, then the same request.
            CDialHttpLogin login(this);
            login.m_strServer = m_strServer;
            login.m_strUserName = options.userName;
            if (login.DoModal() == IDOK && !login.m_strUserName.isEmpty()) {
                options.userName = login.m_strUserName;
                options.password = login.m_strPassword;
                continue;
            }
        }
        switch (code) {
            case kDownloadCannotCreate: m_strError = DownloadCannotCreateText(m_strTargetFile, errno); break;
            case kDownloadSendFailed:
                m_strError = httpStatus == 0 && networkError == 0 ? DownloadString(56007)
                                                                  : DownloadFill(56006, {QString::number(networkError)});
                break;
            case kDownloadBadStatus:
            case kDownloadNeedsLogin:
            case kDownloadNeedsProxyLogin: m_strError = DownloadString(56008); break;  // the text has no code
            case kDownloadBadAddress: m_strError = DownloadFill(56005, {QString::number(code)}); break;
            default: m_strError = DownloadFill(56009, {QString::number(networkError ? networkError : code)}); break;
        }
        // The message carries a number at most: the cause follows it in words.
        if (code != kDownloadCannotCreate) m_strError = DownloadFailureWithCause(m_strError, cause);
        return Finish(true);
    }
}

void CDialDownloadProgress::RunFtpDownload() {
    if (m_bStarted || m_bFinished) return;
    m_bStarted = true;
    const CRunningJob job(parentWidget(), [this] { OnCancel(); });
    const std::optional<FtpAddress> address = ParseFtpAddress(m_strAddress);
    if (!address) return Finish(true);
    // The client blocks: it runs on a worker while this window stays live and shows the steps
    // and the bytes the client counts.
    CFtpClient client;
    client.m_pStop = &m_bAbort;
    client.m_nMaxBytes = kDownloadMaxBytes;
    int code = kDownloadOk, number = 0;
    QString cause;
    std::unique_ptr<QThread> worker(
        QThread::create([&] { code = FtpDownloadToFile(client, *address, m_strTargetFile, &number, &cause); }));
    QEventLoop loop;
    QTimer poll;
    int shown = -1;
    const auto show = [&] {
        const int step = client.m_nStep.load();
        if (step == kFtpStepTransfer) return OnProgress(client.m_nTransferred.load(), client.m_nTotal.load());
        // "Connecting to", then "Connected to" while the log-on and the request go.
        const int stage = int(step == kFtpStepCommand ? HttpDownloadStage::requestSent : HttpDownloadStage::connecting);
        if (stage <= shown || m_bRangeSet) return;
        shown = stage;
        OnStage(stage, m_strServer);
    };
    connect(&poll, &QTimer::timeout, &loop, show);
    connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    poll.start(100);
    worker->start();
    loop.exec();
    worker->wait();
    poll.stop();
    if (code == kDownloadOk) {
        OnProgress(client.m_nTransferred.load(), client.m_nTotal.load());
        return Finish(false);
    }
    if (m_bAbort || code == kDownloadStopped) return Finish(false);
    switch (code) {
        case kDownloadSendFailed: m_strError = DownloadFill(56006, {QString::number(number)}); break;
        case kDownloadCannotCreate: m_strError = DownloadFill(56023, {QString::number(number)}); break;
        default: m_strError = DownloadFill(56009, {QString::number(number)}); break;
    }
    m_strError = DownloadFailureWithCause(m_strError, cause);
    Finish(true);
}

void CDialDownloadProgress::OnStage(int stage, const QString& info) {
    static constexpr uint32_t kStageTexts[] = {55999, 56000, 56001, 55998, 56002, 56003};
    if (stage < 0 || stage >= static_cast<int>(std::size(kStageTexts)) || m_bAbort) return;
    const QString text = DownloadString(kStageTexts[stage]);
    SetDlgItemText(kDownloadStatus, text.contains(QLatin1String("%1")) ? text.arg(info) : text);
}

void CDialDownloadProgress::OnProgress(int64_t received, int64_t total) {
    if (m_bAbort || m_bFinished) return;
    auto* bar = qobject_cast<CVtProgress*>(GetCtrlObject(kDownloadProgressBar));
    if (!m_bRangeSet) {
        m_bRangeSet = true;
        m_clock.start();
        // A followed transfer may have received bytes before this window showed it: the timing
        // counts from here, with what arrived since.
        if (m_fnStop) m_texts.startBytes = m_texts.lastRateBytes = received;
        SetDlgItemText(kDownloadStatus, DownloadString(56011));
        // The rate and time left follow the clock too: a transfer that stalls shows it.
        auto* tick = new QTimer(this);
        connect(tick, &QTimer::timeout, this, [this] { OnProgress(m_nReceived, m_texts.total); });
        tick->start(500);
    }
    // A followed transfer's first reports may still be handing over what the engine held before
    // this window showed it: the timing counts again from what is there after the first second.
    if (m_fnStop && !m_bTimedFromFirstSecond && m_clock.elapsed() > 1000) {
        m_bTimedFromFirstSecond = true;
        m_texts.startMs = m_clock.elapsed();
        m_texts.startBytes = received;
    }
    m_nReceived = received;
    // A followed transfer may learn the length only after its first bytes.
    if (m_texts.total <= 0 && total > 0) {
        m_texts.total = total;
        if (bar) bar->SetRange(static_cast<int>((total + 512) / 1024));
    }
    if (!m_texts.Update(received, m_clock.elapsed(), orv::ToStdString(m_strDisplayName))) return;
    if (!m_texts.caption.empty()) {
        setWindowTitle(orv::ToQString(m_texts.caption));
        if (bar) bar->SetPos(static_cast<int>(received / 1024));
    }
    if (!m_texts.rate.empty()) SetDlgItemText(kDownloadRate, orv::ToQString(m_texts.rate));
    if (!m_texts.timeLeft.empty()) SetDlgItemText(kDownloadTimeLeft, orv::ToQString(m_texts.timeLeft));
}

void CDialDownloadProgress::Finish(bool failed) {
    m_bFinished = true;
    // The empty file made at the start goes with every failure and every stop; the download
    // itself never leaves a partial file. A followed transfer's file is its owner's, and a file
    // that was there before is the user's.
    if ((failed || m_bAbort) && !m_fnStop && m_bMadeTarget) QFile::remove(m_strTargetFile);
    if (m_bAbort) return EndDialog(IDCANCEL);
    if (failed) {
        // No "Completed" left in the caption behind the failure.
        if (!m_strTitle.isEmpty()) setWindowTitle(m_strTitle);
        AfxMessageBox(m_strError, MB_OK);
        return EndDialog(IDCANCEL);
    }
    EndDialog(IDOK);
}

void CDialDownloadProgress::OnCommand(int id, int code, QWidget* control) {
    if (id == IDCANCEL && code == BN_CLICKED) return OnCancel();
    CVtDialog::OnCommand(id, code, control);
}

void CDialDownloadProgress::OnCancel() {
    if (m_bFinished) return CVtDialog::OnCancel();
    if (!m_bStarted) {
        m_bAbort = true;
        return Finish(false);
    }
    // The window stays until the download has noticed the stop.
    if (m_bAbort.exchange(true)) return;
    EnableCtrlById(IDCANCEL, false);
    SetDlgItemText(kDownloadStatus, DownloadString(56024));
    if (m_fnStop) m_fnStop();
}

void CDialDownloadProgress::closeEvent(QCloseEvent* event) {
    if (m_bFinished) return CVtDialog::closeEvent(event);
    event->ignore();
    OnCancel();
}

// ---------------------------------------------------------------------------------------------

QString AskDownloadAddress(QWidget* parent) {
    CDialDownloadFile dlg(parent);
    if (dlg.DoModal() != IDOK) return {};
    return dlg.m_strAddress.trimmed();
}

bool RunDownloadProgress(const QString& url, const QString& file, QWidget* parent) {
    CDialDownloadProgress dlg(parent);
    dlg.m_strAddress = url;
    dlg.m_strTargetFile = file;
    return dlg.DoModal() == IDOK;
}

void RegisterDownloadDialogs() { SetDownloadDialogHooks({AskDownloadAddress, RunDownloadProgress}); }
