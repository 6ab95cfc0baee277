// The row drag of a project's layers list: within the list it moves the layer (Ctrl: copies
// it), into another project window's list it copies it. The list holds the mouse while the drag
// lasts, asks the widget under the pointer what it is, shows an insertion mark in the target
// list and an outline window that follows the pointer.

#include <QApplication>
#include <QMdiArea>
#include <QMouseEvent>
#include <QScrollBar>

#include <cstdlib>
#include <utility>

#include "imagedoc/DragOutline.h"
#include "imagedoc/ImageObjectLayersBar.h"
#include "imagedoc/ImageObjectView.h"
#include "imagedoc/core/ImageObject.h"
#include "platform/MDIChildWnd.h"
#include "ui/AppCursors.h"

namespace {

constexpr int kLayerDragThreshold = 5, kLayerAutoScrollBand = 7;

// The list and insertion row under the pointer; the drop copies into another list always.
struct LayerDropTarget {
    CImageObjectLayersList* list = nullptr;
    int row = -1;
    bool copy = false;
};

bool IsCtrlDown(const QMouseEvent* mouse) { return (mouse->modifiers() & Qt::ControlModifier) != 0; }

}  // namespace

bool CImageObjectLayersBar::IsDragging() const {
    return g_dragRecord.nDragState == 2 && g_dragRecord.pDragSourceList.data() == m_pList;
}

bool CImageObjectLayersBar::OnMousePress(QMouseEvent* mouse) {
    CDragRecord& r = g_dragRecord;
    if (mouse->button() != Qt::LeftButton) return false;
    if (CMDIChildWnd* frame = m_pView->GetParentFrame(); frame && frame->mdiArea())
        frame->mdiArea()->setActiveSubWindow(frame);
    m_pList->setFocus();
    if (RowCount() == 0 || r.nDragState == 2) return false;
    bool onBox = false;
    const int row = RowAt(mouse->position().toPoint(), &onBox);
    if (row < 0) return false;
    if (onBox) {
        // Shows or hides the layer; the selection stays.
        if (LayerOfRow(row)) {
            m_pView->ToggleLayerVisible(RowCount() - 1 - row);
            m_pList->viewport()->setCursor(GetHandCursor());
        }
        return true;
    }
    if (!LayerOfRow(row)) return false;
    r.nDragState = 1;
    r.pDragSourceList = m_pList;
    r.bFromCursorList = false;
    r.dragSelItems = {row};
    r.ptDragStart = mouse->position().toPoint();
    r.ptDragCursor = mouse->globalPosition().toPoint();
    m_pDragLayer = LayerOfRow(row);
    return false;  // the list selects the row as on any click
}

bool CImageObjectLayersBar::OnMouseMove(QMouseEvent* mouse) {
    CDragRecord& r = g_dragRecord;
    const QPoint global = mouse->globalPosition().toPoint();
    const bool mine = r.pDragSourceList.data() == m_pList;
    if (r.nDragState == 0 || !mine) {
        bool onBox = false;
        RowAt(mouse->position().toPoint(), &onBox);
        m_pList->viewport()->setCursor(onBox ? GetHandCursor() : GetStdCursorArrow());
        return false;
    }
    r.ptDragCursor = global;
    if (r.nDragState == 1) {
        const QPoint d = mouse->position().toPoint() - r.ptDragStart;
        if (std::abs(d.x()) > kLayerDragThreshold || std::abs(d.y()) > kLayerDragThreshold) BeginDrag(global);
        return true;  // the list's own drag-selection would change the current layer
    }
    TrackDrag(global, IsCtrlDown(mouse));
    return true;
}

bool CImageObjectLayersBar::OnMouseRelease(QMouseEvent* mouse) {
    CDragRecord& r = g_dragRecord;
    if (mouse->button() != Qt::LeftButton || r.pDragSourceList.data() != m_pList) return false;
    if (r.nDragState == 2) {
        EndDrag(mouse->globalPosition().toPoint(), IsCtrlDown(mouse));
        return true;
    }
    r.nDragState = 0;
    r.pDragSourceList = nullptr;
    m_pDragLayer = nullptr;
    return false;
}

void CImageObjectLayersBar::BeginDrag(const QPoint& global) {
    CDragRecord& r = g_dragRecord;
    const int row = r.dragSelItems.empty() ? -1 : r.dragSelItems.front();
    const QRect rowRect = m_pList->visualRect(m_pList->model()->index(row, 0));
    if (!rowRect.isValid()) {
        r.nDragState = 0;
        return;
    }
    r.nDragState = 2;
    r.pDropIconList = r.pPrevDropIconList = nullptr;
    r.nDropIconIndex = r.nPrevDropIconIndex = -1;
    r.bDropAllowed = false;
    m_pList->viewport()->grabMouse();
    m_dragTimer.start();
    QApplication::setOverrideCursor(GetStdCursorNo());
    // The row's rectangle on the screen, a pixel wider on both sides.
    const QRect start(m_pList->viewport()->mapToGlobal(rowRect.topLeft()) - QPoint(1, 0),
                      QSize(rowRect.width() + 2, rowRect.height()));
    m_pOutline = std::make_unique<CDragOutlineWnd>(start, m_pList->viewport()->mapToGlobal(r.ptDragStart));
    m_pOutline->Follow(global);
}

