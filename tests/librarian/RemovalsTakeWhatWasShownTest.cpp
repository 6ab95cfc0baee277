// Every act that removes what the user was shown, reached as the user reaches it, while another
// program changes it under the question or during the work: only what was shown goes, and what
// the other program rewrote, added or put in place stays where it is and is named. A file of the
// program that removes a folder tree by itself, or removes what it showed without being a row of
// this table, fails the table.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "browse/ui/SearchView.h"
#include "browse_ui/ExplorerViewFixtures.h"
#include "browse_ui/FoundItemsFixtures.h"
#include "common/SmallDisk.h"
#include "common/TestSupport.h"
#include "librarian/ItemListFixture.h"
#include "platform/Document.h"

namespace {

namespace fs = std::filesystem;

const std::string kMine = "mine";
const std::string kTheirs = "another program's";

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What another program does to the entry while the question or the work is open.
enum class Change { fileRewritten, fileBecameFolder, folderFilled, innerRewritten, innerBecameFolder };
constexpr Change kEveryChange[] = {Change::fileRewritten, Change::fileBecameFolder, Change::folderFilled,
                                   Change::innerRewritten, Change::innerBecameFolder};

const char* ChangeName(Change change) {
    switch (change) {
        case Change::fileRewritten: return "a file rewritten";
        case Change::fileBecameFolder: return "a file turned into a folder";
        case Change::folderFilled: return "a file added to the folder";
        case Change::innerRewritten: return "a file in the folder rewritten";
        case Change::innerBecameFolder: return "a file in the folder turned into a folder";
    }
    return "";
}

// The entry a round removes: a file, or a folder holding sub/a.png and b.png.
struct Subject {
    fs::path path;
    Change change = Change::fileRewritten;

    bool Folder() const { return change != Change::fileRewritten && change != Change::fileBecameFolder; }
    void Make() const {
        if (!Folder()) return orvtest::WriteText(path, kMine);
        fs::create_directories(path / "sub");
        orvtest::WriteText(path / "sub" / "a.png", kMine);
        orvtest::WriteText(path / "b.png", kMine);
    }
    // The other program's act.
    void Act() const {
        switch (change) {
            case Change::fileRewritten: return orvtest::WriteText(path, kTheirs);
            case Change::fileBecameFolder:
                fs::remove(path);
                fs::create_directories(path / "project");
                orvtest::WriteText(path / "readme.txt", "read me");
                return orvtest::WriteText(path / "project" / "drawing.png", kTheirs);
            case Change::folderFilled: return orvtest::WriteText(path / "sub" / "later.png", kTheirs);
            case Change::innerRewritten: return orvtest::WriteText(path / "b.png", kTheirs);
            case Change::innerBecameFolder:
                fs::remove(path / "b.png");
                fs::create_directory(path / "b.png");
                return orvtest::WriteText(path / "b.png" / "inside.png", kTheirs);
        }
    }
    // Where the other program's content is.
    fs::path Theirs() const {
        switch (change) {
            case Change::fileRewritten: return path;
            case Change::fileBecameFolder: return path / "project" / "drawing.png";
            case Change::folderFilled: return path / "sub" / "later.png";
            case Change::innerRewritten: return path / "b.png";
            case Change::innerBecameFolder: return path / "b.png" / "inside.png";
        }
        return {};
    }
    // The entry that stays, as the user is told.
    fs::path Stayed() const { return change == Change::innerBecameFolder ? path / "b.png" : change == Change::fileBecameFolder ? path : Theirs(); }
};

// Holds the first opening of the entry's file (or of a file directly in the folder) until `act`
// has run: another program at work while the copy is under way. Needs the right to watch opens.
class OpenHold {
public:
    OpenHold(const fs::path& path, bool folder, std::function<void()> act) : m_act(std::move(act)) {
        m_fd = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_CLOEXEC);
        if (m_fd < 0 || ::pipe2(m_stop, O_CLOEXEC) != 0) return;
        if (::fanotify_mark(m_fd, FAN_MARK_ADD, FAN_OPEN_PERM | (folder ? FAN_EVENT_ON_CHILD : 0), AT_FDCWD, path.c_str()) != 0)
            return;
        ready = true;
        m_thread = std::thread([this] { Run(); });
    }
    ~OpenHold() {
        if (m_thread.joinable()) {
            (void)::write(m_stop[1], "x", 1);
            m_thread.join();
        }
        for (int fd : {m_fd, m_stop[0], m_stop[1]})
            if (fd >= 0) ::close(fd);
    }
    OpenHold(const OpenHold&) = delete;
    OpenHold& operator=(const OpenHold&) = delete;
    bool ready = false;
    std::atomic<bool> acted{false};

private:
    void Run() {
        alignas(fanotify_event_metadata) char buffer[4096];
        for (;;) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN)) return;
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) continue;
            auto* event = reinterpret_cast<fanotify_event_metadata*>(buffer);
            for (ssize_t left = n; FAN_EVENT_OK(event, left); event = FAN_EVENT_NEXT(event, left)) {
                if (!acted) {
                    // Its own writes would wait on this thread: no more watching first.
                    ::fanotify_mark(m_fd, FAN_MARK_FLUSH, 0, AT_FDCWD, nullptr);
                    m_act();
                    acted = true;
                }
                const fanotify_response allow{event->fd, FAN_ALLOW};
                (void)::write(m_fd, &allow, sizeof allow);
                if (event->fd >= 0) ::close(event->fd);
            }
        }
    }
    std::function<void()> m_act;
    int m_fd = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
};

