/*
 * Checks the JPEG 2000 reader and writer against inputs whose pixels are known, and against what
 * ImageMagick and Pillow make of the same files. Reader inputs are encoded here through OpenJPEG,
 * wrapped by hand in JP2 boxes when a palette is wanted, or made by one of those two programs. The
 * reader's bitmap is turned into plain pixels and compared exactly where the coding is lossless,
 * within a tolerance where it is not. Writer tests go the other way: a bitmap is saved, then
 * decoded by Pillow, by the reader here, or by both. Files live in a temporary directory per test,
 * and tests that cannot do without an outside program skip themselves when it is absent.
 */
#include <openjpeg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/ImageLoading.h"
#include "formats/Jpeg2000File.h"
#include "platform/core/Progress.h"

using namespace fmttest;

namespace {

// One component to be encoded. `sample` has no default and must be set before WriteJ2, because
// calling an empty std::function throws.
struct Component {
    uint32_t prec = 8;
    // With a signed component the samples run from -2^(prec-1) to 2^(prec-1)-1, so -2048 is the
    // lowest value at 12 bits.
    bool sgnd = false;
    // Steps between samples on the image's reference grid: 2 means one sample for every two pixels
    // in that direction.
    uint32_t dx = 1, dy = 1;
    std::function<int(uint32_t x, uint32_t y)> sample;  // in the component's own grid
};

// A lossless JPEG 2000 file written by OpenJPEG itself.
void WriteJ2(const std::filesystem::path& file, uint32_t width, uint32_t height, const std::vector<Component>& comps,
             OPJ_CODEC_FORMAT format = OPJ_CODEC_JP2) {
    std::vector<opj_image_cmptparm_t> params(comps.size());
    for (size_t c = 0; c < comps.size(); ++c) {
        params[c] = {};
        params[c].dx = comps[c].dx;
        params[c].dy = comps[c].dy;
        // Rounded up so that a last odd column or row still has a sample: 7 pixels at a step of 2
        // give (7 + 1) / 2 = 4 samples, where plain division would give 3.
        params[c].w = (width + comps[c].dx - 1) / comps[c].dx;
        params[c].h = (height + comps[c].dy - 1) / comps[c].dy;
        params[c].prec = comps[c].prec;
        params[c].sgnd = comps[c].sgnd;
    }
    // One or two components are declared grey and three or more sRGB, so the second of two and the
    // fourth of four are extra channels beside the colour.
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(comps.size()), params.data(),
                                          comps.size() >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    // The fatal asserts need a function returning void, and they leave only this helper: the
    // calling test goes on after a failure here.
    ASSERT_TRUE(image);
    // The image area on the reference grid, with x1 and y1 exclusive. The component sizes above
    // are derived from the same width and height and have to agree with it.
    image->x0 = image->y0 = 0;
    image->x1 = width;
    image->y1 = height;
    // Samples are stored row after row at the component's own width, not the image's, so `sample`
    // receives subsampled coordinates.
    for (size_t c = 0; c < comps.size(); ++c)
        for (uint32_t y = 0; y < params[c].h; ++y)
            for (uint32_t x = 0; x < params[c].w; ++x) image->comps[c].data[y * params[c].w + x] = comps[c].sample(x, y);
    // The defaults ask for more resolution levels than a tiny picture can carry, so the loop below
    // lowers the count until the shorter side shifted by (levels - 1) is not 0. A side of 4 ends
    // at 3 levels, since 4 >> 2 is 1; a side of 1 ends at a single level.
    opj_cparameters_t p;
    opj_set_default_encoder_parameters(&p);
    // One layer with a rate of 0 sets no size limit. Together with the default reversible
    // transform this keeps each sample exact, which the equality checks in the tests rely on.
    p.tcp_numlayers = 1;
    p.tcp_rates[0] = 0;
    p.cp_disto_alloc = 1;
    while (p.numresolution > 1 && (std::min(width, height) >> (p.numresolution - 1)) == 0) --p.numresolution;
    opj_codec_t* codec = opj_create_compress(format);
    ASSERT_TRUE(opj_setup_encoder(codec, &p, image));
    opj_stream_t* stream = opj_stream_create_default_file_stream(file.c_str(), OPJ_FALSE);
    ASSERT_TRUE(stream);
    // The chain stops at the first step that fails. A non-fatal EXPECT is used so that the three
    // objects below are still released.
    EXPECT_TRUE(opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream));
    // Destroying the stream closes the file, which must happen before a test reads it back.
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
}

