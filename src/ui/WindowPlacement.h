#pragma once
// Placing rectangles and windows on the monitor that holds them, and centring a window on its
// owner. Rectangles are in screen coordinates.

#include <QRect>

class QWidget;

namespace orv::ui {
// The rectangle moved, size kept, into the area (aligned to the left/top edge when larger).
QRect ClipRectToArea(const QRect& rect, const QRect& area);
// The rectangle centred on the area, size kept (halves truncated toward zero).
QRect CenterRectInArea(const QRect& rect, const QRect& area);
// Where CenterWindowOnOwner puts a window of that size: centred on the owner, kept 5 pixels
// inside the top-left corner and off the desktop's right and bottom edges.
QPoint CenterPosOnOwner(const QSize& window, const QRect& owner, const QRect& desktop);
}  // namespace orv::ui

// The work area (or the whole area) of the monitor nearest to the window.
bool MonitorWorkAreaOfWindow(const QWidget* window, QRect* area, bool workArea);
// Moves the rectangle into the area of the window's monitor, or of the monitor nearest to the
// rectangle when the window is null.
void ClipRectToMonitor(const QWidget* window, QRect& rect, bool workArea);
void CenterRectOnMonitor(const QWidget* window, QRect& rect, bool workArea);
bool ClipWindowToMonitor(const QWidget* reference, QWidget* window, bool workArea);
bool CenterWindowOnMonitor(const QWidget* reference, QWidget* window, bool workArea);
// True when any part of the window lies on a screen.
bool IsWindowRectVisible(const QWidget* window);
// With the flag the whole virtual desktop, else the whole rectangle of the main window's monitor.
void GetDesktopArea(QRect* area, bool wholeScreen);
// Centres the window on its owner (the desktop when null) without resizing it.
void CenterWindowOnOwner(QWidget* window, const QWidget* owner);
