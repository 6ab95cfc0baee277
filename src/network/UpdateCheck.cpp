/*
 * Runs one update check from start to finish on the calling thread and reports through the sink it
 * is given. CUpdateRun asks the server for the newest version, then for the interface language,
 * then tries package paths in turn and unpacks the one that arrives. Run() has to fill m_base and
 * m_temp before its first request, because Ask() and Get() build their address and file name from
 * them. Stops and failures are gathered in m_result, which RunUpdateProtocol() hands to
 * OnFinished() when the run is over.
 */
#include "network/UpdateCheck.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QThread>
#include <QUrl>

#include "settings/AppTexts.h"
#include "network/HttpDownload.h"
#include "util/UpdateProtocol.h"
#include "util/Vtzb.h"

namespace {

// Each id serves both as the result's status and as the number of its message text, so a caller
// can turn a bare status into words. They must stay clear of the UpdateStatus values 0, 1, 2 and
// 9.
constexpr uint32_t IDS_UPDATE_NO_SESSION = 56072;
constexpr uint32_t IDS_UPDATE_NO_CONNECT = 56073;
constexpr uint32_t IDS_UPDATE_NO_ANSWER = 56074;
constexpr uint32_t IDS_UPDATE_BAD_DATA = 56075;
constexpr uint32_t IDS_UPDATE_SERVER_ERROR = 56076;
constexpr uint32_t IDS_UPDATE_NOT_FOUND = 56081;
constexpr uint32_t IDS_UPDATE_CANNOT_WRITE = 56082;
constexpr uint32_t IDS_DOWNLOAD_ERROR = 56009;

// Relaxed order is enough: the flag publishes no other data, the worker only has to notice that it
// turned true.
bool UpdateStopSet(const std::atomic<bool>& stop) { return stop.load(std::memory_order_relaxed); }

class CUpdateRun {
public:
    CUpdateRun(const UpdateCheckJob& job, const std::atomic<bool>& stop, IUpdateCheckSink& sink)
        : m_job(job), m_stop(stop), m_sink(sink) {}

    UpdateCheckResult Run();

private:
    // One GET into `file`; the download's code, the answer's status in `status`.
    int Get(const QString& path, const QString& file, int64_t maxBytes, int& status, bool progress);
    // A short answer read whole; nullopt and the failure in m_result when there is none.
    std::optional<UpdateAnswer> Ask(const QString& path);
    UpdateCheckResult Fail(int status, const QString& text = {}) {
        m_result.status = status;
        m_result.errorText = text;
        return m_result;
    }
    UpdateCheckResult Stopped() { return Fail(kUpdateStopped); }
    // The failure `status` with the last download's cause in words after it.
    UpdateCheckResult FailWithCause(uint32_t status) {
        // m_strCause belongs to the latest Get() alone, so this has to be called before another
        // request clears it.
        return Fail(int(status), DownloadFailureWithCause(AppText(status), m_strCause));
    }

