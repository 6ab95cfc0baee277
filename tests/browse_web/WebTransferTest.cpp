// What the browser window writes to disk: files behind links, with their progress window and
// the question at Exit, and the page itself by Save.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QWebEngineView>

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "AppTestSupport.h"
#include "common/ReplaceQuestionRound.h"
#include "common/SmallDisk.h"
#include "common/TestSupport.h"
#include "LocalHttpServer.h"
#include "WebTestSupport.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "app/VantrelMDI.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/web/BrowserView.h"
#include "browse/web/WebBrowser.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

using apptest::Q;

namespace {

// The file behind the link (two megabytes): its first half comes at once, the rest once the test
// drops a file named "go" into the served folder.
QByteArray LargeFile() {
    QByteArray bytes;
    for (int k = 0; k < 8192; ++k)
        for (int b = 0; b < 256; ++b) bytes.append(static_cast<char>(b));
    return bytes;
}

std::string HeldFileServer(const QString& folder) {
    return PythonHttpServer("        body = bytes(range(256)) * 8192\n"
                            "        if self.path == '/page.html':\n"
                            "            page = b\"<html><head><title>Files</title></head><body style='margin:0'>\" \\\n"
                            "                   b\"<a href='big.bin' style='display:block;width:60px;height:60px;background:#00c000'>x</a></body></html>\"\n"
                            "            self.send_response(200); self.send_header('Content-Type', 'text/html')\n"
                            "            self.send_header('Content-Length', str(len(page))); self.end_headers(); self.wfile.write(page)\n"
                            "            return\n"
                            "        self.send_response(200); self.send_header('Content-Type', 'application/octet-stream')\n"
                            "        self.send_header('Content-Length', str(len(body))); self.end_headers()\n"
                            "        half = len(body) // 2\n"
                            "        try:\n"
                            "            self.wfile.write(body[:half]); self.wfile.flush()\n"
                            "            while not os.path.exists(os.path.join(folder, 'go')): time.sleep(0.05)\n"
                            "            self.wfile.write(body[half:]); self.wfile.flush()\n"
                            "        except Exception: pass\n",
                            folder);
}

class WebTransferTest : public BrowserInFrameTest {
protected:
    CLocalHttpServer server;

    QWidget* OpenServedPage() { return OpenLinkPage(server.Url("/page.html")); }
    // A click on the link saved as `path`: the progress window once bytes have come (its caption
    // names the file chosen), or null.
    CDialDownloadProgress* StartDownload(QWidget* page, const QString& path) {
        QStringList seen;
        apptest::AnswerSaveDialog(path, 0, &seen);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
        return ShownProgressWindow(QStringLiteral("% of %1 Completed").arg(QFileInfo(path).fileName()));
    }
    // The server of the held file started on the folder "served"; false when it did not start.
    bool StartHeldFileServer() {
        const QString served = Q(box.dir / "served");
        QDir().mkpath(served);
        return server.Start(HeldFileServer(served).c_str()) > 0;
    }
    // Nothing of the download is left in the folder (its partial file included).
    static QStringList LeftIn(const QString& folder) { return QDir(folder).entryList(QDir::Files); }
};

}  // namespace

TEST_F(WebTransferTest, ALinkedFileShowsItsProgressAndCancelStopsIt) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(StartHeldFileServer());
    QWidget* page = OpenServedPage();
    ASSERT_NE(page, nullptr) << "the page is never shown";
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);

    QPointer<CDialDownloadProgress> progress = StartDownload(page, folder + QStringLiteral("/big.bin"));
    ASSERT_NE(progress, nullptr) << "no progress window while the file arrives";
    EXPECT_EQ(progress->GetDlgItemText(1002), QStringLiteral("big.bin from 127.0.0.1"));
    QTest::mouseClick(progress->GetDlgItem(IDCANCEL), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); })) << "Cancel leaves the window up";
    EXPECT_TRUE(WaitUntil([&] { return LeftIn(folder).isEmpty(); })) << LeftIn(folder).join(", ").toStdString();
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(", ").toStdString();
}

