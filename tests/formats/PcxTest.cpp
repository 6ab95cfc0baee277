#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/PcxFile.h"

using namespace fmttest;

namespace {

// A PCX file: header fields, the coded scan lines and a trailing block (an 8-bit palette, with or
// without its marker byte). Without a trailer an 8-bit picture gets a marked black palette.
struct PcxRecipe {
    int version = 5;
    int bits = 8;
    int planes = 1;
    int xmin = 0, ymin = 0, xmax = 0, ymax = 0;
    int bytesPerLine = 2;
    std::vector<uint8_t> headerPalette{};  // up to 48 bytes at offset 16
    std::vector<uint8_t> data{};
    std::vector<uint8_t> trailer{};
};

std::vector<uint8_t> MakePcx(const PcxRecipe& r) {
    std::vector<uint8_t> f(128, 0);
    f[0] = 10;
    f[1] = static_cast<uint8_t>(r.version);
    f[2] = 1;
    f[3] = static_cast<uint8_t>(r.bits);
    auto put16 = [&](size_t at, int v) {
        f[at] = static_cast<uint8_t>(v);
        f[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(4, r.xmin);
    put16(6, r.ymin);
    put16(8, r.xmax);
    put16(10, r.ymax);
    std::copy(r.headerPalette.begin(), r.headerPalette.end(), f.begin() + 16);
    f[65] = static_cast<uint8_t>(r.planes);
    put16(66, r.bytesPerLine);
    f.insert(f.end(), r.data.begin(), r.data.end());
    f.insert(f.end(), r.trailer.begin(), r.trailer.end());
    if (r.trailer.empty() && r.bits * r.planes == 8) {
        f.push_back(0x0C);
        f.resize(f.size() + 768, 0);
    }
    return f;
}

PackedDib ReadBytes(const orvtest::TempDir& dir, const std::vector<uint8_t>& bytes) {
    orvtest::WriteAll(dir / "t.pcx", bytes);
    return ReadPcxFile((dir / "t.pcx").string());
}

}  // namespace

// Files written by Pillow and ImageMagick read as those tools read them.
TEST(Pcx, FilesOfOtherWritersReadAsTheyReadThem) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow is not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(13, 6, false);  // odd width: padded plane lines
    struct Case {
        const char* name;
        const char* mode;  // Pillow's mode, or null for ImageMagick
        const char* magickArgs;
        int bits;
    };
    const Case cases[] = {
        {"pil-rgb.pcx", "RGB", nullptr, 24},
        {"pil-p.pcx", "P", nullptr, 8},
        {"pil-l.pcx", "L", nullptr, 8},
        {"im-rgb.pcx", nullptr, "", 24},
        {"im-8.pcx", nullptr, "-colors 20 ", 8},
    };
    ASSERT_TRUE(PillowWrite(pattern, "RGB", dir / "src.png"));
    for (const Case& c : cases) {
        const auto file = dir / c.name;
        if (c.mode) {
            ASSERT_TRUE(PillowWrite(pattern, c.mode, file)) << c.name;
        } else {
            if (!orvtest::HasProgram("convert")) continue;
            ASSERT_EQ(orvtest::RunCommand("convert '" + (dir / "src.png").string() + "' " + c.magickArgs + "'" +
                                          file.string() + "'"),
                      0);
        }
        PackedDib dib = ReadPcxFile(file.string());
        ASSERT_TRUE(dib) << c.name;
        DibInfo info;
        ASSERT_TRUE(GetDibInfo(dib, info));
        EXPECT_EQ(info.bitCount, c.bits) << c.name;
        EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file)), 0) << c.name;
    }
}

