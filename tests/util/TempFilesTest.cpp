/*
 * Exercises the choice of a private temporary folder, the creation of unique files in it and their
 * later removal. The first tests steer the folder search through environment variables. The
 * fixture tests skip that search by setting the folder directly, and also mark the process as the
 * primary instance, without which cleaning refuses to work. Folder, instance mark and list of
 * pending deletions are global to the process, so each fixture test resets them at its end.
 */
#include "util/TempFiles.h"

#include "common/TestSupport.h"
#include "util/SystemFacts.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts the old value back.
class EnvGuard {
public:
    // Only the pointer to the name is kept, so it has to outlive the guard; string literals do.
    EnvGuard(const char* name, const std::string& value) : m_name(name) {
        // The old value is copied before setenv runs, since the pointer from getenv may not
        // survive the change. An unset variable stays distinct from an empty one, so the
        // destructor can unset it again.
        if (const char* old = std::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Uses lstat, so a link is judged itself and not its target. The mask drops the file type and
// keeps the permission, set-id and sticky bits. A failed call is reported with EXPECT because
// ASSERT cannot be used in a function that returns a value.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// The program's temporary folder pointed at a test folder for one test.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        orv::SetTempFolder(m_dir.path().string());
        SetPrimaryInstance(true);
    }
    // Running the pending deletions last keeps paths listed by one test from being carried into
    // the next.
    void TearDown() override {
        SetPrimaryInstance(false);
        orv::SetTempFolder("");
        DeletePendingTempFiles();
    }
    // The functions under test return folders with a closing slash, so the expected texts need one
    // too.
    std::string Folder() const { return m_dir.path().string() + "/"; }
    orvtest::TempDir m_dir;
};

TEST(TempFiles, FolderIsPrivateAndLeftEmpty) {
    orvtest::TempDir runtime;
    // Declared after the folder it points to, so it is destroyed first and the variable is
    // restored before the folder goes.
    EnvGuard env("XDG_RUNTIME_DIR", runtime.path().string());
    fs::create_directory(runtime / "Vantrel");
    fs::permissions(runtime / "Vantrel", fs::perms::all);  // too open: gets tightened

    std::string folder;
    ASSERT_TRUE(GetTempFolder(folder));
    EXPECT_EQ(folder, (runtime / "Vantrel").string() + "/");
    EXPECT_EQ(ModeOf(runtime / "Vantrel"), 0700u);
    EXPECT_TRUE(fs::is_empty(runtime / "Vantrel"));  // the write test left nothing
}

TEST(TempFiles, PlantedLinkIsNoCandidate) {
    orvtest::TempDir runtime;
    orvtest::TempDir elsewhere;
    orvtest::TempDir cache;
    EnvGuard runtimeEnv("XDG_RUNTIME_DIR", runtime.path().string());
    EnvGuard cacheEnv("XDG_CACHE_HOME", (cache / "sub").string());
    // The link sits exactly where the first candidate would be. It has to be passed over for the
    // cache folder, with nothing written through it.
    fs::create_directory_symlink(elsewhere.path(), runtime / "Vantrel");

    std::string folder;
    ASSERT_TRUE(GetTempFolder(folder));
    EXPECT_EQ(folder, (cache / "sub/Vantrel").string() + "/");  // missing parents are made
    EXPECT_EQ(ModeOf(cache / "sub/Vantrel"), 0700u);
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

TEST(TempFiles, RelativeXdgFoldersAreIgnored) {
    orvtest::TempDir home;
    // With both of these refused, the search falls back to ".cache" below HOME.
    EnvGuard runtimeEnv("XDG_RUNTIME_DIR", "relative/run");
    EnvGuard cacheEnv("XDG_CACHE_HOME", "relative/cache");
    EnvGuard homeEnv("HOME", home.path().string());
    std::string folder;
    ASSERT_TRUE(GetTempFolder(folder));
    EXPECT_EQ(folder, (home / ".cache/Vantrel").string() + "/");
}

TEST_F(TempFolderTest, UniqueNamesAreCreatedExclusively) {
    // The extension is turned to lower case, and the number has four digits and starts at 1. The
    // file itself is created along with the name, which is what reserves it.
    const std::string first = MakeUniqueFileName("PNG");
    EXPECT_EQ(first, Folder() + "vtov0001.png");
    ASSERT_TRUE(fs::is_regular_file(first));
    EXPECT_EQ(ModeOf(first), 0600u);
    EXPECT_EQ(MakeUniqueFileName("PNG"), Folder() + "vtov0002.png");  // the first is taken now
    // A file from elsewhere occupies number 3, so the search has to step over it to 4.
    orvtest::WriteText(m_dir / "vtov0003.png", "");
    EXPECT_EQ(MakeUniqueFileName("png"), Folder() + "vtov0004.png");
    // A different prefix has its own numbering and starts at 1 again.
    EXPECT_EQ(MakeUniqueFileName("tmp", m_dir.path().string(), "pre"), Folder() + "pre0001.tmp");
    EXPECT_TRUE(fs::is_directory(m_dir / "vtov"));  // the working sub-folder
    EXPECT_EQ(GetTempSubFolder(), Folder() + "vtov/");
}

TEST_F(TempFolderTest, PlantedLinkIsNotFollowed) {
    orvtest::TempDir victim;
    // A check that follows links would call this name free, and a plain create would then make the
    // file at the link's target. Exclusive creation fails on the link, and the search goes on.
    fs::create_symlink(victim / "target", m_dir / "vtov0001.tmp");  // dangling, to a foreign place
    fs::create_directory(m_dir / "vtov0002.tmp");
    EXPECT_EQ(MakeUniqueFileName("tmp"), Folder() + "vtov0003.tmp");
    EXPECT_FALSE(fs::exists(victim / "target"));
}

// Eight threads ask for 25 names each. A separate look for a free name followed by a create would
// let two of them pick the same number.
TEST_F(TempFolderTest, ConcurrentCallersGetDistinctFiles) {
    std::vector<std::string> names(8 * 25);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&names, t] {
            // Each thread fills its own slots, thread 7 for instance 175 to 199, so the shared
            // vector needs no lock.
            for (int i = 0; i < 25; ++i)
                names[static_cast<size_t>(t * 25 + i)] = MakeUniqueFileName("tmp");
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    const std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), names.size());
    // A single failed call would still leave the names distinct, so the empty text is looked for
    // separately.
    EXPECT_EQ(distinct.count(""), 0u);
}

