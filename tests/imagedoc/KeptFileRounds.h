#pragma once
// What a name the program writes may stand for, and what a write through it keeps: through a
// symbolic link the file it points to is written and the link stays; a second name (a hard link)
// sees the new content; another user's file in a shared sticky folder or in a group folder keeps
// its owner, group and mode; a folder or a read-only file put at the name during the write is
// refused in words. Each writer brings the file as it was, what the user does to write it, and
// how its new content shows; the rounds here put the file in each of those places.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SavingAsAnotherUser.h"
#include "platform/FilesAsNobody.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"

namespace keptfile {

using imagedoctest::kOtherGroup;
using imagedoctest::kOtherUser;
using imagedoctest::kSaver;
using imagedoctest::kSharedGroup;

struct Writer {
    const char* what;
    QString name;  // the file's name in its folder
    // What the folder holds beside the file (may be empty).
    std::function<void(const QString& folder)> around;
    // The file as it was, made at `file`.
    std::function<void(const QString& file)> make;
    // What the user does that writes `folder`/name (the folder holds the file, or a link to it).
    std::function<void(const QString& folder)> write;
    // The file holds what the write was to put there.
    std::function<bool(const QString& file)> written;
};

inline std::filesystem::path P(const QString& path) { return orv::QStringToPath(path); }

inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

inline struct stat Lstat(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(P(path).c_str(), &st), 0) << path.toStdString();
    return st;
}

// The hidden entries of a folder: working files left behind.
inline QStringList HiddenIn(const QString& folder) {
    QStringList names;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.startsWith('.')) names << name;
    return names;
}

// Where the file stands when the user writes it, and what the write keeps of it.
struct Standing {
    const char* what;
    bool needsRoot;
    mode_t folderMode;
    gid_t folderGroup;
    uid_t saver;  // 0: whoever runs the test
    gid_t saverGroup;
    bool throughLink;
    bool secondName;
    uid_t owner;  // kept as they are: 0 for whoever runs the test
    gid_t group;
    mode_t mode;
    bool sameInode;  // written in place: other names see it
};

inline std::vector<Standing> Standings() {
    return {
        {"through a symbolic link", false, 0755, 0, 0, 0, true, false, 0, 0, 0600, false},
        {"a file with a second name", false, 0755, 0, 0, 0, false, true, 0, 0, 0644, true},
        {"another user's file in a shared sticky folder", true, 01777, 0, kSaver, kSaver, false, false, kOtherUser,
         kOtherGroup, 0666, true},
        {"another user's file in a group folder", true, 02775, kSharedGroup, kSaver, kSharedGroup, false, false, kOtherUser,
         kSharedGroup, 0664, true},
    };
}

