#include "util/FileOperations.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

std::string Text(const fs::path& p) {
    const auto bytes = orvtest::ReadAll(p);
    return std::string(bytes.begin(), bytes.end());
}

// Answers every clash the same way and records what it was told.
class FakeUi : public FileOperationUi {
public:
    explicit FakeUi(Clash answer = Clash::Skip) : m_answer(answer) {}
    void Begin(const std::string& title, size_t items) override {
        m_title = title;
        m_items = items;
        ++m_begun;
    }
    Clash AskReplace(const std::string& target) override {
        m_asked.push_back(fs::path(target).filename().string());
        return m_answer;
    }
    void ReportError(const std::string& path, int) override { m_errors.push_back(path); }
    void PartlyMoved(const std::string& source, const std::string& target,
                     const std::vector<std::pair<std::string, int>>& stayed) override {
        m_partlyMoved.push_back({source, target, stayed});
    }
    struct PartMove {
        std::string source, target;
        std::vector<std::pair<std::string, int>> stayed;
        bool operator==(const PartMove&) const = default;
    };
    Clash m_answer;
    std::string m_title;
    size_t m_items = 0;
    int m_begun = 0;
    std::vector<std::string> m_asked;
    std::vector<std::string> m_errors;
    std::vector<PartMove> m_partlyMoved;
};

class FileOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_src / "folder/inner");
        orvtest::WriteText(m_src / "a.cur", "cursor");
        orvtest::WriteText(m_src / "folder/inner/b.ani", "frames");
        fs::permissions(m_src / "a.cur", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        fs::create_symlink("a.cur", m_src / "link.cur");
        const timespec times[2] = {{1262304000, 0}, {1262304000, 0}};
        ::utimensat(AT_FDCWD, (m_src / "a.cur").c_str(), times, 0);
    }
    std::string Src(const char* name) const { return (m_src / name).string(); }
    std::string Dst() const { return m_dst.path().string(); }
    orvtest::TempDir m_src;
    orvtest::TempDir m_dst;
};

TEST_F(FileOperationsTest, CopyKeepsContentsModesTimesAndLinks) {
    FakeUi ui;
    EXPECT_EQ(ShellCopyMoveFiles({Src("a.cur"), Src("folder"), Src("link.cur")}, Dst(), false, 0, &ui, false), 0);
    EXPECT_EQ(ui.m_begun, 1);
    EXPECT_EQ(ui.m_items, 3u);
    EXPECT_EQ(Text(m_dst / "a.cur"), "cursor");
    EXPECT_EQ(Text(m_dst / "folder/inner/b.ani"), "frames");
    EXPECT_EQ(fs::status(m_dst / "a.cur").permissions(), fs::status(m_src / "a.cur").permissions());
    EXPECT_EQ(fs::last_write_time(m_dst / "a.cur"), fs::last_write_time(m_src / "a.cur"));
    ASSERT_TRUE(fs::is_symlink(m_dst / "link.cur"));
    EXPECT_EQ(fs::read_symlink(m_dst / "link.cur"), "a.cur");
    EXPECT_TRUE(fs::exists(m_src / "a.cur"));
    for (const auto& entry : fs::directory_iterator(m_dst.path()))  // no temporary left behind
        EXPECT_NE(entry.path().filename().string().rfind(".orv", 0), 0u) << entry.path();
}

