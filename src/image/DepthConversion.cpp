/*
 * Converts packed bitmaps to 24 or 32 bits and tests for used alpha. Both conversions open the
 * source and hand it to ConvertRows, which decodes one stored row at a time, so the row order
 * carries over unchanged. The source is only read.
 */
#include "image/DepthConversion.h"

#include "image/DibRows.h"

#include <memory>
#include <new>

namespace {

// Converts every row of `src` to `bits` (24 or 32) through the row decoder.
PackedDib ConvertRows(const orv::DibRows& src, int bits)
{
    PackedDib out = CreateDib(src.width, src.height, static_cast<uint16_t>(bits));
    std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[static_cast<size_t>(src.width) * 4]);
    // The non-throwing allocation makes lack of memory a null result, like a failed CreateDib.
    if (!out || !bgra)
        return nullptr;
    size_t stride = 0;
    uint8_t* dst = orv::DibPixelsOf(out, stride);
    for (int y = 0; y < src.height; ++y, dst += stride) {
        uint8_t* d = dst;
        if (bits == 32) {
            // Writes straight into the row: the decoder's alpha is 255 below 32 bits.
            orv::DecodeRowBgra(src, y, 0, src.width, d);
            continue;
        }
        // Decoded pixels take four bytes, so 24-bit rows go through a scratch row and drop the
        // fourth.
        orv::DecodeRowBgra(src, y, 0, src.width, bgra.get());
        const uint8_t* s = bgra.get();
        for (int x = 0; x < src.width; ++x, s += 4, d += 3) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
    return out;
}

}  // namespace

PackedDib ConvertDibTo24(const PackedDib& dib)
{
    orv::DibRows src;
    if (!orv::OpenDibRows(dib, src))
        return nullptr;
    return ConvertRows(src, 24);
}

PackedDib ConvertDibTo32Opaque(const PackedDib& dib)
{
    orv::DibRows src;
    if (!orv::OpenDibRows(dib, src))
        return nullptr;
    switch (src.bitCount) {
    // A 32-bit source is refused because its decoded alpha would be its own, not 255.
    case 1: case 4: case 8: case 24: return ConvertRows(src, 32);
    default: return nullptr;
    }
}

bool DibHasAlpha(const PackedDib& dib)
{
    orv::DibRows src;
    if (!orv::OpenDibRows(dib, src) || src.bitCount != 32)
        return false;
    for (int y = 0; y < src.height; ++y) {
        // Starts at the first alpha byte and ends at the first non-zero one.
        const uint8_t* s = src.Row(y) + 3;
        for (int x = 0; x < src.width; ++x, s += 4)
            if (*s != 0)
                return true;
    }
    return false;
}
