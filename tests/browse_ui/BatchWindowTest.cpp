// The File Browser's batches (Ctrl+Shift+X, C and D), its copies, the search (Ctrl+G) and File >
// Download (Ctrl+D) in the main window. Every way of closing while one runs (the browser window, the main window's close box, File > Exit from the menu bar)
// either waits for the batch or stops it first: nothing is destroyed under it (the suite runs
// under the sanitizers), no temporary file is left, and the unsaved cursor is asked about once.
// And a batch names every file it could not read, beside the ones it made.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

#include <QFileDialog>
#include <QLineEdit>

#include <sys/stat.h>

#include "AppTestSupport.h"
#include "common/SmallDisk.h"
#include "platform/FilesAsNobody.h"
#include "ExplorerViewFixtures.h"
#include "LocalHttpServer.h"
#include "app/DocTemplates.h"
#include "browse/BrowseFixtures.h"
#include "browse/ui/BatchCommands.h"
#include "browse/ui/DownloadDialogs.h"
#include "browse/ui/SearchDialogs.h"
#include "cursor/CursorFixtures.h"
#include "platform/DialogGuard.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/TempFiles.h"

namespace {

namespace fs = std::filesystem;

enum class Way { ownWindow, mainCloseBox, fileExit, cancelButton, escape };

const char* WayName(Way way) {
    switch (way) {
        case Way::ownWindow: return "Ctrl+F4";
        case Way::mainCloseBox: return "the main window's close box";
        case Way::fileExit: return "File > Exit";
        case Way::cancelButton: return "the progress window's Cancel";
        default: return "Esc";
    }
}

// The copy runner's progress window, once it shows.
QProgressDialog* ShownProgress() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) return progress;
    return nullptr;
}

// The Cancel button of the running job's window: the copy's progress, or a modal job dialog.
QAbstractButton* JobCancelButton() {
    if (QProgressDialog* progress = ShownProgress()) return progress->findChild<QPushButton*>();
    if (auto* dialog = dynamic_cast<CVtDialog*>(QApplication::activeModalWidget()))
        return qobject_cast<QAbstractButton*>(dialog->GetDlgItem(IDCANCEL));
    return nullptr;
}

// The system's close box of a window: refused while a modal dialog blocks the window, as the
// system's close is.
void ClickCloseBox(QWidget& window) {
    if (IsBeneathRunningDialog(&window) || !window.windowHandle()) return;
    QCloseEvent close;
    QCoreApplication::sendEvent(window.windowHandle(), &close);
}

// Clicks OK in each program dialog that comes up modal (the batches' options, the find dialog).
class DialogAnswerer {
public:
    DialogAnswerer() {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<CVtDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_pAnswered) return;
            m_pAnswered = dialog;
            if (QWidget* ok = dialog->GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
    QPointer<CVtDialog> m_pAnswered;
};

// Does `act` once `running` holds, from the job's own event loop.
class WhileRunning {
public:
    WhileRunning(std::function<bool()> running, std::function<void()> act) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, running, act] {
            if (m_bDone || !running()) return;
            m_bDone = true;
            act();
        });
        m_poll.start(10);
    }
    bool Acted() const { return m_bDone; }

private:
    QTimer m_poll;
    bool m_bDone = false;
};

size_t FilesWith(const fs::path& folder, const std::string& prefixOrExt, bool prefix) {
    size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (prefix ? name.starts_with(prefixOrExt) : entry.path().extension() == prefixOrExt) ++n;
    }
    return n;
}

struct Batch {
    const char* name;
    const char* sourceExt;
    const char* outputExt;
    Qt::Key key;
};

constexpr Batch kBatches[] = {
    {"images from cursors", "cur", ".png", Qt::Key_X},
    {"static cursors", "png", ".cur", Qt::Key_C},
    {"animated cursors", "png", ".ani", Qt::Key_D},
};
constexpr Qt::KeyboardModifiers kBatchKeys = Qt::ControlModifier | Qt::ShiftModifier;
// Enough for a batch stopped after its first file to show it; few, so that a busy machine runs
// every case quickly.
constexpr size_t kSources = 6;

struct BatchWindowTest : ::testing::Test {
    apptest::AppSandbox box;
    fs::path folder;
    CExplorerView* view = nullptr;
    bool closed = false;

