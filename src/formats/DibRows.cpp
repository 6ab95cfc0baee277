/*
 * Reads the colour table of a packed bitmap once, then expands stored rows to three bytes per
 * pixel, looking palette indices up in that table.
 */
#include "formats/DibRows.h"

#include <cstring>

namespace orv {

std::vector<RGBQUAD> DibColorTable(const PackedDib& dib, const DibInfo& info) {
    std::vector<RGBQUAD> table(static_cast<size_t>(info.tableColors));
    for (int i = 0; i < info.tableColors; ++i) table[static_cast<size_t>(i)] = GetDibTableEntry(dib, info, i);
    return table;
}

void DibRowToBgr(const PackedDib& dib, const DibInfo& info, const std::vector<RGBQUAD>& table, int storedRow,
                 uint8_t* out) {
    const uint8_t* src = dib.Data() + info.bitsOffset + info.rowBytes * static_cast<size_t>(storedRow);
    const int width = info.width;
    if (info.bitCount == 24) {
        std::memcpy(out, src, static_cast<size_t>(width) * 3);
        return;
    }
    if (info.bitCount == 32) {
        // Only the first three of each four bytes are copied, which drops the alpha.
        for (int x = 0; x < width; ++x) std::memcpy(out + 3 * x, src + 4 * x, 3);
        return;
    }
    static const RGBQUAD kBlack{};
    const int count = static_cast<int>(table.size());
    for (int x = 0; x < width; ++x) {
        int index = 0;
        // The leftmost pixel sits in the highest bit: x = 10 reads bit 5 of byte 1.
        if (info.bitCount == 1) index = (src[x / 8] >> (7 - x % 8)) & 1;
        else if (info.bitCount == 4) index = (x % 2 == 0) ? src[x / 2] >> 4 : src[x / 2] & 0x0F;
        else index = src[x];
        const RGBQUAD& q = index < count ? table[static_cast<size_t>(index)] : kBlack;
        out[3 * x + 0] = q.rgbBlue;
        out[3 * x + 1] = q.rgbGreen;
        out[3 * x + 2] = q.rgbRed;
    }
}

}  // namespace orv
