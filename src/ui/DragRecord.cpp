/*
 * Finds the drop target behind the widget under the cursor, asks it what it is, and turns a cursor
 * resting near an edge into scroll steps. The lookups go through DropTargetWidget, so a viewport
 * and its scroll area give the same answer. AutoScrollTick keeps its count in g_dragRecord, while
 * AutoScrollDropTarget takes the tick count as a parameter.
 */
#include "ui/DragRecord.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

CDragRecord g_dragRecord;

CDropTarget* DropTargetOf(QWidget* widget) {
    QWidget* w = DropTargetWidget(widget);
    // CDropTarget does not derive from QWidget, so getting from one to the other takes a
    // dynamic_cast across the object's bases.
    return w ? dynamic_cast<CDropTarget*>(w) : nullptr;
}

QWidget* DropTargetWidget(QWidget* widget) {
    // widgetAt gives the innermost child: a viewport, or an editor inside it. Walk up to the
    // first target, but never out of a window.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (dynamic_cast<CDropTarget*>(w)) return w;
        // Tested after the cast, so a window that is itself a target is still found.
        if (w->isWindow()) break;
    }
    return nullptr;
}

void AnswerDrop(QDropEvent* event, bool taken) {
    event->setDropAction(taken ? Qt::CopyAction : Qt::IgnoreAction);
    event->setAccepted(taken);
}

uint32_t IdentifyWidget(QWidget* widget, int message) {
    CDropTarget* target = DropTargetOf(widget);
    return target ? target->identify(message) : 0;
}

// Leaves the source list, the dragged files, the copy flags and the tree items as they are.
void CDragRecord::ResetHandOver() {
    pDropCursorView = nullptr;
    pDropImageView = nullptr;
    nTransferSource = kTransferNone;
    nDropTarget = kDropReset;
    strDropFilePath.clear();
    pDropIconList = nullptr;
    nDropIconIndex = -1;
    pPrevDropIconList = nullptr;
    nPrevDropIconIndex = -1;
    bIconListDrop = false;
    strDropLibraryPath.clear();
}

bool AutoScrollTick(QWidget* underCursor) {
    CDragRecord& r = g_dragRecord;
    // The first tick over a new widget ends at 0, so the result turns true on the 12th tick in a
    // row there.
    ++r.nAutoScrollTicks;
    if (r.pAutoScrollWnd.data() != underCursor) {
        r.nAutoScrollTicks = 0;
        r.pAutoScrollWnd = underCursor;
    }
    return r.nAutoScrollTicks > 10;
}

int AutoScrollDirection(int position, int extent) {
    if (position < 10) return -1;
    // With an extent of 200, positions 0 to 9 give -1 and 190 upwards give 1. Below an extent of
    // 20 the zones overlap and the low edge wins.
    if (position >= extent - 10) return 1;
    return 0;
}

void AutoScrollDropTarget(QWidget* target, const QPoint& globalPos, int ticks) {
    auto* area = qobject_cast<QAbstractScrollArea*>(target);
    if (!area) return;
    const QPoint at = area->viewport()->mapFromGlobal(globalPos);
    const QSize size = area->viewport()->size();
    const uint32_t tree = IdentifyWidget(target, VTM_IDENTIFYTREE);
    if (tree == DropAnswer::kExplorerTree || tree == DropAnswer::kLibrarianTree) {
        if (const int dir = AutoScrollDirection(at.y(), size.height()))
            area->verticalScrollBar()->triggerAction(dir < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
        return;
    }
    const uint32_t icons = IdentifyWidget(target, VTM_IDENTIFYICONLIST);
    if (ticks % 2 == 0 && (icons == DropAnswer::kLibraryCursorList || icons == DropAnswer::kProgramCursorList ||
                           icons == DropAnswer::kLibrarianCursorList)) {
        if (const int dir = AutoScrollDirection(at.x(), size.width()))
            area->horizontalScrollBar()->triggerAction(dir < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd);
    }
}

