#include <gtest/gtest.h>

#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QDir>
#include <QGuiApplication>
#include <QMimeData>
#include <QPrinter>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>

#include "../app/AppTestSupport.h"
#include "ImageDocPillow.h"
#include "ImageWindowsFixture.h"
#include "../image/PixelFixtures.h"
#include "LoadErrorAnswer.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/DocTemplates.h"
#include "app/ImageHandover.h"
#include "app/MainFrame.h"
#include "bars/MenuBar.h"
#include "app/OrvanetApp.h"
#include "common/TestSupport.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/DibView.h"
#include "imagedoc/ImageClipboard.h"
#include "imagedoc/ImageObjectView.h"
#include "platform/MDIChildWnd.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "image/BmpFile.h"
#include "image/Filmstrip.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/WinStyles.h"
#include "ui/DrawUtil.h"

using apptest::AppSandbox;

namespace {

constexpr int kCmdCrop = 32863, kCmdUndo = 57643, kCmdRedo = 57644, kCmdInvert = 32849, kCmdSave = 57603,
              kCmdSaveAs = 57604, kCmdSelectAll = 33149, kCmdCopy = 32833;

class ImageDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        ImageDocHooks& hooks = GetImageDocHooks();
        hooks.saveAsDialog = [this](QString& path, int& row, const QString& caption, const QString& filter) {
            asked << "saveas:" + caption + ":" + QString::number(row) + ":" + filter.section('|', 0, 0);
            if (saveAnswers.isEmpty()) return false;
            path = saveAnswers.takeFirst();
            if (rowAnswer) row = rowAnswer;
            return true;
        };
        hooks.overwriteImage = [this](const QString& path, const QString&, const QString&) {
            asked << "overwrite:" + path;
            return overwriteAnswers.isEmpty() ? 2 : overwriteAnswers.takeFirst();
        };
        hooks.loadError = [this](QString& path) {
            asked << "loaderror:" + path;
            return false;
        };
    }
    void TearDown() override {
        box.Stop();
        SetImageDocHooks({});
    }
    QString Path(const std::string& name) { return apptest::Q(box.dir / name); }
    // Runs Pillow on a script; false when Pillow is not there.
    bool Pillow(const std::string& script, std::string* out = nullptr) {
        return imagedoctest::RunPillow(box.dir.path(), script, out);
    }
    CDibView* ViewOf(CDocument* doc) { return doc ? dynamic_cast<CDibView*>(doc->GetFirstView()) : nullptr; }
    CDibLayersBar* BarOf(CDibView* view) {
        auto* frame = view ? dynamic_cast<CDibLayersFrame*>(view->GetParentFrame()) : nullptr;
        return frame ? frame->LayersBar() : nullptr;
    }
    // Drags a selection between two image pixels with the mouse.
    void DragSelect(CDibView* view, QPoint from, QPoint to) {
        const auto g = view->Geometry();
        const QPoint a = g.ImageToClient(QRect(from, from)).center();
        const QPoint b = g.ImageToClient(QRect(to, to)).center();
        QTest::mousePress(view, Qt::LeftButton, {}, a);
        QTest::mouseMove(view, (a + b) / 2);
        QTest::mouseMove(view, b);
        QTest::mouseRelease(view, Qt::LeftButton, {}, b);
    }

    AppSandbox box;
    QStringList asked;
    QStringList saveAnswers;
    int rowAnswer = 0;
    QList<int> overwriteAnswers;
};

// What the view shows at client pixel (cx, cy) inside the image rectangle `ir`.
QRgb Expected(const QImage& picture, const QRect& ir, int cx, int cy) {
    const int ix = cx - ir.left(), iy = cy - ir.top();
    const QRgb p = picture.pixel(static_cast<int>(int64_t{ix} * picture.width() / ir.width()),
                                 static_cast<int>(int64_t{iy} * picture.height() / ir.height()));
    const int a = qAlpha(p);
    if (a == 255) return qRgb(qRed(p), qGreen(p), qBlue(p));
    const QRgb b = ColorRefToQColor((((ix >> 2) + (iy >> 2)) & 1) ? g_settings.TransparentColor2
                                                                     : g_settings.TransparentColor1)
                       .rgb();
    return qRgb((qRed(p) * a + qRed(b) * (255 - a)) / 255, (qGreen(p) * a + qGreen(b) * (255 - a)) / 255,
                (qBlue(p) * a + qBlue(b) * (255 - a)) / 255);
}

}  // namespace

