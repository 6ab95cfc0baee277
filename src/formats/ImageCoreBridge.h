#pragma once
// Image-core services the writers need that live in the image core. Where the image core does
// not offer one yet, a simple correct stand-in serves here (marked below); each can be replaced
// by installing the image core's function.

#include <cstdint>
#include <vector>

#include "image/PackedDib.h"

namespace orv {

// A 24-bit copy of a 1-, 4-, 8-, 24- or 32-bit bitmap; 32-bit pixels are laid over `matte`
// (0x00BBGGRR) with the program's blend rule. Null for other depths.
PackedDib ConvertTo24OverColor(const PackedDib& dib, uint32_t matte);

// An optimal table of at most `count` colours for a 24-bit picture; the function returns the
// table (its size is the number of colours found).
using OptimalPaletteFn = std::vector<RGBQUAD> (*)(const PackedDib& dib24, int count);

// The octree quantiser of the image core, once installed; until then a median cut (stand-in).
void SetOptimalPaletteFunction(OptimalPaletteFn fn);
std::vector<RGBQUAD> OptimalPaletteFor(const PackedDib& dib24, int count);

// The stand-in: median cut over the picture's colours (5 bits per channel histogram).
std::vector<RGBQUAD> MedianCutPalette(const PackedDib& dib24, int count);

}  // namespace orv

namespace orv {

// A 32-bit copy of an 8-bit bitmap: colours from its table, alpha 0 where the pixel has the
// transparent index and 255 elsewhere. Null for other depths. (Stand-in until the image core
// offers ExpandDib8ToAlpha32.)
PackedDib ExpandToAlpha32(const PackedDib& dib8, int transparentIndex);

}  // namespace orv
