// The shared drawing functions, judged pixel by pixel on an image.
#include <gtest/gtest.h>

#include "ui/DrawUtil.h"

#include <QPainter>

using orv::ui::LightenColorRef;

namespace {

QImage Blank(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Colours are compared as 0x00BBGGRR values, with red in the low byte, so 0x0000FF is red here and
// not blue.
uint32_t At(const QImage& image, int x, int y) { return QColorToColorRef(image.pixelColor(x, y)); }

constexpr uint32_t L = 0x00FF00;  // light
constexpr uint32_t D = 0x0000FF;  // dark
constexpr uint32_t W = 0xFFFFFF;

}  // namespace

TEST(DrawUtil, Draw3dFrameRaisedAndSunken) {
    QImage image = Blank(5, 4);
    {
        // The inner block ends the painter before the image is read or replaced; a QImage must not
        // be reassigned while a painter is active on it.
        QPainter p(&image);
        Draw3dFrame(p, QRect(0, 0, 5, 4), false, 1, L, D);
    }
    // The light lines stop one pixel short at the top right, where the dark line wins, while the
    // bottom-left corner stays light.
    const uint32_t raised[4][5] = {{L, L, L, L, D}, {L, W, W, W, D}, {L, W, W, W, D}, {L, D, D, D, D}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(image, x, y), raised[y][x]) << x << "," << y;

    image = Blank(6, 6);
    {
        QPainter p(&image);
        // Sunken swaps the two colours, and a width of 2 draws a second ring inside the first: (1,
        // 1) and (4, 4) are coloured, (2, 2) is not.
        Draw3dFrame(p, QRect(0, 0, 6, 6), true, 2, L, D);
    }
    EXPECT_EQ(At(image, 0, 0), D);
    EXPECT_EQ(At(image, 1, 1), D);
    EXPECT_EQ(At(image, 5, 5), L);
    EXPECT_EQ(At(image, 4, 4), L);
    EXPECT_EQ(At(image, 2, 2), W);
}

TEST(DrawUtil, SoftFrameCorners) {
    QImage image = Blank(6, 5);
    {
        QPainter p(&image);
        DrawSoftFrame(p, QRect(0, 0, 6, 5), 0xD2AA7D, 0xE6C8B4);
    }
    const uint32_t outer = LightenColorRef(0xE6C8B4, 6);
    EXPECT_EQ(At(image, 0, 0), outer);
    EXPECT_EQ(At(image, 5, 0), outer);
    EXPECT_EQ(At(image, 0, 4), outer);
    EXPECT_EQ(At(image, 5, 4), outer);
    // The pixels diagonally inside the corners are softened too, but with 3 instead of 6, each
    // from the colour of its own side.
    EXPECT_EQ(At(image, 1, 1), LightenColorRef(0xD2AA7D, 3));
    EXPECT_EQ(At(image, 4, 3), LightenColorRef(0xE6C8B4, 3));
    EXPECT_EQ(At(image, 0, 2), 0xD2AA7Du);
    EXPECT_EQ(At(image, 5, 2), 0xE6C8B4u);
    // The second argument divides, so a larger number lightens less: black with 3 gives 255 / 3 =
    // 85 in each channel.
    EXPECT_EQ(LightenColorRef(0x000000, 3), MakeColorRef(85, 85, 85));
}

TEST(DrawUtil, FramesFillsAndHatching) {
    QImage image = Blank(8, 8);
    {
        QPainter p(&image);
        // The rectangle covers pixels 1 to 6 and the width grows inwards, so rings 1 and 2 are
        // coloured and 3 is already inside.
        FrameSolidRect(p, QRect(1, 1, 6, 6), 0x123456, 2);
    }
    EXPECT_EQ(At(image, 0, 0), W);
    EXPECT_EQ(At(image, 1, 1), 0x123456u);
    EXPECT_EQ(At(image, 2, 2), 0x123456u);
    EXPECT_EQ(At(image, 3, 3), W);
    EXPECT_EQ(At(image, 6, 6), 0x123456u);
    EXPECT_EQ(At(image, 7, 7), W);

    image = Blank(6, 6);
    {
        QPainter p(&image);
        DrawHatchedHighlight(p, QRect(1, 1, 3, 3), 0x0000FF);
    }
    // Four by four pixels from (1, 1), the top-left one coloured.
    EXPECT_EQ(At(image, 1, 1), 0x0000FFu);
    // A pixel is coloured when its x and y offsets from the corner add up to an even number. By
    // that rule (5, 5) and (0, 0) would be coloured too, so their white proves where the hatching
    // ends.
    EXPECT_EQ(At(image, 2, 1), W);
    EXPECT_EQ(At(image, 2, 2), 0x0000FFu);
    EXPECT_EQ(At(image, 4, 4), 0x0000FFu);
    EXPECT_EQ(At(image, 5, 5), W);
    EXPECT_EQ(At(image, 0, 0), W);

    image = Blank(4, 4);
    {
        QPainter p(&image);
        // Even an empty text must give a result that is not negative and leave the whole rectangle
        // filled, down to its last pixel.
        EXPECT_GT(DrawTextOnFill(p, QRect(0, 0, 4, 4), "", QFont(), 0, Qt::AlignLeft, 0x00FF00, 1, 1), -1);
    }
    EXPECT_EQ(At(image, 3, 3), 0x00FF00u);
}

TEST(DrawUtil, GradientBandsAndTiles) {
    QImage image = Blank(4, 32);
    {
        QPainter p(&image);
        FillGradientRect(p, QRect(0, 0, 4, 32), 0x000000, 0xFFFFFF);
    }
    // With 64 bands over 32 rows, band 0 runs from 0 to 1 * 32 / 64 = 0 and paints nothing. Band 1
    // has 255 / 63 = 4 in each channel.
    EXPECT_EQ(At(image, 0, 0), 0x040404u) << "band 0 is empty, row 0 has band 1";
    EXPECT_EQ(At(image, 0, 31), 0xFFFFFFu) << "the last row has the band-63 colour";

    QImage tile(32, 32, QImage::Format_RGB32);
    // Each tile pixel gets its own colour, at most 31 * 8 = 248, so a pixel in the result tells
    // which source pixel it came from.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) tile.setPixelColor(x, y, QColor(x * 8, y * 8, 0));
    image = Blank(100, 50);
    {
        QPainter p(&image);
        TileBitBlt(p, 0, 0, 100, 50, tile, 0, 0, 32, 32);
    }
    // 99 is 3 * 32 + 3 and 49 is 32 + 17, so the cut tiles at the edges must still begin with
    // their first column and row.
    EXPECT_EQ(image.pixelColor(99, 49), tile.pixelColor(3, 17)) << "last column 4 wide, last row 18 high";
    EXPECT_EQ(image.pixelColor(64, 32), tile.pixelColor(0, 0));

    image = Blank(10, 10);
    {
        QPainter p(&image);
        BlitBitmapPart(p, tile, 0, 0, 2, 3, 4, 5);
    }
    // Source columns 2 to 4 and rows 3 to 5 make 3 x 3 pixels, so the last one lands on (2, 2) and
    // (3, 3) stays white.
    EXPECT_EQ(image.pixelColor(2, 2), tile.pixelColor(4, 5)) << "right and bottom included";
    EXPECT_EQ(At(image, 3, 3), W);
}

TEST(DrawUtil, SolidEllipseStaysInsideItsRectangle) {
    QImage image = Blank(12, 12);
    {
        QPainter p(&image);
        FillSolidEllipse(p, QRect(2, 2, 8, 8), 0x0000FF);
    }
    EXPECT_EQ(At(image, 6, 6), 0x0000FFu);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(At(image, i, 1), W);
        EXPECT_EQ(At(image, i, 10), W);
        EXPECT_EQ(At(image, 1, i), W);
        EXPECT_EQ(At(image, 10, i), W);
    }
}
