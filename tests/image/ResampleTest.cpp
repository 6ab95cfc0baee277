#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "PictureFixtures.h"
#include "ProgressRecorder.h"
#include "common/TestSupport.h"
#include "image/BmpFile.h"
#include "image/Resample.h"

using fixture::Bgra;

namespace {

int Width(const PackedDib& d) { return GetDibWidth(d.Data()); }
int Height(const PackedDib& d) { return GetDibHeight(d.Data()); }

// Stored row order matters here: s(x, y) addresses stored row y (bottom first).
Bgra Stored(const PackedDib& d, int x, int y) { return fixture::Get(d, x, Height(d) - 1 - y); }

TEST(ResampleDib, SameSizeIsAByteCopy) {
    for (int bits : {24, 32}) {
        const PackedDib src = fixture::Numbered(5, 3, bits);
        const PackedDib out = ResampleDib(src, 5, 3);
        ASSERT_TRUE(out);
        ASSERT_EQ(out.Size(), src.Size());
        EXPECT_EQ(std::memcmp(out.Data(), src.Data(), src.Size()), 0);
    }
}

TEST(ResampleDib, RefusesBadSizesAndDepths) {
    const PackedDib src = fixture::Numbered(4, 4, 24);
    EXPECT_FALSE(ResampleDib(src, 0, 4));
    EXPECT_FALSE(ResampleDib(src, 4, 0));
    EXPECT_FALSE(ResampleDib(src, -2, 4));
    EXPECT_FALSE(ResampleDib(CreateDib(4, 4, 8), 2, 2));
    EXPECT_FALSE(ResampleDib(PackedDib(), 2, 2));
}

TEST(ResampleDib, HalvingAveragesBlocksWithTruncation) {
    // Stored 2 x 2 blocks of 0, 1, 1, 1 average to 0.75, which truncates to 0.
    const PackedDib src = fixture::Make(4, 4, 24, [](int x, int y) {
        const uint8_t v = static_cast<uint8_t>((x % 2 == 0 && y % 2 == 0) ? 0 : 1);
        return Bgra{v, static_cast<uint8_t>(40 * x + 10 * y), 200, 0};
    });
    const PackedDib out = ResampleDib(src, 2, 2);
    ASSERT_TRUE(out);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            const Bgra p = fixture::Get(out, x, y);
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 2 * (40 * (2 * x) + 40 * (2 * x + 1) + 10 * (2 * y) + 10 * (2 * y + 1)) / 4);
            EXPECT_EQ(p[2], 200);
        }
}

TEST(ResampleDib, LargeReductionsDoNotOverflow) {
    // 40 000 source pixels per output pixel: 10 200 000 000 thousandths of white.
    const PackedDib src = fixture::Uniform(200, 200, 32, Bgra{255, 128, 1, 255});
    const PackedDib out = ResampleDib(src, 1, 1);
    ASSERT_TRUE(out);
    EXPECT_EQ(fixture::Get(out, 0, 0), (Bgra{255, 128, 1, 255}));
}

TEST(ResampleDib, ThreeToTwoSplitsTheMiddleRowAndColumn) {
    // Stored pixel (x, y) = 20x + 70y + 5; shares 1000, 500|500, 1000 on both axes, D = 2250.
    const PackedDib src = fixture::Make(3, 3, 32, [](int x, int y) {
        const uint8_t v = static_cast<uint8_t>(20 * x + 70 * (2 - y) + 5);
        return Bgra{v, v, v, 255};
    });
    const PackedDib out = ResampleDib(src, 2, 2);
    ASSERT_TRUE(out);
    const int want[2][2] = {{35, 61}, {128, 155}};  // [stored row][column]
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(Stored(out, x, y), (Bgra{static_cast<uint8_t>(want[y][x]), static_cast<uint8_t>(want[y][x]), static_cast<uint8_t>(want[y][x]), 255})) << x << "," << y;
}

TEST(ResampleDib, IntegerEnlargementIsAlignedOnTheLastPixel) {
    // Blue rises by 10 per stored column, green by 10 per stored row.
    const PackedDib src = fixture::Make(16, 16, 24, [](int x, int y) {
        return Bgra{static_cast<uint8_t>(10 * x), static_cast<uint8_t>(10 * (15 - y)), 0, 0};
    });
    struct Case {
        int size;
        int column;  // output column / stored row checked
        int want;
    };
    const Case cases[] = {
        {32, 31, 150},  // 31 x 16/33 = 15.03: the last source pixel
        {32, 30, 145},  // 14.55 between 140 and 150
        {32, 0, 0},
        {24, 23, 150},  // no alignment: 15.33 clamps to column 15
        {24, 22, 146},  // 14.67
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " @" << c.column);
        const PackedDib out = ResampleDib(src, c.size, c.size);
        ASSERT_TRUE(out);
        ASSERT_EQ(Width(out), c.size);
        ASSERT_EQ(Height(out), c.size);
        EXPECT_EQ(Stored(out, c.column, 0)[0], c.want);
        EXPECT_EQ(Stored(out, 0, c.column)[1], c.want);
    }
}

