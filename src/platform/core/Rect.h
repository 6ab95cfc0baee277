#pragma once
// The model's rectangle: left and top inclusive, right and bottom exclusive (as GDI's RECT).
// Widgets use QRect (inclusive corners); the two meet only in platform/QtConvert.h.
// Arithmetic saturates at the int range instead of overflowing, so rectangles taken from
// damaged files cannot cause undefined behaviour.

#include <algorithm>
#include <climits>
#include <cstdint>

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr Rect() = default;
    constexpr Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr int Width() const { return Clamp(int64_t{right} - left); }
    constexpr int Height() const { return Clamp(int64_t{bottom} - top); }

    // No area: right <= left or bottom <= top.
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    // All four edges zero.
    constexpr bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }

    constexpr void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    constexpr void SetRectEmpty() { SetRect(0, 0, 0, 0); }

    // Swaps edges so that left <= right and top <= bottom.
    constexpr void Normalize() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }

    // Exclusive edges: a point on the right or bottom edge is outside.
    constexpr bool PtInRect(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }

    constexpr void Offset(int dx, int dy) {
        left = Clamp(int64_t{left} + dx), right = Clamp(int64_t{right} + dx);
        top = Clamp(int64_t{top} + dy), bottom = Clamp(int64_t{bottom} + dy);
    }
    constexpr void Inflate(int dx, int dy) {
        left = Clamp(int64_t{left} - dx), right = Clamp(int64_t{right} + dx);
        top = Clamp(int64_t{top} - dy), bottom = Clamp(int64_t{bottom} + dy);
    }
    constexpr void Deflate(int dx, int dy) { Inflate(-std::max(dx, -INT_MAX), -std::max(dy, -INT_MAX)); }

    // This := a ∩ b. An empty result becomes the all-zero rectangle; returns false then.
    constexpr bool Intersect(const Rect& a, const Rect& b) {
        Rect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom));
        if (r.IsEmpty()) {
            SetRectEmpty();
            return false;
        }
        *this = r;
        return true;
    }

    // This := the smallest rectangle holding a and b; an empty operand is ignored. When both are
    // empty the result is the all-zero rectangle and the answer false.
    constexpr bool Union(const Rect& a, const Rect& b) {
        if (a.IsEmpty() && b.IsEmpty()) {
            SetRectEmpty();
            return false;
        }
        if (a.IsEmpty()) return *this = b, true;
        if (b.IsEmpty()) return *this = a, true;
        *this = Rect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                     std::max(a.bottom, b.bottom));
        return true;
    }

    constexpr bool operator==(const Rect&) const = default;

private:
    static constexpr int Clamp(int64_t v) {
        return static_cast<int>(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
    }
};
