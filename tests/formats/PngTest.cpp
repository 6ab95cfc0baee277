/*
 * Tests PNG loading and saving against outside references: files made directly with libpng, Pillow
 * where it is installed, and bytes patched by hand. The read tests put a file into a temporary
 * folder, load it with ReadPngFile and compare the bitmap's depth, colour table or pixels with
 * known values. The write tests save a bitmap with WritePngFile or WritePngFiles and judge the
 * result through Pillow, the reader or the raw bytes. Each test has its own folder, so none
 * depends on another's files.
 */
#include <png.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <algorithm>
#include <functional>
#include <optional>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/PngFile.h"

using namespace fmttest;

namespace {

// A PNG written by libpng itself, from rows of raw samples (already packed for the bit depth).
struct PngSpec {
    int width = 4, height = 3;
    int colorType = PNG_COLOR_TYPE_GRAY;
    int bitDepth = 8;
    bool interlace = false;
    std::vector<png_color> palette;
    // Entry i is the alpha of palette index i. The list may be shorter than the palette; indices
    // past its end are opaque.
    std::vector<uint8_t> trnsAlpha;          // palette images
    // Given in samples of the file's own depth: 5 in a 4-bit grey file, not 85.
    std::optional<png_color_16> trnsColour;  // grey and RGB images
    // Has to return at least (width * bits per pixel + 7) / 8 bytes, because libpng reads that
    // many through a bare pointer. 16-bit samples go high byte first.
    std::function<std::vector<uint8_t>(int y)> row;
};

// A failed assertion returns from this helper only; the calling test goes on and meets the failure
// when it loads the file.
void WritePng(const std::filesystem::path& file, const PngSpec& layout) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    ASSERT_TRUE(f);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the direct call. With no error handler installed, a libpng error in a
    // later call jumps back here with a nonzero value and fails the assertion.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, f);
    png_set_IHDR(png, info, layout.width, layout.height, layout.bitDepth, layout.colorType,
                 layout.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Palette and transparency have to be set before png_write_info, which writes them out ahead
    // of the image data.
    if (!layout.palette.empty()) png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
    if (!layout.trnsAlpha.empty())
        png_set_tRNS(png, info, layout.trnsAlpha.data(), static_cast<int>(layout.trnsAlpha.size()), nullptr);
    if (layout.trnsColour) png_set_tRNS(png, info, nullptr, 0, &*layout.trnsColour);
    png_write_info(png, info);
    // The whole picture is held in memory because png_write_image goes over the rows once per
    // Adam7 pass. rows owns the samples that pointers refers to, so it has to outlive that call.
    std::vector<std::vector<uint8_t>> rows;
    std::vector<png_bytep> pointers;
    for (int y = 0; y < layout.height; ++y) rows.push_back(layout.row(y));
    for (auto& r : rows) pointers.push_back(r.data());
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Green falls by 16 per entry, which keeps up to 16 entries distinct: entry 15 has 15, a 17th
// would wrap to 255 like entry 0. Red wraps earlier, entry 7 getting 280 - 256 = 24.
std::vector<png_color> TestPalette(int n) {
    std::vector<png_color> p;
    for (int i = 0; i < n; ++i)
        p.push_back({static_cast<png_byte>(i * 40 % 256), static_cast<png_byte>(255 - i * 16), static_cast<png_byte>(i * 3)});
    return p;
}

struct ReadCase {
    const char* name;
    PngSpec layout;
    int expectBpp;
    // Expected colour of pixel (x, y).
    std::function<Rgba(int x, int y)> expect;
};

}  // namespace

// Depths 1 and 4 are kept, 2-bit samples widen to 8, and 16-bit samples shrink to 8 bits each.
// Alpha, whether a channel or a tRNS chunk, makes the bitmap 32 bits deep whatever the colour
// type.
TEST(PngRead, EveryColourTypeBecomesABitmapOfTheDocumentedDepth) {
    const std::vector<png_color> pal16 = TestPalette(16);
    auto grey = [](int v) { return Rgba{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 255}; };
    // Samples are packed from the high bits down. 0x1B is 00 01 10 11, so a 2-bit row holds 0, 1,
    // 2, 3, as grey 0, 85, 170, 255. 0x0F 0x50 holds the 4-bit greys 0, 15, 5, which times 17 give
    // 0, 255, 85. 0x3C holds the palette indices 3 and 12. Of a 16-bit sample the high byte stays:
    // 0x1234 reads as 0x12.
    std::vector<ReadCase> cases = {
        {"grey1", {4, 3, PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {}, [](int y) { return std::vector<uint8_t>{static_cast<uint8_t>(y == 1 ? 0xA0 : 0x50)}; }},
         1, [&](int x, int y) { return grey(((y == 1 ? 0xA0 : 0x50) >> (7 - x)) & 1 ? 255 : 0); }},
        {"grey2", {4, 3, PNG_COLOR_TYPE_GRAY, 2, false, {}, {}, {}, [](int) { return std::vector<uint8_t>{0x1B}; }},
         8, [&](int x, int) { return grey(x * 85); }},
        {"grey4", {3, 2, PNG_COLOR_TYPE_GRAY, 4, false, {}, {}, {}, [](int) { return std::vector<uint8_t>{0x0F, 0x50}; }},
         4, [&](int x, int) { return grey(x == 0 ? 0 : x == 1 ? 255 : 85); }},
        {"grey16", {2, 2, PNG_COLOR_TYPE_GRAY, 16, false, {}, {}, {}, [](int) { return std::vector<uint8_t>{0x12, 0x34, 0xFE, 0xFF}; }},
         8, [&](int x, int) { return grey(x == 0 ? 0x12 : 0xFE); }},
        {"palette2", {4, 2, PNG_COLOR_TYPE_PALETTE, 2, false, TestPalette(4), {}, {}, [](int) { return std::vector<uint8_t>{0x1B}; }},
         8, [&](int x, int) { auto c = TestPalette(4)[x]; return Rgba{c.red, c.green, c.blue, 255}; }},
        {"palette4", {2, 2, PNG_COLOR_TYPE_PALETTE, 4, false, pal16, {}, {}, [](int) { return std::vector<uint8_t>{0x3C}; }},
         4, [&](int x, int) { auto c = pal16[x == 0 ? 3 : 12]; return Rgba{c.red, c.green, c.blue, 255}; }},
        {"palette8+tRNS", {3, 2, PNG_COLOR_TYPE_PALETTE, 8, false, pal16, {0, 128}, {}, [](int) { return std::vector<uint8_t>{0, 1, 2}; }},
         32, [&](int x, int) { auto c = pal16[x]; return Rgba{c.red, c.green, c.blue, static_cast<uint8_t>(x == 0 ? 0 : x == 1 ? 128 : 255)}; }},
        {"rgb16", {2, 1, PNG_COLOR_TYPE_RGB, 16, false, {}, {}, {}, [](int) { return std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xAA, 0, 0xBB, 0, 0xCC, 0}; }},
         24, [](int x, int) { return x == 0 ? Rgba{1, 3, 5, 255} : Rgba{0xAA, 0xBB, 0xCC, 255}; }},
        {"rgb+tRNS", {2, 1, PNG_COLOR_TYPE_RGB, 8, false, {}, {}, png_color_16{0, 10, 20, 30, 0}, [](int) { return std::vector<uint8_t>{10, 20, 30, 40, 50, 60}; }},
         32, [](int x, int) { return x == 0 ? Rgba{10, 20, 30, 0} : Rgba{40, 50, 60, 255}; }},
        {"rgba", {2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}, [](int) { return std::vector<uint8_t>{10, 20, 30, 0, 40, 50, 60, 77}; }},
         32, [](int x, int) { return x == 0 ? Rgba{10, 20, 30, 0} : Rgba{40, 50, 60, 77}; }},
        {"grey+alpha", {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, {}, [](int) { return std::vector<uint8_t>{90, 0, 200, 150}; }},
         32, [](int x, int) { return x == 0 ? Rgba{90, 90, 90, 0} : Rgba{200, 200, 200, 150}; }},
        {"grey4+tRNS", {2, 1, PNG_COLOR_TYPE_GRAY, 4, false, {}, {}, png_color_16{0, 0, 0, 0, 5}, [](int) { return std::vector<uint8_t>{0x5F}; }},
         32, [](int x, int) { return x == 0 ? Rgba{85, 85, 85, 0} : Rgba{255, 255, 255, 255}; }},
    };
    orvtest::TempDir dir;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".png");
        WritePng(file, c.layout);
        PackedDib dib = ReadPngFile(file.string());
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibBitCount(dib.Data()), c.expectBpp);
        const Pixels p = DibPixels(dib);
        // A wrong size ends the test here, since the expectations hold only inside the layout: the
        // shift by 7 - x, for one, turns negative past the eighth pixel.
        ASSERT_EQ(p.width, c.layout.width);
        ASSERT_EQ(p.height, c.layout.height);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Rgba want = c.expect(x, y), got = p.at(x, y);
                EXPECT_EQ(got, want) << "pixel " << x << "," << y << " got " << int(got.r) << " " << int(got.g) << " "
                                     << int(got.b) << " " << int(got.a);
            }
    }
}

