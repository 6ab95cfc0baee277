/*
 * Checks the blending, copying, stretching, compositing and flattening of 32-bit pictures pixel by
 * pixel against values worked out by hand, and compositing and flattening against ImageMagick as
 * well. A pixel is a word with alpha or a spare byte on top and red, green and blue below it. Test
 * bitmaps often carry distinct fourth bytes, so that the result tells which layer that byte came
 * from. Fixtures number rows from the top; AlphaBlendDibWithOpacity counts source rows from the
 * bottom, whereas AlphaBlendDibStretched counts from the top. Refusals show as a false return.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/TestSupport.h"
#include "image/AlphaBlend.h"
#include "image/DibRows.h"
#include "image/PixelAccess.h"
#include "RasterFixtures.h"

using rasterfix::At;
using rasterfix::MakeBitmap;
using rasterfix::MakeDib;
using rasterfix::Uniform;
using rasterfix::UniformBitmap;

namespace {

// Repeats v in the three colour bytes under the alpha a. Both have to stay within 0 to 255, or
// they spill into the neighbouring byte.
uint32_t Grey(int v, int a = 0) { return (uint32_t(a) << 24) | (uint32_t(v) << 16) | (uint32_t(v) << 8) | uint32_t(v); }

TEST(AlphaBlend, BlendArithmeticAndOpacity)
{
    struct Case {
        int background, foreground, alpha, opacity, expected;
    };
    // The opacity first scales the pixel's alpha, then the blend truncates: in the sixth row a =
    // 64 and (200 x 191 + 100 x 64) / 255 = 174.9 gives 174. The last two rows sit one step from
    // fully clear and fully opaque.
    const Case cases[] = {
        {200, 100, 128, 255, 149},  // (200 x 127 + 100 x 128) / 255, truncated
        {200, 100, 0, 255, 200},    // transparent pixel leaves the target
        {200, 100, 255, 255, 100},  // opaque pixel replaces it
        {200, 100, 255, 0, 200},    // opacity 0 draws nothing
        {200, 100, 255, 128, 149},  // opacity 128 over alpha 255: a = 128
        {200, 100, 128, 128, 174},  // a = 128 x 128 / 255 = 64
        {0, 255, 1, 255, 1},
        {255, 0, 254, 255, 1},
    };
    for (const Case& c : cases) {
        // The target starts with 0x77 in its fourth byte and the result must hold 0 there, even in
        // the rows where the colour does not change.
        DeviceBitmap target = UniformBitmap(1, 1, Grey(c.background, 0x77));
        const PackedDib dib = Uniform(1, 1, Grey(c.foreground, c.alpha));
        ASSERT_TRUE(AlphaBlendDibWithOpacity(target, 0, 0, 0, 0, dib, 0, 0, 0, 0, c.opacity));
        EXPECT_EQ(target.GetRaw(0, 0), Grey(c.expected, 0))
            << c.background << " " << c.foreground << " a=" << c.alpha << " o=" << c.opacity;
    }
}

TEST(AlphaBlend, BlockAddressingCountsRowsFromTheBottom)
{
    // A strip of three 2 x 2 frames; frame f, pixel (x, y) holds 0xFF000000 | f << 16 | y << 8 | x.
    const PackedDib strip = MakeDib(6, 2, [](int x, int y) { return 0xFF000000u | uint32_t(x / 2) << 16 | uint32_t(y) << 8 | uint32_t(x % 2); });
    for (int frame = 0; frame < 3; ++frame) {
        DeviceBitmap target = UniformBitmap(4, 4, 0);
        ASSERT_TRUE(AlphaBlendDibWithOpacity(target, 1, 1, 2, 2, strip, 2 * frame, 0, 2, 2, 255));
        // The expected value has no 0xFF on top: the source's alpha steers the blend but is not
        // stored.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(target.GetRaw(1 + x, 1 + y), uint32_t(frame) << 16 | uint32_t(y) << 8 | uint32_t(x));
        EXPECT_EQ(target.GetRaw(0, 0), 0u);
        EXPECT_EQ(target.GetRaw(3, 3), 0u);
    }
    // A one-row block with source y 1 is the top row of a 2-row picture (counted from the bottom).
    DeviceBitmap target = UniformBitmap(2, 1, 0);
    ASSERT_TRUE(AlphaBlendDibWithOpacity(target, 0, 0, 2, 1, strip, 0, 1, 0, 0, 255));
    // The value 0x000001 is frame 0, y 0, x 1, the top row; counting source rows from the top
    // would have given 0x000101.
    EXPECT_EQ(target.GetRaw(1, 0), 0x000001u);

    // All sizes 0: the whole picture at its own size.
    DeviceBitmap whole = UniformBitmap(8, 3, 0x00ABCDEF);
    ASSERT_TRUE(AlphaBlendDibWithOpacity(whole, 0, 0, 0, 0, strip, 0, 0, 0, 0, 255));
    // Pixel (5, 1) is the strip's last one: frame 2, y 1, x 1. The next two checks lie just right
    // of and just below the 6 x 2 picture.
    EXPECT_EQ(whole.GetRaw(5, 1), 0x020101u);
    EXPECT_EQ(whole.GetRaw(6, 1), 0x00ABCDEFu);
    EXPECT_EQ(whole.GetRaw(0, 2), 0x00ABCDEFu);

    // Blocks reaching past the target or the bitmap draw only what exists on both sides.
    DeviceBitmap edge = UniformBitmap(3, 3, 0x00111111);
    ASSERT_TRUE(AlphaBlendDibWithOpacity(edge, -1, -1, 8, 2, strip, 4, 0, 0, 0, 255));
    EXPECT_EQ(edge.GetRaw(0, 0), 0x020101u);    // block (1, 1): frame 2, column 1, bottom row
    EXPECT_EQ(edge.GetRaw(1, 0), 0x00111111u);  // source column 6 does not exist
    EXPECT_EQ(edge.GetRaw(0, 1), 0x00111111u);  // below the block
}

TEST(AlphaBlend, RefusedInputsDrawNothing)
{
    DeviceBitmap target = UniformBitmap(2, 2, 0x00123456);
    // A full copy, so that the one comparison further down covers the refused calls before it,
    // including the fourth bytes.
    const DeviceBitmap before = target;
    // A 24-bit picture has no alpha byte, so both blends have to turn it down.
    EXPECT_FALSE(AlphaBlendDibWithOpacity(target, 0, 0, 0, 0, Uniform(2, 2, 0xFFFFFFFF, 24), 0, 0, 0, 0, 255));
    EXPECT_FALSE(AlphaBlendDibStretched(target, 0, 0, 0, 0, Uniform(2, 2, 0xFFFFFFFF, 24), 0, 0, 0, 0));
    EXPECT_FALSE(CopyDib32ToDC(target, 0, 0, 0, 0, PackedDib(), 0, 0, 0, 0));
    EXPECT_FALSE(AlphaBlendDibWithOpacity(target, 0, 0, -2, 2, Uniform(2, 2, 0xFFFFFFFF), 0, 0, 0, 0, 255));
    PackedDib cut = Uniform(2, 2, 0xFFFFFFFF);
    // One byte short is enough: the size is checked against what the header promises before any
    // row is read.
    cut.Resize(cut.Size() - 1);  // rows no longer fit
    EXPECT_FALSE(AlphaBlendDibWithOpacity(target, 0, 0, 0, 0, cut, 0, 0, 0, 0, 255));
    EXPECT_EQ(target, before);
    DeviceBitmap none;
    EXPECT_FALSE(AlphaBlendDibWithOpacity(none, 0, 0, 0, 0, Uniform(2, 2, 0xFFFFFFFF), 0, 0, 0, 0, 255));
}

TEST(AlphaBlend, CopyKeepsAllFourBytes)
{
    DeviceBitmap target = UniformBitmap(2, 2, 0xFFFFFFFF);
    // The fourth byte runs from 0 to 3 over the four pixels. The first has 0 there and still
    // replaces the white target, so this is a copy and not a blend.
    ASSERT_TRUE(CopyDib32ToDC(target, 0, 0, 0, 0, MakeDib(2, 2, [](int x, int y) { return uint32_t(x + 2 * y) << 24 | 0x102030; }), 0, 0, 0, 0));
    EXPECT_EQ(target.GetRaw(0, 0), 0x00102030u);
    EXPECT_EQ(target.GetRaw(1, 1), 0x03102030u);
}

TEST(AlphaBlend, StretchedTakesTheNearestPixel)
{
    const PackedDib quad = MakeDib(2, 2, [](int x, int y) { return 0xFF000000u | uint32_t(10 * y + x); });
    DeviceBitmap target = UniformBitmap(4, 4, 0);
    ASSERT_TRUE(AlphaBlendDibStretched(target, 0, 0, 4, 4, quad, 0, 0, 2, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(target.GetRaw(x, y), uint32_t(10 * (y / 2) + x / 2)) << x << "," << y;

    // The source rectangle's y counts from the top: (1, 0, 1, 1) is the top-right pixel.
    DeviceBitmap one = UniformBitmap(3, 3, 0);
    ASSERT_TRUE(AlphaBlendDibStretched(one, 0, 0, 3, 3, quad, 1, 0, 1, 1));
    // A single source pixel, value 1 for column 1 of row 0, has to fill the whole 3 x 3 target.
    EXPECT_EQ(rasterfix::Pixels(one), std::vector<uint32_t>(9, 1u));

    // Shrinking 4 -> 2 takes every second column and row, counted from the bottom-left.
    const PackedDib big = MakeDib(4, 4, [](int x, int y) { return 0xFF000000u | uint32_t(10 * y + x); });
    DeviceBitmap half = UniformBitmap(2, 2, 0);
    ASSERT_TRUE(AlphaBlendDibStretched(half, 0, 0, 2, 2, big, 0, 0, 4, 4));
    // From the bottom, rows 3 and 1 are taken, and from the left, columns 0 and 2. Listed from the
    // top that is 10, 12, then 30, 32; counting from the top would have given 0, 2, 20, 22.
    EXPECT_EQ(rasterfix::Pixels(half), (std::vector<uint32_t>{10, 12, 30, 32}));
}

TEST(AlphaBlend, DeviceContextBlendsTakeAlphaFromTheSource)
{
    // AlphaBlendDCToDC: the fourth byte is the alpha and stays in the drawn pixel.
    const DeviceBitmap src = MakeBitmap(2, 1, [](int x, int) { return x == 0 ? 0x80646464u : 0x00FFFFFFu; });
    DeviceBitmap target = UniformBitmap(4, 1, 0x00C8C8C8);
    // Two source pixels over four target pixels: the half-transparent one fills x = 0 and 1, the
    // clear one x = 2 and 3.
    ASSERT_TRUE(AlphaBlendDCToDC(target, 0, 0, 4, 1, src, 0, 0, 2, 1));
    // 0x64 is 100 and 0xC8 is 200, so alpha 0x80 gives the same 149 as in the arithmetic test.
    EXPECT_EQ(target.GetRaw(0, 0), Grey(149, 0x80));
    EXPECT_EQ(target.GetRaw(1, 0), Grey(149, 0x80));
    EXPECT_EQ(target.GetRaw(3, 0), Grey(200, 0));

    // AlphaBlendImageWithMask: the grey alpha's first byte, both stretched alike.
    const DeviceBitmap color = UniformBitmap(1, 1, 0x11646464);
    const DeviceBitmap grey = UniformBitmap(1, 1, 0x00000080);
    DeviceBitmap t2 = UniformBitmap(2, 2, 0x00C8C8C8);
    ASSERT_TRUE(AlphaBlendImageWithMask(t2, 0, 0, 2, 2, color, grey, 0, 0, 1, 1));
    // The mask supplies the alpha of 0x80, while the fourth byte 0x11 comes from the colour bitmap
    // and plays no part in the blend.
    EXPECT_EQ(rasterfix::Pixels(t2), std::vector<uint32_t>(4, Grey(149, 0x11)));
    EXPECT_FALSE(AlphaBlendImageWithMask(t2, 0, 0, 2, 2, color, DeviceBitmap(), 0, 0, 1, 1));
    // A source width of 0 is refused here, unlike in the picture blends, where sizes of 0 stand
    // for the whole picture.
    EXPECT_FALSE(AlphaBlendDCToDC(t2, 0, 0, 2, 2, src, 0, 0, 0, 1));

    // A monochrome target is drawn through a display-format copy.
    DeviceBitmap mono = DeviceBitmap::Create(2, 1, 1);
    // White under a full mask goes to the second pixel alone, so the first has to stay 0.
    ASSERT_TRUE(AlphaBlendImageWithMask(mono, 1, 0, 1, 1, UniformBitmap(1, 1, 0x00FFFFFF), UniformBitmap(1, 1, 0xFF), 0, 0, 1, 1));
    EXPECT_EQ(mono.GetRaw(0, 0), 0u);
    EXPECT_EQ(mono.GetRaw(1, 0), 1u);
}

// One row of the compositing table. f and l name layers, not bitmaps: the test gives f to the
// source normally and to the destination when behind is set. The alpha field is not used for a
// plain copy, whose result is the source's own alpha.
struct CompositeCase {
    const char* name;
    int f, l;  // top and bottom alpha (source on top unless behind)
    bool blend, cutOut, behind;
    int alpha;     // expected alpha in the destination
    uint32_t rgb;  // expected colour in the destination (0xRRGGBB)
};

TEST(AlphaBlend, CompositeImageMaskOnDC)
{
    // Source colour 0x0000FF (blue), destination colour 0xFF0000 (red).
    const CompositeCase cases[] = {
        {"over, half on opaque", 128, 255, true, false, false, 255, 0x7F0080},
        {"over, opaque top wins", 255, 200, true, false, false, 255, 0x0000FF},
        {"over, both clear", 0, 0, true, false, false, 0, 0xFFFFFF},
        {"over, clear top", 0, 90, true, false, false, 90, 0xFF0000},
        {"over, clear bottom", 90, 0, true, false, false, 90, 0x0000FF},
        {"over, both partial", 100, 100, true, false, false, 161, 0x61009E},
        {"cut-out above 240", 241, 255, true, true, false, 14, 0xFFFFFF},
        {"cut-out at 240", 240, 255, true, true, false, 15, 0xFF0000},
        {"behind: destination on top", 255, 128, true, false, true, 255, 0xFF0000},
        {"behind without blend", 128, 255, false, false, true, 255, 0x80007F},
        {"plain copy", 128, 255, false, true, false, 255, 0x0000FF},
    };
    // Where both layers are partial, the alpha is 100 + 100 x 155 / 255, rounded to 161; blue then
    // weighs 100 / 161 of 255 = 158 (0x9E) and red the remaining 97 (0x61). Cut-out keeps what the
    // top leaves of the bottom: 255 - 241 = 14, and above 240 the colour turns white.
    for (const CompositeCase& c : cases) {
        const int srcAlpha = c.behind ? c.l : c.f, dstAlpha = c.behind ? c.f : c.l;
        // The 1 x 1 source lands in the middle of a 3 x 3 destination, so the border shows any
        // write outside the region. The four fourth bytes all differ.
        DeviceBitmap dstColor = UniformBitmap(3, 3, 0x55FF0000), dstGrey = UniformBitmap(3, 3, Grey(dstAlpha, 0x66));
        const DeviceBitmap srcColor = UniformBitmap(1, 1, 0x440000FF), srcGrey = UniformBitmap(1, 1, Grey(srcAlpha, 0x33));
        ASSERT_TRUE(CompositeImageMaskOnDC(dstColor, dstGrey, 1, 1, 1, 1, srcColor, srcGrey, c.blend, c.cutOut, c.behind))
            << c.name;
        // Without blend or behind, colour and alpha are copied as they are, and the cut-out flag
        // makes no difference. Behind still composes when blend is off.
        const bool copied = !c.blend && !c.behind;
        EXPECT_EQ(dstGrey.GetRaw(1, 1) & 0xFFFFFF, copied ? Grey(srcAlpha) : Grey(c.alpha)) << c.name;
        EXPECT_EQ(dstColor.GetRaw(1, 1) & 0xFFFFFF, c.rgb) << c.name;
        // Fourth bytes are the top layer's; the rest of the destination is untouched.
        EXPECT_EQ(dstColor.GetRaw(1, 1) >> 24, c.behind ? 0x55u : 0x44u) << c.name;
        EXPECT_EQ(dstColor.GetRaw(0, 0), 0x55FF0000u) << c.name;
        EXPECT_EQ(dstGrey.GetRaw(2, 2), Grey(dstAlpha, 0x66)) << c.name;
    }
    // A region reaching past the destination composes the part inside and leaves the rest.
    DeviceBitmap edgeColor = UniformBitmap(3, 3, 0x55FF0000), edgeGrey = UniformBitmap(3, 3, Grey(255));
    const DeviceBitmap src2 = UniformBitmap(2, 2, 0x440000FF), grey2 = UniformBitmap(2, 2, Grey(128));
    // Only one pixel of the 2 x 2 region, (2, 2), falls inside the destination. It must come out
    // as in the first table row: 0x7F0080 at alpha 255.
    ASSERT_TRUE(CompositeImageMaskOnDC(edgeColor, edgeGrey, 2, 2, 2, 2, src2, grey2, true, false, false));
    EXPECT_EQ(edgeColor.GetRaw(2, 2), 0x447F0080u);
    EXPECT_EQ(edgeGrey.GetRaw(2, 2) & 0xFFFFFF, Grey(255));
    EXPECT_EQ(edgeColor.GetRaw(1, 2), 0x55FF0000u);
    // The same bitmap as source and destination: the source is read before anything is written.
    DeviceBitmap selfColor = MakeBitmap(2, 1, [](int x, int) { return x == 0 ? 0x000000FFu : 0x00FF0000u; });
    DeviceBitmap selfGrey = UniformBitmap(2, 1, Grey(255));
    ASSERT_TRUE(CompositeImageMaskOnDC(selfColor, selfGrey, 1, 0, 1, 1, selfColor, selfGrey, true, false, false));
    // The opaque blue from x = 0 replaces the red at x = 1, with both pixels in the same bitmap.
    EXPECT_EQ(selfColor.GetRaw(1, 0), 0x000000FFu);

    DeviceBitmap a = UniformBitmap(1, 1, 0), b = UniformBitmap(1, 1, 0);
    EXPECT_FALSE(CompositeImageMaskOnDC(a, b, 0, 0, 1, 1, a, DeviceBitmap(), true, false, false));
    EXPECT_FALSE(CompositeImageMaskOnDC(a, b, 0, 0, 0, 1, a, b, true, false, false));
}

TEST(AlphaBlend, CompositeAgreesWithImageMagickOver)
{
    if (!orvtest::HasProgram("convert"))
        GTEST_SKIP() << "ImageMagick convert not installed";
    const int w = 16, h = 16;
    // The top layer's alpha grows with x from 0 to 255 and the bottom's falls with y from 255 to
    // 30, so the 256 pixels cover clear, partial and opaque tops over many bottoms.
    auto top = [](int x, int y) { return uint32_t(17 * x) << 24 | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40u; };
    auto bottom = [](int x, int y) { return uint32_t(255 - 15 * y) << 24 | 0x30u << 16 | uint32_t(x * 15) << 8 | uint32_t(y * 9); };
    // CompositeImageMaskOnDC takes alpha from a separate grey bitmap, so it is copied there from
    // the top byte of the same formula that the files use.
    DeviceBitmap dstColor = MakeBitmap(w, h, bottom), dstGrey = MakeBitmap(w, h, [&](int x, int y) { return Grey(bottom(x, y) >> 24); });
    const DeviceBitmap srcColor = MakeBitmap(w, h, top), srcGrey = MakeBitmap(w, h, [&](int x, int y) { return Grey(top(x, y) >> 24); });
    ASSERT_TRUE(CompositeImageMaskOnDC(dstColor, dstGrey, 0, 0, w, h, srcColor, srcGrey, true, false, false));

    orvtest::TempDir dir;
    rasterfix::WritePam(dir / "top.pam", w, h, top, true);
    rasterfix::WritePam(dir / "bottom.pam", w, h, bottom, true);
    // ImageMagick takes the first image as the background and lays the second over it, so the
    // bottom layer has to be named first.
    const auto im = rasterfix::ConvertToRgba("'" + (dir / "bottom.pam").string() + "' '" + (dir / "top.pam").string() + "' -composite", dir / "out.rgba");
    ASSERT_EQ(im.size(), size_t(w * h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t want = im[size_t(y * w + x)];
            const int alpha = int(want >> 24);
            // A difference of 1 is allowed for rounding.
            EXPECT_LE(std::abs(int(dstGrey.GetRaw(x, y) & 0xFF) - alpha), 1) << x << "," << y;
            if (alpha < 8)
                continue;  // colour of a nearly clear pixel is not comparable (ours turns white at 0)
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_LE(std::abs(int((dstColor.GetRaw(x, y) >> shift) & 0xFF) - int((want >> shift) & 0xFF)), 1)
                    << x << "," << y << " channel " << shift;
        }
}

TEST(AlphaBlend, FlattenOnColor)
{
    const PackedDib clear = Uniform(3, 2, 0x00123456);
    // The colour argument holds red in its low byte, while At returns red on top, hence 0xFF0000
    // below. With alpha 0 throughout, nothing of 0x123456 may remain.
    PackedDib flat = FlattenDibOnColor(clear, 0xFF0000FF);  // red; the top byte is ignored
    ASSERT_TRUE(flat);
    EXPECT_EQ(GetDibBitCount(flat.Data()), 24);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(At(flat, x, y), 0xFF0000u);
    EXPECT_FALSE(FlattenDibOnColor(Uniform(2, 2, 0, 24), 0));

    // The skip comes after the checks above, so those run even without ImageMagick.
    if (!orvtest::HasProgram("convert"))
        GTEST_SKIP() << "ImageMagick convert not installed";
    // The alpha x * 16 + y takes each value from 0 to 255 exactly once over the 16 x 16 picture.
    // Blue stays in range as well, its lowest being 255 - 15 x 15 = 30.
    auto px = [](int x, int y) { return uint32_t(x * 16 + y) << 24 | uint32_t(x * 8) << 16 | uint32_t(y * 8) << 8 | uint32_t(255 - x * y); };
    const PackedDib dib = MakeDib(16, 16, px);
    PackedDib ours = FlattenDibOnColor(dib, 0x00336699);  // red 0x99, green 0x66, blue 0x33
    ASSERT_TRUE(ours);
    orvtest::TempDir dir;
    rasterfix::WritePam(dir / "in.pam", 16, 16, px, true);
    // '#996633' is the same colour as 0x00336699 above, written with red first.
    const auto im = rasterfix::ConvertToRgba("'" + (dir / "in.pam").string() + "' -background '#996633' -flatten", dir / "out.rgba");
    ASSERT_EQ(im.size(), 256u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            for (int shift = 0; shift < 24; shift += 8)
                EXPECT_LE(std::abs(int((At(ours, x, y) >> shift) & 0xFF) - int((im[size_t(y * 16 + x)] >> shift) & 0xFF)), 1)
                    << x << "," << y;
}

TEST(AlphaBlend, CopyColorKeepAlpha)
{
    const DeviceBitmap src = UniformBitmap(2, 2, 0x99ABCDEF);
    DeviceBitmap target = UniformBitmap(2, 2, 0x12000000);
    // The source comes first here and the target second. Colour arrives from 0x99ABCDEF, and the
    // target's own 0x12 stays on top.
    ASSERT_TRUE(CopyColorKeepAlpha(src, target));
    EXPECT_EQ(rasterfix::Pixels(target), std::vector<uint32_t>(4, 0x12ABCDEFu));

    DeviceBitmap other = UniformBitmap(3, 2, 0x12000000);
    // The sizes have to match; a target one column wider is refused and left as it was.
    EXPECT_FALSE(CopyColorKeepAlpha(src, other));
    EXPECT_EQ(other.GetRaw(0, 0), 0x12000000u);
    // A 1-bit target has no alpha byte to keep, so it is refused even at the right size.
    DeviceBitmap mono = DeviceBitmap::Create(2, 2, 1);
    EXPECT_FALSE(CopyColorKeepAlpha(src, mono));
}

}  // namespace
