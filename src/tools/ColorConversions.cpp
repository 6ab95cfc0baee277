/*
 * Converts colours between RGB, HSB, CMYK and HTML text, and builds the picker's colour field on
 * top of that. SetMode decides which component the slider's z holds and how far x, y and z run,
 * SetColor splits a COLORREF into the three, and ColorAt joins them again. Those two use the
 * floating-point conversions in the HSB modes, while the Render methods draw through separate
 * integer arithmetic, so SetColor, ColorAt and ModelPixel must agree on the order of the axes.
 */
#include "tools/ColorConversions.h"

#include <algorithm>
#include <cmath>

#include "image/ColorCodes.h"

namespace orv::color {

bool HsbToRgb(double h, double s, double v, double& r, double& g, double& b) {
    if (s < 0 || s > 1 || v < 0 || v > 1 || h < 0 || h > 360) return false;
    if (s == 0) {
        r = g = b = v;
        return true;
    }
    // Left at 360, the hue would give sector 6 and fall into the default case with f = 0, turning
    // red into magenta.
    if (h == 360) h = 0;
    h /= 60;
    // Hue 90 becomes 1.5, so sector 1 with f = 0.5; at s = v = 1 that gives p = 0, q = 0.5 and the
    // colour (0.5, 1, 0).
    const int i = static_cast<int>(h);
    const double f = h - i;
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: r = v, g = t, b = p; break;
    case 1: r = q, g = v, b = p; break;
    case 2: r = p, g = v, b = t; break;
    case 3: r = p, g = q, b = v; break;
    case 4: r = t, g = p, b = v; break;
    default: r = v, g = p, b = q; break;
    }
    return true;
}

void RgbToHsb(double r, double g, double b, double& h, double& s, double& v) {
    v = std::max({r, g, b});
    const double m = std::min({r, g, b});
    s = v > 0 ? (v - m) / v : 0;
    h = 0;
    // Greys and black leave with hue 0, before a zero d can divide.
    if (s == 0) return;
    const double d = v - m;
    if (r == v) h = 60 * ((g - b) / d);
    else if (g == v) h = 60 * ((b - r) / d + 2);
    else h = 60 * ((r - g) / d + 4);
    // Only the red case can go negative: (1, 0, 0.5) gives 60 * -0.5 = -30, which becomes 330.
    if (h < 0) h += 360;
}

void RgbToCmyk(double r, double g, double b, double& c, double& m, double& y, double& k) {
    k = std::min({1 - r, 1 - g, 1 - b});
    // Pure black would make the divisor 1 - k zero.
    if (k >= 1) {
        c = m = y = 0;
        return;
    }
    c = (1 - r - k) / (1 - k);
    m = (1 - g - k) / (1 - k);
    y = (1 - b - k) / (1 - k);
}

void CmykToRgb(double c, double m, double y, double k, double& r, double& g, double& b) {
    r = 1 - std::min(1.0, c * (1 - k) + k);
    g = 1 - std::min(1.0, m * (1 - k) + k);
    b = 1 - std::min(1.0, y * (1 - k) + k);
}

uint32_t ParseHtmlDigits(std::string_view text) {
    uint32_t value = 0;
    int digits = 0;
    for (char ch : text) {
        if (digits == 6) break;
        int d = -1;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        if (d < 0) continue;
        value = value * 16 + static_cast<uint32_t>(d);
        ++digits;
    }
    // Short input is filled up on the right: "#1a2" has reached 0x1A2 after three digits and ends
    // as 0x1A2000.
    for (; digits < 6; ++digits) value *= 16;
    return MakeColorRef(static_cast<int>(value >> 16), static_cast<int>(value >> 8), static_cast<int>(value));
}

// ---------------------------------------------------------------- the field's model

