/*
 * Exercises the convolution engine through its preset functions, through hand-made kernels,
 * through the strength control and through the packed-picture entry point. Small pictures have
 * results worked out by hand; random ones are compared with another route to the same result,
 * either the bitmap form of the filter or ImageMagick. Pixels are Bgra arrays, so index 0 is blue
 * and index 3 alpha. The bitmap functions filter alpha like any other channel, while
 * ApplyFilterToDib treats it separately.
 */
#include <gtest/gtest.h>

#include <random>

#include "PictureFixtures.h"
#include "common/TestSupport.h"
#include "image/BmpFile.h"
#include "image/ConvolutionFilters.h"

using fixture::Bgra;

namespace {

using FilterFn = bool (*)(DeviceBitmap&);
// The position plus one is the preset number, so the order has to follow the FILTER_ constants:
// the tests call entry preset - 1 and compare preset with those constants.
const FilterFn kPresetFunctions[12] = {FilterSmooth,      FilterSmoothMore,   FilterBlur,          FilterBlurMore,
                                       FilterSharpen,     FilterSharpenMore,  FilterDetails,       FilterFindEdges,
                                       FilterEnhanceEdges, FilterEnhanceEdgesMore, FilterContour, FilterEmboss};

// The same seed gives the same picture on each run. Braced initialisers are evaluated left to
// right, so the four draws always land in the same channels.
DeviceBitmap RandomBitmap(int w, int h, unsigned seed) {
    std::mt19937 random(seed);
    return fixture::MakeBitmap(w, h, [&](int, int) {
        return Bgra{static_cast<uint8_t>(random()), static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
                    static_cast<uint8_t>(random())};
    });
}

TEST(Convolution, UniformPictures) {
    const Bgra colour{100, 150, 200, 255};
    for (int preset = 1; preset <= 12; ++preset) {
        for (int side : {5, 1}) {
            SCOPED_TRACE(testing::Message() << "preset " << preset << " side " << side);
            DeviceBitmap b = fixture::MakeBitmap(side, side, [&](int, int) { return colour; });
            ASSERT_TRUE(kPresetFunctions[preset - 1](b));
            // On a flat picture a kernel gives value * sum / divisor + bias. Where the sum equals
            // the divisor the colour survives; where the sum is 0 only the bias is left: 0 for
            // find edges, 255 for contour, 128 for emboss. With side 1 each neighbour is the
            // repeated edge, so the same must hold.
            Bgra want = colour;
            if (preset == FILTER_FIND_EDGES) want = {0, 0, 0, 0};  // the alpha is filtered too
            if (preset == FILTER_CONTOUR) want = {255, 255, 255, 255};
            if (preset == FILTER_EMBOSS) want = {128, 128, 128, 128};
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) ASSERT_EQ(fixture::GetBitmap(b, x, y), want) << x << "," << y;
        }
    }
}

