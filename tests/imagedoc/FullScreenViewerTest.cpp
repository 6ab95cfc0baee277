// The full-screen viewer: zoom and opening arithmetic, the relative pointer, keys and clicks,
// and the main frame stepping through a list, with a pointer the test moves.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "../app/AppTestSupport.h"
#include "settings/AppSettings.h"
#include "app/MainFrame.h"
#include "fullscreen/ViewerItemList.h"
#include "formats/JpegFile.h"
#include "image/BmpFile.h"
#include "fullscreen/FullScreenWnd.h"
#include "platform/QtConvert.h"
#include "ui/DibImage.h"
#include "ui/WinStyles.h"
#include "ui/VtDialog.h"

using apptest::AppSandbox;

namespace {

class TestPointer : public PointerWarp {
public:
    QPoint position;
    QList<QPoint> moves;
    QPoint Position() const override { return position; }
    void MoveTo(const QPoint& screen) override {
        position = screen;
        moves << screen;
    }
    bool CanMove() const override { return true; }
};

class FakeList : public CViewerItemList {
public:
    QStringList paths;
    QList<bool> files;
    int ViewerItemCount() const override { return int(paths.size()); }
    QString ViewerItemPath(int i) const override { return paths[i]; }
    bool ViewerItemIsFile(int i) const override { return files[i]; }
    QRect ViewerItemIconRect(int) const override { return QRect(10, 10, 40, 40); }
};

class FullScreenViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(box.StartWithoutNewProject());
        SetPointerWarp(&pointer);
        g_settings.FullScreenAnimation = 0;
        g_settings.DefaultImageSize = 0;
        picture.Attach(CreateDib(2000, 1500, 32));
    }
    void TearDown() override {
        box.Frame().SetFullScreenViewer(nullptr);
        apptest::FlushDeletes();
        SetPointerWarp(nullptr);
        box.Stop();
    }
    QString WriteBmp(const std::string& name, int w, int h) {
        const auto path = box.dir / name;
        EXPECT_EQ(WriteBmpFile(CreateDib(w, h, 24), path), kBmpWriteOk);
        return apptest::Q(path);
    }
    // A smooth picture, so that a reduced decode drawn at full size stays close to it.
    QString WriteJpeg(const std::string& name, int w, int h) {
        PackedDib dib = CreateDib(w, h, 24);
        uint8_t* bits = GetDibBits(dib.Data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = bits + DibRowBytes(w, 24) * size_t(y) + 3 * size_t(x);
                p[0] = uint8_t(x * 255 / w), p[1] = uint8_t(y * 255 / h), p[2] = uint8_t((x + y) * 127 / (w + h));
            }
        const auto path = box.dir / name;
        EXPECT_EQ(WriteJpegFile(dib, path.string(), 90), 0);
        return apptest::Q(path);
    }
    AppSandbox box;
    TestPointer pointer;
    CDIB picture;
};

// The largest difference of one channel between two pictures of the same size.
int LargestDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    int most = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row), q = y.pixel(col, row);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

}  // namespace

TEST(FullScreenViewerRules, ZoomStepsAndOpeningRectangles) {
    int zoom = 100;
    QList<int> seen;
    for (int i = 0; i < 5; ++i) seen << (zoom = FullScreenZoomStep(zoom, true, false));
    EXPECT_EQ(seen, (QList<int>{105, 110, 115, 120, 126}));
    EXPECT_EQ(FullScreenZoomStep(100, true, true), 120);
    EXPECT_EQ(FullScreenZoomStep(1, true, false), 2);
    EXPECT_EQ(FullScreenZoomStep(1, false, false), 1);
    EXPECT_EQ(FullScreenZoomStep(4990, true, false), 5000);
    EXPECT_EQ(FullScreenZoomStep(5000, true, false), 5000);

    const QRect source(100, 100, 40, 40), client(0, 0, 800, 600);
    EXPECT_EQ(FullScreenOpeningRect(source, client, 0), source);
    EXPECT_EQ(FullScreenOpeningRect(source, client, 12), client);
    EXPECT_EQ(FullScreenOpeningRect(source, client, 6), QRect(QPoint(50, 50), QPoint(469, 369)));
}

