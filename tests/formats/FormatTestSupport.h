#pragma once
// Helpers of the format tests: bitmaps as RGBA pixels, Pillow as an independent reader and
// writer, and a recorder for the status-bar progress.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "image/PackedDib.h"

namespace fmttest {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// A picture as RGBA pixels, top row first.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<Rgba> px;
    Rgba at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
    Rgba& at(int x, int y) { return px[static_cast<size_t>(y) * width + x]; }
};

// Any valid uncompressed bitmap through its colour table; alpha 255 below 32 bits.
Pixels DibPixels(const PackedDib& dib);
// The raw palette index (or byte) of a pixel of an 8-bit bitmap, top row first.
int DibIndex(const PackedDib& dib, int x, int y);

// A packed bitmap of 24 or 32 bits from pixels.
PackedDib MakeDib(const Pixels& pixels, int bitCount);

// A test pattern: smooth gradients with a few hard edges (alpha varies when `alpha`).
Pixels Pattern(int width, int height, bool alpha);

// Largest difference of one channel between two pictures of the same size (colour only, or
// with alpha). 1000 when the sizes differ.
int MaxDiff(const Pixels& a, const Pixels& b, bool withAlpha = false);

// Mean absolute difference per colour channel; 1000 when the sizes differ.
double MeanDiff(const Pixels& a, const Pixels& b);

// The Pillow interpreter, or empty (tests then skip).
const std::string& Pillow();

// Runs a Python script with Pillow; true when it exits 0. `out` receives its output.
bool RunPython(const std::string& script, std::string* out = nullptr);

// Pillow's reading of a file, converted to RGBA.
Pixels PillowRead(const std::filesystem::path& file);
// ImageMagick's reading of a file's first image, RGBA; empty when it cannot read it.
Pixels MagickRead(const std::filesystem::path& file);
// Pillow writes the pixels (given as RGBA) after `.convert(mode)` with the save arguments (a
// Python keyword list such as "quality=90").
bool PillowWrite(const Pixels& pixels, const std::string& mode, const std::filesystem::path& file,
                 const std::string& saveArgs = "");

// Records what reaches the status-bar progress.
struct ProgressLog {
    int begins = 0;
    int ends = 0;
    std::vector<std::string> texts;
    uint32_t lastDone = 0;
    uint32_t lastTotal = 0;
    int sets = 0;
};
class ProgressRecorder {
public:
    ProgressRecorder();
    ~ProgressRecorder();
    ProgressLog log;
};

}  // namespace fmttest
