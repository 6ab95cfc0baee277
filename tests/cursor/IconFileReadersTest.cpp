/*
 * Checks how icon and cursor files become a sorted list of 32-bit records, how the best of them is
 * chosen and how entries are counted. Each test builds a file byte by byte from fixture images,
 * writes it to a temporary directory and reads it back. Pixels are judged against the fixture
 * image's own rendering, depths against the entry words or the image. The last tests feed in
 * truncated, empty and inconsistent files.
 */
#include <gtest/gtest.h>

#include <tuple>

#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "cursor/IconFileReaders.h"
#include "image/PixelAccess.h"


using cursortest::BlockBytes;
using cursortest::BuildCurIco;
using cursortest::MakeImage;
using cursortest::RawEntry;

namespace {

// Makes a square icon entry whose two words are planes and depth. Their product names the depth,
// so 1 x 32 stands for 32 bits.
RawEntry IconEntry(int w, int bits, uint32_t seed = 1) {
    return {BlockBytes(*MakeImage(w, w, bits, seed)), 1, static_cast<uint16_t>(bits)};
}

}  // namespace

TEST(IconFileReaders, RecordsSortByWidthThenDepthAndTheBestIsTheLast) {
    orvtest::TempDir dir;
    // The entries are stored out of order, so the expected order can only come from sorting.
    orvtest::WriteAll(dir / "six.ico", BuildCurIco(1, {IconEntry(48, 32), IconEntry(16, 4), IconEntry(32, 32),
                                                       IconEntry(48, 4), IconEntry(16, 32), IconEntry(32, 4)}));
    IcoCurObjectList records;
    ASSERT_TRUE(ReadIconFileImages(dir / "six.ico", &records));
    const std::pair<int, int> order[] = {{16, 4}, {16, 32}, {32, 4}, {32, 32}, {48, 4}, {48, 32}};
    ASSERT_EQ(records.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(records[i]->m_nWidth, order[i].first) << i;
        EXPECT_EQ(records[i]->m_nDepth, order[i].second) << i;
        // Pixels are always delivered at 32 bits, while m_nDepth keeps the depth of the source
        // image.
        EXPECT_EQ(records[i]->m_dib.GetBitCount(), 32);
        EXPECT_FALSE(records[i]->m_hIcon.IsNull());
    }
    const PackedDib best = ReadIconFileBestDib(dir / "six.ico");
    ASSERT_TRUE(best);
    EXPECT_EQ(GetDibWidth(best.Data()), 48);
    // The best image must be the last record byte for byte. Sizes are compared first, so
    // std::equal does not run past the shorter one.
    EXPECT_EQ(best.Size(), records.back()->m_dib.m_hDIB.Size());
    EXPECT_TRUE(std::equal(best.Data(), best.Data() + best.Size(), records.back()->m_dib.m_hDIB.Data()));
    EXPECT_EQ(CountIconFileImages(dir / "six.ico"), 6);
}

TEST(IconFileReaders, AlphaComesFromTheImageAndMasksFromTheirBits) {
    orvtest::TempDir dir;
    auto alpha = MakeImage(8, 8, 32, 4);
    auto masked = MakeImage(8, 8, 8, 5);
    // A cursor file: its entry words are hot spots (3 x 11 names no depth), yet the 32-bit image
    // keeps its alpha and the record tells its real depth.
    orvtest::WriteAll(dir / "two.cur", BuildCurIco(2, {{BlockBytes(*alpha), 3, 11}, {BlockBytes(*masked), 0, 0}}));
    IcoCurObjectList records;
    ASSERT_TRUE(ReadIconFileImages(dir / "two.cur", &records));
    ASSERT_EQ(records.size(), 2u);
    const CIcoCurObject& m = *records[0];  // same width: the lower depth first
    const CIcoCurObject& a = *records[1];
    EXPECT_EQ(a.m_nDepth, 32);
    EXPECT_EQ(m.m_nDepth, 8);
    const PackedDib ra = alpha->RenderDib32(), rm = masked->RenderDib32();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            uint8_t r1, g1, b1, a1, r2, g2, b2, a2;
            // The byte variables start without values, so each read must succeed before they are
            // compared.
            ASSERT_TRUE(GetDibPixel(a.m_dib.m_hDIB, x, y, r1, g1, b1, a1));
            ASSERT_TRUE(GetDibPixel(ra, x, y, r2, g2, b2, a2));
            EXPECT_EQ(std::tie(r1, g1, b1, a1), std::tie(r2, g2, b2, a2));
            ASSERT_TRUE(GetDibPixel(m.m_dib.m_hDIB, x, y, r1, g1, b1, a1));
            ASSERT_TRUE(GetDibPixel(rm, x, y, r2, g2, b2, a2));
            EXPECT_EQ(std::tie(r1, g1, b1, a1), std::tie(r2, g2, b2, a2));
        }
    }
}

