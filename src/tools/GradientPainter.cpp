/*
 * Splits a gradient fill into rectangles of one step each and hands them to a callback with step
 * number t and step count n. PaintGradient decodes the mode and draws rows or columns itself, or
 * leaves rings and sweeps to the helpers. All output passes through Emit, which clips it. The
 * angle mode can paint a pixel several times, so the callback must overwrite and the order of
 * calls matters there.
 */
#include "tools/GradientPainter.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "tools/ToolFill.h"
#include "tools/ToolRaster.h"

namespace {

// An empty intersection makes no call, so callers may pass rectangles that lie partly or wholly
// outside the clip.
void Emit(const Rect& clip, const Rect& r, int t, int n, const GradientRectFn& paint) {
    Rect c;
    if (c.Intersect(r, clip)) paint(c, t, n);
}

void PaintRadial(const Rect& clip, int ox, int oy, int aw, int ah, bool reflected, const GradientRectFn& paint) {
    const int R = aw < ah ? ah / 2 : aw / 2;
    if (R <= 0) {
        // Too small for a ring: the primary colour.
        Emit(clip, Rect(ox, oy, ox + aw + 1, oy + ah + 1), 0, 1, paint);
        return;
    }
    // Ring k >= 1 fills the ellipse of the box computed from m = R - (k - 1); later rings paint
    // over earlier ones, so each pixel takes the innermost ring that covers it. Rows are painted
    // from the inside out, each pixel once.
    std::vector<Rect> boxes(R);
    // Index 0 stays unused, as step 0 is the plain rectangle around the rings. For aw = 20, ah =
    // 10, R is 10: k = 1 gives the box (0, 0, 21, 11), the full extent, and k = 9 gives (8, 4, 13,
    // 7), both relative to the origin.
    for (int k = 1; k < R; ++k) {
        const int m = R - (k - 1);
        int bx, by, bw, bh;
        if (aw < ah) {
            const int o = static_cast<int>(static_cast<long long>(m) * aw / R);
            bx = (aw - o) / 2, by = (ah - 2 * m) / 2, bw = o + 2, bh = 2 * m + 2;
        } else {
            const int o = static_cast<int>(static_cast<long long>(m) * ah / R);
            bx = (aw - 2 * m) / 2, by = (ah - o) / 2, bw = 2 * m + 2, bh = o + 2;
        }
        // No outline: the interior leaves out the box's last column and row.
        boxes[k] = Rect(ox + bx, oy + by, ox + bx + bw - 1, oy + by + bh - 1);
    }
    const Rect outer(ox, oy, ox + aw + 1, oy + ah + 1);
    Rect rows;
    if (!rows.Intersect(outer, clip)) return;
    for (int y = rows.top; y < rows.bottom; ++y) {
        // L to Rr are the columns of this row already painted, starting empty. A wider ring adds
        // only what sticks out: with 8 to 12 done, a span of 6 to 14 paints 6 to 7 and 13 to 14.
        // This works because the spans of one row lie around a common centre and leave no gap.
        int L = INT_MAX, Rr = INT_MIN;
        auto paintPart = [&](int l, int r, int k) {  // inclusive columns
            auto piece = [&](int a, int b) {
                if (a <= b) Emit(clip, Rect(a, y, b + 1, y + 1), ReflectStep(k, R, reflected), R, paint);
            };
            if (L > Rr) {
                piece(l, r);
            } else {
                piece(l, std::min(r, L - 1));
                piece(std::max(l, Rr + 1), r);
            }
            L = std::min(L, l), Rr = std::max(Rr, r);
        };
        for (int k = R - 1; k >= 1; --k) {
            int l = 0, r = 0;
            if (EllipseRowSpan(boxes[k], y, l, r)) paintPart(l, r, k);
        }
        // The remaining corners and edges outside the largest ellipse take step 0.
        paintPart(outer.left, outer.right - 1, 0);
    }
}

// A walker goes clockwise round the border from the top left corner, and each stop draws a line to
// the centre with its own step. Lines overlap near the centre, where the last one wins. For 10 x
// 10 the walker makes 36 stops while P is 40, so the side count ends the loop before j reaches P.
void PaintAngle(const Rect& clip, int ox, int oy, int aw, int ah, bool reflected, const GradientRectFn& paint) {
    const int cx = ox + aw / 2, cy = oy + ah / 2;
    const int P = 2 * aw + 2 * ah;
    int x = ox, y = oy, side = 0;
    for (int j = 0; j < P && side < 4; ++j) {
        const int t = ReflectStep(j, P, reflected);
        auto dot = [&](int px, int py) { Emit(clip, Rect(px, py, px + 1, py + 1), t, P, paint); };
        // Centre to the walker and back: every pixel of the line, both ends.
        WalkLineT(cx, cy, x, y, dot);
        WalkLineT(x, y, cx, cy, dot);
        switch (side) {
        case 0:
            if (++x >= ox + aw - 1) ++side;
            break;
        case 1:
            if (++y >= oy + ah - 1) ++side;
            break;
        case 2:
            if (--x <= ox) ++side;
            break;
        default:
            if (--y <= oy) ++side;
            break;
        }
    }
}

}  // namespace

void PaintGradient(const Rect& clip, const Rect& area, int mode, const GradientRectFn& paint) {
    bool reflected = false;
    // Reflection arrives packed into the mode as plus 10, the form BuilderFillMode produces: 12
    // means mode 2 reflected.
    if (mode > 9) mode -= 10, reflected = true;
    const int ox = area.left, oy = area.top, aw = area.Width(), ah = area.Height();
    // An area of width or height 1 leaves no room to sweep round a centre, so a reflected linear
    // gradient along the longer side replaces it.
    if (mode == FILL_ANGLE && aw == 1) mode = FILL_VERTICAL, reflected = true;
    else if (mode == FILL_ANGLE && ah == 1) mode = FILL_HORIZONTAL, reflected = true;
    switch (mode) {
    case FILL_VERTICAL:
        for (int m = 0; m < ah; ++m)
            Emit(clip, Rect(ox, oy + m, ox + aw + 1, oy + m + 1), ReflectStep(m, ah, reflected), ah, paint);
        break;
    case FILL_HORIZONTAL:
        for (int l = 0; l < aw; ++l)
            Emit(clip, Rect(ox + l, oy, ox + l + 1, oy + ah + 1), ReflectStep(l, aw, reflected), aw, paint);
        break;
    case FILL_RADIAL:
        PaintRadial(clip, ox, oy, aw, ah, reflected, paint);
        break;
    case FILL_ANGLE:
        if (aw > 0 && ah > 0) PaintAngle(clip, ox, oy, aw, ah, reflected, paint);
        break;
    default:
        // Any other mode is a solid fill: the whole clip in one call, regardless of the area.
        Emit(clip, clip, 0, 1, paint);
        break;
    }
}