TEST(Convolution, EmbossLooksBelowAndLeft) {
    // Two white rows over a black one. The middle pixel's lower-left neighbour is black.
    auto picture = [](int, int y) { return y < 2 ? Bgra{255, 255, 255, 255} : Bgra{0, 0, 0, 255}; };
    // The picture is not symmetric from top to bottom, so it shows which way up the engine works.
    // Taking the upper-left neighbour instead would give 128 in the middle and 0 in the bottom
    // row.
    DeviceBitmap b = fixture::MakeBitmap(3, 3, picture);
    ASSERT_TRUE(FilterEmboss(b));
    EXPECT_EQ(fixture::GetBitmap(b, 1, 1)[0], 255);  // 255 - 0 + 128
    EXPECT_EQ(fixture::GetBitmap(b, 1, 0)[0], 128);  // 255 - 255 + 128
    EXPECT_EQ(fixture::GetBitmap(b, 1, 2)[0], 128);  // edge repeated: 0 - 0 + 128

    // The packed form goes through the same engine the same way up.
    PackedDib dib = fixture::Make(3, 3, 24, picture);
    ASSERT_TRUE(ApplyFilterToDib(dib, FILTER_EMBOSS, -1, -1, -1, -1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(fixture::Get(dib, x, y)[0], fixture::GetBitmap(b, x, y)[0]);
}

TEST(Convolution, ArithmeticOfDivisionBiasAndStrength) {
    struct Case {
        int coefficient, divisor, bias, strength;
        uint8_t value;
        uint8_t want;
    };
    // Strength mixes the original value into the result before clamping. In the row with strength
    // 60 the filtered value is -100 and the mix gives 20; clamping to 0 first would give 60.
    const Case cases[] = {
        {-3, 2, 10, 0, 1, 9},       // -3 / 2 is -1 (toward zero), not -2
        {1, 1, 0, 0, 77, 77},
        {3, 1, 0, 0, 100, 255},     // clamped high
        {-1, 1, 0, 0, 100, 0},      // clamped low
        {-1, 1, 0, 60, 100, 20},    // (-100 x 40 + 60 x 100) / 100
        {-1, 1, 0, 30, 100, 0},     // -40 clamps
        {0, 1, 0, 33, 100, 33},     // (0 + 33 x 100) / 100
        {-3, 2, 10, 1, 200, 0},     // (-290 x 99 + 200) / 100 = -285
        {2, 1, 0, 100, 90, 90},     // strength 100: the unfiltered value
    };
    for (const Case& c : cases) {
        // A 1 x 1 kernel has no neighbours, so the result depends on this one value and the
        // arithmetic alone.
        ConvolutionKernel k{1, 1, c.divisor, c.bias, {c.coefficient}};
        DeviceBitmap b = fixture::MakeBitmap(2, 1, [&](int, int) { return Bgra{c.value, c.value, c.value, c.value}; });
        ASSERT_TRUE(ApplyConvolution(b, k, c.strength));
        EXPECT_EQ(fixture::GetBitmap(b, 1, 0)[2], c.want)
            << c.coefficient << "/" << c.divisor << "+" << c.bias << " s" << c.strength << " v" << int{c.value};
    }
    DeviceBitmap b = fixture::MakeBitmap(2, 2, [](int, int) { return Bgra{}; });
    // A zero divisor cannot be divided by, and an even width has no centre cell to place on the
    // pixel; both are refused.
    EXPECT_FALSE(ApplyConvolution(b, ConvolutionKernel{3, 3, 0, 0, {}}, 0));  // no divisor
    EXPECT_FALSE(ApplyConvolution(b, ConvolutionKernel{4, 3, 1, 0, {}}, 0));  // even width
    DeviceBitmap none;
    EXPECT_FALSE(FilterSmooth(none));
}

TEST(Convolution, StrengthLevels) {
    const DeviceBitmap original = RandomBitmap(9, 7, 3);
    auto apply = [&](auto&& f) {
        DeviceBitmap b = original;
        EXPECT_TRUE(f(b));
        return b;
    };
    const DeviceBitmap smooth = apply(FilterSmooth);
    const DeviceBitmap details = apply(FilterDetails);
    const DeviceBitmap smoothHalf = apply([](DeviceBitmap& b) { return ApplyConvolution(b, *GetFilterKernel(1), 50); });
    struct Case {
        int level, amount;
        const DeviceBitmap* want;
    };
    // Level 10 is neutral, 0 is full smoothing and 20 full detail. Level 5 equals the smoothing
    // kernel at strength 50, half original and half filtered. Amount 0 switches the effect off,
    // and -4 is treated as 0.
    const Case cases[] = {{10, 100, &original}, {3, 0, &original}, {0, 100, &smooth},
                          {20, 100, &details},  {5, 100, &smoothHalf}, {-4, 100, &smooth}};
    for (const Case& c : cases) {
        DeviceBitmap b = original;
        ASSERT_TRUE(ApplyFilterStrength(b, c.level, c.amount));
        EXPECT_TRUE(b == *c.want) << "level " << c.level << " amount " << c.amount;
    }
    // Without this, a smoothing filter that did nothing would let the comparisons with `smooth`
    // pass.
    EXPECT_FALSE(smooth == original);
}

TEST(Convolution, MonochromeBitmapsFilterAsBlackAndWhite) {
    DeviceBitmap mono = DeviceBitmap::Create(4, 3, 1);
    mono.FillRaw(mono.Bounds(), 1);
    ASSERT_TRUE(FilterFindEdges(mono));
    EXPECT_EQ(mono.BitsPerPixel(), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(mono.GetRaw(x, y), 0u);
    // Works on the black picture left by find edges: a flat area gives 0 plus the bias of 255,
    // which is stored as raw 1, white.
    ASSERT_TRUE(FilterContour(mono));
    EXPECT_EQ(mono.GetRaw(3, 2), 1u);
}

TEST(ApplyFilterToDib, RectangleIsFilteredAsAPictureOfItsOwn) {
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        const DeviceBitmap source = RandomBitmap(8, 6, 11);
        auto pixel = [&](int x, int y) { return fixture::GetBitmap(source, x, y); };
        PackedDib dib = fixture::Make(8, 6, bits, pixel);
        ASSERT_TRUE(ApplyFilterToDib(dib, FILTER_SHARPEN, 2, 1, 5, 3));

        // Columns 2 to 5 and rows 1 to 3, both ends included, make 4 x 3 pixels. Filtering the
        // copy repeats its own border, so a match shows that pixels outside the rectangle have no
        // influence on those inside.
        DeviceBitmap region = fixture::MakeBitmap(4, 3, [&](int x, int y) { return pixel(x + 2, y + 1); });
        // A 24-bit picture has no alpha and reads back as 255, so the reference copy and the
        // expected pixels are given the same value.
        if (bits == 24)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 4; ++x) region.ScanLine(y)[4 * x + 3] = 255;
        ASSERT_TRUE(FilterSharpen(region));
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x <= 5 && y >= 1 && y <= 3;
                Bgra want = inside ? fixture::GetBitmap(region, x - 2, y - 1) : pixel(x, y);
                if (bits == 24) want[3] = 255;
                EXPECT_EQ(fixture::Get(dib, x, y), want) << x << "," << y;
            }
    }
}

