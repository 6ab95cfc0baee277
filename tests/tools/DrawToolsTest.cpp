// The twelve tools driven through a fake view, on every depth.

#include <gtest/gtest.h>

#include "ToolFixtures.h"
#include "tools/DrawTools.h"
#include "tools/ToolFill.h"
#include "tools/ToolRaster.h"

using namespace toolstest;

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

// Fixture for the tests below. The tools live in the global table g_pDrawTools, which is built
// before each test and deleted after it, so an unfinished drag cannot pass from one test to the
// next. The scope member is constructed before SetUp and destroyed after TearDown, so the colour
// model exists as long as the tools do. A test that calls SetActiveView on a local view has to set
// it back to null before that view goes out of scope, or the model would keep a dangling pointer.
class DrawTools : public ::testing::Test {
protected:
    void SetUp() override { CreateDrawTools(); }
    void TearDown() override { DeleteDrawTools(); }
    CDrawTool& Tool(int i) { return *g_pDrawTools[i]; }
    // Sets both colours with their opacities, 0 to 255. The tools take their colours from the
    // model and not from the view, so one call serves all views a test creates afterwards.
    void Colors(ColorCode fg, int fgA, ColorCode bg, int bgA) {
        scope.model.SetColor(ColorBarModel::FG, fg, fgA);
        scope.model.SetColor(ColorBarModel::BG, bg, bgA);
    }
    ModelScope scope;
};

// The rows stand in tool index order, so inserting or moving a tool shifts the expectations of
// those behind it. The first two rows neither modify nor preview on hover, and the undo-before
// flag is expected on all twelve, including those two.
TEST_F(DrawTools, TableOfToolsMatchesFlagsAndCursors) {
    struct Row {
        int modifies, hover, showSize, cursor;
    };
    const Row rows[12] = {{0, 0, 1, 5208}, {0, 0, 0, 5213}, {1, 1, 0, 5214}, {1, 1, 0, 5215},
                          {1, 1, 0, 5216}, {1, 1, 0, 5217}, {1, 1, 1, 5218}, {1, 1, 1, 5219},
                          {1, 1, 1, 5220}, {1, 1, 1, 5209}, {1, 1, 1, 5210}, {1, 1, 1, 5211}};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Tool(i).m_bModifies, rows[i].modifies == 1);
        EXPECT_EQ(Tool(i).m_bHoverPreview, rows[i].hover == 1);
        EXPECT_EQ(Tool(i).m_bShowSize, rows[i].showSize == 1);
        EXPECT_TRUE(Tool(i).m_bUndoBefore);
        EXPECT_EQ(Tool(i).m_nCursorId, rows[i].cursor);
    }
}

TEST_F(DrawTools, FootprintsFollowTheTable) {
    // Expected footprint rectangle with brush "Square (medium)" at (5, 5): none, one pixel or
    // the stamp; and the colour drawn (white on 32 bits except for the replacer).
    enum { None, Pixel, Stamp };
    // One entry per tool index. Rectangles exclude their right and bottom edge, so Pixel is (5, 5,
    // 6, 6) and Stamp is the 3 x 3 square (4, 4, 7, 7) centred on the point. Pixel (4, 4) is what
    // tells a stamp from a single pixel further down.
    const int kind[12] = {None, None, Stamp, Pixel, Stamp, Pixel, Stamp, Pixel, Stamp, Stamp, Pixel, Pixel};
    for (int bits : {4, 32}) {
        FakeView view(bits, 12, 12);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(std::to_string(bits) + " tool " + std::to_string(i));
            // The returned cursor is dropped. This is the one call in the loop that hands the view
            // to the tool, since DrawFootprint takes only the mask, the point and the brush.
            Tool(i).GetCursor(&view);
            const bool white = bits == 32 && i != TOOL_COLOR_REPLACER;
            // Two mask conventions meet here: a 32-bit mask in which white marks the footprint,
            // and a 1-bit mask in which black does. The mask is first filled with the opposite
            // colour, so a footprint that draws nothing leaves pixel (5, 5) unset.
            DeviceBitmap mask = DeviceBitmap::Create(12, 12, white ? 32 : 1);
            FillMaskRect(mask, mask.Bounds(), !white);
            Rect out;
            Tool(i).DrawFootprint(mask, 5, 5, out, BRUSH_SQUARE_MEDIUM);
            const Rect expected = kind[i] == None ? Rect() : kind[i] == Pixel ? Rect(5, 5, 6, 6) : Rect(4, 4, 7, 7);
            EXPECT_EQ(out, expected);
            EXPECT_EQ(IsMaskPixelSet(mask, 5, 5, white), kind[i] != None);
            EXPECT_EQ(IsMaskPixelSet(mask, 4, 4, white), kind[i] == Stamp);
        }
    }
}

