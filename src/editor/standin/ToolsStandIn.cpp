// Stand-in of the drawing-tool library while it is not in the tree: tools that draw nothing, no
// colour bar. The editor links the real library as soon as it is there.

#include "tools/ColorQueries.h"
#include "tools/DrawTool.h"
#include "tools/ToolFill.h"

// The table starts with every slot null and CreateDrawTools fills none, so code that walks it has
// to skip null entries, as ForgetDrawToolView does.
CDrawTool* g_pDrawTools[kDrawToolCount] = {};

CDrawTool::CDrawTool(int toolType) : m_nToolType(toolType), m_nCursorId(0) {}
CDrawTool::~CDrawTool() = default;

// View, button and both points are stored before OnButtonDown runs, so an override can read them.
// Start and end are equal until the first Drag.
void CDrawTool::BeginDrag(CDrawToolView* view, int x, int y, bool rightButton, unsigned modifiers) {
    m_pView = view;
    m_bLeftButton = !rightButton;
    m_bDragging = true;
    m_ptStart = m_ptEnd = CPoint{x, y};
    OnButtonDown(x, y, modifiers);
}
void CDrawTool::Drag(int x, int y, unsigned modifiers) {
    if (!m_bDragging) return;
    m_ptEnd = CPoint{x, y};
    OnMouseMove(x, y, modifiers);
}
void CDrawTool::EndDrag(unsigned modifiers) {
    if (!m_bDragging) return;
    // Cleared before the hook, so an EndDrag made from inside OnButtonUp returns at once instead
    // of ending the drag twice.
    m_bDragging = false;
    OnButtonUp(modifiers);
}
// Asking for the cursor also remembers the view, which is why a view going away has to be passed
// to ForgetView.
int CDrawTool::GetCursor(CDrawToolView* view) {
    m_pView = view;
    return m_nCursorId;
}
void CDrawTool::DrawFootprint(DeviceBitmap&, int, int, Rect& out, int) { out = Rect(); }
void CDrawTool::UpdatePreview() {}
void CDrawTool::Commit() {}
void CDrawTool::OnButtonDown(int, int, unsigned) {}
void CDrawTool::OnMouseMove(int, int, unsigned) {}
void CDrawTool::OnButtonUp(unsigned) {}
void CDrawTool::DrawShape(DeviceBitmap&, Rect& out, int, int) { out = Rect(); }
void CDrawTool::OnHover(CDrawToolView* view) { m_pView = view; }
void CDrawTool::ForgetView(const CDrawToolView* view) {
    if (m_pView != view) return;
    // The drag ends while m_pView is still set, so OnButtonUp can use the view; the pointer is
    // dropped afterwards. A tool holding another view is left alone.
    if (m_bDragging) EndDrag();
    m_pView = nullptr;
}
const DrawToolInfo* GetDrawToolInfo(int) { return nullptr; }
void CreateDrawTools() {}
void DeleteDrawTools() {}
void ForgetDrawToolView(const CDrawToolView* view) {
    for (CDrawTool* tool : g_pDrawTools)
        if (tool) tool->ForgetView(view);
}

void SetColorBarModel(ColorBarModel*) {}
ColorBarModel* GetColorBarModel() { return nullptr; }
ColorCode GetForegroundColor() { return 0; }
int GetForegroundOpacity() { return 255; }
ColorCode GetForegroundRgb() { return 0; }
ColorCode GetBackgroundColor(int) { return 0; }
int GetBackgroundOpacity() { return 255; }
ColorCode GetBackgroundRgb() { return 0; }
void SetForegroundColor(ColorCode, int) {}
void SetBackgroundColor(ColorCode, int) {}

// Reports false and leaves both target bitmaps untouched.
bool RenderSmoothShape(const DeviceBitmap&, int, DeviceBitmap&, DeviceBitmap&, COLORREF, int, COLORREF, int, int,
                       const Rect*) {
    return false;
}
void PaintToolFill(CDrawToolView&, const DeviceBitmap&, DeviceBitmap&, const CBrush&, bool) {}
