// Preview pictures of files: cursors and icons through their best image, images with the
// transparency a cursor made from them would get, and nothing for other or unreadable files.

#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/FilePreview.h"
#include "cursor/FormatFixtures.h"
#include "image/BmpFile.h"

using orvtest::TempDir;

TEST(FilePreview, BestImageOfCursorsAndIcons) {
    TempDir dir;
    std::vector<cursortest::RawEntry> entries;
    // Two widths at two depths, so that the choice has to weigh colours against size.
    for (auto [w, bits] : {std::pair{16, 4}, std::pair{32, 4}, std::pair{16, 32}, std::pair{32, 32}}) {
        cursortest::RawEntry e;
        e.data = cursortest::BlockBytes(*cursortest::MakeImage(w, w, bits, static_cast<uint32_t>(w + bits)));
        e.word4 = 1;
        e.word6 = static_cast<uint16_t>(bits);
        entries.push_back(e);
    }
    orvtest::WriteAll(dir / "four.ico", cursortest::BuildCurIco(1, entries));
    CDIB out;
    ASSERT_TRUE(LoadFilePreviewDib((dir / "four.ico").string(), out));
    EXPECT_EQ(out.GetWidth(), 16);  // most colours, then the smaller size last
    EXPECT_EQ(out.GetBitCount(), 32);
    // The same entries under type 2, where the two words are a hot spot, must lead to the same
    // choice.
    orvtest::WriteAll(dir / "four.cur", cursortest::BuildCurIco(2, entries));
    ASSERT_TRUE(LoadFilePreviewDib((dir / "four.cur").string(), out));
    EXPECT_EQ(out.GetWidth(), 16);

    // The header announces a cursor file with 9 entries, but the file ends right after it.
    orvtest::WriteAll(dir / "broken.cur", {0, 0, 2, 0, 9, 0});
    EXPECT_FALSE(LoadFilePreviewDib((dir / "broken.cur").string(), out));
    // The picture from the previous load must be gone after a failure, not left behind as if it
    // belonged to the broken file.
    EXPECT_TRUE(out.IsEmpty());
    orvtest::WriteText(dir / "notes.txt", "text");
    EXPECT_FALSE(LoadFilePreviewDib((dir / "notes.txt").string(), out));
    EXPECT_FALSE(LoadFilePreviewDib("", out));
}

TEST(FilePreview, ImagesShowTheKeyColourAsTransparent) {
    TempDir dir;
    // Left half white, right half red, in 24 bits, so any transparency in the preview comes from
    // the settings and not from the file.
    const PackedDib picture = fmtfix::MakeDib(4, 2, [](int x, int) { return x < 2 ? 0xFFFFFFFFu : 0xFFFF0000u; }, 24);
    ASSERT_EQ(WriteBmpFile(picture, dir / "pic.bmp"), 0);
    CDIB out;
    ASSERT_TRUE(LoadFilePreviewDib((dir / "pic.bmp").string(), out));
    EXPECT_EQ(out.GetBitCount(), 32);
    // With the settings untouched, white stays opaque.
    EXPECT_EQ(fmtfix::DibArgb(out.m_hDIB, 0, 0), 0xFFFFFFFFu);
    CursorModelSettings().UseTransparentColorToCreateCursorFromImage = 1;
    CursorModelSettings().UseTransparentColorToCreateCursorFromImageValue = 0xFFFFFF;
    ASSERT_TRUE(LoadFilePreviewDib((dir / "pic.bmp").string(), out));
    // The settings are shared by the whole program, so they go back to their defaults before the
    // checks and later tests do not inherit the key colour.
    CursorModelSettings() = CCursorModelSettings();
    // Only the alpha matters here; the shift drops the colour bits of the keyed pixel.
    EXPECT_EQ(fmtfix::DibArgb(out.m_hDIB, 0, 0) >> 24, 0u);
    EXPECT_EQ(fmtfix::DibArgb(out.m_hDIB, 3, 1), 0xFFFF0000u);  // saturated colours keep theirs
}
