#pragma once
// Where Reorganize Desktop puts a File Browser window: the windows fill bands (rows of a
// portrait area, columns of a landscape one) whose counts grow by one from the first band on.

#include <QRect>

// The cell of window k (0-based) of n in an area of the given size, relative to its origin.
QRect ExplorerBandCell(int n, int k, int width, int height);

class CView;
// Puts the view's frame into its band cell of the document area (the File Browser and the
// internet browser windows); a minimised frame stays.
void PlaceFrameInExplorerBand(CView* view, bool activate);
