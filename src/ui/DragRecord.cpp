#include "ui/DragRecord.h"

CDragRecord g_dragRecord;

CDropTarget* DropTargetOf(QWidget* widget) {
    QWidget* w = DropTargetWidget(widget);
    return w ? dynamic_cast<CDropTarget*>(w) : nullptr;
}

QWidget* DropTargetWidget(QWidget* widget) {
    // widgetAt gives the innermost child: a viewport, or an editor inside it. Walk up to the
    // first target, but never out of a window.
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (dynamic_cast<CDropTarget*>(w)) return w;
        if (w->isWindow()) break;
    }
    return nullptr;
}

uint32_t IdentifyWidget(QWidget* widget, int message) {
    CDropTarget* target = DropTargetOf(widget);
    return target ? target->identify(message) : 0;
}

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
    ++r.nAutoScrollTicks;
    if (r.pAutoScrollWnd.data() != underCursor) {
        r.nAutoScrollTicks = 0;
        r.pAutoScrollWnd = underCursor;
    }
    return r.nAutoScrollTicks > 10;
}

int AutoScrollDirection(int position, int extent) {
    if (position < 10) return -1;
    if (position >= extent - 10) return 1;
    return 0;
}
