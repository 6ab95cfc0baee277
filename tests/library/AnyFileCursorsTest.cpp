/*
 * Checks how cursors and images are taken out of cursor, icon, animated, Macintosh, library and
 * program files. Fixtures build the files in a temporary folder, and the readers append what they
 * find to an IconGroupArray. Group readers put the images of a file into one group, while format
 * and frame readers make one group for each image. LoadCursorsFromFile and LoadFileImagesIntoArray
 * pick the reader by file kind and return a count. Two tests also go the other way and write
 * cursor files, which are then read back or listed by icotool.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/CurIcoFile.h"
#include "cursor/CursorFixtures.h"
#include "library/AnyFileCursors.h"
#include "library/BlankDll.h"
#include "library/CursorGroupFixtures.h"
#include "library/CursorLibrary.h"
#include "library/ResourceUpdate.h"

using namespace orv;
using namespace orvtest;
namespace fs = std::filesystem;

namespace {

using Reader = void (*)(IconGroupArray&, const fs::path&);

std::vector<uint8_t> Block(int w, int bits, uint32_t seed) {
    return cursortest::BlockBytes(*cursortest::MakeImage(w, w, bits, seed));
}

// A cursor or icon file of three images whose entries carry the words (5, 7).
std::vector<uint8_t> ThreeImageFile(uint16_t type, bool damageSecond = false) {
    // In a cursor file the two words are the hot spot; in an icon file the same places hold the
    // planes and the bit count.
    std::vector<cursortest::RawEntry> entries = {
        {Block(16, 4, 1), 5, 7, 16, 16, 16}, {Block(32, 32, 2), 5, 7, 32, 32, 0}, {Block(48, 8, 3), 5, 7, 48, 48, 0}};
    // The block keeps its length, so the directory with its offsets stays valid and only this one
    // image cannot be read.
    if (damageSecond) entries[1].data.assign(entries[1].data.size(), 0xAB);
    return cursortest::BuildCurIco(type, entries);
}

// Puts all images into one string in their order, so a single comparison checks number, order and
// hot spots.
std::string HotSpots(const IconGroupArray& array) {
    std::string out;
    for (const auto& group : array)
        for (const auto& image : group->m_arrImages)
            out += "(" + std::to_string(image->m_wHotSpotX) + "," + std::to_string(image->m_wHotSpotY) + ")";
    return out;
}

}  // namespace

TEST(AnyFileCursors, IconAndCursorFileReaders) {
    struct Case {
        const char* label;
        std::vector<uint8_t> file;
        Reader reader;
        size_t groups;
        std::string hotSpots;
    };
    const std::vector<uint8_t> cur = ThreeImageFile(2), damaged = ThreeImageFile(2, true);
    std::vector<uint8_t> type3 = cur, noImages = cur;
    // Byte 2 is the low byte of the type word and byte 4 that of the image count.
    type3[2] = 3;
    noImages[4] = 0;
    // Group readers take all or nothing: one damaged image leaves no group. Format readers keep
    // what came before the damage, here the first of three images, and do not go on to the third.
    // The icon readers clear the hot spots even though the file is of the cursor type.
    const std::vector<Case> cases = {
        {"cursor group", cur, LoadCurFileGroup, 1, "(5,7)(5,7)(5,7)"},
        {"icon group", cur, LoadIconFileGroup, 1, "(0,0)(0,0)(0,0)"},
        {"cursor formats", cur, LoadCursorFileFormats, 3, "(5,7)(5,7)(5,7)"},
        {"icon formats", cur, LoadIconFileFormats, 3, "(0,0)(0,0)(0,0)"},
        {"damaged cursor group", damaged, LoadCurFileGroup, 0, ""},
        {"damaged icon group", damaged, LoadIconFileGroup, 0, ""},
        {"damaged cursor formats", damaged, LoadCursorFileFormats, 1, "(5,7)"},
        {"damaged icon formats", damaged, LoadIconFileFormats, 1, "(0,0)"},
        {"type 3", type3, LoadCurFileGroup, 0, ""},
        {"type 3 formats", type3, LoadCursorFileFormats, 0, ""},
        {"no images", noImages, LoadIconFileGroup, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        WriteAll(dir / "file.cur", c.file);
        IconGroupArray array;
        // An entry that is already there shows that readers append and that a failed read leaves
        // the array as it was.
        array.push_back(StaticCursor("kept", {{16, 16, 1}}));
        c.reader(array, dir / "file.cur");
        ASSERT_EQ(array.size(), 1 + c.groups);
        EXPECT_EQ(array[0]->m_strName, "kept");
        // Removed so that HotSpots sees only what the reader added.
        array.erase(array.begin());
        EXPECT_EQ(HotSpots(array), c.hotSpots);
        for (const auto& group : array) {
            EXPECT_FALSE(group->m_bAnimated);
            EXPECT_EQ(group->m_strName, "");
        }
    }
}

TEST(AnyFileCursors, PngImagesOfCursorFilesAreDecodedAt32Bits) {
    // In a cursor file the word at offset 6 is the hot spot y, not a bit count.
    const std::vector<uint8_t> png = cursortest::EncodePng(24, 24, cursortest::PatternRgba(24, 24));
    for (uint16_t type : {uint16_t(1), uint16_t(2)}) {
        SCOPED_TRACE(type);
        TempDir dir;
        WriteAll(dir / "file.cur", cursortest::BuildCurIco(type, {{png, 3, 8, 24, 24, 0}}));
        IconGroupArray array;
        LoadCurFileGroup(array, dir / "file.cur");
        ASSERT_EQ(array.size(), 1u);
        ASSERT_EQ(array[0]->GetImageCount(), 1);
        const CIconImage& image = *array[0]->GetImage(0);
        EXPECT_EQ(image.m_nWidth, 24);
        // For type 1 the word 8 is taken as the bit count and the image comes out at 8 bits. For
        // type 2 the same word is only the hot spot, so the PNG stays at 32.
        EXPECT_EQ(image.GetBitCount(), type == 2 ? 32 : 8);
        EXPECT_EQ(image.m_wHotSpotY, 8);
    }
}

TEST(AnyFileCursors, AnimatedCursorFiles) {
    IconImageList frames;
    // Every frame has its own seed and its own rate, from 3 to 10, so lost or swapped frames show
    // in the checks below.
    for (uint32_t i = 0; i < 8; ++i)
        frames.push_back(cursortest::MakeImage(32, 32, 32, 100 + i, 4, 5, uint16_t(3 + i)));
    TempDir dir;
    ASSERT_TRUE(SaveAniFile(dir / "spin.ani", ImagePointers(frames), "Spinner", "Me"));

    IconGroupArray one;
    LoadAniFileGroup(one, dir / "spin.ani");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0]->m_bAnimated);
    EXPECT_EQ(one[0]->m_strTitle, "Spinner");
    EXPECT_EQ(one[0]->m_strAuthor, "Me");
    ASSERT_EQ(one[0]->GetImageCount(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(cursortest::BlockBytes(*one[0]->GetImage(i)), cursortest::BlockBytes(*frames[size_t(i)]));
        EXPECT_EQ(one[0]->GetImage(i)->m_wRate, 3 + i);
    }

    // LoadCursorFileFormats must recognise an animated file and give the same result as the frame
    // reader: still groups without the title of the file.
    for (Reader reader : {LoadAniFileFrames, LoadCursorFileFormats}) {
        IconGroupArray each;
        reader(each, dir / "spin.ani");
        ASSERT_EQ(each.size(), 8u);
        for (size_t i = 0; i < 8; ++i) {
            EXPECT_FALSE(each[i]->m_bAnimated);
            EXPECT_EQ(each[i]->m_strTitle, "");
            EXPECT_EQ(cursortest::BlockBytes(*each[i]->GetImage(0)), cursortest::BlockBytes(*frames[i]));
        }
    }
    // The RIFF and ACON marks are in place, but four dots stand where the length belongs and no
    // chunk follows.
    WriteText(dir / "bad.ani", "RIFF....ACON");
    IconGroupArray none;
    LoadAniFileGroup(none, dir / "bad.ani");
    EXPECT_TRUE(none.empty());
}

TEST(AnyFileCursors, DispatchersChooseTheReaderByFileKind) {
    TempDir dir;
    const std::vector<uint8_t> cur = ThreeImageFile(2);
    // The same cursor bytes go out under four names, so different results below come from the name
    // alone.
    WriteAll(dir / "a.cur", cur);
    WriteAll(dir / "a.ico", cur);
    WriteAll(dir / "a.icns", cur);
    WriteAll(dir / "a.png", cur);
    IconImageList frames;
    frames.push_back(cursortest::MakeImage(16, 16, 4, 1));
    ASSERT_TRUE(SaveAniFile(dir / "a.ani", ImagePointers(frames), "", ""));
    IconGroupArray lib;
    lib.push_back(StaticCursor("x", {{16, 16, 4}}));
    lib.push_back(StaticCursor("y", {{16, 16, 4}}));
    ASSERT_TRUE(WriteCursorLibraryDll(dir / "a.cul", GroupPointers(lib)).ok());

    // A program with one cursor and one icon.
    std::vector<uint8_t> directory = {0, 0, 2, 0, 1, 0, 16, 16, 16, 0, 1, 0, 4, 0, 0, 0, 0, 0, 1, 0};
    // A cursor resource starts with its hot spot, two 16-bit words, before the image block. An
    // icon resource has no such words, which is why the plain block is stored for it further down.
    std::vector<uint8_t> cursorData = {0, 0, 0, 0};
    const auto block = Block(16, 4, 9);
    cursorData.insert(cursorData.end(), block.begin(), block.end());
    ResourceUpdate update;
    ASSERT_TRUE(update.BeginImage(MakeBlankDll(), false));
    // Types 12 and 1 are the cursor directory and the cursor image, 14 and 3 the same pair for
    // icons. Both directories refer to image 1, which is no clash because the types differ.
    update.Update(12, 1, 0x409, directory.data(), directory.size());
    update.Update(1, 1, 0x409, cursorData.data(), cursorData.size());
    // Turns the cursor directory into an icon directory by its type word; the rest is used again
    // unchanged.
    directory[2] = 1;
    update.Update(14, 1, 0x409, directory.data(), directory.size());
    update.Update(3, 1, 0x409, block.data(), block.size());
    std::vector<uint8_t> program;
    ASSERT_TRUE(update.BuildImage(program));
    for (const char* name : {"a.exe", "a.dll", "a.ocx", "a.drv", "a.cpl", "a.scr"}) WriteAll(dir / name, program);

    struct Case {
        const char* name;
        int cursors;
        int images;
    };
    // The two counts are separate: an icon file offers an image but no cursor, a library two
    // cursors but no images. A kind that is not handled and a missing file both give 0.
    const std::vector<Case> cases = {{"a.cur", 1, 1}, {"a.ico", 0, 1}, {"a.ani", 1, 1}, {"a.icns", 0, 0},
                                     {"a.png", 0, 0}, {"a.cul", 2, 0}, {"a.exe", 1, 1}, {"a.dll", 1, 1},
                                     {"a.ocx", 1, 1}, {"a.drv", 1, 1}, {"a.cpl", 1, 1}, {"a.scr", 1, 1},
                                     {"missing.cur", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IconGroupArray cursors, images;
        EXPECT_EQ(LoadCursorsFromFile(cursors, dir / c.name), c.cursors);
        EXPECT_EQ(LoadFileImagesIntoArray(images, dir / c.name), c.images);
    }
    IconGroupArray twice;
    LoadCursorsFromFile(twice, dir / "a.cul");
    // The returned number is the size of the array after loading, 2 from the library plus 1, and
    // not just what this call added.
    EXPECT_EQ(LoadCursorsFromFile(twice, dir / "a.cur"), 3);
}

TEST(AnyFileCursors, IcotoolReadsCursorsTakenFromALibrary) {
    if (!HasProgram("icotool")) GTEST_SKIP() << "icotool is not installed";
    IconGroupArray lib;
    // Sizes, depths and hot spots all differ, so an image listed in the wrong place cannot match.
    lib.push_back(StaticCursor("Arrow", {{32, 32, 32, 3, 4}, {16, 16, 4, 1, 2}, {48, 48, 8, 47, 47}}));
    TempDir dir;
    ASSERT_TRUE(WriteCursorLibraryDll(dir / "lib.cul", GroupPointers(lib)).ok());
    IconGroupArray back;
    ASSERT_EQ(LoadCursorsFromFile(back, dir / "lib.cul"), 1);
    ASSERT_TRUE(back[0]->SaveAsCurFile(dir / "arrow.cur"));

    std::string listing;
    ASSERT_EQ(RunCommand("icotool -l '" + (dir / "arrow.cur").string() + "' 2>/dev/null", &listing), 0);
    std::istringstream lines(listing);
    std::string line;
    // icotool prints one line for each image in file order, so lines and images are walked
    // together.
    for (const auto& image : back[0]->m_arrImages) {
        ASSERT_TRUE(std::getline(lines, line)) << listing;
        std::ostringstream want;
        // Up to 8 bits the palette has 1 << bits colours, so 4 gives 16 and 8 gives 256; at 32
        // bits it is listed as 0.
        const int bits = image->GetBitCount();
        want << "--width=" << image->m_nWidth << " --height=" << image->m_nHeight << " --bit-depth=" << bits
             << " --palette-size=" << (bits <= 8 ? 1 << bits : 0) << " --hotspot-x=" << image->m_wHotSpotX
             << " --hotspot-y=" << image->m_wHotSpotY;
        EXPECT_NE(line.find(want.str()), std::string::npos) << line;
    }
    // A further line would mean that the file holds more images than were saved.
    EXPECT_FALSE(std::getline(lines, line)) << line;
}

namespace {

// The fields of an editable format that the cursor file writer and the sort use.
struct Format {
    int m_nBitCount = 0, m_nWidth = 0, m_nHeight = 0;
    CIconImage m_iconImage;
    int refreshed = 0;
    // Counts the calls, so the test can see that the writer brings each image up to date before
    // using it.
    void UpdateIconImage() { ++refreshed; }
};

std::unique_ptr<Format> MakeFormat(int bits, int w, int h) {
    auto f = std::make_unique<Format>();
    f->m_nBitCount = bits, f->m_nWidth = w, f->m_nHeight = h;
    // The hot spot x is the width less one, which ties each written image to its format.
    f->m_iconImage.CopyFrom(*cursortest::MakeImage(w, h, bits, uint32_t(bits + w), uint16_t(w - 1), 1));
    return f;
}

}  // namespace

TEST(AnyFileCursors, FormatsSortAndWriteAsOneCursorFile) {
    std::vector<std::unique_ptr<Format>> formats;
    formats.push_back(MakeFormat(8, 32, 32));
    formats.push_back(MakeFormat(32, 16, 16));
    formats.push_back(MakeFormat(32, 48, 48));
    // The same depth and size as the second entry, so only its address tells the two apart after
    // the sort.
    formats.push_back(MakeFormat(32, 16, 16));
    const Format* firstSmall = formats[1].get();
    SortIconGroupFormats(formats);
    std::vector<std::string> order;
    for (const auto& f : formats) order.push_back(std::to_string(f->m_nBitCount) + "/" + std::to_string(f->m_nWidth));
    // Deeper formats come first, and within one depth the wider ones.
    EXPECT_EQ(order, (std::vector<std::string>{"32/48", "32/16", "32/16", "8/32"}));
    EXPECT_EQ(formats[1].get(), firstSmall);  // equal formats keep their order

    TempDir dir;
    // An empty list is refused before a file is made. The call also shows that the writer takes
    // plain pointers as well as the owning ones used below.
    EXPECT_FALSE(WriteCurFile(std::vector<Format*>{}, dir / "none.cur"));
    EXPECT_FALSE(fs::exists(dir / "none.cur"));
    ASSERT_TRUE(WriteCurFile(formats, dir / "formats.cur"));
    IconGroupArray back;
    LoadCursorFileFormats(back, dir / "formats.cur");
    ASSERT_EQ(back.size(), formats.size());
    for (size_t i = 0; i < formats.size(); ++i) {
        // Exactly once for each format: the sort does not refresh, and the writer does not do it
        // twice.
        EXPECT_EQ(formats[i]->refreshed, 1);
        EXPECT_EQ(cursortest::BlockBytes(*back[i]->GetImage(0)), cursortest::BlockBytes(formats[i]->m_iconImage));
        EXPECT_EQ(back[i]->GetImage(0)->m_wHotSpotX, formats[i]->m_nWidth - 1);
    }
}

namespace {

// Icon family numbers have their high byte first, so 264 is written as 00 00 01 08.
void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

// An icon family: "icns", its length, then each element's type, length and data.
std::vector<uint8_t> IconFamily(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& elements) {
    std::vector<uint8_t> body;
    for (const auto& [type, data] : elements) {
        body.insert(body.end(), type.begin(), type.end());
        // The length counts the 8 bytes of type and length too: the 256 bytes of a 32 x 32 image
        // with mask give 264.
        Be32(body, uint32_t(8 + data.size()));
        body.insert(body.end(), data.begin(), data.end());
    }
    std::vector<uint8_t> family = {'i', 'c', 'n', 's'};
    Be32(family, uint32_t(8 + body.size()));
    family.insert(family.end(), body.begin(), body.end());
    return family;
}

// A 1-bit image with its mask: a diagonal on an opaque square.
std::vector<uint8_t> MonoWithMask(int side) {
    // Rows are whole bytes, so the side has to be a multiple of 8.
    const size_t row = size_t(side) / 8;
    std::vector<uint8_t> data(2 * row * size_t(side), 0);
    for (int y = 0; y < side; ++y) {
        // The highest bit is the leftmost pixel: row 10 sets 0x20 in its byte 1. The image fills
        // the first half of the data and the mask the second.
        data[row * size_t(y) + size_t(y) / 8] |= uint8_t(0x80 >> (y % 8));
        for (size_t x = 0; x < row; ++x) data[row * size_t(side + y) + x] = 0xFF;
    }
    return data;
}

}  // namespace

TEST(AnyFileCursors, EntriesSharingOneLargeStreamAreRefused) {
    // About 11 KB whose 300 entries name one 1024 x 1024 PNG stream: 1.3 GB if each got its image.
    TempDir dir;
    const std::vector<uint8_t> bytes = cursortest::ManyEntriesOneLargePng();
    ASSERT_LT(bytes.size(), 16000u);
    for (const char* name : {"many.cur", "many.ico"}) WriteAll(dir / name, bytes);
    const uint64_t oneImage = IconResourceSize(cursortest::kLargePngSide, cursortest::kLargePngSide, 0, true);
    const std::vector<std::pair<const char*, std::function<void(IconGroupArray&)>>> readers = {
        {"LoadCurFileGroup", [&](IconGroupArray& a) { LoadCurFileGroup(a, dir / "many.cur"); }},
        {"LoadCursorFileFormats", [&](IconGroupArray& a) { LoadCursorFileFormats(a, dir / "many.cur"); }},
        {"LoadFileImagesIntoArray", [&](IconGroupArray& a) { LoadFileImagesIntoArray(a, dir / "many.ico"); }},
    };
    for (const auto& [label, read] : readers) {
        SCOPED_TRACE(label);
        // Called for its effect: taking the value resets it, so the reading after the loader
        // belongs to that loader alone.
        TakeLargestCursorImageReading();
        IconGroupArray array;
        read(array);
        EXPECT_TRUE(array.empty());
        const uint64_t built = TakeLargestCursorImageReading();
        // The total must pass the limit, but by no more than one image. This shows that the reader
        // gives up at the image that crosses it instead of building all 300 and refusing
        // afterwards.
        EXPECT_GT(built, kMaxDecodedCursorBytes);
        EXPECT_LE(built, kMaxDecodedCursorBytes + oneImage);
    }
}

TEST(AnyFileCursors, MacintoshIconFiles) {
    // The larger icon comes first, and the checks below count on that order.
    const std::vector<uint8_t> family = IconFamily({{"ICN#", MonoWithMask(32)}, {"ics#", MonoWithMask(16)}});
    std::vector<uint8_t> macBinary(128, 0);  // a MacBinary header, the family in the resource fork
    macBinary.insert(macBinary.end(), family.begin(), family.end());
    TempDir dir;
    WriteAll(dir / "a.icns", family);
    WriteAll(dir / "b.rsc", macBinary);
    for (const char* name : {"a.icns", "b.rsc"}) {
        SCOPED_TRACE(name);
        IconGroupArray one;
        LoadIconFileGroup(one, dir / name);
        ASSERT_EQ(one.size(), 1u);
        // The two sizes share one group that is marked as animated; read as formats, each becomes
        // a still group of its own.
        EXPECT_TRUE(one[0]->m_bAnimated);
        ASSERT_EQ(one[0]->GetImageCount(), 2);
        EXPECT_EQ(one[0]->GetImage(0)->m_nWidth, 32);
        EXPECT_EQ(one[0]->GetImage(0)->GetBitCount(), 1);

        IconGroupArray each;
        LoadIconFileFormats(each, dir / name);
        ASSERT_EQ(each.size(), 2u);
        EXPECT_FALSE(each[0]->m_bAnimated);
        EXPECT_EQ(each[0]->GetImage(0)->m_nWidth, 32);  // in the order of the elements
        EXPECT_EQ(each[1]->GetImage(0)->m_nWidth, 16);
        EXPECT_EQ(cursortest::BlockBytes(*each[1]->GetImage(0)), cursortest::BlockBytes(*one[0]->GetImage(1)));

        IconGroupArray cursors, images;
        // The dispatchers take nothing from these files, so Macintosh icons come only through the
        // two icon readers above.
        EXPECT_EQ(LoadCursorsFromFile(cursors, dir / name), 0);
        EXPECT_EQ(LoadFileImagesIntoArray(images, dir / name), 0);
    }
    // The mark is right, but the text after it is read as a length and leads to no element; both
    // readers must add nothing.
    WriteText(dir / "c.icns", "icns but nothing else");
    IconGroupArray none;
    LoadIconFileGroup(none, dir / "c.icns");
    LoadIconFileFormats(none, dir / "c.icns");
    EXPECT_TRUE(none.empty());
}
