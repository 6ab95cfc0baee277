/*
 * Checks the conversions between packed DIBs and device bitmaps that carry transparency as a mask,
 * a grey alpha picture or a fourth byte. Each test builds tiny pictures from a per-pixel function,
 * converts them and compares raw 32-bit values, so a stray fourth byte fails a comparison just as
 * a wrong colour does. The resource-form tests also read the block's header and mask bytes
 * directly, then convert the block back to the pair of bitmaps. Damaged or unsuitable input has to
 * make the conversion return false. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "image/MaskConversions.h"
#include "RasterFixtures.h"

using rasterfix::At;
using rasterfix::MakeBitmap;
using rasterfix::MakeDib;
using rasterfix::UniformBitmap;

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// Packs 0xAARRGGBB. Alpha defaults to 0 because the bitmaps compared here mostly hold 0 in the
// fourth byte; a DIB pixel that should be opaque needs an explicit 255.
uint32_t Rgb(int r, int g, int b, int a = 0) { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

TEST(MaskConversions, KeyColourBecomesTransparent)
{
    struct Case {
        uint32_t pixel;
        // A COLORREF keeps red in its low byte, the reverse of Rgb(), so key 0x0000FF matches
        // Rgb(255, 0, 0) and not Rgb(0, 0, 255).
        COLORREF key;
        int tolerance;
        bool transparent;
    };
    // At tolerance 6 a pixel one step off white in every channel still matches, while one more
    // step in red is too far. kNoKeyColor switches the matching off, so even a tolerance of 1000
    // takes nothing.
    const Case cases[] = {
        {Rgb(255, 255, 255), 0xFFFFFF, 0, true},  {Rgb(254, 255, 255), 0xFFFFFF, 0, false},
        {Rgb(254, 254, 254), 0xFFFFFF, 6, true},  {Rgb(253, 254, 254), 0xFFFFFF, 6, false},
        {Rgb(255, 0, 0), 0x0000FF, 0, true},      {Rgb(0, 0, 255), 0x0000FF, 0, false},
        {Rgb(255, 255, 255), kNoKeyColor, 1000, false},
    };
    for (const Case& c : cases) {
        // The second pixel is far from every key and must come through opaque in each case.
        const PackedDib dib = MakeDib(2, 1, [&](int x, int) { return x == 0 ? c.pixel : Rgb(1, 2, 3); }, 24);
        DeviceBitmap image, mask;
        ASSERT_TRUE(DibToImageAndMask(dib, image, mask, c.key, c.tolerance));
        EXPECT_EQ(image.GetRaw(0, 0), c.transparent ? 0u : c.pixel) << std::hex << c.pixel;
        EXPECT_EQ(mask.GetRaw(0, 0), c.transparent ? kWhite : 0u) << std::hex << c.pixel;
        EXPECT_EQ(image.GetRaw(1, 0), Rgb(1, 2, 3));
        EXPECT_EQ(mask.GetRaw(1, 0), 0u);
    }
    DeviceBitmap image, mask;
    EXPECT_FALSE(DibToImageAndMask(rasterfix::Uniform(2, 2, 0), image, mask, kNoKeyColor, 0));  // 32 bits
    EXPECT_TRUE(image.IsNull());
}

TEST(MaskConversions, Dib32OverWhiteSplitsAtHalfAlpha)
{
    const PackedDib dib = MakeDib(3, 1, [](int x, int) {
        // Alphas 127 and 128 sit on either side of the split: the first pixel is dropped entirely,
        // the second is blended over white and counts as opaque.
        return x == 0 ? Rgb(10, 20, 30, 127) : x == 1 ? Rgb(0, 0, 0, 128) : Rgb(10, 20, 30, 255);
    });
    DeviceBitmap image, mask;
    ASSERT_TRUE(Dib32ToImageOverWhiteAndMask(dib, image, mask));
    EXPECT_EQ(image.GetRaw(0, 0), 0u);
    EXPECT_EQ(mask.GetRaw(0, 0), kWhite);
    EXPECT_EQ(image.GetRaw(1, 0), Rgb(127, 127, 127));  // (255 x 255 - 128 x 255) / 255
    EXPECT_EQ(image.GetRaw(2, 0), Rgb(10, 20, 30));
    EXPECT_EQ(mask.GetRaw(2, 0), 0u);
}

TEST(MaskConversions, ResourceFormRoundTrip)
{
    // A 20 x 3 picture; pixel (9, 1) is fully transparent.
    const int w = 20, h = 3;
    // The fourth byte 0x33 is a marker: alpha must come from the grey picture, so 0x33 may not
    // show up in any result.
    const DeviceBitmap color = MakeBitmap(w, h, [](int x, int y) { return Rgb(x * 10, y * 50, 7, 0x33); });
    const DeviceBitmap grey = MakeBitmap(w, h, [](int x, int y) {
        // Apart from the hole the alpha runs from 40 to 230, never 0, so exactly one mask bit
        // should be set.
        const int a = (x == 9 && y == 1) ? 0 : 40 + x * 10;
        return Rgb(a, a, a);
    });
    PackedDib block;  // grows to the size needed
    ASSERT_TRUE(ImageAndAlphaToDib32WithMask(color, grey, block, false));
    const BITMAPINFOHEADER hdr = ReadDibInfoHeader(block.Data());
    EXPECT_EQ(hdr.biWidth, w);
    EXPECT_EQ(hdr.biHeight, 2 * h);
    EXPECT_EQ(hdr.biBitCount, 32);
    // A mask row of 20 bits needs 3 bytes and is padded to 4, giving 240 + 12 = 252 bytes in all.
    EXPECT_EQ(hdr.biSizeImage, uint32_t(w * h * 4 + 4 * h));  // mask rows of 4 bytes
    const uint8_t* maskRows = block.Data() + 40 + w * h * 4;
    // Storage row of picture row 1 is row 1 (of 3); pixel 9 is bit 6 of its second byte.
    EXPECT_EQ(maskRows[4 * 1 + 1], 0x40);
    EXPECT_EQ(maskRows[4 * 1 + 0], 0);
    EXPECT_EQ(maskRows[0] | maskRows[1] | maskRows[8] | maskRows[9], 0);
    uint32_t hole;
    // Rows are stored bottom-up, so picture row y is storage row h - 1 - y; here that is pixel 20
    // + 9 = 29, or 116 bytes past the header.
    std::memcpy(&hole, block.Data() + 40 + (size_t(h - 1 - 1) * w + 9) * 4, 4);
    EXPECT_EQ(hole, 0u);

    // Back to the pair: the half-height image (its colour rows only).
    DeviceBitmap c2, a2;
    // With false as the last argument the header's height of 6 is taken as colour plus mask rows
    // and halved to 3.
    ASSERT_TRUE(Dib32ToImageAndAlpha(block, c2, a2, false));
    ASSERT_EQ(c2.Width(), w);
    ASSERT_EQ(c2.Height(), h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool hole = x == 9 && y == 1;
            EXPECT_EQ(c2.GetRaw(x, y), hole ? 0u : color.GetRaw(x, y) & kWhite) << x << "," << y;
            EXPECT_EQ(a2.GetRaw(x, y), grey.GetRaw(x, y)) << x << "," << y;
        }

    // Without the mask and at full height the header keeps the image's height and size 0.
    PackedDib full;
    ASSERT_TRUE(ImageAndAlphaToDib32(color, grey, full, true));
    EXPECT_EQ(ReadDibInfoHeader(full.Data()).biHeight, h);
    EXPECT_EQ(ReadDibInfoHeader(full.Data()).biSizeImage, 0u);
    // The form without a mask keeps the colour under alpha 0, whereas the resource form above
    // clears the whole pixel.
    EXPECT_EQ(At(full, 9, 1), Rgb(90, 50, 7, 0));
    EXPECT_EQ(At(full, 3, 0), Rgb(30, 0, 7, 70));
    PackedDib half;
    // The last argument alone decides the doubled height; it is written even though no mask was
    // asked for.
    ASSERT_TRUE(ImageAndAlphaToDib32(color, grey, half, false));
    EXPECT_EQ(ReadDibInfoHeader(half.Data()).biHeight, 2 * h);
}

TEST(MaskConversions, IconImageOfThirtyTwoByDoubleHeight)
{
    // 32 x 64 in resource form: colour rows then 32 mask rows of 4 bytes.
    PackedDib block = PackedDib::Allocate(40 + 32 * 32 * 4 + 32 * 4);
    BITMAPINFOHEADER hdr;
    hdr.biWidth = 32;
    hdr.biHeight = 64;
    hdr.biBitCount = 32;
    WriteDibInfoHeader(block.Data(), hdr);
    // The bytes of a pixel run blue, green, red, alpha, hence the offset of 3.
    block.Data()[40 + 31 * 32 * 4 + 3] = 200;  // top-left pixel's alpha (last storage row)
    DeviceBitmap c, a;
    // Halved to 32 rows, the colours take 4096 bytes and fit; all 64 rows would need 8192, more
    // than the 4224 that follow the header.
    ASSERT_TRUE(Dib32ToImageAndAlpha(block, c, a, false));
    EXPECT_EQ(c.Width(), 32);
    EXPECT_EQ(c.Height(), 32);
    EXPECT_EQ(a.GetRaw(0, 0), Rgb(200, 200, 200));
    // Read at full height the same block is too short: refused, not overrun.
    EXPECT_FALSE(Dib32ToImageAndAlpha(block, c, a, true));
}

TEST(MaskConversions, MaskAndRenderingsToDib32)
{
    // The 0x77 must be replaced by 0 or 255, as the mask decides.
    const DeviceBitmap color = MakeBitmap(2, 2, [](int x, int y) { return Rgb(x, y, 5, 0x77); });
    DeviceBitmap mask = DeviceBitmap::Create(2, 2, 1);  // monochrome: white = transparent
    mask.SetRaw(1, 0, 1);
    PackedDib out;
    ASSERT_TRUE(ImageAndMaskToDib32(color, mask, out));
    EXPECT_EQ(At(out, 1, 0), 0u);
    EXPECT_EQ(At(out, 0, 1), Rgb(0, 1, 5, 255));
    EXPECT_FALSE(ImageAndMaskToDib32(DeviceBitmap(), mask, out));

    const DeviceBitmap first = MakeBitmap(2, 1, [](int x, int) { return Rgb(10, 20, 30, x); });
    // Pixel 0 differs from the first rendering only in its fourth byte, pixel 1 by a single step
    // of red. That one step is enough for full transparency; the result is not graded by the size
    // of the difference.
    const DeviceBitmap second = MakeBitmap(2, 1, [](int x, int) { return x == 0 ? Rgb(10, 20, 30, 9) : Rgb(11, 20, 30); });
    PackedDib two;
    ASSERT_TRUE(AlphaFromTwoRenderings(first, second, two));
    EXPECT_EQ(At(two, 0, 0), Rgb(10, 20, 30, 255));  // the fourth byte plays no part
    EXPECT_EQ(At(two, 1, 0), Rgb(255, 255, 255, 0));  // only red differs
}

TEST(MaskConversions, GreyAndAlphaPictures)
{
    // Grey is the mean of the three channels, rounded down: 181 / 3 gives 60 and 764 / 3 gives
    // 254. Alpha has no influence, as the second pixel with alpha 0 shows.
    const PackedDib dib = MakeDib(2, 1, [](int x, int) { return x == 0 ? Rgb(30, 60, 91, 17) : Rgb(255, 255, 254, 0); });
    DeviceBitmap grey;
    ASSERT_TRUE(Dib32ToBitmap(dib, grey));
    EXPECT_EQ(grey.GetRaw(0, 0), Rgb(60, 60, 60));
    EXPECT_EQ(grey.GetRaw(1, 0), Rgb(254, 254, 254));
    EXPECT_FALSE(Dib32ToBitmap(rasterfix::Uniform(2, 2, 0, 24), grey));

    PackedDib asDib = BitmapToDib32(MakeBitmap(1, 1, [](int, int) { return Rgb(1, 2, 4, 9); }));
    ASSERT_TRUE(asDib);
    EXPECT_EQ(At(asDib, 0, 0), Rgb(2, 2, 2, 255));
    DeviceBitmap mono = DeviceBitmap::Create(1, 1, 1);
    mono.SetRaw(0, 0, 1);
    EXPECT_EQ(At(BitmapToDib32(mono), 0, 0), Rgb(255, 255, 255, 255));
    EXPECT_FALSE(BitmapToDib32(DeviceBitmap()));

    PackedDib alpha = AlphaToMaskDib(dib);
    ASSERT_TRUE(alpha);
    EXPECT_EQ(At(alpha, 0, 0), Rgb(17, 17, 17, 255));
    EXPECT_EQ(At(alpha, 1, 0), Rgb(0, 0, 0, 255));
    EXPECT_FALSE(AlphaToMaskDib(rasterfix::Uniform(2, 2, 0, 24)));
}

TEST(MaskConversions, BlackenMaskedPixels)
{
    DeviceBitmap color = MakeBitmap(3, 1, [](int x, int) { return Rgb(200, 100, 50, 0x10 + x); });
    // Pixel 2 has a mask value that is neither black nor white, and it must not blacken the
    // colour.
    const DeviceBitmap mask = MakeBitmap(3, 1, [](int x, int) { return x == 1 ? kWhite : x == 2 ? Rgb(0, 0, 254) : 0u; });
    ASSERT_TRUE(BlackenMaskedPixels(color, mask));
    EXPECT_EQ(color.GetRaw(0, 0), Rgb(200, 100, 50, 0x10));
    // Only the three colour bytes are cleared; the fourth byte stays 0x11.
    EXPECT_EQ(color.GetRaw(1, 0), Rgb(0, 0, 0, 0x11));
    EXPECT_EQ(color.GetRaw(2, 0), Rgb(200, 100, 50, 0x12));
    EXPECT_FALSE(BlackenMaskedPixels(color, DeviceBitmap()));
}

TEST(MaskConversions, DamagedBlocksAreRefused)
{
    // Headers that promise more rows than the block holds, or odd fields, never read past it.
    struct Case {
        int width, height, bits;
        uint32_t compression, clrUsed;
        size_t bytes;
    };
    // The first block is one byte short. In the second the pixels would fit, but 200 colour table
    // entries of 4 bytes leave no room for them. The negative height is refused although 64 bytes
    // would hold 4 x 4 pixels.
    const Case cases[] = {
        {4, 4, 32, BI_RGB, 0, 40 + 4 * 4 * 4 - 1}, {4, 4, 32, BI_RGB, 200, 40 + 4 * 4 * 4},
        {4, -4, 32, BI_RGB, 0, 40 + 64},           {0, 4, 32, BI_RGB, 0, 40},
        {4, 4, 32, BI_RLE8, 0, 40 + 64},           {4, 4, 32, BI_BITFIELDS, 0, 40 + 64},
        {100000, 1, 32, BI_RGB, 0, 40},            {4, 4, 32, BI_RGB, 4096, 40 + 64},
    };
    for (const Case& c : cases) {
        // The smallest case has 40 bytes, so writing the header below always stays inside the
        // block.
        PackedDib block = PackedDib::Allocate(c.bytes);
        BITMAPINFOHEADER hdr;
        hdr.biWidth = c.width;
        hdr.biHeight = c.height;
        hdr.biBitCount = uint16_t(c.bits);
        hdr.biCompression = c.compression;
        hdr.biClrUsed = c.clrUsed;
        WriteDibInfoHeader(block.Data(), hdr);
        DeviceBitmap a, b;
        EXPECT_FALSE(Dib32ToImageAndAlpha(block, a, b, true)) << c.width << "x" << c.height << " " << c.bytes;
        EXPECT_FALSE(Dib32ToImageOverWhiteAndMask(block, a, b));
        EXPECT_FALSE(AlphaToMaskDib(block));
    }
    DeviceBitmap a, b;
    // Twelve bytes cannot hold even the 40-byte header.
    EXPECT_FALSE(Dib32ToImageAndAlpha(PackedDib::Allocate(12), a, b, true));
    EXPECT_FALSE(Dib32ToImageAndAlpha(PackedDib(), a, b, true));
}

}  // namespace
