#include "browse/web/LinkDownload.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QPointer>
#include <QStringList>
#include <QTemporaryFile>
#include <QWebEngineDownloadRequest>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/MainFrame.h"
#include "app/SessionEnd.h"
#include "browse/ui/DownloadDialogs.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "util/FileUtils.h"

namespace {

// Asked when the program is left while files are still arriving.
constexpr uint32_t kQuitWhileDownloading = 62786;
// Said when the file of a download cannot be written.
constexpr uint32_t kDownloadNotWritten = 62795;

class CLinkDownload;

// The file the engine writes a download into until it is whole, beside the file it becomes.
QString PartOf(const QString& path) { return path + QStringLiteral(".download"); }

QString LoadText(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

// Why nothing could be written into `folder`, in the system's words, tried with a file of ours
// that goes at once; empty when a write goes through there.
QString WriteReasonIn(const QString& folder) {
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe.XXXXXX")));
    if (!probe.open()) return probe.errorString();
    // One block: a disk that cannot take it cut the file written before it.
    const QByteArray block(4096, '\n');
    errno = 0;
    const bool written = probe.write(block) == block.size() && probe.flush();
    const int code = errno;
    if (written) return {};
    return code ? QString::fromLocal8Bit(std::strerror(code)) : probe.errorString();
}

// The mode a new file gets under the user's umask (0666 less it), read from the process's status:
// setting the umask to learn it would touch the new files of other threads meanwhile.
std::optional<mode_t> NewFileMode() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("Umask:")) return 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return std::nullopt;
}

// The file `path` could not be written, for `cause`: nothing of it was kept.
QString NotWrittenText(const QString& path, const QString& cause) {
    return orv::ToQString(orv::LoadMessageText(kDownloadNotWritten)).arg(path, cause);
}

