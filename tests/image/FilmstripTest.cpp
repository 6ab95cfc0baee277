/*
 * Tests how animation frames are laid side by side in one 32-bit strip of square cells. Most cases
 * build a frame list from small pictures, hand it to MakeFilmstrip with a cell count and read
 * single pixels back as alpha, red, green, blue. The count passed in, not the length of the list,
 * sets the strip's width, so cells can stay blank. The last case goes in through
 * LoadImageFileAsDib, which takes its frames from readers registered per file kind; that
 * registration outlasts a single call, so the case has to undo it.
 */
#include <gtest/gtest.h>

#include "image/Filmstrip.h"
#include "util/FileTypes.h"
#include "RasterFixtures.h"

using rasterfix::At;
using rasterfix::MakeDib;

namespace {

// An 8-bit frame of w x h whose pixel (x, y) has index (x + y) % 3; entries 0, 1, 2 are white,
// red and blue.
std::unique_ptr<CDIB> IndexedFrame(int w, int h, int transparentIndex)
{
    PackedDib dib = CreateDib(w, h, 8);
    // The colour table follows the 40-byte header, four bytes an entry with blue first.
    uint8_t* table = dib.Data() + 40;
    const uint8_t colours[3][3] = {{255, 255, 255}, {0, 0, 255}, {255, 0, 0}};  // blue, green, red
    for (int i = 0; i < 3; ++i)
        std::memcpy(table + 4 * i, colours[i], 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            rasterfix::Row(dib, y)[x] = uint8_t((x + y) % 3);
    auto frame = std::make_unique<CDIB>();
    frame->Attach(std::move(dib));
    frame->SetTransparentIndex(transparentIndex);
    frame->m_nColorBits = 8;
    return frame;
}

std::unique_ptr<CDIB> Frame(PackedDib dib)
{
    auto frame = std::make_unique<CDIB>();
    frame->Attach(std::move(dib));
    return frame;
}

TEST(Filmstrip, FramesBecomeSquareCellsSideBySide)
{
    AnimationFrames frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back(IndexedFrame(32, 16, 0));
    // The longer side, 32, becomes the cell side, giving 3 * 32 = 96 columns; the spare 32 - 16 =
    // 16 rows are split into 8 above and 8 below.
    PackedDib strip = MakeFilmstrip(frames, 3);
    EXPECT_TRUE(frames.empty());
    ASSERT_TRUE(strip);
    ASSERT_EQ(GetDibWidth(strip.Data()), 96);
    ASSERT_EQ(GetDibHeight(strip.Data()), 32);
    ASSERT_EQ(GetDibBitCount(strip.Data()), 32);
    for (int cell = 0; cell < 3; ++cell) {
        // Padded to 32 x 32: eight empty rows above and below the picture.
        EXPECT_EQ(At(strip, 32 * cell + 5, 3), 0u) << cell;
        EXPECT_EQ(At(strip, 32 * cell + 5, 28), 0u) << cell;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                const int index = (x + y) % 3;
                // A transparent pixel keeps its white under alpha 0, which tells it apart from the
                // padding, where all four bytes are 0.
                const uint32_t want = index == 0 ? 0x00FFFFFFu : index == 1 ? 0xFFFF0000u : 0xFF0000FFu;
                ASSERT_EQ(At(strip, 32 * cell + x, 8 + y), want) << cell << ": " << x << "," << y;
            }
    }
}

TEST(Filmstrip, TopLeftColourIsTakenOutWithoutATransparentIndex)
{
    AnimationFrames frames;
    // No transparent index is set, so the red at (0, 0) is the colour to go. The second cell
    // starts at x = 4, which makes (4, 3) red and (7, 3) blue in their frame.
    for (int i = 0; i < 2; ++i)
        frames.push_back(Frame(MakeDib(4, 4, [](int x, int) { return x < 2 ? 0xFF0000u : 0x0000FFu; }, 24)));
    PackedDib strip = MakeFilmstrip(frames, 2);
    ASSERT_TRUE(strip);
    EXPECT_EQ(At(strip, 0, 0) >> 24, 0u);  // red background gone
    EXPECT_EQ(At(strip, 4, 3) >> 24, 0u);
    EXPECT_GT(At(strip, 3, 0) >> 24, 200u);  // blue stays (mostly opaque)
    EXPECT_GT(At(strip, 7, 3) >> 24, 200u);
}

TEST(Filmstrip, CellSizeComesFromTheFirstFrame)
{
    AnimationFrames frames;
    frames.push_back(Frame(rasterfix::Uniform(2, 2, 0xFF00FF00)));
    frames.push_back(std::make_unique<CDIB>());  // no bitmap: takes no cell
    frames.push_back(Frame(rasterfix::Uniform(4, 4, 0xFF0000FF)));  // resampled to 2 x 2
    // Three cells of side 2 make 6 columns. The frame without a bitmap does not advance the
    // position, so the blue one lands at x = 2..3 and x = 4..5 stays blank.
    PackedDib strip = MakeFilmstrip(frames, 3);
    ASSERT_TRUE(strip);
    ASSERT_EQ(GetDibWidth(strip.Data()), 6);
    ASSERT_EQ(GetDibHeight(strip.Data()), 2);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(At(strip, 1, y), 0xFF00FF00u);
        EXPECT_EQ(At(strip, 2, y), 0xFF0000FFu);
        EXPECT_EQ(At(strip, 3, y), 0xFF0000FFu);
        EXPECT_EQ(At(strip, 5, y), 0u);  // the skipped frame's cell stays empty at the right end
    }
}

