#include "network/HttpDownload.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <memory>

#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "settings/AppSettings.h"
#include "network/ProxyAuthDialog.h"
#include "settings/ProxySettings.h"

namespace {

bool HttpDownloadStopSet(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// The desktop's proxy for every request of one manager (the application-wide factory is left
// alone).
class CSystemProxyFactory : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override { return systemProxyForQuery(query); }
};

// The answer of the proxy question asked on the interface thread.
struct ProxyQuestion {
    std::atomic<int> state{0};  // 0 waiting, 1 OK, 2 refused
    QString userName, password;  // written before state turns 1
};

// Asks for the proxy user name and password; false when refused or stopped meanwhile.
bool AskProxyQuestion(const HttpDownloadOptions& options, QString& userName, QString& password) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    auto question = std::make_shared<ProxyQuestion>();
    QPointer<QWidget> parent = options.dialogParent;
    auto ask = [question, parent] {
        const bool ok = AskProxyAuthentication(parent);
        if (ok) StoredProxyCredentials(question->userName, question->password);
        question->state = ok ? 1 : 2;
    };
    if (QThread::currentThread() == app->thread()) {
        ask();
    } else {
        QMetaObject::invokeMethod(app, ask, Qt::QueuedConnection);
        while (question->state == 0 && !HttpDownloadStopSet(options.stop)) QThread::msleep(20);
    }
    if (question->state != 1) return false;
    userName = question->userName;
    password = question->password;
    return !userName.isEmpty() && !password.isEmpty();
}

// Why a fetch failed, in words: the file's error for a write, the server's status and its
// phrase for an answer other than the file, else the network's words. The reply's own text
// names the address, which is left out.
QString FailureWords(int code, const QNetworkReply& reply, int writeError) {
    if (code == kDownloadOk || code == kDownloadStopped) return {};
    if (code == kDownloadWriteFailed) return QString::fromStdString(orv::FileErrorWords(writeError ? writeError : EIO));
    const auto text = [](uint32_t id) { return orv::ToQString(orv::LoadString(id)); };
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() == QNetworkReply::TooManyRedirectsError) return text(62853);
    if (status != 0 && status != 200) {
        const QString phrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
        return text(62854).arg(phrase.isEmpty() ? QString::number(status) : QString::number(status) + QLatin1Char(' ') + phrase);
    }
    switch (reply.error()) {
        case QNetworkReply::NoError: return {};
        case QNetworkReply::ConnectionRefusedError: return text(62855);
        case QNetworkReply::RemoteHostClosedError: return text(62856);
        case QNetworkReply::HostNotFoundError: return text(62857);
        case QNetworkReply::TimeoutError: return text(62858);
        default: break;
    }
    // Qt's words name the address first: only what follows it is kept.
    const QString words = reply.errorString();
    const int cut = words.lastIndexOf(QLatin1String(" - "));
    return cut >= 0 ? words.mid(cut + 3) : words;
}

}  // namespace

QString DownloadFailureWithCause(const QString& text, const QString& cause) {
    if (cause.isEmpty()) return text;
    QString words = cause;
    words[0] = words[0].toUpper();
    if (words.endsWith(QLatin1Char('.'))) words.chop(1);
    return orv::ToQString(orv::LoadString(62860)).arg(text, words);
}

QString SocketFailureWords(QAbstractSocket::SocketError error, const QString& systemText) {
    const auto text = [](uint32_t id) { return orv::ToQString(orv::LoadString(id)); };
    switch (error) {
        case QAbstractSocket::ConnectionRefusedError: return text(62855);
        case QAbstractSocket::RemoteHostClosedError: return text(62856);
        case QAbstractSocket::HostNotFoundError: return text(62857);
        case QAbstractSocket::SocketTimeoutError: return text(62858);
        default: return systemText;
    }
}

