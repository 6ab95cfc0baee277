/*
 * Checks JPEG reading and writing, mostly by comparing decoded pixels with Pillow's decoding of
 * the same file, and with small tolerances because the format is lossy. Reading is tested directly
 * and through the general image loader, which passes on the screen depth; writing is tested for
 * the pixels, the kind of frame, the refusals and the questions put to the user. Hooks and the
 * progress flag are global state shared by the tests, so a test that installs hooks puts the empty
 * set back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "FormatTestSupport.h"
#include "common/TestSupport.h"
#include "formats/FormatHooks.h"
#include "formats/ImageLoading.h"
#include "formats/JpegFile.h"
#include "image/Cdib.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/Progress.h"

using namespace fmttest;

namespace {

// The file as the loader reads it for a screen of the given depth.
PackedDib LoadForScreen(const std::filesystem::path& file, int screenBits) {
    // The loader finds the JPEG reader among the registered formats, so they have to be registered
    // before the load.
    RegisterImageFormatReaders();
    ImageLoad load{DefaultImageLoadOptions(), {}};
    // The depth travels with this one load and is not taken from a global setting.
    load.options.screenBits = screenBits;
    CDIB image;
    image.LoadFromFile(file.string(), {}, nullptr, load);
    // The bitmap is moved out because the CDIB ends with this function. The load's own result is
    // not looked at, so callers must test the returned bitmap.
    return std::move(image.m_hDIB);
}

// True when a baseline frame marker (0xC0) is present and no extended (0xC1) or progressive (0xC2)
// one is. Scanning the whole file works for the picture data too, because a 0xFF there is followed
// by a zero byte or a restart marker. Empty input gives false.
bool IsBaseline(const std::vector<uint8_t>& bytes) {
    bool sof0 = false;
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF) continue;
        if (bytes[i + 1] == 0xC0) sof0 = true;
        if (bytes[i + 1] == 0xC1 || bytes[i + 1] == 0xC2) return false;
    }
    return sof0;
}

}  // namespace

TEST(JpegRead, ColourAndGreyFilesMatchPillowsDecoding) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(61, 47, false);
    for (const char* mode : {"RGB", "L"}) {
        SCOPED_TRACE(mode);
        const auto file = dir / (std::string(mode) + ".jpg");
        ASSERT_TRUE(PillowWrite(pattern, mode, file, "quality=90"));
        int storedW = 0, storedH = 0;
        PackedDib dib = ReadJpegFileWith(file.string(), {}, &storedW, &storedH);
        ASSERT_TRUE(dib);
        // Both modes must come out at 24 bits: without a palette or depth asked for, a grey file
        // is not turned into an 8-bit bitmap.
        EXPECT_EQ(GetDibBitCount(dib.Data()), 24);
        const Pixels ours = DibPixels(dib);
        // Two decoders may round the transform and the colour conversion differently, hence the
        // small allowance.
        EXPECT_LE(MaxDiff(ours, PillowRead(file)), 2);
        EXPECT_EQ(storedW, 61);
        EXPECT_EQ(storedH, 47);
        if (std::string(mode) == "L") {
            // A grey file decoded to three channels must have them exactly equal; the tolerance
            // above would let a slight tint through.
            for (const Rgba& c : ours.px) ASSERT_TRUE(c.r == c.g && c.g == c.b);
        }
    }
}

TEST(JpegRead, CmykFilesBecomeTheirColours) {
    // Cyan, magenta, yellow, black and white patches written by two tools, which differ in how
    // they store the inks (inverted with an Adobe marker, or not).
    orvtest::TempDir dir;
    const std::vector<std::pair<std::string, Rgba>> patches = {
        {"cyan", {0, 255, 255, 255}}, {"magenta", {255, 0, 255, 255}}, {"yellow", {255, 255, 0, 255}},
        {"black", {0, 0, 0, 255}},    {"white", {255, 255, 255, 255}}};
    // Collects whichever files the installed tools could make. One tool is enough for the test to
    // run, and it is skipped only when both are missing.
    std::vector<std::filesystem::path> files;
    if (!Pillow().empty()) {
        ASSERT_TRUE(RunPython("from PIL import Image\n"
                              "im = Image.new('CMYK', (80, 16))\n"
                              "inks = [(255,0,0,0),(0,255,0,0),(0,0,255,0),(0,0,0,255),(0,0,0,0)]\n"
                              "for i, ink in enumerate(inks):\n"
                              "    im.paste(ink, (i * 16, 0, i * 16 + 16, 16))\n"
                              "im.save(r'''" + (dir / "pil.jpg").string() + "''', quality=95)\n"));
        files.push_back(dir / "pil.jpg");
    }
    if (orvtest::HasProgram("convert")) {
        ASSERT_EQ(orvtest::RunCommand("convert -size 16x16 xc:cyan xc:magenta xc:yellow xc:black xc:white +append "
                                      "-colorspace CMYK -quality 95 " + (dir / "im.jpg").string()),
                  0);
        files.push_back(dir / "im.jpg");
    }
    if (files.empty()) GTEST_SKIP() << "neither Pillow nor ImageMagick";
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        PackedDib dib = ReadJpegFile(file.string());
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibBitCount(dib.Data()), 24);
        const Pixels p = DibPixels(dib);
        ASSERT_EQ(p.width, 80);
        for (size_t i = 0; i < patches.size(); ++i) {
            // Takes the middle of each 16-pixel patch, x = 8, 24, 40, 56 and 72, away from the
            // edges where compression mixes neighbouring colours.
            const Rgba got = p.at(static_cast<int>(i) * 16 + 8, 8), want = patches[i].second;
            // The largest error of the three channels counts. It may reach 12, since both the ink
            // conversion and the compression shift the colours a little.
            EXPECT_LE(std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)}), 12)
                << patches[i].first << ": " << int(got.r) << "," << int(got.g) << "," << int(got.b);
        }
    }
}

TEST(JpegRead, ThumbnailModeDecodesSmallAndQuietly) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    struct Case {
        int w, h, outW, outH;
    };
    // The first picture keeps its size, the second is decoded at an eighth (640 / 8 = 80), and the
    // third at a quarter, where 250 / 4 = 62.5 is rounded up to 63.
    for (const Case& c : {Case{150, 80, 150, 80}, Case{640, 480, 80, 60}, Case{250, 400, 63, 100}}) {
        SCOPED_TRACE(c.w);
        const auto file = dir / "t.jpg";
        ASSERT_TRUE(PillowWrite(Pattern(c.w, c.h, false), "RGB", file));
        ProgressRecorder progress;
        // Set before each read so that the check at the end of the loop can tell whether the quiet
        // mode left the flag as it was.
        g_bShowProgress = true;
        int storedW = 0, storedH = 0;
        PackedDib dib = ReadJpegFileWith(file.string(), {true, nullptr}, &storedW, &storedH);
        ASSERT_TRUE(dib);
        EXPECT_EQ(GetDibWidth(dib.Data()), c.outW);
        EXPECT_EQ(GetDibHeight(dib.Data()), c.outH);
        // The stored sides are those of the file, not of the reduced bitmap.
        EXPECT_EQ(storedW, c.w);
        EXPECT_EQ(storedH, c.h);
        // The sum is 0 only if no progress call of these three kinds was made.
        EXPECT_EQ(progress.log.begins + progress.log.sets + progress.log.ends, 0);
        EXPECT_TRUE(g_bShowProgress);
    }
    // The failing path must leave the flag alone as well.
    EXPECT_FALSE(ReadJpegFileWith((dir / "missing.jpg").string(), {true, nullptr}));
    EXPECT_TRUE(g_bShowProgress);
}

TEST(JpegRead, EightBitScreensGetThePalettedForms) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    ASSERT_TRUE(PillowWrite(Pattern(40, 30, false), "RGB", dir / "c.jpg", "quality=95"));
    ASSERT_TRUE(PillowWrite(Pattern(40, 30, false), "L", dir / "g.jpg", "quality=95"));
    // The depth comes with the load, never from a screen asked on the reading thread.
    orv::FormatHooks hooks;
    // The hook claims an 8-bit screen while the load says 32. A 24-bit result therefore shows that
    // the hook was not consulted.
    hooks.screenColorBits = [] { return 8; };
    orv::SetFormatHooks(hooks);
    PackedDib trueColour = LoadForScreen(dir / "c.jpg", 32);
    // Put back before the first assertion, which could otherwise leave the test with the hook
    // still installed.
    orv::SetFormatHooks({});
    ASSERT_TRUE(trueColour);
    EXPECT_EQ(GetDibBitCount(trueColour.Data()), 24);

    PackedDib colour = LoadForScreen(dir / "c.jpg", 8);
    ASSERT_TRUE(colour);
    EXPECT_EQ(GetDibBitCount(colour.Data()), 8);
    EXPECT_LE(MaxDiff(DibPixels(colour), PillowRead(dir / "c.jpg")), 80);  // dithered onto 256 colours

    PackedDib grey = LoadForScreen(dir / "g.jpg", 8);
    ASSERT_TRUE(grey);
    EXPECT_EQ(GetDibBitCount(grey.Data()), 8);
    DibInfo info;
    ASSERT_TRUE(GetDibInfo(grey, info));
    // Only equal channels are required of each entry; the order of the greys in the table is left
    // open.
    for (int i = 0; i < 256; ++i) {
        const RGBQUAD q = GetDibTableEntry(grey, info, i);
        ASSERT_TRUE(q.rgbRed == q.rgbGreen && q.rgbGreen == q.rgbBlue) << i;
    }

    // With a palette given, the table is exactly that palette.
    Palette palette;
    // Red rises, green falls and blue rises at half speed, so the entries are all different and a
    // swapped channel cannot go unnoticed.
    for (int i = 0; i < 256; ++i)
        palette.entries.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2), 0});
    PackedDib onPalette = ReadJpegFileWith((dir / "c.jpg").string(), {false, &palette});
    ASSERT_TRUE(onPalette);
    ASSERT_TRUE(GetDibInfo(onPalette, info));
    // RGBQUAD lists blue first, so palette entry 10 (red 10, green 245, blue 5) is expected as {5,
    // 245, 10, 0}.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(GetDibTableEntry(onPalette, info, i), (RGBQUAD{static_cast<uint8_t>(i / 2), static_cast<uint8_t>(255 - i),
                                                                 static_cast<uint8_t>(i), 0}));
}

TEST(JpegRead, BadInputGivesNull) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    ASSERT_TRUE(PillowWrite(Pattern(64, 64, false), "RGB", dir / "good.jpg", "progressive=True"));
    std::vector<uint8_t> bytes = orvtest::ReadAll(dir / "good.jpg");
    // The first 100 bytes hold a valid start but end among the header segments, unlike the text
    // file, which is not a JPEG from its first byte on.
    orvtest::WriteAll(dir / "head.jpg", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100));
    orvtest::WriteText(dir / "text.jpg", "hello");
    for (const char* name : {"missing.jpg", "head.jpg", "text.jpg"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ReadJpegFile((dir / name).string()));
    }
}

TEST(JpegWrite, PillowReadsWhatWeWriteAtEveryDepth) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const Pixels pattern = Pattern(45, 21, false);
    PackedDib dib24 = MakeDib(pattern, 24);
    ASSERT_EQ(WriteJpegFile(dib24, (dir / "a.jpg").string(), 95), 0);
    const Pixels pillow = PillowRead(dir / "a.jpg");
    // The average error is limited here rather than the largest, because sharp places in the
    // pattern may lose more than the rest.
    EXPECT_LT(MeanDiff(pillow, pattern), 3.0);
    EXPECT_LE(MaxDiff(pillow, DibPixels(ReadJpegFile((dir / "a.jpg").string()))), 2);

    // An 8-bit bitmap of four flat colours from its table.
    PackedDib dib8 = CreateDib(32, 32, 8);
    // The colour table follows the 40-byte header, four bytes an entry in the order blue, green,
    // red, unused.
    uint8_t* table = dib8.Data() + 40;
    const Rgba colours[4] = {{200, 30, 30, 255}, {30, 200, 30, 255}, {30, 30, 200, 255}, {250, 250, 250, 255}};
    for (int i = 0; i < 4; ++i) {
        table[4 * i + 0] = colours[i].b;
        table[4 * i + 1] = colours[i].g;
        table[4 * i + 2] = colours[i].r;
    }
    uint8_t* bits = GetDibBits(dib8.Data());
    // Four flat quarters of 16 by 16 pixels with indices 0 to 3. Rows of 32 bytes need no padding,
    // so y * 32 + x is the exact offset.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) bits[y * 32 + x] = static_cast<uint8_t>((x / 16) + 2 * (y / 16));
    ASSERT_EQ(WriteJpegFile(dib8, (dir / "b.jpg").string(), 100), 0);
    const Pixels back = PillowRead(dir / "b.jpg");
    // Stored row 0 is the bottom: indices 0, 1 at the bottom, 2, 3 on top.
    const Rgba bottomLeft = back.at(4, 28), topRight = back.at(28, 4);
    // Picture row 28 is stored row 3, so the bottom left has index 0, red. At the top right, row 4
    // is stored row 27, giving 1 + 2 * 1 = 3, the near-white entry. A picture written upside down
    // would fail both checks.
    EXPECT_LE(std::abs(bottomLeft.r - 200) + std::abs(bottomLeft.g - 30), 12);
    EXPECT_LE(std::abs(topRight.r - 250) + std::abs(topRight.b - 250), 12);

    for (int quality : {80, 100}) {
        const auto file = dir / ("q" + std::to_string(quality) + ".jpg");
        ASSERT_EQ(WriteJpegFile(dib24, file.string(), quality), 0);
        EXPECT_TRUE(IsBaseline(orvtest::ReadAll(file)));
    }
}

TEST(JpegWrite, RefusesThirtyTwoBitsWithoutCreatingAFile) {
    orvtest::TempDir dir;
    PackedDib dib32 = CreateDib(8, 8, 32);
    EXPECT_EQ(WriteJpegFile(dib32, (dir / "x.jpg").string(), 80), 3);
    EXPECT_EQ(WriteJpegFile(PackedDib(), (dir / "x.jpg").string(), 80), 3);
    // An empty directory shows that the refusal comes before any file is made, a temporary one
    // included.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(JpegWrite, UnwritableTargetAsksAbortRetryIgnore) {
    orvtest::TempDir dir;
    PackedDib dib = MakeDib(Pattern(8, 8, false), 24);
    // The folder "later" is missing at first, so creating the file fails until a case below makes
    // the folder.
    const auto target = dir / "later" / "x.jpg";
    // The answers given in turn to the questions, and the result expected from the write: 0 for
    // written, 1 after Ignore, 2 after Abort.
    struct Case {
        std::vector<orv::RetryAnswer> answers;
        int expect;
    };
    using A = orv::RetryAnswer;
    // The case that ends in Retry has to stay last: it creates the folder, and any case after it
    // would succeed without a question.
    for (const Case& c : {Case{{A::Ignore}, 1}, Case{{A::Abort}, 2}, Case{{A::Retry, A::Retry, A::Ignore}, 1},
                          Case{{A::Retry, A::Retry}, 0}}) {
        std::vector<std::string> texts;
        size_t asked = 0;
        orv::FormatHooks hooks;
        hooks.askAbortRetryIgnore = [&](const std::string& text) {
            texts.push_back(text);
            // Takes the next answer. The list must hold one for each question, since nothing here
            // stops the index at its end.
            const A a = c.answers[asked++];
            // The last Retry of a list that ends in Retry finds the folder created.
            if (asked == c.answers.size() && a == A::Retry) std::filesystem::create_directory(dir / "later");
            return a;
        };
        orv::SetFormatHooks(hooks);
        EXPECT_EQ(WriteJpegFile(dib, target.string(), 80), c.expect);
        // The hook refers to variables of this loop pass, so it must be gone before they are.
        orv::SetFormatHooks({});
        const size_t expectedAsks = c.expect == 0 ? c.answers.size() : c.answers.size();
        EXPECT_EQ(asked, expectedAsks);
        ASSERT_FALSE(texts.empty());
        // The message names the target and ends with the system's own text for the cause, here the
        // missing folder.
        EXPECT_EQ(texts[0], "Error while creating the JPEG image file. Check that the destination drive is not "
                            "write-protected.\n" + target.string() + "\n\nNo such file or directory.");
        // Only the written case may leave a file; after Ignore or Abort none exists.
        EXPECT_EQ(std::filesystem::exists(target), c.expect == 0);
    }
    // Work beside the window gets the failure without a question, the cause noted for the window.
    std::filesystem::remove_all(dir / "later");
    // The folder left by the last case was removed just above, so the write fails again, this time
    // with a hook that turns any question into a test failure.
    orv::FormatHooks asks;
    asks.askAbortRetryIgnore = [](const std::string&) {
        ADD_FAILURE() << "asked";
        return A::Ignore;
    };
    orv::SetFormatHooks(asks);
    // Cleared first so that the cause read afterwards must come from this write and not from the
    // earlier cases, which failed for the same reason.
    orv::ClearFileError();
    EXPECT_EQ(WriteJpegFileUnasked(dib, target.string(), 80), kJpegCannotCreate);
    EXPECT_EQ(orv::LastFileError().error, ENOENT);
    orv::SetFormatHooks({});
}
