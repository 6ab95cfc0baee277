#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QDir>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QRegularExpression>
#include <QTest>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMimeData>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <map>

#include <signal.h>

#include "common/EventWait.h"
#include "../app/AppTestSupport.h"
#include "ImageDocPillow.h"
#include "ImageWindowsFixture.h"
#include "../app/ControlClicks.h"
#include "settings/AppGlobals.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "bars/StatusBarEx.h"
#include "app/OrvanetApp.h"
#include "common/TestSupport.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageViewDialogs.h"
#include "imagedoc/dialogs/ImageSaveOptions.h"
#include "image/Resample.h"
#include "platform/CommandRouter.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "ui/DibImage.h"
#include "ui/MessageBox.h"
#include "ui/RealMessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

using apptest::AppSandbox;

namespace {

constexpr int kCmdResize = 32864, kCmdUndo = 57643, kCmdRotatingFilmstrip = 33401, kCmdConvert32 = 32860,
              kCmdConvert24 = 32859, kCmdConvert8 = 32861, kCmdLoadPalette = 32858, kCmdProperties = 33112,
              kCmdOpacity = 32968;

// Answers the modal dialogs by template id; records the ids shown.
class DialogAnswers {
public:
    std::vector<int> shown;
    std::map<int, std::function<void(CVtDialog&)>> answers;
    DialogAnswers() {
        SetModalDialogHook([this](CVtDialog& dlg) {
            shown.push_back(dlg.GetTemplateId());
            auto it = answers.find(dlg.GetTemplateId());
            if (it != answers.end()) it->second(dlg);
        });
    }
    ~DialogAnswers() { SetModalDialogHook({}); }
};

void Type(CVtDialog& dlg, int id, const QString& text) {
    auto* edit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(id));
    ASSERT_NE(edit, nullptr) << id;
    edit->setFocus();
    QApplication::processEvents();
    edit->selectAll();
    edit->insert(text);
}

void Press(CVtDialog& dlg, int id) { dlg.OnCommand(id, BN_CLICKED, dlg.GetDlgItem(id)); }

// Rotate Image's direction and angle buttons clicked with the mouse.
void ChooseRotation(CVtDialog& dlg, int direction, int angleButton) {
    for (const int id : {direction, angleButton}) {
        QWidget* button = dlg.GetDlgItem(id);
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
    }
}

class ImageViewCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // What the image windows remember for the rest of a run (the last filter, the type rows
        // of the save dialogs) as a fresh start of the program has it: earlier tests ran in the
        // same process.
        ImageGlobals() = {};
        LastImageFilter() = -1;
        ASSERT_TRUE(box.StartWithoutNewProject());
    }
    void TearDown() override {
        box.Stop();
        SetImageDocHooks({});
    }
    QString Path(const std::string& name) { return apptest::Q(box.dir / name); }
    CDibDoc* Open(const QImage& image, const std::string& name) { return imagedoctest::OpenPicture(box, image, name); }
    static CDibView* ViewOf(CDocument* doc) { return doc ? dynamic_cast<CDibView*>(doc->GetFirstView()) : nullptr; }
    bool Pillow(const std::string& script) { return imagedoctest::RunPillow(box.dir.path(), script); }

    AppSandbox box;
};

// The save dialog answered with `names` in turn (Cancel once they are used up).
void AnswerSaveAsInTurn(QStringList& names) {
    GetImageDocHooks().saveAsDialog = [&names](QString& path, int&, const QString&, const QString&) {
        if (names.isEmpty()) return false;
        path = names.takeFirst();
        return true;
    };
}

}  // namespace

// Constrain proportions: the other side follows a width typed and left with Tab, never drops to
// 0, and Enter in the width edit applies the rule before the dialog closes; without the box both
// sides are free.
TEST_F(ImageViewCommandsTest, ResizeDialogKeepsProportions) {
    struct Case {
        const char* what;
        bool constrain;
        const char* width;
        const char* height;  // typed after the width, or null
        bool enterInWidth;
        int wantWidth, wantHeight;
    } const cases[] = {
        {"width 40 gives height 20", true, "40", nullptr, false, 40, 20},
        {"width 1 gives height 1, never 0", true, "1", nullptr, false, 1, 1},
        {"width 33 drops the half of 16.5", true, "33", nullptr, false, 33, 16},
        {"Enter in the width edit applies the rule", true, "60", nullptr, true, 60, 30},
        {"a typed height gives the width", true, nullptr, "10", false, 20, 10},
        {"free sides without the box", false, "40", "45", false, 40, 45},
    };
    for (const Case& c : cases) {
        DialogAnswers script;
        script.answers[1362] = [&](CVtDialog& dlg) {
            if (c.width) Type(dlg, 5299, QString::fromLatin1(c.width));
            if (c.height) Type(dlg, 5272, QString::fromLatin1(c.height));
            if (!c.enterInWidth) dlg.GetDlgItem(5110)->setFocus();
            QApplication::processEvents();
            Press(dlg, IDOK);
        };
        CResizeImageDlg dialog;
        dialog.m_nWidth = 100;
        dialog.m_nHeight = 50;
        dialog.m_bConstrain = c.constrain ? 1 : 0;
        ASSERT_EQ(dialog.DoModal(), IDOK) << c.what;
        EXPECT_EQ(dialog.m_nWidth, c.wantWidth) << c.what;
        EXPECT_EQ(dialog.m_nHeight, c.wantHeight) << c.what;
    }
}

// Resize changes the image through one undo step; sides of 0 or above 30000 (the largest a
// picture that opens may have) are refused with the range message and the dialog stays open.
TEST_F(ImageViewCommandsTest, ResizeRefusesBadSidesAndUndoes) {
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(QColor(200, 100, 50));
    CDibDoc* doc = Open(image, "wide.png");
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    ASSERT_GE(doc->m_nBitCount, 24);
    EXPECT_TRUE(view->IsCommandEnabled(kCmdResize));

    for (const char* bad : {"0", "30001"}) {
        DialogAnswers script;
        bool stayedOpen = false;
        script.answers[1362] = [&](CVtDialog& dlg) {
            dlg.CheckDlgButton(5110, 0);
            Type(dlg, 5299, QString::fromLatin1(bad));
            box.prompts.messages.clear();
            Press(dlg, IDOK);
            stayedOpen = dlg.isVisible();
            Press(dlg, IDCANCEL);
        };
        EXPECT_TRUE(box.Frame().RouteCommand(kCmdResize));
        EXPECT_TRUE(stayedOpen) << bad;
        ASSERT_EQ(box.prompts.messages.size(), 1) << bad;
        EXPECT_EQ(box.prompts.messages[0], "Please enter an integer between 1 and 30000.");
        EXPECT_EQ(doc->m_nWidth, 100);
        EXPECT_FALSE(doc->IsModified());
    }

    DialogAnswers script;
    script.answers[1362] = [](CVtDialog& dlg) {
        Type(dlg, 5299, "40");
        Press(dlg, IDOK);
    };
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdResize));
    EXPECT_EQ(doc->m_nWidth, 40);
    EXPECT_EQ(doc->m_nHeight, 20);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_dib.GetPixel(10, 10), 0x3264C8u);
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdUndo));
    EXPECT_EQ(doc->m_nWidth, 100);
}

// Resize starts from the picture as it is, also after an Undo of a Resize, and Keep Aspect keeps
// that shape; a side of 0 typed with Keep Aspect ticked is refused, never a 1 x 1 picture.
TEST_F(ImageViewCommandsTest, ResizeAfterUndoOffersThePictureAsItIs) {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 90));
    CDibDoc* doc = Open(image, "undone.bmp");
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    const auto undo = [&] {
        box.Frame().activateWindow();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        QApplication::processEvents();
    };
    // Typed as the user types: the edit's text replaced, then Tab to the next control.
    const auto typeAndTab = [](CVtDialog& dlg, int id, const char* text) {
        Type(dlg, id, QString::fromLatin1(text));
        QTest::keyClick(dlg.GetDlgItem(id), Qt::Key_Tab);
        QApplication::processEvents();
    };
    struct Step {
        const char* what;
        bool constrain;
        const char* width;
        const char* height;  // null: left as the width made it
        QSize offered, result;
    } const steps[] = {
        {"stretched freely", false, "100", "10", {64, 48}, {100, 10}},
        {"after Undo, the picture's size and shape", true, "128", nullptr, {64, 48}, {128, 96}},
        {"after Undo again", true, "32", nullptr, {64, 48}, {32, 24}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        QSize offered;
        DialogAnswers script;
        script.answers[1362] = [&](CVtDialog& dlg) {
            offered = QSize(dlg.GetDlgItemText(5299).toInt(), dlg.GetDlgItemText(5272).toInt());
            if (static_cast<bool>(dlg.IsDlgButtonChecked(5110)) != s.constrain)
                QTest::mouseClick(dlg.GetDlgItem(5110), Qt::LeftButton, {}, QPoint(4, 4));
            typeAndTab(dlg, 5299, s.width);
            if (s.height) typeAndTab(dlg, 5272, s.height);
            Press(dlg, IDOK);
        };
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdResize));
        EXPECT_EQ(offered, s.offered);
        EXPECT_EQ(QSize(doc->m_nWidth, doc->m_nHeight), s.result);
        undo();
        ASSERT_EQ(QSize(doc->m_nWidth, doc->m_nHeight), QSize(64, 48));
    }

    // Width 0 with Keep Aspect: refused with the range message, the dialog stays open.
    DialogAnswers script;
    bool stayedOpen = false;
    script.answers[1362] = [&](CVtDialog& dlg) {
        if (!dlg.IsDlgButtonChecked(5110)) QTest::mouseClick(dlg.GetDlgItem(5110), Qt::LeftButton, {}, QPoint(4, 4));
        typeAndTab(dlg, 5299, "0");
        box.prompts.messages.clear();
        Press(dlg, IDOK);
        stayedOpen = dlg.isVisible();
        Press(dlg, IDCANCEL);
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdResize));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(box.prompts.messages, QStringList{"Please enter an integer between 1 and 30000."});
    EXPECT_EQ(QSize(doc->m_nWidth, doc->m_nHeight), QSize(64, 48));
}

// The rotating filmstrip opens a new image document of frames x the frame size; frame 0 is the
// smoothed source, the document shown stays as it was. Keep Aspect copies a typed width into the
// height at once; 129 frames are refused, and a strip too wide for a picture is said.
TEST_F(ImageViewCommandsTest, RotatingFilmstrip) {
    QImage image(100, 60, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 255));
    CDibDoc* doc = Open(image, "bar.png");
    ASSERT_NE(doc, nullptr);
    {
        DialogAnswers script;
        script.answers[1538] = [this](CVtDialog& dlg) {
            EXPECT_EQ(dlg.GetDlgItemText(5299), "100");
            EXPECT_EQ(dlg.GetDlgItemText(5272), "60") << "loading the edits copies nothing";
            Type(dlg, 5299, "64");
            EXPECT_EQ(dlg.GetDlgItemText(5272), "64");
            Type(dlg, 5946, "129");
            box.prompts.messages.clear();
            Press(dlg, IDOK);
            EXPECT_EQ(box.prompts.messages, QStringList{"Please enter an integer between 2 and 128."});
            Press(dlg, IDCANCEL);
        };
        EXPECT_TRUE(box.Frame().RouteCommand(kCmdRotatingFilmstrip));
        EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u) << "cancelled: no new document";
    }
    DialogAnswers script;
    script.answers[1538] = [](CVtDialog& dlg) {
        // The frame count is kept for the run of the program: other tests may have changed it.
        Type(dlg, 5946, "12");
        Press(dlg, IDOK);
    };
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdRotatingFilmstrip));
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 2u);
    auto* strip = dynamic_cast<CDibDoc*>(box.DocsAt(kTplImage)[1]);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->m_nWidth, 1200);
    EXPECT_EQ(strip->m_nHeight, 60);
    EXPECT_EQ(strip->m_nBitCount, 32);
    int alpha = 0;
    EXPECT_EQ(strip->m_dib.GetPixel(50, 30, &alpha), 0xFF0000u) << "frame 0 keeps the centre";
    EXPECT_EQ(alpha, 255);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_nWidth, 100);

    // Twelve frames over 360 degrees: the frame halfway round is the source upside down, the
    // frame a quarter round is turned on its side (the corners of the wide bar are empty).
    const CDIB source = [&] {
        CDIB s(doc->m_dib);
        s.ConvertTo32(false, 0);
        s.MakeSquare();
        return s;
    }();
    const CDIB built = BuildRotatingFilmstrip(source, false, 360, true, 4, 100, 100);
    ASSERT_EQ(built.GetWidth(), 400);
    built.GetPixel(100 + 50, 5, &alpha);
    EXPECT_GT(alpha, 200) << "a quarter turn stands the bar up";
    built.GetPixel(50, 5, &alpha);
    EXPECT_EQ(alpha, 0) << "frame 0 lies flat";

    // A strip wider than a picture can be is said, with its size, and makes no window.
    box.Frame().MdiArea()->setActiveSubWindow(doc->GetFirstView()->GetParentFrame());
    script.answers[1538] = [](CVtDialog& dlg) {
        Type(dlg, 5299, "1000");
        Type(dlg, 5946, "128");
        Press(dlg, IDOK);
    };
    box.prompts.messages.clear();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdRotatingFilmstrip));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith("The picture would be 128000 x 1000 pixels")) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 2u);
}