// Each standing in a folder of its own under `base` (reachable by every user): the user's write
// is told nothing, the file holds the new content and keeps what it is; no working file stays.
// `messages` gathers what the program told.
inline void KeepsWhatTheFileIs(const Writer& w, const QString& base, QStringList& messages) {
    const bool root = ::geteuid() == 0;
    int round = 0;
    for (const Standing& s : Standings()) {
        SCOPED_TRACE(std::string(w.what) + ", " + s.what);
        if (s.needsRoot && !root) {
            std::printf("[ SKIPPED  ] \"%s\", %s: it needs files of other users, which only root makes\n", w.what, s.what);
            continue;
        }
        const QString folder = QStringLiteral("%1/kept%2").arg(base).arg(++round);
        const QString elsewhere = folder + QStringLiteral("-elsewhere");
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_EQ(::chmod(P(elsewhere).c_str(), 0755), 0);
        if (w.around) ASSERT_NO_FATAL_FAILURE(w.around(folder));
        const QString name = folder + '/' + w.name;
        const QString file = s.throughLink ? elsewhere + '/' + w.name : name;
        ASSERT_NO_FATAL_FAILURE(w.make(file));
        const uid_t owner = s.owner ? s.owner : ::geteuid();
        const gid_t group = s.owner ? s.group : ::getegid();
        ASSERT_EQ(::chown(P(file).c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(P(file).c_str(), s.mode), 0);
        if (s.throughLink) ASSERT_TRUE(QFile::link(file, name));
        const QString otherName = elsewhere + QStringLiteral("/other-name");
        if (s.secondName) std::filesystem::create_hard_link(P(file), P(otherName));
        ASSERT_EQ(::chown(P(folder).c_str(), 0, s.folderGroup), 0);
        ASSERT_EQ(::chmod(P(folder).c_str(), s.folderMode), 0);
        const struct stat before = Lstat(file);
        messages.clear();
        {
            std::unique_ptr<FilesAs> saver;
            if (s.saver != 0) saver = std::make_unique<FilesAs>(s.saver, s.saverGroup);
            ASSERT_NO_FATAL_FAILURE(w.write(folder));
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(" | ").toStdString();
        EXPECT_TRUE(w.written(file)) << "the file is written";
        EXPECT_EQ(QFileInfo(name).isSymLink(), s.throughLink) << "a link stays a link";
        const struct stat after = Lstat(file);
        EXPECT_EQ(after.st_uid, owner);
        EXPECT_EQ(after.st_gid, group);
        EXPECT_EQ(after.st_mode & 07777, s.mode);
        if (s.sameInode) EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
        if (s.secondName) EXPECT_EQ(Bytes(otherName), Bytes(file)) << "the second name sees the new content";
        ASSERT_EQ(::chmod(P(folder).c_str(), 0755), 0);
        EXPECT_EQ(HiddenIn(folder), QStringList()) << "no working file left";
        EXPECT_EQ(HiddenIn(elsewhere), QStringList()) << "no working file left";
    }
}

// What another program puts at the name while the file is written, right before the new file
// would be put in place.
struct Meanwhile {
    const char* what;
    std::function<void(const std::filesystem::path& target)> change;
    const char* words;  // what the program tells
};

inline std::vector<Meanwhile> Meanwhiles() {
    return {
        {"a folder",
         [](const std::filesystem::path& target) {
             std::filesystem::remove(target);
             std::filesystem::create_directory(target);
             QFile inside(QString::fromStdString((target / "inside.txt").string()));
             if (inside.open(QIODevice::WriteOnly)) inside.write("kept");
         },
         "it is a folder, not a file"},
        {"the file made read-only", [](const std::filesystem::path& target) { ::chmod(target.c_str(), 0444); },
         "made read-only meanwhile"},
    };
}

// Each change made during the write, in a folder of its own under `base`: one message says why in
// words, what stands there is as it was put, and no working file stays.
inline void RefusesWhatComesMeanwhile(const Writer& w, const QString& base, QStringList& messages) {
    int round = 0;
    for (const Meanwhile& m : Meanwhiles()) {
        SCOPED_TRACE(std::string(w.what) + ", " + m.what + " during the write");
        const QString folder = QStringLiteral("%1/during%2").arg(base).arg(++round);
        ASSERT_TRUE(QDir().mkpath(folder));
        if (w.around) ASSERT_NO_FATAL_FAILURE(w.around(folder));
        const QString file = folder + '/' + w.name;
        ASSERT_NO_FATAL_FAILURE(w.make(file));
        const QByteArray before = Bytes(file);
        int changes = 0;
        orv::SetBeforePutInPlaceHook([&](const std::filesystem::path& target) {
            if (target != P(file)) return;
            ++changes;
            m.change(target);
        });
        messages.clear();
        w.write(folder);
        orv::SetBeforePutInPlaceHook({});
        EXPECT_EQ(changes, 1);
        ASSERT_EQ(messages.size(), 1) << messages.join(" | ").toStdString();
        EXPECT_TRUE(messages[0].contains(m.words)) << messages[0].toStdString();
        if (QFileInfo(file).isDir()) {
            EXPECT_EQ(Bytes(file + "/inside.txt"), "kept");
        } else {
            EXPECT_EQ(Bytes(file), before) << "the read-only file as it was";
            EXPECT_EQ(Lstat(file).st_mode & 07777, 0444u);
        }
        EXPECT_EQ(HiddenIn(folder), QStringList()) << "no working file left";
    }
}

}  // namespace keptfile
