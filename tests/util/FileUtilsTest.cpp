/*
 * Runs the file and folder helpers against real entries in temporary folders: existence, sizes,
 * free names, deletion, write access, time stamps and moves. A typical test builds a small tree,
 * passes string paths to a helper, and then looks at the disk as well as the return value, so a
 * right answer with a wrong side effect still fails. Links, read-only entries and names taken by
 * the wrong type of entry are set up on purpose, because that is where the helpers differ from
 * plain system calls. The current folder belongs to the whole process, so tests that involve it
 * check or restore it.
 */
#include "util/FileUtils.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string S(const fs::path& p) {
    return p.string();
}

void Touch(const fs::path& p) {
    orvtest::WriteText(p, "x");
}

TEST(FileUtils, ExistenceOfFilesAndFolders) {
    orvtest::TempDir dir;
    Touch(dir / "f.cur");
    fs::create_directory(dir / "sub");
    // The target is never created, so any check that follows the link finds nothing.
    fs::create_symlink(dir / "missing", dir / "dangling");
    struct Case {
        std::string path;
        bool file, folder;
    };
    const Case cases[] = {
        {S(dir / "f.cur"), true, false},
        {S(dir / "sub"), false, true},
        {S(dir / "sub") + "/", false, true},
        {S(dir / "dangling"), true, false},  // an entry that is no folder
        {S(dir / "nothing"), false, false},
        {"/", false, true},
        {"", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Both functions must give the same answer for every row. The file and folder answers are
        // never both true, and both are false only when there is no entry.
        EXPECT_EQ(FileExists(c.path), c.file);
        EXPECT_EQ(IsExistingFile(c.path), c.file);
        EXPECT_EQ(DirectoryExists(c.path), c.folder);
    }
}

TEST(FileUtils, SizesAreSixtyFourBit) {
    orvtest::TempDir dir;
    const fs::path big = dir / "big.bin";
    Touch(big);
    // This is 5368709127 bytes. Cut to 32 bits it would read 1073741831, so a narrow type anywhere
    // on the way shows up as a wrong size.
    const int64_t size = (int64_t{5} << 30) + 7;  // sparse: takes no disk space
    fs::resize_file(big, static_cast<uintmax_t>(size));
    EXPECT_EQ(GetFileSizeOfPath(S(big)), size);
    EXPECT_EQ(GetPathSize(S(big)), size);
    // A folder and a missing path both give 0, so a caller cannot tell them from an empty file by
    // the size.
    EXPECT_EQ(GetFileSizeOfPath(S(dir.path())), 0);
    EXPECT_EQ(GetFileSizeOfPath(S(dir / "none")), 0);
}

TEST(FileUtils, SubFolderTests) {
    orvtest::TempDir dir;
    Touch(dir / "file");
    // The plain file in the folder must not count as a subfolder.
    EXPECT_FALSE(HasSubfolders(S(dir.path())));
    fs::create_directory(dir / ".hidden");
    EXPECT_TRUE(HasSubfolders(S(dir.path())));
    // A folder whose name starts with a dot counts for HasSubfolders only, so the two answers
    // differ until "visible" exists.
    EXPECT_FALSE(HasNonDotSubFolder(S(dir.path())));
    fs::create_directory(dir / "visible");
    EXPECT_TRUE(HasNonDotSubFolder(S(dir.path())));
}

TEST(FileUtils, CreateFolderPath) {
    orvtest::TempDir dir;
    // Neither "a" nor "a/b" exists yet, so one call has to create the parent too. The final slash
    // is optional here, unlike for CreateFolderPathMb below.
    EXPECT_TRUE(CreateFolderPath(S(dir / "a/b") + "/"));
    EXPECT_TRUE(fs::is_directory(dir / "a/b"));
    EXPECT_TRUE(CreateFolderPath(S(dir / "a/b")));  // existing: fine

    Touch(dir / "file");
    // A plain file stands where a parent folder is needed, so nothing can be created below it.
    EXPECT_FALSE(CreateFolderPath(S(dir / "file/c")));
    EXPECT_FALSE(fs::exists(dir / "file/c"));
    EXPECT_FALSE(CreateFolderPath(""));

    EXPECT_FALSE(CreateFolderPathMb(S(dir / "m/n")));  // needs the final '/'
    // The refused call must not leave a half-made path behind, not even the first folder.
    EXPECT_FALSE(fs::exists(dir / "m"));
    EXPECT_TRUE(CreateFolderPathMb(S(dir / "m/n") + "/"));
    EXPECT_TRUE(fs::is_directory(dir / "m/n"));
}

TEST(FileUtils, NumberedNames) {
    orvtest::TempDir dir;
    const std::string folder = S(dir.path());
    // The plain name is tried first and numbering starts at 2: arrow.cur, then "arrow (2).cur",
    // then "arrow (3).cur".
    EXPECT_EQ(MakeNumberedFileName(folder, "arrow", "cur"), folder + "/arrow.cur");
    Touch(dir / "arrow.cur");
    // A folder given with its final slash must not lead to a double slash in the result.
    EXPECT_EQ(MakeNumberedFileName(folder + "/", "arrow", "cur"), folder + "/arrow (2).cur");
    Touch(dir / "arrow (2).cur");
    EXPECT_EQ(MakeNumberedFileName(folder, "arrow", "cur"), folder + "/arrow (3).cur");
    // An empty name is replaced by "Untitled", and an empty extension leaves out the dot as well.
    EXPECT_EQ(MakeNumberedFileName(folder, "", "cur"), folder + "/Untitled.cur");
    EXPECT_EQ(MakeNumberedFileName(folder, "arrow", ""), folder + "/arrow");
    Touch(dir / "arrow");
    EXPECT_EQ(MakeNumberedFileName(folder, "arrow", ""), folder + "/arrow (2)");
    // A folder or a dangling link takes the name as well: no file could be created there.
    fs::create_directory(dir / "pics.png");
    // A check that follows links would call this name free, because the target does not exist.
    fs::create_symlink(dir / "nowhere", dir / "pics (2).png");
    EXPECT_EQ(MakeNumberedFileName(folder, "pics", "png"), folder + "/pics (3).png");

    EXPECT_EQ(MakeNewFolderName(folder), folder + "/New Folder");
    fs::create_directory(dir / "New Folder");
    Touch(dir / "New Folder (2)");  // a file of that name blocks the folder as well
    EXPECT_EQ(MakeNewFolderName(folder), folder + "/New Folder (3)");
}

TEST(FileUtils, UniqueCopyNames) {
    orvtest::TempDir dir;
    const std::string a = S(dir.path()) + "/";
    struct Case {
        std::string path;
        const char* newExt;
        std::string expected;
    };
    // None of these files exist, so each expected path is simply the name after clean-up: the old
    // number is removed, and the extension is replaced or put in lower case.
    const Case free[] = {
        {a + "arrow (3).cur", "", a + "arrow.cur"},
        {a + "arrow (3).cur", "ani", a + "arrow.ani"},
        {a + "arrow(3).cur", "", a + "arrow(3).cur"},     // no space: not our numbering
        {a + "arrow (x).cur", "", a + "arrow (x).cur"},   // not a number
        {a + "arrow ().cur", "", a + "arrow ().cur"},
        {a + " (2).cur", "", a + " (2).cur"},             // nothing would be left
        {a + "Photo.PNG", "", a + "Photo.png"},
    };
    for (const Case& c : free) {
        SCOPED_TRACE(c.path);
        // The function rewrites its argument, so it works on a copy and the row stays intact for
        // the comparison.
        std::string path = c.path;
        MakeUniqueCopyName(path, c.newExt);
        EXPECT_EQ(path, c.expected);
    }
    Touch(dir / "arrow.cur");
    std::string path = a + "arrow (3).cur";
    MakeUniqueCopyName(path, "");
    // The old number is dropped before the search. arrow.cur is now taken, so counting starts
    // again at 2 instead of going on from 3 to 4.
    EXPECT_EQ(path, a + "arrow (2).cur");
}

TEST(FileUtils, DeleteFolderTreeRemovesReadOnlyEntriesAndKeepsTheCurrentFolder) {
    orvtest::TempDir dir;
    orvtest::TempDir outside;
    Touch(outside / "keep.txt");
    const fs::path root = dir / "tree";
    fs::create_directories(root / "a/b/c");
    Touch(root / "top.cur");
    Touch(root / "a/ro.cur");
    Touch(root / "a/b/c/deep.cur");
    Touch(root / "a/b/.hidden");
    fs::permissions(root / "a/ro.cur", fs::perms::owner_read);
    // This comes after deep.cur is written, since a read-only folder takes no new files. For an
    // ordinary user it also blocks removing deep.cur, so the delete has to restore write
    // permission on the folder first.
    fs::permissions(root / "a/b/c", fs::perms::owner_read | fs::perms::owner_exec);  // read-only folder
    fs::create_directory_symlink(outside.path(), root / "a/link");  // removed, never followed

    const fs::path cwdBefore = fs::current_path();
    EXPECT_TRUE(DeleteFolderTree(S(root)));
    EXPECT_FALSE(fs::exists(root));
    // The current folder is process-wide, so a delete that changed into the tree and stayed there
    // would disturb all later relative paths.
    EXPECT_EQ(fs::current_path(), cwdBefore);
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));

    EXPECT_FALSE(DeleteFolderTree(S(dir / "missing")));
    EXPECT_FALSE(DeleteFolderTree(""));
}

