#include <tiffio.h>

#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "GifFixture.h"
#include "common/TestSupport.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/ImageLoading.h"
#include "formats/Jpeg2000File.h"
#include "formats/JpegFile.h"
#include "formats/PngFile.h"
#include "formats/QuickTime.h"
#include "image/Cdib.h"
#include "platform/core/Progress.h"

using namespace fmttest;

namespace {

class ImageLoading : public ::testing::Test {
protected:
    // Runs before every test, so the registration is repeated when several tests share a process.
    void SetUp() override { RegisterImageFormatReaders(); }
    // GoogleTest builds a new fixture object for each test, so names such as a.tif can be used
    // again without meeting an earlier test's file.
    orvtest::TempDir dir;
};

// A movie framework for the tests: counts its calls and gives a fixed picture for one file.
class TestImporter : public orv::MovieImporter {
public:
    bool installed = true;
    std::string knownPath;
    // opens counts attempts, including refused ones, while disposals should match just the movies
    // that did open.
    int initialisations = 0, terminations = 0, opens = 0, disposals = 0, presenceTests = 0;
    bool IsInstalled() override {
        ++presenceTests;
        return installed;
    }
    int Initialize() override {
        ++initialisations;
        return 0;
    }
    void Terminate() override { ++terminations; }
    // Any path but knownPath is refused with a nonzero result and leaves *movie unset, so the
    // caller has nothing to dispose of then.
    int OpenMovie(const std::string& path, void** movie) override {
        ++opens;
        if (path != knownPath) return -2048;
        *movie = this;
        return 0;
    }
    void DisposeMovie(void*) override { ++disposals; }
    // The 3 x 2 size tells this picture from the 6-pixel-wide TIFF, so a width alone shows which
    // way a file was read.
    PackedDib PictureAtCurrentTime(void*) override { return CreateDib(3, 2, 24); }
};

// A small RGB TIFF.
void WriteSmallTiff(const std::filesystem::path& file, uint32_t width = 6, uint32_t height = 1) {
    TIFF* t = TIFFOpen(file.c_str(), "w");
    ASSERT_TRUE(t);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One row of interleaved RGB, 6 * 3 = 18 bytes by default, is written again for each line.
    std::vector<uint8_t> row(width * 3, 90);
    for (uint32_t y = 0; y < height; ++y) TIFFWriteScanline(t, row.data(), y, 0);
    // Closing writes the directory with the tags, so the file cannot be read before this.
    TIFFClose(t);
}

}  // namespace

TEST_F(ImageLoading, EveryFormatLoadsThroughCdib) {
    const Pixels pattern = Pattern(11, 7, true);
    ASSERT_EQ(WritePngFile(MakeDib(pattern, 32), (dir / "a.png").string()), 0);
    ASSERT_EQ(WriteJpegFile(MakeDib(pattern, 24), (dir / "a.jpg").string(), 90), 0);
    WriteGif(dir / "a.gif", 11, 7, GifColors(4), {GifImage(0, 0, 11, 7, std::vector<uint8_t>(77, 2))});
    ASSERT_EQ(WriteJpeg2000File(MakeDib(pattern, 24), (dir / "a.jp2").string(), 0), 0);
    WriteSmallTiff(dir / "a.tif", 11, 7);
    struct Case {
        const char* name;
        int bits;
    };
    // The depths follow the format: the GIF has four colours and no transparency and still loads
    // at 8 bits, and JPEG, JPEG 2000 and this TIFF give 24.
    for (const Case& c : {Case{"a.png", 32}, Case{"a.jpg", 24}, Case{"a.gif", 8}, Case{"a.jp2", 24}, Case{"a.tif", 24}}) {
        SCOPED_TRACE(c.name);
        CDIB dib;
        dib.LoadFromFile((dir / c.name).string());
        ASSERT_FALSE(dib.IsEmpty());
        EXPECT_EQ(dib.GetWidth(), 11);
        EXPECT_EQ(g_lastLoadedImage.nBitCount, c.bits);
        EXPECT_EQ(g_lastLoadedImage.nWidth, 11);
        EXPECT_EQ(g_lastLoadedImage.nHeight, 7);
    }

    // A temporary copy loads by the kind of the name given with it.
    std::filesystem::copy_file(dir / "a.png", dir / "copy.tmp");
    CDIB copy;
    // The second argument decides the reader, and its upper-case extension must match too.
    copy.LoadFromFile((dir / "copy.tmp").string(), "picture.PNG");
    EXPECT_EQ(copy.GetBitCount(), 32);
    // With no name given, .tmp decides and no reader takes it; the picture loaded before must be
    // gone afterwards.
    copy.LoadFromFile((dir / "copy.tmp").string());
    EXPECT_TRUE(copy.IsEmpty());

    // A file that fails to read clears the record; a missing file or a cursor leaves it alone.
    orvtest::WriteText(dir / "bad.png", "nope");
    CDIB bad;
    bad.LoadFromFile((dir / "bad.png").string());
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_EQ(g_lastLoadedImage.nWidth, 0);
    // Sets marker values, because the failed read above has just cleared the record and an
    // untouched one could not be told from a cleared one.
    g_lastLoadedImage = {1, 2, 3};
    bad.LoadFromFile((dir / "missing.png").string());
    // The bytes are a valid PNG, so it is the .cur name that keeps this file from loading.
    std::filesystem::copy_file(dir / "a.png", dir / "a.cur");
    bad.LoadFromFile((dir / "a.cur").string());
    EXPECT_TRUE(bad.IsEmpty());
    EXPECT_EQ(g_lastLoadedImage.nHeight, 3);
}

