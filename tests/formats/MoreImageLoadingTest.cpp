#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "PsdFixture.h"
#include "common/TestSupport.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/ImageLoading.h"
#include "formats/MoreImageReaders.h"
#include "formats/PsdLayers.h"
#include "formats/PsdWrite.h"
#include "image/Cdib.h"
#include "image/Filmstrip.h"
#include "platform/core/Progress.h"

using namespace fmttest;

namespace {

class MoreImageLoading : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterImageFormatReaders();
        RegisterMoreImageReaders();
    }
    void TearDown() override { g_bShowProgress = true; }
    orvtest::TempDir dir;
};

// Small files of each kind, 3 x 2 pixels.
std::vector<uint8_t> SmallTga() {
    std::vector<uint8_t> f(18, 0);
    f[2] = 3, f[12] = 3, f[14] = 2, f[16] = 8;
    f.insert(f.end(), {1, 2, 3, 4, 5, 6});
    return f;
}
std::vector<uint8_t> SmallPcx() {
    std::vector<uint8_t> f(128, 0);
    f[0] = 10, f[1] = 5, f[2] = 1, f[3] = 8, f[8] = 2, f[10] = 1, f[65] = 1, f[66] = 4;
    f.insert(f.end(), {1, 2, 3, 0, 4, 5, 6, 0});
    f.push_back(12);
    f.resize(f.size() + 768, 50);
    return f;
}
std::vector<uint8_t> SmallIff() {
    std::vector<uint8_t> f = {'F', 'O', 'R', 'M', 0, 0, 0, 0, 'I', 'L', 'B', 'M', 'B', 'M', 'H', 'D', 0, 0, 0, 20,
                              0, 3, 0, 2, 0, 0, 0, 0, 1};
    f.resize(f.size() + 11, 0);
    f.insert(f.end(), {'B', 'O', 'D', 'Y', 0, 0, 0, 4, 0xA0, 0, 0x40, 0});
    return f;
}
// Frames of one byte-run chunk each: frame k has line 0 all 7 + k, line 1 all 9.
std::vector<uint8_t> SmallFli(int magic, int frames = 1) {
    std::vector<uint8_t> f(128, 0);
    f[4] = static_cast<uint8_t>(magic), f[5] = static_cast<uint8_t>(magic >> 8);
    f[6] = static_cast<uint8_t>(frames), f[8] = 3, f[10] = 2;
    for (int k = 0; k < frames; ++k) {
        const std::vector<uint8_t> chunk = {12, 0, 0, 0, 15, 0, 1, 3, static_cast<uint8_t>(7 + k), 1, 3, 9};
        const std::vector<uint8_t> record = {28, 0, 0, 0, 0xFA, 0xF1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        f.insert(f.end(), record.begin(), record.end());
        f.insert(f.end(), chunk.begin(), chunk.end());
    }
    return f;
}

}  // namespace

