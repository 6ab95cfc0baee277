// The 1:1 preview bar: placement, painting through the image core, animation by frame rates,
// brightness, the display sizes and the test cursor.

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QTest>

#include <memory>

#include "app/AppTestSupport.h"
#include "cursor/CursorObject.h"
#include "image/Cdib.h"
#include "ui/DibImage.h"
#include "tools/ui/PreviewBar.h"

namespace {

// A format with every pixel transparent.
std::unique_ptr<CCursorObject> MakeFormat(int bits, int size, bool alpha) {
    auto f = std::make_unique<CCursorObject>(bits, size, size, 0, alpha);
    EXPECT_TRUE(f->CreateEmptyBitmaps());
    return f;
}

// The colour is 0xRRGGBB, unlike previewColor. The mask has opposite meanings: white makes a pixel
// opaque in a format with alpha, while black does so in an AND/XOR format, where white keeps the
// background.
void SetOpaque(CCursorObject& f, int x, int y, uint32_t rgb) {
    f.m_bmpImage.SetRaw(x, y, rgb);
    f.m_bmpMask.SetRaw(x, y, f.m_bAlpha ? 0xFFFFFFu : 0u);
}

uint32_t Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }

class PreviewBarTest : public ::testing::Test {
protected:
    apptest::SettingsSandbox settings;
    PreviewTarget target;
    uint32_t previewColor = 0x00FF00;  // green (0x00BBGGRR)
    std::unique_ptr<CPreviewBar> bar;

    void SetUp() override {
        CPreviewBar::Environment env;
        // The bar asks for the target through this call, so a test can change the fixture's target
        // after the bar exists.
        env.target = [this] { return target; };
        // The bar holds a pointer to the colour. It is declared after previewColor and so is
        // destroyed before it.
        env.previewColor = &previewColor;
        bar = std::make_unique<CPreviewBar>(env);
        bar->Create();
    }
    void TearDown() override {
        // The test cursor is set for the whole application, so a test that stops halfway must not
        // leave it on for the next one.
        if (bar) bar->EndTestCursor();
    }
    QImage Paint() {
        // Grabbing the widget makes it paint even when it is not shown; only then does the back
        // buffer hold the current picture.
        bar->grab();
        return bar->BackBuffer();
    }
    // The frames are passed as plain pointers and stay owned by the test, which must keep them
    // alive as long as the bar may paint or animate them.
    void ShowCursor(std::initializer_list<const CCursorObject*> frames, bool animated) {
        target.kind = PreviewTarget::Kind::cursor;
        target.animated = animated;
        target.SetFrames(frames);
    }
};

TEST(PreviewPlacement, FullOrHalfSizeAndTheSourceWindow) {
    struct Case {
        // A picture larger than the display is halved, and cut to its middle if it is still too
        // large. 512 in 128 becomes 256, of which 128 are shown, so the source starts at (512 - 2
        // * 128) / 2 = 128 in unhalved pixels. 129 is one too many and gives 64, with the half
        // pixel dropped.
        int size, display;
        bool half;
        int shown, source;
    } cases[] = {{48, 128, false, 48, 0}, {256, 128, true, 128, 0}, {256, 256, false, 256, 0},
                 {512, 128, true, 128, 128}, {129, 128, true, 64, 0}};
    for (const Case& c : cases) {
        const PreviewPlacement pl = PlacePreviewPicture(c.size, c.size, c.display);
        EXPECT_EQ(pl.half, c.half) << c.size << " in " << c.display;
        EXPECT_EQ(pl.shownWidth, c.shown) << c.size << " in " << c.display;
        EXPECT_EQ(pl.sourceX, c.source) << c.size << " in " << c.display;
    }
}

