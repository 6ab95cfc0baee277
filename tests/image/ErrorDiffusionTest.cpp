#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "PixelFixtures.h"
#include "image/DeviceBitmap.h"
#include "image/ErrorDiffusion.h"

using namespace pixfix;

namespace {

const Palette kBlackWhite = PaletteOf({0x000000, 0xFFFFFF});

TEST(ErrorDiffusion, SharesRoundHalvesAwayFromZero)
{
    const orv::DiffusionTables& t = orv::GetDiffusionTables();
    struct Case {
        int error, seven, five, three, one;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},         {1, 0, 0, 0, 0},           {2, 1, 1, 0, 0},       {-2, -1, -1, 0, 0},
        {8, 4, 3, 2, 1},         {-8, -4, -3, -2, -1},      {100, 44, 31, 19, 6},  {-111, -49, -35, -21, -7},
        {255, 112, 80, 48, 16},  {-255, -112, -80, -48, -16}, {-256, -112, -80, -48, -16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(t.seven[c.error + 256], c.seven);
        EXPECT_EQ(t.five[c.error + 256], c.five);
        EXPECT_EQ(t.three[c.error + 256], c.three);
        EXPECT_EQ(t.one[c.error + 256], c.one);
    }
}

// Small pictures of grey 100 on black and white, worked by hand: 100 takes black and passes on
// 44 right, 31 below, 6 below-right; 144 takes white and passes on -49 right, -35 below, -21
// below-left, -7 below-right ("below" is the next stored row, the row above in the picture).
TEST(ErrorDiffusion, DiffusesInStorageOrderWithExactShares)
{
    struct Case {
        const char* name;
        int w, h;
        std::vector<int> expectedTopDown;
    };
    const Case cases[] = {
        // One row: errors only go right. 100 -> 0; 144 -> 1; 100 - 49 = 51 -> 0.
        {"row", 3, 1, {0, 1, 0}},
        // One column: errors only go down. 100 -> 0; 131 -> 1; 100 - 39 = 61 -> 0; stored row 0 is
        // the bottom.
        {"column", 1, 3, {0, 1, 0}},
        // 2 x 2: bottom row 100 -> 0, 144 -> 1; top row 100 + 31 - 21 = 110 -> 0,
        // 100 + 6 - 35 + 48 = 119 -> 0.
        {"square", 2, 2, {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedDib src = Make24(c.w, c.h, std::vector<uint32_t>(size_t(c.w) * c.h, 0x646464));
        PackedDib out = DiffuseDibToPalette(src, kBlackWhite, 2, true);
        ASSERT_TRUE(out);
        EXPECT_EQ(GetDibBitCount(out.Data()), 8);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                EXPECT_EQ(Index8(out, x, y), c.expectedTopDown[size_t(y) * c.w + x]) << x << "," << y;
    }
}

TEST(ErrorDiffusion, WithoutDitherIsANearestMappingThroughTheCache)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
    std::vector<uint32_t> pal;
    for (int i = 0; i < 256; ++i)
        pal.push_back(any(rng));
    const Palette palette = PaletteOf(pal);
    const int w = 37, h = 23;
    // Few cells, many different colours in each.
    std::uniform_int_distribution<uint32_t> low(0, 7);
    std::vector<uint32_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.push_back((any(rng) & 0xC0C0C0) | (low(rng) << 16) | (low(rng) << 8) | low(rng));
    PackedDib out = DiffuseDibToPalette(Make24(w, h, pixels), palette, 256, false);
    ASSERT_TRUE(out);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(TableRgb(out, i), pal[i]);

    // Every pixel gets the entry nearest to the first colour of its 5-5-5 cell met in storage
    // order (bottom row first, left to right).
    auto dist = [](uint32_t a, uint32_t b) {
        const int dr = int(a >> 16) - int(b >> 16), dg = int((a >> 8) & 255) - int((b >> 8) & 255),
                  db = int(a & 255) - int(b & 255);
        return dr * dr + dg * dg + db * db;
    };
    std::map<uint32_t, int> firstAnswer;
    for (int y = h - 1; y >= 0; --y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = pixels[size_t(y) * w + x];
            const uint32_t cell = c & 0xF8F8F8;
            const int got = Index8(out, x, y);
            auto it = firstAnswer.find(cell);
            if (it != firstAnswer.end()) {
                ASSERT_EQ(got, it->second);
                continue;
            }
            int best = 1 << 30;
            for (uint32_t p : pal)
                best = std::min(best, dist(c, p));
            ASSERT_EQ(dist(c, pal[got]), best);
            firstAnswer[cell] = got;
        }
}

TEST(ErrorDiffusion, PalettePositionsAndFlatColours)
{
    // A flat colour that is a palette entry stays one index with dithering.
    std::vector<uint32_t> pal;
    for (int i = 0; i < 256; ++i)
        pal.push_back(uint32_t(i) * 0x010101);
    PackedDib flat = DiffuseDibToPalette(Make24(9, 7, std::vector<uint32_t>(63, 0x282828)), PaletteOf(pal), 256, true);
    ASSERT_TRUE(flat);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x)
            ASSERT_EQ(Index8(flat, x, y), 0x28);

    // The count limits the choice to the first entries; the table still holds the whole palette
    // and black past a short palette's end.
    PackedDib white = DiffuseDibToPalette(Make24(4, 4, std::vector<uint32_t>(16, 0xFFFFFF)), PaletteOf(pal), 16, true);
    ASSERT_TRUE(white);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            ASSERT_EQ(Index8(white, x, y), 15);
    EXPECT_EQ(TableRgb(white, 255), 0xFFFFFFu);
    PackedDib shortPal = DiffuseDibToPalette(Make24(1, 1, {0xFFFFFF}), kBlackWhite, 256, false);
    ASSERT_TRUE(shortPal);
    EXPECT_EQ(Index8(shortPal, 0, 0), 1);
    EXPECT_EQ(TableRgb(shortPal, 1), 0xFFFFFFu);
    EXPECT_EQ(TableRgb(shortPal, 2), 0u);
}

TEST(ErrorDiffusion, RefusesOtherDepths)
{
    for (int bits : {1, 4, 8, 16, 32}) {
        SCOPED_TRACE(bits);
        EXPECT_FALSE(DiffuseDibToPalette(CreateDib(4, 4, uint16_t(bits)), kBlackWhite, 2, true));
    }
    EXPECT_FALSE(DiffuseDibToPalette(PackedDib(), kBlackWhite, 2, true));
    EXPECT_FALSE(DiffuseDibToPalette(CreateDib(4, 4, 24), Palette{}, 2, true));
}

TEST(MapDib32ToColorTable, TransparentSlotAndTable)
{
    // Table of four colours, green transparent: the others move up, green takes slot 3.
    const uint8_t rgb[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    struct Case {
        const char* name;
        int bits;
        int transparentIn;
        int transparentOut;
        std::vector<uint32_t> expectedTable;  // first entries
        std::vector<int> expectedPixels;      // of: opaque red, opaque blue, alpha 127, opaque white
    };
    const Case cases[] = {
        {"transparent green", 2, 1, 3, {0xFF0000, 0x0000FF, 0xFFFFFF, 0x00FF00}, {0, 1, 3, 2}},
        {"no transparent", 2, -1, -1, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0, 2, 4, 3}},
        {"index outside the table", 2, 9, -1, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0, 2, 4, 3}},
        // Two colours, the second transparent: one entry is searched.
        {"one searched entry", 1, 1, 1, {0xFF0000, 0x00FF00}, {0, 0, 1, 0}},
        // A full table without a transparent colour stores slot 256 as 0.
        {"full table", 8, -1, -1, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, {0, 2, 0, 3}},
    };
    std::vector<uint8_t> full(768, 0);
    std::copy(std::begin(rgb), std::end(rgb), full.begin());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackedDib src = Make32(4, 1, {0xFFFF0000, 0xFF0000FF, 0x7F00FF00, 0xFFFFFFFF});
        int transparent = c.transparentIn;
        PackedDib out = MapDib32ToColorTable(src, c.bits, c.bits == 8 ? full.data() : rgb, &transparent);
        ASSERT_TRUE(out);
        EXPECT_EQ(transparent, c.transparentOut);
        for (size_t i = 0; i < c.expectedTable.size(); ++i)
            EXPECT_EQ(TableRgb(out, int(i)), c.expectedTable[i]) << i;
        EXPECT_EQ(TableRgb(out, 255), 0u);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Index8(out, x, 0), c.expectedPixels[size_t(x)]) << x;
    }
}