struct RemovalTable;

// What the row's act leaves: the shown and unchanged part gone (moved for a move), or, in Deleted
// Items, the whole item kept with its record.
enum class After { deletes, moves, keepsWhole };

struct RemovalRow {
    const char* name;
    // The source file (from the top of the tree) that removes what this row shows.
    const char* removedIn;
    After after;
    bool folders;  // it takes folders too (Found Items lists the files found; Cut takes files)
    // Goes the user's way to the act on a fresh subject of `change`, the other program acting while
    // it is open; the subject as it lies afterwards.
    Subject (*reach)(RemovalTable& t, Change change);
};

struct RemovalTable : libtest::ItemListFixture, ::testing::WithParamInterface<RemovalRow> {
    std::unique_ptr<browsetest::TestTrash> trash;
    std::unique_ptr<browsetest::ModalAnswers> answers;
    std::unique_ptr<CExplorerView> from, to;
    std::unique_ptr<testdisk::SmallDisk> disk;
    fs::path movedTo;  // where a move put the subject
    std::string skip;  // why the row cannot be tried here
    int round = 0;

    void SetUp() override {
        libtest::ItemListFixture::SetUp();
        trash = std::make_unique<browsetest::TestTrash>(box.dir / "data-home");
    }
    void TearDown() override {
        answers.reset();
        from.reset();
        to.reset();
        trash.reset();
        libtest::ItemListFixture::TearDown();
        disk.reset();
    }
    // The other program acts once while the first question whose text (or title) holds `during`
    // is open; the questions are answered as the user does.
    void ActUnder(const QString& during, const Subject& s) {
        answers->whileOpen = [during, s, acted = false](const QString& shown) mutable {
            if (acted || !shown.contains(during)) return;
            acted = true;
            s.Act();
        };
    }
    QString TellingsSoFar() const { return answers->texts.join('|') + '|' + Told(); }
    fs::path Fresh(const fs::path& where) {
        const fs::path folder = where / ("round" + std::to_string(++round));
        fs::create_directories(folder);
        return folder;
    }
};

