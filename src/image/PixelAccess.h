#pragma once
// Reading single pixels of packed bitmaps; y counts from the top of the picture.

#include "image/ColorCodes.h"
#include "image/PackedDib.h"

#include <cstdint>

// Red, green, blue and alpha (255 below 32 bits; 15- and 16-bit pixels are decoded too) of the
// pixel. False, outputs untouched, for a null or unreadable bitmap or a point outside it.
bool GetDibPixel(const PackedDib& dib, int x, int y, uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t& alpha);

// True when GetDibPixel succeeds and red, green and blue equal the colour's low, middle and third
// byte.
bool DibPixelEquals(const PackedDib& dib, int x, int y, COLORREF color);

// Red, green, blue and (when `alpha` is not null) alpha of a 1-, 4-, 8-, 24- or 32-bit bitmap;
// the alpha is 0 below 32 bits. Any other depth, an unreadable bitmap or a point outside it give
// zeros.
void GetDibPixelRgba(const PackedDib& dib, int x, int y, int* red, int* green, int* blue, int* alpha);