// Black and white are used so that the same expectations hold on each depth, 1 bit included. The
// medium square reaches one pixel past the path on each side: a stroke from x 3 to 8 on row 3
// covers columns 2 to 9 and rows 2 to 4, hence the probes at (5, 2) and (9, 4). Row 6 lies between
// the two strokes and must stay untouched.
TEST_F(DrawTools, LeftButtonPaintsForegroundRightButtonBackgroundOnEveryDepth) {
    for (int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        FakeView view(bits, 16, 16);
        scope.model.SetActiveView(&view);
        Colors(RGB(0, 0, 0), 255, RGB(255, 255, 255), 255);
        view.brushShape = BRUSH_SQUARE_MEDIUM;
        view.Stroke(Tool(TOOL_BRUSH), {{3, 3}, {8, 3}});
        view.Stroke(Tool(TOOL_BRUSH), {{3, 10}, {8, 10}}, true);
        EXPECT_EQ(Pair(*view.format, 5, 2), RGB(0, 0, 0));
        EXPECT_EQ(Pair(*view.format, 9, 4), RGB(0, 0, 0));
        EXPECT_EQ(Pair(*view.format, 5, 11), RGB(255, 255, 255));
        EXPECT_EQ(Pair(*view.format, 5, 6), CLRCODE_TRANSPARENT);
        scope.model.SetActiveView(nullptr);
    }
}

// The extra large brush is set so that a pencil that used the view's brush would also paint row 4.
// The end point x = 12 belongs to the line.
TEST_F(DrawTools, PencilIsOnePixelWideWhateverTheBrush) {
    FakeView view(24, 16, 16);
    view.brushShape = BRUSH_SQUARE_XLARGE;
    Colors(kRed, 255, kBlue, 255);
    view.Stroke(Tool(TOOL_PENCIL), {{2, 5}, {12, 5}});
    EXPECT_EQ(Pair(*view.format, 7, 5), kRed);
    EXPECT_EQ(Pair(*view.format, 7, 4), CLRCODE_TRANSPARENT);
    EXPECT_EQ(Pair(*view.format, 12, 5), kRed);
}

// The path runs along row 10 and later comes down column 10, so (10, 10) is painted twice.
// Blending the second pass over the first would give about 128 + 128 * 127 / 255 = 191. Staying at
// 128 means the coverage of the whole stroke is joined before the colour is blended. The probe at
// (15, 10) checks the same for neighbouring stamps, which overlap along a single segment.
TEST_F(DrawTools, HalfTransparentBrushCrossingItselfKeepsOneOpacity) {
    FakeView view(32, 24, 24);
    Colors(kRed, 128, kBlue, 255);
    view.brushShape = BRUSH_SQUARE_MEDIUM;
    view.Stroke(Tool(TOOL_BRUSH), {{2, 10}, {20, 10}, {10, 2}, {10, 20}});
    EXPECT_EQ(Alpha(*view.format, 10, 10), 128);
    EXPECT_EQ(Alpha(*view.format, 15, 10), 128);
    EXPECT_EQ(Px(*view.format, 10, 10), kRed);
}

TEST_F(DrawTools, SmoothEdgesOnlyAtReleaseAndNeverForThePencil) {
    FakeView view(32, 24, 24);
    Colors(kRed, 255, kBlue, 255);
    view.smooth = true;
    view.brushShape = BRUSH_CIRCLE_LARGE;
    // Counts the pixels that are neither fully clear nor fully covered. Antialiasing is what
    // produces such values here, because the brush colour has opacity 255 and the format starts
    // out empty.
    auto partial = [](const DeviceBitmap& mask) {
        int n = 0;
        for (int y = 0; y < mask.Height(); ++y)
            for (int x = 0; x < mask.Width(); ++x) {
                const int a = GetRValue(mask.GetPixel(x, y));
                n += a > 0 && a < 255;
            }
        return n;
    };
    view.format->PushUndo();
    // The drag is driven step by step instead of through Stroke, because the mask has to be
    // examined between Drag and EndDrag.
    CDrawTool& brush = Tool(TOOL_BRUSH);
    brush.BeginDrag(&view, 5, 12, false);
    brush.Drag(18, 12);
    EXPECT_EQ(partial(view.format->m_bmpMask), 0);  // the format is untouched during the drag
    brush.EndDrag();
    EXPECT_GT(partial(view.format->m_bmpMask), 0);

    FakeView pencilView(32, 24, 24);
    pencilView.smooth = true;
    pencilView.Stroke(Tool(TOOL_PENCIL), {{2, 3}, {20, 17}});
    EXPECT_EQ(partial(pencilView.format->m_bmpMask), 0);
}

