// Downloads against a local HTTP server that the test starts.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QLineEdit>
#include <QThread>

#include <atomic>
#include <memory>

#include "settings/AppSettings.h"
#include "network/HttpDownload.h"
#include "settings/ProxySettings.h"
#include "ui/VtDialog.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "ControlClicks.h"
#include "LocalHttpServer.h"

namespace {


// Runs HttpDownloadToFile against a server on this machine and checks two results each time: the
// returned code and what is left in the target's directory. Each test gets its own temporary
// directory and its own server, started in SetUp before a test asks for an address. Most downloads
// go through OnWorker, which blocks until the thread ends, so files and captured variables can be
// read straight afterwards. The proxy test runs its own threads where a dialog must be answered,
// because the calling thread then has to keep handling events.
class HttpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        // The server reports the port it got, and anything not above 0 ends the test here, before
        // an address is built from it.
        m_port = m_server.Start();
        ASSERT_GT(m_port, 0);
    }
    QString Url(const char* path) const { return m_server.Url(path); }
    QString Target() const { return m_dir.filePath(QStringLiteral("target.bin")); }
    // The download on a worker thread of its own, as its callers run it.
    int OnWorker(const QString& url, const HttpDownloadOptions& options = {}) {
        // The thread writes this local through a reference, which is sound only because wait()
        // returns after the thread has ended. It processes no events meanwhile, so a download that
        // asks through a dialog cannot be run this way.
        int code = -1;
        std::unique_ptr<QThread> worker(QThread::create([&] { code = HttpDownloadToFile(url, Target(), options); }));
        worker->start();
        worker->wait();
        return code;
    }
    // Hidden files are listed too, so a partial file under a dotted name would also show up in the
    // comparisons.
    QStringList Leftovers() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    CLocalHttpServer m_server;
    int m_port = 0;
};

}  // namespace

TEST_F(HttpDownloadTest, BodyArrivesWholeAndABareHostGetsHttp) {
    const QString bare = QStringLiteral("127.0.0.1:%1/ok").arg(m_port);
    int64_t lastDone = 0;
    HttpDownloadOptions options;
    options.progress = [&](int64_t done, int64_t) { lastDone = done; };
    EXPECT_EQ(OnWorker(bare, options), kDownloadOk);
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("0123456789").repeated(1000));
    // The last progress call must report the full body: 10 bytes repeated 1000 times.
    EXPECT_EQ(lastDone, 10000);
    EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("target.bin")});

    // An empty body is an empty file; the interface thread may call it too.
    EXPECT_EQ(HttpDownloadToFile(Url("/empty"), Target()), kDownloadOk);
    EXPECT_EQ(QFileInfo(Target()).size(), 0);
}

TEST_F(HttpDownloadTest, FailuresLeaveTheCallersFileAsItWas) {
    struct Case {
        const char* path;
        int code;
        // 1 << 30 is far above the bodies expected here, so the limit decides only the /ok case,
        // where 5000 is half of the 10000 bytes served.
        int64_t maxBytes;
    };
    const Case cases[] = {
        {"/missing", kDownloadBadStatus, int64_t{1} << 30},
        {"/proxy", kDownloadNeedsProxyLogin, int64_t{1} << 30},
        {"/login", kDownloadNeedsLogin, int64_t{1} << 30},
        {"/cut", kDownloadReadFailed, int64_t{1} << 30},  // the connection ends inside the body
        {"/ok", kDownloadTooLarge, 5000},
        {"/other", kDownloadBadStatus, int64_t{1} << 30},
    };
    for (const Case& c : cases) {
        {
            // The inner block closes the file, so "old" is on disk before the download begins.
            QFile old(Target());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        HttpDownloadOptions options;
        options.maxBytes = c.maxBytes;
        EXPECT_EQ(OnWorker(Url(c.path), options), c.code) << c.path;
        QFile kept(Target());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), QByteArray("old")) << c.path;
        EXPECT_EQ(Leftovers(), QStringList{QStringLiteral("target.bin")}) << c.path;
    }
}

TEST_F(HttpDownloadTest, NoFileWithoutAStartOrAfterAFailure) {
    // Only http and https; nothing is created for an address refused, a stop before the start, a
    // refused connection or a partial body.
    for (const char* bad : {"ftp://127.0.0.1/x", "file:///etc/passwd", "", "http://", "javascript:alert(1)"})
        EXPECT_EQ(OnWorker(QString::fromLatin1(bad)), kDownloadBadAddress) << bad;
    // Already set before the thread starts, so the download has to look at the flag before it
    // creates a file.
    std::atomic<bool> stop{true};
    HttpDownloadOptions stopped;
    stopped.stop = &stop;
    EXPECT_EQ(OnWorker(Url("/ok"), stopped), kDownloadStopped);
    EXPECT_EQ(OnWorker(Url("/cut")), kDownloadReadFailed);
    EXPECT_EQ(OnWorker(QStringLiteral("http://127.0.0.1:1/x")), kDownloadSendFailed);
    EXPECT_TRUE(Leftovers().isEmpty());
    // Comes after the check for an empty directory because this one succeeds and leaves the target
    // behind. A line break at the end of an address is tolerated.
    EXPECT_EQ(OnWorker(QStringLiteral("http://127.0.0.1:%1/ok").arg(m_port) + QStringLiteral("\n")), kDownloadOk);
}

