#pragma once
// Rows of a save reached as the user reaches it, each run on the file as it may stand: a name
// that is a symbolic link, a file with a second name, another user's file saved by root, in a
// shared sticky folder or in a group folder; and a folder or a read-only file put at the name
// while the file is being written. A save keeps what the file is (the link, the inode where a
// rename would change it, owner, group and mode), refuses in words what it must not write over,
// and leaves no working file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "app/MainFrame.h"
#include "common/TestSupport.h"
#include "imagedoc/SavingAsAnotherUser.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"

namespace keptfile {

using imagedoctest::HiddenIn;
using imagedoctest::kOtherGroup;
using imagedoctest::kOtherUser;
using imagedoctest::kSaver;
using imagedoctest::kSharedGroup;
using imagedoctest::Lstat;
using imagedoctest::SavingAs;

inline QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program started as a user who turned off the new project at start, its window shown and
// active.
inline void StartShown(apptest::AppSandbox& box) {
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
}

// One way the user writes a file: the program brought to the moment before the write (a document
// opened and changed, a library window open), then the command that writes it.
struct UserSave {
    // The file's name in a folder of the round's own; a whole path where the program itself
    // chooses where it keeps the file.
    std::string name;
    std::function<void(const QString& file)> make;       // the file as it is before the save
    std::function<void(const QString& name)> open;       // by the program's own user
    std::function<QStringList(const QString& name)> save;  // what the program said
    std::function<bool(const QString& file)> written;    // holds what the save wrote
    // The change is still the program's only (a document still modified); empty where the
    // command keeps nothing unsaved.
    std::function<bool()> stillToSave;
};

// How the rows of a test run: each round's folders under `base`, the program started and ended
// around each round (either empty where the program lives through the test), and the temporary
// folder given to the saver for the round, as a user of that name has one (may be empty).
struct Rounds {
    QString base;
    std::function<void()> start, stop;
    std::filesystem::path temporary;
    // The changes are made before the command too, where the command writes without asking first.
    bool changesBeforeTheCommand = false;
};

// Where the file stands when the user writes it, and what the write keeps of it.
constexpr uid_t kWhoRuns = static_cast<uid_t>(-1);  // the owner and group of whoever runs the test

// The file's access list as the system stores it (empty: none beyond its mode).
inline QByteArray AccessList(const QString& file) {
    QByteArray bytes(1024, '\0');
    const ssize_t size = ::lgetxattr(orv::QStringToPath(file).c_str(), "system.posix_acl_access", bytes.data(), bytes.size());
    return size < 0 ? QByteArray() : bytes.left(size);
}

// Gives `file` the access list entry `entry` as a user does; false where the file system keeps
// no access lists.
inline bool GiveAccessList(const QString& file, const char* entry) {
    QProcess setfacl;
    setfacl.start(QStringLiteral("setfacl"), {QStringLiteral("-m"), QString::fromLatin1(entry), file});
    return setfacl.waitForFinished(-1) && setfacl.exitStatus() == QProcess::NormalExit && setfacl.exitCode() == 0 &&
           !AccessList(file).isEmpty();
}
struct Standing {
    const char* what;
    bool needsRoot;
    mode_t folderMode;
    gid_t folderGroup;
    uid_t saver;  // 0: whoever runs the test
    gid_t saverGroup;
    bool throughLink;
    bool secondName;
    uid_t owner;  // kept as they are
    gid_t group;
    mode_t mode;
    bool sameInode;  // written in place: other names see it
    const char* accessList = nullptr;  // an entry given to the file (setfacl -m)
};

inline std::vector<Standing> Standings() {
    return {
        {"through a symbolic link", false, 0755, 0, 0, 0, true, false, kWhoRuns, kWhoRuns, 0600, false},
        {"a file with a second name", false, 0755, 0, 0, 0, false, true, kWhoRuns, kWhoRuns, 0644, true},
        {"another user's file saved by root", true, 0755, 0, 0, 0, false, false, kOtherUser, kOtherGroup, 0640, false},
        {"another user's file in a shared sticky folder", true, 01777, 0, kSaver, kSaver, false, false, kOtherUser,
         kOtherGroup, 0666, true},
        {"another user's file in a group folder", true, 02775, kSharedGroup, kSaver, kSharedGroup, false, false, kOtherUser,
         kSharedGroup, 0664, true},
        // The new file is given the entry and the group's own bits (which show the list's mask
        // while it has one), and renamed into place.
        {"a file with an access list", false, 0755, 0, 0, 0, false, false, kWhoRuns, kWhoRuns, 0640, false, "u:65534:rw"},
    };
}

// What another program puts at the name while the file is written, right before the new file
// would be put in place.
struct Meanwhile {
    const char* what;
    std::function<void(const std::filesystem::path& target)> change;
    const char* words;  // what the program tells
    bool beforeTheCommand;  // made before the command instead of during the write
};

inline std::vector<Meanwhile> Meanwhiles() {
    const auto folder = [](const std::filesystem::path& target) {
        std::filesystem::remove(target);
        std::filesystem::create_directory(target);
        orvtest::WriteText(target / "inside.txt", "kept");
    };
    return {
        {"a folder", folder, "it is a folder, not a file", false},
        {"a folder before the command", folder, "it is a folder, not a file", true},
        {"made read-only", [](const std::filesystem::path& target) { ::chmod(target.c_str(), 0444); },
         "was made read-only meanwhile: it was not written over", false},
    };
}

// The folder of a round: where the program keeps its file, else a new one under the base.
inline QString RoundFolder(const UserSave& s, const Rounds& rounds, const char* kind) {
    const QString name = QString::fromStdString(s.name);
    if (QFileInfo(name).isAbsolute()) return QFileInfo(name).absolutePath();
    for (int n = 1;; ++n)
        if (const QString folder = QStringLiteral("%1/%2%3").arg(rounds.base, kind).arg(n); !QFileInfo::exists(folder))
            return folder;
}

// Each standing with each save: the user's save is told nothing, the file holds the new content
// and keeps what it is; no working file stays.
inline void KeepsWhatTheFileIs(const std::vector<UserSave>& saves, const Rounds& rounds) {
    namespace fs = std::filesystem;
    const auto P = [](const QString& path) { return orv::QStringToPath(path); };
    const uid_t me = ::geteuid();
    const gid_t myGroup = ::getegid();
    for (const Standing& w : Standings()) {
        if (w.needsRoot && me != 0) {
            std::printf("[ SKIPPED  ] \"%s\": it needs files of other users, which only root makes\n", w.what);
            continue;
        }
        for (const UserSave& s : saves) {
            SCOPED_TRACE(s.name + ", " + w.what);
            if (rounds.start) ASSERT_NO_FATAL_FAILURE(rounds.start());
            const QString folder = RoundFolder(s, rounds, "kept");
            const QString elsewhere = folder + QStringLiteral("-elsewhere");
            for (const QString& made : {folder, elsewhere}) {
                ASSERT_TRUE(QDir().mkpath(made));
                ASSERT_EQ(::chmod(P(made).c_str(), 0755), 0);
            }
            const QString fileName = QFileInfo(QString::fromStdString(s.name)).fileName();
            const QString name = folder + '/' + fileName;
            const QString file = w.throughLink ? elsewhere + '/' + fileName : name;
            ASSERT_NO_FATAL_FAILURE(s.make(file));
            const uid_t owner = w.owner == kWhoRuns ? me : w.owner;
            const gid_t group = w.group == kWhoRuns ? myGroup : w.group;
            ASSERT_EQ(::chown(P(file).c_str(), owner, group), 0);
            ASSERT_EQ(::chmod(P(file).c_str(), w.mode), 0);
            if (w.accessList && !GiveAccessList(file, w.accessList)) {
                std::printf("[ SKIPPED  ] \"%s\": this file system keeps no access lists\n", w.what);
                if (rounds.stop) rounds.stop();
                continue;
            }
            const QByteArray accessListBefore = AccessList(file);
            // A link as a user makes it: relative to the folder it stands in.
            if (w.throughLink) ASSERT_TRUE(QFile::link(QDir(folder).relativeFilePath(file), name));
            const QString otherName = elsewhere + QStringLiteral("/other-name");
            if (w.secondName) fs::create_hard_link(P(file), P(otherName));
            ASSERT_EQ(::chown(P(folder).c_str(), 0, w.folderGroup), 0);
            ASSERT_EQ(::chmod(P(folder).c_str(), w.folderMode), 0);
            const struct stat before = Lstat(P(file));
            if (s.open) s.open(name);
            if (::testing::Test::HasFatalFailure()) return;
            if (!rounds.temporary.empty()) ASSERT_EQ(::chown(rounds.temporary.c_str(), w.saver, w.saverGroup), 0);
            QStringList said;
            {
                const SavingAs saver(w.saver, w.saverGroup);
                said = s.save(name);
            }
            if (!rounds.temporary.empty()) ASSERT_EQ(::chown(rounds.temporary.c_str(), me, myGroup), 0);
            EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
            if (s.stillToSave) EXPECT_FALSE(s.stillToSave());
            EXPECT_TRUE(s.written(file)) << "the file is written";
            EXPECT_EQ(QFileInfo(name).isSymLink(), w.throughLink) << "a link stays a link";
            const struct stat after = Lstat(P(file));
            EXPECT_EQ(after.st_uid, owner);
            EXPECT_EQ(after.st_gid, group);
            EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
            EXPECT_EQ(AccessList(file), accessListBefore) << "the access list stays";
            if (w.sameInode) EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
            if (w.secondName) EXPECT_EQ(Bytes(otherName), Bytes(file)) << "the second name sees the new content";
            ASSERT_EQ(::chmod(P(folder).c_str(), 0755), 0);
            EXPECT_EQ(HiddenIn(folder), std::vector<QString>{}) << "no working file left";
            EXPECT_EQ(HiddenIn(elsewhere), std::vector<QString>{}) << "no working file left";
            if (rounds.stop) rounds.stop();
            QDir(elsewhere).removeRecursively();
        }
    }
}

// A folder that holds files, or the file made read-only, put at the name while the file is being
// written (right before the new file would be put in place): nothing is written over, one
// message says which in words, the change stays the program's and no working file is left.
inline void RefusesWhatIsPutThere(const std::vector<UserSave>& saves, const Rounds& rounds) {
    namespace fs = std::filesystem;
    for (const Meanwhile& m : Meanwhiles()) {
        if (m.beforeTheCommand && !rounds.changesBeforeTheCommand) continue;
        for (const UserSave& s : saves) {
            SCOPED_TRACE(s.name + ", " + m.what + " during the write");
            if (rounds.start) ASSERT_NO_FATAL_FAILURE(rounds.start());
            const QString folder = RoundFolder(s, rounds, "during");
            const QString path = folder + '/' + QFileInfo(QString::fromStdString(s.name)).fileName();
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_NO_FATAL_FAILURE(s.make(path));
            const QByteArray before = Bytes(path);
            if (s.open) s.open(path);
            if (::testing::Test::HasFatalFailure()) return;
            std::atomic<int> changes = 0;  // a writer may work beside the window
            if (m.beforeTheCommand) {
                m.change(orv::QStringToPath(path));
                ++changes;
            } else {
                orv::SetBeforePutInPlaceHook([&](const fs::path& target) {
                    if (target != orv::QStringToPath(path)) return;
                    ++changes;
                    m.change(target);
                });
            }
            const QStringList said = s.save(path);
            orv::SetBeforePutInPlaceHook({});
            EXPECT_EQ(changes, 1);
            ASSERT_EQ(said.size(), 1) << said.join(" | ").toStdString();
            EXPECT_TRUE(said[0].contains(m.words)) << said[0].toStdString();
            EXPECT_FALSE(said[0].contains("changed by another program")) << said[0].toStdString();
            // No advice that does not fit: nothing was full, nothing else had the file open.
            for (const char* advice : {"check destination drive", "Disk full"})
                EXPECT_FALSE(said[0].contains(advice)) << said[0].toStdString();
            if (s.stillToSave) EXPECT_TRUE(s.stillToSave());
            if (QFileInfo(path).isDir()) {
                EXPECT_EQ(Bytes(path + "/inside.txt"), "kept");
            } else {
                EXPECT_EQ(Bytes(path), before) << "the read-only file as it was";
                EXPECT_EQ(Lstat(orv::QStringToPath(path)).st_mode & 07777, 0444u);
            }
            EXPECT_EQ(HiddenIn(folder), std::vector<QString>{}) << "no working file left";
            if (rounds.stop) rounds.stop();
        }
    }
}

// The rounds of a program in its sandbox: their folders under the sandbox's own (every user may
// go down to them), the sandbox's temporary folder the saver's.
inline Rounds InSandbox(apptest::AppSandbox& box, const std::function<void()>& start, const std::function<void()>& stop) {
    EXPECT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
    const QString base = apptest::Q(box.dir / "rounds");
    EXPECT_TRUE(QDir().mkpath(base));
    EXPECT_EQ(::chmod(orv::QStringToPath(base).c_str(), 0755), 0);
    return {base, start, stop, box.dir / "tmp"};
}

// Runs each way a file may stand with each save: `start` and `stop` start and end the program.
inline void ExpectEachSaveKeepsWhatTheFileIs(apptest::AppSandbox& box, const std::vector<UserSave>& saves,
                                             const std::function<void()>& start, const std::function<void()>& stop) {
    KeepsWhatTheFileIs(saves, InSandbox(box, start, stop));
}

inline void ExpectEachSaveRefusesWhatIsPutThere(apptest::AppSandbox& box, const std::vector<UserSave>& saves,
                                                const std::function<void()>& start,
                                                const std::function<void()>& stop) {
    RefusesWhatIsPutThere(saves, InSandbox(box, start, stop));
}

}  // namespace keptfile
