#include <gtest/gtest.h>

#include <sstream>

#include "FormatTestSupport.h"
#include "GifFixture.h"
#include "common/TestSupport.h"
#include "formats/DecodeBudget.h"
#include "formats/GifRead.h"
#include "formats/ImageLoading.h"
#include "image/Filmstrip.h"
#include "image/Cdib.h"

using namespace fmttest;

namespace {

std::vector<std::unique_ptr<CDIB>> Frames(const std::filesystem::path& file, int expected) {
    std::vector<std::unique_ptr<CDIB>> frames;
    EXPECT_EQ(ReadGifFrames(file.string(), frames), expected);
    EXPECT_EQ(static_cast<int>(frames.size()), expected);
    return frames;
}

std::vector<uint8_t> Fill(int n, uint8_t v) { return std::vector<uint8_t>(static_cast<size_t>(n), v); }

}  // namespace

TEST(GifFrames, DelaysAndTransparentIndices) {
    orvtest::TempDir dir;
    // Frame 1: delay 10, index 5 named transparent but unused. Frame 2: no control block.
    // Frame 3: index 2 transparent. A comment between a control block and its image leaves
    // the block to that image (frame 4: all transparent, so frame 3 shows through).
    WriteGif(dir / "a.gif", 4, 2, GifColors(8),
             {GifControl(0x01, 10, 5), GifImage(0, 0, 4, 2, Fill(8, 1)), GifImage(0, 0, 4, 2, {2, 3, 3, 3, 3, 3, 3, 3}),
              GifControl(0x01, 7, 2), GifImage(0, 0, 4, 2, {2, 2, 4, 4, 4, 4, 4, 4}), GifControl(0x01, 50, 6),
              GifComment("x"), GifImage(0, 0, 4, 2, Fill(8, 6))});
    auto frames = Frames(dir / "a.gif", 4);
    ASSERT_EQ(frames.size(), 4u);
    EXPECT_EQ(frames[0]->m_nFrameDelay, 100);
    EXPECT_EQ(frames[0]->m_nTransparentIndex, -1);
    EXPECT_EQ(frames[1]->m_nFrameDelay, 40);
    EXPECT_EQ(frames[2]->m_nFrameDelay, 70);
    EXPECT_EQ(frames[3]->m_nFrameDelay, 500);
    EXPECT_EQ(frames[3]->m_nTransparentIndex, -1);
    EXPECT_EQ(DibIndex(frames[3]->m_hDIB, 0, 0), 2);
    EXPECT_EQ(DibIndex(frames[3]->m_hDIB, 2, 0), 4);
    for (const auto& f : frames) {
        EXPECT_EQ(f->m_nColorBits, 3);
        EXPECT_EQ(f->GetBitCount(), 8);
    }
    // Frame 3 drew index 2 transparently over frame 2: those pixels still show frame 2 in its
    // colours (its own index 2 is opaque), so nothing of frame 3 is transparent.
    EXPECT_EQ(frames[2]->m_nTransparentIndex, -1);
    EXPECT_EQ(DibIndex(frames[2]->m_hDIB, 0, 0), 2);
    EXPECT_EQ(DibIndex(frames[2]->m_hDIB, 1, 0), 3);
    EXPECT_EQ(DibIndex(frames[2]->m_hDIB, 2, 0), 4);
}