TEST_F(TempFolderTest, NoFreeNameOrNoFolderGivesEmpty) {
    // Occupies every four-digit number from 0001 to 9999, so the search runs out.
    for (int n = 1; n <= 9999; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "vtov%04d.x", n);
        orvtest::WriteText(m_dir / name, "");
    }
    EXPECT_EQ(MakeUniqueFileName("x"), "");
    EXPECT_EQ(MakeUniqueFileName("x", (m_dir / "missing").string()), "");
    std::string path = "unchanged";
    // On failure this function leaves the output as it was, while MakeUniqueFileName returns an
    // empty text.
    EXPECT_FALSE(CreateTestFile((m_dir / "missing").string() + "/", "vtov", path));
    EXPECT_EQ(path, "unchanged");
}

TEST_F(TempFolderTest, CleaningTakesOnlyOurFilesAndOnlyWhenPrimary) {
    GetTempFolderPath();  // makes the working sub-folder
    // In the main folder the name decides: "vtov0001.tmp" goes and "report.txt" stays. In the
    // working sub-folder any file goes, whatever its name, but folders inside it stay.
    orvtest::WriteText(m_dir / "vtov0001.tmp", "");
    orvtest::WriteText(m_dir / "report.txt", "");
    orvtest::WriteText(m_dir / "vtov/anything.dat", "");
    fs::create_directory(m_dir / "vtov/inner");

    SetPrimaryInstance(false);
    EXPECT_FALSE(CleanTempFolder(Folder()));
    EXPECT_TRUE(fs::exists(m_dir / "vtov0001.tmp"));

    SetPrimaryInstance(true);
    orvtest::TempDir other;
    orvtest::WriteText(other / "vtov0001.tmp", "");
    EXPECT_FALSE(CleanTempFolder(other.path().string()));  // not our folder
    EXPECT_TRUE(fs::exists(other / "vtov0001.tmp"));

    EXPECT_TRUE(CleanTempFolder(Folder()));
    EXPECT_FALSE(fs::exists(m_dir / "vtov0001.tmp"));
    EXPECT_FALSE(fs::exists(m_dir / "vtov/anything.dat"));
    EXPECT_TRUE(fs::exists(m_dir / "report.txt"));
    EXPECT_TRUE(fs::is_directory(m_dir / "vtov/inner"));
}

TEST_F(TempFolderTest, DeferredDeletion) {
    orvtest::TempDir other;
    const std::string busy = (other / "installer.bin").string();
    orvtest::WriteText(busy, "");
    fs::create_directory(other / "folder");
    AddTempFileToDelete((other / "folder").string());  // never a folder: stays listed
    AddTempFileToDelete(busy);
    AddTempFileToDelete((other / "gone").string());
    DeletePendingTempFiles();
    EXPECT_FALSE(fs::exists(busy));
    // The deleted file and the one that was already gone both leave the list; only the entry that
    // still exists is kept for a later try.
    EXPECT_EQ(GetPendingTempFiles(), std::vector<std::string>{(other / "folder").string()});
    // With the folder gone from disk, its entry can be dropped in the next pass, which the exit
    // clean-up makes along with cleaning the temporary folder.
    fs::remove(other / "folder");

    orvtest::WriteText(m_dir / "vtov0007.tmp", "");
    CleanUpTempFilesAtExit();
    EXPECT_FALSE(fs::exists(m_dir / "vtov0007.tmp"));
    EXPECT_TRUE(GetPendingTempFiles().empty());
}

TEST(SystemFacts, BehavesAsTheNewestSystem) {
    EXPECT_TRUE(DetectWindowsVersion());
    EXPECT_TRUE(g_bVistaOrLater);
    EXPECT_TRUE(g_bWinXpOrLater);
    // Passes only if all three flags are off, so one test covers the older systems.
    EXPECT_FALSE(g_bWinNt4OrOlder || g_bWin2000 || g_bWinMe);
    EXPECT_TRUE(IsComCtl32v581());
    EXPECT_TRUE(IsComCtl32v472());
    EXPECT_FALSE(IsComCtl32Before470());
    EXPECT_FALSE(IsWin98OrMe());
}

}  // namespace
