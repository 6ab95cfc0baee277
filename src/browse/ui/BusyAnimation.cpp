/*
 * Draws a twelve-spoke spinner that has no timer: its frame advances only inside Step, so the
 * caller's loop must keep calling it.
 */
#include "browse/ui/BusyAnimation.h"

#include <QPainter>

namespace {

constexpr int kSide = 64;
constexpr int kSpokes = 12;
constexpr qint64 kFrameMs = 80;

}  // namespace

CBusyAnimation::CBusyAnimation(QWidget* parent) : QWidget(parent) {
    setProperty("ctrlId", 102);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void CBusyAnimation::Step(const QRect& area) {
    // isHidden() reads this widget's own flag, so a hidden parent does not restart the animation
    // on each call.
    if (isHidden()) {
        m_nFrame = 0;
        setGeometry(area.left() + (area.width() - kSide) / 2, area.top() + (area.height() - kSide) / 2, kSide, kSide);
        show();
        raise();
        m_frameClock.start();
    } else if (m_frameClock.elapsed() >= kFrameMs) {
        m_nFrame = (m_nFrame + 1) % kSpokes;
        m_frameClock.restart();
    } else {
        return;
    }
    // update() would wait for the event loop, which a busy interface thread does not reach.
    repaint();
}

void CBusyAnimation::Stop() {
    m_nFrame = 0;
    hide();
}

void CBusyAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    p.translate(width() / 2.0, height() / 2.0);
    // The spoke of the current frame is darkest; the others fade behind it.
    for (int i = 0; i < kSpokes; ++i) {
        // Adding kSpokes keeps the dividend from going negative: at frame 2, spoke 2 gives 0 and
        // spoke 3 gives 11.
        const int age = (m_nFrame - i + kSpokes) % kSpokes;
        // Brightness runs from 80 to 234, within the 255 limit.
        p.setPen(QPen(QColor::fromHsv(210, 160, 80 + age * 14), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -12), QPointF(0, -24));
        p.rotate(360.0 / kSpokes);
    }
}