TEST_F(PreviewBarTest, CursorsAreDrawnAtActualSizeOrHalvedByNearestPixel) {
    bar->OnShowCaret();  // no caret: only the picture over the background
    auto small = MakeFormat(32, 48, true);
    SetOpaque(*small, 0, 0, 0xFF0000);
    ShowCursor({small.get()}, false);
    QImage shot = Paint();
    const QRect area = bar->PictureArea();
    // A cursor is centred in the area less 15 pixels of height; the plain pictures further down,
    // which have no buttons, use the full height.
    int x = area.left() + (area.width() + 1 - 48) / 2, y = area.top() + (area.height() - 15 + 1 - 48) / 2;
    EXPECT_EQ(Rgb(shot, x, y), 0xFF0000u);
    EXPECT_EQ(Rgb(shot, x + 1, y), 0x00FF00u) << "transparent pixels show the preview colour";

    // 256 x 256 in the 128 display: halved, even columns and rows kept, with the badge.
    auto large = MakeFormat(32, 256, true);
    SetOpaque(*large, 128, 128, 0x0000FF);
    // Column 129 is odd and must vanish. Source 128 lands on 64, and the pixel beside it comes
    // from the transparent column 130; blending the columns would let the white through.
    SetOpaque(*large, 129, 128, 0xFFFFFF);
    ShowCursor({large.get()}, false);
    shot = Paint();
    x = area.left() + (area.width() + 1 - 128) / 2, y = area.top() + (area.height() - 15 + 1 - 128) / 2;
    EXPECT_EQ(Rgb(shot, x + 64, y + 64), 0x0000FFu);
    EXPECT_EQ(Rgb(shot, x + 65, y + 64), 0x00FF00u);
    EXPECT_NE(Rgb(shot, area.left() + 5, area.top() + 5), 0x00FF00u) << "the 50% badge";

    // AND/XOR: an inverse pixel of a 4-bit format inverts the background.
    auto indexed = MakeFormat(4, 32, false);
    indexed->m_bmpImage.SetRaw(3, 3, 0xFFFFFF);  // mask stays white: inverse
    SetOpaque(*indexed, 4, 3, 0x808080);
    ShowCursor({indexed.get()}, false);
    shot = Paint();
    x = area.left() + (area.width() + 1 - 32) / 2, y = area.top() + (area.height() - 15 + 1 - 32) / 2;
    // A white mask keeps the background and the white image pixel is XORed onto it: 0x00FF00 ^
    // 0xFFFFFF = 0xFF00FF.
    EXPECT_EQ(Rgb(shot, x + 3, y + 3), 0xFF00FFu);
    EXPECT_EQ(Rgb(shot, x + 4, y + 3), 0x808080u);
}

// A frame smaller than the hot spot set on a larger one (61,61 on a 32x32 frame) shows the hot spot
// cross on its last pixel, where the file keeps it, not outside the picture.
TEST_F(PreviewBarTest, AHotSpotBeyondASmallerFrameIsShownOnItsLastPixel) {
    auto f = MakeFormat(32, 32, true);
    ShowCursor({f.get()}, false);
    f->m_iconImage.m_wHotSpotX = f->m_iconImage.m_wHotSpotY = 31;
    const QImage onLastPixel = Paint();
    // The target still refers to this format, so the new hot spot shows in the next paint without
    // setting the target again.
    f->m_iconImage.m_wHotSpotX = f->m_iconImage.m_wHotSpotY = 61;
    EXPECT_EQ(Paint(), onLastPixel);
}

TEST_F(PreviewBarTest, FramesAdvanceByTheirRatesInJiffies) {
    auto first = MakeFormat(32, 32, true), second = MakeFormat(32, 32, true);
    first->m_iconImage.m_wRate = 6;
    second->m_iconImage.m_wRate = 0;
    ShowCursor({first.get(), second.get()}, true);
    for (int tick = 1; tick < 6; ++tick) {
        bar->OnTimer();
        EXPECT_EQ(bar->AnimationFrame(), 0) << tick;
    }
    // The sixth tick uses up the rate of 6. The second frame has rate 0, so the very next tick
    // leaves it and wraps round to frame 0.
    bar->OnTimer();
    EXPECT_EQ(bar->AnimationFrame(), 1) << "rate 6 stays for six ticks";
    bar->OnTimer();
    EXPECT_EQ(bar->AnimationFrame(), 0) << "rate 0 advances on every tick";
    bar->OnPlayAnimation();
    // Ten ticks are more than the six frame 0 lasts, so an animation still running would have been
    // seen to move during them.
    for (int tick = 0; tick < 10; ++tick) bar->OnTimer();
    EXPECT_EQ(bar->AnimationFrame(), 0) << "stopped";
    // The default passed is 1, so the 0 can only come from a stored value.
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "PreviewWindowPlay", 1), 0);
}

