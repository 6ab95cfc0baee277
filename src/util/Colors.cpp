/*
 * Converts colours between packed, floating-point, integer and text forms, and recolours bitmaps
 * in place. The floating-point pair RgbToHsl and HslToRgb is the core: the degree and percent
 * functions, the tinting and the hue shift all go through it, with ToByte turning results back
 * into bytes. The integer HLS and the CMYK functions do their own arithmetic. Bitmap functions
 * that take a header first have GetDibLayout check it against the block, and touch pixels only
 * after it succeeds. No state is kept between calls.
 */
#include "util/Colors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Channel in [0, 1] to a byte, truncated; out-of-range and NaN values are held to 0..255 so that
// odd saturation or lightness arguments can never produce an undefined conversion.
uint8_t ToByte(double v) {
    double x = v * 255.0;
    // Written as a negated test because every ordered comparison with NaN is false, so NaN also
    // ends up here as 0.
    if (!(x > 0.0)) return 0;
    if (x >= 255.0) return 255;
    return static_cast<uint8_t>(x);
}

uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Where the pixels of a packed bitmap lie, checked against the block.
struct DibLayout {
    int64_t width = 0;
    int64_t rows = 0;
    // Set when the header's height is negative; rows holds the positive count either way.
    bool topDown = false;
    int bits = 0;
    size_t stride = 0;
    size_t pixels = 0;  // offset of the first pixel row in memory
};

// Reads the header fields byte by byte, so the block needs no alignment, and fills out only when
// every row fits in the block. withColorTable decides whether the pixel offset skips the masks or
// palette entries after the header.
bool GetDibLayout(std::span<const uint8_t> dib, bool withColorTable, DibLayout& out) {
    if (dib.size() < 40) return false;
    uint32_t headerSize = ReadLe32(dib.data());
    if (headerSize < 40 || headerSize > dib.size()) return false;
    int32_t width = static_cast<int32_t>(ReadLe32(dib.data() + 4));
    int32_t height = static_cast<int32_t>(ReadLe32(dib.data() + 8));
    int bits = dib[14] | (dib[15] << 8);
    uint32_t compression = ReadLe32(dib.data() + 16);
    uint32_t colorsUsed = ReadLe32(dib.data() + 32);
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;

    uint64_t offset = headerSize;
    if (withColorTable) offset += (compression == 3 /* BI_BITFIELDS */) ? 12u : 4ull * colorsUsed;
    // Rows are padded to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // units, so 16 bytes. A bit count of 0 gives stride 0, which is refused below.
    uint64_t stride = ((static_cast<uint64_t>(width) * static_cast<uint64_t>(bits) + 31) / 32) * 4;
    uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    // The order matters: the offset test keeps the subtraction from wrapping, and the stride test
    // comes before the division. Dividing the space left, instead of multiplying rows by stride,
    // cannot overflow.
    if (offset > dib.size() || stride == 0 || rows > (dib.size() - offset) / stride) return false;

    out.width = width;
    out.rows = static_cast<int64_t>(rows);
    out.topDown = height < 0;
    out.bits = bits;
    out.stride = static_cast<size_t>(stride);
    out.pixels = static_cast<size_t>(offset);
    return true;
}

double ButtonFaceHue(COLORREF face) {
    // The hue must start at 0, since RgbToHsl does not write it for a grey face; a coloured tint
    // then comes out reddish.
    double h = 0, s = 0, l = 0;
    RgbToHsl(GetRValue(face) / 255.0, GetGValue(face) / 255.0, GetBValue(face) / 255.0, h, s, l);
    return h;
}

// Pixel bytes are B, G, R in memory.
void TintPixel(uint8_t* px, double hue, double saturation) {
    double h = 0, s = 0, l = 0;
    RgbToHsl(px[2] / 255.0, px[1] / 255.0, px[0] / 255.0, h, s, l);
    double r = 0, g = 0, b = 0;
    // Lightness is halved and raised by 0.4, so black becomes 0.4 and white 0.9. Black with
    // saturation 0 therefore ends as 102 in each channel.
    HslToRgb(hue, saturation, l * 2.5 / 5.0 + 0.4, r, g, b);
    px[0] = ToByte(b);
    px[1] = ToByte(g);
    px[2] = ToByte(r);
}

