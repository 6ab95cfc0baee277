#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "image/FloodFill.h"
#include "RasterFixtures.h"

using rasterfix::At;
using rasterfix::MakeDib;

namespace {

uint32_t Argb(int r, int g, int b, int a = 255) { return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b); }

// Letters of the little pictures below.
uint32_t ColourOf(char c)
{
    switch (c) {
    case '.': return Argb(255, 255, 255);
    case '#': return Argb(0, 0, 0);
    case 'g': return Argb(0, 8, 0, 10);  // within 8 of black, whatever its alpha
    case 'M': return Argb(250, 0, 255);  // 5 from magenta
    case 'm': return Argb(255, 0, 255);  // magenta itself
    case 'n': return Argb(245, 0, 255);  // 10 from magenta, 5 from 'M'
    default: return Argb(255, 0, 0);
    }
}

PackedDib Picture(const std::vector<std::string>& rows)
{
    return MakeDib(int(rows[0].size()), int(rows.size()), [&](int x, int y) { return ColourOf(rows[size_t(y)][size_t(x)]); });
}

std::vector<std::string> MaskRows(const PackedDib& mask)
{
    std::vector<std::string> rows;
    for (int y = 0; y < GetDibHeight(mask.Data()); ++y) {
        std::string r;
        for (int x = 0; x < GetDibWidth(mask.Data()); ++x) {
            const uint32_t v = At(mask, x, y);
            r += v == 0xFFFFFFFFu ? 'x' : v == 0 ? '.' : '?';
        }
        rows.push_back(r);
    }
    return rows;
}

struct FillCase {
    const char* name;
    std::vector<std::string> picture;
    int x, y, tolerance;
    std::vector<std::string> expected;
};

TEST(FloodFill, RegionsAreFourConnected)
{
    const FillCase cases[] = {
        {"two areas, one filled", {"##.##", "##.##", "#...#"}, 0, 0, 0, {"xx...", "xx...", "x...."}},
        {"diagonal does not connect", {"#.", ".#"}, 0, 0, 0, {"x.", ".."}},
        {"u-turn through a column", {"#.#", "#.#", "###"}, 2, 0, 0, {"x.x", "x.x", "xxx"}},
        {"tolerance takes near colours", {"#g.", "..."}, 0, 0, 8, {"xx.", "..."}},
        {"tolerance just short", {"#g.", "..."}, 0, 0, 7, {"x..", "..."}},
        {"whole picture, all edges", {"...", "...", "..."}, 1, 1, 0, {"xxx", "xxx", "xxx"}},
        {"seed in the bottom row", {"..#", "#.#", "#.."}, 1, 2, 0, {"xx.", ".x.", ".xx"}},
        // Magenta marks filled pixels: a magenta seed fills nothing.
        {"magenta seed", {"mm", "mm"}, 0, 0, 50, {"..", ".."}},
        // The walk along a filled column also passes unfilled pixels near magenta and fills from
        // their neighbours, though those touch the region only at a corner.
        {"walk passes near-magenta", {"#.", "M#"}, 0, 0, 10, {"x.", ".x"}},
        {"walk stops at other colours", {"#.", ".#"}, 0, 0, 10, {"x.", ".."}},
        // A seed near magenta: filled pixels still match it, and the fill still ends.
        {"seed near magenta", {"MM.", "nM.", "..."}, 0, 0, 10, {"xx.", "xx.", "..."}},
    };
    for (const FillCase& c : cases) {
        const PackedDib mask = FloodFillDib(Picture(c.picture), c.x, c.y, c.tolerance);
        ASSERT_TRUE(mask) << c.name;
        EXPECT_EQ(GetDibBitCount(mask.Data()), 32) << c.name;
        EXPECT_EQ(MaskRows(mask), c.expected) << c.name;
    }
}

TEST(FloodFill, AddsToAGivenMaskAndRefusesBadInput)
{
    const PackedDib pic = Picture({"#.", "#."});
    PackedDib mask = CreateDib(2, 2, 32);
    uint8_t* row0 = rasterfix::Row(mask, 0);
    std::memset(row0 + 4, 0xFF, 4);  // (1, 0) already selected
    mask = FloodFillDib(pic, 0, 1, 0, std::move(mask));
    ASSERT_TRUE(mask);
    EXPECT_EQ(MaskRows(mask), (std::vector<std::string>{"xx", "x."}));

    const PackedDib untouched = Picture({"#."});
    EXPECT_EQ(MaskRows(FloodFillDib(untouched, 5, 0, 0)), (std::vector<std::string>{".."}));  // seed outside
    EXPECT_EQ(MaskRows(FloodFillDib(untouched, 0, -1, 0)), (std::vector<std::string>{".."}));
    EXPECT_FALSE(FloodFillDib(rasterfix::Uniform(2, 2, 0, 24), 0, 0, 0));
    EXPECT_FALSE(FloodFillDib(untouched, 0, 0, 0, CreateDib(3, 1, 32)));  // mask of another size
    EXPECT_FALSE(FloodFillDib(untouched, 0, 0, 0, CreateDib(2, 1, 24)));
    EXPECT_FALSE(FloodFillDib(PackedDib(), 0, 0, 0));
}

