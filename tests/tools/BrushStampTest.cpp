// Brush stamps, the line walk and the figures of the shape tools.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "tools/ToolRaster.h"

namespace {

using Pred = std::function<bool(int, int)>;

// The stamps as the brush table describes them, pixel by pixel around the point.
struct StampCase {
    int shape;
    // Reach of the returned rectangle, not always of the pixels: shapes 8 and 9 have radius 4 here
    // although their pixels end 3 away from the point.
    int radius;
    // Takes offsets from the stamp point, not mask coordinates, and must answer false for every
    // pixel the stamp leaves alone.
    Pred inside;
};

const StampCase kStamps[] = {
    {0, 0, [](int dx, int dy) { return dx == 0 && dy == 0; }},
    {1, 1, [](int dx, int dy) { return std::abs(dx) <= 1 && std::abs(dy) <= 1; }},
    {2, 2, [](int dx, int dy) { return std::abs(dx) <= 2 && std::abs(dy) <= 2; }},
    {3, 3, [](int dx, int dy) { return std::abs(dx) <= 3 && std::abs(dy) <= 3; }},
    {4, 1, [](int dx, int dy) { return (dy == 0 && std::abs(dx) <= 1) || (dx == 0 && std::abs(dy) <= 1); }},
    {5, 2,
     [](int dx, int dy) {
         // A 5x5 square without its four corners: rows of 3, 5, 5, 5 and 3 pixels.
         return (std::abs(dy) <= 1 && std::abs(dx) <= 2) || (std::abs(dy) == 2 && std::abs(dx) <= 1);
     }},
    {6, 3,
     [](int dx, int dy) {
         return (std::abs(dy) <= 1 && std::abs(dx) <= 3) || (std::abs(dx) <= 2 && std::abs(dy) <= 2) ||
                (std::abs(dx) <= 1 && std::abs(dy) <= 3);
     }},
    {7, 4,
     [](int dx, int dy) {
         // Rows from top to bottom hold 3, 7, 7, 9, 9, 9, 7, 7 and 3 pixels, so the outline steps
         // in by two at rows 2 and 4 away from the centre.
         return (std::abs(dy) <= 1 && std::abs(dx) <= 4) || (std::abs(dx) <= 3 && std::abs(dy) <= 3) ||
                (std::abs(dx) <= 1 && std::abs(dy) <= 4);
     }},
    {8, 4,
     [](int dx, int dy) {
         // A seven-pixel diagonal with a six-pixel diagonal on either side. The dx limits keep
         // those two inside the same 7x7 area.
         return (dy == dx && std::abs(dx) <= 3) || (dy == dx - 1 && dx >= -2 && dx <= 3) ||
                (dy == dx + 1 && dx >= -3 && dx <= 2);
     }},
    {9, 4,
     [](int dx, int dy) {
         // Shape 8 mirrored left to right: putting -dx for dx turns one set of conditions into the
         // other.
         return (dy == -dx && std::abs(dx) <= 3) || (dy == -dx - 1 && dx >= -3 && dx <= 2) ||
                (dy == -dx + 1 && dx >= -2 && dx <= 3);
     }},
    {10, 2, [](int dx, int dy) { return std::abs(dx) + std::abs(dy) <= 2; }},
    {11, 3, [](int dx, int dy) { return std::abs(dx) + std::abs(dy) <= 3; }},
};

TEST(BrushStamp, TwelveShapesAtScaleZeroAndOneArePixelExact) {
    for (const StampCase& c : kStamps)
        for (int scale : {0, 1}) {
            SCOPED_TRACE("shape " + std::to_string(c.shape) + " scale " + std::to_string(scale));
            // Polarity depends on the scale: at scale 0 the stamp is black on a 1-bit mask, at
            // scale 1 white on a 32-bit one. The background is therefore filled with the opposite
            // colour first.
            const bool white = scale == 1;
            DeviceBitmap mask = DeviceBitmap::Create(21, 21, scale == 0 ? 1 : 32);
            FillMaskRect(mask, mask.Bounds(), !white);
            const Rect out = DrawBrushStamp(mask, 10, 10, c.shape, scale);
            // Right and bottom are exclusive, hence 11 rather than 10: radius 2 gives 8 to 13,
            // five pixels wide.
            EXPECT_EQ(out, Rect(10 - c.radius, 10 - c.radius, 11 + c.radius, 11 + c.radius));
            // Scans the whole mask, so stray pixels outside the stamp fail too. Point 10 in a
            // 21-pixel mask leaves room for the largest radius, 4.
            for (int y = 0; y < 21; ++y)
                for (int x = 0; x < 21; ++x)
                    ASSERT_EQ(IsMaskPixelSet(mask, x, y, white), c.inside(x - 10, y - 10)) << x << "," << y;
        }
}

TEST(BrushStamp, ClippedAtTheBorderButRectangleUnclipped) {
    DeviceBitmap mask = DeviceBitmap::Create(4, 4, 32);
    const Rect out = DrawBrushStamp(mask, 0, 3, BRUSH_SQUARE_LARGE, 1);
    // Columns -2 and -1 and rows 4 and 5 lie outside the 4x4 mask, yet the rectangle still reports
    // them.
    EXPECT_EQ(out, Rect(-2, 1, 3, 6));
    EXPECT_TRUE(IsMaskPixelSet(mask, 0, 3, true));
    EXPECT_TRUE(IsMaskPixelSet(mask, 2, 1, true));
    EXPECT_FALSE(IsMaskPixelSet(mask, 3, 3, true));
}

TEST(LineWalk, VisitsEachStepOnceWithoutGapsStartIncludedEndExcluded) {
    // Covers a shallow line, leftward and upward directions, a vertical line and a zero-length
    // one, which must produce no points.
    const int cases[][4] = {{0, 0, 20, 7}, {5, 5, -9, 2}, {3, 3, 3, 3}, {0, 0, 0, -12}, {-4, 6, 9, -8}};
    for (const auto& c : cases) {
        std::vector<std::pair<int, int>> pts;
        WalkLine(c[0], c[1], c[2], c[3], [&](int x, int y) { pts.emplace_back(x, y); });
        // One point per step along the longer axis: (5,5) to (-9,2) spans 14 and 3, so 14 points
        // are expected.
        const size_t n = std::max(std::abs(c[2] - c[0]), std::abs(c[3] - c[1]));
        ASSERT_EQ(pts.size(), n);
        if (n == 0) continue;
        EXPECT_EQ(pts.front(), std::make_pair(c[0], c[1]));
        // The walk leaves out its end point. Appending it lets the loop below also check the step
        // from the last visited point to the end.
        pts.emplace_back(c[2], c[3]);
        for (size_t i = 1; i < pts.size(); ++i) {
            EXPECT_LE(std::abs(pts[i].first - pts[i - 1].first), 1);
            EXPECT_LE(std::abs(pts[i].second - pts[i - 1].second), 1);
            EXPECT_NE(pts[i], pts[i - 1]);
        }
    }
}

TEST(StrokeSegment, ObliqueLeftDraggedHorizontallyIsASlantedBand) {
    DeviceBitmap mask = DeviceBitmap::Create(40, 30, 32);
    const Rect out = StrokeSegment(mask, 10, 15, 25, 15, BRUSH_OBLIQUE_LEFT, 1);
    // The radius-4 rectangles around both ends joined: left 10 - 4 = 6, right 25 + 5 = 30. The end
    // point counts here.
    EXPECT_EQ(out, Rect(6, 11, 30, 20));
    // Start values outside the mask, so the first set pixel replaces both. With nothing drawn the
    // height below would be -30 and the check would fail.
    int top = 30, bottom = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (IsMaskPixelSet(mask, x, y, true)) top = std::min(top, y), bottom = std::max(bottom, y);
    // The stamp's rectangle is nine rows tall, its pixels (the table's diagonals) seven.
    EXPECT_EQ(out.Height(), 9);
    EXPECT_EQ(bottom - top + 1, 7);
    // Slanted from top-left to bottom-right: the top row starts left of the bottom row.
    auto firstX = [&](int y) {
        for (int x = 0; x < 40; ++x)
            if (IsMaskPixelSet(mask, x, y, true)) return x;
        return -1;
    };
    // With the stamp's diagonals the top row begins at 10 - 3 = 7 and the bottom row at 10 + 2 =
    // 12.
    EXPECT_LT(firstX(top), firstX(bottom));
}

TEST(StrokeSegment, ScaledStampsStayInsideTheirRectangleAndCirclesAreSymmetric) {
    for (int shape = 0; shape < 12; ++shape) {
        SCOPED_TRACE(shape);
        const int N = 3;
        DeviceBitmap mask = DeviceBitmap::Create(30 * N, 30 * N, 32);
        const Rect out = DrawBrushStamp(mask, 15 * N, 15 * N, shape, N);
        int count = 0;
        for (int y = 0; y < mask.Height(); ++y)
            for (int x = 0; x < mask.Width(); ++x)
                if (IsMaskPixelSet(mask, x, y, true)) {
                    ++count;
                    // The rectangle is in unscaled units while the mask is N times larger, so mask
                    // coordinates are divided by N before comparing.
                    EXPECT_TRUE(x / N >= out.left && x / N < out.right && y / N >= out.top && y / N < out.bottom);
                }
        // Without this an empty stamp would pass, since the containment check only runs for set
        // pixels.
        EXPECT_GT(count, 0);
        if (shape >= 4 && shape <= 7) {  // circles: the box is symmetric about its centre
            // Gives the table's radius for shapes 4 to 7. For shape 4 the box runs from 42 to 51
            // and column 42 mirrors to 50.
            const int k = shape - 3;
            const int l = 15 * N - k * N, r = 15 * N + (k + 1) * N;
            for (int y = 0; y < mask.Height(); ++y)
                for (int x = l; x < r; ++x)
                    ASSERT_EQ(IsMaskPixelSet(mask, x, y, true), IsMaskPixelSet(mask, l + r - 1 - x, y, true));
        }
    }
}

TEST(Figures, EllipseOutlineIsSymmetricClosedAndBounded) {
    for (int pen : {1, 2, 6}) {
        SCOPED_TRACE(pen);
        DeviceBitmap mask = DeviceBitmap::Create(40, 30, 32);
        const Rect box(5, 4, 32, 25);
        EllipseOutlineInBox(mask, box, pen, true);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool on = IsMaskPixelSet(mask, x, y, true);
                // Columns mirror as 36 - x, so x = 39 asks for column -3. The comparison relies on
                // coordinates outside the mask reading as not set.
                ASSERT_EQ(on, IsMaskPixelSet(mask, box.left + box.right - 1 - x, y, true));
                ASSERT_EQ(on, IsMaskPixelSet(mask, x, box.top + box.bottom - 1 - y, true));
                if (on) {
                    // The pen may spill over the box by half its width, rounded down: 0, 1 and 3
                    // pixels for pens 1, 2 and 6.
                    EXPECT_GE(x, box.left - pen / 2);
                    EXPECT_LT(x, box.right + pen / 2);
                }
            }
        // Closed: every row of the box has pixels on both sides, and the centre stays empty.
        for (int y = box.top; y < box.bottom; ++y) {
            bool any = false;
            // Only the left part is searched; the mirror check above carries the result over to
            // the right side.
            for (int x = 0; x < 20; ++x) any = any || IsMaskPixelSet(mask, x, y, true);
            EXPECT_TRUE(any) << y;
        }
        EXPECT_FALSE(IsMaskPixelSet(mask, 18, 14, true));
    }
}

