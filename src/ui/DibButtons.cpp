/*
 * Paints pictures into owner-drawn buttons and turns mouse events over them into signals in
 * picture pixels. In the click and selection buttons, the paint handler stores the rectangle the
 * picture was drawn in. The mouse handlers then use that rectangle for hit tests and for
 * converting client points, so before a first paint every point counts as off the picture.
 * WindowProc returns true for the events handled here and false for the rest.
 */
#include "ui/DibButtons.h"

#include "ui/AppCursors.h"
#include "ui/DialogTemplate.h"
#include "ui/DibImage.h"
#include "ui/DrawUtil.h"
#include "ui/WinStyles.h"

#include <QMouseEvent>
#include <QPainter>

using namespace orv::ui;

namespace orv::ui {

QRect FitRect(const QSize& picture, const QRect& destination) {
    const int pw = picture.width(), ph = picture.height();
    const int dw = destination.width(), dh = destination.height();
    // An empty picture or destination gives a null rectangle, which also keeps the divisions below
    // from dividing by zero.
    if (pw <= 0 || ph <= 0 || dw <= 0 || dh <= 0) return {};
    int w = dw, h = dh;
    // Tests whether the picture at full width would be too tall. 400x300 into 90x90 gives height
    // 67, which fits, so the result is 90x67 placed 11 pixels down; 300x400 would give 120, so the
    // height rules and the width becomes 67. The products are taken in 64 bits so that large
    // pictures don't overflow.
    if (static_cast<long long>(ph) * dw / pw > dh) {
        h = dh;
        w = static_cast<int>(static_cast<long long>(pw) * dh / ph);
    } else {
        w = dw;
        h = static_cast<int>(static_cast<long long>(ph) * dw / pw);
    }
    return QRect(destination.x() + (dw - w) / 2, destination.y() + (dh - h) / 2, w, h);
}

}  // namespace orv::ui

namespace {

// The picture (or a part of it) scaled smoothly to the rectangle it is drawn in.
void DrawScaled(QPainter& p, const QImage& picture, const QRect& target, const QRect& source,
                Qt::TransformationMode mode = Qt::SmoothTransformation) {
    // A null source means the whole picture. An empty target also arises from FitRect when a thin
    // picture rounds to nothing, as 1000x1 into 90x90 does.
    if (target.isEmpty() || picture.isNull()) return;
    const QImage part = source.isNull() ? picture : picture.copy(source);
    p.drawImage(target.topLeft(), part.scaled(target.size(), Qt::IgnoreAspectRatio, mode));
}

}  // namespace

void CDibButton::PreSubclassWindow() { ModifyCtrlStyle(GetWnd(), 0, BS_OWNERDRAW); }

QImage CDibButton::Picture() const { return DibToQImage(m_dib); }

bool CDibButton::DrawBox(QPainter& p, bool stopWhenDisabled) {
    QWidget* w = GetWnd();
    const QRect item = w->rect();
    FillRectColor(p, item, 0xFFFFFF);
    FrameSolidRect(p, item, w->isEnabled() ? 0xD2B496 : 0xCCCCCC);
    // The box and frame are painted before these tests, so an empty or disabled button still shows
    // its frame.
    if (m_dib.IsEmpty()) return false;
    if (stopWhenDisabled && !w->isEnabled()) return false;
    return true;
}

