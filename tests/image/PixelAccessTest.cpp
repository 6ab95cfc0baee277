/*
 * Checks how single pixels are read from packed bitmaps through GetDibPixel, GetDibPixelRgba and
 * DibPixelEquals. The fixtures write the pictures byte by byte, and the same positions are then
 * read at each depth, with y counted from the top. The two readers differ in alpha: for indexed
 * and 24-bit pictures GetDibPixel reports 255 and GetDibPixelRgba 0, while at 32 bits both return
 * the stored byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PixelFixtures.h"
#include "image/PixelAccess.h"

using namespace pixfix;

namespace {

struct Rgba {
    int r = -1, g = -1, b = -1, a = -1;
};

Rgba ViaGetDibPixel(const PackedDib& dib, int x, int y, bool* ok)
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    *ok = GetDibPixel(dib, x, y, r, g, b, a);
    return {r, g, b, a};
}

Rgba ViaRgba(const PackedDib& dib, int x, int y)
{
    Rgba p;
    GetDibPixelRgba(dib, x, y, &p.r, &p.g, &p.b, &p.a);
    return p;
}

TEST(PixelAccess, ReadsEveryDepthFromTheTop)
{
    const std::vector<uint32_t> table = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x102030};
    // 10 x 2 pictures whose top row holds index 1 at x = 9 and index 4 (or 1 for 1 bit) at x = 2.
    std::vector<int> idx(20, 0);
    // At x = 9 the pixel is the low half of byte 4 at 4 bits and bit 6 of byte 1 at 1 bit, so the
    // packing order is tested too.
    idx[9] = 1;
    struct Case {
        const char* name;
        PackedDib dib;
        Rgba at2, at9, bottom;  // GetDibPixel of (2, 0), (9, 0) and (9, 1)
        int rgbaAlpha;          // alpha of GetDibPixelRgba
    };
    std::vector<int> idx4 = idx;
    idx4[2] = 4;
    std::vector<int> idx1 = idx;
    idx1[2] = 1;
    std::vector<uint32_t> rgb(20, 0x000000);
    rgb[2] = 0x102030;
    rgb[9] = 0xFF0000;
    std::vector<uint32_t> argb(20, 0x7F000000);
    argb[2] = 0x40102030;
    argb[9] = 0xFFFF0000;
    Case cases[] = {
        {"1 bit", MakeIndexed(1, 10, 2, idx1, table), {255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}, 0},
        {"4 bits", MakeIndexed(4, 10, 2, idx4, table), {16, 32, 48, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}, 0},
        {"8 bits", MakeIndexed(8, 10, 2, idx4, table), {16, 32, 48, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}, 0},
        {"24 bits", Make24(10, 2, rgb), {16, 32, 48, 255}, {255, 0, 0, 255}, {0, 0, 0, 255}, 0},
        {"32 bits", Make32(10, 2, argb), {16, 32, 48, 64}, {255, 0, 0, 255}, {0, 0, 0, 127}, 64},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool ok = false;
        Rgba p = ViaGetDibPixel(c.dib, 2, 0, &ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(p.r, c.at2.r);
        EXPECT_EQ(p.g, c.at2.g);
        EXPECT_EQ(p.b, c.at2.b);
        EXPECT_EQ(p.a, c.at2.a);
        p = ViaGetDibPixel(c.dib, 9, 0, &ok);
        EXPECT_EQ(p.r, c.at9.r);
        EXPECT_EQ(p.a, c.at9.a);
        p = ViaGetDibPixel(c.dib, 9, 1, &ok);
        EXPECT_EQ(p.r, c.bottom.r);
        EXPECT_EQ(p.a, c.bottom.a);
        const Rgba q = ViaRgba(c.dib, 2, 0);
        EXPECT_EQ(q.r, c.at2.r);
        EXPECT_EQ(q.g, c.at2.g);
        EXPECT_EQ(q.b, c.at2.b);
        EXPECT_EQ(q.a, c.rgbaAlpha);
        // The colour argument has red in its low byte, so 0x0000FF is red and 0xFF0000 blue.
        EXPECT_TRUE(DibPixelEquals(c.dib, 9, 0, 0x0000FF));
        EXPECT_FALSE(DibPixelEquals(c.dib, 9, 0, 0xFF0000));
    }
}

TEST(PixelAccess, OutsideAndUnreadable)
{
    PackedDib dib = Make24(2, 2, {0x010101, 0x020202, 0x030303, 0x040404});
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}}) {
        // Starting from true proves that the false comes from the call.
        bool ok = true;
        ViaGetDibPixel(dib, x, y, &ok);
        EXPECT_FALSE(ok);
        const Rgba q = ViaRgba(dib, x, y);
        // The four outputs start at -1, so a sum of 0 shows that they were cleared.
        EXPECT_EQ(q.r + q.g + q.b + q.a, 0);
        // Outside the picture even black is no match.
        EXPECT_FALSE(DibPixelEquals(dib, x, y, 0));
    }
    bool ok = true;
    ViaGetDibPixel(PackedDib(), 0, 0, &ok);
    EXPECT_FALSE(ok);

    // 16 bits: GetDibPixel decodes 5-6-5, GetDibPixelRgba gives zeros.
    PackedDib w16 = CreateDib(1, 1, 16);
    // A five-bit 31 becomes 31 << 3 = 248 and a six-bit 63 becomes 63 << 2 = 252, so full white
    // stays below 255.
    orv::WriteLe16(GetDibBits(w16.Data()), 0xFFFF);
    const Rgba p = ViaGetDibPixel(w16, 0, 0, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(p.r, 248);
    EXPECT_EQ(p.g, 252);
    EXPECT_EQ(p.a, 255);
    int r = 9, g = 9, b = 9;
    // The alpha pointer may be null.
    GetDibPixelRgba(w16, 0, 0, &r, &g, &b, nullptr);
    EXPECT_EQ(r + g + b, 0);
}

}  // namespace
