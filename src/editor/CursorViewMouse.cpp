// Mouse input of the cursor view: strokes handed to the current drawing tool, the handles of
// the floating selection, Set-Hot-Spot clicks, hover feedback, the context menu and the cursor
// shape.

#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>

#include "settings/AppGlobals.h"
#include "app/MainFrame.h"
#include "bars/PopupMenus.h"
#include "bars/StatusLayouts.h"
#include "editor/CursorView.h"
#include "editor/EditorGeometry.h"
#include "editor/FormatListBars.h"
#include "image/Resample.h"
#include "platform/MDIChildWnd.h"
#include "tools/DrawTool.h"
#include "tools/ui/ToolCursors.h"
#include "ui/AppCursors.h"

namespace {

// Translates Qt's modifier flags into the bit set that the tools' BeginDrag, Drag and EndDrag
// take. The bits combine independently: Shift with Ctrl gives kToolModShift | kToolModCtrl, and no
// modifier gives 0.
unsigned ToolModifiers(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? kToolModShift : 0u) | (m & Qt::ControlModifier ? kToolModCtrl : 0u) |
           (m & Qt::AltModifier ? kToolModAlt : 0u);
}

// Gives null for an index outside the table, including the -1 that FinishStroke leaves in
// m_nStrokeTool, so callers test the result before using it.
CDrawTool* ToolAt(int index) { return index >= 0 && index < kDrawToolCount ? g_pDrawTools[index] : nullptr; }

// Numbers that differ by 4 share a cursor, as both resize along the same axis: 1 and 5 on one
// diagonal, 3 and 7 on the other, 2 and 6 vertically. 4 and 8 fall to the default, the horizontal
// one.
QCursor HandleCursor(int handle) {
    switch (handle) {
        case 1:
        case 5:
            return GetStdCursorSizeNWSE();
        case 2:
        case 6:
            return GetStdCursorSizeNS();
        case 3:
        case 7:
            return GetStdCursorSizeNESW();
        default:
            return GetStdCursorSizeWE();
    }
}

void ActivateFrameOf(CView* view) {
    CMDIChildWnd* frame = view->GetParentFrame();
    if (frame && frame->mdiArea() && frame->mdiArea()->activeSubWindow() != frame)
        frame->mdiArea()->setActiveSubWindow(frame);
}

}  // namespace

void CCursorView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(pos, event->modifiers());
    } else if (event->button() == Qt::RightButton) {
        OnRButtonDown(pos, event->globalPosition().toPoint(), event->modifiers());
    }
}

void CCursorView::mouseMoveEvent(QMouseEvent* event) { OnMouseMove(event->position().toPoint(), event->modifiers()); }

void CCursorView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        OnButtonUp(event->button() == Qt::LeftButton, event->modifiers());
}

