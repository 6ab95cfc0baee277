#pragma once
// Small drawing functions the program's windows share: fills, frames, texts on a fill, bitmap
// copies. Colours are COLORREF values (0x00BBGGRR). Rectangles are QRect used as the program's
// rectangles: they cover x .. x + width - 1 and y .. y + height - 1, so "right" below means
// x + width (exclusive) and "bottom" y + height.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;

// COLORREF from channels, and to a QColor.
constexpr uint32_t MakeColorRef(int r, int g, int b) {
    return static_cast<uint32_t>(r & 0xFF) | (static_cast<uint32_t>(g & 0xFF) << 8) |
           (static_cast<uint32_t>(b & 0xFF) << 16);
}
inline QColor ColorRefToQColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline uint32_t QColorToColorRef(const QColor& c) { return MakeColorRef(c.red(), c.green(), c.blue()); }

// The screen's bits per pixel, measured once.
int GetScreenColorBits();

void FillRectColor(QPainter& p, const QRect& rect, uint32_t color);

// A frame inside the rectangle, n pixels thick.
void FrameSolidRect(QPainter& p, const QRect& rect, uint32_t color, int thickness = 1);

// n nested one-pixel 3-D frames: raised has the light colour top-left, sunken the dark one.
void Draw3dFrame(QPainter& p, const QRect& rect, bool sunken, int thickness, uint32_t light, uint32_t dark);

void FillSolidEllipse(QPainter& p, const QRect& rect, uint32_t color);

// Marks a rectangle as selected: every other pixel (a checkerboard starting with the top-left
// pixel) takes the colour. Works on width + 1 by height + 1 pixels, right and bottom included.
bool DrawHatchedHighlight(QPainter& p, const QRect& rect, uint32_t color);

// Fills the rectangle, then draws the text moved by (dx, dy) with the Qt alignment and text
// flags. Returns the height of the drawn text.
int DrawTextOnFill(QPainter& p, QRect rect, const QString& text, const QFont& font, uint32_t textColor,
                   int flags, uint32_t fillColor, int dx, int dy);
int DrawTextTransparent(QPainter& p, const QRect& rect, const QString& text, const QFont& font, uint32_t color,
                        int flags);
// The text three times: (+d, +d) in the third colour, (-d, -d) in the second, then in place.
int DrawEngravedText(QPainter& p, const QRect& rect, const QString& text, const QFont& font, uint32_t first,
                     int flags, uint32_t second, uint32_t third, int d);

// Copies part of a bitmap; width and height 0 mean the bitmap's own.
void BlitBitmap(QPainter& p, const QImage& bitmap, int x, int y, int srcX, int srcY, int width, int height);
// Copies the source rectangle left..right, top..bottom with right and bottom included.
void BlitBitmapPart(QPainter& p, const QImage& bitmap, int x, int y, int left, int top, int right, int bottom);
void GetBitmapSize(const QImage& bitmap, int* width, int* height);

// A raised one-pixel frame with softened corners (edits and lists of the toolkit).
void DrawSoftFrame(QPainter& p, const QRect& rect, uint32_t light, uint32_t dark);

// One-pixel frame of the window colour one pixel outside the rectangle, RGB(120,124,135) beyond.
void DrawDoubleFrame(QPainter& p, QRect rect);

// Covers the destination with copies of the tile, row by row; the last ones are cut.
void TileBitBlt(QPainter& p, int x, int y, int width, int height, const QImage& source, int srcX, int srcY,
                int tileWidth, int tileHeight);

// Top to bottom in 64 bands from the top colour to the bottom colour.
void FillGradientRect(QPainter& p, const QRect& rect, uint32_t top, uint32_t bottom);

namespace orv::ui {
// Step i of 10 from the colour towards white / black.
uint32_t LightenColorRef(uint32_t color, int step);
uint32_t DarkenColorRef(uint32_t color, int step);
}  // namespace orv::ui

namespace orv::ui {
// A dotted one-pixel focus rectangle (every other pixel, starting at the top-left corner).
void DrawFocusRect(QPainter& p, const QRect& rect);
}  // namespace orv::ui
