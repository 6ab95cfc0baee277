// Animated cursors written from and read into editable formats through file handles.

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "cursor/CursorFormatFiles.h"
#include "cursor/FormatFixtures.h"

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
