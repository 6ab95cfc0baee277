// Line, rectangles, ellipses and the 3-D frame.

#include <algorithm>
#include <cstdlib>

#include "cursor/CursorObject.h"
#include "tools/ColorQueries.h"
#include "tools/DrawTools.h"
#include "tools/ToolRaster.h"

// Orders the corners whichever way the drag went. Right and bottom are the last pixels covered, so
// a painter that needs exclusive edges adds one: (7, 2) and (3, 5) give 3, 2, 7, 5, which is 5
// pixels wide.
Rect SpannedRect(const CPoint& a, const CPoint& b) {
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// Takes the longer of the two distances as the side and shortens it when an edge of the image is
// in the way. In a 32 by 32 image, start (10, 20) and end (28, 22) give d = 18; y would be 38, so
// d becomes 11 and the end is (21, 31).
CPoint ConstrainToSquare(const CPoint& start, CPoint end, int width, int height) {
    int d = std::max(std::abs(end.x - start.x), std::abs(end.y - start.y));
    // Each pass either fits both axes or shrinks d; d never grows, so this ends.
    for (int guard = 0; guard < 8; ++guard) {
        if (end.x < start.x) {
            end.x = start.x - d;
            if (end.x < 0) {
                d = start.x;
                // The whole pass starts again after d shrinks, as both axes must use the same d
                // for the result to stay square.
                continue;
            }
        } else {
            // An end level with the start counts as lying to the right, so a straight vertical
            // drag opens its square to the right.
            end.x = start.x + d;
            if (end.x >= width) {
                d = width - start.x - 1;
                continue;
            }
        }
        if (end.y < start.y) {
            end.y = start.y - d;
            if (end.y < 0) {
                d = start.y;
                continue;
            }
        } else {
            end.y = start.y + d;
            if (end.y >= height) {
                d = height - start.y - 1;
                continue;
            }
        }
        break;
    }
    return end;
}

namespace {

// A null format is treated like one without alpha.
Rect StampFootprint(const CCursorObject* format, DeviceBitmap& mask, int x, int y, int brushShape) {
    return DrawBrushStamp(mask, x, y, brushShape, format && format->m_bAlpha ? 1 : 0);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// line

CLineTool::CLineTool() : CDrawTool(TOOL_LINE) { m_bShowSize = true; }

void CLineTool::DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape) {
    out = StampFootprint(Format(), mask, x, y, brushShape);
}

// Any scale below 1 is passed on as 0; the end points stay in image pixels in both cases.
void CLineTool::DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) {
    out = StrokeSegment(mask, m_ptStart.x, m_ptStart.y, m_ptEnd.x, m_ptEnd.y, brushShape, scale < 1 ? 0 : scale);
}

// The start is set before OnMouseMove, so the press itself already previews a line of a single
// point.
void CLineTool::OnButtonDown(int x, int y, unsigned modifiers) {
    m_bFillFollowsShape = true;
    m_ptStart = {x, y};
    OnMouseMove(x, y, modifiers);
}

// The end is taken as it comes, without TrackEnd, so modifiers have no effect on a line.
void CLineTool::OnMouseMove(int x, int y, unsigned) {
    m_ptEnd = {x, y};
    UpdatePreview();
}

// The release brings no coordinates; the line ends at the point of the last move.
void CLineTool::OnButtonUp(unsigned) { Commit(); }

// ---------------------------------------------------------------------------------------------
// rectangles

CRectangleTool::CRectangleTool(bool filled) : CRectangleTool(filled ? TOOL_FILLED_RECTANGLE : TOOL_RECTANGLE, filled) {}

// CEllipseTool also comes through here with its own tool type; it inherits the mouse handling and
// footprint and replaces DrawShape.
CRectangleTool::CRectangleTool(int toolType, bool filled) : CDrawTool(toolType), m_bFilled(filled) {
    m_bShowSize = true;
}

void CRectangleTool::DrawFootprint(DeviceBitmap& mask, int x, int y, Rect& out, int brushShape) {
    if (m_bFilled)
        CDrawTool::DrawFootprint(mask, x, y, out, brushShape);
    else
        out = StampFootprint(Format(), mask, x, y, brushShape);
}

void CRectangleTool::DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) {
    const Rect r = SpannedRect(m_ptStart, m_ptEnd);
    if (m_bFilled) {
        // The mask is N times as large as the image on both axes, while out stays in image pixels.
        // Columns 3 to 7 at scale 4 fill mask columns 12 up to but not including 32. At scale 0
        // the shape is written as false, at other scales as true.
        const int N = std::max(scale, 1);
        FillMaskRect(mask, Rect(r.left * N, r.top * N, (r.right + 1) * N, (r.bottom + 1) * N), scale != 0);
        out = Rect(r.left, r.top, r.right + 1, r.bottom + 1);
        return;
    }
    const int s = scale < 1 ? 0 : scale;
    const CPoint a = m_ptStart, b = m_ptEnd;
    // The outline is four strokes from corner to corner. The first assigns out and the others
    // extend it, so nothing the caller left in out survives.
    out = StrokeSegment(mask, a.x, a.y, b.x, a.y, brushShape, s);
    out.Union(out, StrokeSegment(mask, b.x, a.y, b.x, b.y, brushShape, s));
    out.Union(out, StrokeSegment(mask, a.x, b.y, b.x, b.y, brushShape, s));
    out.Union(out, StrokeSegment(mask, a.x, a.y, a.x, b.y, brushShape, s));
}

void CRectangleTool::OnButtonDown(int x, int y, unsigned modifiers) {
    m_bFillFollowsShape = true;
    m_ptStart = {x, y};
    OnMouseMove(x, y, modifiers);
}

