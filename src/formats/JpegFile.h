#pragma once
// JPEG files and the program's JPEG resources, through libjpeg.

#include <cstdint>
#include <string>

#include "image/PackedDib.h"

// Set only while LoadJpegResourceForPalette reads: decode to 8 bits on g_rgbJpegPalette.
extern bool g_bJpegUsePalette;
extern uint8_t g_rgbJpegPalette[256][3];  // red, green, blue

// The image of a JPEG file: 24 bits per pixel (blue, green, red), or 8 bits with the library's
// colours on a screen of 8 bits per pixel or with g_bJpegUsePalette. In thumbnail mode the file
// is decoded at 1/1 to 1/8 of its size. Null on any failure. Stores the file's own size in
// g_nJpegImageWidth and g_nJpegImageHeight.
PackedDib ReadJpegFile(const std::string& path);

// Writes a bitmap of 1, 4, 8 or 24 bits per pixel as a baseline JPEG file. 0 written; 1 the file
// cannot be created and the user chose Ignore; 2 ... and the user chose Abort; 3 the bitmap has
// another depth or is not valid (nothing is created); 4 the library failed while writing. On any
// failure the file at the path is unchanged.
int WriteJpegFile(const PackedDib& dib, const std::string& path, int quality);

// The resource of type "JPEG" with the given name; null when missing or unreadable.
PackedDib LoadJpegResource(const std::string& name);
// The same as an 8-bit bitmap on the first 256 entries of the palette.
PackedDib LoadJpegResourceForPalette(const std::string& name, const Palette& palette);
