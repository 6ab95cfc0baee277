// An export written over a file the user chose (the save dialog's typed name, Yes to the
// overwrite question) keeps what that file is: through a symbolic link the file it points to is
// written and the link stays; a second name sees the new content; another user's file in a
// shared sticky folder or a group folder keeps its owner, group and mode; a folder or a read-only
// file put at the name during the write is refused in words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "KeptFileRounds.h"
#include "SavedDocumentKinds.h"
#include "editor/CursorEditorKinds.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdExportImage = 33300, kCmdExportPsd = 33301, kCmdExportPng = 33302, kCmdSaveAsFilmstrip = 33389,
              kCmdExportAsLibrary = 32886;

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
        // Yes to the overwrite question (of a picture or of a library): the user chose the file; OK
        // to the options of the picture.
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
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), command));
        QCoreApplication::processEvents();
    }
    std::vector<keptfile::Writer> Writers() {
        const auto older = [](const QString& file) { imagedoctest::Write(file, "an older file"); };
        const auto olderPicture = [](const QString& file) {
            QImage old(4, 4, QImage::Format_RGB32);
            old.fill(Qt::blue);
            ASSERT_TRUE(old.save(file));
        };
        return {
            {"a cursor exported as PNG", QStringLiteral("export.png"), {}, olderPicture,
             [this](const QString& folder) { Export(cursor, kCmdExportPng, folder + "/export.png"); },
             [](const QString& file) { return QImage(file).size() == QSize(32, 32); }},
            {"a cursor exported as PSD", QStringLiteral("export.psd"), {}, older,
             [this](const QString& folder) { Export(cursor, kCmdExportPsd, folder + "/export.psd"); },
             [](const QString& file) { return imagedoctest::Bytes(file).startsWith("8BPS"); }},
            {"a cursor exported as a BMP picture", QStringLiteral("export.bmp"), {}, older,
             [this](const QString& folder) { Export(cursor, kCmdExportImage, folder + "/export.bmp"); },
             [](const QString& file) { return imagedoctest::Bytes(file).startsWith("BM"); }},
            {"an animated cursor saved as a filmstrip", QStringLiteral("strip.png"), {}, olderPicture,
             [this](const QString& folder) { Export(animated, kCmdSaveAsFilmstrip, folder + "/strip.png"); },
             [](const QString& file) { return QImage(file).width() >= 32; }},
            {"a library's cursors exported as a library", QStringLiteral("export.cul"), {},
             [](const QString& file) { ASSERT_TRUE(libuitest::WriteLibrary(file, libuitest::Named({"old"}))); },
             [this](const QString& folder) { Export(library, kCmdExportAsLibrary, folder + "/export.cul"); },
             [](const QString& file) { return libuitest::LibraryNames(file) == std::vector<std::string>{"a", "b"}; }},
            // Export as Cursors of several cursors has no row: it writes each into the chosen folder
            // under a name no file has yet, so no file of anyone's is ever written over.
        };
    }

    imagedoctest::LibraryKinds libraryKinds;
    QString cursor, animated, library;
};

}  // namespace

TEST_F(ExportsKeepTheFileTest, LinksOwnerGroupAndModeStay) {
    int n = 0;
    for (const keptfile::Writer& w : Writers())
        keptfile::KeepsWhatTheFileIs(w, Path("writer" + std::to_string(++n)), box.prompts.messages);
}

TEST_F(ExportsKeepTheFileTest, AFolderOrAReadOnlyFilePutThereDuringTheWriteIsRefusedInWords) {
    int n = 0;
    for (const keptfile::Writer& w : Writers())
        keptfile::RefusesWhatComesMeanwhile(w, Path("writer" + std::to_string(++n)), box.prompts.messages);
}
