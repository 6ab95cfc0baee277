#pragma once
// The bytes of the program's own clipboard formats: a 32-bit packed bitmap with straight alpha
// in the fourth byte, and the palette block (16-bit version 0x300, 16-bit entry count n, n
// entries of red, green, blue and flags; written as n x 4 + 8 bytes). Other programs can put
// anything under these names, so decoding checks every size before it reads.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/PackedDib.h"

// The bytes of a packed bitmap as they go on the clipboard (empty for a null block).
std::vector<uint8_t> EncodeDib32Block(const PackedDib& dib);
// A 32-bit packed bitmap with a 40-byte header, uncompressed, sides of at least one pixel, whose
// pixel rows fit in the bytes; trailing bytes are dropped. Null for anything else.
PackedDib DecodeDib32Block(const uint8_t* data, size_t size);

// The palette block of a palette (empty for an empty palette or more than 256 entries).
std::vector<uint8_t> EncodePaletteBlock(const Palette& palette);
// Version 0x300, 1 to 256 entries, all of them inside the bytes; false (palette emptied)
// otherwise.
bool DecodePaletteBlock(const uint8_t* data, size_t size, Palette& palette);
