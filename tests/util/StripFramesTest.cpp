/*
 * Checks how an image size is read as a grid of square frames, and how rectangles with swapped
 * edges are put in order.
 */
#include "util/RectUtils.h"
#include "util/StripFrames.h"

#include <gtest/gtest.h>

namespace {

TEST(StripFrames, GridsOfSquareFrames) {
    struct Case {
        int w, h;
        bool found;
        int columns, rows;
    };
    // In 100 x 48 the frames are 16 wide: 100 / 16 rounds down to 6 columns with 4 pixels unused,
    // and 48 / 16 gives 3 rows.
    const Case cases[] = {
        {96, 32, true, 3, 1},   {32, 96, true, 1, 3},   {100, 48, true, 6, 3},
        {64, 48, false, 0, 0},  {32, 32, false, 0, 0},  {0, 32, false, 0, 0},
        {-96, 32, false, 0, 0}, {40, 20, true, 2, 1},   {30, 14, false, 0, 0},
        {64, 32, true, 2, 1},   {96, 64, false, 0, 0},  {128, 64, true, 2, 1},
        {96, 48, true, 2, 1},   {80, 32, true, 5, 2},  // ratio 2 but 80 != 64: a 5 x 2 grid of 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        int columns = 0, rows = 0;
        EXPECT_EQ(FindStripFrameGrid(c.w, c.h, columns, rows), c.found);
        // The outputs are compared only on success; their content after a failure is left open.
        if (c.found) {
            EXPECT_EQ(columns, c.columns);
            EXPECT_EQ(rows, c.rows);
        }
    }
}

TEST(RectUtils, NormalizeRect) {
    Rect r(10, 20, 2, 5);
    NormalizeRect(r);
    EXPECT_EQ(r, Rect(2, 5, 10, 20));
    int l = 1, t = 9, rr = 3, b = 4;
    // Each axis is ordered separately: here only top and bottom change places.
    NormalizeRect(l, t, rr, b);
    EXPECT_EQ(l, 1);
    EXPECT_EQ(rr, 3);
    EXPECT_EQ(t, 4);
    EXPECT_EQ(b, 9);
}

}  // namespace
