#pragma once
// Scaling packed bitmaps to a size by averaging, for drawing on true-colour displays, and
// cutting one cell out of a filmstrip.

#include "image/PackedDib.h"

// A 24-bit bitmap of width x height: target row y samples source row H * y / height, target
// column x averages the source columns W * x / width up to MulDiv(x + 1, W, width). 32-bit
// pictures are averaged with their alpha and laid over a checkerboard of 4 x 4 target pixels
// (255 and 200). Sources of 1, 4, 8, 15, 16, 24 or 32 bits; null otherwise.
PackedDib ScaleDibTo24(const PackedDib& dib, int width, int height);

// A 24-bit bitmap of width x height averaging the rectangle (left, top counted from the top, the
// rectangle's width and height) of a 1-, 4-, 8- or 24-bit source over both axes. For 1- and
// 4-bit sources the rectangle starts at the whole byte holding `left`. Null for other depths or a
// rectangle not inside the picture.
PackedDib ScaleDibRect(const PackedDib& dib, int width, int height, int left, int top, int rectWidth,
                       int rectHeight);

// Cell `cell` of a 32-bit filmstrip of columns x rows cells of (width / columns) x (height / rows)
// pixels, numbered from the top-left along rows. Null when columns or rows is 0, the source is not
// 32 bits, the cells are empty or the cell does not exist.
PackedDib CutFilmstripCell(const PackedDib& dib, int columns, int rows, int cell);
