// Gradient fills, the smooth renderer and box downsampling.

#include <gtest/gtest.h>

#include "image/ColorCodes.h"
#include "tools/GradientPainter.h"
#include "tools/ToolFill.h"
#include "tools/ToolRaster.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

// A shape with every pixel covered; white marks coverage. For RenderSmoothShape the size is given
// in shape pixels, which is the image size times the smoothing factor.
DeviceBitmap FullShape(int w, int h) {
    DeviceBitmap shape = DeviceBitmap::Create(w, h, 32);
    FillMaskRect(shape, shape.Bounds(), true);
    return shape;
}

// A reflected ramp doubles the index up to the middle and mirrors it after that: with 9 steps,
// index 3 gives 6 and index 6 gives 2 * (8 - 6) = 4. A single step has no other end to run to and
// must give 0.
TEST(Gradient, StepRuleAndReflection) {
    // Plain steps are the index; reflected ones run up to the middle and back.
    const int reflected9[9] = {0, 2, 4, 6, 8, 6, 4, 2, 0};
    for (int t = 0; t < 9; ++t) {
        EXPECT_EQ(ReflectStep(t, 9, false), t);
        EXPECT_EQ(ReflectStep(t, 9, true), reflected9[t]);
    }
    EXPECT_EQ(ReflectStep(0, 1, true), 0);
}

// At factor 1 the ramp has one step more than the image has rows, 33 for 32, so the last row is
// step 31 of 0 .. 32 and stops just short of blue. At factor 3 the 96 shape rows become 32 image
// rows with 32 steps, and the last row is pure blue.
TEST(Gradient, FactorOneHas33StepsOn32RowsAndFactorThree32) {
    DeviceBitmap image, alpha;
    ASSERT_TRUE(RenderSmoothShape(FullShape(32, 32), 1, image, alpha, kRed, 255, kBlue, 255, FILL_VERTICAL, nullptr));
    EXPECT_EQ(image.GetPixel(5, 0), kRed);
    EXPECT_EQ(image.GetPixel(5, 31), BlendColorStep(31, kRed, kBlue, 33));
    EXPECT_NE(image.GetPixel(5, 31), kBlue);
    EXPECT_EQ(alpha.Width(), 32);
    EXPECT_EQ(alpha.GetPixel(0, 0), RGB(255, 255, 255));

    ASSERT_TRUE(RenderSmoothShape(FullShape(96, 96), 3, image, alpha, kRed, 255, kBlue, 255, FILL_VERTICAL, nullptr));
    EXPECT_EQ(image.GetPixel(5, 0), kRed);
    EXPECT_EQ(image.GetPixel(5, 31), kBlue);
    EXPECT_EQ(alpha.Width(), 32);
}

// The size arguments name the last pixel and not the count: a call with 10 and 20 gives a bitmap
// in which row 20 can be read. Row 10 is then the exact middle of 21 rows and shows the pure
// secondary colour.
TEST(Gradient, ReflectedVerticalIsPrimaryAtBothEnds) {
    const DeviceBitmap g = BuildGradientBitmap(10, 20, kRed, kBlue, FILL_VERTICAL + FILL_REFLECTED, nullptr);
    EXPECT_EQ(g.GetPixel(3, 0), kRed);
    EXPECT_EQ(g.GetPixel(3, 20), kRed);
    EXPECT_EQ(g.GetPixel(3, 10), kBlue);
}

// An area one pixel wide or high has no room for an angle around a centre, so it must fall back to
// the matching linear gradient. Whole bitmaps are compared, including the part outside the area.
TEST(Gradient, AngleOnePixelWideOrHighIsAReflectedLinearGradient) {
    const Rect tall(2, 1, 3, 18), wide(1, 2, 18, 3);
    EXPECT_EQ(BuildGradientBitmap(20, 20, kRed, kBlue, FILL_ANGLE, &tall),
              BuildGradientBitmap(20, 20, kRed, kBlue, FILL_VERTICAL + FILL_REFLECTED, &tall));
    EXPECT_EQ(BuildGradientBitmap(20, 20, kRed, kBlue, FILL_ANGLE, &wide),
              BuildGradientBitmap(20, 20, kRed, kBlue, FILL_HORIZONTAL + FILL_REFLECTED, &wide));
}

TEST(Gradient, AngleTurnsClockwiseFromTheTopLeftCorner) {
    const DeviceBitmap g = BuildGradientBitmap(20, 20, kRed, kBlue, FILL_ANGLE, nullptr);
    // The top-left corner is step 0; along the top the colour moves towards the secondary.
    EXPECT_EQ(g.GetPixel(0, 0), kRed);
    EXPECT_GT(GetBValue(g.GetPixel(15, 0)), GetBValue(g.GetPixel(3, 0)));
    EXPECT_GT(GetBValue(g.GetPixel(20, 15)), GetBValue(g.GetPixel(15, 0)));
}

