/*
 * Places the document windows of a QMdiArea and handles the titles, write-backs and closes of
 * windows linked to a container. Placement runs from counting to a shared rectangle to one cell of
 * it: CountChildFrames and GetChildPlacementIndex supply the n and k of FitFrameCell, so they must
 * agree on which frames count. Linked windows are found by asking each frame's active view, not
 * from a stored list. Their closes run at once, or are noted by the innermost living
 * CLinkedWindowsCloseLater until its Commit.
 */
#include "app/WindowArrangement.h"

#include <QMdiArea>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/ShellView.h"
#include "app/VantrelMDI.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"

namespace {

constexpr int kMinimizedWidth = 160;

int CaptionHeight(const QWidget* w) {
    static int cached = -1;
    // Measured by the first call and kept; later calls ignore the widget. A title bar of 40 pixels
    // is returned as 36.
    if (cached < 0) cached = w ? w->style()->pixelMetric(QStyle::PM_TitleBarHeight) : 24;
    return std::min(cached, 36);
}

uint32_t CreationNumber(const CMDIChildWnd* frame) {
    auto* shell = dynamic_cast<const CVantrelMDI*>(frame);
    return shell ? shell->m_nCreationNumber : 0;
}

bool HasView(const CMDIChildWnd* frame) { return frame->GetActiveView() != nullptr; }

}  // namespace

std::vector<CMDIChildWnd*> ChildFramesInOrder(QMdiArea* area) {
    std::vector<CMDIChildWnd*> frames;
    if (!area) return frames;
    const QList<QMdiSubWindow*> stacking = area->subWindowList(QMdiArea::StackingOrder);
    // Qt lists the topmost window last, so the list is walked backwards to put the front one
    // first. Subwindows of other classes are left out.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(*it)) frames.push_back(frame);
    return frames;
}

int CountChildFrames(QMdiArea* area, int* minimized) {
    if (minimized) *minimized = 0;
    int count = 0;
    for (CMDIChildWnd* frame : ChildFramesInOrder(area)) {
        if (!HasView(frame)) continue;
        if (frame->isMinimized()) {
            if (minimized) ++*minimized;
        } else {
            ++count;
        }
    }
    return count;
}

int GetChildPlacementIndex(QMdiArea* area, const CView* view) {
    if (!view) return 0;
    const std::vector<CMDIChildWnd*> frames = ChildFramesInOrder(area);
    if (frames.empty()) return 0;
    for (CMDIChildWnd* frame : frames)
        if (frame->isMaximized()) return 0;
    const CMDIChildWnd* own = view->GetParentFrame();
    if (!own) return 0;
    const bool ownMinimized = own->isMinimized();
    const uint32_t ownNumber = CreationNumber(own);
    // Counts the older frames in the same state. Frame 5 beside frames 2, 3 and 7 gets index 2.
    // Creation numbers rather than stacking order keep a window in its cell when another one is
    // activated.
    int index = 0;
    for (CMDIChildWnd* frame : frames)
        if (frame != own && HasView(frame) && frame->isMinimized() == ownMinimized && CreationNumber(frame) < ownNumber)
            ++index;
    return index;
}

Rect ComputeChildPlacementRect(const Rect& client, int minimizedCount, bool themeActive, int captionHeight) {
    Rect r = client;
    const int m = std::max(minimizedCount, 0);
    // At least 1, so that an area narrower than one minimised window does not lead to a division
    // by zero.
    const int perRow = std::max(client.Width() / kMinimizedWidth, 1);
    // Rounds up. In a client of 800 by 600, five windows fit in a row, so seven need (7 + 4) / 5 =
    // 2 rows; without visual styles that takes 48 pixels and the bottom becomes 552.
    const int rows = (m + perRow - 1) / perRow;
    const int rowHeight = themeActive ? std::min(captionHeight, 36) + 4 : 24;
    // Computed in 64 bits so that a large count cannot overflow, and held at the top edge so that
    // the height does not turn negative.
    r.bottom = static_cast<int>(std::max<int64_t>(int64_t{r.bottom} - int64_t{rows} * rowHeight, r.top));
    return r;
}

