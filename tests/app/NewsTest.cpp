// The news download: the worker against a local server, and what its result changes.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QCoreApplication>

#include <optional>

#include "common/EventWait.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "network/HttpDownload.h"
#include "network/NewsUpdater.h"
#include "network/RssNewsDialog.h"
#include "ui/WinStyles.h"
#include "AppTestSupport.h"
#include "ControlClicks.h"
#include "app/CoolBar.h"
#include "LocalHttpServer.h"

namespace {

// Fixture for the worker and for the functions that apply its result. Each test starts with 11 as
// the newest headline id seen, so ids above 11 count as new, and gets its own temporary folder and
// running local server. The settings are process-wide, which is why TearDown puts the id back to 0
// for the tests that follow.
class NewsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppGlobals();
        g_settings.MostRecentNewsId = 11;
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_GT(m_server.Start(), 0);
    }
    void TearDown() override {
        ResetAppGlobals();
        g_settings.MostRecentNewsId = 0;
    }
    // One download by the worker; its result as handed to the interface thread.
    std::optional<NewsDownloadResult> Download(const QString& url) {
        std::optional<NewsDownloadResult> got;
        QEventLoop loop;
        // Declared after the result and the loop, the updater is destroyed before them, so its
        // handler does not outlive the two locals it refers to.
        CNewsUpdater updater([&](const NewsDownloadResult& r) {
            got = r;
            loop.quit();
        });
        EXPECT_TRUE(updater.Start(url, File(), {}, {}));
        EXPECT_FALSE(updater.Start(url, File(), {}, {}));  // one at a time
        // Bounds the wait: if no result arrives, the loop still ends and the caller gets an empty
        // optional, which the tests reject with ASSERT_TRUE before reading it.
        QTimer::singleShot(orvtest::kEventWaitMs, &loop, &QEventLoop::quit);
        loop.exec();
        return got;
    }
    // Path handed to the worker. The tests check that nothing is left there afterwards, after a
    // success, a failure or a stop.
    QString File() const { return m_dir.filePath(QStringLiteral("newsheadlines.dat")); }

    QTemporaryDir m_dir;
    CLocalHttpServer m_server;
};

}  // namespace

TEST_F(NewsTest, NewHeadlinesBecomeUnreadOnce) {
    const std::optional<NewsDownloadResult> r = Download(NewsFeedAddress(m_server.Url("/")));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->code, kDownloadOk);
    ASSERT_EQ(r->lines.size(), 3);
    EXPECT_EQ(r->lines[1], QStringLiteral("2026-02-12;Twelve \u00e9;12;x"));  // not UTF-8: the code page
    EXPECT_FALSE(QFile::exists(File()));

    bool first = false;
    // The feed holds ids 10, 12 and 15. With 11 as the newest seen, 12 and 15 become unread, the
    // balloon is asked for, and the newest seen moves up to 15.
    const NewsBalloon balloon = ApplyNewsDownload(*r, first);
    EXPECT_EQ(balloon.text, 56033u);
    EXPECT_EQ(balloon.title, 56034u);
    EXPECT_EQ(g_adwUnreadNews, (QList<uint32_t>{12, 15}));
    EXPECT_EQ(g_settings.MostRecentNewsId, 15);
    EXPECT_EQ(g_astrNewsHeadlines, r->lines);
    // Applying the same result again finds no id above 15, so it asks for no balloon and adds no
    // duplicates to the unread list.
    EXPECT_EQ(ApplyNewsDownload(*r, first).text, 0u);
    EXPECT_EQ(g_adwUnreadNews, (QList<uint32_t>{12, 15}));

    // The first update after the news question keeps two unread and clears the flag.
    g_settings.MostRecentNewsId = 0;
    g_adwUnreadNews.clear();
    // With the newest seen back at 0 all three ids would count as new; the flag limits the unread
    // list to the first two, 10 and 12, and leaves 15 out.
    first = true;
    ApplyNewsDownload(*r, first);
    EXPECT_FALSE(first);
    EXPECT_EQ(g_adwUnreadNews, (QList<uint32_t>{10, 12}));
}