// An image read from a GIF with a transparent colour: Convert to 32 bits only drops the GIF
// transparency (no dialog, same pixels); Convert to 24 bits asks first and No changes nothing.
TEST_F(ImageViewCommandsTest, GifTransparencyRule) {
    const QString gif = Path("clear.gif");
    if (!Pillow("from PIL import Image\nim = Image.new('P', (8, 8), 1)\n"
                "im.putpalette([255, 255, 255, 200, 0, 0] + [0] * 762)\n"
                "im.putpixel((0, 0), 0)\nim.save('" + orv::ToStdString(gif) + "', transparency=0)\n"))
        GTEST_SKIP() << "Pillow is not installed";
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_bGifFile);
    ASSERT_NE(doc->m_dib.m_nTransparentIndex, -1);
    DialogAnswers script;

    int questions = 0;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        if (text.contains("GIF transparency loss")) ++questions;
        return IDNO;
    });
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdConvert24));
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(doc->m_bGifFile);
    EXPECT_FALSE(doc->IsModified());

    const int depth = doc->m_nBitCount;
    const uint32_t pixel = doc->m_dib.GetPixel(3, 3);
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdConvert32));
    EXPECT_TRUE(script.shown.empty()) << "no dialog";
    EXPECT_EQ(doc->m_dib.m_nTransparentIndex, -1);
    EXPECT_FALSE(doc->m_bGifFile);
    EXPECT_EQ(doc->m_nBitCount, depth);
    EXPECT_EQ(doc->m_dib.GetPixel(3, 3), pixel);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdUndo));
    EXPECT_NE(doc->m_dib.m_nTransparentIndex, -1) << "undo brings the GIF transparency back";
    EXPECT_TRUE(doc->m_bGifFile);
}

// Invert on a transparent GIF leaves its palette: Ctrl+S asks the GIF options and writes the
// inverted colours, not the old palette's nearest ones.
TEST_F(ImageViewCommandsTest, InvertedGifSavesItsNewColours) {
    const QString gif = Path("red.gif");
    if (!Pillow("from PIL import Image\nim = Image.new('P', (8, 8), 1)\n"
                "im.putpalette([255, 255, 255, 200, 0, 0] + [0] * 762)\n"
                "im.putpixel((0, 0), 0)\nim.save('" + orv::ToStdString(gif) + "', transparency=0)\n"))
        GTEST_SKIP() << "Pillow is not installed";
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_bGifFile);
    DialogAnswers script;
    script.answers[1487] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));
    EXPECT_FALSE(doc->m_bGifFile);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57603));
    EXPECT_EQ(script.shown, std::vector<int>{1487}) << "the GIF options are asked";
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(gif) +
                       "').convert('RGBA')\nassert im.getpixel((3, 3))[:3] == (55, 255, 255), im.getpixel((3, 3))\n"));
}

// Ctrl+S on a picture whose format has no writer (an icon) asks for a name in the real save
// dialog instead of doing nothing; the icon file stays as it was.
TEST_F(ImageViewCommandsTest, SaveWithoutWriterAsksForAName) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 0, 255));
    const QString ico = Path("green.ico");
    ASSERT_TRUE(image.save(ico, "ICO"));
    const QByteArray before = [&] {
        QFile f(ico);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(ico));
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    apptest::AnswerSaveDialog(Path("green.png"));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57603));
    EXPECT_EQ(doc->GetPathName(), Path("green.png"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(QImage(Path("green.png")).pixel(4, 4), qRgba(0, 128, 0, 255));
    QFile f(ico);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Save As takes the extension of every writer, whatever the picture's depth: a picture with alpha
// typed as JPEG is written composed over the background; an extension without a writer (an icon)
// is refused with a message and the dialog stays open for another name.
TEST_F(ImageViewCommandsTest, SaveAsTakesEveryWritersExtension) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(qRgba(0, 128, 0, 100));
    CDibDoc* doc = Open(image, "x32.png");
    ASSERT_NE(doc, nullptr);
    box.Frame().show();
    box.prompts.messages.clear();
    QStringList types;
    apptest::AnswerSaveDialogInTurn({Path("x32.ico"), Path("t2.jpg")}, 0, &types);
    // A JPEG keeps no alpha: the colour it is laid on is asked first.
    DialogAnswers script;
    script.answers[1263] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    EXPECT_EQ(script.shown, std::vector<int>{1263});
    EXPECT_EQ(types.filter(QStringLiteral("*.jpg")).size(), 1) << types.join(" | ").toStdString();
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages.front().contains(QStringLiteral("x32.ico"))) << box.prompts.messages.front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path("x32.ico")));
    EXPECT_EQ(doc->GetPathName(), Path("t2.jpg"));
    EXPECT_TRUE(Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(Path("t2.jpg")) +
                       "')\nassert im.format == 'JPEG', im.format\nr, g, b = im.convert('RGB').getpixel((8, 8))\n"
                       "assert abs(r - 155) < 10 and abs(g - 205) < 10 and abs(b - 155) < 10, (r, g, b)\n"));
}

// Save As Filmstrip proposes the animation's name with the extension of the type it preselects,
// which it then writes.
TEST_F(ImageViewCommandsTest, FilmstripProposesItsNameWithTheTypesExtension) {
    const QString gif = Path("chi.gif");
    ASSERT_TRUE(Pillow("from PIL import Image\nImage.new('RGB', (8, 8), 'red').save('" + orv::ToStdString(gif) +
                       "', save_all=True, append_images=[Image.new('RGB', (8, 8), 'blue')])\n"));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_bMultiFrame);
    box.Frame().show();
    QString proposed;
    apptest::AnswerSaveDialog(Path("strip"), 0, nullptr, nullptr, &proposed);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33389));
    EXPECT_EQ(proposed, QStringLiteral("chi.bmp"));
    EXPECT_EQ(QImage(Path("strip.bmp")).size(), QSize(16, 8));
}

// Create a Rotating Filmstrip of a picture thinner than a frame may be (1 x 300): the dialog
// proposes sides it takes; a side typed out of range is refused with the focus in that side's
// field, where the next typing goes.
TEST_F(ImageViewCommandsTest, RotatingFilmstripProposesSidesItTakes) {
    QImage image(1, 300, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 255));
    CDibDoc* doc = Open(image, "line.png");
    ASSERT_NE(doc, nullptr);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    DialogAnswers script;
    QStringList refusals;
    QWidget* focusAfterRefusal = nullptr;
    script.answers[1538] = [&](CVtDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(5299), "8");
        EXPECT_EQ(dlg.GetDlgItemText(5272), "300");
        box.prompts.messages.clear();
        Press(dlg, IDOK);  // as proposed: taken
        refusals = box.prompts.messages;
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdRotatingFilmstrip));
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join(" / ").toStdString();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 2u) << "the filmstrip made";

    script.answers[1538] = [&](CVtDialog& dlg) {
        dlg.CheckDlgButton(5109, 0);  // Keep Aspect off: the height alone
        Type(dlg, 5272, "2000");
        box.prompts.messages.clear();
        Press(dlg, IDOK);
        refusals = box.prompts.messages;
        focusAfterRefusal = QApplication::focusWidget();
        EXPECT_EQ(focusAfterRefusal, dlg.GetDlgItem(5272));
        Press(dlg, IDCANCEL);
    };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdRotatingFilmstrip));
    EXPECT_EQ(refusals, QStringList{"Please enter an integer between 8 and 1024."});
    EXPECT_NE(focusAfterRefusal, nullptr);
}

// Save As Filmstrip of an animation whose strip would be wider than a picture may be (500 frames
// of 64 x 64) says so with the strip's size, and asks for no file.
TEST_F(ImageViewCommandsTest, AFilmstripTooWideIsSaidWithItsSize) {
    const QString gif = Path("long.gif");
    ASSERT_TRUE(Pillow("from PIL import Image\n"
                       "frames = [Image.new('RGB', (64, 64), (i % 256, 0, 255 - i % 256)) for i in range(500)]\n"
                       "frames[0].save('" + orv::ToStdString(gif) + "', save_all=True, append_images=frames[1:])\n"));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->LayerCount(), 500);
    box.Frame().show();
    bool asked = false;
    GetImageDocHooks().saveAsDialog = [&asked](QString&, int&, const QString&, const QString&) {
        asked = true;
        return false;
    };
    QStringList said;
    SetMessageBoxHook([&](const QString&, const QString& text, uint32_t) {
        said << text;
        return IDOK;
    });
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33389));
    SetMessageBoxHook({});
    EXPECT_EQ(said, QStringList{"The picture would be 32000 x 64 pixels, which is too large. A picture has at most 30000 "
                                "pixels on a side and 1 GB of pixel data."});
    EXPECT_FALSE(asked) << "no save dialog";
}

// Convert to 32 bits with a key colour makes that colour transparent; Convert to 8 bits from 32
// asks for the background; Load Palette refuses a table of 16 colours and applies one of 256.
TEST_F(ImageViewCommandsTest, DepthConversionsAndPalettes) {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    image.setPixelColor(5, 5, QColor(0, 0, 255));
    CDibDoc* doc = Open(image, "red.bmp");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nBitCount, 24);
    DialogAnswers script;
    script.answers[1264] = [](CVtDialog& dlg) {
        EXPECT_FALSE(dlg.GetDlgItem(5150)->isEnabled()) << "the colour waits for the check box";
        Press(dlg, 5122);
        dlg.CheckDlgButton(5122, 1);
        Press(dlg, 5122);
        EXPECT_TRUE(dlg.GetDlgItem(5150)->isEnabled());
        Press(dlg, IDOK);
    };
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdConvert32));
    ASSERT_EQ(doc->m_nBitCount, 32);
    int alpha = -1;
    doc->m_dib.GetPixel(5, 5, &alpha);
    EXPECT_EQ(alpha, 0) << "the default key colour 0xFF0000, blue, is transparent";
    doc->m_dib.GetPixel(0, 0, &alpha);
    EXPECT_GT(alpha, 200);
    EXPECT_EQ(GetAppProfile().GetProfileInt("colors", "ConvertTo32BppUseTransparentColor", 0), 1);

    script.answers[1263] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdConvert8));
    EXPECT_EQ(script.shown.back(), 1263);
    EXPECT_EQ(doc->m_nBitCount, 8);
    EXPECT_EQ(doc->m_dib.GetPixel(5, 5), 0xFFFFFFu) << "transparent pixels land on white";
    EXPECT_GT(doc->m_dib.GetPixel(0, 0) & 0xFF, 200u) << "red stays red";
    EXPECT_FALSE(ViewOf(doc)->IsCommandEnabled(kCmdConvert8));

    // Palette files: 16 colours are refused, 256 make the image 8 bits on exactly those colours.
    auto writeTable = [&](const std::string& name, int colors) {
        QByteArray bytes;
        for (int i = 0; i < colors; ++i) {
            bytes += char(i);
            bytes += char(255 - i);
            bytes += char(0);
        }
        QFile f(Path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return Path(name);
    };
    QString chosen = writeTable("small.act", 16);
    QString startFolder;
    GetImageDocHooks().openPaletteDialog = [&](QString& path, const QString& folder) {
        startFolder = folder;
        path = chosen;
        return true;
    };
    const QString cwd = QDir::currentPath();
    box.prompts.messages.clear();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdLoadPalette));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].startsWith("The file does not contain color information"));
    EXPECT_TRUE(startFolder.endsWith("Color Tables/")) << startFolder.toStdString();
    EXPECT_EQ(doc->m_nBitCount, 8);

    chosen = writeTable("full.act", 256);
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdLoadPalette));
    EXPECT_EQ(startFolder, apptest::Q(box.dir.path()) + "/") << "the folder last used";
    EXPECT_EQ(QDir::currentPath(), cwd) << "the process's folder never changes";
    EXPECT_EQ(doc->m_nBitCount, 8);
    const uint32_t c = doc->m_dib.GetPixel(5, 5);
    const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    EXPECT_EQ(b, 0);
    EXPECT_EQ(r + g, 255) << "a colour of the table";
}