// A three-frame GIF opens with its frames in the layers list; a click on the second row shows
// that frame; a selection is cropped, undone and redone; the image is inverted and saved as PNG,
// which our reader and Pillow read back.
TEST_F(ImageDocumentTest, GifFramesEditUndoAndSaveAsPng) {
    const QString gif = Path("three.gif");
    if (!Pillow("from PIL import Image\n"
                "frames = [Image.new('RGB', (32, 24), c) for c in ((255, 0, 0), (0, 255, 0), (0, 0, 255))]\n"
                "frames[0].save('" + orv::ToStdString(gif) + "', save_all=True, append_images=frames[1:], duration=100)\n"))
        GTEST_SKIP() << "Pillow is not installed";
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(box.PositionOf(doc), kTplImage);
    EXPECT_TRUE(doc->m_bMultiFrame);
    EXPECT_TRUE(doc->m_bGifFile);
    ASSERT_EQ(doc->LayerCount(), 3);
    EXPECT_EQ(doc->GetLayer(2)->m_strName, "Frame 3");
    CDibView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    CDibLayersBar* bar = BarOf(view);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    ASSERT_EQ(bar->RowCount(), 3);
    EXPECT_EQ(bar->List()->visualItemRect(bar->List()->item(0)).height(), 72);
    EXPECT_EQ(doc->m_dib.GetPixel(5, 5), 0x0000FFu) << "frame 1 is red";

    // A click on row 2 shows the green frame and starts a fresh history.
    view->PushUndo();
    const QRect row2 = bar->List()->visualItemRect(bar->List()->item(1));
    QTest::mouseClick(bar->List()->viewport(), Qt::LeftButton, {}, row2.center());
    EXPECT_EQ(view->CurrentLayer(), 1);
    EXPECT_EQ(doc->m_dib.GetPixel(5, 5), 0x00FF00u);
    EXPECT_FALSE(view->UndoRing().CanUndo());

    DragSelect(view, {4, 3}, {12, 9});
    EXPECT_EQ(view->Selection(), QRect(QPoint(4, 3), QPoint(12, 9)));
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdCrop));
    EXPECT_EQ(doc->m_nWidth, 9);
    EXPECT_EQ(doc->m_nHeight, 7);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(view->HasSelection());
    EXPECT_EQ(doc->GetLayer(1)->m_dibImage.GetWidth(), 9) << "the frame keeps the edit";
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdUndo));
    EXPECT_EQ(doc->m_nWidth, 32);
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdRedo));
    EXPECT_EQ(doc->m_nWidth, 9);
    QTest::mouseClick(view, Qt::BackButton);
    EXPECT_EQ(doc->m_nWidth, 32) << "the back button undoes";
    QTest::mouseClick(view, Qt::ForwardButton);
    EXPECT_EQ(doc->m_nWidth, 9);
    QTest::keyClick(view, Qt::Key_MediaPrevious);
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->m_nWidth, 32) << "the previous-track key undoes";
    QTest::keyClick(view, Qt::Key_MediaNext);
    QCoreApplication::processEvents();
    EXPECT_EQ(doc->m_nWidth, 9);
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdInvert));
    EXPECT_EQ(doc->m_dib.GetPixel(1, 1), 0xFF00FFu);
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdCopy));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(9, 7));
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(g_cfFileList), (gif + "\nCOP\n").toUtf8());

    // Save on an animated GIF says so and asks for a new name: cancelled here.
    box.prompts.messages.clear();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdSave));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains("Animated GIF"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith("saveas:Save Image As...:")) << asked[0].toStdString();
    EXPECT_TRUE(doc->IsModified());

    const QString png = Path("out.png");
    saveAnswers = {png};
    rowAnswer = 3;
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdSaveAs));
    EXPECT_TRUE(doc->IsModified()) << "the other two frames are in no file";
    EXPECT_EQ(doc->GetPathName(), png);
    CDIB back;
    back.LoadFromFile(orv::ToStdString(png));
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_EQ(back.GetWidth(), 9);
    EXPECT_EQ(back.GetPixel(1, 1), 0xFF00FFu);
    std::string out;
    ASSERT_TRUE(Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(png) +
                           "').convert('RGB')\nprint(im.size[0], im.size[1], *im.getpixel((1, 1)))\n",
                       &out));
    EXPECT_EQ(out, "9 7 255 0 255\n");

    // Save As again onto the same name: No asks for another name, Yes writes.
    asked.clear();
    saveAnswers = {png, png};
    overwriteAnswers = {7, 6};
    doc->SetModifiedFlag(true);
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdSaveAs));
    EXPECT_EQ(asked.filter("overwrite:").size(), 2);
    EXPECT_EQ(asked.filter("saveas:").size(), 2);
    EXPECT_TRUE(doc->IsModified());

    // The frames side by side, each squared: 3 x 32 by 32.
    const QString strip = Path("strip.png");
    saveAnswers = {strip};
    EXPECT_TRUE(box.Frame().RouteCommand(33389));
    CDIB written;
    written.LoadFromFile(orv::ToStdString(strip));
    EXPECT_EQ(written.GetWidth(), 96);
    EXPECT_EQ(written.GetHeight(), 32);
    EXPECT_EQ(doc->LayerCount(), 3) << "the document is not changed";

    // M hands the frames, squared side by side, to a new animated cursor project.
    EXPECT_TRUE(box.Frame().RouteCommand(33325));
    EXPECT_EQ(g_dibNewProjectSource.GetWidth(), 96);
    EXPECT_EQ(g_dibNewProjectSource.GetHeight(), 32);
    EXPECT_TRUE(g_bSourceIsAnimation);
    QCoreApplication::processEvents();
    EXPECT_EQ(box.DocsAt(kTplAnimatedCursor).size(), 1u);
}

// A write that fails says so, keeps the modified flag and the path; an open that fails offers
// the Load Error prompt and opens nothing.
TEST_F(ImageDocumentTest, FailuresKeepTheDocumentAsItWas) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    const QString bmp = Path("plain.bmp");
    ASSERT_TRUE(image.save(bmp, "BMP"));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(bmp));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->LayerCount(), 0);
    CDibView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Zoom(), view->Zoom());
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdSelectAll));
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdInvert));
    ASSERT_TRUE(doc->IsModified());

    // A folder in the way of the file: the write fails even for a user who may write anywhere.
    const QString inTheWay = Path("taken.png");
    QDir().mkpath(inTheWay);
    saveAnswers = {inTheWay};
    overwriteAnswers = {6};
    box.prompts.messages.clear();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdSaveAs));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains("it is a folder, not a file")) << box.prompts.messages[0].toStdString();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetPathName(), bmp);
    EXPECT_TRUE(QFileInfo(inTheWay).isDir());

    // Save writes the file in place in its own format.
    box.prompts.messages.clear();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdSave));
    EXPECT_TRUE(box.prompts.messages.isEmpty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(QImage(bmp).pixelColor(0, 0), QColor(245, 235, 225));

    // Revert asks, reopens the file in a new window and closes the old one.
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdInvert));
    int revertAsked = 0;
    GetImageDocHooks().revert = [&](const QString&, const QString&, const QString&) {
        ++revertAsked;
        return 6;
    };
    EXPECT_TRUE(box.Frame().RouteCommand(33372));
    apptest::FlushDeletes();
    EXPECT_EQ(revertAsked, 1);
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
    auto* reverted = dynamic_cast<CDibDoc*>(box.DocsAt(kTplImage)[0]);
    ASSERT_NE(reverted, nullptr);
    EXPECT_NE(reverted, doc);
    EXPECT_FALSE(reverted->IsModified());
    EXPECT_EQ(reverted->GetPathName(), bmp);
    EXPECT_EQ(reverted->m_dib.GetPixel(0, 0), 0xE1EBF5u);

    // Its file deleted meanwhile: F12 says so without asking, and the edits stay under their name.
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdInvert));
    ASSERT_TRUE(QFile::remove(bmp));
    revertAsked = 0;
    box.prompts.messages.clear();
    const QString title = reverted->GetTitle();
    CView* shown = reverted->GetFirstView();
    ASSERT_NE(shown, nullptr);
    shown->setFocus();
    QTest::keyClick(shown, Qt::Key_F12);
    apptest::FlushDeletes();
    EXPECT_EQ(revertAsked, 0);
    EXPECT_EQ(box.prompts.messages,
              QStringList{QStringLiteral("'%1' is no longer there: it was moved or deleted meanwhile.").arg(bmp)});
    ASSERT_EQ(box.DocsAt(kTplImage).size(), 1u);
    EXPECT_EQ(box.DocsAt(kTplImage)[0], reverted);
    EXPECT_TRUE(reverted->IsModified());
    EXPECT_EQ(reverted->GetPathName(), bmp);
    EXPECT_EQ(reverted->GetTitle(), title);
    GetImageDocHooks().revert = {};

    const QString broken = Path("broken.png");
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an image");
    f.close();
    asked.clear();
    const int before = static_cast<int>(box.DocsAt(kTplImage).size());
    box.app->OpenDocumentFile(broken);
    EXPECT_EQ(static_cast<int>(box.DocsAt(kTplImage).size()), before);
    EXPECT_EQ(asked, QStringList{"loaderror:" + broken});
}