// A viewer of a picture: zooming keeps the centre, the pointer scrolls along its larger move and
// goes back to the centre, Tab cycles the modes, a click in Best Fit closes, and the picture stays.
TEST_F(FullScreenViewerTest, PictureViewerZoomsScrollsAndCloses) {
    CFullScreenWnd* viewer = OpenDibFullScreen(&picture, QRect(), &box.Frame(), -1);
    ASSERT_NE(viewer, nullptr);
    box.Frame().SetFullScreenViewer(viewer);
    EXPECT_TRUE(box.Frame().IsFullScreenActive());
    EXPECT_EQ(pointer.position, QPoint(viewer->width() / 2, viewer->height() / 2) + viewer->geometry().topLeft());

    box.Frame().RunUpdateOnce();  // the first tick only centres
    pointer.position += QPoint(30, 5);
    box.Frame().RunUpdateOnce();
    EXPECT_EQ(viewer->ScrollPosition(), QPoint(30, 0)) << "the larger move scrolls";
    EXPECT_EQ(pointer.position.x(), viewer->width() / 2 + viewer->geometry().left()) << "and is re-centred";

    QList<int> zooms;
    for (int i = 0; i < 5; ++i) {
        QTest::keyClick(viewer, Qt::Key_Plus, Qt::KeypadModifier);
        zooms << viewer->Zoom();
    }
    EXPECT_EQ(zooms, (QList<int>{105, 110, 115, 120, 126}));
    QTest::keyClick(viewer, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(viewer->Zoom(), 100);

    QTest::keyClick(viewer, Qt::Key_Tab);
    EXPECT_EQ(viewer->DisplayMode(), 1);
    viewer->grab();  // paints Best Fit
    QTest::mouseClick(viewer, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(viewer->IsClosing());
    QCoreApplication::processEvents();
    apptest::FlushDeletes();
    EXPECT_FALSE(box.Frame().IsFullScreenViewerOpen());
    EXPECT_EQ(picture.GetWidth(), 2000) << "the view's picture is untouched";
}

// Page Down steps to the next file of the list, over a folder and a picture that does not
// read, wrapping round; the new viewer keeps the display mode.
TEST_F(FullScreenViewerTest, FrameStepsThroughTheList) {
    FakeList list;
    list.paths = {WriteBmp("a.bmp", 20, 10), apptest::Q(box.dir / "folder"), box.File("broken.bmp", "not a picture"),
                  WriteBmp("c.bmp", 30, 10)};
    list.files = {true, false, true, true};
    ASSERT_TRUE(box.Frame().OpenFullScreenViewer(&list, 0));
    CFullScreenWnd* first = box.Frame().FullScreenViewer();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Path(), list.paths[0]);
    first->CycleDisplayMode();
    // The broken picture's Load Error question is cancelled: the step goes on past it.
    int loadErrors = 0;
    SetModalDialogHook([&](CVtDialog& dlg) {
        ++loadErrors;
        dlg.OnCommand(IDCANCEL, BN_CLICKED, nullptr);
    });
    QTest::keyClick(first, Qt::Key_PageDown);
    SetModalDialogHook({});
    EXPECT_EQ(loadErrors, 1);
    CFullScreenWnd* second = box.Frame().FullScreenViewer();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Path(), list.paths[3]) << "the folder and the broken picture are passed over";
    EXPECT_EQ(second->DisplayMode(), 1);
    QTest::keyClick(second, Qt::Key_PageDown);
    EXPECT_EQ(box.Frame().FullScreenViewer()->Path(), list.paths[0]) << "round the list";
    EXPECT_FALSE(box.Frame().OpenFullScreenViewer(&list, 1)) << "a folder does not open";
    QTest::keyClick(box.Frame().FullScreenViewer(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(box.Frame().IsFullScreenViewerOpen());
}

// Full Screen of an image window shows its picture in the window's display mode; closing the
// window first closes the viewer, and the picture was never the viewer's to free.
TEST_F(FullScreenViewerTest, ImageWindowFullScreen) {
    CDocument* doc = box.app->OpenDocumentFile(WriteBmp("shown.bmp", 40, 30));
    ASSERT_NE(doc, nullptr);
    CView* view = doc->GetFirstView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->onCommand(32970));
    CFullScreenWnd* viewer = box.Frame().FullScreenViewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->Path().isEmpty()) << "the window's own picture, not the file";
    view->onCommand(32970);
    EXPECT_EQ(box.Frame().FullScreenViewer(), viewer) << "one viewer at a time";
    view->GetParentFrame()->close();
    QCoreApplication::processEvents();
    apptest::FlushDeletes();
    EXPECT_FALSE(box.Frame().IsFullScreenViewerOpen());
}

