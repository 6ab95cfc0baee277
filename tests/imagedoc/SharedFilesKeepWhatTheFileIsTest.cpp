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

#include <filesystem>
#include <functional>

#include "../app/AppTestSupport.h"
#include "../app/KeptFileRows.h"
#include "ControlClicks.h"
#include "SavedDocumentKinds.h"
#include "common/TestSupport.h"
#include "desktop/AssociationStore.h"
#include "desktop/MediaTypes.h"
#include "platform/QtConvert.h"
#include "preferences/PrefsSheet.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

constexpr int kCmdExit = 57665, kCmdPreferences = 33046, kAddSwatch = 1204, kSwatchName = 5487;
constexpr int kFileAssociationsPage = 3, kDefaultEditor = 5266;

using imagedoctest::Bytes;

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

    // Each shared file at the name the program keeps it under; a round moves it where the round
    // wants it (behind a link).
    std::vector<keptfile::UserSave> Saves() {
        std::vector<keptfile::UserSave> saves;
        int n = 0;
        for (const Writer& w : Writers()) {
            const QString mark = QStringLiteral("Zed%1").arg(n++);
            saves.push_back({w.file.string(),
                             [kept = w.file](const QString& file) {
                                 if (orv::QStringToPath(file) != kept) fs::rename(kept, orv::QStringToPath(file));
                             },
                             {},
                             [this, w, mark](const QString&) {
                                 box.prompts.messages.clear();
                                 w.changeAndWrite(mark);
                                 return Told(w);
                             },
                             [mark](const QString& file) { return Bytes(file).contains(mark.toUtf8()); },
                             {}});
        }
        return saves;
    }
    // Each round starts from a program started once before and ends with the program, its shared
    // files gone.
    keptfile::Rounds EachRound() {
        return {{},
                [this] {
                    StartOnceBefore();
                    // The start reads the file types beside the window: done before a round
                    // watches the writes.
                    WaitForProgramMediaTypes();
                    ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
                },
                [this] {
                    box.Stop();
                    fs::remove_all(box.dir / "data");
                },
                box.dir / "tmp"};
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

TEST_F(SharedFilesKeepWhatTheFileIsTest, KeepLinksOwnerGroupAndMode) { keptfile::KeepsWhatTheFileIs(Saves(), EachRound()); }

// A folder that holds files, or the file made read-only, put at the name while the shared file is
// being written: nothing is written over, the message says which in words and no working file is
// left.
TEST_F(SharedFilesKeepWhatTheFileIsTest, AFolderOrAReadOnlyFilePutThereDuringTheWriteIsRefusedInWords) {
    keptfile::RefusesWhatIsPutThere(Saves(), EachRound());
}

// The file made read-only by its user before the command: the user's mark that it stays as it
// is. Nothing is written over it, the start's own look at the file included, and the command
// says so in words; the next start reads what the file holds.
TEST_F(SharedFilesKeepWhatTheFileIsTest, AFileMadeReadOnlyBeforeTheCommandIsLeftAndSaidInWords) {
    int n = 0;
    for (const Writer& w : Writers()) {
        SCOPED_TRACE(w.name);
        const QString mark = QStringLiteral("Ro%1").arg(n++);
        StartOnceBefore();
        Exit();
        ASSERT_EQ(::chmod(w.file.c_str(), 0444), 0);
        const QByteArray before = Bytes(apptest::Q(w.file));
        const struct stat seen = imagedoctest::Lstat(w.file);
        Start();
        WaitForProgramMediaTypes();
        box.prompts.messages.clear();
        w.changeAndWrite(mark);
        const QStringList told = Told(w);
        ASSERT_EQ(told.size(), 1) << box.prompts.messages.join(" | ").toStdString();
        EXPECT_TRUE(told[0].contains(orv::kReadOnlyRefusal)) << told[0].toStdString();
        EXPECT_EQ(Bytes(apptest::Q(w.file)), before);
        const struct stat after = imagedoctest::Lstat(w.file);
        EXPECT_EQ(after.st_ino, seen.st_ino) << "not replaced";
        EXPECT_EQ(after.st_mode & 07777, 0444u);
        EXPECT_EQ(imagedoctest::HiddenIn(apptest::Q(w.file.parent_path())), std::vector<QString>{}) << "no working file left";
        fs::remove_all(box.dir / "data");
    }
}
