#pragma once
// Waiting for the web engine, which loads and answers on its own processes.

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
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
