/*
 * Builds small IFF files in memory, writes them to a temporary directory and checks the DIB that
 * ReadIffFile makes of them. MakeIff joins a group header, a form type and chunks; Bmhd, Cmap and
 * PlanarRow supply the contents of the header, colour map and body chunks. The pixel values and
 * map entries follow simple formulas, so an expected colour can be worked out by hand. The tests
 * cover plane counts and palettes, then packing, masks and other layouts, and last the inputs that
 * must give an empty DIB.
 */
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/IffFile.h"

using namespace fmttest;

namespace {

// The id goes into the file as given, so it has to hold exactly four characters for the length
// after it to be read from the right place.
struct Chunk {
    std::string id;
    std::vector<uint8_t> data{};
};

void Be32(std::vector<uint8_t>& f, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) f.push_back(static_cast<uint8_t>(v >> s));
}

// The group length stays 0 in every file built here, and pictures are still expected from them, so
// the reader must not depend on it. Chunk lengths are real and big-endian.
std::vector<uint8_t> MakeIff(const std::string& group, const std::string& type, const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> f(group.begin(), group.end());
    Be32(f, 0);
    f.insert(f.end(), type.begin(), type.end());
    for (const Chunk& c : chunks) {
        f.insert(f.end(), c.id.begin(), c.id.end());
        Be32(f, static_cast<uint32_t>(c.data.size()));
        f.insert(f.end(), c.data.begin(), c.data.end());
        // Data of odd length gets a zero byte that the chunk length does not count. Nine map bytes
        // are stored as ten with length 9, so the next chunk starts at an even distance.
        if (c.data.size() & 1) f.push_back(0);
    }
    return f;
}

// The 16-bit sizes are stored high byte first: 320 becomes 0x01, 0x40. Fields without a parameter
// stay 0.
std::vector<uint8_t> Bmhd(int width, int height, int planes, int compression = 0, int masking = 0) {
    std::vector<uint8_t> b(20, 0);
    b[0] = static_cast<uint8_t>(width >> 8), b[1] = static_cast<uint8_t>(width);
    b[2] = static_cast<uint8_t>(height >> 8), b[3] = static_cast<uint8_t>(height);
    b[8] = static_cast<uint8_t>(planes);
    b[9] = static_cast<uint8_t>(masking);
    b[10] = static_cast<uint8_t>(compression);
    return b;
}

// One body row: pixel values split into `planes` plane rows of whole 16-bit words.
std::vector<uint8_t> PlanarRow(const std::vector<int>& pixels, int planes) {
    // Rounds up to whole words: 9 pixels give (9 + 15) / 16 * 2 = 2 bytes, 320 give 40.
    const size_t planeBytes = (pixels.size() + 15) / 16 * 2;
    std::vector<uint8_t> row(planeBytes * static_cast<size_t>(planes), 0);
    // Bit k of a value goes to plane k, with the leftmost pixel in the top bit. Value 5 at x = 9
    // with 2-byte planes sets 0x40 in byte 1 (plane 0) and byte 5 (plane 2).
    for (size_t x = 0; x < pixels.size(); ++x)
        for (int k = 0; k < planes; ++k)
            if ((pixels[x] >> k) & 1) row[static_cast<size_t>(k) * planeBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return row;
}

PackedDib ReadBytes(const orvtest::TempDir& dir, const std::vector<uint8_t>& bytes) {
    orvtest::WriteAll(dir / "t.iff", bytes);
    return ReadIffFile((dir / "t.iff").string());
}

// Entry i is (i + 1, 2i, 100), so entry 31 is (32, 62, 100). The constant blue tells a map entry
// from a black filler entry.
std::vector<uint8_t> Cmap(int entries) {
    std::vector<uint8_t> c{};
    for (int i = 0; i < entries; ++i) c.insert(c.end(), {static_cast<uint8_t>(i + 1), static_cast<uint8_t>(2 * i), 100});
    return c;
}

}  // namespace

