// The hosted browser against pages a local server serves and local files.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "settings/AppGlobals.h"
#include "bars/StatusLayouts.h"
#include "fullscreen/ViewerItemList.h"
#include "app/WebBrowserHooks.h"
#include "browse/web/BrowserFullScreenWnd.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "common/TestSupport.h"

using apptest::Q;

namespace {

// Drives a CWebBrowser placed in a bare host widget, without the program's frame window, through
// addresses, history, refusals, copy, save and keys. The fixture writes two small pages into a
// temporary folder before each browser test, and a test loads them by path or through a local
// server. Loading runs on the event loop after Navigate returns, so the tests wait for a page's
// title, mostly together with the end of loading, before they check anything. The titles One and
// Two are therefore what tells a test which page has arrived.
class WebBrowserTest : public ::testing::Test {
protected:
    orvtest::TempDir dir;
    void SetUp() override {
        orvtest::WriteText(dir / "one.html",
                           "<html><head><title>One</title></head><body>"
                           "<a id='next' href='two.html'>next</a> <a id='bad' href='ftp://127.0.0.1/x'>ftp</a>"
                           "</body></html>");
        // The word "second" stands in the body and not in the title, so finding it in the
        // clipboard or in a saved file shows that the page's content got there.
        orvtest::WriteText(dir / "two.html", "<html><head><title>Two</title></head><body>second</body></html>");
    }
};

}  // namespace

TEST(WebBrowserAddress, OnlyWebAndLocalAddressesLoad) {
    struct Case { const char* typed; const char* address; };
    for (const Case& c : {Case{"example.com", "http://example.com"},
                          Case{"  https://example.com/a?b=1 ", "https://example.com/a?b=1"},
                          Case{"localhost:8080/page", "http://localhost:8080/page"},
                          Case{"/tmp/page.html", "file:///tmp/page.html"},
                          Case{"file:///tmp/page.html", "file:///tmp/page.html"},
                          Case{"about:blank", "about:blank"},
                          Case{"javascript:alert(1)", ""},
                          Case{"JavaScript:alert(1)", ""},
                          Case{"data:text/html,<b>x</b>", ""},
                          Case{"ftp://example.com/file", ""},
                          Case{"about:settings", ""},
                          Case{"http://", ""},
                          Case{"", ""}})
        EXPECT_EQ(WebBrowserAddress(QString::fromUtf8(c.typed)).toString(), QString::fromUtf8(c.address)) << c.typed;
}

TEST_F(WebBrowserTest, NavigatesFollowsLinksAndGoesBackAndForward) {
    CLocalHttpServer server;
    ASSERT_GT(server.ServeFolder(Q(dir.path())), 0);
    QWidget host;
    host.resize(640, 480);
    // Declared after host, so it is destroyed first; a Qt parent deletes the children it still
    // has, which must not happen to an object on the stack.
    CWebBrowser browser;
    ASSERT_TRUE(browser.Create(QStringLiteral("Browser"), QRect(0, 0, 600, 440), &host, 101));
    host.show();
    EXPECT_FALSE(browser.CanGoBack());
    browser.GoBack();  // nothing to go back to: silently nothing
    ASSERT_TRUE(browser.Navigate(server.Url("/one.html")));
    // The title can arrive while the page is still loading, so both are waited for.
    ASSERT_TRUE(WaitUntil([&] { return browser.GetLocationTitle() == QLatin1String("One") && !browser.IsLoading(); }));
    EXPECT_EQ(browser.GetLocationURL(), server.Url("/one.html"));

    ASSERT_TRUE(browser.Navigate(server.Url("/two.html")));
    ASSERT_TRUE(WaitUntil([&] { return browser.GetLocationTitle() == QLatin1String("Two"); }));
    EXPECT_EQ(browser.GetLocationURL(), server.Url("/two.html"));
    EXPECT_TRUE(browser.CanGoBack());
    browser.GoBack();
    ASSERT_TRUE(WaitUntil([&] { return browser.GetLocationTitle() == QLatin1String("One"); }));
    // Going back from Two keeps it as the forward entry, which GoForward then returns to.
    EXPECT_TRUE(browser.CanGoForward());
    browser.GoForward();
    ASSERT_TRUE(WaitUntil([&] { return browser.GetLocationTitle() == QLatin1String("Two"); }));
    browser.Refresh();
    ASSERT_TRUE(WaitUntil([&] { return !browser.IsLoading() && browser.GetLocationTitle() == QLatin1String("Two"); }));
}