// Closing the browser window leaves the download running in its window; Exit asks, No keeps it
// (the whole file lands), Yes quits and nothing of the file is left.
TEST_F(WebTransferTest, ExitWhileALinkedFileArrivesAsks) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(StartHeldFileServer());
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);
    QWidget* page = OpenServedPage();
    ASSERT_NE(page, nullptr);
    const QString kept = folder + QStringLiteral("/kept.bin");
    QPointer<CDialDownloadProgress> progress = StartDownload(page, kept);
    ASSERT_NE(progress, nullptr);
    QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return ActiveBrowserView() == nullptr; }));

    bool closed = false;
    QObject::connect(&box.Frame(), &CMainFrame::closing, [&] { closed = true; });
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit, answered No
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains(kept)) << box.prompts.messages[0].toStdString();
    EXPECT_FALSE(closed);
    box.File("served/go");
    ASSERT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); }));
    EXPECT_EQ(ReadBytes(kept), LargeFile());
    EXPECT_EQ(LeftIn(folder), QStringList{QStringLiteral("kept.bin")});
    QFile::remove(Q(box.dir / "served/go"));

    page = OpenServedPage();
    ASSERT_NE(page, nullptr);
    progress = StartDownload(page, folder + QStringLiteral("/dropped.bin"));
    ASSERT_NE(progress, nullptr);
    QStringList asked;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        asked << text;
        return IDYES;
    });
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit, answered Yes
    SetMessageBoxHook({});
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(closed);
    QApplication::processEvents();
    box.Stop();
    EXPECT_TRUE(WaitUntil([&] { return LeftIn(folder) == QStringList{QStringLiteral("kept.bin")}; }))
        << LeftIn(folder).join(", ").toStdString();
}

// Save from the window's toolbar and by Ctrl+S, through the save dialog: the page lands where it
// can, and where nothing can be written the user is told why, as for a saved link.
TEST_F(WebTransferTest, SaveSaysWhyThePageCannotBeWritten) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    // The program's window on the screen, the one the user works in.
    box.Frame().show();
    box.Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame(), orvtest::kEventWaitMs));
    const QString page = box.File("web/page.html", "<html><head><title>Saved</title></head><body>kept text</body></html>");
    ASSERT_NE(box.app->OpenDocumentFile(page), nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Saved"); }));
    auto* frame = dynamic_cast<CVantrelMDI*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    QWidget* saveButton = nullptr;
    for (QAction* a : frame->GetToolBar()->actions())
        if (a->property("commandId").toInt() == 32921) saveButton = frame->GetToolBar()->widgetForAction(a);
    ASSERT_NE(saveButton, nullptr);
    QWidget* pageWidget = PaintedPage(view->Browser()->View(), QPoint(60, 40), Qt::white);
    ASSERT_NE(pageWidget, nullptr);

    const QString good = Q(box.dir / "copy.html");
    // As long a name as a folder takes.
    const QString longest = Q(box.dir / (std::string(250, 'n') + ".html"));
    struct Case {
        bool toolbar;
        QString typed;
        bool written;
    };
    for (const Case& c : {Case{true, QStringLiteral("/sys/x.html"), false}, Case{false, QStringLiteral("/sys/y.html"), false},
                          Case{false, good, true}, Case{true, longest, true}}) {
        box.prompts.messages.clear();
        QStringList seen;
        apptest::AnswerSaveDialog(c.typed, 0, &seen);
        box.Frame().RunUpdateOnce();
        if (c.toolbar) {
            QTest::mouseClick(saveButton, Qt::LeftButton);
        } else {
            // Typed while reading the page: the focus is in it.
            box.Frame().activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame(), orvtest::kEventWaitMs));
            QTest::mouseClick(pageWidget, Qt::LeftButton, {}, QPoint(60, 40));
            ASSERT_NE(QApplication::focusWidget(), nullptr) << (QApplication::activeWindow() ? "active" : "no active window");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
        }
        EXPECT_FALSE(seen.isEmpty()) << "no save dialog for " << c.typed.toStdString();
        if (c.written) {
            EXPECT_TRUE(WaitUntil([&] { return ReadBytes(c.typed).contains("kept text"); })) << c.typed.toStdString();
            QTest::qWait(200);
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(", ").toStdString();
            continue;
        }
        EXPECT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said for " << c.typed.toStdString();
        EXPECT_EQ(box.prompts.messages.value(0), QStringLiteral("An error occured while creating the file (error 13)\nThe file \"%1\" could not be created: %2.")
                                                      .arg(c.typed, QString::fromLocal8Bit(std::strerror(EACCES))));
        EXPECT_FALSE(QFileInfo::exists(c.typed));
    }
}

