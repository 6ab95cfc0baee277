#pragma once
// Where Reorganize Desktop puts a File Browser window: the windows fill bands (rows of a
// portrait area, columns of a landscape one) whose counts grow by one from the first band on.

#include <QRect>

// The cell of window k (0-based) of n in an area of the given size, relative to its origin.
QRect ExplorerBandCell(int n, int k, int width, int height);

class CView;
// Places the view's frame in its band cell among the document windows (Reorganize Desktop), as
// the File Browser's; `activate` makes it the active window.
void PlaceInBandCell(CView& view, bool activate);
