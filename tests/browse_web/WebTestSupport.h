#pragma once
// Waiting for the web engine, which loads and answers on its own processes.

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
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

// Yes to the save dialog's question whether to replace a file, each time it comes, while it lives.
class ReplaceAnswer {
public:
    ReplaceAnswer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!question || !qobject_cast<QFileDialog*>(question->parentWidget())) return;
            if (QAbstractButton* yes = question->button(QMessageBox::Yes)) {
                ++asked;
                yes->click();
            }
        });
        m_poll.start(10);
    }
    int asked = 0;

private:
    QTimer m_poll;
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

// The download progress windows on the screen.
inline int ShownProgressWindowCount() {
    int shown = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dlg = qobject_cast<CDialDownloadProgress*>(w); dlg && dlg->isVisible()) ++shown;
    return shown;
}

// The download progress window on the screen whose caption holds `caption` (any when empty),
// once it shows; null when none comes.
inline CDialDownloadProgress* ShownProgressWindow(const QString& caption = {}) {
    CDialDownloadProgress* shown = nullptr;
    WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CDialDownloadProgress*>(w); dlg && dlg->isVisible() && dlg->windowTitle().contains(caption))
                shown = dlg;
        return shown != nullptr;
    });
    return shown;
}