TEST_F(DrawTools, StrokePreviewShowsWhatTheFinalRenderGives) {
    // The preview blends only the repainted part; there it must match the whole render, also in
    // a gradient over the whole format.
    FakeView view(32, 40, 40);
    // The opacities differ as well as the colours, so the vertical gradient changes alpha from row
    // to row. A preview that blended with one fixed opacity, or built the gradient for the
    // repainted part alone, would differ from the final image.
    Colors(kRed, 200, kBlue, 90);
    view.fillMode = FILL_VERTICAL;
    view.reflected = true;
    view.brushShape = BRUSH_CIRCLE_LARGE;
    CDrawTool& brush = Tool(TOOL_BRUSH);
    brush.BeginDrag(&view, 5, 5, false);
    brush.Drag(30, 20);
    brush.Drag(12, 33);
    // The painted image and its rectangle are taken before EndDrag, so that a repaint at release
    // cannot replace what is being compared.
    const DeviceBitmap preview = CopyBitmap(view.lastPaintImage);
    const Rect shown = view.lastPaint;
    brush.EndDrag();
    // Without this check an empty rectangle would let the loops run zero times and the test pass
    // with nothing compared.
    ASSERT_FALSE(shown.IsEmpty());
    // The repainted rectangle may reach past the format, as a brush near the border does, so it is
    // clamped to 0 .. 39 before pixels are read.
    for (int y = std::max(shown.top, 0); y < std::min(shown.bottom, 40); ++y)
        for (int x = std::max(shown.left, 0); x < std::min(shown.right, 40); ++x)
            ASSERT_EQ(preview.GetPixel(x, y), Px(*view.format, x, y)) << x << "," << y;
}

// Opacity 0 has two meanings. In solid fill the stroke clears alpha: the path on row 6 with the 3
// x 3 brush erases rows 5 to 7, and row 9 keeps 255. In a gradient mode it is an ordinary opacity
// and leaves the pixel as it was.
TEST_F(DrawTools, ZeroOpacityInSolidFillErases) {
    FakeView view(32, 12, 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) SetPx(*view.format, x, y, kGreen, 255);
    Colors(kRed, 0, kBlue, 255);
    view.brushShape = BRUSH_SQUARE_MEDIUM;
    view.Stroke(Tool(TOOL_BRUSH), {{3, 6}, {8, 6}});
    EXPECT_EQ(Alpha(*view.format, 5, 6), 0);
    EXPECT_EQ(Alpha(*view.format, 5, 9), 255);
    // With a gradient mode the same stroke paints at opacity 0: no change.
    FakeView view2(32, 12, 12);
    SetPx(*view2.format, 5, 6, kGreen, 255);
    view2.fillMode = FILL_VERTICAL;
    // Both opacities have to be 0 here. The gradient runs from the foreground's opacity to the
    // background's, so a background of 255 would paint visibly in the lower rows.
    Colors(kRed, 0, kBlue, 0);
    view2.Stroke(Tool(TOOL_BRUSH), {{3, 6}, {8, 6}});
    EXPECT_EQ(Alpha(*view2.format, 5, 6), 255);
}

// The stroke has two legs, one along row 1 and one down column 10. A single Undo must clear both;
// an undo step for each mouse move would leave the first leg at (1, 1) standing.
TEST_F(DrawTools, StrokeIsOneUndoStep) {
    FakeView view(32, 16, 16);
    Colors(kRed, 255, kBlue, 255);
    view.Stroke(Tool(TOOL_BRUSH), {{1, 1}, {10, 1}, {10, 10}});
    ASSERT_EQ(Alpha(*view.format, 10, 5), 255);
    view.format->Undo();
    EXPECT_EQ(Alpha(*view.format, 10, 5), 0);
    EXPECT_EQ(Alpha(*view.format, 1, 1), 0);
}

// Sizes count both end pixels, whichever way the drag goes. From (2, 3) to (5, 3) is 5 - 2 + 1 = 4
// by 1, and from (2, 3) back to (1, 1) is 2 by 3. The text is cleared at release.
TEST_F(DrawTools, SizeTextOneByOneAtClickThenTheSpannedSize) {
    FakeView view(24, 16, 16);
    CDrawTool& rect = Tool(TOOL_RECTANGLE);
    rect.BeginDrag(&view, 2, 3, false);
    EXPECT_EQ(view.status, "1x1");
    rect.Drag(5, 3);
    EXPECT_EQ(view.status, "4x1");
    rect.Drag(1, 1);
    EXPECT_EQ(view.status, "2x3");
    rect.EndDrag();
    EXPECT_EQ(view.status, "");
}

// The longer of the two distances gives the side, and each axis keeps its own direction. From (1,
// 1) to (10, 20) the distances are 9 and 19, giving (20, 20). The side is then cut to the room
// left on both axes: from (28, 28) to (31, 20) it would be 8, but only 3 columns remain to the
// right, giving (31, 25). Cutting one axis alone would break the square. Equal points stay where
// they are.
TEST_F(DrawTools, SquareConstraintStopsAtTheBorder) {
    EXPECT_EQ(ConstrainToSquare({1, 1}, {10, 20}, 32, 32), (CPoint{20, 20}));
    EXPECT_EQ(ConstrainToSquare({1, 1}, {0, 3}, 32, 32), (CPoint{0, 2}));
    EXPECT_EQ(ConstrainToSquare({28, 28}, {31, 20}, 32, 32), (CPoint{31, 25}));
    EXPECT_EQ(ConstrainToSquare({5, 5}, {5, 5}, 32, 32), (CPoint{5, 5}));
}

