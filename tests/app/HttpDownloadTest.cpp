// Downloads against a local HTTP server that the test starts (python3's http.server with a
// handler that answers each path its own way).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

#include "app/HttpDownload.h"

namespace {

const char* const kServerScript = R"PY(
import http.server, socketserver, sys, time, base64
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def send(self, code, body, extra=()):
        self.send_response(code)
        for k, v in extra: self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def do_GET(self):
        p = self.path
        if p == "/ok": self.send(200, b"0123456789" * 1000)
        elif p == "/empty": self.send(200, b"")
        elif p == "/missing": self.send(404, b"not here")
        elif p == "/proxy": self.send(407, b"proxy", [("Proxy-Authenticate", 'Basic realm="p"')])
        elif p == "/login":
            good = "Basic " + base64.b64encode(b"ann:secret").decode()
            if self.headers.get("Authorization") == good: self.send(200, b"welcome")
            else: self.send(401, b"who", [("WWW-Authenticate", 'Basic realm="r"')])
        elif p == "/cut":
            self.send_response(200); self.send_header("Content-Length", "100000"); self.end_headers()
            self.wfile.write(b"x" * 1000); self.wfile.flush(); self.close_connection = True
        elif p == "/slow":
            self.send_response(200); self.send_header("Content-Length", "10000000"); self.end_headers()
            try:
                for i in range(1000):
                    self.wfile.write(b"y" * 10000); self.wfile.flush(); time.sleep(0.05)
            except Exception: pass
        else: self.send(500, b"")
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

class HttpDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_server.setProgram(QStringLiteral("python3"));
        m_server.setArguments({QStringLiteral("-c"), QString::fromLatin1(kServerScript)});
        m_server.start();
        ASSERT_TRUE(m_server.waitForStarted(10000));
        ASSERT_TRUE(m_server.waitForReadyRead(10000));
        m_port = QString::fromLatin1(m_server.readLine()).trimmed().toInt();
        ASSERT_GT(m_port, 0);
    }
    void TearDown() override {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
    QString Url(const char* path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)); }
    QString Target() const { return m_dir.filePath(QStringLiteral("target.bin")); }
    // The download on a worker thread of its own, as its callers run it.
    int OnWorker(const QString& url, const HttpDownloadOptions& options = {}) {
        int code = -1;
        std::unique_ptr<QThread> worker(QThread::create([&] { code = HttpDownloadToFile(url, Target(), options); }));
        worker->start();
        worker->wait();
        return code;
    }
    QStringList Leftovers() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir m_dir;
    QProcess m_server;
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
    std::atomic<bool> stop{true};
    HttpDownloadOptions stopped;
    stopped.stop = &stop;
    EXPECT_EQ(OnWorker(Url("/ok"), stopped), kDownloadStopped);
    EXPECT_EQ(OnWorker(Url("/cut")), kDownloadReadFailed);
    EXPECT_EQ(OnWorker(QStringLiteral("http://127.0.0.1:1/x")), kDownloadSendFailed);
    EXPECT_TRUE(Leftovers().isEmpty());
    EXPECT_EQ(OnWorker(QStringLiteral("http://127.0.0.1:%1/ok").arg(m_port) + QStringLiteral("\n")), kDownloadOk);
}

TEST_F(HttpDownloadTest, StopDuringTheBodyAndCredentials) {
    std::atomic<bool> stop{false};
    HttpDownloadOptions options;
    options.stop = &stop;
    options.progress = [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 10000000);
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