    // A fresh start with an empty folder for the job.
    void Begin() {
        box.Stop();
        folder = box.dir / "batch";
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        closed = false;
        QObject::connect(&box.Frame(), &CMainFrame::closing, [this] { closed = true; });
        box.prompts.asked.clear();
        view = nullptr;
    }

    void WriteSources(const std::string& ext) {
        const fs::path first = folder / ("s0." + ext);
        if (ext == "cur") browsetest::WriteCursorFile(first, 2);
        else orvtest::WriteAll(first, cursortest::EncodePng(32, 32, cursortest::PatternRgba(32, 32)));
        for (size_t i = 1; i < kSources; ++i) fs::copy_file(first, folder / ("s" + std::to_string(i) + "." + ext));
    }

    // A File Browser on the folder with every file selected and the focus in its list.
    void OpenBrowserWithAllSelected(size_t files = kSources) {
        g_settings.ActualDir.clear();
        g_settings.ActualPath = apptest::Q(folder);
        ASSERT_TRUE(box.Frame().RouteCommand(32908));
        QCoreApplication::processEvents();
        for (CDocument* doc : box.DocsAt(kTplExplorer)) view = dynamic_cast<CExplorerView*>(doc->GetFirstView());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(browsetest::RunSteps(*view, [&] { return view->List()->Model()->rowCount() >= int(files); }));
        view->List()->CurrentView()->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        view->IdleStep();
    }

    // A cursor with an edit, not saved.
    void OpenUnsavedCursor() {
        const QString path = box.CursorFile("unsaved.cur");
        CDocument* doc = box.app->OpenTemplate(kTplStaticCursor, path);
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(true);
    }

    void Close(Way way) {
        switch (way) {
            case Way::ownWindow: QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4, Qt::ControlModifier); break;
            case Way::mainCloseBox: ClickCloseBox(box.Frame()); break;
            case Way::fileExit: apptest::ClickMenuCommand(box.Frame(), 57665); break;
            case Way::cancelButton:
                if (QAbstractButton* cancel = JobCancelButton()) QTest::mouseClick(cancel, Qt::LeftButton);
                break;
            case Way::escape: QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); break;
        }
    }

    // After the job: a close it put off is made now; one it never let through is made again by
    // File > Exit. Either way the program ends with one question.
    void EndProgram() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        if (!closed) ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57665));
        EXPECT_TRUE(closed);
        EXPECT_EQ(box.prompts.asked.filter("save:").size(), 1) << box.prompts.asked.join(", ").toStdString();
    }
};

}  // namespace

TEST_F(BatchWindowTest, BatchesWaitOrStopBeforeAnyClose) {
    for (const Batch& job : kBatches) {
        for (const Way way : {Way::ownWindow, Way::mainCloseBox, Way::fileExit}) {
            SCOPED_TRACE(std::string(job.name) + ", closed by " + WayName(way));
            Begin();
            WriteSources(job.sourceExt);
            OpenUnsavedCursor();
            OpenBrowserWithAllSelected();
            ASSERT_NE(view, nullptr);

            DialogAnswerer answerer;
            // The batch holds after its first file until the close is made: a busy machine may
            // otherwise let it end before the loop's turn comes.
            std::atomic<bool> released{false};
            SetBatchStepHook([&released](size_t done) {
                for (QDeadlineTimer limit(orvtest::kEventWaitMs); done == 1 && !released && !limit.hasExpired();)
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
            });
            const struct Unhook {
                ~Unhook() { SetBatchStepHook({}); }
            } unhook;
            // The batch goes on once its loop's poll (every 5 ms) has come after the close.
            QTimer release;
            release.setSingleShot(true);
            QObject::connect(&release, &QTimer::timeout, [&released] { released = true; });
            // Keys land only once a window holds the focus again after the batch's window showed.
            WhileRunning closer(
                [&] { return FilesWith(folder, job.outputExt, false) > 0 && QApplication::focusWidget(); },
                [&] {
                    Close(way);
                    release.start(20);
                });
            QTest::keyClick(QApplication::focusWidget(), job.key, kBatchKeys);
            EXPECT_TRUE(closer.Acted()) << "the batch never began";
            EXPECT_EQ(FilesWith(folder, ".orv-batch-", true), 0u) << "a temporary file is left";
            // The main window's close stops the batch; the other ways cannot reach the window
            // while it runs, and it goes on to the end.
            const size_t made = FilesWith(folder, job.outputExt, false);
            if (way == Way::mainCloseBox) EXPECT_LT(made, kSources);
            else EXPECT_EQ(made, kSources);
            EndProgram();
        }
    }
}

