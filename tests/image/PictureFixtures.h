#pragma once
// Small pictures built pixel by pixel for the image tests (y counts from the top), and access to
// their stored bytes.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "image/Cdib.h"
#include "image/DeviceBitmap.h"
#include "image/DibRows.h"
#include "image/PackedDib.h"

namespace fixture {

using Bgra = std::array<uint8_t, 4>;

// A CDIB that owns the block.
inline CDIB Holding(PackedDib dib) {
    CDIB d;
    d.Attach(std::move(dib));
    return d;
}

// The stored bytes of pixel (x, y) of an 8-, 24- or 32-bit block.
inline uint8_t* At(PackedDib& dib, int x, int y) {
    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(dib, stride);
    const uint8_t* h = dib.Data();
    const int bytes = GetDibBitCount(h) / 8;
    return bits + stride * static_cast<size_t>(GetDibHeight(h) - 1 - y) + static_cast<size_t>(bytes) * x;
}
inline const uint8_t* At(const PackedDib& dib, int x, int y) { return At(const_cast<PackedDib&>(dib), x, y); }

// Pixel (x, y) as blue, green, red, alpha (alpha 255 below 32 bits, table colours for 8 bits).
inline Bgra Get(const PackedDib& dib, int x, int y) {
    orv::DibRows rows;
    Bgra p{};
    if (orv::OpenDibRows(dib, rows)) orv::DecodeRowBgra(rows, rows.height - 1 - y, x, 1, p.data());
    return p;
}

// A 24- or 32-bit block whose pixel (x, y) is f(x, y) (the alpha is dropped for 24 bits).
inline PackedDib Make(int w, int h, int bits, const std::function<Bgra(int, int)>& f) {
    PackedDib dib = CreateDib(w, h, static_cast<uint16_t>(bits));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Bgra p = f(x, y);
            std::memcpy(At(dib, x, y), p.data(), static_cast<size_t>(bits / 8));
        }
    return dib;
}

inline PackedDib Uniform(int w, int h, int bits, Bgra p) {
    return Make(w, h, bits, [p](int, int) { return p; });
}

// Every pixel distinct: blue x, green y, red x + y, alpha 255 - x.
inline PackedDib Numbered(int w, int h, int bits) {
    return Make(w, h, bits, [](int x, int y) {
        return Bgra{static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x + y),
                    static_cast<uint8_t>(255 - x)};
    });
}

// An 8-bit block with the given table whose pixel (x, y) is index(x, y).
inline PackedDib Make8(int w, int h, const std::vector<RGBQUAD>& table, const std::function<uint8_t(int, int)>& index) {
    PackedDib dib = CreateDib(w, h, 8);
    std::memcpy(orv::DibTableOf(dib), table.data(), 4 * std::min<size_t>(table.size(), 256));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *At(dib, x, y) = index(x, y);
    return dib;
}

// A display-format device bitmap whose pixel (x, y) is f(x, y).
inline DeviceBitmap MakeBitmap(int w, int h, const std::function<Bgra(int, int)>& f) {
    DeviceBitmap b = DeviceBitmap::Create(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::memcpy(b.ScanLine(y) + 4 * x, f(x, y).data(), 4);
    return b;
}

inline Bgra GetBitmap(const DeviceBitmap& b, int x, int y) {
    Bgra p{};
    std::memcpy(p.data(), b.ScanLine(y) + 4 * x, 4);
    return p;
}

}  // namespace fixture