// Asked when the download is whole and another program has put a file at its name, or changed
// the one there, since it began: IDYES replaces it. Nobody is asked at a signal's end.
int AskReplaceArrivedFile(const QString& path) {
    if (IsEndingUnattended()) return IDNO;
    return AppMessageBox(QStringLiteral("\"%1\"\n\nAnother program made or changed this file while the download was under way.\n"
                                        "Overwrite it with the downloaded file?")
                             .arg(path),
                         MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
}

// The engine's number for a server that closed the connection before the length it announced.
constexpr int kServerClosedEarly = 38;

// The engine's words for why a transfer broke off; empty when it has none that fit. A server that
// stopped before the end is said as File > Download says it; the engine's words for a number its
// list does not name, and for a cancel (the user's own ends in no message), say the user
// cancelled, which the user did not.
QString InterruptionCause(const QWebEngineDownloadRequest& request) {
    const int reason = static_cast<int>(request.interruptReason());
    if (reason == kServerClosedEarly) return LoadText(62856);
    if (request.interruptReason() == QWebEngineDownloadRequest::UserCanceled ||
        !QMetaEnum::fromType<QWebEngineDownloadRequest::DownloadInterruptReason>().valueToKey(reason))
        return {};
    return request.interruptReasonString();
}

// Why the engine gave a download up: a file it could not write in the system's words, with the
// file chosen; a transfer that broke off with the engine's number and its words.
QString InterruptionText(const QWebEngineDownloadRequest& request, const QString& path) {
    int error = 0;
    switch (request.interruptReason()) {
        case QWebEngineDownloadRequest::FileNoSpace: error = ENOSPC; break;
        case QWebEngineDownloadRequest::FileTooLarge: error = EFBIG; break;
        case QWebEngineDownloadRequest::FileAccessDenied: error = EACCES; break;
        case QWebEngineDownloadRequest::FileNameTooLong: error = ENAMETOOLONG; break;
        case QWebEngineDownloadRequest::FileFailed:
        case QWebEngineDownloadRequest::FileTransientError: {
            // The engine's word for a failed write is vague: the folder says why, when it can.
            const QString reason = WriteReasonIn(QFileInfo(path).absolutePath());
            if (!reason.isEmpty()) return NotWrittenText(path, reason);
            break;
        }
        default: break;
    }
    if (error) return NotWrittenText(path, QString::fromLocal8Bit(std::strerror(error)));
    return DownloadFailureWithCause(LoadText(56009).arg(static_cast<int>(request.interruptReason())),
                                    InterruptionCause(request));
}

std::vector<CLinkDownload*>& RunningDownloads() {
    static std::vector<CLinkDownload*> running;
    return running;
}

// One download and its progress window, which owns it: both go when the download ends, and a
// download still running when its window goes is cancelled.
class CLinkDownload : public QObject {
public:
    // `written` is the file the engine writes, beside `path`, which it replaces once whole and
    // checked again.
    // `target` keeps the file the user agreed to replace, or none: checked again once the
    // download is whole.
    CLinkDownload(QWebEngineDownloadRequest* request, const COverwriteTarget& target, const QString& written,
                  CDialDownloadProgress* dialog)
        : QObject(dialog), m_nId(request->id()), m_strPath(target.Path()), m_strWritten(written), m_pDialog(dialog),
          m_target(target), m_bPage(request->isSavePageDownload()), m_bExisted(QFileInfo::exists(written)),
          m_bPartExisted(QFileInfo::exists(PartOf(written))) {
        RunningDownloads().push_back(this);
        Follow(request);
    }
    ~CLinkDownload() override {
        auto& running = RunningDownloads();
        running.erase(std::remove(running.begin(), running.end(), this), running.end());
        // The window is going: nothing is shown in it any more.
        if (m_bEnded) return;
        if (m_pRequest) m_pRequest->disconnect(this);
        if (m_pRequest && m_pRequest->state() == QWebEngineDownloadRequest::DownloadCompleted) return;
        if (m_pRequest && !m_pRequest->isFinished()) m_pRequest->cancel();
        RemoveWritten();
    }
    // Stops the download; the window closes at once and nothing of the file is left, whatever
    // state the engine is in: a file the engine has finished but that is not in place yet goes
    // too, and the file that was at the name stays.
    void Cancel() {
        // Whole already, with the question about another program's file open: its answer ends it.
        if (m_bEnded || m_bCommitting) return;
        if (m_pRequest && !m_pRequest->isFinished()) m_pRequest->cancel();
        // An engine that goes on after the cancel writes its file to the end: it goes then.
        if (m_pRequest && !m_pRequest->isFinished()) {
            const QStringList written = WrittenFiles();
            connect(m_pRequest, &QWebEngineDownloadRequest::isFinishedChanged, m_pRequest, [written] {
                for (const QString& file : written) (void)QFile::remove(file);
            });
        }
        End({}, true);
    }
    // The engine announces a download again when it resumes one that broke off: the same file,
    // followed through its new request, without a new question.
    void Resume(QWebEngineDownloadRequest* request) {
        if (m_pRequest) m_pRequest->disconnect(this);
        Follow(request);
        const QFileInfo target(m_strWritten);
        request->setDownloadDirectory(target.absolutePath());
        request->setDownloadFileName(target.fileName());
        request->accept();
    }
    uint32_t Id() const { return m_nId; }
    const QString& Path() const { return m_strPath; }

private:
    void Follow(QWebEngineDownloadRequest* request) {
        m_pRequest = request;
        // A page's save goes with its page (the window closed, another address): it has stopped.
        connect(request, &QObject::destroyed, this, [this] {
            if (!m_bEnded && !m_bCommitting) End(orv::ToQString(orv::LoadString(56009)).arg(0), true);
        });
        connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &CLinkDownload::ShowBytes);
        connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, &CLinkDownload::ShowBytes);
        // Ended once the engine's call is over: the window may say why.
        connect(request, &QWebEngineDownloadRequest::stateChanged, this, &CLinkDownload::OnState, Qt::QueuedConnection);
    }
    void ShowBytes() {
        if (m_pRequest && m_pRequest->receivedBytes() > 0)
            m_pDialog->ShowTransfer(m_pRequest->receivedBytes(), m_pRequest->totalBytes());
    }
    void OnState() {
        if (!m_pRequest || m_bEnded) return;
        switch (m_pRequest->state()) {
            case QWebEngineDownloadRequest::DownloadCompleted:
                ShowBytes();
                return End(Commit());
            case QWebEngineDownloadRequest::DownloadCancelled: {
                // The engine stops a page's save when the page goes (its window closed, another
                // address), and when it cannot write it: the page was not saved, which is said,
                // with the folder's reason when it has one.
                if (!m_bPage) return End({}, true);
                const QString reason = WriteReasonIn(QFileInfo(m_strPath).absolutePath());
                if (!reason.isEmpty()) return End(NotWrittenText(m_strPath, reason), true);
                return End(LoadText(56009).arg(static_cast<int>(m_pRequest->interruptReason())), true);
            }
            case QWebEngineDownloadRequest::DownloadInterrupted: {
                // The engine has given up (it resumes what it can before saying so), though the
                // request is not finished: it is stopped here and its part of the file goes.
                const QString error = InterruptionText(*m_pRequest, m_strPath);
                m_pRequest->cancel();
                return End(error, true);
            }
            default: return;
        }
    }
    void End(const QString& error, bool removePartial = false) {
        m_bEnded = true;
        if (m_pRequest) m_pRequest->disconnect(this);
        if (removePartial) RemoveWritten();
        m_pDialog->EndTransfer(error);
    }
    // The file the engine writes under: the name chosen, or one it made unique.
    QString EngineFile() const {
        if (!m_pRequest || m_bPage) return m_strWritten;
        return QDir(m_pRequest->downloadDirectory()).filePath(m_pRequest->downloadFileName());
    }
    // Only what this download wrote goes, the engine's part file too (it keeps that one to resume
    // from): a file that was there before it began stays. A file already gone is the usual case,
    // so a remove that finds nothing is not a failure.
    QStringList WrittenFiles() const {
        const QString engine = EngineFile();
        QStringList written;
        if (engine != m_strWritten || m_strWritten != m_strPath || !m_bExisted) written << engine;
        if (engine != m_strWritten || !m_bPartExisted) written << PartOf(engine);
        return written;
    }
    void RemoveWritten() {
        for (const QString& file : WrittenFiles()) (void)QFile::remove(file);
    }
    // The whole file of ours takes the target's name; the error text when it cannot. The engine
    // says a page's save finished even when it could not write it: what was written is checked
    // first, and the file that was there stays unless the new one is whole.
    QString Commit() {
        if (m_strWritten == m_strPath) return {};
        const QString written = EngineFile();
        // The engine's count of a page's bytes is no length (it may say 1); a file shorter than
        // it, an empty one, or a folder that cannot take one more block (the engine's writes
        // were cut there) is no page.
        if (m_bPage) {
            const qint64 size = QFileInfo(written).size();
            const qint64 reported = m_pRequest ? m_pRequest->receivedBytes() : 0;
            QString reason = WriteReasonIn(QFileInfo(m_strPath).absolutePath());
            if (reason.isEmpty() && size == 0) reason = LoadText(62862);
            if (reason.isEmpty() && size < reported) reason = LoadText(62861).arg(size).arg(reported);
            if (!reason.isEmpty()) {
                RemoveWritten();
                return NotWrittenText(m_strPath, reason);
            }
        }
        // The engine makes a saved page its user's alone: it gets the mode of any new file, the
        // umask's (a file it replaces keeps its own mode, as at every save).
        const std::optional<mode_t> mode = NewFileMode();
        if (mode && ::chmod(QFile::encodeName(written).constData(), *mode) != 0) {
            const int code = errno;
            RemoveWritten();
            return NotWrittenText(m_strPath, QString::fromLocal8Bit(std::strerror(code)));
        }
        // Another program's file that arrived at the name meanwhile is not replaced unasked.
        m_bCommitting = true;
        const TargetAnswer answer = m_target.Confirm(AskReplaceArrivedFile);
        m_bCommitting = false;
        if (answer != TargetAnswer::write) return KeepApart(written);
        // Put in place as every save is: through a link to its file, in place where a rename would
        // change what the file is.
        orv::ClearFileError();
        if (orv::PutKeptSaveInPlace(orv::QStringToPath(written), orv::QStringToPath(m_strPath))) return {};
        const int code = orv::LastFileError().error ? orv::LastFileError().error : EIO;
        RemoveWritten();
        return NotWrittenText(m_strPath, QString::fromStdString(orv::FileErrorWords(code)));
    }

    // The whole download under the next free name beside the target, which stays as it is; the
    // text that says so, or why it could not be kept.
    QString KeepApart(const QString& written) {
        const QFileInfo target(m_strPath);
        const std::string folder = orv::ToStdString(target.absolutePath());
        const std::string base = orv::ToStdString(target.suffix().isEmpty() ? target.fileName() : target.completeBaseName());
        const std::string extension = orv::ToStdString(target.suffix());
        const std::string from = orv::ToStdString(written);
        for (int tries = 0; tries < 100; ++tries) {
            const std::string free = MakeNumberedFileName(folder, base, extension);
            errno = 0;
            if (!free.empty() && MoveFileNoReplace(from, free))
                return QStringLiteral("\"%1\" was not replaced: another program made or changed it while the download was under way.\n"
                                      "The downloaded file was kept as \"%2\".")
                    .arg(m_strPath, orv::ToQString(free));
            if (free.empty() || errno != EEXIST) break;
        }
        const int code = errno ? errno : EEXIST;
        RemoveWritten();
        return NotWrittenText(m_strPath, QString::fromLocal8Bit(std::strerror(code)));
    }

    QPointer<QWebEngineDownloadRequest> m_pRequest;
    uint32_t m_nId;
    QString m_strPath;
    QString m_strWritten;
    CDialDownloadProgress* m_pDialog;
    COverwriteTarget m_target;
    // The engine's save of a page, not a linked file.
    bool m_bPage;
    // A file was at the written name, or at its part file's name, before the download began.
    bool m_bExisted;
    bool m_bPartExisted;
    bool m_bEnded = false;
    // The question about a file that arrived is open: the request is done with.
    bool m_bCommitting = false;
};

