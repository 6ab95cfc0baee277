#pragma once
// Drawing 32-bit pictures with per-pixel transparency onto device bitmaps, compositing an image
// and alpha pair onto another pair, and flattening a 32-bit picture onto a solid colour.
//
// Every blend here is, per blue, green and red: (background x (255 - a) + foreground x a) / 255
// with the division truncating. The target of a drawing operation is the bitmap a device
// context would have selected; only the destination rectangle inside it changes. Drawing writes
// whole result pixels: the fourth byte of a drawn pixel is 0 unless an operation says otherwise
// (its result buffer starts zeroed and only the colour is blended into it).
//
// Packed bitmaps are addressed as stored: rows counted from the bottom.

#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

// Blends the w x h block of a 32-bit packed bitmap 1:1 onto (x, y) of the target: output row k
// counted from the bottom of the destination rectangle takes bitmap row sy + k counted from the
// bitmap's bottom row, column j takes column sx + j. The pixel's alpha is scaled by the opacity
// (opacity x a / 255) when the opacity is below 255. Size defaults: sw 0 = bitmap width, sh 0 =
// bitmap height, w 0 = sw, h 0 = sh; sw and sh serve only these defaults. Pixels whose source
// lies outside the bitmap are left alone. False, nothing drawn, for a bitmap that is not 32 bits
// or cannot be read, a null target or a negative size.
bool AlphaBlendDibWithOpacity(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy,
                              int sw, int sh, int opacity);

// The same block copied 1:1 without blending: all four bytes of each pixel, transparency
// ignored.
bool CopyDib32ToDC(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy, int sw,
                   int sh);

// Blends the sw x sh source rectangle (sx from the left, sy from the top of the bitmap) stretched
// or shrunk onto the w x h destination, nearest pixel: output (j, k), k from the bottom, takes
// column sx + sw x j / w and, from the bottom of the source rectangle, row sh x k / h. The size
// defaults are those of AlphaBlendDibWithOpacity; the alpha is the pixel's own.
bool AlphaBlendDibStretched(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy,
                            int sw, int sh);

// Blends the source rectangle of a display-format bitmap, stretched to the destination by
// nearest pixel, over the destination; a is the fourth byte of the stretched source pixel, and
// the drawn pixel keeps that fourth byte. Destination pixels whose source lies outside the source
// bitmap take the background colour with fourth byte 0. False for a null bitmap or a zero size.
bool AlphaBlendDCToDC(DeviceBitmap& target, int x, int y, int w, int h, const DeviceBitmap& source, int sx, int sy,
                      int sw, int sh);

// Blends a colour bitmap through its grey alpha bitmap (a = first byte, white opaque), both
// stretched from the source rectangle to the destination by nearest pixel. The drawn pixel keeps
// the colour bitmap's fourth byte. False for a null bitmap or a zero size.
bool AlphaBlendImageWithMask(DeviceBitmap& target, int x, int y, int w, int h, const DeviceBitmap& color,
                             const DeviceBitmap& alpha, int sx, int sy, int sw, int sh);

// Composites the w x h source pair (colour and grey alpha, from their top-left corners) onto the
// destination pair at (x, y). Without `blend` and `behind` the source pair replaces the region.
// Otherwise, with f the top layer's alpha and l the bottom layer's (the source is on top unless
// `behind` slides it under the destination):
// - cutOut: alpha (255 - f) x l / 255, colour white when f > 240, else the bottom colour;
// - f = 0 and l = 0: alpha 0, white; only one of them 0: the other layer's alpha and colour;
// - both above 0: A = (255 f + (255 - f) l + 127) / 255, w = ((255 - f) l + 127) / 255, each
//   colour byte (f c1 + w c2 + A / 2) / A, alpha A.
// Alpha values are written to the three colour bytes of the alpha pixel; fourth bytes keep the
// top layer's. Parts outside a bitmap read as 0 and are not written. False for a null bitmap or
// a size below 1.
bool CompositeImageMaskOnDC(DeviceBitmap& dstColor, DeviceBitmap& dstAlpha, int x, int y, int w, int h,
                            const DeviceBitmap& srcColor, const DeviceBitmap& srcAlpha, bool blend, bool cutOut,
                            bool behind);

// A new 24-bit packed bitmap of the 32-bit picture drawn over a solid colour (the colour's top
// byte is ignored). Null for a bitmap that is not 32 bits or cannot be read.
PackedDib FlattenDibOnColor(const PackedDib& dib, COLORREF background);

// Replaces blue, green and red of every target pixel by the source's, keeping the target's fourth
// byte. False, target unchanged, when the sizes differ or the target is not display-format.
bool CopyColorKeepAlpha(const DeviceBitmap& source, DeviceBitmap& target);
