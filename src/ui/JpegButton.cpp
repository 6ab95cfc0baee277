/*
 * Shows a picture in the middle of a widget and turns left presses on parts of it into commands
 * for the parent. PreSubclassWindow loads the picture into m_dib, and DrawItem converts and scales
 * it at each paint. The pointer's shape and the press both go through HitTest, so they agree on
 * where a zone lies. Zones are compared with client positions exactly as they were added; DrawItem
 * scales only the picture.
 */
#include "ui/JpegButton.h"

#include "image/DibRows.h"
#include "ui/AppCursors.h"
#include "ui/DialogTemplate.h"
#include "ui/DibImage.h"
#include "ui/ScreenInfo.h"
#include "ui/UiResources.h"
#include "ui/WinStyles.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

void CJpegButton::PreSubclassWindow() {
    QWidget* w = GetWnd();
    orv::ui::ModifyCtrlStyle(w, 0, BS_OWNERDRAW);
    // The pointer follows the zones without a button held.
    w->setMouseTracking(true);
    const QImage picture = orv::ui::LoadJpegPicture(w->property("text").toString());
    if (!picture.isNull()) m_dib.Attach(orv::ui::QImageToDib(picture, false));
}

void CJpegButton::AddHotZone(int left, int top, int right, int bottom, unsigned commandId) {
    if (m_nHotZones >= kMaxHotZones) return;
    // QRect counts its second corner as inside, hence the - 1: left 10 and right 20 cover the
    // columns 10 to 19.
    m_rcHotZones[m_nHotZones] = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    m_nHotZoneCommands[m_nHotZones] = commandId;
    ++m_nHotZones;
}

int CJpegButton::HitTest(int x, int y) const {
    for (int i = 0; i < m_nHotZones; ++i)
        if (m_rcHotZones[i].contains(x, y)) return i;
    return -1;
}

void CJpegButton::SetPointerAt(const QPoint& client) {
    if (QWidget* w = GetWnd()) w->setCursor(HitTest(client.x(), client.y()) >= 0 ? GetHandCursor() : GetStdCursorArrow());
}

bool CJpegButton::WindowProc(QEvent* event) {
    switch (event->type()) {
        case QEvent::Paint:
            DrawItem();
            return true;
        case QEvent::Enter:
            SetPointerAt(static_cast<QEnterEvent*>(event)->position().toPoint());
            return false;
        case QEvent::MouseMove:
            SetPointerAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            return false;
        case QEvent::MouseButtonPress:
        // Qt reports the second press of a quick pair as a double click, so without this case the
        // second of two fast clicks would be lost.
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return false;
            const QPoint at = mouse->position().toPoint();
            const int zone = HitTest(at.x(), at.y());
            if (zone < 0) return false;
            // Posted as the owner's own command, as a menu or key would send it.
            QWidget* parent = GetWnd()->parentWidget();
            // Copied now, because the queued call runs after this handler has returned and must
            // not touch the button, which may be gone by then. The QPointer does the same for the
            // parent.
            const int id = static_cast<int>(m_nHotZoneCommands[zone]);
            QPointer<QWidget> guard = parent;
            if (parent)
                QMetaObject::invokeMethod(
                    parent,
                    [guard, id] {
                        if (auto* target = guard ? dynamic_cast<CCommandTarget*>(guard.data()) : nullptr)
                            target->OnCommand(id, BN_CLICKED, nullptr);
                    },
                    Qt::QueuedConnection);
            return false;
        }
        default:
            return false;
    }
}

void CJpegButton::DrawItem() {
    QWidget* w = GetWnd();
    if (!w || m_dib.IsEmpty()) return;
    const QImage picture = orv::ui::DibToQImage(m_dib);
    if (picture.isNull()) return;
    // Sizes count as 96 dpi pixels: a picture 200 wide becomes 300 at 144 dpi.
    const int width = orv::MulDivRound(picture.width(), g_nScreenDpiX, 96);
    const int height = orv::MulDivRound(picture.height(), g_nScreenDpiY, 96);
    if (width <= 0 || height <= 0) return;
    const QRect item = w->rect();
    // A picture larger than the widget gets a negative offset and loses the same on both sides:
    // 300 in 200 starts at -50.
    const QRect target((item.width() - width) / 2, (item.height() - height) / 2, width, height);
    // The background is the owner's: only the picture is painted.
    QPainter p(w);
    if (target.size() == picture.size()) p.drawImage(target.topLeft(), picture);
    else p.drawImage(target, picture);
}
