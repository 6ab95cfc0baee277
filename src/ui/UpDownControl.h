#pragma once
// An up-down control: two small arrow buttons that step a position within a range, optionally
// tied to a "buddy" edit that shows the position as a number. Dialog templates place it next to
// the edit it serves (UDS_AUTOBUDDY takes the control before it in z-order).

#include <QWidget>

namespace orv::ui {

class UpDownControl : public QWidget {
    Q_OBJECT
public:
    explicit UpDownControl(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    // The position; with UDS_SETBUDDYINT the number in the buddy's text when it holds one.
    int GetPos() const;
    // Sets the position (kept inside the range) and, with UDS_SETBUDDYINT, the buddy's text.
    void SetPos(int pos);
    void SetBuddy(QWidget* buddy);
    QWidget* GetBuddy() const { return m_buddy; }

    // One step toward the upper end (up) or the lower end, as a click on an arrow makes it.
    void Step(bool up);

signals:
    // Before a step: the current position and the requested change.
    void deltaPos(int pos, int delta);
    void posChanged(int pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool IsHorizontal() const;
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_pressedPart = 0;  // 1 up, -1 down
    QWidget* m_buddy = nullptr;
};

// Formats a position as the control shows it in its buddy (thousands separated by ",").
QString FormatUpDownNumber(int value, bool thousands);

}  // namespace orv::ui
