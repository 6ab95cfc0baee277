/*
 * Remembers the active window and the focused widget when constructed and gives them the keyboard
 * back when destroyed, so an instance has to outlive whatever takes the focus.
 */
#include "ui/FocusReturn.h"

#include <QApplication>

namespace orv::ui {

CFocusReturn::CFocusReturn(QWidget* owner)
    : m_pWindow(QApplication::activeWindow()), m_pFocus(QApplication::focusWidget()) {
    if (!m_pWindow && owner) m_pWindow = owner->window();
}

CFocusReturn::~CFocusReturn() {
    if (!m_pWindow || !m_pWindow->isVisible()) return;
    // Another modal window that came up meanwhile keeps the keyboard.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != m_pWindow) return;
    QWidget* focus = m_pWindow->focusWidget();
    // The window's own focus widget comes first; the remembered one serves only while it still
    // belongs to that window.
    if (!focus && m_pFocus && m_pFocus->window() == m_pWindow) focus = m_pFocus;
    if (QApplication::activeWindow() != m_pWindow) m_pWindow->activateWindow();
    if (focus && focus->isVisible() && focus->isEnabled()) focus->setFocus(Qt::ActiveWindowFocusReason);
}

}  // namespace orv::ui
