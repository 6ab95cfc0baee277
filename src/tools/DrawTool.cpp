/*
 * Runs the drawing tools' mouse drags and puts their shapes into the cursor's image and mask.
 * BeginDrag, Drag and EndDrag keep the shared state (view, button, brushes) and call the virtual
 * OnButtonDown, OnMouseMove and OnButtonUp. A shape is drawn by the virtual DrawShape and merged
 * by RenderShapeInto, which UpdatePreview aims at copies and Commit at the format itself. The
 * brushes exist only from BeginDrag to the end of EndDrag, so painting at the lower depths has to
 * happen in between.
 */
#include "tools/DrawTool.h"

#include <algorithm>

#include "cursor/CursorObject.h"
#include "platform/core/BusyCursor.h"
#include "tools/ColorBarModel.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTools.h"
#include "tools/ToolFill.h"
#include "tools/ToolRaster.h"

// Owns its tools; slots are null before CreateDrawTools and after DeleteDrawTools.
CDrawTool* g_pDrawTools[kDrawToolCount] = {};

namespace {

// Indexed directly by tool number, so the rows must stay in the order of the TOOL_ values.
constexpr DrawToolInfo kToolInfo[kDrawToolCount] = {
    {33059, 5208, 12, 12}, {33052, 5213, 3, 28}, {33058, 5214, 3, 3}, {33048, 5215, 3, 3},
    {33053, 5216, 3, 4},   {33054, 5217, 6, 26}, {33056, 5218, 3, 3}, {33057, 5219, 3, 3},
    {33060, 5220, 3, 3},   {33049, 5209, 3, 3},  {33050, 5210, 3, 3}, {33047, 5211, 3, 3},
};

}  // namespace

const DrawToolInfo* GetDrawToolInfo(int tool) {
    return tool >= 0 && tool < kDrawToolCount ? &kToolInfo[tool] : nullptr;
}

CDrawTool::CDrawTool(int toolType)
    : m_nToolType(toolType), m_nCursorId(GetDrawToolInfo(toolType) ? GetDrawToolInfo(toolType)->cursorId : 0) {}

CDrawTool::~CDrawTool() = default;

// Asks the view each time instead of keeping the pointer, since the current format can change or
// vanish during a drag; callers must test for null.
CCursorObject* CDrawTool::Format() const { return m_pView ? m_pView->GetCurrentFormat() : nullptr; }

// ---------------------------------------------------------------------------------------------
// drivers

void CDrawTool::BeginDrag(CDrawToolView* view, int x, int y, bool rightButton, unsigned modifiers) {
    if (!view) return;
    if (m_bDragging) EndDrag(modifiers);  // a drag whose release never came
    // Set only after the old drag has ended, so that its OnButtonUp still works on the view it
    // began in.
    m_pView = view;
    m_bLeftButton = !rightButton;
    CCursorObject* format = Format();
    // Leaving here keeps m_bDragging false, so the Drag and EndDrag calls that follow do nothing.
    if (!format) return;
    m_rectTrack = Rect();
    if (m_bLeftButton) {
        m_colorPrimary = GetForegroundColor();
        m_nOpacityPrimary = GetForegroundOpacity();
    } else {
        m_colorPrimary = GetBackgroundColor(0);
        m_nOpacityPrimary = GetBackgroundOpacity();
    }
    // Made once per drag from the colours at the press, whereas GetStrokeColors reads the current
    // colours each time it is called.
    MakeToolBrushes(*format, m_colorPrimary, m_nOpacityPrimary, m_brushMask, m_brushImage);
    m_bDragging = true;
    OnButtonDown(x, y, modifiers);
    if (m_bShowSize && m_pView) {
        const Rect one(x, y, x, y);
        m_pView->ShowSelectionStatus(&one);
    }
}

void CDrawTool::Drag(int x, int y, unsigned modifiers) {
    if (!m_bDragging || !Format()) return;
    OnMouseMove(x, y, modifiers);
    if (m_bShowSize && m_pView) {
        const Rect r = SpannedRect(m_ptStart, m_ptEnd);
        m_pView->ShowSelectionStatus(&r);
    }
}

void CDrawTool::EndDrag(unsigned modifiers) {
    if (!m_bDragging) return;
    // Cleared before OnButtonUp, so that a nested EndDrag returns at once. The brushes go only
    // after OnButtonUp, which may still paint with them, and they go even when the format has
    // disappeared and OnButtonUp is skipped.
    m_bDragging = false;
    if (Format()) OnButtonUp(modifiers);
    m_brushImage.DeleteObject();
    m_brushMask.DeleteObject();
    if (m_bShowSize && m_pView) m_pView->ShowSelectionStatus(nullptr);
}

