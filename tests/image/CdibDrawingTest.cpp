/*
 * Checks how pictures are drawn onto a DeviceBitmap and how rotation and trimming change them. The
 * drawing tests fill a surface with a marker colour, draw, and then derive the touched area from
 * the pixels that differ from the marker. PaintDib is compared pixel by pixel with a nearest-pixel
 * mapping worked out in the test itself. The rotation and trimming tests look at the resulting
 * size and at chosen pixels, and include inputs that must be left alone, such as 24-bit or empty
 * pictures.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "PictureFixtures.h"
#include "image/Cdib.h"
#include "image/CdibDrawing.h"

using fixture::Bgra;
using fixture::Holding;

namespace {

// A pixel counts as painted only if it differs from this value, so a source picture must not
// contain the same four bytes where Painted is used.
const Bgra kMarker{1, 2, 3, 4};

DeviceBitmap Surface(int w, int h) {
    return fixture::MakeBitmap(w, h, [](int, int) { return kMarker; });
}

// The bounding box of the pixels that are no longer the marker.
Rect Painted(const DeviceBitmap& b) {
    // The box starts inside out, with left and top at the far edges and right and bottom at 0, so
    // the first painted pixel sets all four sides. If nothing was painted it stays that way, which
    // is the empty result the zero-cell strip check relies on.
    Rect r(b.Width(), b.Height(), 0, 0);
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            if (fixture::GetBitmap(b, x, y) != kMarker) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                // Right and bottom are exclusive, so a single painted pixel at x = 3 gives left 3
                // and right 4.
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

TEST(CdibDrawing, FittedRectanglesKeepProportionsAndCentre) {
    struct Case {
        int w, h;
        Rect box, want;
    };
    // The tighter side fills the box, the other is scaled with rounding down, and half the spare
    // space, also rounded down, goes in front. For 200x100 in 50x50 the height is 25, the spare 25
    // and the top 12, giving rows 12 to 37. For 3x1 in 4x4 the height is 4 / 3 = 1 and the top is
    // 3 / 2 = 1. Small pictures are enlarged too.
    const Case cases[] = {
        {200, 100, Rect(0, 0, 50, 50), Rect(0, 12, 50, 37)},
        {200, 100, Rect(10, 20, 60, 70), Rect(10, 32, 60, 57)},
        {100, 200, Rect(0, 0, 50, 50), Rect(12, 0, 37, 50)},
        {10, 10, Rect(0, 0, 30, 20), Rect(5, 0, 25, 20)},
        {3, 1, Rect(0, 0, 4, 4), Rect(0, 1, 4, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " in " << c.box.Width() << "x" << c.box.Height());
        const CDIB d = Holding(fixture::Uniform(c.w, c.h, 24, Bgra{50, 60, 70, 0}));
        DeviceBitmap surface = Surface(80, 80);
        Rect fitted;
        d.DrawFitted(surface, c.box, false, &fitted);
        EXPECT_EQ(fitted, c.want);
        EXPECT_EQ(Painted(surface), c.want);
        EXPECT_EQ(fixture::GetBitmap(surface, c.want.left, c.want.top), (Bgra{50, 60, 70, 0}));

        // The reduced mode is held only to the same painted area, not to the same pixels.
        DeviceBitmap reduced = Surface(80, 80);
        d.DrawFitted(reduced, c.box, true, nullptr);
        EXPECT_EQ(Painted(reduced), c.want);

        // The plain variant must match the first surface everywhere, including the marker pixels
        // outside the fitted rectangle.
        DeviceBitmap plain = Surface(80, 80);
        d.DrawFittedPlain(plain, c.box);
        EXPECT_TRUE(plain == surface);
    }
}

TEST(CdibDrawing, StripCellsAreCutByWholeCellWidths) {
    // 130 pixels in 4 cells: 32 wide each, the last two columns belong to none.
    const CDIB strip = Holding(fixture::Make(130, 6, 24, [](int x, int) { return Bgra{static_cast<uint8_t>(x / 32), 0, 0, 0}; }));
    struct Case {
        int cells, index, wantCell;
    };
    // An index outside the strip is clamped to the nearest cell: 7 becomes 3 and -1 becomes 0.
    // With a single cell the whole 130 columns are drawn, so the blue byte runs from 0 to 129 / 32
    // = 4.
    const Case cases[] = {{4, 0, 0}, {4, 2, 2}, {4, 7, 3}, {4, -1, 0}, {1, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cells << " cells, index " << c.index);
        DeviceBitmap surface = Surface(130 / c.cells, 6);
        strip.DrawStripCell(surface, Rect(0, 0, 130 / c.cells, 6), c.cells, c.index);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 130 / c.cells; ++x)
                ASSERT_EQ(fixture::GetBitmap(surface, x, y)[0], c.cells == 1 ? x / 32 : c.wantCell) << x;
    }
    // A cell count of 0 offers no cell width to divide by, so the call must leave the surface as
    // it was.
    DeviceBitmap surface = Surface(10, 10);
    strip.DrawStripCell(surface, Rect(0, 0, 10, 10), 0, 0);
    EXPECT_TRUE(Painted(surface).IsEmpty());
}

TEST(PaintDib, CopiesStretchesAndClips) {
    const PackedDib dib32 = fixture::Numbered(4, 3, 32);
    struct Case {
        const char* name;
        Rect dst, src;
        int returned;
    };
    // The returned value follows the bottom of the source rectangle, not its height: "part" covers
    // two source rows, 1 and 2, and gives 3, while "halved" ends at row 2 and gives 2. Clipping at
    // the surface edge does not lower it.
    const Case cases[] = {
        {"one to one", Rect(2, 1, 6, 4), Rect(0, 0, 4, 3), 3},
        {"part", Rect(0, 0, 2, 2), Rect(1, 1, 3, 3), 3},
        {"clipped at the top-left", Rect(-1, -2, 3, 1), Rect(0, 0, 4, 3), 3},
        {"doubled", Rect(0, 0, 8, 6), Rect(0, 0, 4, 3), 3},
        {"halved", Rect(1, 1, 3, 2), Rect(0, 0, 4, 2), 2},
        {"source beyond the picture", Rect(0, 0, 6, 3), Rect(0, 0, 6, 3), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBitmap surface = Surface(8, 6);
        EXPECT_EQ(PaintDib(surface, c.dst, dib32, c.src, nullptr), c.returned);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x) {
                // Offsets are taken from the unclipped destination, so parts cut off at the
                // top-left still count. In the clipped case surface pixel (0, 0) has i = 2 and j =
                // 1 and therefore shows source pixel (1, 2), not (0, 0).
                const int i = y - c.dst.top, j = x - c.dst.left;
                Bgra want = kMarker;
                if (i >= 0 && j >= 0 && i < c.dst.Height() && j < c.dst.Width()) {
                    // Scaling picks one source pixel with integer division and does no blending.
                    // When doubled, destination column 5 maps to 5 * 4 / 8 = 2; when halved,
                    // column 1 maps to 1 * 4 / 2 = 2.
                    const int sx = c.src.left + j * c.src.Width() / c.dst.Width();
                    const int sy = c.src.top + i * c.src.Height() / c.dst.Height();
                    // Destination pixels whose source lies outside the 4x3 picture keep the
                    // marker, as columns 4 and 5 do in the last case.
                    if (sx < 4 && sy < 3) want = fixture::Get(dib32, sx, sy);
                }
                EXPECT_EQ(fixture::GetBitmap(surface, x, y), want) << x << "," << y;
            }
    }
    // Table colours, and a fourth byte of 0 below 32 bits.
    const PackedDib dib8 = fixture::Make8(2, 1, {{9, 8, 7, 0}, {6, 5, 4, 0}}, [](int x, int) { return x; });
    DeviceBitmap surface = Surface(2, 1);
    EXPECT_EQ(PaintDib(surface, Rect(0, 0, 2, 1), dib8, Rect(0, 0, 2, 1), nullptr), 1);
    EXPECT_EQ(fixture::GetBitmap(surface, 1, 0), (Bgra{6, 5, 4, 0}));

    // An empty destination, an empty picture and a null surface each give 0.
    EXPECT_EQ(PaintDib(surface, Rect(0, 0, 0, 1), dib8, Rect(0, 0, 2, 1), nullptr), 0);
    EXPECT_EQ(PaintDib(surface, Rect(0, 0, 2, 1), PackedDib(), Rect(0, 0, 2, 1), nullptr), 0);
    DeviceBitmap none;
    EXPECT_EQ(PaintDib(none, Rect(0, 0, 2, 1), dib8, Rect(0, 0, 2, 1), nullptr), 0);

    // DrawAt: the destination is the whole picture's size.
    const CDIB d = Holding(fixture::Numbered(4, 3, 32));
    DeviceBitmap at = Surface(8, 6);
    d.DrawAt(at, Rect(0, 0, 4, 3), 3, 2, nullptr);
    // The 4x3 picture placed at (3, 2) covers columns 3 to 6 and rows 2 to 4, so surface pixel (4,
    // 3) is source pixel (1, 1).
    EXPECT_EQ(Painted(at), Rect(3, 2, 7, 5));
    EXPECT_EQ(fixture::GetBitmap(at, 4, 3), fixture::Get(d.m_hDIB, 1, 1));
}

TEST(CdibRotate, SizesBordersAndAFlatColour) {
    struct Case {
        double angle;
        int w, h, w2, h2;
    };
    // The new size is that of the box around the turned picture. At 45 degrees a 10x10 square
    // needs 10 * 0.707 + 10 * 0.707 = 14.14, which becomes 14; quarter turns swap the sides
    // exactly.
    const Case cases[] = {{0, 40, 20, 40, 20}, {90, 40, 20, 20, 40}, {45, 10, 10, 14, 14}, {-90, 7, 3, 3, 7}, {180, 5, 6, 5, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        CDIB d = Holding(fixture::Uniform(c.w, c.h, 32, Bgra{200, 100, 0, 255}));
        ASSERT_TRUE(d.Rotate(c.angle, false));
        EXPECT_EQ(d.GetWidth(), c.w2);
        EXPECT_EQ(d.GetHeight(), c.h2);
    }
    // At 0 degrees every pixel of a flat colour stays as it was, the edge rows and columns too.
    CDIB d = Holding(fixture::Uniform(8, 6, 32, Bgra{200, 100, 0, 255}));
    ASSERT_TRUE(d.Rotate(0, false));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(fixture::Get(d.m_hDIB, x, y), Bgra({200, 100, 0, 255})) << x << "," << y;

    // Rotation needs 32 bits: a 24-bit picture is refused and its block stays byte for byte the
    // same. An empty object is refused as well.
    CDIB d24 = Holding(fixture::Uniform(8, 6, 24, Bgra{}));
    const PackedDib before = DuplicateDib(d24.m_hDIB);
    EXPECT_FALSE(d24.Rotate(30, false));
    EXPECT_EQ(std::memcmp(d24.m_hDIB.Data(), before.Data(), before.Size()), 0);
    CDIB empty;
    EXPECT_FALSE(empty.Rotate(30, true));
}

TEST(CdibRotate, PositiveAnglesTurnClockwise) {
    // Left half red, right half blue: a quarter turn clockwise puts red on top.
    const PackedDib src = fixture::Make(21, 21, 32, [](int x, int) { return x < 10 ? Bgra{0, 0, 255, 255} : Bgra{255, 0, 0, 255}; });
    CDIB turned = Holding(DuplicateDib(src));
    ASSERT_TRUE(turned.Rotate(90, false));
    ASSERT_EQ(turned.GetWidth(), 21);
    // After the clockwise turn, row 4 of the middle column comes from source column 4, which is
    // red, and row 16 from column 16, which is blue. Byte 2 is red and byte 0 is blue. The bound
    // of 250 leaves room for rounding in the strong channel, while the other one must be exactly
    // 0.
    EXPECT_GE(fixture::Get(turned.m_hDIB, 10, 4)[2], 250);
    EXPECT_EQ(fixture::Get(turned.m_hDIB, 10, 4)[0], 0);
    EXPECT_GE(fixture::Get(turned.m_hDIB, 10, 16)[0], 250);
    EXPECT_EQ(fixture::Get(turned.m_hDIB, 10, 16)[2], 0);

    // In place on a square picture: the same pixels.
    CDIB inPlace = Holding(DuplicateDib(src));
    ASSERT_TRUE(inPlace.Rotate(90, true));
    ASSERT_EQ(inPlace.m_hDIB.Size(), turned.m_hDIB.Size());
    EXPECT_EQ(std::memcmp(inPlace.m_hDIB.Data(), turned.m_hDIB.Data(), turned.m_hDIB.Size()), 0);
}

TEST(CdibRotate, InPlaceOnANarrowerRotationClearsTheRest) {
    CDIB d = Holding(fixture::Uniform(40, 20, 32, Bgra{10, 20, 30, 255}));
    ASSERT_TRUE(d.Rotate(90, true));
    // In place, the canvas keeps its 40x20 size although the turned picture is 20x40. That leaves
    // (40 - 20) / 2 = 10 cleared columns on each side, and the rows that do not fit are cut off.
    ASSERT_EQ(d.GetWidth(), 40);
    ASSERT_EQ(d.GetHeight(), 20);
    int opaque = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            const Bgra p = fixture::Get(d.m_hDIB, x, y);
            // The 20 columns of the turned picture stay centred.
            if (x < 10 || x >= 30) {
                EXPECT_EQ(p, (Bgra{0, 0, 0, 0})) << x << "," << y;
            }
            opaque += p[3] == 255;
        }
    // Without this check a picture that had been cleared completely would also pass the loop
    // above.
    EXPECT_GT(opaque, 0);
}

TEST(CdibTrim, CropsToTheVisiblePixelsAndMargins) {
    // One pixel has alpha 40; the others have alpha 0 but a visible colour, so a crop that looked
    // at colour instead of alpha would keep everything.
    auto single = [](int w, int h, int px, int py) {
        return fixture::Make(w, h, 32, [=](int x, int y) { return x == px && y == py ? Bgra{1, 2, 3, 40} : Bgra{9, 9, 9, 0}; });
    };
    struct Case {
        int margin;
        int w, h, px, py;  // expected size and where the pixel lands
    };
    // Margins are limited to what the picture has. With margin 15 around pixel (10, 20) of 32x32,
    // the left side gets only 10 and the bottom only 11, so the size is 10 + 1 + 15 = 26 by 15 + 1
    // + 11 = 27.
    const Case cases[] = {{2, 5, 5, 2, 2}, {0, 1, 1, 0, 0}, {15, 26, 27, 10, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        CDIB d = Holding(single(32, 32, 10, 20));
        d.TrimTransparentBorders(c.margin, c.margin, c.margin, c.margin);
        ASSERT_EQ(d.GetWidth(), c.w);
        ASSERT_EQ(d.GetHeight(), c.h);
        EXPECT_EQ(fixture::Get(d.m_hDIB, c.px, c.py), (Bgra{1, 2, 3, 40}));
    }
    // With no visible pixel there is nothing to crop to, so the size stays, even with zero
    // margins. A 24-bit picture stays too.
    CDIB clear = Holding(fixture::Uniform(6, 6, 32, Bgra{5, 5, 5, 0}));
    clear.TrimTransparentBorders(0, 0, 0, 0);
    EXPECT_EQ(clear.GetWidth(), 6);
    CDIB d24 = Holding(fixture::Uniform(6, 6, 24, Bgra{}));
    d24.TrimTransparentBorders(0, 0, 0, 0);
    EXPECT_EQ(d24.GetWidth(), 6);
}

TEST(CdibTrim, ColumnsAndRowsWithAlpha) {
    const PackedDib dib = fixture::Make(4, 3, 32, [](int x, int y) { return Bgra{0, 0, 0, static_cast<uint8_t>(x == 2 && y == 0 ? 1 : 0)}; });
    struct Case {
        int index;
        bool column, row;
    };
    // The only pixel with alpha, at (2, 0), has alpha 1, the smallest value that counts. Indexes
    // outside the picture give false: 4 and -1 for columns, and 3, 4 and -1 for rows.
    const Case cases[] = {{0, false, true}, {1, false, false}, {2, true, false}, {3, false, false}, {4, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(DibColumnHasAlpha(dib, c.index), c.column) << c.index;
        EXPECT_EQ(DibRowHasAlpha(dib, c.index), c.row) << c.index;
    }
    const PackedDib dib24 = fixture::Uniform(2, 2, 24, Bgra{});
    // Below 32 bits a picture counts as having alpha everywhere, and the index is not checked: row
    // 9 of a two-row picture gives true. An empty block gives false.
    EXPECT_TRUE(DibColumnHasAlpha(dib24, 0));
    EXPECT_TRUE(DibRowHasAlpha(dib24, 9));
    EXPECT_FALSE(DibColumnHasAlpha(PackedDib(), 0));
}

}  // namespace