// Both corner pixels belong to the shape, so columns 2 to 5 are filled and column 6 is not. The
// drags run in opposite directions and must give identical bitmaps, which fails if the corners are
// not put in order before drawing.
TEST_F(DrawTools, FilledRectangleIsTheSameFromEitherCorner) {
    FakeView a(24, 12, 12), b(24, 12, 12);
    Colors(kRed, 255, kBlue, 255);
    a.Stroke(Tool(TOOL_FILLED_RECTANGLE), {{5, 5}, {2, 9}});
    b.Stroke(Tool(TOOL_FILLED_RECTANGLE), {{2, 9}, {5, 5}});
    EXPECT_EQ(a.format->m_bmpImage, b.format->m_bmpImage);
    EXPECT_EQ(Pair(*a.format, 2, 9), kRed);
    EXPECT_EQ(Pair(*a.format, 5, 5), kRed);
    EXPECT_EQ(Pair(*a.format, 6, 5), CLRCODE_TRANSPARENT);
}

// The rectangle covers rows 4 to 8, so the ramp has five steps with pure red on row 4 and pure
// blue on row 8. A ramp over all 16 rows of the format would already be mixed at row 4 and not yet
// blue at row 8.
TEST_F(DrawTools, ShapeGradientSpansTheShapeNotTheFormat) {
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        FakeView view(bits, 16, 16);
        scope.model.SetActiveView(&view);
        Colors(kRed, 255, kBlue, 255);
        view.fillMode = FILL_VERTICAL;
        view.Stroke(Tool(TOOL_FILLED_RECTANGLE), {{2, 4}, {9, 8}});
        EXPECT_EQ(Pair(*view.format, 3, 4), kRed);
        EXPECT_EQ(Pair(*view.format, 3, 8), kBlue);
        scope.model.SetActiveView(nullptr);
    }
}

// Transparent is a pseudo colour and cannot be mixed with blue. The expected result is transparent
// on each row of the shape, with no ramp towards the background.
TEST_F(DrawTools, TransparentForegroundPaintsSolidTransparentInAGradientMode) {
    FakeView view(24, 10, 10);
    // The last argument of SetPx is 0 for an opaque pixel on 24 bits, as the green read back at
    // (0, 0) shows. The 32-bit tests pass an alpha in its place, where 255 is opaque.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) SetPx(*view.format, x, y, kGreen, 0);
    Colors(CLRCODE_TRANSPARENT, 255, kBlue, 255);
    view.fillMode = FILL_VERTICAL;
    view.Stroke(Tool(TOOL_FILLED_RECTANGLE), {{1, 1}, {8, 8}});
    for (int y = 1; y <= 8; ++y) EXPECT_EQ(Pair(*view.format, 4, y), CLRCODE_TRANSPARENT) << y;
    EXPECT_EQ(Pair(*view.format, 0, 0), kGreen);
}

TEST_F(DrawTools, EightBitRampRunsThroughPaletteIndexesBothWays) {
    // On 8 bits the ramp steps through palette indexes and does not mix colours. The shape has 11
    // rows and the indexes 10 to 20 are 11 entries, so each row gets exactly one. The right button
    // starts from the background, so row 0 shows entry 20 and row 10 shows entry 10.
    for (bool right : {false, true}) {
        FakeView view(8, 4, 11);
        scope.model.SetActiveView(&view);
        // A high byte of 0x01 marks a COLORREF as a palette index held in the low bits, as the
        // PALETTEINDEX macro of Windows does.
        scope.model.SetColor(ColorBarModel::FG, 0x01000000 | 10, -1);
        scope.model.SetColor(ColorBarModel::BG, 0x01000000 | 20, -1);
        view.fillMode = FILL_VERTICAL;
        view.Stroke(Tool(TOOL_FILLED_RECTANGLE), {{0, 0}, {3, 10}}, right);
        const Palette& p = view.format->m_palette.Get();
        for (int row = 0; row < 11; ++row) {
            const PALETTEENTRY& e = p.entries[right ? 20 - row : 10 + row];
            EXPECT_EQ(Px(*view.format, 1, row), RGB(e.peRed, e.peGreen, e.peBlue)) << row;
        }
        scope.model.SetActiveView(nullptr);
    }
}

TEST_F(DrawTools, RampMapsAPlainColourToItsNearestEntry) {
    FakeView view(8, 4, 3);
    scope.model.SetActiveView(&view);
    const Palette& p = view.format->m_palette.Get();
    scope.model.SetColor(ColorBarModel::FG, 0x01000000 | 7, -1);
    // Written straight into the model, so that the background is a plain RGB value when the tool
    // reads it, while the foreground is an index. The tool then has to find entry 9 itself to get
    // a ramp of 7, 8, 9 over the three rows.
    scope.model.m_code[ColorBarModel::BG] = RGB(p.entries[9].peRed, p.entries[9].peGreen, p.entries[9].peBlue);
    view.fillMode = FILL_VERTICAL;
    view.Stroke(Tool(TOOL_FILLED_RECTANGLE), {{0, 0}, {3, 2}});
    const PALETTEENTRY& last = p.entries[9];
    // Colours are compared and not indexes, so a second entry with the same colour as entry 9
    // would be accepted too.
    EXPECT_EQ(Px(*view.format, 0, 2), RGB(last.peRed, last.peGreen, last.peBlue));
    scope.model.SetActiveView(nullptr);
}

