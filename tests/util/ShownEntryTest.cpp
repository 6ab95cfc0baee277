// Removing what was looked at: each change another program can make between the look and the
// removal leaves exactly what it touched, named; the rest goes.
#include "util/ShownEntry.h"

#include "common/TestSupport.h"
#include "platform/FilesAsNobody.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A folder "F" holding sub/a.png, sub/deep/c.png, b.png and a link to a folder outside.
fs::path MakeFolder(const fs::path& dir) {
    const fs::path f = dir / "F";
    fs::create_directories(f / "sub" / "deep");
    orvtest::WriteText(f / "sub" / "a.png", "a");
    orvtest::WriteText(f / "sub" / "deep" / "c.png", "c");
    orvtest::WriteText(f / "b.png", "b");
    fs::create_directories(dir / "outside");
    orvtest::WriteText(dir / "outside" / "keep", "k");
    fs::create_directory_symlink(dir / "outside", f / "link");
    return f;
}

TEST(ShownEntry, AFolderLosesOnlyWhatWasListedAsItWas) {
    struct Case {
        const char* change;
        void (*act)(const fs::path& f);
        const char* stays;  // relative to F: what another program made or changed
    };
    const Case cases[] = {
        {"a file rewritten deep down", [](const fs::path& f) { orvtest::WriteText(f / "sub" / "deep" / "c.png", "theirs"); },
         "sub/deep/c.png"},
        {"a file added deep down", [](const fs::path& f) { orvtest::WriteText(f / "sub" / "deep" / "later.png", "theirs"); },
         "sub/deep/later.png"},
        {"a file turned into a folder",
         [](const fs::path& f) {
             fs::remove(f / "b.png");
             fs::create_directories(f / "b.png" / "project");
             orvtest::WriteText(f / "b.png" / "project" / "theirs.png", "theirs");
         },
         "b.png"},
        {"a file moved over another",
         [](const fs::path& f) {
             orvtest::WriteText(f / "new.png", "theirs");
             fs::rename(f / "new.png", f / "sub" / "a.png");
         },
         "sub/a.png"},
        {"a folder put where a folder was",
         [](const fs::path& f) {
             fs::create_directory(f / "new");  // made while the old one is there: another inode
             fs::remove_all(f / "sub" / "deep");
             fs::rename(f / "new", f / "sub" / "deep");
         },
         "sub/deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        orvtest::TempDir dir;
        const fs::path f = MakeFolder(dir.path());
        const ShownEntry shown = LookAtEntry(f.string());
        ASSERT_TRUE(IsStillAsShown(f.string(), shown));
        c.act(f);
        EXPECT_FALSE(IsStillAsShown(f.string(), shown));
        const RemovalResult result = RemoveAsShown(f.string(), shown);
        EXPECT_FALSE(result.removed);
        EXPECT_TRUE(result.failed.empty());
        EXPECT_EQ(result.left, std::vector<std::string>{(f / c.stays).string()});
        EXPECT_TRUE(fs::exists(f / c.stays));
        // Everything else as it was shown went, a link itself and never what it points to.
        std::vector<std::string> there;
        for (const auto& entry : fs::recursive_directory_iterator(f)) there.push_back(fs::relative(entry.path(), f).string());
        for (const std::string& name : there)
            EXPECT_TRUE(name.rfind(c.stays, 0) == 0 || std::string(c.stays).rfind(name + "/", 0) == 0) << name << " stayed";
        EXPECT_EQ(Read(dir / "outside" / "keep"), "k");
    }
}

TEST(ShownEntry, TheEntryItselfGoesOnlyWhileItIsTheSame) {
    orvtest::TempDir dir;
    const fs::path file = dir / "x.png";
    // Unchanged: removed, the folder with it.
    orvtest::WriteText(file, "mine");
    const fs::path f = MakeFolder(dir.path());
    EXPECT_TRUE(RemoveAsShown(file.string(), LookAtEntry(file.string())).removed);
    EXPECT_TRUE(RemoveAsShown(f.string(), LookAtEntry(f.string())).removed);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(fs::exists(f));
    // Rewritten in place (same inode, same size): left and named.
    orvtest::WriteText(file, "mine");
    ShownEntry shown = LookAtEntry(file.string());
    orvtest::WriteText(file, "them");
    RemovalResult result = RemoveAsShown(file.string(), shown);
    EXPECT_FALSE(result.removed);
    EXPECT_EQ(result.left, std::vector<std::string>{file.string()});
    EXPECT_EQ(Read(file), "them");
    // Replaced by a folder: left whole.
    shown = LookAtEntry(file.string());
    fs::remove(file);
    fs::create_directories(file / "project");
    orvtest::WriteText(file / "project" / "drawing.png", "d");
    result = RemoveAsShown(file.string(), shown);
    EXPECT_EQ(result.left, std::vector<std::string>{file.string()});
    EXPECT_TRUE(fs::exists(file / "project" / "drawing.png"));
    // Gone meanwhile: nothing to do, and said so.
    shown = LookAtEntry(file.string());
    fs::remove_all(file);
    result = RemoveAsShown(file.string(), shown);
    EXPECT_TRUE(result.removed && result.wasGone);
    // Something where nothing was shown: left.
    orvtest::WriteText(file, "new");
    EXPECT_EQ(RemoveAsShown(file.string(), ShownEntry{}).left, std::vector<std::string>{file.string()});
    EXPECT_TRUE(fs::exists(file));
}

TEST(ShownEntry, AReadOnlyFolderAsShownGoesAndWhatRefusesIsNamedWithItsCause) {
    orvtest::TempDir dir;
    const fs::path f = MakeFolder(dir.path());
    ::chmod((f / "sub").c_str(), 0500);
    EXPECT_TRUE(RemoveAsShown(f.string(), LookAtEntry(f.string())).removed);
    EXPECT_FALSE(fs::exists(f));
    // A file in /proc cannot be removed, by root either: named with its cause.
    const std::string stuck = "/proc/self/comm";
    const RemovalResult result = RemoveAsShown(stuck, LookAtEntry(stuck));
    EXPECT_FALSE(result.removed);
    ASSERT_EQ(result.failed.size(), 1u);
    EXPECT_EQ(result.failed[0].first, stuck);
    EXPECT_NE(result.failed[0].second, 0);
}

// A sub-folder the user cannot read (000, or 0300: entered and written but not listed) was shown
// without its content: a delete as that user removes the rest, and leaves the folder as it is, its
// mode too, named as refused with the cause, never as changed meanwhile. Root reads every folder:
// the look and the removal are made as an ordinary user.
TEST(ShownEntry, AFolderThatCouldNotBeReadStaysWithItsModeAndIsNamed) {
    const passwd* nobody = FilesAsNobody::Nobody();
    if (::geteuid() != 0 || nobody == nullptr) GTEST_SKIP() << "needs root to act as the user nobody";
    for (const mode_t mode : {mode_t{0000}, mode_t{0300}}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        orvtest::TempDir dir;
        const fs::path f = dir / "F";
        fs::create_directories(f / "locked");
        orvtest::WriteText(f / "top.png", "t");
        orvtest::WriteText(f / "locked" / "secret.txt", "s");
        for (const fs::path& entry : {dir.path(), f, f / "top.png", f / "locked", f / "locked" / "secret.txt"})
            ASSERT_EQ(::chown(entry.c_str(), nobody->pw_uid, nobody->pw_gid), 0) << entry;
        ::chmod((f / "locked").c_str(), mode);
        RemovalResult result;
        {
            const FilesAsNobody asNobody;
            result = RemoveAsShown(f.string(), LookAtEntry(f.string()));
        }
        EXPECT_FALSE(fs::exists(f / "top.png"));
        EXPECT_EQ(Read(f / "locked" / "secret.txt"), "s");
        struct stat st {};
        ASSERT_EQ(::stat((f / "locked").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << "the folder's mode was changed";
        EXPECT_TRUE(result.left.empty()) << "named as changed: " << result.left.front();
        ASSERT_EQ(result.failed.size(), 1u);
        EXPECT_EQ(result.failed[0], std::make_pair((f / "locked").string(), EACCES));
        EXPECT_FALSE(result.removed);
    }
}

}  // namespace
