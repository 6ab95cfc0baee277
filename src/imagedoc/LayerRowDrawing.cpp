/*
 * Paints one row of the layers list into a shared off-screen image and copies it to the target in
 * one step. DrawLayerRow lays down background and frames first, then the grid, the icons, the
 * thumbnail and the name, so later parts cover earlier ones. The icon strip is loaded on first use
 * and kept.
 */
#include "imagedoc/LayerRowDrawing.h"

#include <algorithm>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "imagedoc/core/ImageObject.h"
#include "ui/DibImage.h"
#include "ui/DrawUtil.h"
#include "ui/UiFonts.h"
#include "ui/UiResources.h"

// Stands outside the namespaces because Q_INIT_RESOURCE cannot be used inside one.
static void InitImageDocResources() { Q_INIT_RESOURCE(imagedoc); }

namespace {

constexpr int kRowWidth = 400, kRowHeight = 50, kIcon = 18;

// Icons of the strip: 0 empty box, 1 brush, 2 chain link, 3 eye.
const QImage& LayerIcons() {
    static const QImage strip = [] {
        InitImageDocResources();
        return orv::ui::LoadPngPicture(QStringLiteral("LAYER_ICONS"));
    }();
    return strip;
}

void DrawLayerIcon(QPainter& p, int x, int y, int icon) {
    const QImage& strip = LayerIcons();
    // A strip that failed to load has width 0, and the row is then drawn without icons.
    if (strip.width() >= 4 * kIcon) p.drawImage(QPoint(x, y), strip, QRect(icon * kIcon, 0, kIcon, kIcon));
}

}  // namespace

// Fits the width to 48 first, then the height to 32 if needed: a 100 x 200 layer would be 96 high,
// so it becomes 16 x 32 at (71, 5). The offset 55, 5 is the corner of the grid drawn in
// DrawLayerRow.
QRect LayerThumbnailRect(int width, int height) {
    if (width <= 0 || height <= 0) return {};
    int w = 48, h = static_cast<int>(int64_t{height} * 48 / width);
    if (h > 32) {
        w = static_cast<int>(int64_t{width} * 32 / height);
        h = 32;
    }
    w = std::max(w, 1);
    h = std::max(h, 1);
    return QRect(55 + (48 - w) / 2, 5 + (32 - h) / 2, w, h);
}

void DrawLayerRow(const CImageLayer& layer, QPainter& target, int x, int y, bool selected, int focusState,
                  bool linkedIcon, int width, int height) {
    // Reused by successive calls, so the full background fill below is what removes the previous
    // row.
    static QImage row(kRowWidth, kRowHeight, QImage::Format_RGB32);
    const QPalette palette = QApplication::palette();
    const QColor window = palette.color(QPalette::Base);
    const QColor frame(132, 134, 136);
    QPainter p(&row);
    p.fillRect(0, 0, kRowWidth, kRowHeight, window);
    p.fillRect(0, 42, kRowWidth, 1, frame);
    if (selected) {
        const QColor fill = focusState == 1 ? ColorRefToQColor(orv::ui::LightenColorRef(0xD2B496, 3))
                                            : QColor(220, 220, 220);
        p.fillRect(0, 1, width, 40, fill);
        p.fillRect(3, 13, kIcon, kIcon, window);
        p.fillRect(28, 13, kIcon, kIcon, window);
    }
    p.fillRect(52, 2, 54, 38, window);
    p.fillRect(53, 3, 52, 1, frame);
    p.fillRect(53, 38, 52, 1, frame);
    p.fillRect(53, 3, 1, 36, frame);
    p.fillRect(104, 3, 1, 36, frame);
    const QColor separator = !selected ? QColor(196, 201, 208) : focusState == 1 ? QColor(226, 231, 238) : window;
    p.fillRect(24, 2, 1, 38, separator);
    p.fillRect(49, 2, 1, 38, separator);
    // 12 by 8 squares of 4 pixels fill the 48 x 32 thumbnail box; the layer's transparent parts
    // let them show.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 8; ++j)
            if ((i + j) % 2 == 0) p.fillRect(55 + 4 * i, 5 + 4 * j, 4, 4, QColor(215, 215, 215));
    DrawLayerIcon(p, 3, 13, layer.m_bVisible ? 3 : 0);
    DrawLayerIcon(p, 28, 13, selected ? 1 : linkedIcon ? 2 : 0);
    if (layer.m_dib) {
        const QImage picture = orv::ui::DibToQImage(layer.m_dib);
        const QRect thumb = LayerThumbnailRect(picture.width(), picture.height());
        if (!thumb.isEmpty()) p.drawImage(thumb, picture);
    }
    if (!layer.m_strName.empty()) {
        p.setFont(GetUiFont(selected ? UiFont::DialogBold : UiFont::Dialog));
        p.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        p.drawText(QRect(QPoint(110, 13), QPoint(width - 1, 27)), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromStdString(layer.m_strName));
    }
    // Painting on the row must end before the row serves as the source of another painter.
    p.end();
    target.drawImage(QPoint(x, y), row, QRect(0, 0, std::min(width, kRowWidth), std::min(height, kRowHeight)));
}
