/*
 * Tests the CDIB operations that replace or recolour a whole picture: cropping, canvas changes,
 * resizing, depth conversion and palette reduction. Most tests wrap a duplicate of a source block
 * in a CDIB, run one operation and compare the result with the untouched source. An operation that
 * does not support a depth, or gets unusable arguments, is expected to leave the block exactly as
 * it was, which SameBlock checks byte by byte.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <tuple>

#include "PictureFixtures.h"
#include "image/Cdib.h"
#include "image/ConvolutionFilters.h"
#include "image/CropCanvas.h"

using fixture::Bgra;
using fixture::Holding;

namespace {

bool SameBlock(const CDIB& d, const PackedDib& dib) {
    // The size is compared first, which also keeps memcmp within both blocks. Header and colour
    // table count as well as the pixels.
    return d.m_hDIB.Size() == dib.Size() && std::memcmp(d.m_hDIB.Data(), dib.Data(), dib.Size()) == 0;
}

TEST(CdibOperations, CropOrdersAndClampsTheCorners) {
    const PackedDib src = fixture::Numbered(100, 50, 24);
    struct Case {
        int left, top, right, bottom;
        int x0, y0, w, h;
    };
    // Both corners are included, so 10 and 5 become columns 5 to 10, six wide. Each coordinate is
    // clamped into the picture before measuring: 120 and 130 both become 99, which leaves a single
    // column.
    const Case cases[] = {
        {-5, -5, 1000, 1000, 0, 0, 100, 50},
        {10, 0, 5, 9, 5, 0, 6, 10},    // corners swapped
        {99, 49, 120, 60, 99, 49, 1, 1},
        {120, 3, 130, 3, 99, 3, 1, 1},  // both beyond the right: the last column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        CDIB d = Holding(DuplicateDib(src));
        d.Crop(c.left, c.top, c.right, c.bottom);
        ASSERT_EQ(d.GetWidth(), c.w);
        ASSERT_EQ(d.GetHeight(), c.h);
        EXPECT_EQ(fixture::Get(d.m_hDIB, 0, 0), fixture::Get(src, c.x0, c.y0));
        EXPECT_EQ(fixture::Get(d.m_hDIB, c.w - 1, c.h - 1), fixture::Get(src, c.x0 + c.w - 1, c.y0 + c.h - 1));
    }
    // Cropping must also work where two pixels share a byte; columns 1 to 2 give a width of 2 and
    // the depth stays 4.
    const PackedDib four = CreateDib(8, 8, 4);
    CDIB d = Holding(DuplicateDib(four));
    EXPECT_TRUE(d.Crop(1, 1, 2, 2));
    EXPECT_EQ(d.GetWidth(), 2);
    EXPECT_EQ(d.GetBitCount(), 4);
    CDIB empty;
    EXPECT_FALSE(empty.Crop(0, 0, 1, 1));
    EXPECT_TRUE(empty.IsEmpty());
}

TEST(CdibOperations, ExpandCanvasGrowsAndClipsNegativeMargins) {
    const PackedDib src = fixture::Numbered(4, 3, 32);
    struct Case {
        int left, top, right, bottom;
    };
    // A negative margin cuts pixels away. For {-1, -2, 2, 0} the size is 4 - 1 + 2 = 5 by 3 - 2 =
    // 1.
    const Case cases[] = {{1, 2, 3, 4}, {0, 0, 0, 0}, {-1, -2, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << "," << c.top << "," << c.right << "," << c.bottom);
        CDIB d = Holding(DuplicateDib(src));
        d.ExpandCanvas(c.left, c.top, c.right, c.bottom);
        const int w = 4 + c.left + c.right, h = 3 + c.top + c.bottom;
        ASSERT_EQ(d.GetWidth(), w);
        ASSERT_EQ(d.GetHeight(), h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Subtracting the margin maps a canvas position back to the source: with left -1
                // and top -2, canvas pixel (0, 0) is source pixel (1, 2). Positions that map
                // outside the source must be fully zero, alpha included.
                const int j = x - c.left, i = y - c.top;
                const Bgra want = j >= 0 && i >= 0 && j < 4 && i < 3 ? fixture::Get(src, j, i) : Bgra{0, 0, 0, 0};
                EXPECT_EQ(fixture::Get(d.m_hDIB, x, y), want) << x << "," << y;
            }
    }
    CDIB d = Holding(fixture::Numbered(4, 3, 32));
    d.ExpandCanvas(-4, 0, 0, 0);  // nothing would be left
    EXPECT_EQ(d.GetWidth(), 4);
    CDIB d24 = Holding(fixture::Numbered(4, 3, 24));
    d24.ExpandCanvas(1, 1, 1, 1);
    EXPECT_EQ(d24.GetWidth(), 4);
}

TEST(CdibOperations, WrappersRespectTheirDepths) {
    // Each operation on each depth: whether the picture is replaced (or changed in place).
    struct Case {
        const char* name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*op)(CDIB&);
        int bits;
        bool changes;
    };
    // It has to be static: a lambda without captures may use a static local, but not an ordinary
    // one.
    static const CDIB mask = Holding(fixture::Uniform(6, 4, 32, Bgra{128, 0, 0, 0}));
    const Case cases[] = {
        {"filter 24", [](CDIB& d) { d.ApplyFilter(FILTER_FIND_EDGES); }, 24, true},
        {"filter 8", [](CDIB& d) { d.ApplyFilter(FILTER_FIND_EDGES); }, 8, false},
        {"square 32", [](CDIB& d) { d.MakeSquare(); }, 32, true},
        {"square 24", [](CDIB& d) { d.MakeSquare(); }, 24, false},
        {"canvas 32", [](CDIB& d) { d.ResizeCanvas(3, 3, 0, 0, 3, 3, 0); }, 32, true},
        {"canvas 24", [](CDIB& d) { d.ResizeCanvas(3, 3, 0, 0, 3, 3, 0); }, 24, false},
        {"mask 32", [](CDIB& d) { d.MultiplyAlphaByMask(mask); }, 32, true},
        {"mask 24", [](CDIB& d) { d.MultiplyAlphaByMask(mask); }, 24, false},
        {"resize 24", [](CDIB& d) { d.Resize(3, 2); }, 24, true},
        {"resample 32", [](CDIB& d) { d.Resample(12, 8); }, 32, true},
        {"resize 8", [](CDIB& d) { d.Resize(3, 2); }, 8, false},
        {"resize 0", [](CDIB& d) { d.Resize(0, 2); }, 24, false},
        {"to 32 from 8", [](CDIB& d) { d.ConvertTo32(false, 0); }, 8, true},
        {"to 24 from 32", [](CDIB& d) { d.ConvertTo24(0xFFFFFF); }, 32, true},
        {"to 24 from 4", [](CDIB& d) { d.ConvertTo24(0xFFFFFF); }, 4, true},
        {"to 24 from 1", [](CDIB& d) { d.ConvertTo24(0xFFFFFF); }, 1, true},
        {"index 8 without one", [](CDIB& d) { d.ApplyTransparentIndex(); }, 8, false},
    };
    for (const Case& c : cases) {
        PackedDib src;
        if (c.bits <= 8)
            src = CreateDib(6, 4, static_cast<uint16_t>(c.bits));
        else
            src = fixture::Numbered(6, 4, c.bits);
        // The object works on its own copy, so src remains the reference for the comparison.
        CDIB d = Holding(DuplicateDib(src));
        c.op(d);
        EXPECT_EQ(!SameBlock(d, src), c.changes) << c.name;
        // Each operation also runs on an empty object, which must stay empty rather than gain a
        // picture.
        CDIB empty;
        c.op(empty);
        EXPECT_TRUE(empty.IsEmpty()) << c.name;
    }
}

TEST(CdibOperations, ApplyTransparentIndexUsesTheObjectsIndex) {
    // The three pixels have indexes 0, 1 and 0. With index 1 marked as transparent, the middle one
    // keeps its colour but gets alpha 0, and index 0 becomes opaque.
    CDIB d = Holding(fixture::Make8(3, 1, {{1, 2, 3, 0}, {4, 5, 6, 0}}, [](int x, int) { return x == 1; }));
    d.SetTransparentIndex(1);
    d.ApplyTransparentIndex();
    ASSERT_EQ(d.GetBitCount(), 32);
    EXPECT_EQ(fixture::Get(d.m_hDIB, 0, 0), (Bgra{1, 2, 3, 255}));
    EXPECT_EQ(fixture::Get(d.m_hDIB, 1, 0), (Bgra{4, 5, 6, 0}));
}

TEST(CdibOperations, GetPixelReadsFromTheTopLeft) {
    const CDIB d = Holding(fixture::Numbered(5, 4, 32));
    int alpha = -1;
    EXPECT_EQ(d.GetPixel(3, 1, &alpha), 0x00030104u);  // red 4, green 1, blue 3
    EXPECT_EQ(alpha, 252);
    // Without an alpha channel the pixel is reported as opaque, 255.
    const CDIB d24 = Holding(fixture::Numbered(5, 4, 24));
    EXPECT_EQ(d24.GetPixel(3, 1, &alpha), 0x00030104u);
    EXPECT_EQ(alpha, 255);
    // Outside the picture the colour is 0 and the alpha variable is not written, so the -1 set
    // here survives. Column 5 is the first one beyond a width of 5.
    alpha = -1;
    EXPECT_EQ(d.GetPixel(5, 0, &alpha), 0u);
    EXPECT_EQ(alpha, -1);
    const DeviceBitmap b = d.CreateDDBObject();
    ASSERT_EQ(b.Width(), 5);
    EXPECT_EQ(b.GetPixel(3, 1), 0x00030104u);
    EXPECT_TRUE(CDIB().CreateDDBObject().IsNull());
}

std::set<std::tuple<int, int, int>> ColoursOf(const PackedDib& dib) {
    std::set<std::tuple<int, int, int>> colours;
    const int w = GetDibWidth(dib.Data()), h = GetDibHeight(dib.Data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Bgra p = fixture::Get(dib, x, y);
            // Pixels are stored blue first; the tuples are red, green, blue, and the expected sets
            // must use that order.
            colours.emplace(p[2], p[1], p[0]);
        }
    return colours;
}

TEST(CdibOperations, ConvertToIndexed8) {
    const std::vector<Bgra> colours = {{10, 20, 30, 255}, {250, 0, 0, 0}, {0, 250, 0, 128}};
    const PackedDib src = fixture::Make(5, 3, 32, [&](int x, int y) { return colours[static_cast<size_t>((x + y) % 3)]; });
    CDIB d = Holding(DuplicateDib(src));
    d.ConvertToIndexed8();
    ASSERT_EQ(d.GetBitCount(), 8);
    // The table has its full 256 entries even though the picture uses three colours.
    EXPECT_EQ(d.m_palDIB.GetEntryCount(), 256);
    // Laid over white first: the transparent blue became white, the half-transparent green a mix.
    const std::set<std::tuple<int, int, int>> want = {{30, 20, 10}, {255, 255, 255}, {(255 * 127) / 255, (255 * 127 + 250 * 128) / 255, (255 * 127) / 255}};
    // The half-transparent green comes to 32385 / 255 = 127 for red and blue and 64385 / 255 = 252
    // for green, rounded down.
    EXPECT_EQ(ColoursOf(d.m_hDIB), want);

    const PackedDib before = DuplicateDib(d.m_hDIB);
    d.ConvertToIndexed8();  // already 8 bits
    EXPECT_TRUE(SameBlock(d, before));
}

TEST(CdibOperations, ApplyPalette8ChoosesOnlyTheListsColours) {
    const PackedDib src = fixture::Make(16, 16, 24, [](int x, int y) {
        return Bgra{static_cast<uint8_t>(16 * x), static_cast<uint8_t>(16 * y), 20, 0};
    });
    // RGBQUAD starts with blue, so the second entry is blue 200, green 40, red 20. The comparison
    // below therefore goes by field name.
    const std::vector<RGBQUAD> list = {{255, 255, 255, 0}, {200, 40, 20, 0}, {40, 200, 20, 0}};
    CDIB d = Holding(DuplicateDib(src));
    d.ApplyPalette8(list);
    ASSERT_EQ(d.GetBitCount(), 8);
    for (const auto& [r, g, b] : ColoursOf(d.m_hDIB)) {
        bool listed = false;
        for (const RGBQUAD& q : list) listed |= q.rgbRed == r && q.rgbGreen == g && q.rgbBlue == b;
        EXPECT_TRUE(listed) << r << "," << g << "," << b;  // no black from the unused entries
    }
    // An empty list offers no colour to choose, so the picture keeps its 24 bits.
    CDIB untouched = Holding(DuplicateDib(src));
    untouched.ApplyPalette8({});
    EXPECT_TRUE(SameBlock(untouched, src));
}

}  // namespace