TEST(ApplyFilterToDib, RefusesWhatItCannotFilter) {
    PackedDib dib = fixture::Numbered(6, 4, 32);
    const PackedDib before = DuplicateDib(dib);
    struct Case {
        int preset, left, top, right, bottom;
    };
    // Presets run from 1 to 12. In a 6 x 4 picture the last column is 5 and the last row 3, so 6
    // and 4 are refused rather than cut; -2 is not the whole-picture marker, and left may not
    // exceed right.
    const Case cases[] = {{0, -1, -1, -1, -1}, {13, -1, -1, -1, -1}, {1, 0, 0, 6, 3},
                          {1, -2, 0, 3, 3},    {1, 3, 0, 2, 3},       {1, 0, 2, 5, 4}};
    for (const Case& c : cases)
        EXPECT_FALSE(ApplyFilterToDib(dib, c.preset, c.left, c.top, c.right, c.bottom))
            << c.preset << ": " << c.left << "," << c.top << "," << c.right << "," << c.bottom;
    EXPECT_EQ(std::memcmp(dib.Data(), before.Data(), dib.Size()), 0);
    PackedDib dib8 = CreateDib(4, 4, 8);
    EXPECT_FALSE(ApplyFilterToDib(dib8, 1, -1, -1, -1, -1));
    // One -1 is enough to mean the whole picture.
    PackedDib uniform = fixture::Uniform(6, 4, 32, Bgra{50, 50, 50, 255});
    // Pixel (0, 0) lies outside 1, 1 and still changes, so the other three edges are ignored. Its
    // alpha stays 255 although the colour goes to 0, because the alpha is the same everywhere.
    EXPECT_TRUE(ApplyFilterToDib(uniform, FILTER_FIND_EDGES, 1, 1, -1, 2));
    EXPECT_EQ(fixture::Get(uniform, 0, 0), (Bgra{0, 0, 0, 255}));
}

