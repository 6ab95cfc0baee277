/*
 * Checks how cursors and icons are read out of NE and PE modules that the tests build in memory or
 * write to a temporary folder. Small helpers append little-endian fields to form directories and
 * images, and NeModule or PeModule packs these as resources into a whole module. The readers
 * append groups to an IconGroupArray and return a ModuleReadResult, and most checks look at both,
 * since whole, partial, empty and unreadable modules must be told apart. Further tests cover keys,
 * names, cut libraries, image order and the limit on decoded bytes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "cursor/CursorFixtures.h"
#include "library/BlankDll.h"
#include "library/CursorGroupFixtures.h"
#include "library/CursorLibrary.h"
#include "library/ModuleCursors.h"
#include "library/NeResources.h"
#include "library/ResourceUpdate.h"

using namespace orv;
using namespace orvtest;
namespace fs = std::filesystem;

namespace {

// Low byte first, whatever the byte order of the host: 0x0102 goes out as 02 01.
void Le16(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// The result has no hot spot in front of it; WithHotSpot adds one. Tests pass different seeds
// where they must tell which image was read.
std::vector<uint8_t> Block(int w, int bits, uint32_t seed) {
    return cursortest::BlockBytes(*cursortest::MakeImage(w, w, bits, seed));
}

// A 14-byte directory entry naming image `id`.
std::vector<uint8_t> Entry(uint8_t w, uint16_t bits, uint32_t size, uint16_t id, uint8_t reserved = 0) {
    // The third byte is the colour count: 4 bits give 16, while 8 bits give 256, which wraps to 0
    // in a byte, and deeper images get 0 outright. Width and height share `w`, so only square
    // images can be described.
    std::vector<uint8_t> e = {w, w, uint8_t(bits <= 8 ? 1 << bits : 0), reserved};
    // Many callers pass a size of 0 and still expect the image to be read, so a reader has to find
    // it by its id and not rely on the size.
    Le16(e, 1), Le16(e, bits), Le32(e, size), Le16(e, id);
    return e;
}

// The count is taken from the entries, so header and list agree. Type 1 stands for icons and 2 for
// cursors.
std::vector<uint8_t> Directory(uint16_t type, const std::vector<std::vector<uint8_t>>& entries) {
    std::vector<uint8_t> d;
    Le16(d, 0), Le16(d, type), Le16(d, uint16_t(entries.size()));
    for (const auto& e : entries) d.insert(d.end(), e.begin(), e.end());
    return d;
}

// The two words put four bytes ahead of the image, so an entry that states a real size for such an
// image has to add 4 to it.
std::vector<uint8_t> WithHotSpot(uint16_t x, uint16_t y, const std::vector<uint8_t>& image) {
    std::vector<uint8_t> d;
    Le16(d, x), Le16(d, y);
    d.insert(d.end(), image.begin(), image.end());
    return d;
}

// Type and name are plain numbers here, while PeItem also allows text. The types used are 1 for a
// cursor image, 3 for an icon image, 12 for a cursor group and 14 for an icon group.
struct NeItem {
    int type;
    int name;
    std::vector<uint8_t> data;
};

// An NE module behind the library header at `headerOffset` with the items in the order given.
std::vector<uint8_t> NeModule(const std::vector<NeItem>& items, std::vector<uint8_t> residentNames,
                              uint32_t headerOffset = 0x90) {
    std::vector<uint8_t> header = CulNeHeaderTemplate();
    if (headerOffset != 0x90) {
        // The first 0x90 bytes stay in front, the gap up to `headerOffset` is filled with zeros
        // and the NE part follows it. The offset must not be smaller than 0x90, because those
        // bytes are copied into the new buffer.
        std::vector<uint8_t> moved(headerOffset, 0);
        std::copy(header.begin(), header.begin() + 0x90, moved.begin());
        // The four bytes at 0x3C tell where the NE header starts, low byte first: 0x10090 is
        // stored as 90 00 01 00.
        moved[0x3C] = uint8_t(headerOffset), moved[0x3D] = uint8_t(headerOffset >> 8);
        moved[0x3E] = uint8_t(headerOffset >> 16), moved[0x3F] = uint8_t(headerOffset >> 24);
        moved.insert(moved.end(), header.begin() + 0x90, header.end());
        header = std::move(moved);
    }
    NeModuleWriter writer(header, headerOffset, 10);
    for (const NeItem& item : items) writer.Add(item.type, item.name, 0x1C30, item.data);
    // The names are length-prefixed strings closed by a 0. The first belongs to the module and the
    // following ones to the groups in turn, so 3 'c' 'u' 'l' 1 'x' 0 names the first group "x".
    writer.SetResidentNames(std::move(residentNames));
    std::vector<uint8_t> out;
    // An ASSERT_ macro returns without a value and would not compile in a function that returns a
    // vector, so the helpers use EXPECT_.
    EXPECT_TRUE(writer.Build(out));
    return out;
}

struct PeItem {
    ResourceId type;
    ResourceId name;
    uint16_t language;
    std::vector<uint8_t> data;
};

// Adds the items to a blank DLL, so whatever cursors or icons a reader finds come from `items`
// alone.
std::vector<uint8_t> PeModule(const std::vector<PeItem>& items) {
    ResourceUpdate update;
    EXPECT_TRUE(update.BeginImage(MakeBlankDll(), false));
    for (const PeItem& item : items)
        EXPECT_TRUE(update.Update(item.type, item.name, item.language, item.data.data(), item.data.size()));
    std::vector<uint8_t> out;
    EXPECT_TRUE(update.BuildImage(out));
    return out;
}

// Gives the same one-cursor library in either form. The NE form is built in memory; the DLL form
// goes through a file, which is read back before `dir` goes out of scope.
std::vector<uint8_t> OneCursorLibrary(bool ne) {
    IconGroupArray groups;
    groups.push_back(StaticCursor("One", {{16, 16, 4}}));
    std::vector<uint8_t> bytes;
    if (ne) {
        EXPECT_TRUE(BuildCursorLibraryNe(GroupPointers(groups), bytes));
        return bytes;
    }
    TempDir dir;
    EXPECT_TRUE(WriteCursorLibraryDll(dir / "one.cul", GroupPointers(groups)).ok());
    return ReadAll(dir / "one.cul");
}

// Works on its own copy, so calls can be nested to change several bytes. at() throws on an offset
// outside the module instead of writing past it.
std::vector<uint8_t> Patched(std::vector<uint8_t> bytes, size_t at, uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

}  // namespace

TEST(ModuleCursors, AnUnreadableModuleIsToldFromAnEmptyOne) {
    const std::vector<uint8_t> png = cursortest::EncodePng(16, 16, cursortest::PatternRgba(16, 16));
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        ModuleReadResult expected;
    };
    // The patched offsets lie in or right behind the NE header at 0x90: 0x90 + 0x3F is the major
    // number of the expected Windows version, and 0xB6 and 0xB7 hold the offset of the resident
    // names. The PNG and type 1 cases lose their only image or directory, which must not pass for
    // Empty. The last case needs all four bytes of the header offset: cut to 16 bits, 0x10090
    // would become 0x90 and point into zeros.
    const std::vector<Case> cases = {
        {"text", {'n', 'o', 't', ' ', 'a', ' ', 'l', 'i', 'b', 'r', 'a', 'r', 'y'}, ModuleReadResult::Unreadable},
        {"empty NE library", NeModule({}, {3, 'C', 'U', 'L', 0, 0}), ModuleReadResult::Empty},
        {"blank DLL", MakeBlankDll(), ModuleReadResult::Empty},
        {"NE library", OneCursorLibrary(true), ModuleReadResult::Cursors},
        {"DLL library", OneCursorLibrary(false), ModuleReadResult::Cursors},
        {"NE expecting Windows 2", Patched(OneCursorLibrary(true), 0x90 + 0x3F, 2), ModuleReadResult::Unreadable},
        {"NE shift 17", Patched(OneCursorLibrary(true), 0xE8, 17), ModuleReadResult::Unreadable},
        {"NE without resident names", Patched(Patched(OneCursorLibrary(true), 0xB6, 0), 0xB7, 0),
         ModuleReadResult::Unreadable},
        {"NE image that is a PNG stream",
         NeModule({{1, 1, png}, {12, 1, Directory(2, {Entry(16, 32, uint32_t(png.size()), 1)})}},
                  {3, 'C', 'U', 'L', 0, 0}),
         ModuleReadResult::Unreadable},
        {"PE directory of type 1",
         PeModule({{12, 1, 0x409, Directory(1, {Entry(16, 4, 0, 1)})},
                   {1, 1, 0x409, WithHotSpot(0, 0, Block(16, 4, 1))}}),
         ModuleReadResult::Unreadable},
        {"NE header beyond 64 KB",
         NeModule({{1, 1, Block(16, 4, 1)}, {12, 1, Directory(2, {Entry(16, 4, 0, 1)})}}, {3, 'C', 'U', 'L', 0, 0},
                  0x10090),
         ModuleReadResult::Cursors},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IconGroupArray array;
        EXPECT_EQ(ReadModuleCursors(array, c.bytes), c.expected);
        // Every readable case holds exactly one cursor; the other results must leave the array
        // untouched.
        EXPECT_EQ(array.size(), c.expected == ModuleReadResult::Cursors ? 1u : 0u);

        // The same bytes go through a file as well, because both ways of reading must agree on the
        // result and the number of groups.
        TempDir dir;
        WriteAll(dir / "module.cul", c.bytes);
        IconGroupArray fromFile;
        EXPECT_EQ(LoadModuleCursors(fromFile, dir / "module.cul"), c.expected);
        EXPECT_EQ(fromFile.size(), array.size());
    }
    IconGroupArray none;
    EXPECT_EQ(LoadModuleCursors(none, "/nonexistent/library.cul"), ModuleReadResult::Unreadable);
}

TEST(ModuleCursors, EveryGroupReadGetsAKeyOfItsOwn) {
    IconGroupArray lib;
    lib.push_back(StaticCursor("A", {{16, 16, 4}}));
    lib.push_back(AnimatedCursor("B", "", "", {{16, 16, 4}, {16, 16, 4}}));
    lib.push_back(StaticCursor("C", {{16, 16, 4}}));
    TempDir dir;
    ASSERT_TRUE(WriteCursorLibraryDll(dir / "dll.cul", GroupPointers(lib)).ok());
    ASSERT_TRUE(WriteCursorLibraryNe(dir / "ne.cul", GroupPointers(lib)).ok());

    IconGroupArray array;
    array.push_back(StaticCursor("already there", {{16, 16, 1}}));
    // dll.cul is read twice on purpose: even a second copy of the same library must get new keys.
    for (const char* name : {"dll.cul", "ne.cul", "dll.cul"}) LoadModuleCursors(array, dir / name);

    std::vector<std::string> names;
    std::set<int> keys;
    for (const auto& group : array) {
        names.push_back(group->m_strName);
        keys.insert(group->m_nId);
    }
    // Groups already in the array keep their place; each reading appends in library order.
    EXPECT_EQ(names, (std::vector<std::string>{"already there", "A", "B", "C", "A", "B", "C", "A", "B", "C"}));
    // The set drops duplicates, so equal sizes mean that no two groups share a key, the one
    // already there included.
    EXPECT_EQ(keys.size(), array.size());
    // The three groups of a library would collide between readings if their resource numbers 1 to
    // 3 served as keys.
    for (int resourceName : {1, 2, 3}) EXPECT_EQ(keys.count(resourceName), 0u);
}

TEST(ModuleCursors, NeDirectoriesNameTheirImagesByNumber) {
    const auto i3 = Block(16, 4, 3), i5 = Block(16, 4, 5);
    // A hundred bytes of 0xEE do not form an image, so each entry naming number 9 comes to
    // nothing.
    const std::vector<uint8_t> damaged(100, 0xEE);
    // The images are stored in the order 9, 5, 3 while the first directory asks for 3, 5, 3, so a
    // match by position would pick the wrong ones. The directories then give images 3 and 5, image
    // 5 alone, and nothing.
    const std::vector<uint8_t> bytes = NeModule(
        {{1, 9, damaged},
         {1, 5, i5},
         {1, 3, i3},
         {12, 1, Directory(2, {Entry(16, 4, 0, 3), Entry(16, 4, 0, 5), Entry(16, 4, 0, 3)})},
         {12, 2, Directory(2, {Entry(16, 4, 0, 9), Entry(16, 4, 0, 5)})},
         {12, 3, Directory(2, {Entry(16, 4, 0, 9)})}},
        {3, 'c', 'u', 'l', 1, 'x', 1, '@', 1, 'z', 0});
    IconGroupArray array;
    // What the damaged image held is lost: the module was read in part.
    ASSERT_EQ(ReadModuleCursors(array, bytes), ModuleReadResult::Partial);
    ASSERT_EQ(array.size(), 2u);  // the third names only the damaged image
    EXPECT_EQ(array[0]->m_strName, "x");
    ASSERT_EQ(array[0]->GetImageCount(), 2);  // an image named twice is taken once
    EXPECT_EQ(cursortest::BlockBytes(*array[0]->GetImage(0)), i3);
    EXPECT_EQ(cursortest::BlockBytes(*array[0]->GetImage(1)), i5);
    EXPECT_EQ(array[1]->m_strName, "");  // "@" marks a cursor without a name
    ASSERT_EQ(array[1]->GetImageCount(), 1);
    EXPECT_EQ(cursortest::BlockBytes(*array[1]->GetImage(0)), i5);
}

TEST(ModuleCursors, ProgramCursorsKeepTheirResourceNamesAndLanguages) {
    const auto small = Block(16, 4, 1), large = Block(32, 32, 2);
    // One group is named by text and one by number, to show that each kind fills its own field.
    // The directories use different languages, and each hot spot differs in x and y so that
    // swapped words would show.
    const std::vector<uint8_t> bytes = PeModule({
        {12, "HAND", 0x407, Directory(2, {Entry(16, 4, 0, 7)})},
        {12, 200, 0x409, Directory(2, {Entry(32, 32, 0, 8), Entry(16, 4, 0, 99), Entry(32, 32, 0, 8)})},
        {1, 7, 0x407, WithHotSpot(3, 4, small)},
        {1, 8, 0x409, WithHotSpot(31, 0, large)},
    });
    IconGroupArray array;
    // Image 99, which the second directory names, is missing: a read in part.
    ASSERT_EQ(ReadModuleCursors(array, bytes), ModuleReadResult::Partial);
    ASSERT_EQ(array.size(), 2u);
    const CIconGroup& hand = *array[0];
    EXPECT_EQ(hand.m_strResourceName, "HAND");
    // -1 marks a group named by text; a numbered group has its number here and an empty
    // m_strResourceName instead.
    EXPECT_EQ(hand.m_nResourceId, -1);
    EXPECT_EQ(hand.m_nResourceLanguage, 0x407);
    EXPECT_EQ(hand.m_strName, "");
    ASSERT_EQ(hand.GetImageCount(), 1);
    EXPECT_EQ(hand.GetImage(0)->m_nResourceId, 7);
    EXPECT_EQ(hand.GetImage(0)->m_nResourceLanguage, 0x407);
    EXPECT_EQ(hand.GetImage(0)->m_wHotSpotX, 3);
    EXPECT_EQ(hand.GetImage(0)->m_wHotSpotY, 4);
    const CIconGroup& second = *array[1];
    EXPECT_EQ(second.m_strResourceName, "");
    EXPECT_EQ(second.m_nResourceId, 200);
    ASSERT_EQ(second.GetImageCount(), 1);  // image 99 does not exist, image 8 is taken once
    // The bytes equal the block without its four hot spot bytes: the reader takes those off and
    // keeps them in the hot spot fields.
    EXPECT_EQ(cursortest::BlockBytes(*second.GetImage(0)), large);
    EXPECT_EQ(second.GetImage(0)->m_wHotSpotX, 31);
}

TEST(ModuleCursors, IconsOfModules) {
    const std::vector<uint8_t> png = cursortest::EncodePng(48, 48, cursortest::PatternRgba(48, 48));
    // In a PE module the names come from resource 301, in the same length-prefixed form and with
    // the module's own name first.
    const std::vector<uint8_t> names = {3, 'C', 'U', 'L', 3, 'o', 'n', 'e', 3, 't', 'w', 'o', 5, 't', 'h', 'r', 'e', 'e'};
    const std::vector<uint8_t> pe = PeModule({
        {14, "NAMED", 0, Directory(1, {Entry(16, 4, 0, 1)})},
        {14, 1, 0, Directory(1, {Entry(16, 4, 0, 1), Entry(48, 8, uint32_t(png.size()), 2)})},
        {14, 2, 0, Directory(1, {Entry(16, 4, 0, 50)})},
        {14, 3, 0, Directory(1, {Entry(16, 4, 0, 1)})},
        {3, 1, 0, Block(16, 4, 1)},
        {3, 2, 0, png},
        {301, 1, 0, names},
    });
    IconGroupArray icons;
    // Group 2 names an image the module does not hold: a read in part.
    ASSERT_EQ(ReadModuleIcons(icons, pe), ModuleReadResult::Partial);
    ASSERT_EQ(icons.size(), 2u);  // the named group is not read, group 2 has no image
    EXPECT_EQ(icons[0]->m_strName, "one");
    ASSERT_EQ(icons[0]->GetImageCount(), 2);
    // The order of the two images is not what is tested here, so the PNG one is found by its
    // width.
    const CIconImage* decoded = icons[0]->GetImage(0)->m_nWidth == 48 ? icons[0]->GetImage(0) : icons[0]->GetImage(1);
    EXPECT_EQ(decoded->m_nWidth, 48);
    EXPECT_EQ(decoded->GetBitCount(), 8);  // a PNG image at its entry's bit count
    EXPECT_EQ(icons[1]->m_strName, "three");  // names count the group that gave no image
    IconGroupArray cursors;
    // The same module holds icon groups only, so for the cursor reader it is empty and not
    // unreadable.
    EXPECT_EQ(ReadModuleCursors(cursors, pe), ModuleReadResult::Empty);

    const auto frame = Block(16, 4, 4);
    // The last argument of Entry sets the reserved byte to 1, which marks the first group as
    // animated. Its two frames have equal bytes but different numbers, so both are kept. The
    // second directory names frame 1 again without the mark and must come out as a still icon.
    const std::vector<uint8_t> ne = NeModule({{3, 1, frame},
                                              {3, 2, frame},
                                              {14, 1, Directory(1, {Entry(16, 4, 0, 1, 1), Entry(16, 4, 0, 2, 1)})},
                                              {14, 2, Directory(1, {Entry(16, 4, 0, 1)})}},
                                             {3, 'C', 'U', 'L', 4, 'a', 'n', 'i', 'm', 0});
    IconGroupArray neIcons;
    ASSERT_EQ(ReadModuleIcons(neIcons, ne), ModuleReadResult::Cursors);
    ASSERT_EQ(neIcons.size(), 2u);
    EXPECT_TRUE(neIcons[0]->m_bAnimated);
    EXPECT_EQ(neIcons[0]->m_strName, "anim");
    EXPECT_EQ(neIcons[0]->GetImageCount(), 2);
    EXPECT_FALSE(neIcons[1]->m_bAnimated);
}

// A library cut short anywhere never passes for a whole one: read from its bytes or its file, it
// is either read whole (the cut took only bytes that held nothing), or read in part with fewer
// cursors, or not at all; never "every cursor" with some missing.
TEST(ModuleCursors, CutLibrariesAreNeverReadAsWhole) {
    IconGroupArray lib;
    lib.push_back(StaticCursor("Arrow", {{32, 32, 32}, {16, 16, 4}}));
    lib.push_back(AnimatedCursor("Busy", "", "", {{32, 32, 32}, {32, 32, 32}}));
    TempDir dir;
    for (const bool ne : {false, true}) {
        SCOPED_TRACE(ne ? "NE form" : "DLL form");
        const fs::path whole = dir / "whole.cul";
        ASSERT_TRUE((ne ? WriteCursorLibraryNe(whole, GroupPointers(lib)) : WriteCursorLibraryDll(whole, GroupPointers(lib))).ok());
        const std::vector<uint8_t> bytes = ReadAll(whole);
        IconGroupArray all;
        ASSERT_EQ(ReadModuleCursors(all, bytes), ModuleReadResult::Cursors);
        // The names are added to the descriptions so that a cut which loses only a name still
        // changes the text.
        const std::string wholeText = DescribeGroup(*all[0]) + "|" + DescribeGroup(*all[1]) + all[0]->m_strName +
                                      all[1]->m_strName;
        int partial = 0;
        // Every 23rd length and the last bytes (headers, tables, names and images all get cut).
        std::vector<size_t> cuts;
        for (size_t cut = 64; cut < bytes.size(); cut += 23) cuts.push_back(cut);
        // The end is cut byte by byte, from 1 to 8, since steps of 23 could jump over the last few
        // bytes.
        for (size_t back = 1; back <= 8; ++back) cuts.push_back(bytes.size() - back);
        for (const size_t cut : cuts) {
            const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut));
            WriteAll(dir / "cut.cul", head);
            for (const bool file : {false, true}) {
                IconGroupArray read;
                const ModuleReadResult result =
                    file ? LoadModuleCursors(read, dir / "cut.cul") : ReadModuleCursors(read, head);
                std::string text;
                // With any other number of cursors the text stays empty, so a result of Cursors
                // with one missing fails the comparison below.
                if (read.size() == 2)
                    text = DescribeGroup(*read[0]) + "|" + DescribeGroup(*read[1]) + read[0]->m_strName +
                           read[1]->m_strName;
                if (result == ModuleReadResult::Cursors)
                    EXPECT_EQ(text, wholeText) << "cut at " << cut << (file ? " (file)" : "");
                else
                    EXPECT_TRUE(result == ModuleReadResult::Partial ? !read.empty() : read.empty())
                        << "cut at " << cut;
                // Empty would claim that the module holds no cursors, which is untrue of a library
                // that was cut.
                EXPECT_NE(result, ModuleReadResult::Empty) << "cut at " << cut;
                partial += result == ModuleReadResult::Partial;
            }
        }
        // Without this the test would also pass if every cut library were refused outright.
        EXPECT_GT(partial, 0) << "some cuts leave cursors to show";
    }
}

TEST(ModuleCursors, OneSortGivesTheOrderOfAddingImagesOneByOne) {
    // Two specs occur twice, 16 x 16 at 4 bits and 32 x 32 at 32 bits, so the order of equal
    // images is covered as well.
    const std::vector<ImageRecipe> specs = {{16, 16, 4},  {32, 32, 32}, {16, 16, 32}, {48, 48, 8}, {32, 32, 1},
                                          {32, 32, 4},  {32, 32, 24}, {48, 48, 32}, {16, 16, 4}, {32, 16, 8},
                                          {32, 32, 32}, {24, 24, 24}};
    CIconGroup oneByOne, sortedOnce;
    uint32_t seed = 1;
    for (const ImageRecipe& s : specs) {
        auto image = cursortest::MakeImage(s.w, s.h, s.bits, seed++);
        // AddImage has to come before the move below, which takes the image away from `image`. The
        // second group gets its images unsorted, straight into the array.
        oneByOne.AddImage(*image);
        sortedOnce.m_arrImages.push_back(std::move(image));
    }
    SortIconGroupImages(sortedOnce);
    EXPECT_EQ(DescribeGroup(sortedOnce), DescribeGroup(oneByOne));
}

TEST(ModuleCursors, DirectoriesNamingOneLargeImageOverAndOverAreRefused) {
    // 300 directories each naming the one 1024 x 1024 image: about 1.3 GB if each got its copy.
    const std::vector<uint8_t> png = cursortest::LargePngStream();
    const std::vector<uint8_t> bitmap = Block(1024, 32, 1);
    std::vector<PeItem> pe = {{1, 1, 0x409, WithHotSpot(1, 2, png)}};
    // The NE module gets a bitmap because a PNG stream is not accepted as an NE image.
    std::vector<NeItem> ne = {{1, 1, WithHotSpot(1, 2, bitmap)}};
    for (int d = 1; d <= 300; ++d) {
        // A width of 1024 does not fit in the byte, so the entry says 0 and the size has to come
        // from the image itself. The 4 added to the length counts the hot spot.
        pe.push_back({12, d, 0x409, Directory(2, {Entry(0, 32, uint32_t(png.size()) + 4, 1)})});
        ne.push_back({12, d, Directory(2, {Entry(0, 32, uint32_t(bitmap.size()) + 4, 1)})});
    }
    const uint64_t oneImage = IconResourceSize(1024, 1024, 0, true);
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> modules = {
        {"PE", PeModule(pe)}, {"NE", NeModule(ne, {3, 'C', 'U', 'L', 0})}};
    for (const auto& [label, bytes] : modules) {
        SCOPED_TRACE(label);
        // The value is dropped here so that the call after the reading speaks of that reading
        // alone.
        TakeLargestCursorImageReading();
        IconGroupArray array;
        EXPECT_EQ(ReadModuleCursors(array, bytes), ModuleReadResult::Unreadable);
        // The cursors built before the limit was reached are given up too.
        EXPECT_TRUE(array.empty());
        const uint64_t built = TakeLargestCursorImageReading();
        // Passing the limit shows that it was the limit that stopped the reading. Staying within
        // one more image shows that it stopped at once and did not go through all 300 directories.
        EXPECT_GT(built, kMaxDecodedCursorBytes);
        EXPECT_LE(built, kMaxDecodedCursorBytes + oneImage);
    }
}
