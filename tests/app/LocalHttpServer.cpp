/*
 * Runs a python3 child process that serves HTTP on the loopback address and learns from its first
 * output line which port it got. Start launches the interpreter with a program given on the
 * command line, waits for that line and stores the number in m_port; ServeFolder only builds
 * another program and hands it to Start. Url reads the stored port, so it gives a usable address
 * only after one of the two has returned non-zero. The destructor ends the child.
 */
#include "LocalHttpServer.h"

#include <string>

#include "common/EventWait.h"
#include "common/TestSupport.h"

namespace {

// The raw string leaves escapes such as \r\n and \xe9 for Python to interpret. Connections persist
// under HTTP/1.1, so an answer needs a Content-Length or must close the connection. /cut promises
// 100000 bytes and closes after 1000; /slow sends 1000 blocks of 10000 bytes with 0.05 s after
// each, at least 50 s in all. Each request has its own thread, so a stalled one does not hold up
// the others. The port print is flushed because Python buffers output to a pipe.
const char* const kLocalHttpServerScript = R"PY(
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
        if p.startswith("http://"):  # as a proxy that wants carl's password
            good = "Basic " + base64.b64encode(b"carl:pw").decode()
            if self.headers.get("Proxy-Authorization") == good: self.send(200, b"via proxy")
            else: self.send(407, b"proxy", [("Proxy-Authenticate", 'Basic realm="p"')])
            return
        if p == "/ok": self.send(200, b"0123456789" * 1000)
        elif p == "/empty": self.send(200, b"")
        elif p == "/news/newsheadlines.php":
            self.send(200, b"2026-01-10;Ten;10;x\r\n2026-02-12;Twelve \xe9;12;x\n2026-03-15;Fifteen;15;x\n")
        elif p == "/missing": self.send(404, b"not here")
        elif p == "/loop": self.send(302, b"", [("Location", "/loop")])
        elif p == "/nolength":  # the body ends with the connection
            self.send_response(200); self.send_header("Connection", "close"); self.end_headers()
            self.wfile.write(bytes(range(256)) * 20); self.wfile.flush(); self.close_connection = True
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
        elif p.startswith("/stall/"):  # half of the body, then silence
            self.send_response(200); self.send_header("Content-Length", "1200000"); self.end_headers()
            try:
                self.wfile.write(b"s" * 600000); self.wfile.flush(); time.sleep(60)
            except Exception: pass
        else: self.send(500, b"")
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

}  // namespace

// The served program loops forever, so it has to be killed; the bounded wait lets QProcess see the
// exit before it is destroyed.
CLocalHttpServer::~CLocalHttpServer() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.kill();
    m_process.waitForFinished(5000);
}

int CLocalHttpServer::Start(const char* script) {
    m_process.setProgram(QString::fromLocal8Bit(orvtest::kPython3));
    m_process.setArguments({QStringLiteral("-c"), QString::fromLatin1(script ? script : kLocalHttpServerScript)});
    m_process.start();
    // The port line is the event: a busy machine may take long to bring the interpreter up.
    if (!m_process.waitForStarted(orvtest::kEventWaitMs)) return 0;
    // Ready data may be only part of a line, hence the loop. Each wait has the full limit to
    // itself, and a child that exits without printing a line makes the wait fail, giving 0.
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(orvtest::kEventWaitMs)) return 0;
    // Text that is not a number converts to 0, the same value as a failed start.
    m_port = QString::fromLatin1(m_process.readLine()).trimmed().toInt();
    return m_port;
}

int CLocalHttpServer::ServeFolder(const QString& folder) {
    const std::string script = "import http.server, functools\n"
                               "h = functools.partial(http.server.SimpleHTTPRequestHandler, directory=r'" +
                               folder.toStdString() +
                               "')\n"
                               "h.log_message = lambda *a: None\n"
                               "s = http.server.ThreadingHTTPServer(('127.0.0.1', 0), h)\n"
                               "print(s.server_address[1], flush=True)\n"
                               "s.serve_forever()\n";
    return Start(script.c_str());
}

QString CLocalHttpServer::Url(const char* path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path));
}
