// Picture boxes on owner-drawn buttons (fit, zoom, cut-out, picking and selecting pixels), the
// digital counter and the JPEG button with its clickable zones.
#include <gtest/gtest.h>

#include "UiTestSupport.h"
#include "ui/DibButtons.h"
#include "ui/DibImage.h"
#include "ui/DigitButton.h"
#include "ui/AppCursors.h"
#include "ui/JpegButton.h"
#include "ui/ScreenInfo.h"
#include "platform/core/ResourceStore.h"
#include "ui/WinStyles.h"

#include <QBuffer>
#include <QTest>

using namespace orv::ui;

namespace {

// Three owner-drawn buttons, one for each picture class of the fixture. The sizes are in dialog
// units; the fixture sets the pixel size itself.
DialogTemplate PictureTemplate() {
    return DialogTemplate{4020,
                          "Pictures",
                          300,
                          200,
                          {PushButton(900, "", 5, 5, 80, 80, BS_OWNERDRAW), PushButton(901, "", 100, 5, 80, 80, BS_OWNERDRAW),
                           PushButton(902, "", 200, 5, 80, 80, BS_OWNERDRAW)}};
}

// Passing false drops the alpha, so these pictures are opaque in the drawing tests.
CDIB ToDib(const QImage& image) {
    CDIB dib;
    dib.Attach(QImageToDib(image, false));
    return dib;
}

CDIB Solid(int w, int h, QColor c) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(c);
    return ToDib(image);
}

// The red and green of each pixel hold its own x and y, so a drawn colour gives the source
// position. This works for sides up to 256, as a channel ends at 255.
CDIB Coordinates(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor(x, y, 0));
    return ToDib(image);
}

class ImageButtons : public ::testing::Test {
protected:
    // The dialog has to be created before its items can be looked up, and each object takes over
    // its widget before the sizes are set.
    void SetUp() override {
        dlg.Create();
        dlg.show();
        zoom.SubclassWindow(dlg.GetDlgItem(900));
        click.SubclassWindow(dlg.GetDlgItem(901));
        select.SubclassWindow(dlg.GetDlgItem(902));
        // 110 pixels leave a round 100 x 100 picture area inside a margin of 5, on which the
        // numbers in the tests below are built.
        for (int id : {900, 901, 902}) dlg.GetDlgItem(id)->resize(110, 110);
    }
    // Declared before the buttons so that it is destroyed after them: members go in reverse order,
    // and the buttons are attached to widgets the dialog owns.
    uitest::RecordingDialog dlg{PictureTemplate()};
    CDibButton zoom;
    CClickDibButton click;
    CSelectDibButton select;
};

}  // namespace

TEST_F(ImageButtons, ZoomEnlargesSmallPicturesAndCutsLargeOnes) {
    zoom.m_bZoom = true;
    zoom.m_dib = Solid(32, 32, Qt::red);
    QImage shot = uitest::Render(zoom.GetWnd());
    EXPECT_EQ(uitest::RefAt(shot, 0, 0), 0xD2B496u) << "the frame";
    // Enlarging goes in whole steps: 3 * 32 = 96 fits into 100 and 4 * 32 = 128 does not. The 4
    // spare pixels are split, so red runs from 5 + 2 = 7 to 102.
    EXPECT_EQ(shot.pixelColor(7, 7), QColor(Qt::red)) << "96 x 96 centred in the 100 x 100 area";
    EXPECT_EQ(shot.pixelColor(102, 102), QColor(Qt::red));
    EXPECT_EQ(uitest::RefAt(shot, 6, 6), 0xFFFFFFu);
    EXPECT_EQ(uitest::RefAt(shot, 103, 103), 0xFFFFFFu);

    zoom.m_dib = Coordinates(200, 200);
    shot = uitest::Render(zoom.GetWnd());
    // The cut starts at (200 - 100) / 2 = 50, so widget pixel 5 shows source pixel 50. In the same
    // way 104 - 5 + 50 = 149 and 60 - 5 + 50 = 105.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(50, 50, 0)) << "the middle part at 1:1";
    EXPECT_EQ(shot.pixelColor(104, 60), QColor(149, 105, 0));
}

