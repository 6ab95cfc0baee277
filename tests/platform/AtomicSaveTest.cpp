// Saves as an ordinary user: a file the user may write in a folder that takes no new file is
// written in place, whole or not at all; every refusal keeps its cause for the message.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/FilesAsNobody.h"
#include "platform/core/AtomicSave.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const fs::path& file) {
    const std::vector<uint8_t> bytes = orvtest::ReadAll(file);
    return std::string(bytes.begin(), bytes.end());
}

// A folder "shared" in `dir`, which the user "nobody" can reach.
fs::path SharedFolder(const orvtest::TempDir& dir) {
    EXPECT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
    return folder;
}

// The notes of working files kept in a profile of nobody's in `dir`, as the program keeps them
// in its user's: where a file's folder takes no new file, a save in place keeps its copies there.
struct NobodysNotes {
    explicit NobodysNotes(const orvtest::TempDir& dir) {
        const fs::path profile = dir / "profile";
        fs::create_directory(profile);
        EXPECT_EQ(::chown(profile.c_str(), FilesAsNobody::Nobody()->pw_uid, FilesAsNobody::Nobody()->pw_gid), 0);
        notes = profile / "saving";
        EXPECT_TRUE(orv::KeepWorkingFileNotesIn(notes).empty());
    }
    ~NobodysNotes() { (void)orv::KeepWorkingFileNotesIn({}); }
    fs::path notes;
};

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

}  // namespace

TEST(AtomicSave, AFolderThatTakesNoNewFileAsAnOrdinaryUser) {
    const passwd* pw = ::getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    orvtest::TempDir dir;
    const fs::path folder = SharedFolder(dir);
    const NobodysNotes notes(dir);
    const std::string longer(5000, 'n');
    struct Case {
        const char* name;
        bool usersFile;      // owned by nobody (else by root, mode 644)
        bool exists;
        long sizeLimit;      // a file size limit for the save, 0: none
        bool saved;
        int error;           // the cause noted when refused
        const char* after;   // the file's content afterwards
    } const cases[] = {
        {"mine.cur", true, true, 0, true, 0, "new"},
        {"limited.cur", true, true, 1000, false, EFBIG, "old"},
        {"theirs.cur", false, true, 0, false, EACCES, "old"},
        {"missing.cur", true, false, 0, false, EACCES, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        if (c.exists) {
            orvtest::WriteText(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
            if (c.usersFile) ASSERT_EQ(::chown(file.c_str(), pw->pw_uid, pw->pw_gid), 0);
        }
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        const std::string content = c.sizeLimit ? longer : std::string("new");
        orv::ClearFileError();
        bool saved = false;
        {
            rlimit old{};
            ::getrlimit(RLIMIT_FSIZE, &old);
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            if (c.sizeLimit) {
                rlimit limit = old;
                limit.rlim_cur = static_cast<rlim_t>(c.sizeLimit);
                ::setrlimit(RLIMIT_FSIZE, &limit);
            }
            FilesAsNobody nobody;
            saved = orv::WriteFileAtomically(file, Bytes(content));
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldSignal);
        }
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(orv::LastFileError().error, c.error) << orv::FileErrorWords(orv::LastFileError().error);
        EXPECT_FALSE(orv::LastFileError().partlyWritten);
        if (c.after) {
            EXPECT_EQ(Text(file), c.saved ? content : std::string(c.after));
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its mode";
        } else {
            EXPECT_FALSE(fs::exists(file));
        }
    }
    EXPECT_EQ(orv::FileErrorWords(EACCES), "Permission denied");
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    size_t names = 0;
    for (const auto& entry : fs::directory_iterator(folder)) names += entry.path().filename().string().size() > 0;
    EXPECT_EQ(names, 3u) << "no temporary file is left";
}

// A save in place that the disk cuts short (the file size limit stands in for a full disk) puts
// the old content back with its old modification time, so that whoever holds the file, this
// program's own windows included, still finds the file it read. Where the old content cannot be
// kept aside first, the file is not touched at all.
TEST(AtomicSave, AWriteInPlaceCutShortLeavesTheFileAsItWas) {
    const passwd* pw = ::getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    orvtest::TempDir dir;
    const fs::path folder = SharedFolder(dir);
    const NobodysNotes notes(dir);
    struct Case {
        const char* name;
        size_t oldSize;
        mode_t mode;
        rlim_t sizeLimit;  // set once the new content is held, before the commit
        int error;
    } const cases[] = {
        {"restored.dll", 3, 0640, 1000, EFBIG},
        {"nothing-kept-aside.dll", 3000, 0640, 1000, EFBIG},
        {"unreadable.dll", 3, 0200, RLIM_INFINITY, EACCES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = folder / c.name;
        ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
        const std::string old(c.oldSize, 'o');
        orvtest::WriteText(file, old);
        const timespec past[2] = {{1000000000, 123456789}, {1000000000, 123456789}};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), past, 0), 0);
        ASSERT_EQ(::chown(file.c_str(), pw->pw_uid, pw->pw_gid), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        orv::ClearFileError();
        bool saved = true;
        {
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            const rlimit unlimited = limit;
            const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
            FilesAsNobody nobody;
            orv::AtomicSaveFile save(file);
            ASSERT_TRUE(save.IsOpen());
            ASSERT_TRUE(save.WritesInPlace());
            EXPECT_EQ(save.TempPath().parent_path(), notes.notes) << "the new content waits in the profile";
            const std::string content(5000, 'n');
            ASSERT_TRUE(save.Write(content.data(), content.size()));
            limit.rlim_cur = c.sizeLimit;
            ::setrlimit(RLIMIT_FSIZE, &limit);
            saved = save.Commit();
            ::setrlimit(RLIMIT_FSIZE, &unlimited);
            std::signal(SIGXFSZ, oldSignal);
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(orv::LastFileError().error, c.error) << orv::FileErrorWords(orv::LastFileError().error);
        EXPECT_FALSE(orv::LastFileError().partlyWritten);
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
        const std::string now = Text(file);
        EXPECT_TRUE(now == old) << "the file holds " << now.size() << " bytes, " << now.substr(0, 8) << "...";
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}

// A save to a name where no file was puts its file there without the disk wait; a file that
// appeared at the name meanwhile, or a link made there, is replaced only as a replacing save does
// it (a link's own file is not written through), and no working file is left in any case.
TEST(AtomicSave, ANewFileCommitsAndWhatAppearedMeanwhileIsReplacedWhole) {
    orvtest::TempDir dir;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> meanwhile;
    } const cases[] = {
        {"nothing there", [](const fs::path&) {}},
        {"a file made meanwhile", [](const fs::path& target) { orvtest::WriteText(target, "another program's"); }},
        {"a link made meanwhile", [&](const fs::path& target) { fs::create_symlink(dir / "elsewhere", target); }},
    };
    orvtest::WriteText(dir / "elsewhere", "not to be written");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path target = dir / ("new" + std::to_string(++n) + ".png");
        orv::AtomicSaveFile save(target);
        ASSERT_TRUE(save.IsOpen());
        EXPECT_FALSE(save.ReplacesAFile());
        ASSERT_TRUE(save.Write("ours", 4));
        c.meanwhile(target);
        ASSERT_TRUE(save.CommitNew());
        EXPECT_FALSE(fs::is_symlink(target));
        EXPECT_EQ(Text(target), "ours");
    }
    EXPECT_EQ(Text(dir / "elsewhere"), "not to be written");
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}