TEST(ResampleDib, TransparentPixelsDoNotDarkenOpaqueOnes) {
    // Left half transparent black, right half opaque red, reduced to 5 x 5: every output pixel
    // that has some alpha stays red (up to the truncation of the weights) instead of darkening
    // to about half, because transparent pixels took the opaque colour first.
    const PackedDib src = fixture::Make(16, 16, 32, [](int x, int) {
        return x < 8 ? Bgra{0, 0, 0, 0} : Bgra{0, 0, 255, 255};
    });
    const PackedDib out = ResampleDib(src, 5, 5);
    ASSERT_TRUE(out);
    int mixed = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const Bgra p = fixture::Get(out, x, y);
            if (p[3] == 0) continue;
            EXPECT_GE(p[2], 254) << x << "," << y;
            EXPECT_EQ(p[0], 0);
            mixed += p[3] < 255;
        }
    EXPECT_GT(mixed, 0);
}

TEST(ResampleDib, ReducedOutlineKeepsItsColourOnAllFourEdges) {
    // An opaque orange 1-pixel outline around a transparent black inside: every output pixel
    // that has some alpha is orange, whichever edge it is on, and the result is its own mirror
    // image both ways (for ratios whose shares are exact in thousandths).
    const Bgra orange{0, 128, 255, 255};
    struct Case {
        int width, height, toWidth, toHeight;
    };
    const Case cases[] = {{64, 48, 32, 24}, {64, 48, 32, 32}, {64, 64, 32, 32}, {30, 30, 20, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " to " << c.toWidth << "x" << c.toHeight);
        const PackedDib src = fixture::Make(c.width, c.height, 32, [&](int x, int y) {
            const bool edge = x == 0 || y == 0 || x == c.width - 1 || y == c.height - 1;
            return edge ? orange : Bgra{0, 0, 0, 0};
        });
        const PackedDib out = ResampleDib(src, c.toWidth, c.toHeight);
        ASSERT_TRUE(out);
        for (int y = 0; y < c.toHeight; ++y)
            for (int x = 0; x < c.toWidth; ++x) {
                const Bgra p = fixture::Get(out, x, y);
                if (p[3] > 0) {
                    EXPECT_EQ(p[0], 0) << x << "," << y;
                    EXPECT_GE(p[1], 127) << x << "," << y;
                    EXPECT_GE(p[2], 254) << x << "," << y;
                }
                EXPECT_EQ(p, fixture::Get(out, c.toWidth - 1 - x, y)) << x << "," << y;
                EXPECT_EQ(p, fixture::Get(out, x, c.toHeight - 1 - y)) << x << "," << y;
            }
    }
}

TEST(ResampleDib, InterpolationBorrowsTheFirstOpaqueColour) {
    // 2 x 1 to 3 x 1: output column 1 samples 0.667 between the two pixels.
    struct Case {
        Bgra left, right;
        Bgra want;
    };
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 255, 255}, {0, 0, 255, 170}},     // the transparent one takes red
        {{0, 0, 0, 8}, {0, 0, 255, 255}, {0, 0, 170, 172}},     // alpha 8 neither gives nor takes
        {{0, 0, 0, 5}, {0, 0, 255, 7}, {0, 0, 170, 6}},         // all below 9: as they are
        {{255, 0, 0, 255}, {0, 0, 255, 0}, {255, 0, 0, 85}},    // the right one takes blue
    };
    for (const Case& c : cases) {
        const PackedDib src = fixture::Make(2, 1, 32, [&](int x, int) { return x == 0 ? c.left : c.right; });
        const PackedDib out = ResampleDib(src, 3, 1);
        ASSERT_TRUE(out);
        EXPECT_EQ(fixture::Get(out, 1, 0), c.want) << int{c.left[3]} << "/" << int{c.right[3]};
    }
}

