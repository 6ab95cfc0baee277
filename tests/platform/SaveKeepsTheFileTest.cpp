// A save keeps what the file is: through a symbolic link the file it points to is written and the
// link stays; other names of the file (hard links), its owner, group and mode stay, the file
// written in place where a rename would change them; what stands at the name when the file is
// put in place (a folder, a file made read-only) is refused in words; working files never outlive
// the save, and those of a killed run are cleared at the next start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FilesAsNobody.h"
#include "common/TestSupport.h"
#include "platform/core/AtomicSave.h"

namespace fs = std::filesystem;

namespace {

constexpr uid_t kOtherUser = 65534, kSaver = 2;
constexpr gid_t kOtherGroup = 65534, kSharedGroup = 100;

std::string Text(const fs::path& file) {
    const std::vector<uint8_t> bytes = orvtest::ReadAll(file);
    return std::string(bytes.begin(), bytes.end());
}

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// The hidden entries of a folder: working files left behind.
std::vector<std::string> HiddenIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with('.')) names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}

struct Stat {
    explicit Stat(const fs::path& p) { ok = ::lstat(p.c_str(), &st) == 0; }
    bool ok = false;
    struct stat st {};
};

}  // namespace

// Each way a name can stand for a file that a rename would change, saved through WriteFileAtomically
// and through an AtomicSaveFile of its own (as the picture writers use it): afterwards the name is
// what it was (a link stays a link, the other name of a hard link sees the new content), the file
// keeps its inode where it had other names, and its owner, group and mode; no working file stays.
TEST(SaveKeepsTheFile, LinksOwnerGroupAndModeStay) {
    if (::geteuid() != 0) GTEST_SKIP() << "the rows need files of other users: run as root";
    orvtest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    struct Row {
        const char* what;
        // Makes the file (and what else stands for it) in `folder`; returns the name saved to.
        std::function<fs::path(const fs::path& folder)> make;
        mode_t folderMode;
        gid_t folderGroup;
        uid_t saver;       // the file-system user of the save (0: root)
        gid_t saverGroup;
        fs::path file;     // the file the content must reach, relative to the folder
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool sameInode;
    };
    const auto plain = [](const fs::path& file, uid_t uid, gid_t gid, mode_t mode) {
        orvtest::WriteText(file, "old");
        EXPECT_EQ(::chown(file.c_str(), uid, gid), 0);
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
    };
    const Row rows[] = {
        {"a symbolic link into another folder",
         [&](const fs::path& folder) {
             fs::create_directory(folder / "other");
             plain(folder / "other/real.png", 0, 0, 0600);
             fs::create_symlink("other/real.png", folder / "link.png");
             return folder / "link.png";
         },
         0755, 0, 0, 0, "other/real.png", 0, 0, 0600, false},
        {"a link to a link",
         [&](const fs::path& folder) {
             plain(folder / "real.bmp", 0, 0, 0640);
             fs::create_symlink(folder / "real.bmp", folder / "first.bmp");
             fs::create_symlink("first.bmp", folder / "second.bmp");
             return folder / "second.bmp";
         },
         0755, 0, 0, 0, "real.bmp", 0, 0, 0640, false},
        {"a file with another name (hard link)",
         [&](const fs::path& folder) {
             plain(folder / "hl.cur", 0, 0, 0644);
             fs::create_hard_link(folder / "hl.cur", folder / "hl-other.cur");
             return folder / "hl.cur";
         },
         0755, 0, 0, 0, "hl-other.cur", 0, 0, 0644, true},
        {"root saving another user's file",
         [&](const fs::path& folder) {
             plain(folder / "theirs.png", kOtherUser, kOtherGroup, 0640);
             return folder / "theirs.png";
         },
         0755, 0, 0, 0, "theirs.png", kOtherUser, kOtherGroup, 0640, false},
        {"another user's file in a shared sticky folder",
         [&](const fs::path& folder) {
             plain(folder / "shared.cur", kOtherUser, kOtherGroup, 0666);
             return folder / "shared.cur";
         },
         01777, 0, kSaver, kSaver, "shared.cur", kOtherUser, kOtherGroup, 0666, true},
        {"another user's group-writable file in a group folder",
         [&](const fs::path& folder) {
             plain(folder / "group.png", kOtherUser, kSharedGroup, 0664);
             return folder / "group.png";
         },
         02775, kSharedGroup, kSaver, kSharedGroup, "group.png", kOtherUser, kSharedGroup, 0664, true},
    };
    int n = 0;
    for (const Row& r : rows) {
        for (const bool ownWriter : {false, true}) {
            SCOPED_TRACE(std::string(r.what) + (ownWriter ? ", AtomicSaveFile" : ", WriteFileAtomically"));
            const fs::path folder = dir / ("f" + std::to_string(++n));
            fs::create_directory(folder);
            const fs::path name = r.make(folder);
            ASSERT_EQ(::chown(folder.c_str(), 0, r.folderGroup), 0);
            ASSERT_EQ(::chmod(folder.c_str(), r.folderMode), 0);
            const Stat before(folder / r.file);
            const Stat nameBefore(name);
            orv::ClearFileError();
            bool saved = false;
            {
                FilesAs saver(r.saver, r.saverGroup);
                if (ownWriter) {
                    orv::AtomicSaveFile save(name);
                    saved = save.IsOpen() && save.Write("new content", 11) && save.Commit();
                } else {
                    saved = orv::WriteFileAtomically(name, Bytes("new content"));
                }
            }
            EXPECT_TRUE(saved) << orv::FileErrorWords(orv::LastFileError().error);
            EXPECT_EQ(Text(folder / r.file), "new content");
            EXPECT_EQ(Text(name), "new content");
            const Stat after(folder / r.file);
            const Stat nameAfter(name);
            ASSERT_TRUE(after.ok);
            EXPECT_EQ(S_ISLNK(nameAfter.st.st_mode), S_ISLNK(nameBefore.st.st_mode)) << "a link stays a link";
            EXPECT_EQ(after.st.st_uid, r.owner);
            EXPECT_EQ(after.st.st_gid, r.group);
            EXPECT_EQ(after.st.st_mode & 07777, r.mode);
            if (r.sameInode) EXPECT_EQ(after.st.st_ino, before.st.st_ino) << "written in place";
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
            EXPECT_EQ(HiddenIn(folder), std::vector<std::string>{});
            EXPECT_EQ(HiddenIn((folder / r.file).parent_path()), std::vector<std::string>{});
        }
    }
}