Component Flat(uint32_t prec, int value, bool sgnd = false) {
    Component c;
    c.prec = prec;
    c.sgnd = sgnd;
    // The value is captured by copy because the function outlives this call inside the returned
    // component.
    c.sample = [value](uint32_t, uint32_t) { return value; };
    return c;
}

}  // namespace

TEST(Jpeg2000Read, ComponentSetsBecomeTheDocumentedBitmaps) {
    orvtest::TempDir dir;
    const auto file = dir / "a.jp2";

    // 16-bit grey: the top 8 bits rounded to nearest; the brightest sample gives 255.
    Component grey16;
    grey16.prec = 16;
    // 0x1280 has its bit below the top byte set, so 0x12 rounds up to 0x13; 0x127F is one less and
    // stays 0x12. 0xFFFF would round to 256 and must be held at 255.
    grey16.sample = [](uint32_t x, uint32_t) { return x == 0 ? 0x1280 : x == 1 ? 0x127F : 0xFFFF; };
    WriteJ2(file, 3, 2, {grey16});
    PackedDib g = ReadJpeg2000File(file.string());
    ASSERT_TRUE(g);
    EXPECT_EQ(GetDibBitCount(g.Data()), 8);
    EXPECT_EQ(DibIndex(g, 0, 0), 0x13);
    EXPECT_EQ(DibIndex(g, 1, 0), 0x12);
    EXPECT_EQ(DibIndex(g, 2, 1), 255);
    // Three pixel bytes and one zero byte of padding per row; entry i of the table is grey i.
    const uint8_t* row = GetDibBits(g.Data());
    // Bitmap rows are filled up to a multiple of four bytes, so a width of 3 leaves exactly one
    // byte after the pixels.
    EXPECT_EQ(row[3], 0);
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(g, info));
    EXPECT_EQ(GetDibTableEntry(g, info, 77), (RGBQUAD{77, 77, 77, 0}));

    // A 12-bit signed component is moved into the unsigned range first.
    WriteJ2(file, 2, 1, {Flat(12, -2048, true)});
    PackedDib s = ReadJpeg2000File(file.string());
    ASSERT_TRUE(s);
    // -2048 is the lowest 12-bit signed value; raised by 2048 it becomes 0, which is black.
    EXPECT_EQ(DibIndex(s, 0, 0), 0);

    // Four components: colour and straight alpha. Two: grey and alpha.
    WriteJ2(file, 2, 2, {Flat(8, 10), Flat(8, 20), Flat(8, 30), Flat(8, 40)});
    PackedDib rgba = ReadJpeg2000File(file.string());
    ASSERT_TRUE(rgba);
    EXPECT_EQ(GetDibBitCount(rgba.Data()), 32);
    // The colours come back unchanged beside an alpha of 40, which shows they are not multiplied
    // by it: 10 would otherwise have become about 2.
    EXPECT_EQ(DibPixels(rgba).at(1, 1), (Rgba{10, 20, 30, 40}));
    WriteJ2(file, 2, 2, {Flat(8, 90), Flat(8, 60)});
    PackedDib ga = ReadJpeg2000File(file.string());
    ASSERT_TRUE(ga);
    // The one grey value fills all three colours, and the second component becomes alpha.
    EXPECT_EQ(DibPixels(ga).at(0, 1), (Rgba{90, 90, 90, 60}));

    // Components of half resolution are enlarged, never indexed past their samples.
    Component y = Flat(8, 0), cb = Flat(8, 0), cr = Flat(8, 0);
    // Each column has a value of its own, so a sample taken from the wrong column shows up in the
    // result.
    y.sample = [](uint32_t x, uint32_t) { return static_cast<int>(x * 10); };
    cb.dx = cb.dy = cr.dx = cr.dy = 2;
    cb.sample = [](uint32_t x, uint32_t) { return static_cast<int>(100 + x); };
    // At 7 by 5 pixels the two reduced components hold 4 by 3 samples, so an index in full-size
    // coordinates would run past them.
    WriteJ2(file, 7, 5, {y, cb, cr});
    PackedDib sub = ReadJpeg2000File(file.string());
    ASSERT_TRUE(sub);
    const Pixels sp = DibPixels(sub);
    EXPECT_EQ(sp.width, 7);
    // The last pixel takes 6 * 10 = 60 from the full-size component and column 6 / 2 = 3 of the
    // reduced one, 100 + 3 = 103. The file is declared sRGB, so the values arrive as red, green
    // and blue with no colour conversion.
    EXPECT_EQ(sp.at(6, 4), (Rgba{60, 103, 0, 255}));
}

