#include <gtest/gtest.h>

#include "editor/EditorGeometry.h"

using namespace editor;

TEST(EditorGeometry, FitZoomClampsToOneAndThirty) {
    struct Case {
        int w, h, formatW, formatH, zoom;
    } cases[] = {
        {500, 300, 1, 1, 30},     // 280 would fit
        {200, 200, 256, 256, 1},  // the formula gives 0
        {300, 300, 32, 32, 8},    // (300 - 20) / 32
        {600, 276, 32, 32, 8},    // the smaller side counts
        {10, 10, 32, 32, 1},      // negative
        {300, 300, 0, 0, 1},      // no format
        {700, 600, 20, 30, 19},   // a tall format fits by its height: (600 - 20) / 30
        {700, 600, 30, 20, 19},   // a wide one by its width
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitZoom(c.w, c.h, c.formatW, c.formatH), c.zoom)
            << c.w << "x" << c.h << " / " << c.formatW << "x" << c.formatH;
}

TEST(EditorGeometry, CenterMarginNeverBelowTen) {
    EXPECT_EQ(CenterMargin(400, 256), 72);
    EXPECT_EQ(CenterMargin(401, 256), 72);
    EXPECT_EQ(CenterMargin(256, 256), 10);
    EXPECT_EQ(CenterMargin(100, 256), 10);
}

TEST(EditorGeometry, HitImageClampsAndReportsInside) {
    struct Case {
        int px, py;
        bool inside;
        int x, y;
    } cases[] = {
        {10, 10, true, 0, 0},
        {17, 17, true, 0, 0},
        {18, 10, true, 1, 0},
        {9, 10, false, 0, 0},
        {3, -50, false, 0, 0},
        {10 + 32 * 8, 20, false, 31, 1},
        {10 + 32 * 8 - 1, 10 + 16 * 8 - 1, true, 31, 15},
        {500, 500, false, 31, 15},
    };
    for (const Case& c : cases) {
        const ImageHit hit = HitImage(c.px, c.py, 10, 10, 8, 32, 16);
        EXPECT_EQ(hit.inside, c.inside) << c.px << "," << c.py;
        EXPECT_EQ(hit.x, c.x) << c.px << "," << c.py;
        EXPECT_EQ(hit.y, c.y) << c.px << "," << c.py;
    }
}

TEST(EditorGeometry, GridStepsAndStrongerLines) {
    const int steps[][2] = {{1, 4}, {2, 4}, {3, 2}, {4, 2}, {5, 1}, {30, 1}};
    for (const auto& s : steps) EXPECT_EQ(GridStep(s[0]), s[1]) << "zoom " << s[0];
    // Above zoom 4: multiples of the count and the last line.
    EXPECT_TRUE(IsStrongerLine(0, 20, 5, true, 8));
    EXPECT_TRUE(IsStrongerLine(16, 20, 5, true, 8));
    EXPECT_FALSE(IsStrongerLine(12, 20, 5, true, 8));
    EXPECT_TRUE(IsStrongerLine(20, 20, 5, true, 8));
    // Up to zoom 4, or switched off: the outline only.
    EXPECT_FALSE(IsStrongerLine(8, 20, 4, true, 8));
    EXPECT_TRUE(IsStrongerLine(0, 20, 4, true, 8));
    EXPECT_TRUE(IsStrongerLine(20, 20, 9, false, 8));
    EXPECT_FALSE(IsStrongerLine(8, 20, 9, false, 8));
    EXPECT_FALSE(IsStrongerLine(3, 20, 9, true, 0));
}

// Bands of cells from the top, cells side by side; the last cell and band take the rest.
TEST(EditorGeometry, FitFrameCellBands) {
    const Rect area(0, 0, 300, 600);
    struct Case {
        int n, k;
        Rect cell;
    } cases[] = {
        {1, 0, Rect(0, 0, 300, 600)}, {2, 0, Rect(0, 0, 300, 300)},     {2, 1, Rect(0, 300, 300, 600)},
        {3, 0, Rect(0, 0, 300, 300)}, {3, 1, Rect(0, 300, 150, 600)},   {3, 2, Rect(150, 300, 300, 600)},
        {5, 0, Rect(0, 0, 300, 200)}, {5, 1, Rect(0, 200, 150, 400)},   {5, 4, Rect(150, 400, 300, 600)},
        {9, 0, Rect(0, 0, 100, 200)}, {9, 4, Rect(100, 200, 200, 400)}, {9, 8, Rect(200, 400, 300, 600)},
    };
    for (const Case& c : cases) EXPECT_EQ(FitFrameCell(area, c.n, c.k), c.cell) << "n " << c.n << " k " << c.k;
    // A wide area is worked turned: bands become columns.
    EXPECT_EQ(FitFrameCell(Rect(0, 0, 600, 300), 2, 1), Rect(300, 0, 600, 300));
}

TEST(EditorGeometry, HandleHitBoxes) {
    const Rect frame = SelectionFrame(Rect(2, 2, 11, 21), 8, 10, 10);  // 10 x 20 pixels at zoom 8
    EXPECT_EQ(frame, Rect(26, 26, 107, 187));                          // one more for the closing line
    struct Case {
        int x, y, handle;
    } cases[] = {
        {26, 26, 1},   {18, 18, 1},   {17, 26, -1}, {31, 31, 1},  {32, 32, 0},  {66, 26, 2},  {107, 26, 3},
        {107, 106, 4}, {107, 187, 5}, {67, 187, 6}, {26, 187, 7}, {26, 107, 8}, {60, 100, 0}, {200, 200, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(HitTestSelectionHandle(frame, c.x, c.y), c.handle) << c.x << "," << c.y;
}

TEST(EditorGeometry, HandleDragStopsAndKeepsProportions) {
    const Rect init(0, 0, 9, 19);  // 10 x 20
    // Handle 1 past the opposite corner: two pixels wide and high.
    EXPECT_EQ(DragHandleRect(init, 1, 50, 50, false), Rect(8, 18, 9, 19));
    // Shift on handle 5, 15 x 20: the bottom edge follows (15 x 30).
    EXPECT_EQ(DragHandleRect(init, 5, 5, 0, true), Rect(0, 0, 14, 29));
    // Ties follow the height ratio: the width moves.
    EXPECT_EQ(DragHandleRect(init, 5, 0, 0, true), Rect(0, 0, 9, 19));
    // Edge handles ignore Shift.
    EXPECT_EQ(DragHandleRect(init, 4, 5, 7, true), Rect(0, 0, 14, 19));
    EXPECT_EQ(DragHandleRect(init, 2, 3, -4, false), Rect(0, -4, 9, 19));
}

TEST(EditorGeometry, FrameDropIndex) {
    EXPECT_EQ(FrameDropIndex(2, 5, {2}), -1) << "a single frame onto itself";
    EXPECT_EQ(FrameDropIndex(3, 5, {2}), 3);
    EXPECT_EQ(FrameDropIndex(-1, 5, {0}), 5) << "beyond the last appends";
    EXPECT_EQ(FrameDropIndex(0, 5, {3}), 0);
    EXPECT_EQ(FrameDropIndex(2, 5, {1, 2}), 2) << "several frames may drop among themselves";
}