// Recolours `count` packed pixels of 3 or 4 bytes (B, G, R[, A]); see TintDibWithButtonFace.
void TintPixels(uint8_t* pixels, size_t count, size_t bytesPerPixel, double hue, double saturation) {
    // Pictures come in runs of one colour (backgrounds above all): each run is converted once.
    uint8_t lastIn[3] = {}, lastOut[3] = {};
    // Without this flag a black first pixel would match the zeroed lastIn and be given the zeroed
    // lastOut instead of its tint.
    bool haveLast = false;
    for (size_t i = 0; i < count; ++i) {
        uint8_t* px = pixels + i * bytesPerPixel;
        if (bytesPerPixel == 3 && px[0] == 255 && px[1] == 0 && px[2] == 255) continue;  // magenta: the mask colour
        if (haveLast && px[0] == lastIn[0] && px[1] == lastIn[1] && px[2] == lastIn[2]) {
            std::copy_n(lastOut, 3, px);
        } else {
            std::copy_n(px, 3, lastIn);
            TintPixel(px, hue, saturation);
            std::copy_n(px, 3, lastOut);
            haveLast = true;
        }
        // Alpha is handled outside the cached colour, because pixels of one run may differ in it;
        // 255 becomes 127.
        if (bytesPerPixel == 4) px[3] = static_cast<uint8_t>(px[3] / 2);
    }
}

