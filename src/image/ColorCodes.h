#pragma once
// Colour codes of the editor: plain colours 0x00BBGGRR, palette codes (top byte 0x01 index, 0x02
// palette-relative) and the pseudo-colours transparent and inverse; one pixel of an image and
// mask pair; small colour steps; the three fixed 256-colour palettes offered for GIF files.

#include "image/PackedDib.h"
#include "util/Colors.h"

#include <cstdint>
#include <vector>

class DeviceBitmap;

using ColorCode = uint32_t;

// Any code whose top byte is 0xF1 is transparent; 0xF2 and above is inverse. The low 24 bits of a
// pseudo-colour mean nothing.
constexpr ColorCode CLRCODE_TRANSPARENT = 0xF1000000;
constexpr ColorCode CLRCODE_INVERSE = 0xF2000000;

namespace orv {
constexpr COLORREF MakeColorRef(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int RedOf(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

// The colour a code paints on a true-colour device: plain and palette-relative codes their low
// 24 bits, a palette index the entry of the stock default palette (entry 0 past its end).
COLORREF ResolveColorCode(ColorCode code);
}  // namespace orv

// 0 plain (top byte below 0xF1), 1 transparent (0xF1), 2 inverse (0xF2 and above).
int ClassifyPseudoColor(ColorCode code);

// Writes one pixel of an image and mask pair, the mask first: a plain colour c gives mask black
// and image c; transparent gives mask white and image black; inverse mask white and image white.
void SetPixelPair(DeviceBitmap& image, DeviceBitmap& mask, ColorCode code, int x, int y);

// Reads one pixel of a pair: a mask pixel other than white gives the image colour (0x00BBGGRR);
// a white mask pixel gives CLRCODE_INVERSE over a white image pixel, else CLRCODE_TRANSPARENT.
ColorCode GetPixelPair(const DeviceBitmap& image, const DeviceBitmap& mask, int x, int y);

// Step i of n from c1 to c2: each channel (c1 * (n - 1 - i) + c2 * i) / (n - 1), truncated and
// kept within 0..255; for n <= 1, c1 without its top byte.
COLORREF BlendColorStep(int i, COLORREF c1, COLORREF c2, int n);
// Step i of 10 towards black / white.
COLORREF DarkenColor(COLORREF color, int i);
COLORREF LightenColor(COLORREF color, int i);
// 255 minus each channel; top byte 0.
COLORREF InvertColor(COLORREF color);

// The fixed GIF palettes, 256 entries of red, green, blue.
extern const uint8_t WindowsPaletteTable[256][3];
extern const uint8_t (&MacPaletteTable)[256][3];
extern const uint8_t (&WebPaletteTable)[256][3];

// 256 colour-table entries of a fixed palette. With the transparent slot, entry 255 becomes pure
// blue, the colour that marks transparency (and the Windows palette's entry 246 and the
// Macintosh palette's entry 254 become white).
std::vector<RGBQUAD> MakeWindowsPaletteTable(bool transparentSlot);
std::vector<RGBQUAD> MakeMacPaletteTable(bool transparentSlot);
std::vector<RGBQUAD> MakeWebPaletteTable(bool transparentSlot);