// A large JPEG opened from a list shows at once, decoded at a reduced scale but with the file's
// size for zooming and scrolling, and is replaced by the full decode; closed before that, the
// viewer stops the decode. A smaller one is decoded whole before its first paint.
TEST_F(FullScreenViewerTest, LargeJpegShowsReducedFirstThenTheFullPicture) {
    FakeList list;
    list.paths = {WriteJpeg("large.jpg", 2400, 1800), WriteJpeg("small.jpg", 1600, 1200)};
    list.files = {true, true};
    ASSERT_TRUE(box.Frame().OpenFullScreenViewer(&list, 0));
    auto* viewer = dynamic_cast<CDibFullScreenWnd*>(box.Frame().FullScreenViewer());
    ASSERT_NE(viewer, nullptr);
    ASSERT_LT(viewer->width(), 1600);
    ASSERT_LT(viewer->height(), 1200);
    EXPECT_TRUE(viewer->IsRefining());
    EXPECT_EQ(viewer->ScrollLimits(), QSize(2400 - viewer->width(), 1800 - viewer->height()));
    const QImage full = orv::ui::DibToQImage(ReadJpegFile(orv::ToStdString(list.paths[0])))
                            .copy(0, 0, viewer->width(), viewer->height());
    const QImage first = viewer->grab().toImage();
    EXPECT_LE(LargestDifference(first, full), 24) << "the same part of the picture, less sharp";

    ASSERT_TRUE(QTest::qWaitFor([&] { return !viewer->IsRefining(); }, orvtest::kEventWaitMs));
    EXPECT_LE(LargestDifference(viewer->grab().toImage(), full), 0);

    // A JPEG of a few million pixels shows whole at once.
    QTest::keyClick(viewer, Qt::Key_PageDown);
    auto* small = dynamic_cast<CDibFullScreenWnd*>(box.Frame().FullScreenViewer());
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->Path(), list.paths[1]);
    EXPECT_FALSE(small->IsRefining());
    EXPECT_EQ(small->ScrollLimits(), QSize(1600 - small->width(), 1200 - small->height()));
    QTest::keyClick(small, Qt::Key_Escape);
    QCoreApplication::processEvents();
    apptest::FlushDeletes();
    EXPECT_FALSE(box.Frame().IsFullScreenViewerOpen());

    // Closed before the full picture is there: the decode stops with the viewer.
    std::unique_ptr<CFullScreenWnd> again(OpenFileFullScreen(list.paths[0], QRect(), &box.Frame()));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(dynamic_cast<CDibFullScreenWnd&>(*again).IsRefining());
    QTest::keyClick(again.get(), Qt::Key_Escape);
    EXPECT_TRUE(again->IsClosing());
    EXPECT_FALSE(dynamic_cast<CDibFullScreenWnd&>(*again).IsRefining());
    again.reset();
    QCoreApplication::processEvents();
}