// What stands at the name right before the new file is put in place: a folder that holds files,
// or the file made read-only (by mode, which binds root too), is not written over; the refusal
// says which, and the working file is gone. A file whose mode changed otherwise is saved with its
// mode as it is now, not as it was when the write began.
TEST(SaveKeepsTheFile, WhatStandsAtTheNameWhenTheFileIsPutInPlace) {
    orvtest::TempDir dir;
    struct Row {
        const char* what;
        std::function<void(const fs::path& target)> meanwhile;
        bool saved;
        bool madeReadOnly, notAFile;
        mode_t modeAfter;
    } const rows[] = {
        {"a folder with files",
         [](const fs::path& target) {
             fs::remove(target);
             fs::create_directory(target);
             orvtest::WriteText(target / "inside.txt", "kept");
         },
         false, false, true, 0},
        {"made read-only", [](const fs::path& target) { ::chmod(target.c_str(), 0444); }, false, true, false, 0444},
        {"made private", [](const fs::path& target) { ::chmod(target.c_str(), 0600); }, true, false, false, 0600},
    };
    for (const bool guarded : {false, true}) {
        for (const Row& r : rows) {
            for (const bool hardLinked : {false, true}) {
                // A guarded save asks about another program's change (tested with the documents).
                if (guarded && r.saved) continue;
                SCOPED_TRACE(std::string(r.what) + (guarded ? ", guarded" : "") + (hardLinked ? ", hard-linked" : ""));
                const fs::path folder = dir / "during";
                fs::remove_all(folder);
                fs::create_directory(folder);
                const fs::path target = folder / "big.png";
                orvtest::WriteText(target, "old");
                ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
                if (hardLinked) fs::create_hard_link(target, dir / "during-other-name");
                orv::SetBeforePutInPlaceHook(r.meanwhile);
                orv::ClearFileError();
                bool saved = false;
                {
                    const std::optional<orv::GuardAgainstChangesMeanwhile> guard =
                        guarded ? std::optional<orv::GuardAgainstChangesMeanwhile>(std::in_place) : std::nullopt;
                    saved = orv::WriteFileAtomically(target, Bytes("new"));
                }
                orv::SetBeforePutInPlaceHook({});
                const orv::FileErrorNote note = orv::LastFileError();
                EXPECT_EQ(saved, r.saved);
                EXPECT_EQ(note.madeReadOnly, r.madeReadOnly);
                EXPECT_EQ(note.notAFile, r.notAFile);
                if (r.notAFile) {
                    EXPECT_TRUE(fs::is_directory(target));
                    EXPECT_EQ(Text(target / "inside.txt"), "kept");
                } else {
                    EXPECT_EQ(Text(target), r.saved ? "new" : "old");
                    EXPECT_EQ(Stat(target).st.st_mode & 07777, r.modeAfter);
                }
                EXPECT_EQ(HiddenIn(folder), std::vector<std::string>{}) << "no working file left";
                fs::remove(dir / "during-other-name");
                ::chmod(target.c_str(), 0644);
            }
        }
    }
}