TEST(GifFrames, DisposalDecidesWhatShowsAroundASmallerImage) {
    orvtest::TempDir dir;
    const auto colours = GifColors(16);
    // Disposal 1 on the first image: the second frame still shows it around the small image.
    WriteGif(dir / "keep.gif", 4, 4, colours,
             {GifControl(1 << 2, 5, 0), GifImage(0, 0, 4, 4, Fill(16, 7)), GifImage(1, 1, 2, 2, Fill(4, 9))});
    auto keep = Frames(dir / "keep.gif", 2);
    EXPECT_EQ(DibIndex(keep[1]->m_hDIB, 0, 0), 7);
    EXPECT_EQ(DibIndex(keep[1]->m_hDIB, 1, 1), 9);

    // Disposal 2 on the first image: outside the second image the screen is its transparent
    // index (here 12), or 255 when it has none.
    WriteGif(dir / "clear.gif", 4, 4, colours,
             {GifControl(2 << 2, 5, 0), GifImage(0, 0, 4, 4, Fill(16, 7)), GifControl(0x01, 5, 12),
              GifImage(1, 1, 2, 2, Fill(4, 9)), GifControl(2 << 2, 5, 0), GifImage(0, 0, 1, 1, {3})});
    auto clear = Frames(dir / "clear.gif", 3);
    EXPECT_EQ(DibIndex(clear[1]->m_hDIB, 0, 0), 12);
    EXPECT_EQ(DibIndex(clear[1]->m_hDIB, 2, 2), 9);
    EXPECT_EQ(clear[1]->m_nTransparentIndex, 12);
    // The second image's disposal was 0: the third frame keeps the second screen.
    EXPECT_EQ(DibIndex(clear[2]->m_hDIB, 2, 2), 9);
    EXPECT_EQ(DibIndex(clear[2]->m_hDIB, 3, 3), 12);
    EXPECT_EQ(DibIndex(clear[2]->m_hDIB, 0, 0), 3);

    // The first frame of a file starts from a cleared screen too (previous disposal 2).
    EXPECT_EQ(DibIndex(keep[0]->m_hDIB, 0, 0), 7);
}

namespace {

// A frame as shown: an 8-bit frame's transparent index is transparent.
Pixels Shown(const CDIB& frame) {
    Pixels p = DibPixels(frame.m_hDIB);
    if (frame.GetBitCount() == 8 && frame.m_nTransparentIndex != -1)
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (DibIndex(frame.m_hDIB, x, y) == frame.m_nTransparentIndex) p.at(x, y).a = 0;
    return p;
}

// Frame `i` as we show it against a reference reader's: the same transparency, and the same
// colour where both are visible.
void ExpectFrameShownAs(const Pixels& ours, const Pixels& theirs, size_t i) {
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    for (int y = 0; y < ours.height; ++y)
        for (int x = 0; x < ours.width; ++x) {
            const Rgba a = ours.at(x, y), b = theirs.at(x, y);
            EXPECT_EQ(a.a, b.a) << "frame " << i << " at " << x << "," << y;
            if (a.a && b.a) {
                EXPECT_EQ(a, b) << "frame " << i << " at " << x << "," << y;
            }
        }
}

// ImageMagick's coalesced frames, RGBA each.
std::vector<Pixels> Coalesced(const std::filesystem::path& file, int width, int height, int count) {
    std::vector<Pixels> out;
    const auto dir = file.parent_path();
    if (orvtest::RunCommand("/usr/bin/convert " + file.string() + " -coalesce +adjoin -depth 8 " +
                            (dir / "im-%d.rgba").string() + " 2>/dev/null") != 0)
        return out;
    for (int i = 0; i < count; ++i) {
        const std::vector<uint8_t> raw = orvtest::ReadAll(dir / ("im-" + std::to_string(i) + ".rgba"));
        if (raw.size() != static_cast<size_t>(width) * height * 4) return {};
        Pixels p{width, height, {}};
        for (size_t k = 0; k < raw.size(); k += 4) p.px.push_back({raw[k], raw[k + 1], raw[k + 2], raw[k + 3]});
        out.push_back(std::move(p));
    }
    return out;
}

}  // namespace