// A linked file saved over a file that is there, then stopped before it is whole: by Cancel, or
// by File > Exit answered Yes. The file that was there stays as it was, and nothing else is left.
TEST_F(WebTransferTest, AStoppedDownloadKeepsTheFileItWasToReplace) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(StartHeldFileServer());
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);
    const QString kept = folder + QStringLiteral("/keep.bin");
    box.File("saved/keep.bin", "precious\n");
    ReplaceAnswer replace(box);

    QWidget* page = OpenServedPage();
    ASSERT_NE(page, nullptr);
    QPointer<CDialDownloadProgress> progress = StartDownload(page, kept);
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(replace.asked, 1);
    EXPECT_EQ(ReadBytes(kept), QByteArray("precious\n")) << "replaced before it was whole";
    QTest::mouseClick(progress->GetDlgItem(IDCANCEL), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); }));
    EXPECT_TRUE(WaitUntil([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden) == QStringList{"keep.bin"}; }))
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    EXPECT_EQ(ReadBytes(kept), QByteArray("precious\n"));

    progress = StartDownload(page, kept);
    ASSERT_NE(progress, nullptr);
    SetMessageBoxHook([&](const QString&, const QString&, uint32_t) { return IDYES; });
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));  // File > Exit, answered Yes
    SetMessageBoxHook({});
    QApplication::processEvents();
    box.Stop();
    EXPECT_EQ(ReadBytes(kept), QByteArray("precious\n"));
    EXPECT_TRUE(WaitUntil([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden) == QStringList{"keep.bin"}; }))
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
}

// File > Save of a page still loading, over a file that is there: the save shows its progress
// and Exit asks about it (No: it ends, and the page replaces the file); closed with its window
// before it ends, it leaves the file that was there as it was.
TEST_F(WebTransferTest, APageSavedOverAFileReplacesItOnlyWhenWhole) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString served = Q(box.dir / "served");
    QDir().mkpath(served);
    ASSERT_GT(server.Start(SlowPageServer(served).c_str()), 0);
    const QString out = Q(box.dir / "out");
    QDir().mkpath(out);
    const QString exist = out + QStringLiteral("/exist.html");
    box.File("out/exist.html", "precious\n");
    ReplaceAnswer replace(box);
    const auto files = [&] { return QDir(out).entryList(QDir::Files | QDir::Hidden); };
    const auto saveSlowPage = [&]() -> QPointer<CDialDownloadProgress> {
        box.app->OpenWebPage(server.Url("/slow.html"), false);
        CBrowserView* view = ActiveBrowserView();
        if (!view || !WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Slow"); })) return nullptr;
        EXPECT_TRUE(view->Browser()->IsLoading());
        apptest::AnswerSaveDialog(exist);
        EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32921));  // File > Save
        return ShownProgressWindow();
    };

    QPointer<CDialDownloadProgress> progress = saveSlowPage();
    ASSERT_NE(progress, nullptr) << "no progress window for the save";
    EXPECT_EQ(ReadBytes(exist), QByteArray("precious\n"));
    box.prompts.messages.clear();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57665));  // File > Exit, answered No
    ASSERT_EQ(box.prompts.messages.size(), 1) << "Exit did not ask about the save";
    EXPECT_TRUE(box.prompts.messages[0].contains(exist)) << box.prompts.messages[0].toStdString();
    box.File("served/go");
    ASSERT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); }));
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(exist).contains("second part"); })) << ReadBytes(exist).toStdString();
    EXPECT_EQ(files(), QStringList{"exist.html"});
    QFile::remove(Q(box.dir / "served/go"));

    // Again over the saved page, in a window of its own closed before the page has come.
    QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return ActiveBrowserView() == nullptr; }));
    const QByteArray saved = ReadBytes(exist);
    progress = saveSlowPage();
    ASSERT_NE(progress, nullptr);
    box.prompts.messages.clear();
    QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(WaitUntil([&] { return ActiveBrowserView() == nullptr; }));
    box.File("served/go");
    EXPECT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); })) << "the progress window stays";
    // The user learns that the page was not saved.
    EXPECT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
    EXPECT_TRUE(box.prompts.messages.value(0).startsWith(QLatin1String("An error occurred while downloading the file (error ")))
        << box.prompts.messages.value(0).toStdString();
    EXPECT_EQ(ReadBytes(exist), saved);
    EXPECT_TRUE(WaitUntil([&] { return files() == QStringList{"exist.html"}; })) << files().join(", ").toStdString();
}

