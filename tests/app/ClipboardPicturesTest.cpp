// Pictures another program offers on the clipboard that cannot be read whole, and the clipboard
// asked by the menus' updates without waiting for the program that offers it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QTest>

#include <string>

#include "AppTestSupport.h"
#include "ClipboardOwnerX11.h"
#include "common/EventWait.h"
#include "EditorKinds.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "platform/Document.h"
#include "platform/View.h"
#include "util/Texts.h"

namespace {

constexpr int kCmdPasteAsNewImage = 32896;

}  // namespace

// A picture another program offers that cannot be read whole: cut short (a JPEG, a BMP, a PNG) or
// nothing of it arriving. Each paste (Paste as New Image from the menu bar, Ctrl+V in a cursor
// window and in an image window) is offered, and refuses it alike with the words below; no picture
// with a grey part is ever made.
TEST(ClipboardPictures, PicturesThatCannotBeReadWholeAreRefusedInWords) {
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    QImage picture(200, 100, QImage::Format_RGB32);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) picture.setPixel(x, y, qRgb(x, y * 2, (x * y) & 0xFF));
    const auto encoded = [&picture](const char* kind) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, kind, 100);
        return bytes;
    };
    const QString cut = QStringLiteral("The clipboard offers a picture of 200 x 100 pixels, but it cannot be read whole (%1 arrived): %2.");
    const auto arrived = [](qsizetype n) { return QString::fromStdString(FormatFileSizeShort(uint64_t(n))); };
    struct Case {
        const char* failure;
        QString type;
        QByteArray bytes;
        QString words;  // the start of the message
    };
    const Case cases[] = {
        {"JPEG cut short", "image/jpeg", encoded("JPEG").left(3000), cut.arg(arrived(3000), "the data ends before the picture does")},
        {"BMP cut short", "image/bmp", encoded("BMP").left(30000), cut.arg(arrived(30000), "the data ends before the picture does")},
        {"PNG cut short", "image/png", encoded("PNG").left(3000), cut.arg(arrived(3000), "Unable to read image data")},
        {"nothing arrived", "image/png", QByteArray(),
         QStringLiteral("The clipboard offers a picture (image/png), but it cannot be read (") + arrived(0) +
             QStringLiteral(" arrived): no data came from the program that offers it.")},
    };
    apptest::EditorKinds editorKinds;
    const QString cursorPath = box.CursorFile("paste.cur");
    CDocument* cursor = box.app->OpenTemplate(kTplStaticCursor, cursorPath);
    ASSERT_NE(cursor, nullptr);
    QImage small(8, 8, QImage::Format_RGB32);
    small.fill(Qt::blue);
    QApplication::clipboard()->setImage(small);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage));
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
    CDocument* image = box.DocsAt(kTplImage)[0];
    enum Way { pasteAsNew, ctrlVInCursor, ctrlVInImage };
    for (const Case& c : cases) {
        for (const Way way : {pasteAsNew, ctrlVInCursor, ctrlVInImage}) {
            SCOPED_TRACE(std::string(c.failure) + (way == pasteAsNew ? ", Paste as New Image" : way == ctrlVInCursor ? ", Ctrl+V in a cursor" : ", Ctrl+V in an image"));
            auto* data = new QMimeData;
            data->setData(c.type, c.bytes);
            QApplication::clipboard()->setMimeData(data);
            box.prompts.messages.clear();
            image->SetModifiedFlag(false);
            cursor->SetModifiedFlag(false);
            if (way == pasteAsNew) {
                ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage)) << "Paste as New Image offered";
            } else {
                CDocument* doc = way == ctrlVInCursor ? cursor : image;
                box.Frame().MdiArea()->setActiveSubWindow(doc->GetFirstView()->GetParentFrame());
                box.Frame().activateWindow();
                doc->GetFirstView()->setFocus();
                QTest::keyClick(doc->GetFirstView(), Qt::Key_V, Qt::ControlModifier);
            }
            ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" | ").toStdString();
            EXPECT_TRUE(box.prompts.messages[0].startsWith(c.words)) << box.prompts.messages[0].toStdString();
            EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u) << "no new picture";
            EXPECT_FALSE(image->IsModified());
            EXPECT_FALSE(cursor->IsModified());
        }
    }
}

// Under X11 (run by its own test entry under a real X server): a clipboard owner that never answers.
// The start, the heartbeat's command-state updates and the Edit menu go on without asking it
// anything from the window's thread: the only request it gets is the program's own ask on a
// connection of its own. Paste stays off, as nothing is known to be offered.
TEST(ClipboardOwnerX11, ASilentOwnerHoldsNothing) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "run under X11 by its own test entry";
    apptest::SilentClipboardOwner owner;
    ASSERT_TRUE(owner.Ok());
    // The program sees the new owner as another program's clipboard.
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::clipboard()->ownsClipboard(); }, orvtest::kEventWaitMs));
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    for (int tick = 0; tick < 20; ++tick) box.Frame().OnTimer();
    EXPECT_FALSE(apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage)) << "nothing is known to be offered";
    ASSERT_TRUE(QTest::qWaitFor([&owner] { return !owner.Requests().empty(); }, orvtest::kEventWaitMs));
    for (const std::string& property : owner.Requests()) EXPECT_EQ(property, "ORVANET_CLIPBOARD_TARGETS");
    box.Stop();
}

// Under X11: another program offers a JPEG cut short. Paste as New Image is offered once the
// program has learnt what the clipboard holds, and the paste refuses it in words: the toolkit's
// own image object, which reads the same bytes with a grey part, is not taken instead.
TEST(ClipboardOwnerX11, ACutPictureOfAnotherProgramIsRefusedInWords) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "run under X11 by its own test entry";
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x) picture.setPixel(x, y, qRgb((x * 7) & 0xFF, (y * 5) & 0xFF, (x * y) & 0xFF));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG", 95));
    apptest::SilentClipboardOwner owner("image/jpeg", jpeg.left(3000));
    ASSERT_TRUE(owner.Ok());
    apptest::AppSandbox box;
    ASSERT_TRUE(box.StartWithoutNewProject());
    box.Frame().show();
    const size_t before = box.DocsAt(kTplImage).size();
    ASSERT_TRUE(QTest::qWaitFor([&box] { return apptest::ClickMenuCommand(box.Frame(), kCmdPasteAsNewImage); },
                                orvtest::kEventWaitMs))
        << "Paste as New Image offered";
    ASSERT_EQ(box.prompts.messages.size(), 1) << box.prompts.messages.join(" | ").toStdString();
    EXPECT_TRUE(box.prompts.messages[0].startsWith("The clipboard offers a picture of 300 x 200 pixels, but it cannot be read whole"))
        << box.prompts.messages[0].toStdString();
    EXPECT_TRUE(box.prompts.messages[0].endsWith("the data ends before the picture does.")) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), before) << "no picture with a grey part";
    box.Stop();
}