TEST(ResampleDib, MixedChangeInterpolates) {
    // Wider but lower: bilinear, so a row that is not sampled never contributes.
    const PackedDib src = fixture::Make(2, 4, 24, [](int, int y) {
        const uint8_t v = static_cast<uint8_t>(y == 0 ? 100 : 0);
        return Bgra{v, v, v, 0};
    });
    const PackedDib out = ResampleDib(src, 4, 2);  // stored rows 0 and 2 sampled
    ASSERT_TRUE(out);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(fixture::Get(out, x, 0)[0], 0);
        EXPECT_EQ(fixture::Get(out, x, 1)[0], 0);
    }
    const PackedDib up = ResampleDib(src, 4, 3);  // stored row 2 samples 2.67: 0 and 100
    EXPECT_EQ(fixture::Get(up, 0, 0)[0], 66);
}

TEST(ResampleDib, HalvingAgreesWithImageMagickBoxFilter) {
    if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    std::mt19937 random(7);
    const PackedDib src = fixture::Make(40, 30, 24, [&](int, int) {
        return Bgra{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), 0};
    });
    orvtest::TempDir dir;
    ASSERT_EQ(WriteBmpFile(src, dir / "in.bmp"), 0);
    const std::string command = "convert '" + (dir / "in.bmp").string() + "' -filter box -resize 20x15! -depth 8 'rgb:" +
                                (dir / "out.rgb").string() + "'";
    ASSERT_EQ(orvtest::RunCommand(command), 0);
    const std::vector<uint8_t> theirs = orvtest::ReadAll(dir / "out.rgb");
    ASSERT_EQ(theirs.size(), 20u * 15 * 3);
    const PackedDib ours = ResampleDib(src, 20, 15);
    ASSERT_TRUE(ours);
    int worst = 0;
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x) {
            const Bgra p = fixture::Get(ours, x, y);
            const uint8_t* t = theirs.data() + 3 * (y * 20 + x);
            // They round, we truncate.
            for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int{t[c]} - int{p[2 - c]}));
        }
    EXPECT_LE(worst, 1);
}

// A flat picture resampled to any size, down, up, by whole or uneven factors or wider but lower,
// keeps its colour exactly: an opaque picture stays opaque, a flat colour of any value stays that
// value. Interpolated device bitmaps have 0 in their fourth byte by design.
TEST(Resampling, FlatPicturesKeepTheirValueAtEverySize) {
    struct Size {
        int fromW, fromH, toW, toH;
    };
    const Size sizes[] = {
        {256, 256, 48, 48},  {256, 256, 100, 100}, {100, 100, 33, 33}, {7, 5, 3, 2},   {40, 30, 39, 29},
        {4, 4, 2, 2},        {16, 16, 32, 32},     {48, 48, 256, 256}, {10, 10, 37, 23}, {30, 40, 31, 41},
        {20, 10, 50, 4},     {3, 9, 2, 100},
    };
    const Bgra colours[] = {{0, 0, 255, 255}, {255, 255, 255, 255}, {1, 254, 3, 255},
                            {77, 131, 200, 254}, {9, 9, 9, 128}, {0, 0, 0, 0}};
    for (const Size& s : sizes)
        for (const Bgra& colour : colours) {
            SCOPED_TRACE(testing::Message() << s.fromW << "x" << s.fromH << " -> " << s.toW << "x" << s.toH << " colour "
                                            << int{colour[0]} << "," << int{colour[1]} << "," << int{colour[2]} << ","
                                            << int{colour[3]});
            for (int bits : {24, 32}) {
                const PackedDib out = ResampleDib(fixture::Uniform(s.fromW, s.fromH, bits, colour), s.toW, s.toH);
                ASSERT_TRUE(out);
                ASSERT_EQ(Width(out), s.toW);
                ASSERT_EQ(Height(out), s.toH);
                int wrong = 0;
                for (int y = 0; y < s.toH; ++y)
                    for (int x = 0; x < s.toW; ++x) {
                        const Bgra p = fixture::Get(out, x, y);
                        wrong += p[0] != colour[0] || p[1] != colour[1] || p[2] != colour[2] ||
                                 (bits == 32 && p[3] != colour[3]);
                    }
                EXPECT_EQ(wrong, 0) << bits << " bits";
            }
            const DeviceBitmap scaled =
                ScaleBitmap(fixture::MakeBitmap(s.fromW, s.fromH, [&](int, int) { return colour; }), s.toW, s.toH);
            ASSERT_FALSE(scaled.IsNull());
            const bool averaged = s.toW < s.fromW && s.toH < s.fromH;
            int wrong = 0;
            for (int y = 0; y < s.toH; ++y)
                for (int x = 0; x < s.toW; ++x) {
                    const Bgra p = fixture::GetBitmap(scaled, x, y);
                    wrong += p[0] != colour[0] || p[1] != colour[1] || p[2] != colour[2] ||
                             p[3] != (averaged ? colour[3] : 0);
                }
            EXPECT_EQ(wrong, 0) << "device bitmap";
        }
}

