/*
 * Checks the arithmetic behind the image views with plain numbers and no window: zoom choice and
 * stepping, client-to-image mapping, save filter rows, the JPEG 2000 rate and the undo ring. The
 * expected values are worked out by hand, so a changed table or rounding rule shows up here first.
 * The two undo tests feed small one-colour bitmaps to DibUndoRing. The second of them also changes
 * the static budget in CUndoHistory, which outlives a test and so has to be put back.
 */
#include <gtest/gtest.h>

#include "image/PackedDib.h"
#include "imagedoc/ImageViewMath.h"
#include "imagedoc/dialogs/ImageSaveOptions.h"
#include "ui/DibImage.h"

using namespace imagedoc;

namespace {

CDIB Solid(int w, int h, QRgb colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    CDIB dib;
    dib.Attach(orv::ui::QImageToDib(image, true));
    return dib;
}

}  // namespace

TEST(ImageViewMath, InitialZoomFitsToTheTable) {
    struct Case {
        QSize image, client;
        int zoom;
    };
    // The tighter side decides: for 30 x 30 in 500 x 400 the height gives 400 / 30 = 13.33, so
    // 1333, lowered to the table's 1200. An empty image gets 100 instead of a division by zero.
    const Case cases[] = {
        {{10, 10}, {500, 400}, 1600},  // the fit gives 4000
        {{30, 30}, {500, 400}, 1200},  // 1333
        {{1000, 800}, {500, 400}, 100},  // 50, never below 100
        {{100, 100}, {250, 250}, 200},  // 250 lowered to the table
        {{0, 0}, {500, 400}, 100},
    };
    for (const Case& c : cases) EXPECT_EQ(InitialZoom(c.image, c.client), c.zoom) << c.image.width();
}

TEST(ImageViewMath, ZoomStepsStopAtTheEnds) {
    EXPECT_EQ(StepZoom(100, true), 200);
    EXPECT_EQ(StepZoom(100, false), 66);
    EXPECT_EQ(StepZoom(1600, true), 1600);
    EXPECT_FALSE(CanStepZoom(1600, true));
    EXPECT_EQ(StepZoom(25, false), 25);
    EXPECT_FALSE(CanStepZoom(25, false));
    EXPECT_EQ(StepZoom(150, true), 200) << "a zoom outside the table counts as 100";
}

TEST(ImageViewMath, MappingsOfTheThreeModes) {
    // The scale is 300 / 200 = 1.5, giving 300 x 150, and the 150 rows left over are split into 75
    // above and 75 below.
    EXPECT_EQ(BestFitRect({200, 100}, {300, 300}), QRect(0, 75, 300, 150));
    EXPECT_EQ(BestFitRect({100, 200}, {300, 300}), QRect(75, 0, 150, 300));

    ViewGeometry g;
    g.image = {10, 10};
    g.client = {100, 80};
    g.zoom = 200;
    EXPECT_EQ(g.ImageRect(), QRect(40, 30, 20, 20)) << "centred while it fits";
    bool inside = false;
    // The image starts at (40, 30) and each pixel covers 2 x 2, so (45 - 40) / 2 gives 2 and (31 -
    // 30) / 2 gives 0, both rounded down.
    EXPECT_EQ(g.ClientToImage({45, 31}, &inside), QPoint(2, 0));
    EXPECT_TRUE(inside);
    EXPECT_EQ(g.ClientToImage({0, 0}, &inside), QPoint(0, 0)) << "clamped";
    EXPECT_FALSE(inside);
    // QRect corners are inclusive: pixels 2 to 3 cover client columns 44 to 47, the far edge being
    // the last column of pixel 3.
    EXPECT_EQ(g.ImageToClient(QRect(QPoint(2, 0), QPoint(3, 1))), QRect(QPoint(44, 30), QPoint(47, 33)));

    g.image = {400, 400};
    g.scroll = {100, 50};
    EXPECT_EQ(g.ImageRect(), QRect(-100, -50, 800, 800)) << "larger than the client: scrolled";
    EXPECT_EQ(g.ClientToImage({0, 0}), QPoint(50, 25));

    // This mode stretches the image over the whole client, ignoring the zoom and scroll still set
    // above and the proportions: 99 * 10 / 100 gives 9 and 79 * 20 / 80 gives 19.
    g.mode = kMaximizedDisplay;
    g.image = {10, 20};
    EXPECT_EQ(g.ImageRect(), QRect(0, 0, 100, 80));
    EXPECT_EQ(g.ClientToImage({99, 79}), QPoint(9, 19));
}

