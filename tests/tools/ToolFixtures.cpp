/*
 * Runs drawing tools against an in-memory format instead of a window. Stroke plays one mouse
 * gesture into a tool, and the view's call-backs record paints, bounds and status text in members
 * that a test can read afterwards. ModelScope installs the colour model through a global pointer,
 * so it has to be alive while code that uses that model runs.
 */
#include "ToolFixtures.h"

#include <algorithm>

#include "tools/ToolRaster.h"

namespace toolstest {

FakeView::FakeView(int bits, int width, int height) {
    format = std::make_unique<CCursorObject>(bits, width, height, 0, bits == 32);
    format->CreateEmptyBitmaps();
    // Both extents are inclusive: a format 32 wide and 16 high starts with rows 0 to 15 and
    // columns 0 to 31.
    gradTo = height - 1;
    gradTo2 = width - 1;
}

void FakeView::PaintEditorNow(const DeviceBitmap& image, const DeviceBitmap&, const Rect* r) {
    ++paints;
    lastPaint = r ? *r : Rect(0, 0, format->m_nWidth, format->m_nHeight);
    lastPaintImage = CopyBitmap(image);
}

void FakeView::SetToolBounds(const Rect* r) {
    if (!r) {
        gradFrom = 0, gradTo = format->m_nHeight - 1, gradFrom2 = 0, gradTo2 = format->m_nWidth - 1;
        return;
    }
    // Modes 1 and 2 have a single axis and share the first pair, which holds rows in mode 1 but
    // columns in mode 2. Mode 3 fills both pairs; other modes leave the extent as it was.
    switch (fillMode) {
    case 1: gradFrom = r->top, gradTo = r->bottom; break;
    case 2: gradFrom = r->left, gradTo = r->right; break;
    case 3: gradFrom = r->top, gradTo = r->bottom, gradFrom2 = r->left, gradTo2 = r->right; break;
    default: break;
    }
}

void FakeView::ShowSelectionStatus(const Rect* r) {
    if (!r) {
        status.clear();
        return;
    }
    Rect n = *r;
    // A drag up or to the left gives swapped corners, which would make the sizes negative. Corners
    // are inclusive, hence the + 1: left 2, right 5 and top = bottom = 3 give "4x1".
    n.Normalize();
    status = std::to_string(n.right - n.left + 1) + "x" + std::to_string(n.bottom - n.top + 1);
}

void FakeView::DropFloatingSelection() {
    format->DropFloatingSelection();
    format->m_rcSelection = Rect(-1, -1, -1, -1);
}

void FakeView::Stroke(CDrawTool& tool, const std::vector<CPoint>& points, bool right, unsigned mods) {
    rightButton = right;
    // The undo step must be taken before BeginDrag, which may already draw. `points` must not be
    // empty; a single point goes from BeginDrag straight to EndDrag.
    if (tool.m_bModifies && tool.m_bUndoBefore) format->PushUndo();
    tool.BeginDrag(this, points.front().x, points.front().y, right, mods);
    for (size_t i = 1; i < points.size(); ++i) tool.Drag(points[i].x, points[i].y, mods);
    tool.EndDrag(mods);
}

ModelScope::ModelScope() {
    model.m_swatches.ResetToDefault();
    model.FinishStartup();
    SetColorBarModel(&model);
}

// The global pointer is cleared because the model dies with this object.
ModelScope::~ModelScope() { SetColorBarModel(nullptr); }

COLORREF Px(const CCursorObject& f, int x, int y) { return f.m_bmpImage.GetPixel(x, y); }
int Alpha(const CCursorObject& f, int x, int y) { return GetRValue(f.m_bmpMask.GetPixel(x, y)); }
ColorCode Pair(const CCursorObject& f, int x, int y) {
    if (f.m_bAlpha) return Alpha(f, x, y) == 0 ? CLRCODE_TRANSPARENT : Px(f, x, y);
    return GetPixelPair(f.m_bmpImage, f.m_bmpMask, x, y);
}

void SetPx(CCursorObject& f, int x, int y, COLORREF color, int alpha) {
    if (f.m_bAlpha) {
        f.m_bmpImage.SetPixel(x, y, color);
        // Alpha is stored as a grey in the mask, so Alpha() can read it back from the red channel
        // alone.
        f.m_bmpMask.SetPixel(x, y, RGB(alpha, alpha, alpha));
    } else {
        SetPixelPair(f.m_bmpImage, f.m_bmpMask, color, x, y);
    }
}

}  // namespace toolstest