TEST(Jpeg2000Read, RefusedFilesGiveNull) {
    orvtest::TempDir dir;
    // Five components fit none of the layouts the reader turns into a bitmap, although the file
    // itself is well formed.
    WriteJ2(dir / "five.jp2", 2, 2, {Flat(8, 1), Flat(8, 2), Flat(8, 3), Flat(8, 4), Flat(8, 5)});
    WriteJ2(dir / "good.jp2", 40, 40, {Flat(8, 1), Flat(8, 2), Flat(8, 3)});
    std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "good.jp2");
    // The signature box takes 12 bytes, the file type box 20, and the header box needs at least
    // another 30 for its own start and the image header, so 60 bytes end before any picture data.
    orvtest::WriteAll(dir / "cut.jp2", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60));
    orvtest::WriteText(dir / "text.jp2", "not jpeg 2000");
    // The last name is never written, which covers a file that cannot be opened.
    for (const char* name : {"five.jp2", "cut.jp2", "text.jp2", "missing.jp2"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadJpeg2000File((dir / name).string()));
    }
}

namespace {

// Appends one box: a big-endian length, a four-character type and the body. `type` must have at
// least four characters, as exactly four are copied.
void PutBox(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    // The length counts the 8 bytes of length and type as well, so the 12-byte body of "ftyp" is
    // written with a length of 20.
    const auto n = static_cast<uint32_t>(body.size() + 8);
    out.insert(out.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
}

// A JP2 file around a codestream of `comps` index components whose first component goes through
// a palette of 8-bit entries (one column per `map` entry, each mapping component 0).
std::vector<uint8_t> PaletteJp2(const std::vector<uint8_t>& codestream, uint32_t width, uint32_t height,
                                uint16_t comps, const std::vector<std::vector<uint8_t>>& entries, size_t columns) {
    std::vector<uint8_t> file = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    PutBox(file, "ftyp", {'j', 'p', '2', ' ', 0, 0, 0, 0, 'j', 'p', '2', ' '});
    std::vector<uint8_t> header;
    // The height goes before the width here. Depths are stored as bits minus one, so the first 7
    // stands for 8-bit components.
    PutBox(header, "ihdr", {uint8_t(height >> 24), uint8_t(height >> 16), uint8_t(height >> 8), uint8_t(height),
                            uint8_t(width >> 24), uint8_t(width >> 16), uint8_t(width >> 8), uint8_t(width),
                            uint8_t(comps >> 8), uint8_t(comps), 7, 7, 0, 0});
    // Names the colour space by number, 16 being sRGB, whatever the number of palette columns.
    PutBox(header, "colr", {1, 0, 0, 0, 0, 0, 16});
    // The palette starts with a two-byte entry count and a one-byte column count, then one depth
    // byte for each column, then the entries one after another.
    std::vector<uint8_t> pclr = {uint8_t(entries.size() >> 8), uint8_t(entries.size()), uint8_t(columns)};
    pclr.insert(pclr.end(), columns, 7);
    // Only the first `columns` bytes of an entry are used, so one table of four-byte entries
    // serves palettes of one, three and four columns. An entry shorter than `columns` would be
    // read past its end.
    for (const auto& e : entries) pclr.insert(pclr.end(), e.begin(), e.begin() + static_cast<long>(columns));
    PutBox(header, "pclr", pclr);
    std::vector<uint8_t> cmap;
    // Each output channel takes component 0, passes it through the palette (the 1) and picks
    // column c. The number of these records decides how many components come out of the decoder.
    for (size_t c = 0; c < columns; ++c) cmap.insert(cmap.end(), {0, 0, 1, uint8_t(c)});
    PutBox(header, "cmap", cmap);
    // The inner boxes are gathered first because PutBox writes the length ahead of the body. The
    // header box has to stand before the codestream.
    PutBox(file, "jp2h", header);
    PutBox(file, "jp2c", codestream);
    return file;
}

}  // namespace

TEST(Jpeg2000Read, PaletteFilesDecodeInColour) {
    orvtest::TempDir dir;
    Component index = Flat(8, 0);
    // Row 0 reads 0 1 2 0 1 and row 1 reads 2 0 1 2 0, so neighbouring pixels and neighbouring
    // rows differ, and a shifted or flipped picture cannot pass.
    index.sample = [](uint32_t x, uint32_t y) { return static_cast<int>((x + 2 * y) % 3); };
    // A bare codestream is wanted here because PaletteJp2 supplies the boxes around it.
    WriteJ2(dir / "index.j2k", 5, 3, {index}, OPJ_CODEC_J2K);
    const std::vector<uint8_t> codestream = orvtest::ReadAll(dir / "index.j2k");
    // The fourth value of each entry is alpha and is left out when only three columns are written.
    const std::vector<std::vector<uint8_t>> entries = {{200, 10, 20, 255}, {30, 180, 40, 128}, {50, 60, 170, 0}};

    orvtest::WriteAll(dir / "rgb.jp2", PaletteJp2(codestream, 5, 3, 1, entries, 3));
    PackedDib rgb = ReadJpeg2000File((dir / "rgb.jp2").string());
    ASSERT_TRUE(rgb);
    EXPECT_EQ(GetDibBitCount(rgb.Data()), 24);
    const Pixels px = DibPixels(rgb);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const auto& e = entries[static_cast<size_t>((x + 2 * y) % 3)];
            // With three columns there is no alpha, so the pixel counts as opaque even where the
            // table's fourth value is 128 or 0.
            EXPECT_EQ(px.at(x, y), (Rgba{e[0], e[1], e[2], 255})) << x << "," << y;
        }
    // ImageMagick reads the same colours through its own palette code.
    std::string out;
    // This is an extra check: when the command is missing or cannot decode the file, the
    // comparison is passed over and the test goes on.
    if (orvtest::RunCommand("/usr/bin/convert " + (dir / "rgb.jp2").string() + " -depth 8 rgb:" +
                                (dir / "im.rgb").string() + " 2>/dev/null") == 0) {
        const std::vector<uint8_t> im = orvtest::ReadAll(dir / "im.rgb");
        ASSERT_EQ(im.size(), 5u * 3 * 3);
        // The raw output has three bytes a pixel with the top row first, the order of px.px, so
        // pixel 7 is found at bytes 21 to 23.
        for (size_t i = 0; i < 15; ++i)
            EXPECT_EQ((Rgba{im[3 * i], im[3 * i + 1], im[3 * i + 2], 255}), px.px[i]) << i;
    }

