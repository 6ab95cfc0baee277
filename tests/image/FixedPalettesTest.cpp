#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "PixelFixtures.h"
#include "common/TestSupport.h"
#include "image/FixedPalettes.h"

using namespace pixfix;

namespace {

uint32_t RgbOf(const PALETTEENTRY& e)
{
    return (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) | e.peBlue;
}

Palette Get(void (*make)(CPalette&))
{
    CPalette p;
    make(p);
    return p.Get();
}

TEST(FixedPalettes, StandardAndVgaPalettes)
{
    const Palette standard = Get(CreateStandardPalette);
    ASSERT_EQ(standard.GetEntryCount(), 256);
    EXPECT_EQ(standard.palVersion, 0x300);
    const std::pair<int, uint32_t> known[] = {{0, 0x000000},   {7, 0xC0C0C0},   {8, 0xC0DCC0}, {9, 0xA4C8F0},
                                              {22, 0x818181},  {127, 0xFF00CC}, {128, 0xCC00FF}, {233, 0xC1C1C1},
                                              {246, 0xFFFBF0}, {247, 0xA0A0A4}, {250, 0x00FF00}, {252, 0x0000FF},
                                              {255, 0xFFFFFF}};
    for (auto [i, rgb] : known)
        EXPECT_EQ(RgbOf(standard.entries[i]), rgb) << i;
    // No colour twice: each cube colour has one home.
    std::set<uint32_t> distinct;
    for (const PALETTEENTRY& e : standard.entries)
        distinct.insert(RgbOf(e));
    EXPECT_EQ(distinct.size(), 256u);

    // The cube table leads to the cube colour, except the four colours the palette lacks.
    for (int b = 0; b < 6; ++b)
        for (int g = 0; g < 6; ++g)
            for (int r = 0; r < 6; ++r) {
                const uint32_t want = (uint32_t(51 * r) << 16) | (uint32_t(51 * g) << 8) | uint32_t(51 * b);
                const int entry = CubeToStandardEntry[r + 6 * g + 36 * b];
                if (want == 0x33FF00 || want == 0x00FF33)
                    EXPECT_EQ(entry, 250);
                else if (want == 0x3300FF || want == 0x0033FF)
                    EXPECT_EQ(entry, 252);
                else
                    EXPECT_EQ(RgbOf(standard.entries[entry]), want) << r << g << b;
            }

    const Palette vga = CreateVgaPalette();
    ASSERT_EQ(vga.GetEntryCount(), 256);
    EXPECT_EQ(RgbOf(vga.entries[7]), 0xC0C0C0u);
    EXPECT_EQ(RgbOf(vga.entries[8]), 0x808080u);
    EXPECT_EQ(RgbOf(vga.entries[15]), 0xFFFFFFu);
    for (int i = 16; i < 256; ++i)
        ASSERT_EQ(RgbOf(vga.entries[i]), 0u) << i;
}

// Each component of a bit-layout entry is its bit field scaled to 0..255 and rounded.
TEST(FixedPalettes, BitLayoutPalettes)
{
    auto scaled = [](int field, int max) { return int(std::lround(field * 255.0 / max)); };
    struct Case {
        int type;
        int rShift, rBits, gShift, gBits, bShift, bBits;
    };
    const Case cases[] = {{2, 6, 2, 3, 3, 1, 2}, {3, 5, 3, 2, 3, 0, 2}, {4, 7, 1, 6, 1, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CPalette obj;
        CreateTypedPalette(obj, c.type);
        const Palette& p = obj.Get();
        ASSERT_EQ(p.GetEntryCount(), 256);
        for (int i = 0; i < 256; ++i) {
            const int rMax = (1 << c.rBits) - 1, gMax = (1 << c.gBits) - 1, bMax = (1 << c.bBits) - 1;
            ASSERT_EQ(p.entries[i].peRed, scaled((i >> c.rShift) & rMax, rMax)) << i;
            ASSERT_EQ(p.entries[i].peGreen, scaled((i >> c.gShift) & gMax, gMax)) << i;
            ASSERT_EQ(p.entries[i].peBlue, scaled((i >> c.bShift) & bMax, bMax)) << i;
        }
    }
    const Palette mono = MakeTypedPalette(5);
    ASSERT_EQ(mono.GetEntryCount(), 256);
    EXPECT_EQ(RgbOf(mono.entries[127]), 0u);
    EXPECT_EQ(RgbOf(mono.entries[128]), 0xFFFFFFu);

    CPalette unknown;
    CreateStandardPalette(unknown);
    CreateTypedPalette(unknown, 6);
    EXPECT_FALSE(unknown.HasObject());
}

TEST(FixedPalettes, SpectrumPalette)
{
    const Palette p = Get(CreateSpectrumPalette);
    ASSERT_EQ(p.GetEntryCount(), 256);
    EXPECT_EQ(RgbOf(p.entries[9]), 0xFF0000u);
    EXPECT_EQ(RgbOf(p.entries[16]), 0x080808u);
    EXPECT_EQ(RgbOf(p.entries[17]), 0x171717u);
    EXPECT_EQ(RgbOf(p.entries[31]), 0xF7F7F7u);
    // Hue 0: lightness 0.15 .. 0.85 in steps of 0.1 (0.65 + 1 - 0.65 falls just below 1 in
    // floating point, hence 254).
    const uint32_t reds[] = {0x4C0000, 0x7F0000, 0xB20000, 0xE50000, 0xFF1919, 0xFE4C4C, 0xFF7F7F, 0xFFB2B2};
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(RgbOf(p.entries[32 + j]), reds[j]) << j;

    // Python's colorsys converts the same hues and lightnesses; truncating its floating-point
    // results may land one below or above ours.
    if (!orvtest::HasProgram("python3"))
        GTEST_SKIP() << "python3 not installed";
    std::string out;
    ASSERT_EQ(orvtest::RunCommand(std::string(orvtest::kPython3) + " -c 'import colorsys\n"
                                  "for i in range(28):\n"
                                  " for j in range(8):\n"
                                  "  print(*[int(c*255) for c in colorsys.hls_to_rgb(i/28, j/10+0.15, 1.0)])'",
                                  &out),
              0);
    std::istringstream in(out);
    for (int k = 32; k < 256; ++k) {
        int r = -1, g = -1, b = -1;
        in >> r >> g >> b;
        ASSERT_NEAR(p.entries[k].peRed, r, 1) << k;
        ASSERT_NEAR(p.entries[k].peGreen, g, 1) << k;
        ASSERT_NEAR(p.entries[k].peBlue, b, 1) << k;
    }
}

TEST(FixedPalettes, HalftonePattern)
{
    uint8_t cells[64];
    MakeHalftonePattern(0x000000, cells);
    for (uint8_t c : cells)
        ASSERT_EQ(c, 0);
    MakeHalftonePattern(0xFFFFFF, cells);
    for (uint8_t c : cells)
        ASSERT_EQ(c, 255);
    // Red in the low byte composes with the blue weight: pure blue of the palette.
    MakeHalftonePattern(0x0000FF, cells);
    for (uint8_t c : cells)
        ASSERT_EQ(c, 252);
    // Exact cube colours need no dither.
    MakeHalftonePattern(0x996633, cells);  // red 0x33, green 0x66, blue 0x99
    for (uint8_t c : cells)
        ASSERT_EQ(c, CubeToStandardEntry[36 * 1 + 6 * 2 + 3]);

    // Grey 100 lies between levels 1 and 2 (51, 102): the cells whose transposed threshold is
    // below 100 % 51 = 49 take level 2.
    MakeHalftonePattern(0x646464, cells);
    const int level1 = CubeToStandardEntry[1 + 6 + 36];
    const int level2 = CubeToStandardEntry[2 + 12 + 72];
    for (int k = 0; k < 64; ++k)
        EXPECT_EQ(cells[k], HalftoneMatrix[k % 8][k / 8] < 49 ? level2 : level1) << k;

    // 64, 128 and 192 count as 63, 127 and 191.
    uint8_t other[64];
    MakeHalftonePattern(0x808080, cells);
    MakeHalftonePattern(0x7F7F7F, other);
    EXPECT_TRUE(std::equal(cells, cells + 64, other));
    MakeHalftonePattern(0xC04000, cells);
    MakeHalftonePattern(0xBF3F00, other);
    EXPECT_TRUE(std::equal(cells, cells + 64, other));
}

// Grey 100 on the eight colours of type 4 behaves as on black and white: 100 -> 0, 144 -> white
// (0xE0), 100 - 49 = 51 -> 0.
TEST(ReduceDibTo8Fixed, DiffusesOntoComposedIndices)
{
    PackedDib out = ReduceDibTo8Fixed(Make24(3, 1, {0x646464, 0x646464, 0x646464}), FIXED_PALETTE_8);
    ASSERT_TRUE(out);
    EXPECT_EQ(Index8(out, 0, 0), 0x00);
    EXPECT_EQ(Index8(out, 1, 0), 0xE0);
    EXPECT_EQ(Index8(out, 2, 0), 0x00);
    EXPECT_EQ(TableRgb(out, 0xE0), 0xFFFFFFu);
    EXPECT_EQ(TableRgb(out, 0x80), 0xFF0000u);

    // Type 2 never writes an odd index, type 4 only multiples of 0x20.
    std::mt19937 rng(5);
    std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
    std::vector<uint32_t> pixels(40 * 30);
    for (uint32_t& c : pixels)
        c = any(rng);
    PackedDib random = Make24(40, 30, pixels);
    PackedDib two = ReduceDibTo8Fixed(random, FIXED_PALETTE_DISPLAY);
    PackedDib four = ReduceDibTo8Fixed(random, FIXED_PALETTE_8);
    ASSERT_TRUE(two && four);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(Index8(two, x, y) & 1, 0);
            ASSERT_EQ(Index8(four, x, y) & 0x1F, 0);
        }
}

TEST(ReduceDibTo8Fixed, ReadsEveryDepthAndRefusesOthers)
{
    // Red, white, black and green as indices of 1-, 4- and 8-bit pictures and as 24 bits: the
    // colours lie on the type-4 palette, so nothing is diffused.
    const std::vector<uint32_t> table = {0xFF0000, 0xFFFFFF, 0x000000, 0x00FF00};
    const std::vector<int> expected = {0x80, 0xE0, 0x00, 0x40};
    std::vector<PackedDib> sources;
    sources.push_back(MakeIndexed(4, 4, 1, {0, 1, 2, 3}, table));
    sources.push_back(MakeIndexed(8, 4, 1, {0, 1, 2, 3}, table));
    sources.push_back(Make24(4, 1, table));
    for (PackedDib& src : sources) {
        SCOPED_TRACE(GetDibBitCount(src.Data()));
        PackedDib out = ReduceDibTo8Fixed(src, FIXED_PALETTE_8);
        ASSERT_TRUE(out);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Index8(out, x, 0), expected[size_t(x)]);
    }
    PackedDib mono = ReduceDibTo8Fixed(MakeIndexed(1, 3, 1, {1, 0, 1}, {0x000000, 0xFFFFFF}), FIXED_PALETTE_MONO);
    ASSERT_TRUE(mono);
    EXPECT_EQ(Index8(mono, 0, 0), 255);
    EXPECT_EQ(Index8(mono, 1, 0), 0);
    EXPECT_EQ(Index8(mono, 2, 0), 255);

