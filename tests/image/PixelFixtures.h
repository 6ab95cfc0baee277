#pragma once
// Small pictures for the pixel tests, written and read through the raw bytes of packed bitmaps
// so that the code under test is not used to check itself.

#include "image/PackedDib.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace pixfix {

inline uint8_t* StoredRow(PackedDib& dib, int storedRow)
{
    const uint8_t* p = dib.Data();
    return GetDibBits(dib.Data()) + DibRowBytes(GetDibWidth(p), GetDibBitCount(p)) * static_cast<size_t>(storedRow);
}

inline const uint8_t* StoredRow(const PackedDib& dib, int storedRow)
{
    const uint8_t* p = dib.Data();
    return GetDibBits(p) + DibRowBytes(GetDibWidth(p), GetDibBitCount(p)) * static_cast<size_t>(storedRow);
}

// Row `y` counted from the top of the picture.
inline uint8_t* TopRow(PackedDib& dib, int y)
{
    return StoredRow(dib, GetDibHeight(dib.Data()) - 1 - y);
}
inline const uint8_t* TopRow(const PackedDib& dib, int y)
{
    return StoredRow(dib, GetDibHeight(dib.Data()) - 1 - y);
}

// A 24-bit picture from 0xRRGGBB values listed row by row from the top.
inline PackedDib Make24(int w, int h, const std::vector<uint32_t>& rgb)
{
    PackedDib dib = CreateDib(w, h, 24);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = rgb[static_cast<size_t>(y) * w + x];
            uint8_t* d = TopRow(dib, y) + 3 * x;
            d[0] = c & 0xFF;
            d[1] = (c >> 8) & 0xFF;
            d[2] = (c >> 16) & 0xFF;
        }
    return dib;
}

// A 32-bit picture from 0xAARRGGBB values listed row by row from the top.
inline PackedDib Make32(int w, int h, const std::vector<uint32_t>& argb)
{
    PackedDib dib = CreateDib(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t c = argb[static_cast<size_t>(y) * w + x];
            uint8_t* d = TopRow(dib, y) + 4 * x;
            d[0] = c & 0xFF;
            d[1] = (c >> 8) & 0xFF;
            d[2] = (c >> 16) & 0xFF;
            d[3] = (c >> 24) & 0xFF;
        }
    return dib;
}

// A 1-, 4- or 8-bit picture of indices (row by row from the top) with a table of 0xRRGGBB (cut
// to the depth's table size).
inline PackedDib MakeIndexed(int bits, int w, int h, const std::vector<int>& indices, const std::vector<uint32_t>& table)
{
    PackedDib dib = CreateDib(w, h, static_cast<uint16_t>(bits));
    uint8_t* t = dib.Data() + 40;
    for (size_t i = 0; i < table.size() && i < (size_t{1} << bits); ++i) {
        t[4 * i] = table[i] & 0xFF;
        t[4 * i + 1] = (table[i] >> 8) & 0xFF;
        t[4 * i + 2] = (table[i] >> 16) & 0xFF;
        t[4 * i + 3] = 0;
    }
    for (int y = 0; y < h; ++y) {
        uint8_t* row = TopRow(dib, y);
        for (int x = 0; x < w; ++x) {
            const int v = indices[static_cast<size_t>(y) * w + x];
            if (bits == 8)
                row[x] = static_cast<uint8_t>(v);
            else if (bits == 4)
                row[x / 2] |= static_cast<uint8_t>((x & 1) ? v : v << 4);
            else
                row[x / 8] |= static_cast<uint8_t>(v << (7 - x % 8));
        }
    }
    return dib;
}

// The index of an 8-bit pixel, y from the top.
inline int Index8(const PackedDib& dib, int x, int y)
{
    return TopRow(dib, y)[x];
}

// 0xRRGGBB of a 24-bit pixel, y from the top.
inline uint32_t Rgb24(const PackedDib& dib, int x, int y)
{
    const uint8_t* s = TopRow(dib, y) + 3 * x;
    return (uint32_t(s[2]) << 16) | (uint32_t(s[1]) << 8) | s[0];
}

// 0xRRGGBB of colour-table entry i of a block with a 40-byte header.
inline uint32_t TableRgb(const PackedDib& dib, int i)
{
    const uint8_t* t = dib.Data() + 40 + 4 * i;
    return (uint32_t(t[2]) << 16) | (uint32_t(t[1]) << 8) | t[0];
}

// A palette of 0xRRGGBB values.
inline Palette PaletteOf(const std::vector<uint32_t>& rgb)
{
    Palette p;
    for (uint32_t c : rgb)
        p.entries.push_back(PALETTEENTRY{uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c), 0});
    return p;
}

}  // namespace pixfix
