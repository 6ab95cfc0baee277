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
#include <QStringList>
#include <QTest>

#include <sys/stat.h>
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
    std::string name;                                    // the file's name in its folder
    std::function<void(const QString& file)> make;       // the file as it is before the save
    std::function<void(const QString& name)> open;       // by the program's own user
    std::function<QStringList(const QString& name)> save;  // what the program said
    std::function<bool(const QString& file)> written;    // holds what the save wrote
    // The change is still the program's only (a document still modified); empty where the
    // command keeps nothing unsaved.
    std::function<bool()> stillToSave;
};

// Runs each way a file may stand with each save: `start` and `stop` start and end the program.
inline void ExpectEachSaveKeepsWhatTheFileIs(apptest::AppSandbox& box, const std::vector<UserSave>& saves,
                                             const std::function<void()>& start, const std::function<void()>& stop) {
    namespace fs = std::filesystem;
    const bool root = ::geteuid() == 0;
    struct Where {
        const char* what;
        bool needsRoot;
        mode_t folderMode;
        gid_t folderGroup;
        uid_t saver;
        gid_t saverGroup;
        // Makes what stands for `file`; returns the name the user gives.
        std::function<QString(const QString& file)> standFor;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool sameInode;  // written in place: other names see it
    };
    const auto own = [](const QString& file, uid_t uid, gid_t gid, mode_t mode) {
        EXPECT_EQ(::chown(orv::QStringToPath(file).c_str(), uid, gid), 0);
        EXPECT_EQ(::chmod(orv::QStringToPath(file).c_str(), mode), 0);
    };
    const uid_t me = ::geteuid();
    const gid_t myGroup = ::getegid();
    const Where wheres[] = {
        {"through a symbolic link", false, 0755, 0, 0, 0,
         [&](const QString& file) {
             own(file, me, myGroup, 0600);
             const QString link = QFileInfo(file).absolutePath() + "/../link-" + QFileInfo(file).fileName();
             EXPECT_TRUE(QFile::link("real/" + QFileInfo(file).fileName(), link));
             return QDir::cleanPath(link);
         },
         me, myGroup, 0600, false},
        {"a file with another name", false, 0755, 0, 0, 0,
         [&](const QString& file) {
             own(file, me, myGroup, 0644);
             fs::create_hard_link(orv::QStringToPath(file), orv::QStringToPath(file + "-other-name"));
             return file;
         },
         me, myGroup, 0644, true},
        {"another user's file saved by root", true, 0755, 0, 0, 0,
         [&](const QString& file) {
             own(file, kOtherUser, kOtherGroup, 0640);
             return file;
         },
         kOtherUser, kOtherGroup, 0640, false},
        {"another user's file in a shared sticky folder", true, 01777, 0, kSaver, kSaver,
         [&](const QString& file) {
             own(file, kOtherUser, kOtherGroup, 0666);
             return file;
         },
         kOtherUser, kOtherGroup, 0666, true},
        {"another user's file in a group folder", true, 02775, kSharedGroup, kSaver, kSharedGroup,
         [&](const QString& file) {
             own(file, kOtherUser, kSharedGroup, 0664);
             return file;
         },
         kOtherUser, kSharedGroup, 0664, true},
    };
    for (const Where& w : wheres) {
        if (w.needsRoot && !root) {
            std::printf("[ SKIPPED  ] \"%s\": it needs files of other users, which only root makes\n", w.what);
            continue;
        }
        for (const UserSave& s : saves) {
            SCOPED_TRACE(s.name + ", " + w.what);
            start();
            ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
            const QString folder = apptest::Q(box.dir / "shared/real");
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(orv::QStringToPath(folder).parent_path().c_str(), 0755), 0);
            const QString file = folder + "/" + QString::fromStdString(s.name);
            s.make(file);
            const QString name = w.standFor(file);
            ASSERT_EQ(::chown(orv::QStringToPath(folder).c_str(), 0, w.folderGroup), 0);
            ASSERT_EQ(::chmod(orv::QStringToPath(folder).c_str(), w.folderMode), 0);
            const struct stat nameBefore = Lstat(orv::QStringToPath(name));
            const struct stat before = Lstat(orv::QStringToPath(file));
            s.open(name);
            if (::testing::Test::HasFatalFailure()) return;
            // The saver's own temporary folder, as a user of that name has.
            const fs::path temporary = box.dir / "tmp";
            ASSERT_EQ(::chown(temporary.c_str(), w.saver, w.saverGroup), 0);
            QStringList said;
            {
                const SavingAs saver(w.saver, w.saverGroup);
                said = s.save(name);
            }
            ASSERT_EQ(::chown(temporary.c_str(), me, myGroup), 0);
            EXPECT_TRUE(said.isEmpty()) << said.join(" | ").toStdString();
            if (s.stillToSave) EXPECT_FALSE(s.stillToSave());
            EXPECT_TRUE(s.written(file)) << "the file is written";
            const struct stat nameAfter = Lstat(orv::QStringToPath(name));
            const struct stat after = Lstat(orv::QStringToPath(file));
            EXPECT_EQ(S_ISLNK(nameAfter.st_mode), S_ISLNK(nameBefore.st_mode)) << "a link stays a link";
            EXPECT_EQ(after.st_uid, w.owner);
            EXPECT_EQ(after.st_gid, w.group);
            EXPECT_EQ(after.st_mode & 07777, w.mode);
            if (w.sameInode) EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
            if (QFile::exists(file + "-other-name")) EXPECT_EQ(Bytes(file + "-other-name"), Bytes(file));
            ASSERT_EQ(::chmod(orv::QStringToPath(folder).c_str(), 0755), 0);
            EXPECT_EQ(HiddenIn(folder), std::vector<QString>{}) << "no working file left";
            EXPECT_EQ(HiddenIn(apptest::Q(box.dir / "shared")), std::vector<QString>{}) << "no working file left";
            stop();
            QDir(apptest::Q(box.dir / "shared")).removeRecursively();
        }
    }
}