// A left press is offered in a fixed order: to a handle of the active selection, then to the hot
// spot while that mode is on, then to the current tool as the start of a stroke.
void CCursorView::OnLButtonDown(QPoint pos, Qt::KeyboardModifiers mods) {
    setFocus();
    m_ptLastMouse = ToLogical(pos);
    ActivateFrameOf(this);
    // Drops any earlier handle drag, so that the test of active further down speaks of this press
    // alone.
    s_handleDrag.active = false;
    s_handleDrag.handle = 0;
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    if (!doc || !f) return;
    if (f->m_bSelectionActive && !m_bSetHotSpotMode) {
        // A selection that is not floating yet is floated by the press, wherever it lands, because
        // resizing works on the floating image and mask and not on the object's own bitmaps.
        if (!f->m_pFloatImage && !f->m_pFloatMask) {
            const Rect s = f->m_rcSelection;
            doc->FloatSelection(s.left, s.top, s.right, s.bottom, false, m_nCurrentImage);
        }
        // The handles are hit-tested in logical coordinates: a scrolled view moves both alike.
        const Rect frame = editor::SelectionFrame(f->m_rcSelection, m_nZoom, m_nMarginX, m_nMarginY);
        // The handles are centred on the frame's edge and stick out of it, so a press up to 4
        // pixels outside must still reach the hit test.
        Rect grown = frame;
        grown.Inflate(4, 4);
        const QPoint p = m_ptLastMouse;
        if (grown.PtInRect(p.x(), p.y())) {
            const int handle = editor::HitTestSelectionHandle(frame, p.x(), p.y());
            if (handle >= 1 && f->m_pFloatImage && f->m_pFloatMask) {
                // Undo is recorded once, before OnMouseMove begins to replace the rectangle and
                // the floating bitmaps, so the whole drag is one step.
                f->PushUndo();
                s_handleDrag.initialImage = CopyBitmap(*f->m_pFloatImage);
                s_handleDrag.initialMask = CopyBitmap(*f->m_pFloatMask);
                s_handleDrag.active = true;
                s_handleDrag.handle = handle;
                // Kept in the widget coordinates that OnMouseMove receives, unlike the logical
                // ones of the hit test; mixing the two would add the scroll offset to the drag
                // distance.
                s_handleDrag.startPointer = s_handleDrag.currentPointer = pos;
                s_handleDrag.initial = s_handleDrag.current = f->m_rcSelection;
                // Right and bottom are inclusive: left 2 and right 5 make a width of 4.
                s_handleDrag.initialWidth = f->m_rcSelection.right - f->m_rcSelection.left + 1;
                s_handleDrag.initialHeight = f->m_rcSelection.bottom - f->m_rcSelection.top + 1;
            }
        }
    }
    QPoint p = m_ptLastMouse;
    // The test also rewrites p relative to the image, so dividing by the zoom gives the image
    // pixel: at zoom 8, an x of 42 is pixel 5.
    const bool inside = IsPointInImage(p);
    if (!s_handleDrag.active && inside) {
        if (m_bSetHotSpotMode) {
            m_bSetHotSpotMode = false;
            SetHotSpotAt(p.x() / m_nZoom, p.y() / m_nZoom);
            repaint();
            return;
        }
        m_bRightButton = false;
        m_ptImage = CPoint{p.x() / m_nZoom, p.y() / m_nZoom};
        m_ptLastDrag = m_ptImage;
        CDrawTool* tool = ToolAt(m_nTool);
        m_bDragging = true;
        m_bStrokeLeft = true;
        // The stroke remembers its own tool. Drag and FinishStroke use this index, so a change of
        // m_nTool in between cannot pass the stroke to a tool that had no BeginDrag.
        m_nStrokeTool = m_nTool;
        // Tools without m_bUndoBefore get their undo step in FinishStroke instead, just before
        // EndDrag.
        if (tool && tool->m_bModifies && tool->m_bUndoBefore) doc->PushUndo(m_nCurrentImage);
        if (tool) tool->BeginDrag(this, m_ptImage.x, m_ptImage.y, false, ToolModifiers(mods));
        g_bViewCapture = true;
    }
    // If the mode is still on here, the press fell outside the image: it ends the mode and leaves
    // the hot spot where it was.
    if (m_bSetHotSpotMode) {
        m_bSetHotSpotMode = false;
        repaint();
    }
}

// Inside the image a right press starts a stroke with m_bRightButton set, which swaps the colours
// in PreviewShape. With Ctrl held, or outside the image, it opens the context menu; during a
// running stroke it does neither.
void CCursorView::OnRButtonDown(QPoint pos, QPoint global, Qt::KeyboardModifiers mods) {
    EndHotSpotMode();
    m_ptLastMouse = ToLogical(pos);
    QPoint p = m_ptLastMouse;
    const bool inside = IsPointInImage(p);
    CCursorDoc* doc = GetDoc();
    if (inside && doc && !(mods & Qt::ControlModifier) && !m_bDragging) {
        m_bRightButton = true;
        m_ptImage = CPoint{p.x() / m_nZoom, p.y() / m_nZoom};
        m_ptLastDrag = m_ptImage;
        m_bDragging = true;
        m_bStrokeLeft = false;
        m_nStrokeTool = m_nTool;
        CDrawTool* tool = ToolAt(m_nTool);
        if (tool && tool->m_bModifies && tool->m_bUndoBefore) doc->PushUndo(m_nCurrentImage);
        if (tool) tool->BeginDrag(this, m_ptImage.x, m_ptImage.y, true, ToolModifiers(mods));
        return;
    }
    if (m_bDragging) return;
    ActivateFrameOf(this);
    ShowContextMenu(global);
}

void CCursorView::contextMenuEvent(QContextMenuEvent* event) {
    // The right button opens the menu on its press; Shift+F10 and the Menu key open it at the
    // selection, else over the picture.
    if (event->reason() != QContextMenuEvent::Keyboard) return CView::contextMenuEvent(event);
    QRect target = ImageScreenRect();
    if (const CCursorObject* f = GetCurrentObject(); f && f->HasSelection()) {
        const Rect& s = f->m_rcSelection;
        target = QRect(target.x() + s.left * m_nZoom, target.y() + s.top * m_nZoom, (s.right - s.left + 1) * m_nZoom,
                       (s.bottom - s.top + 1) * m_nZoom);
    }
    ShowContextMenu(KeyboardMenuPoint(this, target));
}

