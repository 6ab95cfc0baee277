// The files two instances share keep what the file is when the user's command writes them: the
// swatches as the program ends (File > Exit), the file types at OK of the preferences. Through a
// symbolic link the file it points to is written and the link stays; a file with another name
// (a hard link), another user's file in a shared sticky folder or in a group folder keep their
// inode, owner, group and mode; a folder or a read-only file put at the name during the write is
// refused in words. No working file and no lock file is left.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "../app/AppTestSupport.h"
#include "ControlClicks.h"
#include "SavedDocumentKinds.h"
#include "SavingAsAnotherUser.h"
#include "common/TestSupport.h"
#include "desktop/MediaTypes.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "preferences/PrefsSheet.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCmdExit = 57665, kCmdPreferences = 33046, kAddSwatch = 1204, kSwatchName = 5487;
constexpr int kFileAssociationsPage = 3, kDefaultEditor = 5266;

using imagedoctest::Bytes;

using imagedoctest::kOtherGroup;
using imagedoctest::kOtherUser;
using imagedoctest::kSaver;
using imagedoctest::kSharedGroup;
using imagedoctest::Lstat;
using imagedoctest::SavingAs;

std::vector<QString> HiddenIn(const fs::path& folder) { return imagedoctest::HiddenIn(orv::PathToQString(folder)); }

class SharedFilesKeepWhatTheFileIsTest : public imagedoctest::SaveFixture {
protected:
    // The user's change (`mark` ends up in the file) and the command that writes the file; the
    // program has ended when it returns.
    struct Writer {
        const char* name;
        fs::path file;
        std::function<void(const QString& mark)> changeAndWrite;
        QString told;  // how a failure to write the file starts
    };

    std::vector<Writer> Writers() {
        const fs::path swatches = box.dir / "data" / "Color Swatches" / "SillaretSwatches";
        const fs::path types = box.dir / "data" / kMediaTypesFileName;
        return {
            // New Swatch (Ctrl+W in a cursor window) with a name typed, then File > Exit.
            {"swatches", swatches,
             [this](const QString& mark) {
                 ASSERT_NE(box.app->OpenDocumentFile(apptest::Q(box.dir / "for-swatch.cur")), nullptr);
                 SetModalDialogHook([&](CVtDialog& dialog) {
                     if (dialog.GetTemplateId() != kAddSwatch) return;
                     auto* name = qobject_cast<QLineEdit*>(dialog.GetDlgItem(kSwatchName));
                     ASSERT_NE(name, nullptr);
                     name->setFocus();
                     name->selectAll();
                     QTest::keyClicks(name, mark);
                     QTest::mouseClick(dialog.GetDlgItem(IDOK), Qt::LeftButton);
                 });
                 Type(Qt::Key_W, Qt::ControlModifier);
                 SetModalDialogHook({});
                 Exit();
             },
             QStringLiteral("The swatches could not be saved in %1: ").arg(apptest::Q(swatches))},
            // Edit > Preferences, File Associations: the first type's editor typed, then OK.
            {"file types", types,
             [this](const QString& mark) {
                 SetPrefsSheetRunner([&](CPrefsPropertySheet& sheet) {
                     sheet.show();
                     sheet.SetActivePage(kFileAssociationsPage);
                     auto* editor = qobject_cast<QLineEdit*>(sheet.m_pageMediaFiles.GetDlgItem(kDefaultEditor));
                     EXPECT_NE(editor, nullptr);
                     if (editor) {
                         editor->setFocus();
                         editor->selectAll();
                         QTest::keyClicks(editor, mark);
                     }
                     apptest::ClickControl(sheet.GetDlgItem(IDOK));
                     const int result = sheet.result();
                     sheet.hide();
                     return result;
                 });
                 EXPECT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPreferences));
                 SetPrefsSheetRunner({});
                 Exit();
             },
             QStringLiteral("The file types could not be saved in %1: ").arg(apptest::Q(types))},
        };
    }

    // The program as its user started it once before: the shared files are there.
    void StartOnceBefore() {
        box.CursorFile("for-swatch.cur");
        Start();
        Exit();
        Start();
    }
    void Exit() {
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdExit));
        QApplication::processEvents();
        box.Stop();
    }
    QStringList Told(const Writer& w) const {
        QStringList told;
        for (const QString& message : box.prompts.messages)
            if (message.contains(w.told)) told << message;
        return told;
    }

    apptest::XdgSandbox xdg;  // the associations the file types' OK writes stay in the test's own home
};

}  // namespace

