/*
 * Checks the octree colour quantizer with tiny pictures whose right answer can be worked out by
 * hand. The pictures go in as packed bitmaps, either through the palette functions or straight
 * into a quantizer, and the returned table of 256 entries is compared as red, green, blue tuples.
 * Without the black and white seed, leaves fill the table from entry 0 in tree order and unused
 * entries stay black. The last tests carry the palette on into an 8-bit picture and read the
 * result back.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "PictureFixtures.h"
#include "image/FixedPalettes.h"
#include "image/Octree.h"

using fixture::Bgra;

namespace {

// Widens the bytes to int so a failed comparison prints numbers, and leaves rgbReserved out, so
// the comparisons do not depend on it.
std::tuple<int, int, int> Rgb(const RGBQUAD& q) { return {q.rgbRed, q.rgbGreen, q.rgbBlue}; }

// A picture whose pixels cycle through the colours (red, green, blue) row by row.
PackedDib FromColors(const std::vector<std::tuple<int, int, int>>& colors, int bits = 24) {
    const int n = static_cast<int>(colors.size());
    return fixture::Make(n, 1, bits, [&](int x, int) {
        const auto [r, g, b] = colors[static_cast<size_t>(x)];
        // Pixels are stored blue first. The fourth byte, 7, is kept only at 32 bits, where it must
        // not affect the palette.
        return Bgra{static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 7};
    });
}

TEST(Octree, FewColoursComeOutAsTheirCellAveragesInTreeOrder) {
    // (8,16,32) and (9,17,35) share their six-bit cell; three of the first, one of the second.
    const PackedDib dib = FromColors({{8, 16, 32}, {200, 100, 50}, {8, 16, 32}, {9, 17, 35}, {8, 16, 32}});
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const PackedDib picture = bits == 24 ? DuplicateDib(dib)
                                             : FromColors({{8, 16, 32}, {200, 100, 50}, {8, 16, 32}, {9, 17, 35}, {8, 16, 32}}, 32);
        int count = 16;
        // Without their two low bits both (8, 16, 32) and (9, 17, 35) become (2, 4, 8), so they
        // share one leaf.
        const auto table = OptimalPaletteForDib(picture, &count, false);
        ASSERT_TRUE(table);
        // Only two leaves exist, yet count stays 16: it does not report the number of colours
        // found.
        EXPECT_EQ(count, 16);
        EXPECT_EQ(Rgb(table[0]), std::make_tuple(8, 16, 32));  // (8*3 + 9) / 4 = 8, (32*3 + 35) / 4 = 32
        EXPECT_EQ(Rgb(table[1]), std::make_tuple(200, 100, 50));
        for (int i = 2; i < 256; ++i) EXPECT_EQ(Rgb(table[i]), std::make_tuple(0, 0, 0)) << i;
    }
}

TEST(Octree, OneColourFillsEntryZeroAndLeavesTheRestBlack) {
    // A row takes 7 * 3 = 21 bytes and is padded to 24. The three zero bytes would read as a black
    // pixel and take entry 0 if the scan ran past the width.
    const PackedDib dib = fixture::Uniform(7, 5, 24, Bgra{30, 60, 90, 0});
    int count = 256;
    const auto table = OptimalPaletteForDib(dib, &count, false);
    ASSERT_TRUE(table);
    EXPECT_EQ(count, 256);
    EXPECT_EQ(Rgb(table[0]), std::make_tuple(90, 60, 30));
    for (int i = 1; i < 256; ++i) ASSERT_EQ(Rgb(table[i]), std::make_tuple(0, 0, 0)) << i;
}

TEST(Octree, FoldedLeavesAverageTheirPixels) {
    // Two clusters far apart, four colours each, with a limit of two colours: each cluster folds
    // into one leaf that holds the pixel-weighted average of its colours.
    std::vector<std::tuple<int, int, int>> colors;
    for (int i = 0; i < 4; ++i) colors.emplace_back(40 + 4 * i, 40, 40);
    colors.emplace_back(40, 40, 40);  // the first colour twice
    for (int i = 0; i < 4; ++i) colors.emplace_back(200, 200 + 4 * i, 190);
    const PackedDib dib = FromColors(colors);
    int count = 2;
    const auto table = OptimalPaletteForDib(dib, &count, false);
    ASSERT_TRUE(table);
    EXPECT_EQ(count, 2);
    // 224 / 5 gives 44, truncated. Counting the repeated colour once would give 184 / 4 = 46.
    EXPECT_EQ(Rgb(table[0]), std::make_tuple((40 + 44 + 48 + 52 + 40) / 5, 40, 40));
    EXPECT_EQ(Rgb(table[1]), std::make_tuple(200, (200 + 204 + 208 + 212) / 4, 190));
}

TEST(Octree, LeafCountNeverExceedsTheLimit) {
    const PackedDib dib = fixture::Numbered(64, 64, 24);
    // At six bits per channel the picture has 16 blues by 16 greens with two reds each, 512 cells,
    // so even the limit of 256 forces folding.
    for (int limit : {1, 2, 7, 64, 256}) {
        COctreeQuantizer q(static_cast<uint32_t>(limit), 6);
        ASSERT_TRUE(q.AddDib(dib, false));
        EXPECT_LE(q.GetColorCount(), static_cast<uint32_t>(limit)) << limit;
        EXPECT_GE(q.GetColorCount(), 1u);
    }
}

TEST(Octree, SeedPutsWhiteLastAndMovesAnEarlierWhite) {
    // Leaves: black (seed), red, white (seed); white moves to 255 and its old place takes
    // the colour entry 255 held (black).
    const PackedDib dib = fixture::Uniform(3, 3, 24, Bgra{0, 0, 255, 0});
    int count = 256;
    const auto table = OptimalPaletteForDib(dib, &count, true);
    ASSERT_TRUE(table);
    EXPECT_EQ(Rgb(table[0]), std::make_tuple(0, 0, 0));
    EXPECT_EQ(Rgb(table[1]), std::make_tuple(255, 0, 0));
    EXPECT_EQ(Rgb(table[2]), std::make_tuple(0, 0, 0));
    EXPECT_EQ(Rgb(table[255]), std::make_tuple(255, 255, 255));

    // Without the seed there is neither black nor white.
    count = 256;
    const auto plain = OptimalPaletteForDib(dib, &count, false);
    EXPECT_EQ(Rgb(plain[1]), std::make_tuple(0, 0, 0));
    EXPECT_EQ(Rgb(plain[255]), std::make_tuple(0, 0, 0));
}

TEST(Octree, TwoPicturesShareOnePalette) {
    const PackedDib a = fixture::Uniform(8, 8, 24, Bgra{0, 0, 200, 0});
    // One picture has 24 bits and the other 32, and both must feed the same tree.
    const PackedDib b = fixture::Make(2, 1, 32, [](int x, int) {
        return x == 0 ? Bgra{0, 0, 200, 255} : Bgra{180, 0, 0, 255};  // blue only in the second
    });
    int count = 256;
    const auto table = OptimalPaletteForTwoDibs(a, b, &count, false);
    ASSERT_TRUE(table);
    // A set ignores order and repeats; black is expected because of the unused entries.
    std::set<std::tuple<int, int, int>> colors;
    for (int i = 0; i < 256; ++i) colors.insert(Rgb(table[i]));
    EXPECT_EQ(colors, (std::set<std::tuple<int, int, int>>{{0, 0, 0}, {200, 0, 0}, {0, 0, 180}}));
}

TEST(Octree, RefusesOtherDepths) {
    const PackedDib dib8 = fixture::Make8(4, 4, {{1, 2, 3, 0}}, [](int, int) { return 0; });
    const PackedDib dib24 = fixture::Uniform(4, 4, 24, Bgra{1, 2, 3, 0});
    int count = 256;
    EXPECT_FALSE(OptimalPaletteForDib(dib8, &count, false));
    EXPECT_FALSE(OptimalPaletteForDib(PackedDib(), &count, false));
    // The 8-bit picture is tried in both places, since one good picture must not hide a bad one.
    EXPECT_FALSE(OptimalPaletteForTwoDibs(dib24, dib8, &count, false));
    EXPECT_FALSE(OptimalPaletteForTwoDibs(dib8, dib24, &count, false));
    EXPECT_FALSE(OptimalPaletteForDib(dib24, nullptr, false));
    COctreeQuantizer q(256, 6);
    EXPECT_FALSE(q.AddDib(dib8, true));
    EXPECT_EQ(q.GetColorCount(), 0u);
}

TEST(Octree, ReduceToOptimal8KeepsExactColoursOfASmallPicture) {
    const std::vector<Bgra> colors = {{10, 20, 30, 0}, {250, 0, 0, 0}, {0, 250, 0, 0}, {128, 128, 128, 0}};
    const PackedDib dib = fixture::Make(6, 5, 24, [&](int x, int y) { return colors[static_cast<size_t>((x + y) % 4)]; });
    const PackedDib out = ReduceDibToOptimal8(dib, true, false);
    ASSERT_TRUE(out);
    EXPECT_EQ(GetDibBitCount(out.Data()), 8);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const Bgra p = fixture::Get(out, x, y);
            const Bgra& want = colors[static_cast<size_t>((x + y) % 4)];
            // Alpha is left out: the source holds 0, while an 8-bit pixel reads back as 255.
            EXPECT_EQ(std::make_tuple(p[0], p[1], p[2]), std::make_tuple(want[0], want[1], want[2])) << x << "," << y;
        }
    // Reduction takes no 32-bit picture, although the palette functions accept that depth.
    EXPECT_FALSE(ReduceDibToOptimal8(fixture::Uniform(2, 2, 32, Bgra{1, 2, 3, 4}), false, false));
}

TEST(Octree, AllBlackPictureFallsBackToTheSpectrumPalette) {
    const PackedDib out = ReduceDibToOptimal8(fixture::Uniform(4, 4, 24, Bgra{0, 0, 0, 0}), false, false);
    ASSERT_TRUE(out);
    CPalette spectrum;
    CreateSpectrumPalette(spectrum);
    // The optimal table would hold nothing but black, so the spectrum palette replaces it; the
    // pixels must still map to black in the new table.
    EXPECT_EQ(MakeDibPalette(out), spectrum.Get());
    EXPECT_EQ(fixture::Get(out, 0, 0), (Bgra{0, 0, 0, 255}));
}

}  // namespace