    EXPECT_FALSE(ReduceDibTo8Fixed(CreateDib(2, 2, 16), FIXED_PALETTE_8));
    EXPECT_FALSE(ReduceDibTo8Fixed(CreateDib(2, 2, 32), FIXED_PALETTE_8));
    EXPECT_FALSE(ReduceDibTo8Fixed(CreateDib(2, 2, 24), 1));
    EXPECT_FALSE(ReduceDibTo8Fixed(CreateDib(2, 2, 24), 6));
    EXPECT_FALSE(ReduceDibTo8Fixed(PackedDib(), FIXED_PALETTE_8));
}

TEST(ReduceDibTo8Fixed, BlackAndWhiteKeepsTheMeanBrightness)
{
    // Mid grey diffused onto black and white: about half the pixels white, only 0 and 255.
    PackedDib out = ReduceDibTo8Fixed(Make24(32, 32, std::vector<uint32_t>(1024, 0x808080)), FIXED_PALETTE_MONO);
    ASSERT_TRUE(out);
    int white = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const int v = Index8(out, x, y);
            ASSERT_TRUE(v == 0 || v == 255);
            white += v == 255;
        }
    EXPECT_NEAR(white, 1024 * 128 / 255, 16);
}

TEST(ConvertDibTo1Bit, ThresholdOnTheMean)
{
    struct Case {
        uint32_t rgb;
        int expected;
    };
    const Case cases[] = {{0x7F8081, 255}, {0x7F7F80, 0}, {0xFFFFFF, 255}, {0x000000, 0}, {0xFF8100, 255}, {0xFF8000, 0}, {0x0000FF, 0}};
    std::vector<uint32_t> pixels;
    for (const Case& c : cases)
        pixels.push_back(c.rgb);
    PackedDib out = ConvertDibTo1Bit(Make24(int(pixels.size()), 1, pixels));
    ASSERT_TRUE(out);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(Index8(out, int(i), 0), cases[i].expected) << i;
    EXPECT_EQ(TableRgb(out, 0), 0u);
    EXPECT_EQ(TableRgb(out, 255), 0xFFFFFFu);
    EXPECT_FALSE(ConvertDibTo1Bit(CreateDib(1, 1, 32)));
}

