#pragma once
// The fixed palettes (VGA, the standard display palette, the bit-layout palettes, the spectrum
// palette), the ordered-dither pattern of a colour on the standard palette, and the reductions of
// pictures onto the bit-layout palettes.

#include "image/PackedDib.h"

#include <array>
#include <cstdint>

// Bit-layout palettes of 256 entries. For types 2 to 4 the index of a colour is made of the top
// bits of red, green and blue; type 5 is black (0..127) and white (128..255).
enum FixedPaletteType : int {
    FIXED_PALETTE_DISPLAY = 2,  // red 2 bits, green 3, blue 2, bit 0 unused: the 256-colour display palette
    FIXED_PALETTE_332 = 3,      // red 3 bits, green 3, blue 2
    FIXED_PALETTE_8 = 4,        // one bit each: the eight colours of 0 and 255
    FIXED_PALETTE_MONO = 5,     // black and white
};

// The standard 256-colour display palette as red, green, blue.
extern const uint8_t StandardPaletteRgb[256][3];

// Standard palette entry of each colour (51r, 51g, 51b) of the 6x6x6 cube, indexed r + 6g + 36b.
// The four cube colours the palette lacks map to its pure green and pure blue.
extern const std::array<uint8_t, 216> CubeToStandardEntry;

// Ordered-dither thresholds 0..50.
extern const uint8_t HalftoneMatrix[8][8];

// The 16 VGA colours followed by 240 black entries.
Palette CreateVgaPalette();

// Replace what the palette object holds by the standard, a bit-layout or the spectrum palette.
// An unknown type leaves the object without a palette.
void CreateStandardPalette(CPalette& palette);
void CreateTypedPalette(CPalette& palette, int type);
void CreateSpectrumPalette(CPalette& palette);

// The 256 entries of a bit-layout palette (type 2 to 5); an empty palette for other types.
Palette MakeTypedPalette(int type);

// Standard palette indices that dither the colour (0x00BBGGRR) in an 8x8 cell, cell k being row
// k / 8, column k % 8. The index is composed with red and blue exchanged; the brushes that use
// the pattern exchange them back in their colour table.
void MakeHalftonePattern(uint32_t color, uint8_t pattern[64]);

// An 8-bit bitmap of a 1-, 4-, 8- or 24-bit one diffused onto a bit-layout palette (type 2 to
// 5); its colour table is that palette. Type 5 writes 0 or 255, white when the mean of the
// diffused red, green and blue is 128 or more. Null for other depths or types, or out of memory.
PackedDib ReduceDibTo8Fixed(const PackedDib& dib, int type);

// An 8-bit bitmap of a 1-, 4-, 8- or 24-bit one holding 255 where (red + green + blue) / 3 is
// 128 or more and 0 elsewhere, with the black-and-white palette. No diffusion.
PackedDib ConvertDibTo1Bit(const PackedDib& dib);

// An 8-bit bitmap of width x height on a bit-layout palette made from a 1-, 4-, 8- or 24-bit
// one: each target pixel averages its span of one sampled source row, then the picture is
// diffused as by ReduceDibTo8Fixed.
PackedDib ReduceDibTo8Scaled(const PackedDib& dib, int width, int height, int type);
