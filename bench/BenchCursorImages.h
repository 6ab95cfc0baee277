#pragma once
// Cursor images for the benchmarks, in the writers' form, filled with a plain pattern.

#include <memory>

#include "cursor/IconImage.h"
#include "image/PackedDib.h"

namespace orvbench {

// A w x h image of `bits` bits (1 to 8 with a colour table, 24 or 32) with a plain pattern.
inline std::unique_ptr<CIconImage> PatternImage(int w, int h, int bits, uint32_t seed) {
    auto image = std::make_unique<CIconImage>();
    const int colors = bits <= 8 ? 1 << bits : 0;
    image->SetFormat(w, h, colors, bits == 32);
    uint8_t* p = image->m_hResource.Data();
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = 2 * h;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    hdr.biClrUsed = static_cast<uint32_t>(colors);
    WriteDibInfoHeader(p, hdr);
    for (int i = 0; i < colors; ++i) p[40 + 4 * i] = static_cast<uint8_t>(i * 37), p[41 + 4 * i] = static_cast<uint8_t>(i);
    const size_t rest = image->m_hResource.Size() - 40 - 4 * static_cast<size_t>(colors);
    uint8_t* bits0 = p + 40 + 4 * colors;
    for (size_t i = 0; i < rest; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bits0[i] = static_cast<uint8_t>(seed >> 24);
    }
    if (bits == 32) {  // keep the writers' rule: alpha 0 pixels are four zero bytes
        for (size_t i = 0; i + 3 < static_cast<size_t>(w) * h * 4; i += 4)
            if (bits0[i + 3] == 0) bits0[i] = bits0[i + 1] = bits0[i + 2] = 0;
    }
    return image;
}

}  // namespace orvbench
