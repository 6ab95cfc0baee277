#pragma once
// Small pictures built in tests, pixel readers, and files for ImageMagick to judge. Pixels are
// written as 0xAARRGGBB (the byte order blue, green, red, alpha in memory); y counts from the top.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

namespace rasterfix {

using PixelFn = std::function<uint32_t(int x, int y)>;

inline uint8_t* Row(PackedDib& dib, int y)
{
    const int w = GetDibWidth(dib.Data()), h = GetDibHeight(dib.Data());
    return GetDibBits(dib.Data()) + DibRowBytes(w, GetDibBitCount(dib.Data())) * static_cast<size_t>(h - 1 - y);
}

inline const uint8_t* Row(const PackedDib& dib, int y) { return Row(const_cast<PackedDib&>(dib), y); }

// A 32- or 24-bit packed bitmap (24 bits drop the alpha).
inline PackedDib MakeDib(int w, int h, const PixelFn& fn, int bits = 32)
{
    PackedDib dib = CreateDib(w, h, static_cast<uint16_t>(bits));
    for (int y = 0; y < h; ++y) {
        uint8_t* r = Row(dib, y);
        for (int x = 0; x < w; ++x) {
            const uint32_t v = fn(x, y);
            if (bits == 32)
                std::memcpy(r + 4 * x, &v, 4);
            else
                std::memcpy(r + 3 * x, &v, 3);
        }
    }
    return dib;
}

inline PackedDib Uniform(int w, int h, uint32_t v, int bits = 32)
{
    return MakeDib(w, h, [v](int, int) { return v; }, bits);
}

// 0xAARRGGBB of a 32-bit pixel, 0x00RRGGBB of a 24-bit one.
inline uint32_t At(const PackedDib& dib, int x, int y)
{
    uint32_t v = 0;
    std::memcpy(&v, Row(dib, y) + (GetDibBitCount(dib.Data()) / 8) * x, GetDibBitCount(dib.Data()) / 8);
    return v;
}

inline DeviceBitmap MakeBitmap(int w, int h, const PixelFn& fn)
{
    DeviceBitmap b = DeviceBitmap::Create(w, h, 32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetRaw(x, y, fn(x, y));
    return b;
}

inline DeviceBitmap UniformBitmap(int w, int h, uint32_t v)
{
    return MakeBitmap(w, h, [v](int, int) { return v; });
}

// Every pixel's raw value, row by row from the top.
inline std::vector<uint32_t> Pixels(const DeviceBitmap& b)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            out.push_back(b.GetRaw(x, y));
    return out;
}

// A PAM file (RGB_ALPHA, or RGB when `alpha` is false) of a display-format bitmap or a packed
// 32-bit bitmap, for ImageMagick.
inline void WritePam(const std::filesystem::path& file, int w, int h, const PixelFn& fn, bool alpha)
{
    std::string text = "P7\nWIDTH " + std::to_string(w) + "\nHEIGHT " + std::to_string(h) + "\nDEPTH " +
                       (alpha ? "4" : "3") + "\nMAXVAL 255\nTUPLTYPE " + (alpha ? "RGB_ALPHA" : "RGB") +
                       "\nENDHDR\n";
    std::vector<uint8_t> bytes(text.begin(), text.end());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t v = fn(x, y);
            bytes.push_back(static_cast<uint8_t>(v >> 16));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
            bytes.push_back(static_cast<uint8_t>(v));
            if (alpha)
                bytes.push_back(static_cast<uint8_t>(v >> 24));
        }
    orvtest::WriteAll(file, bytes);
}

// Runs `convert <args> -depth 8 rgba:<out>` and returns the pixels as 0xAARRGGBB, or an empty
// vector when convert fails.
inline std::vector<uint32_t> ConvertToRgba(const std::string& args, const std::filesystem::path& out)
{
    if (orvtest::RunCommand("convert " + args + " -depth 8 'rgba:" + out.string() + "'") != 0)
        return {};
    const std::vector<uint8_t> raw = orvtest::ReadAll(out);
    std::vector<uint32_t> px;
    for (size_t i = 0; i + 3 < raw.size(); i += 4)
        px.push_back((uint32_t{raw[i + 3]} << 24) | (uint32_t{raw[i]} << 16) | (uint32_t{raw[i + 1]} << 8) | raw[i + 2]);
    return px;
}

}  // namespace rasterfix