TEST(ReduceDibTo8Scaled, AveragesColumnsAndSamplesRows)
{
    // Halving the width averages each pair, the last one included: (170 + 0) / 2 = 85 and
    // (255 + 85) / 2 = 170 are red levels 1 and 2 of type 2, so nothing is diffused.
    PackedDib halved = ReduceDibTo8Scaled(Make24(4, 1, {0xAA0000, 0x000000, 0xFF0000, 0x550000}), 2, 1,
                                          FIXED_PALETTE_DISPLAY);
    ASSERT_TRUE(halved);
    EXPECT_EQ(GetDibWidth(halved.Data()), 2);
    EXPECT_EQ(Index8(halved, 0, 0), 0x40);
    EXPECT_EQ(Index8(halved, 1, 0), 0x80);

    // Rows are sampled at MulDiv(y, 3, 2), which rounds: target rows 0 and 1 take stored rows 0
    // and 2 (the bottom and the top of the picture).
    PackedDib rows = ReduceDibTo8Scaled(Make24(1, 3, {0xFF0000, 0x00FF00, 0x0000FF}), 1, 2, FIXED_PALETTE_8);
    ASSERT_TRUE(rows);
    EXPECT_EQ(Index8(rows, 0, 0), 0x80);  // top: red
    EXPECT_EQ(Index8(rows, 0, 1), 0x20);  // bottom: blue

    // Growing repeats source columns; the rounding MulDiv starts target column 1 at source
    // column MulDiv(1, 2, 4) = 1.
    PackedDib grown = ReduceDibTo8Scaled(MakeIndexed(1, 2, 1, {0, 1}, {0x000000, 0xFFFFFF}), 4, 1, FIXED_PALETTE_8);
    ASSERT_TRUE(grown);
    const int want[] = {0x00, 0xE0, 0xE0, 0xE0};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Index8(grown, x, 0), want[x]) << x;

    EXPECT_FALSE(ReduceDibTo8Scaled(CreateDib(4, 4, 24), 0, 2, FIXED_PALETTE_8));
    EXPECT_FALSE(ReduceDibTo8Scaled(CreateDib(4, 4, 16), 2, 2, FIXED_PALETTE_8));
}

}  // namespace
