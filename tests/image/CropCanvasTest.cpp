/*
 * Checks the cropping, resizing, placing and pasting of packed DIBs, and their conversion to other
 * depths and alpha values, on pictures of a few pixels. A test builds its source with the fixture
 * helpers, calls the function under test and compares the result with values worked out in the
 * test or listed in a case table. Coordinates count from the top-left. A refused request shows as
 * an empty PackedDib or a false return, so a test asserts that the result exists before it reads
 * pixels. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PictureFixtures.h"
#include "PixelFixtures.h"
#include "image/CropCanvas.h"

using fixture::Bgra;

namespace {

int Width(const PackedDib& d) { return GetDibWidth(d.Data()); }
int Height(const PackedDib& d) { return GetDibHeight(d.Data()); }

// The right and bottom corners are inclusive, so the size is right - left + 1 by bottom - top + 1
// after clamping to the picture: corners 2,1 to 4,3 give 3 x 3. A rectangle that misses the
// picture or has no area gives an empty result, not an error of another kind.
TEST(CropDib, CutsClampsAndKeepsTheTable) {
    const PackedDib src = fixture::Numbered(10, 6, 32);
    struct Case {
        int left, top, right, bottom;
        int x0, y0, w, h;  // expected source origin and size; w 0: null
    };
    const Case cases[] = {
        {0, 0, 9, 5, 0, 0, 10, 6},        // the whole picture
        {2, 1, 4, 3, 2, 1, 3, 3},         // inclusive corners
        {-5, -5, 100, 100, 0, 0, 10, 6},  // clamped
        {9, 5, 9, 5, 9, 5, 1, 1},         // the last pixel
        {10, 0, 12, 3, 0, 0, 0, 0},       // wholly right of the picture
        {4, 3, 2, 3, 0, 0, 0, 0},         // reversed corners: no area
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        const PackedDib out = CropDib(src, c.left, c.top, c.right, c.bottom);
        // An empty result has no header or pixels, so the loop must go on before the size and
        // pixel checks.
        if (c.w == 0) {
            EXPECT_FALSE(out);
            continue;
        }
        ASSERT_TRUE(out);
        ASSERT_EQ(Width(out), c.w);
        ASSERT_EQ(Height(out), c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) ASSERT_EQ(fixture::Get(out, x, y), fixture::Get(src, c.x0 + x, c.y0 + y));
    }
    // Cropping to the full extent has to reproduce the block byte for byte, header and any row
    // padding included, not just the visible pixels.
    const PackedDib whole = CropDib(src, 0, 0, 9, 5);
    ASSERT_EQ(whole.Size(), src.Size());
    EXPECT_EQ(std::memcmp(whole.Data(), src.Data(), src.Size()), 0);

    // The indices form a chequerboard. The cut starts at source pixel (1, 1), where (1 + 1) & 1 is
    // 0, and its right neighbour (2, 1) gives 1; a cut that is off by one column would swap the
    // two.
    const PackedDib dib8 = fixture::Make8(5, 5, {{1, 2, 3, 0}, {4, 5, 6, 0}}, [](int x, int y) { return (x + y) & 1; });
    const PackedDib cut8 = CropDib(dib8, 1, 1, 2, 2);
    ASSERT_TRUE(cut8);
    // The 1024 bytes are 256 entries of 4 bytes. The whole table is compared, including the
    // entries that Make8 was not given, because the crop has to carry the table over unchanged.
    EXPECT_EQ(std::memcmp(orv::DibTableOf(const_cast<PackedDib&>(cut8)), orv::DibTableOf(const_cast<PackedDib&>(dib8)), 1024), 0);
    EXPECT_EQ(*fixture::At(cut8, 0, 0), 0);
    EXPECT_EQ(*fixture::At(cut8, 1, 0), 1);

    // Pixels packed several to a byte move bit for bit from any column; the table stays.
    for (const int bits : {1, 4}) {
        SCOPED_TRACE(bits);
        std::vector<int> indices;
        // Adjacent pixels differ by 3 modulo the colour count, and rows by 1, so at both depths a
        // shift of one column or one row changes the index found.
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x) indices.push_back((x * 3 + y) % (1 << bits));
        const PackedDib packed = pixfix::MakeIndexed(bits, 11, 5, indices, {0x102030, 0x405060, 0x708090, 0xA0B0C0});
        // Column 3 does not start a byte at either depth: at 1 bit it is the fourth bit of byte 0,
        // at 4 bits the low half of byte 1. The seven columns 3 to 9 therefore have to be shifted
        // into place, as copying whole bytes would not line up.
        const PackedDib cut = CropDib(packed, 3, 1, 9, 3);
        ASSERT_TRUE(cut);
        EXPECT_EQ(GetDibBitCount(cut.Data()), bits);
        ASSERT_EQ(Width(cut), 7);
        ASSERT_EQ(Height(cut), 3);
        // The table follows the 40-byte header and takes 4 bytes for each of 2^bits entries, which
        // is 8 bytes at 1 bit and 64 at 4 bits.
        EXPECT_EQ(std::memcmp(cut.Data() + 40, packed.Data() + 40, 4u << bits), 0);
        // The leftmost pixel of a byte sits in its highest bits. For x = 3 at 4 bits this reads
        // byte 1 with a shift of 0, the low half; at 1 bit it reads byte 0 with a shift of 4.
        const auto index = [bits](const PackedDib& d, int x, int y) {
            const int perByte = 8 / bits;
            return (pixfix::TopRow(d, y)[x / perByte] >> ((perByte - 1 - x % perByte) * bits)) & ((1 << bits) - 1);
        };
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 7; ++x) ASSERT_EQ(index(cut, x, y), index(packed, x + 3, y + 1)) << x << "," << y;
    }
    EXPECT_FALSE(CropDib(PackedDib(), 0, 0, 1, 1));
}

// The source stays at the top-left, so growing adds pixels at the right and bottom and shrinking
// cuts them there. Added pixels are black; the 255 in the expected value is the alpha that
// fixture::Get reports for 24-bit pixels.
TEST(SetDibCanvasSize, KeepsTheTopLeftCorner) {
    const PackedDib src = fixture::Numbered(4, 3, 24);
    // The sizes cover growing both ways, shrinking both ways, and 5 x 1, which grows the width
    // while cutting the height.
    for (auto [w, h] : {std::pair{6, 5}, std::pair{2, 2}, std::pair{5, 1}}) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        const PackedDib out = SetDibCanvasSize(src, w, h);
        ASSERT_TRUE(out);
        ASSERT_EQ(Width(out), w);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const Bgra want = x < 4 && y < 3 ? fixture::Get(src, x, y) : Bgra{0, 0, 0, 255};
                EXPECT_EQ(fixture::Get(out, x, y), want) << x << "," << y;
            }
    }
    // A zero or negative side is refused, and so is a 1-bit source even when the new size is
    // valid.
    EXPECT_FALSE(SetDibCanvasSize(src, 0, 4));
    EXPECT_FALSE(SetDibCanvasSize(src, 4, -1));
    EXPECT_FALSE(SetDibCanvasSize(CreateDib(2, 2, 1), 4, 4));
}

// The side of the square is the longer side of the picture, and the surplus is split in two. A 4 x
// 1 picture leaves 3 rows: two go above it and one below, hence y0 = 2. A 1 x 4 picture leaves 3
// columns: one goes to the left and two to the right, hence x0 = 1.
TEST(MakeDibSquare, CentresWithTheOddSurplusTopOrRight) {
    const Bgra on{1, 2, 3, 255};
    struct Case {
        int w, h;
        int x0, y0;  // where the picture lands, from the top-left
    };
    const Case cases[] = {{4, 1, 0, 2}, {1, 4, 1, 0}, {5, 2, 0, 2}, {3, 3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        const PackedDib out = MakeDibSquare(fixture::Uniform(c.w, c.h, 32, on));
        ASSERT_TRUE(out);
        const int side = std::max(c.w, c.h);
        ASSERT_EQ(Width(out), side);
        ASSERT_EQ(Height(out), side);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                // Pixels outside the picture have to be zero in all four bytes, so the padding is
                // fully transparent and not opaque black.
                const bool inside = x >= c.x0 && x < c.x0 + c.w && y >= c.y0 && y < c.y0 + c.h;
                EXPECT_EQ(fixture::Get(out, x, y), inside ? on : Bgra({0, 0, 0, 0})) << x << "," << y;
            }
    }
    // The padding needs an alpha byte to be transparent, and a 24-bit picture is refused.
    EXPECT_FALSE(MakeDibSquare(fixture::Uniform(2, 3, 24, on)));
}

// The source is copied at its own scale from the top-left of the placement. A placement smaller
// than the source cuts it and a larger one does not stretch it; whatever the copy leaves uncovered
// keeps the fill.
TEST(PlaceDibOnCanvas, FillsPlacesAndClipsEverySide) {
    const PackedDib src = fixture::Numbered(4, 4, 32);
    const uint32_t fill = 0x80402010;  // blue 0x10, green 0x20, red 0x40, alpha 0x80
    const Bgra filled{0x10, 0x20, 0x40, 0x80};
    struct Case {
        Rect placement;
        int w, h;
    };
    const Case cases[] = {
        {Rect(1, 2, 5, 6), 6, 6},      // whole picture inside
        {Rect(-2, -1, 2, 3), 5, 5},    // negative position: the top-left is cut
        {Rect(3, 3, 5, 4), 5, 5},      // 2 x 1 of the source only, clipped at the right
        {Rect(10, 10, 14, 14), 3, 3},  // wholly outside: only the fill
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.placement.left << "," << c.placement.top);
        const PackedDib out = PlaceDibOnCanvas(src, c.w, c.h, c.placement, fill);
        ASSERT_TRUE(out);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                // Here (j, i) is the source pixel that would land on canvas pixel (x, y). With the
                // placement at -2,-1, canvas pixel (0, 0) shows source pixel (2, 1).
                const int j = x - c.placement.left, i = y - c.placement.top;
                const bool copied = j >= 0 && i >= 0 && j < c.placement.Width() && i < c.placement.Height() && j < 4 && i < 4;
                EXPECT_EQ(fixture::Get(out, x, y), copied ? fixture::Get(src, j, i) : filled) << x << "," << y;
            }
    }
    // A canvas without width is refused, and so is a 24-bit source.
    EXPECT_FALSE(PlaceDibOnCanvas(src, 0, 3, Rect(0, 0, 1, 1), 0));
    EXPECT_FALSE(PlaceDibOnCanvas(fixture::Uniform(2, 2, 24, filled), 3, 3, Rect(0, 0, 2, 2), 0));
}

// The paste overwrites all four bytes, alpha included, with no blending. It works in place on the
// destination and reports success even when the position leaves nothing to copy, as at 12,0.
TEST(PasteDibAt, CopiesEveryByteClippedOnAllSides) {
    const PackedDib src = fixture::Numbered(10, 10, 32);
    struct Case {
        int x, y;
        int copied;  // pixels expected to change
    };
    // The counts follow from clipping a 10 x 10 source to a 12 x 12 destination: at 5,5 there are
    // 12 - 5 = 7 columns and rows left, so 49; at -3,-2 there remain 7 columns and 8 rows; at 2,-9
    // one row of 10.
    const Case cases[] = {{5, 5, 49}, {12, 0, 0}, {0, 12, 0}, {-3, -2, 7 * 8}, {-10, 0, 0}, {2, -9, 10}, {0, 0, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // The destination is rebuilt for each case, since the paste of the previous case would
        // otherwise remain in it.
        PackedDib dst = fixture::Uniform(12, 12, 32, Bgra{9, 9, 9, 9});
        ASSERT_TRUE(PasteDibAt(dst, src, c.x, c.y));
        int changed = 0;
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x) {
                const int j = x - c.x, i = y - c.y;
                if (j >= 0 && i >= 0 && j < 10 && i < 10) {
                    EXPECT_EQ(fixture::Get(dst, x, y), fixture::Get(src, j, i));
                    ++changed;
                } else {
                    EXPECT_EQ(fixture::Get(dst, x, y), (Bgra{9, 9, 9, 9}));
                }
            }
        EXPECT_EQ(changed, c.copied);
    }
    // Both pictures have to be 32 bits deep: the first call fails on the destination, the second
    // on the source.
    PackedDib dst24 = fixture::Uniform(4, 4, 24, Bgra{});
    EXPECT_FALSE(PasteDibAt(dst24, src, 0, 0));
    PackedDib dst32 = fixture::Uniform(4, 4, 32, Bgra{});
    EXPECT_FALSE(PasteDibAt(dst32, dst24, 0, 0));
}

// The new alpha is alpha * mask / 256, rounded down. A full mask therefore still lowers the alpha
// slightly: 255 * 255 / 256 gives 254, and an alpha of 1 drops to 0. The colour bytes stay as they
// are.
TEST(MultiplyDibAlphaByMask, DividesBy256) {
    struct Case {
        uint8_t alpha, mask, want;
    };
    const Case cases[] = {{255, 255, 254}, {1, 255, 0}, {255, 0, 0}, {200, 128, 100}, {0, 255, 0}};
    for (const Case& c : cases) {
        const PackedDib dib = fixture::Uniform(3, 2, 32, Bgra{10, 20, 30, c.alpha});
        // The mask value is taken from the blue byte. The other bytes hold 77, so reading one of
        // them instead would give a wrong alpha, such as 76 for an alpha of 255.
        const PackedDib mask = fixture::Uniform(3, 2, 32, Bgra{c.mask, 77, 77, 77});
        const PackedDib out = MultiplyDibAlphaByMask(dib, mask);
        ASSERT_TRUE(out);
        EXPECT_EQ(fixture::Get(out, 2, 1), (Bgra{10, 20, 30, c.want})) << int{c.alpha} << "*" << int{c.mask};
    }
    const PackedDib dib = fixture::Uniform(3, 2, 32, Bgra{});
    // The sizes have to match side by side: 2 x 3 is refused against 3 x 2 although the pixel
    // count is equal. A 24-bit mask is refused too.
    EXPECT_FALSE(MultiplyDibAlphaByMask(dib, fixture::Uniform(2, 3, 32, Bgra{})));
    EXPECT_FALSE(MultiplyDibAlphaByMask(dib, fixture::Uniform(3, 2, 24, Bgra{})));
}

// With keying switched off, the colour argument plays no part. Sources below 32 bits come out with
// alpha 255, whatever the fourth byte of the table entry holds, while a 32-bit source keeps its
// own alpha, as the 33 shows.
TEST(ConvertDibTo32, ReadsEveryDepthAndKeepsAlpha) {
    const PackedDib dib8 = fixture::Make8(3, 2, {{1, 2, 3, 0}, {4, 5, 6, 0}}, [](int x, int) { return x == 1; });
    PackedDib dib1 = CreateDib(9, 1, 1);
    orv::DibTableOf(dib1)[1] = RGBQUAD{255, 255, 255, 0};
    *fixture::At(dib1, 0, 0) = 0x40;  // pixel 1 white
    struct Case {
        const char* name;
        PackedDib dib;
        int x;
        Bgra want;
    };
    // The paletted sources are duplicated so that each case owns its block; the 1-bit one serves
    // twice, once for its white pixel and once for a black one.
    Case cases[] = {
        {"8", DuplicateDib(dib8), 1, {4, 5, 6, 255}},
        {"1", DuplicateDib(dib1), 1, {255, 255, 255, 255}},
        {"1 black", DuplicateDib(dib1), 0, {0, 0, 0, 255}},
        {"24", fixture::Uniform(2, 2, 24, {7, 8, 9, 0}), 1, {7, 8, 9, 255}},
        {"32", fixture::Uniform(2, 2, 32, {7, 8, 9, 33}), 1, {7, 8, 9, 33}},
    };
    for (Case& c : cases) {
        const PackedDib out = ConvertDibTo32(c.dib, false, 0);
        ASSERT_TRUE(out) << c.name;
        EXPECT_EQ(GetDibBitCount(out.Data()), 32);
        EXPECT_EQ(fixture::Get(out, c.x, 0), c.want) << c.name;
    }
    // Unlike ConvertDibTo24, this conversion does not take 16-bit pictures.
    EXPECT_FALSE(ConvertDibTo32(CreateDib(2, 2, 16), false, 0));
}

// Closeness to the key lowers the alpha gradually. For grey 128 against white the lightness
// differs by dL = 127/255, and the source alpha is scaled by 1 - (1 - dL)^3 = 0.873: 255 becomes
// 222 and 100 becomes 87, both rounded down. Pixels near a coloured key also lose their hue and
// turn grey.
TEST(ConvertDibTo32, KeyColourIsTakenOutSoftly) {
    struct Case {
        Bgra pixel;  // alpha: the source alpha of a 32-bit picture
        COLORREF key;
        Bgra want;
    };
    // A COLORREF keeps red in its low byte, whereas Bgra lists blue first, so the key 0x0000FF and
    // the pixel {0, 0, 255} are both red.
    const COLORREF white = 0xFFFFFF, red = 0x0000FF, blue = 0xFF0000;
    const Case cases[] = {
        {{255, 255, 255, 255}, white, {255, 255, 255, 0}},    // the key itself
        {{0, 0, 0, 255}, white, {0, 0, 0, 255}},              // dL = 1
        {{128, 128, 128, 255}, white, {128, 128, 128, 222}},  // 1 - (128/255)^3
        {{128, 128, 128, 100}, white, {128, 128, 128, 87}},   // scales the source alpha
        {{0, 0, 255, 255}, white, {0, 0, 255, 255}},          // saturated: kept
        {{190, 190, 200, 255}, white, {190, 190, 200, 105}},  // low saturation, grey key
        {{0, 0, 255, 255}, red, {212, 212, 212, 0}},          // the coloured key: greyed, gone
        {{0, 0, 128, 255}, red, {191, 191, 191, 57}},         // same hue, darker
        {{10, 10, 250, 255}, red, {213, 213, 213, 2}},        // near the key
        {{0, 0, 255, 255}, blue, {0, 0, 255, 243}},           // far hue: colour kept
        {{128, 128, 128, 255}, red, {128, 128, 128, 255}},    // grey pixel, coloured key
    };
    for (const Case& c : cases) {
        const PackedDib dib = fixture::Uniform(2, 2, 32, c.pixel);
        const PackedDib out = ConvertDibTo32(dib, true, c.key);
        ASSERT_TRUE(out);
        EXPECT_EQ(fixture::Get(out, 1, 1), c.want)
            << int{c.pixel[2]} << "," << int{c.pixel[1]} << "," << int{c.pixel[0]} << " key " << std::hex << c.key;
    }
    // A picture mixing colours: each pixel keyed on its own (no effect carried over).
    const PackedDib mixed = fixture::Make(3, 1, 24, [](int x, int) {
        return x == 1 ? Bgra{0, 0, 0, 0} : Bgra{255, 255, 255, 0};
    });
    // A 24-bit source has no alpha of its own, so keying starts from 255: the black pixel between
    // the two white ones stays fully opaque.
    const PackedDib out = ConvertDibTo32(mixed, true, white);
    EXPECT_EQ(fixture::Get(out, 0, 0)[3], 0);
    EXPECT_EQ(fixture::Get(out, 1, 0)[3], 255);
    EXPECT_EQ(fixture::Get(out, 2, 0)[3], 0);
}

// Pixels whose index equals the given one get alpha 0 but keep their table colour; the rest get
// 255. The values -1 and 300 lie outside the range of a byte index, match no pixel and leave the
// picture opaque.
TEST(ExpandDib8ToAlpha32, TransparentIndexGetsAlphaZero) {
    const std::vector<RGBQUAD> table = {{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}};
    const PackedDib dib = fixture::Make8(3, 1, table, [](int x, int) { return static_cast<uint8_t>(x); });
    for (int index : {-1, 0, 2, 300}) {
        const PackedDib out = ExpandDib8ToAlpha32(dib, index);
        ASSERT_TRUE(out);
        for (int x = 0; x < 3; ++x) {
            const RGBQUAD& q = table[static_cast<size_t>(x)];
            EXPECT_EQ(fixture::Get(out, x, 0), (Bgra{q.rgbBlue, q.rgbGreen, q.rgbRed, static_cast<uint8_t>(x == index ? 0 : 255)}));
        }
    }
    // A source without a palette is refused.
    EXPECT_FALSE(ExpandDib8ToAlpha32(fixture::Uniform(2, 2, 24, Bgra{}), 0));
}

TEST(ConvertDibTo24OverColor, BlendsOrDropsAlpha) {
    struct Case {
        Bgra pixel;
        COLORREF background;
        Bgra want;
    };
    // Blending gives (background * (255 - alpha) + colour * alpha) / 255, rounded down. In the
    // last case the background 0x204060 has blue 0x20 = 32, green 64 and red 96, so the blue byte
    // is (32 * 127 + 200 * 128) / 255 = 116. With kNoBackgroundColor the alpha is simply dropped,
    // even for a transparent pixel.
    const Case cases[] = {
        {{10, 20, 30, 0}, 0x0000FF, {0, 0, 255, 255}},               // transparent over red
        {{10, 20, 30, 0}, kNoBackgroundColor, {10, 20, 30, 255}},     // no background
        {{10, 20, 30, 255}, 0x00FF00, {10, 20, 30, 255}},             // opaque
        {{200, 100, 0, 128}, 0x204060, {(32 * 127 + 200 * 128) / 255, (64 * 127 + 100 * 128) / 255, 96 * 127 / 255, 255}},
    };
    for (const Case& c : cases) {
        const PackedDib out = ConvertDibTo24OverColor(fixture::Uniform(3, 3, 32, c.pixel), c.background);
        ASSERT_TRUE(out);
        EXPECT_EQ(GetDibBitCount(out.Data()), 24);
        EXPECT_EQ(fixture::Get(out, 2, 2), c.want) << std::hex << c.background;
    }
    // Paletted pixels count as opaque, so the black background does not show through. A 16-bit
    // source is refused.
    const PackedDib dib8 = fixture::Make8(2, 1, {{1, 2, 3, 0}}, [](int, int) { return 0; });
    EXPECT_EQ(fixture::Get(ConvertDibTo24OverColor(dib8, 0), 1, 0), (Bgra{1, 2, 3, 255}));
    EXPECT_FALSE(ConvertDibTo24OverColor(CreateDib(2, 2, 16), 0));
}

}  // namespace