// SIGTERM while a linked file arrives: nobody is asked, the program ends, and nothing of the
// download is left (the engine's part file included).
TEST_F(WebTransferTest, ASignalDuringADownloadEndsTheProgramAndLeavesNothing) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "the program does not catch SIGTERM";
    ASSERT_TRUE(StartHeldFileServer());
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);
    QWidget* page = OpenServedPage();
    ASSERT_NE(page, nullptr);
    QPointer<CDialDownloadProgress> progress = StartDownload(page, folder + QStringLiteral("/st3.png"));
    ASSERT_NE(progress, nullptr);
    box.prompts.messages.clear();
    ::raise(SIGTERM);
    EXPECT_TRUE(WaitUntil([&] { return !box.Frame().isVisible(); })) << "the program stays";
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
    EXPECT_TRUE(WaitUntil([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty(); }))
        << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
}

// A linked file saved onto a disk too small for it, as a new file and over a file that is there:
// the cause is said in words, the file that was there stays, and nothing else is left, so the
// room the download took is free again.
TEST_F(WebTransferTest, ADownloadOntoAFullDiskSaysWhyAndLeavesNothing) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const std::filesystem::path tinyPath = box.dir / "tiny";
    testdisk::SmallDisk disk(tinyPath, 512);
    if (!disk.mounted) GTEST_SKIP() << "a small disk of its own needs root";
    const QString tiny = Q(tinyPath);
    const QString old = tiny + QStringLiteral("/big.bin");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(100000, 'o'));
    }
    const qint64 freeBefore = QStorageInfo(tiny).bytesFree();
    ASSERT_TRUE(StartHeldFileServer());
    box.File("served/go");  // the whole file comes at once
    QWidget* page = OpenServedPage();
    ASSERT_NE(page, nullptr);
    // The captions of the progress windows behind each message: none says "Completed".
    QStringList captions;
    ReplaceAnswer replace(box, [&](const QString&, const QString& text, uint32_t) {
        box.prompts.messages << text;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<CDialDownloadProgress*>(w); dlg && dlg->isVisible()) captions << dlg->windowTitle();
        return IDOK;
    });
    for (const QString& name : {QStringLiteral("big.bin"), QStringLiteral("new.bin")}) {
        SCOPED_TRACE(name.toStdString());
        box.prompts.messages.clear();
        const QString target = tiny + QLatin1Char('/') + name;
        apptest::AnswerSaveDialog(target);
        QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
        ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
        EXPECT_EQ(box.prompts.messages, QStringList{QStringLiteral("The file \"%1\" could not be written: %2.\nNothing of the download has been kept.")
                                                        .arg(target, QString::fromLocal8Bit(std::strerror(ENOSPC)))});
        EXPECT_TRUE(WaitUntil([&] { return QDir(tiny).entryList(QDir::Files | QDir::Hidden) == QStringList{"big.bin"}; }))
            << QDir(tiny).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
        EXPECT_EQ(QFileInfo(old).size(), 100000) << "the file that was there is gone";
        EXPECT_TRUE(WaitUntil([&] { return QStorageInfo(tiny).bytesFree() == freeBefore; })) << "the disk stays full";
    }
    EXPECT_EQ(replace.asked, 1);
    EXPECT_FALSE(captions.filter(QStringLiteral("Completed")).size()) << captions.join(" | ").toStdString();
}

