#pragma once
// The colour-to-transparency tool of the image view: the region connected to a pixel as a mask
// (flood fill), and the lowering of alpha where colours resemble the clicked one.
//
// Both take 32-bit packed bitmaps, leave them unchanged and return new bitmaps the caller owns.
// Positions count x from the left and y from the top.

#include "image/PackedDib.h"

// The 4-connected region around (x, y) whose colours lie within `tolerance` of the seed colour
// (|red1 - red2| + |green1 - green2| + |blue1 - blue2|, alpha ignored), as a 32-bit mask of the
// image's size: (255, 255, 255, 255) in the region, the pixels of `mask` elsewhere (a new mask of
// (0, 0, 0, 0) when `mask` is null). The fill runs down and up whole columns and then looks at
// the columns to the left and right, depth first; it marks filled pixels magenta in a private
// copy, so its walks also follow unfilled pixels near magenta, and a seed that is magenta itself
// fills nothing. A seed outside the image fills nothing. Null for an image that is not 32 bits, a
// mask of another size or depth, or a failed allocation (the given mask is released then).
PackedDib FloodFillDib(const PackedDib& dib, int x, int y, int tolerance, PackedDib mask = nullptr);

// A copy of the image whose alpha is lowered where the colour is close to the one at (x, y):
// with c = max(1, tolerance / 5) and d the squared colour distance to the key (capped at
// 255 x c), the alpha drops by min(alpha, 255 - d / c). With `contiguous` only the flood-filled
// region around the point (fill tolerance 2c), softened by a blur, is affected. Null for an
// image that is not 32 bits, a point outside it or a failed allocation. With `showProgress`, a
// large picture shows the status-bar progress of the blur and of lowering the alpha.
PackedDib MakeColorTransparentAt(const PackedDib& dib, int x, int y, bool contiguous, int tolerance,
                                 bool showProgress = false);
