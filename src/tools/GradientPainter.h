#pragma once
// The geometry of the gradient fills, shared by the 32-bit builder and the fill painter of the
// formats without alpha: which rectangles take which step of the gradient. The caller paints
// each rectangle in the colour of step t of n (t already reflected).

#include <functional>

#include "platform/core/Rect.h"

// (rect, t, n): the rectangle, clipped to the clip rectangle and never empty.
using GradientRectFn = std::function<void(const Rect&, int, int)>;

// Paints `area` (left, top, width, height as the builders take them) in the mode (+10 for a
// reflected gradient); rectangles are clipped to `clip`, steps come from the unclipped area.
// Mode 0 and unknown modes give step 0 of 1 over the whole clip rectangle.
void PaintGradient(const Rect& clip, const Rect& area, int mode, const GradientRectFn& paint);
