#pragma once
// The online update's worker: asks the update server for the newest version, checks the
// interface language, downloads the package with progress and unpacks it into the private
// temporary folder. It never touches a widget: what it has to show goes to a sink whose calls
// the dialog turns into queued calls, and the language question waits for the interface thread
// while watching the stop flag. The unpacked program is never run (it is a Windows program,
// unsigned); the user gets it in the download folder with the maker's download page.

#include <QString>

#include <atomic>
#include <cstdint>

// The outcome (m_nStatus): 0, 1, 2, 9 or the message id of a failure.
enum UpdateStatus : int {
    kUpdateDownloaded = 0,
    kUpdateIsCurrent = 1,
    kUpdateDeclinedEnglish = 2,
    kUpdateStopped = 9,
};

struct UpdateCheckJob {
    QString server;        // the update server's address; https, or http on the loopback only
    QString folder;        // the update folder of the package paths
    QString product;       // string 990
    QString version;       // string 991, "dd.dd"
    int languageCode = 0;  // the effective interface language
    QString tempFolder;    // the private temporary folder
    bool allowDialogs = true;  // the proxy question on 407
    int startDelayMs = 1000;
    int timeoutMs = 60000;
    QString proxyUser, proxyPassword;
};

struct UpdateCheckResult {
    int status = kUpdateDownloaded;
    QString errorText;   // the failure's text when it carries a number or a cause
    QString localFile;   // status 0: the unpacked program
    QString newVersion;  // the server's version text when one came
};

class IUpdateCheckSink {
public:
    virtual ~IUpdateCheckSink() = default;
    virtual void OnContacting() = 0;
    virtual void OnDownloading(const QString& versionShown) = 0;
    virtual void OnTotal(int64_t bytes) = 0;
    // percent < 0: unchanged; secondsLeft < 0: the time-left line stays.
    virtual void OnProgress(int percent, int64_t done, int64_t total, int64_t secondsLeft) = 0;
    // The "switch to English?" question; false for No or when stopped while waiting.
    virtual bool AskContinueInEnglish() = 0;
    // The last call of the worker.
    virtual void OnFinished(const UpdateCheckResult& result) = 0;
};

// The worker's body (any thread with or without a running loop).
void RunUpdateProtocol(const UpdateCheckJob& job, const std::atomic<bool>& stop, IUpdateCheckSink& sink);

// True for https addresses, and for http ones on the loopback (tests).
bool IsAllowedUpdateServer(const QString& address);
