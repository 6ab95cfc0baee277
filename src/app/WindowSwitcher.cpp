/*
 * Keeps the sub-windows of an MDI area in a list by last activation and switches among them. The
 * area's activation signal moves a window to the front, a forward switch sends the window it
 * leaves to the back, and an application-wide event filter watches for Ctrl going up and for
 * windows being minimised. Two remembered windows tie this together: a switch records where it
 * came from, and the Ctrl release makes that the target of the next switch.
 */
#include "app/WindowSwitcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include "bars/MenuBar.h"
#include "ui/FilteredCast.h"

CWindowSwitcher::CWindowSwitcher(QMdiArea* area, QObject* parent) : QObject(parent), m_pArea(area) {
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { Activated(w); });
    qApp->installEventFilter(this);
}

CWindowSwitcher::~CWindowSwitcher() { qApp->removeEventFilter(this); }

QList<QMdiSubWindow*> CWindowSwitcher::Order() {
    // A QPointer turns null when its window is destroyed, so those entries go first; windows not
    // yet activated then join at the end.
    m_order.removeAll(QPointer<QMdiSubWindow>());
    for (QMdiSubWindow* w : m_pArea->subWindowList(QMdiArea::CreationOrder))
        if (!m_order.contains(w)) m_order.append(w);
    QList<QMdiSubWindow*> out;
    for (const QPointer<QMdiSubWindow>& w : m_order)
        if (w && m_pArea->subWindowList().contains(w)) out.append(w);
    return out;
}

void CWindowSwitcher::Activated(QMdiSubWindow* window) {
    if (!window) return;
    m_order.removeAll(window);
    m_order.prepend(window);
}

void CWindowSwitcher::Activate(QMdiSubWindow* window) {
    ActivateChildFrame(window);
    Activated(window);
}

void CWindowSwitcher::HandOver(QMdiSubWindow* minimized) {
    if (!minimized || !minimized->isMinimized() || m_pArea->currentSubWindow() != minimized) return;
    const QList<QMdiSubWindow*> order = Order();
    const qsizetype at = order.indexOf(minimized);
    // The next window as Next Window goes, past the minimised ones; with none the window stays
    // the active one.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QMdiSubWindow* next = order[(at + i) % order.size()];
        if (next->isMinimized() || next->isHidden()) continue;
        Activate(next);
        MoveToBottom(minimized);
        return;
    }
}

void CWindowSwitcher::MoveToBottom(QMdiSubWindow* window) {
    if (!window) return;
    m_order.removeAll(window);
    m_order.append(window);
}

bool CWindowSwitcher::ReturnTo(QMdiSubWindow* active) {
    if (!m_pReturnTo || m_pReturnTo == active) return false;
    Activate(m_pReturnTo);
    m_pReturnTo = nullptr;
    MoveToBottom(m_pSwitchedFrom);
    return true;
}

void CWindowSwitcher::Next() {
    QMdiSubWindow* active = m_pArea->activeSubWindow();
    // Recorded before ReturnTo, which moves this window to the bottom.
    m_pSwitchedFrom = active;
    if (ReturnTo(active) || !active) return;
    const QList<QMdiSubWindow*> order = Order();
    const qsizetype at = order.indexOf(active);
    if (at < 0 || at + 1 >= order.size()) return;
    Activate(order[at + 1]);
    // With A, B, C and A active, B is activated and A goes last, giving B, C, A; the next Tab then
    // reaches C instead of going back to A.
    MoveToBottom(m_pSwitchedFrom);
}

void CWindowSwitcher::Previous() {
    QMdiSubWindow* active = m_pArea->activeSubWindow();
    m_pSwitchedFrom = active;
    if (ReturnTo(active) || !active) return;
    const QList<QMdiSubWindow*> order = Order();
    // The last window comes to the front and none goes to the bottom: A, B, C becomes C, A, B, so
    // repeated calls walk backwards.
    if (!order.isEmpty() && order.last() != active) Activate(order.last());
}

void CWindowSwitcher::OnCtrlReleased() {
    if (m_pSwitchedFrom && m_pArea->subWindowList().contains(m_pSwitchedFrom)) {
        m_pReturnTo = m_pSwitchedFrom;
    } else {
        m_pSwitchedFrom = nullptr;
        m_pReturnTo = nullptr;
    }
}

bool CWindowSwitcher::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowStateChange) {
        // Seen before the window takes the state: the hand-over follows once it has.
        auto* window = FilteredCast<QMdiSubWindow>(watched);
        // A window that was already minimised is passed over, and HandOver checks that this one
        // now is. The QPointer covers a window destroyed before the timer runs.
        if (window && window->mdiArea() == m_pArea && !(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
            QTimer::singleShot(0, this, [this, window = QPointer<QMdiSubWindow>(window)] { HandOver(window); });
    }
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat() && m_pSwitchedFrom) {
        auto* widget = FilteredCast<QWidget>(watched);
        if (widget && widget->window() == m_pArea->window()) OnCtrlReleased();
    }
    return QObject::eventFilter(watched, event);
}
