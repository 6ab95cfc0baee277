#pragma once
// IFF and LBM reading: the bitmap header, colour map and body (interleaved bit planes, or the
// chunky rows of "PBM " forms), plain or ByteRun1-compressed.

#include <string>

#include "image/PackedDib.h"

// One to eight planes become 1-, 4- or 8-bit palette images, more planes a 24-bit image; null
// when the file cannot be opened or holds no readable IFF bitmap.
PackedDib ReadIffFile(const std::string& path);
