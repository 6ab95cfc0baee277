#pragma once
// Pictures and pixel readers for the tests of editable formats. Pictures are built byte by byte
// (so the code under test does not check itself); pixels are given as 0xAARRGGBB, y from the top.

#include <cstdint>
#include <cstring>
#include <functional>

#include "cursor/CursorObject.h"
#include "image/ColorCodes.h"
#include "image/PackedDib.h"
#include "image/PixelAccess.h"

namespace fmtfix {

using PixelFn = std::function<uint32_t(int x, int y)>;

// A packed bitmap of 16, 24 or 32 bits (24 drops the alpha, 16 keeps 5-5-5 of the colour).
inline PackedDib MakeDib(int w, int h, const PixelFn& fn, int bits = 32) {
    PackedDib dib = CreateDib(w, h, static_cast<uint16_t>(bits));
    uint8_t* base = GetDibBits(dib.Data());
    const size_t stride = DibRowBytes(w, bits);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = base + stride * static_cast<size_t>(h - 1 - y);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = fn(x, y);
            if (bits == 32) {
                std::memcpy(row + 4 * x, &v, 4);
            } else if (bits == 24) {
                std::memcpy(row + 3 * x, &v, 3);
            } else {
                const uint16_t p = static_cast<uint16_t>((((v >> 19) & 31) << 10) | (((v >> 11) & 31) << 5) | ((v >> 3) & 31));
                std::memcpy(row + 2 * x, &p, 2);
            }
        }
    }
    return dib;
}

inline PackedDib Solid(int w, int h, uint32_t argb, int bits = 32) {
    return MakeDib(w, h, [argb](int, int) { return argb; }, bits);
}

// 0xAARRGGBB of a packed bitmap's pixel (alpha 255 below 32 bits).
inline uint32_t DibArgb(const PackedDib& dib, int x, int y) {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    if (!GetDibPixel(dib, x, y, r, g, b, a)) return 0xDEADBEEF;
    return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

inline uint32_t Rgb(uint32_t argb) { return argb & 0xFFFFFF; }
inline COLORREF ToColorref(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

// A pixel of a format without alpha as a colour code with the colour as 0xRRGGBB (transparent
// and inverse as their codes).
inline uint32_t Code(const DeviceBitmap& image, const DeviceBitmap& mask, int x, int y) {
    const ColorCode c = GetPixelPair(image, mask, x, y);
    return ClassifyPseudoColor(c) ? c : ToColorref(c);
}
inline uint32_t Code(const CCursorObject& f, int x, int y) { return Code(f.m_bmpImage, f.m_bmpMask, x, y); }

// A pixel of an alpha format as 0xAARRGGBB (colour from the image, alpha from the grey mask).
inline uint32_t Argb(const DeviceBitmap& image, const DeviceBitmap& alpha, int x, int y) {
    return ((alpha.GetRaw(x, y) & 0xFF) << 24) | (image.GetRaw(x, y) & 0xFFFFFF);
}
inline uint32_t Argb(const CCursorObject& f, int x, int y) { return Argb(f.m_bmpImage, f.m_bmpMask, x, y); }

// Fills a pixel of a format: a colour code on a pair without alpha, 0xAARRGGBB on an alpha pair.
inline void Put(CCursorObject& f, int x, int y, uint32_t value) {
    if (f.m_bAlpha) {
        f.m_bmpImage.SetRaw(x, y, value & 0xFFFFFF);
        const uint32_t a = value >> 24;
        f.m_bmpMask.SetRaw(x, y, a | (a << 8) | (a << 16));
    } else {
        SetPixelPair(f.m_bmpImage, f.m_bmpMask, ClassifyPseudoColor(value) ? value : ToColorref(value), x, y);
    }
}

}  // namespace fmtfix
