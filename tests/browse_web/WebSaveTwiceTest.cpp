// File > Save of one page twice in a row, before the engine has answered the first: each save
// ends in the file named for it, no file of the engine's is left beside them, and nothing wrong
// is said.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTimer>

#include <string>

#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/VantrelMDI.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/MDIChildWnd.h"
#include "settings/AppTexts.h"

using apptest::Q;

namespace {

// page.html; pic.png, held while a file named "hold" is in `folder` until one named "go" is there
// too (the engine fetches a picture again to save it); nothing else.
std::string HeldPictureServer(const QString& folder) {
    return PythonHttpServer("        if self.path == '/page.html':\n"
                            "            body = b'<html><head><title>Twice</title></head><body>the page saved twice</body></html>'\n"
                            "            kind = 'text/html'\n"
                            "        elif self.path == '/pic.png':\n"
                            "            body = open(os.path.join(folder, 'pic.png'), 'rb').read()\n"
                            "            kind = 'image/png'\n"
                            "            held = lambda name: os.path.exists(os.path.join(folder, name))\n"
                            "            while held('hold') and not held('go'): time.sleep(0.05)\n"
                            "        else:\n"
                            "            self.send_response(404); self.send_header('Content-Length', '0'); self.end_headers()\n"
                            "            return\n"
                            "        self.send_response(200); self.send_header('Content-Type', kind)\n"
                            "        self.send_header('Cache-Control', 'no-store')\n"
                            "        self.send_header('Content-Length', str(len(body))); self.end_headers()\n"
                            "        try:\n"
                            "            self.wfile.write(body); self.wfile.flush()\n"
                            "        except Exception: pass\n",
                            folder);
}

class WebSaveTwiceTest : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;
    QString served, out;
    QByteArray pictureBytes;
    // The server over "served" with its picture, and the empty folder "out" for the saves.
    bool Serve() {
        served = Q(box.dir / "served");
        out = Q(box.dir / "out");
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(QColor(0x20, 0x80, 0xc0));
        if (!QDir().mkpath(served) || !QDir().mkpath(out) || !picture.save(served + QStringLiteral("/pic.png"))) return false;
        pictureBytes = ReadBytes(served + QStringLiteral("/pic.png"));
        return server.Start(HeldPictureServer(served).c_str()) > 0;
    }
};

}  // namespace

TEST_F(WebSaveTwiceTest, EachOfTwoQuickSavesEndsInItsOwnFile) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(Serve());
    ReplaceAnswer replace(box);
    // The engine makes the desktop's download folder for each save; one the user did not have goes.
    // The folder is the desktop's, which other programs (other tests' engines) make too: looked at
    // in each case, from its start.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);

    struct Case {
        const char* page;
        // The two names typed, one after the other.
        const char* first;
        const char* second;
    };
    // A picture is fetched again to be saved, which the server holds: both saves are asked for
    // before the engine answers either.
    for (const Case& c : {Case{"/page.html", "one.html", "two.html"}, Case{"/page.html", "same.html", "same.html"},
                          Case{"/pic.png", "one.png", "two.png"}, Case{"/pic.png", "same.png", "same.png"}}) {
        SCOPED_TRACE(std::string(c.page) + " as " + c.first + ", " + c.second);
        const bool isPicture = QByteArray(c.page).endsWith(".png");
        const bool hadDownloads = QFileInfo::exists(downloads);
        for (const char* flag : {"/go", "/hold"}) QFile::remove(served + QLatin1String(flag));
        for (const QString& name : QDir(out).entryList(QDir::Files | QDir::Hidden)) QFile::remove(out + QLatin1Char('/') + name);
        box.prompts.messages.clear();
        box.app->OpenWebPage(server.Url(c.page), false);
        CBrowserView* view = ActiveBrowserView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationURL().endsWith(QLatin1String(c.page)) && !view->Browser()->IsLoading(); }));
        box.File("served/hold");
        // A save dialog the program opens of its own afterwards (a request it took for another
        // download) is closed and counted.
        int askedAgain = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                ++askedAgain;
                dialog->reject();
            }
        });

        const QString first = out + QLatin1Char('/') + QLatin1String(c.first);
        const QString second = out + QLatin1Char('/') + QLatin1String(c.second);
        apptest::AnswerSaveDialogInTurn({first, second});
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32921));  // File > Save
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32921));
        closer.start(10);
        box.File("served/go");
        const QByteArray expected = isPicture ? pictureBytes : QByteArray("the page saved twice");
        const auto holdsPage = [&](const QString& file) {
            return isPicture ? ReadBytes(file) == expected : ReadBytes(file).contains(expected);
        };
        EXPECT_TRUE(WaitUntil([&] { return holdsPage(first) && holdsPage(second) && ShownProgressWindowCount() == 0; }))
            << ReadBytes(first).left(80).toStdString() << " | " << ReadBytes(second).left(80).toStdString();
        // What the end of the saves set off has run.
        QTest::qWait(0);
        QStringList names{QLatin1String(c.first), QLatin1String(c.second)};
        names.removeDuplicates();
        names.sort();
        EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), names);
        EXPECT_EQ(askedAgain, 0) << "the program asked where to put a save it was told already";
        // A save into a file still being written is refused, as it is for a download; nothing
        // else is said.
        for (const QString& said : box.prompts.messages)
            EXPECT_EQ(said, AppText(62859).arg(second)) << said.toStdString();
        if (!hadDownloads) EXPECT_FALSE(QFileInfo::exists(downloads));
        ASSERT_TRUE(WaitUntil([&] {
            if (CMDIChildWnd* frame = box.Frame().ActiveChildFrame()) frame->close();
            apptest::FlushDeletes();
            return box.DocsAt(kTplBrowser).empty();
        }));
    }
}

// The second save waits for the first; the user goes to another address meanwhile: the page now
// shown is not saved under the name given for the picture, and the user is told.
TEST_F(WebSaveTwiceTest, ASaveWaitingWhileItsPageGoesSavesNothingElseUnderItsName) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(Serve());
    box.app->OpenWebPage(server.Url("/pic.png"), false);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationURL().endsWith(QLatin1String("/pic.png")) && !view->Browser()->IsLoading(); }));
    box.File("served/hold");
    const QString first = out + QStringLiteral("/one.png");
    const QString second = out + QStringLiteral("/two.png");
    apptest::AnswerSaveDialogInTurn({first, second});
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32921));  // File > Save
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32921));
    // Another address typed into the address box.
    auto* frame = dynamic_cast<CBrowserDocMDI*>(box.Frame().ActiveChildFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->AddressBox(), nullptr);
    frame->AddressBox()->setText(server.Url("/page.html"));
    QTest::keyClick(frame->AddressBox(), Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Twice") && !view->Browser()->IsLoading(); }));
    box.File("served/go");
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(first) == pictureBytes && !box.prompts.messages.isEmpty(); }))
        << box.prompts.messages.join(" | ").toStdString() << " / " << QDir(out).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    ASSERT_TRUE(WaitUntil([&] { return ShownProgressWindowCount() == 0; }));
    QTest::qWait(0);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("one.png")});
    EXPECT_EQ(box.prompts.messages, QStringList{AppText(62866).arg(server.Url("/pic.png"))});
}
