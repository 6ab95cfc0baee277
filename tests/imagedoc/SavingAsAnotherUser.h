#pragma once
// What save tests look at around a save: the program saving as another user, an entry's own
// status, and the hidden entries (working files) a folder holds.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace imagedoctest {

// Another user whose file is saved over, the user who saves it, and the group of a shared folder.
constexpr uid_t kOtherUser = 65534, kSaver = 2;
constexpr gid_t kOtherGroup = 65534, kSharedGroup = 100;

inline struct stat Lstat(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

// The whole program saves as another user while it lives (every thread: the picture writers
// work beside the window).
struct SavingAs {
    SavingAs(uid_t uid, gid_t gid) : active(uid != 0) {
        if (!active) return;
        EXPECT_EQ(::setegid(gid), 0);
        EXPECT_EQ(::seteuid(uid), 0);
    }
    ~SavingAs() {
        if (!active) return;
        EXPECT_EQ(::seteuid(0), 0);
        EXPECT_EQ(::setegid(0), 0);
    }
    SavingAs(const SavingAs&) = delete;
    SavingAs& operator=(const SavingAs&) = delete;
    bool active;
};

inline std::vector<QString> HiddenIn(const QString& folder) {
    std::vector<QString> names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.startsWith('.')) names.push_back(name);
    return names;
}

}  // namespace imagedoctest
