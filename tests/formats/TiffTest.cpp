/*
 * Checks ReadTiffFile against small TIFF files that libtiff, Pillow or ImageMagick write into a
 * temporary directory. A TiffSpec describes one file and WriteTiff puts it on disk; the bitmap
 * read back is then compared pixel by pixel with values worked out by hand, or with what Pillow
 * reads from the same file. Other tests expect a null bitmap for refused sample layouts, for
 * damaged or absent files, and for a directory that claims far more pixels than its file could
 * hold. The last test checks directly how the entries of a colour map decide between 8-bit and
 * 16-bit scaling.
 */
#include <tiffio.h>

#include <gtest/gtest.h>

#include <functional>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/TiffFile.h"

using namespace fmttest;

namespace {

// A TIFF written by libtiff itself. `plane(p, y)` gives the packed bytes of row y of plane p
// (one plane when contiguous).
struct TiffSpec {
    // The tests fill this struct by position, so a member added or moved in the middle would shift
    // the values of every recipe below.
    uint32_t width = 4, height = 2;
    uint16_t bits = 8, samples = 1, photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    // Either all three stay empty, or each holds one entry per possible index: 2 for 1-bit
    // samples, 16 for 4-bit ones.
    std::vector<uint16_t> red, green, blue;  // colour map
    // Zero is also the value of EXTRASAMPLE_UNSPECIFIED, so that kind cannot be asked for here.
    uint16_t extra = 0;                      // one extra sample of this kind when non-zero
    std::function<std::vector<uint8_t>(int plane, uint32_t y)> row;
};

// Sets all the tags first and then writes the rows, because libtiff fixes the layout of the file
// when the first scanline goes out. The ASSERT macros need a void function, and a failure returns
// from this function only, not from the calling test.
void WriteTiff(const std::filesystem::path& file, const TiffSpec& s) {
    TIFF* t = TIFFOpen(file.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.samples);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, s.planar);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1u);
    // libtiff takes the length of the three arrays from the bits per sample, 1 << bits entries
    // each, so that tag has to be set before this one.
    if (!s.red.empty()) TIFFSetField(t, TIFFTAG_COLORMAP, s.red.data(), s.green.data(), s.blue.data());
    // The number of extra samples is checked against the samples per pixel, which is why that tag
    // is set earlier. The extra sample is included in `samples`: RGB with alpha has 4.
    if (s.extra) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &s.extra);
    if (s.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
    // With separate planes each sample has its own set of rows, so a 3-sample file of height 2
    // takes 6 writes. Contiguous files take one pass, with p staying 0.
    const int planes = s.planar == PLANARCONFIG_SEPARATE ? s.samples : 1;
    for (int p = 0; p < planes; ++p)
        for (uint32_t y = 0; y < s.height; ++y) {
            // libtiff reads a whole scanline from this buffer whatever the vector's size, so the
            // callback must supply width x samples x bits, rounded up to whole bytes. Three 4-bit
            // grey pixels need 2 bytes, two 4-bit RGB pixels need 3.
            std::vector<uint8_t> r = s.row(p, y);
            ASSERT_GE(TIFFWriteScanline(t, r.data(), y, static_cast<uint16_t>(p)), 0);
        }
    TIFFClose(t);
}

// Gives the same bytes for every row and plane. The lambda holds its own copy, so it stays valid
// after the argument is gone. A file whose planes differ needs its own lambda, as the planar case
// has.
std::function<std::vector<uint8_t>(int, uint32_t)> Rows(std::vector<uint8_t> bytes) {
    return [bytes](int, uint32_t) { return bytes; };
}

struct TiffCase {
    const char* name;
    TiffSpec recipe;
    int expectBpp;
    // Holds one entry per column, so its length must equal the recipe's width.
    std::vector<Rgba> expectRow;  // every row holds these pixels
};

Rgba Grey(int v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 255}; }

}  // namespace