TEST(DibImage, RoundTripKeepsPixelsAndAlpha) {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30, 40));
    // One pixel in the last row differs from the rest, so rows swapped on the way through the
    // bitmap would show up.
    image.setPixelColor(2, 1, QColor(200, 100, 50, 255));
    const PackedDib dib = QImageToDib(image, true);
    ASSERT_FALSE(dib.IsNull());
    const QImage back = DibToQImage(dib);
    ASSERT_EQ(back.size(), QSize(3, 2));
    EXPECT_EQ(back.pixel(0, 0), image.pixel(0, 0));
    EXPECT_EQ(back.pixel(2, 1), image.pixel(2, 1)) << "rows keep their order";
    // Without alpha the picture comes back fully opaque, with its colours unchanged.
    const QImage opaque = DibToQImage(QImageToDib(image, false));
    EXPECT_EQ(qAlpha(opaque.pixel(0, 0)), 255);
    EXPECT_EQ(opaque.pixelColor(2, 1), QColor(200, 100, 50));
    EXPECT_TRUE(DibToQImage(PackedDib()).isNull());
}

// The alpha modes of 32-bit pictures, and depths the device bitmap could not show before.
TEST(DibImage, AlphaModesAndOneBitPictures) {
    QImage image(2, 1, QImage::Format_ARGB32);
    // Red 200 is above alpha 128, which no premultiplied pixel may have; this is the value the
    // capping below works on.
    image.setPixel(0, 0, qRgba(200, 100, 50, 128));
    image.setPixel(1, 0, qRgba(10, 20, 30, 255));
    const PackedDib dib = QImageToDib(image, true);
    const QImage opaque = DibToQImage(dib, DibAlpha::opaque);
    EXPECT_EQ(opaque.format(), QImage::Format_RGB32);
    EXPECT_EQ(opaque.pixel(0, 0), qRgb(200, 100, 50));
    const QImage premultiplied = DibToQImage(dib, DibAlpha::premultiplied);
    EXPECT_EQ(premultiplied.format(), QImage::Format_ARGB32_Premultiplied);
    // The scan line is read directly to compare the stored value and not a converted one.
    const QRgb raw = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(0))[0];
    // Red is capped at 128, while 100 and 50 are already below the alpha and stay. Nothing is
    // multiplied: the colours are taken as premultiplied already.
    EXPECT_EQ(raw, qRgba(128, 100, 50, 128)) << "colours kept at or below their alpha";

    // Nine pixels at one bit need a second byte, so the width is not a multiple of 8 and the row
    // padding comes into play.
    PackedDib mono = CreateDib(9, 2, 1);
    ASSERT_FALSE(mono.IsNull());
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(mono, info));
    // Entry 1 white; the top row (stored last) has its first pixel set.
    uint8_t* table = mono.Data() + info.bitsOffset - 8;
    // The two table entries of four bytes each sit just before the pixel bits. Bytes 4 to 6 are
    // the blue, green and red of entry 1; entry 0 stays as created and is expected to be black.
    table[4] = table[5] = table[6] = 0xFF;
    // Adding one row's bytes reaches the second stored row, which is the top one as rows are
    // stored bottom-up. The highest bit of a byte is its leftmost pixel.
    mono.Data()[info.bitsOffset + info.rowBytes] = 0x80;
    const QImage shown = DibToQImage(mono);
    ASSERT_EQ(shown.size(), QSize(9, 2));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(shown.pixel(1, 0), qRgb(0, 0, 0));
    EXPECT_EQ(shown.pixel(0, 1), qRgb(0, 0, 0));
}

