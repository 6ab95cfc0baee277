#pragma once
// Conversions between a packed 24- or 32-bit bitmap (or an icon image in resource form) and the
// pair of device bitmaps the cursor editor keeps per image: a colour bitmap and either a mask
// (white transparent, black opaque, like an icon's AND mask) or a grey alpha bitmap (the grey is
// the alpha, white opaque).
//
// Bitmaps made here are display-format with the fourth byte 0. Packed bitmaps handed in are read
// after their header, plus 12 bytes of masks for BI_BITFIELDS, else plus biClrUsed x 4 bytes of
// table, rows bottom-up; a block whose rows do not fit is refused. The filling functions write a
// 40-byte header {40, width, height, 1 plane, 32 bits, rest 0} and the pixels into the caller's
// block, growing it when it is smaller than needed.

#include <cstdint>

#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

// Key colour value meaning "no key colour".
constexpr COLORREF kNoKeyColor = 0xFF000000;

// A 24-bit bitmap as colour and mask. With a key colour, pixels within the tolerance of it
// (2 x the sum of the absolute channel differences at most `tolerance`) become black with a
// white mask; all others keep their colour with a black mask. False (outputs null) for a block
// that is not a readable 24-bit bitmap.
bool DibToImageAndMask(const PackedDib& dib, DeviceBitmap& image, DeviceBitmap& mask, COLORREF key, int tolerance);

// A 32-bit bitmap as colour and mask: alpha 128 or more is opaque with the colour composited over
// white ((255 x 255 - a x (255 - c)) / 255), below 128 black with a white mask. False for a block
// that is not a readable 32-bit bitmap.
bool Dib32ToImageOverWhiteAndMask(const PackedDib& dib, DeviceBitmap& image, DeviceBitmap& mask);

// A 32-bit bitmap as colour and grey alpha bitmaps. Without `fullHeight` the block is an icon
// image in resource form and the image is half the header's height (its bottom rows). False for
// a block that is not a readable 32-bit bitmap.
bool Dib32ToImageAndAlpha(const PackedDib& dib, DeviceBitmap& image, DeviceBitmap& alpha, bool fullHeight);

// A grey bitmap of the picture's brightness, (blue + green + red) / 3. False for a block that is
// not a readable 32-bit bitmap.
bool Dib32ToBitmap(const PackedDib& dib, DeviceBitmap& out);

// Fills `buffer` with a 32-bit bitmap of the colour and mask: a pixel whose mask byte is 255 is
// (0, 0, 0, 0), any other the colour with alpha 255. False for a null bitmap.
bool ImageAndMaskToDib32(const DeviceBitmap& color, const DeviceBitmap& mask, PackedDib& buffer);

// Fills `buffer` with the colour and the first byte of the grey alpha as alpha. Without
// `fullHeight` the header's height is twice the image height (resource form, no AND mask).
bool ImageAndAlphaToDib32(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer, bool fullHeight);

// The same with AND-mask rows after the colour rows ((width + 31) / 32 x 4 bytes each, leftmost
// pixel in the highest bit): a pixel of alpha 0 becomes (0, 0, 0, 0) and sets its bit. Without
// `fullHeight` the header's height is twice the image height and its image size the colour plus
// the mask bytes.
bool ImageAndAlphaToDib32WithMask(const DeviceBitmap& color, const DeviceBitmap& alpha, PackedDib& buffer,
                                  bool fullHeight);

// Fills `buffer` from one picture rendered on two backgrounds: where blue, green and red agree the
// pixel is opaque in that colour, elsewhere (255, 255, 255, 0). The size is the first rendering's.
bool AlphaFromTwoRenderings(const DeviceBitmap& first, const DeviceBitmap& second, PackedDib& buffer);

// A new opaque 32-bit bitmap of the bitmap's brightness as grey, (blue + green + red) / 3. Null
// on failure.
PackedDib BitmapToDib32(const DeviceBitmap& bitmap);

// A new opaque 32-bit bitmap showing the alpha of a 32-bit bitmap as grey. Null for another
// depth, an unreadable block or a failed allocation.
PackedDib AlphaToMaskDib(const PackedDib& dib);

// Sets blue, green and red to 0 wherever the mask pixel's first byte is 255; the fourth byte
// stays. False for a null bitmap.
bool BlackenMaskedPixels(DeviceBitmap& color, const DeviceBitmap& mask);
