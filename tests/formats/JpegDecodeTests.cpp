// JPEG decoding straight into the bitmap's rows, and the decoded-size budget that keeps tiny
// files with huge headers from allocating the whole picture.
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/JpegFile.h"

using namespace fmttest;

namespace {

// Rewrites the sides in the first start-of-frame marker.
bool SetFrameSides(std::vector<uint8_t>& bytes, int width, int height) {
    for (size_t i = 2; i + 9 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF || (bytes[i + 1] != 0xC0 && bytes[i + 1] != 0xC2)) continue;
        bytes[i + 5] = static_cast<uint8_t>(height >> 8), bytes[i + 6] = static_cast<uint8_t>(height);
        bytes[i + 7] = static_cast<uint8_t>(width >> 8), bytes[i + 8] = static_cast<uint8_t>(width);
        return true;
    }
    return false;
}

}  // namespace

TEST(JpegDecodeBudget, TinyFilesWithHugeHeadersAreRefusedBeforeAllocating) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    for (const char* args : {"quality=90", "progressive=True"}) {
        SCOPED_TRACE(args);
        ASSERT_TRUE(PillowWrite(Pattern(64, 64, false), "RGB", dir / "small.jpg", args));
        std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "small.jpg");
        ASSERT_TRUE(SetFrameSides(bytes, 18000, 18000));
        // Whole, and cut short as the 632-byte file that made a 972 MB bitmap.
        for (size_t keep : {bytes.size(), std::min<size_t>(bytes.size(), 632), bytes.size() / 2}) {
            SCOPED_TRACE(keep);
            orvtest::WriteAll(dir / "bomb.jpg", std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep));
            int storedW = 0, storedH = 0;
            EXPECT_FALSE(ReadJpegFileWith((dir / "bomb.jpg").string(), {}, &storedW, &storedH));
            EXPECT_EQ(storedW, 18000);
            EXPECT_EQ(storedH, 18000);
            EXPECT_FALSE(ReadJpegFileWith((dir / "bomb.jpg").string(), {true, nullptr}));
        }
    }
}

TEST(JpegDecodeBudget, LargePlainPicturesFromSmallFilesStillOpen) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    // 2048 x 2048 is allowed for any file; 3000 x 3000 needs the file's bytes (about 140 KB).
    for (int side : {2048, 3000}) {
        SCOPED_TRACE(side);
        const auto file = dir / "plain.jpg";
        ASSERT_TRUE(RunPython("from PIL import Image\nImage.new('RGB', (" + std::to_string(side) + ", " +
                              std::to_string(side) + "), (200, 30, 40)).save(r'''" + file.string() +
                              "''', quality=90)\n"));
        PackedDib dib = ReadJpegFile(file.string());
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibWidth(dib.Data()), side);
        EXPECT_EQ(GetDibHeight(dib.Data()), side);
        const Pixels p = DibPixels(dib);
        for (const Rgba& c : {p.at(0, 0), p.at(side - 1, side - 1), p.at(side / 2, side / 3)}) {
            EXPECT_NEAR(c.r, 200, 3);
            EXPECT_NEAR(c.g, 30, 3);
            EXPECT_NEAR(c.b, 40, 3);
        }
    }
}

// A file cut short gives no picture, as Pillow gives none: the library's grey rows are not taken
// for the missing data, whatever the cut, the scan kind or the depth asked for.
TEST(JpegDecodeBudget, TruncatedFileIsRefused) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    for (const char* args : {"quality=90", "quality=90, progressive=True"}) {
        SCOPED_TRACE(args);
        ASSERT_TRUE(PillowWrite(Pattern(320, 240, false), "RGB", dir / "full.jpg", args));
        const std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "full.jpg");
        ASSERT_TRUE(ReadJpegFile((dir / "full.jpg").string()));
        for (size_t keep : {bytes.size() * 6 / 10, bytes.size() * 98 / 100, bytes.size() - 2}) {
            SCOPED_TRACE(keep);
            orvtest::WriteAll(dir / "cut.jpg", std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(keep)));
            EXPECT_FALSE(ReadJpegFile((dir / "cut.jpg").string()));
            EXPECT_FALSE(ReadJpegFileWith((dir / "cut.jpg").string(), {true}));
            EXPECT_FALSE(ReadJpegFileWith((dir / "cut.jpg").string(), {false, nullptr, nullptr, 8}));
        }
    }
}

TEST(JpegDecodeDirect, OddSidesMatchPillowInEveryLayout) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    // Widths whose rows need padding, heights that end inside a band of rows and an MCU row.
    struct Case {
        int w, h;
        const char* mode;
        const char* args;
    };
    for (const Case& c : {Case{1, 1, "RGB", "quality=95"}, Case{17, 9, "RGB", "quality=95, subsampling=2"},
                          Case{33, 31, "RGB", "quality=95, subsampling=0"}, Case{35, 19, "L", "quality=95"},
                          Case{50, 37, "RGB", "quality=95, progressive=True"}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.args);
        const auto file = dir / "odd.jpg";
        ASSERT_TRUE(PillowWrite(Pattern(c.w, c.h, false), c.mode, file, c.args));
        PackedDib dib = ReadJpegFile(file.string());
        ASSERT_TRUE(dib);
        EXPECT_LE(MaxDiff(DibPixels(dib), PillowRead(file)), 2);
    }
}

TEST(JpegEncodeDirect, TwentyFourBitRowsOfOddWidthsEncodeAsPillowDoes) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    // Same library, quality and subsampling on both sides: the decoded pictures agree.
    for (int w : {1, 3, 17, 62}) {
        SCOPED_TRACE(w);
        const Pixels source = Pattern(w, 21, false);
        ASSERT_EQ(WriteJpegFile(MakeDib(source, 24), (dir / "ours.jpg").string(), 90), 0);
        ASSERT_TRUE(PillowWrite(source, "RGB", dir / "theirs.jpg", "quality=90"));
        const Pixels ours = PillowRead(dir / "ours.jpg");
        ASSERT_EQ(ours.width, w);
        ASSERT_EQ(ours.height, 21);
        EXPECT_LE(MaxDiff(ours, PillowRead(dir / "theirs.jpg")), 3);
    }
}
