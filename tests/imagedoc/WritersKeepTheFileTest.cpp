// A file of the user's that the save cannot write where it is is not replaced apart from what it
// is: a read-only file with another name (a hard link), chosen again in the save dialog that
// Ctrl+S opens for it, is refused in words and stays as it was under both names. The program's
// save dialog refuses the name at once (and is then left with Esc); a name given past it (the
// cursors' scripted one) is refused by the write.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "../app/AppTestSupport.h"
#include "SavedDocumentKinds.h"
#include "SavingAsAnotherUser.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace fs = std::filesystem;

namespace {

// Root tests as an ordinary user, the file's owner: the read-only mode then holds for the saver.
constexpr uid_t kOwner = 2;
constexpr gid_t kOwnerGroup = 2;

using imagedoctest::Bytes;
using imagedoctest::HiddenIn;
using imagedoctest::Lstat;
using imagedoctest::SavingAs;

class WritersKeepTheFileTest : public imagedoctest::SaveFixture {};

}  // namespace

TEST_F(WritersKeepTheFileTest, AReadOnlyFileWithAnotherNameChosenAgainIsRefusedNotReplaced) {
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? kOwner : ::geteuid();
    const gid_t group = root ? kOwnerGroup : ::getegid();
    const imagedoctest::LibraryKinds libraryKinds;
    // Every question of the documents answered Yes (to write over the file), every message kept.
    const auto answerYes = [this] {
        SetMessageBoxHook([this](const QString&, const QString& text, uint32_t style) {
            box.prompts.messages << text;
            return (style & 0x0F) == MB_YESNO ? kIdYes : kIdOk;
        });
    };
    for (const imagedoctest::SavedKind& k : imagedoctest::EverySavedKind()) {
        SCOPED_TRACE(k.name);
        Start();
        ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
        const QString folder = apptest::Q(box.dir / "own");
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString file = folder + "/" + k.name, other = file + "-other-name";
        k.make(file);
        fs::create_hard_link(orv::QStringToPath(file), orv::QStringToPath(other));
        // The owner's own folder and file: a new file could be put at the name.
        for (const QString& path : {folder, file}) ASSERT_EQ(::chown(orv::QStringToPath(path).c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(orv::QStringToPath(file).c_str(), 0444), 0);
        const QByteArray before = Bytes(file);
        const struct stat seen = Lstat(orv::QStringToPath(file));
        CDocument* doc = box.app->OpenDocumentFile(file);
        ASSERT_NE(doc, nullptr);
        Edit(doc);

        // Ctrl+S asks for a name; the user gives the same one and says Yes to writing over it.
        const bool cursorKind = QString(k.name).endsWith(".cur") || QString(k.name).endsWith(".ani");
        box.prompts.saveAsAnswer = file;
        box.prompts.overwriteAnswer = kIdYes;
        int dialogSeen = 0;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (!edit || !edit->isVisible()) return;
            QApplication::setActiveWindow(dialog);
            edit->setFocus();
            if (dialogSeen++ > 0) return QTest::keyClick(edit, Qt::Key_Escape);
            edit->selectAll();
            QTest::keyClicks(edit, file);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        if (!cursorKind) poll.start(20);
        SetModalDialogHook([](CVtDialog& dialog) {
            if (QWidget* yes = dialog.GetDlgItem(IDYES)) return QTest::mouseClick(yes, Qt::LeftButton);
            if (QWidget* ok = dialog.GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
        });
        answerYes();
        box.prompts.messages.clear();
        const fs::path temporary = box.dir / "tmp";
        ASSERT_EQ(::chown(temporary.c_str(), owner, group), 0);
        {
            const SavingAs saver(root ? owner : 0, group);
            Type(Qt::Key_S, Qt::ControlModifier);
        }
        poll.stop();
        ASSERT_EQ(::chown(temporary.c_str(), ::geteuid(), ::getegid()), 0);
        SetModalDialogHook({});

        const QStringList& messages = box.prompts.messages;
        const QString words = cursorKind ? QString::fromStdString(orv::FileErrorWords(EACCES)) : "This file is set to read-only.";
        EXPECT_TRUE(messages.join(" | ").contains(words)) << "said in words: " << messages.join(" | ").toStdString();
        if (!cursorKind) EXPECT_EQ(dialogSeen, 2) << "the save dialog refused the name and stayed open";
        EXPECT_TRUE(doc->IsModified()) << "the edits are kept";
        const struct stat after = Lstat(orv::QStringToPath(file));
        EXPECT_EQ(after.st_ino, seen.st_ino) << "not replaced by a new file";
        EXPECT_EQ(after.st_nlink, 2u) << "the other name stays the same file";
        EXPECT_EQ(after.st_mode & 07777, 0444u);
        EXPECT_EQ(Bytes(file), before);
        EXPECT_EQ(Bytes(other), before);
        EXPECT_EQ(HiddenIn(folder), std::vector<QString>{}) << "no working file left";
        doc->SetModifiedFlag(false);
        box.Stop();
        QDir(folder).removeRecursively();
    }
}