// The page saved by File > Save lands where the user chose, and no download folder the user did
// not have is made beside it.
TEST_F(WebTransferTest, APageSaveMakesNoDownloadFolder) {
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (QFileInfo::exists(downloads)) GTEST_SKIP() << "the desktop's download folder is there already";
    ASSERT_TRUE(box.StartWithoutNewProject());
    const QString page = box.File("web/page.html", "<html><head><title>Saved</title></head><body>kept text</body></html>");
    ASSERT_NE(box.app->OpenDocumentFile(page), nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Saved") && !view->Browser()->IsLoading(); }));
    const QString saved = Q(box.dir / "copy.html");
    apptest::AnswerSaveDialog(saved);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32921));  // File > Save
    ASSERT_TRUE(WaitUntil([&] { return ReadBytes(saved).contains("kept text"); }));
    EXPECT_FALSE(QFileInfo::exists(downloads));
}

// Under two umasks, a linked file downloaded to a new name and a page saved with File > Save as a
// new file get the mode the umask gives (0666 less it), as stat sees them; a linked file
// downloaded over a file the user gave 0640 keeps 0640.
TEST_F(WebTransferTest, NewFilesTakeTheUmasksModeAndAReplacedOneKeepsItsOwn) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(StartHeldFileServer());
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);
    const QString pageFile = box.File("web/page.html", "<html><head><title>Saved</title></head><body>kept text</body></html>");
    ReplaceAnswer replace(box);
    const auto modeOf = [](const QString& file) {
        std::string seen;
        orvtest::RunCommand("stat -c %a '" + file.toStdString() + "'", &seen);
        return seen;
    };
    // The link clicked and saved as `file`, its second half let go: it lands whole.
    const auto download = [&](const QString& file) {
        QWidget* page = OpenServedPage();
        ASSERT_NE(page, nullptr);
        QPointer<CDialDownloadProgress> progress = StartDownload(page, file);
        ASSERT_NE(progress, nullptr);
        box.File("served/go");
        ASSERT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); }));
        EXPECT_EQ(ReadBytes(file), LargeFile());
        QFile::remove(Q(box.dir / "served/go"));
        QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        ASSERT_TRUE(WaitUntil([&] { return ActiveBrowserView() == nullptr; }));
    };
    const auto savePage = [&](const QString& file) {
        ASSERT_NE(box.app->OpenDocumentFile(pageFile), nullptr);
        CBrowserView* view = ActiveBrowserView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Saved") && !view->Browser()->IsLoading(); }));
        apptest::AnswerSaveDialog(file);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32921));  // File > Save
        ASSERT_TRUE(WaitUntil([&] { return ReadBytes(file).contains("kept text"); }));
        QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        ASSERT_TRUE(WaitUntil([&] { return ActiveBrowserView() == nullptr; }));
    };
    for (const auto& [umask, mode] : {std::pair{mode_t{077}, "600\n"}, {mode_t{022}, "644\n"}}) {
        SCOPED_TRACE(umask);
        const QString name = folder + "/new" + QString::number(umask, 8);
        const mode_t before = ::umask(umask);
        download(name + ".bin");
        savePage(name + ".html");
        ::umask(before);
        EXPECT_EQ(modeOf(name + ".bin"), mode);
        EXPECT_EQ(modeOf(name + ".html"), mode);
    }
    const QString kept = box.File("saved/kept.bin", "precious\n");
    ASSERT_TRUE(QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    download(kept);
    EXPECT_EQ(modeOf(kept), "640\n");
    EXPECT_EQ(replace.asked, 1);
}