TEST_F(NewsTest, FailuresChangeNothingAndAProxyAsksForCredentials) {
    g_astrNewsHeadlines = {QStringLiteral("old;Old;5;x")};
    g_adwUnreadNews = {5};
    // Left true through both failures below, so a failed first update does not use up the special
    // handling of the first successful one.
    bool first = true;
    const std::optional<NewsDownloadResult> proxy = Download(m_server.Url("/proxy"));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->code, kDownloadNeedsProxyLogin);
    const NewsBalloon balloon = ApplyNewsDownload(*proxy, first);
    EXPECT_EQ(balloon.text, 56066u);
    EXPECT_EQ(balloon.title, 56065u);
    const std::optional<NewsDownloadResult> missing = Download(m_server.Url("/missing"));
    ASSERT_TRUE(missing);
    // Unlike the proxy refusal, a missing page is silent: text id 0 means no balloon.
    EXPECT_EQ(ApplyNewsDownload(*missing, first).text, 0u);
    EXPECT_TRUE(first);
    EXPECT_EQ(g_adwUnreadNews, QList<uint32_t>{5});
    EXPECT_EQ(g_astrNewsHeadlines.size(), 1);
    EXPECT_EQ(g_settings.MostRecentNewsId, 11);
    EXPECT_FALSE(QFile::exists(File()));
}

TEST_F(NewsTest, StoppingTheWorkerHandsNothingOver) {
    // Lives outside the block because the handler writes to it for as long as the updater exists.
    bool called = false;
    {
        CNewsUpdater updater([&](const NewsDownloadResult&) { called = true; });
        ASSERT_TRUE(updater.Start(m_server.Url("/slow"), File(), {}, {}));
        // Gives the worker time to get into the slow request, so that Stop interrupts a download
        // under way.
        QThread::msleep(100);
        updater.Stop();
        EXPECT_FALSE(updater.IsRunning());
        // A result already queued for this thread would be delivered here. Events are processed
        // once more after the updater is gone, to catch one that outlived it.
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_FALSE(QFile::exists(File()));
    // The base address already ends in a slash, and the joined address must not double it.
    EXPECT_EQ(NewsFeedAddress(QStringLiteral("https://example.com/")), QStringLiteral("https://example.com/news/newsheadlines.php"));
}

TEST_F(NewsTest, OpeningAHeadlineUsesItsParsedNumber) {
    // The page carries the number as read, never the field's raw text.
    g_astrNewsHeadlines = {QStringLiteral("2026-01-10;Ten;10;x"), QStringLiteral("2026-02-12;Odd; 12&x=1;x"),
                           QStringLiteral("2026-03-15;Fifteen; 15 ;x")};
    g_adwUnreadNews = {10, 15};
    // Index 2 has the field " 15 ": the spaces are ignored, the address gets 15, and that id
    // leaves the unread list.
    EXPECT_EQ(TakeNewsItem(2, QStringLiteral("https://example.com/")),
              QStringLiteral("https://example.com/news/news.php?id=15"));
    EXPECT_EQ(g_adwUnreadNews, QList<uint32_t>{10});
    // " 12&x=1" is not a number as a whole, so the id is 0 rather than 12, and the rest of the
    // field stays out of the address. No unread entry has id 0, so the list keeps 10.
    EXPECT_EQ(TakeNewsItem(1, QStringLiteral("https://example.com")), QStringLiteral("https://example.com/news/news.php?id=0"));
    // Valid indexes here are 0 to 2. One past the end and -1 both give an empty address and leave
    // the unread list alone.
    EXPECT_TRUE(TakeNewsItem(3, QStringLiteral("https://example.com")).isEmpty());
    EXPECT_TRUE(TakeNewsItem(-1, QStringLiteral("https://example.com")).isEmpty());
    EXPECT_EQ(g_adwUnreadNews, QList<uint32_t>{10});
}

TEST(NewsCommands, FrameHandlesTheNewsMenu) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    // Sends the page to the external browser path, which the sandbox records in its prompts
    // instead of opening anything.
    g_settings.BrowseExternally = 1;
    g_astrNewsHeadlines = {QStringLiteral("2026-01-10;Ten;10;x"), QStringLiteral("2026-03-15;Fifteen;15;x")};
    g_adwUnreadNews = {10, 15};
    // The offset from the first item command is the headline's index, so +1 opens the second
    // headline, id 15.
    EXPECT_TRUE(box.Frame().RouteCommand(kNewsItemFirst + 1));
    ASSERT_EQ(box.prompts.external.size(), 1);
    EXPECT_TRUE(box.prompts.external[0].endsWith(QStringLiteral("/news/news.php?id=15")));
    EXPECT_EQ(g_adwUnreadNews, QList<uint32_t>{10});
    EXPECT_TRUE(box.Frame().RouteCommand(kNewsItemFirst + 5));  // no such headline: nothing opens
    EXPECT_EQ(box.prompts.external.size(), 1);
    // Only id 10 is still unread at this point; this command clears the whole list without opening
    // a page.
    EXPECT_TRUE(box.Frame().RouteCommand(33395));
    EXPECT_TRUE(g_adwUnreadNews.isEmpty());
    EXPECT_TRUE(box.Frame().RouteCommand(33392));
    EXPECT_EQ(g_settings.RssNewsEnabled, 0);
    EXPECT_TRUE(box.Frame().RouteCommand(33393));
    EXPECT_EQ(g_settings.RssNewsEnabled, 1);
}