// The frame covers columns 2 to 6. With the width cut to 2, columns 2 and 3 are light, 5 and 6 are
// dark, and column 4 stays clear; without the cut the two sides would run into each other. The
// corners shared by a light and a dark side go to the dark one.
TEST_F(DrawTools, ThreeDFrameCornersAndWidth) {
    FakeView view(24, 12, 24);
    Colors(RGB(255, 255, 255), 255, RGB(0, 0, 0), 255);
    view.brushShape = BRUSH_SQUARE_XLARGE;  // width 4, cut to (5 - 1) / 2 = 2
    view.Stroke(Tool(TOOL_3D_FRAME), {{2, 2}, {6, 21}});
    const COLORREF light = RGB(255, 255, 255), dark = RGB(0, 0, 0);
    EXPECT_EQ(Pair(*view.format, 2, 2), light);
    EXPECT_EQ(Pair(*view.format, 3, 3), light);
    EXPECT_EQ(Pair(*view.format, 6, 2), dark);   // top-right belongs to the dark side
    EXPECT_EQ(Pair(*view.format, 2, 21), dark);  // bottom-left too
    EXPECT_EQ(Pair(*view.format, 5, 20), dark);
    EXPECT_EQ(Pair(*view.format, 4, 10), CLRCODE_TRANSPARENT);

    // A click without movement gives a frame of one pixel, which belongs to both sides at once.
    // The dark side wins here as it does in the shared corners.
    FakeView one(24, 4, 4);
    one.Stroke(Tool(TOOL_3D_FRAME), {{1, 1}});
    EXPECT_EQ(Pair(*one.format, 1, 1), dark);
}

TEST_F(DrawTools, EllipseOutlineWidthFollowsTheBrushFilledIgnoresIt) {
    FakeView view(24, 40, 40);
    Colors(kRed, 255, kBlue, 255);
    view.brushShape = BRUSH_CIRCLE_LARGE;  // pen 6
    view.Stroke(Tool(TOOL_ELLIPSE), {{5, 5}, {34, 34}});
    int run = 0;
    // Row 20 runs through the middle of the ellipse, where the left outline is crossed almost at a
    // right angle, so the run of red pixels equals the pen width. Stopping at column 19 keeps the
    // right outline out of the count.
    for (int x = 0; x < 20; ++x) run += Pair(*view.format, x, 20) == kRed;
    EXPECT_EQ(run, 6);
    FakeView filled(24, 40, 40);
    filled.brushShape = BRUSH_CIRCLE_LARGE;
    filled.Stroke(Tool(TOOL_FILLED_ELLIPSE), {{5, 5}, {34, 34}});
    EXPECT_EQ(Pair(*filled.format, 20, 20), kRed);
    // The filled ellipse starts at column 5. An outline of pen width 6 drawn around it would spill
    // into column 4.
    EXPECT_EQ(Pair(*filled.format, 4, 20), CLRCODE_TRANSPARENT);
}

// Pixel 20 was the last one of the larger rectangle, and an exclusive right edge that covers it is
// at least 21. If the repaint covered just the new rectangle, the old outline would remain on
// screen. The format itself stays clear at (20, 20) because the drag is only a preview.
TEST_F(DrawTools, RubberBandOfTheLastMoveIsWiped) {
    FakeView view(24, 30, 30);
    CDrawTool& rect = Tool(TOOL_RECTANGLE);
    rect.BeginDrag(&view, 2, 2, false);
    rect.Drag(20, 20);
    rect.Drag(5, 5);
    // The repaint covers the old, larger rectangle as well.
    EXPECT_GE(view.lastPaint.right, 21);
    EXPECT_GE(view.lastPaint.bottom, 21);
    EXPECT_EQ(Pair(*view.format, 20, 20), CLRCODE_TRANSPARENT);
    rect.EndDrag();
}

