/*
 * Fetches the headline file on a worker thread and takes the result into the program's news state
 * on the updater's own thread. CNewsUpdater::Start runs DownloadNews, which downloads, parses and
 * deletes the file, and the result is then queued to the callback given at construction.
 * ApplyNewsDownload merges such a result into the global headlines and unread numbers, where
 * TakeNewsItem later looks a headline up by index. DownloadNews itself uses none of those globals,
 * so they need no lock against it.
 */
#include "network/NewsUpdater.h"

#include <QFile>
#include <QThread>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "network/HttpDownload.h"
#include "util/Cp1252.h"
#include "util/NewsHeadlines.h"

namespace {

// A headline line as text: UTF-8 when it is valid, else the Windows code page.
QString NewsLineText(const std::string& line) {
    // Invalid bytes decode to U+FFFD, which encodes back differently: a lone E9 returns as EF BF
    // BD, so the comparison fails and the line is read as code page 1252, where E9 is é.
    const QString text = QString::fromStdString(line);
    if (text.toStdString() == line) return text;
    return QString::fromStdString(Cp1252ToUtf8(line));
}

// The site address without its trailing slashes.
QString NewsSiteBase(const QString& site) {
    QString base = site;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    return base;
}

NewsDownloadResult DownloadNews(const QString& url, const QString& file, const QString& proxyUser,
                                const QString& proxyPassword, const std::atomic<bool>* stop) {
    NewsDownloadResult r;
    HttpDownloadOptions options;
    options.stop = stop;
    options.proxyUserName = proxyUser;
    options.proxyPassword = proxyPassword;
    options.maxBytes = static_cast<int64_t>(kNewsFileMax);
    options.errorText = &r.cause;
    r.code = HttpDownloadToFile(url, file, options);
    // An early return leaves the lines empty; the cause was filled through the pointer set above.
    if (r.code != kDownloadOk) return r;
    QFile in(file);
    if (in.open(QIODevice::ReadOnly)) {
        const QByteArray data = in.read(static_cast<qint64>(kNewsFileMax));
        for (const std::string& line : ParseNewsHeadlineLines(std::string_view(data.constData(), size_t(data.size()))))
            r.lines << NewsLineText(line);
        in.close();
    } else {
        r.code = kDownloadCannotCreate;  // gone after a reported success: changes nothing
        r.cause = in.errorString();
    }
    QFile::remove(file);
    return r;
}

}  // namespace

QString NewsFeedAddress(const QString& site) { return NewsSiteBase(site) + QStringLiteral("/news/newsheadlines.php"); }

NewsBalloon ApplyNewsDownload(const NewsDownloadResult& result, bool& firstAfterQuestion) {
    // The one failure the user hears of; the others end silently in the next line, with headlines
    // and unread numbers untouched.
    if (result.code == kDownloadNeedsProxyLogin) return {56066, 56065};
    if (result.code != kDownloadOk) return {};
    std::vector<std::string> lines;
    for (const QString& line : result.lines) lines.push_back(line.toStdString());
    const std::vector<uint32_t> unread(g_adwUnreadNews.begin(), g_adwUnreadNews.end());
    const NewsUpdateResult r = ApplyNewsHeadlines(lines, g_settings.MostRecentNewsId, unread, firstAfterQuestion);
    // Cleared after the merge has used it, and not on the failure paths above, so a failed first
    // try still leaves the next one counted as the first.
    firstAfterQuestion = false;
    g_astrNewsHeadlines = result.lines;
    g_adwUnreadNews = QList<uint32_t>(r.unread.begin(), r.unread.end());
    g_settings.MostRecentNewsId = r.mostRecent;
    return r.newHeadlines ? NewsBalloon{56033, 56034} : NewsBalloon{};
}

QString TakeNewsItem(int index, const QString& site) {
    if (index < 0 || index >= g_astrNewsHeadlines.size()) return {};
    // The number comes from the stored headline, so it must be read before a new download replaces
    // the list.
    const int32_t n = NewsHeadlineNumber(SplitNewsHeadline(g_astrNewsHeadlines[index].toStdString()).number);
    g_adwUnreadNews.removeOne(static_cast<uint32_t>(n));
    return NewsSiteBase(site) + QStringLiteral("/news/news.php?id=") + QString::number(n);
}

CNewsUpdater::CNewsUpdater(Done done, QObject* parent) : QObject(parent), m_done(std::move(done)) {}

// The worker uses this object and its stop flag, so it must have ended before the members go.
CNewsUpdater::~CNewsUpdater() { Stop(); }

bool CNewsUpdater::Start(const QString& url, const QString& file, const QString& proxyUser, const QString& proxyPassword) {
    if (IsRunning()) return false;
    // A worker that no longer counts as running is still joined before its QThread is replaced.
    // The flag is reset after that, when no worker reads it.
    if (m_thread) m_thread->wait();
    m_stop = false;
    m_thread.reset(QThread::create([this, url, file, proxyUser, proxyPassword] {
        NewsDownloadResult result = DownloadNews(url, file, proxyUser, proxyPassword, &m_stop);
        if (m_stop) return;
        // Queued to this object: dropped when the updater is gone first.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result)] { if (m_done) m_done(result); }, Qt::QueuedConnection);
    }));
    m_thread->start(QThread::IdlePriority);
    return true;
}

void CNewsUpdater::Stop() {
    if (!m_thread) return;
    m_stop = true;
    // Waits until the download notices the flag. Clearing the flag before this wait could let the
    // worker miss the stop and run on.
    m_thread->wait();
    m_thread.reset();
    m_stop = false;
}

bool CNewsUpdater::IsRunning() const { return m_thread && m_thread->isRunning(); }