    // Four palette columns: colour and alpha.
    orvtest::WriteAll(dir / "rgba.jp2", PaletteJp2(codestream, 5, 3, 1, entries, 4));
    PackedDib rgba = ReadJpeg2000File((dir / "rgba.jp2").string());
    ASSERT_TRUE(rgba);
    EXPECT_EQ(GetDibBitCount(rgba.Data()), 32);
    // Pixel (2, 0) has index 2. Its alpha is 0, yet the colours 50, 60, 170 must survive.
    EXPECT_EQ(DibPixels(rgba).at(2, 0), (Rgba{50, 60, 170, 0}));

    // The header counts three components but the palette leaves one: the decoded count holds
    // (this read past the component array before).
    WriteJ2(dir / "three.j2k", 5, 3, {index, index, index}, OPJ_CODEC_J2K);
    orvtest::WriteAll(dir / "shrink.jp2", PaletteJp2(orvtest::ReadAll(dir / "three.j2k"), 5, 3, 3, entries, 1));
    PackedDib shrunk = ReadJpeg2000File((dir / "shrink.jp2").string());
    // Refusing this file is accepted too; only if a bitmap is returned must it be the 8-bit form
    // of a single component.
    if (shrunk) {
        EXPECT_EQ(GetDibBitCount(shrunk.Data()), 8);
    }
}