// The properties sheet shows the file and image facts with a single OK button.
TEST_F(ImageViewCommandsTest, PropertiesSheet) {
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::green);
    CDibDoc* doc = Open(image, "green.bmp");
    ASSERT_NE(doc, nullptr);
    std::map<int, QString> texts;
    bool cancelShown = true;
    // The sheet is answered once it is up.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* sheet = dynamic_cast<CDibPropertySheet*>(QApplication::activeModalWidget());
        if (!sheet) return;
        for (const int id : {5328, 5447, 5249, 5521, 5153, 5478}) texts[id] = sheet->m_page.GetDlgItemText(id);
        cancelShown = sheet->GetDlgItem(IDCANCEL)->isVisible();
        sheet->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    closer.start();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdProperties));
    EXPECT_EQ(texts[5249], "30 x 20");
    texts.clear();
    ViewOf(doc)->setFocus();
    QTest::keyClick(ViewOf(doc), Qt::Key_Return, Qt::AltModifier);  // Alt+Enter: the sheet, the window stays
    QCoreApplication::processEvents();
    closer.stop();
    EXPECT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_EQ(texts[5328], "green.bmp");
    EXPECT_EQ(texts[5447], apptest::Q(box.dir.path()) + "/");
    EXPECT_EQ(texts[5249], "30 x 20");
    EXPECT_EQ(texts[5521], "24 Bits per pixel");
    EXPECT_FALSE(texts[5153].isEmpty());
    EXPECT_FALSE(texts[5478].isEmpty());
    EXPECT_FALSE(cancelShown);
}

// Brightness/Contrast previews live on the document's image; Cancel puts the image back and
// leaves the document unmodified, OK with values records one undo step, OK with zeros nothing.
// Opacity previews a 24-bit image at 32 bits and Cancel brings the 24 bits back.
TEST_F(ImageViewCommandsTest, AdjustmentsPreviewLive) {
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(QColor(100, 100, 100));
    CDibDoc* doc = Open(image, "grey.bmp");
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nBitCount, 24);
    auto slide = [](CVtDialog& dlg, int id, int position) {
        auto* slider = qobject_cast<QSlider*>(dlg.GetDlgItem(id));
        ASSERT_NE(slider, nullptr);
        slider->setValue(position);
    };
    DialogAnswers script;
    uint32_t previewed = 0;
    script.answers[1280] = [&](CVtDialog& dlg) {
        slide(dlg, 5655, 150);  // brightness +50
        // Made from the event loop, once the move's own event is over.
        EXPECT_TRUE(QTest::qWaitFor([&] { return doc->m_dib.GetPixel(3, 3) != 0x646464u; }, orvtest::kEventWaitMs));
        previewed = doc->m_dib.GetPixel(3, 3);
        Press(dlg, IDCANCEL);
    };
    EXPECT_TRUE(box.Frame().RouteCommand(32952));
    EXPECT_GT(previewed & 0xFF, 100u) << "the preview is on the document's image";
    EXPECT_EQ(doc->m_dib.GetPixel(3, 3), 0x646464u) << "Cancel restores";
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(ViewOf(doc)->UndoRing().CanUndo());

    script.answers[1280] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    EXPECT_TRUE(box.Frame().RouteCommand(32952));
    EXPECT_FALSE(doc->IsModified()) << "zeros record nothing";
    EXPECT_FALSE(ViewOf(doc)->UndoRing().CanUndo());

    script.answers[1280] = [&](CVtDialog& dlg) {
        slide(dlg, 5655, 150);
        Press(dlg, IDOK);
    };
    EXPECT_TRUE(box.Frame().RouteCommand(32952));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_dib.GetPixel(3, 3), previewed) << "OK gives what the preview showed";
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdUndo));
    EXPECT_EQ(doc->m_dib.GetPixel(3, 3), 0x646464u);

    doc->SetModifiedFlag(false);
    int previewDepth = 0;
    script.answers[1282] = [&](CVtDialog& dlg) {
        slide(dlg, 5655, 50);  // opacity -50
        previewDepth = doc->m_nBitCount;
        Press(dlg, IDCANCEL);
    };
    EXPECT_TRUE(box.Frame().RouteCommand(32968));
    EXPECT_EQ(previewDepth, 32);
    EXPECT_EQ(doc->m_nBitCount, 24);
    EXPECT_FALSE(doc->IsModified());
}

// A number typed past its range and confirmed with Enter means the end of the range: the
// dialog closes without a message and the image is what typing the limit gives.
TEST_F(ImageViewCommandsTest, AdjustmentNumbersPastTheRangeMeanItsEnd) {
    QImage image(20, 10, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 12, y * 20, 90));
    CDibDoc* doc = Open(image, "ramp.bmp");
    ASSERT_NE(doc, nullptr);
    struct Case {
        int command, dialog, edit;
        const char *typed, *limit;
    } const cases[] = {
        {32952, 1280, 5305, "150", "100"},
        {32966, 1281, 5306, "-300", "-100"},
        {32968, 1282, 5304, "-150", "-100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dialog) + " " + c.typed);
        QByteArray results[2];
        for (int run = 0; run < 2; ++run) {
            DialogAnswers script;
            script.answers[c.dialog] = [&](CVtDialog& dlg) {
                apptest::TypeAndEnter(dlg.GetDlgItem(c.edit), run == 0 ? c.typed : c.limit);
            };
            box.prompts.messages.clear();
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
            QCoreApplication::processEvents();
            ASSERT_EQ(script.shown, std::vector<int>{c.dialog});
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join(" | ").toStdString();
            ASSERT_TRUE(ViewOf(doc)->UndoRing().CanUndo()) << "the adjustment was applied";
            const PackedDib& dib = doc->m_dib.m_hDIB;
            results[run] = QByteArray(reinterpret_cast<const char*>(dib.Data()), static_cast<qsizetype>(dib.Size()));
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdUndo));
        }
        EXPECT_EQ(results[0], results[1]);
    }
}

// Rotate Image through its menu item and dialog: Right turns clockwise and Left
// counter-clockwise, as the dialog says; quarter and half turns move every pixel as it is (Qt's
// own turn of the picture is the reference), a free angle is trimmed to what it holds; one undo
// step each.
TEST_F(ImageViewCommandsTest, RotateImage) {
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 6, y * 12, 100));
    constexpr int kLeft = 5575, kRight = 5579, kFree = 5013;
    struct Case {
        int direction;
        int angleButton;  // 5010 90, 5011 180, 5012 270, 5013 free (the first free angle is 30)
        int clockwise;    // the turn on screen, in degrees
    } const cases[] = {
        {kRight, 5010, 90}, {kLeft, 5010, -90}, {kRight, 5011, 180}, {kLeft, 5012, -270}, {kRight, 5012, 270},
        {kRight, kFree, 30}, {kLeft, kFree, -30},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clockwise);
        CDibDoc* doc = Open(image, "turn" + std::to_string(++n) + ".png");
        ASSERT_NE(doc, nullptr);
        DialogAnswers script;
        script.answers[1278] = [&](CVtDialog& dlg) {
            ChooseRotation(dlg, c.direction, c.angleButton);
            EXPECT_TRUE(dlg.IsDlgButtonChecked(c.direction) && dlg.IsDlgButtonChecked(c.angleButton));
            Press(dlg, IDOK);
        };
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33400));
        EXPECT_EQ(doc->m_nBitCount, 32);
        EXPECT_TRUE(doc->IsModified());
        const QImage turned = image.transformed(QTransform().rotate(c.clockwise));
        if (c.clockwise % 90 == 0) {
            ASSERT_EQ(QSize(doc->m_nWidth, doc->m_nHeight), turned.size());
            for (int y = 0; y < turned.height(); ++y)
                for (int x = 0; x < turned.width(); ++x) {
                    const QRgb want = turned.pixel(x, y);
                    int alpha = 0;
                    ASSERT_EQ(doc->m_dib.GetPixel(x, y, &alpha), uint32_t(qBlue(want) << 16 | qGreen(want) << 8 | qRed(want)))
                        << x << "," << y;
                    ASSERT_EQ(alpha, 255);
                }
        } else {
            // Turned clockwise, the bar's highest corner lies left of the middle.
            EXPECT_NEAR(doc->m_nWidth, turned.width(), 4);
            EXPECT_NEAR(doc->m_nHeight, turned.height(), 4);
            const int middle = doc->m_nWidth / 2, lean = c.clockwise > 0 ? -10 : 10;
            int alpha = 0;
            doc->m_dib.GetPixel(middle + lean, 3, &alpha);
            EXPECT_GT(alpha, 0) << "the highest corner";
            doc->m_dib.GetPixel(middle - lean, 3, &alpha);
            EXPECT_EQ(alpha, 0);
            // Turned about its centre and whole: the picture's area, centred in the trimmed result.
            double sum = 0, sx = 0, sy = 0;
            for (int y = 0; y < doc->m_nHeight; ++y)
                for (int x = 0; x < doc->m_nWidth; ++x) {
                    doc->m_dib.GetPixel(x, y, &alpha);
                    sum += alpha / 255.0;
                    sx += alpha / 255.0 * (x + 0.5);
                    sy += alpha / 255.0 * (y + 0.5);
                }
            EXPECT_NEAR(sum, 40 * 20, 40 * 20 * 0.03) << "no edge of the picture is lost";
            EXPECT_NEAR(sx / sum, doc->m_nWidth / 2.0, 0.15);
            EXPECT_NEAR(sy / sum, doc->m_nHeight / 2.0, 0.15);
        }
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdUndo));
        EXPECT_EQ(doc->m_nWidth, 40);
        doc->SetModifiedFlag(false);
        doc->GetFirstView()->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
}

// Save As in GIF and JPEG 2000 asks the format's options first: Cancel writes nothing, OK
// writes with them.
TEST_F(ImageViewCommandsTest, SaveAsAsksGifAndJp2Options) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(QColor(30, 60, 90));
    CDibDoc* doc = Open(image, "plain.bmp");
    ASSERT_NE(doc, nullptr);
    QStringList names;
    AnswerSaveAsInTurn(names);
    DialogAnswers script;
    script.answers[1487] = [](CVtDialog& dlg) { Press(dlg, IDCANCEL); };
    const QString gif = Path("out.gif"), jp2 = Path("out.jp2");
    names = {gif};
    EXPECT_TRUE(box.Frame().RouteCommand(57604));
    EXPECT_EQ(script.shown, std::vector<int>{1487});
    EXPECT_FALSE(QFile::exists(gif));

    script.answers[1487] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    script.answers[1495] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    names = {gif, jp2};
    EXPECT_TRUE(box.Frame().RouteCommand(57604));
    EXPECT_TRUE(box.Frame().RouteCommand(57604));
    EXPECT_EQ(script.shown, (std::vector<int>{1487, 1487, 1495}));
    for (const QString& written : {gif, jp2}) {
        CDIB back;
        back.LoadFromFile(orv::ToStdString(written));
        EXPECT_EQ(back.GetWidth(), 16) << written.toStdString();
    }
    EXPECT_EQ(doc->GetPathName(), jp2);
}