TEST_F(ImageLoading, GifWithATransparentColourBecomesAlpha) {
    // Flag 0x01 marks colour 1 as transparent, and the three pixels use colours 0, 1 and 2, so
    // just the middle one should lose its alpha.
    WriteGif(dir / "t.gif", 3, 1, GifColors(4), {GifControl(0x01, 0, 1), GifImage(0, 0, 3, 1, {0, 1, 2})});
    CDIB dib;
    dib.LoadFromFile((dir / "t.gif").string());
    ASSERT_EQ(dib.GetBitCount(), 32);
    EXPECT_EQ(dib.m_nTransparentIndex, 1);
    // Describes the GIF's own palette, four colours or 2 bits, although the DIB now has 32.
    EXPECT_EQ(dib.m_nColorBits, 2);
    ASSERT_TRUE(dib.m_pRgbTable);
    // The table holds three bytes per colour, so colour 1 starts at byte 3 with its red.
    EXPECT_EQ(dib.m_pRgbTable[3], GifColors(4)[1].r);
    const Pixels p = DibPixels(dib.m_hDIB);
    EXPECT_EQ(p.at(0, 0).a, 255);
    EXPECT_EQ(p.at(1, 0).a, 0);
    EXPECT_EQ(p.at(2, 0), (Rgba{GifColors(4)[2].r, GifColors(4)[2].g, GifColors(4)[2].b, 255}));
}

TEST_F(ImageLoading, ThumbnailsFitTheBox) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    ASSERT_TRUE(RunPython("from PIL import Image\n"
                          "Image.new('RGB', (4000, 3000), (10, 200, 30)).save(r'''" + (dir / "big.jpg").string() + "''')\n"
                          "Image.new('RGB', (20, 10), (10, 200, 30)).save(r'''" + (dir / "small.jpg").string() + "''')\n"
                          "Image.new('RGB', (20, 10), (10, 200, 30)).save(r'''" + (dir / "small.bmp").string() + "''')\n"
                          "for w, h, name in ((1000, 1, 'line.png'), (100, 1, 'line.bmp'), (200, 3, 'thin.jpg'), (1, 500, 'tall.png')):\n"
                          "    Image.new('RGB', (w, h), (10, 200, 30)).save(r'''" + dir.path().string() + "/''' + name)\n"));
    struct Case {
        const char* name;
        int w, h;
    };
    // Installed before the loads so that any progress they started would be counted.
    ProgressRecorder progress;
    g_bShowProgress = true;
    // Each side keeps at least one pixel, however long and thin the picture.
    for (const Case& c : {Case{"big.jpg", 63, 47}, Case{"small.jpg", 63, 31}, Case{"small.bmp", 20, 10},
                          Case{"line.png", 63, 1}, Case{"line.bmp", 63, 1}, Case{"thin.jpg", 63, 1}, Case{"tall.png", 1, 52}}) {
        SCOPED_TRACE(c.name);
        // The tighter side sets the scale and fractions are dropped: 4000 x 3000 becomes 63 x 47
        // (47.25), and 1 x 500 is bound by the height, 52. The small JPEG is enlarged to 63 x 31
        // (31.5), the small BMP keeps its 20 x 10. 200 x 3 would give a height of 0.945 and is
        // held at 1.
        PackedDib thumb = LoadImageFileScaled((dir / c.name).string(), 63, 52, 32);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(GetDibWidth(thumb.Data()), c.w);
        EXPECT_EQ(GetDibHeight(thumb.Data()), c.h);
        EXPECT_EQ(GetDibBitCount(thumb.Data()), 24);
    }
    LastLoadedImage source;
    // The record must describe the picture in the file, not the 63 x 47 thumbnail made from it.
    LoadImageFileScaled((dir / "big.jpg").string(), 63, 52, 32, {}, nullptr, &source);
    EXPECT_EQ(source.nBitCount, 24);
    EXPECT_EQ(source.nWidth, 4000);
    EXPECT_EQ(source.nHeight, 3000);
    EXPECT_EQ(g_lastLoadedImage.nWidth, 4000);
    // No progress may start during scaled loads even though the flag is on, and the flag must
    // still be on afterwards.
    EXPECT_EQ(progress.log.begins, 0);
    EXPECT_TRUE(g_bShowProgress);

    PackedDib eight = LoadImageFileScaled((dir / "big.jpg").string(), 63, 52, 8);
    ASSERT_TRUE(eight);
    EXPECT_EQ(GetDibBitCount(eight.Data()), 8);

    // A value other than the 2 set below, so a load that fails and does not put the setting back
    // would show.
    g_nPhotoCdSize = 3;
    EXPECT_FALSE(LoadImageFileScaled((dir / "missing.jpg").string(), 63, 52, 32));
    EXPECT_EQ(g_nPhotoCdSize, 3);
    EXPECT_TRUE(g_bShowProgress);
    // The setting outlives this test, so later ones start from 2.
    g_nPhotoCdSize = 2;
}