TEST(Jpeg2000Read, HugeSidesInATinyFileAreRefusedQuickly) {
    orvtest::TempDir dir;
    WriteJ2(dir / "small.j2k", 4, 4, {Flat(8, 7)}, OPJ_CODEC_J2K);
    std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "small.j2k");
    // SIZ: marker, length, capabilities, then Xsiz and Ysiz.
    ASSERT_EQ(bytes[2], 0xFF);
    // The codestream opens with a two-byte start marker, so SIZ sits at bytes 2 and 3. With two
    // bytes each for marker, length and capabilities, Xsiz begins at byte 8 and Ysiz at byte 12.
    ASSERT_EQ(bytes[3], 0x51);
    for (int i : {8, 12}) {
        bytes[static_cast<size_t>(i)] = 0;
        bytes[static_cast<size_t>(i) + 1] = 0;
        // The sides are big-endian: 0x75 * 256 + 0x30 = 29952 + 48 = 30000. That claims 900
        // million pixels for a file holding 16 samples.
        bytes[static_cast<size_t>(i) + 2] = 0x75;
        bytes[static_cast<size_t>(i) + 3] = 0x30;  // 30000
    }
    orvtest::WriteAll(dir / "huge.j2k", bytes);
    EXPECT_FALSE(ReadJpeg2000File((dir / "huge.j2k").string()));
}

TEST(Jpeg2000Read, ThumbnailModeIsQuiet) {
    orvtest::TempDir dir;
    WriteJ2(dir / "a.jp2", 4, 4, {Flat(8, 1)});
    // It has to exist before the first read, since the checks below count what the reads report to
    // it.
    ProgressRecorder progress;
    // An ordinary read comes first to show that progress is reported at all; without it the
    // silence checked later would prove nothing.
    ASSERT_TRUE(ReadJpeg2000File((dir / "a.jp2").string()));
    EXPECT_EQ(progress.log.texts, std::vector<std::string>{"Reading"});
    EXPECT_EQ(progress.log.ends, 1);
    // The scaled load finds its reader by way of the registered formats, unlike the direct call
    // above.
    RegisterImageFormatReaders();
    EXPECT_TRUE(LoadImageFileScaled((dir / "a.jp2").string(), 63, 52, 24));
    // Still the single start from the first read, so the scaled load began no progress display.
    // The global flag must also be on afterwards.
    EXPECT_EQ(progress.log.begins, 1);
    EXPECT_TRUE(g_bShowProgress);
}

