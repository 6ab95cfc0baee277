/*
 * Puts rectangle edges in ascending order in place, treating the horizontal and vertical pairs
 * independently.
 */
#include "util/RectUtils.h"

#include <utility>

void NormalizeRect(Rect& rect) {
    rect.Normalize();
}

void NormalizeRect(int& left, int& top, int& right, int& bottom) {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}