// Runs 5 depths x 2 sizes x 5 modes x 12 tools, 600 combinations. The other settings are derived
// from the loop counters so that they vary without further loops. On the 1 x 1 format all three
// stroke points fall on (0, 0).
TEST_F(DrawTools, EveryToolModeAndDepthOnTinyFormatsIsSafeAndUndoable) {
    for (int bits : {1, 4, 8, 24, 32})
        for (const auto& [w, h] : {std::pair{1, 1}, std::pair{3, 7}})
            for (int mode = 0; mode < 5; ++mode)
                for (int tool = 0; tool < 12; ++tool) {
                    SCOPED_TRACE(std::to_string(bits) + " " + std::to_string(w) + "x" + std::to_string(h) + " mode " +
                                 std::to_string(mode) + " tool " + std::to_string(tool));
                    FakeView view(bits, w, h);
                    scope.model.SetActiveView(&view);
                    Colors(kRed, 128, kBlue, 60);
                    view.fillMode = mode;
                    view.reflected = tool % 2 == 0;
                    view.smooth = tool % 3 == 0;
                    view.brushShape = (tool + mode) % 12;
                    // Taken before the stroke as the state that Undo has to bring back.
                    const DeviceBitmap before = CopyBitmap(view.format->m_bmpImage);
                    view.Stroke(Tool(tool), {{0, 0}, {w - 1, h - 1}, {0, h - 1}}, mode % 2 == 1);
                    view.ptImage = {w / 2, h / 2};
                    // The hover comes between the stroke and the Undo on purpose: if it changed
                    // the format or pushed an undo step of its own, the single Undo below would
                    // not lead back to the first image.
                    Tool(tool).OnHover(&view);
                    if (Tool(tool).m_bModifies) {
                        view.format->Undo();
                        EXPECT_EQ(view.format->m_bmpImage, before);
                    }
                    scope.model.SetActiveView(nullptr);
                }
}

// ---------------------------------------------------------------------------------------------
// picker, replacer

TEST_F(DrawTools, PickerTakesPseudoColoursAndGivesTheViewBack) {
    FakeView view(4, 8, 8);
    scope.model.SetActiveView(&view);
    SetPx(*view.format, 1, 1, CLRCODE_INVERSE, 0);
    view.previousTool = TOOL_BRUSH;
    view.Stroke(Tool(TOOL_COLOR_PICKER), {{0, 0}});
    EXPECT_EQ(GetForegroundColor(), CLRCODE_TRANSPARENT);
    EXPECT_EQ(view.tool, TOOL_BRUSH);
    EXPECT_FALSE(view.format->CanUndo());
    view.Stroke(Tool(TOOL_COLOR_PICKER), {{1, 1}}, true);
    EXPECT_EQ(GetBackgroundColor(0), CLRCODE_INVERSE);
    scope.model.SetActiveView(nullptr);
}

// With Shift the picker takes the colour but leaves the opacity at 200, even though the pixel has
// alpha 90. The second stroke, without Shift, takes both.
TEST_F(DrawTools, PickerWithShiftKeepsTheOpacityOn32Bits) {
    FakeView view(32, 8, 8);
    SetPx(*view.format, 2, 2, kGreen, 90);
    Colors(kRed, 200, kBlue, 255);
    view.Stroke(Tool(TOOL_COLOR_PICKER), {{2, 2}}, false, kToolModShift);
    EXPECT_EQ(GetForegroundColor(), kGreen);
    EXPECT_EQ(GetForegroundOpacity(), 200);
    view.Stroke(Tool(TOOL_COLOR_PICKER), {{2, 2}});
    EXPECT_EQ(GetForegroundOpacity(), 90);
}

// The hue is replaced while lightness and alpha are kept. Orange (255, 85, 0) has hue 60 * 85 /
// 255 = 20 degrees and is out of range. (250, 2, 6) lies at about 359 degrees, so the distance to
// red must be measured around the circle: it is 1 and not 359. The lightness may differ by 1
// because of the conversion to another hue and back to bytes.
TEST_F(DrawTools, ReplacerMovesHueWithinSixteenDegreesAndKeepsAlpha) {
    FakeView view(32, 8, 8);
    SetPx(*view.format, 1, 1, RGB(128, 0, 0), 200);    // dark red
    SetPx(*view.format, 2, 1, RGB(255, 85, 0), 255);   // orange, 20 degrees away
    SetPx(*view.format, 3, 1, RGB(250, 2, 6), 255);    // near red
    SetPx(*view.format, 4, 1, RGB(128, 128, 128), 255);  // grey, far from red
    Colors(kRed, 255, kBlue, 255);
    view.Stroke(Tool(TOOL_COLOR_REPLACER), {{1, 1}, {4, 1}});
    EXPECT_EQ(GetColorHue(Px(*view.format, 1, 1)), GetColorHue(kBlue));
    EXPECT_NEAR(GetColorLightness(Px(*view.format, 1, 1)), GetColorLightness(RGB(128, 0, 0)), 1);
    EXPECT_EQ(Alpha(*view.format, 1, 1), 200);
    EXPECT_EQ(Px(*view.format, 2, 1), RGB(255, 85, 0));
    EXPECT_EQ(GetColorHue(Px(*view.format, 3, 1)), GetColorHue(kBlue));
    EXPECT_EQ(Px(*view.format, 4, 1), RGB(128, 128, 128));
}

// With the right button the background is searched for and the foreground put in its place. The
// blue pixel turns red, and the red one is no match and stays, so both end up red.
TEST_F(DrawTools, ReplacerOnFourBitsSwapsRolesWithTheRightButton) {
    FakeView view(4, 8, 8);
    scope.model.SetActiveView(&view);
    Colors(kRed, 255, kBlue, 255);
    SetPx(*view.format, 1, 1, kRed, 0);
    SetPx(*view.format, 2, 1, kBlue, 0);
    view.Stroke(Tool(TOOL_COLOR_REPLACER), {{1, 1}, {2, 1}}, true);
    EXPECT_EQ(Pair(*view.format, 1, 1), kRed);
    EXPECT_EQ(Pair(*view.format, 2, 1), kRed);
    scope.model.SetActiveView(nullptr);
}

