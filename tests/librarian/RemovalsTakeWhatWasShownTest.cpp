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
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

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
// The last two change nothing: another file system is mounted in the folder before it is shown.
enum class Change { fileRewritten, fileBecameFolder, folderFilled, innerRewritten, innerBecameFolder, bindMountInside,
                    tmpfsInside };
constexpr Change kEveryChange[] = {Change::fileRewritten, Change::fileBecameFolder, Change::folderFilled,
                                   Change::innerRewritten, Change::innerBecameFolder};

const char* ChangeName(Change change) {
    switch (change) {
        case Change::fileRewritten: return "a file rewritten";
        case Change::fileBecameFolder: return "a file turned into a folder";
        case Change::folderFilled: return "a file added to the folder";
        case Change::innerRewritten: return "a file in the folder rewritten";
        case Change::innerBecameFolder: return "a file in the folder turned into a folder";
        case Change::bindMountInside: return "a folder bind-mounted inside";
        case Change::tmpfsInside: return "a tmpfs mounted inside";
    }
    return "";
}

// The entry a round removes: a file, or a folder holding sub/a.png and b.png.
struct Subject {
    fs::path path;
    Change change = Change::fileRewritten;

    bool Folder() const { return change != Change::fileRewritten && change != Change::fileBecameFolder; }
    bool Mounted() const { return change == Change::bindMountInside || change == Change::tmpfsInside; }
    void Make() const {
        if (!Folder()) return orvtest::WriteText(path, kMine);
        fs::create_directories(path / "sub");
        orvtest::WriteText(path / "sub" / "a.png", kMine);
        orvtest::WriteText(path / "b.png", kMine);
        if (!Mounted()) return;
        fs::create_directories(path / "mnt");
        bool mounted = false;
        if (change == Change::bindMountInside) {
            // The folder bound there lies beside the subject, outside what is removed.
            const fs::path kept = path.parent_path() / "keep";
            fs::create_directories(kept);
            orvtest::WriteText(kept / "precious.png", kTheirs);
            orvtest::WriteText(kept / "p2.png", kTheirs);
            mounted = ::mount(kept.c_str(), (path / "mnt").c_str(), nullptr, MS_BIND, nullptr) == 0;
        } else {
            mounted = ::mount("tmpfs", (path / "mnt").c_str(), "tmpfs", 0, "size=64k") == 0;
            orvtest::WriteText(path / "mnt" / "precious.png", kTheirs);
        }
        EXPECT_TRUE(mounted) << "mount on " << path / "mnt" << ": " << std::strerror(errno);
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
            case Change::bindMountInside:
            case Change::tmpfsInside: return;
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
            case Change::bindMountInside:
            case Change::tmpfsInside: return path / "mnt" / "precious.png";
        }
        return {};
    }
    // The entry that stays, as the user is told.
    fs::path Stayed() const {
        if (Mounted()) return path / "mnt";
        return change == Change::innerBecameFolder ? path / "b.png" : change == Change::fileBecameFolder ? path : Theirs();
    }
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
    fs::path farAway;  // this run's folder on the other file system, removed at the end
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
        std::error_code ignored;
        if (!farAway.empty()) fs::remove_all(farAway, ignored);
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
    // A round: the row's way to its act on a fresh subject of `change`, heard from nothing.
    Subject Reach(const RemovalRow& row, Change change) {
        box.prompts.messages.clear();
        movedTo.clear();
        answers = std::make_unique<browsetest::ModalAnswers>();
        return row.reach(*this, change);
    }
    // The round's windows closed, and a moved subject's source folder gone.
    void EndRound(const RemovalRow& row, const Subject& s) {
        answers.reset();
        from.reset();
        to.reset();
        box.app->DocManager().CloseAllDocuments();
        apptest::FlushDeletes();
        if (row.after == After::moves) fs::remove_all(s.path.parent_path());
    }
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
    t.farAway = shm / ("orv-move-" + std::to_string(::getpid()));
    const fs::path source = t.Fresh(t.farAway);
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
        const Subject s = Reach(row, change);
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
        EndRound(row, s);
    }
}

