/*
 * Draws brush stamps, strokes, ellipses and polygons into mask bitmaps, either monochrome or
 * 32-bit. StrokeSegment walks a line and calls DrawBrushStamp at its points, uniting the returned
 * rectangles into the touched area. Stamps are built from spans, ellipses, polygons and short
 * lines, which end in PutMaskPixel or FillMaskRect, where black or white becomes the raw value for
 * the mask's depth. Scale 0 draws black and 1 draws white at image size; from 2 upward the mask is
 * that many times larger and stamps are white.
 */
#include "tools/ToolRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// These tables run in parallel, indexed by shape, so a new shape needs an entry in each one and a
// higher limit in ValidShape.
constexpr int kShapeCommands[12] = {33077, 33069, 33068, 33070, 33080, 33079, 33078, 33081, 33074, 33073, 33072, 33071};
constexpr int kPenWidths[12] = {1, 3, 5, 7, 2, 4, 6, 8, 4, 4, 4, 6};
constexpr int kFrameWidths[12] = {1, 2, 3, 4, 1, 2, 3, 4, 2, 2, 2, 3};
// Half-extent of the stamp rectangle at scale 0/1 and at scale N.
constexpr int kRadius01[12] = {0, 1, 2, 3, 1, 2, 3, 4, 4, 4, 2, 3};
// Differs from the table above in the last two entries, because the enlarged diamonds reach
// further than the ones drawn at image size.
constexpr int kRadiusN[12] = {0, 1, 2, 3, 1, 2, 3, 4, 4, 4, 3, 5};

bool ValidShape(int shape) { return shape >= 0 && shape < 12; }

void FillSpan(DeviceBitmap& mask, int l, int t, int r, int b, bool white) {
    FillMaskRect(mask, Rect(l, t, r, b), white);
}

// A one-pixel line, both ends included.
void DrawLineInclusive(DeviceBitmap& mask, int x1, int y1, int x2, int y2, bool white) {
    WalkLineT(x1, y1, x2, y2, [&](int x, int y) { PutMaskPixel(mask, x, y, white); });
    // Put separately from the walk, so a line whose ends coincide still marks one pixel.
    PutMaskPixel(mask, x2, y2, white);
}

}  // namespace

// An unknown shape gives command 0, whereas the two width functions below fall back to shape 0.
int BrushShapeCommand(int shape) { return ValidShape(shape) ? kShapeCommands[shape] : 0; }
int EllipsePenWidth(int shape) { return kPenWidths[ValidShape(shape) ? shape : 0]; }
int FrameWidth(int shape) { return kFrameWidths[ValidShape(shape) ? shape : 0]; }

void PutMaskPixel(DeviceBitmap& mask, int x, int y, bool white) {
    // Pixels off the mask are dropped silently, which lets stamps and outlines hang over its edge.
    if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) return;
    if (mask.IsMonochrome())
        mask.SetRaw(x, y, white ? 1u : 0u);
    else
        mask.SetRaw(x, y, white ? 0x00FFFFFFu : 0u);
}

bool IsMaskPixelSet(const DeviceBitmap& mask, int x, int y, bool white) {
    // Off the mask the answer is false for both colours, so a false for white does not imply
    // black.
    if (x < 0 || y < 0 || x >= mask.Width() || y >= mask.Height()) return false;
    const uint32_t v = mask.GetRaw(x, y);
    if (mask.IsMonochrome()) return (v != 0) == white;
    return white ? (v & 0x00FFFFFFu) != 0 : (v & 0x00FFFFFFu) == 0;
}

void FillMaskRect(DeviceBitmap& mask, const Rect& rect, bool white) {
    if (mask.IsNull() || rect.IsEmpty()) return;
    mask.FillRaw(rect, mask.IsMonochrome() ? (white ? 1u : 0u) : (white ? 0x00FFFFFFu : 0u));
}

void WalkLine(int x1, int y1, int x2, int y2, const std::function<void(int, int)>& visit) {
    WalkLineT(x1, y1, x2, y2, visit);
}

