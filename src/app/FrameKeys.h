#pragma once
// The main window's keys, as accelerator tables (a child of the frame, found as such): the
// active window's menu keys first, then the main menu's, then the frame's own, whatever menu bar
// is shown. A key reaches the command router unless the focused control uses it itself (an
// edit's Copy) or a key of the view it is in claims it; a key whose command is disabled does
// nothing. The window's and the frame's own keys, and every key with Ctrl or Alt, are taken
// before the focused control sees them; the main menu's plain keys only when the key comes back
// to the frame unused, so that a view's own key handling keeps them (F6 in a list that renames).

#include <QKeyCombination>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QKeyEvent;
class QWidget;

class CFrameKeys : public QObject {
    Q_OBJECT
public:
    struct Binding {
        QKeyCombination key;
        int id;
        bool early;  // taken before the focused control
    };
    struct Table {
        std::vector<std::pair<QString, int>> keys;
        bool early;
    };
    // `run`: delivers a command when its update handler leaves it enabled; `late` for a main-menu
    // plain key that came back to the frame unused.
    CFrameKeys(QWidget* frame, std::function<void(int id, bool late)> run);
    ~CFrameKeys() override;

    // The tables in the order they are asked; a key's first binding counts.
    void SetTables(const std::vector<Table>& tables);
    // The binding of a key, null for none.
    const Binding* Lookup(QKeyCombination key) const;
    const std::vector<Binding>& Bindings() const { return m_bindings; }

    // The frame's own keys, which no menu item shows.
    static std::vector<std::pair<QString, int>> FrameOnlyKeys();
    // Keys a kind of window gives commands that no menu item carries, by the window's menu id;
    // they belong to the window's table, so they act wherever the focus is in the main window.
    static void SetWindowOnlyKeys(int menuId, std::vector<std::pair<QString, int>> keys);
    static std::vector<std::pair<QString, int>> WindowOnlyKeys(int menuId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ClaimedBeforeFrame(QWidget* focus, const QKeyEvent& event, QKeyCombination key);

    QWidget* m_pFrame;
    std::function<void(int, bool)> m_run;
    std::vector<Binding> m_bindings;
    bool m_bProbing = false;
    QKeyCombination m_pendingKey;
    int m_nPendingId = 0;
};