// Asks before the main window closes while downloads run; they stop once it does close.
class CQuitGuard : public QObject {
public:
    explicit CQuitGuard(CMainFrame* frame) : QObject(frame), m_pFrame(frame) {
        frame->installEventFilter(this);
        connect(frame, &CMainFrame::closing, this, [] {
            for (CLinkDownload* download : std::vector<CLinkDownload*>(RunningDownloads())) download->Cancel();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_pFrame || event->type() != QEvent::Close || RunningDownloads().empty())
            return QObject::eventFilter(watched, event);
        // A signal's end has nobody to ask: the window closes, and the downloads stop with it.
        if (IsEndingUnattended()) return QObject::eventFilter(watched, event);
        QStringList files;
        for (const CLinkDownload* download : RunningDownloads()) files << download->Path();
        const QString text = orv::ToQString(orv::LoadMessageText(kQuitWhileDownloading)).arg(files.join(QLatin1Char('\n')));
        if (AppMessageBox(text, MB_YESNO | MB_DEFBUTTON2) == IDYES) return false;
        event->ignore();
        return true;
    }

private:
    CMainFrame* m_pFrame;
};

}  // namespace

bool IsLinkDownloadTarget(const QString& path) {
    const QString target = QFileInfo(path).absoluteFilePath();
    return std::any_of(RunningDownloads().begin(), RunningDownloads().end(),
                       [&](const CLinkDownload* download) { return QFileInfo(download->Path()).absoluteFilePath() == target; });
}