TEST(PngRead, GreyAndPaletteTablesFollowTheFile) {
    orvtest::TempDir dir;
    // 2-bit grey: a full 256-entry ramp.
    WritePng(dir / "g2.png", {4, 1, PNG_COLOR_TYPE_GRAY, 2, false, {}, {}, {}, [](int) { return std::vector<uint8_t>{0x1B}; }});
    PackedDib g2 = ReadPngFile((dir / "g2.png").string());
    ASSERT_TRUE(g2);
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(g2, info));
    EXPECT_EQ(info.tableColors, 256);
    // Entry i is grey level i, so a pixel's index is itself its grey value.
    for (int i : {0, 1, 128, 255}) EXPECT_EQ(GetDibTableEntry(g2, info, i).rgbGreen, i);
    // Pixel 1 of 0x1B is sample 1 out of 0 to 3, stored as index 1 * 85 = 85 rather than as 1.
    EXPECT_EQ(DibIndex(g2, 1, 0), 85);

    // A 4-bit palette image with 5 colours: the other 11 entries are black.
    WritePng(dir / "p4.png", {2, 1, PNG_COLOR_TYPE_PALETTE, 4, false, TestPalette(5), {}, {}, [](int) { return std::vector<uint8_t>{0x01}; }});
    PackedDib p4 = ReadPngFile((dir / "p4.png").string());
    ASSERT_TRUE(p4);
    ASSERT_TRUE(GetDibInfo(p4, info));
    EXPECT_EQ(GetDibTableEntry(p4, info, 4).rgbRed, TestPalette(5)[4].red);
    for (int i = 5; i < 16; ++i) EXPECT_EQ(GetDibTableEntry(p4, info, i), RGBQUAD{});
}

