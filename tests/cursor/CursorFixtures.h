#pragma once
// Images and files for the cursor tests: resource-form images with a deterministic pattern in
// the writers' own form (so that a decode and re-encode gives the same bytes), PNG streams made
// with libpng's own encoder, and hand-built cursor and animated-cursor files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cursor/CurIcoFile.h"
#include "cursor/IconImage.h"

namespace cursortest {

// An image of w x h at 1, 4, 8, 24 or 32 bits: 1 bit black and white, 4 bits the VGA colours,
// 8 bits 256 distinct colours; some pixels masked (32 bits: alpha 0 with four zero bytes).
std::unique_ptr<CIconImage> MakeImage(int w, int h, int bits, uint32_t seed = 1, uint16_t hotX = 0,
                                      uint16_t hotY = 0, uint16_t rate = 10);

// A PNG stream of RGBA pixels (top row first) written by libpng, as RGBA, RGB, grey, grey with
// alpha, or a palette (colour-mapped) image with a transparency chunk.
enum class PngKind { Rgba, Rgb, Grey, GreyAlpha, PaletteTrns };
std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgba, PngKind kind = PngKind::Rgba);
// A w x h RGBA picture with a pattern, some pixels fully transparent, some half.
std::vector<uint8_t> PatternRgba(int w, int h, uint32_t seed = 7);

// A .cur/.ico file of raw images: entries {w, h, colours, 0, word4, word6, size, offset}.
struct RawEntry {
    std::vector<uint8_t> data;
    uint16_t word4 = 0;
    uint16_t word6 = 0;
    uint8_t w = 0, h = 0, colors = 0;
};
std::vector<uint8_t> BuildCurIco(uint16_t type, const std::vector<RawEntry>& entries);

// A PNG stream of a 1024 x 1024 grey picture: a few kilobytes that decode to 4 MiB.
constexpr int kLargePngSide = 1024;
std::vector<uint8_t> LargePngStream();
// A cursor file of about 11 KB whose `entries` directory entries all point at that one stream.
std::vector<uint8_t> ManyEntriesOneLargePng(int entries = 300);

// RIFF chunk helpers: a chunk with its pad byte, a LIST chunk.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data);
std::vector<uint8_t> ListChunkData(const char* type, const std::vector<uint8_t>& body);
std::vector<uint8_t> Le32s(const std::vector<uint32_t>& values);
std::vector<uint8_t> AnihData(uint32_t frames, uint32_t steps, uint32_t rate, uint32_t flags = 3);
// A one-image cursor file of the image with a hot spot, as an "icon" chunk holds it.
std::vector<uint8_t> IconChunkData(const CIconImage& image, uint16_t type = 2);
std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks);

// A frame holding a 32 x 32 32-bit and a 48 x 48 8-bit image, hot spots (i, i) and
// (2i + 1, 2i + 1), as a cursor file in the writer's own form.
std::vector<uint8_t> TwoSizeFrame(int i);
// An animated cursor of `frames` such frames, one step each.
std::vector<uint8_t> TwoSizeAni(int frames);
// The data of the "icon" chunks of an animated cursor's frame list, in order.
std::vector<std::vector<uint8_t>> IconChunks(const std::vector<uint8_t>& file);

// The image's block as bytes.
std::vector<uint8_t> BlockBytes(const CIconImage& image);

}  // namespace cursortest
