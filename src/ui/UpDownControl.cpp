/*
 * Keeps a position in a range and steps it by one when an arrow is pressed, mirroring it as text
 * in a buddy widget when UDS_SETBUDDYINT is set. A press goes through Step, which reads the
 * current value with GetPos, announces the change with deltaPos, applies the range or the wrap,
 * and stores the result with SetPos. The buddy's text takes precedence over m_pos when it holds a
 * number, so a typed value is the start of the next step.
 */
#include "ui/UpDownControl.h"

#include "ui/DialogTemplate.h"
#include "ui/WinStyles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

namespace orv::ui {

QString FormatUpDownNumber(int value, bool thousands) {
    // Widened before negating, as the negative of the smallest int does not fit in an int.
    QString digits = QString::number(value < 0 ? -static_cast<qint64>(value) : value);
    // Commas go in from the right, so positions still to come do not shift: "1234567" becomes
    // "1234,567" at 4 and "1,234,567" at 1. Stopping at 0 keeps "123" without a leading comma.
    if (thousands)
        for (qsizetype i = digits.size() - 3; i > 0; i -= 3) digits.insert(i, u',');
    return value < 0 ? QStringLiteral("-") + digits : digits;
}

// A click must not take the keyboard focus away from the edit beside it.
UpDownControl::UpDownControl(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }

bool UpDownControl::IsHorizontal() const { return (CtrlStyle(this) & UDS_HORZ) != 0; }

// Lower may be greater than upper, which reverses the arrows. The current position is not moved
// into the new range until the next SetPos.
void UpDownControl::SetRange(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
}

void UpDownControl::GetRange(int& lower, int& upper) const {
    lower = m_lower;
    upper = m_upper;
}

int UpDownControl::GetPos() const {
    if (m_buddy && (CtrlStyle(this) & UDS_SETBUDDYINT)) {
        QString text = WindowText(m_buddy).trimmed();
        text.remove(u',');
        bool ok = false;
        const int value = text.toInt(&ok);
        // "1,250" gives 1250, not clamped to the range; an empty or non-numeric text falls back on
        // the stored position.
        if (ok) return value;
    }
    return m_pos;
}

void UpDownControl::SetPos(int pos) {
    // std::clamp needs its bounds in order, and a reversed range such as 100 to 0 has them the
    // other way round.
    m_pos = std::clamp(pos, std::min(m_lower, m_upper), std::max(m_lower, m_upper));
    if (m_buddy && (CtrlStyle(this) & UDS_SETBUDDYINT)) {
        // Only a changed text is written, so that a selection in the buddy stays.
        const QString text = FormatUpDownNumber(m_pos, !(CtrlStyle(this) & UDS_NOTHOUSANDS));
        if (WindowText(m_buddy) != text) SetWindowText(m_buddy, text);
    }
    emit posChanged(m_pos);
}

void UpDownControl::SetBuddy(QWidget* buddy) { m_buddy = buddy; }

void UpDownControl::Step(bool up) {
    // In a range from 100 to 0, up means -1: from 50 it leads to 49.
    const int direction = m_upper >= m_lower ? 1 : -1;
    const int delta = up ? direction : -direction;
    const int current = GetPos();
    // Sent before the range check, so listeners also hear of a step that is then dropped at the
    // end of the range.
    emit deltaPos(current, delta);
    int next = current + delta;
    const int lo = std::min(m_lower, m_upper), hi = std::max(m_lower, m_upper);
    if (next < lo || next > hi) {
        if (!(CtrlStyle(this) & UDS_WRAP)) return;
        // With a range of 0 to 100, a step up from 100 gives 101 and lands on 0.
        next = next < lo ? hi : lo;
    }
    SetPos(next);
}

void UpDownControl::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool horizontal = IsHorizontal();
    const QRect r = rect();
    const QRect first = horizontal ? QRect(0, 0, r.width() / 2, r.height()) : QRect(0, 0, r.width(), r.height() / 2);
    // The second part takes the odd pixel: a width of 17 splits into 8 and 9. mousePressEvent
    // halves the same way, so clicks match the picture.
    const QRect second = horizontal ? QRect(first.width(), 0, r.width() - first.width(), r.height())
                                    : QRect(0, first.height(), r.width(), r.height() - first.height());
    const QColor arrow = isEnabled() ? QColor(0x40, 0x40, 0x40) : QColor(0xA0, 0xA0, 0xA0);
    for (int part = 0; part < 2; ++part) {
        const QRect box = part == 0 ? first : second;
        const bool partUp = horizontal ? part == 1 : part == 0;
        const bool pressed = m_pressedPart == (partUp ? 1 : -1);
        p.fillRect(box, pressed ? QColor(0xDA, 0xEA, 0xF7) : QColor(0xF0, 0xF0, 0xF0));
        // The frame is an outline: the arrow's brush of the first part must not fill the second.
        p.setPen(QColor(0xAC, 0xAC, 0xAC));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a pixel beyond the rectangle's width and height, hence the
        // reduction.
        p.drawRect(box.adjusted(0, 0, -1, -1));
        const QPoint c = box.center();
        QPolygon tri;
        // The first part steps up (vertical) or left (horizontal, which steps down).
        if (!horizontal)
            tri << (part == 0 ? QPolygon({QPoint(c.x() - 3, c.y() + 1), QPoint(c.x() + 3, c.y() + 1),
                                          QPoint(c.x(), c.y() - 2)})
                              : QPolygon({QPoint(c.x() - 3, c.y() - 1), QPoint(c.x() + 3, c.y() - 1),
                                          QPoint(c.x(), c.y() + 2)}));
        else
            tri << (part == 0 ? QPolygon({QPoint(c.x() + 1, c.y() - 3), QPoint(c.x() + 1, c.y() + 3),
                                          QPoint(c.x() - 2, c.y())})
                              : QPolygon({QPoint(c.x() - 1, c.y() - 3), QPoint(c.x() - 1, c.y() + 3),
                                          QPoint(c.x() + 2, c.y())}));
        p.setPen(Qt::NoPen);
        p.setBrush(arrow);
        p.drawPolygon(tri);
    }
}

void UpDownControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    const QPoint pos = event->position().toPoint();
    const bool firstPart = IsHorizontal() ? pos.x() < width() / 2 : pos.y() < height() / 2;
    // Vertical: the upper arrow steps up. Horizontal: the right arrow steps up.
    const bool up = IsHorizontal() ? !firstPart : firstPart;
    m_pressedPart = up ? 1 : -1;
    update();
    Step(up);
}

void UpDownControl::mouseReleaseEvent(QMouseEvent*) {
    // Qt sends the release to the widget that took the press, even when the pointer has left it,
    // so the pressed look does not stick.
    m_pressedPart = 0;
    update();
}

}  // namespace orv::ui