TEST(PngRead, InterlacedImageEqualsItsTwinAndReportsSevenPasses) {
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(37, 23, true);
    // Both files take their rows from here, so they differ only in interlacing.
    auto rows = [&](int y) {
        std::vector<uint8_t> r;
        for (int x = 0; x < pattern.width; ++x) {
            const Rgba c = pattern.at(x, y);
            r.insert(r.end(), {c.r, c.g, c.b, c.a});
        }
        return r;
    };
    WritePng(dir / "plain.png", {37, 23, PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}, rows});
    WritePng(dir / "adam7.png", {37, 23, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, {}, {}, {}, rows});
    PackedDib plain = ReadPngFile((dir / "plain.png").string());
    // Made after the plain load, so that the figures below belong to the interlaced one alone.
    ProgressRecorder progress;
    PackedDib adam7 = ReadPngFile((dir / "adam7.png").string());
    ASSERT_TRUE(plain && adam7);
    EXPECT_EQ(MaxDiff(DibPixels(plain), pattern, true), 0);
    EXPECT_EQ(MaxDiff(DibPixels(adam7), pattern, true), 0);
    // Progress counts the full height in every pass, 7 * 23 = 161 steps, although an Adam7 pass
    // carries pixels for only some of the rows or columns.
    EXPECT_EQ(progress.log.lastDone, 7u * 23u);
    EXPECT_EQ(progress.log.lastTotal, 7u * 23u);
    EXPECT_EQ(progress.log.texts, std::vector<std::string>{"Reading"});
    EXPECT_EQ(progress.log.ends, 1);
}

TEST(PngRead, PillowFilesReadLikePillowReadsThem) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(50, 31, true);
    for (const char* mode : {"RGBA", "RGB", "L", "P", "LA", "1"}) {
        SCOPED_TRACE(mode);
        const auto file = dir / (std::string(mode) + ".png");
        ASSERT_TRUE(PillowWrite(pattern, mode, file, "optimize=False"));
        PackedDib dib = ReadPngFile(file.string());
        ASSERT_TRUE(dib);
        // The reference is Pillow's reading of the same file, not pattern, because saving as L, P
        // or 1 loses colours.
        EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file), true), 0);
    }
}

