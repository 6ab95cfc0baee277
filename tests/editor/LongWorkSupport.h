#pragma once
// What the tests of a command's long work on a picture share: the user who presses Esc while it
// runs, and a look at the cursor format it made or left.

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdint>

#include "app/MainFrame.h"
#include "bars/StatusProgress.h"
#include "cursor/CursorObject.h"
#include "image/PixelAccess.h"

namespace editortest {

// The user of a command's long work: once the status bar shows its progress and a window has
// repainted while the work goes on, presses Esc in the widget that has the focus, once.
class EscDuringLongWork : public QObject {
public:
    // `repainted`: the widget asked to repaint once the progress shows.
    EscDuringLongWork(CMainFrame& frame, QWidget* repainted) : m_frame(frame), m_widget(repainted) {
        repainted->installEventFilter(this);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { Look(); });
        m_poll.start(10);
    }
    ~EscDuringLongWork() override { Stop(); }
    EscDuringLongWork(const EscDuringLongWork&) = delete;
    EscDuringLongWork& operator=(const EscDuringLongWork&) = delete;
    // Watches the command given next, afresh (the work of a run before ended unseen); Done ends
    // the watch, so that the work of what follows (a dialog's previews) is let be.
    void Again() {
        m_paintsAtProgress = -1;
        m_armed = true;
    }
    void Done() { m_armed = false; }
    void Stop() {
        if (!m_poll.isActive()) return;
        m_poll.stop();
        QCoreApplication::processEvents();
        if (m_widget) m_widget->removeEventFilter(this);
    }
    bool pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++m_paints;
        return false;
    }

private:
    void Look() {
        if (pressed || !m_armed || !m_widget || !m_frame.Progress().IsActive()) return;
        if (m_paintsAtProgress < 0) {
            m_paintsAtProgress = m_paints;
            m_widget->update();
            return;
        }
        if (m_paints == m_paintsAtProgress) return;
        pressed = true;
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : m_widget.data(), Qt::Key_Escape);
    }
    CMainFrame& m_frame;
    QPointer<QWidget> m_widget;
    QTimer m_poll;
    int m_paints = 0;
    int m_paintsAtProgress = -1;
    bool m_armed = false;
};

// Red, green, blue and alpha of the pixel (x, y) of a format, its floating picture merged.
inline std::array<uint8_t, 4> FormatPixel(const CCursorObject& format, int x, int y) {
    CDIB dib;
    format.GetDibWithAlpha(dib, true);
    std::array<uint8_t, 4> rgba{};
    GetDibPixel(dib.m_hDIB, x, y, rgba[0], rgba[1], rgba[2], rgba[3]);
    return rgba;
}

}  // namespace editortest
