/*
 * Builds image blocks byte by byte, passes them to CIconImage and checks the bytes and pixels that
 * come out. A block is a 40-byte DIB header, an optional colour table, colour rows stored
 * bottom-up and a 1-bit mask, with rows padded to four bytes. The header height counts colour and
 * mask rows together, so it is twice the image height. Tests that fill a block by hand call
 * SetFormat first, because that allocates the memory they write into. The cursor hooks are shared
 * by the whole program, so the test that sets them also resets them.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "cursor/CursorHooks.h"
#include "cursor/IconImage.h"
#include "image/ColorCodes.h"
#include "util/BinaryIo.h"
#include "util/CFile.h"

using cursortest::BlockBytes;
using cursortest::MakeImage;

namespace {

// biHeight is the stored, doubled value: a 32-line image needs 64. The size parameter changes only
// the field, while the buffer stays 40 bytes, so a header claiming 12 or 108 tests the claim
// itself and not a shorter buffer.
std::vector<uint8_t> Header(int w, int biHeight, int bits, uint32_t clrUsed = 0, uint16_t planes = 1,
                            uint32_t size = 40, uint32_t compression = 0) {
    std::vector<uint8_t> h(40, 0);
    BITMAPINFOHEADER b;
    b.biSize = size;
    b.biWidth = w;
    b.biHeight = biHeight;
    b.biPlanes = planes;
    b.biBitCount = static_cast<uint16_t>(bits);
    b.biCompression = compression;
    b.biClrUsed = clrUsed;
    WriteDibInfoHeader(h.data(), b);
    return h;
}

// A header followed by enough zero bytes for what it announces (plus `extra`).
std::vector<uint8_t> HeaderAndBody(const std::vector<uint8_t>& header, size_t body) {
    std::vector<uint8_t> v = header;
    v.resize(header.size() + body, 0);
    return v;
}

std::vector<uint8_t> Truncated(std::vector<uint8_t> v, size_t n) {
    v.resize(n);
    return v;
}

}  // namespace

// The sums read header + table + colour rows + mask rows. At 48 x 48 and 24 bits a colour row is
// 144 bytes, giving 6912, and a mask row needs 6 bytes padded to 8, giving 384. With 32 bits the
// total is 40 + 9216 + 384 = 9640. With colors at 0 there is no table, and alpha decides between
// 24 and 32 bits.
TEST(IconImage, ResourceSizesFollowTheFormat) {
    struct Case {
        int w, h, colors;
        bool alpha;
        uint64_t size;
    } cases[] = {
        {32, 32, 16, false, 40 + 64 + 512 + 128},
        {32, 32, 0, true, 40 + 4096 + 128},
        {48, 48, 0, false, 40 + 6912 + 384},
        {48, 48, 0, true, 9640},
        {1, 1, 2, false, 40 + 8 + 4 + 4},
        {256, 256, 256, false, 40 + 1024 + 65536 + 8192},
    };
    for (const Case& c : cases) {
        CIconImage image;
        EXPECT_TRUE(image.SetFormat(c.w, c.h, c.colors, c.alpha));
        EXPECT_EQ(image.m_dwResourceSize, c.size) << c.w << "x" << c.h << " colours " << c.colors;
        // Stops here on a null block, before its size is asked for.
        ASSERT_TRUE(image.m_hResource);
        EXPECT_EQ(image.m_hResource.Size(), c.size);
    }
}

TEST(IconImage, NewImageIsEmptyWithDefaults) {
    CIconImage image;
    EXPECT_FALSE(image.HasBlock());
    EXPECT_EQ(image.m_nResourceId, -1);
    EXPECT_EQ(image.m_nResourceLanguage, -1);
    EXPECT_EQ(image.m_wRate, 10);
    EXPECT_FALSE(image.WriteToHandle(-1));
    std::vector<uint8_t> out;
    // A refused AppendTo must add nothing to the caller's vector, which is why its emptiness is
    // checked next.
    EXPECT_FALSE(image.AppendTo(out));
    EXPECT_TRUE(out.empty());
}

TEST(IconImage, HeadersTheModelCannotHoldAreRefused) {
    struct Case {
        const char* what;
        // Most refused headers get more body than their format needs, so that the header alone can
        // be the cause. The length cases are the exception: 32 x 32 at 4 bits needs 64 + 512 + 128
        // = 704 bytes, so 703 fails. A 4 x 4 image at 32 bits needs its 64 colour bytes but may
        // lack the mask, so 64 passes and 63 fails.
        std::vector<uint8_t> bytes;
        bool ok;
    } cases[] = {
        {"valid 4-bit", HeaderAndBody(Header(32, 64, 4), 64 + 512 + 128), true},
        {"valid 8-bit with full clrUsed", HeaderAndBody(Header(16, 32, 8, 256), 1024 + 256 + 64), true},
        {"header size 12", HeaderAndBody(Header(32, 64, 4, 0, 1, 12), 2000), false},
        {"header size 108", HeaderAndBody(Header(32, 64, 4, 0, 1, 108), 2000), false},
        {"two planes", HeaderAndBody(Header(32, 64, 4, 0, 2), 2000), false},
        {"16 bits", HeaderAndBody(Header(32, 64, 16), 4000), false},
        {"2 bits", HeaderAndBody(Header(32, 64, 2), 4000), false},
        {"236-entry table", HeaderAndBody(Header(32, 64, 8, 236), 4000), false},
        {"table on 24 bits", HeaderAndBody(Header(32, 64, 24, 16), 8000), false},
        {"compressed", HeaderAndBody(Header(32, 64, 8, 0, 1, 40, 1), 4000), false},
        {"width 0", HeaderAndBody(Header(0, 64, 4), 2000), false},
        {"width 1025", HeaderAndBody(Header(1025, 64, 1), 200000), false},
        {"height 1 (zero lines)", HeaderAndBody(Header(32, 1, 4), 2000), false},
        {"top-down", HeaderAndBody(Header(32, -64, 4), 2000), false},
        {"height 2050", HeaderAndBody(Header(4, 2050, 1), 20000), false},
        {"one byte short", HeaderAndBody(Header(32, 64, 4), 64 + 512 + 128 - 1), false},
        {"32 bits without mask rows", HeaderAndBody(Header(4, 8, 32), 64), true},
        {"32 bits cut in the colour rows", HeaderAndBody(Header(4, 8, 32), 63), false},
        {"huge sides within limits but no bytes", HeaderAndBody(Header(1024, 2048, 32), 100), false},
        {"only 39 bytes", Truncated(Header(32, 64, 4), 39), false},
    };
    for (const Case& c : cases) {
        CIconImage image;
        // The header's demands have to be compared with the length given: 1024 x 1024 at 32 bits
        // asks for over 4 MB, and that case supplies 100 bytes.
        EXPECT_EQ(image.ReadFromMemory(c.bytes.data(), c.bytes.size(), c.bytes.size(), 0), c.ok) << c.what;
        EXPECT_EQ(image.HasBlock(), c.ok) << c.what;
        // A second object is used so that its result cannot come from the block loaded by the
        // first read. Both entry points must accept and refuse the same headers.
        CIconImage fromResource;
        EXPECT_EQ(fromResource.FromIconResource(c.bytes.data(), c.bytes.size()), c.ok) << c.what;
    }
}

TEST(IconImage, OddHeaderHeightIsRoundedDown) {
    // 65 / 2 gives 32 lines. A 1-bit row of 32 pixels is 4 bytes, so table, colour and mask take 8
    // + 128 + 128 bytes and the odd 65th row takes none; the whole block is 304 bytes.
    const auto bytes = HeaderAndBody(Header(32, 65, 1), 8 + 32 * 4 + 32 * 4);
    CIconImage image;
    // The byte count is 0 here and the read still succeeds, as a DIB's size follows from its
    // header. A PNG entry with a count of 0 is refused.
    ASSERT_TRUE(image.ReadFromMemory(bytes.data(), bytes.size(), 0, 0));
    EXPECT_EQ(image.m_nWidth, 32);
    EXPECT_EQ(image.m_nHeight, 32);
    EXPECT_EQ(image.m_nColors, 2);
    EXPECT_EQ(image.m_dwResourceSize, bytes.size());
}

TEST(IconImage, ResourceFormsGiveTheHotSpotOnlyForCursors) {
    auto source = MakeImage(16, 16, 4);
    // A cursor resource puts two little-endian 16-bit words, the hot spot's x and y, before the
    // block: here 5 and 7. An icon resource starts directly with the header.
    std::vector<uint8_t> cursor = {5, 0, 7, 0};
    const auto block = BlockBytes(*source);
    cursor.insert(cursor.end(), block.begin(), block.end());

    CIconImage fromCursor;
    ASSERT_TRUE(fromCursor.FromCursorResource(cursor.data(), cursor.size()));
    EXPECT_EQ(fromCursor.m_wHotSpotX, 5);
    EXPECT_EQ(fromCursor.m_wHotSpotY, 7);
    EXPECT_EQ(BlockBytes(fromCursor), block);

    CIconImage fromIcon;
    // Preset values show that the icon form leaves the hot spot alone rather than clearing it.
    fromIcon.m_wHotSpotX = 3;
    fromIcon.m_wHotSpotY = 4;
    ASSERT_TRUE(fromIcon.FromIconResource(block.data(), block.size()));
    EXPECT_EQ(fromIcon.m_wHotSpotX, 3);
    EXPECT_EQ(fromIcon.m_wHotSpotY, 4);
    // Three bytes cannot even hold the four-byte hot spot.
    EXPECT_FALSE(fromCursor.FromCursorResource(cursor.data(), 3));
}

// Widths 17 and 1 force row padding: 17 pixels at 24 bits are 51 bytes padded to 52, and at 1 bit
// they are 3 bytes padded to 4. Because whole blocks are compared, the padding, the colour table
// and the header must match as well as the pixels.
TEST(IconImage, BitmapsRoundTripToTheSameBytesAtEveryDepth) {
    for (int bits : {1, 4, 8, 24, 32}) {
        for (auto [w, h] : {std::pair{32, 32}, std::pair{17, 5}, std::pair{1, 1}, std::pair{48, 33}}) {
            SCOPED_TRACE(std::to_string(bits) + " bits " + std::to_string(w) + "x" + std::to_string(h));
            auto image = MakeImage(w, h, bits, static_cast<uint32_t>(w * 31 + h));
            DeviceBitmap colour, mask;
            ASSERT_TRUE(image->ToBitmaps(colour, mask));
            EXPECT_EQ(colour.Width(), w);
            EXPECT_EQ(colour.Height(), h);
            // At 32 bits the mask bitmap carries the alpha as grey levels, which one bit per pixel
            // could not hold.
            EXPECT_EQ(mask.IsMonochrome(), bits != 32);
            EXPECT_EQ(ReadDibInfoHeader(image->m_hResource.Data()).biHeight, 2 * h);

            CIconImage rebuilt;
            // The format has to be set first: FromBitmaps packs into the size and depth the image
            // already has and does not take them from the pair.
            rebuilt.SetFormat(w, h, image->m_nColors, image->m_bAlpha);
            const Palette palette = image->CreatePalette();
            // Up to 8 bits the source's own palette is handed back, so that colours return to the
            // same indices. At 24 and 32 bits there is no palette and null is passed.
            ASSERT_TRUE(rebuilt.FromBitmaps(colour, mask, palette.IsNull() ? nullptr : &palette));
            EXPECT_EQ(BlockBytes(rebuilt), BlockBytes(*image));
            EXPECT_EQ(ReadDibInfoHeader(rebuilt.m_hResource.Data()).biHeight, 2 * h);
        }
    }
}

TEST(IconImage, PairsFollowThePixelConventions) {
    // A 2 x 1 4-bit image: pixel 0 masked over black (transparent), pixel 1 masked over white
    // (inverse); a 2 x 1 32-bit image: alpha 0 and alpha 200.
    CIconImage pal;
    pal.SetFormat(2, 1, 16, false);
    uint8_t* p = pal.m_hResource.Data();
    BITMAPINFOHEADER hdr;
    // Height 2 means one colour row and one mask row.
    hdr.biWidth = 2, hdr.biHeight = 2, hdr.biBitCount = 4, hdr.biClrUsed = 16;
    WriteDibInfoHeader(p, hdr);
    std::memcpy(p + 40, VgaColorTable, sizeof VgaColorTable);
    // The 16-entry table fills 64 bytes, so the colour row starts at byte 104. The high nibble is
    // the left pixel: 0x0F is index 0, then index 15. The row is padded to four bytes, which puts
    // the mask at byte 108, where 0xC0 sets the bits of the two leftmost pixels.
    p[40 + 64] = 0x0F;       // black, white
    p[40 + 64 + 4] = 0xC0;   // both masked
    DeviceBitmap colour, mask;
    ASSERT_TRUE(pal.ToBitmaps(colour, mask));
    EXPECT_EQ(GetPixelPair(colour, mask, 0, 0), CLRCODE_TRANSPARENT);
    EXPECT_EQ(GetPixelPair(colour, mask, 1, 0), CLRCODE_INVERSE);

    CIconImage alpha;
    alpha.SetFormat(2, 1, 0, true);
    p = alpha.m_hResource.Data();
    hdr.biBitCount = 32, hdr.biClrUsed = 0;
    WriteDibInfoHeader(p, hdr);
    const uint8_t px[8] = {1, 2, 3, 0, 10, 20, 30, 200};
    std::memcpy(p + 40, px, 8);
    ASSERT_TRUE(alpha.ToBitmaps(colour, mask));
    // Pixels are stored blue, green, red, so 10, 20, 30 read as a little-endian number give
    // 0x1E140A. The alpha of 200 (0xC8) moves to the mask, where it fills all three channels.
    EXPECT_EQ(colour.GetRaw(1, 0), 0x001E140Au);  // fourth byte zeroed
    EXPECT_EQ(mask.GetRaw(1, 0) & 0xFFFFFF, 0xC8C8C8u);
    EXPECT_EQ(mask.GetRaw(0, 0) & 0xFFFFFF, 0u);

    // Packing back: the alpha-0 pixel becomes four zero bytes with its mask bit set.
    CIconImage packed;
    packed.SetFormat(2, 1, 0, true);
    // The second ToBitmaps call replaced the 4-bit pair, so colour and mask now hold the alpha
    // image. The colour 1, 2, 3 under alpha 0 is lost in packing.
    ASSERT_TRUE(packed.FromBitmaps(colour, mask));
    const auto bytes = BlockBytes(packed);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 40, bytes.begin() + 48),
              (std::vector<uint8_t>{0, 0, 0, 0, 10, 20, 30, 200}));
    EXPECT_EQ(bytes[48], 0x80);
    // Eight bytes of colour plus one mask row padded to four; the header is not counted.
    EXPECT_EQ(ReadDibInfoHeader(bytes.data()).biSizeImage, 8u + 4u);

    const PackedDib rendered = pal.RenderDib32();
    ASSERT_TRUE(rendered);
    // Alpha has no way to express inversion, so in the 32-bit rendering an inverse pixel gets
    // alpha 0 just like a transparent one.
    const uint8_t* bits = rendered.Data() + 40;
    EXPECT_EQ(bits[3], 0);  // transparent
    EXPECT_EQ(bits[7], 0);  // inverse
}

TEST(IconImage, FromBitmapsRefusesPairsOfAnotherSize) {
    auto image = MakeImage(8, 8, 24);
    const auto before = BlockBytes(*image);
    DeviceBitmap colour = DeviceBitmap::Create(9, 8, 32), mask = DeviceBitmap::Create(9, 8, 1);
    // A width of 9 against 8 is refused, and so is a null colour bitmap. Either refusal must come
    // before the block is touched, since the old bytes are compared afterwards.
    EXPECT_FALSE(image->FromBitmaps(colour, mask));
    EXPECT_FALSE(image->FromBitmaps(DeviceBitmap(), mask));
    EXPECT_EQ(BlockBytes(*image), before);
}

TEST(IconImage, CopyFromTakesEveryFieldButTheCache) {
    auto source = MakeImage(16, 16, 8, 3, 4, 5, 17);
    source->m_nResourceId = 12;
    source->m_nResourceLanguage = 1033;
    source->m_dwSourceOffset = 640;
    source->m_bPngCompressed = true;
    CIconImage copy;
    ASSERT_TRUE(copy.CopyFrom(*source));
    EXPECT_EQ(BlockBytes(copy), BlockBytes(*source));
    // Equal bytes at different addresses: the copy owns its block, so changing one image cannot
    // alter the other.
    EXPECT_NE(copy.m_hResource.Data(), source->m_hResource.Data());
    EXPECT_EQ(copy.m_wHotSpotX, 4);
    EXPECT_EQ(copy.m_wHotSpotY, 5);
    EXPECT_EQ(copy.m_wRate, 17);
    EXPECT_EQ(copy.m_nResourceId, 12);
    EXPECT_EQ(copy.m_nResourceLanguage, 1033);
    EXPECT_EQ(copy.m_dwSourceOffset, 640u);
    EXPECT_TRUE(copy.m_bPngCompressed);
    EXPECT_EQ(copy.m_nColors, 256);
    EXPECT_TRUE(copy.m_dibCache.IsEmpty());
}

TEST(IconImage, ReadsFromAnOpenFileAndWritesBack) {
    orvtest::TempDir dir;
    auto a = MakeImage(16, 16, 32, 5);
    auto b = MakeImage(32, 32, 4, 6);
    // Three leading bytes make the first block start at offset 3, which shows that ReadFromFile
    // starts at the file's current position. A Seek precedes every read, so nothing depends on
    // where the previous read left off.
    std::vector<uint8_t> bytes = {'x', 'y', 'z'};
    const auto ba = BlockBytes(*a), bb = BlockBytes(*b);
    bytes.insert(bytes.end(), ba.begin(), ba.end());
    bytes.insert(bytes.end(), bb.begin(), bb.end());
    orvtest::WriteAll(dir / "images.bin", bytes);

    CFile file;
    ASSERT_TRUE(file.Open(dir / "images.bin", CFile::modeRead));
    CIconImage ra, rb;
    ASSERT_EQ(file.Seek(3, CFile::begin), 3);
    ASSERT_TRUE(ra.ReadFromFile(file, 0, 0));
    ASSERT_EQ(file.Seek(static_cast<int64_t>(3 + ba.size()), CFile::begin), static_cast<int64_t>(3 + ba.size()));
    ASSERT_TRUE(rb.ReadFromFile(file, 0, 0));
    EXPECT_EQ(BlockBytes(ra), ba);
    EXPECT_EQ(BlockBytes(rb), bb);
    // A block that runs past the end of the file is refused.
    ASSERT_EQ(file.Seek(static_cast<int64_t>(bytes.size() - bb.size() + 1), CFile::begin),
              static_cast<int64_t>(bytes.size() - bb.size() + 1));
    CIconImage cut;
    EXPECT_FALSE(cut.ReadFromFile(file, 0, 0));
    file.Close();

    CFile out;
    ASSERT_TRUE(out.Open(dir / "out.bin", CFile::modeCreate | CFile::modeWrite));
    EXPECT_TRUE(rb.WriteToFile(out));
    out.Close();
    EXPECT_EQ(orvtest::ReadAll(dir / "out.bin"), bb);
}

TEST(IconImage, DrawingUsesMaskThenImageOrTheAlpha) {
    // A 4-bit image whose first pixel is transparent, second inverse, third red, on mid-grey.
    CIconImage icon;
    icon.SetFormat(3, 1, 16, false);
    uint8_t* p = icon.m_hResource.Data();
    BITMAPINFOHEADER hdr;
    hdr.biWidth = 3, hdr.biHeight = 2, hdr.biBitCount = 4, hdr.biClrUsed = 16;
    WriteDibInfoHeader(p, hdr);
    std::memcpy(p + 40, VgaColorTable, sizeof VgaColorTable);
    // Two pixels share a byte, so the third is the high nibble of byte 105, index 9. The three
    // pixels still fit one padded four-byte row, and the mask follows at 108.
    p[104] = 0x0F;  // black, white
    p[105] = 0x90;  // red
    p[108] = 0xC0;  // the first two masked
    DeviceBitmap target = DeviceBitmap::Create(3, 1, 32);
    target.FillRaw(target.Bounds(), 0x00404040);
    // The mask is ANDed with the target and the colour is then XORed in. Black over a masked pixel
    // leaves 0x40, white turns it into 0x40 ^ 0xFF = 0xBF, and an unmasked pixel is cleared first
    // so that red replaces it.
    icon.DrawFitted(target, 0, 0);
    EXPECT_EQ(target.GetRaw(0, 0) & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(target.GetRaw(1, 0) & 0xFFFFFF, 0xBFBFBFu);
    EXPECT_EQ(target.GetRaw(2, 0) & 0xFFFFFF, 0xFF0000u);

    // An alpha image is blended: alpha 255 replaces, alpha 0 leaves the target.
    CIconImage alpha;
    alpha.SetFormat(2, 1, 0, true);
    p = alpha.m_hResource.Data();
    // The header is reused with biHeight still 2, which also fits this one-line image.
    hdr.biWidth = 2, hdr.biBitCount = 32, hdr.biClrUsed = 0;
    WriteDibInfoHeader(p, hdr);
    // Byte order is blue, green, red, alpha: white with alpha 0, then red with alpha 255. The
    // white must not show at all.
    const uint8_t px[8] = {255, 255, 255, 0, 0, 0, 255, 255};
    std::memcpy(p + 40, px, 8);
    target.FillRaw(target.Bounds(), 0x00404040);
    alpha.DrawFitted(target, 0, 0);
    EXPECT_EQ(target.GetRaw(0, 0) & 0xFFFFFF, 0x404040u);
    EXPECT_EQ(target.GetRaw(1, 0) & 0xFFFFFF, 0xFF0000u);

    // Large and small draws stretch into 32 x 32 and 16 x 16 and stay inside them.
    auto big = MakeImage(48, 48, 24);
    DeviceBitmap canvas = DeviceBitmap::Create(40, 40, 32);
    canvas.FillRaw(canvas.Bounds(), 0x00123456);
    big->DrawLarge(canvas, 0, 0);
    // The large draw covers 0 to 31, so (35, 35) is outside it, though an unscaled 48-pixel image
    // would reach it. The small draw at 20 covers 20 to 35, which leaves (37, 37) untouched.
    EXPECT_EQ(canvas.GetRaw(35, 35), 0x00123456u);
    big->DrawSmall(canvas, 20, 20);
    EXPECT_EQ(canvas.GetRaw(37, 37), 0x00123456u);
}

TEST(IconImage, CellsTakeTheWindowColourAndRenderingsAreKept) {
    // The hook returns a COLORREF, with red in the lowest byte: 0x00332211 is red 0x11, green
    // 0x22, blue 0x33. Raw bitmap values have blue lowest, hence 0x112233 in the checks.
    orv::SetCursorHooks({nullptr, [] { return uint32_t{0x00332211}; }});
    auto small = MakeImage(16, 16, 24);
    DeviceBitmap target = DeviceBitmap::Create(60, 60, 32);
    small->DrawItem(target, 2, 2);
    EXPECT_EQ(target.GetRaw(2, 2) & 0xFFFFFF, 0x112233u);   // the cell's corner
    EXPECT_EQ(target.GetRaw(0, 0), 0u);                      // outside the cell
    small->DrawScaled(target, 0, 0, 52, 52, 48);
    // (51, 51) is the last pixel of the 52 x 52 cell, so the background must reach the far edge.
    EXPECT_EQ(target.GetRaw(51, 51) & 0xFFFFFF, 0x112233u);
    // Later tests would otherwise get this window colour. The checks above are EXPECTs, so a
    // failed one still reaches this reset.
    orv::SetCursorHooks({});

    // A fully opaque white 32-bit pixel drawn dimmed over black keeps 66/255 of its colour.
    CIconImage alpha;
    alpha.SetFormat(1, 1, 0, true);
    BITMAPINFOHEADER hdr;
    hdr.biWidth = 1, hdr.biHeight = 2, hdr.biBitCount = 32;
    WriteDibInfoHeader(alpha.m_hResource.Data(), hdr);
    std::memset(alpha.m_hResource.Data() + 40, 255, 4);
    DeviceBitmap black = DeviceBitmap::Create(4, 4, 32);
    // The single pixel is stretched to 2 x 2 at (1, 1) and covers 1 to 2 on both axes, so (0, 0)
    // and (3, 3) must stay black.
    alpha.DrawFitted(black, 1, 1, 2, 2, false, true);
    // The cache has the drawn width, 2, and not the image's own width of 1.
    EXPECT_EQ(alpha.m_nCacheWidth, 2);
    EXPECT_EQ(alpha.m_dibCache.GetWidth(), 2);
    EXPECT_EQ(black.GetRaw(1, 1) & 0xFF, 66u);
    EXPECT_EQ(black.GetRaw(0, 0), 0u);
    EXPECT_EQ(black.GetRaw(3, 3), 0u);
}
