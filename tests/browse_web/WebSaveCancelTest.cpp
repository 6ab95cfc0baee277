// File > Save of a page stopped by Cancel in its progress window, at once or as the engine has
// written the page: the file that was at the name stays as it was, and nothing else is left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

#include <string>

#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/MainFrame.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/MDIChildWnd.h"
#include "ui/WinStyles.h"

using apptest::Q;

namespace {

class WebSaveCancelTest : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;
    // The slow page served from the folder "served", where the test drops "go".
    bool ServeSlowPage() {
        const QString served = Q(box.dir / "served");
        return QDir().mkpath(served) && server.Start(SlowPageServer(served).c_str()) > 0;
    }
};

}  // namespace

TEST_F(WebSaveCancelTest, ACancelledPageSaveKeepsTheOldFileAndLeavesNothing) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(ServeSlowPage());
    const QByteArray oldContent = "old content\n";
    const QString out = QFileInfo(box.File("out/keep.mht", oldContent)).path();
    box.File("out/keep.html", oldContent);
    const auto files = [&] { return QDir(out).entryList(QDir::Files | QDir::Hidden); };
    const QStringList before = files();
    ReplaceAnswer replace(box);

    struct Case {
        const char* name;
        bool existed;
        // Cancel at once, while the page is still on its way; else at the moment the engine has
        // written the page, before it is put in place.
        bool atOnce;
    };
    for (const Case& c : {Case{"keep.mht", true, true}, Case{"new.mht", false, true}, Case{"keep.mht", true, false},
                          Case{"new.html", false, false}}) {
        SCOPED_TRACE(std::string(c.name) + (c.atOnce ? " at once" : " once written"));
        const QString target = out + QLatin1Char('/') + QLatin1String(c.name);
        box.prompts.messages.clear();
        const int askedBefore = replace.asked;
        if (!c.atOnce) box.File("served/go");
        box.app->OpenWebPage(server.Url("/slow.html"), false);
        CBrowserView* view = ActiveBrowserView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Slow"); }));
        if (!c.atOnce) ASSERT_TRUE(WaitUntil([&] { return !view->Browser()->IsLoading(); }));
        // The engine's own request for the save: the test sees its end.
        QPointer<QWebEngineDownloadRequest> request;
        bool requested = false, windowShown = false;
        QPointer<CDialDownloadProgress> progress;
        const QMetaObject::Connection watch =
            QObject::connect(view->Browser()->Page()->profile(), &QWebEngineProfile::downloadRequested, [&](QWebEngineDownloadRequest* r) {
                request = r;
                requested = true;
                // The program took the request first and showed its window: the engine writes
                // what it has of the page soon after, so a wait for the window may see it go.
                progress = VisibleProgressWindow();
                windowShown = progress != nullptr;
                // The user's click as soon as the window shows, once the engine has begun.
                if (c.atOnce) {
                    QTimer::singleShot(0, progress, [window = progress] {
                        if (window) QTest::mouseClick(window->GetDlgItem(IDCANCEL), Qt::LeftButton);
                    });
                    return;
                }
                // The user's click that comes as the engine says the page is written.
                QObject::connect(r, &QWebEngineDownloadRequest::stateChanged, [&](QWebEngineDownloadRequest::DownloadState state) {
                    if (state == QWebEngineDownloadRequest::DownloadCompleted && progress && progress->isVisible())
                        QTest::mouseClick(progress->GetDlgItem(IDCANCEL), Qt::LeftButton);
                });
            });
        apptest::AnswerSaveDialog(target);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32921));  // File > Save
        ASSERT_TRUE(WaitUntil([&] { return requested; })) << "the engine never began the save";
        ASSERT_TRUE(windowShown) << "no progress window for the save";
        EXPECT_EQ(replace.asked - askedBefore, c.existed ? 1 : 0);
        ASSERT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); })) << "Cancel leaves the window up";

        // The page comes whole now, and the engine ends what it still had of the save.
        box.File("served/go");
        EXPECT_TRUE(WaitUntil([&] { return !view->Browser()->IsLoading(); }));
        EXPECT_TRUE(WaitUntil([&] { return request.isNull() || request->isFinished(); })) << "the engine's save never ends";
        QObject::disconnect(watch);
        // What the end of the save set off has run.
        QTest::qWait(0);
        EXPECT_EQ(files(), before);
        EXPECT_EQ(ReadBytes(out + QStringLiteral("/keep.mht")), oldContent);
        EXPECT_EQ(ReadBytes(out + QStringLiteral("/keep.html")), oldContent);
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
        QFile::remove(Q(box.dir / "served/go"));
        ASSERT_TRUE(WaitUntil([&] {
            if (CMDIChildWnd* frame = box.Frame().ActiveChildFrame()) frame->close();
            apptest::FlushDeletes();
            return box.DocsAt(kTplBrowser).empty();
        }));
    }
}
