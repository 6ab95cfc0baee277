/*
 * Exercises the turns, flips, inversion, drop shadow and picture fill on small bitmaps whose pixel
 * values reveal where each pixel went. Exact moves are compared pixel by pixel with the source,
 * with each other or with ImageMagick, while smoothed results are held only to bounds. Results of
 * the turns, flips and inversion are compared with the source's fourth byte masked off, because
 * these operations return 0 there. Null bitmaps and unreadable pictures are passed in as well, to
 * pin how each call reports failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <utility>
#include <string>

#include "common/TestSupport.h"
#include "image/BmpFile.h"
#include "image/RotateFlip.h"
#include "RasterFixtures.h"

using rasterfix::MakeBitmap;
using rasterfix::Pixels;
using rasterfix::UniformBitmap;

namespace {

// Every pixel unique; the fourth byte set so that its loss shows.
DeviceBitmap Numbered(int w, int h)
{
    // Row in the second byte, column in the lowest: values stay unique while both sides are at
    // most 256. Pixel (6, 0) is 0xAB000006.
    return MakeBitmap(w, h, [](int x, int y) { return 0xAB000000u | uint32_t(y) << 8 | uint32_t(x); });
}

TEST(RotateFlip, FreeRotationTurnsAboutTheCentre)
{
    const DeviceBitmap src = Numbered(10, 4);
    // 0 degrees: the picture as it was, no pixel moved.
    const DeviceBitmap same = RotateBitmap(src, 0, 0x0000FF);
    // A wrong size ends the test here, before the loop reads by the expected coordinates.
    ASSERT_EQ(same.Width(), 10);
    ASSERT_EQ(same.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(same.GetRaw(x, y), src.GetRaw(x, y) & 0xFFFFFF) << x << "," << y;

    // 90 degrees counter-clockwise: 4 x 10, the top-right pixel at the top-left.
    const DeviceBitmap quarter = RotateBitmap(src, 90, 0x0000FF);
    ASSERT_EQ(quarter.Width(), 4);
    ASSERT_EQ(quarter.Height(), 10);
    EXPECT_EQ(quarter.GetRaw(0, 0), 0x000009u);
    // At exactly 90 degrees the free rotation has to give the same pixels as the dedicated quarter
    // turn, so both share one direction.
    EXPECT_EQ(Pixels(quarter), Pixels(RotateBitmap90(src)));

    // 45 degrees: the corners outside the turned picture take the fill colour (COLORREF red).
    const DeviceBitmap tilted = RotateBitmap(UniformBitmap(8, 8, 0x00123456), 45, 0x0000FF);
    ASSERT_FALSE(tilted.IsNull());
    // A COLORREF keeps red in its lowest byte, a raw pixel in its third, so the fill 0x0000FF is
    // read back as 0x00FF0000.
    EXPECT_EQ(tilted.GetRaw(0, 0), 0x00FF0000u);
    EXPECT_EQ(tilted.GetRaw(tilted.Width() / 2, tilted.Height() / 2), 0x00123456u);

    EXPECT_TRUE(RotateBitmap(DeviceBitmap(), 10, 0).IsNull());
    // An angle that is not finite gives a null bitmap, like a null source.
    EXPECT_TRUE(RotateBitmap(src, std::numeric_limits<double>::infinity(), 0).IsNull());
}

TEST(RotateFlip, QuarterTurnsAndFlipsRoundTrip)
{
    const DeviceBitmap src = Numbered(7, 3);
    DeviceBitmap colours = src;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            colours.SetRaw(x, y, src.GetRaw(x, y) & 0xFFFFFF);  // the fourth byte is not carried

    struct Case {
        const char* name;
        std::function<DeviceBitmap(const DeviceBitmap&)> forth, back;
    };
    // Each pair undoes itself, so one loop can check the colours, the depth and the null case for
    // all of them.
    const Case cases[] = {
        {"90 then 270", RotateBitmap90, RotateBitmap270},
        {"270 then 90", RotateBitmap270, RotateBitmap90},
        {"180 twice", RotateBitmap180, RotateBitmap180},
        {"flip horizontal twice", [](const DeviceBitmap& b) { return FlipBitmap(b, false); }, [](const DeviceBitmap& b) { return FlipBitmap(b, false); }},
        {"flip vertical twice", [](const DeviceBitmap& b) { return FlipBitmap(b, true); }, [](const DeviceBitmap& b) { return FlipBitmap(b, true); }},
        {"invert twice", InvertBitmapColors, InvertBitmapColors},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.back(c.forth(src)), colours) << c.name;
        // Monochrome bitmaps stay monochrome.
        DeviceBitmap mono = DeviceBitmap::Create(9, 5, 1);
        // One pixel near the first corner and one in the last column and row; nine columns do not
        // fit in a single byte at one bit per pixel.
        mono.SetRaw(1, 0, 1);
        mono.SetRaw(8, 4, 1);
        const DeviceBitmap turned = c.forth(mono);
        EXPECT_TRUE(turned.IsMonochrome()) << c.name;
        EXPECT_EQ(Pixels(c.back(turned)), Pixels(mono)) << c.name;
        EXPECT_TRUE(c.forth(DeviceBitmap()).IsNull()) << c.name;
    }
    // A round trip would also pass if both turns went the wrong way, so single pixels fix the
    // directions here.
    const DeviceBitmap ccw = RotateBitmap90(src);
    ASSERT_EQ(ccw.Width(), 3);
    ASSERT_EQ(ccw.Height(), 7);
    EXPECT_EQ(ccw.GetRaw(0, 0), 0x000006u);  // top-right goes to top-left
    const DeviceBitmap cw = RotateBitmap270(src);
    EXPECT_EQ(cw.GetRaw(2, 0), 0x000000u);  // top-left goes to top-right
    // Source pixel (1, 0) has colour 0x000001; inverting its three colour bytes gives 0xFFFFFE,
    // and the fourth is 0.
    EXPECT_EQ(InvertBitmapColors(src).GetRaw(1, 0), 0x00FFFFFEu);
}

TEST(RotateFlip, TurnsAndFlipsMatchImageMagick)
{
    if (!orvtest::HasProgram("convert"))
        GTEST_SKIP() << "ImageMagick convert not installed";
    const int w = 37, h = 19;
    // Red reaches 36 * 7 = 252 and green 18 * 13 = 234, so neither spills into the next byte; blue
    // can reach 648 and is masked.
    auto px = [](int x, int y) { return 0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y * 13) << 8 | uint32_t((x * y) & 0xFF); };
    const DeviceBitmap src = MakeBitmap(w, h, px);
    orvtest::TempDir dir;
    rasterfix::WritePam(dir / "in.pam", w, h, px, false);
    struct Case {
        const char* args;
        std::function<DeviceBitmap(const DeviceBitmap&)> ours;
    };
    // ImageMagick turns clockwise for positive angles, so the counter-clockwise RotateBitmap90 is
    // matched with -90.
    const Case cases[] = {
        {"-rotate -90", RotateBitmap90},
        {"-rotate 180", RotateBitmap180},
        {"-rotate 90", RotateBitmap270},
        {"-flop", [](const DeviceBitmap& b) { return FlipBitmap(b, false); }},
        {"-flip", [](const DeviceBitmap& b) { return FlipBitmap(b, true); }},
        {"-negate", InvertBitmapColors},
    };
    for (const Case& c : cases) {
        const auto im = rasterfix::ConvertToRgba("'" + (dir / "in.pam").string() + "' " + c.args, dir / "out.rgba");
        const std::vector<uint32_t> ours = Pixels(c.ours(src));
        // A failed convert returns an empty vector, which this size check catches before the
        // pixels are indexed.
        ASSERT_EQ(im.size(), ours.size()) << c.args;
        for (size_t i = 0; i < ours.size(); ++i)
            ASSERT_EQ(ours[i], im[i] & 0xFFFFFF) << c.args << " pixel " << i;
    }
}

TEST(RotateFlip, SmoothedRotation)
{
    const DeviceBitmap src = MakeBitmap(12, 6, [](int x, int) { return x < 6 ? 0x00FF0000u : 0x000000FFu; });
    const DeviceBitmap turned = RotateBitmapAny(src, 90, 0xFFFFFF);
    ASSERT_FALSE(turned.IsNull());
    EXPECT_EQ(turned.Width(), 6);
    EXPECT_EQ(turned.Height(), 12);
    // Left half (red) goes to the bottom, right half (blue) to the top.
    EXPECT_GT(turned.GetRaw(3, 10) >> 16 & 0xFF, 200u);
    // Rows 1 and 10 lie well away from the colour border in the middle, where smoothing may mix
    // red and blue.
    EXPECT_GT(turned.GetRaw(3, 1) & 0xFF, 200u);
    EXPECT_TRUE(RotateBitmapAny(DeviceBitmap(), 30, 0).IsNull());
}

TEST(RotateFlip, DropShadow)
{
    // A 6 x 6 picture: an opaque white 3 x 3 square at (1, 1), transparent elsewhere.
    auto inside = [](int x, int y) { return x >= 1 && x <= 3 && y >= 1 && y <= 3; };
    // Colour and opacity are separate bitmaps here; the checks read the opacity from the lowest
    // byte of `alpha`.
    DeviceBitmap color = MakeBitmap(6, 6, [&](int x, int y) { return inside(x, y) ? 0x00FFFFFFu : 0u; });
    DeviceBitmap alpha = MakeBitmap(6, 6, [&](int x, int y) { return inside(x, y) ? 0x00FFFFFFu : 0u; });
    // With false the size stays 6 x 6, so the shadow has to fit in the free border.
    ASSERT_TRUE(AddDropShadow(color, alpha, false));
    ASSERT_EQ(color.Width(), 6);
    ASSERT_EQ(alpha.Height(), 6);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) {
            EXPECT_EQ(color.GetRaw(x, y) & 0xFFFFFF, 0xFFFFFFu);  // the picture stays on top
            EXPECT_EQ(alpha.GetRaw(x, y) & 0xFF, 255u);
        }
    // Right of and below the shape: grey 64, partly opaque, at most 70 %.
    for (const auto& [x, y] : {std::pair{4, 2}, std::pair{2, 4}, std::pair{4, 4}}) {
        const uint32_t a = alpha.GetRaw(x, y) & 0xFF;
        EXPECT_GT(a, 0u) << x << "," << y;
        // 70 % of 255 is 178.5, hence the limit of 178.
        EXPECT_LE(a, 178u) << x << "," << y;
        EXPECT_EQ(color.GetRaw(x, y) & 0xFFFFFF, 0x404040u) << x << "," << y;
    }
    // The shadow falls to the lower right, so the corner above and left of the square must be
    // fainter.
    EXPECT_LT(alpha.GetRaw(0, 0) & 0xFF, alpha.GetRaw(4, 4) & 0xFF);

    // The opaque area fills the whole bitmap and leaves no room for a shadow; with true both
    // bitmaps grow by 2 each way, from 4 x 3 to 6 x 5.
    DeviceBitmap c2 = UniformBitmap(4, 3, 0x00FFFFFF), a2 = UniformBitmap(4, 3, 0x00FFFFFF);
    ASSERT_TRUE(AddDropShadow(c2, a2, true));
    EXPECT_EQ(c2.Width(), 6);
    EXPECT_EQ(a2.Height(), 5);
    EXPECT_GT(a2.GetRaw(5, 4) & 0xFF, 0u);  // the shadow fills the grown corner

    DeviceBitmap none;
    EXPECT_FALSE(AddDropShadow(none, a2, false));
}

TEST(RotateFlip, FillBitmapWithPicture)
{
    orvtest::TempDir dir;
    // A 4 x 2 picture: red top-left pixel, the rest green.
    const auto file = dir / "pic.bmp";
    ASSERT_EQ(WriteBmpFile(rasterfix::MakeDib(4, 2, [](int x, int y) { return x == 0 && y == 0 ? 0xFF0000u : 0x00FF00u; }, 24), file),
              kBmpWriteOk);
    const std::string path = file.string();
    const uint32_t red = 0xFF0000, green = 0x00FF00;

    // Mode 2 centres: the picture covers columns 2 to 5 and rows 2 to 3, and (6, 3) is already
    // margin.
    DeviceBitmap centred = UniformBitmap(8, 6, 0x11111111);
    ASSERT_TRUE(FillBitmapWithPicture(centred, path, 2, kPictureCornerColor));
    EXPECT_EQ(centred.GetRaw(0, 0), red);  // margins take the top-left colour
    EXPECT_EQ(centred.GetRaw(2, 2), red);  // the picture at ((8 - 4) / 2, (6 - 2) / 2)
    EXPECT_EQ(centred.GetRaw(3, 2), green);
    EXPECT_EQ(centred.GetRaw(5, 3), green);
    EXPECT_EQ(centred.GetRaw(6, 3), red);

    // The two visible pixels are columns 1 and 2 of the picture's top row; the red one falls off
    // to the left.
    DeviceBitmap cut = UniformBitmap(2, 1, 0);  // a larger picture is cut evenly: at (-1, 0)
    ASSERT_TRUE(FillBitmapWithPicture(cut, path, 2, 0x0000FF));
    EXPECT_EQ(Pixels(cut), (std::vector<uint32_t>{green, green}));

    // Mode 0 repeats the picture every 4 columns and 2 rows from the top-left, so red returns at
    // columns 0, 4 and 8 of rows 0 and 2.
    DeviceBitmap tiled = UniformBitmap(9, 3, 0);
    ASSERT_TRUE(FillBitmapWithPicture(tiled, path, 0, 0));
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{4, 0}, std::pair{8, 0}, std::pair{0, 2}, std::pair{8, 2}})
        EXPECT_EQ(tiled.GetRaw(x, y), red) << x << "," << y;
    EXPECT_EQ(tiled.GetRaw(5, 1), green);

    // Mode 1 stretches the picture over the whole bitmap, here by 2 in both directions; only
    // opposite corners are compared.
    DeviceBitmap stretched = UniformBitmap(8, 4, 0);
    ASSERT_TRUE(FillBitmapWithPicture(stretched, path, 1, 0));
    EXPECT_EQ(stretched.GetRaw(0, 0) & 0xFFFFFF, red);
    EXPECT_EQ(stretched.GetRaw(7, 3) & 0xFFFFFF, green);

    // An unknown mode still counts as success, whereas a missing or unreadable file returns false.
    // The final comparison shows that none of the three calls changed a pixel.
    DeviceBitmap untouched = UniformBitmap(2, 2, 0x42);
    EXPECT_TRUE(FillBitmapWithPicture(untouched, path, 3, 0));  // other modes draw nothing
    EXPECT_FALSE(FillBitmapWithPicture(untouched, (dir / "missing.bmp").string(), 0, 0));
    orvtest::WriteText(dir / "junk.bmp", "not a picture");
    EXPECT_FALSE(FillBitmapWithPicture(untouched, (dir / "junk.bmp").string(), 0, 0));
    EXPECT_EQ(Pixels(untouched), std::vector<uint32_t>(4, 0x42u));
}

}  // namespace