// Files cut in half beside whole ones: each batch makes what the whole ones give and names every
// cut one, in one message, as a file it could not read.
TEST_F(BatchWindowTest, CutFilesAreNamedAsUnread) {
    if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick missing";
    struct Case {
        const Batch& batch;
        std::vector<std::string> whole, cut;
    };
    const Case cases[] = {
        {kBatches[0], {"a.cur", "b.ani"}, {"a-cut.cur", "b-cut.ani"}},
        {kBatches[1], {"j.jpg", "p.png", "t.tga"}, {"j-cut.jpg", "p-cut.png", "t-cut.tga", "x-cut.pcx"}},
        {kBatches[2], {"j.jpg", "p.png", "t.tga"}, {"j-cut.jpg", "p-cut.png", "t-cut.tga", "x-cut.pcx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch.name);
        Begin();
        OpenUnsavedCursor();
        box.prompts.messages.clear();
        const std::string dir = folder.string();
        ASSERT_EQ(orvtest::RunCommand("cd '" + dir + "' && for x in jpg png tga pcx; do convert -size 80x60 "
                                      "gradient:yellow-purple -depth 8 p.$x; done && mv p.jpg j.jpg && mv p.tga t.tga "
                                      "&& mv p.pcx x.pcx"),
                  0);
        box.CursorFile("batch/a.cur");
        box.CursorFile("batch/b.ani");
        for (const std::string& name : c.cut) {
            const std::string from = name.substr(0, 1) + name.substr(name.find('.'));
            ASSERT_EQ(orvtest::RunCommand("cd '" + dir + "' && head -c $(( $(stat -c %s " + from + ") / 2 )) " + from +
                                          " > " + name),
                      0);
        }
        for (const char* name : {"a.cur", "b.ani", "j.jpg", "p.png", "t.tga", "x.pcx"})
            if (std::find(c.whole.begin(), c.whole.end(), name) == c.whole.end()) fs::remove(folder / name);
        OpenBrowserWithAllSelected(c.whole.size() + c.cut.size());
        DialogAnswerer answerer;
        QTest::keyClick(QApplication::focusWidget(), c.batch.key, kBatchKeys);
        for (const std::string& name : c.whole)
            EXPECT_TRUE(fs::exists(folder / (fs::path(name).stem().string() + c.batch.outputExt))) << name;
        EXPECT_EQ(FilesWith(folder, c.batch.outputExt, false), c.whole.size());
        ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join("|").toStdString();
        const QString said = box.prompts.messages.front();
        EXPECT_TRUE(said.startsWith("These files could not be read")) << said.toStdString();
        for (const std::string& name : c.cut) EXPECT_TRUE(said.contains(QString::fromStdString(name))) << name;
        for (const std::string& name : c.whole) EXPECT_FALSE(said.contains("\n" + QString::fromStdString(name))) << name;
        EndProgram();
    }
}

namespace {

// What a case does to the files, and when.
enum class Failure { folder555, fullVolume, replacedByFolder, goneWhileAsked, fifo, mode000 };

const char* FailureName(Failure f) {
    switch (f) {
        case Failure::folder555: return "555 folder";
        case Failure::fullVolume: return "full volume";
        case Failure::replacedByFolder: return "file replaced by a folder";
        case Failure::goneWhileAsked: return "file gone while the dialog is open";
        case Failure::fifo: return "fifo";
        default: return "mode 000";
    }
}

// Answers the command's dialog the way the user does: the batch's options with OK, the archive's
// save dialog by typing the path and Enter; `meanwhile` runs first, while the dialog is open.
class AnswerAfter {
public:
    AnswerAfter(std::function<void()> meanwhile, QString typed) {
        QObject::connect(&m_poll, &QTimer::timeout, [this, meanwhile, typed] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == m_pAnswered) return;
            auto* dialog = dynamic_cast<CVtDialog*>(modal);
            auto* files = qobject_cast<QFileDialog*>(modal);
            if (!dialog && !files) return;
            m_pAnswered = modal;
            if (meanwhile) meanwhile();
            if (dialog) {
                if (QWidget* ok = dialog->GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
                return;
            }
            auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name) return;
            name->setFocus();
            name->selectAll();
            QTest::keyClicks(name, typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        m_poll.start(10);
    }

private:
    QTimer m_poll;
    QPointer<QWidget> m_pAnswered;
};

}  // namespace

// Every batch and the archive, each with a failure made on the disk: the words the user gets
// name the file (for a refused write, the file that could not be written and its source) and the cause (a write refused, a disk full, a file gone, a thing that is not a
// file), never silence or a read failure for what was never read; the archive holds and counts
// only what it stored.
TEST_F(BatchWindowTest, EachFailureIsNamedWithItsCause) {
    const passwd* pw = ::getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    const std::string pngBytes = [] {
        const std::vector<uint8_t> b = cursortest::EncodePng(64, 64, cursortest::PatternRgba(64, 64));
        return std::string(b.begin(), b.end());
    }();
    struct Case {
        const char* command;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Failure failure;
        const char* file;   // the selected file the failure is made on
        QString words;      // the whole message
        const char* kept;   // a whole file beside it that must still be done ("" for none)
    };
    const QString gone = QStringLiteral("'%1' is no longer there: it was moved or deleted meanwhile.");
    const QString unreadable = QStringLiteral("These files could not be read:\n%1: %2");
    const QString unwritten = QStringLiteral("These files could not be written:\n%1: %2");
    const QString archiveAt = apptest::Q(box.dir / "batch" / "Icons.sit");
    const Case cases[] = {
        {"static cursors", Qt::Key_C, kBatchKeys, Failure::folder555, "red.png", unwritten.arg("red.cur (made from red.png)", "Permission denied"), ""},
        {"static cursors", Qt::Key_C, kBatchKeys, Failure::fullVolume, "red.png", unwritten.arg("red.cur (made from red.png)", "No space left on device"), ""},
        {"static cursors", Qt::Key_C, kBatchKeys, Failure::goneWhileAsked, "red.png", gone.arg("red.png"), "blue.png"},
        {"static cursors", Qt::Key_C, kBatchKeys, Failure::replacedByFolder, "red.png", unreadable.arg("red.png", "it is a folder, not a file"), "blue.png"},
        {"static cursors", Qt::Key_C, kBatchKeys, Failure::fifo, "a.png.cur", unreadable.arg("a.png.cur", "it is a pipe, not a file"), "blue.png"},
        {"animated cursors", Qt::Key_D, kBatchKeys, Failure::mode000, "red.png", unreadable.arg("red.png", "Permission denied"), "blue.png"},
        {"images from cursors", Qt::Key_X, kBatchKeys, Failure::goneWhileAsked, "a.cur", gone.arg("a.cur"), "b.cur"},
        {"images from cursors", Qt::Key_X, kBatchKeys, Failure::folder555, "a.cur", unwritten.arg("a.png (made from a.cur)", "Permission denied"), ""},
        {"icons rewritten", Qt::Key_B, Qt::AltModifier, Failure::fifo, "b.ico", unreadable.arg("b.ico", "it is a pipe, not a file"), "a.ico"},
        {"icons rewritten", Qt::Key_B, Qt::AltModifier, Failure::folder555, "b.ico", unwritten.arg("b.ico", "Permission denied"), ""},
        {"archive", Qt::Key_A, Qt::AltModifier, Failure::fifo, "b.ico", unreadable.arg("b.ico", "it is a pipe, not a file"), "a.ico"},
        {"archive", Qt::Key_A, Qt::AltModifier, Failure::mode000, "b.ico", unreadable.arg("b.ico", "Permission denied"), "a.ico"},
        {"archive", Qt::Key_A, Qt::AltModifier, Failure::goneWhileAsked, "b.ico", gone.arg("b.ico"), "a.ico"},
        {"archive", Qt::Key_A, Qt::AltModifier, Failure::replacedByFolder, "b.ico", unreadable.arg("b.ico", "it is a folder, not a file"), "a.ico"},
        // The archive, put where the user chose, is named with its folder.
        {"archive", Qt::Key_A, Qt::AltModifier, Failure::folder555, "b.ico", unwritten.arg(archiveAt, "Permission denied"), ""},
        {"archive", Qt::Key_A, Qt::AltModifier, Failure::fullVolume, "b.ico", unwritten.arg(archiveAt, "No space left on device"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + ", " + FailureName(c.failure));
        Begin();
        ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
        std::optional<testdisk::SmallDisk> disk;
        if (c.failure == Failure::fullVolume) {
            disk.emplace(folder, 256);
            if (!disk->mounted) GTEST_SKIP() << "no small disk can be mounted here";
        }
        const fs::path file = folder / c.file;
        const auto writeSource = [&](const fs::path& path) {
            if (path.extension() == ".ico" || path.extension() == ".cur") browsetest::WriteCursorFile(path, 2);
            else orvtest::WriteAll(path, std::vector<uint8_t>(pngBytes.begin(), pngBytes.end()));
        };
        if (c.failure == Failure::fifo) ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0);
        else writeSource(file);
        if (*c.kept) writeSource(folder / c.kept);
        if (c.failure == Failure::mode000) {
            // The user's own folder; the file is another's, and closed to the user.
            ASSERT_EQ(::chown(folder.c_str(), pw->pw_uid, pw->pw_gid), 0);
            ASSERT_EQ(::chmod(file.c_str(), 0), 0);
        }
        // Everything but the sources is taken.
        if (c.failure == Failure::fullVolume) ASSERT_TRUE(testdisk::FillTheDisk(folder));
        const size_t listed = 1 + (*c.kept ? 1 : 0) + (c.failure == Failure::fullVolume ? 1 : 0);
        OpenBrowserWithAllSelected(listed);
        ASSERT_NE(view, nullptr);
        if (c.failure == Failure::folder555) ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        box.prompts.messages.clear();
        const auto meanwhile = [&] {
            if (c.failure == Failure::goneWhileAsked) fs::remove(file);
            if (c.failure == Failure::replacedByFolder) {
                fs::remove(file);
                fs::create_directory(file);
            }
        };
        const fs::path archive = folder / "Icons.sit";
        AnswerAfter answer(meanwhile, apptest::Q(archive));
        {
            std::optional<FilesAsNobody> nobody;
            if (c.failure == Failure::folder555 || c.failure == Failure::mode000) nobody.emplace();
            QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
        }
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(box.prompts.messages, QStringList{c.words});
        EXPECT_EQ(FilesWith(folder, ".orv-batch-", true), 0u) << "a temporary file is left";
        if (c.key == Qt::Key_A && *c.kept) {
            // Only the whole icon is stored and counted; The Unarchiver reads it back.
            const std::vector<uint8_t> bytes = orvtest::ReadAll(archive);
            ASSERT_GE(bytes.size(), 22u);
            EXPECT_EQ((bytes[4] << 8) | bytes[5], 1);
            if (orvtest::HasProgram("lsar")) {
                std::string listing;
                ASSERT_EQ(orvtest::RunCommand("lsar '" + archive.string() + "' 2>&1", &listing), 0) << listing;
                EXPECT_NE(listing.find(c.kept), std::string::npos) << listing;
                EXPECT_EQ(listing.find(c.file), std::string::npos) << listing;
            }
        } else if (c.key == Qt::Key_A) {
            EXPECT_FALSE(fs::exists(archive));
        } else if (*c.kept && c.key != Qt::Key_B) {
            const char* out = c.key == Qt::Key_X ? ".png" : c.key == Qt::Key_C ? ".cur" : ".ani";
            EXPECT_TRUE(fs::exists(folder / (fs::path(c.kept).stem().string() + out))) << c.kept;
        }
        box.Stop();
    }
}

// A File Browser paste of a folder of many files (as a file manager copies them) into the folder
// it shows, closed or cancelled while the copy runs. The Cancel button and Esc stop the copy; a
// close either waits for it or stops it. No temporary or half file is left, and the program ends
// with one question.
TEST_F(BatchWindowTest, CopiesWaitOrStopBeforeAnyClose) {
    constexpr size_t kBytes = 64 * 1024;
    for (const Way way : {Way::cancelButton, Way::escape, Way::ownWindow, Way::mainCloseBox, Way::fileExit}) {
        SCOPED_TRACE(std::string("copy, ") + WayName(way));
        // The progress window shows only for a copy that lasts: a larger one where it came too late.
        bool acted = false;
        for (size_t files = 400; !acted && files <= 400u << 5; files *= 2) {
            Begin();
            const fs::path from = folder / "from", to = folder / "to";
            fs::create_directories(from);
            fs::create_directories(to);
            orvtest::WriteAll(from / "f0.bin", std::vector<uint8_t>(kBytes, 'x'));
            for (size_t i = 1; i < files; ++i) fs::copy_file(from / "f0.bin", from / ("f" + std::to_string(i) + ".bin"));
            OpenUnsavedCursor();
            folder = to;
            OpenBrowserWithAllSelected(0);
            ASSERT_NE(view, nullptr);
            auto* data = new QMimeData;
            data->setUrls({QUrl::fromLocalFile(apptest::Q(from))});
            QApplication::clipboard()->setMimeData(data);

            const fs::path copied = to / "from";
            const auto count = [&] { return fs::exists(copied) ? FilesWith(copied, ".bin", false) : size_t(0); };
            // Acts while at most half is copied, so that a stop shows in what is left.
            WhileRunning closer(
                [&] {
                    const size_t n = count();
                    return n < files / 2 && QApplication::focusWidget() &&
                           (way == Way::cancelButton ? ShownProgress() != nullptr : n > 0);
                },
                [&] { Close(way); });
            view->List()->CurrentView()->setFocus();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
            acted = closer.Acted();
            ASSERT_TRUE(fs::exists(copied)) << "the copy never began";
            EXPECT_EQ(FilesWith(copied, ".orv-copy-", true), 0u) << "a temporary file is left";
            for (const auto& entry : fs::directory_iterator(copied))
                EXPECT_EQ(fs::file_size(entry.path()), kBytes) << "a half file: " << entry.path().filename();
            if (acted && (way == Way::cancelButton || way == Way::escape))
                EXPECT_LT(count(), files) << "the copy went on to the end";
            EndProgram();
        }
        EXPECT_TRUE(acted) << "the copy never ran long enough";
    }
}

// Ctrl+G over a large folder tree, closed or cancelled while the Searching window runs. Cancel
// and Esc ask, and Yes stops the search; the other ways cannot reach the main window under the
// modal Searching window, and the search goes on to its end. The program ends with one question.
TEST_F(BatchWindowTest, SearchesWaitOrStopBeforeAnyClose) {
    constexpr int kFilesPerFolder = 40;
    const QString stopQuestion = QString::fromStdString(orv::LoadMessageText(55832));
    const QString noneFound = QString::fromStdString(orv::LoadMessageText(55619));
    for (const Way way : {Way::cancelButton, Way::escape, Way::ownWindow, Way::mainCloseBox, Way::fileExit}) {
        SCOPED_TRACE(std::string("search, ") + WayName(way));
        // A tree the search walks through before the test can act: a larger one where it could not.
        bool acted = false;
        for (int folders = 100; !acted && folders <= 100 << 5; folders *= 2) {
            Begin();
            for (int d = 0; d < folders; ++d) {
                const fs::path sub = folder / ("d" + std::to_string(d));
                fs::create_directories(sub);
                for (int f = 0; f < kFilesPerFolder; ++f) orvtest::WriteAll(sub / ("f" + std::to_string(f) + ".cur"), {});
            }
            OpenUnsavedCursor();
            // Every yes/no question answered Yes: the stop is made, the search never held at 1000.
            SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
                box.prompts.messages << text;
                return (style & 0x0F) == MB_YESNO ? IDYES : IDOK;
            });
            box.prompts.messages.clear();
            g_settings.ComputerLookIn = apptest::Q(folder);
            g_settings.ComputerSearchString = QStringLiteral("nothing-matches");
            g_computerSearch.subfolders = 1;
            g_computerSearch.dateOn = g_computerSearch.sizeOn = 0;

            DialogAnswerer answerer;
            WhileRunning closer(
                // Keys reach the Searching window once it is the active window.
                [] {
                    auto* searching = dynamic_cast<CDialSearching*>(QApplication::activeModalWidget());
                    return searching && QApplication::activeWindow() == searching && !searching->State().IsFinished();
                },
                [&] { Close(way); });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
            acted = closer.Acted();
            EXPECT_EQ(dynamic_cast<CDialSearching*>(QApplication::activeModalWidget()), nullptr);
            const bool stopped = !box.prompts.messages.contains(noneFound);
            if (acted) {
                const bool cancels = way == Way::cancelButton || way == Way::escape;
                EXPECT_EQ(box.prompts.messages.count(stopQuestion), cancels ? 1 : 0)
                    << box.prompts.messages.join("|").toStdString();
                EXPECT_EQ(stopped, cancels) << box.prompts.messages.join("|").toStdString();
            }
            EndProgram();
        }
        EXPECT_TRUE(acted) << "the search never ran long enough";
    }
}

// Serves the file it is given (after its first line) to any request, a slice at a time, so that a download
// of it lasts a few seconds and then ends.
constexpr const char* kSlowFileServer = R"PY(
import http.server, socketserver, time
body = open(SERVED, "rb").read()
class H(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *a): pass
    def do_GET(self):
        self.send_response(200); self.send_header("Content-Length", str(len(body))); self.end_headers()
        try:
            for i in range(0, len(body), 32):
                self.wfile.write(body[i:i + 32]); self.wfile.flush(); time.sleep(0.03)
        except Exception: pass
class S(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
s = S(("127.0.0.1", 0), H)
print(s.server_address[1], flush=True)
s.serve_forever()
)PY";

// File > Download of a cursor that arrives slowly, closed or cancelled while the download window
// runs. Cancel and Esc stop it and leave no file, whole, half or temporary; the other ways cannot
// reach the windows beneath the modal download window, and the cursor arrives whole and opens.
// The program ends with one question.
TEST_F(BatchWindowTest, DownloadsWaitOrStopBeforeAnyClose) {
    for (const Way way : {Way::cancelButton, Way::escape, Way::ownWindow, Way::mainCloseBox, Way::fileExit}) {
        SCOPED_TRACE(std::string("download, ") + WayName(way));
        Begin();
        const QString served = box.CursorFile("served.cur");
        const auto servedBytes = fs::file_size(served.toStdString());
        CLocalHttpServer server;
        const std::string script = "SERVED = r'" + served.toStdString() + "'" + kSlowFileServer;
        ASSERT_NE(server.Start(script.c_str()), 0);
        OpenUnsavedCursor();
        // The download as the program's own prompts run it.
        box.prompts.download = [this](const QString& url, const QString& file) {
            return box.prompts.CAppPrompts::Download(url, file);
        };
        const fs::path downloads = GetTempSubFolder();

        // The address typed into File > Download, then OK.
        QTimer typer;
        QObject::connect(&typer, &QTimer::timeout, [&] {
            auto* ask = dynamic_cast<CDialDownloadFile*>(QApplication::activeModalWidget());
            if (!ask || QApplication::activeWindow() != ask || !QApplication::focusWidget()) return;
            typer.stop();
            QTest::keyClicks(QApplication::focusWidget(), server.Url("/slow/served.cur"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        typer.start(10);
        // Keys reach the download window once it is the active window.
        WhileRunning closer(
            [] {
                auto* progress = dynamic_cast<CDialDownloadProgress*>(QApplication::activeModalWidget());
                return progress && QApplication::activeWindow() == progress && !progress->IsFinished();
            },
            [&] { Close(way); });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
        ASSERT_TRUE(closer.Acted()) << "the download never ran";
        EXPECT_EQ(dynamic_cast<CDialDownloadProgress*>(QApplication::activeModalWidget()), nullptr);
        std::vector<fs::path> left;
        if (fs::exists(downloads))
            for (const auto& entry : fs::recursive_directory_iterator(downloads))
                if (entry.is_regular_file()) left.push_back(entry.path());
        if (way == Way::cancelButton || way == Way::escape) {
            EXPECT_TRUE(left.empty()) << "a file is left: " << left.front().filename();
        } else {
            ASSERT_EQ(left.size(), 1u);
            EXPECT_EQ(fs::file_size(left.front()), servedBytes) << "a half file";
        }
        EndProgram();
    }
}