void CDrawTool::ForgetView(const CDrawToolView* view) {
    // Drops the drag without OnButtonUp or any call into the view, which may be on its way out.
    // Tools bound to another view are left alone.
    if (!view || m_pView != view) return;
    m_bDragging = false;
    m_brushImage.DeleteObject();
    m_brushMask.DeleteObject();
    m_pView = nullptr;
}

// ---------------------------------------------------------------------------------------------
// base operations

int CDrawTool::GetCursor(CDrawToolView* view) {
    // Asking for the cursor also binds the tool to this view, as OnHover does.
    m_pView = view;
    return m_nCursorId;
}

void CDrawTool::DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int) {
    // The right and bottom edges are exclusive, so one pixel is a rectangle of width and height 1.
    out = Rect(x, y, x + 1, y + 1);
    const CCursorObject* format = Format();
    PutMaskPixel(mask, x, y, format && format->m_bAlpha);
}

void CDrawTool::OnButtonDown(int, int, unsigned) {}
void CDrawTool::OnMouseMove(int, int, unsigned) {}
void CDrawTool::OnButtonUp(unsigned) {}
void CDrawTool::DrawShape(DeviceBitmap&, Rect& out, int, int) { out = Rect(); }

void CDrawTool::OnHover(CDrawToolView* view) {
    if (!view) return;
    m_pView = view;
    if (m_bHoverPreview) view->PreviewShape();
}

// The pressed button decides which colour is primary: the left takes the foreground, the right
// swaps the two.
CDrawTool::StrokeColors CDrawTool::GetStrokeColors() const {
    StrokeColors c;
    const ColorCode fg = GetForegroundColor(), bg = GetBackgroundColor(0);
    const int fgA = GetForegroundOpacity(), bgA = GetBackgroundOpacity();
    if (m_bLeftButton)
        c = {fg, fgA, bg, bgA, false};
    else
        c = {bg, bgA, fg, fgA, false};
    const CCursorObject* format = Format();
    // Has to come before the erase test below, because PaintedOpacity can turn an opacity of 200
    // into the 0 that the test looks for.
    if (format) {
        c.primaryOpacity = PaintedOpacity(*format, c.primary, c.primaryOpacity);
        c.secondaryOpacity = PaintedOpacity(*format, c.secondary, c.secondaryOpacity);
    }
    // A solid shape at opacity 0 would leave no trace in the rendered alpha. It is therefore
    // rendered fully opaque, and the erase flag tells ComposeFloating to treat that coverage as
    // removal. Other fill modes keep their opacities.
    if (format && format->m_bAlpha && c.primaryOpacity == 0 && m_pView && m_pView->GetFillMode() == FILL_SOLID) {
        c.primary = 0;
        c.primaryOpacity = 255;
        c.erase = true;
    }
    return c;
}

// Packs the reflected option into the mode number by adding FILL_REFLECTED, the form
// RenderSmoothShape is given.
int CDrawTool::BuilderFillMode() const {
    if (!m_pView) return FILL_SOLID;
    return m_pView->GetFillMode() + (m_pView->IsReflectedFill() ? FILL_REFLECTED : 0);
}

bool CDrawTool::ComposeShape(const DeviceBitmap& shape, int factor, const Rect* gradRect, DeviceBitmap& image,
                             DeviceBitmap& mask) {
    CCursorObject* format = Format();
    if (!format) return false;
    const StrokeColors c = GetStrokeColors();
    DeviceBitmap colorImage, alpha;
    if (!RenderSmoothShape(shape, factor, colorImage, alpha, c.primary, c.primaryOpacity, c.secondary,
                           c.secondaryOpacity, BuilderFillMode(), gradRect))
        return false;
    // ComposeFloating is given inclusive corners, hence the - 1 on width and height.
    format->ComposeFloating(0, 0, image.Width() - 1, image.Height() - 1, image, mask, &colorImage, &alpha, true,
                            GetBackgroundColor(0), c.erase, format->m_bBehindImage);
    return true;
}

