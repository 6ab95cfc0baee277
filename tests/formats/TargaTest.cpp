/*
 * Tests the Targa reader with files from other programs and with tiny ones built byte by byte. A
 * recipe of header fields and raw parts is turned into file bytes by MakeTga, written to disk and
 * read into a packed bitmap, whose pixels or palette indices are then compared with values worked
 * out by hand. Plain and run-length coded forms are often tested in pairs, because they share a
 * meaning but not always the same result. The last test leaves pictures aside and exercises the
 * buffered stream directly.
 */
#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/TargaFile.h"

using namespace fmttest;

namespace {

// The defaults describe a plain true-colour picture of one 24-bit pixel, but without its data.
// Designated initialisers must follow the order of declaration, so moving a field here breaks the
// recipes below.
struct TgaRecipe {
    int type = 2;
    int mapType = 0;
    int mapLength = 0;
    int mapBits = 0;
    int width = 1, height = 1;
    int pixelBits = 24;
    int descriptor = 0;
    std::vector<uint8_t> id{};
    std::vector<uint8_t> map{};
    std::vector<uint8_t> data{};
};

std::vector<uint8_t> MakeTga(const TgaRecipe& r) {
    // The header is 18 bytes. Those not set here, the map's first index and the picture's origin,
    // stay 0.
    std::vector<uint8_t> f(18, 0);
    f[0] = static_cast<uint8_t>(r.id.size());
    f[1] = static_cast<uint8_t>(r.mapType);
    f[2] = static_cast<uint8_t>(r.type);
    // 16-bit fields are stored low byte first: a width of 300 is 0x2C, 0x01.
    f[5] = static_cast<uint8_t>(r.mapLength), f[6] = static_cast<uint8_t>(r.mapLength >> 8);
    f[7] = static_cast<uint8_t>(r.mapBits);
    f[12] = static_cast<uint8_t>(r.width), f[13] = static_cast<uint8_t>(r.width >> 8);
    f[14] = static_cast<uint8_t>(r.height), f[15] = static_cast<uint8_t>(r.height >> 8);
    f[16] = static_cast<uint8_t>(r.pixelBits);
    f[17] = static_cast<uint8_t>(r.descriptor);
    // The order is fixed by the format: identification field, colour map, pixels. The parts are
    // written as given, even when they contradict the header, which is how the damaged files are
    // made.
    for (const auto* part : {&r.id, &r.map, &r.data}) f.insert(f.end(), part->begin(), part->end());
    return f;
}

// The file is always t.tga. A test further down hands that same file to Pillow after this call, so
// the name matters.
PackedDib ReadBytes(const orvtest::TempDir& dir, const std::vector<uint8_t>& bytes) {
    orvtest::WriteAll(dir / "t.tga", bytes);
    return ReadTgaFile((dir / "t.tga").string());
}

}  // namespace

// Pillow's files, plain and run-length coded, read as Pillow reads them (32-bit pictures with
// their alpha). The wide 32-bit rows need more than the reader's usual request size.
TEST(Targa, PillowFilesReadAsPillowReadsThem) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow is not installed";
    orvtest::TempDir dir;
    struct Case {
        const char* mode;
        const char* args;
        int width;
        int bits;
    };
    // At 1700 pixels a 32-bit row takes 6800 bytes. Grey and palette pictures are expected to stay
    // at 8 bits.
    const Case cases[] = {
        {"RGB", "", 13, 24},        {"RGB", "compression='tga_rle'", 13, 24},
        {"RGBA", "", 1700, 32},     {"RGBA", "compression='tga_rle'", 1700, 32},
        {"L", "", 13, 8},           {"L", "compression='tga_rle'", 13, 8},
        {"P", "", 13, 8},           {"P", "compression='tga_rle'", 13, 8},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.mode) + " " + c.args + " " + std::to_string(c.width);
        const auto file = dir / "p.tga";
        ASSERT_TRUE(PillowWrite(Pattern(c.width, 5, true), c.mode, file, c.args)) << what;
        PackedDib dib = ReadTgaFile(file.string());
        ASSERT_TRUE(dib) << what;
        DibInfo info;
        ASSERT_TRUE(GetDibInfo(dib, info));
        EXPECT_EQ(info.bitCount, c.bits) << what;
        EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file), true), 0) << what;
    }
}

