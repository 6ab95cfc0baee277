#pragma once
// Colour conversions of the Color Picker and the colour model of its field: which component the
// slider holds, the field's two axes, and the colour they give. No Qt.

#include <cstdint>
#include <string_view>

namespace orv::color {

// Components 0..1; hue in degrees. False when s or v lies outside 0..1 or h outside 0..360.
bool HsbToRgb(double h, double s, double v, double& r, double& g, double& b);
void RgbToHsb(double r, double g, double b, double& h, double& s, double& v);
// Black (k = 1) gives c = m = y = 0.
void RgbToCmyk(double r, double g, double b, double& c, double& m, double& y, double& k);
void CmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b);

// The first six hexadecimal digits of the text (other characters skipped), padded with '0', as
// RRGGBB; the answer is a COLORREF (0x00BBGGRR).
uint32_t ParseHtmlDigits(std::string_view text);

// The field's model. Components (modes): 0 red, 1 green, 2 blue, 3 hue, 4 saturation,
// 5 brightness. Hue in tenths of a degree (0..3599), saturation and brightness in thousandths.
struct ColorFieldModel {
    int mode = 3;
    int x = 0, y = 0, z = 0;
    int xmax = 1000, ymax = 1000, zmax = 3599;
    uint32_t color = 0;  // COLORREF

    // Clears x, y and z and takes the mode's maxima.
    void SetMode(int newMode);
    // The colour of (x, y, z) in the current mode.
    uint32_t ComputeColor() const { return ColorAt(x, y, z); }
    uint32_t ColorAt(int px, int py, int pz) const;
    // Takes the colour's components; true when x, y or z changed (the colour is then recomputed).
    bool SetColor(uint32_t c);
    // The slider's key steps: small and page.
    int SmallStep() const { return mode < 3 ? 1 : 10; }
    int PageStep() const { return mode < 3 ? 10 : 100; }

    // One row of the field's picture (BGRA words) at field value y: `width` pixels with x from 0
    // at the left to xmax at the right, stepped in 20-bit fixed point.
    void RenderFieldRow(uint32_t* row, int width, int fieldY) const;
    // The slider's strip, one colour per row: z from zmax at the top to 0 at the bottom.
    void RenderSliderColumn(uint32_t* column, int height) const;
};

}  // namespace orv::color
