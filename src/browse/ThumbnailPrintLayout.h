#pragma once
// The page layout of thumbnail sheets printed from file lists: equal square cells of 3, 4, 6 or
// 8 cm (by item size 0..3) in a grid centred on the printable area, header and footer bands
// kept free when they print. All lengths in device units derived from the printer's resolution.

#include "platform/core/Rect.h"

struct ThumbnailPrintLayout {
    int cmX = 0, cmY = 0;          // device units per centimetre
    int cellWidth = 0, cellHeight = 0;
    int headerHeight = 0, footerHeight = 0;
    int columns = 1, rows = 1;
    int perPage = 1;
    int pages = 0;                 // 0: nothing to print
    int marginX = 0, marginY = 0;  // the grid's offset in the printable area
};

// The cell edge in centimetres of an item size (0 very small .. 3 large).
int ThumbnailPrintCellEdge(int itemSize);

// The layout for a printable area of width x height at dpiX x dpiY, `items` items.
ThumbnailPrintLayout ComputeThumbnailPrintLayout(int width, int height, int dpiX, int dpiY, int itemSize,
                                                 bool headerFooter, int items);

// Cell i (0 .. perPage - 1) of a page, its sides inset by a fifth of a centimetre; the picture
// is the part above the lowest 1.5 cm, which holds the texts.
struct ThumbnailPrintCell {
    Rect cell;
    Rect picture;
    Rect texts;
};
ThumbnailPrintCell GetThumbnailPrintCell(const ThumbnailPrintLayout& layout, int i);