TEST(Pcx, RefusesWhatItCannotRead) {
    orvtest::TempDir dir;
    const PcxRecipe good{.xmax = 1, .ymax = 0, .bytesPerLine = 2, .data = {1, 2}};
    ASSERT_TRUE(ReadBytes(dir, MakePcx(good)));
    struct Case {
        const char* what;
        PcxRecipe recipe;
    };
    const Case cases[] = {
        {"version 3", [&] { auto r = good; r.version = 3; return r; }()},
        {"2 bits in one plane", [&] { auto r = good; r.bits = 2; return r; }()},
        {"32 bits (4 planes of 8)", [&] { auto r = good; r.planes = 4; return r; }()},
        {"xmax before xmin", [&] { auto r = good; r.xmin = 5; r.xmax = 4; return r; }()},
        {"ymax before ymin", [&] { auto r = good; r.ymin = 2; r.ymax = 1; return r; }()},
        {"a wide picture from one-byte plane lines and little data",
         [&] { auto r = good; r.xmax = 29999; r.ymax = 99; r.bytesPerLine = 1; r.data.assign(100, 1); return r; }()},
        {"far too little data for the size", [&] { auto r = good; r.xmax = 9999; r.ymax = 9999; r.bytesPerLine = 10000; return r; }()},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadBytes(dir, MakePcx(c.recipe))) << c.what;
    EXPECT_FALSE(ReadBytes(dir, std::vector<uint8_t>(100, 0))) << "short header";
    EXPECT_FALSE(ReadPcxFile((dir / "missing.pcx").string()));
}

// Plane lines shorter than the width are read as they are: the pixels past them are 0.
TEST(Pcx, ShortPlaneLinesLeaveTheRestOfTheRowAtZero) {
    orvtest::TempDir dir;
    // 88 pixels of 8 bits, 12 bytes per line, 2 lines: 1..12 and 13..24.
    PcxRecipe eight{.xmax = 87, .ymax = 1, .bytesPerLine = 12};
    for (int i = 1; i <= 24; ++i) eight.data.push_back(static_cast<uint8_t>(i));
    PackedDib dib = ReadBytes(dir, MakePcx(eight));
    ASSERT_TRUE(dib);
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(dib, info));
    EXPECT_EQ(info.width, 88);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 88; ++x) ASSERT_EQ(DibIndex(dib, x, y), x < 12 ? 12 * y + x + 1 : 0) << x << "," << y;

    // 24 bits, 5 pixels wide, 4 bytes per plane line: each colour from its own plane, pixel 4 black.
    PackedDib rgb = ReadBytes(dir, MakePcx({.planes = 3, .xmax = 4, .bytesPerLine = 4,
                                            .data = {1, 2, 3, 4, 11, 12, 13, 14, 21, 22, 23, 24}}));
    ASSERT_TRUE(rgb);
    const Pixels p = DibPixels(rgb);
    EXPECT_EQ(p.at(3, 0), (Rgba{4, 14, 24, 255}));
    EXPECT_EQ(p.at(4, 0), (Rgba{0, 0, 0, 255}));
}

TEST(Pcx, RunsAreCutAtTheLineEnd) {
    orvtest::TempDir dir;
    // 4 x 2 pixels of 8 bits, 4 bytes per line. Line 0: 0xC5 0x07 (five 7s, cut to four).
    // Line 1: 0xC0 0x09 (nothing), 0x01, 0xC2 0x03 (two 3s), 0x04.
    PcxRecipe r{.xmax = 3, .ymax = 1, .bytesPerLine = 4, .data = {0xC5, 0x07, 0xC0, 0x09, 0x01, 0xC2, 0x03, 0x04}};
    PackedDib dib = ReadBytes(dir, MakePcx(r));
    ASSERT_TRUE(dib);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(DibIndex(dib, x, 0), 7) << x;
    EXPECT_EQ(DibIndex(dib, 0, 1), 1);
    EXPECT_EQ(DibIndex(dib, 1, 1), 3);
    EXPECT_EQ(DibIndex(dib, 2, 1), 3);
    EXPECT_EQ(DibIndex(dib, 3, 1), 4);
}

