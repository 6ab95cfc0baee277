#include <gtest/gtest.h>

#include "FormatTestSupport.h"
#include "GifFixture.h"
#include "common/TestSupport.h"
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
    // Frame 3: index 2 transparent. A comment between a control block and its image
    // cancels the block (frame 4).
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
    EXPECT_EQ(frames[2]->m_nTransparentIndex, 2);
    EXPECT_EQ(frames[3]->m_nFrameDelay, 40);
    EXPECT_EQ(frames[3]->m_nTransparentIndex, -1);
    for (const auto& f : frames) {
        EXPECT_EQ(f->m_nColorBits, 3);
        EXPECT_EQ(f->GetBitCount(), 8);
    }
    // Frame 3 drew index 2 transparently over frame 2: those pixels still show frame 2, whose
    // own index 2 keeps the transparent index in use.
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
