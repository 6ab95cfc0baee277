/*
 * Ties a control object to one widget by two links: an event filter that brings the widget's
 * events to WindowProc, and a dynamic property that lets FromWidget find the object again.
 * SubclassWindow sets both; UnsubclassWindow, which the destructor also runs, removes both.
 * Commands travel the other way, from the control to its parent, either at once or through the
 * event queue.
 */
#include "ui/VtWnd.h"

#include "ui/DialogTemplate.h"

#include <QEvent>
#include <QVariant>

namespace {
const char* kObjectProperty = "vtCtrlObject";
}

CVtWnd::CVtWnd(QObject* parent) : QObject(parent) {}

CVtWnd::~CVtWnd() { UnsubclassWindow(); }

bool CVtWnd::SubclassWindow(QWidget* widget) {
    if (!widget || m_pWnd) return false;
    m_pWnd = widget;
    // Runs with m_pWnd already set, so an override can reach the widget through GetWnd, but no
    // event arrives through the filter yet.
    PreSubclassWindow();
    widget->setProperty(kObjectProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    widget->installEventFilter(this);
    widget->update();
    return true;
}

QWidget* CVtWnd::UnsubclassWindow() {
    QWidget* widget = m_pWnd;
    if (widget) {
        widget->removeEventFilter(this);
        // The property holds a bare QObject pointer, so it must be cleared before this object goes
        // away, or FromWidget would read a dangling one.
        widget->setProperty(kObjectProperty, QVariant());
        widget->update();
    }
    m_pWnd = nullptr;
    return widget;
}

int CVtWnd::GetDlgCtrlID() const { return orv::ui::CtrlId(m_pWnd); }

void CVtWnd::Redraw() {
    if (m_pWnd) m_pWnd->repaint();
}

void CVtWnd::Enable() {
    if (!m_pWnd) return;
    m_pWnd->setUpdatesEnabled(false);
    m_pWnd->setEnabled(true);
    m_pWnd->setUpdatesEnabled(true);
    Redraw();
}

void CVtWnd::Disable() {
    if (!m_pWnd) return;
    m_pWnd->setUpdatesEnabled(false);
    m_pWnd->setEnabled(false);
    m_pWnd->setUpdatesEnabled(true);
    Redraw();
}

CVtWnd* CVtWnd::FromWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    return qobject_cast<CVtWnd*>(widget->property(kObjectProperty).value<QObject*>());
}

bool CVtWnd::WindowProc(QEvent*) { return false; }

bool CVtWnd::Default(QEvent* event) {
    if (!m_pWnd) return false;
    // QObject::event is public and virtual: this runs the widget's own handling without
    // passing through the event filters again.
    return static_cast<QObject*>(m_pWnd.data())->event(event);
}

bool CVtWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_pWnd) return false;
    return WindowProc(event);
}

CCommandTarget* FindCommandTarget(QWidget* control) {
    return control ? dynamic_cast<CCommandTarget*>(control->parentWidget()) : nullptr;
}

void CVtWnd::SendCommandToParent(int code) {
    if (CCommandTarget* target = FindCommandTarget(m_pWnd)) target->OnCommand(GetDlgCtrlID(), code, m_pWnd);
}

void CVtWnd::PostCommandToParent(int code) {
    QWidget* parent = m_pWnd ? m_pWnd->parentWidget() : nullptr;
    if (!parent) return;
    QPointer<QWidget> control = m_pWnd;
    QPointer<QWidget> guard = parent;
    // The id is read now because the control may be destroyed before delivery; OnCommand then
    // still gets the id, with a null control.
    const int id = GetDlgCtrlID();
    QMetaObject::invokeMethod(
        parent,
        [guard, control, id, code] {
            if (!guard) return;
            if (auto* target = dynamic_cast<CCommandTarget*>(guard.data())) target->OnCommand(id, code, control);
        },
        Qt::QueuedConnection);
}