TEST(Figures, FilledEllipseCoversItsCentreAndNotTheCorners) {
    DeviceBitmap mask = DeviceBitmap::Create(20, 20, 1);
    FillMaskRect(mask, mask.Bounds(), true);
    FillEllipseInBox(mask, Rect(2, 2, 12, 9), false);
    EXPECT_TRUE(IsMaskPixelSet(mask, 6, 5, false));
    // Row 5 is the middle of rows 2 to 8, where the ellipse must reach both the first column, 2,
    // and the last, 11. Column 12 is the exclusive edge and stays clear.
    EXPECT_TRUE(IsMaskPixelSet(mask, 2, 5, false));
    EXPECT_TRUE(IsMaskPixelSet(mask, 11, 5, false));
    EXPECT_FALSE(IsMaskPixelSet(mask, 2, 2, false));
    EXPECT_FALSE(IsMaskPixelSet(mask, 11, 8, false));
    EXPECT_FALSE(IsMaskPixelSet(mask, 12, 5, false));
    // A one-pixel box is one pixel.
    DeviceBitmap one = DeviceBitmap::Create(3, 3, 32);
    FillEllipseInBox(one, Rect(1, 1, 2, 2), true);
    EXPECT_TRUE(IsMaskPixelSet(one, 1, 1, true));
    EXPECT_FALSE(IsMaskPixelSet(one, 0, 1, true));
}

}  // namespace