TEST(Iff, PlanesBecomePaletteImages) {
    orvtest::TempDir dir;
    // 320 x 200 of 5 planes: 8 bits, 256 entries of which 32 and above are black.
    std::vector<uint8_t> body{};
    std::vector<int> line(320);
    for (int x = 0; x < 320; ++x) line[static_cast<size_t>(x)] = x % 32;
    for (int y = 0; y < 200; ++y) {
        const auto row = PlanarRow(line, 5);
        body.insert(body.end(), row.begin(), row.end());
    }
    PackedDib five = ReadBytes(dir, MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(320, 200, 5)}, {"CMAP", Cmap(32)}, {"BODY", body}}));
    ASSERT_TRUE(five);
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(five, info));
    EXPECT_EQ(info.bitCount, 8);
    EXPECT_EQ(info.tableColors, 256);
    // 37 % 32 = 5, checked in the last row so that an error in the row step would have added up.
    EXPECT_EQ(DibIndex(five, 37, 199), 5);
    EXPECT_EQ(DibPixels(five).at(31, 0), (Rgba{32, 62, 100, 255}));
    // The colour table follows the 40-byte header, and RGBQUAD stores blue first, hence 100, 62,
    // 32.
    const auto* table = reinterpret_cast<const RGBQUAD*>(five.Data() + 40);
    EXPECT_EQ(table[31], (RGBQUAD{100, 62, 32, 0}));
    EXPECT_EQ(table[32], RGBQUAD{});

    // 2 planes give 4 bits, values 0 to 3; a CMAP of 3 entries leaves the rest black. A 100-pixel
    // row has plane rows of 14 bytes: the second row must land where it belongs.
    std::vector<int> a(100, 3), b(100, 0);
    // Value 1 in the last column of the first row must give entry 1, (2, 2, 100); value 2 at the
    // start of the second gives entry 2, (3, 4, 100).
    a[99] = 1, b[0] = 2;
    std::vector<uint8_t> twoRows = PlanarRow(a, 2);
    const auto second = PlanarRow(b, 2);
    ASSERT_EQ(second.size(), 28u);
    twoRows.insert(twoRows.end(), second.begin(), second.end());
    PackedDib two = ReadBytes(dir, MakeIff("LIST", "ILBM", {{"BMHD", Bmhd(100, 2, 2)}, {"CMAP", Cmap(3)}, {"BODY", twoRows}}));
    ASSERT_TRUE(two);
    ASSERT_TRUE(GetDibInfo(two, info));
    EXPECT_EQ(info.bitCount, 4);
    const Pixels p = DibPixels(two);
    EXPECT_EQ(p.at(0, 0), (Rgba{0, 0, 0, 255})) << "entry 3 is past the map";
    EXPECT_EQ(p.at(99, 0), (Rgba{2, 2, 100, 255}));
    EXPECT_EQ(p.at(0, 1), (Rgba{3, 4, 100, 255}));
    EXPECT_EQ(p.at(1, 1), (Rgba{1, 0, 100, 255}));

    // One plane: 1 bit.
    PackedDib mono = ReadBytes(dir, MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(9, 1, 1)}, {"BODY", {0x80, 0x80}}}));
    ASSERT_TRUE(mono);
    ASSERT_TRUE(GetDibInfo(mono, info));
    EXPECT_EQ(info.bitCount, 1);
}