TEST(NewsCommands, ConfigureRssNewsAsksAndSetsTheSwitch) {
    // Either answer marks the question as configured, so it counts as asked; only OK turns the
    // news on.
    for (const int answer : {IDOK, IDCANCEL}) {
        g_settings.RssNewsConfigured = 0;
        bool openWhileAsked = false;
        // The hook runs in place of the modal loop, which makes it the one point where the open
        // flag can be seen set.
        SetModalDialogHook([&](CVtDialog& dlg) {
            EXPECT_EQ(dlg.GetTemplateId(), 1527);
            openWhileAsked = g_bRssNewsDialogOpen;
            dlg.EndDialog(answer);
        });
        EXPECT_EQ(RunRssNewsConfigure(nullptr), answer == IDOK);
        // The hook refers to locals of this pass, so it is removed before they go out of scope.
        SetModalDialogHook({});
        EXPECT_TRUE(openWhileAsked);
        EXPECT_FALSE(g_bRssNewsDialogOpen);
        EXPECT_EQ(g_settings.RssNewsEnabled, answer == IDOK ? 1 : 0);
        EXPECT_EQ(g_settings.RssNewsConfigured, 1);
    }
    g_settings.RssNewsConfigured = 0;
    g_settings.RssNewsEnabled = 1;
}

namespace {

// A proxy on the loopback that wants the login "carl:pw": every request without it gets 407;
// one with it is refused (there is no site behind). It records each request's login.
class LoginProxy : public QTcpServer {
public:
    QStringList logins;
    LoginProxy() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // emptied each time.
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { OnRead(socket); });
        });
    }

private:
    void OnRead(QTcpSocket* socket) {
        // A request may arrive in pieces. What has come so far is kept as a property of its own
        // socket, so that parallel connections do not mix, and nothing is answered until the blank
        // line that ends the headers.
        QByteArray request = socket->property("request").toByteArray() + socket->readAll();
        socket->setProperty("request", request);
        if (!request.contains("\r\n\r\n")) return;
        socket->setProperty("request", QByteArray());
        QString login;
        // The header name is matched in any case, and its 20 characters, colon included, are cut
        // off to leave the value. A request without the header is recorded as an empty string.
        for (const QByteArray& line : request.split('\n'))
            if (line.toLower().startsWith("proxy-authorization:")) login = QString::fromLatin1(line.mid(20).trimmed());
        logins << login;
        const bool good = login == QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("carl:pw").toBase64());
        socket->write(good ? "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"
                           : "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                             "Content-Length: 0\r\nConnection: close\r\n\r\n");
        // Closes only after the pending reply has been written.
        socket->disconnectFromHost();
    }
};

}  // namespace

