#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
    // The larger picture fills the code table and clears it again.
    for (const Pixels& picture : {pattern, Pattern(641, 480, false)})
        for (const char* args : {"", "interlace=True"}) {
            const auto file = dir / "p.gif";
            ASSERT_TRUE(PillowWrite(picture, "P", file, args));
            int t = 0, b = 0;
            PackedDib dib = ReadGifFile(file.string(), &t, &b);
            ASSERT_TRUE(dib);
            EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file)), 0) << picture.width << " " << args;
        }
}

namespace {

// A GIF of one image whose compressed data is the codes given, packed as a decoder reads them:
// wider codes as the table fills, the first width again after a clear code. The global table has
// 1 << codeSize grey entries.
std::vector<uint8_t> GifOfCodes(int width, int height, int codeSize, const std::vector<int>& codes) {
    const int tableBits = std::max(codeSize, 1);
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                                uint8_t(height >> 8), uint8_t(0x80 | (tableBits - 1)), 0, 0};
    for (int i = 0; i < (1 << tableBits); ++i) out.insert(out.end(), 3, uint8_t(i * 255 / ((1 << tableBits) - 1)));
    out.insert(out.end(), {0x2C, 0, 0, 0, 0, uint8_t(width), uint8_t(width >> 8), uint8_t(height),
                           uint8_t(height >> 8), 0, uint8_t(codeSize)});
    const int clear = 1 << codeSize, eof = clear + 1;
    int running = eof + 1, bits = codeSize + 1, limit = 1 << bits;
    std::vector<uint8_t> data;
    uint32_t buffer = 0;
    int held = 0;
    for (const int code : codes) {
        buffer |= uint32_t(code) << held;
        for (held += bits; held >= 8; held -= 8, buffer >>= 8) data.push_back(uint8_t(buffer));
        if (running < 4097 && ++running > limit && bits < 12) limit <<= 1, ++bits;
        if (code == clear) running = eof + 1, bits = codeSize + 1, limit = 1 << bits;
    }
    if (held) data.push_back(uint8_t(buffer));
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t n = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), data.begin() + at, data.begin() + at + n);
    }
    out.push_back(0);
    out.push_back(';');
    return out;
}

}  // namespace

// Compressed data written code by code: strings that run past the end of a row, codes that the
// table gets only as they are read, a full table used on without a clear code; and the faults.
TEST(GifRead, CompressedDataDecodesAsPillowDecodesItAndFaultsGiveNull) {
    std::vector<int> fullTable = {4};
    for (int i = 0; i < 5000; ++i) fullTable.push_back((i * 7 + i / 13) % 4);
    fullTable.push_back(5);
    const struct {
        const char* label;
        int width, height, codeSize;
        std::vector<int> codes;
        bool valid;
    } cases[] = {
        {"strings across rows, codes defined as they are read", 2, 7, 2, {4, 2, 3, 6, 8, 7, 1, 9, 5}, true},
        {"a full table used on without a clear code", 100, 50, 2, fullTable, true},
        {"no clear code first, 8-bit codes", 3, 1, 8, {200, 17, 258, 257}, true},
        {"a code the table does not hold", 4, 4, 2, {4, 1, 9, 5}, false},
        {"the end code before the last pixel", 4, 4, 2, {4, 1, 2, 5}, false},
        {"the data ends before the last pixel", 4, 4, 2, {4, 1, 2}, false},
    };
    orvtest::TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto file = dir / "codes.gif";
        orvtest::WriteAll(file, GifOfCodes(c.width, c.height, c.codeSize, c.codes));
        int t = 0, b = 0;
        PackedDib dib = ReadGifFile(file.string(), &t, &b);
        EXPECT_EQ(bool(dib), c.valid);
        if (dib && !Pillow().empty()) {
            EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file)), 0);
        }
    }
}