TEST_F(ImageButtons, FitKeepsTheAspect) {
    // The width decides: 100 / 40 = 2.5 makes the height 50, and the 50 rows left over are halved,
    // so the top is 5 + 25 = 30.
    EXPECT_EQ(FitRect(QSize(40, 20), QRect(5, 5, 100, 100)), QRect(5, 30, 100, 50));
    EXPECT_EQ(FitRect(QSize(20, 40), QRect(0, 0, 100, 100)), QRect(25, 0, 50, 100));
    // A picture without width has no aspect to keep and must give an empty rectangle.
    EXPECT_TRUE(FitRect(QSize(0, 10), QRect(0, 0, 10, 10)).isEmpty());
    zoom.m_dib = Solid(40, 20, Qt::blue);
    const QImage shot = uitest::Render(zoom.GetWnd());
    // The picture fills rows 30 to 79, so rows 29 and 80 are the nearest background rows.
    EXPECT_EQ(uitest::RefAt(shot, 50, 29), 0xFFFFFFu);
    EXPECT_EQ(shot.pixelColor(50, 30), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(50, 79), QColor(Qt::blue));
    EXPECT_EQ(uitest::RefAt(shot, 50, 80), 0xFFFFFFu);
}

TEST_F(ImageButtons, ClickButtonReportsPicturePixels) {
    click.m_dib = Solid(50, 50, Qt::green);
    // Drawn before any mouse event, because the positions below are translated through m_rcImage,
    // checked in the next line.
    uitest::Render(click.GetWnd());
    ASSERT_EQ(click.m_rcImage, QRect(5, 5, 100, 100));
    std::vector<QPoint> moves, clicks;
    QObject::connect(&click, &CClickDibButton::dibMouseMove, [&](int x, int y) { moves.emplace_back(x, y); });
    QObject::connect(&click, &CClickDibButton::dibClick, [&](int x, int y) { clicks.emplace_back(x, y); });
    // The 50-pixel picture is shown at twice its size from (5, 5), so (25, 45) becomes (20 / 2, 40
    // / 2) = (10, 20).
    QMouseEvent over(QEvent::MouseMove, QPointF(25, 45), QPointF(25, 45), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(click.GetWnd(), &over);
    QMouseEvent off(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(click.GetWnd(), &off);
    // Other moves may have been reported as well, so a minimum is asked for and the last two are
    // compared.
    ASSERT_GE(moves.size(), 2u);
    EXPECT_EQ(moves[moves.size() - 2], QPoint(10, 20));
    // A position in the margin is still reported, with 64000 in both values to mean outside the
    // picture.
    EXPECT_EQ(moves.back(), QPoint(64000, 64000));
    // The last pixel of the area: (104 - 5) / 2 = 49, so the result stays inside the 50 x 50
    // picture.
    QTest::mouseClick(click.GetWnd(), Qt::LeftButton, {}, QPoint(104, 104));
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], QPoint(49, 49));
}

TEST_F(ImageButtons, SelectionDragStartsBeyondThreePixels) {
    select.m_dib = Solid(100, 100, Qt::gray);
    uitest::Render(select.GetWnd());
    std::vector<QPoint> clicks, points;
    QObject::connect(&select, &CClickDibButton::dibClick, [&](int x, int y) { clicks.emplace_back(x, y); });
    QObject::connect(&select, &CSelectDibButton::dibSelPoint, [&](int x, int y) { points.emplace_back(x, y); });
    QWidget* w = select.GetWnd();
    // Sent directly with the left button in the held-buttons state, since a drag depends on it,
    // and positions beyond the widget can be given too.
    auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(select.m_nDragState, 1);
    // The distance must be greater than 3: from x = 20, 23 still counts as a click in progress
    // (state 1), and 24 turns it into a drag (state 2).
    move(QPoint(23, 20));
    EXPECT_EQ(select.m_nDragState, 1) << "3 pixels start no drag";
    move(QPoint(24, 20));
    EXPECT_EQ(select.m_nDragState, 2);
    // The picture is shown 1:1 from (5, 5): x would be 295 and is held at 99, the last column,
    // while y is 60 - 5 = 55.
    move(QPoint(300, 60));
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.back(), QPoint(99, 55)) << "clamped to the picture";
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(300, 60));
    EXPECT_EQ(select.m_nDragState, 0);
    // The whole gesture gives one dibClick, with (0, 0) instead of the place of the press or
    // release.
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], QPoint(0, 0));
}

