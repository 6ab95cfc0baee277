// BMP files of kinds other programs write, read as Pillow reads them.
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "image/BmpFile.h"

using namespace fmttest;

namespace {

void PutLe32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (uint32_t{b[at + 1]} << 8) | (uint32_t{b[at + 2]} << 16) | (uint32_t{b[at + 3]} << 24);
}

void ExpectReadLikePillow(const std::filesystem::path& file) {
    PackedDib dib = ReadDibFile(file);
    ASSERT_TRUE(dib);
    const Pixels theirs = PillowRead(file);
    ASSERT_GT(theirs.width, 0) << "Pillow could not read it";
    EXPECT_EQ(MaxDiff(DibPixels(dib), theirs), 0);
}

}  // namespace

TEST(BmpOtherWriters, UnusedTablesOs2HeadersAndTablesPastThePixelOffset) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(19, 7, false);

    // 24 bits with a colour count above 256: the pixels do not use the table.
    ASSERT_TRUE(PillowWrite(pattern, "RGB", dir / "rgb.bmp"));
    std::vector<uint8_t> rgb = orvtest::ReadAll(dir / "rgb.bmp");
    PutLe32(rgb, 46, 1000);
    orvtest::WriteAll(dir / "used1000.bmp", rgb);
    SCOPED_TRACE("biClrUsed 1000");
    ExpectReadLikePillow(dir / "used1000.bmp");

    // The 64-byte OS/2 version-2 header: the Windows fields and 24 more bytes.
    for (const char* mode : {"RGB", "P"}) {
        SCOPED_TRACE(std::string("OS/2 header, ") + mode);
        ASSERT_TRUE(PillowWrite(pattern, mode, dir / "w.bmp"));
        std::vector<uint8_t> b = orvtest::ReadAll(dir / "w.bmp");
        ASSERT_EQ(Le32(b, 14), 40u);
        b.insert(b.begin() + 54, 24, 0);
        PutLe32(b, 14, 64);
        PutLe32(b, 10, Le32(b, 10) + 24);
        PutLe32(b, 2, static_cast<uint32_t>(b.size()));
        orvtest::WriteAll(dir / "os2.bmp", b);
        ExpectReadLikePillow(dir / "os2.bmp");
    }

    // A 1-bit file whose pixel offset leaves no room for the table: the two entries are the
    // first pixel bytes (a black row, then a row mostly white), as ImageMagick takes them
    // (Pillow refuses the file).
    std::vector<uint8_t> f(62, 0);
    f[0] = 'B';
    f[1] = 'M';
    PutLe32(f, 2, 62);
    PutLe32(f, 10, 54);
    PutLe32(f, 14, 40);
    PutLe32(f, 18, 32);
    PutLe32(f, 22, 2);
    f[26] = 1;
    f[28] = 1;
    const uint8_t rows[8] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    std::copy(rows, rows + 8, f.begin() + 54);
    orvtest::WriteAll(dir / "overlap.bmp", f);
    PackedDib overlap = ReadDibFile(dir / "overlap.bmp");
    ASSERT_TRUE(overlap);
    const Pixels magick = MagickRead(dir / "overlap.bmp");
    if (magick.width > 0) {
        EXPECT_EQ(MaxDiff(DibPixels(overlap), magick), 0);
    }
    EXPECT_EQ(DibPixels(ReadDibFile(dir / "overlap.bmp")).at(0, 0), (Rgba{255, 255, 255, 255}));
}