// Scan lines that end before the picture does, or an 8-bit picture whose palette is cut, are
// refused: nothing is filled in.
TEST(Pcx, FilesCutShortAreRefused) {
    orvtest::TempDir dir;
    PcxRecipe r{.xmax = 3, .ymax = 1, .bytesPerLine = 4, .data = {0xC5, 0x07, 0x01, 0xC2, 0x03}};
    EXPECT_FALSE(ReadBytes(dir, MakePcx(r))) << "the last line ends early";
    r.data.push_back(0x04);
    std::vector<uint8_t> whole = MakePcx(r);
    ASSERT_TRUE(ReadBytes(dir, whole));
    whole.resize(whole.size() - 100);
    EXPECT_FALSE(ReadBytes(dir, whole)) << "palette cut";
    PcxRecipe rgb{.planes = 3, .xmax = 1, .ymax = 1, .bytesPerLine = 2, .data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_FALSE(ReadBytes(dir, MakePcx(rgb))) << "24 bits, one byte short";
    rgb.data.push_back(12);
    EXPECT_TRUE(ReadBytes(dir, MakePcx(rgb)));
}

TEST(Pcx, PalettesAndPlaneLayouts) {
    orvtest::TempDir dir;
    // 8 bits: the last 768 bytes are the palette even without the 0x0C marker before them.
    std::vector<uint8_t> palette(768, 0);
    palette[3 * 5 + 0] = 10, palette[3 * 5 + 1] = 20, palette[3 * 5 + 2] = 30;
    PackedDib eight = ReadBytes(dir, MakePcx({.xmax = 1, .bytesPerLine = 2, .data = {5, 5}, .trailer = palette}));
    ASSERT_TRUE(eight);
    EXPECT_EQ(DibPixels(eight).at(1, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(GetDibColorCount(eight), 256);

    // 16 colours as four planes of one bit: pixel bit k from plane k, colours from the header.
    std::vector<uint8_t> header(48, 0);
    for (int i = 0; i < 16; ++i) header[3 * i] = static_cast<uint8_t>(i * 16), header[3 * i + 2] = 1;
    // 9 pixels wide (two bytes per plane line). Pixel 0 = 1 + 8 = 9, pixel 1 = 2, pixel 8 = 15.
    const std::vector<uint8_t> lines = {0x80, 0x80, 0x40, 0x80, 0x00, 0x80, 0x80, 0x80};
    PackedDib four = ReadBytes(dir, MakePcx({.bits = 1, .planes = 4, .xmax = 8, .bytesPerLine = 2, .headerPalette = header, .data = lines}));
    ASSERT_TRUE(four);
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(four, info));
    EXPECT_EQ(info.bitCount, 4);
    EXPECT_EQ(info.tableColors, 16);
    const Pixels p = DibPixels(four);
    EXPECT_EQ(p.at(0, 0), (Rgba{9 * 16, 0, 1, 255}));
    EXPECT_EQ(p.at(1, 0), (Rgba{2 * 16, 0, 1, 255}));
    EXPECT_EQ(p.at(2, 0), (Rgba{0, 0, 1, 255}));
    EXPECT_EQ(p.at(8, 0), (Rgba{15 * 16, 0, 1, 255}));

    // 24 bits of width 3: rows of 9 pixel bytes and 3 filler bytes; red from plane 0.
    PackedDib rgb = ReadBytes(dir, MakePcx({.planes = 3, .xmax = 2, .bytesPerLine = 4,
                                            .data = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0}}));
    ASSERT_TRUE(rgb);
    ASSERT_TRUE(GetDibInfo(rgb, info));
    EXPECT_EQ(info.bitCount, 24);
    EXPECT_EQ(info.rowBytes, 12u);
    EXPECT_EQ(DibPixels(rgb).at(2, 0), (Rgba{3, 6, 9, 255}));

    // 1 bit: the two colours of the header palette.
    PackedDib mono = ReadBytes(dir, MakePcx({.bits = 1, .xmax = 7, .bytesPerLine = 2,
                                             .headerPalette = {1, 2, 3, 200, 201, 202}, .data = {0x81, 0}}));
    ASSERT_TRUE(mono);
    EXPECT_EQ(DibPixels(mono).at(0, 0), (Rgba{200, 201, 202, 255}));
    EXPECT_EQ(DibPixels(mono).at(1, 0), (Rgba{1, 2, 3, 255}));
}
