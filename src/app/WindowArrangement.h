#pragma once
// The document windows inside the main window: counting and ordering them, the rectangle they
// share, and "Reorganize Desktop Now", which lets each view place its own frame. Children are
// always visited from the active one down the stacking order; a child without an active view
// is skipped everywhere.

#include <QPointer>

#include <vector>

#include "platform/core/Rect.h"

class CMDIChildWnd;
class CView;
class QMdiArea;
class QWidget;

// The frames from the active one down the stacking order.
std::vector<CMDIChildWnd*> ChildFramesInOrder(QMdiArea* area);

// The number of children with an active view that are not minimised; the minimised ones are
// counted into `minimized` when it is given.
int CountChildFrames(QMdiArea* area, int* minimized = nullptr);

// The position of the view's frame among the frames in the same state (minimised or not) by
// creation number; 0 for a null view, no child, or when any child is maximised.
int GetChildPlacementIndex(QMdiArea* area, const CView* view);

// The rectangle the document windows share: the client area less the rows of minimised windows
// (160 pixels each, at least one per row), each row `captionHeight` + 4 high with visual styles,
// else 24.
Rect ComputeChildPlacementRect(const Rect& client, int minimizedCount, bool themeActive, int captionHeight);
Rect GetChildPlacementRect(QMdiArea* area, bool excludeOne);

// "Reorganize icons": lines up the minimised windows along the bottom of the area, left to
// right, in rows; the other windows stay where they are.
void ArrangeIcons(QMdiArea* area);

// "Cascade": the windows that are not minimised, a maximised one restored, staggered from the
// top left by a caption's height, the active one in front; each gets the same size, the area
// less the staggering (a third of the area's height in steps).
void CascadeChildFrames(QMdiArea* area);

// Lets every view place its frame (not when a child is maximised), then lines up the minimised
// windows. Nothing without an active child.
void ReorganizeDesktopNow(QMdiArea* area);

// Cell k of n document windows in the area: the windows form bands (rows of a tall area, columns
// of a wide one) of nearly equal counts, later bands holding one more; each band and each cell
// shares its length equally, the last one taking the remainder. The whole area for n <= 1.
Rect FitFrameCell(const Rect& area, int n, int k);

// The placement a view without its own rule takes: the whole shared rectangle (WindowOrganizationType
// 0), or its cell of the bands of the non-minimised frames (1).
void PlaceFrameInGrid(CView* view, bool activate);

// Cursor windows opened from a container window (a library, a program file, the librarian):
// how many of them hold unsaved changes, and closing them all, each writing its changes back
// when `write` is set or dropping them otherwise. False when one of them stays open (a write-back
// that failed, then Cancel to its own question): the container must not close under it.
int CountModifiedLinkedWindows(QMdiArea* area, const QWidget* container);
bool CloseLinkedWindows(QMdiArea* area, const QWidget* container, bool write);
// Whether any of them is open.
bool HasLinkedWindows(QMdiArea* area, const QWidget* container);
// Their captions, which name the container and their item, set anew (an item renamed there is
// followed).
void UpdateLinkedWindowTitles(QMdiArea* area, const QWidget* container);
// The edited ones among them write their changes back and stay open; false, at the first one
// the container could not take (it has said why), with the others not written.
bool WriteBackLinkedWindows(QMdiArea* area, const QWidget* container);

// A close of `frame` that meets a running close of a document linked to it (from that close's
// question): the window is linked to a container whose document's close runs, or is a container
// with a linked window whose document's close runs. The linked-window close of the container
// itself is not such a close.
bool MeetsALinkedClose(CMDIChildWnd* frame);

// Closing several documents asks every question before any window closes: while one of these
// lives, CloseLinkedWindows only notes what it would close. Commit closes the noted windows as
// answered (false when one stays open, which ends the close); without it (a later Cancel) they
// all stay open, their edits kept.
class CLinkedWindowsCloseLater {
public:
    CLinkedWindowsCloseLater();
    ~CLinkedWindowsCloseLater();
    CLinkedWindowsCloseLater(const CLinkedWindowsCloseLater&) = delete;
    CLinkedWindowsCloseLater& operator=(const CLinkedWindowsCloseLater&) = delete;
    bool Commit();

private:
    friend bool CloseLinkedWindows(QMdiArea* area, const QWidget* container, bool write);
    struct Pending {
        QPointer<QMdiArea> area;
        QPointer<QWidget> container;
        bool write;
    };
    std::vector<Pending> m_pending;
    CLinkedWindowsCloseLater* m_pOuter;
};