TEST(MapDib32ToColorTable, FullyTransparentPictureAndBadInput)
{
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    std::vector<uint32_t> clear(12, 0x00123456);
    int transparent = 0;
    PackedDib out = MapDib32ToColorTable(Make32(4, 3, clear), 2, rgb, &transparent);
    ASSERT_TRUE(out);
    EXPECT_EQ(transparent, 3);
    EXPECT_EQ(TableRgb(out, 3), 0x0A141Eu);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Index8(out, x, y), 3);

    transparent = -1;
    EXPECT_FALSE(MapDib32ToColorTable(CreateDib(2, 2, 24), 2, rgb, &transparent));
    EXPECT_FALSE(MapDib32ToColorTable(CreateDib(2, 2, 32), 0, rgb, &transparent));
    EXPECT_FALSE(MapDib32ToColorTable(CreateDib(2, 2, 32), 9, rgb, &transparent));
    EXPECT_FALSE(MapDib32ToColorTable(CreateDib(2, 2, 32), 2, nullptr, &transparent));
}

TEST(MapDibToPaletteIndices, SmallestAbsoluteSumLowestPositionWins)
{
    DeviceBitmap bmp = DeviceBitmap::Create(2, 2, 32);
    bmp.SetPixel(0, 0, 0x0000FF);  // red, top left
    bmp.SetPixel(1, 0, 0x000000);
    bmp.SetPixel(0, 1, 0x808080);
    bmp.SetPixel(1, 1, 0x0000C8);  // (200, 0, 0)
    // (200, 0, 0) is 55 from red and from (145, 0, 0): the lower position wins.
    const Palette palette = PaletteOf({0x000000, 0x910000, 0xFF0000, 0x7F7F7F, 0x818181});
    PackedDib dib = CreateDib(2, 2, 8);
    MapDibToPaletteIndices(dib, bmp, palette);
    EXPECT_EQ(Index8(dib, 0, 0), 2);
    EXPECT_EQ(Index8(dib, 1, 0), 0);
    EXPECT_EQ(Index8(dib, 0, 1), 3);
    EXPECT_EQ(Index8(dib, 1, 1), 1);
}

}  // namespace