bool CDibButton::WindowProc(QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    QPainter p(GetWnd());
    if (!DrawBox(p, false)) return true;
    const QImage picture = Picture();
    if (picture.isNull()) return true;
    const QRect area = GetWnd()->rect().adjusted(5, 5, -5, -5);
    if (!m_bZoom) {
        DrawScaled(p, picture, FitRect(picture.size(), area), QRect());
        return true;
    }
    // Whole-number zoom that fits both ways: a 30x30 picture in a 100x80 area allows 3 and 2, so
    // it is drawn at 2 as 60x60, centred. Zero means the picture is larger than the area on at
    // least one side.
    const int zoom = std::min(area.width() / picture.width(), area.height() / picture.height());
    if (zoom >= 1) {
        const QSize size(picture.width() * zoom, picture.height() * zoom);
        const QRect target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2,
                           size.width(), size.height());
        // Each pixel becomes a block of whole pixels: the dithering shows as it will be written.
        DrawScaled(p, picture, target, QRect(), Qt::FastTransformation);
    } else {
        // Larger than the box: the middle part at 1:1. A side shorter than the box stays whole
        // and centred on the white box.
        const QRect window = QRect(QPoint(0, 0), area.size())
                                 .translated((picture.width() - area.width()) / 2, (picture.height() - area.height()) / 2);
        // The window may start at a negative offset, and clipping removes that part. A 200x50
        // picture in a 100x80 area gives a window at (50, -15), the source (50, 0, 100, 50), and a
        // target 15 pixels below the top of the area.
        const QRect source = window & picture.rect();
        DrawScaled(p, picture, source.translated(area.topLeft() - window.topLeft()), source, Qt::FastTransformation);
    }
    return true;
}

void CClickDibButton::PreSubclassWindow() {
    CDibButton::PreSubclassWindow();
    // Moves without a pressed button are reported too.
    GetWnd()->setMouseTracking(true);
}

// Converts by proportion and truncates: for a 400x300 picture drawn 80x60 at (5, 15), client point
// (45, 45) is pixel (200, 150). The rectangle dates from the last paint while the size is read
// from m_dib now, so after m_dib changes a repaint must come before points map correctly.
QPoint CClickDibButton::ImagePoint(QPoint client) const {
    if (m_rcImage.width() <= 0 || m_rcImage.height() <= 0) return {0, 0};
    return {(client.x() - m_rcImage.x()) * m_dib.GetWidth() / m_rcImage.width(),
            (client.y() - m_rcImage.y()) * m_dib.GetHeight() / m_rcImage.height()};
}

bool CClickDibButton::WindowProc(QEvent* event) {
    QWidget* w = GetWnd();
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter p(w);
        // With an empty m_dib this returns and leaves m_rcImage as it was, so the mouse handlers
        // must test m_dib.IsEmpty() as well as the rectangle.
        if (!DrawBox(p, false)) return true;
        const QImage picture = Picture();
        m_rcImage = FitRect(picture.size(), w->rect().adjusted(5, 5, -5, -5));
        DrawScaled(p, picture, m_rcImage, QRect());
        return true;
    }
    case QEvent::MouseMove: {
        if (m_dib.IsEmpty()) return true;
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const bool over = m_rcImage.contains(pos);
        w->setCursor(over ? GetAppCursor5229() : GetStdCursorArrow());
        // Moves off the picture are reported too, so a listener can tell that the pointer has left
        // it.
        const QPoint image = over ? ImagePoint(pos) : QPoint(64000, 64000);
        emit dibMouseMove(image.x(), image.y());
        return true;
    }
    // The click is reported on the press, for whichever mouse button; the release is only
    // consumed.
    case QEvent::MouseButtonPress: {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (!m_dib.IsEmpty() && m_rcImage.contains(pos)) {
            const QPoint image = ImagePoint(pos);
            emit dibClick(image.x(), image.y());
        }
        return true;
    }
    case QEvent::MouseButtonRelease: return true;
    default: return false;
    }
}

