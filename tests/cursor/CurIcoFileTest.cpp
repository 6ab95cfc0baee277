/*
 * Checks that cursor and icon data keeps its pixels, hot spots and offsets through reading,
 * writing and saving, and that damaged data is refused. Input comes from MakeImage blocks wrapped
 * by BuildCurIco, or from the writer itself through WriteCur, and images are compared as whole
 * blocks with BlockBytes. A block that is written and read back must match byte for byte, so the
 * fixtures have to use exactly the writer's form. Two tests work in a temporary folder; the others
 * stay in memory.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "common/TestSupport.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "util/BinaryIo.h"

using cursortest::BlockBytes;
using cursortest::BuildCurIco;
using cursortest::MakeImage;
using cursortest::RawEntry;

namespace {

// Uses EXPECT because ASSERT needs a void function; after a failed write the caller goes on with
// whatever the vector holds.
std::vector<uint8_t> WriteCur(const IconImageList& images) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(WriteCurToMemory(out, ImagePointers(images)));
    return out;
}

// Sorted because directory_iterator gives no fixed order. The save test uses the list to spot
// temporary files left behind.
std::vector<std::string> FilesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(CurIcoFile, HeadersThatNameNoImagesAreLoadErrors) {
    // A good image backs the two bad type cases, so the type word alone causes the refusal. The
    // short header has 5 of its 6 bytes; the last case announces 3 entries, which need 6 + 3 * 16
    // = 54 bytes, and has 9.
    const auto image = BlockBytes(*MakeImage(16, 16, 4));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"type 3", BuildCurIco(3, {{image}})},
        {"type 0", BuildCurIco(0, {{image}})},
        {"cursor with no images", BuildCurIco(2, {})},
        {"icon with no images", BuildCurIco(1, {})},
        {"short header", {0, 0, 2, 0, 1}},
        {"directory past the end", std::vector<uint8_t>{0, 0, 2, 0, 3, 0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        IconImageList images;
        EXPECT_FALSE(ReadCurIcoFromMemory(c.bytes.data(), c.bytes.size(), images)) << c.what;
        EXPECT_TRUE(images.empty()) << c.what;
    }
}

TEST(CurIcoFile, IconFileOpensWithPlanesAndBitCountAsHotSpotsAndSortsByDepthThenSize) {
    const auto bytes = BuildCurIco(1, {{BlockBytes(*MakeImage(16, 16, 8, 1)), 1, 8, 16, 16, 0},
                                       {BlockBytes(*MakeImage(32, 32, 32, 2)), 1, 32, 32, 32, 0},
                                       {BlockBytes(*MakeImage(16, 16, 32, 3)), 1, 32, 16, 16, 0},
                                       {BlockBytes(*MakeImage(32, 32, 8, 4)), 1, 8, 32, 32, 0}});
    IconImageList images;
    uint16_t type = 0;
    ASSERT_TRUE(ReadCurIcoFromMemory(bytes.data(), bytes.size(), images, &type));
    EXPECT_EQ(type, kIconFileType);
    ASSERT_EQ(images.size(), 4u);
    // The reader leaves planes and bit count in the hot spot fields, 1 and 8 for the first entry.
    // This has to be checked before SortFormats moves the images.
    EXPECT_EQ(images[0]->m_wHotSpotX, 1);
    EXPECT_EQ(images[0]->m_wHotSpotY, 8);
    SortFormats(images);
    // Pairs of width and bit count: deeper first, then larger. The file order is 16 at 8, 32 at
    // 32, 16 at 32, 32 at 8, so every image has to move.
    const std::pair<int, int> order[] = {{32, 32}, {16, 32}, {32, 8}, {16, 8}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(images[i]->m_nWidth, order[i].first) << i;
        EXPECT_EQ(images[i]->GetBitCount(), order[i].second) << i;
    }
}

TEST(CurIcoFile, WrittenFilePlacesImagesAfterTheDirectoryWithHotSpots) {
    IconImageList images;
    images.push_back(MakeImage(32, 32, 32, 1, 5, 7));
    images.push_back(MakeImage(32, 32, 4, 2, 6, 8));
    images.push_back(MakeImage(16, 16, 8, 3, 1, 2));
    const auto bytes = WriteCur(images);
    // The directory takes 6 + 3 * 16 = 54 bytes. The 32-bit image is 40 + 4096 + 128 = 4264
    // (header, pixels, mask), the 4-bit one 40 + 64 + 512 + 128 = 744 with its 16-colour table.
    // Mask rows are padded to 4 bytes, hence 64 for 16 rows of 16 pixels.
    ASSERT_EQ(bytes.size(), 54u + 4264 + 744 + (40 + 1024 + 256 + 64));
    EXPECT_EQ(orv::ReadLe16(bytes.data()), 0);
    EXPECT_EQ(orv::ReadLe16(bytes.data() + 2), 2);
    EXPECT_EQ(orv::ReadLe16(bytes.data() + 4), 3);
    const uint32_t offsets[] = {54, 54 + 4264, 54 + 4264 + 744};
    const uint16_t hot[][2] = {{5, 7}, {6, 8}, {1, 2}};
    // The field is one byte: 16 fits, the 256 colours of the 8-bit image wrap to 0, and the 32-bit
    // image has no table.
    const uint8_t colours[] = {0, 16, 0};
    for (size_t i = 0; i < 3; ++i) {
        const CursorDirEntry e = ReadCursorDirEntry(bytes.data() + 6 + 16 * i);
        EXPECT_EQ(e.width, images[i]->m_nWidth);
        EXPECT_EQ(e.colorCount, colours[i]);
        EXPECT_EQ(e.reserved, 0);
        EXPECT_EQ(e.hotSpotX, hot[i][0]);
        EXPECT_EQ(e.hotSpotY, hot[i][1]);
        EXPECT_EQ(e.bytesInRes, images[i]->m_dwResourceSize);
        EXPECT_EQ(e.imageOffset, offsets[i]);
        const auto block = BlockBytes(*images[i]);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + offsets[i]));
    }

    IconImageList back;
    ASSERT_TRUE(ReadCurIcoFromMemory(bytes.data(), bytes.size(), back));
    ASSERT_EQ(back.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(BlockBytes(*back[i]), BlockBytes(*images[i]));
        EXPECT_EQ(back[i]->m_wHotSpotX, hot[i][0]);
        EXPECT_EQ(back[i]->m_wHotSpotY, hot[i][1]);
    }
    EXPECT_EQ(WriteCur(back), bytes);
}

TEST(CurIcoFile, EntryBytesCarryTheLowEightBits) {
    IconImageList images;
    images.push_back(MakeImage(256, 256, 32));
    images.push_back(MakeImage(300, 2, 8));
    const auto bytes = WriteCur(images);
    const CursorDirEntry big = ReadCursorDirEntry(bytes.data() + 6);
    EXPECT_EQ(big.width, 0);
    EXPECT_EQ(big.height, 0);
    EXPECT_EQ(big.colorCount, 0);
    // The second entry starts at 6 + 16 = 22. Its width of 300 is stored as 44, so the entry alone
    // can't give the image size.
    const CursorDirEntry odd = ReadCursorDirEntry(bytes.data() + 22);
    EXPECT_EQ(odd.width, 300 - 256);
    EXPECT_EQ(odd.colorCount, 0);
}

TEST(CurIcoFile, ReadingKeepsTheImagesBeforeABadOne) {
    auto bad = BlockBytes(*MakeImage(16, 16, 4, 2));
    bad[0] = 12;  // not a 40-byte header
    const auto bytes = BuildCurIco(2, {{BlockBytes(*MakeImage(16, 16, 4, 1))}, {bad}, {BlockBytes(*MakeImage(16, 16, 4, 3))}});
    IconImageList images;
    // The second image stops the load: the first stays in the list and the good third one is not
    // added. Callers have to test the return value, since a non-empty list does not mean success.
    EXPECT_FALSE(ReadCurIcoFromMemory(bytes.data(), bytes.size(), images));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(BlockBytes(*images[0]), BlockBytes(*MakeImage(16, 16, 4, 1)));

    // An offset past the end of the file, and an image cut short by the end of the file.
    auto pastEnd = BuildCurIco(2, {{BlockBytes(*MakeImage(8, 8, 1))}});
    // Byte 18 is the offset field of the first entry, 6 + 12. Setting it to the file size leaves
    // no bytes for the image.
    orv::WriteLe32(pastEnd.data() + 18, static_cast<uint32_t>(pastEnd.size()));
    auto cut = BuildCurIco(2, {{BlockBytes(*MakeImage(8, 8, 1))}});
    // The image is 40 + 8 + 32 + 32 = 112 bytes, so the file drops from 134 to 133 and the entry's
    // size reaches one byte past the end.
    cut.pop_back();
    for (const auto* f : {&pastEnd, &cut}) {
        IconImageList none;
        EXPECT_FALSE(ReadCurIcoFromMemory(f->data(), f->size(), none));
        EXPECT_TRUE(none.empty());
    }
}

TEST(CurIcoFile, EntrySizeBytesDoNotDecideTheImageSize) {
    auto image = MakeImage(48, 48, 24);
    const auto bytes = BuildCurIco(2, {{BlockBytes(*image), 3, 4, 16, 16, 2}});
    IconImageList images;
    ASSERT_TRUE(ReadCurIcoFromMemory(bytes.data(), bytes.size(), images));
    EXPECT_EQ(images[0]->m_nWidth, 48);
    EXPECT_EQ(images[0]->m_nHeight, 48);
    EXPECT_EQ(images[0]->m_nColors, 0);
}

TEST(CurIcoFile, PngEntriesOfCursorsDecodeAt32BitsAndKeepTheHotSpot) {
    const auto png = cursortest::EncodePng(24, 24, cursortest::PatternRgba(24, 24));
    // In a cursor the word at 6 is the hot spot y (here 8), not a depth.
    const auto cur = BuildCurIco(2, {{png, 3, 8}});
    IconImageList images;
    ASSERT_TRUE(ReadCurIcoFromMemory(cur.data(), cur.size(), images));
    EXPECT_TRUE(images[0]->m_bPngCompressed);
    EXPECT_EQ(images[0]->GetBitCount(), 32);
    EXPECT_EQ(images[0]->m_wHotSpotX, 3);
    EXPECT_EQ(images[0]->m_wHotSpotY, 8);
    // In an icon it is the bit count.
    const auto ico = BuildCurIco(1, {{png, 1, 8}});
    IconImageList icons;
    ASSERT_TRUE(ReadCurIcoFromMemory(ico.data(), ico.size(), icons));
    EXPECT_EQ(icons[0]->GetBitCount(), 8);
    // Saving writes the bitmap form, which reads back as a plain bitmap image.
    const auto saved = WriteCur(images);
    IconImageList back;
    ASSERT_TRUE(ReadCurIcoFromMemory(saved.data(), saved.size(), back));
    EXPECT_FALSE(back[0]->m_bPngCompressed);
    // The block already holds the decoded bitmap while m_bPngCompressed is set, so the saved image
    // equals it.
    EXPECT_EQ(BlockBytes(*back[0]), BlockBytes(*images[0]));
}

TEST(CurIcoFile, DirectoryWrittenAtAHandlePositionCountsOffsetsFromThere) {
    orvtest::TempDir dir;
    IconImageList images;
    images.push_back(MakeImage(16, 16, 4, 1, 2, 3));
    images.push_back(MakeImage(32, 32, 1, 2, 4, 5));
    const auto expected = WriteCur(images);
    const FileHandle fd = CreateFileForWrite(dir / "pack.bin");
    ASSERT_NE(fd, kInvalidFileHandle);
    // With these 6 bytes in front, the first image sits at 44 in the file, but its entry must
    // still say 6 + 2 * 16 = 38 to match the in-memory form.
    ASSERT_TRUE(WriteFileExact(fd, "prefix", 6));
    ASSERT_TRUE(WriteCurDirectory(fd, ImagePointers(images)));
    EXPECT_EQ(GetFilePosition(fd), static_cast<int64_t>(6 + expected.size()));
    CloseFileHandle(fd);
    const auto bytes = orvtest::ReadAll(dir / "pack.bin");
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 6, bytes.end()), expected);

    const CIconImage* withMissing[] = {images[0].get(), nullptr};
    std::vector<uint8_t> out;
    EXPECT_FALSE(WriteCurToMemory(out, withMissing));
}

TEST(CurIcoFile, FormatCopyIsAOneEntryCursorThatReadsBack) {
    IconImageList images;
    images.push_back(MakeImage(32, 32, 32, 1, 1, 1));
    images.push_back(MakeImage(32, 32, 8, 2, 9, 10));
    images.push_back(MakeImage(16, 16, 4, 3, 3, 3));
    std::vector<uint8_t> copy;
    // Index 1 picks the middle image, whose hot spot x of 9 differs from both neighbours. Below,
    // -1 takes the whole list, and 3, one past the last index, is refused.
    ASSERT_TRUE(WriteCurFormatCopy(copy, ImagePointers(images), 1));
    EXPECT_EQ(orv::ReadLe16(copy.data() + 4), 1);
    IconImageList back;
    ASSERT_TRUE(ReadCurIcoFromMemory(copy.data(), copy.size(), back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(BlockBytes(*back[0]), BlockBytes(*images[1]));
    EXPECT_EQ(back[0]->m_wHotSpotX, 9);

    std::vector<uint8_t> all;
    ASSERT_TRUE(WriteCurFormatCopy(all, ImagePointers(images), -1));
    EXPECT_EQ(all, WriteCur(images));
    std::vector<uint8_t> none;
    EXPECT_FALSE(WriteCurFormatCopy(none, ImagePointers(images), 3));
}

TEST(CurIcoFile, SaveReplacesTheTargetOnlyWhenComplete) {
    orvtest::TempDir dir;
    const auto target = dir / "arrow.cur";
    orvtest::WriteAll(target, {'o', 'l', 'd'});
    IconImageList images;
    images.push_back(MakeImage(16, 16, 8));
    CIconImage empty;
    // The default-built image makes the save fail, and it comes after a good one. The old content
    // must remain and no extra file may be left.
    const CIconImage* broken[] = {images[0].get(), &empty};
    EXPECT_FALSE(SaveCurFile(target, broken));
    EXPECT_EQ(orvtest::ReadAll(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"arrow.cur"});

    EXPECT_FALSE(SaveCurFile(dir / "missing-folder" / "x.cur", ImagePointers(images)));
    ASSERT_TRUE(SaveCurFile(target, ImagePointers(images)));
    EXPECT_EQ(orvtest::ReadAll(target), WriteCur(images));
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"arrow.cur"});

    IconImageList back;
    ASSERT_TRUE(ReadCurIcoFile(target, back));
    EXPECT_EQ(back.size(), 1u);
    IconImageList none;
    EXPECT_FALSE(ReadCurIcoFile(dir / "nothing.cur", none));
}

TEST(CurIcoFile, EntriesSharingOneLargeImageCannotMultiplyIt) {
    // 70 entries all naming the same 1024 x 1024 alpha image would build about 290 MB.
    const auto block = BlockBytes(*MakeImage(1024, 1024, 32));
    std::vector<RawEntry> entries(1, RawEntry{block});
    auto bytes = BuildCurIco(2, entries);
    const uint32_t offset = orv::ReadLe32(bytes.data() + 18);
    // BuildCurIco would store the block once per entry, so this directory is made by hand: 70
    // copies of one entry, all with offset 6 + 16 * 70 = 1126, where the block is appended once.
    std::vector<uint8_t> shared(6 + 16 * 70);
    std::copy(bytes.begin(), bytes.begin() + 6, shared.begin());
    orv::WriteLe16(shared.data() + 4, 70);
    for (int i = 0; i < 70; ++i) {
        std::copy(bytes.begin() + 6, bytes.begin() + 22, shared.begin() + 6 + 16 * i);
        orv::WriteLe32(shared.data() + 6 + 16 * i + 12, static_cast<uint32_t>(6 + 16 * 70));
    }
    shared.insert(shared.end(), bytes.begin() + offset, bytes.end());
    IconImageList images;
    // One image takes 40 + 4194304 + 131072 = 4325416 bytes. The reader has to give up part way,
    // and images loaded before that may stay in the list.
    EXPECT_FALSE(ReadCurIcoFromMemory(shared.data(), shared.size(), images));
    EXPECT_LT(images.size(), 70u);
    // The same image named 10 times is fine.
    orv::WriteLe16(shared.data() + 4, 10);
    // The offsets still say 1126, so the 60 entries after the tenth become a gap before the image.
    // Ten copies come to about 43 MB.
    IconImageList ten;
    EXPECT_TRUE(ReadCurIcoFromMemory(shared.data(), shared.size(), ten));
    EXPECT_EQ(ten.size(), 10u);
}