namespace {

// The test thread's own mount namespace while it lives: what it mounts is seen by it and by the
// threads it starts (the removal's worker), not by the rest of the machine.
class OwnMounts {
public:
    OwnMounts() {
        m_former = ::open("/proc/thread-self/ns/mnt", O_RDONLY | O_CLOEXEC);
        ok = m_former >= 0 && ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }
    ~OwnMounts() {
        if (m_former < 0) return;
        ::setns(m_former, CLONE_NEWNS);
        ::close(m_former);
    }
    OwnMounts(const OwnMounts&) = delete;
    OwnMounts& operator=(const OwnMounts&) = delete;
    bool ok = false;

private:
    int m_former = -1;
};

}  // namespace

// A folder holding a mount point (a bind mount of another folder, a tmpfs) deleted for good or
// moved across file systems: what is mounted there keeps all it holds, and is named; the rest of
// the folder goes (moves).
TEST_P(RemovalTable, AMountPointInsideKeepsAllItHoldsAndIsNamed) {
    const RemovalRow& row = GetParam();
    // Found Items lists files, and its delete is the File Browser's; a cut takes files.
    if (!row.folders) GTEST_SKIP() << "this way takes no folders";
    const OwnMounts mounts;
    if (!mounts.ok) GTEST_SKIP() << "no mount namespace of its own here: " << std::strerror(errno);
    for (const Change change : {Change::bindMountInside, Change::tmpfsInside}) {
        SCOPED_TRACE(std::string(row.name) + ", " + ChangeName(change));
        const Subject s = Reach(row, change);
        if (!skip.empty()) GTEST_SKIP() << skip;
        if (HasFatalFailure()) return;
        const QString told = TellingsSoFar();
        EXPECT_EQ(Read(s.Theirs()), kTheirs) << "the mounted content is lost; told: " << told.toStdString();
        if (change == Change::bindMountInside)
            EXPECT_EQ(Read(s.path / "mnt" / "p2.png"), kTheirs) << "the bind-mounted folder lost a file";
        EXPECT_TRUE(told.contains("another file system is mounted in it; that was left with all it holds"))
            << told.toStdString();
        if (row.after != After::keepsWhole) {
            EXPECT_TRUE(told.contains(apptest::Q(s.Stayed()))) << s.Stayed() << " is not named: " << told.toStdString();
            EXPECT_FALSE(fs::exists(s.path / "sub" / "a.png")) << "shown, and not removed";
            EXPECT_FALSE(fs::exists(s.path / "b.png")) << "shown, and not removed";
        }
        if (row.after == After::moves) {
            EXPECT_EQ(Read(movedTo / "sub" / "a.png"), kMine);
            EXPECT_FALSE(fs::exists(movedTo / "mnt")) << "the mount point was copied";
            EXPECT_TRUE(told.contains(QStringLiteral("was moved to '%1'").arg(apptest::Q(movedTo)))) << told.toStdString();
        }
        ::umount2((s.path / "mnt").c_str(), MNT_DETACH);
        EndRound(row, s);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryRemoval, RemovalTable, ::testing::ValuesIn(EveryRow()), RowTestName);

namespace {

// A single file (or an empty folder) removed outside the one place, in a file of the program: each
// is the program's own working, temporary, record or lock file, never an entry the user was shown
// or asked about. A new one fails the check below until it is listed here with its reason, or goes
// through the one place and becomes a row of the table.
struct OwnFileRemoval {
    const char* file;
    const char* call;  // as written there, up to its first ')'
    int count;         // how many times it is written there
    const char* why;
};

const OwnFileRemoval kOwnFileRemovals[] = {
        {"src/app/AppOpenDocument.cpp", "DeleteFileForce(orv::ToStdString(path)", 1, "a plug-in's hand-over file, read, in the plug-ins' private folder"},
        {"src/app/AppOpenDocument.cpp", "DeleteMatchingFiles(orv::ToStdString(transferFolder)", 1, "hand-over files left in the plug-ins' private folder"},
        {"src/browse/BatchConversions.cpp", "DeleteFileForce(temporary)", 1, "the batch's own temporary output"},
        {"src/browse/ExplorerElement.cpp", "unlink(temp.c_str()", 1, "the thumbnail cache's own working file"},
        {"src/browse/ExplorerElement.cpp", "unlink(v03.c_str()", 1, "a thumbnail cache record that failed to load"},
        {"src/browse/ExplorerElement.cpp", "unlink(m_strCacheFile.c_str()", 1, "the thumbnail cache record a new one replaced"},
        {"src/browse/ui/DownloadDialogs.cpp", "QFile::remove(m_strTargetFile)", 1, "the empty file the download made at its start"},
        {"src/browse/web/LinkDownload.cpp", "QFile::remove(file)", 2, "files the download itself wrote, on a stop"},
        {"src/browse/web/WebBrowser.cpp", "QFile::remove(save.written)", 2, "the page save's own unfinished file"},
        {"src/browse/web/WebBrowser.cpp", "QFile::remove(m_pageSaves.front()", 1, "the page save's own unfinished file"},
        {"src/browse/web/WebBrowser.cpp", ".rmdir(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)", 1, "the download folder it made, when still empty"},
        {"src/browse/web/WebBrowser.cpp", "probe.remove()", 1, "a probe file it made to test the folder"},
        {"src/cursor/ui/CursorDocFormats.cpp", "std::remove(name.c_str()", 1, "its own temporary copy that failed"},
        {"src/desktop/SingleInstance.cpp", "::unlink(native.constData()", 1, "the running program's own socket"},
        {"src/desktop/TempCacheTrim.cpp", "unlinkat(fd, name.c_str()", 1, "old files of its own temporary cache"},
        {"src/devices/PluginInstall.cpp", "QFile::remove(payload)", 3, "the installer payload it wrote"},
        {"src/devices/PluginInstall.cpp", "QFile::remove(hostwire)", 2, "the helper program it wrote"},
        {"src/devices/PrintJob.cpp", "file.remove()", 1, "a probe file it made to test the name"},
        {"src/devices/PrintJob.cpp", "QFile::remove(written)", 1, "the print's own unfinished output"},
        {"src/devices/PrintJob.cpp", "QFile::remove(m_path)", 1, "the print's own working file beside the output"},
        {"src/devices/PrintJob.cpp", "::unlink(slot.path)", 1, "the prints' own unfinished files, at the end"},
        {"src/editor/CursorViewHandOver.cpp", "std::filesystem::remove(orv::QStringToPath(temp)", 1, "its own temporary hand-over file"},
        {"src/formats/IcnsFile.cpp", "DeleteFileForce(path)", 1, "its own temporary file, read back"},
        {"src/formats/ResourceImage.cpp", "DeleteFileForce(path)", 1, "its own temporary file, read back"},
        {"src/imagedoc/dialogs/PreviewFiles.cpp", "QFile::remove(path)", 1, "its own preview file"},
        {"src/installer/core/CursorInstall.cpp", "::unlinkat(folderFd, name.c_str()", 2, "files the installer itself wrote (an unfinished one, or those its record lists)"},
        {"src/installer/core/CursorInstall.cpp", "::rmdir(it->c_str()", 1, "folders the installer made, when empty"},
        {"src/librarian/ItemCommandsTrash.cpp", "DeleteFileForce(GetItemInfoFileName(path)", 1, "the texts record of an item deleted for good as shown"},
        {"src/librarian/ItemCommandsTrash.cpp", "::unlink(there.c_str()", 3, "the texts record of an entry the user agreed to replace, or a copy of texts it made and could not finish"},
        {"src/librarian/ItemCommandsTrash.cpp", "::unlink(own.c_str()", 1, "an item's texts record, once copied to the item's new place"},
        {"src/librarian/core/DesktopIni.cpp", "std::remove(ini.c_str()", 1, "the folder settings file it writes, once blank"},
        {"src/librarian/core/Trash.cpp", "::unlink(file.c_str()", 1, "a deleted item's record it could not finish"},
        {"src/librarian/core/Trash.cpp", "::unlink(oldInfo.c_str()", 1, "an item's texts record, once copied into its deleted-item record"},
        {"src/librarian/core/Trash.cpp", "::unlink(entryInfo.c_str()", 2, "a restored item's deleted-item record"},
        {"src/librarian/core/Trash.cpp", "DeleteFileForce(GetItemInfoFileName(entry)", 1, "the record of a deleted item removed for good as shown"},
        {"src/library/CursorLibrary.cpp", "fs::remove(m_path, ec)", 1, "its own temporary module"},
        {"src/library/PackageCompiler.cpp", "::unlink(m_path.c_str()", 1, "its own temporary data file"},
        {"src/network/DelPatch.cpp", "::unlink(target.constData()", 1, "a file of the program's own folders an update names"},
        {"src/network/NewsUpdater.cpp", "QFile::remove(file)", 1, "the downloaded news file, read"},
        {"src/network/UpdateCheck.cpp", "QFile::remove(file)", 1, "the downloaded answer, read"},
        {"src/network/UpdateCheck.cpp", "QFile::remove(package)", 2, "the downloaded update package"},
        {"src/network/UpdateDialogs.cpp", "QFile::remove(m_strLocalFile)", 1, "the downloaded update package"},
        {"src/network/UpdateDialogs.cpp", "QFile::remove(file)", 1, "the downloaded update package"},
        {"src/network/UpdateDialogs.cpp", "QFile::remove(dlg.m_strLocalFile)", 2, "the downloaded update package"},
        {"src/notices/Notices.cpp", "std::filesystem::remove(orv::QStringToPath(info.filePath()", 1, "the program's own notice pages, once shown"},
        {"src/platform/ProfileStore.cpp", "std::filesystem::remove(entry.path()", 1, "the settings' own working files"},
        {"src/platform/core/WorkingFiles.cpp", "::unlink(file.c_str()", 4, "a save's own working file or note"},
        {"src/platform/core/WorkingFiles.cpp", "::unlink(kept.c_str()", 1, "a save's own copy of the old content"},
        {"src/platform/core/WorkingFiles.cpp", "::rmdir(folder.c_str()", 2, "the saves' own notes folder, when empty"},
        {"src/platform/core/WorkingFiles.cpp", "::unlink(note.c_str()", 1, "a save's own note"},
        {"src/platform/core/WorkingFiles.cpp", "::unlink(notes.file.c_str()", 1, "a run's own note"},
        {"src/platform/core/AtomicSave.cpp", "::unlink(m_target.c_str()", 1, "a save's own new file that did not finish"},
        {"src/platform/core/SharedFile.cpp", "::unlink(m_lockFile.c_str()", 1, "its own lock file"},
        {"src/plugininstaller/PluginInstaller.cpp", "::rmdir(it->c_str()", 1, "folders it made, when empty"},
        {"src/plugininstaller/PluginInstaller.cpp", "::unlinkat(folderFd.Get()", 2, "the payload it placed"},
        {"src/plugins/illustrator/TransferPlugin.cpp", "::unlink(file.c_str()", 1, "its own hand-over file"},
        {"src/plugins/photoshop/ExportToOrvanet.cpp", "::unlink(path.c_str()", 1, "its own hand-over file"},
        {"src/plugins/transfer/TransferFile.cpp", "::unlinkat(m_folder, kTransferPartialName, 0)", 2, "its own unfinished hand-over file"},
        {"src/plugins/transfer/TransferFile.cpp", "::unlinkat(m_folder, kTransferFileName, 0)", 1, "its own hand-over file"},
        {"src/tools/ColorBarModel.cpp", "std::filesystem::remove(folder / \"Actual Swatches\", ec)", 1, "its own swatch file"},
        {"src/util/FileOperations.cpp", "::unlink(to.c_str()", 1, "a copy it made a moment ago, when its source stays"},
        {"src/util/FileOperations.cpp", "::rmdir(source.c_str()", 1, "a source folder the move emptied (only an empty one goes)"},
        {"src/util/FileOperations.cpp", "::unlink(temp.c_str()", 3, "its own working file beside the target"},
        {"src/util/FileUtils.cpp", "::unlinkat(dirFd, name.c_str()", 2, "where the helpers are made"},
        {"src/util/FileUtils.cpp", "DeleteFileForce(const std::string& path)", 1, "where it is made"},
        {"src/util/FileUtils.cpp", "::unlink(path.c_str()", 1, "where it is made"},
        {"src/util/FileUtils.cpp", "::rmdir(full.c_str()", 1, "where it is made"},
        {"src/util/FileUtils.cpp", "DeleteMatchingFiles(const std::string& pattern)", 1, "where it is made"},
        {"src/util/FileUtils.cpp", "::unlinkat(dirFd.get()", 1, "where it is made"},
        {"src/util/FileUtils.cpp", "::unlink(from.c_str()", 1, "a rename without replacing: the old name of a linked file"},
        {"src/util/FileUtils.cpp", "::unlink(to.c_str()", 1, "a rename without replacing: the new link taken back"},
        {"src/util/FileUtils.h", "DeleteFileForce(const std::string& path)", 1, "where it is declared"},
        {"src/util/FileUtils.h", "DeleteMatchingFiles(const std::string& pattern)", 1, "where it is declared"},
        {"src/util/PayloadResources.cpp", "::unlink(path.c_str()", 2, "payload files it wrote"},
        {"src/util/ShownEntry.cpp", "::unlinkat(dirFd, name.c_str()", 2, "the one place that removes what was shown"},
        {"src/util/TempFiles.cpp", "::unlink(test.c_str()", 1, "a probe file it made"},
        {"src/util/TempFiles.cpp", "DeleteMatchingFiles(dir + std::string(kTempPrefix)", 2, "the program's own temporary files"},
        {"src/util/TempFiles.cpp", "DeleteFileForce(path)", 1, "the program's own temporary files"},
        {"src/util/Trash.cpp", "::rmdir(it->c_str()", 1, "trash folders it made, when empty"},
        {"src/util/Trash.cpp", "::unlink(infoPath.c_str()", 2, "its own trash record that did not finish"},
};

}  // namespace

// Every file of the program that removes what it showed is a row of the table above, and nothing
// outside the one place removes a folder with what it holds, or a single file other than its own:
// a folder emptied by whatever stands in it, or a file removed by whatever stands at its name, is
// what the table guards against. The makers of the removals, a copy's own half-made folder taken
// back and the program's own files are the only others.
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
    // Single removals: unlink, rmdir, remove in their spellings, and the helpers that wrap them. A
    // text's remove(x) reads like a file's and is not one: only remove() without a value is seen.
    const QRegularExpression single(
        R"((?:\b(?:std::filesystem|fs)::remove|\bQFile::remove|(?<![\w:])::remove|(?<![\w.])(?:::)?unlinkat|)"
        R"((?<![\w.])(?:::)?unlink|(?<![\w.])(?:::)?rmdir|\bstd::remove(?=\s*\((?:[^,()]|\([^()]*\))*\))|)"
        R"(\bDeleteFileForce|\bDeleteMatchingFiles|\.rmdir|\bQDir\([^;]*?\)\.remove|(?:\w+)?\.remove(?=\(\)))\s*\()");
    const QRegularExpression lineComment(QStringLiteral("//[^\n]*"));
    std::map<std::pair<QString, QString>, int> singles;
    // A copy the librarian's transfer made a moment ago, taken back when its texts cannot follow:
    // it removes only what it made, and showed nothing.
    const std::set<QString> removesOnlyWhatItMade = {"src/librarian/LibrarianTransfer.cpp"};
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
        if (relative != "src/util/ShownEntry.cpp" && relative != "src/util/ShownEntry.h" && text.contains(shown) &&
            !removesOnlyWhatItMade.count(relative))
            removing.insert(relative);
        const QString code = QString(text).remove(lineComment);
        for (auto match = single.globalMatch(code); match.hasNext();) {
            const auto m = match.next();
            ++singles[{relative, code.mid(m.capturedStart(), code.indexOf(')', m.capturedStart()) + 1 - m.capturedStart())}];
        }
    }
    for (const OwnFileRemoval& own : kOwnFileRemovals) {
        const auto it = singles.find({QString::fromUtf8(own.file), QString::fromUtf8(own.call)});
        const int found = it == singles.end() ? 0 : std::exchange(it->second, it->second - own.count);
        EXPECT_GT(found, 0) << own.file << " no longer has " << own.call << ": take it off the list";
    }
    for (const auto& [where, more] : singles)
        EXPECT_LE(more, 0) << where.first.toStdString() << " removes a single entry that is not its own file (" << more
                           << " more than listed): " << where.second.toStdString();
    ASSERT_FALSE(removing.empty());
    for (const QString& file : removing)
        EXPECT_TRUE(rowFiles.count(file)) << file.toStdString() << " removes what it showed and is no row of the table";
    for (const QString& file : rowFiles) EXPECT_TRUE(removing.count(file)) << file.toStdString() << " removes nothing as shown";
}
