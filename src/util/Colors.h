#pragma once
// Colour values and conversions shared by every subsystem: COLORREF (0x00BBGGRR), HSL in floating
// point and in degrees/percent, HTML colour texts, the integer HLS and CMYK forms, and the
// recolouring of packed 24- and 32-bit bitmaps in the hue of the button face.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// 0x00BBGGRR: red in the low byte.
using COLORREF = uint32_t;

constexpr COLORREF RGB(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

// HSL in floating point: h in [0, 1] (1 means the same as 0), s and l in [0, 1]; channels in [0, 1].
// For a grey h is left as it was, for black s is left as well: callers preset them.
void RgbToHsl(double r, double g, double b, double& h, double& s, double& l);
void HslToRgb(double h, double s, double l, double& r, double& g, double& b);

// Hue in degrees (0..360; pure red gives 360), saturation and lightness in percent, truncated.
// Greys have hue 0 and saturation 0.
int GetColorHue(COLORREF c);
int GetColorSaturation(COLORREF c);
int GetColorLightness(COLORREF c);
// Hue in degrees (360 and above count as 0), saturation and lightness in percent.
COLORREF HslToColor(uint16_t hue, uint16_t saturation, uint16_t lightness);

// "#RRGGBB", upper-case hexadecimal.
std::string ColorToHtml(COLORREF c);
// The first '#' within the first 256 characters must be followed by six hexadecimal digits (either
// case); `c` is written only then.
bool HtmlToColor(std::string_view text, COLORREF& c);
// "r, g, b" with blanks, tabs and { } ( ) ignored; an empty or missing field is 0; the low byte
// of each number is kept.
COLORREF ParseColorTriplet(std::string_view text);

// Integer HLS on a 0..255 scale. A grey's hue is its level.
int RgbToHue255(COLORREF c);
COLORREF HlsToRgb255(int hue, int lightness, int saturation);

// CMYK in percent (0..100); black gives 0, 0, 0, 100.
void RgbToCmyk(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k);
// c, m, y, k on a 0..255 scale.
COLORREF CmykToRgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k);

// Recolouring of a packed bitmap (its 40-byte-or-longer header followed by the pixels, rows
// bottom-up and padded to 4 bytes) in the hue of `buttonFace`: each pixel keeps its lightness,
// squeezed into 0.4..0.9, with saturation 0.3 when `colored`, else grey.
// 24 bits: pure magenta RGB(255, 0, 255) is left alone. 32 bits: every pixel, alpha halved.
// Other depths, and blocks too short for their header's rows, are left unchanged (false).
bool TintDibWithButtonFace(std::span<uint8_t> dib, bool colored, COLORREF buttonFace);
bool TintDib32WithButtonFace(std::span<uint8_t> dib, bool colored, COLORREF buttonFace);
// The same recolouring of bare 32-bit pixels (B, G, R, A bytes, no header), as the 32-bit form.
void TintPixels32WithButtonFace(std::span<uint8_t> pixels, bool colored, COLORREF buttonFace);

// Turns the hue of the pixels of a packed 24-bit bitmap inside left..right (exclusive) and
// top..bottom (inclusive, rows counted from the top) by `degrees`; near-greys (channels equal in
// their upper six bits) stay. The rectangle is clipped to the bitmap.
bool ShiftHueInDibRect(std::span<uint8_t> dib, int left, int top, int right, int bottom, int degrees);
