#pragma once
// The drawing tools' pixel work on masks: the twelve brush stamps, the line walk that strings
// them along a segment, and the filled and outlined figures of the shape tools. A mask is a
// monochrome or display-format DeviceBitmap; scale 0 draws black, any other scale white.
// Everything is clipped to the mask; out rectangles are not (they may reach outside).

#include <algorithm>
#include <functional>

#include "image/DeviceBitmap.h"
#include "platform/core/Rect.h"

// Brush shapes (the view's m_nBrushShape).
enum BrushShape : int {
    BRUSH_FINE = 0,
    BRUSH_SQUARE_MEDIUM = 1,
    BRUSH_SQUARE_LARGE = 2,
    BRUSH_SQUARE_XLARGE = 3,
    BRUSH_CIRCLE_SMALL = 4,
    BRUSH_CIRCLE_MEDIUM = 5,
    BRUSH_CIRCLE_LARGE = 6,
    BRUSH_CIRCLE_XLARGE = 7,
    BRUSH_OBLIQUE_LEFT = 8,
    BRUSH_OBLIQUE_RIGHT = 9,
    BRUSH_DIAMOND_MEDIUM = 10,
    BRUSH_DIAMOND_LARGE = 11,
};

// Command id of a brush shape (0..11), 0 for another value.
int BrushShapeCommand(int shape);
// Ellipse pen width and 3-D frame width of a brush shape (shape 0's for another value).
int EllipsePenWidth(int shape);
int FrameWidth(int shape);

// One mask pixel, white or black; outside the mask nothing.
void PutMaskPixel(DeviceBitmap& mask, int x, int y, bool white);
bool IsMaskPixelSet(const DeviceBitmap& mask, int x, int y, bool white);
// The part of `rect` inside the mask, white or black.
void FillMaskRect(DeviceBitmap& mask, const Rect& rect, bool white);

// The digital straight line from (x1, y1) to (x2, y2), start included and end excluded: one
// point per step of the longer axis, rounded to the nearest pixel (halves away from the start).
template <typename Visit>
void WalkLineT(int x1, int y1, int x2, int y2, Visit&& visit) {
    const long long dx = static_cast<long long>(x2) - x1, dy = static_cast<long long>(y2) - y1;
    const long long n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
    auto step = [n](long long d, long long i) {
        const long long num = 2 * d * i;
        return num >= 0 ? (num + n) / (2 * n) : -((-num + n) / (2 * n));
    };
    for (long long i = 0; i < n; ++i) visit(static_cast<int>(x1 + step(dx, i)), static_cast<int>(y1 + step(dy, i)));
}
void WalkLine(int x1, int y1, int x2, int y2, const std::function<void(int, int)>& visit);

// The brush stamp of `shape` at (x, y): scale 0 black, 1 white (image pixels); scale N >= 2 the
// white figure on an N-times mask at mask point (x, y). Returns the image rectangle it covers.
Rect DrawBrushStamp(DeviceBitmap& mask, int x, int y, int shape, int scale);

// Stamps along the segment (the walk, then once more at the end point); the union of the
// stamps. At scale N >= 2 the points are image points, multiplied by N here.
Rect StrokeSegment(DeviceBitmap& mask, int x1, int y1, int x2, int y2, int shape, int scale);

// Figures in mask pixels, right and bottom of boxes exclusive.
// The columns left..right (inclusive) of row y inside the ellipse inscribed in the box; false
// when the row is outside the box.
bool EllipseRowSpan(const Rect& box, int y, int& left, int& right);
void FillEllipseInBox(DeviceBitmap& mask, const Rect& box, bool white);
// Outline of the ellipse inscribed in the box with a pen `penWidth` wide centred on it.
void EllipseOutlineInBox(DeviceBitmap& mask, const Rect& box, int penWidth, bool white);
// Filled polygon with a one-pixel outline; coordinates truncated toward zero by the caller.
struct MaskPoint {
    int x;
    int y;
};
void FillPolygon(DeviceBitmap& mask, const MaskPoint* points, int count, bool white);
