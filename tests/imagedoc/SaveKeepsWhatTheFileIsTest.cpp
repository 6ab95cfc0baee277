// Ctrl+S of every kind of document keeps what its file is: through a symbolic link the file it
// points to is written and the link stays; a file with another name (a hard link), another user's
// file in a shared sticky folder or in a group folder, another user's file saved by root keep
// their inode where a rename would change them, and their owner, group and mode; a folder or a
// read-only file put at the name during the write is refused in words. No working file is left.
// A writer of the program that renames over a name without the one save primitive fails the
// source check at the end.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "../app/AppTestSupport.h"
#include "../app/KeptFileRows.h"
#include "SavedDocumentKinds.h"
#include "SavingAsAnotherUser.h"
#include "common/TestSupport.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdSaveAs = 57604, kOverwriteImage = 1220;

using imagedoctest::HiddenIn;
using imagedoctest::Write;

class SaveKeepsWhatTheFileIsTest : public imagedoctest::SaveFixture {
protected:
    // Each kind of document opened and changed, then Ctrl+S with the focus where the user has
    // it; Yes to writing over a file another program changed, where the rows put one there.
    std::vector<keptfile::UserSave> CtrlSOfEveryKind(bool yesToChangedFiles) {
        std::vector<keptfile::UserSave> saves;
        for (const imagedoctest::SavedKind& k : imagedoctest::EverySavedKind())
            saves.push_back({k.name, k.make,
                             [this](const QString& name) {
                                 doc = box.app->OpenDocumentFile(name);
                                 ASSERT_NE(doc, nullptr);
                                 Edit(doc);
                                 box.prompts.messages.clear();
                             },
                             [this, yesToChangedFiles](const QString&) {
                                 if (yesToChangedFiles) box.AnswerYesToChangedFiles();
                                 box.prompts.messages.clear();
                                 Type(Qt::Key_S, Qt::ControlModifier);
                                 return box.prompts.messages;
                             },
                             k.written, [this] { return doc->IsModified(); }});
        return saves;
    }
    void Stop() {
        if (doc) doc->SetModifiedFlag(false);
        doc = nullptr;
        box.Stop();
    }

    const imagedoctest::LibraryKinds libraryKinds;
    CDocument* doc = nullptr;
};

}  // namespace

// Where the file of each kind stands, and what Ctrl+S must keep of it.
TEST_F(SaveKeepsWhatTheFileIsTest, CtrlSKeepsLinksOwnerGroupAndMode) {
    keptfile::ExpectEachSaveKeepsWhatTheFileIs(box, CtrlSOfEveryKind(false), [this] { Start(); }, [this] { Stop(); });
}

// A folder that holds files, or the file made read-only, put at the name while the document is
// being written (right before the new file would be put in place), and a folder put there before
// Ctrl+S: nothing is written over, the message says which in words, the document stays modified
// and no working file is left.
TEST_F(SaveKeepsWhatTheFileIsTest, AFolderOrAReadOnlyFilePutThereDuringTheWriteIsRefusedInWords) {
    keptfile::Rounds rounds = keptfile::InSandbox(box, [this] { Start(); }, [this] { Stop(); });
    rounds.changesBeforeTheCommand = true;
    keptfile::RefusesWhatIsPutThere(CtrlSOfEveryKind(true), rounds);
}

// Save As onto a symbolic link: "Overwrite this Image file?" is asked, Yes writes the file the
// link points to, and the link stays.
TEST_F(SaveKeepsWhatTheFileIsTest, SaveAsOntoALinkWritesTheFileItPointsTo) {
    Start();
    QImage picture(16, 8, QImage::Format_RGB32);
    picture.fill(QColor(20, 90, 160));
    const QString source = apptest::Q(box.dir / "c.png");
    ASSERT_TRUE(picture.save(source));
    ASSERT_TRUE(QDir().mkpath(apptest::Q(box.dir / "other")));
    const QString real = apptest::Q(box.dir / "other/real.png");
    Write(real, "an older picture");
    const QString link = apptest::Q(box.dir / "lnk2.png");
    ASSERT_TRUE(QFile::link("other/real.png", link));
    CDocument* doc = box.app->OpenDocumentFile(source);
    ASSERT_NE(doc, nullptr);
    int overwriteAsked = 0;
    SetModalDialogHook([&](CVtDialog& dialog) {
        if (dialog.GetTemplateId() == kOverwriteImage) {
            ++overwriteAsked;
            QTest::mouseClick(dialog.GetDlgItem(IDYES), Qt::LeftButton);
            return;
        }
        if (QWidget* ok = dialog.GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
    });
    apptest::AnswerSaveDialog(link);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs));
    QCoreApplication::processEvents();
    SetModalDialogHook({});
    EXPECT_EQ(overwriteAsked, 1);
    EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays";
    const QImage written(real);
    ASSERT_FALSE(written.isNull()) << "the file the link points to holds the picture";
    EXPECT_EQ(written.pixelColor(1, 1), QColor(20, 90, 160));
    EXPECT_EQ(HiddenIn(apptest::Q(box.dir / "other")), std::vector<QString>{});
}