Rect DrawBrushStamp(DeviceBitmap& mask, int x, int y, int shape, int scale) {
    if (!ValidShape(shape)) shape = 0;
    if (scale <= 1) {
        const bool white = scale == 1;
        // Scale 0 therefore erases to black with the same geometry that scale 1 draws in white.
        const int r = kRadius01[shape];
        switch (shape) {
        case BRUSH_FINE:
            PutMaskPixel(mask, x, y, white);
            break;
        case BRUSH_SQUARE_MEDIUM:
        case BRUSH_SQUARE_LARGE:
        case BRUSH_SQUARE_XLARGE:
            FillSpan(mask, x - r, y - r, x + r + 1, y + r + 1, white);
            break;
        case BRUSH_CIRCLE_SMALL:
            // Two crossed bars form a plus sign of five pixels.
            FillSpan(mask, x - 1, y, x + 2, y + 1, white);
            FillSpan(mask, x, y - 1, x + 1, y + 2, white);
            break;
        case BRUSH_CIRCLE_MEDIUM:
            // A 5 x 3 and a 3 x 5 bar together make a 5 x 5 square without its corners.
            FillSpan(mask, x - 2, y - 1, x + 3, y + 2, white);
            FillSpan(mask, x - 1, y - 2, x + 2, y + 3, white);
            break;
        case BRUSH_CIRCLE_LARGE:
        case BRUSH_CIRCLE_XLARGE: {
            // With r = 3 the union of 7 x 3, 5 x 5 and 3 x 7 rectangles gives a rounded disc of 37
            // pixels.
            const int s = r - 1;  // the inner square's half-extent
            FillSpan(mask, x - r, y - 1, x + r + 1, y + 2, white);
            FillSpan(mask, x - s, y - s, x + s + 1, y + s + 1, white);
            FillSpan(mask, x - 1, y - r, x + 2, y + r + 1, white);
            break;
        }
        case BRUSH_OBLIQUE_LEFT:
            // Three neighbouring diagonals are drawn because a single one touches only at pixel
            // corners and would leave gaps when dragged.
            WalkLine(x + 3, y + 2, x - 3, y - 4, [&](int px, int py) { PutMaskPixel(mask, px, py, white); });
            WalkLine(x + 3, y + 3, x - 4, y - 4, [&](int px, int py) { PutMaskPixel(mask, px, py, white); });
            WalkLine(x + 2, y + 3, x - 4, y - 3, [&](int px, int py) { PutMaskPixel(mask, px, py, white); });
            break;
        case BRUSH_OBLIQUE_RIGHT:
            WalkLine(x - 3, y + 2, x + 3, y - 4, [&](int px, int py) { PutMaskPixel(mask, px, py, white); });
            WalkLine(x - 3, y + 3, x + 4, y - 4, [&](int px, int py) { PutMaskPixel(mask, px, py, white); });
            WalkLine(x - 2, y + 3, x + 4, y - 3, [&](int px, int py) { PutMaskPixel(mask, px, py, white); });
            break;
        default:  // diamonds: one row per dy
            for (int dy = -r; dy <= r; ++dy) {
                // The row narrows by one pixel on each side per step from the centre: r = 2 gives
                // widths 1, 3, 5, 3, 1.
                const int w = r - std::abs(dy);
                FillSpan(mask, x - w, y + dy, x + w + 1, y + dy + 1, white);
            }
            break;
        }
        // Right and bottom are exclusive. The rectangle is not clipped to the mask, so it may
        // extend past the edges.
        return Rect(x - r, y - r, x + r + 1, y + r + 1);
    }

    // From here x and y are in enlarged pixels and mark the top left of an N x N cell, not its
    // centre. That is why the far sides below usually reach further than the near ones.
    const int N = scale;
    auto T = [](double v) { return static_cast<int>(v); };  // truncation toward zero
    switch (shape) {
    case BRUSH_FINE:
        FillEllipseInBox(mask, Rect(x, y, x + N, y + N), true);
        break;
    case BRUSH_SQUARE_MEDIUM:
    case BRUSH_SQUARE_LARGE:
    case BRUSH_SQUARE_XLARGE: {
        // The shape's number doubles as its half-extent in cells. With k = 2 and N = 4 the square
        // runs from x - 8 to x + 12, which is five cells.
        const int k = shape;
        FillSpan(mask, x - k * N, y - k * N, x + (k + 1) * N, y + (k + 1) * N, true);
        break;
    }
    case BRUSH_CIRCLE_SMALL:
    case BRUSH_CIRCLE_MEDIUM:
    case BRUSH_CIRCLE_LARGE:
    case BRUSH_CIRCLE_XLARGE: {
        // Circle numbers follow the three squares, so subtracting 3 gives half-extents from 1
        // upward; renumbering the shapes would break this.
        const int k = shape - 3;
        FillEllipseInBox(mask, Rect(x - k * N, y - k * N, x + (k + 1) * N, y + (k + 1) * N), true);
        break;
    }
    case BRUSH_OBLIQUE_LEFT: {
        const MaskPoint p[4] = {{x + 4 * N, y + 3 * N}, {x + 3 * N, y + 4 * N}, {T(x - 3.4 * N), T(y - 2.4 * N)},
                                {T(x - 2.4 * N), T(y - 3.4 * N)}};
        FillPolygon(mask, p, 4, true);
        break;
    }
    case BRUSH_OBLIQUE_RIGHT: {
        const MaskPoint p[4] = {{T(x - 3.5 * N), T(y + 2.5 * N)}, {x - 2 * N, y + 4 * N}, {x + 4 * N, y - 2 * N},
                                {T(x + 2.5 * N), T(y - 3.5 * N)}};
        FillPolygon(mask, p, 4, true);
        break;
    }
    case BRUSH_DIAMOND_MEDIUM: {
        // The -2.3 and +3.3 cells are symmetric about the cell's middle at 0.5, with 2.8 cells on
        // either side.
        const MaskPoint p[4] = {{x, T(y - 2.3 * N)}, {T(x + 3.3 * N), y}, {x, T(y + 3.3 * N)}, {T(x - 2.3 * N), y}};
        FillPolygon(mask, p, 4, true);
        break;
    }
    default: {
        const MaskPoint p[4] = {{x, T(y - 3.5 * N)}, {x + 4 * N, y}, {x, T(y + 4.4 * N)}, {T(x - 3.5 * N), y}};
        FillPolygon(mask, p, 4, true);
        break;
    }
    }
    const int r = kRadiusN[shape];
    // The result goes back to image pixels: x = 43 with N = 4 lies in column 10. The radius covers
    // the furthest vertex, such as 4.4 cells down for the last shape.
    const int cx = x / N, cy = y / N;
    return Rect(cx - r, cy - r, cx + r + 1, cy + r + 1);
}

