// Transfers of the browser window that used to end badly: a linked file the server cuts off, and
// the browser's Save of a page that is a picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>

#include "AppTestSupport.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/MainFrame.h"
#include "app/VantrelMDI.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

using apptest::Q;

namespace {

// A server of index.html, a page whose green square links to `file`, and of that file, whose
// headers and body `body` (python, in the handler's do_GET) sends.
std::string LinkPageServer(const std::string& file, const std::string& body, const QString& folder = {}) {
    return PythonHttpServer("        if self.path == '/index.html':\n"
                            "            page = (b\"<html><head><title>Files</title></head><body style='margin:0'>\"\n"
                            "                    b\"<a href='" + file + "' style='display:block;width:60px;height:60px;background:#00c000'>x</a></body></html>\")\n"
                            "            self.send_response(200); self.send_header('Content-Type', 'text/html')\n"
                            "            self.send_header('Content-Length', str(len(page))); self.end_headers(); self.wfile.write(page)\n"
                            "            return\n" + body,
                            folder);
}

// data.zip, announced as 3,000,000 bytes and cut off after half.
const std::string kCutFile =
    "        self.send_response(200); self.send_header('Content-Type', 'application/zip')\n"
    "        self.send_header('Content-Length', '3000000'); self.end_headers()\n"
    "        try:\n"
    "            self.wfile.write(b'z' * 1500000); self.wfile.flush()\n"
    "        except Exception: pass\n"
    "        self.close_connection = True\n";

class WebBrokenTransferTest : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;

    QWidget* OpenLinkPage() { return BrowserInFrameTest::OpenLinkPage(server.Url("/index.html")); }
    static QList<CDialDownloadProgress*> ProgressWindows() {
        QList<CDialDownloadProgress*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CDialDownloadProgress*>(w); dlg && dlg->isVisible()) shown << dlg;
        return shown;
    }
};

}  // namespace

// The server closes the connection after half of the announced length: the user is told, the
// partial file goes, the window closes, and the engine's attempts to resume ask nothing more.
TEST_F(WebBrokenTransferTest, ALinkedFileCutOffIsSaidOnceAndLeavesNothing) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_GT(server.Start(LinkPageServer("data.zip", kCutFile).c_str()), 0);
    QWidget* page = OpenLinkPage();
    ASSERT_NE(page, nullptr) << "the page is never shown";
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/cut2.zip");

    // Every save question is counted and answered with the same name, as the user did.
    int questions = 0;
    QTimer answer;
    QPointer<QWidget> last;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == last || !modal->inherits("QFileDialog")) return;
        last = modal;
        ++questions;
        apptest::AnswerSaveDialog(target);
    });
    answer.start(5);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
    const bool said = WaitUntil([&] { return !box.prompts.messages.isEmpty(); });
    // The engine's further attempts, if any, have their time to ask.
    QTest::qWait(3000);
    answer.stop();
    EXPECT_TRUE(said) << "nothing said";
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" | ").toStdString();
    // The engine's number, then its cause in words.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^An error occurred while downloading the file \\(error \\d+\\)\n\\S.*\\.$"))
                    .match(box.prompts.messages[0]).hasMatch())
        << box.prompts.messages[0].toStdString();
    EXPECT_TRUE(WaitUntil([&] { return ProgressWindows().isEmpty(); })) << "the progress window stays";
    EXPECT_TRUE(WaitUntil([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty(); }))
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();

    // Nothing is left to ask about at Exit.
    box.prompts.messages.clear();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
}

