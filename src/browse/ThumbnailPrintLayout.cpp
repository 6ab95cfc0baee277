/*
 * Works out how many square cells fit on a printed page and where each one lies.
 * ComputeThumbnailPrintLayout() comes first; GetThumbnailPrintCell() then needs only its result
 * and an index within the page. Both use whole device units, so divisions round down.
 */
#include "browse/ThumbnailPrintLayout.h"

#include <algorithm>

int ThumbnailPrintCellEdge(int itemSize) {
    static constexpr int kEdges[] = {3, 4, 6, 8};
    return kEdges[std::clamp(itemSize, 0, 3)];
}

ThumbnailPrintLayout ComputeThumbnailPrintLayout(int width, int height, int dpiX, int dpiY, int itemSize,
                                                 bool headerFooter, int items) {
    ThumbnailPrintLayout l;
    l.cmX = std::max(1, dpiX * 100 / 254);
    l.cmY = std::max(1, dpiY * 100 / 254);
    const int edge = ThumbnailPrintCellEdge(itemSize);
    l.cellWidth = l.cmX * edge;
    l.cellHeight = l.cmY * edge;
    l.headerHeight = headerFooter ? l.cmX : 0;
    l.footerHeight = headerFooter ? l.cmY : 0;
    l.columns = std::max(1, width / l.cellWidth);
    // At 300 dpi a centimetre is 118 units. A 2480 x 3507 area with 4 cm cells (472) and both
    // bands gives 5 columns and (3507 - 177 - 177) / 472 = 6 rows.
    l.rows = std::max(1, (height - l.headerHeight * 3 / 2 - l.footerHeight * 3 / 2) / l.cellHeight);
    l.perPage = l.columns * l.rows;
    // Rounds up: 31 items at 30 a page make 2 pages.
    l.pages = (std::max(items, 0) + l.perPage - 1) / l.perPage;
    l.marginX = (width - l.columns * l.cellWidth) / 2;
    l.marginY = (height - l.rows * l.cellHeight) / 2;
    return l;
}

ThumbnailPrintCell GetThumbnailPrintCell(const ThumbnailPrintLayout& l, int i) {
    const int column = i % l.columns, row = i / l.columns;
    ThumbnailPrintCell c;
    c.cell = Rect(l.marginX + column * l.cellWidth, l.marginY + row * l.cellHeight, l.marginX + (column + 1) * l.cellWidth,
                  l.marginY + (row + 1) * l.cellHeight);
    const int inset = l.cmX / 5;
    const Rect inner(c.cell.left + inset, c.cell.top, c.cell.right - inset, c.cell.bottom);
    const int textTop = inner.bottom - l.cmY * 3 / 2;
    c.picture = Rect(inner.left, inner.top, inner.right, textTop);
    c.texts = Rect(inner.left, textTop, inner.right, inner.bottom);
    return c;
}
