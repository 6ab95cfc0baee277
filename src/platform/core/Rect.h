#pragma once
// The rectangle of the model and the pixel code: left and top inclusive, right and bottom
// exclusive (so width = right - left). Widgets convert to and from their own inclusive
// rectangles in one place.

#include <algorithm>

namespace orv {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // Empty when it covers no pixel (also when right < left or bottom < top).
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }

    // The common part of two rectangles; an empty rectangle when they do not meet.
    constexpr Rect Intersected(const Rect& o) const {
        Rect r(std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom));
        return r.IsEmpty() ? Rect() : r;
    }
    constexpr Rect Offset(int dx, int dy) const { return Rect(left + dx, top + dy, right + dx, bottom + dy); }

    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace orv