namespace {

// Integer HSB (tenths of a degree, thousandths) to a BGRA word through 20-bit fixed point.
uint32_t HsbFixedToPixel(int64_t h10, int64_t s1000, int64_t v1000) {
    // The products need 64 bits: a full v times a full factor is 2^40, and 3599 * 2^20 already
    // passes the signed 32-bit range.
    constexpr int64_t one = int64_t{1} << 20;
    const int64_t v = v1000 * one / 1000;
    int r, g, b;
    if (s1000 <= 0) {
        r = g = b = static_cast<int>((v * 255 + one / 2) >> 20);
    } else {
        if (h10 >= 3600) h10 = 0;
        const int64_t h6 = h10 * one / 600;  // sector and fraction
        const int i = static_cast<int>(h6 >> 20);
        const int64_t f = h6 & (one - 1);
        const int64_t s = s1000 * one / 1000;
        const int64_t p = v * (one - s) >> 20;
        const int64_t q = v * (one - (s * f >> 20)) >> 20;
        const int64_t t = v * (one - (s * (one - f) >> 20)) >> 20;
        int64_t cr, cg, cb;
        switch (i) {
        case 0: cr = v, cg = t, cb = p; break;
        case 1: cr = q, cg = v, cb = p; break;
        case 2: cr = p, cg = v, cb = t; break;
        case 3: cr = p, cg = q, cb = v; break;
        case 4: cr = t, cg = p, cb = v; break;
        default: cr = v, cg = p, cb = q; break;
        }
        r = static_cast<int>((cr * 255 + one / 2) >> 20);
        g = static_cast<int>((cg * 255 + one / 2) >> 20);
        b = static_cast<int>((cb * 255 + one / 2) >> 20);
    }
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

uint32_t RgbPixel(int r, int g, int b) {
    return 0xFF000000u | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// The pixel of (x, y, z) in a mode, integer values as the model keeps them.
uint32_t ModelPixel(int mode, int x, int y, int z) {
    switch (mode) {
    case 0: return RgbPixel(z, y, x);
    case 1: return RgbPixel(y, z, x);
    case 2: return RgbPixel(x, y, z);
    case 3: return HsbFixedToPixel(z, x, y);
    case 4: return HsbFixedToPixel(x, z, y);
    default: return HsbFixedToPixel(x, y, z);
    }
}

// Rounds up, then clamps: hue 359.95 scales to 3599.5, rises to 3600 and is held at 3599.
int CeilScaled(double value, double scale, int max) {
    return std::clamp(static_cast<int>(std::ceil(value * scale)), 0, max);
}

}  // namespace

void ColorFieldModel::SetMode(int newMode) {
    mode = std::clamp(newMode, 0, 5);
    x = y = z = 0;
    if (mode < 3) {
        xmax = ymax = zmax = 255;
    } else {
        zmax = mode == 3 ? 3599 : 1000;
        xmax = mode == 3 ? 1000 : 3599;
        ymax = 1000;
    }
}

uint32_t ColorFieldModel::ColorAt(int px, int py, int pz) const {
    switch (mode) {
    case 0: return MakeColorRef(pz, py, px);
    case 1: return MakeColorRef(py, pz, px);
    case 2: return MakeColorRef(px, py, pz);
    default: break;
    }
    int h = pz, s = px, v = py;
    if (mode == 4) h = px, s = pz, v = py;
    if (mode == 5) h = px, s = py, v = pz;
    double r, g, b;
    if (!HsbToRgb(h / 10.0, s / 1000.0, v / 1000.0, r, g, b)) return 0;
    // Rounds to nearest with ties going down, which absorbs the rounding up done by SetColor: a
    // grey of 128 is stored as brightness 502, scales back to 128.01 and returns as 128.
    auto channel = [](double c) { return static_cast<int>(std::ceil(c * 255 - 0.5)); };
    return MakeColorRef(channel(r), channel(g), channel(b));
}

bool ColorFieldModel::SetColor(uint32_t c) {
    int nx, ny, nz;
    const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
    switch (mode) {
    case 0: nz = r, nx = b, ny = g; break;
    case 1: nz = g, nx = b, ny = r; break;
    case 2: nz = b, nx = r, ny = g; break;
    default: {
        double h, s, v;
        RgbToHsb(r / 255.0, g / 255.0, b / 255.0, h, s, v);
        const int hh = CeilScaled(h, 10, 3599), ss = CeilScaled(s, 1000, 1000), vv = CeilScaled(v, 1000, 1000);
        if (mode == 3) nz = hh, nx = ss, ny = vv;
        else if (mode == 4) nz = ss, nx = hh, ny = vv;
        else nz = vv, nx = hh, ny = ss;
    }
    }
    if (nx == x && ny == y && nz == z) return false;
    x = nx, y = ny, z = nz;
    // Computed from the rounded components rather than copied from c, so that color agrees with
    // ColorAt for the stored x, y and z.
    color = ComputeColor();
    return true;
}

void ColorFieldModel::RenderFieldRow(uint32_t* row, int width, int fieldY) const {
    if (width <= 0) return;
    // The division truncates, so fx cannot run past xmax. With width 256 and xmax 255 the step is
    // exactly 1 << 20 and pixel i shows x = i; width 1 would divide by zero and takes step 0.
    const int64_t step = width > 1 ? (int64_t{xmax} << 20) / (width - 1) : 0;
    int64_t fx = 0;
    for (int i = 0; i < width; ++i, fx += step) row[i] = ModelPixel(mode, static_cast<int>(fx >> 20), fieldY, z);
}

void ColorFieldModel::RenderSliderColumn(uint32_t* column, int height) const {
    if (height <= 0) return;
    const int64_t step = height > 1 ? (int64_t{zmax} << 20) / (height - 1) : 0;
    // Starts at exactly zmax; what the truncated step leaves over at the bottom is less than
    // height - 1, a tiny fraction of one unit, which the shift drops.
    int64_t fz = int64_t{zmax} << 20;
    for (int j = 0; j < height; ++j, fz -= step)
        column[j] = ModelPixel(mode, x, y, static_cast<int>(std::max<int64_t>(fz, 0) >> 20));
}

}  // namespace orv::color
