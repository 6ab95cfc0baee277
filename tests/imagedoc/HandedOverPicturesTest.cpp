// Pictures handed over to a new image window (pasted, sent by a host plug-in) exist nowhere on
// disk: closing their window asks "Save Changes?" in the real dialog, as for any new work.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "devices/OvpsFile.h"
#include "imagedoc/DibDoc.h"
#include "platform/Document.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"

namespace {

constexpr int kCmdPasteAsNewImage = 32896;
constexpr int kSaveChangesDialog = 1229;

class HandedOverPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        box.Frame().show();
        QApplication::setActiveWindow(&box.Frame());
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        SetModalDialogHook({});
        SetPrompts(&box.prompts);
        box.Stop();
    }
    apptest::AppSandbox box;
};

}  // namespace

TEST_F(HandedOverPicturesTest, ClosingAHandedOverPictureAsks) {
    // The real question, answered by its buttons.
    struct RealQuestions : apptest::ScriptedPrompts {
        int SaveChanges(const QString& path) override { return CAppPrompts::SaveChanges(path); }
    } prompts;
    prompts.transferAction = 1;  // a transferred picture opens as an image
    SetPrompts(&prompts);

    const auto pasted = [this] {
        QImage picture(12, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QApplication::clipboard()->setImage(picture);
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage)) << "Edit > Paste as a New Image";
    };
    const auto transferred = [this] {
        const std::string folder = GetOvpsTransferFolder();
        ASSERT_FALSE(folder.empty());
        const uint8_t rgba[] = {255, 0, 0, 255, 0, 0, 255, 255};
        ASSERT_TRUE(WriteOvpsFile(folder + "ovps00001.ovp", 2, 1, 4, rgba));
        for (int tick = 0; tick < 40; ++tick) box.Frame().OnTimer();
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder + "ovps00001.ovp"))) << "the only copy is ours";
    };
    struct Case {
        const char* source;
        std::function<void()> handOver;
        int answer;
    };
    const Case cases[] = {
        {"pasted", pasted, IDCANCEL}, {"pasted", pasted, IDNO},
        {"transferred", transferred, IDCANCEL}, {"transferred", transferred, IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << ", answer " << c.answer);
        c.handOver();
        ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
        CDocument* doc = box.DocsAt(kTplImage)[0];
        const QString title = doc->GetTitle();
        QStringList shown;
        SetModalDialogHook([&](CVtDialog& d) {
            shown << QStringLiteral("%1:%2").arg(d.GetTemplateId()).arg(d.GetDlgItemText(5513));
            QTest::mouseClick(d.GetDlgItem(c.answer), Qt::LeftButton);
        });
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : &box.Frame(), Qt::Key_F4, Qt::ControlModifier);
        QCoreApplication::processEvents();  // the window closes from the event loop
        SetModalDialogHook({});
        apptest::FlushDeletes();
        EXPECT_EQ(shown, QStringList{QStringLiteral("%1:%2").arg(kSaveChangesDialog).arg(title)});
        EXPECT_EQ(box.DocsAt(kTplImage).size(), c.answer == IDCANCEL ? 1u : 0u);
        if (c.answer == IDCANCEL) {
            ASSERT_TRUE(doc->IsModified());
            doc->SetModifiedFlag(false);
            doc->OnCloseDocument();
            apptest::FlushDeletes();
        }
    }
}

// Pictures of other programs on the clipboard (image/png bytes): one over Qt's own 128 MB reading
// limit but within the program's pastes as a new image; one beyond the program's limits is told
// with its size; noise under a picture's type is not offered at all.
TEST_F(HandedOverPicturesTest, PastedPicturesOfOtherProgramsWithinAndBeyondTheLimits) {
    const auto offer = [](const QImage& picture, const QByteArray& bytes = {}) {
        QByteArray png = bytes;
        if (png.isEmpty()) {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
        }
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), png);
        QApplication::clipboard()->setMimeData(data);
    };
    QImage deep(4200, 4200, QImage::Format_RGBA64);  // 141 MB as Qt holds it
    deep.fill(QColor(10, 200, 30));
    offer(deep);
    deep = QImage();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage));
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
    const auto* pasted = dynamic_cast<CDibDoc*>(box.DocsAt(kTplImage)[0]);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->m_dib.GetWidth(), 4200);
    EXPECT_EQ(pasted->m_dib.GetHeight(), 4200);

    QImage wide(31000, 2, QImage::Format_RGB32);
    wide.fill(Qt::red);
    offer(wide);
    box.prompts.messages.clear();
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith(QStringLiteral("The picture would be 31000 x 2 pixels, which is too large.")))
        << box.prompts.messages[0].toStdString();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);

    QByteArray noise(300, '\0');
    for (int i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 7919) ^ (i >> 2));
    offer({}, noise);
    box.prompts.messages.clear();
    // The bytes are read by the paste, not by the menu's update: the paste says why it cannot.
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage)) << "offered, and refused in words";
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith(QStringLiteral("The clipboard offers a picture (image/png), but it "
                                                                  "cannot be read (")))
        << box.prompts.messages[0].toStdString();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);
}