TEST(Iff, CompressionMasksAndOtherLayouts) {
    orvtest::TempDir dir;
    // ByteRun1 over a 16-pixel, 8-plane row of 16 bytes: 128 does nothing, a run past the row's
    // end is cut there, and the next row starts with the next control byte.
    std::vector<uint8_t> packed = {0x80, 0xF3, 0xFF};  // 14 bytes of 0xFF
    // 257 - 251 = 6 zeros, but plane 7 needs just 2. If the other 4 spilled over, the second row's
    // 0xFF bytes would land in plane 2 and its pixels would read 4 instead of 1.
    packed.insert(packed.end(), {0xFB, 0x00});        // 6 zeros, cut to 2
    packed.insert(packed.end(), {0x0F});               // second row: 16 literals
    for (int i = 0; i < 16; ++i) packed.push_back(i < 2 ? 0xFF : 0x00);
    PackedDib rle = ReadBytes(dir, MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(16, 2, 8, 1)}, {"BODY", packed}}));
    ASSERT_TRUE(rle);
    EXPECT_EQ(DibIndex(rle, 0, 0), 0x7F) << "planes 0 to 6 set";
    EXPECT_EQ(DibIndex(rle, 15, 0), 0x7F);
    EXPECT_EQ(DibIndex(rle, 8, 1), 0x01);
    EXPECT_EQ(DibIndex(rle, 0, 1), 0x01);

    // A mask plane after the colour planes is passed over.
    std::vector<uint8_t> masked = PlanarRow({1, 2, 3}, 2);
    // Each stored row is 6 bytes: two colour plane rows of 2 bytes, then 2 bytes of mask.
    masked.insert(masked.end(), {0xFF, 0xFF});
    const auto next = PlanarRow({3, 3, 3}, 2);
    masked.insert(masked.end(), next.begin(), next.end());
    masked.insert(masked.end(), {0xFF, 0xFF});
    PackedDib withMask = ReadBytes(dir, MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(3, 2, 2, 0, 1)}, {"CMAP", Cmap(4)}, {"BODY", masked}}));
    ASSERT_TRUE(withMask);
    EXPECT_EQ(DibPixels(withMask).at(2, 0), (Rgba{4, 6, 100, 255}));
    EXPECT_EQ(DibPixels(withMask).at(0, 1), (Rgba{4, 6, 100, 255}));

    // "PBM " forms hold one byte per pixel, rows of an even length.
    PackedDib chunky = ReadBytes(dir, MakeIff("FORM", "PBM ", {{"BMHD", Bmhd(3, 2, 8)}, {"CMAP", Cmap(256)}, {"BODY", {1, 2, 3, 0, 4, 5, 6, 0}}}));
    ASSERT_TRUE(chunky);
    EXPECT_EQ(DibIndex(chunky, 2, 0), 3);
    // Three pixels take 4 bytes, so the second row starts at byte 4; without the padding step this
    // pixel would be the 0 before it.
    EXPECT_EQ(DibIndex(chunky, 0, 1), 4);

    // 24 planes: red from planes 0 to 7, green 8 to 15, blue 16 to 23.
    PackedDib deep = ReadBytes(dir, MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(1, 1, 24)}, {"BODY", PlanarRow({0x30201F}, 24)}}));
    ASSERT_TRUE(deep);
    EXPECT_EQ(DibPixels(deep).at(0, 0), (Rgba{0x1F, 0x20, 0x30, 255}));
}

TEST(Iff, RefusedFiles) {
    orvtest::TempDir dir;
    // Two bytes are a complete body for a 1 x 1 picture of one plane, so the cases that use it
    // there fail for the reason they name and not for lack of data.
    const std::vector<uint8_t> body(2, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The truncated bodies are short by a known amount: 8 x 3 pixels in 8 planes need 48 bytes and
    // get 16, control byte 0x01 announces two literals and gets one, and 0xFF announces a run of
    // two with no value after it.
    const Case cases[] = {
        {"sound form", MakeIff("FORM", "AIFF", {{"BMHD", Bmhd(1, 1, 1)}, {"BODY", body}})},
        {"unknown group", MakeIff("RIFF", "ILBM", {{"BMHD", Bmhd(1, 1, 1)}, {"BODY", body}})},
        {"no body", MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(1, 1, 1)}})},
        {"no header", MakeIff("FORM", "ILBM", {{"BODY", body}})},
        {"header cut short", MakeIff("FORM", "ILBM", {{"BMHD", std::vector<uint8_t>(10, 1)}})},
        {"no planes", MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(1, 1, 0)}, {"BODY", body}})},
        {"zero width", MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(0, 1, 1)}, {"BODY", body}})},
        {"huge picture from a few bytes", MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(20000, 20000, 8, 1)}, {"BODY", body}})},
        {"short file", {'F', 'O', 'R', 'M', 0, 0}},
        {"plain body that ends before the last row",
         MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(8, 3, 8)}, {"BODY", std::vector<uint8_t>(16, 0xFF)}})},
        {"packed body that ends inside a literal",
         MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(8, 1, 1, 1)}, {"BODY", {0x01, 0xAA}}})},
        {"packed body that ends before a run's value",
         MakeIff("FORM", "ILBM", {{"BMHD", Bmhd(8, 1, 1, 1)}, {"BODY", {0xFF}}})},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadBytes(dir, c.bytes)) << c.what;
    // A file that cannot be opened gives the same empty DIB as a refused one.
    EXPECT_FALSE(ReadIffFile((dir / "missing.iff").string()));
}