void ClickRow(CExplorerListCtrl& list, const std::string& name) {
    const int row = list.FindRowByName(name);
    ASSERT_GE(row, 0) << name;
    QAbstractItemView* view = list.CurrentView();
    const QModelIndex index = list.Model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

// Names the trash cannot hold (their information file would pass 255 bytes).
std::string TooLongForTheTrash(const Subject& s) { return s.Folder() ? std::string(246, 'F') : std::string(246, 'M') + ".png"; }

Subject DeleteTooLongName(RemovalTable& t, Change change, bool found) {
    Subject s{{}, change};
    s.path = t.Fresh(t.box.dir / "browse") / TooLongForTheTrash(s);
    s.Make();
    CExplorerListCtrl* list = nullptr;
    if (found) {
        CSearchView* view = browsetest::OpenFoundItems(t.box, {s.path.string()});
        EXPECT_NE(view, nullptr);
        if (view) list = view->List();
    } else {
        t.from = libtest::OpenFileBrowser(apptest::Q(s.path.parent_path()), QRect(0, 0, 780, 500));
        list = t.from->List();
    }
    if (!list) return s;
    ClickRow(*list, s.path.filename().string());
    t.ActUnder(QStringLiteral("is too long for the Trash"), s);
    QTest::keyClick(list->CurrentView(), Qt::Key_Delete);
    return s;
}

Subject BrowserDelete(RemovalTable& t, Change change) { return DeleteTooLongName(t, change, false); }
Subject FoundItemsDelete(RemovalTable& t, Change change) { return DeleteTooLongName(t, change, true); }

// An item on a disk of its own inside the librarian's folders: the trash cannot take it.
Subject LibrarianDelete(RemovalTable& t, Change change) {
    Subject s{{}, change};
    if (!t.disk) t.disk = std::make_unique<testdisk::SmallDisk>(orv::QStringToPath(g_strLibrarianRoot + "Mounted"), 1024);
    if (!t.disk->mounted) {
        t.skip = "no disk of its own can be mounted in the librarian's folders here";
        return s;
    }
    const fs::path folder = t.Fresh(orv::QStringToPath(g_strLibrarianRoot + "Mounted"));
    s.path = folder / (s.Folder() ? "F" : "x.png");
    s.Make();
    t.folder = apptest::Q(folder);
    t.Show(t.folder);
    EXPECT_TRUE(t.ListFollows(s.path.filename().c_str(), true));
    ClickRow(*t.bar->FileList(), s.path.filename().string());
    t.ActUnder(QStringLiteral("Delete them for good?"), s);
    t.Type(Qt::Key_Delete);
    return s;
}

// The subject deleted into Deleted Items, then Deleted Items emptied (Del on it in the tree), or
// its item deleted (Del in its list).
Subject DeletedItems(RemovalTable& t, Change change, bool empty) {
    Subject s{{}, change};
    const fs::path folder = t.Fresh(orv::QStringToPath(g_strLibrarianRoot));
    const std::string name = s.Folder() ? "G" : "x.png";
    s.path = folder / name;
    s.Make();
    t.folder = apptest::Q(folder);
    t.Show(t.folder);
    EXPECT_TRUE(t.ListFollows(name.c_str(), true));
    const QString entry = t.DeleteIntoTrash(name.c_str());
    EXPECT_FALSE(entry.isEmpty());
    s.path = orv::QStringToPath(t.Trash() + '/' + entry);
    if (empty) t.ShowTrash();
    else t.SelectEntry(entry);
    t.ActUnder(QString(), s);  // the first question is the one
    t.Type(Qt::Key_Delete);
    return s;
}

Subject EmptyTrash(RemovalTable& t, Change change) { return DeletedItems(t, change, true); }
Subject DeleteInDeletedItems(RemovalTable& t, Change change) { return DeletedItems(t, change, false); }

// A File Browser on a folder of another file system, one on a folder of this one beside it; the
// subject is moved from the first into the second, the other program acting as the copy reads it.
Subject MoveAcross(RemovalTable& t, Change change, bool drag) {
    Subject s{{}, change};
    static const fs::path shm = "/dev/shm";
    struct stat far {}, near {};
    if (::stat(shm.c_str(), &far) != 0 || ::stat(t.box.dir.path().c_str(), &near) != 0 || far.st_dev == near.st_dev) {
        t.skip = "no second file system (/dev/shm) to move across";
        return s;
    }
    const fs::path source = t.Fresh(shm / ("orv-move-" + std::to_string(::getpid())));
    s.path = source / (s.Folder() ? "F" : "x.png");
    s.Make();
    const fs::path home = t.Fresh(t.box.dir / "home");
    orvtest::WriteText(home / "there.png", "x");
    t.movedTo = home / s.path.filename();
    // Two windows side by side for the drag; two windows of the program for the cut and the
    // paste, which its frame's keys reach.
    CExplorerView* from = nullptr;
    CExplorerView* to = nullptr;
    if (drag) {
        t.from = libtest::OpenFileBrowser(apptest::Q(source), QRect(0, 0, 390, 500));
        t.to = libtest::OpenFileBrowser(apptest::Q(home), QRect(400, 0, 390, 500));
        from = t.from.get();
        to = t.to.get();
    } else {
        from = browsetest::OpenBrowserWithAllSelected(t.box, source, 1);
        to = browsetest::OpenBrowserWithAllSelected(t.box, home, 1);
    }
    if (!from || !to) {
        ADD_FAILURE() << "the File Browser windows did not open";
        return s;
    }
    // The list's own reading of its pictures is over before the copy's opens are watched.
    for (CExplorerView* view : {from, to})
        EXPECT_TRUE(QTest::qWaitFor(
            [view] {
                view->IdleStep();
                return view->List()->m_bThumbnailsDone;
            },
            orvtest::kEventWaitMs));
    if (!drag) {
        ClickRow(*from->List(), s.path.filename().string());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_X, Qt::ControlModifier);
        ClickRow(*to->List(), "there.png");
    }
    // Only the move's own opens from here on.
    OpenHold hold(s.path, s.Folder(), [&s] { s.Act(); });
    if (!hold.ready) {
        t.skip = "the copy's opens of files cannot be held here (fanotify needs the right to watch)";
        return s;
    }
    if (drag) {
        QWidget* over = to->List()->CurrentView()->viewport();
        libtest::DragListItem(*from->List(), s.path.filename().c_str(), over, QPoint(over->width() - 8, over->height() - 8),
                              Qt::ShiftModifier);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }
    // The move has ended when the key or the drop returns.
    EXPECT_TRUE(hold.acted) << "the copy never opened the subject";
    return s;
}

