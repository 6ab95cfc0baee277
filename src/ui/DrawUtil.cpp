/*
 * Draws frames, fills, texts and bitmap copies on a painter the caller supplies. Frames are built
 * from filled one-pixel runs instead of pen lines, so the painter's current pen has no effect on
 * them. Colours stay COLORREF values until the moment of drawing. The functions that set a pen,
 * brush or font save the painter and restore it, so the caller's settings survive.
 */
#include "ui/DrawUtil.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace orv::ui {

// Mixes each channel with 255 in ninths: step 0 returns the colour, step 9 white. A channel of 90
// at step 3 gives (90 * 6 + 255 * 3) / 9 = 145. Keep the step within 0 to 9, because MakeColorRef
// masks a channel to 8 bits and does not clamp it.
uint32_t LightenColorRef(uint32_t c, int i) {
    auto ch = [&](int shift) { return (static_cast<int>((c >> shift) & 0xFF) * (9 - i) + 255 * i) / 9; };
    return MakeColorRef(ch(0), ch(8), ch(16));
}

// Step 0 returns the colour and step 9 black; a channel of 90 at step 3 gives 90 * 6 / 9 = 60.
uint32_t DarkenColorRef(uint32_t c, int i) {
    auto ch = [&](int shift) { return static_cast<int>((c >> shift) & 0xFF) * (9 - i) / 9; };
    return MakeColorRef(ch(0), ch(8), ch(16));
}

}  // namespace orv::ui

namespace {

void SetPixelColor(QPainter& p, int x, int y, uint32_t color) {
    p.fillRect(QRect(x, y, 1, 1), ColorRefToQColor(color));
}

// A horizontal run x0..x1 inclusive (nothing when x1 < x0).
void HRun(QPainter& p, int x0, int x1, int y, const QColor& c) {
    if (x1 >= x0) p.fillRect(QRect(x0, y, x1 - x0 + 1, 1), c);
}
// The vertical counterpart, y0..y1 inclusive and nothing when y1 < y0.
void VRun(QPainter& p, int x, int y0, int y1, const QColor& c) {
    if (y1 >= y0) p.fillRect(QRect(x, y0, 1, y1 - y0 + 1), c);
}

}  // namespace

int GetScreenColorBits() {
    // The first call fixes the value for the whole run: if there is no screen yet, 32 stays even
    // when one appears later.
    static const int bits = [] {
        auto* screen = QGuiApplication::primaryScreen();
        const int depth = screen ? screen->depth() : 32;
        return depth > 0 ? depth : 32;
    }();
    return bits;
}

void FillRectColor(QPainter& p, const QRect& rect, uint32_t color) {
    if (rect.width() > 0 && rect.height() > 0) p.fillRect(rect, ColorRefToQColor(color));
}

void FrameSolidRect(QPainter& p, const QRect& rect, uint32_t color, int thickness) {
    const QColor c = ColorRefToQColor(color);
    QRect r = rect;
    // A thickness of 0 or less still draws one ring. Rings stop once the rectangle is used up: 5
    // by 5 has room for three (5, 3, 1), whatever thickness is asked.
    for (int i = 0; i < std::max(1, thickness); ++i) {
        if (r.width() <= 0 || r.height() <= 0) break;
        const int l = r.x(), t = r.y(), rr = r.x() + r.width() - 1, b = r.y() + r.height() - 1;
        HRun(p, l, rr, t, c);
        HRun(p, l, rr, b, c);
        VRun(p, l, t, b, c);
        VRun(p, rr, t, b, c);
        r.adjust(1, 1, -1, -1);
    }
}

void Draw3dFrame(QPainter& p, const QRect& rect, bool sunken, int n, uint32_t light, uint32_t dark) {
    const QColor topLeft = ColorRefToQColor(sunken ? dark : light);
    const QColor bottomRight = ColorRefToQColor(sunken ? light : dark);
    const int left = rect.x(), top = rect.y(), right = rect.x() + rect.width(), bottom = rect.y() + rect.height();
    // Lines end before their end point, as LineTo draws them.
    for (int i = 0; i < n; ++i) {
        VRun(p, left + i, top + i + 1, bottom - 1 - i, topLeft);
        HRun(p, left + i, right - i - 1, top + i, topLeft);
    }
    // This pass has to come second: the right column starts on the top row and takes over the
    // top-right corner. The bottom run starts one pixel in, so the bottom-left corner keeps the
    // topLeft colour.
    for (int i = 0; i < n; ++i) {
        HRun(p, left + i + 1, right - 2 - i, bottom - 1 - i, bottomRight);
        VRun(p, right - 1 - i, top + i, bottom - 1 - i, bottomRight);
    }
}

