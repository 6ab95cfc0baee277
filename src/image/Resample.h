#pragma once
// Resizing pictures with good quality: area averaging when a picture shrinks in both directions,
// bilinear interpolation otherwise.

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "image/RowProgress.h"

#include <cstdint>

// A new bitmap of width x height at the source's depth (24 or 32 bits). 32-bit pictures keep
// transparent pixels from tinting their opaque neighbours: before a reduction, pixels with alpha
// below 8 take the average colour of the opaque pixels within 8 pixels; while interpolating,
// transparent neighbours take the colour of the first opaque one. Enlargements by an integer
// factor k interpolate over k - 1 extra columns (rows) and keep the leftmost (bottom) ones, so
// the last output pixel sits on the source's last pixel. The same size gives a plain copy.
// Null for a size that is not positive, another depth or when memory runs out.
// With `showProgress`, work on more than kResampleProgressPixels pixels (source and result
// together) shows the status-bar progress (while g_bShowProgress is set): for a command of its
// own, never inside work that shows a progress of its own.
PackedDib ResampleDib(const PackedDib& dib, int width, int height, bool showProgress = false);
inline constexpr int64_t kResampleProgressPixels = kPictureProgressPixels;

// A 32-bit picture `factor` times as wide and high, each pixel a block of samples taken at the
// sub-pixel centres (bilinear, transparent neighbours as above), so an edge looks the same from
// either side. Null for another depth, a factor below 1 or when memory runs out.
PackedDib SupersampleDib(const PackedDib& dib, int factor);

// The same machinery on a device bitmap, without the alignment, the colour bleed and the alpha
// substitution; interpolated results have 0 in every fourth byte. The result is in the display
// format (a copy in the source's format when the size does not change). Null for a null source
// or a size that is not positive.
DeviceBitmap ScaleBitmap(const DeviceBitmap& bitmap, int width, int height);

// ScaleBitmap of a 32-bit bitmap whose fourth byte weighs each pixel (0: left out, 255: counted):
// the colours are averaged over the counted pixels alone, and where none reaches an output pixel
// its fourth byte is 0. Null for another depth, a null source or a size that is not positive.
DeviceBitmap ScaleBitmapOverWeights(const DeviceBitmap& bitmap, int width, int height);
