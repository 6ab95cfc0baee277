/*
 * Converts between client coordinates, zoomed image pixels and list positions using integers and
 * plain rectangles, with no widget state. Zoom and margins come first, since hit testing and the
 * selection frame take them as inputs. Handle numbers returned by HitTestSelectionHandle are the
 * ones DragHandleRect expects.
 */
#include "editor/EditorGeometry.h"

#include <algorithm>
#include <utility>

namespace editor {

int FitZoom(int clientWidth, int clientHeight, int formatWidth, int formatHeight) {
    // The larger side decides, so that a tall format fits as well as a wide one.
    const int side = std::max(formatWidth, formatHeight);
    if (side <= 0) return kMinZoom;
    // A 400 x 300 client with a 32 x 48 format gives 280 / 48, so zoom 5.
    const int zoom = (std::min(clientWidth, clientHeight) - 20) / side;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

int CenterMargin(int client, int zoomed) { return std::max((client - zoomed) / 2, kMinMargin); }

ImageHit HitImage(int px, int py, int marginX, int marginY, int zoom, int width, int height) {
    ImageHit hit;
    if (zoom <= 0 || width <= 0 || height <= 0) return hit;
    const int dx = px - marginX, dy = py - marginY;
    int x = dx / zoom, y = dy / zoom;
    // Division truncates toward zero, so dx = -3 at zoom 8 would give pixel 0; the sign of dx and
    // dy must be tested as well.
    hit.inside = dx >= 0 && dy >= 0 && x < width && y < height;
    hit.x = std::clamp(dx < 0 ? 0 : x, 0, width - 1);
    hit.y = std::clamp(dy < 0 ? 0 : y, 0, height - 1);
    return hit;
}

int GridStep(int zoom) { return zoom <= 2 ? 4 : zoom <= 4 ? 2 : 1; }

bool IsStrongerLine(int i, int n, int zoom, bool strongerOn, int strongerCount) {
    if (!strongerOn || zoom <= 4) return i == 0 || i == n;
    return i == n || (strongerCount > 0 && i % strongerCount == 0);
}

Rect SelectionFrame(const Rect& s, int z, int mx, int my) {
    // The right and bottom edges are inclusive, hence the + 1: columns 2 to 5 at zoom 8 and margin
    // 10 give 26 to 59.
    return Rect(s.left * z + mx, s.top * z + my, (s.right + 1) * z + 1 + mx, (s.bottom + 1) * z + 1 + my);
}

int HitTestSelectionHandle(const Rect& f, int x, int y) {
    const int w = f.right - f.left, h = f.bottom - f.top;
    // Handles run clockwise from the top left corner, so corners are odd. Where boxes overlap on a
    // small frame, the lower number wins.
    const int px[8] = {f.left, f.left + w / 2, f.right, f.right, f.right, f.right - w / 2, f.left, f.left};
    const int py[8] = {f.top, f.top, f.top, f.top + h / 2, f.bottom, f.bottom, f.bottom, f.bottom - h / 2};
    for (int i = 0; i < 8; ++i)
        if (Rect(px[i] - 8, py[i] - 8, px[i] + 6, py[i] + 6).PtInRect(x, y)) return i + 1;
    return f.PtInRect(x, y) ? 0 : -1;
}

Rect DragHandleRect(const Rect& init, int handle, int dx, int dy, bool shift) {
    Rect r = init;
    if (handle == 1 || handle == 7 || handle == 8) r.left = std::min(init.left + dx, r.right - 1);
    if (handle == 1 || handle == 2 || handle == 3) r.top = std::min(init.top + dy, r.bottom - 1);
    if (handle == 3 || handle == 4 || handle == 5) r.right = std::max(init.right + dx, r.left + 1);
    if (handle == 5 || handle == 6 || handle == 7) r.bottom = std::max(init.bottom + dy, r.top + 1);
    const int iw = init.right - init.left + 1, ih = init.bottom - init.top + 1;
    // The side with the larger scale sets the other, and the opposite corner stays put. Dragging
    // handle 5 of a 10 x 20 selection by (10, 0) gives rw = 2, rh = 1 and a height of 40.
    if (shift && (handle % 2) == 1 && iw > 0 && ih > 0) {
        const double rw = static_cast<double>(r.right - r.left + 1) / iw;
        const double rh = static_cast<double>(r.bottom - r.top + 1) / ih;
        const bool byWidth = rw > rh;
        const int nh = static_cast<int>(ih * rw), nw = static_cast<int>(iw * rh);
        switch (handle) {
            case 1:
                byWidth ? void(r.top = r.bottom - nh + 1) : void(r.left = r.right - nw + 1);
                break;
            case 3:
                byWidth ? void(r.top = r.bottom - nh + 1) : void(r.right = r.left + nw - 1);
                break;
            case 5:
                byWidth ? void(r.bottom = r.top + nh - 1) : void(r.right = r.left + nw - 1);
                break;
            case 7:
                byWidth ? void(r.bottom = r.top + nh - 1) : void(r.left = r.right - nw + 1);
                break;
            default:
                break;
        }
    }
    return r;
}

int FrameDropIndex(int itemUnderPoint, int count, const std::vector<int>& selected) {
    const int index = itemUnderPoint < 0 ? count : itemUnderPoint;
    // A single frame dropped on its own position would not move, so the drop is refused.
    if (selected.size() == 1 && std::find(selected.begin(), selected.end(), index) != selected.end()) return -1;
    return index;
}

}  // namespace editor
