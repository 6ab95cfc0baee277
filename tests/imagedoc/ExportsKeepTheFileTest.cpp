// An export written over a file the user chose (the save dialog's typed name, OK to the options
// of GIF and JPEG 2000, Yes to the overwrite question) keeps what that file is: through a
// symbolic link the file it points to is written and the link stays; a second name sees the new
// content; another user's file saved by root, in a shared sticky folder or a group folder keeps
// its owner, group and mode; a folder or a read-only file put at the name during the write is
// refused in words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "../app/KeptFileRows.h"
#include "SavedDocumentKinds.h"
#include "editor/CursorEditorKinds.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdExportImage = 33300, kCmdExportPsd = 33301, kCmdExportPng = 33302, kCmdExportGif = 33319,
              kCmdExportJpeg2000 = 33332, kCmdSaveAsFilmstrip = 33389, kCmdExportAsLibrary = 32886,
              kCmdExportAsCursors = 33136;

class ExportsKeepTheFileTest : public imagedoctest::SaveFixture {
protected:
    void SetUp() override {
        RegisterCursorEditorKinds();  // the cursor windows, as the program's start registers them
        ASSERT_NO_FATAL_FAILURE(Start());
        // Other users go down to the rounds' folders; the temporary folder is any user's, as at a
        // desktop.
        ASSERT_EQ(::chmod(box.dir.path().c_str(), 0755), 0);
        ASSERT_EQ(::chmod((box.dir / "tmp").c_str(), 01777), 0);
        cursor = Path("arrow.cur");
        imagedoctest::Write(cursor, apptest::AppSandbox::CursorBytes(false));
        animated = Path("spin.ani");
        imagedoctest::Write(animated, apptest::AppSandbox::CursorBytes(true));
        library = Path("two.cul");
        ASSERT_TRUE(libuitest::WriteLibrary(library, libuitest::Named({"a", "b"})));
        oneCursor = Path("one.cul");
        ASSERT_TRUE(libuitest::WriteLibrary(oneCursor, libuitest::Named({"a"})));
        // Yes to the overwrite question (of a picture, a library or a cursor): the user chose the
        // file; OK to the options of the picture.
        box.prompts.overwriteAnswer = kIdYes;
        SetModalDialogHook([](CVtDialog& dialog) {
            QWidget* yes = dialog.GetDlgItem(IDYES);
            QTest::mouseClick(yes ? yes : dialog.GetDlgItem(IDOK), Qt::LeftButton);
        });
    }
    // The document's window brought up, the name typed into the save dialog that the command of
    // the menu bar (or of its sub-menu) opens.
    void Export(const QString& document, int command, const QString& typed) {
        CDocument* doc = box.app->OpenDocumentFile(document);
        ASSERT_NE(doc, nullptr);
        if (auto* list = dynamic_cast<CFileCulView*>(doc->GetFirstView())) {
            list->List().setFocus();
            QTest::keyClick(&list->List(), Qt::Key_A, Qt::ControlModifier);
        }
        QApplication::setActiveWindow(&box.Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box.Frame()));
        apptest::AnswerSaveDialog(typed);
        // The program's own messages, with the cause they add, as the user reads them.
        SetPrompts(nullptr);
        const bool chosen = apptest::ChooseMenuCommand(box.Frame(), command);
        QCoreApplication::processEvents();
        SetPrompts(&box.prompts);
        ASSERT_TRUE(chosen);
    }
    // The row of a command that exports `document` to the name typed; what the program said.
    keptfile::UserSave Exporting(const char* name, std::function<void(const QString&)> make, const QString& document,
                                 int command, std::function<bool(const QString&)> written) {
        return {name, std::move(make), {},
                [this, document, command](const QString& typed) {
                    box.prompts.messages.clear();
                    Export(document, command, typed);
                    return box.prompts.messages;
                },
                std::move(written), {}};
    }
    std::vector<keptfile::UserSave> Saves() {
        const auto older = [](const QString& file) { imagedoctest::Write(file, "an older file"); };
        const auto olderPicture = [](const QString& file) {
            QImage old(4, 4, QImage::Format_RGB32);
            old.fill(Qt::blue);
            ASSERT_TRUE(old.save(file));
        };
        const auto startsWith = [](const QByteArray& start) {
            return [start](const QString& file) { return imagedoctest::Bytes(file).startsWith(start); };
        };
        return {
            Exporting("export.png", olderPicture, cursor, kCmdExportPng,
                      [](const QString& file) { return QImage(file).size() == QSize(32, 32); }),
            Exporting("export.psd", older, cursor, kCmdExportPsd, startsWith("8BPS")),
            Exporting("export.bmp", older, cursor, kCmdExportImage, startsWith("BM")),
            // The options dialog comes before the save dialog: OK to what it shows.
            Exporting("export.gif", older, cursor, kCmdExportGif, startsWith("GIF8")),
            // The options dialog comes after the name is chosen, the file is looked at again after it.
            Exporting("export.jp2", older, cursor, kCmdExportJpeg2000, startsWith(QByteArray("\0\0\0\x0cjP  ", 8))),
            Exporting("strip.png", olderPicture, animated, kCmdSaveAsFilmstrip,
                      [](const QString& file) { return QImage(file).width() >= 32; }),
            Exporting("export.cul", [](const QString& file) { ASSERT_TRUE(libuitest::WriteLibrary(file, libuitest::Named({"old"}))); },
                      library, kCmdExportAsLibrary,
                      [](const QString& file) { return libuitest::LibraryNames(file) == std::vector<std::string>{"a", "b"}; }),
            // A single cursor exported as cursors is saved under the name typed. Export as Cursors of
            // several cursors has no row: it writes each into the chosen folder under a name no file
            // has yet, so no file of anyone's is ever written over.
            Exporting("a.cur", older, oneCursor, kCmdExportAsCursors, startsWith(QByteArray("\0\0\2\0", 4))),
        };
    }

    imagedoctest::LibraryKinds libraryKinds;
    QString cursor, animated, library, oneCursor;
};

}  // namespace

TEST_F(ExportsKeepTheFileTest, LinksOwnerGroupAndModeStay) {
    keptfile::KeepsWhatTheFileIs(Saves(), keptfile::InSandbox(box, {}, {}));
}

TEST_F(ExportsKeepTheFileTest, AFolderOrAReadOnlyFilePutThereDuringTheWriteIsRefusedInWords) {
    keptfile::RefusesWhatIsPutThere(Saves(), keptfile::InSandbox(box, {}, {}));
}
