/*
 * Checks the conversion of packed DIBs to 24 and 32 bits and the test for a used alpha channel.
 * Sources are built with the pixel fixtures or written field by field, then converted and read
 * back as 0xRRGGBB values or raw bytes. Malformed or unsupported blocks have to give an empty
 * result. The last test chains the conversions with the palette search and expects the starting
 * pixels back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "PixelFixtures.h"
#include "image/DepthConversion.h"
#include "image/ErrorDiffusion.h"

using namespace pixfix;

namespace {

// A 16-bit picture of little-endian words, row by row from the top; `bits` 15 marks the header
// as 5-5-5.
PackedDib Make16(int w, int h, const std::vector<uint16_t>& words, int bits = 16)
{
    PackedDib dib = CreateDib(w, h, 16);
    // Rows are reached through TopRow because the block stores them from the bottom up, while the
    // words are listed from the top down.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            orv::WriteLe16(TopRow(dib, y) + 2 * x, words[size_t(y) * w + x]);
    // Offset 14 is the bit count field. The block is created at 16 bits and relabelled afterwards,
    // so a 15-bit picture still has two bytes for each pixel.
    orv::WriteLe16(dib.Data() + 14, uint16_t(bits));
    return dib;
}

// Components are widened by shifting, with the low bits left at zero: full 5-bit and 6-bit values
// give 0xF8 and 0xFC, not 0xFF. The word 0x0821 has 1 in each 5-6-5 field and becomes 8, 4, 8.
TEST(ConvertDibTo24, SixteenAndFifteenBitWords)
{
    struct Case {
        int bits;
        uint16_t word;
        uint32_t rgb;
    };
    const Case cases[] = {
        {16, 0xFFFF, 0xF8FCF8}, {16, 0xF800, 0xF80000}, {16, 0x07E0, 0x00FC00}, {16, 0x001F, 0x0000F8},
        {16, 0x0821, 0x080408}, {15, 0x7FFF, 0xF8F8F8}, {15, 0x7C00, 0xF80000}, {15, 0x03E0, 0x00F800},
        {15, 0x8001, 0x000008},  // the top bit means nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // Three pixels: the odd width checks the row padding.
        PackedDib out = ConvertDibTo24(Make16(3, 2, std::vector<uint16_t>(6, c.word), c.bits));
        ASSERT_TRUE(out);
        EXPECT_EQ(GetDibBitCount(out.Data()), 24);
        // A source row holds 6 bytes padded to 8 and a result row 9 bytes padded to 12, so the two
        // strides differ.
        EXPECT_EQ(Rgb24(out, 2, 1), c.rgb);
    }
}

// Nine pixels reach into a second byte at 1 bit and end in the middle of a byte at 4 bits, which
// tests the unpacking at the end of a row.
TEST(ConvertDibTo24, IndexedAndAlphaSources)
{
    const std::vector<uint32_t> table = {0x102030, 0xFFEEDD, 0x00FF00, 0x123456};
    const std::vector<int> indices = {1, 0, 1, 1, 0, 0, 0, 1, 1};
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        std::vector<int> idx = indices;
        // One bit can address just the first two colours; the deeper formats cycle through all
        // four.
        if (bits > 1)
            for (size_t i = 0; i < idx.size(); ++i)
                idx[i] = int(i % 4);
        PackedDib out = ConvertDibTo24(MakeIndexed(bits, 9, 1, idx, table));
        ASSERT_TRUE(out);
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(Rgb24(out, x, 0), table[size_t(idx[size_t(x)])]) << x;
    }
    // Alpha is dropped without blending, so even a pixel with alpha 0 keeps its stored colour.
    PackedDib from32 = ConvertDibTo24(Make32(2, 1, {0x80112233, 0x00445566}));
    ASSERT_TRUE(from32);
    EXPECT_EQ(Rgb24(from32, 0, 0), 0x112233u);
    EXPECT_EQ(Rgb24(from32, 1, 0), 0x445566u);
}

// A block with a 12-byte header and three-byte table entries.
TEST(ConvertDibTo24, CoreHeaderBlock)
{
    const int w = 3, h = 2;
    const size_t stride = DibRowBytes(w, 4);
    // The block is 12 bytes of header, 48 of table and two rows of 4 bytes (3 pixels of 4 bits,
    // padded), 68 in all.
    PackedDib dib = PackedDib::Allocate(12 + 16 * 3 + stride * h);
    uint8_t* p = dib.Data();
    // The size 12 in the first field marks the short header, whose width, height, planes and bit
    // count are 16-bit fields at offsets 4, 6, 8 and 10.
    orv::WriteLe32(p, 12);
    orv::WriteLe16(p + 4, w);
    orv::WriteLe16(p + 6, h);
    orv::WriteLe16(p + 8, 1);
    orv::WriteLe16(p + 10, 4);
    uint8_t* t = p + 12;
    // With three bytes to an entry, entry 5 starts at offset 15; stepping by four would look at
    // offset 20 and miss it. Entry 0 is not written, so the 0 expected for the first pixel relies
    // on Allocate returning zeroed bytes.
    t[3 * 5 + 0] = 0x33;  // entry 5: blue, green, red
    t[3 * 5 + 1] = 0x22;
    t[3 * 5 + 2] = 0x11;
    uint8_t* bits = p + 12 + 48;
    bits[stride * 1 + 0] = 0x05;  // top row (stored row 1): pixels 0 and 1 = 0 and 5
    PackedDib out = ConvertDibTo24(dib);
    ASSERT_TRUE(out);
    EXPECT_EQ(Rgb24(out, 0, 0), 0u);
    EXPECT_EQ(Rgb24(out, 1, 0), 0x112233u);
}

// Each block starts out valid and has one property spoiled, so a refusal can be traced to that
// property. The header offsets are 8 for the height, 14 for the bit count, 16 for the compression
// and 32 for the number of table entries.
TEST(ConvertDibTo24, RefusesBadBlocks)
{
    PackedDib rle = CreateDib(4, 4, 8);
    orv::WriteLe32(rle.Data() + 16, BI_RLE8);
    EXPECT_FALSE(ConvertDibTo24(rle));

    PackedDib shortBlock = CreateDib(4, 4, 24);
    // One byte is cut from the end, so the last stored row is incomplete.
    ASSERT_TRUE(shortBlock.Resize(shortBlock.Size() - 1));
    EXPECT_FALSE(ConvertDibTo24(shortBlock));

    PackedDib topDown = CreateDib(4, 4, 24);
    // A negative height marks rows stored from the top down, which the conversion does not accept.
    orv::WriteLe32(topDown.Data() + 8, uint32_t(-4));
    EXPECT_FALSE(ConvertDibTo24(topDown));

    PackedDib twoBits = CreateDib(4, 4, 8);
    orv::WriteLe16(twoBits.Data() + 14, 2);
    EXPECT_FALSE(ConvertDibTo24(twoBits));

    // A table count larger than the block.
    PackedDib bigTable = CreateDib(4, 4, 8);
    orv::WriteLe32(bigTable.Data() + 32, 100000);
    EXPECT_FALSE(ConvertDibTo24(bigTable));

    EXPECT_FALSE(ConvertDibTo24(PackedDib()));
}

// Bit-field 16-bit and 32-bit blocks keep their rows after the three masks.
TEST(ConvertDibTo24, BitFieldBlocksSkipTheMasks)
{
    const int w = 2, h = 1;
    PackedDib dib = PackedDib::Allocate(40 + 12 + DibRowBytes(w, 16) * h);
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = h;
    hdr.biBitCount = 16;
    hdr.biCompression = BI_BITFIELDS;
    WriteDibInfoHeader(dib.Data(), hdr);
    orv::WriteLe32(dib.Data() + 40, 0xF800);
    orv::WriteLe32(dib.Data() + 44, 0x07E0);
    orv::WriteLe32(dib.Data() + 48, 0x001F);
    // The pixels start at 40 + 12 = 52. If the masks were taken for pixels, the second word would
    // be the upper half of the first mask, 0, and pixel 1 would come out black instead of blue.
    orv::WriteLe16(dib.Data() + 52, 0xF800);
    orv::WriteLe16(dib.Data() + 54, 0x001F);
    PackedDib out = ConvertDibTo24(dib);
    ASSERT_TRUE(out);
    EXPECT_EQ(Rgb24(out, 0, 0), 0xF80000u);
    EXPECT_EQ(Rgb24(out, 1, 0), 0x0000F8u);
}

// Raw bytes are compared to fix the order in memory: 0x010203 is stored as blue 3, green 2, red 1
// and then alpha 255. Sources of 16 bits, or already of 32, are refused.
TEST(ConvertDibTo32Opaque, AddsOpaqueAlpha)
{
    PackedDib out = ConvertDibTo32Opaque(Make24(3, 1, {0x010203, 0xFFFFFF, 0x000000}));
    ASSERT_TRUE(out);
    EXPECT_EQ(GetDibBitCount(out.Data()), 32);
    const uint8_t* row = TopRow(out, 0);
    const uint8_t want[] = {3, 2, 1, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    EXPECT_EQ(0, std::memcmp(row, want, sizeof want));
    EXPECT_FALSE(ConvertDibTo32Opaque(CreateDib(2, 2, 16)));
    EXPECT_FALSE(ConvertDibTo32Opaque(CreateDib(2, 2, 32)));
}

// A single pixel with an alpha as low as 1 is enough. It is placed last in the list, so a check of
// the first pixels alone would miss it.
TEST(DibHasAlpha, OnlyNonZeroAlphaOfThirtyTwoBits)
{
    EXPECT_FALSE(DibHasAlpha(Make24(2, 2, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF})));
    EXPECT_FALSE(DibHasAlpha(Make32(2, 2, {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF})));
    EXPECT_TRUE(DibHasAlpha(Make32(2, 2, {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF, 0x01000000})));
    EXPECT_FALSE(DibHasAlpha(PackedDib()));
}

// Conversions that lose nothing come back to where they started.
TEST(DepthConversion, LosslessRoundTrips)
{
    // The fixed seed makes a failure repeatable with the same standard library.
    std::mt19937 rng(11);
    std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFF);
    const int w = 13, h = 5;

    // 1, 4 and 8 bits through 24 and back onto their own table by the nearest-colour search.
    for (int bits : {1, 4, 8}) {
        SCOPED_TRACE(bits);
        const int colors = 1 << bits;
        std::vector<uint32_t> table;
        for (int i = 0; i < colors; ++i)
            table.push_back((uint32_t(i) << 16) | (any(rng) & 0x00FFFF));  // distinct reds: distinct colours
        std::vector<int> idx;
        for (int i = 0; i < w * h; ++i)
            idx.push_back(int(any(rng) % uint32_t(colors)));
        PackedDib src = MakeIndexed(bits, w, h, idx, table);
        PackedDib wide = ConvertDibTo24(src);
        ASSERT_TRUE(wide);
        // Each pixel colour is an entry of the table and the entries are distinct, so the nearest
        // entry is an exact match and the original index has to return. The result is read as
        // 8-bit indices whatever the depth of the source.
        PackedDib back = DiffuseDibToPalette(wide, PaletteOf(table), colors, false);
        ASSERT_TRUE(back);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(Index8(back, x, y), idx[size_t(y) * w + x]);
        // And through 32 bits.
        PackedDib opaque = ConvertDibTo32Opaque(src);
        ASSERT_TRUE(opaque);
        PackedDib again = ConvertDibTo24(opaque);
        ASSERT_TRUE(again);
        // Whole rows are compared, so the padding (39 bytes of pixels in a 40-byte row) has to
        // agree as well.
        EXPECT_EQ(0, std::memcmp(GetDibBits(again.Data()), GetDibBits(wide.Data()), DibRowBytes(w, 24) * h));
    }

    // 24 -> 32 -> 24, and 32 with opaque alpha -> 24 -> 32.
    std::vector<uint32_t> pixels;
    for (int i = 0; i < w * h; ++i)
        pixels.push_back(any(rng));
    PackedDib rgb = Make24(w, h, pixels);
    PackedDib rgba = ConvertDibTo32Opaque(rgb);
    PackedDib rgb2 = ConvertDibTo24(rgba);
    ASSERT_TRUE(rgb2);
    EXPECT_EQ(0, std::memcmp(GetDibBits(rgb2.Data()), GetDibBits(rgb.Data()), DibRowBytes(w, 24) * h));
    PackedDib rgba2 = ConvertDibTo32Opaque(rgb2);
    ASSERT_TRUE(rgba2);
    EXPECT_EQ(0, std::memcmp(GetDibBits(rgba2.Data()), GetDibBits(rgba.Data()), DibRowBytes(w, 32) * h));

    // 16 bits whose components carry no low bits survive 24 bits: 5-6-5 back from the bytes.
    std::vector<uint16_t> words;
    for (int i = 0; i < w * h; ++i)
        words.push_back(uint16_t(any(rng)));
    PackedDib w16 = ConvertDibTo24(Make16(w, h, words));
    ASSERT_TRUE(w16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = Rgb24(w16, x, y);
            // This takes the top 5, 6 and 5 bits of red, green and blue and packs them again:
            // 0x080408 gives 1, 1, 1 and so 0x0821.
            const uint16_t back = uint16_t(((c >> 19) << 11) | (((c >> 10) & 0x3F) << 5) | ((c >> 3) & 0x1F));
            ASSERT_EQ(back, words[size_t(y) * w + x]);
        }
}

}  // namespace
