#include <gtest/gtest.h>

#include <vector>

#include "PixelFixtures.h"
#include "image/DisplayScaling.h"

using namespace pixfix;

namespace {

TEST(ScaleDibTo24, AveragesColumnsSamplesRows)
{
    // Halving a 2-pixel-wide picture averages both pixels.
    PackedDib half = ScaleDibTo24(Make24(2, 1, {0x0A141E, 0x15293D}), 1, 1);
    ASSERT_TRUE(half);
    EXPECT_EQ(Rgb24(half, 0, 0), 0x0F1E2Du);

    // Three columns onto two: column 0 spans 0..MulDiv(1, 3, 2) = 2, column 1 starts at 3 / 2 = 1
    // and ends at 3, so the middle pixel counts twice.
    PackedDib cols = ScaleDibTo24(Make24(3, 1, {0x000000, 0x646464, 0xC8C8C8}), 2, 1);
    ASSERT_TRUE(cols);
    EXPECT_EQ(Rgb24(cols, 0, 0), 0x323232u);
    EXPECT_EQ(Rgb24(cols, 1, 0), 0x969696u);

    // Rows are sampled at 3 * y / 2 (truncated): target rows 0 and 1 take stored rows 0 and 1.
    PackedDib rows = ScaleDibTo24(Make24(1, 3, {0xFF0000, 0x00FF00, 0x0000FF}), 1, 2);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Rgb24(rows, 0, 1), 0x0000FFu);  // bottom: stored row 0
    EXPECT_EQ(Rgb24(rows, 0, 0), 0x00FF00u);  // top: stored row 1

    // Indexed sources go through their table.
    PackedDib mono = ScaleDibTo24(MakeIndexed(1, 2, 1, {0, 1}, {0x000000, 0xFFFFFF}), 4, 1);
    ASSERT_TRUE(mono);
    EXPECT_EQ(Rgb24(mono, 0, 0), 0u);
    EXPECT_EQ(Rgb24(mono, 3, 0), 0xFFFFFFu);

    EXPECT_FALSE(ScaleDibTo24(CreateDib(2, 2, 24), 0, 1));
    EXPECT_FALSE(ScaleDibTo24(PackedDib(), 1, 1));
}

TEST(ScaleDibTo24, AlphaOverTheCheckerboard)
{
    // Fully transparent: squares of 4 x 4 target pixels of 255 and 200, counted in storage order.
    PackedDib clear = ScaleDibTo24(Make32(3, 3, std::vector<uint32_t>(9, 0x00FF0000)), 12, 8);
    ASSERT_TRUE(clear);
    for (int stored = 0; stored < 8; ++stored)
        for (int x = 0; x < 12; ++x) {
            const uint32_t grey = ((stored / 4 + x / 4) & 1) ? 0xC8C8C8 : 0xFFFFFF;
            ASSERT_EQ(Rgb24(clear, x, 7 - stored), grey) << x << "," << stored;
        }

    // Red at alpha 100 over 255: (255 * 155 + 100 * 255) / 255 = 255; green and blue
    // 255 * 155 / 255 = 155. The two pixels average their alpha too: (100 + 0) / 2 = 50.
    PackedDib half = ScaleDibTo24(Make32(2, 1, {0x64FF0000, 0x64FF0000}), 1, 1);
    ASSERT_TRUE(half);
    EXPECT_EQ(Rgb24(half, 0, 0), 0xFF9B9Bu);
    PackedDib mixed = ScaleDibTo24(Make32(2, 1, {0x64FF0000, 0x00FF0000}), 1, 1);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(Rgb24(mixed, 0, 0), 0xFFCDCDu);  // 255 * 205 / 255 = 205
}