bool ResumeLinkDownload(QWebEngineDownloadRequest* request) {
    for (CLinkDownload* download : RunningDownloads()) {
        if (download->Id() != request->id()) continue;
        download->Resume(request);
        return true;
    }
    return false;
}

namespace {

// The progress window of a download into `target` that the engine writes as `written`.
void FollowDownload(QWebEngineDownloadRequest* request, const COverwriteTarget& target, const QString& written) {
    const QString& path = target.Path();
    static QPointer<CQuitGuard> guard;
    if (g_pMainFrame && (!guard || guard->parent() != g_pMainFrame)) guard = new CQuitGuard(g_pMainFrame);
    auto* dialog = new CDialDownloadProgress(g_pMainFrame);
    dialog->m_strAddress = request->url().toString();
    dialog->m_strTargetFile = path;
    auto* download = new CLinkDownload(request, target, written, dialog);
    dialog->FollowTransfer([download] { download->Cancel(); });
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    request->accept();
    dialog->Create();
    // Its caption names the file chosen, not the server's.
    dialog->m_strDisplayName = QFileInfo(path).fileName();
    dialog->show();
}

}  // namespace

int AskReplaceChosenFile(const QString& path) {
    return AppMessageBox(AppFormat(55279, {QDir::toNativeSeparators(path)}), MB_YESNO | MB_ICONEXCLAMATION);
}

void StartLinkDownload(QWebEngineDownloadRequest* request, const COverwriteTarget& target) {
    // Written under a hidden name beside the chosen one, which it takes once whole and checked
    // again: a file that another program put there meanwhile is not replaced unasked.
    const QFileInfo chosen(target.Path());
    const QString written = chosen.absoluteDir().filePath(orv::ToQString(orv::TemporaryNameBeside(orv::ToStdString(chosen.fileName()))));
    request->setDownloadDirectory(chosen.absolutePath());
    request->setDownloadFileName(QFileInfo(written).fileName());
    FollowDownload(request, target, written);
}

void StartPageSave(QWebEngineDownloadRequest* request, const COverwriteTarget& target, const QString& written) {
    FollowDownload(request, target, written);
}