TEST_F(MoreImageLoading, EachKindLoadsThroughCdib) {
    ASSERT_EQ(WritePsdFile(MakeDib(Pattern(3, 2, true), 32), (dir / "a.psd").string()), 0);
    orvtest::WriteAll(dir / "a.tga", SmallTga());
    orvtest::WriteAll(dir / "a.pcx", SmallPcx());
    orvtest::WriteAll(dir / "a.iff", SmallIff());
    orvtest::WriteAll(dir / "a.lbm", SmallIff());
    orvtest::WriteAll(dir / "a.fli", SmallFli(0xAF11));
    orvtest::WriteAll(dir / "a.flc", SmallFli(0xAF12));
    struct Case {
        const char* name;
        int bits;
        std::vector<std::string> progressTexts;
    };
    const Case cases[] = {
        {"a.psd", 32, {"Reading"}}, {"a.tga", 8, {""}}, {"a.pcx", 8, {""}}, {"a.iff", 1, {"Reading"}},
        {"a.lbm", 1, {"Reading"}},  {"a.fli", 8, {}},   {"a.flc", 8, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgressRecorder progress;
        g_bShowProgress = true;
        CDIB dib;
        dib.LoadFromFile((dir / c.name).string());
        ASSERT_FALSE(dib.IsEmpty());
        EXPECT_EQ(dib.GetWidth(), 3);
        EXPECT_EQ(dib.GetHeight(), 2);
        EXPECT_EQ(g_lastLoadedImage.nBitCount, c.bits);
        EXPECT_EQ(g_lastLoadedImage.nWidth, 3);
        EXPECT_EQ(progress.log.texts, c.progressTexts);
        EXPECT_EQ(progress.log.begins, progress.log.ends);
        // Quietly: no progress at all.
        g_bShowProgress = false;
        dib.LoadFromFile((dir / c.name).string());
        EXPECT_FALSE(dib.IsEmpty());
        EXPECT_EQ(progress.log.begins, static_cast<int>(c.progressTexts.size()));
    }
    CDIB fli;
    fli.LoadFromFile((dir / "a.flc").string());
    EXPECT_EQ(DibIndex(fli.m_hDIB, 2, 1), 9);
    EXPECT_EQ(fli.m_palDIB.GetEntryCount(), 256) << "the palette follows the colour table";
}

TEST_F(MoreImageLoading, PhotoshopLayersThroughTheLoader) {
    using namespace psdfix;
    const LayerSpec small{.top = 0, .left = 0, .bottom = 1, .right = 1,
                          .channels = {{0, Raw({1})}, {1, Raw({2})}, {2, Raw({3})}}, .extra = Extra("small")};
    PsdSpec one{.channels = 4};
    one.layers = {small};
    PsdSpec two = one;
    two.layers.push_back(small);
    orvtest::WriteAll(dir / "one.psd", MakePsd(one));
    orvtest::WriteAll(dir / "two.psd", MakePsd(two));

    // One layer: the layer's own image replaces the composite.
    CDIB dib;
    dib.LoadFromFile((dir / "one.psd").string());
    ASSERT_FALSE(dib.IsEmpty());
    EXPECT_EQ(dib.GetWidth(), 1);
    EXPECT_EQ(dib.GetBitCount(), 24);
    // Several layers: the composite.
    dib.LoadFromFile((dir / "two.psd").string());
    EXPECT_EQ(dib.GetWidth(), 2);
    EXPECT_EQ(dib.GetBitCount(), 32);
    // With the caller's collection: the composite, and the layers in the collection.
    CPsdLayers layers;
    dib.LoadFromFile((dir / "one.psd").string(), {}, &layers);
    EXPECT_EQ(dib.GetWidth(), 2);
    ASSERT_EQ(layers.GetSize(), 1);
    EXPECT_EQ(layers.GetAt(0)->m_strName, "small");
}

// A Photoshop file that cannot be read whole is refused by every load alike: the thumbnail, the
// loads without layers (batch conversions, previews) and the image document's load with its
// layers. Its one layer must not stand in for the picture.
TEST_F(MoreImageLoading, PhotoshopFileCutShortFailsEverywhere) {
    using namespace psdfix;
    PsdSpec cut{.channels = 4, .composite = {1, 2, 3}};
    cut.layers = {LayerSpec{.top = 0, .left = 0, .bottom = 2, .right = 2,
                            .channels = {{-1, Raw({255, 255, 255, 255})}, {0, Raw({1, 1, 1, 1})},
                                         {1, Raw({2, 2, 2, 2})}, {2, Raw({3, 3, 3, 3})}},
                            .extra = Extra("only")}};
    std::vector<std::string> files = {"cut.psd"};
    orvtest::WriteAll(dir / "cut.psd", MakePsd(cut));
    // ImageMagick's one-layer file cut in half, where the layer is read and the composite is not.
    if (orvtest::HasProgram("convert") &&
        orvtest::RunCommand("cd '" + dir.path().string() +
                            "' && convert -size 80x60 gradient:yellow-purple -depth 8 \\( -size 80x60 xc:none -fill "
                            "'#00ff0080' -draw 'circle 40,30 40,10' \\) -depth 8 im8.psd && head -c 16878 im8.psd > half.psd") == 0)
        files.push_back("half.psd");
    for (const std::string& name : files) {
        SCOPED_TRACE(name);
        const std::string path = (dir / name).string();
        CDIB dib;
        dib.LoadFromFile(path);
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(g_lastLoadedImage.nWidth, 0);
        int frames = 0;
        LastLoadedImage source{1, 1, 1};
        EXPECT_FALSE(LoadImageFileScaled(path, 63, 52, 32, {}, &frames, &source));
        EXPECT_EQ(source.nBitCount, 0);
        CPsdLayers layers;
        dib.LoadFromFile(path, {}, &layers);
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(layers.GetSize(), 0);
    }
    if (files.size() > 1) {
        // The whole file reads.
        CDIB whole;
        whole.LoadFromFile((dir / "im8.psd").string());
        EXPECT_EQ(whole.GetWidth(), 80);
    }
}

// Animations reach the filmstrips through the frame reader: every frame after the first, the
// ring frame bringing back the first image.
TEST_F(MoreImageLoading, FliFramesMakeAFilmstrip) {
    std::vector<uint8_t> file = SmallFli(0xAF12, 3);
    file[6] = 2;  // two frames and the ring frame
    orvtest::WriteAll(dir / "anim.flc", file);
    PackedDib strip = LoadImageFileAsDib((dir / "anim.flc").string());
    ASSERT_TRUE(strip);
    EXPECT_EQ(GetDibWidth(strip.Data()), 2 * 3);
    EXPECT_EQ(GetDibHeight(strip.Data()), 3);
    orvtest::WriteAll(dir / "one.fli", SmallFli(0xAF11, 1));
    EXPECT_FALSE(LoadImageFileAsDib((dir / "one.fli").string())) << "a single frame makes no strip";
}
