// The file lists of the program's dialogs draw each entry from its name: showing a folder never
// opens one of its files (a file of /proc such as kmsg blocks the reader for ever; a pipe
// would, were the toolkit's type lookup not to step around it). The folder is typed into the
// dialog as the user does; the kernel reports every open of a file in it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "AppTestSupport.h"
#include "app/AppPrompts.h"
#include "common/EventWait.h"
#include "cursor/CursorFixtures.h"

namespace fs = std::filesystem;

namespace {

// The names of the files opened in a folder while it lives (the folder's own listing aside).
class OpenedFiles {
public:
    explicit OpenedFiles(const fs::path& folder) : m_fd(inotify_init1(IN_NONBLOCK)) {
        if (m_fd >= 0) inotify_add_watch(m_fd, folder.c_str(), IN_OPEN);
    }
    ~OpenedFiles() {
        if (m_fd >= 0) close(m_fd);
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;
    bool Watching() const { return m_fd >= 0; }
    QStringList Take() {
        QStringList names;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (char* p = buffer; p < buffer + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->len && !(e->mask & IN_ISDIR)) names << QString::fromUtf8(e->name);
                p += sizeof(inotify_event) + e->len;
            }
        }
        names.removeDuplicates();
        return names;
    }

private:
    int m_fd;
};

// Sets `loaded` once a file list of the dialog has taken in the folder's entries (those its
// type list hides too).
void HearFolderLoaded(QWidget* dialog, const QString& folder, bool& loaded) {
    for (QFileSystemModel* model : dialog->findChildren<QFileSystemModel*>())
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [folder, &loaded](const QString& path) {
            if (QDir::cleanPath(path) == QDir::cleanPath(folder)) loaded = true;
        });
}

}  // namespace

TEST(FileDialogLists, ShowingAFolderReadsNoneOfItsFiles) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    CAppPrompts dialogs;  // the program's own dialogs, not the test's answers
    SetPrompts(&dialogs);

    const fs::path picture = box.dir / "pictures" / "seen.png";
    fs::create_directories(picture.parent_path());
    orvtest::WriteAll(picture, cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    ASSERT_NE(box.app->OpenDocumentFile(apptest::Q(picture)), nullptr);

    // Names that give no type (as /proc's files) are what the toolkit reads to learn one.
    const fs::path folder = box.dir / "proc-like";
    fs::create_directories(folder);
    orvtest::WriteText(folder / "kmsg", "<6>kernel line\n");
    orvtest::WriteText(folder / "version", "Linux version\n");
    orvtest::WriteAll(folder / "pic.png", cursortest::EncodePng(4, 4, cursortest::PatternRgba(4, 4)));
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
    const QString typed = apptest::Q(folder) + "/";

    struct Row {
        const char* what;
        std::function<void()> open;
    };
    const Row rows[] = {
        {"File > Save As", [&] { apptest::ClickMenuCommand(box.Frame(), 57604); }},
        {"Ctrl+O", [&] { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box.Frame(),
                                          Qt::Key_O, Qt::ControlModifier); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        OpenedFiles opened(folder);
        ASSERT_TRUE(opened.Watching());
        bool shown = false, listed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QLineEdit* field = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!field || !field->isVisible() || shown) return;
            shown = true;
            HearFolderLoaded(dialog, apptest::Q(folder), listed);
            QApplication::setActiveWindow(dialog);
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
            (void)QTest::qWaitFor([&] { return listed; }, orvtest::kEventWaitMs);
            QTest::keyClick(dialog, Qt::Key_Escape);
            if (dialog->isVisible()) static_cast<QDialog*>(dialog)->reject();
        });
        poll.start(10);
        row.open();
        poll.stop();
        EXPECT_TRUE(shown);
        EXPECT_TRUE(listed);
        EXPECT_EQ(opened.Take(), QStringList());
    }
    SetPrompts(&box.prompts);
}
