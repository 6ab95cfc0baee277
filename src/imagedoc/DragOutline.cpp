#include "imagedoc/DragOutline.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QRegion>

CDragOutlineWnd::CDragOutlineWnd(const QRect& start, const QPoint& anchor)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                           Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint),
      m_rcStart(start), m_ptAnchor(anchor) {
    // Not WA_TransparentForMouseEvents: widgetAt would then cut a hole in the window's mask to
    // look beneath, which not every platform supports; WidgetUnderPointer looks beneath instead.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(start);
    // Only the frame is window: everything inside shows through, with or without a compositor
    // (a translucent background turns black without one). The test platform has no masks.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") && width() > 2 && height() > 2)
        setMask(QRegion(rect()).subtracted(QRegion(rect().adjusted(1, 1, -1, -1))));
}

void CDragOutlineWnd::Follow(const QPoint& pointer) {
    move(m_rcStart.topLeft() + (pointer - m_ptAnchor));
    if (!isVisible()) show();
}

void CDragOutlineWnd::paintEvent(QPaintEvent*) {
    // A dotted frame, as a focus rectangle looks: black and white dots, seen on any ground.
    QPainter p(this);
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(frame);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    p.drawRect(frame);
}

QWidget* WidgetUnderPointer(const QPoint& global) {
    QWidget* under = QApplication::widgetAt(global);
    if (!under || !dynamic_cast<CDragOutlineWnd*>(under->window())) return under;
    // Under the outline: the active window when it holds the point, else any other that does.
    QWidget* top = nullptr;
    QWidget* active = QApplication::activeWindow();
    if (active && !dynamic_cast<CDragOutlineWnd*>(active) && active->isVisible() &&
        active->frameGeometry().contains(global)) {
        top = active;
    } else {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || dynamic_cast<CDragOutlineWnd*>(w) || w->windowType() == Qt::Desktop ||
                !w->geometry().contains(global))
                continue;
            top = w;
            break;
        }
    }
    if (!top) return nullptr;
    QWidget* child = top->childAt(top->mapFromGlobal(global));
    return child ? child : top;
}