void FillSolidEllipse(QPainter& p, const QRect& rect, uint32_t color) {
    p.save();
    p.setPen(QPen(ColorRefToQColor(color), 1));
    p.setBrush(ColorRefToQColor(color));
    // Qt's outline with a one-pixel pen reaches one pixel past the given width and height, so both
    // are reduced to stay inside rect.
    p.drawEllipse(QRect(rect.x(), rect.y(), rect.width() - 1, rect.height() - 1));
    p.restore();
}

bool DrawHatchedHighlight(QPainter& p, const QRect& rect, uint32_t color) {
    const QColor c = ColorRefToQColor(color);
    const int w = rect.width() + 1, h = rect.height() + 1;
    // Odd rows start one pixel in. A 4 by 2 rectangle covers 5 by 3 pixels: columns 0, 2, 4 in
    // rows 0 and 2, columns 1 and 3 in row 1.
    for (int j = 0; j < h; ++j)
        for (int i = j & 1; i < w; i += 2) p.fillRect(QRect(rect.x() + i, rect.y() + j, 1, 1), c);
    return true;
}

int DrawTextTransparent(QPainter& p, const QRect& rect, const QString& text, const QFont& font, uint32_t color,
                        int flags) {
    p.save();
    p.setFont(font);
    p.setPen(ColorRefToQColor(color));
    p.setBackgroundMode(Qt::TransparentMode);
    QRect drawn;
    // The height returned comes from the bounding rectangle Qt reports, so it can differ from the
    // height of rect.
    p.drawText(rect, flags, text, &drawn);
    p.restore();
    return drawn.height();
}

int DrawTextOnFill(QPainter& p, QRect rect, const QString& text, const QFont& font, uint32_t textColor, int flags,
                   uint32_t fillColor, int dx, int dy) {
    FillRectColor(p, rect, fillColor);
    // Moved only after the fill, so the background stays in place while the text shifts.
    rect.translate(dx, dy);
    return DrawTextTransparent(p, rect, text, font, textColor, flags);
}

int DrawEngravedText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, uint32_t first,
                     int flags, uint32_t second, uint32_t third, int d) {
    // The order matters: the text in the first colour is drawn last and covers the two offset
    // copies where they overlap.
    DrawTextTransparent(p, rect.translated(d, d), text, font, third, flags);
    DrawTextTransparent(p, rect.translated(-d, -d), text, font, second, flags);
    return DrawTextTransparent(p, rect, text, font, first, flags);
}

void BlitBitmap(QPainter& p, const QImage& bitmap, int x, int y, int srcX, int srcY, int width, int height) {
    if (bitmap.isNull()) return;
    // Zero takes the bitmap's full size, not what is left of it after srcX or srcY.
    if (width == 0) width = bitmap.width();
    if (height == 0) height = bitmap.height();
    p.drawImage(QPoint(x, y), bitmap, QRect(srcX, srcY, width, height));
}

void BlitBitmapPart(QPainter& p, const QImage& bitmap, int x, int y, int left, int top, int right, int bottom) {
    if (bitmap.isNull()) return;
    // Both ends are included, hence the + 1: left 0 and right 15 copy 16 columns.
    p.drawImage(QPoint(x, y), bitmap, QRect(left, top, right - left + 1, bottom - top + 1));
}

void GetBitmapSize(const QImage& bitmap, int* width, int* height) {
    // Either pointer may be null when the caller needs one measure only; a null image gives 0.
    if (width) *width = bitmap.width();
    if (height) *height = bitmap.height();
}