TEST(TiffRead, ScanlineLayoutsGiveTheDocumentedBitmaps) {
    // One entry for each of the 16 values of a 4-bit index. 15 * 4369 is 65535, so red climbs over
    // the full 16-bit range while green falls.
    std::vector<uint16_t> mapR(16), mapG(16), mapB(16);
    for (int i = 0; i < 16; ++i) {
        mapR[i] = static_cast<uint16_t>(i * 4369);  // 16-bit values: scaled to 0..255
        mapG[i] = static_cast<uint16_t>(65535 - i * 4369);
        mapB[i] = 0;
    }
    // Samples are packed from the high bits down and stretched to 0..255. At 4 bits the factor is
    // 17: 0x1F 0x80 holds 1, 15, 8 and gives 17, 255, 136, the last half byte being padding. At 2
    // bits it is 85: 0x1B holds 0, 1, 2, 3 and gives 0, 85, 170, 255, or the reverse when white is
    // zero. Associated alpha is divided out, rounding down: 50 * 255 / 100 gives 127. The bare 1
    // after the photometric value is PLANARCONFIG_CONTIG.
    std::vector<TiffCase> cases = {
        {"bilevel white-is-zero", {8, 1, 1, 1, PHOTOMETRIC_MINISWHITE, 1, {}, {}, {}, 0, Rows({0x0F})}, 1,
         {Grey(255), Grey(255), Grey(255), Grey(255), Grey(0), Grey(0), Grey(0), Grey(0)}},
        {"bilevel black-is-zero", {3, 1, 1, 1, PHOTOMETRIC_MINISBLACK, 1, {}, {}, {}, 0, Rows({0x40})}, 1,
         {Grey(0), Grey(255), Grey(0)}},
        {"palette 1 bit", {2, 1, 1, 1, PHOTOMETRIC_PALETTE, 1, {10, 20}, {30, 40}, {50, 60}, 0, Rows({0x40})}, 1,
         {{10, 30, 50, 255}, {20, 40, 60, 255}}},
        // Grey levels: the stored extremes are black and white, 8-bit samples kept exactly.
        {"grey 8 bit", {3, 2, 8, 1, PHOTOMETRIC_MINISBLACK, 1, {}, {}, {}, 0, Rows({0, 1, 255})}, 8,
         {Grey(0), Grey(1), Grey(255)}},
        {"grey 4 bit odd width", {3, 1, 4, 1, PHOTOMETRIC_MINISBLACK, 1, {}, {}, {}, 0, Rows({0x1F, 0x80})}, 8,
         {Grey(17), Grey(255), Grey(136)}},
        {"grey 2 bit", {5, 1, 2, 1, PHOTOMETRIC_MINISWHITE, 1, {}, {}, {}, 0, Rows({0x1B, 0xC0})}, 8,
         {Grey(255), Grey(170), Grey(85), Grey(0), Grey(0)}},
        {"grey 2 bit black-is-zero", {4, 1, 2, 1, PHOTOMETRIC_MINISBLACK, 1, {}, {}, {}, 0, Rows({0x1B})}, 8,
         {Grey(0), Grey(85), Grey(170), Grey(255)}},
        {"palette 4 bit, 16-bit map", {2, 1, 4, 1, PHOTOMETRIC_PALETTE, 1, mapR, mapG, mapB, 0, Rows({0x0F})}, 8,
         {{0, 255, 0, 255}, {255, 0, 0, 255}}},
        {"palette 8-bit values", {2, 1, 1, 1, PHOTOMETRIC_PALETTE, 1, {200, 7}, {100, 8}, {255, 9}, 0, Rows({0x80})}, 1,
         {{7, 8, 9, 255}, {200, 100, 255, 255}}},
        {"rgb", {2, 1, 8, 3, PHOTOMETRIC_RGB, 1, {}, {}, {}, 0, Rows({1, 2, 3, 4, 5, 6})}, 24,
         {{1, 2, 3, 255}, {4, 5, 6, 255}}},
        // Alpha samples give 32 bits with straight alpha; associated colours are taken back.
        {"rgb with alpha", {2, 1, 8, 4, PHOTOMETRIC_RGB, 1, {}, {}, {}, EXTRASAMPLE_UNASSALPHA, Rows({1, 2, 3, 0, 4, 5, 6, 9})},
         32, {{1, 2, 3, 0}, {4, 5, 6, 9}}},
        {"rgb with associated alpha", {2, 1, 8, 4, PHOTOMETRIC_RGB, 1, {}, {}, {}, EXTRASAMPLE_ASSOCALPHA,
                                       Rows({50, 20, 0, 100, 4, 5, 6, 255})},
         32, {{127, 51, 0, 100}, {4, 5, 6, 255}}},
        {"grey with alpha", {2, 1, 8, 2, PHOTOMETRIC_MINISBLACK, 1, {}, {}, {}, EXTRASAMPLE_UNASSALPHA, Rows({1, 2, 3, 4})},
         32, {{1, 1, 1, 2}, {3, 3, 3, 4}}},
        {"rgb 4 bit with alpha", {2, 1, 4, 4, PHOTOMETRIC_RGB, 1, {}, {}, {}, EXTRASAMPLE_UNASSALPHA, Rows({0xF0, 0x8F, 0x1F, 0x0F})},
         32, {{255, 0, 136, 255}, {17, 255, 0, 255}}},
        {"cmyk", {2, 1, 8, 4, PHOTOMETRIC_SEPARATED, 1, {}, {}, {}, 0, Rows({255, 0, 0, 0, 0, 0, 0, 255})}, 24,
         {{0, 254, 254, 255}, {0, 0, 0, 255}}},
        // Outside the scanline paths: separate planes and RGB of fewer than 8 bits.
        {"rgb planar", {3, 2, 8, 3, PHOTOMETRIC_RGB, PLANARCONFIG_SEPARATE, {}, {}, {}, 0,
                        [](int p, uint32_t) { return std::vector<uint8_t>(3, static_cast<uint8_t>(50 * (p + 1))); }},
         24, {{50, 100, 150, 255}, {50, 100, 150, 255}, {50, 100, 150, 255}}},
        {"rgb 4 bit", {2, 1, 4, 3, PHOTOMETRIC_RGB, 1, {}, {}, {}, 0, Rows({0xF0, 0x80, 0x1F})}, 24,
         {{255, 0, 136, 255}, {0, 17, 255, 255}}},
    };
    orvtest::TempDir dir;
    for (const TiffCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case overwrites the same file, so the trace name is what tells failures apart.
        const auto file = dir / "t.tif";
        WriteTiff(file, c.recipe);
        PackedDib dib = ReadTiffFile(file.string());
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibBitCount(dib.Data()), c.expectBpp);
        const Pixels p = DibPixels(dib);
        // The size has to match before the loop runs, since x indexes expectRow directly.
        ASSERT_EQ(p.width, static_cast<int>(c.recipe.width));
        ASSERT_EQ(p.height, static_cast<int>(c.recipe.height));
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const Rgba got = p.at(x, y), want = c.expectRow[static_cast<size_t>(x)];
                EXPECT_EQ(got, want) << x << "," << y << ": " << int(got.r) << " " << int(got.g) << " " << int(got.b);
            }
    }
}