namespace {

// The files of src/ whose text has a line the pattern matches (a line-wise pattern), by their
// path from the top of the source tree.
std::set<QString> SourcesWith(const QRegularExpression& pattern) {
    const QString top = QDir::cleanPath(orv::ToQString(orvtest::DataFile("").string()) + "/../..");
    std::set<QString> found;
    for (QDirIterator it(top + "/src", {"*.cpp", "*.h", "*.c"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        if (QString::fromUtf8(file.readAll()).contains(pattern)) found.insert(QDir(top).relativeFilePath(path));
    }
    return found;
}

// Each file found is allowed, and each allowed file is still found (a list that says what is).
void ExpectOnlyAllowed(const std::set<QString>& found, const std::map<QString, const char*>& allowed, const char* doing) {
    for (const QString& file : found)
        EXPECT_TRUE(allowed.count(file)) << file.toStdString() << " " << doing << " without the save primitive";
    for (const auto& [file, why] : allowed)
        EXPECT_TRUE(found.count(file)) << file.toStdString() << " (" << why << ") no longer " << doing;
}

}  // namespace

// Renames over a name, the toolkit's settings sync and fixed modes outside the save are found by
// scripts/check-writers.py (run by ctest).

// No writer of the program opens a named file so that its old content goes before the new one is
// whole (truncation, an open that creates or writes over what is there, a picture or print
// written by name): a cut write would leave the user's file empty or half written, and through
// a link or a hard link there is no going back. Files made new and exclusively (O_EXCL, an
// append that makes nothing of what is there) are no such writers; the rest are named with why
// they may.
TEST(SavePrimitive, NoOtherWriterTruncatesANamedFileInPlace) {
    const std::map<QString, const char*> allowed = {
        {"src/platform/core/AtomicSave.cpp", "the primitive: the old content is kept aside and put back"},
        {"src/platform/core/WorkingFiles.cpp", "the primitive's notes: the start puts a cut file's old content back"},
        {"src/util/CFile.cpp", "the handle layer; no writer of the program creates through it"},
        {"src/util/CFile.h", "the handle layer; no writer of the program creates through it"},
        {"src/util/BinaryIo.cpp", "the handle layer; no writer of the program creates through it"},
        {"src/util/BinaryIo.h", "the handle layer; no writer of the program creates through it"},
        {"src/platform/ProfileStore.cpp", "copies of the settings in a private temporary folder"},
        {"src/library/PackageCompiler.cpp", "its own temporary file, just made new in the private folder"},
        {"src/browse/web/WebBrowser.cpp", "the print's own working file, made new beside its target"},
        {"src/devices/PrintJob.cpp", "the print's own working file, made new beside its target"},
        {"src/devices/AppPrinter.cpp", "names the print's target; the print writes its working file"},
        {"src/formats/StuffItArchive.cpp", "cuts back its own working file of the save primitive"},
        {"src/desktop/SingleInstance.cpp", "lock files, never written"},
        {"src/platform/core/SharedFile.cpp", "lock files, never written"},
        {"src/editor/CursorViewClipboard.cpp", "a picture written into memory"},
        {"src/settings/AppSettings.cpp", "values written into memory"},
        {"src/librarian/tools/MakeVtLibIco.cpp", "a build step writing the file it is given"},
        {"src/program/DialogViewer.cpp", "a developer's viewer writing the screenshot it is asked for"},
    };
    const QRegularExpression truncates(
        R"(^(?!.*\b(O_EXCL|Append|NewOnly)\b).*()"
        R"(\bO_TRUNC\b|\bO_CREAT\b|(?<![\w.>])f?truncate\s*\(|\bfopen\s*\([^;]*"[wa]|\bofstream\b|)"
        R"((QIODevice|QFile)::(WriteOnly|Truncate)\b|\bCreateFileForWrite\s*\(|\bmodeCreate\b|\bcreat\s*\(|)"
        R"(\.save\(\s*[^)\s]|setOutputFileName\())",
        QRegularExpression::MultilineOption);
    ASSERT_TRUE(truncates.isValid()) << truncates.errorString().toStdString();
    const std::set<QString> truncating = SourcesWith(truncates);
    ASSERT_TRUE(truncating.count("src/platform/core/AtomicSave.cpp")) << "the check finds truncations";
    ExpectOnlyAllowed(truncating, allowed, "truncates a named file in place");
}