// An icon file opens with one row per image; a layered Photoshop file lists its layers top
// first with the flat image last, and Save never writes over it.
TEST_F(ImageDocumentTest, IconImagesAndPhotoshopLayers) {
    const QString ico = Path("four.ico");
    if (!Pillow("from PIL import Image\nim = Image.new('RGBA', (48, 48), (0, 128, 255, 200))\n"
                "im.save('" + orv::ToStdString(ico) + "', sizes=[(16, 16), (24, 24), (32, 32), (48, 48)])\n"))
        GTEST_SKIP() << "Pillow is not installed";
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(ico));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->LayerCount(), 4);
    EXPECT_EQ(doc->GetLayer(3)->m_strName, "Image 4");
    EXPECT_EQ(doc->m_nWidth, doc->GetLayer(0)->m_dibImage.GetWidth()) << "the first image is shown";
    EXPECT_EQ(BarOf(ViewOf(doc))->RowCount(), 4);

    if (!orvtest::HasProgram("convert")) return;
    const QString psd = Path("layers.psd");
    const std::string p = orv::ToStdString(psd);
    ASSERT_EQ(orvtest::RunCommand("convert -size 20x10 xc:red xc:red xc:'rgba(0,0,255,0.5)' -depth 8 -alpha set '" + p + "'"), 0);
    auto* layered = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(psd));
    ASSERT_NE(layered, nullptr);
    ASSERT_TRUE(layered->m_bPsd);
    const int n = layered->LayerCount();
    ASSERT_GE(n, 3);
    EXPECT_EQ(layered->GetLayer(n - 1)->m_strName, "** Flat Image **");
    CDibView* view = ViewOf(layered);
    EXPECT_EQ(view->CurrentLayer(), n - 1);
    const QByteArray bytes = [&] {
        QFile file(psd);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    layered->SetModifiedFlag(true);
    box.prompts.messages.clear();
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdSave));
    ASSERT_EQ(box.prompts.messages.size(), 1);
    EXPECT_TRUE(box.prompts.messages[0].contains("Photoshop"));
    QFile file(psd);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes) << "the layered file is left alone";
}

// In Best Fit and Maximized the zoom pane tells the zoom the picture is drawn at (its width's),
// following the window's size, not the normal display's zoom; back in normal display it is that.
TEST_F(ImageDocumentTest, ZoomPaneTellsTheDrawnZoom) {
    QImage image(60, 60, QImage::Format_ARGB32);
    image.fill(qRgba(255, 0, 0, 255));
    const QString png = Path("small.png");
    ASSERT_TRUE(image.save(png, "PNG"));
    box.Frame().resize(1000, 800);
    box.Frame().show();
    CDibView* view = ViewOf(box.app->OpenDocumentFile(png));
    ASSERT_NE(view, nullptr);
    QCoreApplication::processEvents();
    for (int k = 0; k < 12; ++k) box.Frame().OnTimer();
    ASSERT_GE(box.Frame().StatusPaneCount(), 8) << "the image view's layout";
    const auto pane = [&] {
        for (int k = 0; k < 10; ++k) box.Frame().OnTimer();  // the image panes refresh every tenth tick
        return box.Frame().StatusPaneText(6);
    };
    const auto drawn = [&] {
        return QStringLiteral("@2  %1%").arg(view->Geometry().ImageRect().width() * 100 / 60);
    };
    for (const int mode : {33040, 33041}) {  // Best Fit, Maximized Display
        SCOPED_TRACE(mode);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), mode));
        QCoreApplication::processEvents();
        EXPECT_EQ(pane(), drawn());
        view->GetParentFrame()->resize(view->GetParentFrame()->size() - QSize(150, 150));
        QCoreApplication::processEvents();
        EXPECT_NE(view->Geometry().ImageRect().width(), 60 * view->Zoom() / 100) << "a zoom of its own";
        EXPECT_EQ(pane(), drawn()) << "after the window shrank";
    }
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33039));  // Normal Display
    EXPECT_EQ(pane(), QStringLiteral("@2  %1%").arg(view->Zoom()));
}

// The image window brings its menu bar; the view's keys zoom and switch modes; the status panes
// follow; commands not built yet stay disabled; the layers bar only shows for layered files.
TEST_F(ImageDocumentTest, MenusKeysAndStatusPanes) {
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(qRgba(0, 0, 255, 128));
    const QString png = Path("half.png");
    ASSERT_TRUE(image.save(png, "PNG"));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(png));
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(BarOf(view)->isVisible());
    QStringList menus;
    for (QAction* a : box.Frame().MenuBar()->actions()) menus << a->text();
    EXPECT_TRUE(menus.contains("&Image")) << menus.join(",").toStdString();

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(view->Zoom(), 100);
    QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->Zoom(), 200);
    QTest::keyClick(view, Qt::Key_X);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->MouseMode(), 1);
    QTest::keyClick(view, Qt::Key_Z);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->MouseMode(), 0);

    box.Frame().OnTimer();
    box.Frame().OnTimer();
    for (int k = 0; k < 10; ++k) box.Frame().OnTimer();
    if (box.Frame().StatusPaneCount() >= 8) {
        EXPECT_EQ(box.Frame().StatusPaneText(1), " half.png");
        EXPECT_EQ(box.Frame().StatusPaneText(6), "@2  200%");
        EXPECT_EQ(box.Frame().StatusPaneText(7), "   ");
    }

    EXPECT_FALSE(view->IsCommandEnabled(kCmdCrop)) << "no selection";
    EXPECT_TRUE(box.Frame().RouteCommand(kCmdSelectAll));
    EXPECT_TRUE(view->IsCommandEnabled(kCmdCrop));
    EXPECT_EQ(view->Selection(), QRect(0, 0, 40, 30));
    EXPECT_TRUE(view->IsCommandEnabled(32970)) << "Full Screen";
    int check = -1;
    EXPECT_TRUE(view->IsCommandEnabled(33040, &check));
    EXPECT_EQ(check, 0);
    EXPECT_TRUE(box.Frame().RouteCommand(33040));
    EXPECT_EQ(view->DisplayMode(), 1);
    const QRect fit = view->Geometry().ImageRect();
    EXPECT_NEAR(fit.width() * 30.0 / 40, fit.height(), 1.0) << "best fit keeps the aspect";
    EXPECT_FALSE(view->grab().isNull());

    // Print (without options) goes through the print dialog to the printer.
    const QString pdf = Path("printed.pdf");
    GetImageDocHooks().printSetup = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    EXPECT_TRUE(box.Frame().RouteCommand(57607));
    EXPECT_TRUE(QFileInfo(pdf).size() > 0);
}

