// A file behind a link that opens a window of its own (target=_blank), broken off by the server
// after the window that asked for it has gone: the engine announces its resumption with no page
// behind it, and the download still ends in words, in its own progress window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/MainFrame.h"
#include "app/DocTemplates.h"
#include "browse/ui/DownloadDialogs.h"
#include "platform/MDIChildWnd.h"
#include "ui/WinStyles.h"

using apptest::Q;

namespace {

// index.html, a page whose green square opens data.zip in a new window; data.zip is announced as
// 3,000,000 bytes, sends half, and closes the connection once a file named "cut" is in the folder
// (every request for it, the engine's resumptions too).
std::string BlankLinkServer(const QString& folder) {
    return PythonHttpServer(
        "        if self.path == '/index.html':\n"
        "            page = (b\"<html><head><title>Files</title></head><body style='margin:0'>\"\n"
        "                    b\"<a href='data.zip' target='_blank' style='display:block;width:60px;height:60px;background:#00c000'>x</a>\"\n"
        "                    b\"</body></html>\")\n"
        "            self.send_response(200); self.send_header('Content-Type', 'text/html')\n"
        "            self.send_header('Content-Length', str(len(page))); self.end_headers(); self.wfile.write(page)\n"
        "            return\n"
        "        self.send_response(200); self.send_header('Content-Type', 'application/zip')\n"
        "        self.send_header('Content-Length', '3000000'); self.end_headers()\n"
        "        try:\n"
        "            self.wfile.write(b'z' * 1500000); self.wfile.flush()\n"
        "            while not os.path.exists(os.path.join(folder, 'cut')): time.sleep(0.05)\n"
        "        except Exception: pass\n"
        "        self.close_connection = True\n",
        folder);
}

class LinkDownloadBreakTest : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;

    int BrowserWindowCount() { return static_cast<int>(box.DocsAt(kTplBrowser).size()); }
};

}  // namespace

// The server cuts the file: at once (the window the link opened has closed itself by then), after
// the user closed the window of the link too, or with another browser window still open. The
// program goes on, says what File > Download says for the same fault, and leaves nothing.
TEST_F(LinkDownloadBreakTest, AFileCutAfterItsPageWentIsSaidInTheServersWords) {
    struct Case {
        const char* name;
        bool cutAtOnce;        // the server cuts before the file is even asked for
        bool closeLinkWindow;  // the window of the link is closed while the file arrives
        bool otherBrowser;     // an empty browser window stays open meanwhile
    };
    const Case cases[] = {
        {"cut at once", true, false, false},
        {"cut after every browser window closed", false, true, false},
        {"cut after its window closed, another open", false, true, true},
    };
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    QDir().mkpath(served);
    ASSERT_GT(server.Start(BlankLinkServer(served).c_str()), 0);
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(served + QStringLiteral("/cut"));
        if (c.cutAtOnce) box.File("served/cut");
        box.prompts.messages.clear();
        QWidget* page = OpenLinkPage(server.Url("/index.html"));
        ASSERT_NE(page, nullptr) << "the page is never shown";
        QPointer<CMDIChildWnd> linkWindow = box.Frame().ActiveChildFrame();
        const int browsers = BrowserWindowCount();
        QStringList seen;
        apptest::AnswerSaveDialog(folder + QStringLiteral("/data.zip"), 0, &seen);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
        ASSERT_TRUE(WaitUntil([&] { return !seen.isEmpty(); })) << "no save dialog";
        // The window the link opened goes by itself once the file is under way.
        ASSERT_TRUE(WaitUntil([&] { return BrowserWindowCount() == browsers; })) << "the link's window stays";
        if (!c.cutAtOnce) {
            ASSERT_NE(ShownProgressWindow(QStringLiteral("% of data.zip Completed")), nullptr) << "no progress window while the file arrives";
            if (c.otherBrowser) QTest::keyClick(&box.Frame(), Qt::Key_B, Qt::ControlModifier);  // File > New > Internet Browser
            if (c.closeLinkWindow) {
                // The link's window is brought to the front and closed; the new one stays.
                ASSERT_TRUE(WaitUntil([&] { return BrowserWindowCount() == browsers + (c.otherBrowser ? 1 : 0); }));
                ASSERT_NE(linkWindow, nullptr);
                box.Frame().MdiArea()->setActiveSubWindow(linkWindow);
                QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
                ASSERT_TRUE(WaitUntil([&] { return BrowserWindowCount() == (c.otherBrowser ? 1 : 0); }));
            }
            box.File("served/cut");
        }
        ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" | ").toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^An error occurred while downloading the file \\(error \\d+\\)\n"
                                                      "The server closed the connection before the end of the file\\.$"))
                        .match(box.prompts.messages[0])
                        .hasMatch())
            << box.prompts.messages[0].toStdString();
        EXPECT_FALSE(box.prompts.messages[0].contains(QLatin1String("canceled"))) << box.prompts.messages[0].toStdString();
        EXPECT_TRUE(WaitUntil([&] { return ShownProgressWindowCount() == 0; })) << "the progress window stays";
        EXPECT_TRUE(WaitUntil([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty(); }))
            << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
        // The browser windows left go before the next case.
        while (BrowserWindowCount() > 0) {
            const int open = BrowserWindowCount();
            QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
            ASSERT_TRUE(WaitUntil([&] { return BrowserWindowCount() < open; }));
        }
    }
}
