#pragma once
// One row of an image object's layers list: the visibility box, the state box, the layer's
// thumbnail on a transparency grid and its name, composed off-screen and copied in one block.

#include <QRect>

class CImageLayer;
class QPainter;

// Where a layer bitmap of w x h goes in the 48 x 32 thumbnail box of a row.
QRect LayerThumbnailRect(int width, int height);

// Draws the row into (x, y, width, height) of the target. Focus state: 1 the list has the
// focus, 0 it has not, 2 it is disabled.
void DrawLayerRow(const CImageLayer& layer, QPainter& target, int x, int y, bool selected, int focusState,
                  bool linkedIcon, int width, int height);
