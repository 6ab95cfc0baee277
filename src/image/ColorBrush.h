#pragma once
// Brushes that paint a colour code: solid colours, the pattern pictures of the two
// pseudo-colours, ordered-dither patterns for displays of few colours, and the checkerboard of a
// colour with alpha.

#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "platform/core/Rect.h"

#include <cstdint>

// A brush: nothing, one colour code, or a pattern picture repeated from the device origin.
class CBrush {
public:
    enum class Kind { None, Solid, Pattern };

    bool HasObject() const { return m_kind != Kind::None; }
    Kind GetKind() const { return m_kind; }
    void DeleteObject();

    // A solid brush of a code; palette codes resolve as orv::ResolveColorCode says.
    void CreateSolidBrush(ColorCode code);
    // A pattern brush of a copy of the bitmap; false (and no brush) for a null bitmap.
    bool CreatePatternBrush(const DeviceBitmap& pattern);

    ColorCode GetSolidCode() const { return m_code; }
    const DeviceBitmap& GetPattern() const { return m_pattern; }

    // The colour (0x00BBGGRR) the brush paints at device pixel (x, y); black for no brush.
    COLORREF ColorAt(int x, int y) const;

private:
    Kind m_kind = Kind::None;
    ColorCode m_code = 0;
    DeviceBitmap m_pattern;
};

// Paints the part of the rectangle inside the bitmap with the brush (fourth byte 0; a monochrome
// bitmap takes the nearer of black and white). A brush without an object paints nothing.
void FillRectWithBrush(DeviceBitmap& target, const Rect& rect, const CBrush& brush);

// The pictures that stand for the transparent and inverse pseudo-colours (8 x 8) and the two
// colours of the checkerboard behind transparent pixels; the application sets them from its
// settings.
extern DeviceBitmap g_bmpTransparentPattern;
extern DeviceBitmap g_bmpInversePattern;
extern COLORREF g_clrTransparentColor1;
extern COLORREF g_clrTransparentColor2;
// Set by the colour bar while it paints a swatch of a colour with alpha.
extern bool g_bBrushShowsAlpha;

// Bits per pixel of the display: 32 unless the interface says otherwise.
int GetDisplayColorBits();
void SetDisplayColorBits(int bits);

// 8 x 8 Bayer thresholds (times 4) of the monochrome dither, cell k = row k / 8, column k % 8.
extern const uint8_t MonoDitherThresholds[64];
// The colour table of the 4-bit dither (7 dark grey, 8 light grey), as red, green, blue.
extern const uint8_t DitherColors16[16][3];
extern const uint8_t VgaDitherVertices[8][16];
extern const uint8_t VgaDitherOrder[64];

// A (weight, colour index) pair of the 4-bit dither; the weights of a colour add up to 64.
struct VgaDitherWeight {
    int weight;
    int color;
};
// The weights of a colour 0x00BBGGRR, zero weights left out; returns the number of pairs (0..4).
int ComputeVgaDitherWeights(COLORREF color, VgaDitherWeight weights[4]);
// Fills the 64 cells (numbered as VgaDitherOrder numbers them) from the weights in order.
void BuildVgaDitherPattern(const VgaDitherWeight* weights, int count, uint8_t cells[64]);

// The 8 x 8 4-bit dither of a colour: row i is 4 bytes, byte j holding cell 8i + j in its high
// nibble and cell 8i + 4 + j in its low nibble (pixels 2j and 2j + 1 of the row).
void MakeDitherPattern(COLORREF color, uint8_t pattern[8][4]);

// A brush that shows a plain colour (0x00BBGGRR) as well as a display of `displayBits` allows:
// 1 bit an ordered black-and-white dither, 4 bits the 16-colour dither, 8 bits the halftone on
// the standard palette, more bits a solid brush (channels rounded down to multiples of 8 at 15
// and 16 bits) or, at 32 bits while g_bBrushShowsAlpha is set and alpha is below 255, the colour
// blended over the transparency checkerboard.
void MakeDitherBrush(CBrush& brush, COLORREF color, int displayBits, int alpha);

// The brush that paints a code on screen: the pattern pictures for the pseudo-colours, a dither
// brush for a plain colour, a solid brush for a palette code.
void MakeColorBrush(CBrush& brush, ColorCode code, int displayBits, int alpha);

// The mask and image brushes that paint a code into an image and mask pair. In alpha mode the
// mask gets the grey of the alpha and the image the code; otherwise the pair follows the table of
// SetPixelPair, a plain colour being dithered for the display and a palette code solid (on 15- and
// 16-bit displays with a palette: the palette entry's colour rounded down to multiples of 8).
void MakeColorBrushPair(ColorCode code, CBrush& maskBrush, CBrush& imageBrush, int displayBits,
                        const Palette* palette, bool alphaMode, int alpha);
