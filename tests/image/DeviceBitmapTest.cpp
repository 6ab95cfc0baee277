/*
 * Checks DeviceBitmap, a top-down bitmap of 1 or 32 bits, with its block transfers, its
 * conversions to and from packed DIBs and its screen capture. Most checks write raw values, run
 * one transfer or conversion and read single pixels back. Raw values hold red above green above
 * blue with a fourth byte on top, while GetPixel and SetPixel use COLORREF order with red lowest.
 * Failed creations and conversions give a null bitmap or an empty block, and failed transfers
 * return false. Only the capture test touches shared state, the installed screen source, and it
 * removes it again.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"


namespace {

// A 32-bit bitmap whose pixel (x, y) is 0xA0000000 | (y << 8) | x: every pixel unique.
DeviceBitmap Numbered(int w, int h) {
    // The fourth byte is set to 0xA0 so that comparisons also show whether a transfer carries it
    // along. The width must not exceed 256, or x would run into the bits of y.
    DeviceBitmap b = DeviceBitmap::Create(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) b.SetRaw(x, y, 0xA0000000u | (static_cast<uint32_t>(y) << 8) | static_cast<uint32_t>(x));
    return b;
}

TEST(DeviceBitmap, LayoutMatchesArgb32AndMono) {
    DeviceBitmap c = DeviceBitmap::Create(3, 2, 32);
    EXPECT_EQ(c.BytesPerLine(), 12);
    c.SetRaw(1, 1, 0x11223344);
    const uint8_t* p = c.ScanLine(1) + 4;
    EXPECT_EQ(p[0], 0x44);  // blue first
    EXPECT_EQ(p[3], 0x11);  // fourth byte raw
    // SetPixel swaps red and blue into raw order and leaves the fourth byte at 0.
    c.SetPixel(2, 0, 0x00332211);  // COLORREF: red 0x11
    EXPECT_EQ(c.GetRaw(2, 0), 0x00112233u);
    EXPECT_EQ(c.GetPixel(2, 0), 0x00332211u);

    // 33 pixels need 5 bytes, and lines are padded to a multiple of 4, hence 8.
    DeviceBitmap m = DeviceBitmap::Create(33, 2, 1);
    EXPECT_EQ(m.BytesPerLine(), 8);
    m.SetRaw(0, 0, 1);
    // Pixel 9 is the second pixel of byte 1, so its bit is 0x40.
    m.SetRaw(9, 1, 1);
    EXPECT_EQ(m.ScanLine(0)[0], 0x80);  // most significant bit first
    EXPECT_EQ(m.ScanLine(1)[1], 0x40);
    // A monochrome bitmap stores the nearer of black and white, and GetPixel returns that full
    // colour, not the one written.
    m.SetPixel(2, 0, 0x00C0C0C0);  // nearer white
    m.SetPixel(3, 0, 0x00404040);  // nearer black
    EXPECT_EQ(m.GetPixel(2, 0), 0x00FFFFFFu);
    EXPECT_EQ(m.GetPixel(3, 0), 0u);

    EXPECT_TRUE(DeviceBitmap::Create(0, 5, 32).IsNull());
    EXPECT_TRUE(DeviceBitmap::Create(5, -1, 1).IsNull());
    // Reads outside the bitmap give 0 and writes there do nothing, so callers need no bounds check
    // of their own for single pixels.
    EXPECT_EQ(c.GetRaw(-1, 0), 0u);
    c.SetRaw(3, 0, 5);  // outside: ignored
}

// The operations work on the whole 32-bit value, not just the colour: SrcAnd gives 0x3030300F here
// and SrcInvert 0xCCCCCCF0, so the fourth byte is combined as well.
TEST(DeviceBitmap, RasterOpsOnAllFourBytes) {
    struct Case {
        RasterOp op;
        uint32_t expected;
    };
    const uint32_t dstValue = 0xF0F0F00F, srcValue = 0x3C3C3CFF;
    const Case cases[] = {{RasterOp::SrcCopy, srcValue},
                          {RasterOp::SrcAnd, dstValue & srcValue},
                          {RasterOp::SrcPaint, dstValue | srcValue},
                          {RasterOp::SrcInvert, dstValue ^ srcValue}};
    for (const Case& c : cases) {
        DeviceBitmap dst = DeviceBitmap::Create(2, 2, 32), src = DeviceBitmap::Create(2, 2, 32);
        dst.FillRaw(dst.Bounds(), dstValue);
        src.FillRaw(src.Bounds(), srcValue);
        ASSERT_TRUE(BitBlt(dst, 0, 0, 2, 2, src, 0, 0, c.op));
        EXPECT_EQ(dst.GetRaw(1, 1), c.expected);
        // Same through the stretch path.
        dst.FillRaw(dst.Bounds(), dstValue);
        // A 1 x 1 source is spread over 2 x 2 pixels. The destination was refilled first because
        // three of the four operations depend on its old content.
        ASSERT_TRUE(StretchBlt(dst, 0, 0, 2, 2, src, 0, 0, 1, 1, c.op));
        EXPECT_EQ(dst.GetRaw(0, 1), c.expected);
    }
}

// Clipping moves both origins together, so pixels that remain keep their pairing. A transfer
// clipped to nothing still returns true; a null source returns false. The extreme case adds values
// near the limit of int, where a plain 32-bit sum of position and size would overflow.
TEST(DeviceBitmap, BitBltClipsAtEveryEdge) {
    const DeviceBitmap src = Numbered(4, 4);
    DeviceBitmap dst = DeviceBitmap::Create(4, 4, 32);
    // Destination starts left/above, source runs past its right/bottom edge.
    ASSERT_TRUE(BitBlt(dst, -1, -1, 10, 10, src, 2, 2));
    // Source (2, 2) would land on (-1, -1), so (0, 0) receives (3, 3), the last pixel the source
    // has.
    EXPECT_EQ(dst.GetRaw(0, 0), src.GetRaw(3, 3));
    EXPECT_EQ(dst.GetRaw(1, 0), 0u);  // source ran out
    // Negative source origin shifts the destination.
    dst = DeviceBitmap::Create(4, 4, 32);
    ASSERT_TRUE(BitBlt(dst, 0, 0, 3, 3, src, -1, -2));
    EXPECT_EQ(dst.GetRaw(0, 0), 0u);
    // With the source origin at -1,-2, source pixel (0, 0) lands on (1, 2); the destination pixels
    // before it have no source and stay 0.
    EXPECT_EQ(dst.GetRaw(1, 2), src.GetRaw(0, 0));
    // Extreme arguments do nothing harmful.
    EXPECT_TRUE(BitBlt(dst, 2147483600, 5, 2147483647, 2147483647, src, -2147483647, 0));
    EXPECT_FALSE(BitBlt(dst, 0, 0, 1, 1, DeviceBitmap(), 0, 0));
}

// Each pixel moves one place to the right inside the same row. Copying from left to right without
// a buffer would read pixels already overwritten and spread pixel 0 along the row.
TEST(DeviceBitmap, OverlappingBlitWithinOneBitmap) {
    DeviceBitmap b = Numbered(5, 1);
    const DeviceBitmap before = b;
    ASSERT_TRUE(BitBlt(b, 1, 0, 4, 1, b, 0, 0));
    for (int x = 1; x < 5; ++x) EXPECT_EQ(b.GetRaw(x, 0), before.GetRaw(x - 1, 0));
}

// Going to 32 bits, a clear bit becomes black and a set bit white, both with a fourth byte of 0,
// so nothing of the old fill remains. Going to 1 bit, a pixel is set only if its colour is exactly
// white; this is not the nearest-colour rule of SetPixel.
TEST(DeviceBitmap, MonoAndColourConvertLikeBlackAndWhiteDc) {
    DeviceBitmap mono = DeviceBitmap::Create(2, 1, 1);
    mono.SetRaw(1, 0, 1);
    DeviceBitmap colour = DeviceBitmap::Create(2, 1, 32);
    colour.FillRaw(colour.Bounds(), 0xFF123456);
    ASSERT_TRUE(BitBlt(colour, 0, 0, 2, 1, mono, 0, 0));
    EXPECT_EQ(colour.GetRaw(0, 0), 0x00000000u);
    EXPECT_EQ(colour.GetRaw(1, 0), 0x00FFFFFFu);

    DeviceBitmap src = DeviceBitmap::Create(3, 1, 32);
    src.SetRaw(0, 0, 0xFFFFFFFF);  // white (fourth byte ignored)
    src.SetRaw(1, 0, 0x00FEFFFF);  // almost white: not the background colour
    DeviceBitmap m = DeviceBitmap::Create(3, 1, 1);
    // Starting from set bits, SrcAnd leaves exactly the converted source bits.
    m.FillRaw(m.Bounds(), 1);
    ASSERT_TRUE(BitBlt(m, 0, 0, 3, 1, src, 0, 0, RasterOp::SrcAnd));
    EXPECT_EQ(m.GetRaw(0, 0), 1u);
    EXPECT_EQ(m.GetRaw(1, 0), 0u);
    EXPECT_EQ(m.GetRaw(2, 0), 0u);
}

TEST(DeviceBitmap, StretchNearestPixelAndMirror) {
    const DeviceBitmap src = Numbered(4, 2);
    DeviceBitmap up = DeviceBitmap::Create(8, 4, 32);
    ASSERT_TRUE(StretchBlt(up, 0, 0, 8, 4, src, 0, 0, 4, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(up.GetRaw(x, y), src.GetRaw(x / 2, y / 2)) << x << "," << y;

    // Shrinking picks single source pixels, here columns 0 and 2 of row 0, and does not average.
    DeviceBitmap down = DeviceBitmap::Create(2, 1, 32);
    ASSERT_TRUE(StretchBlt(down, 0, 0, 2, 1, src, 0, 0, 4, 2));
    EXPECT_EQ(down.GetRaw(0, 0), src.GetRaw(0, 0));
    EXPECT_EQ(down.GetRaw(1, 0), src.GetRaw(2, 0));

    DeviceBitmap mirrored = DeviceBitmap::Create(4, 2, 32);
    // A negative width runs leftwards from the start, so 4 with -4 covers columns 3 to 0 and the
    // picture is mirrored.
    ASSERT_TRUE(StretchBlt(mirrored, 4, 0, -4, 2, src, 0, 0, 4, 2));
    for (int x = 0; x < 4; ++x) EXPECT_EQ(mirrored.GetRaw(x, 1), src.GetRaw(3 - x, 1));
    // A source of opposite sign mirrors too; both negative cancel.
    ASSERT_TRUE(StretchBlt(mirrored, 4, 2, -4, -2, src, 4, 2, -4, -2));
    EXPECT_EQ(mirrored, src);

    // Source partly outside: those destination pixels are left alone.
    DeviceBitmap part = DeviceBitmap::Create(4, 1, 32);
    part.FillRaw(part.Bounds(), 7);
    // The source starts at column 2 and has two columns left, so destination columns 2 and 3 have
    // nothing to read and keep the 7.
    ASSERT_TRUE(StretchBlt(part, 0, 0, 4, 1, src, 2, 0, 4, 1));
    EXPECT_EQ(part.GetRaw(1, 0), src.GetRaw(3, 0));
    EXPECT_EQ(part.GetRaw(2, 0), 7u);
    // A zero extent is an error here, unlike a transfer that is clipped away.
    EXPECT_FALSE(StretchBlt(part, 0, 0, 0, 1, src, 0, 0, 1, 1));
}

TEST(DeviceBitmap, PackedRoundTripAllDepths) {
    // Pixels that every depth holds exactly: VGA colours.
    DeviceBitmap b = DeviceBitmap::Create(5, 3, 32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            // The 15 pixels use VGA entries 0 to 14, so the 4-bit form can hold each of them
            // without loss.
            const RGBQUAD& q = VgaColorTable[(x + 5 * y) % 16];
            b.SetPixel(x, y, q.rgbRed | (q.rgbGreen << 8) | (q.rgbBlue << 16));
        }
    for (int depth : {4, 24, 32}) {
        SCOPED_TRACE(depth);
        PackedDib dib = DdbToDibDepth(b, depth);
        ASSERT_TRUE(dib);
        DibInfo info;
        ASSERT_TRUE(GetDibInfo(dib, info));
        EXPECT_EQ(info.bitCount, depth);
        BITMAPINFOHEADER h = ReadDibInfoHeader(dib.Data());
        EXPECT_EQ(h.biSizeImage, info.pixelBytes);
        // The entry count is written out for paletted depths, 16 at 4 bits, and is 0 for the
        // deeper ones.
        EXPECT_EQ(h.biClrUsed, depth < 15 ? (1u << depth) : 0u);
        // The comparison covers the whole bitmap, and SetPixel left the fourth bytes at 0, so the
        // way back must give 0 there too.
        EXPECT_EQ(DibToDdb(dib), b);
    }
    // The bottom row of the picture is the first row of the block.
    PackedDib dib24 = DdbToDib(b);
    EXPECT_EQ(GetDibBitCount(dib24.Data()), 24);
    const uint8_t* first = GetDibBits(dib24.Data());
    // The bottom row is y = 2, whose first pixel has colour number 0 + 5 * 2 = 10. Its bytes are
    // blue, green, red.
    EXPECT_EQ(first[2], VgaColorTable[10].rgbRed);
    EXPECT_EQ(first[1], VgaColorTable[10].rgbGreen);
}

TEST(DeviceBitmap, MonochromeToPacked) {
    DeviceBitmap m = DeviceBitmap::Create(9, 2, 1);
    m.SetRaw(0, 0, 1);
    m.SetRaw(8, 1, 1);
    PackedDib dib = DdbToDib(m);
    ASSERT_TRUE(dib);
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(dib, info));
    EXPECT_EQ(info.bitCount, 1);
    EXPECT_EQ(GetDibTableEntry(dib, info, 0), (RGBQUAD{0, 0, 0, 0}));
    EXPECT_EQ(GetDibTableEntry(dib, info, 1), (RGBQUAD{255, 255, 255, 0}));
    // Nine pixels take 2 bytes, padded to 4, so the top row starts at byte 4. Pixel 8 is the
    // highest bit of the second byte.
    const uint8_t* bits = dib.Data() + info.bitsOffset;
    EXPECT_EQ(bits[0], 0x00);  // bottom row: only x = 8
    EXPECT_EQ(bits[1], 0x80);
    EXPECT_EQ(bits[4], 0x80);  // top row: x = 0
    DeviceBitmap back = DibToDdb(dib);
    // The way back gives a 32-bit bitmap even for a 1-bit block, so the round trip keeps the
    // colours but not the depth.
    EXPECT_EQ(back.BitsPerPixel(), 32);
    EXPECT_EQ(back.GetPixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(back.GetPixel(1, 0), 0u);
}

// Without a palette argument the stock table is searched. The second pixel is (255, 250, 248): its
// squared distance to (255, 251, 240) is 1 + 64 = 65 and to pure white 25 + 49 = 74, so it goes to
// entry 10 and not to white.
TEST(DeviceBitmap, EightBitsMapToNearestPaletteEntry) {
    DeviceBitmap b = DeviceBitmap::Create(2, 1, 32);
    b.SetPixel(0, 0, 0x000000F0);  // near red
    b.SetPixel(1, 0, 0x00F8FAFF);  // near (255,251,240)
    PackedDib dib = DdbToDibDepth(b, 8);
    ASSERT_TRUE(dib);
    const uint8_t* bits = GetDibBits(dib.Data());
    EXPECT_EQ(bits[0], 13);  // stock entry 13 is red
    EXPECT_EQ(bits[1], 10);
    Palette two;
    two.entries = {{0, 0, 0, 0}, {250, 0, 0, 0}};
    // The caller's palette replaces the stock one: red 240 is 10 away from entry 1 and 240 away
    // from black.
    dib = DdbToDibDepth(b, 8, &two);
    EXPECT_EQ(GetDibBits(dib.Data())[0], 1);
    // An unsupported depth and a null bitmap both give an empty block.
    EXPECT_FALSE(DdbToDibDepth(b, 7));
    EXPECT_FALSE(DdbToDib(DeviceBitmap()));
}

// Rows take 8 bytes, so offset 12 is the second pixel of the second stored row, which is the top
// row. The fourth bytes 0x01 and 0x7F have to survive, and sources that are empty or not 32 bits
// deep give a null bitmap.
TEST(DeviceBitmap, DibSectionKeepsAlphaAndOrientation) {
    PackedDib dib = CreateDib(2, 2, 32);
    uint8_t* bits = GetDibBits(dib.Data());
    orv::WriteLe32(bits, 0x01020304);       // bottom-left
    orv::WriteLe32(bits + 12, 0x7F0A0B0C);  // top-right
    DeviceBitmap s = Dib32ToDibSection(dib);
    ASSERT_FALSE(s.IsNull());
    EXPECT_EQ(s.GetRaw(0, 1), 0x01020304u);
    EXPECT_EQ(s.GetRaw(1, 0), 0x7F0A0B0Cu);
    EXPECT_TRUE(Dib32ToDibSection(CreateDib(2, 2, 24)).IsNull());
    EXPECT_TRUE(Dib32ToDibSection(PackedDib()).IsNull());
}

TEST(DeviceBitmap, DibToDdbReadsPalettedAndSixteenBitRows) {
    PackedDib dib = CreateDib(3, 1, 4);
    GetDibBits(dib.Data())[0] = 0x9C;  // pixels 9 (red), 12 (blue)
    DeviceBitmap b = DibToDdb(dib);
    EXPECT_EQ(b.GetPixel(0, 0), 0x000000FFu);
    EXPECT_EQ(b.GetPixel(1, 0), 0x00FF0000u);

    PackedDib d16 = CreateDib(1, 1, 16);
    // A plain 16-bit block is read as 5-5-5 here, and 31 widens to the full 255. ConvertDibTo24
    // differs on both points: it reads bit count 16 as 5-6-5 and widens to 0xF8.
    orv::WriteLe16(GetDibBits(d16.Data()), 0x7C00);  // red in 5-5-5
    EXPECT_EQ(DibToDdb(d16).GetPixel(0, 0), 0x000000FFu);

    PackedDib rle = CreateDib(2, 2, 8);
    // Offset 16 is the compression field; run-length coded rows are refused.
    orv::WriteLe32(rle.Data() + 16, BI_RLE8);
    EXPECT_TRUE(DibToDdb(rle).IsNull());
}

// The copy has the size of the rectangle even where that reaches past the source, and the part
// without source pixels stays 0. An empty rectangle gives a null bitmap. CopyBitmapRect keeps a
// monochrome depth, while the display variants return 32 bits.
TEST(DeviceBitmap, CopiesOfRectangles) {
    const DeviceBitmap src = Numbered(4, 4);
    DeviceBitmap part = CopyBitmapRect(src, Rect(2, 1, 6, 3));
    ASSERT_EQ(part.Width(), 4);
    EXPECT_EQ(part.GetRaw(0, 0), src.GetRaw(2, 1));
    EXPECT_EQ(part.GetRaw(2, 0), 0u);  // beyond the source
    EXPECT_TRUE(CopyBitmapRect(src, Rect(3, 3, 3, 5)).IsNull());

    DeviceBitmap mono = DeviceBitmap::Create(4, 4, 1);
    mono.SetRaw(1, 1, 1);
    DeviceBitmap monoPart = CopyBitmapRect(mono, Rect(1, 1, 3, 3));
    EXPECT_TRUE(monoPart.IsMonochrome());
    EXPECT_EQ(monoPart.GetRaw(0, 0), 1u);
    DeviceBitmap shown = CopyBitmapRectForDisplay(mono, Rect(1, 1, 3, 3));
    EXPECT_EQ(shown.BitsPerPixel(), 32);
    EXPECT_EQ(shown.GetPixel(0, 0), 0x00FFFFFFu);
    EXPECT_EQ(CopyBitmapForDisplay(mono).Width(), 4);

    DeviceBitmap dst = DeviceBitmap::Create(6, 6, 32);
    EXPECT_TRUE(BlitBitmapAt(dst, src, 3, 3));
    // Placed at 3,3, the source is clipped at the right and bottom, and the last destination pixel
    // shows source pixel (2, 2).
    EXPECT_EQ(dst.GetRaw(5, 5), src.GetRaw(2, 2));
    EXPECT_FALSE(BlitBitmapAt(dst, DeviceBitmap(), 0, 0));
}

// Stands in for the screen with a fixed size of 1024 x 768. It hands out a blank bitmap of the
// requested size and keeps the last rectangle asked for, so the test can see the clipping done
// before the grab.
class FakeScreen : public ScreenSource {
public:
    int ScreenWidth() const override { return 1024; }
    int ScreenHeight() const override { return 768; }
    DeviceBitmap Grab(const Rect& rect) override {
        grabbed = rect;
        return DeviceBitmap::Create(rect.Width(), rect.Height(), 32);
    }
    Rect grabbed;
};

// The first check needs an uninstalled screen source, so it comes before SetScreenSource.
// Rectangles are cut to the screen before the grab, and one that is empty or wholly outside gives
// a null bitmap.
TEST(DeviceBitmap, CaptureClipsToScreen) {
    EXPECT_TRUE(CaptureRectToBitmap(Rect(0, 0, 5, 5)).IsNull());  // no screen installed
    FakeScreen screen;
    SetScreenSource(&screen);
    DeviceBitmap b = CaptureRectToBitmap(Rect(-10, -10, 50, 50));
    EXPECT_EQ(b.Width(), 50);
    EXPECT_EQ(b.Height(), 50);
    EXPECT_EQ(screen.grabbed, Rect(0, 0, 50, 50));
    b = CaptureRectToBitmap(Rect(1000, 700, 2000, 800));
    EXPECT_EQ(screen.grabbed, Rect(1000, 700, 1024, 768));
    EXPECT_TRUE(CaptureRectToBitmap(Rect(5, 5, 5, 9)).IsNull());
    EXPECT_TRUE(CaptureRectToBitmap(Rect(2000, 0, 2100, 10)).IsNull());
    // The installed pointer refers to a local object, so it has to be cleared before the test
    // returns; otherwise a later capture would use a dead object.
    SetScreenSource(nullptr);
}

}  // namespace
