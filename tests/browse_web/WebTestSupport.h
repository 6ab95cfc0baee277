#pragma once
// Waiting for the web engine, which loads and answers on its own processes.

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include <string>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "common/EventWait.h"
#include "settings/AppTexts.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "platform/MDIChildWnd.h"

// Runs the events until the condition holds; false only when it never comes.
template <class F>
bool WaitUntil(F condition, int ms = orvtest::kEventWaitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(20);
    }
    return true;
}

// The widget of the page that takes the mouse, once it shows `colour` at `at`: the engine drops
// the clicks that come before it has the page's first picture, so a click waits for the picture.
// Null when the picture never comes.
inline QWidget* PaintedPage(QWebEngineView* view, QPoint at, QColor colour) {
    QWidget* page = nullptr;
    const bool painted = WaitUntil([&] {
        page = view->focusProxy();
        return page && page->grab().toImage().pixelColor(at) == colour;
    });
    return painted ? page : nullptr;
}

// The program with its browser kind registered, and the browser window the frame shows active.
class BrowserInFrameTest : public ::testing::Test {
protected:
    void SetUp() override { RegisterBrowserKind(); }
    apptest::AppSandbox box;
    CBrowserView* ActiveBrowserView() {
        CMDIChildWnd* frame = box.Frame().ActiveChildFrame();
        return frame ? dynamic_cast<CBrowserView*>(frame->GetActiveView()) : nullptr;
    }
    // A served page titled "Files" in a browser window, shown; its link is under the returned
    // widget's (30, 30). Null when it never showed.
    QWidget* OpenLinkPage(const QString& url) {
        box.app->OpenWebPage(url, false);
        CBrowserView* view = ActiveBrowserView();
        if (!view || !WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Files"); })) return nullptr;
        return PaintedPage(view->Browser()->View(), QPoint(30, 30), QColor(0, 0xc0, 0));
    }
};

// The sandbox's own answer to the message boxes: recorded in `box.prompts`, No to a question.
inline MessageBoxHook SandboxMessageBoxes(apptest::AppSandbox& box) {
    return [&box](const QString&, const QString& text, uint32_t style) {
        box.prompts.messages << text;
        box.prompts.messageFlags << style;
        return (style & 0x0F) == MB_YESNO ? IDNO : IDOK;
    };
}

// Yes to the program's question whether to replace the file a save dialog named, each time it
// comes, while it lives; every other message box goes to `other`, by default the sandbox's.
class ReplaceAnswer {
public:
    explicit ReplaceAnswer(apptest::AppSandbox& box, MessageBoxHook other = {}) : m_box(box), m_other(std::move(other)) {
        if (!m_other) m_other = SandboxMessageBoxes(box);
        SetMessageBoxHook([this](const QString& caption, const QString& text, uint32_t style) {
            if (!IsReplaceQuestion(text)) return m_other(caption, text, style);
            ++asked;
            return IDYES;
        });
    }
    ~ReplaceAnswer() { SetMessageBoxHook(SandboxMessageBoxes(m_box)); }
    ReplaceAnswer(const ReplaceAnswer&) = delete;
    ReplaceAnswer& operator=(const ReplaceAnswer&) = delete;
    // Whether `text` is that question, about the file whose question is open.
    static bool IsReplaceQuestion(const QString& text) {
        const QString asking = COverwriteTarget::Asking();
        return !asking.isEmpty() && text == AppFormat(55279, {QDir::toNativeSeparators(asking)});
    }
    int asked = 0;

private:
    apptest::AppSandbox& m_box;
    MessageBoxHook m_other;
};

// A python HTTP server for a test, printing its port first: `doGet` is the body of its handler's
// do_GET (python, indented by 8), which knows `folder`, os and time.
inline std::string PythonHttpServer(const std::string& doGet, const QString& folder = {}) {
    return "import http.server, socketserver, os, time\n"
           "folder = r'" + folder.toStdString() + "'\n"
           "class H(http.server.BaseHTTPRequestHandler):\n"
           "    protocol_version = 'HTTP/1.1'\n"
           "    def log_message(self, *a): pass\n"
           "    def do_GET(self):\n" + doGet +
           "class S(socketserver.ThreadingMixIn, http.server.HTTPServer):\n"
           "    daemon_threads = True\n"
           "s = S(('127.0.0.1', 0), H)\n"
           "print(s.server_address[1], flush=True)\n"
           "s.serve_forever()\n";
}

// slow.html: its head and the start of its body at once, the rest once a file named "go" is in
// `folder`; each request the same way. The engine saves a page only once it has all of it.
inline std::string SlowPageServer(const QString& folder) {
    return PythonHttpServer("        head = b'<html><head><title>Slow</title></head><body>first part ' + b' ' * 4096\n"
                            "        tail = b'second part</body></html>'\n"
                            "        self.send_response(200); self.send_header('Content-Type', 'text/html')\n"
                            "        self.send_header('Content-Length', str(len(head) + len(tail))); self.end_headers()\n"
                            "        try:\n"
                            "            self.wfile.write(head); self.wfile.flush()\n"
                            "            while not os.path.exists(os.path.join(folder, 'go')): time.sleep(0.05)\n"
                            "            self.wfile.write(tail); self.wfile.flush()\n"
                            "        except Exception: pass\n",
                            folder);
}

// The bytes of a file; empty when it cannot be read.
inline QByteArray ReadBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The download progress windows on the screen.
inline int ShownProgressWindowCount() {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<CDialDownloadProgress*>(w); dlg && dlg->isVisible()) ++shown;
    return shown;
}

// The download progress window on the screen now whose caption holds `caption` (any when
// empty); null when there is none.
inline CDialDownloadProgress* VisibleProgressWindow(const QString& caption = {}) {
    CDialDownloadProgress* shown = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<CDialDownloadProgress*>(w); dlg && dlg->isVisible() && dlg->windowTitle().contains(caption))
            shown = dlg;
    return shown;
}

// That window once it shows; null when none comes.
inline CDialDownloadProgress* ShownProgressWindow(const QString& caption = {}) {
    CDialDownloadProgress* shown = nullptr;
    WaitUntil([&] { return (shown = VisibleProgressWindow(caption)) != nullptr; });
    return shown;
}