// File > Save of a page onto a full disk, over a page that is there and as a new file, as HTML
// and as an archive: the page that was there stays as it was, nothing else is left, and the user
// is told which file could not be written and why.
TEST_F(WebTransferTest, APageSavedOntoAFullDiskKeepsTheOldPageAndSaysWhy) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    const std::filesystem::path tinyPath = box.dir / "tiny";
    testdisk::SmallDisk disk(tinyPath, 600);
    if (!disk.mounted) GTEST_SKIP() << "a small disk of its own needs root";
    const QString tiny = Q(tinyPath);
    const QByteArray oldPage = "<html><body>the old page</body></html>\n";
    for (const char* name : {"/page.html", "/page.mht"}) {
        QFile f(tiny + QLatin1String(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(oldPage), oldPage.size());
    }
    {
        // The rest of the disk taken.
        QFile filler(tiny + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {}
    }
    const QStringList before = QDir(tiny).entryList(QDir::Files | QDir::Hidden);
    QByteArray text;
    for (int k = 0; k < 200; ++k) text += "<p>Line " + QByteArray::number(k) + " of the page that does not fit.</p>";
    const QString page = box.File("web/big.html", "<html><head><title>Big</title></head><body>" + text + "</body></html>");
    ASSERT_NE(box.app->OpenDocumentFile(page), nullptr);
    CBrowserView* view = ActiveBrowserView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == QLatin1String("Big"); }));
    ReplaceAnswer replace(box);
    for (const char* name : {"page.html", "new.html", "page.mht"}) {
        SCOPED_TRACE(name);
        box.prompts.messages.clear();
        const QString target = tiny + QLatin1Char('/') + QLatin1String(name);
        apptest::AnswerSaveDialog(target);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32921));  // File > Save
        ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
        EXPECT_EQ(box.prompts.messages, QStringList{QStringLiteral("The file \"%1\" could not be written: %2.\nNothing of the download has been kept.")
                                                        .arg(target, QString::fromLocal8Bit(std::strerror(ENOSPC)))});
        EXPECT_TRUE(WaitUntil([&] { return QDir(tiny).entryList(QDir::Files | QDir::Hidden) == before; }))
            << QDir(tiny).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
        EXPECT_EQ(ReadBytes(tiny + QStringLiteral("/page.html")), oldPage);
        EXPECT_EQ(ReadBytes(tiny + QStringLiteral("/page.mht")), oldPage);
    }
    EXPECT_EQ(replace.asked, 2);
    EXPECT_TRUE(WaitUntil([&] { return ShownProgressWindowCount() == 0; }));
}

// A second click on the link saved under the name of the file still arriving: refused with the
// reason, so the second download never takes the first one's name at its end; the first goes on
// and is whole.
TEST_F(WebTransferTest, ASecondDownloadIntoAFileStillArrivingIsRefused) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(StartHeldFileServer());
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/drip.bin");
    QWidget* page = OpenServedPage();
    ASSERT_NE(page, nullptr);
    QPointer<CDialDownloadProgress> progress = StartDownload(page, target);
    ASSERT_NE(progress, nullptr);
    box.prompts.messages.clear();
    apptest::AnswerSaveDialog(target);
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(30, 30));
    ASSERT_TRUE(WaitUntil([&] { return !box.prompts.messages.isEmpty(); })) << "nothing said";
    EXPECT_EQ(box.prompts.messages, QStringList{QStringLiteral("The file \"%1\" is already being downloaded. Choose another name.").arg(target)});
    EXPECT_EQ(ShownProgressWindowCount(), 1);
    box.File("served/go");
    EXPECT_TRUE(WaitUntil([&] { return ReadBytes(target) == LargeFile(); }));
    EXPECT_TRUE(WaitUntil([&] { return LeftIn(folder) == QStringList{"drip.bin"}; })) << LeftIn(folder).join(", ").toStdString();
}

