#pragma once
// The arithmetic of the cursor editor, kept apart from the widgets so that it is tested as it
// stands: fit zoom, centring, image hit test, grid lines, the frame placement cells, the
// selection handles and their drag, and the drop index of the frame list.

#include <vector>

#include "app/WindowArrangement.h"
#include "platform/core/Rect.h"

namespace editor {

constexpr int kMinZoom = 1;
constexpr int kMaxZoom = 30;
constexpr int kMinMargin = 10;
// Room beside the zoomed image in the scroll size.
constexpr int kScrollExtra = 23;

// (smaller client side - 20) / larger format side, kept within 1..30.
int FitZoom(int clientWidth, int clientHeight, int formatWidth, int formatHeight);
// (client - zoomed) / 2, at least 10.
int CenterMargin(int client, int zoomed);

struct ImageHit {
    bool inside = false;
    int x = 0;  // clamped image pixel
    int y = 0;
};
// A logical point against the zoomed image at the margins.
ImageHit HitImage(int px, int py, int marginX, int marginY, int zoom, int width, int height);

// Grid step: 4 up to zoom 2, 2 at zoom 3 and 4, else 1.
int GridStep(int zoom);
// Whether a grid line at image column (or row) i of size n is a stronger one.
bool IsStrongerLine(int i, int n, int zoom, bool strongerOn, int strongerCount);

// Placement cell k of n frames (the document windows' bands).
using ::FitFrameCell;

// The selection frame on screen for an inclusive selection (image pixels).
Rect SelectionFrame(const Rect& selection, int zoom, int marginX, int marginY);
// 1..8 on a handle's hit box, 0 inside the frame, -1 outside.
int HitTestSelectionHandle(const Rect& frame, int x, int y);

// The selection rectangle while handle `handle` is dragged by (dx, dy) image pixels from the
// initial rectangle (inclusive edges), Shift keeping the proportions on corners.
Rect DragHandleRect(const Rect& initial, int handle, int dx, int dy, bool shift);

// The drop index of the frame list for an item under the shifted point (-1 when none there),
// the item count and the dragged selection.
int FrameDropIndex(int itemUnderPoint, int count, const std::vector<int>& selected);

}  // namespace editor
