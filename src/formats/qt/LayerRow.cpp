/*
 * Paints one row of the layers list into an off-screen bitmap and copies it to the caller's
 * painter. The background, selection and name strip are drawn first through a QImage that shares
 * the bitmap's memory; the layer's picture is then fitted over them straight into the bitmap. The
 * order matters, since each step covers the one before.
 */
#include "formats/qt/LayerRow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <algorithm>

#include "formats/FormatHooks.h"
#include "formats/PsdLayers.h"
#include "image/AlphaBlend.h"
#include "image/CdibDrawing.h"
#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "ui/DrawUtil.h"

namespace {

constexpr int kBitmapWidth = 150;
constexpr int kBitmapHeight = 80;

// The colours of every row of every list (COLORREF), fixed at the first row drawn.
struct RowColors {
    uint32_t window = 0xFFFFFF;
    // A COLORREF keeps red in the low byte: this is red 150, green 180, blue 210.
    uint32_t selection = 0x00D2B496;
    uint32_t lightSelection = LightenColor(0x00D2B496, 3);
    uint32_t red = 0x000000FF;
    uint32_t darkGrey = 0x00787878;
    uint32_t lightGrey = 0x00DCDCDC;
    uint32_t black = 0x00000000;
    uint32_t middleGrey = 0x00AAAAAA;
};

// The palette is read once, at the first call; a later change of the palette does not reach the
// rows.
const RowColors& Colors() {
    static const RowColors colors = [] {
        RowColors c;
        c.window = QColorToColorRef(QGuiApplication::palette().color(QPalette::Base));
        return c;
    }();
    return colors;
}

}  // namespace

void DrawListItem(const CPsdLayer& layer, QPainter& dc, int x, int y, bool selected, int state, int mode, int cx,
                  int cy) {
    const RowColors& c = Colors();
    if (state == kLayerListDisabled) selected = false;
    const bool focus = state == kLayerListFocus;
    const bool redRows = mode == 2 || mode == 3;
    // From here on mode is 0 or 1 and tells just whether there is a name strip; redRows keeps the
    // rest.
    if (redRows) mode -= 2;

    // Composed off screen, of the row's size and at most the fixed bitmap's.
    const int rowHeight = mode == 1 ? cy + kLayerNameStripHeight : cy;
    const int width = std::min(cx, kBitmapWidth), height = std::min(rowHeight, kBitmapHeight);
    if (width <= 0 || height <= 0) return;
    DeviceBitmap bitmap = DeviceBitmap::Create(width, height, 32);
    if (!bitmap) return;
    // No pixels are copied: what is later blended into the bitmap shows up in this image.
    QImage row(bitmap.Bits(), width, height, bitmap.BytesPerLine(), QImage::Format_RGB32);
    {
        // The painter lives in this block so that it has finished before the picture is drawn into
        // the same memory.
        QPainter p(&row);
        auto fill = [&](const QRect& r, uint32_t color) { FillRectColor(p, r, color); };
        auto pixel = [&](int px, int py, uint32_t color) { fill(QRect(px, py, 1, 1), color); };
        fill(row.rect(), redRows && !selected ? c.red : c.window);

        if (orv::FormatScreenColorBits() > 8) {
            if (selected) fill(QRect(0, 0, cx, cy), focus ? c.lightSelection : c.lightGrey);
            // Each top corner loses an L of five pixels to the window colour, which makes it look
            // round.
            for (auto [px, py] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}) {
                pixel(px, py, c.window);
                pixel(cx - 1 - px, py, c.window);
            }
            if (selected && mode == 1) {
                fill(QRect(0, cy, cx, 1), focus ? c.black : c.middleGrey);
                fill(QRect(0, cy + 1, cx, kLayerNameStripHeight - 1), focus ? c.selection : c.darkGrey);
                // The strip covers rows cy to cy + 14, so 14 is its last row and the L is turned
                // upwards.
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
            if (selected) DrawHatchedHighlight(p, QRect(0, 0, cx, cy), focus ? c.selection : c.darkGrey);
            if (mode == 1) fill(QRect(0, cy + 1, cx, kLayerNameStripHeight - 1), focus ? c.selection : c.darkGrey);
        }
    }

    const CDIB& image = layer.m_dibImage;
    const int w = image.GetWidth(), h = image.GetHeight();
    if (w > 0 && h > 0 && cx > 6 && cy > 6) {
        // Fitted into the cell less a margin of 3, keeping the shape, and centred.
        const int64_t boxW = cx - 6, boxH = cy - 6;
        // Width is tried first: a 200 x 100 picture in a 60 x 46 cell has a box of 54 x 40 and
        // becomes 54 x 27. A 100 x 200 one would be 108 high, so height rules and it becomes 20 x
        // 40.
        int64_t fitW = boxW, fitH = int64_t(h) * boxW / w;
        if (fitH > boxH) {
            fitW = int64_t(w) * boxH / h;
            fitH = boxH;
        }
        const int left = int((cx - fitW) / 2), top = int((cy - fitH) / 2);
        if (fitW > 0 && fitH > 0) {
            if (image.GetBitCount() == 32)
                AlphaBlendDibStretched(bitmap, left, top, int(fitW), int(fitH), image.m_hDIB, 0, 0, w, h);
            else
                PaintDib(bitmap, Rect(left, top, left + int(fitW), top + int(fitH)), image.m_hDIB, Rect(0, 0, w, h),
                         &image.m_palDIB.Get());
        }
    }

    dc.save();
    // Source mode replaces what the painter held instead of blending with it.
    dc.setCompositionMode(QPainter::CompositionMode_Source);
    dc.drawImage(QPoint(x, y), row);
    dc.restore();
}
