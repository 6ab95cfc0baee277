#pragma once
// Reading the first image of a TIFF file through libtiff. There is no TIFF writer.

#include <cstdint>
#include <string>

#include "image/PackedDib.h"

// 1 bit per pixel (one 1-bit sample), 8 bits with a colour table (one sample of 2, 4 or 8 bits;
// grey levels spread from black to white), 24 bits (colour images) or 32 bits with straight alpha
// (an associated or unassociated alpha sample); null on any failure, for more than 8 bits per
// sample, for sample counts other than 1, 3 or 4 (2 with alpha) and for sides the file's bytes
// cannot fill.
PackedDib ReadTiffFile(const std::string& path);

// 16 when any of the first `count` entries of the three colour-map tables is 256 or more (the
// standard's 16-bit values), else 8 (maps that hold 8-bit values).
int IsTiffColorMap16(int count, const uint16_t* red, const uint16_t* green, const uint16_t* blue);