TEST_F(PreviewBarTest, BrightnessButtonStepsFromThePreviewColour) {
    auto f = MakeFormat(32, 32, true);
    ShowCursor({f.get()}, false);
    bar->show();
    EXPECT_EQ(bar->BackgroundColor(), QColor(0, 255, 0));
    // The greys are tenths of 255 with the fraction dropped: 229 is nine tenths, 255 is ten, and
    // the next step wraps round to one tenth, 25, which is level 1.
    const int expected[] = {229, 255, 25};
    for (int grey : expected) {
        const QPoint at = bar->ButtonBox(0).center();
        QTest::mouseMove(bar.get(), at);
        QTest::mouseClick(bar.get(), Qt::LeftButton, {}, at);
        EXPECT_EQ(bar->BackgroundColor(), QColor(grey, grey, grey));
    }
    EXPECT_EQ(bar->BrightnessLevel(), 1);
    bar->OnResetBackgroundColor();
    EXPECT_EQ(bar->BrightnessLevel(), -1);
}

TEST_F(PreviewBarTest, TheDocked256DisplayBecomesFloatingOnly) {
    QMainWindow main;
    auto* dock = new QDockWidget(QStringLiteral("Scale 1:1"), &main);
    main.addDockWidget(Qt::LeftDockWidgetArea, dock);
    CPreviewBar::Environment env;
    env.previewColor = &previewColor;
    CPreviewBar* docked = CreatePreviewBar(dock, env);
    main.show();
    // The bar adds 26 to the width and 41 to the height of its display: 128 gives 154 x 169, and
    // 256 gives 282 x 297.
    EXPECT_EQ(docked->DefaultSize(), QSize(154, 169));
    ASSERT_FALSE(dock->isFloating());
    docked->onCommand(33362);
    EXPECT_EQ(docked->DisplaySize(), 256);
    EXPECT_EQ(docked->DefaultSize(), QSize(282, 297));
    EXPECT_TRUE(docked->IsFloatingOnly());
    EXPECT_TRUE(dock->isFloating());
    // With no area allowed, the user cannot dock the bar again by dragging it.
    EXPECT_EQ(dock->allowedAreas(), Qt::NoDockWidgetArea);
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "PreviewWindowIsFloatingOnly", 0), 1);
    EXPECT_EQ(GetAppProfile().GetProfileInt("specs", "PreviewWindowIs256x256", 0), 1);
    // Back to 128 while floating: it stays floating-only until that is turned off.
    docked->onCommand(33361);
    EXPECT_TRUE(docked->IsFloatingOnly());
    // This command turns floating-only off, which allows the left and right areas again.
    docked->onCommand(33363);
    EXPECT_EQ(dock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
}

TEST_F(PreviewBarTest, TestCursorIsTheFormatInMemoryUntilRelease) {
    auto f = MakeFormat(4, 32, false);
    SetOpaque(*f, 5, 7, 0x3366CC);
    f->m_bmpImage.SetRaw(20, 20, 0xFFFFFF);  // inverse
    f->m_iconImage.m_wHotSpotX = 5;
    f->m_iconImage.m_wHotSpotY = 7;
    ShowCursor({f.get()}, false);
    bar->show();
    // Override cursors form a stack in Qt, so one left by an earlier test would spoil the null
    // check after the release.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    bar->OnTestCursor();
    ASSERT_TRUE(bar->IsTestCursorActive());
    const QCursor* cursor = QGuiApplication::overrideCursor();
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->hotSpot(), QPoint(5, 7));
    const QImage pixmap = cursor->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.pixel(5, 7), qRgba(0x33, 0x66, 0xCC, 255));
    EXPECT_EQ(qAlpha(pixmap.pixel(0, 0)), 0) << "transparent";
    // A QCursor pixmap cannot invert the screen, so an inverse pixel becomes black, and its
    // transparent neighbours turn white to keep it visible on a dark background.
    EXPECT_EQ(pixmap.pixel(20, 20), qRgba(0, 0, 0, 255)) << "inverse shown black";
    EXPECT_EQ(pixmap.pixel(21, 20), qRgba(255, 255, 255, 255)) << "with a white outline";
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(bar->IsTestCursorActive());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // An animated cursor swaps its frames by their rates.
    auto a = MakeFormat(32, 16, true), b = MakeFormat(32, 16, true);
    SetOpaque(*a, 0, 0, 0x0000FF);
    SetOpaque(*b, 0, 0, 0x00FF00);
    a->m_iconImage.m_wRate = 2;
    b->m_iconImage.m_wRate = 2;
    ShowCursor({a.get(), b.get()}, true);
    bar->OnTestCursor();
    ASSERT_EQ(bar->TestCursorFrames().size(), 2u);
    // With rate 2 the first tick still shows the blue frame, and the second tick moves on to the
    // green one.
    bar->OnTimer();
    EXPECT_EQ(QGuiApplication::overrideCursor()->pixmap().toImage().pixel(0, 0), qRgba(0, 0, 255, 255));
    bar->OnTimer();
    EXPECT_EQ(QGuiApplication::overrideCursor()->pixmap().toImage().pixel(0, 0), qRgba(0, 255, 0, 255));
    // No mouse button is released in this part, so the test cursor has to be ended by hand.
    bar->EndTestCursor();

    // A plain image view: the box does nothing.
    target = PreviewTarget();
    target.kind = PreviewTarget::Kind::image;
    const QPoint at = bar->ButtonBox(1).center();
    QTest::mouseMove(bar.get(), at);
    QTest::mousePress(bar.get(), Qt::LeftButton, {}, at);
    // Pending events are handled first, so a start that was merely queued would not slip past the
    // check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar->IsTestCursorActive());
    QTest::mouseRelease(bar.get(), Qt::LeftButton, {}, at);
}