TEST_F(WebBrowserTest, LocalFilesLoadAndOtherSchemesAreRefused) {
    QWidget host;
    CWebBrowser browser;
    ASSERT_TRUE(browser.Create(QStringLiteral("Browser"), QRect(0, 0, 400, 300), &host, 101));
    host.show();
    // The spy must be connected before the first Navigate, as it records only signals sent after
    // that.
    QSignalSpy refused(&browser, &CWebBrowser::NavigationRefused);
    ASSERT_TRUE(browser.Navigate(Q(dir / "one.html")));
    ASSERT_TRUE(WaitUntil([&] { return browser.GetLocationTitle() == QLatin1String("One") && !browser.IsLoading(); }));
    // A plain path was passed in, but the location is reported as a file address.
    EXPECT_TRUE(browser.GetLocationURL().startsWith(QLatin1String("file:///")));

    // Typed: refused before anything loads.
    EXPECT_FALSE(browser.Navigate(QStringLiteral("javascript:document.title='hacked'")));
    EXPECT_FALSE(browser.Navigate(QStringLiteral("data:text/html,<title>data</title>")));
    // One signal for each refused address; the load of one.html added none.
    EXPECT_EQ(refused.count(), 2);
    // Nothing left the page.
    QTest::qWait(100);
    // The wait before this runs the event loop, so a script or data page that had started after
    // all would have had time to change the title.
    EXPECT_EQ(browser.GetLocationTitle(), QStringLiteral("One"));
}

TEST_F(WebBrowserTest, CopyAndSaveTheShownPage) {
    QWidget host;
    CWebBrowser browser;
    ASSERT_TRUE(browser.Create(QStringLiteral("Browser"), QRect(0, 0, 400, 300), &host, 101));
    host.show();
    ASSERT_TRUE(browser.Navigate(Q(dir / "two.html")));
    ASSERT_TRUE(WaitUntil([&] { return !browser.IsLoading() && browser.GetLocationTitle() == QLatin1String("Two"); }));
    // Emptied first, so that the text found below can only come from this copy.
    QGuiApplication::clipboard()->clear();
    // ExecCopy takes what is selected, so the whole page is selected first.
    browser.Page()->triggerAction(QWebEnginePage::SelectAll);
    browser.ExecCopy();
    EXPECT_TRUE(WaitUntil([] { return QGuiApplication::clipboard()->text().contains(QLatin1String("second")); }));
    const QString saved = Q(dir / "saved.html");
    browser.SavePageTo(saved);
    // The save finishes after SavePageTo returns, hence the wait for a file with content.
    ASSERT_TRUE(WaitUntil([&] { return QFileInfo(saved).size() > 0; }));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("second"));
}

TEST_F(WebBrowserTest, KeysTypedIntoThePageReachTheFilterFirst) {
    QWidget host;
    CWebBrowser browser;
    ASSERT_TRUE(browser.Create(QStringLiteral("Browser"), QRect(0, 0, 400, 300), &host, 101));
    host.show();
    std::vector<int> keys;
    // Records each key it is offered and answers true for F3 alone, so the filter gives both
    // answers during the test.
    browser.m_fnKeyFilter = [&](int key, Qt::KeyboardModifiers) {
        keys.push_back(key);
        return key == Qt::Key_F3;
    };
    ASSERT_TRUE(browser.Navigate(Q(dir / "one.html")));
    ASSERT_TRUE(WaitUntil([&] { return !browser.IsLoading() && browser.GetLocationTitle() == QLatin1String("One"); }));
    // The web view hands its focus to an inner widget that receives the keys; the view itself
    // serves only when there is no such proxy.
    QWidget* page = browser.View()->focusProxy() ? browser.View()->focusProxy() : browser.View();
    QTest::keyClick(page, Qt::Key_F3);
    QTest::keyClick(page, Qt::Key_A);
    // An ASSERT, since the lines below index the first two entries; further calls of the filter
    // are allowed.
    ASSERT_GE(keys.size(), 2u);
    EXPECT_EQ(keys[0], Qt::Key_F3);
    EXPECT_EQ(keys[1], Qt::Key_A);
}