TEST(Filmstrip, TooFewFramesOrNoBitmaps)
{
    AnimationFrames one;
    one.push_back(IndexedFrame(4, 4, 0));
    EXPECT_FALSE(MakeFilmstrip(one, 1));
    // The list is emptied even when no strip comes back, so a caller cannot reuse its frames after
    // a failure.
    EXPECT_TRUE(one.empty());
    AnimationFrames empty;
    empty.push_back(std::make_unique<CDIB>());
    empty.push_back(nullptr);
    EXPECT_FALSE(MakeFilmstrip(empty, 2));
    // Starts as true so that the check below proves the call itself writes false.
    bool refused = true;
    EXPECT_FALSE(MakeFilmstrip(empty, 2, &refused));
    EXPECT_FALSE(refused) << "nothing to show is no refusal";
    AnimationFrames huge;
    huge.push_back(Frame(rasterfix::Uniform(100, 100, 0xFF000000)));
    EXPECT_FALSE(MakeFilmstrip(huge, 1000000, &refused));  // not even cells of one pixel fit
    EXPECT_TRUE(refused);
}

TEST(Filmstrip, LongAnimationsKeepEveryFrameInSmallerCells)
{
    const struct {
        int side, frames, cell;
    } cases[] = {
        {480, 62, 480},           // 29,760 pixels wide: as it is
        {480, 70, 428},           // 30,000 / 70
        {256, 117, 256},          // 29,952 pixels wide
        {256, 118, 254},
        {20000, 2, 11585},        // the block of one bitmap bounds it before the width does
        {1, 30000, 1},
        {1, 30001, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FilmstripCellSide(c.side, c.frames), c.cell) << c.side << " x " << c.frames;

    // Frames of 4 x 4 in a strip of 20,000 cells become single pixels; none is lost.
    AnimationFrames frames;
    frames.push_back(Frame(rasterfix::Uniform(4, 4, 0xFF00FF00)));
    frames.push_back(Frame(rasterfix::Uniform(4, 4, 0xFF0000FF)));
    bool refused = true;
    // 30,000 / 20,000 truncates to a side of 1. Only two frames are given, so the cells from x = 2
    // on are blank.
    PackedDib strip = MakeFilmstrip(frames, 20000, &refused);
    ASSERT_TRUE(strip);
    EXPECT_FALSE(refused);
    ASSERT_EQ(GetDibWidth(strip.Data()), 20000);
    ASSERT_EQ(GetDibHeight(strip.Data()), 1);
    EXPECT_EQ(At(strip, 0, 0), 0xFF00FF00u);
    EXPECT_EQ(At(strip, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(At(strip, 2, 0), 0u);
}

TEST(Filmstrip, LoadImageFileAsDibDispatchesOnTheFileKind)
{
    int calls = 0;
    RegisterAnimationFrameReader(FILEKIND_ANI, [&](const std::filesystem::path&, AnimationFrames& frames) {
        ++calls;
        for (int i = 0; i < 5; ++i)
            frames.push_back(Frame(rasterfix::Uniform(8, 8, 0xFF000000u | uint32_t(i))));
        return 5;
    });
    RegisterAnimationFrameReader(FILEKIND_GIF, [&](const std::filesystem::path&, AnimationFrames& frames) {
        ++calls;
        frames.push_back(IndexedFrame(4, 4, 0));
        return 1;
    });
    RegisterAnimationFrameReader(FILEKIND_PNG, [&](const std::filesystem::path&, AnimationFrames&) {
        ++calls;
        return 5;
    });

    PackedDib strip = LoadImageFileAsDib("steps.ani");
    ASSERT_TRUE(strip);
    EXPECT_EQ(GetDibWidth(strip.Data()), 40);
    EXPECT_EQ(GetDibHeight(strip.Data()), 8);
    EXPECT_EQ(At(strip, 8 * 4 + 3, 3), 0xFF000004u);

    EXPECT_FALSE(LoadImageFileAsDib("single.gif"));  // one frame
    EXPECT_FALSE(LoadImageFileAsDib("still.png"));   // not an animation kind: never read
    EXPECT_FALSE(LoadImageFileAsDib("film.fli"));    // no reader
    // One call each for the .ani and the .gif; the PNG reader would have raised this to 3.
    EXPECT_EQ(calls, 2);

    // The readers hold a reference to the local counter, so they must be gone before this test
    // returns. An empty function counts as no reader, as the last check shows.
    RegisterAnimationFrameReader(FILEKIND_ANI, {});
    RegisterAnimationFrameReader(FILEKIND_GIF, {});
    RegisterAnimationFrameReader(FILEKIND_PNG, {});
    EXPECT_FALSE(LoadImageFileAsDib("steps.ani"));
}

}  // namespace