bool TintDib(std::span<uint8_t> dib, bool colored, COLORREF face, int wantBits) {
    DibLayout d;
    // The depth check also guarantees that wantBits / 8 matches the stride that was checked.
    // Memory order of the rows does not matter here, since each pixel is tinted by itself.
    if (!GetDibLayout(dib, false, d) || d.bits != wantBits) return false;
    const double hue = ButtonFaceHue(face);
    for (int64_t y = 0; y < d.rows; ++y)
        TintPixels(dib.data() + d.pixels + static_cast<size_t>(y) * d.stride, static_cast<size_t>(d.width),
                   static_cast<size_t>(wantBits / 8), hue, colored ? 0.3 : 0.0);
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr int kHlsMax = 255;
constexpr int kRgbMax = 255;

// Gives one channel from the lower level n1, the upper level n2 and a hue on the 0..255 circle: a
// ramp up below 42, n2 below 127, a ramp down below 170, then n1. Adding 21 before dividing by 42
// rounds: levels 0 and 255 at hue 21 give 5376 / 42 = 128.
int HueToChannel(int n1, int n2, int hue) {
    // One correction is enough because callers shift a hue of 0..255 by at most 85 either way.
    if (hue < 0) hue += kHlsMax;
    if (hue > kHlsMax) hue -= kHlsMax;
    if (hue < kHlsMax / 6) return n1 + (((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6));
    if (hue < kHlsMax / 2) return n2;
    if (hue < (kHlsMax * 2) / 3)
        return n1 + (((n2 - n1) * (((kHlsMax * 2) / 3) - hue) + kHlsMax / 12) / (kHlsMax / 6));
    return n1;
}

uint8_t ClampByte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

void RgbToHsl(double r, double g, double b, double& h, double& s, double& l) {
    double max = std::max({r, g, b});
    double min = std::min({r, g, b});
    l = (max + min) / 2.0;
    if (l <= 0.0) return;
    double delta = max - min;
    // Stored before the return below, so a grey gets saturation 0 even though its hue stays
    // untouched.
    s = delta;
    if (s <= 0.0) return;
    s = (l <= 0.5) ? s / (max + min) : s / (2.0 - max - min);
    // Each value is the channel's distance from the largest one, 0 to 1. The largest channel picks
    // a pair of sixths of the circle and the smallest picks one of the two: pure green has b ==
    // min and r2 = 1, so h = 2 / 6.
    double r2 = (max - r) / delta;
    double g2 = (max - g) / delta;
    double b2 = (max - b) / delta;
    if (r == max)
        h = (g == min) ? 5.0 + b2 : 1.0 - g2;
    else if (g == max)
        h = (b == min) ? 1.0 + r2 : 3.0 - b2;
    else
        h = (r == min) ? 3.0 + g2 : 5.0 - r2;
    h /= 6.0;
}

void HslToRgb(double h, double s, double l, double& r, double& g, double& b) {
    double v = (l <= 0.5) ? l * (1.0 + s) : l + s - l * s;
    // Catches NaN as well as black, and protects the division by v below.
    if (!(v > 0.0)) {
        r = g = b = 0.0;
        return;
    }
    // v is the largest channel and m the smallest; mid1 climbs from m to v within a sixth of the
    // circle while mid2 falls from v to m.
    double m = l + l - v;
    double sv = (v - m) / v;
    double h6 = std::isfinite(h) ? h * 6.0 : 0.0;
    double whole = std::floor(h6);
    double fract = h6 - whole;
    double vsf = v * sv * fract;
    double mid1 = m + vsf;
    double mid2 = v - vsf;
    // The remainder is taken before the cast so that a huge hue still fits an int. Hue 1.0 gives
    // whole = 6 and so sextant 0, the same as hue 0.
    int sextant = static_cast<int>(std::fmod(whole, 6.0));
    if (sextant < 0) sextant += 6;
    switch (sextant) {
        case 0: r = v; g = mid1; b = m; break;
        case 1: r = mid2; g = v; b = m; break;
        case 2: r = m; g = v; b = mid1; break;
        case 3: r = m; g = mid2; b = v; break;
        case 4: r = mid1; g = m; b = v; break;
        default: r = v; g = m; b = mid2; break;
    }
}

namespace {
void ColorToHsl(COLORREF c, double& h, double& s, double& l) {
    // The presets supply the zeros that RgbToHsl does not write for black and greys.
    h = s = l = 0.0;
    RgbToHsl(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, h, s, l);
}
}  // namespace

int GetColorHue(COLORREF c) {
    double h, s, l;
    ColorToHsl(c, h, s, l);
    return static_cast<int>(h * 360.0);
}

int GetColorSaturation(COLORREF c) {
    double h, s, l;
    ColorToHsl(c, h, s, l);
    return static_cast<int>(s * 100.0);
}

int GetColorLightness(COLORREF c) {
    double h, s, l;
    ColorToHsl(c, h, s, l);
    return static_cast<int>(l * 100.0);
}

COLORREF HslToColor(uint16_t hue, uint16_t saturation, uint16_t lightness) {
    double h = hue / 360.0;
    if (h >= 1.0) h = 0.0;
    double r = 0, g = 0, b = 0;
    HslToRgb(h, saturation / 100.0, lightness / 100.0, r, g, b);
    return RGB(ToByte(r), ToByte(g), ToByte(b));
}

std::string ColorToHtml(COLORREF c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

bool HtmlToColor(std::string_view text, COLORREF& c) {
    std::string_view window = text.substr(0, 256);
    size_t hash = window.find('#');
    // Seven characters are the '#' and its six digits, all of which must lie inside the window: a
    // '#' at index 250 of a full window has only 6 left and fails.
    if (hash == std::string_view::npos || window.size() - hash < 7) return false;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        int hi = HexDigit(window[hash + 1 + 2 * i]);
        int lo = HexDigit(window[hash + 2 + 2 * i]);
        if (hi < 0 || lo < 0) return false;
        v[i] = hi * 16 + lo;
    }
    c = RGB(static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]), static_cast<uint8_t>(v[2]));
    return true;
}

