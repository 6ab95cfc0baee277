/*
 * Pins down the colour code helpers with tables of expected values: how codes are classified, how
 * they are stored in an image and mask pair, how colours are stepped, and what the fixed palettes
 * hold. Two byte orders meet here. Codes and COLORREF values keep red in the lowest byte, while
 * raw pixels and the local Rgb helper keep it in bits 16 to 23, so code 0x00336699 is raw
 * 0x00996633.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"

namespace {

TEST(ColorCodes, ClassifyPseudoColor)
{
    // Only the top byte decides: up to 0xF0 the kind is 0 for a colour, 0xF1 is 1 for transparent,
    // and from 0xF2 on it is 2 for inverse. The low 24 bits are varied to show that they do not
    // count.
    const std::pair<ColorCode, int> cases[] = {
        {0x00000000, 0}, {0x00FFFFFF, 0}, {0x01000005, 0}, {0x02123456, 0}, {0xF0FFFFFF, 0},
        {0xF1000000, 1}, {0xF1ABCDEF, 1}, {0xF2000000, 2}, {0xF2FFFFFF, 2}, {0xFF000000, 2},
    };
    for (auto [code, kind] : cases)
        EXPECT_EQ(ClassifyPseudoColor(code), kind) << std::hex << code;
}

// Every code written into an image and mask pair reads back as the code it stands for, with the
// pixels of the pair's table.
TEST(ColorCodes, PixelPairsWriteAndReadBack)
{
    // Red is the lowest byte of a code, so this value serves unshifted as the code read back and
    // shifted by 16 as the raw pixel. The row using it also requires green and blue of entry 1 to
    // be 0.
    const uint32_t red = StockDefaultPalette().entries[1].peRed;
    struct Case {
        ColorCode code;
        uint32_t imageRaw;  // 0xAARRGGBB of the 32-bit image pixel
        int maskWhite;
        ColorCode readBack;
    };
    // A black mask means the image holds a colour. Under a white mask a black image means
    // transparent and a white one inverse, so the low bits of a code such as 0xF1123456 are lost
    // and the plain constant comes back.
    const Case cases[] = {
        {0x00336699, 0x00996633, 0, 0x00336699},
        {0x00FFFFFF, 0x00FFFFFF, 0, 0x00FFFFFF},  // white with a black mask stays a colour
        {0x02010203, 0x00030201, 0, 0x00010203},  // palette-relative: its colour
        {0x01000001, red << 16, 0, red},          // palette index: the stock palette's entry
        {CLRCODE_TRANSPARENT, 0x00000000, 1, CLRCODE_TRANSPARENT},
        {0xF1123456, 0x00000000, 1, CLRCODE_TRANSPARENT},
        {CLRCODE_INVERSE, 0x00FFFFFF, 1, CLRCODE_INVERSE},
        {0xFE000000, 0x00FFFFFF, 1, CLRCODE_INVERSE},
    };
    for (int maskBits : {1, 32}) {
        SCOPED_TRACE(maskBits);
        DeviceBitmap image = DeviceBitmap::Create(4, 3, 32);
        DeviceBitmap mask = DeviceBitmap::Create(4, 3, maskBits);
        image.FillRaw(image.Bounds(), 0xFF808080);  // the fourth byte is overwritten
        for (const Case& c : cases) {
            SCOPED_TRACE(c.code);
            SetPixelPair(image, mask, c.code, 2, 1);
            EXPECT_EQ(image.GetRaw(2, 1), c.imageRaw);
            EXPECT_EQ(mask.GetPixel(2, 1), c.maskWhite ? 0xFFFFFFu : 0u);
            EXPECT_EQ(GetPixelPair(image, mask, 2, 1), c.readBack);
        }
        EXPECT_EQ(image.GetRaw(1, 1), 0xFF808080u);  // neighbours untouched
    }
}

TEST(ColorCodes, WhiteMaskOverAnyColourIsTransparent)
{
    DeviceBitmap image = DeviceBitmap::Create(1, 1, 32);
    // The mask needs 32 bits here, since a 1-bit mask could not hold the nearly white value tested
    // below.
    DeviceBitmap mask = DeviceBitmap::Create(1, 1, 32);
    image.SetPixel(0, 0, 0x0A0A0A);
    mask.SetPixel(0, 0, 0xFFFFFF);
    EXPECT_EQ(GetPixelPair(image, mask, 0, 0), CLRCODE_TRANSPARENT);
    mask.SetPixel(0, 0, 0xFEFFFF);  // not quite white: the image colour shows
    EXPECT_EQ(GetPixelPair(image, mask, 0, 0), 0x0A0A0Au);
}

TEST(ColorCodes, ColourSteps)
{
    struct Case {
        COLORREF got, want;
    };
    // A blend moves each channel by step / (n - 1) of the difference: step 5 of 11 gives 255 * 5 /
    // 10, cut to 127 or 0x7F. With n at 1 or 0 that divisor would be no use, so the first colour
    // is returned.
    const Case cases[] = {
        {BlendColorStep(5, 0x000000, 0xFFFFFF, 11), 0x7F7F7F},
        {BlendColorStep(0, 0x102030, 0xFFFFFF, 11), 0x102030},
        {BlendColorStep(10, 0x102030, 0xFFFFFF, 11), 0xFFFFFF},
        {BlendColorStep(3, 0xAB102030, 0xFFFFFF, 1), 0x102030},  // n = 1: c1 without its top byte
        {BlendColorStep(3, 0x102030, 0xFFFFFF, 0), 0x102030},
        {BlendColorStep(1, 0x0000FF, 0xFF0000, 3), 0x7F007F},
        {BlendColorStep(20, 0x000000, 0xFFFFFF, 11), 0xFFFFFF},  // past the end: kept in range
        {DarkenColor(0x80FF40, 9), 0x000000},
        {DarkenColor(0x80FF40, 0), 0x80FF40},
        {DarkenColor(0x80FF40, 3), 0x55AA2A},  // (c * 6) / 9 per channel
        {LightenColor(0x80FF40, 9), 0xFFFFFF},
        {LightenColor(0x000000, 3), 0x555555},
        {InvertColor(0x00102030), 0xEFDFCF},
        {InvertColor(0xF1000000), 0xFFFFFF},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

// Drops rgbReserved, which is why one entry below has that byte checked separately.
uint32_t Rgb(const RGBQUAD& q)
{
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

TEST(ColorCodes, FixedGifPalettes)
{
    const std::vector<RGBQUAD> win = MakeWindowsPaletteTable(false);
    ASSERT_EQ(win.size(), 256u);
    EXPECT_EQ(Rgb(win[0]), 0u);
    EXPECT_EQ(Rgb(win[7]), 0x808080u);
    EXPECT_EQ(Rgb(win[9]), 0xA6CAF0u);
    EXPECT_EQ(Rgb(win[180]), 0xFF0055u);
    EXPECT_EQ(Rgb(win[246]), 0xFFFBF0u);
    EXPECT_EQ(Rgb(win[255]), 0xFFFFFFu);
    // With true, entry 255 is given up to pure blue. White, which was there, moves to 246 and
    // replaces 0xFFFBF0.
    const std::vector<RGBQUAD> winSlot = MakeWindowsPaletteTable(true);
    EXPECT_EQ(Rgb(winSlot[246]), 0xFFFFFFu);
    EXPECT_EQ(Rgb(winSlot[255]), 0x0000FFu);
    EXPECT_EQ(winSlot[255].rgbReserved, 0);

    // The colour cube runs down from white and ends at 214 without black, which sits at 255. Ramps
    // of ten follow: red from 215, green from 225, blue up to 244, then greys from 245.
    const std::vector<RGBQUAD> mac = MakeMacPaletteTable(false);
    EXPECT_EQ(Rgb(mac[0]), 0xFFFFFFu);
    EXPECT_EQ(Rgb(mac[1]), 0xFFFFCCu);
    EXPECT_EQ(Rgb(mac[214]), 0x000033u);
    EXPECT_EQ(Rgb(mac[215]), 0xEE0000u);
    EXPECT_EQ(Rgb(mac[225]), 0x00EE00u);
    EXPECT_EQ(Rgb(mac[244]), 0x000011u);
    EXPECT_EQ(Rgb(mac[245]), 0xEEEEEEu);
    EXPECT_EQ(Rgb(mac[255]), 0u);
    const std::vector<RGBQUAD> macSlot = MakeMacPaletteTable(true);
    EXPECT_EQ(Rgb(macSlot[0]), 0xFFFFFFu);
    EXPECT_EQ(Rgb(macSlot[254]), 0xFFFFFFu);
    EXPECT_EQ(Rgb(macSlot[255]), 0x0000FFu);
    for (const RGBQUAD& q : macSlot)
        EXPECT_NE(Rgb(q), 0u);

    const std::vector<RGBQUAD> web = MakeWebPaletteTable(false);
    EXPECT_EQ(Rgb(web[1]), 0xFFFFCCu);
    EXPECT_EQ(Rgb(web[215]), 0u);
    EXPECT_EQ(Rgb(web[238]), 0x000002u);
    EXPECT_EQ(Rgb(web[239]), 0x000001u);
    EXPECT_EQ(Rgb(web[255]), 0u);
    // The cube holds 216 different colours.
    std::set<uint32_t> cube;
    // The set drops duplicates, so it reaches 6 * 6 * 6 = 216 only if no two entries are equal.
    for (int i = 0; i < 216; ++i)
        cube.insert(Rgb(web[i]));
    EXPECT_EQ(cube.size(), 216u);
    const std::vector<RGBQUAD> webSlot = MakeWebPaletteTable(true);
    EXPECT_EQ(Rgb(webSlot[255]), 0x0000FFu);
    EXPECT_EQ(Rgb(webSlot[254]), 0u);
}

}  // namespace