TEST(ApplyFilterToDib, AlphaIsFilteredOnlyWhereItVaries) {
    // An opaque 3 x 3 square in the middle of a transparent 7 x 7 picture.
    const auto square = [](int x, int y) {
        // The colour is the same inside and outside, so alpha alone has an edge.
        const bool inside = x >= 2 && x <= 4 && y >= 2 && y <= 4;
        return inside ? Bgra{200, 100, 50, 255} : Bgra{200, 100, 50, 0};
    };
    struct Case {
        int preset;
        uint8_t centre, rim, far;  // alpha inside, on the square's edge, away from it
    } const cases[] = {
        {FILTER_FIND_EDGES, 255, 255, 0},  // 8 x 255 - 5 x 255 at the edge, clamped
        {FILTER_EMBOSS, 255, 255, 0},      // 255 - 0 + 128 at the lower left corner
        {FILTER_CONTOUR, 255, 255, 0},     // 3 x 255 + 255 at the edge, clamped
        {FILTER_SMOOTH, 255, 207, 0},      // (8 x 255 + 5 x 255) / 16
    };
    // At (3, 3) all nine alphas under the kernel are 255 and at (0, 0) all are 0, so both keep
    // their value. Filtering them would give 128 at both points for emboss and would make the far
    // corner opaque for contour. Pixel (2, 3) has three transparent neighbours on its left and is
    // filtered.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        PackedDib dib = fixture::Make(7, 7, 32, square);
        ASSERT_TRUE(ApplyFilterToDib(dib, c.preset, -1, -1, -1, -1));
        EXPECT_EQ(fixture::Get(dib, 3, 3)[3], c.centre);
        EXPECT_EQ(fixture::Get(dib, 2, 3)[3], c.rim);
        EXPECT_EQ(fixture::Get(dib, 0, 0)[3], c.far);
    }
}

TEST(Convolution, SmoothingAgreesWithImageMagick) {
    if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick is not installed";
    const DeviceBitmap random = RandomBitmap(23, 17, 5);
    PackedDib dib = fixture::Make(23, 17, 24, [&](int x, int y) { return fixture::GetBitmap(random, x, y); });
    orvtest::TempDir dir;
    ASSERT_EQ(WriteBmpFile(dib, dir / "in.bmp"), 0);
    struct Case {
        int preset;
        const char* kernel;
    };
    // These kernels are symmetric, so it makes no difference whether a program turns the kernel
    // round before applying it. The scale option divides by the sum of the weights, for the first
    // one 8 + 8 = 16.
    const Case cases[] = {{FILTER_SMOOTH, "3x3: 1,1,1 1,8,1 1,1,1"},
                          {FILTER_SMOOTH_MORE, "5x5: 1,1,1,1,1 1,5,5,5,1 1,5,20,5,1 1,5,5,5,1 1,1,1,1,1"},
                          {FILTER_BLUR_MORE, "5x5: 2,2,2,2,2 2,1,1,1,2 2,1,0,1,2 2,1,1,1,2 2,2,2,2,2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        const std::string out = (dir / "out.rgb").string();
        ASSERT_EQ(orvtest::RunCommand("convert '" + (dir / "in.bmp").string() +
                                      "' -define convolve:scale='!' -morphology Convolve '" + c.kernel +
                                      "' -depth 8 'rgb:" + out + "'"),
                  0);
        const std::vector<uint8_t> theirs = orvtest::ReadAll(out);
        // The raw output has no header, just three bytes per pixel, so its size confirms the
        // layout that the index below relies on.
        ASSERT_EQ(theirs.size(), 23u * 17 * 3);
        // A fresh copy for each preset, so that filters do not build on one another.
        PackedDib ours = DuplicateDib(dib);
        ASSERT_TRUE(ApplyFilterToDib(ours, c.preset, -1, -1, -1, -1));
        int worst = 0;
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 23; ++x) {
                const Bgra p = fixture::Get(ours, x, y);
                const uint8_t* t = theirs.data() + 3 * (y * 23 + x);
                // Their bytes run red, green, blue and ours blue, green, red, hence 2 - k.
                for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(int{t[k]} - int{p[2 - k]}));
            }
        EXPECT_LE(worst, 1);  // they round, we truncate
    }
}

}  // namespace