Subject ShiftDrag(RemovalTable& t, Change change) { return MoveAcross(t, change, true); }
Subject CutAndPaste(RemovalTable& t, Change change) { return MoveAcross(t, change, false); }

std::vector<RemovalRow> EveryRow() {
    return {
        {"File Browser delete for good", "src/browse/ui/FileOperationRunner.cpp", After::deletes, true, BrowserDelete},
        {"Found Items delete for good", "src/browse/ui/FileOperationRunner.cpp", After::deletes, false, FoundItemsDelete},
        {"Librarian delete for good", "src/librarian/ItemCommandsTrash.cpp", After::deletes, true, LibrarianDelete},
        {"Empty Trash", "src/librarian/core/Trash.cpp", After::keepsWhole, true, EmptyTrash},
        {"Delete in Deleted Items", "src/librarian/core/Trash.cpp", After::keepsWhole, true, DeleteInDeletedItems},
        {"Shift drag across file systems", "src/util/FileOperations.cpp", After::moves, true, ShiftDrag},
        {"Cut and paste across file systems", "src/util/FileOperations.cpp", After::moves, false, CutAndPaste},
    };
}

std::string RowTestName(const ::testing::TestParamInfo<RemovalRow>& info) {
    std::string name;
    for (const char* c = info.param.name; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

}  // namespace

TEST_P(RemovalTable, OnlyWhatWasShownGoesAndWhatChangedStaysNamed) {
    const RemovalRow& row = GetParam();
    for (const Change change : kEveryChange) {
        if (!row.folders && Subject{{}, change}.Folder()) continue;
        SCOPED_TRACE(std::string(row.name) + ", " + ChangeName(change) + " meanwhile");
        box.prompts.messages.clear();
        movedTo.clear();
        answers = std::make_unique<browsetest::ModalAnswers>();
        const Subject s = row.reach(*this, change);
        if (!skip.empty()) GTEST_SKIP() << skip;
        if (HasFatalFailure()) return;
        const QString told = TellingsSoFar();
        EXPECT_EQ(Read(s.Theirs()), kTheirs) << "the other program's work is lost; told: " << told.toStdString();
        if (row.after == After::keepsWhole) {
            const fs::path record = fs::path(s.path.string().substr(0, s.path.string().size() - 4) + "_del.ii");
            EXPECT_TRUE(fs::exists(record)) << "an item that stays keeps its record";
            if (s.Folder()) {
                EXPECT_EQ(Read(s.path / "sub" / "a.png"), kMine) << "an item that changed is kept whole";
                EXPECT_TRUE(told.contains("changed while you were asked")) << told.toStdString();
            }
            EXPECT_NE(told, QStringLiteral("|")) << "nothing said";
        } else {
            if (s.Folder()) EXPECT_FALSE(fs::exists(s.path / "sub" / "a.png")) << "shown, unchanged, and not removed";
            if (row.after == After::moves && s.Folder()) EXPECT_EQ(Read(movedTo / "sub" / "a.png"), kMine);
            EXPECT_TRUE(told.contains(apptest::Q(s.Stayed()))) << s.Stayed() << " is not named: " << told.toStdString();
        }
        answers.reset();
        from.reset();
        to.reset();
        box.app->DocManager().CloseAllDocuments();
        apptest::FlushDeletes();
        if (row.after == After::moves) fs::remove_all(s.path.parent_path());
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRemoval, RemovalTable, ::testing::ValuesIn(EveryRow()), RowTestName);

// Every file of the program that removes what it showed is a row of the table above, and nothing
// outside the one place removes a folder with what it holds: a folder emptied by whatever stands
// in it is what the table guards against. The makers of the removals, and a copy's own half-made
// folder taken back, are the only others.
TEST(RemovalTableRows, EveryFileThatRemovesWhatItShowedIsARowOfTheTable) {
    const QString top = QDir::cleanPath(orv::ToQString(orvtest::DataFile("").string()) + "/../..");
    const QRegularExpression tree(R"(\b(DeleteFolderTree|DeleteFolderContents|DeleteContentsAt|removeRecursively|remove_all)\s*\()");
    const QRegularExpression shown(R"(\bRemoveAsShown\s*\()");
    // (file, the call as written there): why it may.
    const std::set<std::pair<QString, QString>> allowed = {
        {"src/util/FileUtils.cpp", "DeleteFolderTree("},      // where it is made
        {"src/util/FileUtils.cpp", "DeleteFolderContents("},  // where it is made
        {"src/util/FileUtils.cpp", "DeleteContentsAt("},      // where it is made
        {"src/util/FileUtils.h", "DeleteFolderTree("},        // where it is declared
        {"src/util/FileUtils.h", "DeleteFolderContents("},    // where it is declared
        {"src/util/FileOperations.cpp", "DeleteFolderTree(to)"},  // the move's own half copy taken back
    };
    std::set<QString> rowFiles;
    for (const RemovalRow& row : EveryRow()) rowFiles.insert(QString::fromUtf8(row.removedIn));
    std::set<QString> removing;
    for (QDirIterator it(top + "/src", {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        const QString relative = QDir(top).relativeFilePath(path);
        for (auto match = tree.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            const QString call = text.mid(m.capturedStart(), text.indexOf(')', m.capturedStart()) + 1 - m.capturedStart());
            const bool ok = allowed.count({relative, m.captured(1) + "("}) || allowed.count({relative, call});
            EXPECT_TRUE(ok) << relative.toStdString() << " removes a folder with what it holds: " << call.toStdString();
        }
        if (relative != "src/util/ShownEntry.cpp" && relative != "src/util/ShownEntry.h" && text.contains(shown))
            removing.insert(relative);
    }
    ASSERT_FALSE(removing.empty());
    for (const QString& file : removing)
        EXPECT_TRUE(rowFiles.count(file)) << file.toStdString() << " removes what it showed and is no row of the table";
    for (const QString& file : rowFiles) EXPECT_TRUE(removing.count(file)) << file.toStdString() << " removes nothing as shown";
}
