#include "app/WindowSwitcher.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "ui/FilteredCast.h"

CWindowSwitcher::CWindowSwitcher(QMdiArea* area, QObject* parent) : QObject(parent), m_pArea(area) {
    connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) { Activated(w); });
    qApp->installEventFilter(this);
}

CWindowSwitcher::~CWindowSwitcher() { qApp->removeEventFilter(this); }

QList<QMdiSubWindow*> CWindowSwitcher::Order() {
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
    m_pArea->setActiveSubWindow(window);
    Activated(window);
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
    m_pSwitchedFrom = active;
    if (ReturnTo(active) || !active) return;
    const QList<QMdiSubWindow*> order = Order();
    const qsizetype at = order.indexOf(active);
    if (at < 0 || at + 1 >= order.size()) return;
    Activate(order[at + 1]);
    MoveToBottom(m_pSwitchedFrom);
}

void CWindowSwitcher::Previous() {
    QMdiSubWindow* active = m_pArea->activeSubWindow();
    m_pSwitchedFrom = active;
    if (ReturnTo(active) || !active) return;
    const QList<QMdiSubWindow*> order = Order();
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
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Control &&
        !static_cast<QKeyEvent*>(event)->isAutoRepeat() && m_pSwitchedFrom) {
        auto* widget = FilteredCast<QWidget>(watched);
        if (widget && widget->window() == m_pArea->window()) OnCtrlReleased();
    }
    return QObject::eventFilter(watched, event);
}
