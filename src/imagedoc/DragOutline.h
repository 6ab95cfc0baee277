#pragma once
// The outline of a dragged row. Nothing may draw on the desktop here, so the outline is a
// frameless window of its own, shaped to its dotted frame so that all inside it shows through,
// that follows the pointer; it never takes input, and the search for the window under the
// pointer looks through it.

#include <QPoint>
#include <QRect>
#include <QWidget>

class CDragOutlineWnd : public QWidget {
public:
    // `start`: the outline's rectangle in screen pixels when the pointer is at `anchor`.
    CDragOutlineWnd(const QRect& start, const QPoint& anchor);
    // Shows the outline moved by the pointer's travel from the anchor.
    void Follow(const QPoint& pointer);
    QRect StartRect() const { return m_rcStart; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect m_rcStart;
    QPoint m_ptAnchor;
};

// The program's widget under a screen point, as QApplication::widgetAt gives it, except that an
// outline window there is looked through.
QWidget* WidgetUnderPointer(const QPoint& global);