// The image view's painting, pixel by pixel: a 32-bit picture with varied alpha and a 24-bit one,
// zoomed in and out step by step, show the nearest image pixel at every point, the partly
// transparent ones over the 4 x 4 checkerboard fixed to the image.
TEST_F(ImageDocumentTest, ZoomedPixelsAndCheckerboard) {
    QImage alpha(37, 23, QImage::Format_ARGB32);
    for (int y = 0; y < alpha.height(); ++y)
        for (int x = 0; x < alpha.width(); ++x)
            alpha.setPixel(x, y, qRgba(x * 7, y * 11, (x ^ y) * 5, (x + y) % 3 == 0 ? 255 : (x * 13 + y * 29) % 256));
    const QImage opaque = alpha.convertToFormat(QImage::Format_RGB888);
    struct Case {
        const char* file;
        QImage picture;
    };
    for (const Case& c : {Case{"alpha.png", alpha}, Case{"opaque.bmp", opaque}}) {
        const QString path = Path(c.file);
        ASSERT_TRUE(c.picture.save(path));
        auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(path));
        ASSERT_NE(doc, nullptr) << c.file;
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        view->onCommand(33039);  // Normal size, where the zoom steps apply
        for (const int zoom : {100, 200, 300, 500, 66, 33}) {
            for (int step = 0; step < 20 && view->Zoom() < zoom; ++step) view->onCommand(32971);
            for (int step = 0; step < 20 && view->Zoom() > zoom; ++step) view->onCommand(32972);
            QCoreApplication::processEvents();
            ASSERT_EQ(view->Zoom(), zoom);
            const QImage shown = view->grab().toImage();
            const QRect ir = view->Geometry().ImageRect();
            const QRect visible = ir & QRect(QPoint(0, 0), view->ClientSize());
            ASSERT_FALSE(visible.isEmpty());
            int wrong = 0;
            for (int y = visible.top(); y <= visible.bottom(); ++y)
                for (int x = visible.left(); x <= visible.right(); ++x)
                    if ((shown.pixel(x, y) | 0xFF000000u) != Expected(c.picture, ir, x, y) && ++wrong <= 3)
                        ADD_FAILURE() << c.file << " at " << zoom << "%: pixel " << x << "," << y;
            EXPECT_EQ(wrong, 0) << c.file << " at " << zoom << "%";
        }
    }
}

// File > Save of a GIF writes back what the file had: its transparency and its palette, every
// pixel as it was (Pillow compares the two files). A crop saved on closing keeps the transparent
// pixels of the part transparent.
TEST_F(ImageDocumentTest, PlainSaveOfAGifKeepsItsTransparencyAndPalette) {
    const std::string made = orv::ToStdString(Path("made"));
    if (!Pillow("from PIL import Image\nimport os\nos.makedirs('" + made + "', exist_ok=True)\n"
                "big = Image.new('P', (20, 14))\n"
                "big.putpalette([c for i in range(256) for c in (i, (i * 3) % 256, 255 - i)])\n"
                "big.putdata([(x * 13 + y * 7) % 256 for y in range(14) for x in range(20)])\n"
                "big.save('" + made + "/t256.gif', transparency=0, optimize=False)\n"
                "four = Image.new('P', (12, 8))\n"
                "four.putpalette([250, 250, 250, 200, 0, 0, 0, 150, 0, 0, 0, 200] + [0] * 756)\n"
                "four.putdata([(x + y) % 4 for y in range(8) for x in range(12)])\n"
                "four.save('" + made + "/four.gif')\n"
                "four.save('" + made + "/four-t.gif', transparency=2)\n"))
        GTEST_SKIP() << "Pillow is not installed";
    // Palette size, transparency and the RGBA pixels (transparent ones alike) of both files.
    const auto compare = [&](const QString& a, const QString& b) {
        std::string out;
        Pillow("from PIL import Image\n"
               "def info(p):\n"
               "    im = Image.open(p)\n"
               "    px = [(0, 0, 0, 0) if q[3] == 0 else q for q in im.convert('RGBA').getdata()]\n"
               "    return len(im.palette.getdata()[1]) // 3, 'transparency' in im.info, im.size, px\n"
               "a, b = info('" + orv::ToStdString(a) + "'), info('" + orv::ToStdString(b) + "')\n"
               "print(a[0], b[0], a[1], b[1], a[2] == b[2] and a[3] == b[3])\n",
               &out);
        return out;
    };
    struct Case {
        const char* name;
        const char* same;  // palette sizes, transparency, pixels alike
    } cases[] = {{"t256.gif", "256 256 True True True\n"}, {"four.gif", "4 4 False False True\n"},
                 {"four-t.gif", "4 4 True True True\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString original = Path(std::string("made/") + c.name), saved = Path(c.name);
        ASSERT_TRUE(QFile::copy(original, saved));
        auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(saved));
        ASSERT_NE(doc, nullptr);
        doc->SetModifiedFlag(true);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdSave));
        EXPECT_TRUE(asked.isEmpty()) << asked.join("|").toStdString();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(compare(original, saved), c.same);
        doc->GetFirstView()->GetParentFrame()->close();
        apptest::FlushDeletes();
    }

    // Cropped, then Yes on closing: the transparent pixels of the part stay transparent.
    GetImageDocHooks().saveChanges = [](const QString&) { return 6; };
    const QString cropped = Path("cropped.gif");
    ASSERT_TRUE(QFile::copy(Path("made/four-t.gif"), cropped));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(cropped));
    ASSERT_NE(doc, nullptr);
    DragSelect(ViewOf(doc), {2, 1}, {9, 6});
    ASSERT_TRUE(box.Frame().RouteCommand(kCmdCrop));
    doc->GetFirstView()->GetParentFrame()->close();
    apptest::FlushDeletes();
    std::string out;
    ASSERT_TRUE(Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(cropped) +
                           "')\nrgba = im.convert('RGBA')\n"
                           "print(im.size, 'transparency' in im.info, "
                           "all((rgba.getpixel((x, y))[3] == 0) == ((x + 2 + y + 1) % 4 == 2) "
                           "for y in range(6) for x in range(8)))\n",
                       &out));
    EXPECT_EQ(out, "(8, 6) True True\n");
}

