#pragma once
// Row helpers shared by the writers: any bitmap row of 1, 4, 8 or 24 bits as blue, green, red.

#include <cstdint>
#include <vector>

#include "image/PackedDib.h"

namespace orv {

// The colour table of a valid block as RGBQUADs (empty for 16, 24 and 32 bits).
std::vector<RGBQUAD> DibColorTable(const PackedDib& dib, const DibInfo& info);

// Stored row `storedRow` (0 = bottom) of a valid uncompressed block of 1, 4, 8, 24 or 32 bits as
// `width` pixels of blue, green, red. Indices past the table give black; 32-bit pixels lose
// their alpha.
void DibRowToBgr(const PackedDib& dib, const DibInfo& info, const std::vector<RGBQUAD>& table, int storedRow,
                 uint8_t* out);

}  // namespace orv
