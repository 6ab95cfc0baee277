#pragma once
// Cursor files built byte by byte for the installer's tests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace installertest {

using Bytes = std::vector<uint8_t>;

// A bitmap-form image (40-byte header, colour table, colour rows, mask rows; rows bottom-up).
// `color(x, y)` gives the table index (1, 4, 8 bits) or 0xAARRGGBB (16, 24, 32 bits) of the pixel
// in row y from the top; `masked(x, y)` its mask bit.
Bytes MakeDibImage(int width, int height, int bits, const std::function<uint32_t(int, int)>& color,
                   const std::function<bool(int, int)>& masked = {}, const std::vector<uint32_t>& table = {});

// A PNG of width x height pixels 0xAARRGGBB (top row first).
Bytes MakePngImage(int width, int height, const std::function<uint32_t(int, int)>& color);

// A .cur file holding the images in order (directory sizes and offsets filled in).
struct CurImage {
    int width, height, bits;
    Bytes bytes;
};
Bytes MakeCurFile(const std::vector<CurImage>& images);

// A simple opaque cursor image of the given size and depth, its pixels `seed`-dependent.
CurImage SolidImage(int size, int bits, uint8_t seed = 0);

// A RIFF ACON file: frames are .cur files; `sequence` empty writes no "seq " chunk.
Bytes MakeAniFile(const std::vector<Bytes>& frames, const std::vector<uint32_t>& sequence, uint32_t steps,
                  uint32_t flags = 1);

// Unpacked package data as the compiler writes it (names and texts as Windows-1252 bytes).
struct TestCursor {
    std::string name;
    Bytes data;
};
Bytes MakePackageData(const std::vector<std::string>& texts, const std::vector<TestCursor>& cursors);

// An installer stub as the build makes it: an ELF header whose section headers end at 100,000
// bytes, padded with zeros to its stub size.
Bytes MakeInstallerStub();

// A package: the installer image, N and the packed data without its magic.
Bytes MakePackageFile(const Bytes& installer, const Bytes& data);

void PutLe32(Bytes& b, size_t at, uint32_t v);
void AppendLe32(Bytes& b, uint32_t v);
void AppendLe16(Bytes& b, uint16_t v);

}  // namespace installertest