bool CDrawTool::ComposeShapeRegion(const DeviceBitmap& shape, const Rect& region, const Rect* gradRect,
                                   DeviceBitmap& image, DeviceBitmap& mask) {
    CCursorObject* format = Format();
    Rect r;
    // Clips to the image first; a shape wholly outside it has nothing to compose and gives false.
    if (!format || !r.Intersect(region, image.Bounds())) return false;
    const DeviceBitmap part = CopyBitmapRect(shape, r);
    // The gradient keeps its area (the given one, or the whole format's width and height plus
    // one), seen from the part's corner.
    Rect area = gradRect ? *gradRect : Rect(0, 0, image.Width() + 1, image.Height() + 1);
    // A gradient area starting at -5 with the part clipped to 0 stays at -5, so clipping does not
    // shift the gradient. With both at 10 it moves to 0.
    area.Offset(-r.left, -r.top);
    const StrokeColors c = GetStrokeColors();
    DeviceBitmap colorImage, alpha;
    if (part.IsNull() || !RenderSmoothShape(part, 1, colorImage, alpha, c.primary, c.primaryOpacity, c.secondary,
                                            c.secondaryOpacity, BuilderFillMode(), &area))
        return false;
    format->ComposeFloating(r.left, r.top, r.right - 1, r.bottom - 1, image, mask, &colorImage, &alpha, true,
                            GetBackgroundColor(0), c.erase, format->m_bBehindImage);
    return true;
}

// Fills the same shape twice, once per bitmap with its own brush, so image and mask stay in step.
// RenderShapeInto sets the view's tool bounds beforehand.
void CDrawTool::PaintShapeIndexed(const DeviceBitmap& shape, DeviceBitmap& image, DeviceBitmap& mask) {
    if (!m_pView) return;
    PaintToolFill(*m_pView, shape, image, m_brushImage, false);
    PaintToolFill(*m_pView, shape, mask, m_brushMask, true);
}

namespace {

// Turns exclusive edges into inclusive ones: (2, 3, 10, 8) becomes (2, 3, 9, 7). An empty
// rectangle would come out reversed, so the caller tests for that first.
Rect InclusiveOf(const Rect& r) { return Rect(r.left, r.top, r.right - 1, r.bottom - 1); }

}  // namespace

// Renders the shape into the pair: 32 bits through the smooth renderer at `factor`, the other
// depths through the fill painter.
void CDrawTool::RenderShapeInto(DeviceBitmap& image, DeviceBitmap& mask, int factor, Rect& out) {
    CCursorObject* format = Format();
    // Early returns leave out as it was, so callers pass in an empty rectangle.
    if (!format || !m_pView) return;
    const int W = format->m_bmpImage.Width(), H = format->m_bmpImage.Height();
    const int shapeBrush = m_pView->GetBrushShape();
    if (format->m_bAlpha) {
        DeviceBitmap shape = DeviceBitmap::Create(W * factor, H * factor, DeviceBitmap::kDisplayBits);
        if (shape.IsNull()) return;
        DrawShape(shape, out, shapeBrush, factor);
        const Rect* gradRect = m_bFillFollowsShape ? &out : nullptr;
        // The shape lies inside its rectangle, so at factor 1 only that part needs blending.
        if (factor == 1)
            ComposeShapeRegion(shape, out, gradRect, image, mask);
        else
            ComposeShape(shape, factor, gradRect, image, mask);
    } else {
        DeviceBitmap shape = DeviceBitmap::Create(W, H, 1);
        if (shape.IsNull()) return;
        FillMaskRect(shape, shape.Bounds(), true);
        // Factor 0 sets this one-bit drawing apart from the 32-bit branch, which passes its real
        // scale.
        DrawShape(shape, out, shapeBrush, 0);
        if (m_bFillFollowsShape && !out.IsEmpty()) {
            const Rect bounds = InclusiveOf(out);
            m_pView->SetToolBounds(&bounds);
        } else {
            m_pView->SetToolBounds(nullptr);
        }
        PaintShapeIndexed(shape, image, mask);
    }
}

// Stays at factor 1 even when smooth edges are on; only Commit renders at the larger scale.
void CDrawTool::UpdatePreview() {
    PreviewOnCopies([this](DeviceBitmap& image, DeviceBitmap& mask, Rect& out) { RenderShapeInto(image, mask, 1, out); });
}

void CDrawTool::PreviewOnCopies(const std::function<void(DeviceBitmap&, DeviceBitmap&, Rect&)>& draw) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    // Each preview starts from fresh copies of the untouched format, so earlier previews do not
    // pile up and an abandoned drag leaves nothing behind.
    DeviceBitmap image = CopyBitmap(format->m_bmpImage), mask = CopyBitmap(format->m_bmpMask);
    if (image.IsNull() || mask.IsNull()) return;
    Rect out;
    draw(image, mask, out);
    Rect repaint;
    // Includes the area of the last preview, to wipe what the new shape no longer covers:
    // shrinking from 10 by 10 to 6 by 6 still repaints 10 by 10.
    repaint.Union(out, m_rectTrack);
    m_pView->PaintEditorNow(image, mask, &repaint);
    m_rectTrack = out;
}