// Where the shared file stands, and what its write must keep of it.
TEST_F(SharedFilesKeepWhatTheFileIsTest, KeepLinksOwnerGroupAndMode) {
    const bool root = ::geteuid() == 0;
    struct Where {
        const char* what;
        bool needsRoot;
        mode_t folderMode;
        gid_t folderGroup;
        uid_t saver;
        gid_t saverGroup;
        // Makes what stands at `file` (there as the program wrote it); returns the file written.
        std::function<fs::path(const fs::path& file)> standFor;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool sameInode;  // written in place: other names see it
    };
    const auto own = [](const fs::path& file, uid_t uid, gid_t gid, mode_t mode) {
        EXPECT_EQ(::chown(file.c_str(), uid, gid), 0);
        EXPECT_EQ(::chmod(file.c_str(), mode), 0);
    };
    const Where wheres[] = {
        {"through a symbolic link", false, 0755, 0, 0, 0,
         [&](const fs::path& file) {
             const fs::path real = box.dir / "elsewhere" / file.filename();
             fs::create_directories(real.parent_path());
             fs::rename(file, real);
             own(real, ::geteuid(), ::getegid(), 0600);
             fs::create_symlink(real, file);
             return real;
         },
         ::geteuid(), ::getegid(), 0600, false},
        {"a file with another name", false, 0755, 0, 0, 0,
         [&](const fs::path& file) {
             own(file, ::geteuid(), ::getegid(), 0644);
             fs::create_hard_link(file, file.string() + "-other-name");
             return file;
         },
         ::geteuid(), ::getegid(), 0644, true},
        {"another user's file in a shared sticky folder", true, 01777, 0, kSaver, kSaver,
         [&](const fs::path& file) {
             own(file, kOtherUser, kOtherGroup, 0666);
             return file;
         },
         kOtherUser, kOtherGroup, 0666, true},
        {"another user's file in a group folder", true, 02775, kSharedGroup, kSaver, kSharedGroup,
         [&](const fs::path& file) {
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
        for (size_t k = 0; k < Writers().size(); ++k) {
            StartOnceBefore();
            const Writer writer = Writers()[k];
            SCOPED_TRACE(std::string(writer.name) + ", " + w.what);
            ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
            const fs::path folder = writer.file.parent_path();
            const fs::path file = w.standFor(writer.file);
            ASSERT_EQ(::chown(folder.c_str(), 0, w.folderGroup), 0);
            ASSERT_EQ(::chmod(folder.c_str(), w.folderMode), 0);
            const struct stat nameBefore = Lstat(writer.file);
            const struct stat before = Lstat(file);
            box.prompts.messages.clear();
            const QString mark = QStringLiteral("Zed%1").arg(k);
            {
                const SavingAs saver(w.saver, w.saverGroup);
                writer.changeAndWrite(mark);
            }
            EXPECT_EQ(Told(writer), QStringList{});
            EXPECT_TRUE(Bytes(orv::PathToQString(file)).contains(mark.toUtf8())) << "the file is written";
            const struct stat nameAfter = Lstat(writer.file);
            const struct stat after = Lstat(file);
            EXPECT_EQ(S_ISLNK(nameAfter.st_mode), S_ISLNK(nameBefore.st_mode)) << "a link stays a link";
            EXPECT_EQ(after.st_uid, w.owner);
            EXPECT_EQ(after.st_gid, w.group);
            EXPECT_EQ(after.st_mode & 07777, w.mode);
            if (w.sameInode) EXPECT_EQ(after.st_ino, before.st_ino) << "written in place";
            const QString other = orv::PathToQString(file) + "-other-name";
            if (QFile::exists(other)) EXPECT_EQ(Bytes(other), Bytes(orv::PathToQString(file)));
            ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
            EXPECT_EQ(HiddenIn(folder), std::vector<QString>{}) << "no working file left";
            EXPECT_EQ(HiddenIn(file.parent_path()), std::vector<QString>{}) << "no working file left";
            fs::remove_all(box.dir / "data");
            fs::remove_all(box.dir / "elsewhere");
        }
    }
}

// A folder that holds files, or the file made read-only, put at the name while the shared file is
// being written: nothing is written over, the message says which in words and no working file is
// left.
TEST_F(SharedFilesKeepWhatTheFileIsTest, AFolderOrAReadOnlyFilePutThereDuringTheWriteIsRefusedInWords) {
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
         "it was made read-only meanwhile: it was not written over"},
    };
    for (const Meanwhile& m : meanwhiles) {
        for (size_t k = 0; k < Writers().size(); ++k) {
            StartOnceBefore();
            const Writer writer = Writers()[k];
            SCOPED_TRACE(std::string(writer.name) + ", " + m.what);
            const QString path = orv::PathToQString(writer.file);
            const QByteArray before = Bytes(path);
            int changes = 0;
            orv::SetBeforePutInPlaceHook([&](const fs::path& target) {
                if (target != writer.file) return;
                ++changes;
                m.change(target);
            });
            box.prompts.messages.clear();
            writer.changeAndWrite(QStringLiteral("Zed%1").arg(k));
            orv::SetBeforePutInPlaceHook({});
            EXPECT_EQ(changes, 1);
            const QStringList told = Told(writer);
            ASSERT_EQ(told.size(), 1) << box.prompts.messages.join(" | ").toStdString();
            EXPECT_TRUE(told[0].contains(m.words)) << told[0].toStdString();
            if (QFileInfo(path).isDir()) {
                EXPECT_EQ(Bytes(path + "/inside.txt"), "kept");
            } else {
                EXPECT_EQ(Bytes(path), before) << "the read-only file as it was";
                EXPECT_EQ(Lstat(writer.file).st_mode & 07777, 0444u);
            }
            EXPECT_EQ(HiddenIn(writer.file.parent_path()), std::vector<QString>{}) << "no working file left";
            fs::remove_all(box.dir / "data");
        }
    }
}