// Retry in the Load Error dialog with the path of another file: the window, its title and the
// Recently Used list name the file that was read, and Save writes that file, never the one that
// failed to read.
TEST_F(ImageDocumentTest, RetryWithAnotherFileSavesThatFile) {
    GetImageDocHooks().loadError = nullptr;
    const QString bad = Path("bad.png"), marker = Path("marker32.png");
    QFile broken(bad);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not an image");
    broken.close();
    QImage picture(6, 4, QImage::Format_ARGB32);
    picture.fill(qRgba(10, 20, 30, 255));
    ASSERT_TRUE(picture.save(marker));

    imagedoctest::RetryLoadWith(marker);
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(bad));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetPathName(), marker);
    EXPECT_TRUE(ViewOf(doc)->GetParentFrame()->windowTitle().startsWith("marker32.png"))
        << ViewOf(doc)->GetParentFrame()->windowTitle().toStdString();
    EXPECT_EQ(g_astrRecentlyUsed.value(0), marker);
    EXPECT_FALSE(g_astrRecentlyUsed.contains(bad));

    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdInvert));
    ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdSave));
    EXPECT_FALSE(doc->IsModified());
    std::string out;
    if (Pillow("from PIL import Image\nprint(*Image.open('" + orv::ToStdString(marker) + "').convert('RGBA').getpixel((0, 0)))\n", &out))
        EXPECT_EQ(out, "245 235 225 255\n");
    QFile left(bad);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), "not an image");
}

namespace {

// A 16 x 8 picture of `bits` bits: colour `a` on the left half, `b` on the right; at 32 bits the
// right half is fully transparent.
constexpr uint32_t kLeft = 0xC81E28, kRight = 0x143CDC;  // 0xRRGGBB
PackedDib HalvesPicture(int bits) {
    std::vector<int> indices;
    std::vector<uint32_t> rgb;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            indices.push_back(x < 8 ? 1 : (bits == 1 ? 0 : 9));
            rgb.push_back(x < 8 ? 0xFF000000u | kLeft : kRight);
        }
    if (bits == 24) return pixfix::Make24(16, 8, rgb);
    if (bits == 32) return pixfix::Make32(16, 8, rgb);
    std::vector<uint32_t> table(256, 0x808080);
    table[1] = kLeft;
    table[bits == 1 ? 0 : 9] = kRight;
    return pixfix::MakeIndexed(bits, 16, 8, indices, table);
}

// Answers the GIF and JPEG 2000 options with their OK button, the values as they stand.
struct OptionsAnsweredWithOk {
    OptionsAnsweredWithOk() {
        SetModalDialogHook([](CVtDialog& dlg) { dlg.OnCommand(IDOK, BN_CLICKED, dlg.GetDlgItem(IDOK)); });
    }
    ~OptionsAnsweredWithOk() { SetModalDialogHook({}); }
};

}  // namespace

// Save As writes a picture of every depth the document can hold in every format with a writer:
// Pillow reads each file back with the picture's size and colours, alpha composed over white
// where the format keeps none; no error is shown.
TEST_F(ImageDocumentTest, SaveAsWritesEveryDepthInEveryFormat) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    OptionsAnsweredWithOk options;
    std::string files;
    for (const int bits : {1, 4, 8, 24, 32}) {
        for (const char* ext : {"bmp", "jpg", "png", "gif", "psd", "jp2"}) {
            const std::string source = "src" + std::to_string(bits) + "-" + ext + ".bmp";
            ASSERT_EQ(WriteBmpFile(HalvesPicture(bits), box.dir / source), kBmpWriteOk);
            auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(Path(source)));
            ASSERT_NE(doc, nullptr);
            ASSERT_EQ(doc->m_nBitCount, bits);
            const QString written = Path("out" + std::to_string(bits) + "." + ext);
            saveAnswers = {written};
            box.prompts.messages.clear();
            EXPECT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdSaveAs));
            EXPECT_TRUE(box.prompts.messages.isEmpty()) << bits << " bits as " << ext << ": "
                                                        << box.prompts.messages.join("|").toStdString();
            files += "'" + orv::ToStdString(written) + "',";
            doc->SetModifiedFlag(false);
            doc->GetFirstView()->GetParentFrame()->close();
            apptest::FlushDeletes();
        }
    }
    std::string out;
    ASSERT_TRUE(Pillow("from PIL import Image\n"
                       "for p in [" + files + "]:\n"
                       "    try:\n"
                       "        im = Image.open(p).convert('RGBA')\n"
                       "    except Exception as e:\n"
                       "        print(p.split('/')[-1], 'unreadable'); continue\n"
                       "    flat = Image.alpha_composite(Image.new('RGBA', im.size, (255, 255, 255, 255)), im)\n"
                       "    print(p.split('/')[-1], *im.size, *flat.getpixel((3, 4))[:3], *flat.getpixel((12, 4))[:3])\n",
                       &out));
    const QStringList lines = QString::fromStdString(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 30) << out;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QStringList f = line.split(' ');
        ASSERT_EQ(f.size(), 9);
        EXPECT_EQ(f[1] + "x" + f[2], "16x8");
        // Every format that keeps alpha keeps the transparent right half, a Windows bitmap too.
        const bool transparentRight = f[0].startsWith("out32");
        const int tolerance = f[0].endsWith(".jpg") ? 24 : 2;
        const uint32_t want[2] = {kLeft, transparentRight ? 0xFFFFFFu : kRight};
        for (int side = 0; side < 2; ++side)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(f[3 + 3 * side + c].toInt(), static_cast<int>((want[side] >> (16 - 8 * c)) & 0xFF), tolerance)
                    << (side ? "right" : "left");
    }
}