TEST_F(FileOperationsTest, ClashesAskAndNeverReplaceSilently) {
    orvtest::WriteText(m_dst / "a.cur", "old");
    struct Case {
        FileOperationUi::Clash answer;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {FileOperationUi::Clash::Skip, 0, "old"},
        {FileOperationUi::Clash::Cancel, 2, "old"},
        {FileOperationUi::Clash::Replace, 0, "cursor"},
    };
    for (const Case& c : cases) {
        FakeUi ui(c.answer);
        EXPECT_EQ(ShellCopyMoveFiles({Src("a.cur")}, Dst(), false, 0, &ui, false), c.result);
        EXPECT_EQ(ui.m_asked, std::vector<std::string>{"a.cur"});
        EXPECT_EQ(Text(m_dst / "a.cur"), c.after);
    }
    // Without an interface nothing is asked and nothing replaced; a move leaves the source.
    orvtest::WriteText(m_dst / "a.cur", "old");
    EXPECT_EQ(ShellCopyMoveFiles({Src("a.cur")}, Dst(), true, 0, nullptr, false), 0);
    EXPECT_EQ(Text(m_dst / "a.cur"), "old");
    EXPECT_TRUE(fs::exists(m_src / "a.cur"));
}

TEST_F(FileOperationsTest, RenameOnCollisionAndCopiesIntoTheSameFolder) {
    orvtest::WriteText(m_dst / "a.cur", "old");
    fs::create_directory(m_dst / "folder");
    EXPECT_EQ(ShellCopyMoveFiles({Src("a.cur"), Src("folder")}, Dst(), false, 0, nullptr, true), 0);
    EXPECT_EQ(Text(m_dst / "a.cur"), "old");
    EXPECT_EQ(Text(m_dst / "a (2).cur"), "cursor");
    EXPECT_EQ(Text(m_dst / "folder (2)/inner/b.ani"), "frames");

    EXPECT_EQ(ShellCopyMoveFiles({Src("a.cur")}, m_src.path().string(), false, 0, nullptr, false), 0);
    EXPECT_EQ(Text(m_src / "a (2).cur"), "cursor");
}

TEST_F(FileOperationsTest, FoldersMergeAndMovesEmptyTheSource) {
    fs::create_directories(m_dst / "folder/inner");
    orvtest::WriteText(m_dst / "folder/keep.txt", "k");
    FakeUi ui;
    EXPECT_EQ(ShellCopyMoveFiles({Src("folder"), Src("a.cur")}, Dst(), true, 0, &ui, false), 0);
    EXPECT_TRUE(ui.m_asked.empty());
    EXPECT_EQ(Text(m_dst / "folder/inner/b.ani"), "frames");
    EXPECT_EQ(Text(m_dst / "folder/keep.txt"), "k");
    EXPECT_EQ(Text(m_dst / "a.cur"), "cursor");
    EXPECT_FALSE(fs::exists(m_src / "folder"));
    EXPECT_FALSE(fs::exists(m_src / "a.cur"));
}

TEST_F(FileOperationsTest, FailuresAndNothingToDo) {
    // A folder into itself fails and is named (a copy or a move), as into its own sub-folder.
    for (const bool move : {false, true}) {
        FakeUi self;
        EXPECT_EQ(ShellCopyMoveFiles({Dst()}, Dst(), move, 0, &self, false), 1) << move;
        EXPECT_EQ(self.m_errors, std::vector<std::string>{Dst()}) << move;
    }
    FakeUi ui;
    EXPECT_EQ(ShellCopyMoveFiles({}, Dst(), false, 0, &ui, false), 2);
    EXPECT_EQ(ui.m_begun, 0);

    // A folder into its own sub-folder, and a missing source.
    EXPECT_EQ(ShellCopyMoveFiles({Src("folder"), Src("missing.cur"), Src("a.cur")}, Src("folder/inner"), false, 0,
                                 &ui, false),
              1);
    EXPECT_EQ(ui.m_errors.size(), 2u);
    EXPECT_EQ(Text(m_src / "folder/inner/a.cur"), "cursor");  // the good item still went
    EXPECT_FALSE(fs::exists(m_src / "folder/inner/folder"));

    // A destination folder that cannot be made (a part of its path is a file) is named.
    FakeUi nowhere;
    const std::string under = Src("a.cur") + "/into";
    EXPECT_EQ(ShellCopyMoveFiles({Src("folder")}, under, false, 0, &nowhere, false), 1);
    EXPECT_EQ(nowhere.m_errors, std::vector<std::string>{under});
}