Rect GetChildPlacementRect(QMdiArea* area, bool excludeOne) {
    if (!area) return {};
    int minimized = 0;
    CountChildFrames(area, &minimized);
    if (excludeOne) minimized = std::max(minimized - 1, 0);
    return ComputeChildPlacementRect(orv::ToRect(area->viewport()->rect()), minimized, g_bThemeActive,
                                     CaptionHeight(area));
}

void ArrangeIcons(QMdiArea* area) {
    if (!area) return;
    const QRect client = area->viewport()->rect();
    int x = 0;
    // QRect::bottom() is the last row inside, so y starts just below the area and each new row
    // first moves up by a window's height. With a client of 400 by 600 and windows 28 high, the
    // first two stand at x = 0 and 160 with y = 572, and the third wraps to x = 0, y = 544.
    int y = client.bottom() + 1;
    for (CMDIChildWnd* frame : ChildFramesInOrder(area)) {
        if (!frame->isMinimized() || !frame->isVisible()) continue;
        const int h = frame->height();
        if (x == 0) y -= h;
        // The test for x > 0 keeps a very narrow area from wrapping before a row has its first
        // window, which would move y up twice.
        if (x + kMinimizedWidth > client.width() && x > 0) {
            x = 0;
            y -= h;
        }
        // Rows that no longer fit are held at the top edge instead of leaving the area.
        frame->move(x, std::max(0, y));
        x += kMinimizedWidth;
    }
}

void CascadeChildFrames(QMdiArea* area) {
    if (!area) return;
    std::vector<CMDIChildWnd*> frames;
    const std::vector<CMDIChildWnd*> order = ChildFramesInOrder(area);
    for (auto it = order.rbegin(); it != order.rend(); ++it)  // the back one first
        if ((*it)->isVisible() && !(*it)->isMinimized()) frames.push_back(*it);
    if (frames.empty()) return;
    for (CMDIChildWnd* frame : frames)
        if (frame->isMaximized()) frame->showNormal();
    const QSize client = area->viewport()->size();
    // One spacing serves all the windows, so the steps are even.
    const int spacing = CascadeSpacing(frames.front());
    for (size_t i = 0; i < frames.size(); ++i) frames[i]->setGeometry(CascadeChildRect(client, spacing, static_cast<int>(i)));
}

void ReorganizeDesktopNow(QMdiArea* area) {
    if (!area || !area->activeSubWindow()) return;
    const std::vector<CMDIChildWnd*> frames = ChildFramesInOrder(area);
    const bool anyMaximized = std::any_of(frames.begin(), frames.end(), [](auto* f) { return f->isMaximized(); });
    if (!anyMaximized) {
        for (CMDIChildWnd* frame : frames) {
            CShellView* view = ShellViewOf(frame->GetActiveView());
            // Passing false keeps the active window; activating each frame in turn would leave the
            // last one in front.
            if (view && view->TakesPartInReorganization()) view->PlaceFrame(false);
        }
    }
    ArrangeIcons(area);
}