Rect StrokeSegment(DeviceBitmap& mask, int x1, int y1, int x2, int y2, int shape, int scale) {
    // Callers pass image pixels at every scale. The ends are enlarged before the walk, so stamps
    // advance by enlarged pixels and the stroke's edge stays smooth.
    if (scale >= 2) x1 *= scale, y1 *= scale, x2 *= scale, y2 *= scale;
    Rect out;
    WalkLineT(x1, y1, x2, y2, [&](int x, int y) {
        out.Union(out, DrawBrushStamp(mask, x, y, shape, scale));
    });
    // The explicit stamp at the end makes a segment of zero length, such as a click, leave a mark.
    out.Union(out, DrawBrushStamp(mask, x2, y2, shape, scale));
    return out;
}

bool EllipseRowSpan(const Rect& box, int y, int& left, int& right) {
    if (box.IsEmpty() || y < box.top || y >= box.bottom) return false;
    // Pixel centres inside the ellipse; at least the centre column(s) of every row of the box,
    // so a box one pixel thick is filled and no row of the box is lost.
    const double cx = (static_cast<double>(box.left) + box.right) / 2.0;
    const double cy = (static_cast<double>(box.top) + box.bottom) / 2.0;
    const double rx = box.Width() / 2.0, ry = box.Height() / 2.0;
    const double v = (y + 0.5 - cy) / ry;
    // The max keeps rounding from passing a negative number to sqrt. For a 4 x 4 box at the
    // origin, row 0 has v = -0.75 and half = 1.32, giving columns 1 to 2; row 1 gives 0 to 3.
    const double half = rx * std::sqrt(std::max(0.0, 1.0 - v * v));
    int l = static_cast<int>(std::ceil(cx - half - 0.5));
    int r = static_cast<int>(std::floor(cx + half - 0.5));
    // No pixel centre fell inside. An odd width then takes its one middle column and an even width
    // its two.
    if (l > r) {
        l = static_cast<int>(std::floor(cx - 0.5));
        r = static_cast<int>(std::ceil(cx - 0.5));
    }
    left = std::max(l, box.left);
    right = std::min(r, box.right - 1);
    return left <= right;
}

