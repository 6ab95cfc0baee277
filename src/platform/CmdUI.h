#pragma once
// The state object an update handler fills for one command: enabled, check mark, text. Each
// kind of user-interface element (an action, a recorder used by routing rules) overrides the
// setters; the router reads back whether a handler answered.

#include <QString>

class CCmdUI {
public:
    explicit CCmdUI(int id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    virtual void Enable(bool on = true) {
        m_bEnableChanged = true;
        m_bEnabled = on;
    }
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const QString& text) { m_strText = text; }

    // An update handler that wants the next target on the route to decide as well.
    void ContinueRouting() { m_bContinueRouting = true; }

    int m_nID;
    bool m_bEnableChanged = false;
    bool m_bContinueRouting = false;
    bool m_bEnabled = false;
    int m_nCheck = -1;  // -1: never set
    QString m_strText;
};