TEST(PngRead, BadInputGivesNull) {
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(40, 40, false);
    PackedDib good = MakeDib(pattern, 24);
    ASSERT_EQ(WritePngFile(good, (dir / "good.png").string()), 0);
    std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "good.png");
    std::vector<uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    orvtest::WriteAll(dir / "truncated.png", truncated);
    std::vector<uint8_t> corrupt = bytes;
    // XOR with a nonzero value changes the byte whatever it was.
    corrupt[corrupt.size() / 2] ^= 0x55;  // CRC no longer matches
    orvtest::WriteAll(dir / "corrupt.png", corrupt);
    orvtest::WriteText(dir / "text.png", "not a png at all");
    for (const char* name : {"missing.png", "truncated.png", "corrupt.png", "text.png"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadPngFile((dir / name).string()));
    }
}

// The header claims 16000 by 16000 pixels while the image data still holds 4 by 4.
TEST(PngRead, SidesTheFileCannotFillAreRefused) {
    orvtest::TempDir dir;
    ASSERT_EQ(WritePngFile(MakeDib(Pattern(4, 4, false), 24), (dir / "small.png").string()), 0);
    std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "small.png");
    // IHDR data at 16: width and height, then its CRC over type and data.
    for (size_t at : {size_t{16}, size_t{20}}) {
        bytes[at] = 0, bytes[at + 1] = 0, bytes[at + 2] = 0x3E, bytes[at + 3] = 0x80;  // 16000: 768 MB
    }
    // The checksum covers the 4-byte chunk type at 12 and the 13 data bytes after it. Left stale,
    // it would get the file refused as damaged, and the test would say nothing about size.
    const uLong crc = crc32(0, bytes.data() + 12, 17);
    // Stored high byte first at 29 to 32, right after the data.
    for (int i = 0; i < 4; ++i) bytes[29 + static_cast<size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    orvtest::WriteAll(dir / "huge.png", bytes);
    EXPECT_FALSE(ReadPngFile((dir / "huge.png").string()));
}

TEST(PngWrite, PillowReadsWhatWeWrite) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(33, 17, true);

    PackedDib rgba = MakeDib(pattern, 32);
    ASSERT_EQ(WritePngFile(rgba, (dir / "a.png").string()), 0);
    EXPECT_EQ(MaxDiff(PillowRead(dir / "a.png"), pattern, true), 0);
    EXPECT_EQ(MaxDiff(DibPixels(ReadPngFile((dir / "a.png").string())), pattern, true), 0);

    PackedDib rgb = MakeDib(pattern, 24);
    ASSERT_EQ(WritePngFile(rgb, (dir / "b.png").string()), 0);
    // A 24-bit bitmap has no room for the pattern's alpha, so the flag passed for the 32-bit file
    // is left out.
    EXPECT_EQ(MaxDiff(PillowRead(dir / "b.png"), pattern), 0);
    std::string out;
    ASSERT_TRUE(RunPython("from PIL import Image\nim = Image.open(r'''" + (dir / "b.png").string() +
                          "''')\nprint(im.mode)\n", &out));
    EXPECT_EQ(out.substr(0, 3), "RGB");
    const std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "b.png");
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin("sBIT"), std::end("sBIT") - 1), bytes.end());
}

TEST(PngWrite, PaletteBitmapsKeepTheirIndicesAndPadThePalette) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    PackedDib dib8 = CreateDib(5, 2, 8);
    BITMAPINFOHEADER h = ReadDibInfoHeader(dib8.Data());
    h.biClrUsed = 20;
    WriteDibInfoHeader(dib8.Data(), h);
    // The colour table follows the 40-byte header in 4-byte entries of blue, green, red and a
    // reserved byte, so offset 2 is red.
    uint8_t* table = dib8.Data() + 40;
    for (int i = 0; i < 20; ++i) table[4 * i + 2] = static_cast<uint8_t>(i * 10 + 5);
    // The pixels come after the colour table, whose length depends on biClrUsed, so their address
    // is taken only once the changed header is written.
    uint8_t* bits = GetDibBits(dib8.Data());
    // Rows are stored bottom up: this fills the lower one, which Pillow sees as y = 1.
    for (int i = 0; i < 5; ++i) bits[i] = static_cast<uint8_t>(19 - i);
    ASSERT_EQ(WritePngFile(dib8, (dir / "p8.png").string()), 0);
    std::string out;
    ASSERT_TRUE(RunPython("from PIL import Image\nim = Image.open(r'''" + (dir / "p8.png").string() +
                          "''')\npal = im.getpalette()\nprint(im.mode, len(pal) // 3, pal[19*3], max(pal[20*3:]), "
                          "im.getpixel((0, 1)))\n",
                          &out));
    // Entry 19 has red 19 * 10 + 5 = 195, the padding from entry 20 on is 0, and the lower left
    // pixel is still index 19.
    EXPECT_EQ(out, "P 256 195 0 19\n");

    PackedDib dib4 = CreateDib(3, 1, 4);
    ASSERT_EQ(WritePngFile(dib4, (dir / "p4.png").string()), 0);
    ASSERT_TRUE(RunPython("from PIL import Image\nim = Image.open(r'''" + (dir / "p4.png").string() +
                          "''')\nprint(len(im.getpalette()) // 3)\n",
                          &out));
    EXPECT_EQ(out, "16\n");
}