// Behind a proxy that wants a login, the news download asks for the balloon "Click to specify
// credentials..."; a click asks 1534, stores the answer and fetches the news again with it.
TEST(NewsBalloon, ProxyRefusalAskedOnClickThenNewsAgain) {
    LoginProxy proxy;
    ASSERT_TRUE(proxy.isListening());
    // Puts the proxy variables back and removes the dialog hook on every way out, a failed ASSERT
    // included. A variable that was empty before is unset. Being declared before the sandbox, it
    // acts after the sandbox is destroyed.
    struct ProxyEnvironment {
        QByteArray http = qgetenv("http_proxy"), https = qgetenv("https_proxy"), no = qgetenv("no_proxy");
        ~ProxyEnvironment() {
            http.isEmpty() ? qunsetenv("http_proxy") : qputenv("http_proxy", http);
            https.isEmpty() ? qunsetenv("https_proxy") : qputenv("https_proxy", https);
            no.isEmpty() ? qunsetenv("no_proxy") : qputenv("no_proxy", no);
            SetModalDialogHook({});
        }
    } restore;
    const QByteArray address = "http://127.0.0.1:" + QByteArray::number(proxy.serverPort());
    qputenv("http_proxy", address);
    qputenv("https_proxy", address);
    // An exclusion inherited from the environment could let the request bypass the proxy.
    qunsetenv("no_proxy");

    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.show();
    g_settings.RssNewsConfigured = 1;
    EXPECT_TRUE(frame.RouteCommand(33394));  // Update Now
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame.RequestedNewsBalloon().text == 56066; }, orvtest::kEventWaitMs));
    EXPECT_EQ(g_nNewsBalloonState, 1);
    frame.ShowNewsBalloon();  // as the heartbeat does
    CNewsBalloon* balloon = frame.NewsBalloonWindow();
    ASSERT_TRUE(balloon && balloon->isVisible());
    EXPECT_TRUE(balloon->Text().endsWith(QStringLiteral("Click to specify credentials...")));

    QList<int> asked;
    SetModalDialogHook([&](CVtDialog& dlg) {
        asked << dlg.GetTemplateId();
        qobject_cast<QLineEdit*>(dlg.GetDlgItem(5786))->setText(QStringLiteral("carl"));
        qobject_cast<QLineEdit*>(dlg.GetDlgItem(5508))->setText(QStringLiteral("pw"));
        apptest::ClickControl(dlg.GetDlgItem(IDOK));
    });
    // Marks where the requests after the click begin, so the later search cannot match an earlier
    // one.
    const qsizetype before = proxy.logins.size();
    // Zeroed first, so a nonzero value after the click would show that the click had started the
    // news menu.
    g_nNewsMenuCountdown = 0;
    QTest::mouseClick(balloon, Qt::LeftButton);
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(asked, QList<int>{1534});
    EXPECT_EQ(g_nNewsMenuCountdown, 0) << "the proxy question took the click, not the news menu";
    EXPECT_EQ(g_settings.UseProxyAuthentication, 1);
    EXPECT_EQ(g_settings.ProxyAuthenticationLogin, QStringLiteral("carl"));
    // The news comes again, through the proxy with the login.
    const QString login = QStringLiteral("Basic ") + QString::fromLatin1(QByteArray("carl:pw").toBase64());
    EXPECT_TRUE(QTest::qWaitFor([&] { return proxy.logins.mid(before).contains(login); }, orvtest::kEventWaitMs)) << proxy.logins.join(',').toStdString();

    // The refusal is forgotten once asked: the next click opens the news menu.
    frame.ShowNewsBalloon();
    // The count of questions stays at 1, which shows that this click did not ask for the login
    // again.
    QTest::mouseClick(balloon, Qt::LeftButton);
    EXPECT_EQ(asked.size(), 1);
    g_settings.RssNewsConfigured = 0;
    g_nNewsMenuCountdown = 0;
    box.Stop();
}

// Moving or sizing the main window hides a shown balloon.
TEST(NewsBalloon, HiddenWhenTheWindowMovesOrChangesSize) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CMainFrame& frame = box.Frame();
    frame.resize(800, 600);
    frame.show();
    // Both changes are relative to the current geometry, so each really differs from it: 800 by
    // 600 becomes 850 by 640, for example.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"move", [&] { frame.move(frame.pos() + QPoint(40, 30)); }},
        {"size", [&] { frame.resize(frame.size() + QSize(50, 40)); }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        // The previous pass hid the balloon, so each pass sets its text and shows it again before
        // making its change.
        frame.SetNewsBalloonText(56031);
        frame.ShowNewsBalloon();
        ASSERT_TRUE(frame.NewsBalloonWindow()->isVisible());
        change();
        // The window system may report the move or the new size later, so the test waits for the
        // hiding instead of checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !frame.NewsBalloonWindow()->isVisible(); }, orvtest::kEventWaitMs));
    }
}