// A run killed in the middle of a save leaves its working file beside the target; the next start
// (which keeps its notes of working files in the same folder) removes it, and leaves alone the
// working file of a run that still goes on, and every other file.
TEST(SaveKeepsTheFile, WorkingFilesOfAKilledRunAreClearedAtTheNextStart) {
    orvtest::TempDir dir;
    const fs::path notes = dir / "profile/saving";
    const fs::path target = dir / "big.png";
    orvtest::WriteText(target, "old");
    orvtest::WriteText(dir / ".dotfile", "the user's own");
    // Two runs, each with a save under way: one is killed, the other waits on a pipe.
    int goOn[2];
    ASSERT_EQ(::pipe(goOn), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const auto run = [&](bool killed) {
        const pid_t child = ::fork();
        if (child != 0) return child;
        (void)orv::KeepWorkingFileNotesIn(notes);
        {
            orv::AtomicSaveFile save(target);
            if (!save.IsOpen() || !save.Write("half", 4)) ::_exit(1);
            char c = 1;
            if (::write(ready[1], &c, 1) != 1) ::_exit(1);
            if (killed) ::kill(::getpid(), SIGKILL);
            if (::read(goOn[0], &c, 1) != 1) ::_exit(1);
        }  // the save ends without Commit
        ::_exit(0);
    };
    char c = 0;
    const pid_t going = run(false);
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    const std::vector<std::string> going0 = HiddenIn(dir.path());
    ASSERT_EQ(going0.size(), 2u) << "the run that goes on has its working file";
    const pid_t killed = run(true);
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(HiddenIn(dir.path()).size(), 3u) << "the killed run left its working file";

    EXPECT_TRUE(orv::KeepWorkingFileNotesIn(notes).empty());  // the next start
    EXPECT_EQ(HiddenIn(dir.path()), going0) << "the killed run's working file is gone, the other run's stays";
    EXPECT_EQ(Text(target), "old");

    ASSERT_EQ(::write(goOn[1], &c, 1), 1);
    ASSERT_EQ(::waitpid(going, &status, 0), going);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(HiddenIn(dir.path()), std::vector<std::string>{".dotfile"}) << "a save that ends removes its own";
    EXPECT_FALSE(fs::exists(notes)) << "no note outlives the working files it lists";
    for (int fd : {goOn[0], goOn[1], ready[0], ready[1]}) ::close(fd);
}

// A file with attributes of the user's own (where a download came from) and an access list: the
// new file carries them, so the save renames it into place as for any file, and the old file is
// not written in place. A file with a second name is written in place, its copies beside it on
// its own disk (not in a small memory folder).
TEST(SaveKeepsTheFile, AttributesAndAccessListsTravelWithTheNewFile) {
    orvtest::TempDir dir;
    const fs::path file = dir / "download.png";
    orvtest::WriteText(file, "old");
    const std::string origin = "https://example.invalid/download.png";
    if (::setxattr(file.c_str(), "user.xdg.origin.url", origin.data(), origin.size(), 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    const auto acl = [&] {
        std::string text;
        if (FILE* out = ::popen(("getfacl -c " + file.string() + " 2>/dev/null").c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, out)) text += line;
            ::pclose(out);
        }
        return text;
    };
    ASSERT_EQ(std::system(("setfacl -m u:nobody:rw " + file.string()).c_str()), 0);
    const std::string aclBefore = acl();
    ASSERT_NE(aclBefore.find("user:nobody:rw-"), std::string::npos) << aclBefore;
    const Stat before(file);

    ASSERT_TRUE(orv::WriteFileAtomically(file, Bytes("new content")));
    EXPECT_EQ(Text(file), "new content");
    EXPECT_NE(Stat(file).st.st_ino, before.st.st_ino) << "renamed into place";
    char value[256] = {};
    const ssize_t n = ::getxattr(file.c_str(), "user.xdg.origin.url", value, sizeof value);
    EXPECT_EQ(std::string(value, n > 0 ? static_cast<size_t>(n) : 0), origin);
    EXPECT_EQ(acl(), aclBefore);
    EXPECT_EQ(Stat(file).st.st_mode & 07777, before.st.st_mode & 07777);
    EXPECT_EQ(HiddenIn(dir.path()), std::vector<std::string>{});

    // A second name: in place, with the new content and the old one's copy beside the file.
    fs::create_hard_link(file, dir / "other-name.png");
    size_t besideWhileCopying = 0;
    orv::SetSaveStepHook([&] { besideWhileCopying = std::max(besideWhileCopying, HiddenIn(dir.path()).size()); });
    ASSERT_TRUE(orv::WriteFileAtomically(file, Bytes("newer")));
    orv::SetSaveStepHook({});
    EXPECT_EQ(Text(dir / "other-name.png"), "newer");
    EXPECT_EQ(besideWhileCopying, 2u) << "the new content and the old one's copy wait beside the file";
    EXPECT_EQ(HiddenIn(dir.path()), std::vector<std::string>{});
}
