#pragma once
// Image and alpha conversions and alpha drawing of the image core that the cursor code needs
// before the image library offers them. Each has the signature and the conventions the image
// core gives it, so the callers switch over by dropping the namespace and this file.
//
// Conventions: a grey alpha bitmap is a display-format DeviceBitmap whose blue, green and red
// bytes each hold the alpha (its first byte is read back, white is opaque); a mask is a
// monochrome bitmap (or a display one) whose white pixels are transparent; 32-bit packed
// bitmaps hold straight (not premultiplied) alpha. Filled buffers get a 40-byte header
// {40, width, height, 1, 32, rest 0}; "without fullHeight" means the resource form of icon
// images, whose header height is twice the image's.

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

namespace orv::seam {

// A 32-bit block as a colour bitmap (fourth bytes 0) and a grey alpha bitmap; without
// `fullHeight` the image is half the header's height. False for a block that is not a readable
// 32-bit bitmap.
bool Dib32ToImageAndAlpha(const PackedDib& dib, DeviceBitmap& image, DeviceBitmap& alpha, bool fullHeight);

// Fills `buffer` with the colour and mask: (0, 0, 0, 0) where the mask is white, the colour with
// alpha 255 elsewhere. False for a null bitmap or sizes that differ.
bool ImageAndMaskToDib32(const DeviceBitmap& color, const DeviceBitmap& mask, PackedDib& buffer);

// Fills `buffer` with the colour and the first byte of the grey alpha as alpha.
bool ImageAndAlphaToDib32(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer, bool fullHeight);

// The same with mask rows after the colour rows: a pixel of alpha 0 becomes (0, 0, 0, 0) and
// sets its mask bit. Without `fullHeight` the header's image size is the colour plus the mask
// bytes.
bool ImageAndAlphaToDib32WithMask(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer,
                                  bool fullHeight);

// Blends a colour bitmap through its grey alpha bitmap, both stretched from the source rectangle
// to the destination by nearest pixel: per channel (background x (255 - a) + colour x a) / 255.
bool AlphaBlendImageWithMask(DeviceBitmap& target, int x, int y, int w, int h, const DeviceBitmap& color,
                             const DeviceBitmap& alpha, int sx, int sy, int sw, int sh);

// Blends the w x h block of a 32-bit packed bitmap at (sx, sy), rows counted from its bottom,
// 1:1 onto (x, y) of the target with each alpha scaled by the opacity (0..255).
bool AlphaBlendDibWithOpacity(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy,
                              int sw, int sh, int opacity);

}  // namespace orv::seam