// Replaces the click button's handling with a drag: a press on the picture arms it (1), enough
// movement starts it (2), and the release ends it (0). While dragging, each move sends dibSelStart
// and then dibSelPoint.
bool CSelectDibButton::WindowProc(QEvent* event) {
    QWidget* w = GetWnd();
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter p(w);
        if (!DrawBox(p, true)) return true;
        const QImage picture = Picture();
        m_rcImage = FitRect(picture.size(), w->rect().adjusted(5, 5, -5, -5));
        if (m_nDrawnWidth == 0) {
            m_nDrawnWidth = m_rcImage.width();
            m_nDrawnHeight = m_rcImage.height();
        }
        DrawScaled(p, picture, m_rcImage, QRect());
        p.setBrush(Qt::NoBrush);
        if (m_rcSelection.left() != -1) {
            // Picture pixels to client pixels, the reverse of ImagePoint. The lower bound of 1
            // avoids a division by zero when the conversion gave a null picture.
            auto sx = [&](int x) { return m_rcImage.x() + x * m_nDrawnWidth / std::max(1, picture.width()); };
            auto sy = [&](int y) { return m_rcImage.y() + y * m_nDrawnHeight / std::max(1, picture.height()); };
            p.setPen(QPen(Qt::black, 1, Qt::DotLine));
            const int l = sx(m_rcSelection.left()), t = sy(m_rcSelection.top());
            const int r = sx(m_rcSelection.left() + m_rcSelection.width()),
                      b = sy(m_rcSelection.top() + m_rcSelection.height());
            // A one-pixel outline covers one pixel more than the rectangle's width, hence the -1:
            // l = 25 and r = 45 draw columns 25 to 44.
            p.drawRect(QRect(l, t, r - l - 1, b - t - 1));
        }
        if (m_nDragState == 2) {
            // The rubber band, inverted over what is under it.
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
            // The inversion ignores the pen's colour, but the pen must be solid here, since the
            // selection frame may have left a dotted one.
            p.setPen(QPen(Qt::white, 1));
            // Normalized because the user may drag up or left of the starting point.
            p.drawRect(QRect(m_ptStart, m_ptCur).normalized());
        }
        return true;
    }
    case QEvent::MouseButtonPress: {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (!m_dib.IsEmpty() && m_rcImage.contains(pos)) {
            m_ptStart = pos;
            m_ptStartImage = ImagePoint(pos);
            m_nDragState = 1;
        }
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (m_nDragState == 0) {
            if (m_dib.IsEmpty()) return true;
            const bool over = m_rcImage.contains(pos);
            w->setCursor(over ? GetStdCursorCross() : GetStdCursorArrow());
            const QPoint image = over ? ImagePoint(pos) : QPoint(64000, 64000);
            emit dibMouseMove(image.x(), image.y());
            return true;
        }
        if (m_nDragState == 1) {
            // The drag starts only after more than 3 pixels of movement along one axis, so a
            // slightly shaky click selects nothing. The selection signals begin with the next
            // move.
            if (m_rcImage.contains(pos) &&
                (std::abs(pos.x() - m_ptStart.x()) > 3 || std::abs(pos.y() - m_ptStart.y()) > 3)) {
                m_nDragState = 2;
                m_ptCurImage = ImagePoint(pos);
                m_ptCur = pos + QPoint(1, 1);
                // The grab keeps moves and the release coming here when the pointer leaves the
                // widget; the release handler must undo it.
                w->grabMouse();
                w->repaint();
            }
            return true;
        }
        if (m_dib.IsEmpty()) return true;
        // Keeps the dragged corner on the picture: drawn at x = 5 with width 80, the largest x is
        // 84, so ImagePoint stays within the picture.
        const QPoint clamped(std::clamp(pos.x(), m_rcImage.x(), m_rcImage.x() + m_rcImage.width() - 1),
                             std::clamp(pos.y(), m_rcImage.y(), m_rcImage.y() + m_rcImage.height() - 1));
        m_ptCurImage = ImagePoint(clamped);
        m_ptCur = clamped + QPoint(1, 1);
        w->repaint();
        emit dibSelStart(m_ptStartImage.x(), m_ptStartImage.y());
        emit dibSelPoint(m_ptCurImage.x(), m_ptCurImage.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_nDragState == 2) {
            // Cleared before the repaint, so the paint handler no longer draws the rubber band.
            m_nDragState = 0;
            w->releaseMouse();
            w->repaint();
            // Marks the end of the selection; the zeros are not a position.
            emit dibClick(0, 0);
        }
        m_nDragState = 0;
        return true;
    default: return false;
    }
}

bool CSimpleDibButton::WindowProc(QEvent* event) {
    if (event->type() != QEvent::Paint) return false;
    QPainter p(GetWnd());
    // The bitmap is read again at each paint, so its owner must keep it alive or reset the pointer
    // to null, which paints nothing.
    if (m_hDib) {
        const QImage picture = DibToQImage(*m_hDib);
        if (!picture.isNull()) p.drawImage(QPoint(0, 0), picture);
    }
    return true;
}
