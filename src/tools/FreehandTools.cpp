// Pencil and brush.

#include "cursor/CursorObject.h"
#include "platform/core/BusyCursor.h"
#include "tools/DrawTools.h"
#include "tools/ToolRaster.h"

// Builds freehand strokes from segments: each mouse move draws from m_ptStart to the new point,
// which then becomes the next start. Without alpha every segment is committed at once. With alpha
// the segments gather in a stroke mask, moves show the result on copies, and the format changes
// only at button-up. The brush keeps the pencil's flow and replaces the steps that add a segment
// and render the final stroke, using a second, threefold mask for smooth edges.
CPencilTool::CPencilTool() : CDrawTool(TOOL_PENCIL) {}

// The brush shape is ignored, and any scale of 1 or more only selects white, since the pencil's
// masks have the format's own size.
void CPencilTool::DrawShape(DeviceBitmap& mask, Rect& out, int, int scale) {
    out = StrokeSegment(mask, m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y, BRUSH_FINE, scale < 1 ? 0 : 1);
}

// Alpha and smoothing are read once here and hold for the whole drag. The mask and m_ptStart must
// be ready before OnMouseMove is called, which draws a segment of zero length so that a click
// without movement still leaves a mark.
void CPencilTool::OnButtonDown(int x, int y, unsigned modifiers) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    m_bAlphaStroke = format->m_bAlpha;
    m_nSmooth = m_pView->IsSmoothEdges() ? 3 : 1;
    if (m_bAlphaStroke)
        m_bmpStroke = DeviceBitmap::Create(format->m_bmpImage.Width(), format->m_bmpImage.Height(),
                                           DeviceBitmap::kDisplayBits);
    m_bFillFollowsShape = false;
    m_ptStart = {x, y};
    OnMouseMove(x, y, modifiers);
}

void CPencilTool::AddSegmentToStrokes(Rect& out) { DrawShape(m_bmpStroke, out, BRUSH_FINE, 1); }

void CPencilTool::RenderFinalStroke() {
    CCursorObject* format = Format();
    ComposeShape(m_bmpStroke, 1, nullptr, format->m_bmpImage, format->m_bmpMask);
}

void CPencilTool::OnMouseMove(int x, int y, unsigned) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    m_ptEnd = {x, y};
    if (!m_bAlphaStroke) {
        Commit();
    } else if (!m_bmpStroke.IsNull()) {
        // The whole stroke is blended at once, so where it crosses itself it keeps one opacity.
        DeviceBitmap image = CopyBitmap(format->m_bmpImage), mask = CopyBitmap(format->m_bmpMask);
        Rect out;
        // The segment is added even when the copies failed, so later previews and the final render
        // still contain it.
        AddSegmentToStrokes(out);
        if (!image.IsNull() && !mask.IsNull()) {
            Rect repaint;
            repaint.Union(out, m_rectTrack);
            // Only the repainted part is shown, so only that part of the stroke is blended.
            ComposeShapeRegion(m_bmpStroke, repaint, nullptr, image, mask);
            // The copies come from the format without the stroke and are blended only inside
            // `repaint`. Showing a larger part would make earlier segments vanish from the screen.
            m_pView->PaintEditorNow(image, mask, &repaint);
        }
        m_rectTrack = out;
    }
    m_ptStart = {x, y};
}

void CPencilTool::OnButtonUp(unsigned) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    // OnMouseMove has left m_ptStart and m_ptEnd on the same last point, so this commit adds no
    // new distance.
    if (!m_bAlphaStroke) {
        Commit();
        return;
    }
    if (!m_bmpStroke.IsNull()) {
        RenderFinalStroke();
        m_pView->PaintEditorNow(format->m_bmpImage, format->m_bmpMask, nullptr);
    }
    m_bmpStroke = {};
}

// ---------------------------------------------------------------------------------------------

CBrushTool::CBrushTool() {
    // The pencil's constructor has already entered its own tool index, so the type and cursor are
    // replaced here.
    m_nToolType = TOOL_BRUSH;
    m_nCursorId = GetDrawToolInfo(TOOL_BRUSH)->cursorId;
}

void CBrushTool::DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape) {
    const CCursorObject* format = Format();
    out = DrawBrushStamp(mask, x, y, brushShape, format && format->m_bAlpha ? 1 : 0);
}

void CBrushTool::DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) {
    out = StrokeSegment(mask, m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y, brushShape, scale < 1 ? 0 : scale);
}

// The threefold mask (96 x 96 for a 32 x 32 format) must exist before the pencil's handler runs,
// because that handler already draws the first segment into it.
void CBrushTool::OnButtonDown(int x, int y, unsigned modifiers) {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    const bool smooth = m_pView->IsSmoothEdges();
    if (format->m_bAlpha) {
        const int W = format->m_bmpImage.Width(), H = format->m_bmpImage.Height();
        m_bmpStrokeSmooth = smooth ? DeviceBitmap::Create(3 * W, 3 * H, DeviceBitmap::kDisplayBits) : DeviceBitmap();
    }
    CPencilTool::OnButtonDown(x, y, modifiers);
}

// Both masks receive each segment: the large one serves the final render, the plain one the
// preview. `out` must come from the plain mask, as the repaint works in image pixels.
void CBrushTool::AddSegmentToStrokes(Rect& out) {
    const int shape = m_pView->GetBrushShape();
    if (m_nSmooth == 3 && !m_bmpStrokeSmooth.IsNull()) {
        Rect ignored;
        DrawShape(m_bmpStrokeSmooth, ignored, shape, 3);
    }
    DrawShape(m_bmpStroke, out, shape, 1);
}

void CBrushTool::RenderFinalStroke() {
    CCursorObject* format = Format();
    BeginBusyCursor(false);
    // If the large mask could not be created, the plain one gives the stroke without smoothing.
    // The factor must match the mask that is passed.
    if (m_nSmooth == 3 && !m_bmpStrokeSmooth.IsNull())
        ComposeShape(m_bmpStrokeSmooth, 3, nullptr, format->m_bmpImage, format->m_bmpMask);
    else
        ComposeShape(m_bmpStroke, 1, nullptr, format->m_bmpImage, format->m_bmpMask);
    EndBusyCursor();
    m_bmpStrokeSmooth = {};
}
