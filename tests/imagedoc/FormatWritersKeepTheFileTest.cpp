// The picture writers beside PNG and BMP (JPEG, GIF, JPEG 2000, Photoshop), reached by Ctrl+S of
// a picture opened in that format and by Save As with the name typed and the type chosen, keep
// what the file is: through a link the file it points to is written and the link stays; a file
// with another name, another user's file in a shared sticky folder or a group folder keep their
// inode, owner, group and mode; a folder or a read-only file put at the name during the write is
// refused in words. ImageMagick judges what was written.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <cstdlib>
#include <string>
#include <vector>

#include "../app/AppTestSupport.h"
#include "../app/KeptFileRows.h"
#include "SavedDocumentKinds.h"
#include "common/TestSupport.h"
#include "imagedoc/ImageViewMath.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdSaveAs = 57604, kOverwriteImage = 1220;
const char* const kWrittenFormats[] = {"big.jpg", "big.gif", "big.jp2", "big.psd"};

// A red picture in the format its name tells, made by ImageMagick.
void MakeRed(const QString& path) {
    ASSERT_EQ(orvtest::RunCommand("convert -size 64x48 'xc:rgb(200,30,30)' -depth 8 -type TrueColor '" + path.toStdString() + "'"), 0)
        << "ImageMagick";
}

// Whether ImageMagick reads the file as the format its name tells, and the red inverted in it
// (within what a lossy writer changes).
bool HoldsInvertedRed(const QString& path) {
    const std::string file = "'" + path.toStdString() + "[0]'";
    std::string format, rgb;
    if (orvtest::RunCommand("identify -format %m " + file + " 2>/dev/null", &format) != 0 ||
        orvtest::RunCommand("convert " + file + " -crop 1x1+3+3 -depth 8 rgb:- 2>/dev/null", &rgb) != 0 || rgb.size() != 3)
        return false;
    const std::string suffix = QFileInfo(path).suffix().toUpper().toStdString();
    if (format != (suffix == "JPG" ? "JPEG" : suffix)) return false;
    const int want[] = {55, 225, 225};
    for (int i = 0; i < 3; ++i)
        if (std::abs(static_cast<uint8_t>(rgb[i]) - want[i]) > 12) return false;
    return true;
}

class FormatWritersKeepTheFileTest : public imagedoctest::SaveFixture {
protected:
    void SetUp() override {
        if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick makes and judges the pictures";
    }
    // The options a format asks for on the way (JPEG 2000's, GIF's) taken as they are shown,
    // Yes to writing over the file another program may have changed, then the command.
    QStringList Said(const std::function<void()>& command) {
        SetModalDialogHook([this](CVtDialog& dialog) {
            if (dialog.GetTemplateId() == kOverwriteImage) {
                ++overwriteAsked;
                return QTest::mouseClick(dialog.GetDlgItem(IDYES), Qt::LeftButton);
            }
            if (QWidget* ok = dialog.GetDlgItem(IDOK)) QTest::mouseClick(ok, Qt::LeftButton);
        });
        box.AnswerYesToChangedFiles();
        box.prompts.messages.clear();
        command();
        QCoreApplication::processEvents();
        SetModalDialogHook({});
        return box.prompts.messages;
    }
    // The picture opened as the user opens a file: a question on the way (the file was not read)
    // is closed and fails the row.
    CDocument* Opened(const QString& path) {
        QList<int> asked;
        SetModalDialogHook([&](CVtDialog& dialog) {
            asked << dialog.GetTemplateId();
            static_cast<QDialog&>(dialog).reject();
        });
        CDocument* opened = box.app->OpenDocumentFile(path);
        SetModalDialogHook({});
        EXPECT_TRUE(asked.isEmpty()) << "asked " << asked.size() << " questions opening " << path.toStdString();
        return opened;
    }
    // Each format's picture opened and inverted, then Ctrl+S with the focus on the picture.
    std::vector<keptfile::UserSave> CtrlSOfEachFormat() {
        std::vector<keptfile::UserSave> saves;
        for (const char* name : kWrittenFormats)
            saves.push_back({name, MakeRed,
                             [this](const QString& path) {
                                 doc = Opened(path);
                                 ASSERT_NE(doc, nullptr);
                                 Edit(doc);
                             },
                             [this](const QString&) { return Said([this] { Type(Qt::Key_S, Qt::ControlModifier); }); },
                             HoldsInvertedRed, [this] { return doc->IsModified(); }});
        return saves;
    }
    // A PNG picture inverted, then Save As through the menu bar: the type of each format chosen
    // and the name typed over the file; Yes to "Overwrite this Image file?".
    std::vector<keptfile::UserSave> SaveAsEachFormat() {
        std::vector<keptfile::UserSave> saves;
        for (const char* name : kWrittenFormats)
            saves.push_back({name, MakeRed,
                             [this](const QString&) {
                                 QImage red(64, 48, QImage::Format_RGB32);
                                 red.fill(QColor(200, 30, 30));
                                 const QString source = apptest::Q(box.dir / "source.png");
                                 ASSERT_TRUE(red.save(source));
                                 doc = Opened(source);
                                 ASSERT_NE(doc, nullptr);
                                 Edit(doc);
                             },
                             [this](const QString& path) {
                                 const int kind = imagedoc::SaveKindOfPath(path, 0);
                                 apptest::AnswerSaveDialog(path, imagedoc::SaveFilterRowOfKind(kind));
                                 overwriteAsked = 0;
                                 QStringList said =
                                     Said([this] { EXPECT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdSaveAs)); });
                                 if (overwriteAsked != 1) said << "no question before writing over the file";
                                 return said;
                             },
                             HoldsInvertedRed, [this] { return doc->IsModified(); }});
        return saves;
    }
    void Stop() {
        if (doc) doc->SetModifiedFlag(false);
        doc = nullptr;
        box.Stop();
    }

    CDocument* doc = nullptr;
    int overwriteAsked = 0;
};

}  // namespace

TEST_F(FormatWritersKeepTheFileTest, CtrlSKeepsLinksOwnerGroupAndMode) {
    keptfile::ExpectEachSaveKeepsWhatTheFileIs(box, CtrlSOfEachFormat(), [this] { Start(); }, [this] { Stop(); });
}

TEST_F(FormatWritersKeepTheFileTest, SaveAsOverTheFileKeepsLinksOwnerGroupAndMode) {
    keptfile::ExpectEachSaveKeepsWhatTheFileIs(box, SaveAsEachFormat(), [this] { Start(); }, [this] { Stop(); });
}

TEST_F(FormatWritersKeepTheFileTest, CtrlSRefusesAFolderOrAReadOnlyFilePutThereDuringTheWrite) {
    keptfile::ExpectEachSaveRefusesWhatIsPutThere(box, CtrlSOfEachFormat(), [this] { Start(); }, [this] { Stop(); });
}

TEST_F(FormatWritersKeepTheFileTest, SaveAsRefusesAFolderOrAReadOnlyFilePutThereDuringTheWrite) {
    keptfile::ExpectEachSaveRefusesWhatIsPutThere(box, SaveAsEachFormat(), [this] { Start(); }, [this] { Stop(); });
}