TEST(TiffRead, RefusedAndDamagedFilesGiveNull) {
    orvtest::TempDir dir;
    // Both files are well formed but have layouts that are refused: 16-bit samples, and a second
    // sample with no ExtraSamples tag to say what it is. The same two-sample layout is accepted
    // above once it is tagged as alpha.
    WriteTiff(dir / "16.tif", {2, 1, 16, 1, PHOTOMETRIC_MINISBLACK, 1, {}, {}, {}, 0, Rows({0, 0, 255, 255})});
    WriteTiff(dir / "two.tif", {2, 1, 8, 2, PHOTOMETRIC_MINISBLACK, 1, {}, {}, {}, 0, Rows({1, 2, 3, 4})});
    WriteTiff(dir / "good.tif", {64, 64, 8, 3, PHOTOMETRIC_RGB, 1, {}, {}, {}, 0, Rows(std::vector<uint8_t>(192, 7))});
    std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "good.tif");
    // The uncompressed pixels alone take 64 * 192 = 12288 bytes, and libtiff puts the directory
    // after them on closing. The first 2000 bytes therefore keep a header that points beyond the
    // end of the file.
    orvtest::WriteAll(dir / "cut.tif", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 2000));
    orvtest::WriteText(dir / "text.tif", "II*\0 nonsense");
    for (const char* name : {"16.tif", "two.tif", "cut.tif", "text.tif", "missing.tif"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadTiffFile((dir / name).string()));
    }
}

