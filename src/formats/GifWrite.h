#pragma once
// Writing single-image GIF89a files through giflib: alpha laid over a matte colour, colours
// reduced onto an optimal or fixed palette, the last colour kept for transparency.

#include <cstdint>
#include <string>
#include <vector>

#include "image/PackedDib.h"

struct GifColorType;

// Writes `source` (1, 4, 8, 24 or 32 bits) as a GIF file: 0 written, 1 any failure (the file at
// the path is then unchanged).
//  colours: 8, 16, 32, 64, 128 or 256 colours in the file; 0 chooses.
//  mask: null, or a 24- or 32-bit bitmap of the source's size whose first byte >= 128 is opaque.
//  matte: the colour (0x00BBGGRR) alpha is laid over before the reduction.
//  threshold: a 32-bit pixel is opaque when its alpha is at least this.
//  noTransparency: neither mask nor alpha makes anything transparent.
//  paletteType: 0 optimal, 1 web, 2 Windows, 3 Macintosh.
//  transparentIndex: -1 normally; else the source is 8 bits on its own colours and this index
//  is its transparent colour.
[[nodiscard]] int WriteGifFile(const PackedDib& source, const std::string& path, int colours, const PackedDib* mask, uint32_t matte,
                 int threshold, bool noTransparency, bool dither, int paletteType, int transparentIndex);

// Writes an 8-bit picture on the first `colours` entries of its own colour table (a power of
// two from 2 to 256; every index must lie below it), nothing reduced, with that transparent
// index or -1: 0 written, 1 any failure.
[[nodiscard]] int WriteGifOnOwnColours(const PackedDib& dib8, const std::string& path, int colours, int transparentIndex);

// The 24-bit picture on the chosen palette as an 8-bit bitmap (error diffusion when `dither`),
// reserving the last colour when `reserveTransparent`; null for an unknown palette type.
// `count` receives the number of colours the pixels use.
PackedDib ChooseGifPalette(const PackedDib& dib24, int& count, bool dither, int paletteType, bool reserveTransparent);

// A palette of 256 entries: the first `count` from the table, the rest black.
Palette MakeGifPalette(const RGBQUAD* table, int count);

// width x height bytes, top row first: 0xFF where the 32-bit pixel's alpha >= threshold, else 0.
std::vector<uint8_t> MakeGifAlphaMask(const PackedDib& dib32, int threshold);
// The same from a 24- or 32-bit mask bitmap: 0xFF where the first byte is 128 or more.
std::vector<uint8_t> MakeGifMaskFromDib(const PackedDib& mask);

// Writes the indices (width x height, top row first) with a colour map of `colorCount` colours
// (a power of two; missing entries black) and an optional transparent index (-1 for none).
bool EncodeGifFile(const std::string& path, const std::vector<uint8_t>& indices, const std::vector<RGBQUAD>& map,
                   int colorCount, int width, int height, int transparentIndex);
