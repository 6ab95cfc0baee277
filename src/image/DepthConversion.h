#pragma once
// Conversions of packed bitmaps of any depth to 24 and 32 bits per pixel, and the test whether a
// 32-bit bitmap uses its alpha channel.

#include "image/PackedDib.h"

// A 24-bit copy of a 1-, 4-, 8-, 15-, 16-, 24- or 32-bit bitmap (alpha dropped); 16 bits are read
// as 5-6-5 and 15 bits as 5-5-5, each component shifted up. Null for other depths.
PackedDib ConvertDibTo24(const PackedDib& dib);

// A 32-bit copy of a 1-, 4-, 8- or 24-bit bitmap with alpha 255 everywhere. Null for other depths.
PackedDib ConvertDibTo32Opaque(const PackedDib& dib);

// True when the bitmap has 32 bits and at least one pixel has a non-zero alpha byte.
bool DibHasAlpha(const PackedDib& dib);