TEST(TiffRead, OtherToolsFilesReadLikePillowReadsThem) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    // Neither side is a multiple of 16, so the tiled file has partly filled tiles at its right and
    // bottom edges.
    const Pixels pattern = Pattern(45, 30, false);
    struct Case {
        const char* name;
        const char* mode;
        const char* args;
        // Largest difference allowed from Pillow's reading of the same file. Compression loss is
        // common to both readers, so the 3 for JPEG only covers differences between decoders; the
        // lossless cases must match exactly.
        int tolerance;
        const char* magick = nullptr;  // ImageMagick makes the file from Pillow's PNG with these options
    };
    // Pillow writes no tiles: ImageMagick makes the tiled one.
    for (const Case& c : {Case{"lzw", "RGB", "compression='tiff_lzw'", 0},
                          Case{"deflate-grey", "L", "compression='tiff_adobe_deflate'", 0},
                          Case{"packbits-palette", "P", "compression='packbits'", 0},
                          Case{"jpeg-ycbcr", "RGB", "compression='jpeg', quality=95", 3},
                          Case{"tiled", "RGB", "", 0, "-define tiff:tile-geometry=16x16"}}) {
        SCOPED_TRACE(c.name);
        const auto file = dir / (std::string(c.name) + ".tif");
        if (c.magick) {
            // Without ImageMagick only this case is left out; the others still run.
            if (!orvtest::HasProgram("convert")) continue;
            const auto png = dir / (std::string(c.name) + ".png");
            ASSERT_TRUE(PillowWrite(pattern, c.mode, png, c.args));
            ASSERT_EQ(orvtest::RunCommand("convert '" + png.string() + "' " + c.magick + " '" + file.string() + "'"), 0);
            TIFF* t = TIFFOpen(file.c_str(), "r");
            ASSERT_TRUE(t);
            // Makes sure the options took effect, as a file in strips would pass without touching
            // the tiled path.
            EXPECT_TRUE(TIFFIsTiled(t));
            TIFFClose(t);
        } else if (!PillowWrite(pattern, c.mode, file, c.args)) {
            ADD_FAILURE() << "Pillow could not write " << c.name;
            continue;
        }
        PackedDib dib = ReadTiffFile(file.string());
        ASSERT_TRUE(dib);
        EXPECT_LE(MaxDiff(DibPixels(dib), PillowRead(file)), c.tolerance);
    }
    // Alpha and grey with alpha: 32 bits as Pillow reads them.
    const Pixels translucent = Pattern(45, 30, true);
    for (const char* mode : {"RGBA", "LA"}) {
        SCOPED_TRACE(mode);
        const auto file = dir / (std::string(mode) + ".tif");
        ASSERT_TRUE(PillowWrite(translucent, mode, file, "compression='tiff_lzw'"));
        PackedDib dib = ReadTiffFile(file.string());
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibBitCount(dib.Data()), 32);
        const Pixels ours = DibPixels(dib), theirs = PillowRead(file);
        ASSERT_EQ(ours.px.size(), theirs.px.size());
        for (size_t i = 0; i < ours.px.size(); ++i) {
            ASSERT_EQ(ours.px[i].a, theirs.px[i].a) << i;
            // The colour of a fully transparent pixel is not visible, so only its alpha is
            // compared.
            if (ours.px[i].a) {
                ASSERT_EQ(ours.px[i], theirs.px[i]) << i;
            }
        }
    }
}

TEST(TiffRead, SidesTheFileCannotFillAreRefused) {
    orvtest::TempDir dir;
    // Only the sides are taken from this spec; its row callback is never called.
    TiffSpec big{30000, 30000, 8, 3, PHOTOMETRIC_RGB, 1, {}, {}, {}, 0, Rows({})};
    TIFF* t = TIFFOpen((dir / "big.tif").c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, big.width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, big.height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    // One strip covers all 30000 rows, and no row is written. The directory claims 30000 * 30000 *
    // 3 = 2.7 billion bytes of pixels, yet the file stays below 1000 bytes. Deflate shrinks data
    // by about 1000 to 1 at best, so such a file cannot hold them.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 30000u);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFWriteDirectory(t);
    TIFFClose(t);
    EXPECT_LT(std::filesystem::file_size(dir / "big.tif"), 1000u);
    EXPECT_FALSE(ReadTiffFile((dir / "big.tif").string()));
}

TEST(TiffRead, ColourMapWidthDecidesTheScale) {
    // 255 is the largest entry that still counts as an 8-bit value; a single 256 in any of the
    // three channels makes the whole map 16-bit.
    const uint16_t small[3] = {0, 128, 255}, wide[3] = {0, 255, 256};
    EXPECT_EQ(IsTiffColorMap16(3, small, small, small), 8);
    EXPECT_EQ(IsTiffColorMap16(3, small, wide, small), 16);
    EXPECT_EQ(IsTiffColorMap16(2, small, small, wide), 8);  // only the first `count` entries count
}