void CCursorView::ShowContextMenu(const QPoint& global) {
    QMenu* menu = LoadPopupMenu(30, this);
    if (!menu) return;
    TrackPopupMenu(menu, global);
    delete menu;
}

// Serves three states in order: a handle drag resizes the floating selection, a stroke feeds its
// tool, and otherwise the move is hover feedback.
void CCursorView::OnMouseMove(QPoint pos, Qt::KeyboardModifiers mods) {
    const bool shift = mods & Qt::ShiftModifier;
    CCursorObject* f = GetCurrentObject();
    if (!f) return;
    if (s_handleDrag.active) {
        s_handleDrag.currentPointer = pos;
        // Integer division turns screen distance into whole image pixels, rounding toward zero: at
        // zoom 8, 17 pixels give 2 and -7 give 0.
        const int dx = (pos.x() - s_handleDrag.startPointer.x()) / m_nZoom;
        const int dy = (pos.y() - s_handleDrag.startPointer.y()) / m_nZoom;
        const Rect r = editor::DragHandleRect(s_handleDrag.initial, s_handleDrag.handle, dx, dy, shift);
        if (r == s_handleDrag.current) return;
        s_handleDrag.current = r;
        UpdateStatusBar();
        // Scaling starts from the copies taken at the press, not from the last result, so
        // shrinking and enlarging again within one drag loses no detail.
        DeviceBitmap image = ScaleBitmap(s_handleDrag.initialImage, r.right - r.left + 1, r.bottom - r.top + 1);
        DeviceBitmap mask = ScaleBitmap(s_handleDrag.initialMask, r.right - r.left + 1, r.bottom - r.top + 1);
        // Nothing in the object has changed yet, so a failed scaling leaves the rectangle and both
        // bitmaps matching each other.
        if (image.IsNull() || mask.IsNull()) return;
        f->m_rcSelection = r;
        *f->m_pFloatImage = std::move(image);
        *f->m_pFloatMask = std::move(mask);
        InvalidateView();
        repaint();
        return;
    }
    m_ptLastMouse = ToLogical(pos);
    if (m_bDragging) {
        QPoint p = m_ptLastMouse;
        // Called for its effect on p; the result is ignored because a stroke goes on when the
        // pointer leaves the image.
        IsPointInImage(p);
        m_ptImage = CPoint{p.x() / m_nZoom, p.y() / m_nZoom};
        if (!(m_ptImage == m_ptLastDrag)) {
            ShowSelectionStatus(nullptr);
            m_ptLastDrag = m_ptImage;
            if (CDrawTool* tool = ToolAt(m_nStrokeTool)) tool->Drag(m_ptImage.x, m_ptImage.y, ToolModifiers(mods));
        }
        return;
    }
    QPoint p = m_ptLastMouse;
    const bool staticLayout = g_pMainFrame && g_pMainFrame->StatusLayout() == kStatusStaticCursor;
    if (IsPointInImage(p)) {
        m_bTrackingPointer = true;
        m_ptImage = CPoint{p.x() / m_nZoom, p.y() / m_nZoom};
        // Hover work is done once per image pixel, not per mouse event: at zoom 8 the offsets 40
        // to 47 all count as pixel 5.
        if (!(m_ptImage == m_ptLastDrag)) {
            if (staticLayout)
                g_pMainFrame->SetStatusPaneText(4, QStringLiteral("@0  %1,%2").arg(m_ptImage.x).arg(m_ptImage.y));
            m_ptLastDrag = m_ptImage;
            UpdateCursorShape();
            if (!m_bSetHotSpotMode)
                if (CDrawTool* tool = ToolAt(m_nTool)) tool->OnHover(this);
        }
    } else {
        // -1 stands for no pixel. PreviewShape stops on it, and coming back to the pixel last
        // visited counts as a change again.
        m_ptImage = m_ptLastDrag = CPoint{-1, -1};
        if (staticLayout) g_pMainFrame->SetStatusPaneText(4, QStringLiteral("@0 "));
        RemoveShapePreview();
        m_bTrackingPointer = false;
        UpdateCursorShape();
    }
}

void CCursorView::leaveEvent(QEvent* event) {
    CView::leaveEvent(event);
    // A stroke or handle drag continues outside the widget and still needs its last position.
    if (m_bDragging || s_handleDrag.active) return;
    m_ptImage = m_ptLastDrag = CPoint{-1, -1};
    m_bTrackingPointer = false;
    if (g_pMainFrame && g_pMainFrame->StatusLayout() == kStatusStaticCursor)
        g_pMainFrame->SetStatusPaneText(4, QStringLiteral("@0 "));
    RemoveShapePreview();
}