TEST_F(HttpDownloadTest, StopDuringTheBodyAndCredentials) {
    std::atomic<bool> stop{false};
    HttpDownloadOptions options;
    options.stop = &stop;
    options.progress = [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 10000000);
        // The flag is raised from inside the progress callback once 30000 of the 10000000 bytes
        // are in, so the stop falls within the body.
        if (done >= 30000) stop = true;
    };
    EXPECT_EQ(OnWorker(Url("/slow"), options), kDownloadStopped);
    EXPECT_TRUE(Leftovers().isEmpty());

    HttpDownloadOptions wrong, right;
    wrong.userName = QStringLiteral("ann");
    wrong.password = QStringLiteral("guess");
    EXPECT_EQ(OnWorker(Url("/login"), wrong), kDownloadNeedsLogin);
    right.userName = QStringLiteral("ann");
    right.password = QStringLiteral("secret");
    EXPECT_EQ(OnWorker(Url("/login"), right), kDownloadOk);
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("welcome"));
}

TEST_F(HttpDownloadTest, ProxyCredentialsStoredOrAskedOnTheInterfaceThread) {
    // The desktop's proxy is the local server; the address itself is never reached directly.
    struct ProxyEnvironment {
        // The old values are taken when the object is constructed and put back by its destructor,
        // which also runs when a failed ASSERT leaves the test early. A variable that was empty
        // before is removed rather than set to nothing.
        QByteArray old = qgetenv("http_proxy"), oldNo = qgetenv("no_proxy");
        ~ProxyEnvironment() {
            old.isEmpty() ? qunsetenv("http_proxy") : qputenv("http_proxy", old);
            oldNo.isEmpty() ? qunsetenv("no_proxy") : qputenv("no_proxy", oldNo);
            g_settings.UseProxyAuthentication = 0;
            g_settings.ProxyAuthenticationLogin.clear();
            ResetProxyPassword();
            SetModalDialogHook({});
            SetMessageBoxHook({});
        }
    } restore;
    // Without a secret store the answer is said to last for this run only.
    QStringList messages;
    SetMessageBoxHook([&messages](const QString&, const QString& text, uint32_t) {
        messages << text;
        return IDOK;
    });
    qputenv("http_proxy", Url("").toLatin1());
    // An exception list inherited from the environment could otherwise bypass the proxy for this
    // host.
    qunsetenv("no_proxy");
    // The .invalid domain is reserved and never resolves, so a successful download must have come
    // through the proxy.
    const QString url = QStringLiteral("http://news.invalid/headlines");
    HttpDownloadOptions stored;
    stored.proxyUserName = QStringLiteral("carl");
    stored.proxyPassword = QStringLiteral("wrong");
    EXPECT_EQ(OnWorker(url, stored), kDownloadNeedsProxyLogin);
    stored.proxyPassword = QStringLiteral("pw");
    EXPECT_EQ(OnWorker(url, stored), kDownloadOk);

    // Dialogs allowed: the worker waits while the interface thread asks; the answer is stored.
    int asked = 0;
    SetModalDialogHook([&](CVtDialog& dlg) {
        ++asked;
        EXPECT_EQ(dlg.GetTemplateId(), 1534);
        qobject_cast<QLineEdit*>(dlg.GetDlgItem(5786))->setText(QStringLiteral("carl"));
        qobject_cast<QLineEdit*>(dlg.GetDlgItem(5508))->setText(QStringLiteral("pw"));
        apptest::ClickControl(dlg.GetDlgItem(IDOK));
    });
    HttpDownloadOptions ask;
    ask.allowDialogs = true;
    int code = -1;
    // OnWorker would block this thread while the worker waits for its answer. The loop below
    // instead alternates waits of 10 ms with event handling, which lets the dialog open here.
    std::unique_ptr<QThread> worker(QThread::create([&] { code = HttpDownloadToFile(url, Target(), ask); }));
    worker->start();
    while (!worker->wait(10)) QCoreApplication::processEvents();
    SetModalDialogHook({});
    EXPECT_EQ(code, kDownloadOk);
    // One question is enough: the retry with the entered login succeeds.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(g_settings.UseProxyAuthentication, 1);
    EXPECT_EQ(g_settings.ProxyAuthenticationLogin, QStringLiteral("carl"));
    QString user, password;
    StoredProxyCredentials(user, password);
    EXPECT_EQ(password, QStringLiteral("pw"));

    // A stop while the question is open ends the worker without waiting for the answer.
    std::atomic<bool> stop{false};
    HttpDownloadOptions stopped;
    stopped.allowDialogs = true;
    stopped.stop = &stop;
    std::unique_ptr<QThread> waiting(QThread::create([&] { code = HttpDownloadToFile(url, Target(), stopped); }));
    // Switched off so that the login stored by the first question does not answer for this
    // download. The hook must run, since it is what sets the stop flag.
    g_settings.UseProxyAuthentication = 0;
    SetModalDialogHook([&](CVtDialog& dlg) {
        stop = true;
        // This waits inside the dialog hook, before a button is clicked, so the worker can end
        // only by noticing the flag. The limit of 10 s turns a worker that hangs into a failure.
        EXPECT_TRUE(waiting->wait(10000));
        apptest::ClickControl(dlg.GetDlgItem(IDCANCEL));
    });
    // Started only after the hook is in place, as the question may come at once.
    waiting->start();
    while (!waiting->wait(10)) QCoreApplication::processEvents();
    // Handles what the worker may still have posted before it ended, while the hook and the locals
    // it refers to exist.
    QCoreApplication::processEvents();
    SetModalDialogHook({});
    EXPECT_EQ(code, kDownloadStopped);
}
