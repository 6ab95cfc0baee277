#pragma once
// A modal question takes the keyboard from the window the user was in. When the question is gone
// that window must be active again with the focus on the control the user was in, or the window
// stays deaf to keys (Enter, Escape, typing) until it is clicked.

#include <QPointer>
#include <QWidget>

namespace orv::ui {

// Notes the active window and its focus widget when made; gives both back when destroyed (after
// the question's window is gone). A control focused in between (a refused value's edit) keeps it.
// While no window is active yet (its activation is on its way) the owner's window is the one.
class CFocusReturn {
public:
    explicit CFocusReturn(QWidget* owner = nullptr);
    ~CFocusReturn();
    CFocusReturn(const CFocusReturn&) = delete;
    CFocusReturn& operator=(const CFocusReturn&) = delete;

private:
    QPointer<QWidget> m_pWindow;
    QPointer<QWidget> m_pFocus;
};

}  // namespace orv::ui