TEST(FloodFill, DeepSerpentineOnAFullSizedPicture)
{
    // 4096 x 4096: corridors 31 rows high between one-row walls, each wall open at alternating
    // ends. The fill nests once per column of the path, about half a million levels deep, more
    // than a call stack holds.
    const int n = 4096;
    auto open = [](int x, int y) { return y % 32 != 31 || x == ((y / 32) % 2 == 0 ? n - 1 : 0); };
    const PackedDib maze = MakeDib(n, n, [&](int x, int y) { return open(x, y) ? 0xFFFFFFFFu : 0xFF000000u; });
    const PackedDib mask = FloodFillDib(maze, 0, 0, 0);
    ASSERT_TRUE(mask);
    size_t wrong = 0;
    for (int y = 0; y < n; ++y) {
        const uint8_t* row = rasterfix::Row(mask, y);
        for (int x = 0; x < n; ++x)
            wrong += (row[4 * x] == 255) != open(x, y);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(FloodFill, MakeColorTransparentAtLowersAlphaByDistance)
{
    // Key (100, 100, 100) at (0, 0), the tested pixel at (1, 0).
    struct Case {
        uint32_t pixel;
        int tolerance;
        int alpha;
    };
    const Case cases[] = {
        {Argb(100, 100, 100), 30, 0},      // the key colour loses everything
        {Argb(110, 110, 110), 30, 50},     // c = 6, d = 300: loses 255 - 50
        {Argb(100, 100, 123), 30, 88},     // d = 529
        {Argb(100, 100, 139), 30, 253},    // d = 1521, just inside the cap of 1530
        {Argb(100, 100, 140), 30, 255},    // d = 1600 is capped: nothing changes
        {Argb(110, 110, 110, 20), 30, 0},  // loses at most its own alpha
        {Argb(100, 100, 100), 0, 0},       // c = 1
        {Argb(100, 100, 115), 9, 225},     // d = 225
        {Argb(100, 100, 116), 9, 255},     // d = 256, capped at 255
    };
    for (const Case& c : cases) {
        const PackedDib dib = MakeDib(2, 1, [&](int x, int) { return x == 0 ? Argb(100, 100, 100) : c.pixel; });
        const PackedDib out = MakeColorTransparentAt(dib, 0, 0, false, c.tolerance);
        ASSERT_TRUE(out);
        EXPECT_EQ(At(out, 1, 0), (c.pixel & 0xFFFFFFu) | uint32_t(c.alpha) << 24) << std::hex << c.pixel << " " << std::dec << c.tolerance;
        EXPECT_EQ(At(dib, 1, 0), c.pixel);  // the input stays
    }

    const PackedDib single = rasterfix::Uniform(1, 1, Argb(7, 8, 9));
    EXPECT_EQ(At(MakeColorTransparentAt(single, 0, 0, true, 30), 0, 0), Argb(7, 8, 9, 0));
    EXPECT_FALSE(MakeColorTransparentAt(single, 1, 0, false, 30));
    EXPECT_FALSE(MakeColorTransparentAt(rasterfix::Uniform(1, 1, 0, 24), 0, 0, false, 30));
}

TEST(FloodFill, ContiguousTransparencyStaysInTheClickedArea)
{
    // Two areas of the key colour (columns 0-1 and 5-6) split by a black wall.
    const PackedDib dib = MakeDib(7, 3, [](int x, int) { return x < 2 || x > 4 ? Argb(100, 100, 100) : Argb(0, 0, 0); });
    const PackedDib out = MakeColorTransparentAt(dib, 0, 1, true, 30);
    ASSERT_TRUE(out);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(At(out, 0, y) >> 24, 0u) << y;
        // The blurred mask's edge: five of eight neighbours inside, 159 of 255.
        EXPECT_EQ(At(out, 1, y) >> 24, 255u - 159u) << y;
        for (int x = 2; x < 7; ++x)
            EXPECT_EQ(At(out, x, y), At(dib, x, y)) << x << "," << y;
    }
    // A magenta seed fills nothing, so nothing changes.
    const PackedDib magenta = rasterfix::Uniform(3, 3, Argb(255, 0, 255));
    const PackedDib same = MakeColorTransparentAt(magenta, 1, 1, true, 30);
    ASSERT_TRUE(same);
    EXPECT_EQ(At(same, 1, 1), Argb(255, 0, 255));
}

}  // namespace