void CCursorView::OnButtonUp(bool left, Qt::KeyboardModifiers mods) {
    EndHotSpotMode();
    if (left && s_handleDrag.active) {
        // The last move already left the floating bitmaps at their final size, so the release just
        // clears the drag state and its copies.
        s_handleDrag = SelectionHandleDrag();
        SetModified(true);
        RefreshViews();
        return;
    }
    if (m_bDragging) FinishStroke(left, ToolModifiers(mods));
}

// Ends a stroke from a button release or a loss of focus. Whichever comes second finds m_bDragging
// false and returns, so EndDrag runs once per stroke.
void CCursorView::FinishStroke(bool left, unsigned mods) {
    if (!m_bDragging) return;
    // Cleared before the tool is called, so that a loss of focus during EndDrag does not end the
    // stroke a second time.
    m_bDragging = false;
    CDrawTool* tool = ToolAt(m_nStrokeTool);
    const int strokeTool = m_nStrokeTool;
    m_nStrokeTool = -1;
    CCursorDoc* doc = GetDoc();
    if (tool && tool->m_bModifies && !tool->m_bUndoBefore && doc) doc->PushUndo(m_nCurrentImage);
    if (tool) tool->EndDrag(mods);
    // The colour picker is left out because picking a colour must not mark the document as
    // modified.
    if (tool && strokeTool != TOOL_COLOR_PICKER && tool->m_bModifies && doc) {
        // Brushes of few-colour formats paint colours of their own; the stroke shows the
        // colours a save writes once it ends.
        if (CCursorObject* f = GetCurrentObject()) {
            f->KeepToWrittenTable();
            InvalidateView();
        }
        SetModified(true);
        RefreshViews();
    }
    UpdateCursorShape();
    m_bShiftApplied = false;
    if (left || m_bStrokeLeft) g_bViewCapture = false;
}

// The first match wins: selection handles, then the hot-spot cursor, then the tool's cursor, then
// the arrow. Handles come before the image test because they can lie outside the picture.
void CCursorView::UpdateCursorShape() {
    CCursorObject* f = GetCurrentObject();
    if (!f || !m_bActive) return setCursor(GetStdCursorArrow());
    const QPoint local = mapFromGlobal(QCursor::pos());
    // A press on a handle floats a fresh selection, so its handles count from the start.
    if (f->m_bSelectionActive && !m_bSetHotSpotMode) {
        const Rect frame = editor::SelectionFrame(f->m_rcSelection, m_nZoom, m_nMarginX, m_nMarginY);
        Rect grown = frame;
        grown.Inflate(4, 4);
        const QPoint p = ToLogical(local);
        if (grown.PtInRect(p.x(), p.y())) {
            const int handle = editor::HitTestSelectionHandle(frame, p.x(), p.y());
            if (handle >= 1) return setCursor(HandleCursor(handle));
        }
    }
    QPoint p = m_ptLastMouse;
    if (IsPointInImage(p)) {
        if (m_bSetHotSpotMode) return setCursor(LoadAppCursor(1533));
        if (CDrawTool* tool = ToolAt(m_nTool)) {
            const int id = tool->GetCursor(this);
            // The tools' own table knows their cursors' hot spots.
            return setCursor(id > 0 || id == kCursorSizeAll ? GetDrawToolCursor(id) : GetStdCursorCross());
        }
        return setCursor(GetStdCursorCross());
    }
    setCursor(GetStdCursorArrow());
}

void CCursorView::focusOutEvent(QFocusEvent* event) {
    CView::focusOutEvent(event);
    // A stroke whose release never arrives (the grab went elsewhere) ends once here.
    if (m_bDragging && QWidget::mouseGrabber() != this) FinishStroke(m_bStrokeLeft, 0);
    // Losing the focus completes a handle drag just as a release does: the size reached so far is
    // kept.
    if (s_handleDrag.active) {
        s_handleDrag = SelectionHandleDrag();
        SetModified(true);
        RefreshViews();
    }
    // The handles are drawn in other colours without the focus.
    update();
}

void CCursorView::focusInEvent(QFocusEvent* event) {
    CView::focusInEvent(event);
    update();
}

void CCursorView::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = (event->modifiers() & Qt::ShiftModifier) ? m_pHScroll : m_pVScroll;
    if (!bar->isVisible()) return;
    // A wheel notch is 120 units and moves three single steps; turning away from the user is
    // positive and lowers the value. With a single step of 10, one such notch subtracts 30.
    bar->setValue(bar->value() - event->angleDelta().y() / 120 * bar->singleStep() * 3);
}