// Print... asks the print options first; Cancel prints nothing, OK prints.
TEST_F(ImageViewCommandsTest, PrintAsksItsOptions) {
    QImage image(16, 12, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_NE(Open(image, "print.bmp"), nullptr);
    const QString pdf = Path("print.pdf");
    GetImageDocHooks().printSetup = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    DialogAnswers script;
    script.answers[1338] = [](CVtDialog& dlg) { Press(dlg, IDCANCEL); };
    EXPECT_TRUE(box.Frame().RouteCommand(32900));
    EXPECT_FALSE(QFile::exists(pdf));
    script.answers[1338] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    EXPECT_TRUE(box.Frame().RouteCommand(32900));
    EXPECT_EQ(script.shown, (std::vector<int>{1338, 1338}));
    EXPECT_GT(QFileInfo(pdf).size(), 0);
}

// A poster proposes a height after the picture's proportions that the options dialog takes: a
// long thin picture gets at least 1, and clicking Poster then OK goes on to print.
TEST_F(ImageViewCommandsTest, PosterProposesASizeTheDialogTakes) {
    struct Case {
        QSize picture;
        const char* width;
        const char* height;
    } const cases[] = {{{3000, 20}, "30", "1"}, {{300, 150}, "30", "15"}, {{20, 600}, "30", "900"},
                       {{40, 30}, "30", "23"}};  // 22.5 rounds up
    box.Frame().show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        QImage image(c.picture, QImage::Format_RGB32);
        image.fill(Qt::blue);
        ASSERT_NE(Open(image, "thin" + std::string(c.height) + ".bmp"), nullptr);
        int printing = 0;
        GetImageDocHooks().printSetup = [&](QPrinter&) {
            ++printing;
            return false;
        };
        QString width, height;
        DialogAnswers script;
        script.answers[1338] = [&](CVtDialog& dlg) {
            width = dlg.GetDlgItemText(5299);
            height = dlg.GetDlgItemText(5272);
            apptest::ClickControl(dlg.GetDlgItem(5576));
            apptest::ClickControl(dlg.GetDlgItem(IDOK));
        };
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 32913)) << "File > Print...";
        EXPECT_EQ(script.shown, std::vector<int>{1338});
        EXPECT_EQ(width, QString::fromLatin1(c.width));
        EXPECT_EQ(height, QString::fromLatin1(c.height));
        EXPECT_EQ(printing, 1) << "the dialog took the proposed poster size";
        box.app->OnFileCloseAll();
        apptest::FlushDeletes();
    }
}

// The pointer over the image: the program's pipette in transparent-areas mode (acting at its
// tip), the cross-hair when selecting.
TEST_F(ImageViewCommandsTest, PointerOfTheModes) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDibDoc* doc = Open(image, "pointer.bmp");
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    const QPoint middle = view->Geometry().ImageRect().center();
    QTest::mouseMove(view, middle);
    EXPECT_EQ(view->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(box.Frame().RouteCommand(33368));
    QTest::mouseMove(view, middle + QPoint(1, 0));
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(view->cursor().hotSpot(), QPoint(1, 30));
}

// The whole way through the real main frame: a copy of a three-frame GIF opens, row 2 is
// clicked, a selection cropped and the crop undone, the brightness raised through its dialog
// with live preview, and the frame saved as PNG; our reader and Pillow read the same pixels.
TEST_F(ImageViewCommandsTest, GifToPngEndToEnd) {
    const QString gif = Path("copy.gif");
    if (!Pillow("from PIL import Image\n"
                "frames = [Image.new('RGB', (30, 20), c) for c in ((200, 0, 0), (0, 100, 0), (0, 0, 200))]\n"
                "frames[0].save('" + orv::ToStdString(gif) + "', save_all=True, append_images=frames[1:], duration=80)\n"))
        GTEST_SKIP() << "Pillow is not installed";
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    auto* frame = dynamic_cast<CDibLayersFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    QListWidget* list = frame->LayersBar()->List();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
    ASSERT_EQ(view->CurrentLayer(), 1);
    const uint32_t green = doc->m_dib.GetPixel(3, 3);
    EXPECT_EQ(green & 0xFF00, 0x6400u);

    view->SetSelection(QRect(QPoint(2, 2), QPoint(11, 7)));
    EXPECT_TRUE(box.Frame().RouteCommand(32863));
    EXPECT_EQ(doc->m_nWidth, 10);
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdUndo));
    EXPECT_EQ(doc->m_nWidth, 30);

    DialogAnswers script;
    script.answers[1280] = [](CVtDialog& dlg) {
        auto* slider = qobject_cast<QSlider*>(dlg.GetDlgItem(5655));
        ASSERT_NE(slider, nullptr);
        slider->setValue(160);  // +60
        Press(dlg, IDOK);
    };
    EXPECT_TRUE(box.Frame().RouteCommand(32952));
    const uint32_t brighter = doc->m_dib.GetPixel(3, 3);
    EXPECT_GT((brighter >> 8) & 0xFF, 0x64u);
    EXPECT_EQ(doc->GetLayer(1)->m_dibImage.GetPixel(3, 3), brighter) << "the frame keeps the edit";

    const QString png = Path("frame2.png");
    GetImageDocHooks().saveAsDialog = [&](QString& path, int&, const QString&, const QString&) {
        path = png;
        return true;
    };
    EXPECT_TRUE(box.Frame().RouteCommand(57604));
    EXPECT_TRUE(doc->IsModified()) << "the other frames are in no file";
    CDIB back;
    back.LoadFromFile(orv::ToStdString(png));
    ASSERT_EQ(back.GetWidth(), 30);
    EXPECT_EQ(back.GetPixel(3, 3) & 0xFFFFFF, brighter & 0xFFFFFF);
    const std::string python = orvtest::PythonWithPillow();
    orvtest::WriteText(box.dir / "read.py", "from PIL import Image\nim = Image.open('" + orv::ToStdString(png) +
                                                "').convert('RGB')\nprint(*im.size, *im.getpixel((3, 3)))\n");
    std::string out;
    ASSERT_EQ(orvtest::RunCommand(python + " '" + (box.dir / "read.py").string() + "'", &out), 0);
    const int r = brighter & 0xFF, g = (brighter >> 8) & 0xFF, b = (brighter >> 16) & 0xFF;
    EXPECT_EQ(out, "30 20 " + std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b) + "\n");
}

// The Draw toolbar's pencil paints in the image view: a 24-bit image becomes 32 bits with the
// stroke, which is written back to the image as one undo step, and Z returns to selecting.
TEST_F(ImageViewCommandsTest, PencilPaintsThroughTheDrawingTools) {
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDibDoc* doc = Open(image, "canvas.bmp");
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    SetForegroundColor(0x0000FF, 255);  // red
    const int pencil = GetDrawToolInfo(TOOL_PENCIL)->command;
    EXPECT_TRUE(box.Frame().RouteCommand(pencil));
    ASSERT_EQ(view->CurrentTool(), TOOL_PENCIL);
    const int stepsBefore = view->UndoRing().Current();

    const auto g = view->Geometry();
    const QPoint from = g.ImageToClient(QRect(2, 5, 1, 1)).center(), to = g.ImageToClient(QRect(12, 5, 1, 1)).center();
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    QTest::mouseMove(view, (from + to) / 2);
    QTest::mouseMove(view, to);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    EXPECT_EQ(doc->m_nBitCount, 32);
    EXPECT_EQ(doc->m_dib.GetPixel(7, 5), 0x0000FFu) << "the stroke is in the image";
    EXPECT_EQ(doc->m_dib.GetPixel(7, 10), 0xFFFFFFu);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(view->UndoRing().Current(), stepsBefore + 1) << "one step per stroke";
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdUndo));
    EXPECT_EQ(doc->m_dib.GetPixel(7, 5), 0xFFFFFFu);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->CurrentTool(), -1);
    EXPECT_EQ(view->MouseMode(), 0);
}

// A GIF written with options shows what it wrote: the colours it was reduced to, its depth in
// the caption and the status bar. Only that save does: a JPEG copy made after it leaves the
// document's own pixels (the PNG saved next holds the GIF's colours, not the JPEG's fringes), in
// this window and in another one (an 8-bit picture stays 8 bits), and the edit before the saves
// can still be undone.
TEST_F(ImageViewCommandsTest, OnlyAGifWrittenWithOptionsShowsWhatItWrote) {
    constexpr int kInvert = 32849;
    box.Frame().show();
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 10, y * 15, 255 - x * 5));
    CDibDoc* other = Open(image.convertToFormat(QImage::Format_Indexed8), "other.bmp");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->m_nBitCount, 8);
    CDibDoc* doc = Open(image, "pic.png");
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    const uint32_t first = doc->m_dib.GetPixel(0, 0);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kInvert));
    ASSERT_NE(doc->m_dib.GetPixel(0, 0), first);
    QStringList names;
    AnswerSaveAsInTurn(names);
    DialogAnswers script;
    script.answers[1487] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    StoreGifSaveOptions({1, 0, 0, 0, 20, 0xFFFFFF});  // 8 colours, adaptive, no dithering, opaque
    // The depth and the size as the window names them.
    box.Frame().SetStatusLayout(11);
    const auto shown = [&] {
        view->UpdateStatusBar(box.Frame(), true, 0);
        const QString caption = doc->GetFirstView()->GetParentFrame()->windowTitle();
        const QString pane = box.Frame().StatusPaneText(3).trimmed();
        EXPECT_TRUE(caption.contains(pane)) << caption.toStdString() << " / " << pane.toStdString();
        return std::make_pair(pane, box.Frame().StatusPaneText(2).trimmed());
    };
    const auto sizeText = [](const QString& path) {
        return QString::fromStdString(FormatFileSizeShort(static_cast<uint64_t>(QFileInfo(path).size())));
    };
    const auto pixels = [](const CDIB& dib) {
        std::vector<uint32_t> all;
        for (int y = 0; y < dib.GetHeight(); ++y)
            for (int x = 0; x < dib.GetWidth(); ++x) all.push_back(dib.GetPixel(x, y));
        return all;
    };

    const QString gif = Path("pic.gif"), jpg = Path("pic.jpg"), png = Path("again.png"), otherJpg = Path("other.jpg");
    names = {gif};
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    ASSERT_EQ(script.shown, std::vector<int>{1487});
    auto [depth, size] = shown();
    EXPECT_TRUE(depth.startsWith("24x16 - 3 BPP")) << depth.toStdString();
    EXPECT_EQ(size, sizeText(gif));
    const std::vector<uint32_t> asGif = pixels(doc->m_dib);
    const int gifBits = doc->m_nBitCount;

    names = {jpg};
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    ASSERT_TRUE(QFileInfo::exists(jpg));
    EXPECT_EQ(pixels(doc->m_dib), asGif) << "the JPEG's pixels did not replace the picture";
    EXPECT_EQ(doc->m_nBitCount, gifBits);
    std::tie(depth, size) = shown();
    EXPECT_TRUE(depth.startsWith("24x16 - 3 BPP")) << depth.toStdString();
    EXPECT_EQ(size, sizeText(jpg));

    names = {png};
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    CDIB written;
    written.LoadFromFile(orv::ToStdString(png));
    EXPECT_EQ(pixels(written), asGif);
    if (!orvtest::PythonWithPillow().empty())
        EXPECT_TRUE(Pillow("from PIL import Image\nimport sys\n"
                           "a = list(Image.open('" + orv::ToStdString(gif) + "').convert('RGB').getdata())\n"
                           "b = list(Image.open('" + orv::ToStdString(png) + "').convert('RGB').getdata())\n"
                           "sys.exit(0 if a == b and len(set(b)) <= 8 else 1)\n"))
            << "the PNG holds the GIF's colours";

    // Another window after it: its JPEG copy leaves its 8-bit picture alone.
    box.Frame().MdiArea()->setActiveSubWindow(other->GetFirstView()->GetParentFrame());
    const std::vector<uint32_t> before = pixels(other->m_dib);
    names = {otherJpg};
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    ASSERT_TRUE(QFileInfo::exists(otherJpg));
    EXPECT_EQ(other->m_nBitCount, 8);
    EXPECT_EQ(pixels(other->m_dib), before);

    // The history of the first window outlived its saves: one step back is the inverted
    // picture before the GIF's colours, the next the picture as opened.
    box.Frame().MdiArea()->setActiveSubWindow(doc->GetFirstView()->GetParentFrame());
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdUndo));
    EXPECT_NE(pixels(doc->m_dib), asGif);
    EXPECT_NE(doc->m_dib.GetPixel(0, 0), first);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdUndo));
    EXPECT_EQ(doc->m_dib.GetPixel(0, 0), first);
}

