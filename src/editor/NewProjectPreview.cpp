/*
 * Paints previews through an off-screen picture of the box's size, which is then copied to the
 * painter.
 */
#include "editor/NewProjectPreview.h"

#include <QImage>
#include <QPainter>

#include "cursor/CursorObject.h"
#include "cursor/ui/FormatPainting.h"

namespace newproject {

void DrawFormatCentred(QPainter& p, const QRect& box, const CCursorObject& format, unsigned background) {
    if (box.isEmpty()) return;
    QImage picture(box.size(), QImage::Format_RGB32);
    picture.fill(QColor::fromRgb(background));
    // A format larger than the box gets negative offsets and is cropped around its centre: 48
    // pixels in a box of 32 start at -8.
    cursorpaint::Draw(picture, format, (box.width() - format.m_nWidth) / 2, (box.height() - format.m_nHeight) / 2);
    p.drawImage(box.topLeft(), picture);
}

void DrawAnimatedPreview(QPainter& p, const QRect& rect, const CCursorObject* frame) {
    constexpr unsigned kFill = 0xF5F5F5;
    p.fillRect(rect, QColor::fromRgb(kFill));
    p.setPen(QColor(150, 180, 210));
    // A one-pixel pen draws the right and bottom edges one pixel outside the given rectangle,
    // hence the reduction.
    p.drawRect(rect.adjusted(0, 0, -1, -1));
    if (frame) DrawFormatCentred(p, rect.adjusted(1, 1, -1, -1), *frame, kFill);
}

}  // namespace newproject
