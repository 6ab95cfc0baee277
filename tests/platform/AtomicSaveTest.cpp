// Saves as an ordinary user: a file the user may write in a folder that takes no new file is
// written in place, whole or not at all; every refusal keeps its cause for the message.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/core/AtomicSave.h"

namespace fs = std::filesystem;

namespace {

// File operations of this thread are checked as the user "nobody" while it lives (root passes
// every permission; a changed file-system user drops root's file capabilities too).
struct FilesAsNobody {
    FilesAsNobody() {
        const passwd* pw = ::getpwnam("nobody");
        uid = pw ? pw->pw_uid : 65534;
        gid = pw ? pw->pw_gid : 65534;
        ::setfsgid(gid);
        ::setfsuid(uid);
    }
    ~FilesAsNobody() {
        ::setfsuid(0);
        ::setfsgid(0);
    }
    uid_t uid;
    gid_t gid;
};

std::string Text(const fs::path& file) {
    const std::vector<uint8_t> bytes = orvtest::ReadAll(file);
    return std::string(bytes.begin(), bytes.end());
}

std::span<const uint8_t> Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

}  // namespace

TEST(AtomicSave, AFolderThatTakesNoNewFileAsAnOrdinaryUser) {
    const passwd* pw = ::getpwnam("nobody");
    ASSERT_NE(pw, nullptr);
    orvtest::TempDir dir;
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path folder = dir / "shared";
    fs::create_directory(folder);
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
