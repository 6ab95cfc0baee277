#pragma once
// Whether an image is a strip or grid of square frames (a filmstrip), from its size alone.

// True with the number of columns and rows when a width x height image holds square frames:
// one row or one column of them when one side is a multiple (2 or more) of the other, else the
// first grid of 2 to 20 rows (outer) by 2 to 20 columns (inner) whose cells are wider than 15
// pixels and exactly fill the height (the width may leave a remainder).
bool FindStripFrameGrid(int width, int height, int& columns, int& rows);