TEST_F(ImageLoading, StripsOfSquareFramesShowTheirFirstFrame) {
    Pixels strip = Pattern(320, 32, true);
    // Paints the first 32 x 32 frame in one opaque colour, so the thumbnail's pixel shows which
    // frame was taken.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) strip.at(x, y) = Rgba{200, 0, 0, 255};
    ASSERT_EQ(WritePngFile(MakeDib(strip, 32), (dir / "strip.png").string()), 0);
    int frames = 0;
    PackedDib thumb = LoadImageFileScaled((dir / "strip.png").string(), 63, 52, 32, "", &frames);
    ASSERT_TRUE(thumb);
    // 320 / 32 = 10 square frames. One frame already fits the 63 x 52 box and stays at 32 x 32.
    EXPECT_EQ(frames, 10);
    EXPECT_EQ(GetDibWidth(thumb.Data()), 32);
    EXPECT_EQ(GetDibHeight(thumb.Data()), 32);
    const Pixels p = DibPixels(thumb);
    EXPECT_EQ(p.at(10, 10), (Rgba{200, 0, 0, 255}));
}

// A single GIF picture twice as wide as high with a transparent colour reads at 32 bits like a
// strip, but a GIF is no strip: its tile shows the picture whole and names no frames.
TEST_F(ImageLoading, AGifTwiceAsWideIsOnePicture) {
    std::vector<uint8_t> pixels(64 * 32, 1);
    // Index 0, the transparent one, fills the left column, which makes the picture load at 32
    // bits. Taken as a strip, 64 x 32 would be two frames and the tile 32 wide.
    for (int y = 0; y < 32; ++y) pixels[static_cast<size_t>(y) * 64] = 0;
    fmttest::WriteGif(dir / "wide.gif", 64, 32, fmttest::GifColors(4),
                      {fmttest::GifControl(1, 0, 0), fmttest::GifImage(0, 0, 64, 32, pixels)});
    int frames = 0;
    PackedDib thumb = LoadImageFileScaled((dir / "wide.gif").string(), 63, 52, 32, "", &frames);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(frames, 0) << "no frames named";
    EXPECT_EQ(GetDibWidth(thumb.Data()), 63) << "the whole picture, fitted to the tile";
}

TEST_F(ImageLoading, MovieImportStandsInForTiffAndPict) {
    // Without a movie framework (always so on this platform) PICT gives nothing and TIFF goes
    // to the TIFF reader.
    orv::SetMovieImporter(nullptr);
    EXPECT_FALSE(IsQuickTimeAvailable());
    WriteSmallTiff(dir / "a.tif");
    // The text is no picture, so a result for this file can come from the importer alone.
    orvtest::WriteText(dir / "a.pct", "pict");
    CDIB dib;
    dib.LoadFromFile((dir / "a.tif").string());
    EXPECT_EQ(dib.GetWidth(), 6);
    dib.LoadFromFile((dir / "a.pct").string());
    EXPECT_TRUE(dib.IsEmpty());

    // A framework that knows only the PICT file: PICT comes through it, TIFF falls back.
    auto importer = std::make_shared<TestImporter>();
    importer->knownPath = (dir / "a.pct").string();
    orv::SetMovieImporter(importer);
    // Installing an importer must discard the earlier answer of "not available". The second call
    // then uses the stored answer, hence a single presence test.
    EXPECT_TRUE(IsQuickTimeAvailable());
    EXPECT_TRUE(IsQuickTimeAvailable());
    EXPECT_EQ(importer->presenceTests, 1);
    dib.LoadFromFile((dir / "a.pct").string());
    EXPECT_EQ(dib.GetWidth(), 3);
    dib.LoadFromFile((dir / "a.tif").string());
    EXPECT_EQ(dib.GetWidth(), 6);
    EXPECT_EQ(importer->initialisations, 1);
    // The PICT opened and the TIFF was tried and refused before its own reader took over. Both
    // loads share one initialisation.
    EXPECT_EQ(importer->opens, 2);
    EXPECT_EQ(importer->disposals, 1);  // the movie that opened was closed again
    TerminateQuickTime();
    // The second call must find nothing left to end.
    TerminateQuickTime();
    EXPECT_EQ(importer->terminations, 1);
    // Removes the importer again, since it would otherwise stay in place for later tests.
    orv::SetMovieImporter(nullptr);
}
