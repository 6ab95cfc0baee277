#pragma once
// Previews of the cursors in a package: every image of a static cursor file, or the first image
// of the frame each step of an animated cursor (RIFF ACON) shows, decoded into a picture drawn
// over the window background. Images in bitmap form (40-byte header) and PNG images are read.
// Every offset, count and size is checked against the data and against the size the file
// declares for the piece; a piece that overruns is not decoded.

#include <cstddef>
#include <cstdint>
#include <vector>

// Sides larger than this are not previewed (cursor images are at most 256 pixels).
inline constexpr int kMaxPreviewSide = 256;
// The list shows previews wider than this stretched to a square of this side.
inline constexpr int kListPreviewSide = 48;

// Picture memory the previews of a whole package may take at most; a package that needs more is
// refused.
inline constexpr size_t kMaxPreviewBytes = 256ull * 1024 * 1024;

// What the decoded pictures may still take. Packages come from strangers and a few hundred bytes
// can ask for thousands of steps of the largest image, so every image is counted here before its
// pixels are allocated; once the limit would be passed nothing more is decoded.
struct PreviewBudget {
    size_t limit = kMaxPreviewBytes;
    size_t used = 0;
    size_t imagesBuilt = 0;  // images whose pixels were allocated
    bool exceeded = false;
    // Counts `bytes` for one more image; false (and exceeded) when they do not fit.
    bool Take(size_t bytes);
};

struct ImageNode {
    int width = 0;
    int height = 0;    // half the bitmap header's height, which counts colour and mask rows
    int bitCount = 0;  // 32 for a PNG image
    // pixelWidth x pixelHeight pixels 0xFFRRGGBB, top row first (QImage::Format_RGB32): the image
    // as decoded, or only what the list shows once KeepListPreview has run.
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::vector<uint32_t> pixels;
};

// One node per readable image of a .cur / .ico file, in directory order. Every decoder takes its
// images from `budget` (a fresh one of kMaxPreviewBytes when none is given) and stops, keeping the
// images already made, once it is exceeded.
std::vector<ImageNode> DecodeCurImages(const uint8_t* data, size_t size, uint32_t background = 0xFFFFFF,
                                       PreviewBudget* budget = nullptr);

// One node per step of a RIFF ACON file. Nothing when the header lacks the flag for frames in
// icon form, has no frames, or a chunk overruns the data.
std::vector<ImageNode> DecodeAniImages(const uint8_t* data, size_t size, uint32_t background = 0xFFFFFF,
                                       PreviewBudget* budget = nullptr);

// One image in bitmap form starting at `data` (at most `size` bytes). False for any header other
// than the 40-byte one, for unsupported depths or compressions, and when the pixels overrun.
bool ReadDibImage(const uint8_t* data, size_t size, ImageNode& node, uint32_t background = 0xFFFFFF,
                  PreviewBudget* budget = nullptr);

// One PNG image of at most `size` bytes.
bool ReadPngImage(const uint8_t* data, size_t size, ImageNode& node, uint32_t background = 0xFFFFFF,
                  PreviewBudget* budget = nullptr);

// The node that suits the wanted size (index into {16, 32, 48}) and colour class (index into
// {1, 18, 33, 49}) best: the lowest |S - height| + 2 |class - C| + |S - width|, the first on a
// tie. -1 for an empty list.
int FindNearestImage(const std::vector<ImageNode>& images, int sizeIndex, int colorIndex);

// Keeps the pixels of the image the list shows (FindNearestImage for 48 pixels and colour class
// 49) and frees the others; an image wider than kListPreviewSide is kept already stretched to that
// square (nearest pixel), as the list draws it. Returns the bytes of pixels kept.
size_t KeepListPreview(std::vector<ImageNode>& images);

// 1 bit: 2, 4 bits: 16, 8 bits: 32, 24 bits: 48, any other: 64.
int ColorClassOfBitCount(int bitCount);