// Filters, Invert colors and the conversions chosen in the menu change pictures of every depth,
// and Save writes the result in place: Pillow reads the PNG's depth and colour type from its
// header and the pixel at (1, 1), inside the flat left half. Filters keep an opaque 32-bit
// picture opaque.
TEST_F(ImageViewCommandsTest, MenuCommandsWorkOnEveryDepth) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    // Left half one colour, right half another: 1-bit black and white, the others red and blue.
    orvtest::WriteText(box.dir / "make.py",
                       "from PIL import Image\nimport sys\n"
                       "def two(mode, a, b):\n"
                       "    im = Image.new(mode, (8, 6))\n"
                       "    im.putdata([a if x < 4 else b for y in range(6) for x in range(8)])\n"
                       "    return im\n"
                       "bits, path = int(sys.argv[1]), sys.argv[2]\n"
                       "if bits == 1: two('1', 0, 1).save(path)\n"
                       "elif bits in (4, 8):\n"
                       "    im = two('P', 0, 1)\n"
                       "    im.putpalette([200, 40, 40, 40, 40, 200] + [0] * 762)\n"
                       "    im.save(path, bits=bits)\n"
                       "elif bits == 24: two('RGB', (200, 40, 40), (40, 40, 200)).save(path)\n"
                       "else: two('RGBA', (200, 40, 40, 255), (40, 40, 200, 255)).save(path)\n");
    orvtest::WriteText(box.dir / "read.py",
                       "from PIL import Image\nimport sys\n"
                       "head = open(sys.argv[1], 'rb').read(26)\n"
                       "im = Image.open(sys.argv[1]).convert('RGBA')\n"
                       "print(head[24], head[25], *im.getpixel((1, 1)), im.getextrema()[3][0])\n");
    constexpr int kInvert = 32849, kFindEdges = 32961, kEmboss = 32960;
    struct Case {
        int bits;
        int command;
        const char* written;  // PNG bit depth, colour type, RGBA at (1, 1), least alpha
    } const cases[] = {
        {1, kInvert, "8 2 255 255 255 255 255"},       {4, kInvert, "8 2 55 215 215 255 255"},
        {8, kInvert, "8 2 55 215 215 255 255"},        {24, kInvert, "8 2 55 215 215 255 255"},
        {32, kInvert, "8 6 55 215 215 255 255"},       {1, kFindEdges, "8 2 0 0 0 255 255"},
        {4, kFindEdges, "8 2 0 0 0 255 255"},          {32, kFindEdges, "8 6 0 0 0 255 255"},
        {4, kEmboss, "8 2 128 128 128 255 255"},       {32, kEmboss, "8 6 128 128 128 255 255"},
        {1, kCmdConvert24, "8 2 0 0 0 255 255"},       {4, kCmdConvert24, "8 2 200 40 40 255 255"},
        {1, kCmdConvert8, "8 3 0 0 0 255 255"},        {4, kCmdConvert8, "8 3 200 40 40 255 255"},
        {24, kCmdConvert8, "8 3 200 40 40 255 255"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, command " << c.command);
        const std::string path = (box.dir / ("pic" + std::to_string(++n) + ".png")).string();
        ASSERT_EQ(orvtest::RunCommand(python + " '" + (box.dir / "make.py").string() + "' " + std::to_string(c.bits) +
                                      " '" + path + "'"),
                  0);
        auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(orv::ToQString(path)));
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57603));
        std::string out;
        ASSERT_EQ(orvtest::RunCommand(python + " '" + (box.dir / "read.py").string() + "' '" + path + "'", &out), 0);
        EXPECT_EQ(out, std::string(c.written) + "\n");
        doc->GetFirstView()->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
}

// Load Palette's dialog opens in the program's colour table folder, made when it is missing;
// the folder the user went to is where it opens next, even when the dialog was cancelled.
TEST_F(ImageViewCommandsTest, LoadPaletteStartsInTheColourTableFolder) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDibDoc* doc = Open(image, "palette.png");
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(g_szDataFolder.isEmpty());
    const QString folder = QDir(g_szDataFolder + "Color Tables").absolutePath();
    QDir(folder).removeRecursively();
    const QString elsewhere = Path("tables");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    QStringList shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        shown << dialog->directory().absolutePath();
        if (shown.size() == 1) {
            // Typing a folder's path and Enter goes there; Escape then cancels.
            auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            QApplication::setActiveWindow(dialog);
            edit->setFocus();
            QTest::keyClicks(edit, elsewhere);
            QTest::keyClick(edit, Qt::Key_Return);
            ASSERT_EQ(dialog->directory().absolutePath(), elsewhere);
            QTest::keyClick(edit, Qt::Key_Escape);
        } else {
            dialog->reject();
        }
    });
    poll.start(10);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdLoadPalette));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdLoadPalette));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[1], elsewhere) << "the folder browsed to before Cancel";
}

// Last Filter repeats the filter last asked for even when it could not run: a selection left
// larger than the picture by Undo makes Blur fail, and Last Filter is enabled all the same.
TEST_F(ImageViewCommandsTest, LastFilterFollowsAFilterThatFailed) {
    QImage image(40, 20, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, (x + y) % 2 ? qRgb(200, 100, 50) : qRgb(0, 0, 0));
    CDibDoc* doc = Open(image, "wide.png");
    ASSERT_NE(doc, nullptr);
    constexpr int kLastFilter = 32967, kBlur = 32957, kSelectAll = 33149;
    EXPECT_FALSE(apptest::ChooseMenuCommand(box.Frame(), kLastFilter)) << "disabled before any filter";
    DialogAnswers script;
    script.answers[1362] = [](CVtDialog& dlg) { apptest::TypeAndEnter(dlg.GetDlgItem(5299), "80"); };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdResize));
    ASSERT_EQ(doc->m_nWidth, 80);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kSelectAll));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdUndo));
    ASSERT_EQ(doc->m_nWidth, 40);
    const uint32_t before = doc->m_dib.GetPixel(3, 3);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kBlur));
    EXPECT_EQ(doc->m_dib.GetPixel(3, 3), before) << "the Blur did not run";
    EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kLastFilter)) << "enabled after the failed Blur";
}

// Load Palette's dialog made as small as it goes still shows the name of its file type whole.
TEST_F(ImageViewCommandsTest, LoadPaletteDialogKeepsTheTypeNameWhole) {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_NE(Open(image, "palette.png"), nullptr);
    QString name;
    int shown = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        dialog->resize(1, 1);
        QApplication::processEvents();
        if (auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
            name = types->currentText().section(QStringLiteral(" ("), 0, 0);
            QStyleOptionComboBox option;
            option.initFrom(types);
            shown = types->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, types).width();
            EXPECT_GE(shown, types->fontMetrics().horizontalAdvance(name)) << "\"" << name.toStdString() << "\" is cut off";
        }
        dialog->reject();
    });
    poll.start(10);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdLoadPalette));
    EXPECT_FALSE(name.isEmpty()) << "Qt's own dialog with its type box";
}

// A side refused in the real message box, then typed again in the edit that has the keyboard
// back, keeps the proportions: 0 refused on a 32 x 32 picture, then 16 gives 16 x 16.
TEST_F(ImageViewCommandsTest, RefusedResizeKeepsTheProportions) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    CDibDoc* doc = Open(image, "square.png");
    ASSERT_NE(doc, nullptr);
    SetMessageBoxHook({});
    for (const bool byClick : {true, false}) {
        SCOPED_TRACE(byClick ? "OK clicked" : "Enter pressed");
        uitest::SeenBox seen;
        QTimer::singleShot(0, [&] {
            auto* dlg = qobject_cast<CVtDialog*>(QApplication::activeModalWidget());
            if (!dlg) return;
            QTimer::singleShot(orvtest::kEventWaitMs, dlg, [dlg] { dlg->done(-1); });
            QApplication::setActiveWindow(dlg);
            QApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), "0");
            uitest::AnswerNextMessageBox(Qt::Key_Return, &seen);
            if (byClick) QTest::mouseClick(dlg->GetDlgItem(IDOK), Qt::LeftButton, {}, QPoint(4, 4));
            else QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            uitest::WaitFor([&] { return seen.shown && QApplication::focusWidget(); });
            QWidget* focus = QApplication::focusWidget();
            if (!focus) return;
            QTest::keyClicks(focus, "16");
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        EXPECT_TRUE(box.Frame().RouteCommand(kCmdResize));
        EXPECT_EQ(seen.text, "Please enter an integer between 1 and 30000.");
        EXPECT_EQ(doc->m_nWidth, 16);
        EXPECT_EQ(doc->m_nHeight, 16);
        box.Frame().RouteCommand(kCmdUndo);
    }
}

