#include "formats/qt/LayerRow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "formats/FormatHooks.h"
#include "formats/PsdLayers.h"
#include "formats/qt/DibImage.h"
#include "image/ColorCodes.h"

namespace {

constexpr int kBitmapWidth = 150;
constexpr int kBitmapHeight = 80;

QColor FromColorRef(COLORREF c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The colours of every row of every list, fixed at the first row drawn.
struct RowColors {
    QColor window;
    QColor selection = FromColorRef(0x00D2B496);
    QColor lightSelection = FromColorRef(LightenColor(0x00D2B496, 3));
    QColor red = FromColorRef(0x000000FF);
    QColor darkGrey = FromColorRef(0x00787878);
    QColor lightGrey = FromColorRef(0x00DCDCDC);
    QColor black = FromColorRef(0x00000000);
    QColor middleGrey = FromColorRef(0x00AAAAAA);
};

const RowColors& Colors() {
    static const RowColors colors = [] {
        RowColors c;
        c.window = QGuiApplication::palette().color(QPalette::Base);
        return c;
    }();
    return colors;
}

// The image stretched into `target` (nearest pixel) and blended with its own alpha:
// per channel (background x (255 - a) + image x a) / 255. Images without alpha are opaque.
void BlendStretched(QImage& row, const QRect& target, const QImage& image, bool withAlpha) {
    const int dw = target.width(), dh = target.height(), sw = image.width(), sh = image.height();
    for (int k = 0; k < dh; ++k) {  // k counts from the bottom of the target
        const int y = target.bottom() - k;
        if (y < 0 || y >= row.height()) continue;
        const QRgb* src = reinterpret_cast<const QRgb*>(image.constScanLine(sh - 1 - int(int64_t(sh) * k / dh)));
        QRgb* out = reinterpret_cast<QRgb*>(row.scanLine(y));
        for (int j = 0; j < dw; ++j) {
            const int x = target.left() + j;
            if (x < 0 || x >= row.width()) continue;
            const QRgb s = src[int64_t(sw) * j / dw];
            const int a = withAlpha ? qAlpha(s) : 255;
            const QRgb d = out[x];
            auto mix = [a](int bg, int fg) { return (bg * (255 - a) + fg * a) / 255; };
            out[x] = qRgb(mix(qRed(d), qRed(s)), mix(qGreen(d), qGreen(s)), mix(qBlue(d), qBlue(s)));
        }
    }
}

// The toolkit's selection hatch: the pixels of an 8 x 8 checkerboard (rows 0x55 and 0xAA) take
// the colour, right and bottom edges included; the pixels between keep what was there.
void DrawHatchedHighlight(QImage& row, const QRect& box, const QColor& color) {
    const QRect area = QRect(box.topLeft(), box.size() + QSize(1, 1)).intersected(row.rect());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((x + y) % 2 == 0) row.setPixelColor(x, y, color);
}

}  // namespace

void DrawListItem(const CPsdLayer& layer, QPainter& dc, int x, int y, bool selected, int state, int mode, int cx,
                  int cy) {
    const RowColors& c = Colors();
    if (state == kLayerListDisabled) selected = false;
    const bool focus = state == kLayerListFocus;
    const bool redRows = mode == 2 || mode == 3;
    if (redRows) mode -= 2;

    // Off screen, of the row's size and at most the fixed bitmap's.
    const int rowHeight = mode == 1 ? cy + kLayerNameStripHeight : cy;
    const int width = std::min(cx, kBitmapWidth), height = std::min(rowHeight, kBitmapHeight);
    if (width <= 0 || height <= 0) return;
    QImage row(width, height, QImage::Format_RGB32);
    row.fill(redRows && !selected ? c.red : c.window);
    auto pixel = [&](int px, int py, const QColor& color) {
        if (row.rect().contains(px, py)) row.setPixelColor(px, py, color);
    };
    auto fill = [&](const QRect& r, const QColor& color) {
        const QRect area = r.intersected(row.rect());
        for (int py = area.top(); py <= area.bottom(); ++py)
            for (int px = area.left(); px <= area.right(); ++px) row.setPixelColor(px, py, color);
    };

    if (orv::FormatScreenColorBits() > 8) {
        if (selected) fill(QRect(0, 0, cx, cy), focus ? c.lightSelection : c.lightGrey);
        for (auto [px, py] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}) {
            pixel(px, py, c.window);
            pixel(cx - 1 - px, py, c.window);
        }
        if (selected && mode == 1) {
            fill(QRect(0, cy, cx, 1), focus ? c.black : c.middleGrey);
            fill(QRect(0, cy + 1, cx, kLayerNameStripHeight - 1), focus ? c.selection : c.darkGrey);
            for (auto [px, dy] : {std::pair{0, 14}, {1, 14}, {2, 14}, {0, 13}, {0, 12}}) {
                pixel(px, cy + dy, c.window);
                pixel(cx - 1 - px, cy + dy, c.window);
            }
        } else if (selected) {
            for (auto [px, dy] : {std::pair{0, 1}, {1, 1}, {2, 1}, {0, 2}, {0, 3}}) {
                pixel(px, cy - dy, c.window);
                pixel(cx - 1 - px, cy - dy, c.window);
            }
        }
    } else {
        if (selected) DrawHatchedHighlight(row, QRect(0, 0, cx, cy), focus ? c.selection : c.darkGrey);
        if (mode == 1) fill(QRect(0, cy + 1, cx, kLayerNameStripHeight - 1), focus ? c.selection : c.darkGrey);
    }

    const CDIB& image = layer.m_dibImage;
    const int w = image.GetWidth(), h = image.GetHeight();
    if (w > 0 && h > 0 && cx > 6 && cy > 6) {
        // Fitted into the cell less a margin of 3, keeping the shape, and centred.
        const int64_t boxW = cx - 6, boxH = cy - 6;
        int64_t fitW = boxW, fitH = int64_t(h) * boxW / w;
        if (fitH > boxH) {
            fitW = int64_t(w) * boxH / h;
            fitH = boxH;
        }
        if (fitW > 0 && fitH > 0) {
            const bool alpha = image.GetBitCount() == 32;
            const QImage picture = orv::DibToQImage(image.m_hDIB, alpha);
            const QRect target(int((cx - fitW) / 2), int((cy - fitH) / 2), int(fitW), int(fitH));
            if (!picture.isNull()) BlendStretched(row, target, picture, alpha);
        }
    }

    dc.save();
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    dc.drawImage(QPoint(x, y), row);
    dc.restore();
}
