#pragma once
// GIF files made with giflib for the tests: a screen, then extensions and images in order.

#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fmttest {

struct GifColor {
    uint8_t r, g, b;
};

struct GifRecord {
    // An extension (function code and its data blocks), or an image when `isImage`.
    bool isImage = false;
    int code = 0;
    std::vector<std::vector<uint8_t>> blocks;
    int left = 0, top = 0, width = 0, height = 0;
    bool interlace = false;
    std::vector<GifColor> localMap;
    std::vector<uint8_t> pixels;  // width x height, top row first
};

GifRecord GifImage(int left, int top, int width, int height, std::vector<uint8_t> pixels,
                   std::vector<GifColor> localMap = {}, bool interlace = false);
// A graphic control extension: flags (bit 0 transparency, bits 2-4 disposal), delay, index.
GifRecord GifControl(int flags, int delay, int transparent);
GifRecord GifComment(const std::string& text);

// Writes the file; `colorBits` is the screen's colour resolution (size field + 1).
void WriteGif(const std::filesystem::path& file, int width, int height, const std::vector<GifColor>& globalMap,
              const std::vector<GifRecord>& records);

// Indices 0, 1, ... modulo-1 repeated over width x height pixels.
std::vector<uint8_t> Ramp(int width, int height, int modulo);

// `n` distinct colours.
std::vector<GifColor> GifColors(int n);

}  // namespace fmttest