TEST_F(PreviewBarTest, PlainImagePictureIsCentredWithoutButtons) {
    QImage image(300, 40, QImage::Format_ARGB32);
    image.fill(0);
    for (int y = 0; y < 40; ++y) image.setPixel(150, y, qRgba(255, 0, 0, 255));
    CDIB dib;
    dib.Attach(orv::ui::QImageToDib(image, true));
    ASSERT_EQ(dib.GetWidth(), 300);
    target.kind = PreviewTarget::Kind::image;
    target.picture = &dib;
    const QImage shot = Paint();
    const QRect area = bar->PictureArea();
    // Width limited to the display (128), the source window from (300 - 128) / 2.
    const int x = area.left() + (area.width() + 1 - 128) / 2, y = area.top() + (area.height() + 1 - 40) / 2;
    // The window starts at source column 86, so the red column 150 lands at 64. Column 149 beside
    // it is transparent and shows the background.
    EXPECT_EQ(Rgb(shot, x + 150 - 86, y + 10), 0xFF0000u);
    EXPECT_EQ(Rgb(shot, x + 150 - 87, y + 10), 0x00FF00u) << "transparent pixels blended over the colour";
    EXPECT_EQ(Rgb(shot, x - 1, y + 10), 0x00FF00u);
    const QRect button = bar->ButtonBox(0);
    EXPECT_EQ(Rgb(shot, button.center().x(), button.center().y()), 0x00FF00u) << "no buttons for a picture";

    // A tall picture, stored bottom-up: the window is its middle in both directions, the rows
    // the right way up.
    QImage tall(300, 400, QImage::Format_RGB32);
    tall.fill(Qt::white);
    for (int x = 0; x < 300; ++x) tall.setPixel(x, 200, qRgb(0, 0, 255));
    for (int x = 0; x < 300; ++x) tall.setPixel(x, 201, qRgb(255, 0, 0));
    // The target keeps pointing at the same dib, so replacing its contents is enough to show the
    // new picture.
    dib.Attach(orv::ui::QImageToDib(tall, false));
    const QImage tallShot = Paint();
    // Without buttons the window is 15 rows taller than the display, but it still starts at (400 -
    // 128) / 2 = 136. Source row 200 therefore lands 64 rows below the top, and the two coloured
    // rows would swap order if the picture were drawn upside down.
    const int h = 128 + 15, top = area.top() + (area.height() + 1 - h) / 2, sy = (400 - 128) / 2;
    EXPECT_EQ(Rgb(tallShot, area.center().x(), top + 200 - sy), 0x0000FFu);
    EXPECT_EQ(Rgb(tallShot, area.center().x(), top + 201 - sy), 0xFF0000u);
    // The picture is white around the two lines, so drawing even one row too many would cover the
    // green here.
    EXPECT_EQ(Rgb(tallShot, area.center().x(), top + h), 0x00FF00u) << "drawn past the window";
}

}  // namespace
