#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "image/ColorBrush.h"
#include "image/FixedPalettes.h"

namespace {

// Restores the process-wide switches a test changes.
struct BrushGlobals {
    bool showsAlpha = g_bBrushShowsAlpha;
    int displayBits = GetDisplayColorBits();
    DeviceBitmap transparent = g_bmpTransparentPattern;
    DeviceBitmap inverse = g_bmpInversePattern;
    ~BrushGlobals()
    {
        g_bBrushShowsAlpha = showsAlpha;
        SetDisplayColorBits(displayBits);
        g_bmpTransparentPattern = transparent;
        g_bmpInversePattern = inverse;
    }
};

// The 8 x 8 tile a brush paints from the device origin.
std::vector<COLORREF> Tile(const CBrush& b)
{
    std::vector<COLORREF> t;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            t.push_back(b.ColorAt(x, y));
    return t;
}

TEST(DitherPattern, WeightsOfKnownColours)
{
    struct Case {
        COLORREF color;
        std::vector<VgaDitherWeight> weights;
    };
    const Case cases[] = {
        {0x0000FF, {{64, 9}}},             // red: F = 64, third case
        {0x808080, {{64, 7}}},             // mid grey: 2N = 64 of V[7]
        {0xFF0000, {{64, 12}}},            // blue: order 4, vertex row 4
        {0x00FFFF, {{64, 11}}},            // yellow: second case
        {0x0080FF, {{32, 9}, {32, 11}}},   // orange: half red, half yellow
        {0xFFFFFF, {{64, 15}}},            // white: first case, F + N - 64
        {0x000000, {{64, 0}}},             // black: fourth case
        {0x404040, {{32, 0}, {32, 7}}},    // dark grey: 64 - 2F and 2N
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        VgaDitherWeight w[4];
        const int n = ComputeVgaDitherWeights(c.color, w);
        ASSERT_EQ(n, int(c.weights.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(w[i].weight, c.weights[size_t(i)].weight);
            EXPECT_EQ(w[i].color, c.weights[size_t(i)].color);
        }
    }
}

TEST(DitherPattern, PatternsFillInOrderAndPack)
{
    uint8_t p[8][4];
    MakeDitherPattern(0x0000FF, p);
    for (auto& row : p)
        for (uint8_t b : row)
            ASSERT_EQ(b, 0x99);
    MakeDitherPattern(0x808080, p);
    for (auto& row : p)
        for (uint8_t b : row)
            ASSERT_EQ(b, 0x77);

    // Orange: cells VgaDitherOrder[0..31] red (9), the others yellow (11). Cell 8i + j is pixel
    // 2j of row i for j < 4 and pixel 2(j - 4) + 1 for j >= 4.
    MakeDitherPattern(0x0080FF, p);
    uint8_t cellColor[64];
    for (int s = 0; s < 64; ++s)
        cellColor[VgaDitherOrder[s]] = s < 32 ? 9 : 11;
    for (int i = 0; i < 8; ++i)
        for (int x = 0; x < 8; ++x) {
            const int cell = 8 * i + (x % 2 == 0 ? x / 2 : 4 + x / 2);
            const int got = (x % 2 == 0) ? p[i][x / 2] >> 4 : p[i][x / 2] & 0x0F;
            EXPECT_EQ(got, cellColor[cell]) << i << "," << x;
        }

    // Any colour: weights add up to 64 and every index is a colour of the table.
    std::mt19937 rng(3);
    std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
    for (int n = 0; n < 2000; ++n) {
        const COLORREF c = any(rng);
        VgaDitherWeight w[4];
        const int count = ComputeVgaDitherWeights(c, w);
        int sum = 0;
        for (int i = 0; i < count; ++i) {
            ASSERT_GT(w[i].weight, 0) << c;
            ASSERT_LT(w[i].color, 16);
            sum += w[i].weight;
        }
        ASSERT_EQ(sum, 64) << c;
    }
}

TEST(DitherBrush, DisplayDepths)
{
    BrushGlobals keep;
    g_bBrushShowsAlpha = false;
    CBrush b;
    struct SolidCase {
        COLORREF color;
        int bits;
        COLORREF painted;
    };
    const SolidCase solids[] = {
        {0xC0C0C0, 4, 0xC0C0C0}, {0xC0C0C0, 8, 0xC0C0C0}, {0x808080, 8, 0x808080},
        {0x640DFF, 16, 0x6008FF}, {0x640DFF, 15, 0x6008FF}, {0x640DFF, 24, 0x640DFF}, {0x640DFF, 32, 0x640DFF},
    };
    for (const SolidCase& c : solids) {
        SCOPED_TRACE(c.bits);
        MakeDitherBrush(b, c.color, c.bits, 255);
        ASSERT_EQ(b.GetKind(), CBrush::Kind::Solid);
        EXPECT_EQ(b.ColorAt(5, 9), c.painted);
    }

    // 4 bits: grey 0x808080 is a pattern of the 16-colour dark grey (128, 128, 128).
    MakeDitherBrush(b, 0x808080, 4, 255);
    ASSERT_EQ(b.GetKind(), CBrush::Kind::Pattern);
    for (COLORREF c : Tile(b))
        ASSERT_EQ(c, 0x808080u);

    // 8 bits: an exact cube colour shows itself in every pixel, through the standard palette's
    // entry of the colour with red and blue exchanged.
    MakeDitherBrush(b, 0x996633, 8, 255);
    ASSERT_EQ(b.GetKind(), CBrush::Kind::Pattern);
    for (COLORREF c : Tile(b))
        ASSERT_EQ(c, 0x996633u);
    MakeDitherBrush(b, 0x0000FF, 8, 255);
    for (COLORREF c : Tile(b))
        ASSERT_EQ(c, 0x0000FFu);

    // 1 bit: grey 1 lights only the cell of threshold 0, stored row 0 (the bottom), column 0.
    MakeDitherBrush(b, 0x010101, 1, 255);
    ASSERT_EQ(b.GetKind(), CBrush::Kind::Pattern);
    std::vector<COLORREF> t = Tile(b);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(t[size_t(i)], i == 7 * 8 ? 0xFFFFFFu : 0u) << i;
    // Grey 128 lights the 32 cells whose threshold is below it.
    MakeDitherBrush(b, 0x808080, 1, 255);
    int white = 0;
    for (COLORREF c : Tile(b))
        white += c == 0xFFFFFF;
    EXPECT_EQ(white, 32);
}

TEST(DitherBrush, AlphaCheckerboard)
{
    BrushGlobals keep;
    g_clrTransparentColor1 = 0xEBEBEB;
    g_clrTransparentColor2 = 0xFFFFFF;
    g_bBrushShowsAlpha = true;
    CBrush b;
    MakeDitherBrush(b, 0x0000FF, 32, 128);
    ASSERT_EQ(b.GetKind(), CBrush::Kind::Pattern);
    // c1 = (235 * 127 + 255 * 128) >> 8 = 244 red, (235 * 127) >> 8 = 116 green and blue;
    // c2 the same over white: 254 and 126.
    const COLORREF c1 = 0x7474F4, c2 = 0x7E7EFE;
    EXPECT_EQ(b.ColorAt(0, 0), c1);
    EXPECT_EQ(b.ColorAt(3, 3), c1);
    EXPECT_EQ(b.ColorAt(4, 0), c2);
    EXPECT_EQ(b.ColorAt(0, 4), c2);
    EXPECT_EQ(b.ColorAt(7, 7), c1);
    EXPECT_EQ(b.ColorAt(8, 4), c2);  // the tile repeats
    // Opaque, or on a 24-bit display, or with the switch off: solid.
    MakeDitherBrush(b, 0x0000FF, 32, 255);
    EXPECT_EQ(b.GetKind(), CBrush::Kind::Solid);
    MakeDitherBrush(b, 0x0000FF, 24, 128);
    EXPECT_EQ(b.GetKind(), CBrush::Kind::Solid);
    g_bBrushShowsAlpha = false;
    MakeDitherBrush(b, 0x0000FF, 32, 128);
    EXPECT_EQ(b.GetKind(), CBrush::Kind::Solid);
}

TEST(ColorBrush, BrushesOfCodes)
{
    BrushGlobals keep;
    g_bmpTransparentPattern = DeviceBitmap::Create(8, 8, 32);
    g_bmpTransparentPattern.SetPixel(1, 2, 0x123456);
    g_bmpInversePattern = DeviceBitmap::Create(8, 8, 32);
    g_bmpInversePattern.SetPixel(1, 2, 0x654321);
    CBrush b;
    MakeColorBrush(b, 0xF1FFFFFF, 32, 255);
    EXPECT_EQ(b.ColorAt(9, 10), 0x123456u);
    MakeColorBrush(b, 0xF5000000, 32, 255);
    EXPECT_EQ(b.ColorAt(9, 10), 0x654321u);
    MakeColorBrush(b, 0x02102030, 32, 255);
    EXPECT_EQ(b.GetKind(), CBrush::Kind::Solid);
    EXPECT_EQ(b.GetSolidCode(), 0x02102030u);
    EXPECT_EQ(b.ColorAt(0, 0), 0x102030u);
    MakeColorBrush(b, 0x00102030, 32, 255);
    EXPECT_EQ(b.ColorAt(0, 0), 0x102030u);
    g_bmpTransparentPattern = DeviceBitmap();
    MakeColorBrush(b, CLRCODE_TRANSPARENT, 32, 255);
    EXPECT_FALSE(b.HasObject());
}

TEST(ColorBrush, BrushPairs)
{
    BrushGlobals keep;
    SetDisplayColorBits(32);
    const Palette palette = [] {
        Palette p;
        p.entries.resize(4);
        p.entries[3] = PALETTEENTRY{0x65, 0xFF, 0x0C, 0};
        return p;
    }();
    struct Case {
        const char* name;
        ColorCode code;
        int displayBits;  // of the screen
        bool alphaMode;
        int alpha;
        COLORREF mask, image;
    };
    const Case cases[] = {
        {"alpha mode", 0x00102030, 32, true, 0x40, 0x404040, 0x102030},
        {"transparent", CLRCODE_TRANSPARENT, 32, false, 255, 0xFFFFFF, 0x000000},
        {"inverse", CLRCODE_INVERSE, 32, false, 255, 0xFFFFFF, 0xFFFFFF},
        {"plain", 0x00102030, 32, false, 255, 0x000000, 0x102030},
        {"plain on 16 bits", 0x00102035, 16, false, 255, 0x000000, 0x102030},
        {"palette index", 0x01000003, 32, false, 255, 0x000000, 0x000000},  // stock palette entry 3
        {"palette index on 16 bits", 0x01000003, 16, false, 255, 0x000000, 0x08FF60},
        {"palette-relative on 16 bits", 0x02FF0D64, 16, false, 255, 0x000000, 0xFF0860},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDisplayColorBits(c.displayBits);
        CBrush mask, image;
        MakeColorBrushPair(c.code, mask, image, c.displayBits, &palette, c.alphaMode, c.alpha);
        EXPECT_EQ(mask.ColorAt(3, 3), c.mask);
        if (std::string(c.name) == "palette index") {
            const PALETTEENTRY& e = StockDefaultPalette().entries[3];
            EXPECT_EQ(image.ColorAt(3, 3), orv::MakeColorRef(e.peRed, e.peGreen, e.peBlue));
        } else {
            EXPECT_EQ(image.ColorAt(3, 3), c.image);
        }
    }
}

// Painting a pair with brush pairs and reading it back pixel by pixel gives the codes.
TEST(ColorBrush, PaintedPairsReadBackAsCodes)
{
    DeviceBitmap image = DeviceBitmap::Create(12, 6, 32);
    DeviceBitmap mask = DeviceBitmap::Create(12, 6, 1);
    const ColorCode codes[] = {0x00336699, CLRCODE_TRANSPARENT, CLRCODE_INVERSE};
    for (int i = 0; i < 3; ++i) {
        CBrush maskBrush, imageBrush;
        MakeColorBrushPair(codes[i], maskBrush, imageBrush, 32, nullptr, false, 255);
        const Rect r(4 * i, 0, 4 * i + 4, 6);
        FillRectWithBrush(mask, r, maskBrush);
        FillRectWithBrush(image, r, imageBrush);
    }
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(GetPixelPair(image, mask, x, y), codes[x / 4]) << x << "," << y;
    EXPECT_EQ(image.GetRaw(0, 0), 0x00996633u);  // the fourth byte is cleared
}

TEST(ColorBrush, FillClipsAndAlignsPatternsToTheOrigin)
{
    DeviceBitmap pattern = DeviceBitmap::Create(8, 8, 32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.SetPixel(x, y, orv::MakeColorRef(x, y, 7));
    CBrush b;
    ASSERT_TRUE(b.CreatePatternBrush(pattern));
    DeviceBitmap target = DeviceBitmap::Create(20, 20, 32);
    target.FillRaw(target.Bounds(), 0xFFABCDEF);
    FillRectWithBrush(target, Rect(13, 11, 40, 40), b);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            if (x >= 13 && y >= 11)
                ASSERT_EQ(target.GetPixel(x, y), orv::MakeColorRef(x % 8, y % 8, 7)) << x << "," << y;
            else
                ASSERT_EQ(target.GetRaw(x, y), 0xFFABCDEFu);
        }
    CBrush none;
    FillRectWithBrush(target, target.Bounds(), none);
    EXPECT_EQ(target.GetRaw(0, 0), 0xFFABCDEFu);
    EXPECT_FALSE(b.CreatePatternBrush(DeviceBitmap()));
    EXPECT_FALSE(b.HasObject());
}

}  // namespace
