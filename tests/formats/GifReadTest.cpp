#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "GifFixture.h"
#include "common/TestSupport.h"
#include "formats/GifRead.h"
#include "image/Cdib.h"

using namespace fmttest;

TEST(GifRead, FirstImageBecomesAScreenSizedPaletteBitmap) {
    orvtest::TempDir dir;
    const auto colours = GifColors(16);
    // A 10 x 6 screen; the image covers the lower right 6 x 4, the rest of the screen is 0.
    WriteGif(dir / "a.gif", 10, 6, colours,
             {GifComment("hi"), GifControl(0x01, 10, 5), GifImage(4, 2, 6, 4, Ramp(6, 4, 16)),
              GifControl(0x01, 10, 9), GifImage(0, 0, 2, 2, {1, 1, 1, 1})});
    int transparent = 0, bits = 0;
    PackedDib dib = ReadGifFile((dir / "a.gif").string(), &transparent, &bits);
    ASSERT_TRUE(dib);
    EXPECT_EQ(transparent, 5);  // only a control block before the first image counts
    EXPECT_EQ(bits, 4);
    const BITMAPINFOHEADER h = ReadDibInfoHeader(dib.Data());
    EXPECT_EQ(h.biWidth, 10);
    EXPECT_EQ(h.biHeight, 6);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biClrUsed, 256u);
    EXPECT_EQ(h.biClrImportant, 16u);
    EXPECT_EQ(h.biSizeImage, 12u * 6u);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const int want = (x >= 4 && y >= 2) ? ((y - 2) * 6 + (x - 4)) % 16 : 0;
            ASSERT_EQ(DibIndex(dib, x, y), want) << x << "," << y;
        }
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(dib, info));
    EXPECT_EQ(GetDibTableEntry(dib, info, 3), (RGBQUAD{colours[3].b, colours[3].g, colours[3].r, 0}));
    EXPECT_EQ(GetDibTableEntry(dib, info, 16), RGBQUAD{});
}

TEST(GifRead, InterlacedAndLocalTables) {
    orvtest::TempDir dir;
    const std::vector<uint8_t> pixels = Ramp(7, 19, 2);
    WriteGif(dir / "plain.gif", 7, 19, GifColors(256), {GifImage(0, 0, 7, 19, pixels, {{1, 2, 3}, {4, 5, 6}})});
    WriteGif(dir / "inter.gif", 7, 19, GifColors(256), {GifImage(0, 0, 7, 19, pixels, {{1, 2, 3}, {4, 5, 6}}, true)});
    int t = 0, b = 0;
    PackedDib plain = ReadGifFile((dir / "plain.gif").string(), &t, &b);
    PackedDib inter = ReadGifFile((dir / "inter.gif").string(), &t, &b);
    ASSERT_TRUE(plain && inter);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(b, 8);
    ASSERT_EQ(plain.Size(), inter.Size());
    EXPECT_TRUE(std::equal(plain.Data(), plain.Data() + plain.Size(), inter.Data()));
    // The local table of two colours is the table in use; the other 254 entries are black.
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(plain, info));
    EXPECT_EQ(GetDibTableEntry(plain, info, 1), (RGBQUAD{6, 5, 4, 0}));
    for (int i = 2; i < 256; ++i) ASSERT_EQ(GetDibTableEntry(plain, info, i), RGBQUAD{});
}

TEST(GifRead, BadFilesGiveNull) {
    orvtest::TempDir dir;
    WriteGif(dir / "outside.gif", 4, 4, GifColors(4), {GifImage(2, 2, 3, 3, Ramp(3, 3, 4))});
    WriteGif(dir / "good.gif", 40, 40, GifColors(4), {GifImage(0, 0, 40, 40, Ramp(40, 40, 4))});
    const std::vector<uint8_t> good = orvtest::ReadAll(dir / "good.gif");
    orvtest::WriteAll(dir / "cut.gif", std::vector<uint8_t>(good.begin(), good.begin() + 40));
    orvtest::WriteAll(dir / "empty.gif", {});
    orvtest::WriteText(dir / "png.gif", "\x89PNG\r\n\x1a\n");
    orvtest::WriteText(dir / "short.gif", "GIF89a");
    for (const char* name : {"outside.gif", "cut.gif", "empty.gif", "png.gif", "short.gif", "missing.gif"}) {
        SCOPED_TRACE(name);
        int t = 7, b = 7;
        EXPECT_FALSE(ReadGifFile((dir / name).string(), &t, &b));
    }
}

TEST(GifRead, ScreensTheFileCannotFillAreRefused) {
    orvtest::TempDir dir;
    // A few dozen bytes naming a 30000 x 30000 screen (3.6 GB of frames before).
    WriteGif(dir / "bomb.gif", 30000, 30000, GifColors(2), {GifImage(0, 0, 1, 1, {1})});
    EXPECT_LT(std::filesystem::file_size(dir / "bomb.gif"), 64u);
    int t = 7, b = 7;
    EXPECT_FALSE(ReadGifFile((dir / "bomb.gif").string(), &t, &b));
    std::vector<std::unique_ptr<CDIB>> frames;
    EXPECT_EQ(ReadGifFrames((dir / "bomb.gif").string(), frames), 0);
    // A large plain screen within the free allowance still opens.
    WriteGif(dir / "plain.gif", 1500, 1000, GifColors(2), {GifImage(0, 0, 1, 1, {1})});
    EXPECT_TRUE(ReadGifFile((dir / "plain.gif").string(), &t, &b));
}

TEST(GifRead, PillowFilesReadLikePillowReadsThem) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(33, 21, false);
    for (const char* args : {"", "interlace=True"}) {
        const auto file = dir / "p.gif";
        ASSERT_TRUE(PillowWrite(pattern, "P", file, args));
        int t = 0, b = 0;
        PackedDib dib = ReadGifFile(file.string(), &t, &b);
        ASSERT_TRUE(dib);
        EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file)), 0) << args;
    }
}
