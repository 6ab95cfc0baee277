/*
 * Works out from the two side lengths how an image divides into square frames; the outputs are
 * written only when the answer is true.
 */
#include "util/StripFrames.h"

#include <algorithm>
#include <cstdint>

bool FindStripFrameGrid(int width, int height, int& columns, int& rows) {
    if (width <= 0 || height <= 0 || width == height)
        return false;
    const int64_t w = width;
    const int64_t h = height;
    const int64_t c = std::max(w, h) / std::min(w, h);
    if (c <= 1)
        return false;
    // 64 x 16 gives c = 4, and 16 * 4 is 64 again: 4 columns, 1 row.
    if (w == h * c) {
        columns = static_cast<int>(c);
        rows = 1;
        return true;
    }
    if (h == w * c) {
        columns = 1;
        rows = static_cast<int>(c);
        return true;
    }
    for (int i = 2; i <= 20; ++i) {
        for (int j = 2; j <= 20; ++j) {
            // 100 x 40 passes at i = 2, j = 5: the cell is 20 and 2 * 20 is 40.
            const int64_t cell = w / j;
            if (cell > 15 && i * cell == h) {
                columns = j;
                rows = i;
                return true;
            }
        }
    }
    return false;
}
