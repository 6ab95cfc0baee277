#pragma once
// Bitmap functions of the image core that the cursor code needs before the image library offers
// them: the 32-bit splitters and packers of image and alpha pairs, the optimal palette, the
// resampler and the two alpha blends. Each keeps the shape the image core will give it, so the
// callers switch over by dropping the namespace.
//
// Conventions: a grey alpha bitmap is a display-format DeviceBitmap whose blue, green and red
// bytes each hold the alpha (the blue byte is read back); 32-bit packed bitmaps hold straight
// (not premultiplied) alpha.

#include <cstdint>

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

namespace orv::seam {

// Splits a 32-bit block in resource form (40-byte header, height biHeight / 2 unless
// `fullHeight`) into a colour bitmap with its fourth bytes zeroed and a grey alpha bitmap. False
// for a block that is not 32 bits or too short for its rows.
bool Dib32ToImageAndAlpha(const PackedDib& block, DeviceBitmap& image, DeviceBitmap& alpha, bool fullHeight);

// Fills a zeroed 32-bit resource block of the bitmaps' size: header {40, width, 2 x height, 1,
// 32, 0, colour + mask bytes, 0, 0, 0, 0}, colour bits with the alpha of the grey bitmap, and
// wherever the alpha is 0 four zero bytes and a set mask bit. False when the bitmaps differ in
// size or the block is too small.
bool ImageAndAlphaToDib32WithMask(const DeviceBitmap& image, const DeviceBitmap& alpha, PackedDib& block);

// Fills a 32-bit packed bitmap (CreateDib) of the bitmaps' size: the colour of `image` with the
// alpha of the grey bitmap. False when the sizes differ.
bool ImageAndAlphaToDib32(const DeviceBitmap& image, const DeviceBitmap& alpha, PackedDib& dib32);

// The same from a colour bitmap and a monochrome (or colour) mask: four zero bytes where the
// mask is white, the colour with alpha 255 elsewhere.
bool ImageAndMaskToDib32(const DeviceBitmap& image, const DeviceBitmap& mask, PackedDib& dib32);

// A table of at most `count` colours (in/out) for a 24- or 32-bit packed bitmap: an octree of
// depth 6 reduced until it has no more leaves than asked. With `addBlackAndWhite` 100 black and
// 100 white samples go in first. False for other depths or count below 1.
bool OptimalPaletteForDib(const PackedDib& dib, RGBQUAD* table, int& count, bool addBlackAndWhite);

// A 24- or 32-bit packed bitmap resampled to width x height (area average when shrinking,
// bilinear when growing, alpha resampled like a colour). Null for other depths or sizes.
PackedDib ResampleDib(const PackedDib& dib, int width, int height);

// Blends the sw x sh block at (sx, sy) of a colour bitmap through the same block of its grey
// alpha bitmap onto the w x h block at (x, y) of the target, nearest pixel when the sizes differ.
void AlphaBlendImageWithMask(DeviceBitmap& target, int x, int y, int w, int h, const DeviceBitmap& image,
                             const DeviceBitmap& alpha, int sx, int sy, int sw, int sh);

// Blends a rectangle of a 32-bit packed bitmap onto the target with its own alpha scaled by the
// opacity (0..255), nearest pixel when the sizes differ.
void AlphaBlendDibWithOpacity(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx,
                              int sy, int sw, int sh, int opacity);

}  // namespace orv::seam
