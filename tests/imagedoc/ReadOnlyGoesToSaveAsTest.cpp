// Ctrl+S of a document whose file is read-only (its mode gives no write to anyone) asks for a new
// name in the save dialog instead of writing over the file, also when the program runs as root,
// whom the system lets write anything: the file stays as it was, and a cancelled dialog leaves
// the document modified.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "SavedDocumentKinds.h"
#include "SavingAsAnotherUser.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "library/CursorLibrary.h"
#include "library/ui/FileExeView.h"
#include "platform/QtConvert.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

using imagedoctest::Bytes;
using imagedoctest::Lstat;

class ReadOnlyGoesToSaveAsTest : public imagedoctest::SaveFixture {
protected:
    // The kinds Ctrl+S writes, and a program file whose cursor is replaced.
    std::vector<imagedoctest::SavedKind> Kinds() {
        std::vector<imagedoctest::SavedKind> kinds = imagedoctest::EverySavedKind();
        kinds.push_back({"tools.dll",
                         [](const QString& file) {
                             std::vector<std::unique_ptr<CIconGroup>> groups;
                             for (const char* n : {"a", "b", "c"}) groups.push_back(libuitest::StaticGroup(n, n[0]));
                             ASSERT_TRUE(orv::WriteCursorLibraryDll(orv::QStringToPath(file), orv::GroupPointers(groups)).ok());
                         },
                         {}});
        return kinds;
    }
    // Edits as the user does; a program gets one of its cursors replaced from a cursor file.
    void Change(CDocument* doc) {
        auto* program = dynamic_cast<CFileExeView*>(doc->GetFirstView());
        if (!program) return Edit(doc);
        std::vector<uint8_t> bytes;
        const auto image = cursortest::MakeImage(32, 32, 32, 40);
        const CIconImage* images[] = {image.get()};
        ASSERT_TRUE(WriteCurToMemory(bytes, images));
        const QString cur = apptest::Q(box.dir / "replacing.cur");
        imagedoctest::Write(cur, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        program->List().setFocus();
        program->List().DeselectAll();
        program->List().SetSel(0, true);
        ASSERT_TRUE(program->ReplaceCursorFromFile(cur));
        ASSERT_TRUE(doc->IsModified());
    }

    // The program's own save dialogs, the cursors' included.
    apptest::RealCursorSaveDialog dialogs;
};

}  // namespace

TEST_F(ReadOnlyGoesToSaveAsTest, CtrlSOfAReadOnlyFileOpensSaveAsAndLeavesTheFile) {
    const imagedoctest::LibraryKinds libraryKinds;
    for (const imagedoctest::SavedKind& k : Kinds()) {
        SCOPED_TRACE(k.name);
        Start();
        SetPrompts(&dialogs);
        const QString path = apptest::Q(box.dir / "kept" / k.name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        k.make(path);
        ASSERT_EQ(::chmod(orv::QStringToPath(path).c_str(), 0444), 0);
        const QByteArray before = Bytes(path);
        CDocument* doc = box.app->OpenDocumentFile(path);
        ASSERT_NE(doc, nullptr);
        Change(doc);
        if (HasFatalFailure()) return;
        box.prompts.messages.clear();
        dialogs.messages.clear();
        dialogs.asked.clear();
        // The save dialog, as it opens, is left with Esc; any other question is noted and left.
        QStringList opened, questions;
        SetModalDialogHook([&](CVtDialog& dialog) {
            questions << QString::number(dialog.GetTemplateId());
            dialog.EndDialog(IDCANCEL);
        });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            opened << dialog->windowTitle();
            QApplication::setActiveWindow(dialog);
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        poll.start(20);
        Type(Qt::Key_S, Qt::ControlModifier);
        poll.stop();
        SetModalDialogHook({});
        EXPECT_EQ(opened.size(), 1) << "the save dialog: " << opened.join(" | ").toStdString();
        EXPECT_EQ(questions, QStringList{}) << "no question about writing over the file";
        const QStringList said = box.prompts.messages + dialogs.messages;
        EXPECT_EQ(said, QStringList{}) << said.join(" | ").toStdString();
        EXPECT_EQ(Bytes(path), before) << "the read-only file as it was";
        EXPECT_EQ(Lstat(orv::QStringToPath(path)).st_mode & 07777, 0444u);
        EXPECT_TRUE(doc->IsModified()) << "the change is still the document's";
        EXPECT_EQ(imagedoctest::HiddenIn(QFileInfo(path).absolutePath()), std::vector<QString>{});
        doc->SetModifiedFlag(false);
        SetPrompts(&box.prompts);
        box.Stop();
        QDir(QFileInfo(path).absolutePath()).removeRecursively();
    }
}