TEST(GifFrames, ComposedAsImageMagickCoalescesThem) {
    orvtest::TempDir dir;
    const auto global = GifColors(16);
    const std::vector<GifColor> local = {{250, 0, 0}, {0, 250, 0}, {0, 0, 250}, {9, 9, 9}};
    // 1: the whole screen; 2: a local table over part of it, then restore-previous (3);
    // 3: a transparent pixel over earlier colours, then restore-background (2);
    // 4: a small image over the cleared rectangle.
    WriteGif(dir / "anim.gif", 6, 4, global,
             {GifControl(1 << 2, 5, 0), GifImage(0, 0, 6, 4, Ramp(6, 4, 16)),
              GifControl(3 << 2, 5, 0), GifImage(1, 1, 3, 2, {0, 1, 2, 3, 2, 1}, local),
              GifControl((2 << 2) | 1, 5, 5), GifImage(2, 0, 3, 3, {5, 1, 2, 3, 5, 4, 6, 7, 8}),
              GifControl(0, 5, 0), GifImage(3, 1, 1, 1, {11})});
    auto frames = Frames(dir / "anim.gif", 4);
    ASSERT_EQ(frames.size(), 4u);
    // The local table applies to its own image only; the restored frame is the first again.
    EXPECT_EQ(Shown(*frames[1]).at(1, 1), (Rgba{250, 0, 0, 255}));
    EXPECT_EQ(Shown(*frames[1]).at(0, 0), Shown(*frames[0]).at(0, 0));
    EXPECT_EQ(MaxDiff(Shown(*frames[2]), Shown(*frames[0])) == 0, false);
    EXPECT_EQ(Shown(*frames[2]).at(1, 1), Shown(*frames[0]).at(1, 1));
    EXPECT_EQ(Shown(*frames[3]).at(2, 0).a, 0);  // cleared to transparent, not another colour
    // Frames of 32 bits (two tables in use) still make a filmstrip of square cells.
    RegisterImageFormatReaders();
    PackedDib strip = LoadImageFileAsDib((dir / "anim.gif").string());
    ASSERT_TRUE(strip);
    EXPECT_EQ(GetDibWidth(strip.Data()), 24);
    EXPECT_EQ(GetDibHeight(strip.Data()), 6);
    const std::vector<Pixels> im = Coalesced(dir / "anim.gif", 6, 4, 4);
    if (im.empty()) GTEST_SKIP() << "ImageMagick not usable";
    for (size_t i = 0; i < frames.size(); ++i) ExpectFrameShownAs(Shown(*frames[i]), im[i], i);
}

namespace {

// Pillow's frames of an animation, RGBA each, with their durations in milliseconds.
std::vector<std::pair<Pixels, int>> PillowFrames(const std::filesystem::path& file) {
    std::vector<std::pair<Pixels, int>> out;
    const auto dir = file.parent_path();
    std::string text;
    if (!RunPython("from PIL import Image\n"
                   "im = Image.open(r'''" + file.string() + "''')\n"
                   "for i in range(im.n_frames):\n"
                   "    im.seek(i)\n"
                   "    f = im.convert('RGBA')\n"
                   "    open(r'''" + (dir / "pil-").string() + "''' + str(i), 'wb').write(f.tobytes())\n"
                   "    print(f.size[0], f.size[1], im.info.get('duration', 0))\n",
                   &text))
        return out;
    std::istringstream lines(text);
    int width = 0, height = 0, duration = 0;
    for (int i = 0; lines >> width >> height >> duration; ++i) {
        const std::vector<uint8_t> raw = orvtest::ReadAll(dir / ("pil-" + std::to_string(i)));
        if (raw.size() != static_cast<size_t>(width) * height * 4) return {};
        Pixels p{width, height, {}};
        for (size_t k = 0; k < raw.size(); k += 4) p.px.push_back({raw[k], raw[k + 1], raw[k + 2], raw[k + 3]});
        out.emplace_back(std::move(p), duration);
    }
    return out;
}

}  // namespace

TEST(GifFrames, ControlBlockBeforeALoopingBlockStillAppliesToItsImage) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const auto file = dir / "tr.gif";
    // ImageMagick writes its looping block between the first control block and its image.
    if (orvtest::RunCommand("/usr/bin/convert -size 20x20 xc:none -fill red -draw 'rectangle 5,5 14,14' "
                            "\\( -size 20x20 xc:none -fill blue -draw 'rectangle 0,0 9,9' \\) "
                            "-set delay 100 -set dispose background -loop 0 " + file.string() + " 2>/dev/null") != 0)
        GTEST_SKIP() << "ImageMagick not usable";
    const auto reference = PillowFrames(file);
    ASSERT_EQ(reference.size(), 2u);
    auto frames = Frames(file, 2);
    ASSERT_EQ(frames.size(), 2u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i]->m_nFrameDelay, reference[i].second) << "frame " << i;
        ExpectFrameShownAs(Shown(*frames[i]), reference[i].first, i);
    }
}