namespace {

// Serves the files of one folder, as python's own http.server does.
std::string FolderServer(const QString& folder) {
    return "import http.server, socketserver, functools\n"
           "H = functools.partial(http.server.SimpleHTTPRequestHandler, directory=r'" + folder.toStdString() + "')\n"
           "H.log_message = lambda *a: None\n"
           "class S(socketserver.ThreadingMixIn, http.server.HTTPServer):\n"
           "    daemon_threads = True\n"
           "s = S(('127.0.0.1', 0), H)\n"
           "print(s.server_address[1], flush=True)\n"
           "s.serve_forever()\n";
}

QByteArray FileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// Ctrl+B, a picture's address, File > Save: the picture is written where the user chose, and no
// image window opens in its place.
TEST_F(WebBrokenTransferTest, SaveOfAPictureWritesTheChosenFile) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    QDir().mkpath(served);
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 10));
    ASSERT_TRUE(picture.save(served + QStringLiteral("/d.jpg"), "JPEG"));
    // A 1x1 GIF whose name is not plain ASCII.
    const QByteArray gif = QByteArray::fromBase64("R0lGODlhAQABAIAAAP///wAAACH5BAEAAAAALAAAAAABAAEAAAICRAEAOw==");
    {
        QFile f(served + QStringLiteral("/b\u00fc.gif"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(gif);
    }
    ASSERT_GT(server.Start(FolderServer(served).c_str()), 0);
    const QString out = Q(box.dir / "out");
    QDir().mkpath(out);

    struct Case {
        QString address, typed, source;
    };
    const Case cases[] = {
        {server.Url("/d.jpg"), out + QStringLiteral("/dd.jpg"), served + QStringLiteral("/d.jpg")},
        {server.Url("/b%C3%BC.gif"), out + QStringLiteral("/g\u00fc.gif"), served + QStringLiteral("/b\u00fc.gif")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        QTest::keyClick(&box.Frame(), Qt::Key_B, Qt::ControlModifier);  // File > New > Internet Browser
        CBrowserView* view = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (view = ActiveBrowserView()) != nullptr; }));
        auto* frame = dynamic_cast<CBrowserDocMDI*>(box.Frame().ActiveChildFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->AddressBox(), nullptr);
        frame->AddressBox()->setText(c.address);
        QTest::keyClick(frame->AddressBox(), Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] {
            return QUrl(view->Browser()->GetLocationURL()) == QUrl(c.address) && !view->Browser()->IsLoading();
        }));
        const int open = box.OpenCount();
        box.prompts.messages.clear();
        apptest::AnswerSaveDialog(c.typed);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32921));  // File > Save
        EXPECT_TRUE(WaitUntil([&] { return FileBytes(c.typed) == FileBytes(c.source); }))
            << "written: " << QFileInfo(c.typed).size();
        QTest::qWait(300);
        EXPECT_EQ(box.OpenCount(), open) << "a window opened in place of the saved file";
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QFileInfo(c.typed).fileName()});
        QFile::remove(c.typed);
    }
}

namespace {

// big.bin (16 MB): 12 MB come at once, the rest, once a file named "go" is in the folder, at most
// 1 MB a second.
const std::string kThrottledFile =
    "        self.send_response(200); self.send_header('Content-Type', 'application/octet-stream')\n"
    "        self.send_header('Content-Length', str(16 << 20)); self.end_headers()\n"
    "        try:\n"
    "            self.wfile.write(b'b' * (12 << 20)); self.wfile.flush()\n"
    "            while not os.path.exists(os.path.join(folder, 'go')): time.sleep(0.05)\n"
    "            for i in range(64):\n"
    "                time.sleep(1 / 16); self.wfile.write(b'b' * (1 << 16)); self.wfile.flush()\n"
    "        except Exception: pass\n";

// The bytes the engine holds of a download whose file is not named yet: its temporary file, which
// this process has open.
qint64 BytesHeldByTheEngine() {
    qint64 held = 0;
    for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System)) {
        const QFileInfo file(fd.symLinkTarget());
        if (file.fileName().startsWith(QLatin1String(".org.chromium.Chromium."))) held = std::max(held, file.size());
    }
    return held;
}

// The megabytes of "X MB" in a size text; -1 when it names no megabytes.
double Megabytes(const QString& size) {
    return size.endsWith(QLatin1String(" MB")) ? size.chopped(3).toDouble() : -1;
}

}  // namespace

// The engine receives the first 12 MB while the save question is open; the window shown after it
// times only what comes while it is up, so the time left follows the pace of the rest.
TEST_F(WebBrokenTransferTest, TimeLeftOfALinkedFileCountsFromTheWindow) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_GT(server.Start(LinkPageServer("big.bin", kThrottledFile, Q(box.dir / "")).c_str()), 0);
    QWidget* page = OpenLinkPage();
    ASSERT_NE(page, nullptr) << "the page is never shown";
    const QString target = Q(box.dir / "big.bin");

    // The save question is answered once the engine holds the first 12 MB (only a hang waits longer).
    QTimer answer;
    QElapsedTimer asked;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (!qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) return;
        if (!asked.isValid()) asked.start();
        if (BytesHeldByTheEngine() < (12 << 20) && asked.elapsed() < orvtest::kEventWaitMs) return;
        answer.stop();
        apptest::AnswerSaveDialog(target);
    });
    answer.start(20);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
    QPointer<CDialDownloadProgress> progress;
    QString line;
    ASSERT_TRUE(WaitUntil([&] {
        if (!progress && !ProgressWindows().isEmpty()) {
            progress = ProgressWindows().first();
            box.File("go");  // the rest of the file comes now
        }
        if (progress) line = progress->GetDlgItemText(1004);
        return !line.isEmpty();
    })) << "no time left shown";
    // "N sec", "N min" or "N min M sec", then "(X MB of 16.00 MB copied)": a busy machine
    // receives slowly enough for minutes.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(?:(\\d+) min)? ?(?:(\\d+) sec)? \\((.+) of (.+) copied\\)$")).match(line);
    ASSERT_TRUE(m.hasMatch() && !(m.captured(1).isEmpty() && m.captured(2).isEmpty())) << line.toStdString();
    const double left = m.captured(1).toDouble() * 60 + m.captured(2).toDouble();
    const double received = Megabytes(m.captured(3));
    EXPECT_EQ(Megabytes(m.captured(4)), 16.0);
    ASSERT_GE(received, 12.0) << line.toStdString();
    // The rest comes at 1 MB a second at most; the window shows whole seconds, cut down.
    EXPECT_GE(left, std::floor((16.0 - received) / 2)) << line.toStdString();
    QTest::mouseClick(progress->GetDlgItem(IDCANCEL), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); }));
}