TEST(IconFileReaders, PngEntriesAndShortFiles) {
    orvtest::TempDir dir;
    const auto png = cursortest::EncodePng(20, 20, cursortest::PatternRgba(20, 20));
    orvtest::WriteAll(dir / "png.ico", BuildCurIco(1, {{png, 1, 8}}));
    IcoCurObjectList records;
    ASSERT_TRUE(ReadIconFileImages(dir / "png.ico", &records));
    EXPECT_EQ(records[0]->m_nDepth, 8);  // the entry's depth, though decoded at 32 bits
    uint8_t r, g, b, a;
    int transparent = 0, half = 0;
    // Walks the 20 x 20 picture with one counter: i 45 is x 5, y 2.
    for (int i = 0; i < 400; ++i) {
        ASSERT_TRUE(GetDibPixel(records[0]->m_dib.m_hDIB, i % 20, i / 20, r, g, b, a));
        transparent += a == 0;
        half += a == 128;
    }
    // The pattern has fully and half transparent pixels. Finding both shows that the PNG's alpha
    // arrives as a range and is not cut down to on or off.
    EXPECT_GT(transparent, 0);
    EXPECT_GT(half, 0);

    // Entry words whose product names no depth (or overflows an int) give the image's own depth.
    orvtest::WriteAll(dir / "words.ico", BuildCurIco(1, {{BlockBytes(*MakeImage(8, 8, 4)), 0xFFFF, 0xFFFF}}));
    IcoCurObjectList words;
    ASSERT_TRUE(ReadIconFileImages(dir / "words.ico", &words));
    EXPECT_EQ(words[0]->m_nDepth, 4);

    // An image whose bytes end early is refused, not padded: a small file must not be able to
    // ask for large images.
    auto cut = BuildCurIco(1, {IconEntry(16, 4)});
    // The last ten bytes belong to the mask, which takes 16 rows of 4 bytes = 64 bytes, so header,
    // palette and colours are still complete and only the mask is short.
    cut.resize(cut.size() - 10);
    orvtest::WriteAll(dir / "cut.ico", cut);
    IcoCurObjectList cutRecords;
    EXPECT_FALSE(ReadIconFileImages(dir / "cut.ico", &cutRecords));
}

TEST(IconFileReaders, FailuresAndCounts) {
    orvtest::TempDir dir;
    orvtest::WriteAll(dir / "zero.ico", BuildCurIco(1, {}));
    orvtest::WriteAll(dir / "type3.ico", BuildCurIco(3, {IconEntry(16, 4)}));
    auto badSecond = BuildCurIco(1, {IconEntry(16, 4), IconEntry(16, 8)});
    // Byte 34 is the low byte of the second entry's data offset: 6 bytes of file header, 16 of the
    // first entry, then 12 into the second. Two bytes of 0xFF make the offset at least 65535,
    // while the file is under 2 KB.
    badSecond[6 + 16 + 12] = 0xFF;  // second offset far past the end
    badSecond[6 + 16 + 13] = 0xFF;
    orvtest::WriteAll(dir / "bad.ico", badSecond);
    IcoCurObjectList records;
    EXPECT_FALSE(ReadIconFileImages(dir / "zero.ico", &records));
    EXPECT_FALSE(ReadIconFileImages(dir / "type3.ico", &records));
    // The list may be null; the call still reports failure for a file without images.
    EXPECT_FALSE(ReadIconFileImages(dir / "zero.ico", nullptr));
    // The result is false although one image was read, so callers cannot take a filled list as a
    // sign of success.
    EXPECT_FALSE(ReadIconFileImages(dir / "bad.ico", &records));
    EXPECT_EQ(records.size(), 1u);  // the first image stays
    EXPECT_EQ(CountIconFileImages(dir / "zero.ico"), 0);
    // Counting is more lenient than reading: type 3 is refused by ReadIconFileImages above, yet
    // its one entry is counted here.
    EXPECT_EQ(CountCursorFileImages(dir / "type3.ico"), 1);
    EXPECT_EQ(CountIconFileImages(dir / "missing.ico"), 0);
    EXPECT_FALSE(ReadIconFileBestDib(dir / "missing.ico"));
    EXPECT_FALSE(ReadIconFileBestDib(dir / "zero.ico"));
    // A directory in place of a file gives an empty bitmap, like a missing file.
    EXPECT_FALSE(ReadIconFileBestDib(dir.path()));
}
