#pragma once
// PNG streams stored as images of icon and cursor files: decoded from memory with libpng,
// normalised to 8-bit blue, green, red, alpha, and packed into the resource form of CIconImage
// at the depth the file's directory entry asks for. Nothing writes images this way.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/PackedDib.h"

// Limits applied while decoding; the defaults are those of the cursor model.
struct IconPngLimits {
    uint32_t maxWidth = 1024;
    uint32_t maxHeight = 1024;
    // Largest ancillary chunk libpng may buffer (text, profiles).
    size_t maxChunkBytes = size_t{8} << 20;
};

// Decodes the stream and packs it at `depth` (1, 4, 8, 24 or 32) bits per pixel into a block in
// resource form: header {40, width, 2 x height, 1, depth, 0, block size, 0, 0, 2^depth or 0,
// 0}, colour table, colour rows and mask rows. Width, height and the block size go to the out
// values. Null for a damaged or truncated stream, a size beyond the limits, another depth, or
// when memory runs out.
PackedDib ReadPngIconImage(const uint8_t* data, size_t size, int depth, int& width, int& height, size_t& blockSize,
                           const IconPngLimits& limits = {});

// Fills a zeroed block of the size ReadPngIconImage computes from a 32-bit packed bitmap with
// straight alpha. Pixels with alpha 0 are transparent (mask bit set, colour bits 0); the others
// become black or white (1 bit: white when any of red, green, blue is not 0), the nearest VGA
// colour (4 bits), the nearest colour of the picture's optimal palette (8 bits), blue, green, red
// (24 bits) or blue, green, red, alpha (32 bits). False for a bitmap that is not 32 bits, a block
// of another size, or when the palette can't be made.
bool PackDib32AsIconImage(PackedDib& block, const PackedDib& dib32, int depth);

// The 8-bit blue, green, red, alpha rows (top row first, 4 x width bytes each) of a PNG stream;
// empty on any failure. Exposed for the tests and the fuzzer.
struct DecodedPngIcon {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
};
bool DecodePngIconStream(const uint8_t* data, size_t size, DecodedPngIcon& out, const IconPngLimits& limits = {});