// Files of 9, 12 and 16 bits a component, grey and colour, written by ImageMagick. ImageMagick
// decodes the samples (given scaled to 16 bits, from which the stored value comes back); each
// byte is the sample's top 8 bits rounded to nearest.
TEST(Jpeg2000Read, DeepComponentsReadAsImageMagickDecodesThem) {
    if (!orvtest::HasProgram("convert")) GTEST_SKIP() << "ImageMagick not installed";
    orvtest::TempDir dir;
    for (int depth : {9, 12, 16}) {
        for (const bool grey : {true, false}) {
            const std::string what = std::to_string(depth) + (grey ? " grey" : " colour");
            const auto file = dir / "deep.jp2", raw = dir / "deep.raw";
            const std::string gradient = grey ? "gradient:white-black -colorspace gray" : "gradient:red-blue";
            ASSERT_EQ(orvtest::RunCommand("/usr/bin/convert -size 40x30 " + gradient + " -depth " + std::to_string(depth) +
                                          " " + file.string()),
                      0)
                << what;
            // Grey files are expanded to three equal channels as well, so one comparison serves
            // both kinds: six bytes a pixel, high byte first.
            ASSERT_EQ(orvtest::RunCommand("/usr/bin/convert " + file.string() + " -depth 16 -endian MSB rgb:" + raw.string()), 0)
                << what;
            const std::vector<uint8_t> theirs = orvtest::ReadAll(raw);
            ASSERT_EQ(theirs.size(), size_t{40} * 30 * 6) << what;
            PackedDib dib = ReadJpeg2000File(file.string());
            ASSERT_TRUE(dib) << what;
            EXPECT_EQ(GetDibBitCount(dib.Data()), grey ? 8 : 24) << what;
            const Pixels ours = DibPixels(dib);
            const int shift = depth - 8;
            const uint32_t maximum = (uint32_t{1} << depth) - 1;
            auto expected = [&](const uint8_t* q) {
                const uint32_t scaled = (uint32_t{q[0]} << 8) | q[1];
                // Undoes the scaling to 16 bits, rounding to nearest. At 16 bits the largest
                // product plus 32767 is 4294868992, which still fits in 32 bits.
                const uint32_t v = (scaled * maximum + 32767) / 65535;
                // Adds the highest dropped bit to round. A 9-bit sample of 257 gives 128 + 1 =
                // 129, and a 12-bit 4095 gives 255 + 1, which is held at 255.
                return static_cast<uint8_t>(std::min<uint32_t>(255, (v >> shift) + ((v >> (shift - 1)) & 1)));
            };
            int mismatches = 0;
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x) {
                    const uint8_t* q = theirs.data() + (static_cast<size_t>(y) * 40 + x) * 6;
                    const Rgba want{expected(q), expected(q + 2), expected(q + 4), 255};
                    // Only the first three mismatches are reported one by one; the counter goes
                    // on, so the check after the loops gives the full number.
                    if (ours.at(x, y) != want && ++mismatches < 4) ADD_FAILURE() << what << " at " << x << "," << y;
                }
            EXPECT_EQ(mismatches, 0) << what;
            // A fixed reference for the top left corner, where both gradients start, that does not
            // depend on ImageMagick's decoding.
            EXPECT_EQ(ours.at(0, 0), grey ? (Rgba{255, 255, 255, 255}) : (Rgba{255, 0, 0, 255})) << what;
        }
    }
}

TEST(Jpeg2000Read, PillowFilesReadLikePillowReadsThem) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    // With a width of 37 neither 8-bit rows (37 bytes) nor 24-bit rows (111 bytes) end on a
    // multiple of four, so row padding is covered.
    const Pixels pattern = Pattern(37, 29, true);
    for (const char* mode : {"RGB", "RGBA", "L"}) {
        SCOPED_TRACE(mode);
        const auto file = dir / (std::string(mode) + ".jp2");
        // The reversible transform loses nothing, which is why a difference of 0 can be demanded
        // below.
        ASSERT_TRUE(PillowWrite(pattern, mode, file, "irreversible=False"));
        PackedDib dib = ReadJpeg2000File(file.string());
        ASSERT_TRUE(dib);
        EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file), true), 0);
    }
}

TEST(Jpeg2000Write, LosslessFilesHoldTheColoursAndTheComment) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    // An 8-bit bitmap gives a three-component file of its table's colours.
    PackedDib dib8 = CreateDib(9, 4, 8);
    uint8_t* bits = GetDibBits(dib8.Data());
    // Nine pixels are padded to 12 bytes, so four rows take 48. The run of indices goes on through
    // the padding, and the second row therefore starts at 12, not at 9.
    for (int i = 0; i < 4 * 12; ++i) bits[i] = static_cast<uint8_t>(i % 16);
    ASSERT_EQ(WriteJpeg2000File(dib8, (dir / "p.jp2").string(), 0), 0);
    const Pixels back = PillowRead(dir / "p.jp2");
    EXPECT_EQ(MaxDiff(back, DibPixels(dib8)), 0);
    std::string out;
    ASSERT_TRUE(RunPython("from PIL import Image\nprint(Image.open(r'''" + (dir / "p.jp2").string() + "''').mode)\n", &out));
    EXPECT_EQ(out, "RGB\n");
    const std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "p.jp2");
    const std::string comment = "Vantrel";
    // The text is looked for anywhere in the file's bytes, so the test does not depend on where
    // the comment is placed.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), comment.begin(), comment.end()), bytes.end());

    // 32 bits: the same colours where alpha is not 0, transparent black where it is.
    Pixels pattern = Pattern(21, 13, true);
    PackedDib dib32 = MakeDib(pattern, 32);
    ASSERT_EQ(WriteJpeg2000File(dib32, (dir / "a.jp2").string(), 0), 0);
    // Changes the expected picture only; the bitmap was made from the pattern before this and
    // still carried colours under its transparent pixels.
    for (Rgba& c : pattern.px)
        if (c.a == 0) c = Rgba{0, 0, 0, 0};
    EXPECT_EQ(MaxDiff(PillowRead(dir / "a.jp2"), pattern, true), 0);
    EXPECT_EQ(MaxDiff(DibPixels(ReadJpeg2000File((dir / "a.jp2").string())), pattern, true), 0);
}

