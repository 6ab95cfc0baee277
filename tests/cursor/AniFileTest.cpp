/*
 * Checks the animated cursor writer and reader against each other and against files put together
 * by hand. The helpers build RIFF chunks in memory; many tests pass them through Parse and look at
 * the steps, which are what the animation shows in order, while the frames are the images stored.
 * Test frames often carry their index as hot spot x, so a step tells which frame it came from.
 * Fixed offsets count 12 bytes for the RIFF header and 8 for each chunk's id and size before its
 * data.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/CursorFixtures.h"

using namespace cursortest;

namespace {

// The left side is taken by value, so a chunk used in one sum can be used again in the next, as
// `rate` is in the sequence test.
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A failed write is recorded but does not stop the test, and the bytes come back as they are; a
// caller that reads at fixed offsets should assert the size first.
std::vector<uint8_t> WriteAni(const IconImageList& images, const std::string& title = {},
                              const std::string& author = {}) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(WriteAniToMemory(out, ImagePointers(images), title, author));
    return out;
}

// Frame i gets the hot spot (i, 2i) and the rate 5 + i, so frame 2 has (2, 4) and 7, and mixed-up
// frames show.
IconImageList Frames(int n, int w = 32, int bits = 4) {
    IconImageList images;
    for (int i = 0; i < n; ++i)
        images.push_back(MakeImage(w, w, bits, static_cast<uint32_t>(i + 1), static_cast<uint16_t>(i),
                                   static_cast<uint16_t>(2 * i), static_cast<uint16_t>(5 + i)));
    return images;
}

// There is no range check: at + 4 must not pass the end of the bytes.
std::string Id(const std::vector<uint8_t>& b, size_t at) { return std::string(b.begin() + at, b.begin() + at + 4); }

// The frame each step shows, told by the step image's hot spot x (frame i has hot spot x = i).
std::vector<int> StepFrames(const AniContents& c) {
    std::vector<int> out;
    for (const auto& s : c.steps) out.push_back(s->m_wHotSpotX);
    return out;
}

// The verdict of ParseAni is dropped, so a refused file shows here only by what the contents hold.
// Tests about the verdict call ParseAni themselves.
AniContents Parse(const std::vector<uint8_t>& bytes, bool first = false) {
    AniContents c;
    ParseAni(bytes.data(), bytes.size(), c, first);
    return c;
}

// A file of two frames (hot spots x 0 and 1) with the given chunks before and after the frame list.
std::vector<uint8_t> TwoFrameFile(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                  uint32_t steps = 2) {
    // `before` and `after` let a table stand on either side of the frame list. `steps` changes
    // only the header's count; the file holds two frames whatever it says.
    std::vector<uint8_t> chunks;
    PutChunk(chunks, "anih", AnihData(2, steps, 6));
    chunks.insert(chunks.end(), before.begin(), before.end());
    std::vector<uint8_t> fram;
    for (int i = 0; i < 2; ++i) PutChunk(fram, "icon", IconChunkData(*MakeImage(8, 8, 1, i + 1, static_cast<uint16_t>(i))));
    PutChunk(chunks, "LIST", ListChunkData("fram", fram));
    chunks.insert(chunks.end(), after.begin(), after.end());
    return Riff(chunks);
}

std::vector<uint8_t> Chunk(const char* id, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out;
    PutChunk(out, id, data);
    return out;
}

}  // namespace

TEST(AniFile, WrittenSizesFollowTheLayout) {
    const auto images = Frames(3);
    const auto bytes = WriteAni(images);
    // 12 for the RIFF header, 44 for anih, 20 each for rate and seq, 12 for the list's head and 3
    // x 774 for the icons: 2430. The RIFF size leaves out its own first 8 bytes, hence 2422 below.
    ASSERT_EQ(bytes.size(), 2430u);
    EXPECT_EQ(Id(bytes, 0), "RIFF");
    EXPECT_EQ(orv::ReadLe32(bytes.data() + 4), 2422u);
    EXPECT_EQ(Id(bytes, 8), "ACON");
    EXPECT_EQ(Id(bytes, 12), "anih");
    EXPECT_EQ(orv::ReadLe32(bytes.data() + 16), 36u);
    // Header size, frames, steps, width, height, bits, planes, default rate and flags. The default
    // rate 5 is the first frame's own.
    const uint32_t anih[9] = {36, 3, 3, 32, 32, 4, 1, 5, 3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(orv::ReadLe32(bytes.data() + 20 + 4 * i), anih[i]) << i;
    EXPECT_EQ(Id(bytes, 56), "rate");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(orv::ReadLe32(bytes.data() + 64 + 4 * i), 5u + i);
    EXPECT_EQ(Id(bytes, 76), "seq ");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(orv::ReadLe32(bytes.data() + 84 + 4 * i), static_cast<uint32_t>(i));
    EXPECT_EQ(Id(bytes, 96), "LIST");
    // 4 bytes for "fram" and three icon chunks of 8 + 766 bytes.
    EXPECT_EQ(orv::ReadLe32(bytes.data() + 100), 2326u);
    EXPECT_EQ(Id(bytes, 104), "fram");
    // First "icon": a one-image cursor file, the image right after its 22-byte header.
    EXPECT_EQ(Id(bytes, 108), "icon");
    // The image's 744 bytes are a 40-byte header, 16 colours of 4 bytes, 32 rows of 16 bytes and
    // 32 mask rows of 4 bytes.
    EXPECT_EQ(orv::ReadLe32(bytes.data() + 112), 744u + 22);
    const uint8_t* icon = bytes.data() + 116;
    EXPECT_EQ(orv::ReadLe16(icon + 2), 2);
    EXPECT_EQ(orv::ReadLe16(icon + 4), 1);
    const CursorDirEntry e = ReadCursorDirEntry(icon + 6);
    EXPECT_EQ(e.width, 32);
    EXPECT_EQ(e.colorCount, 16);
    EXPECT_EQ(e.hotSpotX, 0);
    EXPECT_EQ(e.bytesInRes, 744u);
    EXPECT_EQ(e.imageOffset, 22u);
    const auto block = BlockBytes(*images[0]);
    EXPECT_TRUE(std::equal(block.begin(), block.end(), icon + 22));
    EXPECT_EQ(AniRiffSize(ImagePointers(images), "", ""), 2422u);

    // With no frames the header still has its defaults.
    const auto empty = WriteAni({});
    // Counts and size are 0 here, while 4 bits, one plane, rate 10 and flags 3 stay.
    const uint32_t none[9] = {36, 0, 0, 0, 0, 4, 1, 10, 3};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(orv::ReadLe32(empty.data() + 20 + 4 * i), none[i]) << i;
}

TEST(AniFile, InfoListHoldsTheTextsWithTheirZerosAndPads) {
    const auto images = Frames(3);
    const auto titled = WriteAni(images, "Hello");
    // The 26 bytes are 8 for the list's id and size, 4 for "INFO", 8 for the INAM head and 6 for
    // "Hello" with its zero. The list's own size is therefore 18.
    ASSERT_EQ(titled.size(), 2430u + 26);
    EXPECT_EQ(Id(titled, 12), "LIST");
    EXPECT_EQ(orv::ReadLe32(titled.data() + 16), 18u);
    EXPECT_EQ(Id(titled, 20), "INFO");
    EXPECT_EQ(Id(titled, 24), "INAM");
    EXPECT_EQ(orv::ReadLe32(titled.data() + 28), 6u);
    EXPECT_EQ(Id(titled, 38), "anih");

    const auto four = WriteAni(images, "Busy");
    // "Busy" and its zero make 5 bytes. The pad byte after them is not counted in the size but
    // moves the next chunk, so anih stands at 38 as it does after "Hello".
    EXPECT_EQ(orv::ReadLe32(four.data() + 28), 5u);
    EXPECT_EQ(std::string(four.begin() + 32, four.begin() + 38), std::string("Busy\0\0", 6));
    EXPECT_EQ(Id(four, 38), "anih");

    // Both texts, stored as Windows-1252.
    const auto both = WriteAni(images, "Caf\xC3\xA9", "\xC2\xA9 Me");
    // The accented letter is two bytes in the UTF-8 given and the single byte E9 in the file, so
    // the text takes 4 bytes and its zero. Reading turns it back into UTF-8.
    EXPECT_EQ(std::string(both.begin() + 32, both.begin() + 37), "Caf\xE9" + std::string(1, '\0'));
    AniContents c = Parse(both);
    EXPECT_EQ(c.title, "Caf\xC3\xA9");
    EXPECT_EQ(c.author, "\xC2\xA9 Me");
    EXPECT_EQ(orv::ReadLe32(both.data() + 4), AniRiffSize(ImagePointers(images), "Caf\xC3\xA9", "\xC2\xA9 Me"));
}

TEST(AniFile, WriteThenReadGivesTheSameFramesAndBytes) {
    IconImageList images;
    images.push_back(MakeImage(32, 32, 32, 1, 3, 4, 7));
    images.push_back(MakeImage(32, 32, 32, 2, 5, 6, 12));
    images.push_back(MakeImage(32, 32, 8, 3, 0, 31, 1));
    // A width of 17 at one bit fills 3 bytes of a row padded to 4, and 65535 is the longest rate a
    // frame holds.
    images.push_back(MakeImage(17, 9, 1, 4, 16, 8, 65535));
    const auto bytes = WriteAni(images, "Spinner", "Someone");
    AniContents c = Parse(bytes);
    ASSERT_EQ(c.steps.size(), 4u);
    EXPECT_EQ(c.stepCount, 4u);
    EXPECT_EQ(c.frameCount, 4u);
    // The first frame's rate becomes the header's default, although each step has its own rate in
    // the table.
    EXPECT_EQ(c.defaultRate, 7);
    EXPECT_EQ(c.title, "Spinner");
    EXPECT_EQ(c.author, "Someone");
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(BlockBytes(*c.steps[i]), BlockBytes(*images[i])) << i;
        EXPECT_EQ(c.steps[i]->m_wHotSpotX, images[i]->m_wHotSpotX) << i;
        EXPECT_EQ(c.steps[i]->m_wHotSpotY, images[i]->m_wHotSpotY) << i;
        EXPECT_EQ(c.steps[i]->m_wRate, images[i]->m_wRate) << i;
    }
    // Writing what was read must give the identical file, so nothing may be lost or reordered on
    // the way through the steps.
    EXPECT_EQ(WriteAni(c.steps, c.title, c.author), bytes);
}

TEST(AniFile, SequenceMapsStepsToFramesWhereverItStands) {
    const auto seq = Chunk("seq ", Le32s({0, 1, 0, 1}));
    const auto rate = Chunk("rate", Le32s({1, 2, 3, 4}));
    const AniContents before = Parse(TwoFrameFile(rate + seq, {}, 4));
    // With seq after the frame list, a reader that paired steps with frames as soon as it met the
    // frames would show only 0 and 1.
    const AniContents after = Parse(TwoFrameFile(rate, seq, 4));
    EXPECT_EQ(StepFrames(before), (std::vector<int>{0, 1, 0, 1}));
    EXPECT_EQ(StepFrames(after), (std::vector<int>{0, 1, 0, 1}));
    ASSERT_EQ(before.steps.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(before.steps[static_cast<size_t>(i)]->m_wRate, i + 1);

    // Without rate and seq: one step per frame at the default rate.
    const AniContents plain = Parse(TwoFrameFile({}, {}));
    EXPECT_EQ(StepFrames(plain), (std::vector<int>{0, 1}));
    // 6 is the rate TwoFrameFile puts into the header.
    for (const auto& s : plain.steps) EXPECT_EQ(s->m_wRate, 6);
}

TEST(AniFile, LongTitlesAndOddChunksAreSteppedOver) {
    const std::string hundred(100, 'T');
    std::vector<uint8_t> info;
    PutChunk(info, "INAM", std::vector<uint8_t>(hundred.begin(), hundred.end()));
    PutChunk(info, "IART", {'A', 'b', 0});
    std::vector<uint8_t> chunks = Chunk("LIST", ListChunkData("INFO", info));
    // An odd-sized unknown chunk with its pad byte, then the rest.
    chunks = chunks + Chunk("junk", {1, 2, 3});
    const AniContents c = Parse(TwoFrameFile({}, chunks));
    // The 100 letters come without a closing zero, so only the chunk's size ends the text, and 80
    // of them are kept.
    EXPECT_EQ(c.title, std::string(80, 'T'));
    EXPECT_EQ(c.author, "Ab");
    EXPECT_EQ(c.steps.size(), 2u);
    // One data byte and one pad byte: a reader that forgot the pad would look for the frame list
    // one byte too early and miss it.
    const AniContents odd = Parse(TwoFrameFile(Chunk("junk", {9}), {}));
    EXPECT_EQ(odd.steps.size(), 2u);
}

TEST(AniFile, PathReaderCanBuildTheFirstStepOnly) {
    orvtest::TempDir dir;
    const auto images = Frames(10, 16, 32);
    ASSERT_TRUE(SaveAniFile(dir / "ten.ani", ImagePointers(images), "", ""));
    IconImageList first;
    // The title starts out filled so that the check below sees it emptied for a file without one,
    // not just left alone.
    std::string title = "x", author = "y";
    // The return value counts the steps of the whole animation, 10, even when only one image is
    // built.
    EXPECT_EQ(ReadAniFileImages(dir / "ten.ani", &first, true, &title, &author), 10);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(BlockBytes(*first[0]), BlockBytes(*images[0]));
    EXPECT_EQ(title, "");
    IconImageList all;
    EXPECT_EQ(ReadAniFileImages(dir / "ten.ani", &all, false, nullptr, nullptr), 10);
    EXPECT_EQ(all.size(), 10u);
    // Without an image list the call still counts the steps.
    EXPECT_EQ(ReadAniFileImages(dir / "ten.ani", nullptr, false, nullptr, nullptr), 10);
    EXPECT_EQ(ReadAniFileImages(dir / "missing.ani", &all, false, nullptr, nullptr), 0);
}

TEST(AniFile, DamagedFilesGiveNoFramesAndNeverReadOutside) {
    const auto good = TwoFrameFile({}, {});
    auto notAcon = good;
    notAcon[8] = 'X';
    auto noIconFlag = good;
    // The flags are the last header field, 32 bytes into the anih data, which starts at 20. The
    // value 2 clears the icon bit, 1, and leaves the sequence bit.
    orv::WriteLe32(noIconFlag.data() + 20 + 32, 2);
    auto noFrames = good;
    // The frame count stands 4 bytes into the anih data.
    orv::WriteLe32(noFrames.data() + 20 + 4, 0);
    auto cutList = good;
    // The sizes in the RIFF and list headers stay as they were, so the list now claims ten bytes
    // more than there are.
    cutList.resize(good.size() - 10);
    auto shortAnih = Riff(Chunk("anih", std::vector<uint8_t>(20, 1)));
    auto hugeRate = TwoFrameFile(Chunk("rate", Le32s({1})), {});
    // 12 for the RIFF header, 44 for anih and 4 for the id lead to the size at 60. Added to the
    // data's position, 64, it passes the largest signed 32-bit number, so a careless sum would
    // wrap and look in range.
    orv::WriteLe32(hugeRate.data() + 12 + 8 + 36 + 4, 0x7FFFFFF0);  // the rate chunk's size
    std::vector<uint8_t> badInfo;
    PutChunk(badInfo, "INAM", {'a', 0});
    // The text has 2 bytes and claims 100. Those would still lie inside the file, because the
    // frames follow, so it is the list's end that has to bound the chunk.
    orv::WriteLe32(badInfo.data() + 4, 100);
    auto infoPastList = TwoFrameFile(Chunk("LIST", ListChunkData("INFO", badInfo)), {});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"not ACON", notAcon},         {"no icon flag", noIconFlag},     {"no frames", noFrames},
                 {"frame list cut", cutList},   {"anih of 20 bytes", shortAnih},  {"rate past the end", hugeRate},
                 {"INAM past its list", infoPastList}, {"RIFF alone", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'C', 'O', 'N'}},
                 {"no anih", Riff(Chunk("LIST", ListChunkData("fram", Chunk("icon", IconChunkData(*MakeImage(8, 8, 1))))))}};
    for (const Case& c : cases) {
        AniContents contents;
        EXPECT_FALSE(ParseAni(c.bytes.data(), c.bytes.size(), contents)) << c.what;
        // A refusal must leave nothing half read behind: the steps, and below the image list, stay
        // empty.
        EXPECT_TRUE(contents.steps.empty()) << c.what;
        IconImageList images;
        std::string t, a;
        int rate = 0;
        EXPECT_FALSE(ReadAniFromMemory(c.bytes.data(), c.bytes.size(), images, t, a, rate)) << c.what;
        EXPECT_TRUE(images.empty()) << c.what;
    }
    // A trailing chunk we would skip anyway may be cut short.
    auto trailing = good;
    // The chunk claims 200 bytes and brings 2. The same cut in the frame list is refused above,
    // because frames would be missing.
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k', 200, 0, 0, 0, 1, 2});
    EXPECT_EQ(Parse(trailing).steps.size(), 2u);
}

TEST(AniFile, TablesAreBoundedByTheHeaderAndTheFramesPresent) {
    // rate and seq before the anih are ignored; a sequence naming frames that do not exist
    // drops those steps; a step count far beyond the data builds only the steps that exist.
    std::vector<uint8_t> early = Chunk("rate", Le32s({99, 99})) + Chunk("seq ", Le32s({1, 1}));
    std::vector<uint8_t> chunks = early;
    PutChunk(chunks, "anih", AnihData(2, 2, 6));
    std::vector<uint8_t> fram;
    for (int i = 0; i < 2; ++i) PutChunk(fram, "icon", IconChunkData(*MakeImage(8, 8, 1, i + 1, static_cast<uint16_t>(i))));
    PutChunk(chunks, "LIST", ListChunkData("fram", fram));
    const AniContents ignored = Parse(Riff(chunks));
    EXPECT_EQ(StepFrames(ignored), (std::vector<int>{0, 1}));
    for (const auto& s : ignored.steps) EXPECT_EQ(s->m_wRate, 6);

    // Of the five entries, 7 and 0xFFFFFFFF name no frame. The other three keep their order, and
    // stepCount says 3, not the header's 5.
    const AniContents missing = Parse(TwoFrameFile(Chunk("seq ", Le32s({0, 7, 1, 0xFFFFFFFF, 1})), {}, 5));
    EXPECT_EQ(StepFrames(missing), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(missing.stepCount, 3u);

    // Without a seq chunk, step i shows frame i, so the steps end with the two frames however many
    // the header promises.
    const AniContents huge = Parse(TwoFrameFile({}, {}, 0xFFFFFFFF));
    EXPECT_EQ(StepFrames(huge), (std::vector<int>{0, 1}));

    // More rates than steps: the extra ones are not used.
    const AniContents extra = Parse(TwoFrameFile(Chunk("rate", Le32s({3, 4, 5, 6, 7})), {}));
    ASSERT_EQ(extra.steps.size(), 2u);
    // The second step takes the second rate; 5, 6 and 7 find no step.
    EXPECT_EQ(extra.steps[1]->m_wRate, 4);
}

TEST(AniFile, PngFramesLoadAndBrokenFramesDropTheirSteps) {
    const auto png = EncodePng(16, 16, PatternRgba(16, 16));
    // A one-image cursor file holding the PNG stream, hot spot (4, 9).
    const auto pngFrame = BuildCurIco(2, {{png, 4, 9}});
    auto broken = IconChunkData(*MakeImage(8, 8, 1));
    // Byte 22 is the first of the image, after 6 bytes of file header and one directory entry of
    // 16.
    broken[22] = 0;  // the frame's header size is no longer 40
    std::vector<uint8_t> fram = Chunk("icon", pngFrame) + Chunk("icon", broken) +
                                Chunk("icon", IconChunkData(*MakeImage(8, 8, 1, 3, 2)));
    std::vector<uint8_t> chunks = Chunk("anih", AnihData(3, 3, 6)) + Chunk("LIST", ListChunkData("fram", fram));
    const AniContents c = Parse(Riff(chunks));
    // Three frames and no seq would give three steps; the broken middle frame takes its step with
    // it. The last step must then be the third frame, known by its hot spot x of 2, not a shifted
    // one.
    ASSERT_EQ(c.steps.size(), 2u);
    EXPECT_TRUE(c.steps[0]->m_bPngCompressed);
    EXPECT_EQ(c.steps[0]->GetBitCount(), 32);
    EXPECT_EQ(c.steps[0]->m_wHotSpotX, 4);
    EXPECT_EQ(c.steps[0]->m_wHotSpotY, 9);
    EXPECT_EQ(c.steps[1]->m_wHotSpotX, 2);

    // Writing keeps the bitmap form, which reads back the same.
    const auto written = WriteAni(c.steps);
    const AniContents back = Parse(written);
    ASSERT_EQ(back.steps.size(), 2u);
    EXPECT_FALSE(back.steps[0]->m_bPngCompressed);
    EXPECT_EQ(BlockBytes(*back.steps[0]), BlockBytes(*c.steps[0]));
}

// True does not mean that there are frames: 64 bytes of 'x' give true and no images, so a caller
// has to look at the list too. Only the 5-byte file counts as a failed read.
TEST(AniFile, HandleReaderFailsOnlyWithoutEightBytes) {
    orvtest::TempDir dir;
    orvtest::WriteAll(dir / "short.ani", {'R', 'I', 'F', 'F', 0});
    orvtest::WriteAll(dir / "other.ani", std::vector<uint8_t>(64, 'x'));
    ASSERT_TRUE(SaveAniFile(dir / "good.ani", ImagePointers(Frames(2)), "T", "A"));
    struct Case {
        const char* file;
        bool result;
        size_t steps;
    } cases[] = {{"short.ani", false, 0}, {"other.ani", true, 0}, {"good.ani", true, 2}};
    for (const Case& c : cases) {
        const FileHandle fd = OpenFileForRead(dir / c.file);
        ASSERT_NE(fd, kInvalidFileHandle);
        IconImageList images;
        std::string title, author;
        int rate = 0;
        EXPECT_EQ(ReadAniImagesFromHandle(fd, images, title, author, rate), c.result) << c.file;
        EXPECT_EQ(images.size(), c.steps) << c.file;
        CloseFileHandle(fd);
    }
    IconImageList images;
    std::string t, a;
    int rate = 0;
    // A null buffer is refused whatever length comes with it.
    EXPECT_FALSE(ReadAniFromMemory(nullptr, 10, images, t, a, rate));
}

TEST(AniFile, StepsSharingOneLargeFrameCannotMultiplyIt) {
    // One frame is 1024 x 1024 x 4 bytes, 4 MiB. Seventy steps would make 280 MiB of it from a
    // file of little more than 4 MiB, while ten make 40 MiB. The table keeps 70 entries in both
    // files, so the header's step count alone makes the difference.
    std::vector<uint32_t> seq(70, 0);
    const std::vector<uint8_t> fram = Chunk("icon", IconChunkData(*MakeImage(1024, 1024, 32)));
    const auto file = [&](uint32_t steps) {
        return Riff(Chunk("anih", AnihData(1, steps, 6)) + Chunk("seq ", Le32s(seq)) +
                    Chunk("LIST", ListChunkData("fram", fram)));
    };
    AniContents c;
    const auto many = file(70);
    EXPECT_FALSE(ParseAni(many.data(), many.size(), c));
    EXPECT_TRUE(c.steps.empty());
    const auto few = file(10);
    EXPECT_TRUE(ParseAni(few.data(), few.size(), c));
    EXPECT_EQ(c.steps.size(), 10u);
}

// The first step alone (a thumbnail, a file list's frame count) gives the answer the whole read
// gives: a file of many steps over one frame that the whole read refuses is refused there too.
TEST(AniFile, FirstStepAndWholeReadGiveOneAnswer) {
    orvtest::TempDir dir;
    const std::vector<uint8_t> fram = Chunk("icon", IconChunkData(*MakeImage(256, 256, 32)));
    // A frame has 256 KiB of pixels: ten steps make 2.5 MiB and are read, a thousand make 250 MiB
    // and are refused. A reader that built only the first step without weighing the rest would
    // answer 1000 for the second file.
    for (const uint32_t steps : {10u, 1000u}) {
        SCOPED_TRACE(steps);
        const std::vector<uint32_t> seq(steps, 0);
        const auto file = dir / ("steps" + std::to_string(steps) + ".ani");
        orvtest::WriteAll(file, Riff(Chunk("anih", AnihData(1, steps, 6)) + Chunk("seq ", Le32s(seq)) +
                                     Chunk("LIST", ListChunkData("fram", fram))));
        IconImageList first, all;
        const int firstCount = ReadAniFileImages(file, &first, true, nullptr, nullptr);
        const int wholeCount = ReadAniFileImages(file, &all, false, nullptr, nullptr);
        EXPECT_EQ(firstCount, wholeCount);
        EXPECT_EQ(first.empty(), all.empty());
        EXPECT_EQ(wholeCount, steps == 10u ? 10 : 0);
        // At most one, since the refused file gives none.
        EXPECT_LE(first.size(), 1u);
    }
}

// Frames that hold several sizes keep them all: each frame's other images come back after its
// first one, byte for byte, also for steps that show one frame twice; broken entries are left out
// as before, and entries that multiply one large stream are refused like any other image.
TEST(AniFile, FramesKeepTheirOtherImages) {
    std::vector<uint8_t> fram;
    for (int i = 0; i < 3; ++i) PutChunk(fram, "icon", TwoSizeFrame(i));
    const auto original = Riff(Chunk("anih", AnihData(3, 4, 6)) + Chunk("seq ", Le32s({0, 1, 2, 1})) +
                               Chunk("LIST", ListChunkData("fram", fram)));
    AniContents c = Parse(original);
    ASSERT_EQ(c.steps.size(), 4u);
    const auto written = WriteAni(c.steps);
    const std::vector<std::vector<uint8_t>> chunks = IconChunks(written);
    ASSERT_EQ(chunks.size(), 4u);
    // The writer stores one frame for each step, so three frames shown in four steps become four
    // icon chunks, and the last repeats frame 1.
    for (size_t j = 0; j < 4; ++j) EXPECT_EQ(chunks[j], TwoSizeFrame(j == 3 ? 1 : static_cast<int>(j))) << j;
    EXPECT_EQ(Parse(written).steps.size(), 4u);
    // From here on frames and steps match one to one, so another round changes nothing.
    EXPECT_EQ(WriteAni(Parse(written).steps), written);

    // An entry pointing past its chunk is dropped; the frame and its good entries stay.
    std::vector<uint8_t> broken = TwoSizeFrame(0);
    // The directory of two entries ends at 6 + 2 x 16 = 38, and the third entry is read from
    // there.
    broken[4] = 3;  // a third entry, read from the first image's header: its offset is far out
    AniContents b = Parse(Riff(Chunk("anih", AnihData(1, 1, 6)) + Chunk("LIST", ListChunkData("fram", Chunk("icon", broken)))));
    ASSERT_EQ(b.steps.size(), 1u);
    ASSERT_TRUE(b.steps[0]->m_pOtherImages);
    // The frame's first image is the step itself; this list holds just the second size.
    EXPECT_EQ(b.steps[0]->m_pOtherImages->size(), 1u);

    const auto hostile = Riff(Chunk("anih", AnihData(1, 1, 6)) +
                              Chunk("LIST", ListChunkData("fram", Chunk("icon", ManyEntriesOneLargePng(300)))));
    // Here the whole file is refused, unlike the single bad entry above, which is only left out.
    EXPECT_FALSE(ParseAni(hostile.data(), hostile.size(), c));
}

// Frames stored as icon files hold planes and bit count where a cursor's directory holds the hot
// spot: such a frame takes its centre, in each of its sizes, and is written back so.
TEST(AniFile, IconFramesTakeTheirCentreAsHotSpot) {
    const auto small = MakeImage(32, 32, 32, 1);
    const auto large = MakeImage(48, 48, 8, 2);
    // Read as a cursor's directory, these entries would give the hot spots (1, 32) and (1, 8).
    const auto frame = BuildCurIco(1, {{BlockBytes(*small), 1, 32, 32, 32, 0}, {BlockBytes(*large), 1, 8, 48, 48, 0}});
    AniContents c = Parse(Riff(Chunk("anih", AnihData(1, 1, 6)) + Chunk("LIST", ListChunkData("fram", Chunk("icon", frame)))));
    ASSERT_EQ(c.steps.size(), 1u);
    EXPECT_EQ(c.steps[0]->m_wHotSpotX, 16);
    EXPECT_EQ(c.steps[0]->m_wHotSpotY, 16);
    const auto chunks = IconChunks(WriteAni(c.steps));
    ASSERT_EQ(chunks.size(), 1u);
    const std::vector<uint8_t>& written = chunks[0];
    ASSERT_GE(written.size(), 6u + 2 * 16);
    EXPECT_EQ(orv::ReadLe16(written.data() + 2), 2) << "written as a cursor";
    // A directory entry takes 16 bytes after the 6-byte header, with the hot spot x at 4 and y at
    // 6 in it, so the second entry starts at 22. Half of 32 is 16, and half of 48 is 24.
    EXPECT_EQ(orv::ReadLe16(written.data() + 6 + 4), 16);
    EXPECT_EQ(orv::ReadLe16(written.data() + 6 + 6), 16);
    EXPECT_EQ(orv::ReadLe16(written.data() + 22 + 4), 24) << "the other size's centre";
    EXPECT_EQ(orv::ReadLe16(written.data() + 22 + 6), 24);
    // A cursor frame keeps the hot spots its directory gives.
    c = Parse(TwoSizeAni(1));
    ASSERT_EQ(c.steps.size(), 1u);
    EXPECT_EQ(IconChunks(WriteAni(c.steps))[0], TwoSizeFrame(0));
}

// A display time beyond 16 bits is the longest a frame holds, not its low 16 bits.
TEST(AniFile, RatesBeyondSixteenBitsAreCapped) {
    // Their low 16 bits would be 4464 and 0, turning the longest waits into short ones.
    AniContents c = Parse(TwoFrameFile(Chunk("rate", Le32s({70000, 65536})), {}));
    ASSERT_EQ(c.steps.size(), 2u);
    EXPECT_EQ(c.steps[0]->m_wRate, 65535);
    EXPECT_EQ(c.steps[1]->m_wRate, 65535);
    // 65535 itself is still in range and passes unchanged, and the small rate beside it is not
    // touched.
    c = Parse(TwoFrameFile(Chunk("rate", Le32s({65535, 7})), {}));
    ASSERT_EQ(c.steps.size(), 2u);
    EXPECT_EQ(c.steps[0]->m_wRate, 65535);
    EXPECT_EQ(c.steps[1]->m_wRate, 7);
}