TEST_F(ImageButtons, DisabledSelectionBoxIsEmptyAndGrey) {
    select.m_dib = Solid(100, 100, Qt::gray);
    select.GetWnd()->setEnabled(false);
    // The picture is still set, yet the middle must be white: being disabled hides it and turns
    // the frame grey.
    const QImage shot = uitest::Render(select.GetWnd());
    EXPECT_EQ(uitest::RefAt(shot, 0, 0), 0xCCCCCCu);
    EXPECT_EQ(uitest::RefAt(shot, 55, 55), 0xFFFFFFu);
}

TEST(DigitButton, GlyphsOfCountersAndClocks) {
    // Each glyph is an x position and a code; codes 0 to 9 are the digits. 10 fills places without
    // a digit, and in clocks 12 and 11 are the separators with and without a value before them.
    // 3725 is 1:02:05. 40000 seconds are 11:06:40, but the one hour place stops at 9. A counter
    // keeps the last five digits, so 123456 shows 23456. Inactive, each place has code 11.
    struct Case {
        int value;
        bool time;
        bool active;
        std::vector<std::pair<int, int>> glyphs;
    } cases[] = {
        {3725, true, true, {{0, 1}, {12, 12}, {15, 0}, {26, 2}, {37, 12}, {41, 0}, {52, 5}}},
        {59, true, true, {{0, 10}, {11, 11}, {15, 10}, {26, 0}, {37, 12}, {41, 5}, {52, 9}}},
        {-1, true, true, {{0, 10}, {11, 11}, {15, 10}, {26, 10}, {37, 11}, {41, 10}, {52, 10}}},
        {40000, true, true, {{0, 9}, {12, 12}, {15, 0}, {26, 6}, {37, 12}, {41, 4}, {52, 0}}},
        {42, false, true, {{0, 10}, {11, 10}, {22, 10}, {33, 4}, {44, 2}}},
        {-1, false, true, {{0, 10}, {11, 10}, {22, 10}, {33, 10}, {44, 10}}},
        {123456, false, true, {{0, 2}, {11, 3}, {22, 4}, {33, 5}, {44, 6}}},
        {42, false, false, {{0, 11}, {11, 11}, {22, 11}, {33, 11}, {44, 11}}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> got;
        for (const DigitGlyph& g : CDigitButton::Glyphs(c.value, c.time, c.active)) got.emplace_back(g.x, g.code);
        EXPECT_EQ(got, c.glyphs) << c.value << (c.time ? " time" : " counter");
    }
}

// The JPEG button: the picture its text names, centred at the screen's scale; over a zone the
// hand, elsewhere the arrow; a click in a zone posts the zone's command to the dialog, a click
// elsewhere none; a tenth zone is not taken.
TEST(JpegButton, ZonesPointerCommandsAndPicture) {
    // A 40 x 20 picture: red left half, blue right half, as a resource of the language pack.
    QImage halves(40, 20, QImage::Format_RGB32);
    // The two plain halves let the test tell the picture's sides and its place apart.
    halves.fill(Qt::red);
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x) halves.setPixelColor(x, y, Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(halves.save(&buffer, "JPEG", 100));
    // The bytes are captured by value because the callback is kept in global state and called
    // later, when the button looks for its picture. Other types and names get nothing.
    orv::SetLanguagePackResources([jpeg](const ResId& type, const ResId& name) -> std::optional<std::vector<uint8_t>> {
        if (type.IsInt() || type.Name() != "JPEG" || name.IsInt() || name.Name() != "ZONES") return std::nullopt;
        return std::vector<uint8_t>(jpeg.begin(), jpeg.end());
    });
    // The screen scale is global; it is kept here and put back at the end for the tests that
    // follow.
    const int dpiX = g_nScreenDpiX, dpiY = g_nScreenDpiY;
    // The cursor checks below compare pixmap keys. A cursor without a bitmap has a null pixmap,
    // and two of those would compare equal, so the hand must be a bitmap.
    ASSERT_EQ(GetHandCursor().shape(), Qt::BitmapCursor) << "the program's hand";

    // At 96 dpi the picture keeps its size: (110 - 40) / 2 = 35 and (110 - 20) / 2 = 45. At 120
    // dpi it grows by 120 / 96 to 50 x 25, and the top (110 - 25) / 2 is cut to 42.
    struct Case {
        int dpi;
        QRect picture;  // where the picture lands in the 110 x 110 button
    } const cases[] = {{96, QRect(35, 45, 40, 20)}, {120, QRect(30, 42, 50, 25)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        // Set before the dialog and button exist, so that both are built and drawn at this scale.
        g_nScreenDpiX = g_nScreenDpiY = c.dpi;
        uitest::RecordingDialog dlg{DialogTemplate{4021, "Zones", 200, 120, {PushButton(903, "ZONES", 5, 5, 80, 80, BS_OWNERDRAW)}}};
        dlg.Create();
        QWidget* w = dlg.GetDlgItem(903);
        ASSERT_NE(w, nullptr);
        w->resize(110, 110);
        CJpegButton button;
        // Attaching is what loads the picture, by the button's text, so m_dib is filled right
        // after it.
        ASSERT_TRUE(button.SubclassWindow(w));
        ASSERT_FALSE(button.m_dib.IsEmpty()) << "the picture of the resource the text names";
        // Right and bottom edges do not belong to a zone: x = 54 is in the first one, x = 55 in
        // the second.
        button.AddHotZone(0, 0, 55, 55, 33001);
        button.AddHotZone(55, 0, 110, 55, 33002);
        // Eight strips of one row each, 60 to 67. With the two zones above that makes ten, so the
        // strip of row 67 with command 34007 is refused.
        for (int i = 0; i < 8; ++i) button.AddHotZone(0, 60 + i, 110, 61 + i, 34000 + i);
        EXPECT_EQ(button.m_nHotZones, 9) << "the tenth zone is not taken";
        uitest::ShowActive(&dlg);

        const QImage shown = uitest::Render(w);
        // Sampled 3 pixels in from the outer sides, away from the seam, where JPEG mixes the
        // colours. For the same reason the checks use limits and not exact values.
        const QPoint left = c.picture.topLeft() + QPoint(3, c.picture.height() / 2);
        const QPoint right = QPoint(c.picture.right() - 3, c.picture.center().y());
        EXPECT_GT(shown.pixelColor(left).red(), 200) << "red half at " << left.x();
        EXPECT_LT(shown.pixelColor(left).blue(), 60);
        EXPECT_GT(shown.pixelColor(right).blue(), 200) << "blue half at " << right.x();

        struct Point {
            QPoint at;
            bool hand;
            int command;  // 0: none
        } const points[] = {{{10, 10}, true, 33001}, {{100, 50}, true, 33002}, {{54, 54}, true, 33001},
                            {{55, 54}, true, 33002}, {{50, 58}, false, 0},     {{50, 66}, true, 34006},
                            {{50, 67}, false, 0},  // the tenth zone's
                            {{50, 100}, false, 0}};
        for (const Point& p : points) {
            // Both coordinates in one number for the failure text: (55, 54) gives 55054.
            SCOPED_TRACE(p.at.x() * 1000 + p.at.y());
            QTest::mouseMove(w, p.at);
            QApplication::processEvents();
            if (p.hand) EXPECT_EQ(w->cursor().pixmap().cacheKey(), GetHandCursor().pixmap().cacheKey());
            else EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
            // Cleared for each point, so only the commands of this click are counted.
            dlg.commands.clear();
            QTest::mouseClick(w, Qt::LeftButton, {}, p.at);
            // The zone's command is posted and not sent, so it reaches the dialog only when the
            // event queue is worked off.
            uitest::Pump();
            int zoneCommands = 0;
            // The button's own notification carries id 903 and is left out; what remains must be
            // the one zone command, or nothing.
            for (const auto& [id, code] : dlg.commands)
                if (id != 903) {
                    ++zoneCommands;
                    EXPECT_EQ(id, p.command);
                    EXPECT_EQ(code, BN_CLICKED);
                }
            EXPECT_EQ(zoneCommands, p.command ? 1 : 0);
        }
        dlg.hide();
    }
    g_nScreenDpiX = dpiX;
    g_nScreenDpiY = dpiY;
    // Removes the test's resource callback, which would otherwise go on answering for the whole
    // process.
    orv::SetLanguagePackResources({});
}
