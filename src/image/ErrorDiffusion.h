#pragma once
// Floyd-Steinberg error diffusion onto a palette, and the mappings of pictures onto colour
// tables by the nearest-colour search.

#include "image/PackedDib.h"
#include "platform/core/Progress.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

class DeviceBitmap;

// Builds the tables of the 7/16, 5/16, 3/16 and 1/16 shares of every error -256..255 on the
// first call; later calls return at once.
void InitDiffusionTables();

// An 8-bit bitmap of a 24-bit one on the palette: the colour table holds the palette's first 256
// entries (black past its end), the pixels are positions among the first `count` entries (1..256).
// With `dither` the colours are diffused left to right, bottom row first. Null when the source is
// not 24 bits or memory runs out. With `showProgress`, a large picture shows the status-bar
// progress (for a command of its own).
PackedDib DiffuseDibToPalette(const PackedDib& dib, const Palette& palette, int count, bool dither,
                              bool showProgress = false);

// An 8-bit bitmap of a 32-bit one mapped onto a table of 1 << bits RGB triples (red, green,
// blue). On entry *transparentIndex is the table's transparent colour or -1; with a transparent
// colour the result keeps slot (1 << bits) - 1 for it and pixels with alpha below 128 take that
// slot. *transparentIndex receives the result's transparent index. Null when the source is not
// 32 bits, bits is not 1..8 or memory runs out.
PackedDib MapDib32ToColorTable(const PackedDib& dib, int bits, const uint8_t* rgbTable, int* transparentIndex);

// Fills the pixels of an 8-bit block with the position of the palette entry nearest (smallest
// sum of absolute differences, lowest position on ties) to the colour the device bitmap shows at
// the same place. The block must be an 8-bit block the program built (CreateDib).
void MapDibToPaletteIndices(PackedDib& dib, const DeviceBitmap& bitmap, const Palette& palette);

namespace orv {

// Shares of an error e (index e + 256): share k/16 is (k*e + 8) / 16 for e >= 0 and
// -((k*(-e) + 8) / 16) below, so halves round away from zero.
struct DiffusionTables {
    int32_t seven[512];
    int32_t five[512];
    int32_t three[512];
    int32_t one[512];
};
const DiffusionTables& GetDiffusionTables();

inline int ClampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// The diffusion kernel shared by every reduction. `fill(storedRow, rgb)` writes the red, green
// and blue of a stored source row as 3 * width ints; `choose(r, g, b, chosen)` returns the index
// written for the clamped colour and puts the chosen entry's red, green, blue into chosen[0..2].
// Rows go in storage order, each left to right; errors go 7/16 right, 5/16 below, 3/16
// below-left and 1/16 below-right ("below" being the next stored row). False when the two
// error rows cannot be allocated, or when the work was asked to stop (orv::ReadStopped).
template <class Fill, class Choose>
bool DiffuseRows(int width, int height, uint8_t* dstBits, size_t dstStride, Fill&& fill, Choose&& choose)
{
    const size_t n = static_cast<size_t>(width) * 3;
    std::unique_ptr<int32_t[]> rowA(new (std::nothrow) int32_t[n]);
    std::unique_ptr<int32_t[]> rowB(new (std::nothrow) int32_t[n]);
    if (!rowA || !rowB)
        return false;
    const DiffusionTables& t = GetDiffusionTables();
    const int32_t* s7 = t.seven + 256;
    const int32_t* s5 = t.five + 256;
    const int32_t* s3 = t.three + 256;
    const int32_t* s1 = t.one + 256;
    int32_t* cur = rowA.get();
    int32_t* next = rowB.get();
    fill(0, cur);
    for (int y = 0; y < height; ++y) {
        if (orv::ReadStopped())
            return false;
        const bool last = y == height - 1;
        if (!last)
            fill(y + 1, next);
        uint8_t* dst = dstBits + dstStride * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x) {
            int32_t* c = cur + 3 * x;
            const int r = ClampByte(c[0]);
            const int g = ClampByte(c[1]);
            const int b = ClampByte(c[2]);
            int chosen[3];
            dst[x] = static_cast<uint8_t>(choose(r, g, b, chosen));
            const int er = r - chosen[0];
            const int eg = g - chosen[1];
            const int eb = b - chosen[2];
            const bool right = x + 1 < width;
            if (right) {
                c[3] += s7[er];
                c[4] += s7[eg];
                c[5] += s7[eb];
            }
            if (!last) {
                int32_t* d = next + 3 * x;
                d[0] += s5[er];
                d[1] += s5[eg];
                d[2] += s5[eb];
                if (x > 0) {
                    d[-3] += s3[er];
                    d[-2] += s3[eg];
                    d[-1] += s3[eb];
                }
                if (right) {
                    d[3] += s1[er];
                    d[4] += s1[eg];
                    d[5] += s1[eb];
                }
            }
        }
        int32_t* swap = cur;
        cur = next;
        next = swap;
    }
    return true;
}

}  // namespace orv