// The status-bar progress of a resize: only when asked for and the work is large, counted over the
// rows of every pass (a 32-bit reduction colours transparent pixels, then averages), from Begin
// to the full total and End. Asked for on small work, or not asked for (work inside another
// progress), it reports nothing.
TEST(ResampleDib, ShowsProgressOnlyForLargeWorkWhenAsked) {
    const PackedDib large32 = fixture::Make(2100, 2000, 32, [](int, int y) {
        return y < 100 ? Bgra{0, 0, 0, 0} : Bgra{30, 60, 90, 255};
    });
    const PackedDib large24 = fixture::Uniform(2100, 2000, 24, Bgra{30, 60, 90, 0});
    const PackedDib small = fixture::Uniform(100, 100, 24, Bgra{30, 60, 90, 0});
    struct Case {
        const char* what;
        const PackedDib& source;
        int width, height;
        bool ask;
        uint32_t rows;  // 0: no progress
    } const cases[] = {
        {"32-bit reduction", large32, 1050, 1000, true, 2 * 2000},
        {"24-bit reduction", large24, 1050, 1000, true, 2000},
        {"enlargement", large24, 2500, 2400, true, 2400},
        {"not asked for", large24, 1050, 1000, false, 0},
        {"small work", small, 300, 300, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        orvtest::ProgressRecorder rec;
        ASSERT_TRUE(ResampleDib(c.source, c.width, c.height, c.ask));
        if (c.rows == 0) {
            EXPECT_TRUE(rec.log.empty());
            continue;
        }
        ASSERT_GE(rec.log.size(), 3u);
        EXPECT_EQ(rec.log.front(), "begin ");
        EXPECT_EQ(rec.log[1], "set 1/" + std::to_string(c.rows));
        EXPECT_EQ(rec.log[rec.log.size() - 2], "set " + std::to_string(c.rows) + "/" + std::to_string(c.rows));
        EXPECT_EQ(rec.log.back(), "end");
    }
    orvtest::ProgressRecorder rec;
    orv::QuietProgress quiet;
    ASSERT_TRUE(ResampleDib(large24, 1050, 1000, true));
    EXPECT_TRUE(rec.log.empty()) << "progress switched off";
}

TEST(ScaleBitmap, AveragesAllFourBytesOrInterpolatesWithAlphaZero) {
    const DeviceBitmap src = fixture::MakeBitmap(4, 4, [](int x, int y) {
        return Bgra{static_cast<uint8_t>(x < 2 ? 10 : 20), 0, static_cast<uint8_t>(y < 2 ? 100 : 0), 200};
    });
    const DeviceBitmap half = ScaleBitmap(src, 2, 2);
    ASSERT_FALSE(half.IsNull());
    EXPECT_EQ(half.BitsPerPixel(), 32);
    EXPECT_EQ(fixture::GetBitmap(half, 0, 0), (Bgra{10, 0, 100, 200}));  // top-left stays top-left
    EXPECT_EQ(fixture::GetBitmap(half, 1, 1), (Bgra{20, 0, 0, 200}));

    const DeviceBitmap wide = ScaleBitmap(src, 8, 4);
    ASSERT_FALSE(wide.IsNull());
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(fixture::GetBitmap(wide, x, y)[3], 0);
    EXPECT_EQ(fixture::GetBitmap(wide, 0, 0), (Bgra{10, 0, 100, 0}));
    EXPECT_EQ(fixture::GetBitmap(wide, 3, 0)[0], 15);  // 1.5: between 10 and 20

    EXPECT_EQ(ScaleBitmap(src, 4, 4), src);
    EXPECT_TRUE(ScaleBitmap(src, 0, 4).IsNull());
    EXPECT_TRUE(ScaleBitmap(DeviceBitmap(), 4, 4).IsNull());

    DeviceBitmap mono = DeviceBitmap::Create(2, 2, 1);
    mono.SetRaw(0, 0, 1);
    const DeviceBitmap grown = ScaleBitmap(mono, 4, 4);
    ASSERT_FALSE(grown.IsNull());
    EXPECT_EQ(grown.BitsPerPixel(), 32);
    EXPECT_EQ(fixture::GetBitmap(grown, 0, 0), (Bgra{255, 255, 255, 0}));
}

}  // namespace
