/*
 * Checks the PSD reader and writer from both ends: pictures the writer makes are read back and
 * compared with what Pillow and ImageMagick see, and small hand-built files probe single fields of
 * the format. The hand-built ones start as a recipe, become bytes through MakePsd, go to disk in a
 * temporary folder and come back as a packed bitmap plus, where asked for, a list of layers.
 * Composite and layers are judged apart, because damage among the layers must not cost the caller
 * the composite. Comparisons with outside programs run only where those programs are installed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/PsdLayers.h"
#include "formats/PsdRead.h"
#include "formats/PsdWrite.h"
#include "PsdFixture.h"

using namespace fmttest;
using namespace psdfix;

namespace {

// Each call overwrites the same t.psd in the folder, so a test can run many recipes through one
// directory. A null layers pointer asks for the composite alone; masks decides whether layer masks
// are worked into the layers' alpha.
PackedDib ReadBytes(const orvtest::TempDir& dir, const std::vector<uint8_t>& bytes, CPsdLayers* layers = nullptr,
                    bool masks = true) {
    orvtest::WriteAll(dir / "t.psd", bytes);
    return ReadPsdFile((dir / "t.psd").string(), layers, masks);
}

int BitCount(const CDIB& d) { return d.GetBitCount(); }

// ImageMagick's reading of one image of a file as RGBA pixels (empty when it fails).
Pixels MagickRgba(const std::string& image, int width, int height) {
    std::string out;
    // The -v keeps od from folding repeated lines into an asterisk, which would lose pixels in
    // flat areas. A shell pipeline reports the status of its last command, so a failing convert
    // may get past this test and is caught by the count of values below.
    if (orvtest::RunCommand("convert '" + image + "' -depth 8 rgba:- | od -An -v -tu1", &out) != 0) return {};
    std::vector<uint8_t> values;
    for (const char* p = out.c_str();;) {
        char* end = nullptr;
        const long v = std::strtol(p, &end, 10);
        // strtol leaves end at p when no number is left, which is the only way out of the loop.
        if (end == p) break;
        values.push_back(static_cast<uint8_t>(v));
        p = end;
    }
    if (values.size() != static_cast<size_t>(width) * height * 4) return {};
    Pixels px;
    px.width = width;
    px.height = height;
    px.px.resize(values.size() / 4);
    // The values lie as red, green, blue, alpha, so this copy relies on Rgba being four bytes in
    // that order.
    std::memcpy(px.px.data(), values.data(), values.size());
    return px;
}

}  // namespace

TEST(Psd, WrittenFilesReadBackAndOtherReadersAgree) {
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(7, 5, true);
    const auto file = dir / "w.psd";
    ASSERT_EQ(WritePsdFile(MakeDib(pattern, 32), file.string()), 0);
    // The planes are stored uncompressed: 7 x 5 = 35 bytes each, four for the layer and four for
    // the composite, on top of 116 bytes that do not depend on the picture's size.
    EXPECT_EQ(orvtest::ReadAll(file).size(), 116u + 8u * 35u);

    CPsdLayers layers;
    PackedDib composite = ReadPsdFile(file.string(), &layers, true);
    ASSERT_TRUE(composite);
    EXPECT_EQ(MaxDiff(DibPixels(composite), pattern, true), 0);
    ASSERT_EQ(layers.GetSize(), 1);
    const CPsdLayer& layer = *layers.GetAt(0);
    EXPECT_EQ(layer.m_strName, "");
    EXPECT_EQ(layer.m_strBlendKey, "norm");
    EXPECT_EQ(layer.m_nOpacity, 255);
    EXPECT_EQ(layer.m_rcLayer, Rect(0, 0, 7, 5));
    EXPECT_FALSE(layer.m_bHasMask);
    EXPECT_EQ(MaxDiff(DibPixels(layer.m_dibImage.m_hDIB), pattern, true), 0);

    if (!Pillow().empty()) {
        EXPECT_EQ(MaxDiff(PillowRead(file), pattern, true), 0) << "Pillow";
    }
    if (orvtest::HasProgram("convert")) {
        // ImageMagick takes the transparency of the composite only from files with a negative
        // layer count; it shows it in the layer.
        const Pixels merged = MagickRgba(file.string() + "[0]", 7, 5), layerOne = MagickRgba(file.string() + "[1]", 7, 5);
        EXPECT_EQ(MaxDiff(merged, pattern), 0) << "ImageMagick composite";
        EXPECT_EQ(MaxDiff(layerOne, pattern, true), 0) << "ImageMagick layer";
    }
}

TEST(Psd, WriterSizesDepthsAndFailures) {
    orvtest::TempDir dir;
    ASSERT_EQ(WritePsdFile(CreateDib(1, 1, 32), (dir / "one.psd").string()), 0);
    // The same sum as for the larger picture: 116 + 8 planes of 1 byte.
    EXPECT_EQ(orvtest::ReadAll(dir / "one.psd").size(), 124u);

    // A 24-bit picture gets a transparency plane of 255.
    const Pixels opaque = Pattern(3, 2, false);
    ASSERT_EQ(WritePsdFile(MakeDib(opaque, 24), (dir / "rgb.psd").string()), 0);
    PackedDib back = ReadPsdFile((dir / "rgb.psd").string(), nullptr, true);
    ASSERT_TRUE(back);
    EXPECT_EQ(MaxDiff(DibPixels(back), opaque, true), 0);
    EXPECT_EQ(GetDibBitCount(back.Data()), 32);

    // The result tells the failures apart: 1 for an empty bitmap, 2 for a file that cannot be
    // created. The writer does not make missing folders.
    EXPECT_EQ(WritePsdFile(PackedDib(), (dir / "null.psd").string()), 1);
    EXPECT_EQ(WritePsdFile(CreateDib(2, 2, 32), (dir / "no" / "such" / "x.psd").string()), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "no"));

    // An existing file is replaced whole; nothing else is left in the folder.
    orvtest::WriteAll(dir / "old.psd", std::vector<uint8_t>(5000, 7));
    ASSERT_EQ(WritePsdFile(CreateDib(1, 1, 32), (dir / "old.psd").string()), 0);
    EXPECT_EQ(orvtest::ReadAll(dir / "old.psd").size(), 124u);
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    // one.psd, rgb.psd and old.psd: the refused empty bitmap left no null.psd, and no working file
    // stayed behind.
    EXPECT_EQ(files, 3);
}

// ImageMagick's files (run-length coded, with a layer) read as Pillow reads them.
TEST(Psd, ImageMagickFilesReadAsPillowReadsThem) {
    if (Pillow().empty() || !orvtest::HasProgram("convert")) GTEST_SKIP() << "Pillow or ImageMagick missing";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(13, 6, true);
    ASSERT_TRUE(PillowWrite(pattern, "RGBA", dir / "src.png"));
    struct Case {
        const char* args;
        int bits;
    };
    // The alpha setting decides the expected depth and the compression must not: without alpha the
    // composite has three channels and reads as 24 bits, with it 32.
    for (const Case& c : {Case{"-alpha off -compress RLE", 24}, Case{"-compress RLE", 32}, Case{"-alpha off -compress None", 24}}) {
        const auto file = dir / "im.psd";
        ASSERT_EQ(orvtest::RunCommand("convert '" + (dir / "src.png").string() + "' -depth 8 " + c.args + " '" +
                                      file.string() + "'"),
                  0);
        CPsdLayers layers;
        PackedDib dib = ReadPsdFile(file.string(), &layers, true);
        ASSERT_TRUE(dib) << c.args;
        EXPECT_EQ(GetDibBitCount(dib.Data()), c.bits) << c.args;
        EXPECT_EQ(MaxDiff(DibPixels(dib), PillowRead(file), true), 0) << c.args;
        ASSERT_GE(layers.GetSize(), 1) << c.args;
        EXPECT_EQ(MaxDiff(DibPixels(layers.GetAt(0)->m_dibImage.m_hDIB), PillowRead(file)), 0) << c.args;
    }
}

TEST(Psd, RefusedFiles) {
    orvtest::TempDir dir;
    // The default recipe has to be readable, otherwise the cases below, which change only a field
    // or a few, would be refused for the wrong reason.
    ASSERT_TRUE(ReadBytes(dir, MakePsd({})));
    struct Case {
        const char* what;
        PsdSpec recipe;
    };
    // Some cases need more than one field to hit their target. CMYK gets four channels so that the
    // mode is what is wrong. The cut composite has 3 bytes where a 2 x 2 picture of three channels
    // needs 12. The 20000 x 20000 one has room for its row counts (20000 x 3 x 2 = 120000 bytes),
    // but the 10000 bytes after them can unpack to 640000 at most, far below the 1.2 billion
    // needed.
    const Case cases[] = {
        {"version 2", {.version = 2}},
        {"17 channels", {.channels = 17}},
        // An RGB picture needs its three colour channels: fewer is a damaged file.
        {"no channel", {.channels = 0}},
        {"1 channel", {.channels = 1}},
        {"2 channels", {.channels = 2}},
        {"16 bits per channel", {.depth = 16}},
        {"greyscale", {.mode = 1}},
        {"CMYK", {.channels = 4, .mode = 4}},
        {"composite compression 2", {.compression = 2}},
        {"width above 30000", {.width = 30001}},
        {"height 0", {.height = 0}},
        {"composite cut short", {.composite = {1, 2, 3}}},
        {"run-length composite far too short", {.height = 20000, .width = 20000, .compression = 1, .composite = std::vector<uint8_t>(130000, 0)}},
    };
    for (const Case& c : cases) EXPECT_FALSE(ReadBytes(dir, MakePsd(c.recipe))) << c.what;
    std::vector<uint8_t> wrongSignature = MakePsd({});
    wrongSignature[0] = 'X';
    EXPECT_FALSE(ReadBytes(dir, wrongSignature));
    EXPECT_FALSE(ReadPsdFile((dir / "missing.psd").string(), nullptr, true));
}

TEST(Psd, CompositeChannels) {
    orvtest::TempDir dir;
    PackedDib three = ReadBytes(dir, MakePsd({.channels = 3}));
    ASSERT_TRUE(three);
    EXPECT_EQ(GetDibBitCount(three.Data()), 24);
    // Without a fourth channel the alpha reads as 255; with one, as below, the bitmap becomes 32
    // bits deep and the channel is its alpha.
    EXPECT_EQ(DibPixels(three).at(1, 1), (Rgba{10, 20, 30, 255}));
    PackedDib four = ReadBytes(dir, MakePsd({.channels = 4}));
    ASSERT_TRUE(four);
    EXPECT_EQ(GetDibBitCount(four.Data()), 32);
    EXPECT_EQ(DibPixels(four).at(0, 0), (Rgba{10, 20, 30, 40}));
    // Channels past the fourth are not read.
    EXPECT_EQ(DibPixels(ReadBytes(dir, MakePsd({.channels = 6}))).at(0, 1), (Rgba{10, 20, 30, 40}));

    // PackBits: 128 is skipped, a run past the plane's end is cut there. Plane of 2 x 2 per channel.
    const std::vector<uint8_t> counts(2 * 3 * 2, 0);
    // One 16-bit count for each of 2 rows in 3 channels. They stay 0 although data follows, so the
    // expected pixels only come out if unpacking goes by the packets and not by these counts.
    std::vector<uint8_t> rle = counts;
    // A PackBits byte n above 128 repeats the next byte 257 - n times: 0xFD is 253, so four times.
    // Below 128 it announces n + 1 literal bytes.
    Append(rle, {0x80, 0xFD, 7});        // red: nothing, then four 7s
    Append(rle, {0x01, 1, 2, 0xFE, 5});  // green: 1 2 then three 5s, cut to two
    Append(rle, {0x03, 9, 8, 7, 6});     // blue: four literals
    PackedDib packed = ReadBytes(dir, MakePsd({.compression = 1, .composite = rle}));
    ASSERT_TRUE(packed);
    const Pixels p = DibPixels(packed);
    // The unpacked planes are red 7 7 7 7, green 1 2 5 5 and blue 9 8 7 6. Had the surplus third 5
    // spilled over, blue would start with 5 instead of 9.
    EXPECT_EQ(p.at(0, 0), (Rgba{7, 1, 9, 255}));
    EXPECT_EQ(p.at(1, 1), (Rgba{7, 5, 6, 255}));
}

TEST(Psd, LayersOfTheirKinds) {
    orvtest::TempDir dir;
    // The document is larger than either layer, so the width of a layer's bitmap shows whether it
    // was placed on the document or kept to its own rectangle.
    PsdSpec recipe{.height = 4, .width = 4};
    // A background layer of red, green and blue only, at (1, 1) to (3, 3).
    recipe.layers.push_back({.top = 1, .left = 1, .bottom = 3, .right = 3,
                           .channels = {{0, Raw({1, 2, 3, 4})}, {1, Raw({5, 6, 7, 8})}, {2, Raw({9, 9, 9, 9})}},
                           .opacity = 128, .extra = Extra("Back")});
    // A layer with transparency and a mask; the mask covers the layer's left column only and its
    // data is 36 bytes long (a second mask follows), which must not hide the name.
    recipe.layers.push_back({.top = 0, .left = 0, .bottom = 2, .right = 2,
                           .channels = {{-1, Raw({255, 255, 255, 128})}, {0, Raw({50, 50, 50, 50})},
                                        {1, Raw({60, 60, 60, 60})}, {2, Raw({70, 70, 70, 70})}, {-2, Raw({255, 255})}},
                           .extra = Extra("Top \xE9", 36, 0, 0, 2, 1, 0x05)});
    CPsdLayers layers;
    ASSERT_TRUE(ReadBytes(dir, MakePsd(recipe), &layers));
    ASSERT_EQ(layers.GetSize(), 2);

    const CPsdLayer& back = *layers.GetAt(0);
    EXPECT_EQ(back.m_strName, "Back");
    EXPECT_EQ(back.m_nOpacity, 128);
    EXPECT_EQ(std::string(back.m_szBlendSignature), "8BIM");
    ASSERT_EQ(BitCount(back.m_dibImage), 24) << "three channels: its own rectangle, not placed";
    const Pixels b = DibPixels(back.m_dibImage.m_hDIB);
    EXPECT_EQ(b.width, 2);
    // The last pixel of the 2 x 2 layer takes the fourth byte of each plane: 4, 8 and 9.
    EXPECT_EQ(b.at(1, 1), (Rgba{4, 8, 9, 255}));

    const CPsdLayer& top = *layers.GetAt(1);
    // The file holds the single byte E9, and the name is handed out as UTF-8, where that letter
    // takes the two bytes C3 A9.
    EXPECT_EQ(top.m_strName, "Top \xC3\xA9");
    EXPECT_TRUE(top.m_bHasMask);
    // The flag byte 0x05 has bits 0 and 2 set: relative and invert are on, while bit 1, disabled,
    // is off.
    EXPECT_TRUE(top.m_bMaskRelative);
    EXPECT_FALSE(top.m_bMaskDisabled);
    EXPECT_TRUE(top.m_bMaskInvert);
    // The recipe gives the mask as top, left, bottom, right (0, 0, 2, 1), whereas Rect takes left,
    // top, right, bottom.
    EXPECT_EQ(top.m_rcMask, Rect(0, 0, 1, 2));
    ASSERT_EQ(BitCount(top.m_dibImage), 32);
    const Pixels t = DibPixels(top.m_dibImage.m_hDIB);
    ASSERT_EQ(t.width, 4) << "placed on the document";
    // The product is divided by 256 and not 255, so a fully open mask still lowers the alpha by
    // one: 255 x 255 / 256 = 254. The invert flag is reported but does not turn the mask round
    // here.
    EXPECT_EQ(t.at(0, 0), (Rgba{50, 60, 70, 254})) << "255 x mask 255 / 256";
    EXPECT_EQ(t.at(0, 1), (Rgba{50, 60, 70, 254}));
    EXPECT_EQ(t.at(1, 1).a, 0) << "outside the mask rectangle: masked out";
    EXPECT_EQ(t.at(3, 3), (Rgba{0, 0, 0, 0})) << "outside the layer";
    // The mask bitmap is placed on the document as well: white where the mask's data says 255,
    // black beyond its rectangle.
    const Pixels m = DibPixels(top.m_dibMask.m_hDIB);
    EXPECT_EQ(m.at(0, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(m.at(2, 3), (Rgba{0, 0, 0, 255}));

    // Without masks applied the alpha stays.
    CPsdLayers unmasked;
    ReadBytes(dir, MakePsd(recipe), &unmasked, false);
    ASSERT_EQ(unmasked.GetSize(), 2);
    EXPECT_EQ(DibPixels(unmasked.GetAt(1)->m_dibImage.m_hDIB).at(1, 1).a, 128);
}

TEST(Psd, LayerProblemsLeaveTheComposite) {
    orvtest::TempDir dir;
    // The one pixel is (1, 2, 3, 255), unlike the composite's (10, 20, 30, 40), so a mix-up of the
    // two would show. The variants below index channels by position: 0 is alpha, 1 red, 2 green, 3
    // blue.
    const LayerSpec plain{.top = 0, .left = 0, .bottom = 1, .right = 1,
                          .channels = {{-1, Raw({255})}, {0, Raw({1})}, {1, Raw({2})}, {2, Raw({3})}},
                          .extra = Extra("a")};
    struct Case {
        const char* what;
        std::vector<LayerSpec> layers;
        int expectLayers;
        bool withImages;
        bool cutShort = false;  // the first layer's reading stopped before its channels' end
    };
    LayerSpec tooMany = plain;
    // In a PSD file the records of all layers come before the pixels of any. A record that cannot
    // be accepted ends the list, so the layer before it is kept, but without an image.
    tooMany.channels.assign(31, Channel{0, Raw({1})});
    LayerSpec badSignature = plain;
    badSignature.signature = "XXXX";
    LayerSpec zip = plain;
    zip.channels[2].data = {0, 2, 0x78, 0x9C};  // green compressed with ZIP: red and alpha stay
    LayerSpec huge = plain;
    // Unlike a bad record, an oversized or empty rectangle drops only its own layer. The plain
    // layer after it must still get its image, so the reader has to step over the dropped layer's
    // channel data.
    huge.right = 40000;
    LayerSpec empty = plain;
    empty.bottom = 0;
    LayerSpec runsPastEnd = plain;
    // 0x81 is 129, which repeats the 9 for 257 - 129 = 128 times. The surplus is cut off and the
    // layer still counts as whole, since no data was missing.
    runsPastEnd.channels[1].data = {0, 1, 0, 2, 0x81, 9};  // a run of 128 into a 1 x 1 channel
    LayerSpec rawShort = plain;
    rawShort.bottom = 2;
    // The layer is two rows high, so green needs two bytes and has one.
    rawShort.channels = {{-1, Raw({255, 255})}, {0, Raw({1, 1})}, {1, Raw({2})}, {2, Raw({3, 3})}};
    LayerSpec packedShort = plain;
    packedShort.channels[3].data = {0, 1, 0, 2, 0x00};  // a literal of one byte whose byte is missing
    const Case cases[] = {
        {"31 channels", {plain, tooMany, plain}, 1, false},
        {"wrong blend signature", {plain, badSignature}, 1, false},
        {"ZIP channel", {zip}, 1, true, true},
        {"layer 40000 wide", {huge, plain}, 1, true},
        {"empty rectangle", {empty, plain}, 1, true},
        {"run past the channel", {runsPastEnd}, 1, true},
        {"raw channel one byte short", {rawShort}, 1, true, true},
        {"PackBits channel one byte short", {packedShort}, 1, true, true},
    };
    for (const Case& c : cases) {
        CPsdLayers layers;
        PsdSpec recipe{.channels = 4};
        recipe.layers = c.layers;
        PackedDib composite = ReadBytes(dir, MakePsd(recipe), &layers);
        ASSERT_TRUE(composite) << c.what;
        EXPECT_EQ(DibPixels(composite).at(0, 0), (Rgba{10, 20, 30, 40})) << c.what;
        // One layer remains in each case, so the checks below on index 0 also cover the layer that
        // follows a dropped one.
        ASSERT_EQ(layers.GetSize(), c.expectLayers) << c.what;
        EXPECT_EQ(!layers.GetAt(0)->m_dibImage.IsEmpty(), c.withImages) << c.what;
        EXPECT_EQ(layers.GetAt(0)->m_bCutShort, c.cutShort) << c.what;
        // Only a layer read whole stands in for the composite.
        EXPECT_EQ(layers.SoleWholeLayer() != nullptr, c.withImages && !c.cutShort) << c.what;
    }

    CPsdLayers zipLayers;
    PsdSpec recipe{.channels = 4};
    recipe.layers = {zip};
    ReadBytes(dir, MakePsd(recipe), &zipLayers);
    ASSERT_EQ(zipLayers.GetSize(), 1);
    // Alpha and red come before green in the file and are kept. Blue is intact but comes after it,
    // and stays 0 because reading stopped there.
    EXPECT_EQ(DibPixels(zipLayers.GetAt(0)->m_dibImage.m_hDIB).at(0, 0), (Rgba{1, 0, 0, 255}));

    // A negative count: merged alpha, the absolute number of layers.
    CPsdLayers merged;
    PsdSpec negative{.channels = 4, .layerCount = -1};
    negative.layers = {plain};
    ReadBytes(dir, MakePsd(negative), &merged);
    EXPECT_TRUE(merged.m_bMergedAlpha);
    EXPECT_EQ(merged.GetSize(), 1);
}