COLORREF ParseColorTriplet(std::string_view text) {
    std::string clean;
    // The ignored characters vanish everywhere, even inside a number, so "1 2, 3" reads as 12, 3,
    // 0.
    for (char ch : text)
        if (ch != ' ' && ch != '\t' && ch != '{' && ch != '}' && ch != '(' && ch != ')') clean += ch;
    uint8_t channel[3] = {0, 0, 0};
    size_t pos = 0;
    // pos may equal the size after a trailing comma; substr accepts that and yields an empty
    // field, hence 0.
    for (int i = 0; i < 3 && pos <= clean.size(); ++i) {
        size_t end = clean.find(',', pos);
        std::string_view field = std::string_view(clean).substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        // Leading sign and digits, as a C integer read would take them; wraps instead of overflowing,
        // which keeps the low byte of any number in range.
        size_t k = 0;
        bool negative = false;
        if (k < field.size() && (field[k] == '-' || field[k] == '+')) negative = field[k++] == '-';
        uint32_t value = 0;
        for (; k < field.size() && field[k] >= '0' && field[k] <= '9'; ++k) value = value * 10u + static_cast<uint32_t>(field[k] - '0');
        // Unsigned negation keeps the low byte well defined: "-1" becomes 0xFFFFFFFF and then 255,
        // while "256" becomes 0.
        if (negative) value = 0u - value;
        channel[i] = static_cast<uint8_t>(value & 0xFF);
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return RGB(channel[0], channel[1], channel[2]);
}

int RgbToHue255(COLORREF c) {
    int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
    int cmax = std::max({r, g, b});
    int cmin = std::min({r, g, b});
    // Returning here also keeps delta from being 0 in the divisions below.
    if (cmax == cmin) return ((cmax + cmin) * kHlsMax + kRgbMax) / (2 * kRgbMax);  // a grey: its level
    int delta = cmax - cmin;
    int rdelta = ((cmax - r) * (kHlsMax / 6) + delta / 2) / delta;
    int gdelta = ((cmax - g) * (kHlsMax / 6) + delta / 2) / delta;
    int bdelta = ((cmax - b) * (kHlsMax / 6) + delta / 2) / delta;
    int h;
    if (r == cmax)
        h = bdelta - gdelta;
    else if (g == cmax)
        h = kHlsMax / 3 + rdelta - bdelta;
    else
        h = (2 * kHlsMax) / 3 + gdelta - rdelta;
    // Reds leaning towards blue come out negative: for magenta bdelta is 0 and gdelta 42, so -42
    // wraps to 213.
    if (h < 0) h += kHlsMax;
    if (h > kHlsMax) h -= kHlsMax;
    return h;
}

COLORREF HlsToRgb255(int hue, int lightness, int saturation) {
    hue = std::clamp(hue, 0, 255);
    lightness = std::clamp(lightness, 0, 255);
    saturation = std::clamp(saturation, 0, 255);
    if (saturation == 0) {
        uint8_t grey = ClampByte(lightness * kRgbMax / kHlsMax);
        return RGB(grey, grey, grey);
    }
    // magic2 is the upper channel level and magic1 its mirror below the lightness. Hue 0,
    // lightness 127, saturation 255 give 254 and 0, and the three lookups a third of a circle
    // apart return 254, 0, 0.
    int magic2 = (lightness <= kHlsMax / 2)
                     ? (lightness * (kHlsMax + saturation) + kHlsMax / 2) / kHlsMax
                     : lightness + saturation - (lightness * saturation + kHlsMax / 2) / kHlsMax;
    int magic1 = 2 * lightness - magic2;
    int r = (HueToChannel(magic1, magic2, hue + kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    int g = (HueToChannel(magic1, magic2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax;
    int b = (HueToChannel(magic1, magic2, hue - kHlsMax / 3) * kRgbMax + kHlsMax / 2) / kHlsMax;
    return RGB(ClampByte(r), ClampByte(g), ClampByte(b));
}

void RgbToCmyk(uint8_t r, uint8_t g, uint8_t b, uint8_t& c, uint8_t& m, uint8_t& y, uint8_t& k) {
    double c1 = 1.0 - r / 255.0;
    double m1 = 1.0 - g / 255.0;
    double y1 = 1.0 - b / 255.0;
    double k1 = std::min({c1, m1, y1});
    if (k1 >= 1.0) {  // black: no colour left to divide among c, m and y
        c = m = y = 0;
        k = 100;
        return;
    }
    // The part shared by all three inks goes to k and the rest is scaled to what remains: 255,
    // 128, 0 gives c 0, m 50, y 100, k 0.
    auto percent = [&](double x) { return static_cast<uint8_t>((x - k1) / (1.0 - k1) * 100.0 + 0.5); };
    c = percent(c1);
    m = percent(m1);
    y = percent(y1);
    k = static_cast<uint8_t>(k1 * 100.0 + 0.5);
}

// Inputs are divided by 255, so percentages from RgbToCmyk need rescaling before they are passed
// here.
COLORREF CmykToRgb(uint8_t c, uint8_t m, uint8_t y, uint8_t k) {
    double kk = k / 255.0;
    auto channel = [&](uint8_t x) {
        return static_cast<uint8_t>((1.0 - (kk + (1.0 - kk) * (x / 255.0))) * 255.0 + 0.5);
    };
    return RGB(channel(c), channel(m), channel(y));
}

bool TintDibWithButtonFace(std::span<uint8_t> dib, bool colored, COLORREF buttonFace) {
    return TintDib(dib, colored, buttonFace, 24);
}

bool TintDib32WithButtonFace(std::span<uint8_t> dib, bool colored, COLORREF buttonFace) {
    return TintDib(dib, colored, buttonFace, 32);
}

void TintPixels32WithButtonFace(std::span<uint8_t> pixels, bool colored, COLORREF buttonFace) {
    // The division drops an incomplete pixel at the end of the span, which stays unchanged.
    TintPixels(pixels.data(), pixels.size() / 4, 4, ButtonFaceHue(buttonFace), colored ? 0.3 : 0.0);
}

bool ShiftHueInDibRect(std::span<uint8_t> dib, int left, int top, int right, int bottom, int degrees) {
    DibLayout d;
    if (!GetDibLayout(dib, true, d) || d.bits != 24) return false;
    int64_t x0 = std::max<int64_t>(left, 0);
    int64_t x1 = std::min<int64_t>(right, d.width);              // exclusive
    int64_t y0 = std::max<int64_t>(top, 0);
    // Widened before the addition so that a bottom of INT_MAX cannot overflow.
    int64_t y1 = std::min<int64_t>(static_cast<int64_t>(bottom) + 1, d.rows);  // bottom is inclusive
    // Whole turns are dropped, 450 degrees becoming 0.25, so one step of 1.0 in the loop brings
    // the hue back into range.
    double shift = std::fmod(degrees / 360.0, 1.0);
    for (int64_t y = y0; y < y1; ++y) {
        // In a bottom-up bitmap the top row is last in memory: with 10 rows, y = 0 is memory row
        // 9.
        int64_t memoryRow = d.topDown ? y : d.rows - y - 1;
        uint8_t* row = dib.data() + d.pixels + static_cast<size_t>(memoryRow) * d.stride;
        for (int64_t x = x0; x < x1; ++x) {
            uint8_t* px = row + static_cast<size_t>(x) * 3;
            if ((px[0] >> 2) == (px[1] >> 2) && (px[1] >> 2) == (px[2] >> 2)) continue;  // near-grey
            double h = 0, s = 0, l = 0;
            RgbToHsl(px[2] / 255.0, px[1] / 255.0, px[0] / 255.0, h, s, l);
            h += shift;
            if (h >= 1.0) h -= 1.0;
            if (h < 0.0) h += 1.0;
            double r = 0, g = 0, b = 0;
            HslToRgb(h, s, l, r, g, b);
            px[0] = ToByte(b);
            px[1] = ToByte(g);
            px[2] = ToByte(r);
        }
    }
    return true;
}
