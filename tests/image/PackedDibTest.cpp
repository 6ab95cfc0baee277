/*
 * Pins down the packed bitmap block: a header, an optional colour table and rows padded to four
 * bytes, one after the other in a single allocation. The tests create such blocks or patch raw
 * little-endian bytes at header offsets, then compare what the measuring, validating, copying and
 * palette functions report. In a 40-byte header the depth lies at offset 14 and the number of used
 * colours at 32. Table entries are stored blue first, palette entries red first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/PackedDib.h"

namespace {

BITMAPINFOHEADER HeaderOf(const PackedDib& dib) { return ReadDibInfoHeader(dib.Data()); }

TEST(PackedDib, CreateDibRoundsDepthAndSizesBlock) {
    struct Case {
        uint16_t asked;
        uint16_t bits;
        uint32_t colors;
    };
    // A depth is rounded up to the next supported one and 0 becomes 1, but 33 and 200, above the
    // largest, fall to 4.
    const Case cases[] = {{0, 1, 2},   {1, 1, 2},   {2, 4, 16},   {4, 4, 16},  {5, 8, 256},  {8, 8, 256},
                          {9, 16, 0},  {12, 16, 0}, {17, 24, 0},  {24, 24, 0}, {25, 32, 0},  {32, 32, 0},
                          {33, 4, 16}, {200, 4, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        PackedDib dib = CreateDib(10, 3, c.asked);
        ASSERT_TRUE(dib);
        BITMAPINFOHEADER h = HeaderOf(dib);
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, 10);
        EXPECT_EQ(h.biHeight, 3);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biCompression, BI_RGB);
        EXPECT_EQ(h.biSizeImage, 0u);
        EXPECT_EQ(h.biClrUsed, c.colors);
        EXPECT_EQ(h.biClrImportant, c.colors);
        // For 4 bits this is 40 + 4 * 16 + 3 rows of 8 bytes (5 used) = 128.
        EXPECT_EQ(dib.Size(), 40 + 4 * c.colors + DibRowBytes(10, c.bits) * 3);
        EXPECT_EQ(GetDibBits(dib.Data()), dib.Data() + 40 + 4 * c.colors);
        const uint8_t* bits = GetDibBits(dib.Data());
        for (size_t i = 0; i < DibRowBytes(10, c.bits) * 3; ++i) ASSERT_EQ(bits[i], 0);
    }
}

TEST(PackedDib, CreateDibColourTables) {
    PackedDib eight = CreateDib(1, 1, 8);
    const uint8_t* table = eight.Data() + 40;
    // The 16 VGA colours repeat 16 times to fill the 256 entries.
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(0, std::memcmp(table + 4 * i, &VgaColorTable[i % 16], 4)) << i;
    }
    EXPECT_EQ(table[4 * 9 + 2], 255);  // entry 9 is red
    EXPECT_EQ(table[4 * 7 + 0], 192);  // entry 7 the light grey

    PackedDib mono = CreateDib(1, 1, 1);
    const uint8_t zeros[8] = {};
    // A 1-bit table gets no VGA colours: both entries are black until the caller fills them.
    EXPECT_EQ(0, std::memcmp(mono.Data() + 40, zeros, 8));
}

TEST(PackedDib, CreateDibRefusesBadSizes) {
    EXPECT_FALSE(CreateDib(-1, 5, 24));
    EXPECT_FALSE(CreateDib(5, -1, 24));
    EXPECT_FALSE(CreateDib(kMaxDibSide + 1, 1, 1));
    EXPECT_FALSE(CreateDib(kMaxDibSide, kMaxDibSide, 32));  // above the byte cap
    EXPECT_TRUE(CreateDib(0, 0, 8));
}

// Rows round up to whole 32-bit units: 3 pixels of 24 bits need 9 bytes and take 12, and 33 single
// bits need 5 bytes and take 8.
TEST(PackedDib, RowSizes) {
    EXPECT_EQ(DibRowBytes(3, 24), 12u);
    EXPECT_EQ(DibRowBytes(1, 1), 4u);
    EXPECT_EQ(DibRowBytes(33, 1), 8u);
    EXPECT_EQ(DibRowBytes(5, 4), 4u);
    EXPECT_EQ(DibRowBytes(9, 4), 8u);
    EXPECT_EQ(DibRowBytes(3, 16), 8u);
    EXPECT_EQ(DibRowBytes(30000, 32), 120000u);
}

TEST(PackedDib, TableColoursFollowClrUsed) {
    PackedDib dib = CreateDib(4, 2, 8);
    // Lowering biClrUsed shrinks the table to 20 * 4 = 80 bytes and so moves the computed start of
    // the pixels; nothing in the block itself moves.
    orv::WriteLe32(dib.Data() + 32, 20);
    EXPECT_EQ(GetDibTableColors(dib.Data()), 20);
    EXPECT_EQ(GetDibPaletteBytes(dib.Data()), 80);
    EXPECT_EQ(GetDibBits(dib.Data()), dib.Data() + 40 + 80);
    EXPECT_EQ(GetDibColorCount(dib), 20);
    // Zero stands for the full table of the depth, 2^8 = 256 entries.
    orv::WriteLe32(dib.Data() + 32, 0);
    EXPECT_EQ(GetDibTableColors(dib.Data()), 256);
    EXPECT_EQ(GetDibColorCount(CreateDib(2, 2, 24)), 0);
    EXPECT_EQ(GetDibColorCount(PackedDib()), 0);
}

TEST(PackedDib, CoreHeaderMeasures) {
    // 12-byte header, 4 bits, 16 three-byte entries.
    const int w = 20, h = 3;
    // 20 pixels of 4 bits fill 10 bytes, padded to 12, so the block has 12 + 48 + 36 = 96 bytes.
    const size_t row = DibRowBytes(w, 4);
    PackedDib dib = PackedDib::Allocate(12 + 48 + row * h);
    uint8_t* p = dib.Data();
    // A size of 12 selects the core layout, with 16-bit width, height, planes and depth at offsets
    // 4, 6, 8 and 10.
    orv::WriteLe32(p, 12);
    orv::WriteLe16(p + 4, static_cast<uint16_t>(w));
    orv::WriteLe16(p + 6, h);
    orv::WriteLe16(p + 8, 1);
    orv::WriteLe16(p + 10, 4);
    p[12 + 3 * 5 + 2] = 200;  // entry 5 red
    EXPECT_EQ(GetDibWidth(p), 20);
    EXPECT_EQ(GetDibHeight(p), 3);
    EXPECT_EQ(GetDibTableColors(p), 16);
    EXPECT_EQ(GetDibPaletteBytes(p), 48);
    EXPECT_EQ(GetDibBits(p), p + 60);
    Palette pal = MakeDibPalette(dib);
    ASSERT_EQ(pal.GetEntryCount(), 16);
    EXPECT_EQ(pal.entries[5], (PALETTEENTRY{200, 0, 0, 0}));
    // Read as signed, this width would be -1.
    orv::WriteLe16(p + 4, 0xFFFF);  // the core fields are unsigned
    EXPECT_EQ(GetDibWidth(p), 65535);
}

TEST(PackedDib, GetDibInfoRejectsInconsistentBlocks) {
    PackedDib good = CreateDib(7, 5, 24);
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(good, info));
    EXPECT_EQ(info.rowBytes, 24u);
    EXPECT_EQ(info.bitsOffset, 40u);

    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        int width;  // 4 = u32 field, 2 = u16 field
    };
    // The good block has 40 + 5 * 24 = 160 bytes. A sixth row would need 184, and 200 table
    // entries take 800 for the table alone. 0x40000000 entries take 2^32 bytes, which wraps to 0
    // in 32-bit arithmetic and would then look like no table.
    const Case cases[] = {
        {"header size 108", 0, 108, 4}, {"negative height", 8, 0xFFFFFFFF, 4}, {"depth 7", 14, 7, 2},
        {"huge clrUsed", 32, 0x40000000, 4}, {"clrUsed past block", 32, 200, 4}, {"taller than block", 8, 6, 4},
    };
    for (const Case& c : cases) {
        PackedDib bad = DuplicateDib(good);
        if (c.width == 4)
            orv::WriteLe32(bad.Data() + c.offset, c.value);
        else
            orv::WriteLe16(bad.Data() + c.offset, static_cast<uint16_t>(c.value));
        EXPECT_FALSE(GetDibInfo(bad, info)) << c.what;
    }
    EXPECT_FALSE(GetDibInfo(PackedDib(), info));
    // The block claims a 40-byte header but holds 20 bytes, so its size must be checked before the
    // later fields are read.
    PackedDib tiny = PackedDib::Allocate(20);
    orv::WriteLe32(tiny.Data(), 40);
    EXPECT_FALSE(GetDibInfo(tiny, info));
}

TEST(PackedDib, CopiesAreIndependent) {
    PackedDib a = CreateDib(3, 3, 8);
    GetDibBits(a.Data())[0] = 7;
    PackedDib b = DuplicateDib(a);
    PackedDib c = CopyGlobalHandle(a);
    ASSERT_EQ(b.Size(), a.Size());
    EXPECT_EQ(0, std::memcmp(a.Data(), b.Data(), a.Size()));
    GetDibBits(b.Data())[0] = 9;
    EXPECT_EQ(GetDibBits(a.Data())[0], 7);
    EXPECT_EQ(GetDibBits(c.Data())[0], 7);
    EXPECT_FALSE(DuplicateDib(PackedDib()));
    FreeDib(a);
    EXPECT_TRUE(a.IsNull());
    FreeDib(a);  // null is ignored
}

TEST(PackedDib, ResizeKeepsContentAndZeroesGrowth) {
    PackedDib a = PackedDib::Allocate(4);
    a.Data()[3] = 5;
    ASSERT_TRUE(a.Resize(100));
    EXPECT_EQ(a.Data()[3], 5);
    // Bytes past the old end must be zero, not leftovers of earlier memory use.
    for (size_t i = 4; i < 100; ++i) ASSERT_EQ(a.Data()[i], 0);
}

TEST(PackedDib, PaletteFromTableAndBack) {
    RGBQUAD quads[3] = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    Palette p = MakePaletteFromRgbQuads(quads, 3);
    ASSERT_EQ(p.GetEntryCount(), 3);
    EXPECT_EQ(p.palVersion, 0x300);
    EXPECT_EQ(p.entries[0], (PALETTEENTRY{3, 2, 1, 0}));
    EXPECT_TRUE(MakePaletteFromRgbQuads(nullptr, 3).IsNull());
    EXPECT_TRUE(MakePaletteFromRgbQuads(quads, 0).IsNull());
    EXPECT_TRUE(CopyPalette(Palette{}).IsNull());
    EXPECT_EQ(CopyPalette(p), p);

    EXPECT_TRUE(MakeDibPalette(CreateDib(2, 2, 24)).IsNull());
    EXPECT_EQ(MakeDibPalette(CreateDib(2, 2, 8)).GetEntryCount(), 256);
}

TEST(PackedDib, SetPaletteFromDibFallsBackToStock) {
    CPalette pal;
    EXPECT_FALSE(SetPaletteFromDib(PackedDib(), pal));
    EXPECT_FALSE(pal.HasObject());
    EXPECT_TRUE(SetPaletteFromDib(CreateDib(2, 2, 4), pal));
    EXPECT_EQ(pal.GetEntryCount(), 16);
    // There is no table at 24 bits, so the 20 stock colours replace the 16 from the call before.
    EXPECT_TRUE(SetPaletteFromDib(CreateDib(2, 2, 24), pal));
    EXPECT_EQ(pal.Get(), StockDefaultPalette());
    EXPECT_EQ(pal.GetEntryCount(), 20);
}

TEST(PackedDib, PaletteToRgbQuads) {
    // 16 of the 20 stock colours are the VGA colours.
    RGBQUAD out[256];
    for (RGBQUAD& q : out) q = RGBQUAD{0xAB, 0xAB, 0xAB, 0xAB};
    // Stock entry 8 is (192, 220, 192), which is not a VGA colour, so copying the first 16 stock
    // entries would fail here.
    ASSERT_EQ(PaletteToRgbQuads(out, StockDefaultPalette(), 16), 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(out[i].rgbRed, VgaColorTable[i].rgbRed) << i;
        EXPECT_EQ(out[i].rgbGreen, VgaColorTable[i].rgbGreen) << i;
        EXPECT_EQ(out[i].rgbBlue, VgaColorTable[i].rgbBlue) << i;
        EXPECT_EQ(out[i].rgbReserved, 0xAB) << i;  // left alone
    }
    // Count 2 is black and white whatever the palette.
    ASSERT_EQ(PaletteToRgbQuads(out, StockDefaultPalette(), 2), 2);
    EXPECT_EQ(out[0].rgbRed, 0);
    EXPECT_EQ(out[1].rgbBlue, 255);
    // More entries asked than the palette has: only the palette's.
    EXPECT_EQ(PaletteToRgbQuads(out, StockDefaultPalette(), 256), 20);
    EXPECT_EQ(out[19].rgbGreen, 255);
    // Counts 1 and 257 lie outside the accepted range and give 0.
    EXPECT_EQ(PaletteToRgbQuads(out, StockDefaultPalette(), 1), 0);
    EXPECT_EQ(PaletteToRgbQuads(out, StockDefaultPalette(), 257), 0);
}

TEST(PackedDib, FillColorTableFromPalette) {
    PackedDib dib = CreateDib(2, 2, 8);
    // A null palette stands for the stock one.
    ASSERT_TRUE(FillColorTableFromPalette(dib, nullptr, DIB_RGB_COLORS));
    const uint8_t* t = dib.Data() + 40;
    EXPECT_EQ(t[4 * 8 + 0], 192);  // stock entry 8 (192,220,192), blue first
    EXPECT_EQ(t[4 * 8 + 1], 220);
    EXPECT_EQ(t[4 * 19 + 2], 255);
    EXPECT_EQ(t[4 * 20 + 2], VgaColorTable[4].rgbRed);  // beyond the palette: unchanged

    // This mode stores 16-bit palette indices instead of four-byte colours, so entry 255 lies at
    // byte 510 of the table.
    ASSERT_TRUE(FillColorTableFromPalette(dib, nullptr, DIB_PAL_COLORS));
    EXPECT_EQ(orv::ReadLe16(t + 2 * 255), 255);

    // A 4-bit header whose count exceeds its block writes only inside the block.
    PackedDib small = PackedDib::Allocate(40 + 8);
    BITMAPINFOHEADER h;
    h.biBitCount = 4;
    WriteDibInfoHeader(small.Data(), h);
    EXPECT_TRUE(FillColorTableFromPalette(small, nullptr, DIB_RGB_COLORS));
    // Only two of the 16 entries fit; this is the red byte of the second.
    EXPECT_EQ(small.Data()[40 + 4 + 2], 128);
    PackedDib none;
    EXPECT_FALSE(FillColorTableFromPalette(none, nullptr, DIB_RGB_COLORS));
}

}  // namespace
