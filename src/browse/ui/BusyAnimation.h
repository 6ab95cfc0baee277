#pragma once
// The busy animation of a thumbnail list (child id 102): a 64 x 64 spinner centred in the list
// while a long fill runs. The fill reads on the interface thread, so it steps the animation
// itself; each step repaints at once.

#include <QElapsedTimer>
#include <QWidget>

class CBusyAnimation : public QWidget {
public:
    explicit CBusyAnimation(QWidget* parent);

    // Shows the animation centred in `area` (the list's client area) when it is hidden, and
    // moves it on by one frame when the last frame has been up long enough.
    void Step(const QRect& area);
    // Stops, rewinds and hides it.
    void Stop();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_nFrame = 0;
    QElapsedTimer m_frameClock;
};