TEST_F(FileOperationsTest, MoveAcrossFileSystems) {
    struct stat tmp {}, shm {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(m_src.path().c_str(), &tmp) != 0 || tmp.st_dev == shm.st_dev)
        GTEST_SKIP() << "no second file system to move to";
    const fs::path other = fs::path("/dev/shm") / m_src.path().filename();
    fs::create_directory(other);
    EXPECT_EQ(ShellCopyMoveFiles({Src("folder"), Src("a.cur")}, other.string(), true, 0, nullptr, false), 0);
    EXPECT_EQ(Text(other / "folder/inner/b.ani"), "frames");
    EXPECT_EQ(Text(other / "a.cur"), "cursor");
    EXPECT_FALSE(fs::exists(m_src / "folder"));
    EXPECT_FALSE(fs::exists(m_src / "a.cur"));
    fs::remove_all(other);
}


// A folder moved to another file system that has no room for all of it stays whole where it was:
// nothing of it is left on the other side, nothing of it is taken from its place.
TEST_F(FileOperationsTest, AFolderThatDoesNotFitOnAnotherFileSystemStaysWhole) {
    const fs::path small = m_dst.path() / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "a small disk of its own needs root";
    struct Unmount {
        const fs::path& at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{small};
    fs::create_directories(m_src / "pack");
    orvtest::WriteText(m_src / "pack/a.cur", "cursor");
    orvtest::WriteText(m_src / "pack/a_cur.ii", "texts");
    orvtest::WriteAll(m_src / "pack/big.bin", std::vector<uint8_t>(512 * 1024, 7));
    FakeUi ui;
    EXPECT_NE(ShellCopyMoveFiles({Src("pack")}, small.string(), true, 0, &ui, false), 0);
    EXPECT_FALSE(ui.m_errors.empty());
    EXPECT_EQ(Text(m_src / "pack/a.cur"), "cursor");
    EXPECT_EQ(Text(m_src / "pack/a_cur.ii"), "texts");
    EXPECT_EQ(fs::file_size(m_src / "pack/big.bin"), 512u * 1024);
    EXPECT_FALSE(fs::exists(small / "pack"));
}

// Items moved onto another file system from a disk that takes no change: each is copied, then
// its original cannot be removed. A file's move fails, named, and the file is then in one place
// (its copy goes again); a folder's whole copy is in place, told with what of the original stayed.
TEST_F(FileOperationsTest, AMoveWhoseOriginalCannotBeRemovedFailsNamed) {
    const fs::path locked = m_dst.path() / "locked";
    fs::create_directories(locked);
    if (::mount("tmpfs", locked.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "a disk of its own needs root";
    struct Unmount {
        const fs::path& at;
        ~Unmount() { ::umount2(at.c_str(), MNT_DETACH); }
    } unmount{locked};
    orvtest::WriteText(locked / "a.cur", "cursor");
    fs::create_directories(locked / "pack");
    orvtest::WriteText(locked / "pack/b.cur", "inner");
    if (::mount(nullptr, locked.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "the disk cannot be made read-only here";
    FakeUi ui;
    const fs::path into = m_src.path() / "into";
    EXPECT_EQ(ShellCopyMoveFiles({(locked / "a.cur").string(), (locked / "pack").string()}, into.string(), true, 0, &ui,
                                 false),
              1);
    // The file's copy is taken back; the folder's is in place, with what of it stayed.
    EXPECT_EQ(ui.m_errors, std::vector<std::string>{(locked / "a.cur").string()});
    EXPECT_EQ(ui.m_partlyMoved, (std::vector<FakeUi::PartMove>{
                                    {(locked / "pack").string(), (into / "pack").string(), {{(locked / "pack/b.cur").string(), EROFS}}}}));
    EXPECT_EQ(Text(locked / "a.cur"), "cursor");
    EXPECT_FALSE(fs::exists(into / "a.cur"));
    EXPECT_EQ(Text(locked / "pack/b.cur"), "inner");
    EXPECT_EQ(Text(into / "pack/b.cur"), "inner");
    for (const auto& entry : fs::directory_iterator(into))  // no temporary left behind
        EXPECT_NE(entry.path().filename().string().rfind(".orv", 0), 0u) << entry.path();
}

}  // namespace

// A move while another program works in the source, acting as the copy reaches folder/inner/b.ani:
// onto another file system (copied, then removed), and into a folder of the same name (merged).
// What the program added or changed stays in the source and is named; what was moved is gone
// from there.
TEST_F(FileOperationsTest, AMoveRemovesOnlyWhatItCopiedAndNamesWhatStayed) {
    struct stat tmp {}, shm {};
    const bool across = ::stat("/dev/shm", &shm) == 0 && ::stat(m_src.path().c_str(), &tmp) == 0 && tmp.st_dev != shm.st_dev;
    struct Change {
        const char* what;
        const char* stays;  // relative to the source's "folder"
        void (*act)(const fs::path& folder);
        // On one file system a file is renamed into place as it is then, never lost: only what came
        // in after the folder was listed stays.
        bool addsAnEntry = true;
    };
    const Change changes[] = {
        {"a file added", "added.png", [](const fs::path& f) { orvtest::WriteText(f / "added.png", "theirs"); }},
        {"a file added deep down", "inner/added.png", [](const fs::path& f) { orvtest::WriteText(f / "inner/added.png", "theirs"); }},
        {"a file rewritten", "inner/c.ani", [](const fs::path& f) { orvtest::WriteText(f / "inner/c.ani", "theirs"); }, false},
        {"a file turned into a folder", "inner/c.ani",
         [](const fs::path& f) {
             fs::remove(f / "inner/c.ani");
             fs::create_directory(f / "inner/c.ani");
             orvtest::WriteText(f / "inner/c.ani/in.png", "theirs");
         },
         false},
    };
    // Acts once, as the copy comes to the file.
    struct WorkUi : FakeUi {
        std::function<void()> act;
        std::vector<std::string> left;
        bool Progress(const std::string& source, const std::string&) override {
            if (act && source.size() >= 11 && source.compare(source.size() - 11, 11, "inner/b.ani") == 0) std::exchange(act, {})();
            return true;
        }
        void LeftBehind(const std::string& path) override { left.push_back(path); }
    };
    for (const bool merge : {false, true}) {
        if (!merge && !across) continue;  // said below
        for (const Change& change : changes) {
            if (merge && !change.addsAnEntry) continue;
            SCOPED_TRACE(std::string(merge ? "merged, " : "onto another file system, ") + change.what);
            orvtest::TempDir from;
            const fs::path folder = from / "folder";
            fs::create_directories(folder / "inner");
            orvtest::WriteText(folder / "inner/b.ani", "frames");
            orvtest::WriteText(folder / "inner/c.ani", "mine");
            orvtest::TempDir into;
            const fs::path to = merge ? into.path() : fs::path("/dev/shm") / into.path().filename();
            fs::create_directories(merge ? to / "folder/inner" : to);
            WorkUi ui;
            ui.act = [&] { change.act(folder); };
            EXPECT_EQ(ShellCopyMoveFiles({folder.string()}, to.string(), true, 0, &ui, false), 0);
            EXPECT_TRUE(ui.m_errors.empty());
            EXPECT_FALSE(ui.act) << "the copy never came to the file";
            EXPECT_EQ(Text(to / "folder/inner/b.ani"), "frames");
            EXPECT_FALSE(fs::exists(folder / "inner/b.ani")) << "moved, and still in the source";
            const fs::path stays = folder / change.stays;
            EXPECT_TRUE(fs::exists(stays)) << "removed without being moved";
            EXPECT_EQ(ui.left, std::vector<std::string>{stays.string()});
            if (!merge) fs::remove_all(to);
        }
    }
    if (!across) GTEST_SKIP() << "no second file system to move to: only the merge was tried";
}