TEST(Jpeg2000Write, RatedFilesAreSmallerAndStillThePicture) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(128, 96, false);
    PackedDib dib = MakeDib(pattern, 24);
    ASSERT_EQ(WriteJpeg2000File(dib, (dir / "full.jp2").string(), 0), 0);
    ASSERT_EQ(WriteJpeg2000File(dib, (dir / "rated.jp2").string(), 0.05), 0);
    ASSERT_EQ(WriteJpeg2000Lossy(dib, (dir / "rated.j2k").string(), 0.05), 0);
    const auto rawSize = static_cast<double>(128 * 96 * 3);
    // The raw picture is 36864 bytes, so a rate of 0.05 aims at about 1843. A fifth more is
    // allowed, about 2211 bytes.
    EXPECT_LT(static_cast<double>(std::filesystem::file_size(dir / "rated.jp2")), rawSize * 0.05 * 1.2);
    EXPECT_LT(std::filesystem::file_size(dir / "rated.jp2"), std::filesystem::file_size(dir / "full.jp2"));
    EXPECT_LT(MeanDiff(PillowRead(dir / "rated.jp2"), pattern), 6.0);
    EXPECT_LT(MeanDiff(PillowRead(dir / "rated.j2k"), pattern), 6.0);
    // The codestream name gives a bare codestream, which the program opens again.
    EXPECT_EQ(orvtest::ReadAll(dir / "rated.j2k")[0], 0xFF);
    PackedDib back = ReadJpeg2000File((dir / "rated.j2k").string());
    ASSERT_TRUE(back);
    // Lossy data may round differently in two decoders, so a difference of one step is let
    // through.
    EXPECT_LE(MaxDiff(DibPixels(back), PillowRead(dir / "rated.j2k")), 1);
}

TEST(Jpeg2000Write, BadBitmapsAndTargetsFail) {
    orvtest::TempDir dir;
    PackedDib dib16 = CreateDib(4, 4, 16);
    PackedDib dib24 = CreateDib(4, 4, 24);
    // An existing file stands in the target's place so that the last check can tell whether a
    // refused write touched it.
    orvtest::WriteText(dir / "keep.jp2", "old");
    // The results tell the causes apart: 3 for a bitmap that cannot be written (16 bits or empty),
    // 1 for a target that cannot be created, 6 for a negative rate.
    EXPECT_EQ(WriteJpeg2000File(dib16, (dir / "keep.jp2").string(), 0), 3);
    EXPECT_EQ(WriteJpeg2000File(dib16, (dir / "keep.jp2").string(), 0.5), 3);
    EXPECT_EQ(WriteJpeg2000File(PackedDib(), (dir / "keep.jp2").string(), 0), 3);
    // The folder "no" does not exist, so a valid bitmap fails only at creating the file.
    EXPECT_EQ(WriteJpeg2000File(dib24, (dir / "no" / "x.jp2").string(), 0), 1);
    EXPECT_EQ(WriteJpeg2000Lossy(dib24, (dir / "no" / "x.jp2").string(), 0.1), 1);
    EXPECT_EQ(WriteJpeg2000Lossy(dib24, (dir / "keep.jp2").string(), -1), 6);
    EXPECT_EQ(orvtest::ReadAll(dir / "keep.jp2"), (std::vector<uint8_t>{'o', 'l', 'd'}));
}
