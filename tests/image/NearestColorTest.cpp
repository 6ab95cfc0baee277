#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "image/NearestColor.h"

namespace {

int Dist(const PaletteSearchEntry& e, int r, int g, int b)
{
    return (e.red - r) * (e.red - r) + (e.green - g) * (e.green - g) + (e.blue - b) * (e.blue - b);
}

std::vector<PaletteSearchEntry> RandomTable(std::mt19937& rng, int count, int channelLevels)
{
    std::uniform_int_distribution<int> level(0, channelLevels - 1);
    const int step = 255 / (channelLevels - 1 > 0 ? channelLevels - 1 : 1);
    std::vector<PaletteSearchEntry> t;
    for (int i = 0; i < count; ++i)
        t.push_back({uint8_t(level(rng) * step), uint8_t(level(rng) * step), uint8_t(level(rng) * step), uint8_t(i)});
    return t;
}

// The search against a brute-force reference: the answer is at minimum distance, and its fourth
// byte leads back to a palette entry of that colour.
TEST(NearestColor, SearchFindsTheNearestEntryOnRandomPalettes)
{
    std::mt19937 rng(1234);
    struct Case {
        int count;
        int levels;  // few levels give many equal reds and duplicate entries
    };
    const Case cases[] = {{1, 256}, {2, 256}, {16, 256}, {256, 256}, {256, 4}, {40, 2}, {255, 6}};
    std::uniform_int_distribution<int> any(-20, 275);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<PaletteSearchEntry> palette = RandomTable(rng, c.count, c.levels);
        std::vector<PaletteSearchEntry> sorted = palette;
        BeginNearestColorSearch(sorted.data(), c.count);
        EndNearestColorSearch();
        for (int n = 0; n < 3000; ++n) {
            const int r = any(rng), g = any(rng), b = any(rng);
            const int cr = std::clamp(r, 0, 255), cg = std::clamp(g, 0, 255), cb = std::clamp(b, 0, 255);
            int best = 1 << 30;
            for (const PaletteSearchEntry& e : palette)
                best = std::min(best, Dist(e, cr, cg, cb));
            const int pos = orv::NearestPaletteIndexCached(nullptr, r, g, b, sorted.data(), c.count);
            ASSERT_GE(pos, 0);
            ASSERT_LT(pos, c.count);
            ASSERT_EQ(Dist(sorted[pos], cr, cg, cb), best) << r << "," << g << "," << b;
            const PaletteSearchEntry& original = palette[sorted[pos].index];
            ASSERT_EQ(original.red, sorted[pos].red);
            ASSERT_EQ(original.green, sorted[pos].green);
            ASSERT_EQ(original.blue, sorted[pos].blue);
        }
    }
}

TEST(NearestColor, BeginSortsByRedGreenBlue)
{
    PaletteSearchEntry t[] = {{9, 0, 0, 0}, {1, 5, 0, 1}, {1, 2, 7, 2}, {1, 2, 3, 3}, {200, 0, 0, 4}};
    ASSERT_TRUE(BeginNearestColorSearch(t, 4));  // the fifth entry stays where it is
    EndNearestColorSearch();
    const int order[] = {3, 2, 1, 0, 4};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t[i].index, order[i]);
}

TEST(NearestColor, CacheAnswersAWholeCellWithItsFirstLookup)
{
    PaletteSearchEntry t[] = {{0, 0, 0, 0}, {7, 7, 7, 1}};
    ASSERT_TRUE(BeginNearestColorSearch(t, 2));
    EXPECT_EQ(t[NearestPaletteIndex(0, 0, 0, t, 2)].index, 0);
    // (7, 7, 7) lies in the same 8x8x8 cell: it gets black although it is an entry itself.
    EXPECT_EQ(t[NearestPaletteIndex(7, 7, 7, t, 2)].index, 0);
    // A new search forgets the answers.
    ASSERT_TRUE(BeginNearestColorSearch(t, 2));
    EXPECT_EQ(t[NearestPaletteIndex(7, 7, 7, t, 2)].index, 1);
    EXPECT_EQ(t[NearestPaletteIndex(0, 0, 0, t, 2)].index, 1);
    EndNearestColorSearch();
    // Without a search running the answer is computed every time.
    EXPECT_EQ(t[NearestPaletteIndex(0, 0, 0, t, 2)].index, 0);
}

TEST(NearestColor, EdgeCases)
{
    PaletteSearchEntry one[] = {{100, 100, 100, 7}};
    ASSERT_TRUE(BeginNearestColorSearch(one, 1));
    EXPECT_EQ(NearestPaletteIndex(255, 0, 0, one, 1), 0);
    EXPECT_EQ(NearestPaletteIndex(0, 255, 255, one, 1), 0);
    EndNearestColorSearch();

    // Ties keep the start of the walk: (20, 0, 0) is as far from red 10 as from red 30, and the
    // halving starts at red 30.
    PaletteSearchEntry tie[] = {{10, 0, 0, 0}, {30, 0, 0, 1}};
    ASSERT_TRUE(BeginNearestColorSearch(tie, 2));
    EXPECT_EQ(tie[NearestPaletteIndex(20, 0, 0, tie, 2)].index, 1);
    EndNearestColorSearch();

    // Components outside 0..255 are clamped; an exact entry is found.
    PaletteSearchEntry t[] = {{0, 0, 0, 0}, {255, 255, 255, 1}, {255, 0, 0, 2}, {128, 64, 32, 3}};
    ASSERT_TRUE(BeginNearestColorSearch(t, 4));
    EXPECT_EQ(t[NearestPaletteIndex(300, -40, -1, t, 4)].index, 2);
    EXPECT_EQ(t[NearestPaletteIndex(128, 64, 32, t, 4)].index, 3);
    EXPECT_EQ(NearestPaletteIndex(1, 2, 3, t, 0), 0);
    EndNearestColorSearch();
}

}  // namespace
