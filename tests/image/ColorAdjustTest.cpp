/*
 * Checks colour operations on bitmaps one pixel at a time, then the packed-picture wrappers that
 * offer the same operations on a rectangle. After puts a pixel into a 1 x 1 bitmap, runs an
 * operation and returns the raw word, so an expected value built with Rgb covers the fourth byte
 * as well. The last test takes After as its reference: it compares a wrapper's result over a
 * region with the operation applied to each pixel alone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "image/ColorAdjust.h"
#include "platform/core/BusyCursor.h"
#include "RasterFixtures.h"

using rasterfix::At;
using rasterfix::MakeDib;
using rasterfix::UniformBitmap;

namespace {

// Packs 0xAARRGGBB, so Rgb(1, 2, 3, 0x5A) is 0x5A010203. Nothing is masked: arguments must lie in
// 0 to 255, or they spill into the neighbouring channels.
uint32_t Rgb(int r, int g, int b, int fourth = 0)
{
    return uint32_t(fourth) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

// Runs `op` on a 1 x 1 bitmap of `pixel` and returns the pixel afterwards.
uint32_t After(uint32_t pixel, const std::function<bool(DeviceBitmap&)>& op)
{
    DeviceBitmap b = UniformBitmap(1, 1, pixel);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function has to return a pixel.
    EXPECT_TRUE(op(b));
    return b.GetRaw(0, 0);
}

TEST(ColorAdjust, BrightnessAndContrastTables)
{
    struct Case {
        const char* op;
        int percent, in, out;
    };
    // Positive brightness fits a factor of 1 + 2 * percent / 100 with the fraction dropped: 99 at
    // 20 is 138.6, so 138. Contrast scales the distance from 128: 100 at 100 is 128 - 4 * 28 = 16,
    // while 0 at 100 would fall below zero and is held at 0.
    const Case cases[] = {
        {"brightness", -100, 200, 0},  {"brightness", 100, 50, 150},  {"brightness", 100, 100, 255},
        {"brightness", -50, 201, 100}, {"brightness", 20, 99, 138},   {"contrast", -100, 30, 128},
        {"contrast", -100, 250, 128},  {"contrast", 100, 130, 136},   {"contrast", 100, 100, 16},
        {"contrast", 50, 129, 130},    {"contrast", 50, 127, 126},    {"contrast", -50, 0, 64},
        {"contrast", 100, 0, 0},       {"contrast", 100, 255, 255},
    };
    for (const Case& c : cases) {
        const auto op = [&](DeviceBitmap& b) {
            return std::string(c.op) == "brightness" ? AdjustBrightness(b, c.percent) : AdjustContrast(b, c.percent);
        };
        // All three channels go through the table; the fourth byte stays.
        EXPECT_EQ(After(Rgb(c.in, c.in, c.in, 0x5A), op), Rgb(c.out, c.out, c.out, 0x5A)) << c.op << " " << c.percent << " " << c.in;
    }
}

TEST(ColorAdjust, HueSaturationAndColorize)
{
    // Half a turn takes pure red to cyan; greys ignore hue and saturation changes.
    EXPECT_EQ(After(Rgb(255, 0, 0, 7), [](DeviceBitmap& b) { return ShiftHue(b, 180); }), Rgb(0, 255, 255, 7));
    // Blue sits at 240 degrees, so a turn of -120 lands on green at 120.
    EXPECT_EQ(After(Rgb(0, 0, 255), [](DeviceBitmap& b) { return ShiftHue(b, -120); }), Rgb(0, 255, 0));
    EXPECT_EQ(After(Rgb(90, 90, 90), [](DeviceBitmap& b) { return ShiftHue(b, 77); }), Rgb(90, 90, 90));
    EXPECT_EQ(After(Rgb(90, 90, 90), [](DeviceBitmap& b) { return AdjustSaturation(b, 100); }), Rgb(90, 90, 90));

    // Without saturation only the lightness is left: (255 + 0) / 2, cut to 127.
    EXPECT_EQ(After(Rgb(255, 0, 0), [](DeviceBitmap& b) { return AdjustSaturation(b, -100); }), Rgb(127, 127, 127));
    // The lightness is (200 + 100) / 2 = 150. At full saturation the channels lie 105 to either
    // side of it, at 255 and 45; the tolerance of 1 below allows for rounding.
    const uint32_t vivid = After(Rgb(200, 100, 100), [](DeviceBitmap& b) { return AdjustSaturation(b, 100); });
    EXPECT_EQ(vivid >> 16, 255u);
    EXPECT_EQ((vivid >> 8) & 0xFF, vivid & 0xFF);
    EXPECT_LE(std::abs(int(vivid & 0xFF) - 45), 1);

    // Colorize reaches greys too; black and white stay.
    EXPECT_EQ(After(Rgb(128, 128, 128), [](DeviceBitmap& b) { return ColorizeBitmap(b, 180, 50); }), Rgb(64, 191, 191));
    // At lightness 0 or 255 there is no room for colour, so even saturation 100 changes nothing.
    EXPECT_EQ(After(Rgb(0, 0, 0), [](DeviceBitmap& b) { return ColorizeBitmap(b, 90, 100); }), Rgb(0, 0, 0));
    EXPECT_EQ(After(Rgb(255, 255, 255), [](DeviceBitmap& b) { return ColorizeBitmap(b, 90, 100); }), Rgb(255, 255, 255));
    EXPECT_EQ(After(Rgb(255, 0, 0), [](DeviceBitmap& b) { return ColorizeBitmap(b, 360, 0); }), Rgb(127, 127, 127));
}

TEST(ColorAdjust, OpacityAndInversion)
{
    struct Case {
        int percent, alpha, expected;
    };
    // Raising moves alpha towards 255: 51 at 50 gives 51 + 204 / 2 = 153. Lowering scales it: 255
    // at -50 gives 127. The rows with 6 and 5 mark a boundary: a pixel at 5 or below is not
    // raised, so a fully transparent one stays invisible.
    const Case cases[] = {
        {-50, 255, 127}, {-100, 200, 0}, {100, 6, 255}, {100, 5, 5}, {100, 0, 0}, {50, 51, 153}, {0, 77, 77},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(After(Rgb(1, 2, 3, c.alpha), [&](DeviceBitmap& b) { return AdjustOpacity(b, c.percent, false); }),
                  Rgb(1, 2, 3, c.expected))
            << c.percent << " " << c.alpha;
        // A grey alpha bitmap: the red byte is the value, all three bytes take the result.
        EXPECT_EQ(After(Rgb(c.alpha, 9, 9, 0x42), [&](DeviceBitmap& b) { return AdjustOpacity(b, c.percent, true); }),
                  c.alpha <= 5 ? Rgb(c.alpha, 9, 9, 0x42) : Rgb(c.expected, c.expected, c.expected, c.expected))
            << c.percent << " " << c.alpha;
    }

    DeviceBitmap b = rasterfix::MakeBitmap(5, 3, [](int x, int y) { return uint32_t(x * 40) << 24 | uint32_t(y * 77 + x); });
    const DeviceBitmap before = b;
    ASSERT_TRUE(InvertDibSectionColors(b));
    EXPECT_EQ(b.GetRaw(4, 2), (before.GetRaw(4, 2) & 0xFF000000u) | (~before.GetRaw(4, 2) & 0xFFFFFFu));
    ASSERT_TRUE(InvertDibSectionColors(b));
    EXPECT_EQ(b, before);

    DeviceBitmap none;
    EXPECT_FALSE(AdjustBrightness(none, 10));
    // A monochrome bitmap goes through a colour copy: inverting swaps black and white.
    DeviceBitmap mono = DeviceBitmap::Create(9, 1, 1);
    // Raw 1 is white, and the other pixels start as 0. Pixel 8 is the ninth, so at one bit each
    // the last check reaches the second byte of the row.
    mono.SetRaw(3, 0, 1);
    ASSERT_TRUE(InvertDibSectionColors(mono));
    EXPECT_EQ(mono.GetRaw(3, 0), 0u);
    EXPECT_EQ(mono.GetRaw(8, 0), 1u);
}

class BusyCounter : public orv::BusyCursorHook {
public:
    void Begin(bool) override { ++begins; }
    void Restore() override { ++restores; }
    int begins = 0, restores = 0;
};

TEST(ColorAdjust, PackedWrappersWorkOnTheRegion)
{
    BusyCounter busy;
    orv::SetBusyCursorHook(&busy);

    // 24 bits, rectangle (1, 0)-(2, 1): only those four pixels change.
    PackedDib dib = rasterfix::Uniform(4, 3, Rgb(100, 100, 100), 24);
    ASSERT_TRUE(AdjustDibBrightnessContrast(dib, 100, 0, 1, 0, 2, 1));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(dib, x, y), (x >= 1 && x <= 2 && y <= 1) ? Rgb(255, 255, 255) : Rgb(100, 100, 100)) << x << y;
    // Read straight after the first wrapper call, which must begin and restore the busy cursor
    // exactly once. Later calls add to both counts unchecked.
    EXPECT_EQ(busy.begins, 1);
    EXPECT_EQ(busy.restores, 1);

    // 32 bits keep their alpha through colour operations; a rectangle past the image is cut.
    PackedDib rgba = rasterfix::Uniform(3, 3, Rgb(10, 20, 30, 99));
    // The corners are inclusive, so after the cut only pixel (2, 2) is left.
    ASSERT_TRUE(InvertDibColors(rgba, 2, 2, 50, 50));
    EXPECT_EQ(At(rgba, 2, 2), Rgb(245, 235, 225, 99));
    EXPECT_EQ(At(rgba, 1, 2), Rgb(10, 20, 30, 99));
    ASSERT_TRUE(AdjustDibOpacity(rgba, -100));
    EXPECT_EQ(At(rgba, 0, 0), Rgb(10, 20, 30, 0));

    // Colorize through the wrapper: hue -180 and saturation -100 give ColorizeBitmap(0, 0).
    PackedDib red = rasterfix::Uniform(1, 1, Rgb(255, 0, 0), 24);
    ASSERT_TRUE(AdjustDibHueSaturation(red, -180, -100, 0, true));
    EXPECT_EQ(At(red, 0, 0), Rgb(127, 127, 127));
    PackedDib grey = rasterfix::Uniform(1, 1, Rgb(128, 128, 128), 24);
    // The wrapper's zero is the middle of ColorizeBitmap's scales: hue 0 becomes 180 and
    // saturation 0 becomes 50. With the colorize flag set, zero amounts therefore still change the
    // picture.
    ASSERT_TRUE(AdjustDibHueSaturation(grey, 0, 0, 0, true));  // still runs: cyan at 50 %
    EXPECT_EQ(At(grey, 0, 0), Rgb(64, 191, 191));
    ASSERT_TRUE(AdjustDibHueSaturation(grey, 0, 0, 0, false));  // nothing to do
    EXPECT_EQ(At(grey, 0, 0), Rgb(64, 191, 191));

    // Depths outside a wrapper's list are refused untouched; zero amounts need nothing.
    PackedDib flat = rasterfix::Uniform(2, 2, Rgb(1, 2, 3), 24);
    EXPECT_FALSE(AdjustDibOpacity(flat, -50));
    // A zero amount succeeds even at a depth the wrapper refuses for other amounts, as the indexed
    // picture shows again below. Inversion has no amount and so no such way out.
    EXPECT_TRUE(AdjustDibOpacity(flat, 0));
    PackedDib indexed = CreateDib(2, 2, 8);
    EXPECT_FALSE(AdjustDibBrightnessContrast(indexed, 10, 0));
    EXPECT_FALSE(InvertDibColors(indexed));
    EXPECT_TRUE(AdjustDibBrightnessContrast(indexed, 0, 0));
    EXPECT_EQ(At(flat, 1, 1), Rgb(1, 2, 3));
    PackedDib cut = rasterfix::Uniform(2, 2, 0, 32);
    // The header still describes 2 x 2 pixels of 32 bits, but the data is now one pixel short, and
    // the call has to notice this from the size.
    cut.Resize(cut.Size() - 4);
    EXPECT_FALSE(InvertDibColors(cut));

    orv::SetBusyCursorHook(nullptr);
}

// A region taller than the rows worked at once: every pixel inside is what the bitmap operation
// makes of it alone, whichever rows it was worked with; pixels outside stay.
TEST(ColorAdjust, PackedWrappersCoverEveryRowOfATallRegion)
{
    // The remainders keep each channel within a byte, as Rgb needs. Neighbouring pixels differ, so
    // a row or column taken from the wrong place shows up.
    const auto pixel = [](int x, int y) {
        return Rgb((x * 37 + y) % 256, (y * 5) % 256, (x * y) % 256, 40 + (x + y) % 200);
    };
    using Wrapper = std::function<bool(PackedDib&, int, int, int, int)>;
    // `alone` spells out the order in which the wrapper must apply its steps, and the order
    // matters: 100 with brightness 30 then contrast -20 goes to 160 and about 153, the other way
    // round to about 168.
    struct Case {
        const char* what;
        Wrapper wrapper;
        std::function<bool(DeviceBitmap&)> alone;
    } const cases[] = {
        {"brightness and contrast",
         [](PackedDib& d, int l, int t, int r, int b) { return AdjustDibBrightnessContrast(d, 30, -20, l, t, r, b); },
         [](DeviceBitmap& b) { return AdjustBrightness(b, 30) && AdjustContrast(b, -20); }},
        {"hue, saturation and brightness",
         [](PackedDib& d, int l, int t, int r, int b) { return AdjustDibHueSaturation(d, 45, 30, -10, false, l, t, r, b); },
         [](DeviceBitmap& b) { return ShiftHue(b, 45) && AdjustSaturation(b, 30) && AdjustBrightness(b, -10); }},
        {"opacity", [](PackedDib& d, int l, int t, int r, int b) { return AdjustDibOpacity(d, -40, l, t, r, b); },
         [](DeviceBitmap& b) { return AdjustOpacity(b, -40, false); }},
        {"inversion", [](PackedDib& d, int l, int t, int r, int b) { return InvertDibColors(d, l, t, r, b); },
         [](DeviceBitmap& b) { return InvertDibSectionColors(b); }},
    };
    constexpr int kWidth = 6, kHeight = 301;
    for (const Case& c : cases)
        for (const bool whole : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (whole ? ", whole picture" : ", rectangle"));
            PackedDib dib = MakeDib(kWidth, kHeight, pixel);
            // -1 on the edges selects the whole picture. The rectangle covers rows 3 to 290, which
            // is 288 rows, and leaves untouched pixels on all four sides.
            const int left = whole ? -1 : 1, top = whole ? -1 : 3, right = whole ? -1 : 4, bottom = whole ? -1 : 290;
            ASSERT_TRUE(c.wrapper(dib, left, top, right, bottom));
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const bool inside = whole || (x >= left && x <= right && y >= top && y <= bottom);
                    // ASSERT stops at the first wrong pixel; one fault could otherwise print up to
                    // 6 * 301 messages.
                    ASSERT_EQ(At(dib, x, y), inside ? After(pixel(x, y), c.alone) : pixel(x, y)) << x << "," << y;
                }
        }
}

}  // namespace
