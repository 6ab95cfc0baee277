/*
 * Works in two layers: the functions in orv::ui compute positions from plain rectangles, and those
 * below them find the screen, ask Qt for its area and move the window. Windows are measured by
 * their frame geometry, and QWidget::move places a top-level window by its frame too, so the
 * computed top-left corner needs no correction. Positions change; sizes are carried through.
 */
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace orv::ui {

QRect ClipRectToArea(const QRect& rect, const QRect& area) {
    const int w = rect.width(), h = rect.height();
    const int areaRight = area.x() + area.width(), areaBottom = area.y() + area.height();
    // The inner min pulls the rectangle back from the right edge, then the outer max has the last
    // word for the left one. In an area from 0 to 1920, x 1800 with width 300 becomes 1620; with
    // width 2000 the min gives -80 and the max 0.
    const int left = std::max(area.x(), std::min(rect.x(), areaRight - w));
    const int top = std::max(area.y(), std::min(rect.y(), areaBottom - h));
    return QRect(left, top, w, h);
}

QRect CenterRectInArea(const QRect& rect, const QRect& area) {
    return QRect(area.x() + (area.width() - rect.width()) / 2, area.y() + (area.height() - rect.height()) / 2,
                 rect.width(), rect.height());
}

QPoint CenterPosOnOwner(const QSize& window, const QRect& owner, const QRect& desktop) {
    const int w = window.width(), h = window.height();
    int x = owner.x() + owner.width() / 2 - w / 2;
    int y = owner.y() + owner.height() / 2 - h / 2;
    if (x <= 0) x = 5;
    if (y <= 0) y = 5;
    const int right = desktop.x() + desktop.width(), bottom = desktop.y() + desktop.height();
    // Runs after the near-edge test, so the far edge wins when both apply: a window 1920 wide,
    // centred on a desktop 1920 wide, goes first to 5 and then to -5.
    if (right - x - w <= 0) x = right - w - 5;
    if (bottom - y - h <= 0) y = bottom - h - 5;
    return {x, y};
}

}  // namespace orv::ui

namespace {

QScreen* ScreenOfRect(const QRect& rect) {
    QScreen* best = QGuiApplication::primaryScreen();
    // Starting below zero lets the first screen win even with no overlap, so a rectangle off every
    // screen gets the first one listed; ties keep the earlier screen.
    long long bestArea = -1;
    for (QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->geometry().intersected(rect);
        const long long area = overlap.isEmpty() ? 0 : static_cast<long long>(overlap.width()) * overlap.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best;
}

QScreen* ScreenOfWindow(const QWidget* window) {
    if (window && window->screen()) return window->screen();
    return QGuiApplication::primaryScreen();
}

QRect AreaOf(QScreen* screen, bool workArea) {
    if (!screen) return {};
    return workArea ? screen->availableGeometry() : screen->geometry();
}

}  // namespace

bool MonitorWorkAreaOfWindow(const QWidget* window, QRect* area, bool workArea) {
    QScreen* screen = ScreenOfWindow(window);
    if (!screen || !area) return false;
    *area = AreaOf(screen, workArea);
    return true;
}

void ClipRectToMonitor(const QWidget* window, QRect& rect, bool workArea) {
    QScreen* screen = window ? ScreenOfWindow(window) : ScreenOfRect(rect);
    if (screen) rect = orv::ui::ClipRectToArea(rect, AreaOf(screen, workArea));
}

void CenterRectOnMonitor(const QWidget* window, QRect& rect, bool workArea) {
    if (QScreen* screen = ScreenOfWindow(window)) rect = orv::ui::CenterRectInArea(rect, AreaOf(screen, workArea));
}

bool ClipWindowToMonitor(const QWidget* reference, QWidget* window, bool workArea) {
    if (!window) return false;
    QRect rect = window->frameGeometry();
    // A null reference picks the screen by the window's own frame here, whereas
    // CenterRectOnMonitor falls back to the primary screen.
    ClipRectToMonitor(reference, rect, workArea);
    window->move(rect.topLeft());
    return true;
}

bool CenterWindowOnMonitor(const QWidget* reference, QWidget* window, bool workArea) {
    if (!window) return false;
    QRect rect = window->frameGeometry();
    CenterRectOnMonitor(reference, rect, workArea);
    window->move(rect.topLeft());
    return true;
}

bool IsWindowRectVisible(const QWidget* window) {
    if (!window) return false;
    const QRect rect = window->frameGeometry();
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().intersects(rect)) return true;
    return false;
}

void GetDesktopArea(QRect* area, bool wholeScreen) {
    if (!area) return;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (wholeScreen) {
        *area = primary ? primary->virtualGeometry() : QRect();
        return;
    }
    // The active window is null when no window of this application has the focus; the primary
    // screen then serves.
    QWidget* main = QApplication::activeWindow();
    *area = AreaOf(main ? ScreenOfWindow(main) : primary, false);
}

void CenterWindowOnOwner(QWidget* window, const QWidget* owner) {
    if (!window) return;
    QScreen* screen = ScreenOfWindow(owner ? owner : window);
    const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    // The owner may be a child widget, so the frame of its top-level window is what counts.
    const QRect ownerRect = owner ? owner->window()->frameGeometry() : desktop;
    window->move(orv::ui::CenterPosOnOwner(window->frameGeometry().size(), ownerRect, desktop));
}