void CDrawTool::TrackEnd(int x, int y, unsigned modifiers) {
    m_ptEnd = {x, y};
    const CCursorObject* format = Format();
    if ((modifiers & kToolModShift) && format)
        m_ptEnd = ConstrainToSquare(m_ptStart, m_ptEnd, format->m_bmpImage.Width(), format->m_bmpImage.Height());
}

void CDrawTool::Commit() {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    // Smooth edges need alpha: a 32 by 32 format then gets its shape drawn at 96 by 96. Other
    // cases draw at the format's own size.
    const int factor = format->m_bAlpha && m_pView->IsSmoothEdges() ? 3 : 1;
    if (format->m_bAlpha) BeginBusyCursor(false);
    Rect out;
    RenderShapeInto(format->m_bmpImage, format->m_bmpMask, factor, out);
    if (format->m_bAlpha) EndBusyCursor();
    m_pView->PaintEditorNow(format->m_bmpImage, format->m_bmpMask, &out);
}

// ---------------------------------------------------------------------------------------------

int PaintedOpacity(const CCursorObject& format, ColorCode code, int opacity) {
    // In alpha formats a code of class 1 counts as fully transparent whatever opacity was chosen;
    // elsewhere the opacity passes through.
    return format.m_bAlpha && ClassifyPseudoColor(code) == 1 ? 0 : opacity;
}

void MakeToolBrushes(const CCursorObject& format, ColorCode code, int opacity, CBrush& maskBrush, CBrush& imageBrush) {
    if (format.m_b8Bit) {
        const Palette& palette = format.m_palette.Get();
        MakeColorBrushPair(code, maskBrush, imageBrush, format.m_nBitCount, &palette, false, 255);
        // An index brush paints the format's own palette entry.
        const uint32_t index = code & 0xFFFFFF;
        // Code 0x01000005 selects entry 5. An index beyond the palette keeps the brush that
        // MakeColorBrushPair made.
        if ((code >> 24) == 0x01 && index < palette.entries.size()) {
            const PALETTEENTRY& e = palette.entries[index];
            imageBrush.CreateSolidBrush(RGB(e.peRed, e.peGreen, e.peBlue));
        }
    } else {
        MakeColorBrushPair(code, maskBrush, imageBrush, format.m_bAlpha ? 32 : format.m_nBitCount, nullptr,
                           format.m_bAlpha, PaintedOpacity(format, code, opacity));
    }
}

void CreateDrawTools() {
    // Frees any earlier set first, so calling this again does not leak.
    DeleteDrawTools();
    g_pDrawTools[TOOL_SELECTION] = new CSelectionTool;
    g_pDrawTools[TOOL_COLOR_PICKER] = new CColorPickerTool;
    g_pDrawTools[TOOL_COLOR_REPLACER] = new CColorReplacerTool;
    g_pDrawTools[TOOL_PENCIL] = new CPencilTool;
    g_pDrawTools[TOOL_BRUSH] = new CBrushTool;
    g_pDrawTools[TOOL_FLOOD_FILL] = new CFloodFillTool;
    g_pDrawTools[TOOL_RECTANGLE] = new CRectangleTool(false);
    g_pDrawTools[TOOL_FILLED_RECTANGLE] = new CRectangleTool(true);
    g_pDrawTools[TOOL_LINE] = new CLineTool;
    g_pDrawTools[TOOL_ELLIPSE] = new CEllipseTool(false);
    g_pDrawTools[TOOL_FILLED_ELLIPSE] = new CEllipseTool(true);
    g_pDrawTools[TOOL_3D_FRAME] = new C3DFrameTool;
}

void DeleteDrawTools() {
    for (CDrawTool*& tool : g_pDrawTools) {
        delete tool;
        // Nulling the slot makes a second call harmless and lets ForgetDrawToolView skip it.
        tool = nullptr;
    }
}

// Tools and the colour-bar model may hold plain pointers to the view, so call this before the view
// is destroyed.
void ForgetDrawToolView(const CDrawToolView* view) {
    for (CDrawTool* tool : g_pDrawTools)
        if (tool) tool->ForgetView(view);
    if (ColorBarModel* model = GetColorBarModel()) model->ForgetView(view);
}