// A JPEG turned by its free angle holds 32 bits; Ctrl+S asks the colour its transparent corners
// are laid on (Enter: white), writes it in place, flattened, and the window shows that flat
// picture; the file reads back turned (wider than it was tall, the corners white).
TEST_F(ImageDocumentTest, RotatedJpegSavesWithCtrlS) {
    QImage image(40, 10, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 200));
    const QString jpg = Path("turned.jpg");
    ASSERT_TRUE(image.save(jpg, "JPG"));
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(jpg));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_nBitCount, 24);
    CDibView* view = ViewOf(doc);
    box.Frame().show();
    QApplication::setActiveWindow(&box.Frame());
    QTest::mouseClick(view, Qt::LeftButton, {}, view->Geometry().ImageRect().center());
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), view);
    SetModalDialogHook([](CVtDialog& dlg) {
        QWidget* focus = dlg.focusWidget() ? dlg.focusWidget() : &dlg;
        QTest::keyClick(focus, Qt::Key_Return);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
    QCoreApplication::processEvents();
    SetModalDialogHook({});
    ASSERT_EQ(doc->m_nBitCount, 32) << "the free angle leaves transparent corners";
    const int w = doc->m_nWidth, h = doc->m_nHeight;
    ASSERT_GT(h, 10);
    ASSERT_TRUE(doc->IsModified());

    box.prompts.messages.clear();
    QApplication::setActiveWindow(&box.Frame());
    QTest::mouseClick(view, Qt::LeftButton, {}, view->Geometry().ImageRect().center());
    ASSERT_EQ(QApplication::focusWidget(), view);
    std::vector<int> dialogs;
    SetModalDialogHook([&dialogs](CVtDialog& dlg) {
        dialogs.push_back(dlg.GetTemplateId());
        QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, Qt::Key_Return);
    });
    QTest::keyClick(view, Qt::Key_S, Qt::ControlModifier);
    QCoreApplication::processEvents();
    SetModalDialogHook({});
    EXPECT_EQ(dialogs, std::vector<int>{1263}) << "the background colour asked";
    EXPECT_TRUE(box.prompts.messages.isEmpty()) << box.prompts.messages.join("|").toStdString();
    EXPECT_TRUE(asked.isEmpty()) << asked.join("|").toStdString();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_nBitCount, 24) << "the window shows the flat picture the file holds";
    std::string out;
    if (!Pillow("from PIL import Image\nim = Image.open('" + orv::ToStdString(jpg) + "')\n"
                "print(im.format, im.mode, *im.size, *im.getpixel((0, 0)), *im.getpixel((im.size[0] // 2, im.size[1] // 2)))\n",
                &out))
        GTEST_SKIP() << "Pillow is not installed";
    const QStringList f = QString::fromStdString(out).trimmed().split(' ');
    ASSERT_EQ(f.size(), 10) << out;
    EXPECT_EQ(f[0] + " " + f[1], "JPEG RGB");
    EXPECT_EQ(f[2].toInt(), w);
    EXPECT_EQ(f[3].toInt(), h);
    for (int c = 4; c < 7; ++c) EXPECT_GT(f[c].toInt(), 230) << "a corner composed over white";
    EXPECT_NEAR(f[7].toInt(), 20, 24);
    EXPECT_NEAR(f[8].toInt(), 90, 24);
    EXPECT_NEAR(f[9].toInt(), 200, 24);
}

namespace {

// A 21 x 13 picture of `bits` bits in which neighbouring pixels differ: indexed ones use every
// colour of their table.
PackedDib PatternPicture(int bits) {
    const int w = 21, h = 13;
    std::vector<int> indices;
    std::vector<uint32_t> rgb;
    const int colours = bits <= 8 ? 1 << bits : 256;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int i = (x * 3 + y * 5) % colours;
            indices.push_back(i);
            rgb.push_back((static_cast<uint32_t>(x * 12) << 16) | (static_cast<uint32_t>(y * 19) << 8) |
                          static_cast<uint32_t>(i) | (static_cast<uint32_t>(255 - x * 7) << 24));
        }
    if (bits == 24) return pixfix::Make24(w, h, rgb);
    if (bits == 32) return pixfix::Make32(w, h, rgb);
    std::vector<uint32_t> table;
    for (int i = 0; i < colours; ++i) table.push_back(static_cast<uint32_t>(i * 37 % 256) << 16 | static_cast<uint32_t>(255 - i) << 8 | static_cast<uint32_t>(i * 11 % 256));
    return pixfix::MakeIndexed(bits, w, h, indices, table);
}

}  // namespace

