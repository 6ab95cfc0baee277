#pragma once
// One row of the layers list beside a layered image: a selection background with rounded
// corners, the layer's image fitted into the cell, and, when the list shows names, a strip
// below the picture for the name (which the list writes itself). The row is composed off
// screen, at most 150 x 80 pixels, and copied to the painter in one piece.

class CPsdLayer;
class QPainter;

// List states.
constexpr int kLayerListNoFocus = 0;
constexpr int kLayerListFocus = 1;
constexpr int kLayerListDisabled = 2;

// Height of the name strip in modes 1 and 3.
constexpr int kLayerNameStripHeight = 15;

// The row of `layer` at (x, y) of `dc`: mode 0 the picture cell (cx x cy), mode 1 with the name
// strip (cx x (cy + 15)); modes 2 and 3 as 0 and 1 with a red background for rows that are not
// selected. A disabled list draws every row unselected.
void DrawListItem(const CPsdLayer& layer, QPainter& dc, int x, int y, bool selected, int state, int mode, int cx,
                  int cy);
