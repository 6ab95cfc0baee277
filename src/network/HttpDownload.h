#pragma once
// One http or https address fetched into a local file on the calling thread (a worker's own event
// loop or the interface thread). The body goes to a temporary file beside the target that
// replaces it only when the whole body has arrived, so a failed or stopped download leaves the
// caller's file as it was. Nothing is logged: addresses may carry credentials.

#include <QAbstractSocket>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class QWidget;

// The result codes (0 success); each call returns its own.
enum HttpDownloadCode : int {
    kDownloadOk = 0,
    kDownloadStopped = 1,        // the stop flag was set
    kDownloadBadAddress = 2,     // not an http or https address, with or without "http://" in front
    kDownloadCannotCreate = 3,   // the file cannot be created
    kDownloadSendFailed = 7,     // no answer (refused, unknown host, time-out, ...)
    kDownloadBadStatus = 9,      // a status other than 200, 401 and 407
    kDownloadReadFailed = 10,    // the connection failed during the body
    kDownloadWriteFailed = 11,   // writing the file failed
    kDownloadTooLarge = 12,      // the body passed the caller's limit
    kDownloadNeedsLogin = 98,    // 401 without (working) credentials
    kDownloadNeedsProxyLogin = 99,  // 407 without (working) proxy credentials
};

enum class HttpDownloadStage { resolving, resolved, connecting, requestSent, redirected, answered };

struct HttpDownloadOptions {
    const std::atomic<bool>* stop = nullptr;  // read between blocks and while waiting; never written
    // The proxy question may be asked (on the interface thread; a worker waits for the answer
    // while watching its stop flag).
    bool allowDialogs = false;
    QWidget* dialogParent = nullptr;
    QString userName, password;             // the server's, tried once on 401
    QString proxyUserName, proxyPassword;   // tried once on 407 (see StoredProxyCredentials)
    int64_t maxBytes = int64_t{2} << 30;
    int timeoutMs = 60000;                  // for a stalled transfer
    std::function<void(int64_t done, int64_t total)> progress;  // total -1 when unknown
    // The stages a progress window shows, with the host, address or new address they name.
    std::function<void(HttpDownloadStage stage, const QString& info)> status;
    int* httpStatus = nullptr;    // out: the last HTTP status (0: none came)
    int* networkError = nullptr;  // out: the network error number (0: none)
    // out: the cause of a failure in words (the system's, or the server's answer); empty when
    // none is known. Never the address, which may carry credentials.
    QString* errorText = nullptr;
    QString userAgent;                      // empty: the application's name
};

// The address fetched: the text itself when it names http or https, else "http://" put in front
// of a text without a scheme; empty when neither gives an http(s) address with a host.
QString HttpDownloadAddress(const QString& url);

// The stored proxy user name and password when proxy authentication is on and both are set
// (interface thread: the password comes from the secret store).
void StoredProxyCredentials(QString& userName, QString& password);

int HttpDownloadToFile(const QString& url, const QString& file, const HttpDownloadOptions& options = {});

// A download's failure as the user reads it: the program's own message, then its cause in words
// (`text` alone when no cause is known).
QString DownloadFailureWithCause(const QString& text, const QString& cause);
// A connection's failure in the words a download uses ("the server refused the connection");
// `systemText` for what has no words of its own.
QString SocketFailureWords(QAbstractSocket::SocketError error, const QString& systemText);