namespace {

// The Draw toolbar's button of a command.
QToolButton* DrawToolButton(CMainFrame& frame, int command) {
    QDockWidget* dock = frame.DrawToolBar();
    for (QToolButton* b : dock ? dock->findChildren<QToolButton*>() : QList<QToolButton*>())
        if (b->defaultAction() && b->defaultAction()->property(CCommandRouter::kCommandIdProperty).toInt() == command)
            return b;
    return nullptr;
}

// The main frame shown and active, so that keys reach the widget with the focus.
bool ShowActive(CMainFrame& frame) {
    frame.show();
    QApplication::setActiveWindow(&frame);
    return QTest::qWaitForWindowActive(&frame);
}

// Picks a drawing tool with a click on its button, as the user does.
bool PickDrawTool(CMainFrame& frame, int tool) {
    frame.RunUpdateOnce();
    QToolButton* button = DrawToolButton(frame, GetDrawToolInfo(tool)->command);
    if (!button || !button->isEnabled()) return false;
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    return true;
}

// A stroke with the left button between two image pixels.
void StrokeInView(CDibView* view, QPoint from, QPoint to) {
    const auto g = view->Geometry();
    const QPoint a = g.ImageToClient(QRect(from, from)).center(), b = g.ImageToClient(QRect(to, to)).center();
    QTest::mousePress(view, Qt::LeftButton, {}, a);
    QTest::mouseMove(view, (a + b) / 2);
    QTest::mouseMove(view, b);
    QTest::mouseRelease(view, Qt::LeftButton, {}, b);
}

std::vector<uint32_t> AllPixels(const CDIB& dib) {
    std::vector<uint32_t> all;
    for (int y = 0; y < dib.GetHeight(); ++y)
        for (int x = 0; x < dib.GetWidth(); ++x) all.push_back(dib.GetPixel(x, y));
    return all;
}

// A key to the view as the user types it there: its window active, the view with the keyboard;
// then what the key posts.
void KeyToView(CDibView* view, int key, Qt::KeyboardModifiers modifiers = {}) {
    QApplication::setActiveWindow(view->window());
    if (CMDIChildWnd* frame = view->GetParentFrame(); frame && frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
    view->setFocus();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}

// The GIF of four colours with its first one transparent: a red rectangle, a blue ellipse and a
// yellow line on it.
std::string TransparentGifScript(const QString& path) {
    return "from PIL import Image, ImageDraw\n"
           "im = Image.new('P', (64, 48), 0)\n"
           "im.putpalette([0, 0, 0, 255, 0, 0, 0, 0, 255, 255, 255, 0] + [0] * 756)\n"
           "d = ImageDraw.Draw(im)\n"
           "d.rectangle([4, 4, 30, 30], fill=1)\n"
           "d.ellipse([34, 8, 60, 40], fill=2)\n"
           "d.line([0, 44, 63, 44], fill=3, width=2)\n"
           "im.save('" + orv::ToStdString(path) + "', transparency=0)\n";
}

}  // namespace

// Each picture the window has shown is one undo step: Save As GIF shows the colours it reduced
// the picture to, and Ctrl+Z brings back the full-colour picture with the last stroke, a second
// Ctrl+Z the picture before the stroke; Ctrl+Y goes forward to the saved picture again. Save As
// PSD of a 24-bit picture shows its 32 bits, and Ctrl+Z the 24 bits.
TEST_F(ImageViewCommandsTest, SaveThatChangesThePictureIsOneUndoStep) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    QImage image(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 4, y * 5, 255 - x * 3 - y));
    CDibDoc* doc = Open(image, "many.png");
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    const std::vector<uint32_t> opened = AllPixels(doc->m_dib);
    SetForegroundColor(0x000000, 255);
    ASSERT_TRUE(PickDrawTool(box.Frame(), TOOL_PENCIL));
    StrokeInView(view, {5, 20}, {50, 20});
    const std::vector<uint32_t> stroked = AllPixels(doc->m_dib);
    ASSERT_NE(stroked, opened);
    ASSERT_EQ(doc->m_nBitCount, 32);

    QStringList names{Path("h.gif")};
    AnswerSaveAsInTurn(names);
    DialogAnswers script;
    script.answers[1487] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    StoreGifSaveOptions({1, 0, 0, 0, 20, 0xFFFFFF});  // 8 colours, adaptive, no dithering, opaque
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    ASSERT_EQ(script.shown, std::vector<int>{1487});
    const std::vector<uint32_t> reduced = AllPixels(doc->m_dib);
    ASSERT_NE(reduced, stroked) << "the window shows the GIF's colours";
    EXPECT_FALSE(doc->IsModified());

    KeyToView(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(AllPixels(doc->m_dib), stroked) << "the full-colour picture with the stroke";
    EXPECT_EQ(doc->m_nBitCount, 32);
    EXPECT_TRUE(doc->IsModified()) << "the file holds the reduced picture";
    KeyToView(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(AllPixels(doc->m_dib), opened);
    KeyToView(view, Qt::Key_Y, Qt::ControlModifier);
    KeyToView(view, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(AllPixels(doc->m_dib), reduced);
    EXPECT_FALSE(doc->IsModified());

    CDibDoc* plain = Open(image, "plain.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_EQ(plain->m_nBitCount, 24);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Invert colors
    const std::vector<uint32_t> inverted = AllPixels(plain->m_dib);
    names = {Path("plain.psd")};
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    EXPECT_EQ(plain->m_nBitCount, 32);
    EXPECT_FALSE(plain->IsModified());
    KeyToView(ViewOf(plain), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(plain->m_nBitCount, 24);
    EXPECT_EQ(AllPixels(plain->m_dib), inverted) << "one step back is the inverted picture";
    KeyToView(ViewOf(plain), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(AllPixels(plain->m_dib), opened);
}

// A GIF with a transparent colour that a filter changed leaves its old palette: the window names
// the depth it now has, Ctrl+S asks the GIF options and writes the colours the window shows
// (Pillow reads the middle of the red rectangle back red). Resize and Rotate follow the depth
// the window names: grey on that GIF as on an 8-bit BMP, on once it is 32 bits.
TEST_F(ImageViewCommandsTest, FilteredTransparentGifLeavesItsPalette) {
    box.Frame().show();
    constexpr int kBlur = 32957, kSmooth = 32965, kRotate = 33400;
    int n = 0;
    for (const int filter : {kBlur, kSmooth}) {
        SCOPED_TRACE(filter);
        const QString gif = Path("trans" + std::to_string(++n) + ".gif");
        if (!Pillow(TransparentGifScript(gif))) GTEST_SKIP() << "Pillow is not installed";
        auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(doc->m_bGifFile);
        const QString caption = doc->GetFirstView()->GetParentFrame()->windowTitle();
        ASSERT_TRUE(caption.contains("2 BPP")) << caption.toStdString();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), filter));
        const QString after = doc->GetFirstView()->GetParentFrame()->windowTitle();
        EXPECT_TRUE(after.contains("32 BPP")) << after.toStdString();
        DialogAnswers script;
        script.answers[1487] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
        StoreGifSaveOptions({});
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57603));
        EXPECT_EQ(script.shown, std::vector<int>{1487}) << "the GIF options are asked";
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(gif) +
                           "').convert('RGBA')\nassert im.getpixel((17, 17)) == (255, 0, 0, 255), im.getpixel((17, 17))\n"));
        doc->GetFirstView()->GetParentFrame()->close();
        apptest::FlushDeletes();
    }

    const QString gif = Path("trans.gif");
    ASSERT_TRUE(Pillow(TransparentGifScript(gif)));
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_NE(Open(image.convertToFormat(QImage::Format_Indexed8), "eight.bmp"), nullptr);
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), kCmdResize).second);
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), kRotate).second);
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), kCmdResize).second) << "the GIF names 2 bits";
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), kRotate).second);
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdConvert32));
    EXPECT_TRUE(apptest::MenuItemState(box.Frame(), kCmdResize).second);
    EXPECT_TRUE(apptest::MenuItemState(box.Frame(), kRotate).second);
}

// Picking a drawing tool changes nothing: the picture keeps its depth, nothing is asked, the
// window stays unmodified with nothing to undo and closes without a question. The first stroke
// brings the picture to 32 bits in its one undo step, and Ctrl+Z gives the picture back as it
// was opened, unmodified.
TEST_F(ImageViewCommandsTest, PickingADrawingToolChangesNothing) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    const QString gif = Path("trans.gif");
    const bool pillow = Pillow(TransparentGifScript(gif));
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, 90));
    ASSERT_TRUE(image.save(Path("flower.jpg"), "JPEG"));
    ASSERT_TRUE(image.convertToFormat(QImage::Format_Indexed8).save(Path("eight.bmp"), "BMP"));
    struct Case {
        const char* file;
        int tool;
        int bits;
    } const cases[] = {{"flower.jpg", TOOL_PENCIL, 24}, {"eight.bmp", TOOL_LINE, 8}, {"trans.gif", TOOL_PENCIL, 32}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (std::string(c.file) == "trans.gif" && !pillow) continue;
        auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(Path(c.file)));
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_nBitCount, c.bits);
        const std::vector<uint32_t> opened = AllPixels(doc->m_dib);
        box.prompts.messages.clear();
        ASSERT_TRUE(PickDrawTool(box.Frame(), c.tool));
        ASSERT_EQ(ViewOf(doc)->CurrentTool(), c.tool);
        EXPECT_EQ(doc->m_nBitCount, c.bits);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        EXPECT_FALSE(apptest::MenuItemState(box.Frame(), kCmdUndo).second);
        if (c.bits == 24) {
            StrokeInView(ViewOf(doc), {3, 10}, {30, 10});
            EXPECT_EQ(doc->m_nBitCount, 32);
            EXPECT_TRUE(doc->IsModified());
            KeyToView(ViewOf(doc), Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(doc->m_nBitCount, 24);
            EXPECT_EQ(AllPixels(doc->m_dib), opened);
            EXPECT_FALSE(doc->IsModified());
            EXPECT_FALSE(apptest::MenuItemState(box.Frame(), kCmdUndo).second) << "one step for the stroke";
        }
        box.prompts.asked.clear();
        KeyToView(ViewOf(doc), Qt::Key_F4, Qt::ControlModifier);
        apptest::FlushDeletes();
        EXPECT_TRUE(box.prompts.asked.filter("save:").isEmpty()) << "the close asks nothing";
        EXPECT_TRUE(box.DocsAt(kTplImage).empty());
    }
}

// The colour picker on a GIF with a transparent colour only reads it: a click picks the red of
// the rectangle without a question about the transparency, and the picture stays on its palette,
// unmodified, with Undo grey.
TEST_F(ImageViewCommandsTest, ColorPickerOnATransparentGifAsksNothing) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    const QString gif = Path("trans.gif");
    if (!Pillow(TransparentGifScript(gif))) GTEST_SKIP() << "Pillow is not installed";
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_bGifFile);
    SetForegroundColor(0x000000, 255);
    box.prompts.messages.clear();
    ASSERT_TRUE(PickDrawTool(box.Frame(), TOOL_COLOR_PICKER));
    StrokeInView(ViewOf(doc), {10, 10}, {10, 10});
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
    EXPECT_EQ(GetForegroundRgb() & 0xFFFFFF, 0x0000FFu) << "red, as a colour reference";
    EXPECT_TRUE(doc->m_bGifFile);
    EXPECT_EQ(doc->ShownBitCount(), 2);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), kCmdUndo).second);
}

// Commands that hand the picture on without changing it leave no undo step: Save As Filmstrip
// (cancelled) and Create Static Cursor from Selection (I) on an animation, Create a Rotating
// Filmstrip on a picture. Undo stays grey and the windows close without a question.
TEST_F(ImageViewCommandsTest, HandingThePictureOnIsNoUndoStep) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    const QString gif = Path("two.gif");
    if (!Pillow("from PIL import Image\nImage.new('RGB', (8, 8), 'red').save('" + orv::ToStdString(gif) +
                "', save_all=True, append_images=[Image.new('RGB', (8, 8), 'blue')])\n"))
        GTEST_SKIP() << "Pillow is not installed";
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->m_bMultiFrame);
    const auto undoOff = [this](CDibDoc* d) {
        box.Frame().MdiArea()->setActiveSubWindow(d->GetFirstView()->GetParentFrame());
        QCoreApplication::processEvents();
        return !apptest::MenuItemState(box.Frame(), kCmdUndo).second && !d->IsModified();
    };

    QStringList names;  // the filmstrip's save dialog is cancelled
    AnswerSaveAsInTurn(names);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 33389));
    EXPECT_TRUE(undoOff(doc)) << "Save As Filmstrip";

    KeyToView(ViewOf(doc), Qt::Key_I);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box.DocsAt(kTplStaticCursor).size() == 1; }, orvtest::kEventWaitMs));
    EXPECT_TRUE(undoOff(doc)) << "Create Static Cursor from Selection";

    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 200));
    CDibDoc* plain = Open(image, "plain.png");
    ASSERT_NE(plain, nullptr);
    DialogAnswers script;
    script.answers[1538] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdRotatingFilmstrip));
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 3u);
    EXPECT_TRUE(undoOff(plain)) << "Create a Rotating Filmstrip";

    box.prompts.asked.clear();
    for (CDibDoc* d : {doc, plain}) {
        KeyToView(ViewOf(d), Qt::Key_F4, Qt::ControlModifier);
        apptest::FlushDeletes();
    }
    EXPECT_FALSE(box.prompts.asked.contains("save:" + gif));
    EXPECT_FALSE(box.prompts.asked.contains("save:" + Path("plain.png")));
}

// A result larger than a picture can be says so with its size and changes nothing: Rotate by a
// free angle of a long picture, Resize of a 32-bit picture to 16384 x 16384. The long picture,
// wider than 16384 pixels as opening takes them, gets a new height with its width kept.
TEST_F(ImageViewCommandsTest, ResultTooLargeSaysSo) {
    QImage wide(29000, 10, QImage::Format_RGB888);
    wide.fill(QColor(30, 60, 90));
    CDibDoc* doc = Open(wide, "wide.png");
    ASSERT_NE(doc, nullptr);
    DialogAnswers script;
    script.answers[1278] = [](CVtDialog& dlg) {
        ChooseRotation(dlg, 5579, 5013);  // Right, the free angle (30)
        Press(dlg, IDOK);
    };
    box.prompts.messages.clear();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33400));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains("25120 x 14509")) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(doc->m_nWidth, 29000);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(apptest::MenuItemState(box.Frame(), kCmdUndo).second);

    script.answers[1362] = [](CVtDialog& dlg) {
        QTest::mouseClick(dlg.GetDlgItem(5110), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_FALSE(dlg.IsDlgButtonChecked(5110)) << "Constrain unticked";
        Type(dlg, 5272, "40");
        QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton, {}, QPoint(4, 4));
    };
    box.prompts.messages.clear();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdResize));
    EXPECT_EQ(box.prompts.messages, QStringList{});
    EXPECT_EQ(QSize(doc->m_nWidth, doc->m_nHeight), QSize(29000, 40));
    EXPECT_TRUE(doc->IsModified());

    QImage small(10, 10, QImage::Format_ARGB32);
    small.fill(qRgba(10, 20, 30, 128));
    CDibDoc* deep = Open(small, "small.png");
    ASSERT_NE(deep, nullptr);
    ASSERT_EQ(deep->m_nBitCount, 32);
    script.answers[1362] = [](CVtDialog& dlg) {
        dlg.CheckDlgButton(5110, 0);
        Type(dlg, 5299, "16384");
        Type(dlg, 5272, "16384");
        Press(dlg, IDOK);
    };
    box.prompts.messages.clear();
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdResize));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains("16384 x 16384")) << box.prompts.messages[0].toStdString();
    EXPECT_EQ(deep->m_nWidth, 10);
    EXPECT_FALSE(deep->IsModified());
}