TEST(Targa, SixteenBitPixels) {
    orvtest::TempDir dir;
    // Plain 5-5-5 pixels expand by 255 / 31; run-length coded ones are shifted.
    PackedDib plain = ReadBytes(dir, MakeTga({.width = 2, .pixelBits = 16, .data = {0xFF, 0x7F, 0x1F, 0x00}}));
    ASSERT_TRUE(plain);
    // The bytes FF 7F form 0x7FFF, all three channels at 31, and 31 x 255 / 31 = 255. The second
    // pixel, 0x001F, has only the lowest five bits set, which are blue.
    EXPECT_EQ(DibPixels(plain).at(0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(DibPixels(plain).at(1, 0), (Rgba{0, 0, 255, 255}));
    PackedDib rle = ReadBytes(dir, MakeTga({.type = 10, .width = 2, .pixelBits = 16, .data = {0x81, 0xFF, 0x7F}}));
    ASSERT_TRUE(rle);
    // 0x81 is a run of two pixels, and shifting gives 31 x 8 = 248 where the plain form gives 255.
    EXPECT_EQ(DibPixels(rle).at(1, 0), (Rgba{248, 248, 248, 255}));
    // Pixel depth 15 counts as 16.
    EXPECT_TRUE(ReadBytes(dir, MakeTga({.width = 2, .pixelBits = 15, .data = {0, 0, 0, 0}})));
}

TEST(Targa, ColourMapsAndGrey) {
    orvtest::TempDir dir;
    // A map of two 15-bit entries (read like 16-bit ones) and 16-bit indices whose low byte counts;
    // entries past the map are black.
    PackedDib mapped = ReadBytes(dir, MakeTga({.type = 1, .mapType = 1, .mapLength = 2, .mapBits = 15, .width = 3,
                                               .pixelBits = 16, .map = {0x00, 0x7C, 0xE0, 0x03},
                                               .data = {0x01, 0xFF, 0x00, 0x00, 0x05, 0x00}}));
    ASSERT_TRUE(mapped);
    const Pixels m = DibPixels(mapped);
    // The map holds 0x7C00 (red) and 0x03E0 (green). The first index is 0xFF01, whose low byte 1
    // picks green; the second is 0, red; the third is 5, beyond the two entries.
    EXPECT_EQ(m.at(0, 0), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(m.at(1, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(m.at(2, 0), (Rgba{0, 0, 0, 255}));

    // Grey: the colour table is the ramp.
    PackedDib grey = ReadBytes(dir, MakeTga({.type = 3, .width = 2, .pixelBits = 8, .data = {7, 200}}));
    ASSERT_TRUE(grey);
    for (int i : {0, 7, 128, 255}) {
        // The colour table starts right after the 40-byte bitmap header.
        const RGBQUAD q = reinterpret_cast<const RGBQUAD*>(grey.Data() + 40)[i];
        EXPECT_EQ(q, (RGBQUAD{static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0}));
    }
    EXPECT_EQ(DibIndex(grey, 1, 0), 200);

    // The identification field is skipped.
    PackedDib withId = ReadBytes(dir, MakeTga({.type = 3, .pixelBits = 8, .id = {1, 2, 3}, .data = {9}}));
    ASSERT_TRUE(withId);
    // Were the three identification bytes taken for pixels, this would be 1.
    EXPECT_EQ(DibIndex(withId, 0, 0), 9);
}

TEST(Targa, RowOrderAndRunsAcrossRows) {
    orvtest::TempDir dir;
    // Two rows of two grey pixels. Stored bottom-up (no bit 5): the file's first row is the bottom.
    const std::vector<uint8_t> rows = {1, 2, 3, 4};
    PackedDib bottomUp = ReadBytes(dir, MakeTga({.type = 3, .width = 2, .height = 2, .pixelBits = 8, .data = rows}));
    PackedDib topDown = ReadBytes(dir, MakeTga({.type = 3, .width = 2, .height = 2, .pixelBits = 8, .descriptor = 0x20,
                                                .data = {3, 4, 1, 2}}));
    ASSERT_TRUE(bottomUp && topDown);
    // The file's second row, 3 4, is the top one. The other file has bit 5 set and its rows
    // swapped, so both must give the same picture.
    EXPECT_EQ(DibIndex(bottomUp, 0, 0), 3);
    EXPECT_EQ(DibIndex(bottomUp, 1, 1), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(DibIndex(bottomUp, x, y), DibIndex(topDown, x, y));

    // One run of three pixels crosses the row end, then a literal packet of one.
    PackedDib runs = ReadBytes(dir, MakeTga({.type = 11, .width = 2, .height = 2, .pixelBits = 8, .descriptor = 0x20,
                                             .data = {0x82, 9, 0x00, 4}}));
    ASSERT_TRUE(runs);
    // 0x82 repeats the 9 three times, filling the first row and one pixel of the second; 0x00 then
    // announces a single literal, the 4.
    EXPECT_EQ(DibIndex(runs, 0, 0), 9);
    EXPECT_EQ(DibIndex(runs, 1, 0), 9);
    EXPECT_EQ(DibIndex(runs, 0, 1), 9);
    EXPECT_EQ(DibIndex(runs, 1, 1), 4);

    // A run-length picture that ends early is refused, as a plain one is: no rows are made up.
    EXPECT_FALSE(ReadBytes(dir, MakeTga({.type = 11, .width = 2, .height = 2, .pixelBits = 8, .data = {0x81, 5}})));
    EXPECT_FALSE(ReadBytes(dir, MakeTga({.type = 11, .width = 2, .height = 2, .pixelBits = 8, .data = {0x81, 5, 0x01}})))
        << "a literal packet without its pixels";
    EXPECT_FALSE(ReadBytes(dir, MakeTga({.type = 10, .width = 2, .height = 1, .pixelBits = 24, .data = {0x81, 5, 6}})))
        << "a run value cut inside";
}

TEST(Targa, AttributeBitsAndRightToLeftRows) {
    orvtest::TempDir dir;
    // 32-bit pixels: with 8 attribute bits the fourth byte is alpha.
    const std::vector<uint8_t> two = {1, 2, 3, 40, 4, 5, 6, 200};
    PackedDib withAlpha = ReadBytes(dir, MakeTga({.width = 2, .pixelBits = 32, .descriptor = 8, .data = two}));
    ASSERT_TRUE(withAlpha);
    EXPECT_EQ(GetDibBitCount(withAlpha.Data()), 32);
    // Pixels are stored as blue, green, red, alpha, hence the reversed order.
    EXPECT_EQ(DibPixels(withAlpha).at(0, 0), (Rgba{3, 2, 1, 40}));
    PackedDib runs = ReadBytes(dir, MakeTga({.type = 10, .width = 2, .pixelBits = 32, .descriptor = 8,
                                             .data = {0x81, 1, 2, 3, 40}}));
    ASSERT_TRUE(runs);
    EXPECT_EQ(DibPixels(runs).at(1, 0), (Rgba{3, 2, 1, 40}));
    // Without attribute bits a fourth byte that is 0 everywhere means an opaque picture, plain or
    // run-length coded.
    for (int type : {2, 10}) {
        const std::vector<uint8_t> data = type == 2 ? std::vector<uint8_t>{1, 2, 3, 0, 4, 5, 6, 0}
                                                    : std::vector<uint8_t>{0x81, 1, 2, 3, 0};
        PackedDib opaque = ReadBytes(dir, MakeTga({.type = type, .width = 2, .pixelBits = 32, .data = data}));
        ASSERT_TRUE(opaque) << type;
        // The unused fourth byte is dropped altogether, so the bitmap is 24 bits deep. Taken as
        // alpha, the zeros would make the picture fully transparent.
        EXPECT_EQ(GetDibBitCount(opaque.Data()), 24) << type;
        EXPECT_EQ(DibPixels(opaque).at(1, 0), type == 2 ? (Rgba{6, 5, 4, 255}) : (Rgba{3, 2, 1, 255})) << type;
    }

    // Bit 4: the first pixel of each row is the rightmost.
    for (int type : {3, 11}) {
        // The run-length form holds the same three pixels as one literal packet: 0x02 means three
        // follow.
        const std::vector<uint8_t> data = type == 3 ? std::vector<uint8_t>{1, 2, 3} : std::vector<uint8_t>{0x02, 1, 2, 3};
        PackedDib mirrored =
            ReadBytes(dir, MakeTga({.type = type, .width = 3, .pixelBits = 8, .descriptor = 0x10, .data = data}));
        ASSERT_TRUE(mirrored);
        EXPECT_EQ(DibIndex(mirrored, 0, 0), 3);
        EXPECT_EQ(DibIndex(mirrored, 2, 0), 1);
        if (!Pillow().empty()) {
            EXPECT_EQ(MaxDiff(DibPixels(mirrored), PillowRead(dir / "t.tga")), 0) << "Pillow mirrors it too";
        }
    }
    // ImageMagick writes 32-bit pictures with 8 attribute bits too, and reads them back alike.
    const auto file = dir / "im.tga";
    // This part is passed over without a message when either command fails, for instance because
    // ImageMagick is not installed at that path.
    if (orvtest::RunCommand("/usr/bin/convert -size 3x2 xc:'rgba(10,20,30,0.5)' " + file.string() + " 2>/dev/null") == 0 &&
        orvtest::RunCommand("/usr/bin/convert " + file.string() + " -depth 8 rgba:" + (dir / "im.rgba").string()) == 0) {
        PackedDib im = ReadTgaFile(file.string());
        ASSERT_TRUE(im);
        const std::vector<uint8_t> raw = orvtest::ReadAll(dir / "im.rgba");
        ASSERT_EQ(raw.size(), 24u);
        // Pixel (2, 1) of a picture 3 wide is number 1 x 3 + 2 = 5, so its four bytes start at 20
        // of the 24.
        EXPECT_EQ(DibPixels(im).at(2, 1), (Rgba{raw[20], raw[21], raw[22], raw[23]}));
        // Makes sure the file really carried transparency; with 255 the comparison above would say
        // nothing about alpha.
        EXPECT_LT(raw[23], 255);
    }
}

// 32-bit pictures whose descriptor gives no attribute bits (as some writers leave it) keep their
// alpha plain and run-length coded alike, as Pillow reads them.
TEST(Targa, ThirtyTwoBitPicturesWithoutAttributeBitsKeepTheirAlpha) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow is not installed";
    orvtest::TempDir dir;
    for (const char* args : {"", "compression='tga_rle'"}) {
        SCOPED_TRACE(args);
        const auto file = dir / "a.tga";
        ASSERT_TRUE(PillowWrite(Pattern(37, 9, true), "RGBA", file, args));
        std::vector<uint8_t> bytes = orvtest::ReadAll(file);
        ASSERT_EQ(bytes[16], 32);
        // Clears the count of attribute bits in the low half of the descriptor and keeps the row
        // order bits in the high half: 0x28 becomes 0x20. Pillow reads the altered file too, so
        // both see the same header.
        bytes[17] &= 0xF0;
        orvtest::WriteAll(file, bytes);
        PackedDib dib = ReadTgaFile(file.string());
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibBitCount(dib.Data()), 32);
        EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file), true), 0);
    }
}

TEST(Targa, RefusesWhatItCannotRead) {
    orvtest::TempDir dir;
    struct Case {
        const char* what;
        TgaRecipe recipe;
    };
    // The short ones by numbers: the cut map has 3 of its 4 x 3 = 12 bytes, and the plain picture
    // 3 of 4 x 4 x 3 = 48. The huge one claims 768 million bytes of pixels, while its single
    // packet yields 128 pixels.
    const Case cases[] = {
        {"true colour of 8 bits", {.type = 2, .pixelBits = 8, .data = {0}}},
        {"grey of 16 bits", {.type = 3, .pixelBits = 16, .data = {0, 0}}},
        {"unknown type", {.type = 5, .pixelBits = 8, .data = {0}}},
        {"map entries of 8 bits", {.type = 1, .mapType = 1, .mapLength = 1, .mapBits = 8, .pixelBits = 8, .map = {0}, .data = {0}}},
        {"map cut short", {.type = 1, .mapType = 1, .mapLength = 4, .mapBits = 24, .pixelBits = 8, .map = {0, 0, 0}}},
        {"plain pixels cut short", {.type = 2, .width = 4, .height = 4, .data = {1, 2, 3}}},
        {"zero width", {.type = 2, .width = 0}},
        {"huge run-length picture from a few bytes", {.type = 10, .width = 16000, .height = 16000, .data = {0xFF, 1, 2, 3}}},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadBytes(dir, MakeTga(c.recipe))) << c.what;
    // One byte less than the header needs.
    EXPECT_FALSE(ReadBytes(dir, std::vector<uint8_t>(17, 0))) << "short header";
    EXPECT_FALSE(ReadTgaFile((dir / "missing.tga").string()));
}

TEST(Targa, BufferedStream) {
    orvtest::TempDir dir;
    std::vector<uint8_t> bytes(20000);
    // Steps of 7 make neighbouring bytes differ, so a stream that is off by one position is
    // noticed.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    orvtest::WriteAll(dir / "b.bin", bytes);
    const std::string path = (dir / "b.bin").string();
    TgaReadStream refused;
    EXPECT_FALSE(refused.Open((dir / "none").string(), 64, 32, 16));
    // The last argument is the default request size, and 0 is refused. The file itself exists, so
    // only the size can be the cause.
    EXPECT_FALSE(refused.Open(path, 64, 32, 0));
    TgaReadStream s;
    ASSERT_TRUE(s.Open(path, 64, 32, 16));
    EXPECT_EQ(s.Byte(), bytes[0]);
    const uint8_t* data = nullptr;
    // A count of 0 stands for the default given to Open, here 16. With the single byte read
    // before, the position is now 17, which is where the next comparison starts.
    EXPECT_EQ(s.Bytes(0, &data), 16u) << "the default request";
    EXPECT_EQ(data[0], bytes[1]);
    // A request far larger than the buffer is served whole.
    ASSERT_EQ(s.Bytes(10000, &data), 10000u);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 10000), std::vector<uint8_t>(bytes.begin() + 17, bytes.begin() + 10017));
    // Asking for more than remains is no failure: it returns the 20000 - 10017 = 9983 bytes still
    // there. Only then does Byte report the end with -1.
    EXPECT_EQ(s.Bytes(20000, &data), bytes.size() - 10017) << "what is left";
    EXPECT_EQ(s.Byte(), -1);
}