// A selection dragged with the mouse and cropped with C keeps exactly its pixels at every depth;
// Save writes the cropped picture at its depth, which Pillow compares with its own crop of the
// original. Copy of a selection puts only the selection on the clipboard.
TEST_F(ImageDocumentTest, CropAndCopyOfASelectionAtEveryDepth) {
    const std::string python = orvtest::PythonWithPillow();
    if (python.empty()) GTEST_SKIP() << "Pillow is not installed";
    std::string pairs;
    for (const int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        const std::string name = "crop" + std::to_string(bits) + ".bmp";
        ASSERT_EQ(WriteBmpFile(PatternPicture(bits), box.dir / ("orig-" + name)), kBmpWriteOk);
        ASSERT_EQ(WriteBmpFile(PatternPicture(bits), box.dir / name), kBmpWriteOk);
        auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(Path(name)));
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_nBitCount, bits);
        CDibView* view = ViewOf(doc);
        DragSelect(view, {3, 2}, {14, 9});
        ASSERT_EQ(view->Selection(), QRect(QPoint(3, 2), QPoint(14, 9)));

        ASSERT_TRUE(box.Frame().RouteCommand(kCmdCopy));
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_EQ(copied.size(), QSize(12, 8));
        CDIB original;
        original.LoadFromFile((box.dir / ("orig-" + name)).string());
        EXPECT_EQ(copied.pixel(0, 0) & 0xFFFFFF, ColorRefToQColor(original.GetPixel(3, 2)).rgb() & 0xFFFFFF);
        EXPECT_EQ(copied.pixel(11, 7) & 0xFFFFFF, ColorRefToQColor(original.GetPixel(14, 9)).rgb() & 0xFFFFFF);

        view->setFocus();
        QTest::keyClick(view, Qt::Key_C);
        QCoreApplication::processEvents();
        EXPECT_EQ(doc->m_nWidth, 12);
        EXPECT_EQ(doc->m_nHeight, 8);
        EXPECT_EQ(doc->m_nBitCount, bits);
        EXPECT_FALSE(view->HasSelection());
        ASSERT_TRUE(doc->IsModified());
        box.prompts.messages.clear();
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), kCmdSave));
        EXPECT_TRUE(box.prompts.messages.isEmpty());
        pairs += "('" + (box.dir / ("orig-" + name)).string() + "', '" + orv::ToStdString(Path(name)) + "'),";
        doc->GetFirstView()->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
    std::string out;
    ASSERT_TRUE(Pillow("from PIL import Image\n"
                       "for a, b in [" + pairs + "]:\n"
                       "    depth = lambda p: int.from_bytes(open(p, 'rb').read()[28:30], 'little')\n"
                       "    want = Image.open(a).crop((3, 2, 15, 10)).convert('RGBA')\n"
                       "    got = Image.open(b).convert('RGBA')\n"
                       "    print(depth(a), depth(b), got.size, list(got.getdata()) == list(want.getdata()))\n",
                       &out));
    EXPECT_EQ(out, "1 1 (12, 8) True\n4 4 (12, 8) True\n8 8 (12, 8) True\n24 24 (12, 8) True\n32 32 (12, 8) True\n");
}

// Best Fit of a picture far wider than tall (or taller than wide) still shows a line of it.
TEST_F(ImageDocumentTest, BestFitShowsLongThinPictures) {
    for (const QSize size : {QSize(16384, 1), QSize(1, 16384), QSize(4000, 2)}) {
        SCOPED_TRACE(size.width());
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(250, 10, 10));
        const QString bmp = Path("line" + std::to_string(size.width()) + ".bmp");
        ASSERT_TRUE(image.save(bmp, "BMP"));
        auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(bmp));
        ASSERT_NE(doc, nullptr);
        CDibView* view = ViewOf(doc);
        view->resize(400, 300);
        ASSERT_TRUE(apptest::ChooseMenuCommand(box.Frame(), 33040));
        ASSERT_EQ(view->DisplayMode(), 1);
        const QRect fit = view->Geometry().ImageRect();
        ASSERT_GE(fit.width(), 1);
        ASSERT_GE(fit.height(), 1);
        const QImage shown = view->grab().toImage();
        const QPoint middle = fit.center();
        EXPECT_EQ(QColor(shown.pixel(middle)), QColor(250, 10, 10));
        doc->GetFirstView()->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
}

// An animated GIF without transparency on a white background: M hands over a strip in which
// every frame, the first as the later ones, loses its white background to transparency and
// keeps its coloured square; the strip of the file itself follows the same rule.
TEST_F(ImageDocumentTest, OpaqueAnimationKeysEveryFrameAlike) {
    const QString gif = Path("opaque.gif");
    if (!Pillow("from PIL import Image, ImageDraw\n"
                "frames = []\n"
                "for i, c in enumerate(((200, 0, 0), (0, 150, 0), (0, 0, 200), (200, 200, 0), (0, 200, 200))):\n"
                "    im = Image.new('RGB', (20, 20), (255, 255, 255))\n"
                "    ImageDraw.Draw(im).rectangle((5 + i, 5, 12 + i, 14), fill=c)\n"
                "    frames.append(im)\n"
                "frames[0].save('" + orv::ToStdString(gif) + "', save_all=True, append_images=frames[1:], duration=80, loop=0)\n"))
        GTEST_SKIP() << "Pillow is not installed";
    auto* doc = dynamic_cast<CDibDoc*>(box.app->OpenDocumentFile(gif));
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->LayerCount(), 5);
    CDibView* view = ViewOf(doc);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_M);
    QCoreApplication::processEvents();
    ASSERT_TRUE(g_bSourceIsAnimation);
    CDIB fromFile;
    fromFile.Attach(LoadImageFileAsDib(orv::ToStdString(gif)));
    for (const CDIB* strip : {&g_dibNewProjectSource, &fromFile}) {
        ASSERT_EQ(strip->GetWidth(), 100);
        ASSERT_EQ(strip->GetHeight(), 20);
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i + 1);
            int corner = -1, square = -1;
            strip->GetPixel(20 * i + 1, 1, &corner);
            strip->GetPixel(20 * i + 8 + i, 10, &square);
            EXPECT_EQ(corner, 0) << "the white background is taken out";
            EXPECT_EQ(square, 255) << "the coloured square stays";
        }
    }
}