QString HttpDownloadAddress(const QString& url) {
    const QString text = url.trimmed();
    // As typed: a space or a letter outside ASCII is sent encoded.
    const QUrl address(text.contains(QStringLiteral("://")) ? text : QStringLiteral("http://") + text, QUrl::TolerantMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return address.toString(QUrl::FullyEncoded);
}

void StoredProxyCredentials(QString& userName, QString& password) {
    userName.clear();
    password.clear();
    if (!g_settings.UseProxyAuthentication || g_settings.ProxyAuthenticationLogin.isEmpty()) return;
    const QString stored = GetProxyPassword();
    if (stored.isEmpty()) return;
    userName = g_settings.ProxyAuthenticationLogin;
    password = stored;
}

int HttpDownloadToFile(const QString& url, const QString& file, const HttpDownloadOptions& options) {
    const QString address = HttpDownloadAddress(url);
    if (address.isEmpty()) return kDownloadBadAddress;
    if (HttpDownloadStopSet(options.stop)) return kDownloadStopped;
    // Written as every save is: a write the disk takes only in part (full, or past the size
    // limit) fails where it is made; the file is put in place whole or not at all.
    orv::ClearFileError();
    orv::AtomicSaveFile out(orv::QStringToPath(file));
    if (!out.IsOpen()) {
        if (options.errorText) *options.errorText = QString::fromStdString(orv::FileErrorWords(orv::LastFileError().error));
        return kDownloadCannotCreate;
    }

    QNetworkAccessManager network;
    network.setProxyFactory(new CSystemProxyFactory);
    bool serverTried = false, proxyTried = false, proxyAsked = false;
    QString proxyUser = options.proxyUserName, proxyPassword = options.proxyPassword;
    QObject::connect(&network, &QNetworkAccessManager::authenticationRequired, [&](QNetworkReply*, QAuthenticator* auth) {
        if (serverTried || options.userName.isEmpty()) return;
        serverTried = true;
        auth->setUser(options.userName);
        auth->setPassword(options.password);
    });
    QObject::connect(&network, &QNetworkAccessManager::proxyAuthenticationRequired,
                     [&](const QNetworkProxy&, QAuthenticator* auth) {
                         if (proxyTried || proxyUser.isEmpty() || proxyPassword.isEmpty()) {
                             // The stored values failed or are missing: the question, once.
                             if (!options.allowDialogs || proxyAsked) return;
                             proxyAsked = true;
                             if (!AskProxyQuestion(options, proxyUser, proxyPassword)) return;
                         }
                         proxyTried = true;
                         auth->setUser(proxyUser);
                         auth->setPassword(proxyPassword);
                     });

    QNetworkRequest request{QUrl(address)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Accept", "*/*");
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      options.userAgent.isEmpty() ? QCoreApplication::applicationName() : options.userAgent);
    request.setTransferTimeout(options.timeoutMs);

    // The name lookup a progress window shows; the request looks the name up itself.
    if (options.status) {
        const QString host = QUrl(address).host();
        options.status(HttpDownloadStage::resolving, host);
        QEventLoop lookupLoop;
        QHostInfo found;
        const int lookup = QHostInfo::lookupHost(host, &lookupLoop, [&](const QHostInfo& info) {
            found = info;
            lookupLoop.quit();
        });
        QTimer lookupStop;
        QObject::connect(&lookupStop, &QTimer::timeout, &lookupLoop, [&] {
            if (HttpDownloadStopSet(options.stop)) lookupLoop.quit();
        });
        lookupStop.start(50);
        if (found.lookupId() != lookup) lookupLoop.exec();
        if (found.lookupId() != lookup) QHostInfo::abortHostLookup(lookup);
        if (HttpDownloadStopSet(options.stop)) return kDownloadStopped;
        if (!found.addresses().isEmpty()) options.status(HttpDownloadStage::resolved, found.addresses().first().toString());
    }

    int code = kDownloadOk;
    int64_t written = 0;
    // The system's error of a write that failed (0: none known).
    int writeError = 0;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    QNetworkReply* reply = network.get(request);
    QEventLoop loop;
    const auto fail = [&](int c) {
        if (code == kDownloadOk) code = c;
        reply->abort();
    };
    const auto status = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    // The bytes written so far, as they are written: the reply's own progress signal is held back
    // while data comes fast, so the last burst before a stall would never be shown.
    const auto showProgress = [&] {
        if (!options.progress) return;
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        options.progress(written, total > 0 ? total : -1);
    };
    QObject::connect(reply, &QNetworkReply::readyRead, [&] {
        if (code != kDownloadOk || status() != 200) return;
        // Straight from the reply's buffer into the file, one reused block at a time.
        const int64_t before = written;
        for (qint64 n; (n = reply->read(buffer.data(), buffer.size())) > 0;) {
            if (written + n > options.maxBytes) return fail(kDownloadTooLarge);
            if (!out.Write(buffer.constData(), static_cast<size_t>(n))) {
                writeError = orv::LastFileError().error;
                return fail(kDownloadWriteFailed);
            }
            written += n;
        }
        if (HttpDownloadStopSet(options.stop)) return fail(kDownloadStopped);
        if (written > before) showProgress();
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (options.status) {
        const QString host = QUrl(address).host();
        QObject::connect(reply, &QNetworkReply::socketStartedConnecting, [&, host] {
            options.status(HttpDownloadStage::connecting, host);
        });
        QObject::connect(reply, &QNetworkReply::requestSent, [&, host] { options.status(HttpDownloadStage::requestSent, host); });
        QObject::connect(reply, &QNetworkReply::redirected, [&](const QUrl& to) {
            options.status(HttpDownloadStage::redirected, to.toString());
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, [&] {
            if (status() == 200) options.status(HttpDownloadStage::answered, QString());
        });
    }
    QTimer stopWatch;
    QObject::connect(&stopWatch, &QTimer::timeout, [&] {
        if (HttpDownloadStopSet(options.stop)) fail(kDownloadStopped);
    });
    stopWatch.start(50);
    if (!reply->isFinished()) loop.exec();
    stopWatch.stop();

    if (code == kDownloadOk) {
        const int httpStatus = status();
        if (HttpDownloadStopSet(options.stop)) code = kDownloadStopped;
        else if (httpStatus == 401) code = kDownloadNeedsLogin;
        else if (httpStatus == 407) code = kDownloadNeedsProxyLogin;
        else if (reply->error() == QNetworkReply::ProxyAuthenticationRequiredError) code = kDownloadNeedsProxyLogin;
        else if (reply->error() == QNetworkReply::AuthenticationRequiredError) code = kDownloadNeedsLogin;
        else if (httpStatus == 0) code = kDownloadSendFailed;
        else if (httpStatus != 200) code = kDownloadBadStatus;
        else if (reply->error() != QNetworkReply::NoError) code = kDownloadReadFailed;
    }
    if (code == kDownloadOk) {
        const QByteArray rest = reply->readAll();
        if (written + rest.size() > options.maxBytes) code = kDownloadTooLarge;
        else if (!out.Write(rest.constData(), static_cast<size_t>(rest.size()))) {
            writeError = orv::LastFileError().error;
            code = kDownloadWriteFailed;
        }
        written += rest.size();
        if (!rest.isEmpty()) showProgress();
    }
    if (options.httpStatus) *options.httpStatus = status();
    if (options.errorText) *options.errorText = FailureWords(code, *reply, writeError);
    // A file that could not be written is named as such, not by the abort that followed it.
    if (options.networkError)
        *options.networkError = code == kDownloadWriteFailed ? 0 : static_cast<int>(reply->error());
    delete reply;
    if (code != kDownloadOk) return code;  // the working file goes with `out`
    if (out.Commit()) return kDownloadOk;
    if (options.errorText) *options.errorText = QString::fromStdString(orv::FileErrorWords(orv::LastFileError().error));
    return kDownloadWriteFailed;
}
