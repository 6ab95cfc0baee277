// Editable formats: construction, conversions at every depth, filmstrip cells, copies between
// formats, the resize filter and the memory-use figure.

#include <gtest/gtest.h>

#include "cursor/CursorFixtures.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/CursorObject.h"
#include "cursor/FormatFixtures.h"
#include "image/FixedPalettes.h"

using namespace fmtfix;

namespace {

// Exercises CCursorObject as a store of editable pixels: blank formats, conversion from DIBs to
// each depth, filmstrip cells, copies and the trip through resource form. Most tests fill a format
// from a generated DIB or with Put, then read single pixels back, through Code where the format
// has a mask and through Argb where it has alpha. Edits live in the format's bitmaps, so
// UpdateIconImage has to run before m_iconImage is saved or made into another format. The resize
// filter depends on global settings and a scope flag, which outlive a format and have to be put
// back.
constexpr uint32_t kTransparent = CLRCODE_TRANSPARENT;

// Every pixel of a format, as codes (no alpha) or 0xAARRGGBB (alpha).
std::vector<uint32_t> Pixels(const CCursorObject& f) {
    // Row by row from y = 0, so entry i is pixel (i % width, i / width). Two results can be
    // compared index by index only when both formats have the same size and the same kind of
    // alpha.
    std::vector<uint32_t> out;
    for (int y = 0; y < f.m_nHeight; ++y)
        for (int x = 0; x < f.m_nWidth; ++x) out.push_back(f.m_bAlpha ? Argb(f, x, y) : Code(f, x, y));
    return out;
}

// RGBQUAD and the codes order their bytes differently, so the colour is packed into 0xRRGGBB
// before comparing. The match is exact: a colour one step away from a VGA entry fails.
bool IsVgaColour(uint32_t rgb) {
    for (const RGBQUAD& q : VgaColorTable)
        if (rgb == ((uint32_t{q.rgbRed} << 16) | (uint32_t{q.rgbGreen} << 8) | q.rgbBlue)) return true;
    return false;
}

// Compares red, green and blue only; the flags byte of an entry plays no part.
bool InPalette(const Palette& p, uint32_t rgb) {
    for (const PALETTEENTRY& e : p.entries)
        if (rgb == ((uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue)) return true;
    return false;
}

}  // namespace

TEST(CursorObject, SetFormatGivesCountsNamesAndBlankPairs) {
    struct Case {
        int bits;
        // False in every row, the 32-bit one included, while alpha is still expected there: a
        // depth of 32 gives an alpha format without the flag.
        bool alphaFlag;
        // A depth without a colour table counts 0 colours, not 2^24, so m_nColors also tells
        // whether a format is limited to a table.
        int colors;
        bool alpha;
        const char* name;
        const char* shortName;
    };
    const Case cases[] = {
        {32, false, 0, true, "48x48 - RGB/A", "48x48 - RGB/A"},
        {24, false, 0, false, "48x48 - 16,8M colors", "48x48 - 16,8M"},
        {8, false, 256, false, "48x48 - 256 colors", "48x48 - 256"},
        {4, false, 16, false, "48x48 - 16 colors", "48x48 - 16"},
        {1, false, 2, false, "48x48 - Mono", "48x48 - Mono"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        CCursorObject f(c.bits, 48, 48, 0, c.alphaFlag);
        EXPECT_EQ(f.m_nColors, c.colors);
        EXPECT_EQ(f.m_bAlpha, c.alpha);
        EXPECT_EQ(f.m_b8Bit, c.bits == 8);
        EXPECT_EQ(f.m_strName, c.name);
        EXPECT_EQ(f.m_strShortName, c.shortName);
        EXPECT_EQ(f.GetFormatSize(), (CSize{48, 48}));
        EXPECT_FALSE(f.HasSelection());
        // Without alpha the second bitmap is a 1-bit mask; with alpha it holds the alpha values
        // and is not monochrome. Code and Argb rely on that difference.
        ASSERT_EQ(f.m_bmpMask.IsMonochrome(), !c.alpha);
        // Blank: transparent everywhere (image black and mask white, or image white and alpha 0).
        for (int y : {0, 47})
            for (int x : {0, 23, 47}) {
                if (c.alpha)
                    EXPECT_EQ(Argb(f, x, y), 0x00FFFFFFu);
                else
                    EXPECT_EQ(Code(f, x, y), kTransparent);
            }
    }
    // A new 256-colour format starts with the spectrum palette, so it can take colours before any
    // picture has supplied a palette.
    CCursorObject eight(8, 32, 32, 0, false);
    CPalette spectrum;
    CreateSpectrumPalette(spectrum);
    EXPECT_EQ(eight.m_palette.Get(), spectrum.Get());
}

TEST(CursorObject, ResourceSizeFollowsTheFormat) {
    // 40 bytes of header, 16 x 4 of colour table, 32 rows of 16 bytes for the image and 32 rows of
    // 4 for the mask: 40 + 64 + 512 + 128 = 744.
    EXPECT_EQ(CCursorObject(4, 32, 32, 0, false).GetResourceSize(), 744u);
    // 40 + 32 x 32 x 4 = 4136, so the figure for an alpha format counts no mask.
    EXPECT_EQ(CCursorObject(32, 32, 32, 0, true).GetResourceSize(), 4136u);
    // Mask rows are padded to 4 bytes: 48 pixels need 6 bytes but take 8. That gives 40 + 48 x 144
    // + 48 x 8 = 7336.
    EXPECT_EQ(CCursorObject(24, 48, 48, 0, false).GetResourceSize(), 7336u);
    EXPECT_EQ(CCursorObject(1, 16, 16, 0, false).GetResourceSize(), 40u + 8 + 64 + 64);
}

TEST(CursorObject, ResourceImagesBecomeFormatsOfTheirDepth) {
    for (int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        auto image = cursortest::MakeImage(16, 16, bits, 3, 5, 6, 12);
        CCursorObject f(*image);
        EXPECT_EQ(f.m_nBitCount, bits);
        EXPECT_EQ(f.m_bAlpha, bits == 32);
        EXPECT_EQ(f.m_nWidth, 16);
        EXPECT_EQ(f.m_iconImage.m_wHotSpotX, 5);
        EXPECT_EQ(f.m_iconImage.m_wRate, 12);
        // Back to resource form: the same picture comes out again.
        const std::vector<uint32_t> before = Pixels(f);
        // The second format is built from m_iconImage, so the bitmaps have to be written back
        // there first; otherwise the comparison would not cover the conversion to resource form.
        f.UpdateIconImage();
        CCursorObject again(f.m_iconImage);
        const std::vector<uint32_t> after = Pixels(again);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            // With alpha 0 only the alpha is compared, since the colour under it may change on the
            // way. Formats of other depths have codes without alpha bits and are compared whole.
            if (bits == 32 && (before[i] >> 24) == 0)
                EXPECT_EQ(after[i] >> 24, 0u) << i;  // a transparent pixel keeps no colour
            else
                EXPECT_EQ(before[i], after[i]) << i;
        }
    }
}

TEST(CursorObject, DepthConversionsFollowTheirRules) {
    // Alpha below 128 is transparent in formats without alpha; 128 and up is composited over white.
    CCursorObject f24(24, 2, 1, 0, false);
    // The two pixels share one colour and differ only in alpha, 127 and 128, so they sit on either
    // side of the limit.
    ASSERT_TRUE(f24.SetFromDib(MakeDib(2, 1, [](int x, int) { return x == 0 ? 0x7FC86432u : 0x80C86432u; }), false));
    EXPECT_EQ(Code(f24, 0, 0), kTransparent);
    EXPECT_EQ(Code(f24, 1, 0), 0xE3B198u);  // (c x 128 + 255 x 127) / 255 of 200, 100, 50

    // Monochrome without dithering: white from a mean of 128 up.
    CCursorObject mono(1, 2, 1, 0, false);
    // The channels of the second pixel sum to 383, a mean of 127.67. It must come out black, so
    // the mean may not be rounded up to 128.
    ASSERT_TRUE(mono.SetFromDib(MakeDib(2, 1, [](int x, int) { return x == 0 ? 0xFF808080u : 0xFF7F8080u; }), false));
    EXPECT_EQ(Code(mono, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(Code(mono, 1, 0), 0u);

    // 16 colours: the VGA colours, dithered or not; the palette is not touched.
    CCursorObject f4(4, 8, 8, 0, false);
    const Palette before4 = f4.m_palette.Get();
    for (bool dither : {false, true}) {
        // Red and blue rise in steps of 30 up to 210, so nearly every pixel lies between VGA
        // colours and has to be reduced.
        ASSERT_TRUE(f4.SetFromDib(MakeDib(8, 8, [](int x, int y) { return 0xFF000000u | (x * 30u << 16) | (y * 30u); }),
                                  dither));
        for (uint32_t p : Pixels(f4)) EXPECT_TRUE(IsVgaColour(p)) << std::hex << p;
    }
    EXPECT_EQ(Code(f4, 0, 0), 0u);
    EXPECT_EQ(f4.m_palette.Get(), before4);

    // 256 colours: an optimal palette holding the picture's few colours exactly.
    CCursorObject f8(8, 8, 8, 0, false);
    // Columns cycle through these three, so x = 0, 3 and 6 share the first. Three colours fit
    // easily into 256 entries, which is why equality can be demanded instead of closeness.
    const uint32_t colours[3] = {0x123456, 0xFEDCBA, 0x00FF00};
    ASSERT_TRUE(f8.SetFromDib(MakeDib(8, 8, [&](int x, int) { return 0xFF000000u | colours[x % 3]; }, 24), false));
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(Code(f8, x, 3), colours[x % 3]);
        EXPECT_TRUE(InPalette(f8.m_palette.Get(), colours[x % 3]));
    }

    // 32 bits: straight alpha kept.
    CCursorObject f32(32, 4, 4, 0, true);
    // Alpha is x * 60 + y, different for each pixel: at (3, 2) it is 182, or 0xB6. The colour
    // stays 0x102030 under partial alpha, so it was not multiplied by it.
    ASSERT_TRUE(f32.SetFromDib(MakeDib(4, 4, [](int x, int y) { return (uint32_t(x * 60 + y) << 24) | 0x102030u; }), false));
    EXPECT_EQ(Argb(f32, 3, 2), 0xB6102030u);
}

TEST(CursorObject, RefusedSourcesLeaveTheFormat) {
    CCursorObject f(32, 8, 8, 0, true);
    // A known picture goes in first, because a blank format could not show whether a refused
    // source had cleared it.
    ASSERT_TRUE(f.SetFromDib(Solid(8, 8, 0xFF112233u), false));
    const std::vector<uint32_t> before = Pixels(f);
    EXPECT_FALSE(f.SetFromDib(Solid(8, 8, 0xFFFFFFFFu, 16), false));  // 16 bits: refused
    EXPECT_FALSE(f.SetFromDib(PackedDib(), false));
    PackedDib truncated = Solid(8, 8, 0xFF00FF00u);
    // 60 bytes leave 20 after the 40-byte header, while 8 x 8 pixels of 32 bits need 256. The size
    // has to be checked before pixels are read or the format is changed.
    truncated.Resize(60);
    EXPECT_FALSE(f.SetFromDib(truncated, false));
    EXPECT_EQ(Pixels(f), before);
}

TEST(CursorObject, KeyColourAndSmallerSourcesWithoutFit) {
    CCursorObject f(32, 8, 8, 0, true);
    DeviceBitmap image, alpha;
    // Columns 0 and 1 are magenta, the key colour, and columns 2 and 3 grey. A 24-bit source has
    // no alpha of its own, so the transparency checked below comes from the key or from the
    // uncovered area.
    const PackedDib src = MakeDib(4, 2, [](int x, int) { return x < 2 ? 0xFFFF00FFu : 0xFF808080u; }, 24);
    // The result goes into the caller's two bitmaps, which is why the checks read image and alpha
    // and not the format.
    ASSERT_TRUE(f.ConvertDibToBitmaps(src, image, alpha, 8, 8, false, CONVERT_PALETTE_GIVEN, true, 1,
                                      orv::MakeColorRef(255, 0, 255), nullptr, false));
    ASSERT_EQ(image.Width(), 8);
    EXPECT_EQ(Argb(image, alpha, 0, 0) >> 24, 0u);            // the key colour loses its alpha
    EXPECT_EQ(Argb(image, alpha, 3, 1), 0xFF808080u);  // greys keep theirs
    EXPECT_EQ(Argb(image, alpha, 5, 5) >> 24, 0u);            // beyond the source: transparent
    // Column 3 is inside the source but row 2 is just below its two rows, so this checks the lower
    // edge on its own.
    EXPECT_EQ(Argb(image, alpha, 3, 2) >> 24, 0u);

    // The same source with a 1-bit mask: key pixels and the uncovered area become the transparent
    // code instead of alpha 0.
    CCursorObject f24(24, 8, 8, 0, false);
    DeviceBitmap i24, m24;
    ASSERT_TRUE(f24.ConvertDibToBitmaps(src, i24, m24, 8, 8, false, CONVERT_PALETTE_GIVEN, true, 1,
                                        orv::MakeColorRef(255, 0, 255), nullptr, false));
    EXPECT_EQ(Code(i24, m24, 1, 0), kTransparent);
    EXPECT_EQ(Code(i24, m24, 2, 0), 0x808080u);
    EXPECT_EQ(Code(i24, m24, 7, 7), kTransparent);
}

TEST(CursorObject, ResizeFilterStrengthsAndConditions) {
    // The sides differ by factors of 8, 4 and 2 in these three lines, and the strength falls from
    // 100 to 75 to 50.
    EXPECT_EQ(ResizeFilterStrength(32, 32, 256, 256), 100);
    EXPECT_EQ(ResizeFilterStrength(32, 32, 128, 128), 75);
    EXPECT_EQ(ResizeFilterStrength(32, 32, 64, 64), 50);
    // Only the heights differ, 200 / 32 = 6.25, yet the strength is full: an equal width does not
    // hold it down.
    EXPECT_EQ(ResizeFilterStrength(32, 32, 32, 200), 100);

    const PackedDib big = MakeDib(64, 64, [](int x, int y) { return ((x / 4 + y / 4) % 2) ? 0xFFFFFFFFu : 0xFF000000u; });
    const PackedDib same = MakeDib(32, 32, [](int x, int y) { return ((x / 2 + y / 2) % 2) ? 0xFFFFFFFFu : 0xFF000000u; });
    // Renders one picture under given settings. Two calls that differ only in active differ only
    // by the filter, so comparing their pixels shows whether it ran.
    auto render = [](int bits, const PackedDib& src, bool active, int level) {
        CursorModelSettings().ApplyFilterToCreateCursorFromImage = 1;
        CursorModelSettings().ApplyFilterToCreateCursorFromImageValue = level;
        CCursorObject f(bits, 32, 32, 0, bits == 32);
        if (active) {
            // The filter counts as active only while this object lives, so the conversion has to
            // happen inside the same block.
            CResizeFilterScope scope;
            f.SetFromDib(src, false);
        } else {
            f.SetFromDib(src, false);
        }
        // The settings are global. Resetting them after each rendering keeps one call's level out
        // of the next call and out of later tests.
        CursorModelSettings() = CCursorModelSettings();
        return Pixels(f);
    };
    EXPECT_NE(render(32, big, true, 0), render(32, big, false, 0));   // filtered while creating
    EXPECT_EQ(render(32, big, true, 10), render(32, big, false, 10)); // level 10: no filter
    EXPECT_EQ(render(24, big, true, 0), render(24, big, false, 0));   // fewer than 32 bits
    EXPECT_EQ(render(32, same, true, 0), render(32, same, false, 0)); // the format's own size
    // All scopes have ended by now, so the flag must be down again; left up, it would filter later
    // conversions too.
    EXPECT_FALSE(ResizeFilterActive);
}

TEST(CursorObject, FilmstripCells) {
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    const PackedDib strip = MakeDib(128, 32, [&](int x, int) { return colours[x / 32]; });
    for (int cell = 0; cell < 4; ++cell) {
        CCursorObject f(32, 32, 32, 0, true);
        ASSERT_TRUE(f.SetFromFilmstripCell(strip, 4, 1, cell, false));
        // Opposite corners are read, since a cell cut one pixel too far left or right would show a
        // neighbour's colour at one of them. Cell 2 covers x from 64 to 95.
        EXPECT_EQ(Argb(f, 0, 0), colours[cell]);
        EXPECT_EQ(Argb(f, 31, 31), colours[cell]);
    }
    // Smaller cells land at the top-left corner unscaled; the rest stays transparent.
    const PackedDib small = MakeDib(96, 16, [&](int x, int y) { return colours[x / 24] ^ uint32_t(y); }, 24);
    CCursorObject f(32, 32, 32, 0, true);
    ASSERT_TRUE(f.SetFromFilmstripCell(small, 4, 1, 1, false));
    EXPECT_EQ(Argb(f, 0, 0), colours[1]);
    // Cells are 96 / 4 = 24 wide, so this is strip pixel (47, 15). The row number mixed into the
    // blue channel would give away a picture turned upside down.
    EXPECT_EQ(Argb(f, 23, 15), colours[1] ^ 15u);
    EXPECT_EQ(Argb(f, 24, 0) >> 24, 0u);
    EXPECT_EQ(Argb(f, 0, 16) >> 24, 0u);
    // A 4 x 1 strip has cells 0 to 3, so 4 is the first index out of range.
    EXPECT_FALSE(f.SetFromFilmstripCell(small, 4, 1, 4, false));  // no such cell
    // With 0 columns no cell width can be worked out, so the call has to fail before dividing.
    EXPECT_FALSE(f.SetFromFilmstripCell(small, 0, 1, 0, false));
}

TEST(CursorObject, CopyFromFormatScalesTheHotSpot) {
    CCursorObject big(32, 32, 32, 0, true);
    ASSERT_TRUE(big.SetFromDib(Solid(32, 32, 0xFF336699u), false));
    // The last pixel is the critical hot spot: 31 x 16 / 32 = 15.5 has to go down to 15, as 16
    // would lie outside the smaller format.
    big.m_iconImage.m_wHotSpotX = 31;
    big.m_iconImage.m_wHotSpotY = 31;
    CCursorObject small(8, 16, 16, 0, false);
    ASSERT_TRUE(small.CopyFromFormat(big, false));
    EXPECT_EQ(small.m_iconImage.m_wHotSpotX, 15);
    EXPECT_EQ(small.m_iconImage.m_wHotSpotY, 15);
    EXPECT_NE(Code(small, 7, 7), uint32_t(CLRCODE_TRANSPARENT));
    EXPECT_FALSE(small.HasSelection());
}

TEST(CursorObject, PaletteFormatsKeepTransparentAndInversePixelsThroughAFile) {
    // Palettes without pure black or white: all entries dark red to light red, or those with a
    // black first entry; and the VGA colours of a 4-bit format.
    auto reds = [](bool withBlack) {
        // Red runs from 0 to 255 with green and blue fixed at 40, so the darkest entry is (0, 40,
        // 40) and none is black or white.
        Palette p;
        for (int i = 0; i < 256; ++i) p.entries.push_back({uint8_t(i), 40, 40, 0});
        if (withBlack) p.entries[0] = {0, 0, 0, 0};
        return p;
    };
    struct Case {
        const char* label;
        int bits;
        Palette palette;
    };
    const std::vector<Case> cases = {
        {"8 bits, neither black nor white", 8, reds(false)},
        {"8 bits, black but no white", 8, reds(true)},
        {"4 bits", 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CCursorObject f(c.bits, 32, 32, 0, false);
        // The 4-bit case carries an empty palette and keeps the format's own; its test colours
        // come from the VGA table instead.
        if (!c.palette.IsNull()) f.m_palette.Attach(c.palette);
        const Palette colours = c.palette.IsNull() ? MakePaletteFromRgbQuads(VgaColorTable, 16) : c.palette;
        // Row 0 transparent, row 1 inverse, the rest every palette colour in turn, so that even
        // a full palette must give up entries to black and white.
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                // Rows 2 to 31 cover indices 64 to 1023. With 256 entries, entries 0 to 63 appear
                // three times and the others four times; with 16 entries, each appears 60 times.
                const PALETTEENTRY& e = colours.entries[size_t(y * 32 + x) % colours.entries.size()];
                Put(f, x, y, y == 0 ? kTransparent : y == 1 ? CLRCODE_INVERSE : (uint32_t{e.peRed} << 16) | (uint32_t{e.peGreen} << 8) | e.peBlue);
            }
        const std::vector<uint32_t> before = Pixels(f);
        // The writer takes m_iconImage, so the pixels set with Put have to be moved there before
        // saving.
        ASSERT_TRUE(f.UpdateIconImage());
        std::vector<uint8_t> file;
        const CIconImage* image = &f.m_iconImage;
        ASSERT_TRUE(WriteCurToMemory(file, std::span(&image, 1)));

        IconImageList back;
        ASSERT_TRUE(ReadCurIcoFromMemory(file.data(), file.size(), back));
        ASSERT_EQ(back.size(), 1u);
        const Palette saved = back[0]->CreatePalette();
        // A transparent pixel is stored as black under a set mask bit and an inverse one as white,
        // since the image is XORed with the screen there. With (0, 40, 40) in place of black,
        // transparent areas would tint the screen.
        EXPECT_TRUE(InPalette(saved, 0x000000));
        EXPECT_TRUE(InPalette(saved, 0xFFFFFF));

        // Every pixel keeps its kind; colours move only off the entries given up.
        const std::vector<uint32_t> after = Pixels(CCursorObject(*back[0]));
        int moved = 0;
        for (size_t i = 0; i < before.size(); ++i) {
            if (ClassifyPseudoColor(before[i]) != 0) {
                EXPECT_EQ(after[i], before[i]) << i;
            } else {
                // An ordinary pixel may take a nearby colour but must not turn transparent or
                // inverse.
                EXPECT_EQ(ClassifyPseudoColor(after[i]), 0) << i;
                moved += after[i] != before[i];
            }
        }
        // At most two entries make room, one for black and one for white. In the 4-bit case a
        // single moved entry would already mean 60 pixels, so there the limit rules out losing any
        // entry.
        EXPECT_LE(moved, 2 * 4);  // two entries of four pixels each at the most
    }
}