// A folder that holds files, or the file made read-only, put at the name while the file is being
// written (right before the new file would be put in place): nothing is written over, the words
// say which, the change stays the program's and no working file is left.
inline void ExpectEachSaveRefusesWhatIsPutThere(apptest::AppSandbox& box, const std::vector<UserSave>& saves,
                                                const std::function<void()>& start,
                                                const std::function<void()>& stop) {
    namespace fs = std::filesystem;
    struct Meanwhile {
        const char* what;
        std::function<void(const fs::path& target)> change;
        const char* words;
    } const meanwhiles[] = {
        {"a folder",
         [](const fs::path& target) {
             fs::remove(target);
             fs::create_directory(target);
             orvtest::WriteText(target / "inside.txt", "kept");
         },
         "it is a folder, not a file"},
        {"made read-only", [](const fs::path& target) { ::chmod(target.c_str(), 0444); },
         "was made read-only meanwhile: it was not written over"},
    };
    for (const Meanwhile& m : meanwhiles) {
        for (const UserSave& s : saves) {
            SCOPED_TRACE(s.name + ", " + m.what);
            start();
            const QString path = apptest::Q(box.dir / "during") + "/" + QString::fromStdString(s.name);
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            s.make(path);
            const QByteArray before = Bytes(path);
            s.open(path);
            if (::testing::Test::HasFatalFailure()) return;
            std::atomic<int> changes = 0;  // a writer may work beside the window
            orv::SetBeforePutInPlaceHook([&](const fs::path& target) {
                if (target != orv::QStringToPath(path)) return;
                ++changes;
                m.change(target);
            });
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
            EXPECT_EQ(HiddenIn(QFileInfo(path).absolutePath()), std::vector<QString>{}) << "no working file left";
            stop();
            QDir(QFileInfo(path).absolutePath()).removeRecursively();
        }
    }
}

}  // namespace keptfile