void CRectangleTool::OnMouseMove(int x, int y, unsigned modifiers) {
    TrackEnd(x, y, modifiers);
    UpdatePreview();
}

void CRectangleTool::OnButtonUp(unsigned) { Commit(); }

// ---------------------------------------------------------------------------------------------
// ellipses

CEllipseTool::CEllipseTool(bool filled) : CRectangleTool(filled ? TOOL_FILLED_ELLIPSE : TOOL_ELLIPSE, filled) {}

void CEllipseTool::DrawShape(DeviceBitmap& mask, Rect& out, int brushShape, int scale) {
    const Rect r = SpannedRect(m_ptStart, m_ptEnd);
    const int N = std::max(scale, 1);
    // The same box as for the filled rectangle: one is added to the inclusive right and bottom
    // before scaling, so the last pixel is covered at its full width.
    const Rect box(r.left * N, r.top * N, (r.right + 1) * N, (r.bottom + 1) * N);
    out = Rect(r.left, r.top, r.right + 1, r.bottom + 1);
    if (m_bFilled) {
        FillEllipseInBox(mask, box, scale != 0);
        return;
    }
    const int pen = EllipsePenWidth(brushShape);
    // The pen grows with the mask, but the reported rectangle widens in image pixels by half the
    // pen, rounded down: a pen of 3 adds 1 on each side.
    EllipseOutlineInBox(mask, box, pen * N, scale != 0);
    out.Inflate(pen / 2, pen / 2);
}

// ---------------------------------------------------------------------------------------------
// 3-D frame

C3DFrameTool::C3DFrameTool() : CDrawTool(TOOL_3D_FRAME) { m_bShowSize = true; }

void C3DFrameTool::OnButtonDown(int x, int y, unsigned modifiers) {
    m_bFillFollowsShape = false;
    m_ptStart = {x, y};
    OnMouseMove(x, y, modifiers);
}

void C3DFrameTool::OnMouseMove(int x, int y, unsigned modifiers) {
    TrackEnd(x, y, modifiers);
    UpdatePreview();
}

void C3DFrameTool::OnButtonUp(unsigned) { Commit(); }

// Paints colours straight into the image and mask given, with no shape mask between. UpdatePreview
// passes copies and Commit the format's own bitmaps, so both show the same frame.
void C3DFrameTool::DrawFrame(DeviceBitmap& image, DeviceBitmap& mask, Rect& out, int brushShape, int) {
    const CCursorObject* format = Format();
    if (!format) return;
    const ColorCode fg = GetForegroundColor(), bg = GetBackgroundColor(0);
    const int fgA = GetForegroundOpacity(), bgA = GetBackgroundOpacity();
    CBrush lightImage, lightMask, darkImage, darkMask;
    // The pressed button's colour goes to the top and left edges, the other one to the bottom and
    // right. The mask brush comes before the image brush in this call.
    MakeToolBrushes(*format, m_bLeftButton ? fg : bg, m_bLeftButton ? fgA : bgA, lightMask, lightImage);
    MakeToolBrushes(*format, m_bLeftButton ? bg : fg, m_bLeftButton ? bgA : fgA, darkMask, darkImage);

    const Rect r = SpannedRect(m_ptStart, m_ptEnd);
    const int l = r.left, t = r.top, rr = r.right, b = r.bottom;
    int w = FrameWidth(brushShape);
    // Keeps opposite edges from overlapping in a small frame: a span of 5 with width 3 is less
    // than 6, so the width becomes 2. The last test keeps one ring even when the span is 0 or 1.
    if (rr - l < 2 * w) w = (rr - l) / 2;
    if (b - t < 2 * w) w = (b - t) / 2;
    if (w <= 0) w = 1;
    auto fill = [&](const Rect& area, const CBrush& imageBrush, const CBrush& maskBrush) {
        FillRectWithBrush(image, area, imageBrush);
        FillRectWithBrush(mask, area, maskBrush);
    };
    for (int i = 0; i < w; ++i) {
        // Ring i lies i pixels further in on every side, and the one is added because both ends
        // are inclusive. From 10 to 15, ring 1 has length 4 and covers pixels 11 to 14.
        const int len = (rr - l) - 2 * i + 1, height = (b - t) - 2 * i + 1;
        fill(Rect(l + i, t + i, l + i + len, t + i + 1), lightImage, lightMask);
        fill(Rect(l + i, t + i, l + i + 1, t + i + height), lightImage, lightMask);
    }
    // The dark side last: it owns the top-right and bottom-left corners of every ring.
    for (int i = 0; i < w; ++i) {
        const int len = (rr - l) - 2 * i + 1, height = (b - t) - 2 * i + 1;
        fill(Rect(l + i, b - i, l + i + len, b - i + 1), darkImage, darkMask);
        fill(Rect(rr - i, t + i, rr - i + 1, t + i + height), darkImage, darkMask);
    }
    // Slightly larger than the painted area, which ends before rr + 1 and b + 1; it is not clipped
    // to the bitmap.
    out = Rect(l - 2, t - 2, rr + 2, b + 2);
}

// The frame needs two colours, so it is previewed by DrawFrame on copies instead of through a
// DrawShape mask.
void C3DFrameTool::UpdatePreview() {
    PreviewOnCopies([this](DeviceBitmap& image, DeviceBitmap& mask, Rect& out) {
        DrawFrame(image, mask, out, m_pView->GetBrushShape(), 0);
    });
}

void C3DFrameTool::Commit() {
    CCursorObject* format = Format();
    if (!format || !m_pView) return;
    Rect out;
    DrawFrame(format->m_bmpImage, format->m_bmpMask, out, m_pView->GetBrushShape(), 0);
    m_pView->PaintEditorNow(format->m_bmpImage, format->m_bmpMask, &out);
}