void FillEllipseInBox(DeviceBitmap& mask, const Rect& box, bool white) {
    const int top = std::max(box.top, 0), bottom = std::min(box.bottom, mask.Height());
    for (int y = top; y < bottom; ++y) {
        int l = 0, r = 0;
        // EllipseRowSpan returns an inclusive right column while FillSpan expects an exclusive
        // edge, hence r + 1.
        if (EllipseRowSpan(box, y, l, r)) FillSpan(mask, l, y, r + 1, y + 1, white);
    }
}

void EllipseOutlineInBox(DeviceBitmap& mask, const Rect& box, int penWidth, bool white) {
    if (box.IsEmpty()) return;
    penWidth = std::max(penWidth, 1);
    // The path runs through the centres of the box's edge pixels; the pen is centred on it.
    const double cx = (static_cast<double>(box.left) + box.right) / 2.0;
    const double cy = (static_cast<double>(box.top) + box.bottom) / 2.0;
    // One is subtracted because the path joins pixel centres. A 10-pixel box has rx = 4.5, so a
    // pen of 1 lies between radii 5 and 4 and just touches the box edge.
    const double rx = (box.Width() - 1) / 2.0, ry = (box.Height() - 1) / 2.0;
    const double half = penWidth / 2.0;
    const double ox = rx + half, oy = ry + half, ix = rx - half, iy = ry - half;
    // A wide pen spills outside the box: a pen of 4 adds 1.5 pixels per side, and the scanned
    // margin of 3 covers it.
    const int reach = penWidth / 2 + 1;
    const int top = std::max(box.top - reach, 0), bottom = std::min(box.bottom + reach, mask.Height());
    const int left = std::max(box.left - reach, 0), right = std::min(box.right + reach, mask.Width());
    for (int y = top; y < bottom; ++y) {
        const double dy = y + 0.5 - cy;
        for (int x = left; x < right; ++x) {
            const double dx = x + 0.5 - cx;
            const double outer = (dx * dx) / (ox * ox) + (dy * dy) / (oy * oy);
            if (outer > 1.0) continue;
            // When the pen is at least as thick as the ellipse, an inner radius is zero or
            // negative. There is then no hole, the shape fills solid, and the division is skipped.
            const bool inside = ix > 0 && iy > 0 && (dx * dx) / (ix * ix) + (dy * dy) / (iy * iy) < 1.0;
            if (!inside) PutMaskPixel(mask, x, y, white);
        }
    }
}

void FillPolygon(DeviceBitmap& mask, const MaskPoint* points, int count, bool white) {
    // Fewer than three points draw nothing, not even an outline.
    if (count < 3) return;
    int minY = points[0].y, maxY = points[0].y;
    for (int i = 1; i < count; ++i) minY = std::min(minY, points[i].y), maxY = std::max(maxY, points[i].y);
    minY = std::max(minY, 0);
    maxY = std::min(maxY, mask.Height() - 1);
    std::vector<double> xs;
    for (int y = minY; y <= maxY; ++y) {
        // Vertices are whole numbers, so sampling at half rows means a scan line does not pass
        // through one.
        const double sy = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const MaskPoint& a = points[i];
            const MaskPoint& b = points[(i + 1) % count];
            // Skips edges that do not cross this scan line. Horizontal edges are among them, which
            // keeps b.y - a.y from being zero below.
            if ((a.y <= sy) == (b.y <= sy)) continue;
            xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        std::sort(xs.begin(), xs.end());
        // A closed outline is crossed an even number of times, so sorted crossings pair up as
        // entry and exit. Crossings 1.25 and 6.75 fill columns 1 to 6.
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int l = static_cast<int>(std::ceil(xs[i] - 0.5));
            const int r = static_cast<int>(std::floor(xs[i + 1] - 0.5));
            if (l <= r) FillSpan(mask, l, y, r + 1, y + 1, white);
        }
    }
    // The outline adds edge pixels whose centres lie just outside, including the lowest vertex
    // row, which the scan at y + 0.5 misses. Thin polygons thus stay connected.
    for (int i = 0; i < count; ++i) {
        const MaskPoint& a = points[i];
        const MaskPoint& b = points[(i + 1) % count];
        DrawLineInclusive(mask, a.x, a.y, b.x, b.y, white);
    }
}