// Edit > Copy of a selection offers the selected pixels and never the file they came from: no
// file URL, no path as text, for a file manager's Paste would copy the whole file as saved.
TEST_F(ImageViewCommandsTest, CopyOfASelectionOffersNoFile) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    QGuiApplication::clipboard()->clear();
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(200, 30, 30));
    CDibDoc* doc = Open(image, "pic.png");
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    const auto g = view->Geometry();
    const QPoint a = g.ImageToClient(QRect(2, 3, 1, 1)).center(), b = g.ImageToClient(QRect(18, 15, 1, 1)).center();
    QTest::mousePress(view, Qt::LeftButton, {}, a);
    QTest::mouseMove(view, (a + b) / 2);
    QTest::mouseMove(view, b);
    QTest::mouseRelease(view, Qt::LeftButton, {}, b);
    ASSERT_EQ(view->Selection().size(), QSize(17, 13));
    KeyToView(view, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), QSize(17, 13));
    EXPECT_FALSE(data->hasUrls());
    EXPECT_FALSE(data->hasText());
    EXPECT_FALSE(data->formats().contains("text/uri-list"));
}

// A picture saved under a new name enters File > Open Recent: a handed-over pic.png saved as
// pic.jpg, and a picture with no name saved as ni2.png then ni8.png.
TEST_F(ImageViewCommandsTest, SaveAsEntersOpenRecent) {
    box.Frame().show();
    const auto firstRecent = [this] {
        QAction* recent = apptest::MenuAction(box.Frame(), 33900);
        return recent && recent->isEnabled() ? recent->text() : QString();
    };
    QImage image(12, 10, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 60));
    CDibDoc* doc = Open(image, "pic.png");
    ASSERT_NE(doc, nullptr);
    QStringList names{Path("pic.jpg")};
    AnswerSaveAsInTurn(names);
    ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
    EXPECT_TRUE(firstRecent().endsWith("pic.jpg")) << firstRecent().toStdString();

    ASSERT_NE(box.app->NewImageDocumentFromDib(orv::ui::QImageToDib(image, false)), nullptr);
    for (const char* name : {"ni2.png", "ni8.png"}) {
        names = {Path(name)};
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), 57604));
        EXPECT_TRUE(firstRecent().endsWith(name)) << firstRecent().toStdString();
    }
}

namespace {

// What the status bar's message pane shows each time it paints while a progress runs.
class ProgressPaints : public QObject {
public:
    struct Paint {
        QString text;
        int percent;
    };
    explicit ProgressPaints(CMainFrame& frame) : m_frame(frame) {
        frame.StatusBarEx()->MessagePane()->installEventFilter(this);
    }
    ~ProgressPaints() override { m_frame.StatusBarEx()->MessagePane()->removeEventFilter(this); }
    std::vector<Paint> paints;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_frame.Progress().IsActive())
            paints.push_back({m_frame.StatusPaneText(0), m_frame.Progress().Percentage()});
        return QObject::eventFilter(watched, event);
    }

private:
    CMainFrame& m_frame;
};

// The user of a long piece of work: once its progress shows and the window has repainted while it
// works, presses X (Move Mode), then Esc, in the widget that has the focus.
class EscOnceItRepaints : public QObject {
public:
    EscOnceItRepaints(CMainFrame& frame, QWidget* view) : m_view(view) {
        view->installEventFilter(this);
        QObject::connect(&m_poll, &QTimer::timeout, [this, &frame] {
            if (pressed || !frame.Progress().IsActive()) return;
            if (m_paintsAtProgress < 0) {
                m_paintsAtProgress = m_paints;
                progressSeen = true;
                m_view->update();
                return;
            }
            if (m_paints == m_paintsAtProgress) return;
            pressed = true;
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : m_view, Qt::Key_X);
            QTest::keyClick(focus ? focus : m_view, Qt::Key_Escape);
        });
        m_poll.start(10);
    }
    ~EscOnceItRepaints() override { Stop(); }
    // The work ended before it was seen: watch the next run afresh.
    void Again() { m_paintsAtProgress = -1; }
    void Stop() {
        if (!m_poll.isActive()) return;
        m_poll.stop();
        QCoreApplication::processEvents();
        m_view->removeEventFilter(this);
    }
    bool progressSeen = false;
    bool pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++m_paints;
        return false;
    }

private:
    QWidget* m_view;
    QTimer m_poll;
    int m_paints = 0;
    int m_paintsAtProgress = -1;
};

}  // namespace

// Image > Resize Image... of a large picture shows the status bar's progress from the start to
// the end of the work, then gives the pane its text back: a 32-bit reduction (transparent pixels
// coloured first, then averaged) and a 24-bit enlargement.
TEST_F(ImageViewCommandsTest, ResizeOfALargePictureShowsProgress) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    struct Case {
        const char* name;
        QImage::Format format;
        QSize from;
        const char* width;
        QSize to;
    } const cases[] = {
        {"reduced.png", QImage::Format_ARGB32, {2400, 1800}, "1200", {1200, 900}},
        {"enlarged.png", QImage::Format_RGB888, {2000, 1500}, "2400", {2400, 1800}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Source and result together are above the work from which resizing shows progress.
        ASSERT_GT(int64_t{c.from.width()} * c.from.height() + int64_t{c.to.width()} * c.to.height(),
                  kResampleProgressPixels);
        QImage image(c.from, c.format);
        image.fill(QColor(30, 60, 90));
        if (image.hasAlphaChannel())
            for (int y = 0; y < c.from.height() / 3; ++y)
                std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)), c.from.width(), qRgba(0, 0, 0, 0));
        CDibDoc* doc = Open(image, c.name);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_nBitCount, image.hasAlphaChannel() ? 32 : 24);
        const QString before = box.Frame().StatusPaneText(0);
        DialogAnswers script;
        QString height;
        script.answers[1362] = [&](CVtDialog& dlg) {
            Type(dlg, 5299, QString::fromLatin1(c.width));
            QTest::keyClick(dlg.GetDlgItem(5299), Qt::Key_Tab);
            height = dlg.GetDlgItemText(5272);
            Press(dlg, IDOK);
        };
        ProgressPaints progress(box.Frame());
        ASSERT_TRUE(apptest::ClickMenuCommand(box.Frame(), kCmdResize)) << "Image > Resize Image...";
        EXPECT_EQ(height, QString::number(c.to.height())) << "the proportions kept";
        ASSERT_FALSE(progress.paints.empty()) << "no progress shown";
        EXPECT_EQ(progress.paints.front().text, "Please Wait ...");
        EXPECT_EQ(progress.paints.front().percent, 0);
        EXPECT_EQ(progress.paints.back().percent, 100);
        for (size_t i = 1; i < progress.paints.size(); ++i)
            EXPECT_GE(progress.paints[i].percent, progress.paints[i - 1].percent);
        EXPECT_GT(progress.paints.size(), 10u) << "drawn as the work goes on";
        EXPECT_EQ(QSize(doc->m_nWidth, doc->m_nHeight), c.to);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(box.Frame().StatusPaneText(0), before);
    }
}

// Each long command on a large picture, chosen through the menu bar: while it works its progress
// shows in the status bar and the window repaints; Esc then stops it (Opacity in its conversion,
// and its dialog never shows), and a key typed meanwhile (X, Move Mode) is not run afterwards.
// The picture, its modified mark and its history stay as they were. (The plain conversions to 24
// and 32 bits run the same way, but take a moment only on pictures too large for a test.)
TEST_F(ImageViewCommandsTest, EscStopsLongWorkOnALargePicture) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    struct Case {
        const char* what;
        int command;
        QImage::Format format;
        QSize size;
        int dialog;  // the dialog the command asks first, answered with OK; 0 none
    } const cases[] = {
        {"Convert to Indexed Colors (8 Bits)", kCmdConvert8, QImage::Format_RGB888, {3000, 2000}, 0},
        {"Filters > Blur More", 32956, QImage::Format_RGB888, {4000, 3000}, 0},
        {"Filters > Sharpen", 32962, QImage::Format_RGB888, {4000, 3000}, 0},
        {"Invert colors", 32849, QImage::Format_RGB888, {4000, 3000}, 0},
        {"Resize Image...", kCmdResize, QImage::Format_RGB888, {3000, 2000}, 1362},
        {"Rotate Image... 30 degrees", 33400, QImage::Format_RGB888, {3000, 2000}, 1278},
        // Stopped in its conversion to 32 bits, before its dialog.
        {"Adjust Opacity...", kCmdOpacity, QImage::Format_RGB888, {4000, 3000}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = imagedoctest::Varied(c.size, c.format, c.format == QImage::Format_ARGB32 ? 128 : 255);
        CDibDoc* doc = Open(image, "long" + std::to_string(++n) + ".png");
        ASSERT_NE(doc, nullptr);
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        const std::vector<uint8_t> before(doc->m_dib.m_hDIB.Data(), doc->m_dib.m_hDIB.Data() + doc->m_dib.m_hDIB.Size());
        const int depth = doc->m_nBitCount;
        ASSERT_EQ(view->MouseMode(), 0);
        DialogAnswers script;
        script.answers[1263] = script.answers[1264] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
        script.answers[1362] = [](CVtDialog& dlg) {
            Type(dlg, 5299, QStringLiteral("2000"));
            Press(dlg, IDOK);
        };
        script.answers[1278] = [](CVtDialog& dlg) {
            ChooseRotation(dlg, 5579, 5013);  // Right, the free angle (30)
            Press(dlg, IDOK);
        };
        script.answers[1282] = [](CVtDialog& dlg) { Press(dlg, IDCANCEL); };
        EscOnceItRepaints user(box.Frame(), view);
        // On a machine whose cores are all busy, the work can end before this thread has seen its
        // progress and a repaint: that run is undone (or its dialog cancelled) and the command
        // given again.
        for (int attempt = 0; attempt < 5 && !user.pressed; ++attempt) {
            script.shown.clear();
            user.Again();
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
            if (!user.pressed && doc->IsModified()) ASSERT_TRUE(box.Frame().RouteCommand(kCmdUndo));
        }
        user.Stop();
        EXPECT_EQ(script.shown, c.dialog ? std::vector<int>{c.dialog} : std::vector<int>{});
        EXPECT_TRUE(user.progressSeen) << "no progress shown while it worked";
        EXPECT_TRUE(user.pressed) << "the window did not repaint while it worked";
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        EXPECT_EQ(doc->m_nBitCount, depth);
        EXPECT_EQ(QSize(doc->m_nWidth, doc->m_nHeight), c.size);
        EXPECT_TRUE(std::vector<uint8_t>(doc->m_dib.m_hDIB.Data(), doc->m_dib.m_hDIB.Data() + doc->m_dib.m_hDIB.Size()) == before)
            << "the picture changed";
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(view->IsCommandEnabled(kCmdUndo)) << "an undo step was left";
        EXPECT_EQ(view->MouseMode(), 0) << "the key typed meanwhile ran afterwards";
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        doc->OnCloseDocument();
    }
}

// SIGTERM while a filter works on a large picture: the filter stops and the program ends (the
// main window closes) on its own, without a question about the picture, which it did not change.
TEST_F(ImageViewCommandsTest, ASignalEndsTheProgramDuringLongWork) {
    struct sigaction current {};
    ::sigaction(SIGTERM, nullptr, &current);
    ASSERT_NE(current.sa_handler, SIG_DFL) << "the program does not catch SIGTERM";
    ASSERT_TRUE(ShowActive(box.Frame()));
    CDibDoc* doc = Open(imagedoctest::Varied({4000, 3000}, QImage::Format_RGB888), "signalled.png");
    ASSERT_NE(doc, nullptr);
    bool raised = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (raised || !box.Frame().Progress().IsActive()) return;
        raised = true;
        ::raise(SIGTERM);
    });
    poll.start(10);
    // Filters > Blur More, given again while a busy machine lets it end before it was seen.
    for (int attempt = 0; attempt < 5 && !raised; ++attempt) {
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32956));
        if (!raised) ASSERT_TRUE(box.Frame().RouteCommand(kCmdUndo));
    }
    poll.stop();
    ASSERT_TRUE(raised) << "no progress shown while it worked";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !box.Frame().isVisible(); }, orvtest::kEventWaitMs));
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
}

