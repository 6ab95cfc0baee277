/*
 * Checks the colour helpers on fixed tables, round trips and bitmaps built in memory. Most tables
 * pair an input with its expected result, while the hue, lightness and saturation maths is also
 * compared with a separate implementation run as a child process. For the bitmap functions,
 * MakeDib lays out a packed block from top-down pixels, the function under test changes that block
 * in place, and PixelAt reads single pixels back by the same stride and row formula. Both helpers
 * must therefore keep the same layout, and PixelAt must be given the dimensions the block was made
 * with.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "common/TestSupport.h"
#include "util/Colors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Pure red is expected as hue 360, not 0, while greys, having no hue, give 0. For RGB(64, 128,
// 192) the spread is 128 and blue is largest, so the hue is 240 + 60 * (64 - 128) / 128 = 210.
TEST(Colors, HueSaturationLightnessOfColours) {
    struct Case {
        COLORREF c;
        int hue, saturation, lightness;
    } cases[] = {
        {RGB(255, 0, 0), 360, 100, 50},  {RGB(0, 255, 0), 120, 100, 50}, {RGB(0, 0, 255), 240, 100, 50},
        {RGB(255, 255, 255), 0, 0, 100}, {RGB(128, 128, 128), 0, 0, 50}, {RGB(0, 0, 0), 0, 0, 0},
        {RGB(255, 255, 0), 60, 100, 50}, {RGB(64, 128, 192), 210, 50, 50},
    };
    for (const auto& c : cases) {
        // A COLORREF keeps red in its lowest byte, so a failure message shows pure red as ff and
        // pure blue as ff0000.
        EXPECT_EQ(GetColorHue(c.c), c.hue) << std::hex << c.c;
        EXPECT_EQ(GetColorSaturation(c.c), c.saturation) << std::hex << c.c;
        EXPECT_EQ(GetColorLightness(c.c), c.lightness) << std::hex << c.c;
    }
    EXPECT_EQ(HslToColor(360, 100, 50), RGB(255, 0, 0));
    EXPECT_EQ(HslToColor(120, 100, 50), RGB(0, 255, 0));
    // Channels are cut, not rounded: 0.5 * 255 = 127.5 becomes 127.
    EXPECT_EQ(HslToColor(240, 100, 25), RGB(0, 0, 127));
    EXPECT_EQ(HslToColor(0, 0, 100), RGB(255, 255, 255));
    // The channels are limited here, not the saturation: 5.0 at lightness 0.9 gives an upper value
    // of 1.4 and a lower of 0.4, so red stops at 255 and blue lands at 101. A saturation limited
    // to 100 would give a blue near 204.
    EXPECT_EQ(HslToColor(30, 500, 90), RGB(255, 229, 101));  // out-of-range arguments stay in range
}

// Python's colorsys computes HLS independently; hue, lightness and saturation must agree.
TEST(Colors, RgbToHslAgreesWithPythonColorsys) {
    // The fixed seed yields the same colours on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    std::vector<COLORREF> colours;
    std::ostringstream list;
    for (int i = 0; i < 300; ++i) {
        COLORREF c = rng() & 0xFFFFFF;
        colours.push_back(c);
        list << (i ? "," : "") << "(" << int(GetRValue(c)) << "," << int(GetGValue(c)) << "," << int(GetBValue(c)) << ")";
    }
    std::string out;
    // The newline in the script is needed because Python does not accept a for statement after a
    // semicolon. Twelve decimals are printed so that the text form stays well inside the 1e-9
    // tolerance used below.
    ASSERT_EQ(orvtest::RunCommand("/usr/bin/python3 -c \"import colorsys\nfor r,g,b in [" + list.str() +
                                      "]: print('%.12f %.12f %.12f' % colorsys.rgb_to_hls(r/255,g/255,b/255))\"",
                                  &out),
              0);
    std::istringstream in(out);
    for (COLORREF c : colours) {
        double ph, pl, ps;
        // colorsys returns hue, lightness, saturation in that order, whereas RgbToHsl fills hue,
        // saturation, lightness. The assertion stops the test if the output runs short.
        ASSERT_TRUE(in >> ph >> pl >> ps);
        double h = 0, s = 0, l = 0;
        RgbToHsl(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, h, s, l);
        // Folds a hue of 1.0, the full circle, onto the 0 that Python gives for red.
        EXPECT_NEAR(std::fmod(h, 1.0), ph, 1e-9) << std::hex << c;
        EXPECT_NEAR(l, pl, 1e-9) << std::hex << c;
        EXPECT_NEAR(s, ps, 1e-9) << std::hex << c;
        // And back: HslToRgb restores the channels.
        double r, g, b;
        HslToRgb(h, s, l, r, g, b);
        EXPECT_NEAR(r * 255, GetRValue(c), 1e-6);
        EXPECT_NEAR(g * 255, GetGValue(c), 1e-6);
        EXPECT_NEAR(b * 255, GetBValue(c), 1e-6);
    }
}

TEST(Colors, HtmlTexts) {
    EXPECT_EQ(ColorToHtml(RGB(18, 52, 86)), "#123456");
    EXPECT_EQ(ColorToHtml(RGB(255, 171, 0)), "#FFAB00");
    struct Case {
        std::string text;
        bool ok;
        COLORREF c;
    } cases[] = {
        {"#ff8000", true, RGB(255, 128, 0)},
        {"color: #FF8000;", true, RGB(255, 128, 0)},
        {"#aBcDeF12", true, RGB(0xAB, 0xCD, 0xEF)},
        {"#ff800", false, 0},
        {"#ff80zz", false, 0},
        {"ff8000", false, 0},
        {"# ff8000 #123456", false, 0},  // only the first '#' counts
        {std::string(250, ' ') + "#123456", false, 0},  // digits beyond the first 256 characters
        {std::string(249, ' ') + "#123456", true, RGB(0x12, 0x34, 0x56)},
    };
    for (const auto& c : cases) {
        // The preset value shows that a refused text leaves the output argument untouched.
        COLORREF out = 0xABCDEF;
        EXPECT_EQ(HtmlToColor(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.c : 0xABCDEFu) << c.text;
    }
}

// Numbers keep their low byte, so 256, 257, -1 become 0, 1, 255, and one too large to hold ends as
// 0xFF. Empty or non-numeric parts and missing ones count as 0, trailing letters are dropped and a
// fourth number is ignored.
TEST(Colors, Triplets) {
    struct Case {
        const char* text;
        COLORREF c;
    } cases[] = {
        {"1,2,3", RGB(1, 2, 3)},         {"{ 10, 20 ,\t30 }", RGB(10, 20, 30)}, {"(255,,7)", RGB(255, 0, 7)},
        {"256,257,-1", RGB(0, 1, 255)}, {"", RGB(0, 0, 0)},                    {"9", RGB(9, 0, 0)},
        {"1,2,3,4", RGB(1, 2, 3)},       {"99999999999999999999,x,12y", RGB(0xFF, 0, 12)},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseColorTriplet(c.text), c.c) << c.text;
}

TEST(Colors, IntegerHlsAndCmyk) {
    EXPECT_EQ(RgbToHue255(RGB(255, 0, 0)), 0);
    EXPECT_EQ(RgbToHue255(RGB(0, 255, 0)), 85);
    EXPECT_EQ(RgbToHue255(RGB(0, 0, 255)), 170);
    EXPECT_EQ(RgbToHue255(RGB(90, 90, 90)), 90);  // a grey gives its level
    // Hue here runs over 0 to 255, so green is a third of the way, 85. Lightness 128 is just above
    // the middle, which leaves 2 * 128 - 255 = 1 in the other channels.
    EXPECT_EQ(HlsToRgb255(85, 128, 255), RGB(1, 255, 1));
    EXPECT_EQ(HlsToRgb255(0, 64, 0), RGB(64, 64, 64));
    EXPECT_EQ(HlsToRgb255(400, 300, -5), RGB(255, 255, 255));
    // Hue is a circle and red reads as 0, so a hue close to 255 could come back near 0 and miss
    // the tolerance; the loop stops at 250.
    for (int h = 0; h <= 250; h += 5) {  // fully saturated mid-lightness colours come back to their hue
        COLORREF c = HlsToRgb255(h, 128, 255);
        EXPECT_NEAR(RgbToHue255(c), h, 2) << h;
    }

    struct Cmyk {
        uint8_t r, g, b, c, m, y, k;
    } cases[] = {
        {255, 0, 0, 0, 100, 100, 0},
        {0, 0, 0, 0, 0, 0, 100},
        {255, 255, 255, 0, 0, 0, 0},
        {128, 64, 0, 0, 50, 100, 50},
    };
    for (const auto& x : cases) {
        // Starting from 1 makes an output that is never written show up where 0 is expected, as
        // for black, whose three inks are all 0.
        uint8_t c = 1, m = 1, y = 1, k = 1;
        RgbToCmyk(x.r, x.g, x.b, c, m, y, k);
        EXPECT_EQ((std::array<int, 4>{c, m, y, k}), (std::array<int, 4>{x.c, x.m, x.y, x.k}))
            << int(x.r) << "," << int(x.g) << "," << int(x.b);
    }
    // CmykToRgb takes inks from 0 to 255, while RgbToCmyk above gives percentages, so the output
    // of one cannot be passed straight to the other.
    EXPECT_EQ(CmykToRgb(0, 255, 255, 0), RGB(255, 0, 0));
    EXPECT_EQ(CmykToRgb(0, 0, 0, 255), RGB(0, 0, 0));
    EXPECT_EQ(CmykToRgb(0, 0, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(CmykToRgb(255, 0, 0, 128), RGB(0, 127, 127));
}

// A packed bitmap: 40-byte header, then bottom-up rows of B, G, R(, A) padded to 4 bytes.
Bytes MakeDib(int width, int height, int bits, const std::vector<COLORREF>& topDownPixels, uint8_t alpha = 200) {
    // Rounds a row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, giving 12 bytes, 3
    // of them padding.
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    Bytes dib(40 + stride * height, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) dib[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(width));
    // A positive height is what marks the rows as bottom-up.
    put32(8, static_cast<uint32_t>(height));
    dib[12] = 1;
    dib[14] = static_cast<uint8_t>(bits);
    // Lower depths keep zeroed pixel data, so the pixel list may be empty for them; otherwise it
    // must hold width * height colours.
    if (bits >= 24) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                COLORREF c = topDownPixels[static_cast<size_t>(y * width + x)];
                uint8_t* p = &dib[40 + (height - 1 - y) * stride + static_cast<size_t>(x) * (bits / 8)];
                p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
                if (bits == 32) p[3] = alpha;
            }
    }
    return dib;
}

COLORREF PixelAt(const Bytes& dib, int width, int height, int bits, int x, int y) {
    size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const uint8_t* p = &dib[40 + (height - 1 - y) * stride + static_cast<size_t>(x) * (bits / 8)];
    return RGB(p[2], p[1], p[0]);
}

TEST(Colors, TintInTheButtonFaceHue) {
    const COLORREF magenta = RGB(255, 0, 255), face = RGB(200, 180, 140);
    const std::vector<COLORREF> pixels = {magenta, RGB(0, 0, 0), RGB(255, 255, 255), RGB(30, 120, 240)};
    Bytes grey = MakeDib(3, 2, 24, {magenta, RGB(0, 0, 0), RGB(255, 255, 255), RGB(30, 120, 240), magenta, 0});
    ASSERT_TRUE(TintDibWithButtonFace(grey, false, face));
    EXPECT_EQ(PixelAt(grey, 3, 2, 24, 0, 0), magenta);
    EXPECT_EQ(PixelAt(grey, 3, 2, 24, 1, 1), magenta);
    // Lightness is squeezed into 0.4 to 0.9, as 0.4 + 0.5 * lightness: black gives 0.4 * 255 = 102
    // and white 229.5, cut to 229.
    EXPECT_EQ(PixelAt(grey, 3, 2, 24, 1, 0), RGB(102, 102, 102));  // black: lightness 0.4
    EXPECT_EQ(PixelAt(grey, 3, 2, 24, 2, 0), RGB(229, 229, 229));  // white: lightness 0.9
    COLORREF blue = PixelAt(grey, 3, 2, 24, 0, 1);
    EXPECT_TRUE(GetRValue(blue) == GetGValue(blue) && GetGValue(blue) == GetBValue(blue));

    Bytes colored = MakeDib(2, 2, 24, pixels);
    ASSERT_TRUE(TintDibWithButtonFace(colored, true, face));
    COLORREF tinted = PixelAt(colored, 2, 2, 24, 1, 1);
    EXPECT_NEAR(GetColorHue(tinted), GetColorHue(face), 2);
    // The saturation is neither the pixel's own, about 87, nor the face's, about 35.
    EXPECT_NEAR(GetColorSaturation(tinted), 30, 1);

    Bytes withAlpha = MakeDib(2, 2, 32, pixels, 201);
    ASSERT_TRUE(TintDib32WithButtonFace(withAlpha, false, face));
    // Magenta has lightness 0.5, hence 0.65 * 255 = 165.75, cut to 165.
    EXPECT_EQ(PixelAt(withAlpha, 2, 2, 32, 0, 0), RGB(165, 165, 165));  // magenta is tinted here too
    EXPECT_EQ(withAlpha[40 + 3], 100);                                  // alpha halved

    // Other depths and truncated blocks are left as they are.
    Bytes eight = MakeDib(4, 4, 8, {});
    Bytes before = eight;
    EXPECT_FALSE(TintDibWithButtonFace(eight, true, face));
    EXPECT_EQ(eight, before);
    Bytes cut = MakeDib(2, 2, 24, pixels);
    // The byte removed is row padding, as two 3-byte pixels fill 6 of 8 bytes; the block is
    // refused even though each pixel is still complete.
    cut.resize(cut.size() - 1);
    before = cut;
    EXPECT_FALSE(TintDibWithButtonFace(cut, true, face));
    EXPECT_EQ(cut, before);
    // Too short to hold the depth field, let alone the whole header.
    Bytes tiny = {40, 0, 0};
    EXPECT_FALSE(TintDib32WithButtonFace(tiny, true, face));
}

TEST(Colors, ShiftHueInsideARectangle) {
    // The grey's channels differ by 2, so it does have a hue; leaving it alone takes a tolerance,
    // not a test for equal channels.
    const COLORREF red = RGB(255, 0, 0), grey = RGB(100, 101, 102);
    Bytes dib = MakeDib(3, 3, 24, {red, red, red, red, grey, red, red, red, red});
    // The results fit 3 and 2 being a width and a height: three columns from 1 are clipped at the
    // right edge, and two rows from 1, counted from the top, reach row 2.
    ASSERT_TRUE(ShiftHueInDibRect(dib, 1, 1, 3, 2, 120));  // columns 1-2, rows 1-2
    EXPECT_EQ(PixelAt(dib, 3, 3, 24, 0, 0), red);
    EXPECT_EQ(PixelAt(dib, 3, 3, 24, 1, 0), red);
    EXPECT_EQ(PixelAt(dib, 3, 3, 24, 0, 1), red);
    EXPECT_EQ(PixelAt(dib, 3, 3, 24, 1, 1), grey);  // near-grey stays
    EXPECT_EQ(PixelAt(dib, 3, 3, 24, 2, 1), RGB(0, 255, 0));
    EXPECT_EQ(PixelAt(dib, 3, 3, 24, 2, 2), RGB(0, 255, 0));
    EXPECT_TRUE(ShiftHueInDibRect(dib, -10, -10, 100, 100, -120));  // clipped, and back again
    EXPECT_EQ(PixelAt(dib, 3, 3, 24, 2, 2), RGB(255, 0, 0));
    // This pixel was outside the first rectangle and still red, so turning it by -120 wraps below
    // 0 to 240, blue.
    EXPECT_EQ(PixelAt(dib, 3, 3, 24, 0, 0), RGB(0, 0, 255));
}

}  // namespace
