#pragma once
// The news headline download on an idle worker. The worker fetches the headline file into the
// private temporary folder, reads its lines and removes it; the lines and the result code reach
// the interface thread whole, in one queued call, so that thread never sees a half-filled list
// and the worker never waits for it.

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QThread;

struct NewsDownloadResult {
    int code = 0;          // the download's code (0: the lines are the file's)
    QStringList lines;
    QString cause;         // why it failed, in words (empty: no cause known)
};

class CNewsUpdater : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(const NewsDownloadResult&)>;
    // `done` runs on the thread that owns the updater.
    explicit CNewsUpdater(Done done, QObject* parent = nullptr);
    ~CNewsUpdater() override;

    // Starts a download unless one runs; false when one runs. The proxy values are the stored
    // ones (StoredProxyCredentials), read here on the interface thread.
    bool Start(const QString& url, const QString& file, const QString& proxyUser, const QString& proxyPassword);
    // Sets the stop flag and waits for the worker (a stopped worker hands nothing over).
    void Stop();
    bool IsRunning() const;

private:
    Done m_done;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_stop{false};
};

// The headline file's address on the maker's site.
QString NewsFeedAddress(const QString& site);

// The balloon a finished download asks for (string ids; 0 none).
struct NewsBalloon {
    uint32_t text = 0, title = 0;
};

// Takes a download's result into the headlines, the unread numbers and MostRecentNewsId (a failed
// one changes nothing); `firstAfterQuestion` is cleared by a successful one.
NewsBalloon ApplyNewsDownload(const NewsDownloadResult& result, bool& firstAfterQuestion);

// The news items of the news menu: command kNewsItemFirst + i for headline i.
inline constexpr int kNewsItemFirst = 50700;
inline constexpr int kNewsItemCount = 20;

// Headline i opened: its number leaves the unread list; the page address of that number on the
// maker's site (empty when there is no headline i).
QString TakeNewsItem(int index, const QString& site);