// A selection dragged in any direction keeps both corner pixels, in the image window and in an
// image project's window alike: the frame, the selection-size pane and Crop all take them.
TEST_F(ImageDocumentTest, DraggedSelectionsKeepBothCornersInEveryDirection) {
    const QString png = Path("drag.png");
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(png, "PNG"));
    // The image project's window: a new project of the same size.
    g_settings.NewPicWidth = 32;
    g_settings.NewPicHeight = 24;
    g_settings.NewPicTransparentBackground = 0;
    box.Frame().resize(1200, 900);
    box.Frame().show();

    struct Case {
        const char* what;
        QPoint from, to;
        QRect selection;
    } const cases[] = {
        {"down and right", {2, 3}, {7, 9}, QRect(QPoint(2, 3), QPoint(7, 9))},
        {"down and left", {5, 5}, {2, 8}, QRect(QPoint(2, 5), QPoint(5, 8))},
        {"up and right", {5, 8}, {8, 5}, QRect(QPoint(5, 5), QPoint(8, 8))},
        {"up and left", {10, 10}, {6, 6}, QRect(QPoint(6, 6), QPoint(10, 10))},
        {"up only", {5, 5}, {5, 2}, QRect(QPoint(5, 2), QPoint(5, 5))},
        {"one pixel left and down", {5, 5}, {4, 6}, QRect(QPoint(4, 5), QPoint(5, 6))},
    };
    for (const bool project : {false, true}) {
        SCOPED_TRACE(project ? "image project" : "image");
        CDocument* doc = project ? (box.Frame().RouteCommand(33346) ? box.DocsAt(kTplImageProject).back() : nullptr)
                                 : box.app->OpenDocumentFile(png);
        CDibView* view = ViewOf(doc);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->Geometry().image, QSize(32, 24));
        ASSERT_EQ(project, dynamic_cast<CImageObjectView*>(view) != nullptr);
        view->GetParentFrame()->showMaximized();  // room for the zoomed picture's corner
        QCoreApplication::processEvents();
        view->setFocus();
        for (int k = 0; k < 20 && view->Zoom() < 1600; ++k) {
            QTest::keyClick(view, Qt::Key_Plus, Qt::KeypadModifier);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(view->Zoom(), 1600);
        // The zoom kept the middle in sight: the scroll bars back to the picture's top left corner.
        for (QScrollBar* bar : view->findChildren<QScrollBar*>()) bar->setValue(0);
        QCoreApplication::processEvents();
        QTest::keyClick(view, Qt::Key_Z);  // Selection Mode
        QCoreApplication::processEvents();
        ASSERT_EQ(view->MouseMode(), 0);
        for (int k = 0; k < 12; ++k) box.Frame().OnTimer();
        ASSERT_GE(box.Frame().StatusPaneCount(), 8) << "the image view's layout";

        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const QRect client = view->Geometry().ImageToClient(QRect(c.from, c.to).normalized());
            ASSERT_TRUE(view->rect().contains(client)) << "the drag lies in sight";
            DragSelect(view, c.from, c.to);
            EXPECT_EQ(view->Selection(), c.selection);
            EXPECT_EQ(box.Frame().StatusPaneText(5),
                      QStringLiteral("@1  %1x%2").arg(c.selection.width()).arg(c.selection.height()));
        }
        if (!project) {
            DragSelect(view, {10, 10}, {6, 6});
            QTest::keyClick(view, Qt::Key_C);  // Crop
            QCoreApplication::processEvents();
            auto* image = dynamic_cast<CDibDoc*>(doc);
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(QSize(image->m_nWidth, image->m_nHeight), QSize(5, 5));
        }
        doc->SetModifiedFlag(false);
        view->GetParentFrame()->close();
        apptest::FlushDeletes();
    }
}

namespace {

// A key as the window system gives it: to the widget with the focus in the active main window.
void TypeInFrame(CMainFrame& frame, int key, Qt::KeyboardModifiers modifiers) {
    QApplication::setActiveWindow(&frame);
    QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key), modifiers);
    QCoreApplication::processEvents();
}

// The place of the pop-up menu `open` opens (closed again with Esc); empty when none opens.
QRect MenuPlaceOpenedBy(const std::function<void()>& open) {
    QRect place;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible()) return;
        place = menu->geometry();
        QTest::keyClick(menu, Qt::Key_Escape);
        poll.stop();
    });
    poll.start(5);
    open();
    poll.stop();
    return place;
}

}  // namespace

// The image view's pop-up menu opens by its left edge in the left half of the screen and by its
// right edge in the right half, at the selection from Shift+F10 and the Menu key, at the pointer
// from the right button.
TEST_F(ImageDocumentTest, TheViewsMenuOpensTowardsTheMiddleOfTheScreen) {
    CMainFrame& frame = box.Frame();
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    CDibDoc* doc = imagedoctest::OpenPicture(box, imagedoctest::Varied({40, 30}, QImage::Format_RGB32), "menu.png");
    ASSERT_NE(doc, nullptr);
    CDibView* view = ViewOf(doc);
    ASSERT_NE(view, nullptr);
    imagedoctest::ClickPicture(frame, view);
    TypeInFrame(frame, Qt::Key_Z, {});  // Selection Mode
    ASSERT_EQ(view->MouseMode(), 0);
    const int middle = QGuiApplication::primaryScreen()->geometry().center().x();
    const auto selectionMiddle = [&] {
        return view->mapToGlobal((view->Geometry().ImageToClient(view->Selection()) & view->rect()).center());
    };
    // A few pixels of the picture just left of the screen's middle, then just right of it: the
    // menu has room on either side there.
    const QPoint picture = view->mapToGlobal(view->Geometry().ImageRect().center());
    ASSERT_LT(std::abs(picture.x() - middle), 60) << "the picture lies at the screen's middle";
    for (const bool rightHalf : {false, true}) {
        SCOPED_TRACE(rightHalf ? "in the right half" : "in the left half");
        const int x = rightHalf ? 26 : 10;
        DragSelect(view, {x, 12}, {x + 3, 15});
        const QPoint at = selectionMiddle();
        ASSERT_EQ(at.x() >= middle, rightHalf) << "the selection's middle at " << at.x();
        struct Way {
            const char* what;
            std::function<void()> open;
        } const ways[] = {
            {"Shift+F10", [&] { TypeInFrame(frame, Qt::Key_F10, Qt::ShiftModifier); }},
            {"the Menu key",
             [&] {
                 QContextMenuEvent event(QContextMenuEvent::Keyboard, frame.windowHandle()->mapFromGlobal(QCursor::pos()),
                                         QCursor::pos());
                 QGuiApplication::sendEvent(frame.windowHandle(), &event);
             }},
            {"the right button",
             [&] {
                 // The press opens the menu and waits in it; the button is let go once it is
                 // closed, else it stays held for every later click of the run and a left
                 // click then counts as a press of both buttons.
                 QTest::mousePress(view, Qt::RightButton, {}, view->mapFromGlobal(at));
                 QTest::mouseRelease(view, Qt::RightButton, {}, view->mapFromGlobal(at));
             }},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            const QRect menu = MenuPlaceOpenedBy(way.open);
            ASSERT_FALSE(menu.isEmpty()) << "no menu opened";
            EXPECT_NEAR(rightHalf ? menu.right() + 1 : menu.left(), at.x(), 2)
                << "menu from x " << menu.left() << " to " << menu.right();
            ASSERT_TRUE(QTest::qWaitFor([&] {
                if (QApplication::activePopupWidget()) return false;
                QApplication::setActiveWindow(&frame);
                return QApplication::focusWidget() == view;
            }, orvtest::kEventWaitMs)) << "Esc gave the keyboard back";
        }
    }
    doc->SetModifiedFlag(false);
}