    // Held by reference: the job, the flag and the sink must outlive the run.
    const UpdateCheckJob& m_job;
    const std::atomic<bool>& m_stop;
    IUpdateCheckSink& m_sink;
    UpdateCheckResult m_result;
    QString m_base, m_temp;
    QString m_strCause;  // why the last download failed, in words
};

int CUpdateRun::Get(const QString& path, const QString& file, int64_t maxBytes, int& status, bool progress) {
    HttpDownloadOptions o;
    o.stop = &m_stop;
    o.allowDialogs = m_job.allowDialogs;
    o.proxyUserName = m_job.proxyUser;
    o.proxyPassword = m_job.proxyPassword;
    o.maxBytes = maxBytes;
    o.timeoutMs = m_job.timeoutMs;
    o.userAgent = QStringLiteral("SillaretLite");
    o.httpStatus = &status;
    m_strCause.clear();
    o.errorText = &m_strCause;
    QElapsedTimer clock;
    std::optional<CUpdateProgressMeter> meter;
    if (progress) {
        clock.start();
        // The lambda captures this call's locals by reference, so it must not be called after
        // Get() returns. The meter is made at the first report, when the total is known, and a
        // retry on another path gets a new one.
        o.progress = [&](int64_t done, int64_t total) {
            if (!meter) {
                meter.emplace(0, total);
                if (total > 0) m_sink.OnTotal(total);
            }
            const UpdateProgressStep step = meter->Step(clock.elapsed(), done);
            // A step with both values negative would change nothing on screen and is not sent.
            if (step.percent >= 0 || step.secondsLeft >= 0) m_sink.OnProgress(step.percent, done, total, step.secondsLeft);
        };
    }
    return HttpDownloadToFile(m_base + path, file, o);
}

// The answer passes through a temporary file that is removed before the code is examined, so a
// failure does not leave it behind. Whenever nullopt comes back, m_result already holds the
// outcome and Run() can return it as it is.
std::optional<UpdateAnswer> CUpdateRun::Ask(const QString& path) {
    const QString file = m_temp + QStringLiteral("update-answer.tmp");
    int status = 0;
    const int code = Get(path, file, kUpdateAnswerMax, status, false);
    QFile f(file);
    QByteArray body;
    if (code == kDownloadOk && f.open(QIODevice::ReadOnly)) body = f.read(kUpdateAnswerMax);
    f.close();
    QFile::remove(file);
    // Tested before the other codes, so that a cancelled request counts as stopped and not as a
    // connection failure.
    if (code == kDownloadStopped || UpdateStopSet(m_stop)) {
        Stopped();
        return std::nullopt;
    }
    if (code == kDownloadBadAddress) {
        FailWithCause(IDS_UPDATE_NO_CONNECT);
        return std::nullopt;
    }
    if (code == kDownloadCannotCreate) {
        FailWithCause(IDS_UPDATE_CANNOT_WRITE);
        return std::nullopt;
    }
    if (code != kDownloadOk) {
        FailWithCause(IDS_UPDATE_NO_ANSWER);
        return std::nullopt;
    }
    auto answer = ParseUpdateAnswer(std::string_view(body.constData(), size_t(body.size())));
    if (!answer) Fail(IDS_UPDATE_BAD_DATA);
    return answer;
}

UpdateCheckResult CUpdateRun::Run() {
    m_sink.OnContacting();
    // The invalid timer lets the first pass in, so the stop flag is read at least once even with a
    // delay of 0. Sleeping in steps of 20 ms keeps a cancel quick during the wait.
    for (QElapsedTimer t; !t.isValid() || t.elapsed() < m_job.startDelayMs;) {
        if (!t.isValid()) t.start();
        if (UpdateStopSet(m_stop)) return Stopped();
        QThread::msleep(20);
    }
    // An empty folder has to be refused here: the next line would turn it into "/", the root of
    // the file system.
    if (!IsAllowedUpdateServer(m_job.server) || m_job.tempFolder.isEmpty()) return Fail(IDS_UPDATE_NO_SESSION);
    m_temp = m_job.tempFolder.endsWith(QLatin1Char('/')) ? m_job.tempFolder : m_job.tempFolder + QLatin1Char('/');
    m_base = m_job.server.endsWith(QLatin1Char('/')) ? m_job.server : m_job.server + QLatin1Char('/');
    const std::string current = m_job.version.toStdString();
    const std::optional<int> currentNumber = UpdateVersionNumber(current);
    if (!currentNumber) return Fail(IDS_UPDATE_NO_SESSION);
    const QString product = QString::fromLatin1(QUrl::toPercentEncoding(m_job.product));

    // The newest version.
    const auto version = Ask(QStringLiteral("cgi-bin/upgrade?action=get-version&product=") + product);
    if (!version) return m_result;
    if (version->code != 800)
        return Fail(IDS_UPDATE_SERVER_ERROR, AppFormat(IDS_UPDATE_SERVER_ERROR, {QString::number(version->code)}));
    // The text names files and paths: nothing but "dd.dd" is taken.
    const std::optional<int> newNumber = UpdateVersionNumber(version->word);
    if (!newNumber) return Fail(IDS_UPDATE_BAD_DATA);
    m_result.newVersion = QString::fromStdString(version->word);
    // An equal or lower number also ends here, so a server that offers an older version never
    // causes a downgrade.
    if (*newNumber <= *currentNumber) return Fail(kUpdateIsCurrent);
    if (UpdateStopSet(m_stop)) return Stopped();

    // The interface language (codes without letters take the English paths without asking).
    const std::string letters = m_job.languageCode > 1 ? UpdateLanguageLetters(m_job.languageCode) : std::string();
    if (!letters.empty()) {
        const auto language = Ask(QStringLiteral("cgi-bin/upgrade?action=is-language-available&product=%1&version=%2&language=%3")
                                      .arg(product, m_result.newVersion, QString::fromLatin1(letters.c_str())));
        if (!language) return m_result;
        // False means either No or a stop during the wait; the flag tells which status to report.
        if (language->code != 800 && !m_sink.AskContinueInEnglish())
            return UpdateStopSet(m_stop) ? Stopped() : Fail(kUpdateDeclinedEnglish);
        if (UpdateStopSet(m_stop)) return Stopped();
    }

    // The package: the first path that is not missing.
    m_sink.OnDownloading(QString::fromStdString(UpdateVersionShown(version->word)));
    const std::string cur = UpdateVersionDigits(current), next = UpdateVersionDigits(version->word);
    const QString stem = m_temp + QStringLiteral("%1-%2-%3").arg(m_job.product, QString::fromStdString(cur),
                                                                        QString::fromStdString(next));
    const QString package = stem + QStringLiteral(".vtzb");
    // Starting as a 404 makes an empty list of paths end as "not found".
    int code = kDownloadBadStatus, status = 404;
    for (const std::string& path : UpdatePackagePaths(m_job.folder.toStdString(), cur, next, letters)) {
        code = Get(QString::fromStdString(path), package, int64_t{1} << 31, status, true);
        // Only a 404 leads on to the next path. With a 404 and then a good download the second
        // path is used; a status of 500 on the first ends the search and is reported below as no
        // answer.
        if (!(code == kDownloadBadStatus && status == 404)) break;
    }
    // A stop that comes after a complete download still discards the package.
    if (code == kDownloadStopped || UpdateStopSet(m_stop)) {
        QFile::remove(package);
        return Stopped();
    }
    if (code == kDownloadBadStatus && status == 404) return Fail(IDS_UPDATE_NOT_FOUND);
    if (code == kDownloadCannotCreate) return FailWithCause(IDS_UPDATE_CANNOT_WRITE);
    if (code == kDownloadReadFailed || code == kDownloadWriteFailed || code == kDownloadTooLarge)
        return Fail(IDS_DOWNLOAD_ERROR,
                    DownloadFailureWithCause(AppFormat(IDS_DOWNLOAD_ERROR, {QString::number(code)}), m_strCause));
    if (code != kDownloadOk) return FailWithCause(IDS_UPDATE_NO_ANSWER);

    // Unpacked to its final name (whole or not at all); the package goes in every case.
    const QString unpacked = stem + QStringLiteral(".exe");
    const auto block = LoadFileToBuffer(package.toStdString());
    const bool ok = block && UncompressVtzbToFile(block->data(), block->size(), unpacked.toStdString());
    QFile::remove(package);
    if (!ok) return Fail(IDS_UPDATE_CANNOT_WRITE);
    m_result.status = kUpdateDownloaded;
    m_result.localFile = unpacked;
    return m_result;
}

}  // namespace

bool IsAllowedUpdateServer(const QString& address) {
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return true;
    if (scheme != QLatin1String("http")) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

void RunUpdateProtocol(const UpdateCheckJob& job, const std::atomic<bool>& stop, IUpdateCheckSink& sink) {
    CUpdateRun run(job, stop, sink);
    sink.OnFinished(run.Run());
}
