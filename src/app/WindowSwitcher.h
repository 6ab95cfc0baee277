#pragma once
// Ctrl+Tab and Ctrl+Shift+Tab among the document windows, in the order they were last active.
// One Ctrl+Tab, Ctrl released, Ctrl+Tab again returns to the first window; more Tabs while Ctrl
// stays down walk through the others. The active window, once minimised (by its own button, its
// system menu or the menu bar's), hands the activation to the next window that is not.

#include <QList>
#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;

class CWindowSwitcher : public QObject {
public:
    explicit CWindowSwitcher(QMdiArea* area, QObject* parent = nullptr);
    ~CWindowSwitcher() override;

    void Next();
    void Previous();
    // Ctrl went up: the window switched from is the one the next switch returns to.
    void OnCtrlReleased();
    // The windows, most recently active first.
    QList<QMdiSubWindow*> Order();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activated(QMdiSubWindow* window);
    void Activate(QMdiSubWindow* window);
    void MoveToBottom(QMdiSubWindow* window);
    // The active window was minimised: the next one shown becomes active.
    void HandOver(QMdiSubWindow* minimized);
    // Back to the window switched from before Ctrl went up (false when there is none to go to).
    bool ReturnTo(QMdiSubWindow* active);

    QMdiArea* m_pArea;
    QList<QPointer<QMdiSubWindow>> m_order;
    QPointer<QMdiSubWindow> m_pSwitchedFrom, m_pReturnTo;
};