Rect FitFrameCell(const Rect& area, int n, int k) {
    if (n <= 1) return area;
    // Worked on a rectangle higher than wide; a wide one is turned and turned back.
    const bool turned = area.Width() > area.Height();
    Rect r = turned ? Rect(area.top, area.left, area.bottom, area.right) : area;
    // c ends as the first number whose square exceeds n, so f is the square root rounded down. A
    // square count gives f bands of f: 4 gives 2, 2. Other counts give c bands, the extra windows
    // going to the later ones: 5 gives 1, 2, 2 and 7 gives 2, 2, 3.
    int c = 1;
    while (c * c <= n) ++c;
    c = std::min(c, n);
    const int f = c - 1;
    std::vector<int> cells;
    if (f * f == n) {
        cells.assign(static_cast<size_t>(f), f);
    } else {
        cells.assign(static_cast<size_t>(c), 0);
        const bool fewer = n < c * f;
        const int base = fewer ? f - 1 : f;
        const int extra = fewer ? n - (f - 1) * c : n - c * f;
        for (int i = 0; i < c; ++i) cells[static_cast<size_t>(i)] = base + (i >= c - extra ? 1 : 0);
    }
    const int bands = static_cast<int>(cells.size());
    // An index out of range takes the first or last cell.
    k = std::clamp(k, 0, n - 1);
    // Skips whole bands until k falls inside one. For n = 5 and k = 3, the bands of 1 and 2 are
    // passed, before is 3, and the window is the first of two in the third band.
    int band = 0, before = 0;
    while (band < bands - 1 && before + cells[static_cast<size_t>(band)] <= k)
        before += cells[static_cast<size_t>(band++)];
    const int inBand = std::max(cells[static_cast<size_t>(band)], 1);
    const int cell = std::min(k - before, inBand - 1);
    const int cw = r.Width() / inBand, bh = r.Height() / bands;
    // Division drops the remainder, so the last cell and band run to the edge: a width of 100 in
    // three cells gives 33, 33 and 34.
    Rect out(r.left + cell * cw, r.top + band * bh, cell == inBand - 1 ? r.right : r.left + (cell + 1) * cw,
             band == bands - 1 ? r.bottom : r.top + (band + 1) * bh);
    if (turned) out = Rect(out.top, out.left, out.bottom, out.right);
    return out;
}

void PlaceFrameInGrid(CView* view, bool activate) {
    CMDIChildWnd* frame = view ? view->GetParentFrame() : nullptr;
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area || frame->isMinimized() || frame->isMaximized()) return;
    const Rect shared = GetChildPlacementRect(area, false);
    Rect target = shared;
    // The frame is not minimised at this point, so the count and the index both speak of the
    // non-minimised frames.
    if (g_settings.WindowOrganizationType != 0)
        target = FitFrameCell(shared, CountChildFrames(area), GetChildPlacementIndex(area, view));
    frame->setGeometry(orv::ToQRect(target));
    if (activate) area->setActiveSubWindow(frame);
}

// CShellView is not itself a CView, so the cast goes across to the other base of the object; a
// null result is accepted and does nothing.
void CShellView::PlaceFrame(bool activate) { PlaceFrameInGrid(dynamic_cast<CView*>(this), activate); }

namespace {

// Null means "not linked". The link is asked of the view at each call, so callers can repeat the
// question after a save or close to see whether it still holds.
CShellView* LinkedView(CMDIChildWnd* frame, const QWidget* container) {
    CShellView* view = frame ? ShellViewOf(frame->GetActiveView()) : nullptr;
    return view && view->IsEditingItemOf(container, 0) ? view : nullptr;
}

}  // namespace

int CountModifiedLinkedWindows(QMdiArea* area, const QWidget* container) {
    int count = 0;
    for (CMDIChildWnd* frame : ChildFramesInOrder(area))
        if (CShellView* view = LinkedView(frame, container); view && view->IsModified()) ++count;
    return count;
}

void UpdateLinkedWindowTitles(QMdiArea* area, const QWidget* container) {
    for (CMDIChildWnd* frame : ChildFramesInOrder(area)) {
        if (frame == container) continue;
        if (CShellView* view = LinkedView(frame, container)) {
            // The item's name is taken over first, because the caption built next shows it.
            view->FollowItemName();
            frame->OnUpdateFrameTitle();
        }
    }
}

bool WriteBackLinkedWindows(QMdiArea* area, const QWidget* container) {
    for (CMDIChildWnd* frame : ChildFramesInOrder(area)) {
        CShellView* view = LinkedView(frame, container);
        if (!view || !view->IsModified()) continue;
        // Saving can end the link or change the view, so the frame is examined again afterwards:
        // only the same view, still linked and still modified, counts as a failure.
        view->SaveToSource();
        // The container has said why it could not take the cursor; nothing goes on after that.
        if (LinkedView(frame, container) == view && view->IsModified()) return false;
    }
    return true;
}

