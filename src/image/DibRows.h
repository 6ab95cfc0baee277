#pragma once
// Row access for the pixel kernels: a checked view of a packed bitmap's rows and colour table,
// and decoders that turn one stored row of any depth into blue, green, red, alpha bytes.

#include "image/PackedDib.h"

#include <cstddef>
#include <cstdint>

namespace orv {

// A validated view of a block. `bits` points at the first stored row (the bottom row of the
// picture); rows are `stride` bytes apart. For 1, 4 and 8 bits the table is widened to 2, 16 or
// 256 four-byte entries, those past the block's own table black, so any pixel value can be looked
// up; other depths leave it unset.
struct DibRows {
    const uint8_t* bits = nullptr;
    size_t stride = 0;
    int width = 0;
    int height = 0;
    int bitCount = 0;  // 1, 4, 8, 15, 16, 24 or 32
    int tableColors = 0;
    RGBQUAD table[256];

    const uint8_t* Row(int storedRow) const { return bits + stride * static_cast<size_t>(storedRow); }
};

// Fills `rows` when the block has a 40- or 12-byte header, positive sides, one of the depths
// 1, 4, 8, 15, 16, 24 and 32, no run-length compression, and a table and pixel area that fit in
// the block. Rows start after the table, or after the three masks of a BI_BITFIELDS header.
bool OpenDibRows(const PackedDib& dib, DibRows& rows);

// Decodes `count` pixels of a stored row from column `first` into out[4 * i ...] as blue, green,
// red, alpha. Depths below 32 give alpha 255. 16 bits are read as 5-6-5, 15 bits as 5-5-5, each
// component shifted up without filling the low bits.
void DecodeRowBgra(const DibRows& rows, int storedRow, int first, int count, uint8_t* out);

// The pixel area of a block the program built itself (CreateDib): first row and row size.
uint8_t* DibPixelsOf(PackedDib& dib, size_t& stride);

// Colour table of an 8-bit block the program built itself (256 entries).
RGBQUAD* DibTableOf(PackedDib& dib);

// Windows' MulDiv for non-negative operands: a * b / c rounded to the nearest, halves upwards.
inline int MulDivRound(int a, int b, int c)
{
    if (c == 0)
        return -1;
    return static_cast<int>((static_cast<int64_t>(a) * b + c / 2) / c);
}

}  // namespace orv