TEST(GifFrames, FramesOfATinyFileShareOneMemoryBudget) {
    orvtest::TempDir dir;
    // A 2000 x 2000 screen and a hundred one-pixel images: a few kilobytes asking for 100
    // full-screen frames.
    std::vector<GifRecord> records;
    for (int i = 0; i < 100; ++i) records.push_back(GifImage(i, 0, 1, 1, {uint8_t(i % 4)}));
    WriteGif(dir / "many.gif", 2000, 2000, GifColors(4), records);
    std::vector<std::unique_ptr<CDIB>> frames;
    const int count = ReadGifFrames((dir / "many.gif").string(), frames);
    EXPECT_GT(frames.size(), 1u);
    EXPECT_LT(frames.size(), 100u);
    uint64_t bytes = 0;
    for (const auto& f : frames) bytes += f->m_hDIB.Size();
    EXPECT_LE(bytes, uint64_t{256} << 20);
    // The images past the budget are counted, so that the reader's caller can say so.
    EXPECT_EQ(count, 100) << "the images the file holds";
    EXPECT_EQ(orv::FramesReadInPartText("/t/many.gif", static_cast<int>(frames.size()), count),
              "Only the first " + std::to_string(frames.size()) +
                  " of the 100 frames of \"/t/many.gif\" were read: all of them would take more memory than one "
                  "file may use.");
    // The strip of the animation holds the frames read, and its caller learns how many the file has.
    RegisterImageFormatReaders();
    int inFile = 0;
    const PackedDib strip = LoadImageFileAsDib((dir / "many.gif").string(), nullptr, &inFile);
    EXPECT_EQ(inFile, 100);
    ASSERT_FALSE(strip.IsNull());
    const int cells = GetDibWidth(strip.Data()) / GetDibHeight(strip.Data());
    EXPECT_EQ(cells, static_cast<int>(frames.size())) << "no empty cells for the frames not read";
}

TEST(GifFrames, DecodingStopsAtAnImageOutsideTheScreen) {
    orvtest::TempDir dir;
    WriteGif(dir / "a.gif", 4, 4, GifColors(4),
             {GifImage(0, 0, 4, 4, Fill(16, 1)), GifImage(3, 3, 2, 2, Fill(4, 2)), GifImage(0, 0, 4, 4, Fill(16, 3))});
    auto frames = Frames(dir / "a.gif", 1);
    std::vector<std::unique_ptr<CDIB>> none;
    EXPECT_EQ(ReadGifFrames((dir / "missing.gif").string(), none), 0);
    orvtest::WriteText(dir / "bad.gif", "GIF89a broken");
    EXPECT_EQ(ReadGifFrames((dir / "bad.gif").string(), none), 0);
    EXPECT_TRUE(none.empty());
}

TEST(GifFrames, PillowAnimationsGiveOneFramePerImage) {
    if (Pillow().empty()) GTEST_SKIP() << "Pillow not installed";
    orvtest::TempDir dir;
    const auto file = dir / "anim.gif";
    ASSERT_TRUE(RunPython("from PIL import Image\n"
                          "frames = [Image.new('P', (12, 8), i) for i in range(5)]\n"
                          "for f in frames: f.putpalette([v for i in range(256) for v in (i, 255 - i, i // 2)])\n"
                          "frames[0].save(r'''" + file.string() + "''', save_all=True, append_images=frames[1:], "
                          "duration=[100, 200, 300, 400, 500], optimize=False, disposal=1)\n"));
    auto frames = Frames(file, 5);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(frames[i]->m_nFrameDelay, 100 * static_cast<int>(i + 1));
        EXPECT_EQ(DibIndex(frames[i]->m_hDIB, 5, 5), static_cast<int>(i));
    }
}

TEST(GifFrames, AnimatedGifBecomesAFilmstripThroughTheRegisteredReaders) {
    RegisterImageFormatReaders();
    orvtest::TempDir dir;
    WriteGif(dir / "anim.gif", 4, 4, GifColors(8),
             {GifControl(0x00, 10, 0), GifImage(0, 0, 4, 4, Fill(16, 1)), GifControl(0x00, 10, 0),
              GifImage(0, 0, 4, 4, Fill(16, 2)), GifControl(0x00, 10, 0), GifImage(0, 0, 4, 4, Fill(16, 3))});
    PackedDib strip = LoadImageFileAsDib((dir / "anim.gif").string());
    ASSERT_TRUE(strip);
    const uint8_t* header = strip.Data();
    EXPECT_EQ(GetDibWidth(header), 12);  // three square cells side by side
    EXPECT_EQ(GetDibHeight(header), 4);
    // A still image is not a filmstrip.
    WriteGif(dir / "still.gif", 4, 4, GifColors(8), {GifImage(0, 0, 4, 4, Fill(16, 1))});
    EXPECT_FALSE(LoadImageFileAsDib((dir / "still.gif").string()));
}