// The preview shows the replaced colour in the painted image, while the format still holds the old
// one. A hover that wrote to the format would change the picture without a click and without an
// undo step.
TEST_F(DrawTools, ReplacerHoverPreviewsOnCopies) {
    FakeView view(4, 8, 8);
    scope.model.SetActiveView(&view);
    Colors(kRed, 255, kBlue, 255);
    SetPx(*view.format, 3, 3, kRed, 0);
    view.ptImage = {3, 3};
    Tool(TOOL_COLOR_REPLACER).OnHover(&view);
    EXPECT_EQ(view.lastPaintImage.GetPixel(3, 3), kBlue);
    EXPECT_EQ(Pair(*view.format, 3, 3), kRed);
    EXPECT_EQ(view.previewRect, Rect(3, 3, 4, 4));
    scope.model.SetActiveView(nullptr);
}

// ---------------------------------------------------------------------------------------------
// flood fill

TEST_F(DrawTools, FloodFillToleranceStopsAtThirty) {
    FakeView view(32, 20, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 20; ++x) SetPx(*view.format, x, y, RGB(100, 100, 100), 255);
    for (int y = 0; y < 3; ++y) {
        SetPx(*view.format, 5, y, RGB(129, 100, 71), 255);
        SetPx(*view.format, 10, y, RGB(130, 100, 100), 255);
    }
    Colors(kGreen, 255, kBlue, 255);
    view.Stroke(Tool(TOOL_FLOOD_FILL), {{0, 1}});
    EXPECT_EQ(Px(*view.format, 5, 1), kGreen);
    EXPECT_EQ(Px(*view.format, 9, 1), kGreen);
    EXPECT_EQ(Px(*view.format, 10, 1), RGB(130, 100, 100));
    EXPECT_EQ(Px(*view.format, 15, 1), RGB(100, 100, 100));
}

// Row 0 is blue and the others grey, so a seed looked up upside down would land on row 5 and fill
// the grey area instead. Both fill paths, smoothed and plain, are checked.
TEST_F(DrawTools, FloodFillOn32BitsFillsTheClickedRowNotItsMirror) {
    for (bool smooth : {false, true}) {
        FakeView view(32, 6, 6);
        view.smooth = smooth;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) SetPx(*view.format, x, y, y == 0 ? kBlue : RGB(200, 200, 200), 255);
        Colors(kGreen, 255, kBlue, 255);
        view.Stroke(Tool(TOOL_FLOOD_FILL), {{2, 0}});
        // Smoothed, the row's lower edge is only partly covered: green blended over blue.
        if (smooth)
            EXPECT_GT(GetGValue(Px(*view.format, 2, 0)), 64);
        else
            EXPECT_EQ(Px(*view.format, 2, 0), kGreen);
        EXPECT_EQ(Px(*view.format, 2, 4), RGB(200, 200, 200));
        EXPECT_EQ(Px(*view.format, 2, 5), RGB(200, 200, 200));
    }
}

// A nearly transparent seed is compared by alpha and not by colour: pixels 0 to 7 are filled
// although red has risen by 140 at pixel 7. Pixel 8, with alpha 80, stops the fill. Pixel 9 has a
// low alpha of 29 but is not connected, since the image is one row high and there is no way round.
TEST_F(DrawTools, FloodFillFromALowAlphaSeedTakesEveryLowAlphaPixel) {
    FakeView view(32, 12, 1);
    for (int x = 0; x < 12; ++x) SetPx(*view.format, x, 0, RGB(x * 20, 0, 255 - x * 20), x == 8 ? 80 : 20 + x);
    Colors(kGreen, 255, kBlue, 255);
    view.Stroke(Tool(TOOL_FLOOD_FILL), {{0, 0}});
    EXPECT_EQ(Alpha(*view.format, 7, 0), 255);
    EXPECT_EQ(Alpha(*view.format, 8, 0), 80);
    EXPECT_EQ(Alpha(*view.format, 9, 0), 29);
}

// The black pixels run from (0, 5) to (5, 0) and touch only at their corners. A fill that also
// stepped diagonally would slip between them and reach (3, 3), the nearest pixel behind the wall.
TEST_F(DrawTools, FloodFillOnFourBitsNeverLeaksDiagonally) {
    FakeView view(4, 10, 10);
    scope.model.SetActiveView(&view);
    for (int i = 0; i <= 5; ++i) SetPx(*view.format, i, 5 - i, RGB(0, 0, 0), 0);
    Colors(kRed, 255, kBlue, 255);
    view.Stroke(Tool(TOOL_FLOOD_FILL), {{0, 0}});
    EXPECT_EQ(Pair(*view.format, 1, 1), kRed);
    EXPECT_EQ(Pair(*view.format, 2, 2), kRed);
    EXPECT_EQ(Pair(*view.format, 2, 3), RGB(0, 0, 0));
    EXPECT_EQ(Pair(*view.format, 3, 3), CLRCODE_TRANSPARENT);
    EXPECT_EQ(Pair(*view.format, 9, 9), CLRCODE_TRANSPARENT);
    scope.model.SetActiveView(nullptr);
}

