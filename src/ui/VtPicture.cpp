/*
 * Loads a named picture, fits it and the control to each other, and shows one frame of it at a
 * time. Loading fills one of two images, opaque or alpha, and sets the frame size that painting
 * uses to cut out the current frame. The timer or a direct call changes the frame index and
 * repaints at once.
 */
#include "ui/VtPicture.h"

#include "ui/ScreenInfo.h"
#include "ui/UiResources.h"

#include <QEvent>
#include <QPainter>
#include <QTimerEvent>

using namespace orv::ui;

CVtPicture::CVtPicture(const QString& name, int frames, int period, bool stretch, QObject* parent)
    : CVtWnd(parent), m_strName(name), m_nFrames(frames > 0 ? frames : 1), m_nPeriod(period), m_bStretch(stretch) {}

CVtPicture::~CVtPicture() { m_timer.stop(); }

void CVtPicture::LoadPicture() {
    QWidget* w = GetWnd();
    if (!w) return;
    QImage picture = LoadJpegPicture(m_strName);
    if (picture.isNull()) {
        picture = LoadPngPicture(m_strName);
        if (picture.isNull()) return;
        m_bAlpha = true;
        // Only 32-bit pictures carry the alpha the control draws with.
        if (!PngResourceHasAlpha(m_strName)) return;
    }
    if (m_bStretch) {
        // The strip is scaled to all frames together, so each is as wide as the control: 4 frames
        // in a 50-pixel control give 200 pixels.
        picture = picture.scaled(w->width() * m_nFrames, w->height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (g_nScreenDpiX > 100) {
        // At 120 dpi a 100-pixel width becomes 125; up to 100 dpi the size is kept.
        picture = picture.scaled(picture.width() * g_nScreenDpiX / 96, picture.height() * g_nScreenDpiX / 96,
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    if (picture.isNull()) return;
    if (m_bAlpha) m_hDib = picture.convertToFormat(QImage::Format_ARGB32);
    else m_bitmap = picture.convertToFormat(QImage::Format_RGB32);
    m_nWidth = picture.width();
    m_nHeight = picture.height();
    // Integer division: a 100-pixel strip of 3 frames gives 33 each, and the last column is never
    // shown.
    m_nFrameWidth = m_nWidth / m_nFrames;
    if (!m_bStretch) {
        const QRect g = w->geometry();
        // The top is moved to an odd row: 10 becomes 11, and 11 stays.
        w->setGeometry(g.x(), g.y() / 2 * 2 + 1, m_nFrameWidth, m_nHeight);
    }
    if (m_nPeriod != 0) m_timer.start(m_nPeriod, this);
}

void CVtPicture::SetFrame(int n) {
    if (m_nFrames <= 1) return;
    m_nFrame = std::min(n, m_nFrames - 1);
    DrawFrame();
}

void CVtPicture::DrawFrame() {
    QWidget* w = GetWnd();
    if (!w) return;
    // Built once and then reused. Animated pictures get plain white; a single frame takes the one
    // colour found at the top left of the parent's background.
    if (m_bAlpha && !m_hDib.isNull() && m_bmpBack.isNull()) {
        // What the parent paints under the control, without the control itself.
        QColor back(Qt::white);
        if (m_nFrames <= 1 && w->parentWidget()) {
            QImage under(w->size(), QImage::Format_RGB32);
            under.fill(Qt::white);
            w->parentWidget()->render(&under, QPoint(), QRegion(w->geometry()), QWidget::DrawWindowBackground);
            back = under.pixelColor(0, 0);
        }
        m_bmpBack = QImage(w->size(), QImage::Format_RGB32);
        m_bmpBack.fill(back);
    }
    w->repaint();
}

bool CVtPicture::WindowProc(QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    QWidget* w = GetWnd();
    QPainter p(w);
    const QRect source(m_nFrameWidth * m_nFrame, 0, m_nFrameWidth, m_nHeight);
    if (m_bAlpha && !m_hDib.isNull()) {
        if (!m_bmpBack.isNull()) {
            // Each frame is blended onto a fresh copy, so earlier frames don't show through its
            // transparent parts.
            QImage composed = m_bmpBack.copy();
            QPainter cp(&composed);
            cp.drawImage(QPoint(0, 0), m_hDib, source);
            cp.end();
            p.drawImage(QPoint(0, 0), composed);
        } else {
            p.drawImage(QPoint(0, 0), m_hDib, source);
        }
    } else if (!m_bitmap.isNull()) {
        p.drawImage(QPoint(0, 0), m_bitmap, source);
    }
    m_bPainted = true;
    return true;
}

void CVtPicture::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_timer.timerId()) return CVtWnd::timerEvent(event);
    // The animation holds its frame until the control has been painted once.
    if (!m_bPainted) return;
    if (++m_nFrame >= m_nFrames) m_nFrame = 0;
    DrawFrame();
}
