// The thumbnail sheet's page layout: cells of 3, 4, 6 or 8 cm on a printable area, the header and
// footer reserves, page counts and the cell's picture and text parts.
#include <gtest/gtest.h>

#include "browse/ThumbnailPrintLayout.h"

TEST(ThumbnailPrintLayout, PagesAndGrid) {
    struct Case {
        int width, height, dpi, itemSize;
        bool headerFooter;
        int items;
        int columns, rows, pages;
    };
    const Case cases[] = {
        // 600 dpi, 4800 x 6600, Small (4 cm = 944): 5 x 6 = 30 a page; 31 items on 2 pages.
        {4800, 6600, 600, 1, true, 31, 5, 6, 2},
        {4800, 6600, 600, 1, true, 30, 5, 6, 1},
        // Without header and footer the height holds 6 rows still (6600 / 944 = 6.99).
        {4800, 6600, 600, 1, false, 31, 5, 6, 2},
        // Very small is 3 cm, not 2: 708 units.
        {4800, 6600, 600, 0, true, 100, 6, 8, 3},
        {4800, 6600, 600, 3, true, 7, 2, 3, 2},
        // Narrower than one cell: still one column and one row.
        {500, 500, 600, 3, true, 2, 1, 1, 2},
        // Nothing to print: no page.
        {4800, 6600, 600, 1, true, 0, 5, 6, 0},
    };
    for (const Case& c : cases) {
        const ThumbnailPrintLayout l =
            ComputeThumbnailPrintLayout(c.width, c.height, c.dpi, c.dpi, c.itemSize, c.headerFooter, c.items);
        SCOPED_TRACE(testing::Message() << c.itemSize << " " << c.items << " " << c.headerFooter);
        EXPECT_EQ(l.columns, c.columns);
        EXPECT_EQ(l.rows, c.rows);
        EXPECT_EQ(l.pages, c.pages);
        EXPECT_EQ(l.perPage, c.columns * c.rows);
    }
}

TEST(ThumbnailPrintLayout, CellParts) {
    const ThumbnailPrintLayout l = ComputeThumbnailPrintLayout(4800, 6600, 600, 600, 1, true, 31);
    EXPECT_EQ(l.cmX, 236);
    EXPECT_EQ(l.headerHeight, 236);
    EXPECT_EQ(l.marginX, 40);   // (4800 - 5 x 944) / 2
    EXPECT_EQ(l.marginY, 468);  // (6600 - 6 x 944) / 2
    const ThumbnailPrintCell first = GetThumbnailPrintCell(l, 0);
    EXPECT_EQ(first.cell.left, 40);
    EXPECT_EQ(first.cell.bottom, 468 + 944);
    EXPECT_EQ(first.picture.left, 40 + 47);
    EXPECT_EQ(first.picture.right, 40 + 944 - 47);
    EXPECT_EQ(first.texts.top, 468 + 944 - 354);  // the lowest 1.5 cm
    const ThumbnailPrintCell seventh = GetThumbnailPrintCell(l, 6);  // row 1, column 1
    EXPECT_EQ(seventh.cell.left, 40 + 944);
    EXPECT_EQ(seventh.cell.top, 468 + 944);
}
