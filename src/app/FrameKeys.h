#pragma once
// The main window's keys, as accelerator tables (a child of the frame, found as such): the active window's menu keys first, then the
// frame's own, whatever menu bar is shown. A key reaches the command router unless the focused
// control uses it itself (an edit's Copy) or a key of the active view claims it; a key whose
// command is disabled does nothing. The keys are taken before the focused control sees them.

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
    };
    // `run`: delivers a command when its update handler leaves it enabled.
    CFrameKeys(QWidget* frame, std::function<void(int id)> run);
    ~CFrameKeys() override;

    // The tables in the order they are asked; in each, a key's first binding counts.
    void SetTables(const std::vector<std::vector<std::pair<QString, int>>>& tables);
    // The command of a key, 0 for none.
    int Lookup(QKeyCombination key) const;
    const std::vector<Binding>& Bindings() const { return m_bindings; }

    // The frame's own keys, which no menu item shows.
    static std::vector<std::pair<QString, int>> FrameOnlyKeys();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ClaimedBeforeFrame(QWidget* focus, const QKeyEvent& event, QKeyCombination key);

    QWidget* m_pFrame;
    std::function<void(int)> m_run;
    std::vector<Binding> m_bindings;
    bool m_bProbing = false;
    QKeyCombination m_pendingKey;
    int m_nPendingId = 0;
};