bool HasLinkedWindows(QMdiArea* area, const QWidget* container) {
    const std::vector<CMDIChildWnd*> frames = ChildFramesInOrder(area);
    return std::any_of(frames.begin(), frames.end(), [&](CMDIChildWnd* frame) { return LinkedView(frame, container); });
}

namespace {
// The innermost living collector; null while closes run at once.
CLinkedWindowsCloseLater* g_pCloseLater = nullptr;
// The linked window CloseLinkedWindows is closing.
const CMDIChildWnd* g_pClosingLinked = nullptr;

bool IsDocumentClosing(CView* view) { return view && view->GetDocument() && view->GetDocument()->IsCloseRunning(); }
}  // namespace

bool MeetsALinkedClose(CMDIChildWnd* frame) {
    // CloseLinkedWindows closes this one on behalf of its container, whose document may be
    // closing. Without the exception closeEvent would refuse that very close.
    if (!frame || frame == g_pClosingLinked) return false;
    CView* own = frame->GetActiveView();
    for (CMDIChildWnd* other : ChildFramesInOrder(frame->mdiArea())) {
        if (other == frame) continue;
        CView* view = other->GetActiveView();
        // Here the frame is the linked window and the other one its container; the line after
        // tests the reverse.
        if (view && LinkedView(frame, view) && IsDocumentClosing(view)) return true;
        if (own && LinkedView(other, own) && IsDocumentClosing(view)) return true;
    }
    return false;
}

// Collectors nest like a stack, each remembering the one before it, so they must end in the
// reverse order of their creation.
CLinkedWindowsCloseLater::CLinkedWindowsCloseLater() : m_pOuter(g_pCloseLater) { g_pCloseLater = this; }

CLinkedWindowsCloseLater::~CLinkedWindowsCloseLater() { g_pCloseLater = m_pOuter; }

bool CLinkedWindowsCloseLater::Commit() {
    // Steps aside first, since CloseLinkedWindows would otherwise note the windows here again
    // instead of closing them. With an outer collector they move on to that one, and true then
    // means only that they were noted.
    g_pCloseLater = m_pOuter;
    // Closing windows can destroy others, which is why the entries hold QPointers: one whose area
    // or container is gone is passed over.
    const std::vector<Pending> pending = std::move(m_pending);
    m_pending.clear();
    // A window that stays open (its write-back failed and its own question was not No) stops the
    // close: the windows noted after it stay open too.
    for (const Pending& p : pending)
        if (p.area && p.container && !CloseLinkedWindows(p.area, p.container, p.write)) return false;
    return true;
}

bool CloseLinkedWindows(QMdiArea* area, const QWidget* container, bool write) {
    if (g_pCloseLater) {
        g_pCloseLater->m_pending.push_back({area, const_cast<QWidget*>(container), write});
        // Nothing has closed yet; true lets the caller go on with its questions.
        return true;
    }
    // A closed window may leave the list only later, and closing one can close or reorder
    // others: search again after each close, passing over the windows already asked.
    std::vector<const CMDIChildWnd*> done;
    for (;;) {
        CShellView* next = nullptr;
        for (CMDIChildWnd* frame : ChildFramesInOrder(area)) {
            if (std::find(done.begin(), done.end(), frame) != done.end()) continue;
            if ((next = LinkedView(frame, container))) {
                // Noted before the close, so a window that refuses is asked once and the loop
                // ends. These pointers are only compared, never followed, as a closed frame may be
                // gone.
                done.push_back(frame);
                break;
            }
        }
        if (!next) break;
        // The previous value is put back afterwards, because closing a linked window can run this
        // function again for windows linked to that one.
        const CMDIChildWnd* outer = std::exchange(g_pClosingLinked, done.back());
        next->SaveToSourceAndClose(write);
        g_pClosingLinked = outer;
    }
    // Judged by a fresh search: a window that refused to close is still linked and makes the
    // result false.
    return !HasLinkedWindows(area, container);
}