namespace {

LayerDropTarget FindLayerDropTarget(CImageObjectLayersList* source, CImageObjectView& view, const QPoint& global,
                                    bool ctrl) {
    LayerDropTarget t;
    QWidget* under = WidgetUnderPointer(global);
    QWidget* target = DropTargetWidget(under);
    if (target == source) {
        t.list = source;
        t.copy = ctrl;
    } else if (IdentifyWidget(under, VTM_IDENTIFYLAYERSLIST) == DropAnswer::kLayersList) {
        if (CImageObjectLayersBar* bar = view.FindLayersList(target)) t.list = bar->List();
        t.copy = true;
    }
    if (t.list) t.row = t.list->InsertRowAt(t.list->viewport()->mapFromGlobal(global));
    return t;
}

void ShowLayerDropMark(CImageObjectLayersList* list, int row) {
    CDragRecord& r = g_dragRecord;
    if (r.pPrevDropIconList.data() == list && r.nPrevDropIconIndex == row) return;
    if (auto* old = dynamic_cast<CImageObjectLayersList*>(r.pPrevDropIconList.data())) old->SetMarkRow(-1);
    if (list) list->SetMarkRow(row);
    r.pPrevDropIconList = list;
    r.nPrevDropIconIndex = list ? row : -1;
}

}  // namespace

void CImageObjectLayersBar::TrackDrag(const QPoint& global, bool ctrl) {
    CDragRecord& r = g_dragRecord;
    const LayerDropTarget t = FindLayerDropTarget(m_pList, *m_pView, global, ctrl);
    r.pDropIconList = t.list;
    r.nDropIconIndex = t.row;
    r.bDropAllowed = t.list != nullptr;
    r.bDragCopy = t.copy;
    ShowLayerDropMark(t.list, t.row);
    if (m_pOutline) m_pOutline->Follow(global);
    QApplication::changeOverrideCursor(!t.list ? GetStdCursorNo() : t.copy ? GetDragCopyCursor() : GetDragMoveCursor());
}

void CImageObjectLayersBar::EndDrag(const QPoint& global, bool ctrl) {
    CDragRecord& r = g_dragRecord;
    m_pList->viewport()->releaseMouse();
    m_dragTimer.stop();
    QApplication::restoreOverrideCursor();
    m_pOutline.reset();
    // Where a platform let the outline take the activation, the program's window gets it back.
    if (!QApplication::activeWindow()) window()->activateWindow();
    ShowLayerDropMark(nullptr, -1);
    const int dragged = r.dragSelItems.empty() ? -1 : r.dragSelItems.front();
    const LayerDropTarget t = FindLayerDropTarget(m_pList, *m_pView, global, ctrl);
    r.nDragState = 0;
    r.pDragSourceList = nullptr;
    r.pDropIconList = nullptr;
    r.nDropIconIndex = -1;
    r.bDropAllowed = false;
    r.dragSelItems.clear();
    const CImageLayer* layer = std::exchange(m_pDragLayer, nullptr);
    // The row must still show the layer it showed at the press.
    if (!t.list || !layer || LayerOfRow(dragged) != layer) return;
    const int n = RowCount();
    if (t.list == m_pList) {
        if (t.copy)
            m_pView->DuplicateLayer(*layer, n - t.row);
        else
            m_pView->MoveLayer(n - dragged - 1, n - t.row);
    } else if (CImageObjectView* view = t.list->Bar()->View()) {
        view->DuplicateLayer(*layer, t.list->Bar()->RowCount() - t.row);
    }
}

void CImageObjectLayersBar::OnDragTimer() {
    if (!IsDragging()) return;
    // Held near the top or bottom edge of a layers list, the list scrolls a row at a time.
    const QPoint global = g_dragRecord.ptDragCursor;
    QWidget* under = WidgetUnderPointer(global);
    if (IdentifyWidget(under, VTM_IDENTIFYLAYERSLIST) != DropAnswer::kLayersList) return;
    auto* list = dynamic_cast<CImageObjectLayersList*>(DropTargetWidget(under));
    if (!list) return;
    const int y = list->viewport()->mapFromGlobal(global).y();
    const int height = list->viewport()->height();
    if (y >= 0 && y < kLayerAutoScrollBand)
        list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (y >= height - kLayerAutoScrollBand && y < height)
        list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else
        return;
    TrackDrag(global, (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0);
}