TEST(ImageViewMath, SaveFilterRowsAndKinds) {
    // Every kind with a writer, with or without alpha: BMP PSD PNG JPEG GIF JP2.
    const int kinds[] = {3, 19, 15, 10, 7, 36};
    // Rows count from 1, so 0 is free to mean no such row.
    for (int row = 1; row <= 6; ++row) EXPECT_EQ(SaveFilterKindOfRow(row), kinds[row - 1]);
    EXPECT_EQ(SaveFilterKindOfRow(7), 0);
    EXPECT_EQ(SaveFilterRowOfKind(7), 5) << "GIF";
    EXPECT_EQ(SaveFilterRowOfKind(10), 4) << "JPEG";
    EXPECT_EQ(SaveFilterRowOfKind(8), 1) << "an icon has no writer";
    // A known extension wins over the kind chosen in the dialog.
    EXPECT_EQ(SaveKindOfPath("a.png", 3), 15);
    EXPECT_EQ(SaveKindOfPath("a.xyz", 19), 19) << "unknown extension: the dialog's choice";
    EXPECT_EQ(SaveKindOfPath("a.xyz", 0), 3);
}

TEST(ImageViewMath, Jp2RateByPixelBytes) {
    EXPECT_DOUBLE_EQ(Jpeg2000Rate({1, 11}, 5000), (0.5 + 0.03) * 0.6);
    EXPECT_DOUBLE_EQ(Jpeg2000Rate({1, 0}, 10000), 0.03 * 0.4);
    // These two sizes pin the boundary: the factor drops from 0.3 to 0.2 at exactly 70000.
    EXPECT_DOUBLE_EQ(Jpeg2000Rate({1, 22}, 69999), 1.03 * 0.3);
    EXPECT_DOUBLE_EQ(Jpeg2000Rate({1, 22}, 70000), 1.03 * 0.2);
    EXPECT_DOUBLE_EQ(Jpeg2000Rate({0, 22}, 70000), 0.0) << "lossless";
}

TEST(ImageViewMath, UndoRingKeepsThirtyOneSteps) {
    DibUndoRing ring;
    // The widths 1 to 32 tell the copies apart; the 32nd push drops the one of width 1.
    for (int i = 0; i < 32; ++i) ring.Push(Solid(i + 1, 1, 0xFF000000), false);
    EXPECT_EQ(ring.Current(), 31);
    int steps = 0;
    const CDIB shown = Solid(100, 1, 0xFF000000);
    const CDIB* last = nullptr;
    // Undo is handed the image on screen so that redo can come back to it, which the width of 100
    // proves below.
    while (const CDIB* image = ring.Undo(shown)) {
        last = image;
        ++steps;
    }
    EXPECT_EQ(steps, 31);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetWidth(), 2) << "the first edit can no longer be undone";
    // Redo walks back up to the image that was shown.
    const CDIB* top = nullptr;
    while (const CDIB* image = ring.Redo()) top = image;
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetWidth(), 100);

    ring.Undo(shown);
    EXPECT_TRUE(ring.CanRedo());
    ring.Push(shown, false);
    EXPECT_FALSE(ring.CanRedo()) << "a new edit after an undo drops the redo steps";
    ring.Clear();
    EXPECT_FALSE(ring.CanUndo());
}

// Undo copies of the image views count against the program's one undo budget: beyond it the
// oldest copy of the program goes, and the ring that pushed keeps its newest step.
TEST(ImageViewMath, UndoCopiesShareTheProgramBudget) {
    const size_t budget = CUndoHistory::GetBudgetBytes();
    const CDIB image = Solid(64, 64, 0xFF102030);
    DibUndoRing a, b;
    const size_t base = CUndoHistory::TotalBytesHeld();
    a.Push(image, false);
    // The cost of one copy is measured, not computed, since it is more than the 16384 bytes of
    // pixels.
    const size_t one = CUndoHistory::TotalBytesHeld() - base;
    ASSERT_GT(one, 64u * 64u * 4u);
    // Room for four copies: three in a and one in b fill it, so the next push must evict.
    CUndoHistory::SetBudgetBytes(base + 4 * one);
    a.Push(image, false);
    a.Push(image, false);
    b.Push(image, false);
    EXPECT_EQ(a.Current(), 3);
    b.Push(image, false);
    EXPECT_EQ(a.Current(), 2) << "the oldest copy of the program went";
    EXPECT_EQ(b.Current(), 2);
    EXPECT_LE(CUndoHistory::TotalBytesHeld(), base + 4 * one);
    for (int i = 0; i < 6; ++i) b.Push(image, false);
    EXPECT_GE(b.Current(), 1) << "the pusher keeps its newest step";
    EXPECT_LE(CUndoHistory::TotalBytesHeld(), base + 4 * one);
    a.Clear();
    b.Clear();
    EXPECT_EQ(CUndoHistory::TotalBytesHeld(), base);
    CUndoHistory::SetBudgetBytes(budget);
}