// File > Save As of a large picture: the writing shows its progress while the window repaints;
// Esc stops it, the file it would have replaced stays as it was and no working file is left, the
// window keeps its own file and nothing is said; a key typed meanwhile is not run afterwards.
TEST_F(ImageViewCommandsTest, EscStopsTheWriteOfALargePicture) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    struct Case {
        const char* what;
        const char* extension;
        QImage::Format format;
        QSize size;
        int dialog;  // the dialog the save asks, answered with OK; 0 none
    } const cases[] = {
        // Written as it is: only a large one takes a moment.
        {"BMP", ".bmp", QImage::Format_RGB888, {12000, 8000}, 0},
        {"PNG", ".png", QImage::Format_RGB888, {3000, 2000}, 0},
        {"JPEG of a picture with alpha", ".jpg", QImage::Format_ARGB32, {6000, 4000}, 1263},
    };
    const QByteArray old("the file the user had before");
    ASSERT_TRUE(QDir().mkpath(Path("written")));
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QImage image(c.size, QImage::Format_ARGB32);
        image.fill(QColor(30, 60, 90, 128));
        // Compressed writers take a moment on varied pixels.
        if (std::string_view(c.extension) != ".bmp")
            for (int y = 0; y < c.size.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < c.size.width(); ++x) row[x] = qRgba(x * 7 & 255, y * 3 & 255, (x ^ y) & 255, (x + y) & 255);
            }
        image = image.convertToFormat(c.format);
        const std::string source = "source" + std::to_string(++n) + ".png";
        CDibDoc* doc = Open(image, source);
        ASSERT_NE(doc, nullptr);
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        DialogAnswers script;
        script.answers[1263] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
        script.answers[1220] = [](CVtDialog& dlg) { Press(dlg, IDYES); };  // overwrite the file
        ProgressPaints progress(box.Frame());
        EscOnceItRepaints user(box.Frame(), view);
        // Each try writes a file of its own: on a machine whose cores are all busy a write can end
        // before this thread has seen its progress and a repaint.
        QString target, pathBefore;
        for (int attempt = 0; attempt < 8 && !user.pressed; ++attempt) {
            target = Path("written/" + std::to_string(n) + "_" + std::to_string(attempt) + c.extension);
            QFile file(target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(old) == old.size());
            file.close();
            pathBefore = doc->GetPathName();
            user.Again();
            QStringList names{target};
            AnswerSaveAsInTurn(names);
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 57604));
        }
        user.Stop();
        ASSERT_TRUE(user.pressed) << "no progress and repaint seen while it wrote (progress seen: " << user.progressSeen << ") " << box.prompts.messages.join(" | ").toStdString() << " asked " << script.shown.size();
        // The first try asks what the format needs; a try after a write that ended before Esc
        // finds the document already the file it wrote (an opaque JPEG asks no background).
        const std::vector<int> firstAsked = c.dialog ? std::vector<int>{1220, c.dialog} : std::vector<int>{1220};
        ASSERT_GE(script.shown.size(), firstAsked.size());
        EXPECT_TRUE(std::equal(firstAsked.begin(), firstAsked.end(), script.shown.begin()));
        EXPECT_FALSE(progress.paints.empty());
        EXPECT_FALSE(box.Frame().Progress().IsActive());
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old) << "the file was replaced";
        const QStringList files = QDir(Path("written")).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.filter(QRegularExpression("^[0-9]+_[0-9]\\.[a-z]+$")), files) << "a working file was left behind";
        EXPECT_EQ(doc->GetPathName(), pathBefore);
        EXPECT_EQ(view->MouseMode(), 0) << "the key typed meanwhile ran afterwards";
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
    }
}

namespace {

// Calls `at` on the window's thread as the `nth` piece of work of the next command ends (its bar
// at 100 %), while the window's input is still held; once.
class AtTheEndOfTheWork {
public:
    explicit AtTheEndOfTheWork(std::function<void()> at, int nth = 1) : m_nNth(nth) {
        SetWorkEndedHook([this, at = std::move(at)] {
            if (++m_nEnded == m_nNth) at();
        });
    }
    ~AtTheEndOfTheWork() { SetWorkEndedHook({}); }
    bool Called() const { return m_nEnded >= m_nNth; }

private:
    const int m_nNth;
    int m_nEnded = 0;
};

// The keys that reach a widget while it stands: those a job's input guard drops never do (the
// guard, made later, looks at them first).
class KeysReaching : public QObject {
public:
    KeysReaching() { qApp->installEventFilter(this); }
    ~KeysReaching() override { qApp->removeEventFilter(this); }
    QStringList keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            keys << QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()).toString();
        return false;
    }
};

// The user presses Ctrl+Z, Alt+W and X where the keyboard is (the picture, when no widget has it)
// as the `nth` piece of work of the next command ends.
class KeysAsTheWorkEnds {
public:
    explicit KeysAsTheWorkEnds(QWidget* picture, int nth = 1)
        : m_end(
              [this, picture] {
                  QTimer::singleShot(0, [this, picture] {
                      QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : picture;
                      QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier);
                      QTest::keyClick(focus, Qt::Key_W, Qt::AltModifier);
                      QTest::keyClick(focus, Qt::Key_X);
                      m_bPressed = true;
                  });
              },
              nth) {}
    // Once the command has returned: the keys were given, and Alt+W opened no menu (one it opened
    // is closed).
    void ExpectGivenAndNoMenu() {
        ASSERT_TRUE(m_end.Called());
        EXPECT_TRUE(QTest::qWaitFor([this] { return m_bPressed; }, orvtest::kEventWaitMs));
        QCoreApplication::processEvents();
        QWidget* popup = QApplication::activePopupWidget();
        EXPECT_EQ(popup, nullptr) << "Alt+W opened a menu";
        if (popup) popup->close();
    }

private:
    bool m_bPressed = false;
    AtTheEndOfTheWork m_end;
};

}  // namespace

// Keys the user presses as a command's work ends wait in the queue while the window's thread puts
// the result in place; they meet the changed window only once it is whole, and are dropped as the
// keys given during the work: Ctrl+Z does not undo the change, Alt+W opens no menu, X leaves the
// mouse mode.
TEST_F(ImageViewCommandsTest, KeysPressedAsLongWorkEndsAreDropped) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    struct Case {
        const char* what;
        int command;
        QImage::Format format;
        int depth;  // after the command
    } const cases[] = {
        {"Convert to True Colors with Alpha (32 Bits)", kCmdConvert32, QImage::Format_RGB888, 32},
        {"Convert to True Colors (24 Bits)", kCmdConvert24, QImage::Format_ARGB32, 24},
        {"Convert to Indexed Colors (8 Bits)", kCmdConvert8, QImage::Format_RGB888, 8},
        {"Filters > Blur More", 32956, QImage::Format_RGB888, 24},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDibDoc* doc = Open(imagedoctest::Varied({64, 48}, c.format, 128), "keys" + std::to_string(++n) + ".png");
        ASSERT_NE(doc, nullptr);
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        imagedoctest::ClickPicture(box.Frame(), view);
        DialogAnswers script;
        script.answers[1263] = script.answers[1264] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
        // The picture has the keyboard (its window gets it back from the dialog).
        KeysAsTheWorkEnds user(view);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
        user.ExpectGivenAndNoMenu();
        EXPECT_EQ(doc->m_nBitCount, c.depth) << "the change was undone";
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(view->IsCommandEnabled(kCmdUndo));
        EXPECT_FALSE(view->IsCommandEnabled(57644)) << "Redo lit: Ctrl+Z ran";
        EXPECT_EQ(view->MouseMode(), 0) << "X ran afterwards";
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
    }
}

// Keys pressed as the work of a command around a dialog ends, while its result is put in place:
// Opacity's conversion to 32 bits, shown in its dialog; the rotating filmstrip's conversion before
// its dialog, and its frames, shown in a new window. They are dropped as the keys given during the
// work: they reach neither the dialog (which takes them in its own loop) nor a window afterwards;
// Ctrl+Z undoes nothing, Alt+W opens no menu, X leaves the mouse mode.
TEST_F(ImageViewCommandsTest, KeysPressedAsTheWorkAroundADialogEndsAreDropped) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    struct Case {
        const char* what;
        int command;
        int work;       // the piece of work of the command at whose end the keys are pressed
        size_t images;  // image windows after the command
    } const cases[] = {
        {"Adjust Opacity... of a 24-bit picture", kCmdOpacity, 1, 1},
        {"Create a Rotating Filmstrip..., its conversion before the dialog", kCmdRotatingFilmstrip, 1, 2},
        {"Create a Rotating Filmstrip..., its frames", kCmdRotatingFilmstrip, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDibDoc* doc = Open(imagedoctest::Varied({64, 48}, QImage::Format_RGB888, 255), "around.png");
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_nBitCount, 24);
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        imagedoctest::ClickPicture(box.Frame(), view);
        KeysReaching reaching;
        DialogAnswers script;
        // Each dialog takes what is queued first, as its own loop does.
        script.answers[1282] = [](CVtDialog& dlg) {
            QCoreApplication::processEvents();
            auto* slider = qobject_cast<QSlider*>(dlg.GetDlgItem(5655));
            ASSERT_NE(slider, nullptr);
            slider->setValue(50);  // opacity -50
            Press(dlg, IDOK);
        };
        script.answers[1538] = [](CVtDialog& dlg) {
            QCoreApplication::processEvents();
            Type(dlg, 5946, "4");
            Press(dlg, IDOK);
        };
        KeysAsTheWorkEnds user(view, c.work);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), c.command));
        user.ExpectGivenAndNoMenu();
        EXPECT_TRUE(reaching.keys.isEmpty()) << reaching.keys.join(' ').toStdString();
        const std::vector<CDocument*> images = box.DocsAt(kTplImage);
        ASSERT_EQ(images.size(), c.images);
        for (CDocument* image : images) {
            CDibView* shown = ViewOf(image);
            ASSERT_NE(shown, nullptr);
            EXPECT_EQ(shown->MouseMode(), 0) << "X ran afterwards";
            EXPECT_FALSE(shown->IsCommandEnabled(57644)) << "Redo lit: Ctrl+Z ran";
            image->SetModifiedFlag(false);
        }
        EXPECT_EQ(images.back()->GetFirstView() != view, c.images > 1) << "no new window";
        if (c.command == kCmdOpacity) {
            EXPECT_EQ(doc->m_nBitCount, 32) << "the change was undone";
            EXPECT_TRUE(view->IsCommandEnabled(kCmdUndo));
        }
        for (CDocument* image : images) image->OnCloseDocument();
    }
}

// Esc pressed as a save ends, once the file is in place: the save is done all the same. The
// window is no longer modified, nothing is said, and the next Ctrl+S writes again without asking
// about a change by another program (its record of the file follows the disk).
TEST_F(ImageViewCommandsTest, EscAfterTheFileIsInPlaceLeavesTheSaveDone) {
    ASSERT_TRUE(ShowActive(box.Frame()));
    for (const char* name : {"late.png", "late.bmp"}) {
        SCOPED_TRACE(name);
        CDibDoc* doc = Open(imagedoctest::Varied({64, 48}, QImage::Format_RGB888, 255), name);
        ASSERT_NE(doc, nullptr);
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        QWidget* focus = imagedoctest::ClickPicture(box.Frame(), view);
        {
            DialogAnswers script;
            script.answers[1264] = [](CVtDialog& dlg) { Press(dlg, IDOK); };
            ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdConvert32));
        }
        ASSERT_EQ(doc->m_nBitCount, 32);
        ASSERT_TRUE(doc->IsModified());
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        box.prompts.messages.clear();
        {
            const AtTheEndOfTheWork user([view] {
                QWidget* at = QApplication::focusWidget();
                QTest::keyClick(at ? at : view, Qt::Key_Escape);
            });
            QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
            ASSERT_TRUE(user.Called()) << "nothing written";
        }
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_NE(file.readAll(), before) << "the file was not written";
        file.close();
        EXPECT_FALSE(doc->IsModified()) << "the written file counts as stopped";
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();

        // Changed again and saved: no question about the program's own write.
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 32849));  // Invert colors
        ASSERT_TRUE(doc->IsModified());
        box.prompts.asked.clear();
        QTest::keyClick(focus, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join('|').toStdString();
        EXPECT_TRUE(box.prompts.asked.isEmpty()) << box.prompts.asked.join('|').toStdString();
        EXPECT_FALSE(doc->IsModified()) << "the second save did not write";
        doc->OnCloseDocument();
    }
}