TEST(ScaleDibRect, AveragesTheRectangle)
{
    // 4 x 3 picture; the rectangle (1, 1, 2, 2) holds 10, 20 / 30, 40 (red only).
    const std::vector<uint32_t> px = {0x000000, 0x000000, 0x000000, 0x000000,  //
                                      0x000000, 0x0A0000, 0x140000, 0x000000,  //
                                      0x000000, 0x1E0000, 0x280000, 0x000000};
    PackedDib one = ScaleDibRect(Make24(4, 3, px), 1, 1, 1, 1, 2, 2);
    ASSERT_TRUE(one);
    EXPECT_EQ(Rgb24(one, 0, 0), 0x190000u);  // (10 + 20 + 30 + 40) / 4

    PackedDib same = ScaleDibRect(Make24(4, 3, px), 2, 2, 1, 1, 2, 2);
    ASSERT_TRUE(same);
    EXPECT_EQ(Rgb24(same, 0, 0), 0x0A0000u);
    EXPECT_EQ(Rgb24(same, 1, 1), 0x280000u);

    // Halving the whole picture (4 x 3 onto 2 x 2): target columns take source columns 0..1 and
    // 2..3; the bottom target row takes the rectangle rows MulDiv(0, 3, 2) = 0 up to
    // MulDiv(1, 3, 2) = 2 from the bottom, the top target row the last row alone.
    PackedDib halved = ScaleDibRect(Make24(4, 3, px), 2, 2, 0, 0, 4, 3);
    ASSERT_TRUE(halved);
    EXPECT_EQ(Rgb24(halved, 0, 1), 0x0A0000u);  // (0 + 30 + 0 + 10) / 4
    EXPECT_EQ(Rgb24(halved, 1, 1), 0x0F0000u);  // (40 + 0 + 20 + 0) / 4
    EXPECT_EQ(Rgb24(halved, 0, 0), 0u);
    EXPECT_EQ(Rgb24(halved, 1, 0), 0u);

    // A 1-bit source starts at the byte holding `left`: left 3 reads from column 0.
    PackedDib mono = MakeIndexed(1, 16, 1, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {0x000000, 0xFFFFFF});
    PackedDib cut = ScaleDibRect(mono, 1, 1, 3, 0, 1, 1);
    ASSERT_TRUE(cut);
    EXPECT_EQ(Rgb24(cut, 0, 0), 0xFFFFFFu);

    // Rectangles not inside the picture and other depths give nothing.
    EXPECT_FALSE(ScaleDibRect(Make24(4, 3, px), 1, 1, 3, 0, 2, 1));
    EXPECT_FALSE(ScaleDibRect(Make24(4, 3, px), 1, 1, 0, 2, 1, 2));
    EXPECT_FALSE(ScaleDibRect(Make24(4, 3, px), 1, 1, -1, 0, 1, 1));
    EXPECT_FALSE(ScaleDibRect(Make24(4, 3, px), 1, 1, 0, 0, 0, 1));
    EXPECT_FALSE(ScaleDibRect(CreateDib(4, 3, 32), 1, 1, 0, 0, 1, 1));
}

TEST(CutFilmstripCell, CellsCountFromTheTopLeft)
{
    // 100 x 40 strip, 3 x 2 cells of 33 x 20; each pixel holds its column and row from the top.
    std::vector<uint32_t> px;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            px.push_back(0xFF000000u | (uint32_t(x) << 8) | uint32_t(y));
    PackedDib strip = Make32(100, 40, px);
    struct Case {
        int cell, left, top;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{2, 66, 0}, Case{4, 33, 20}, Case{5, 66, 20}}) {
        SCOPED_TRACE(c.cell);
        PackedDib cell = CutFilmstripCell(strip, 3, 2, c.cell);
        ASSERT_TRUE(cell);
        ASSERT_EQ(GetDibWidth(cell.Data()), 33);
        ASSERT_EQ(GetDibHeight(cell.Data()), 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 33; ++x) {
                const uint8_t* p = TopRow(cell, y) + 4 * x;
                ASSERT_EQ(p[1], c.left + x);
                ASSERT_EQ(p[0], c.top + y);
                ASSERT_EQ(p[3], 255);
            }
    }
    EXPECT_FALSE(CutFilmstripCell(strip, 0, 2, 0));
    EXPECT_FALSE(CutFilmstripCell(strip, 3, 0, 0));
    EXPECT_FALSE(CutFilmstripCell(strip, 3, 2, 6));
    EXPECT_FALSE(CutFilmstripCell(strip, 3, 2, -1));
    EXPECT_FALSE(CutFilmstripCell(strip, 101, 1, 0));
    EXPECT_FALSE(CutFilmstripCell(CreateDib(100, 40, 24), 3, 2, 0));
}

}  // namespace