// A linked file saved over a file that is there, cut off by the server: the user is told, and
// the file that was there stays as it was.
TEST_F(WebBrokenTransferTest, ALinkedFileCutOffKeepsTheFileItWasToReplace) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_GT(server.Start(LinkPageServer("data.zip", kCutFile).c_str()), 0);
    QWidget* page = OpenLinkPage();
    ASSERT_NE(page, nullptr) << "the page is never shown";
    const QString folder = Q(box.dir / "saved");
    const QString kept = box.File("saved/keep.zip", "precious\n");
    ReplaceAnswer replace(box);
    apptest::AnswerSaveDialog(kept);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
    EXPECT_EQ(replace.asked, 1);
    // The engine's number, then its cause in words.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^An error occurred while downloading the file \\(error \\d+\\)\n\\S.*\\.$"))
                    .match(box.prompts.messages[0]).hasMatch())
        << box.prompts.messages[0].toStdString();
    EXPECT_TRUE(WaitUntil([&] { return ProgressWindows().isEmpty(); }));
    EXPECT_EQ(FileBytes(kept), QByteArray("precious\n"));
    EXPECT_TRUE(WaitUntil([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden) == QStringList{"keep.zip"}; }))
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
}

namespace {

// The linked file's answer: the name the test wrote into the file "name" of the folder, as the
// server's Content-Disposition.
const std::string kNamedFile =
    "        name = open(os.path.join(folder, 'name'), 'rb').read()\n"
    "        self.send_response(200); self.send_header('Content-Type', 'application/octet-stream')\n"
    "        self.send_header('Content-Disposition', 'attachment; filename=\"' + name.decode('latin-1') + '\"')\n"
    "        self.send_header('Content-Length', '5'); self.end_headers(); self.wfile.write(b'named')\n";

}  // namespace

// The server names the linked file: the save dialog offers that name's last part, never hidden,
// in the download folder, whatever folder the name points to, and a name too long keeps its
// extension.
TEST_F(WebBrokenTransferTest, TheServersNameForALinkedFileIsABareNameInTheDownloadFolder) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    QDir().mkpath(served);
    ASSERT_GT(server.Start(LinkPageServer("get", kNamedFile, served).c_str()), 0);
    QWidget* page = OpenLinkPage();
    ASSERT_NE(page, nullptr) << "the page is never shown";
    const QString elsewhere = Q(box.dir / "elsewhere");
    QDir().mkpath(elsewhere + "/.config/autostart");
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    const QString expectedFolder = QFileInfo(downloads).isDir() ? downloads : QDir::homePath();

    struct Case {
        QString named, offered;
    };
    const Case cases[] = {
        {elsewhere + "/.config/autostart/evil.desktop", "evil.desktop"},
        {"../../../evil.png", "evil.png"},
        {elsewhere + "/evil_abs.png", "evil_abs.png"},
        {".bashrc", "bashrc"},
        {"plain.bin", "plain.bin"},
        // Too long for a file name: shortened, its extension kept.
        {QString(300, QLatin1Char('a')) + ".png", QString(196, QLatin1Char('a')) + ".png"},
    };
    const QString saved = Q(box.dir / "saved.bin");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        box.File("served/name", c.named.toUtf8());
        QString folder, proposed;
        apptest::AnswerSaveDialog(saved, 0, nullptr, &folder, &proposed);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
        ASSERT_TRUE(WaitUntil([&] { return FileBytes(saved) == "named"; })) << "not saved";
        EXPECT_EQ(proposed, c.offered);
        EXPECT_EQ(QDir(folder).canonicalPath(), QDir(expectedFolder).canonicalPath());
        ASSERT_TRUE(WaitUntil([&] { return ProgressWindows().isEmpty(); }));
        QFile::remove(saved);
    }
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
    EXPECT_TRUE(QDir(elsewhere + "/.config/autostart").isEmpty());
}