// A raw value of 0 means the pixel was never written, since a blend of red and blue keeps at least
// one of the two channels above zero. Small, odd and unequal sizes are tried because gaps between
// the painted pieces would depend on the proportions.
TEST(Gradient, AngleAndRadialLeaveNoPixelOfTheAreaUnpainted) {
    for (int w : {2, 3, 7, 32, 61})
        for (int h : {2, 5, 32, 40}) {
            for (int mode : {FILL_ANGLE, FILL_RADIAL}) {
                SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " mode " + std::to_string(mode));
                const Rect area(0, 0, w, h);
                const DeviceBitmap g = BuildGradientBitmap(w, h, kRed, kBlue, mode, &area);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) ASSERT_NE(g.GetPixel(x, y), 0u) << x << "," << y;
            }
        }
}

// Both (0, 0) and (40, 40) must be primary, which fails if the last row and column are left out.
// The rings may repeat a value from one pixel to the next but must not fall back on the way to the
// centre.
TEST(Gradient, RadialRingsRunFromOutsideToCentre) {
    const DeviceBitmap g = BuildGradientBitmap(40, 40, kRed, kBlue, FILL_RADIAL, nullptr);
    EXPECT_EQ(g.GetPixel(0, 0), kRed);
    EXPECT_EQ(g.GetPixel(40, 40), kRed);
    const int centreBlue = GetBValue(g.GetPixel(20, 20));
    EXPECT_GT(centreBlue, 230);
    // Rings grow towards the centre along both axes.
    for (int i = 1; i < 20; ++i) {
        EXPECT_GE(GetBValue(g.GetPixel(i, 20)), GetBValue(g.GetPixel(i - 1, 20)));
        EXPECT_GE(GetBValue(g.GetPixel(20, i)), GetBValue(g.GetPixel(20, i - 1)));
    }
}

TEST(Gradient, RadialOverOnePixelIsThePrimaryColour) {
    const Rect one(0, 0, 1, 1);
    EXPECT_EQ(BuildGradientBitmap(0, 0, kRed, kBlue, FILL_RADIAL, nullptr).GetPixel(0, 0), kRed);
    EXPECT_EQ(BuildGradientBitmap(4, 4, kRed, kBlue, FILL_RADIAL, &one).GetPixel(0, 0), kRed);
}

// Clipping must not restart the ramp. The area starts 10 rows above the bitmap, so row 0 is step
// 10 and row 9 is step 19, both out of 30.
TEST(Gradient, AreaPastTheBitmapIsClippedWithStepsFromTheWholeArea) {
    const Rect area(0, -10, 10, 20);  // rows -10 .. 19, 30 steps
    const DeviceBitmap g = BuildGradientBitmap(9, 9, kRed, kBlue, FILL_VERTICAL, &area);
    EXPECT_EQ(g.GetPixel(0, 0), BlendColorStep(10, kRed, kBlue, 30));
    EXPECT_EQ(g.GetPixel(0, 9), BlendColorStep(19, kRed, kBlue, 30));
}

TEST(Gradient, BoxDownsampleTruncatesTheMean) {
    DeviceBitmap b = DeviceBitmap::Create(3, 3, 32);
    // The first pixel has 0xFF in its fourth byte, whose mean would be 255 / 9 = 28. The expected
    // 0 shows that this byte is not averaged.
    for (int i = 0; i < 9; ++i) b.SetRaw(i % 3, i / 3, i == 0 ? 0xFF0A0B0Cu : 0u);
    const DeviceBitmap d = BoxDownsample(b, 3);
    ASSERT_EQ(d.Width(), 1);
    EXPECT_EQ(d.GetRaw(0, 0), 0x00010101u);  // 10/9, 11/9, 12/9; fourth byte 0
}

TEST(Gradient, SmoothShapeGivesPartialCoverageAtEdges) {
    DeviceBitmap shape = DeviceBitmap::Create(30, 30, 32);
    FillMaskRect(shape, Rect(3, 3, 17, 17), true);  // image pixels 1..5, the edge pixels 2/3 covered
    DeviceBitmap image, alpha;
    ASSERT_TRUE(RenderSmoothShape(shape, 3, image, alpha, kRed, 255, kRed, 255, FILL_SOLID, nullptr));
    EXPECT_EQ(GetRValue(alpha.GetPixel(3, 3)), 255);
    // Image pixel 5 stands for shape columns 15 to 17, of which 15 and 16 are covered. All three
    // of its rows are covered, so 6 of 9 samples count and the coverage is 255 * 6 / 9 = 170.
    EXPECT_EQ(GetRValue(alpha.GetPixel(5, 3)), 255 * 6 / 9);
    EXPECT_EQ(GetRValue(alpha.GetPixel(0, 0)), 0);
}

}  // namespace