// A linked file saved as a name that another program works on while the file arrives: a file
// that appears there, or changes after the user agreed to replace it, is asked about when the
// download is whole; No keeps it and the download under the next free name, which is said. A file
// removed meanwhile is simply replaced by the download; a folder put there is refused in words.
TEST_F(WebTransferTest, AFileMadeAtTheNameWhileTheDownloadRunsIsNotReplacedUnasked) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(StartHeldFileServer());
    const QString folder = Q(box.dir / "saved");
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/slow.bin");
    const QString apart = folder + QStringLiteral("/slow (2).bin");
    int answer = IDNO;
    QStringList questions;
    ReplaceAnswer replace(box, [&](const QString&, const QString& text, uint32_t style) {
        if ((style & 0x0F) != MB_YESNO) {
            box.prompts.messages << text;
            return IDOK;
        }
        questions << text;
        return answer;
    });
    const auto write = [&](const QByteArray& text) {
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    const QString keptApart = QStringLiteral("\"%1\" was not replaced: another program made or changed it while the download was "
                                             "under way.\nThe downloaded file was kept as \"%2\".")
                                  .arg(target, apart);
    const struct Case {
        const char* meanwhile;
        const char* before;  // the file there when the name is chosen (and agreed to), null for none
        std::function<void()> act;
        int answer;
        bool asked;
        QByteArray left;  // what the name holds at the end; empty: the download
        QStringList said;
    } cases[] = {
        {"a file appears, No", nullptr, [&] { write("other program"); }, IDNO, true, "other program", {keptApart}},
        {"a file appears, Yes", nullptr, [&] { write("other program"); }, IDYES, true, {}, {}},
        {"the file agreed to changes, No", "old", [&] { write("changed meanwhile"); }, IDNO, true, "changed meanwhile", {keptApart}},
        {"the file is removed", "old", [&] { QFile::remove(target); }, IDNO, false, {}, {}},
        {"a folder appears", nullptr, [&] { QDir().mkpath(target + "/inside"); }, IDNO, false, {},
         {QStringLiteral("\"%1\" cannot be written: it is a folder, not a file.").arg(target), keptApart}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meanwhile);
        QFile::remove(Q(box.dir / "served/go"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        if (c.before) write(c.before);
        answer = c.answer;
        questions.clear();
        box.prompts.messages.clear();
        QWidget* page = OpenServedPage();
        ASSERT_NE(page, nullptr);
        QPointer<CDialDownloadProgress> progress = StartDownload(page, target);
        ASSERT_NE(progress, nullptr);
        c.act();
        box.File("served/go");
        ASSERT_TRUE(WaitUntil([&] { return progress.isNull() || !progress->isVisible(); }));
        EXPECT_TRUE(WaitUntil([&] { return box.prompts.messages.size() >= c.said.size(); }));
        EXPECT_EQ(box.prompts.messages, c.said);
        EXPECT_EQ(questions.size(), c.asked ? 1 : 0) << questions.join('|').toStdString();
        if (c.asked) EXPECT_TRUE(questions.value(0).contains(target)) << questions.value(0).toStdString();
        if (QString(c.meanwhile) == "a folder appears") {
            EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
        } else {
            EXPECT_EQ(ReadBytes(target), c.left.isEmpty() ? LargeFile() : c.left);
        }
        if (!c.said.isEmpty()) EXPECT_EQ(ReadBytes(apart), LargeFile());
        else EXPECT_FALSE(QFileInfo::exists(apart));
        // Nothing else: no hidden file of the engine's left behind.
        const bool folderThere = QFileInfo(target).isDir();
        QStringList expected;
        if (!folderThere) expected << QStringLiteral("slow.bin");
        if (!c.said.isEmpty()) expected.prepend(QStringLiteral("slow (2).bin"));
        EXPECT_TRUE(WaitUntil([&] { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name) == expected; }))
            << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
    }
}

// The browser's questions before a file the user named is written over (Add to the Librarian, a
// linked file saved, File > Save of the page), each met while another program acts on the file:
// Yes covers only what the question showed (orvtest::ReplaceQuestionRound).
TEST_F(WebTransferTest, EveryReplaceQuestionCoversOnlyWhatItShowed) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    ASSERT_TRUE(StartHeldFileServer());
    box.File("served/go");  // the linked file comes whole at once
    const QString librarian = box.Frame().LibrarianBar()->CurrentFolder();
    ASSERT_FALSE(librarian.isEmpty());
    QDir().mkpath(librarian);
    orvtest::ReplaceQuestionRound round;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        if (ReplaceAnswer::IsReplaceQuestion(text)) return round.Meet(COverwriteTarget::Asking()) ? IDYES : IDCANCEL;
        round.Tell(text);
        return IDOK;
    });
    // The question asked again is cancelled, which a yes/no box takes for No: the name question
    // and the save dialog shown again for another name are cancelled too.
    SetModalDialogHook([](CVtDialog& dialog) { dialog.EndDialog(IDCANCEL); });
    QTimer again;
    QObject::connect(&again, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<QFileDialog*>(shown); dialog && !round.asked.isEmpty()) dialog->reject();
        // A save dialog's own question, which the program never sees, is answered Yes as a user would.
        if (auto* own = qobject_cast<QMessageBox*>(shown); own && qobject_cast<QFileDialog*>(own->parentWidget()))
            own->button(QMessageBox::Yes)->click();
    });
    again.start(10);
    // A page of the disk shown in a browser window, loaded.
    const auto showPage = [&](const QString& path, const QString& title) {
        ASSERT_NE(box.app->OpenDocumentFile(path), nullptr);
        CBrowserView* view = ActiveBrowserView();
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return view->Browser()->GetLocationTitle() == title && !view->Browser()->IsLoading(); }));
    };
    const QByteArray page = "<html><head><title>Kept</title></head><body>kept text</body></html>";
    int n = 0;
    const struct Row {
        const char* name;
        std::function<void(const QString& work)> reach;
    } rows[] = {
        {"Add to the Librarian",
         [&](const QString&) {
             const QString name = QStringLiteral("kept%1.html").arg(n);
             orvtest::WriteText(orv::QStringToPath(round.target = QDir(librarian).filePath(name)), "an older page");
             showPage(box.File("web/" + name.toStdString(), page), QStringLiteral("Kept"));
             ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32770));
         }},
        {"a linked file saved",
         [&](const QString& work) {
             orvtest::WriteText(orv::QStringToPath(round.target = work + "/big.bin"), "an older file");
             QWidget* shown = OpenServedPage();
             ASSERT_NE(shown, nullptr);
             apptest::AnswerSaveDialog(round.target);
             QTest::mouseClick(shown, Qt::LeftButton, {}, QPoint(30, 30));
         }},
        {"File > Save of the page",
         [&](const QString& work) {
             orvtest::WriteText(orv::QStringToPath(round.target = work + "/page.html"), "an older page");
             showPage(box.File("web/page.html", page), QStringLiteral("Kept"));
             apptest::AnswerSaveDialog(round.target);
             ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32921));
         }},
    };
    for (const Row& row : rows) {
        for (const orvtest::Meanwhile m : orvtest::kEveryMeanwhile) {
            SCOPED_TRACE(std::string(row.name) + ", the file " + orvtest::MeanwhileName(m) + " while it is asked about");
            const QString work = Q(box.dir / ("case" + std::to_string(++n)));
            ASSERT_TRUE(QDir().mkpath(work));
            round = {};
            round.meanwhile = m;
            row.reach(work);
            if (HasFatalFailure()) break;
            // The engine asks for a linked file's name once the click has reached it, and a
            // download is done once the target is as the answer leaves it.
            EXPECT_TRUE(WaitUntil([&] { return !round.asked.isEmpty() && round.Settled(); }));
            round.Check();
            round.Restore();
            QTest::keyClick(&box.Frame(), Qt::Key_F4, Qt::ControlModifier);
            ASSERT_TRUE(WaitUntil([&] { return ActiveBrowserView() == nullptr; }));
        }
    }
    SetModalDialogHook({});
    SetMessageBoxHook(SandboxMessageBoxes(box));
}
