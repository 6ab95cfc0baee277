// Animated cursors written from and read into editable formats through file handles.

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "cursor/CursorFormatFiles.h"
#include "cursor/FormatFixtures.h"
#include "cursor/CursorFixtures.h"
#include "cursor/UndoHistory.h"

using namespace fmtfix;

TEST(CursorFormatFiles, FramesThroughHandlesWithAndWithoutRendering) {
    orvtest::TempDir dir;
    CursorObjectList frames;
    for (int i = 0; i < 3; ++i) {
        auto f = std::make_unique<CCursorObject>(i == 2 ? 32 : 8, 16, 16, 0, i == 2);
        f->m_iconImage.m_wRate = static_cast<uint16_t>(4 + i);
        f->m_iconImage.m_wHotSpotX = static_cast<uint16_t>(i);
        frames.push_back(std::move(f));
    }
    // A floating selection on frame 0 shows only in the rendered file.
    CCursorObject& first = *frames[0];
    first.m_rcSelection = Rect(0, 0, 1, 1);
    first.m_bSelectionActive = true;
    first.m_pFloatImage = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 32));
    first.m_pFloatMask = std::make_unique<DeviceBitmap>(DeviceBitmap::Create(2, 2, 1));

    for (bool render : {false, true}) {
        SCOPED_TRACE(render);
        const auto path = dir / (render ? "r.ani" : "p.ani");
        const FileHandle out = CreateFileForWrite(path);
        ASSERT_NE(out, kInvalidFileHandle);
        ASSERT_TRUE(WriteAniToHandle(out, frames, "T", "A", render));
        CloseFileHandle(out);
        const FileHandle in = OpenFileForRead(path);
        ASSERT_NE(in, kInvalidFileHandle);
        CursorObjectList back;
        std::string title, author;
        int rate = 0;
        ASSERT_TRUE(ReadAniFromHandle(in, back, title, author, rate));
        CloseFileHandle(in);
        ASSERT_EQ(back.size(), 3u);
        EXPECT_EQ(title, "T");
        EXPECT_EQ(rate, 4);
        EXPECT_EQ(back[2]->m_iconImage.m_wRate, 6);
        EXPECT_EQ(back[1]->m_iconImage.m_wHotSpotX, 1);
        EXPECT_TRUE(back[2]->m_bAlpha);
        EXPECT_EQ(Code(*back[0], 1, 1), render ? 0u : uint32_t(CLRCODE_TRANSPARENT));
    }
    EXPECT_TRUE(first.HasFloatingSelection());  // rendering leaves the format as it was
}

// One 4 x 4 frame shown by many steps (an anih of that many steps, a sequence of zeros), read as
// the cursor document reads it: one separate frame per step, each with the frame's image, rate
// and hot spot; an edit of one frame changes that frame and its history only; closing frees
// every frame and leaves the histories of the program as they were.
TEST(CursorFormatFiles, OneFrameShownByManyStepsOpensAsSeparateFramesAndCloses) {
    constexpr uint32_t kSteps = 20000;
    const auto frame = cursortest::MakeImage(4, 4, 32, 3, 1, 2);
    std::vector<uint8_t> chunks;
    cursortest::PutChunk(chunks, "anih", cursortest::AnihData(1, kSteps, 6));
    cursortest::PutChunk(chunks, "seq ", std::vector<uint8_t>(4 * size_t{kSteps}, 0));
    std::vector<uint8_t> fram;
    cursortest::PutChunk(fram, "icon", cursortest::IconChunkData(*frame));
    cursortest::PutChunk(chunks, "LIST", cursortest::ListChunkData("fram", fram));
    const std::vector<uint8_t> file = cursortest::Riff(chunks);

    const size_t heldBefore = CUndoHistory::TotalBytesHeld();
    {
        CursorFileFormats opened;
        ASSERT_TRUE(ReadCursorFileFormats(file.data(), file.size(), true, opened));
        ASSERT_EQ(opened.formats.size(), size_t{kSteps});
        EXPECT_EQ(opened.defaultRate, 6);
        const CCursorObject& first = *opened.formats.front();
        for (const auto& f : opened.formats) {
            ASSERT_EQ(f->m_nWidth, 4);
            ASSERT_EQ(f->m_iconImage.m_wRate, 6);
            ASSERT_EQ(f->m_iconImage.m_wHotSpotX, 1);
            ASSERT_EQ(f->m_iconImage.m_wHotSpotY, 2);
            ASSERT_TRUE(f->m_bmpImage == first.m_bmpImage && f->m_bmpMask == first.m_bmpMask);
            ASSERT_FALSE(f->CanUndo());
        }
        EXPECT_EQ(CUndoHistory::TotalBytesHeld(), heldBefore) << "frames never edited hold snapshots";

        // Frame 7 edited: the other frames keep the image, and only frame 7 can undo.
        CCursorObject& seventh = *opened.formats[7];
        seventh.PushUndo(false);
        seventh.m_bmpImage.SetRaw(0, 0, 0xFF123456);
        EXPECT_NE(seventh.m_bmpImage, opened.formats[8]->m_bmpImage);
        EXPECT_EQ(opened.formats[6]->m_bmpImage, opened.formats[8]->m_bmpImage);
        EXPECT_TRUE(seventh.CanUndo());
        EXPECT_FALSE(opened.formats[8]->CanUndo());
        EXPECT_GT(CUndoHistory::TotalBytesHeld(), heldBefore);
        seventh.Undo();
        EXPECT_EQ(seventh.m_bmpImage, opened.formats[8]->m_bmpImage);
    }
    EXPECT_EQ(CUndoHistory::TotalBytesHeld(), heldBefore);
}