// A 16-bit bitmap and an empty one both return 1, and neither touches an existing file nor creates
// a new one.
TEST(PngWrite, RefusedBitmapLeavesTheOldFileAlone) {
    orvtest::TempDir dir;
    const auto file = dir / "keep.png";
    orvtest::WriteText(file, "old contents");
    PackedDib dib16 = CreateDib(4, 4, 16);
    EXPECT_EQ(WritePngFile(dib16, file.string()), 1);
    EXPECT_EQ(WritePngFile(PackedDib(), file.string()), 1);
    EXPECT_EQ(orvtest::ReadAll(file), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't', 's'}));
    EXPECT_EQ(WritePngFile(dib16, (dir / "new.png").string()), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.png"));
    // Nothing but the old file is left in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

// A batch of files across more than one wait for the disk: each file is what WritePngFile
// writes for its bitmap, and a bitmap that cannot be written stops the batch there, leaving that
// file's old content and no working files.
TEST(PngWrite, ManyFilesAtOnceEqualOneByOneAndStopAtTheFirstRefused) {
    orvtest::TempDir dir;
    std::vector<PackedDib> dibs;
    // Sizes run up to 37 by 23. Every tenth bitmap has 4 bits; among the others, odd numbers have
    // 24 and even ones 32.
    for (int i = 0; i < 300; ++i)
        dibs.push_back(i % 10 == 9 ? CreateDib(1 + i % 37, 1 + i % 23, 4)
                                   : MakeDib(Pattern(1 + i % 37, 1 + i % 23, true), i % 2 ? 24 : 32));
    std::vector<PngFileJob> jobs;
    // The jobs point into dibs, so they are made only after it has stopped growing.
    for (size_t i = 0; i < dibs.size(); ++i) jobs.push_back({&dibs[i], (dir / ("f" + std::to_string(i) + ".png")).string()});
    orvtest::WriteText(jobs[5].path, "old contents");
    // The result is the number of files written, counted up to the first refusal.
    ASSERT_EQ(WritePngFiles(jobs), jobs.size());
    for (size_t i = 0; i < jobs.size(); ++i) {
        ASSERT_EQ(WritePngFile(dibs[i], (dir / "one.png").string()), 0);
        ASSERT_EQ(orvtest::ReadAll(jobs[i].path), orvtest::ReadAll(dir / "one.png")) << i;
    }
    // Numbers 0 and 290 are both 32-bit bitmaps, so alpha can be compared too. Number 290 is 1 +
    // 290 % 37 = 32 wide and 1 + 290 % 23 = 15 high.
    if (!Pillow().empty())
        for (size_t i : {size_t(0), size_t(290)})
            EXPECT_EQ(MaxDiff(PillowRead(jobs[i].path), Pattern(1 + int(i) % 37, 1 + int(i) % 23, true), true), 0) << i;

    const PackedDib refused = CreateDib(4, 4, 16);
    std::vector<PngFileJob> stopped = {{&dibs[0], (dir / "a.png").string()},
                                       {&refused, (dir / "keep.png").string()},
                                       {&dibs[1], (dir / "c.png").string()}};
    orvtest::WriteText(stopped[1].path, "old contents");
    // One file came before the refused job, so the count is also that job's index.
    EXPECT_EQ(WritePngFiles(stopped), 1u);
    EXPECT_TRUE(std::filesystem::exists(stopped[0].path));
    // 12 is the length of "old contents".
    EXPECT_EQ(orvtest::ReadAll(stopped[1].path).size(), 12u);
    EXPECT_FALSE(std::filesystem::exists(stopped[2].path));
    // A leading dot marks a leftover working file, so no output name in this test may begin with
    // one.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}