TEST(FileUtils, DeleteFolderTreeOfALinkRemovesNothing) {
    orvtest::TempDir dir;
    orvtest::TempDir outside;
    Touch(outside / "keep.txt");
    fs::create_directory_symlink(outside.path(), dir / "link");
    // A link given as the root is refused outright, while a link found inside a tree is itself
    // removed.
    EXPECT_FALSE(DeleteFolderTree(S(dir / "link")));
    EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

TEST(FileUtils, DeleteFolderTreeWithRelativePath) {
    orvtest::TempDir dir;
    fs::create_directories(dir / "rel/sub");
    Touch(dir / "rel/sub/f");
    const fs::path cwdBefore = fs::current_path();
    // The relative path is resolved against the current folder, so this has to be set before the
    // call and restored before the temporary folder goes away.
    fs::current_path(dir.path());
    EXPECT_TRUE(DeleteFolderTree("rel"));
    EXPECT_EQ(fs::current_path(), dir.path());
    fs::current_path(cwdBefore);
    EXPECT_FALSE(fs::exists(dir / "rel"));
}

TEST(FileUtils, DeleteMatchingFiles) {
    orvtest::TempDir dir;
    for (const char* name : {"vtov0001.tmp", "vtovx", "report.txt", ".vtovdot", "a[1].tmp"})
        Touch(dir / name);
    fs::create_directory(dir / "vtovsub");
    EXPECT_TRUE(DeleteMatchingFiles(S(dir / "vtov*.*")));
    EXPECT_FALSE(fs::exists(dir / "vtov0001.tmp"));
    EXPECT_FALSE(fs::exists(dir / "vtovx"));  // "*.*" takes names without a dot too
    EXPECT_TRUE(fs::exists(dir / "report.txt"));
    EXPECT_TRUE(fs::exists(dir / ".vtovdot"));
    // The name fits the pattern, but only files are deleted.
    EXPECT_TRUE(fs::is_directory(dir / "vtovsub"));

    // Read as a character set, "[1]" would match "a1.tmp" and miss this file. The three question
    // marks stand for "tmp".
    EXPECT_TRUE(DeleteMatchingFiles(S(dir / "a[1].???")));  // brackets are plain characters here
    EXPECT_FALSE(fs::exists(dir / "a[1].tmp"));
    // A missing folder has nothing to delete, and that counts as success.
    EXPECT_TRUE(DeleteMatchingFiles(S(dir / "nothing/*.*")));

    EXPECT_TRUE(DeleteMatchingFiles(S(dir / "*.*")));
    EXPECT_FALSE(fs::exists(dir / "report.txt"));
    EXPECT_TRUE(fs::exists(dir / ".vtovdot"));
}

TEST(FileUtils, DeleteFolderContentsKeepsTheFolder) {
    orvtest::TempDir dir;
    const fs::path trash = dir / "Deleted Items";
    fs::create_directories(trash / "x/y");
    Touch(trash / "a.cur");
    Touch(trash / "x/y/b.cur");
    // The read-only folder lies two levels down, so the permission handling has to work below the
    // top level too.
    fs::permissions(trash / "x/y", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(DeleteFolderContents(S(trash)));
    EXPECT_TRUE(fs::is_directory(trash));
    EXPECT_TRUE(fs::is_empty(trash));
}

TEST(FileUtils, DeleteFileForceLeavesFoldersAndLinkTargets) {
    orvtest::TempDir dir;
    Touch(dir / "target");
    fs::create_symlink(dir / "target", dir / "link");
    DeleteFileForce(S(dir / "link"));
    // symlink_status looks at the link itself. A plain exists would also be false if the target
    // had been deleted and the link left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
    EXPECT_TRUE(fs::exists(dir / "target"));
    fs::create_directory(dir / "folder");
    DeleteFileForce(S(dir / "folder"));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

// True is the answer for a missing file, a folder and a file locked by another holder. False is
// the answer for a free file, even a read-only one.
TEST(FileUtils, WriteAccess) {
    orvtest::TempDir dir;
    const std::string file = S(dir / "f.cur");
    EXPECT_TRUE(CheckFileWriteAccess(file));  // missing: busy
    Touch(file);
    EXPECT_FALSE(CheckFileWriteAccess(file));

    {
        // flock ties the lock to this open file, so a second open in the same process conflicts
        // with it too. Closing the descriptor releases the lock, which the check after the block
        // relies on.
        const int holder = ::open(file.c_str(), O_RDWR);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        EXPECT_TRUE(CheckFileWriteAccess(file));  // another holder has it locked
        ::close(holder);
    }
    EXPECT_FALSE(CheckFileWriteAccess(file));

    fs::permissions(file, fs::perms::owner_read);
    EXPECT_FALSE(CheckFileWriteAccess(file));  // read-only
    EXPECT_TRUE(CheckFileWriteAccess(S(dir.path())));
}

TEST(FileUtils, DosDateTime) {
    orvtest::TempDir dir;
    const std::string file = S(dir / "f");
    Touch(file);
    std::tm tm{};
    tm.tm_year = 2009 - 1900;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 13;
    tm.tm_min = 45;
    tm.tm_sec = 31;
    // With -1, mktime works out daylight saving itself, so the stamp is 13:45:31 local time
    // whatever the zone.
    tm.tm_isdst = -1;
    const timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    // The non-zero start values show whether the function wrote its outputs; for a missing file
    // both must stay as they were.
    uint32_t date = 1, time = 2;
    GetFileDosDateTime(file, date, time);
    // Years count from 1980, so 2009 is stored as 29, above four bits of month and five of day.
    EXPECT_EQ(date, static_cast<uint32_t>((29 << 9) | (3 << 5) | 5));
    // Seconds are stored in steps of two: 31 becomes 15, which reads back as 30.
    EXPECT_EQ(time, static_cast<uint32_t>((13 << 11) | (45 << 5) | 15));

    date = 1;
    time = 2;
    GetFileDosDateTime(S(dir / "missing"), date, time);
    EXPECT_EQ(date, 1u);
    EXPECT_EQ(time, 2u);

    const std::string other = S(dir / "g");
    Touch(other);
    // A whole minute apart, the two files differ even in the coarse MS-DOS stamp. The older file
    // as first argument gives -1.
    const timespec later[2] = {{mktime(&tm) + 60, 0}, {mktime(&tm) + 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), later, 0), 0);
    EXPECT_EQ(CompareFileTimes(file, other), -1);
    EXPECT_EQ(CompareFileTimes(other, file), 1);
    EXPECT_EQ(CompareFileTimes(file, file), 0);
}

TEST(FileUtils, MoveNeverReplaces) {
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "a", "A");
    orvtest::WriteText(dir / "b", "B");
    // A plain POSIX rename would silently replace "b", so the refusal has to leave both files as
    // they were.
    EXPECT_FALSE(MoveFileNoReplace(S(dir / "a"), S(dir / "b")));
    EXPECT_EQ(orvtest::ReadAll(dir / "b"), std::vector<uint8_t>{'B'});
    EXPECT_TRUE(fs::exists(dir / "a"));
    EXPECT_TRUE(MoveFileNoReplace(S(dir / "a"), S(dir / "c")));
    EXPECT_FALSE(fs::exists(dir / "a"));
    EXPECT_EQ(orvtest::ReadAll(dir / "c"), std::vector<uint8_t>{'A'});
}

}  // namespace