void DrawSoftFrame(QPainter& p, const QRect& rect, uint32_t light, uint32_t dark) {
    using orv::ui::LightenColorRef;
    // The frame goes first, since the corner pixels below are painted over it. The outer corners
    // lie on the frame and the four inner ones just inside it, so a later fill of the interior
    // would cover the inner ones.
    Draw3dFrame(p, rect, false, 1, light, dark);
    const int l = rect.x(), t = rect.y(), r = rect.x() + rect.width() - 1, b = rect.y() + rect.height() - 1;
    // Step 6 is two thirds of the way to white: a dark channel of 90 becomes 200 here, and 145 at
    // the inner corners with step 3.
    const uint32_t outer = LightenColorRef(dark, 6);
    SetPixelColor(p, l, t, outer);
    SetPixelColor(p, r, t, outer);
    SetPixelColor(p, l, b, outer);
    SetPixelColor(p, r, b, outer);
    SetPixelColor(p, l + 1, t + 1, LightenColorRef(light, 3));
    const uint32_t inner = LightenColorRef(dark, 3);
    SetPixelColor(p, r - 1, t + 1, inner);
    SetPixelColor(p, l + 1, b - 1, inner);
    SetPixelColor(p, r - 1, b - 1, inner);
}

void DrawDoubleFrame(QPainter& p, QRect rect) {
    // Both rings lie outside the rectangle passed in, so the caller needs two free pixels on every
    // side. A 10 by 10 rectangle gets a 12 by 12 ring, then a 14 by 14 one.
    rect.adjust(-1, -1, 1, 1);
    FrameSolidRect(p, rect, 0xFFFFFF);
    rect.adjust(-1, -1, 1, 1);
    FrameSolidRect(p, rect, MakeColorRef(120, 124, 135));
}

void TileBitBlt(QPainter& p, int x, int y, int width, int height, const QImage& source, int srcX, int srcY,
                int tileWidth, int tileHeight) {
    // The loops advance by the tile size, so a size of zero would never end.
    if (source.isNull() || tileWidth <= 0 || tileHeight <= 0) return;
    for (int ty = 0; ty < height; ty += tileHeight) {
        const int h = std::min(tileHeight, height - ty);
        for (int tx = 0; tx < width; tx += tileWidth) {
            // The last tile is cut to what remains: a width of 100 with tiles of 32 draws 32, 32,
            // 32 and 4.
            const int w = std::min(tileWidth, width - tx);
            p.drawImage(QPoint(x + tx, y + ty), source, QRect(srcX, srcY, w, h));
        }
    }
}

void FillGradientRect(QPainter& p, const QRect& rect, uint32_t top, uint32_t bottom) {
    const int height = rect.height();
    for (int i = 0; i < 64; ++i) {
        // A band ends where the next one starts, by the same formula, so rounding leaves neither
        // gaps nor overlaps. Below 64 rows some bands are empty and skipped: at height 32, band 0
        // is empty and the first row takes band 1's colour.
        const int y0 = rect.y() + height * i / 64;
        const int y1 = rect.y() + height * (i + 1) / 64;
        if (y1 <= y0) continue;
        auto ch = [&](int shift) {
            // The weights add up to 63, so band 0 has exactly the top colour and band 63 exactly
            // the bottom one.
            return (static_cast<int>((top >> shift) & 0xFF) * (63 - i) + static_cast<int>((bottom >> shift) & 0xFF) * i) /
                   63;
        };
        p.fillRect(QRect(rect.x(), y0, rect.width(), y1 - y0), QColor(ch(0), ch(8), ch(16)));
    }
}

namespace orv::ui {

void DrawFocusRect(QPainter& p, const QRect& rect) {
    if (rect.width() <= 0 || rect.height() <= 0) return;
    // Plain black, not inverted pixels: drawing the rectangle a second time does not remove it,
    // the area has to be repainted.
    const QColor c(0, 0, 0);
    const int l = rect.x(), t = rect.y(), r = rect.x() + rect.width() - 1, b = rect.y() + rect.height() - 1;
    for (int x = l; x <= r; x += 2) {
        p.fillRect(QRect(x, t, 1, 1), c);
        if (((x - l) + (b - t)) % 2 == 0) p.fillRect(QRect(x, b, 1, 1), c);
    }
    for (int y = t; y <= b; y += 2) {
        p.fillRect(QRect(l, y, 1, 1), c);
        if (((r - l) + (y - t)) % 2 == 0) p.fillRect(QRect(r, y, 1, 1), c);
    }
}

}  // namespace orv::ui