// The fill has to follow one corridor of 384 full rows joined by 384 single openings, 295296 cells
// in all. A fill that called itself for each cell could exhaust the stack on such a path.
TEST_F(DrawTools, FloodFillWalksA768SnakeWithoutRecursion) {
    const int n = 768;
    std::vector<uint8_t> match(static_cast<size_t>(n) * n, 1);
    // Walls on every odd row, open at alternating ends: one corridor through the whole square.
    for (int y = 1; y < n; y += 2)
        for (int x = 0; x < n; ++x)
            if (x != ((y / 2) % 2 ? 0 : n - 1)) match[static_cast<size_t>(y) * n + x] = 0;
    const std::vector<uint8_t> region = FloodRegion(match, n, n, 0, 0);
    size_t filled = 0, open = 0;
    // Both arrays hold 0 or 1, so the sums are cell counts. All open cells are connected, so equal
    // counts mean that none was left out.
    for (size_t i = 0; i < match.size(); ++i) filled += region[i], open += match[i];
    EXPECT_EQ(filled, open);
}

// ---------------------------------------------------------------------------------------------
// selection, lifecycle

TEST_F(DrawTools, SelectionRubberBandThenClickOutsideClears) {
    FakeView view(24, 16, 16);
    view.Stroke(Tool(TOOL_SELECTION), {{2, 3}, {6, 8}});
    EXPECT_EQ(view.format->m_rcSelection, Rect(2, 3, 6, 8));
    EXPECT_TRUE(view.format->m_bSelectionActive);
    ASSERT_EQ(view.rubberBands.size(), 2u);  // drawn, then erased at release
    view.Stroke(Tool(TOOL_SELECTION), {{12, 12}});
    EXPECT_EQ(view.format->m_rcSelection, Rect(-1, -1, -1, -1));
}

// The press at (3, 3) falls inside the selection and therefore starts a move, where a press
// outside would clear it or begin a new one. The drag is (5, 5), which takes (2, 2, 4, 4) to (7,
// 7, 9, 9).
TEST_F(DrawTools, SelectionMoveLiftsThePixelsAndCtrlLeavesACopy) {
    FakeView view(24, 16, 16);
    SetPx(*view.format, 3, 3, kRed, 0);
    view.Stroke(Tool(TOOL_SELECTION), {{2, 2}, {4, 4}});
    view.Stroke(Tool(TOOL_SELECTION), {{3, 3}, {8, 8}}, false, kToolModCtrl);
    EXPECT_EQ(view.applies, 1);
    EXPECT_EQ(view.format->m_rcSelection, Rect(7, 7, 9, 9));
    ASSERT_TRUE(view.format->m_pFloatImage);
    EXPECT_TRUE(view.modified);
}

TEST_F(DrawTools, AClosedViewLeavesNoPointerAndADragEndsOnce) {
    auto view = std::make_unique<FakeView>(24, 16, 16);
    scope.model.SetActiveView(view.get());
    CDrawTool& line = Tool(TOOL_LINE);
    line.BeginDrag(view.get(), 1, 1, false);
    line.Drag(8, 8);
    // Has to run while the view still exists. It ends the drag without drawing and removes the
    // view from both the tool and the model. The Drag and EndDrag after view.reset() would
    // otherwise follow a pointer to a deleted object.
    ForgetDrawToolView(view.get());
    EXPECT_EQ(line.m_pView, nullptr);
    EXPECT_FALSE(line.IsDragging());
    EXPECT_EQ(scope.model.GetActiveView(), nullptr);
    view.reset();
    line.Drag(9, 9);
    line.EndDrag();  // nothing left to end

    FakeView other(24, 16, 16);
    line.BeginDrag(&other, 1, 1, false);
    line.EndDrag();
    const int paints = other.paints;
    // A second EndDrag must do nothing, so a repeated button release cannot paint the shape again.
    line.EndDrag();
    EXPECT_EQ(other.paints, paints);
}

// One tool object serves all views, and the hover has tied it to the first. Starting a drag must
// switch it to the second view; otherwise the stroke would land where the pointer last hovered.
TEST_F(DrawTools, HoverInOneViewThenDrawingInAnotherPaintsOnlyTheSecond) {
    FakeView a(24, 8, 8), b(24, 8, 8);
    Colors(kRed, 255, kBlue, 255);
    Tool(TOOL_PENCIL).OnHover(&a);
    EXPECT_EQ(a.previews, 1);
    b.Stroke(Tool(TOOL_PENCIL), {{2, 2}});
    EXPECT_EQ(Pair(*b.format, 2, 2), kRed);
    EXPECT_EQ(Pair(*a.format, 2, 2), CLRCODE_TRANSPARENT);
}

}  // namespace
