#pragma once
// The convolution engine and the twelve filters of the Filters menus.

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

#include <cstdint>

// A kernel of width x height (odd, 3 or 5) coefficients, row by row. The engine works in stored
// row order (bottom row first): kernel row r applies to the stored row y + r - height / 2, so
// the first kernel row lies below the pixel on screen and the last one above it.
struct ConvolutionKernel {
    int32_t width;
    int32_t height;
    int32_t divisor;
    int32_t bias;
    int32_t coefficients[25];
};

// Preset numbers, in the order of the menus.
enum FilterPreset : int {
    FILTER_SMOOTH = 1,
    FILTER_SMOOTH_MORE,
    FILTER_BLUR,
    FILTER_BLUR_MORE,
    FILTER_SHARPEN,
    FILTER_SHARPEN_MORE,
    FILTER_DETAILS,
    FILTER_FIND_EDGES,
    FILTER_ENHANCE_EDGES,
    FILTER_ENHANCE_EDGES_MORE,
    FILTER_CONTOUR,
    FILTER_EMBOSS,
};

// The kernel of preset 1..12; null for other numbers.
const ConvolutionKernel* GetFilterKernel(int preset);

// Filters the bitmap in place: every byte of a pixel (the fourth byte too) becomes the kernel sum
// over the neighbours (edge pixels repeated outward) divided by the divisor toward zero, plus the
// bias; with a strength s (0..100, the share of the unfiltered value kept) mixed as
// (v x (100 - s) + s x unfiltered) / 100; then clamped to 0..255. A monochrome bitmap is filtered
// as black and white and stored back as white where the result is white. False for a null bitmap
// or a kernel of another size.
bool ApplyConvolution(DeviceBitmap& bitmap, const ConvolutionKernel& kernel, int strength);

// The presets at full effect.
bool FilterSmooth(DeviceBitmap& bitmap);
bool FilterSmoothMore(DeviceBitmap& bitmap);
bool FilterBlur(DeviceBitmap& bitmap);
bool FilterBlurMore(DeviceBitmap& bitmap);
bool FilterSharpen(DeviceBitmap& bitmap);
bool FilterSharpenMore(DeviceBitmap& bitmap);
bool FilterDetails(DeviceBitmap& bitmap);
bool FilterFindEdges(DeviceBitmap& bitmap);
bool FilterEnhanceEdges(DeviceBitmap& bitmap);
bool FilterEnhanceEdgesMore(DeviceBitmap& bitmap);
bool FilterContour(DeviceBitmap& bitmap);
bool FilterEmboss(DeviceBitmap& bitmap);

// Level 0..20: 10 leaves the bitmap as it is, below 10 smooths, above 10 sharpens (Details), more
// the further from 10; the amount 0..100 scales the effect.
bool ApplyFilterStrength(DeviceBitmap& bitmap, int level, int amount);

// Applies preset 1..12 in place to a 24- or 32-bit bitmap, or to the rectangle left..right,
// top..bottom of it (inclusive, y from the top; any of the four -1 means the whole picture),
// which is filtered as a picture of its own. The alpha of a 32-bit picture is filtered only
// where it varies: a pixel whose neighbours share its alpha keeps it, so an opaque picture
// stays opaque under every filter. The busy cursor shows meanwhile, and with `showProgress`
// the status-bar progress of a large picture (for a command of its own). False for another
// depth, an unreadable block, an unknown preset or a rectangle not inside the picture.
bool ApplyFilterToDib(PackedDib& dib, int preset, int left, int top, int right, int bottom,
                      bool showProgress = false);
