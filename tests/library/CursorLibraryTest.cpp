/*
 * Tests that cursor libraries survive a round trip in both stored forms, a 32-bit DLL and a 16-bit
 * NE module, and that their bytes are laid out as expected. Sample groups are written to a
 * temporary folder or a buffer, then read back through the library reader, through the plain
 * resource readers and, where installed, by outside tools. Files made by hand in the earlier icon
 * layout check that older libraries still load. The last tests make writes fail on purpose and
 * compare the folder before and after.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/CursorFixtures.h"
#include "library/BlankDll.h"
#include "library/CursorGroupFixtures.h"
#include "library/CursorLibrary.h"
#include "library/ModuleCursors.h"
#include "library/ModuleFixtures.h"
#include "library/NeResources.h"
#include "library/PeResources.h"
#include "library/ResourceUpdate.h"
#include "util/TempFiles.h"

using namespace orv;
using namespace orvtest;
namespace fs = std::filesystem;

namespace {

// Low byte first whatever the host's byte order, so 0x1C30 is stored as 30 1C. The hand-made files
// below depend on this.
void Le16(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Owns the groups, while pointers() makes a fresh list of plain pointers for the writers. Those
// pointers are good only as long as the Library keeps its groups, and a list taken before a group
// is added lacks that group.
struct Library {
    IconGroupArray groups;
    std::vector<const CIconGroup*> pointers() const { return GroupPointers(groups); }
};

// Arrow (two formats, hot spots), Busy (animated, three frames, rates, title and author),
// an unnamed static cursor.
Library SampleLibrary() {
    // Seeds 10, 20 and 30 leave room between the groups: the images use 10 and 11, 20 to 22, and
    // 30. The last hot spot, 47,0, is the rightmost column of a 48-pixel image, an edge value that
    // must come back unchanged.
    Library lib;
    lib.groups.push_back(StaticCursor("Arrow", {{32, 32, 32, 3, 4}, {16, 16, 4, 1, 2}}, 10));
    lib.groups.push_back(
        AnimatedCursor("Busy", "Busy wheel", "Ana \xC3\xA9", {{32, 32, 32, 5, 6, 7}, {32, 32, 32, 5, 6, 8}, {32, 32, 32, 5, 6, 9}}, 20));
    lib.groups.push_back(StaticCursor("", {{48, 48, 8, 47, 0}}, 30));
    return lib;
}

// A wrong result is recorded with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The test therefore runs on with whatever was loaded, and callers must assert the group
// count before they index the array.
IconGroupArray ReadBack(const fs::path& path, ModuleReadResult expected = ModuleReadResult::Cursors) {
    IconGroupArray array;
    EXPECT_EQ(LoadModuleCursors(array, path), expected);
    return array;
}

// One text per group, so a failed comparison shows which cursor differs.
std::vector<std::string> Describe(const IconGroupArray& array, bool hotSpotsAndRates = true) {
    std::vector<std::string> out;
    for (const auto& group : array) out.push_back(DescribeGroup(*group, hotSpotsAndRates));
    return out;
}

}  // namespace

// An unnamed static cursor (16x16x4, hot spot 3, 4) and "Busy", animated with two 32x32 frames
// (hot spot 5, 6).
Library NeSample() {
    // Both frames of "Busy" share one recipe and so one size, which HandMadeNeLibrary relies on
    // when it uses a single length for the two. Their seeds are 2 and 3.
    Library lib;
    lib.groups.push_back(StaticCursor("", {{16, 16, 4, 3, 4}}, 1));
    lib.groups.push_back(AnimatedCursor("Busy", "", "", {{32, 32, 32, 5, 6}, {32, 32, 32, 5, 6}}, 2));
    return lib;
}

// The NE form of NeSample() made by hand: in the cursor layout (images with their hot-spot words,
// directory entries as the system reads them), or in the icon layout libraries had before.
std::vector<uint8_t> HandMadeNeLibrary(const Library& lib, bool iconLayout) {
    // The library passed in must have the shape of NeSample(): one image in the first group and
    // two in the second. The positions, ids and names below are fixed for that shape.
    const CIconImage& a0 = *lib.groups[0]->m_arrImages[0];
    const CIconImage& b0 = *lib.groups[1]->m_arrImages[0];
    const CIconImage& b1 = *lib.groups[1]->m_arrImages[1];
    // In the cursor layout the two hot-spot words stand before the block and count in its size; in
    // the icon layout neither is there.
    const uint32_t prefix = iconLayout ? 0 : 4;
    const uint32_t s0 = uint32_t(a0.m_dwResourceSize) + prefix, s1 = uint32_t(b0.m_dwResourceSize) + prefix;
    EXPECT_LT(s0, 1024u);
    EXPECT_GT(s1, 4096u);  // a 32x32 alpha image spans five units
    // Rounds up to whole units: any size from 4097 to 5120 bytes gives 5.
    const uint16_t units1 = uint16_t((s1 + 1023) / 1024);

    // Resident names at 232 + 2 + 8 + 3 x 12 + 8 + 2 x 12 + 2 = 312.
    std::vector<uint8_t> out = CulNeHeaderTemplate();
    // The NE header starts at 0x90 and keeps the offset of its resident names relative to itself:
    // 312 - 144 = 168, which fits the low byte, so the high byte is zero.
    out[0xB6] = uint8_t(312 - 0x90);
    out[0xB7] = 0;
    // The alignment shift: positions and lengths in the resource table count units of 2^10 = 1024
    // bytes.
    Le16(out, 10);
    // The high bit marks a numeric type or id, so 0x8001 is type 1, the cursor images, and 0x800C
    // further down is type 12, their group directories. The count of records follows the type.
    Le16(out, 0x8001), Le16(out, 3), Le32(out, 0);
    // Writes one 12-byte record; pos and len are in units, not bytes.
    auto record = [&](uint16_t pos, uint16_t len, uint16_t id) {
        Le16(out, pos), Le16(out, len), Le16(out, 0x1C30), Le16(out, id), Le32(out, 0);
    };
    record(1, 1, 0x8001);  // A's image
    record(3, units1, 0x8002);  // B's frames follow A's directory
    record(uint16_t(3 + units1), units1, 0x8003);
    Le16(out, 0x800C), Le16(out, 2), Le32(out, 0);
    record(2, 1, 0x8001);
    // With five units per frame the frames start at units 3 and 8, and this directory at 3 + 2 x 5
    // = 13.
    record(uint16_t(3 + 2 * units1), 1, 0x8002);
    // A zero type ends the resource table. The size check after it confirms that the names really
    // start at the offset put in the header.
    Le16(out, 0);
    EXPECT_EQ(out.size(), 312u);
    // Each name follows its length byte, in the order of the groups, with "@" standing for the
    // cursor without a name. The 13 bytes end at 325, well inside unit 0, so the first image lands
    // at unit 1 as its record says.
    out.insert(out.end(), {3, 'C', 'U', 'L', 1, '@', 4, 'B', 'u', 's', 'y', 0, 0});
    // Pads before writing, not after, so each block starts on a unit boundary and the last one
    // needs the final resize at the end of the function. The blocks must be appended in the order
    // of the positions recorded above.
    auto block = [&](const CIconImage& image) {
        out.resize(1024 * ((out.size() + 1023) / 1024), 0);
        if (!iconLayout) Le16(out, image.m_wHotSpotX), Le16(out, image.m_wHotSpotY);
        const auto bytes = cursortest::BlockBytes(image);
        out.insert(out.end(), bytes.begin(), bytes.begin() + long(image.m_dwResourceSize));
    };
    auto directory = [&](const std::vector<std::vector<uint8_t>>& entries) {
        out.resize(1024 * ((out.size() + 1023) / 1024), 0);
        Le16(out, 0), Le16(out, 2), Le16(out, uint16_t(entries.size()));
        for (const auto& e : entries) out.insert(out.end(), e.begin(), e.end());
    };
    // Both layouts give a 14-byte entry and differ in the first four bytes. For a 32x32 frame the
    // icon layout has 20 20 00 01, while the cursor layout has 20 00 40 00: two words, the height
    // doubled to cover colour and mask. The colour count and the animation mark exist only in the
    // icon layout.
    auto entry = [iconLayout](uint8_t w, uint8_t colors, uint8_t animated, uint16_t bits, uint32_t size, uint16_t id) {
        std::vector<uint8_t> e;
        if (iconLayout)
            e = {w, w, colors, animated};
        else
            Le16(e, w), Le16(e, uint16_t(2 * w));
        Le16(e, 1), Le16(e, bits), Le32(e, size), Le16(e, id);
        return e;
    };
    // Unit order: A's image, A's directory, B's two frames, B's directory. The ids 1 to 3 in the
    // entries are those of the image records without the high bit.
    block(a0);
    directory({entry(16, 16, 0, 4, s0, 1)});
    block(b0);
    block(b1);
    directory({entry(32, 0, 1, 32, s1, 2), entry(32, 0, 1, 32, s1, 3)});
    out.resize(1024 * ((out.size() + 1023) / 1024), 0);
    return out;
}

TEST(CursorLibrary, NeFormIsLaidOutByteForByte) {
    const Library lib = NeSample();
    std::vector<uint8_t> out;
    ASSERT_TRUE(BuildCursorLibraryNe(lib.pointers(), out));
    EXPECT_EQ(out, HandMadeNeLibrary(lib, false));

    // A library without cursors still fills one unit. Its names start at 0xFC = 252, which is the
    // 312 of the sample less its five 12-byte records; the rest of the header is the template
    // unchanged.
    std::vector<uint8_t> empty;
    ASSERT_TRUE(BuildCursorLibraryNe({}, empty));
    ASSERT_EQ(empty.size(), 1024u);
    EXPECT_EQ(std::vector<uint8_t>(empty.begin(), empty.begin() + 232),
              [] {
                  auto h = CulNeHeaderTemplate();
                  h[0xB6] = 0xFC - 0x90;
                  h[0xB7] = 0;
                  return h;
              }());
}

// Runs one set of checks on both layouts, so the reader has to recognise the layout from the file
// itself. The blocks must come out equal either way, which fails if the four hot-spot bytes are
// left in or if four bytes of a plain block are taken off.
TEST(CursorLibrary, NeLibrariesOfBothLayoutsReadBack) {
    const Library lib = NeSample();
    for (const bool iconLayout : {false, true}) {
        SCOPED_TRACE(iconLayout ? "icon layout" : "cursor layout");
        IconGroupArray back;
        ASSERT_EQ(ReadModuleCursors(back, HandMadeNeLibrary(lib, iconLayout)), ModuleReadResult::Cursors);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[1]->m_strName, "Busy");
        for (size_t g = 0; g < 2; ++g) {
            // The counts are asserted first because the loop below uses the same index on both
            // sides.
            ASSERT_EQ(back[g]->GetImageCount(), lib.groups[g]->GetImageCount());
            for (int k = 0; k < back[g]->GetImageCount(); ++k) {
                const CIconImage& theirs = *back[g]->GetImage(k);
                const CIconImage& ours = *lib.groups[g]->GetImage(k);
                EXPECT_EQ(cursortest::BlockBytes(theirs), cursortest::BlockBytes(ours));
                // Libraries written before kept no hot spots.
                EXPECT_EQ(theirs.m_wHotSpotX, iconLayout ? 0 : ours.m_wHotSpotX);
                EXPECT_EQ(theirs.m_wHotSpotY, iconLayout ? 0 : ours.m_wHotSpotY);
            }
        }
    }
}

TEST(CursorLibrary, BothFormsReadBackWithNamesAndOrder) {
    const Library lib = SampleLibrary();
    TempDir dir;
    ASSERT_TRUE(WriteCursorLibraryDll(dir / "dll.cul", lib.pointers()).ok());
    ASSERT_TRUE(WriteCursorLibraryNe(dir / "ne.cul", lib.pointers()).ok());
    ASSERT_TRUE(WriteCursorLibrary(dir / "chosen.cul", lib.pointers()).ok());
    // WriteCursorLibrary picks the form itself; equal bytes show that it picked the DLL form for
    // this sample.
    EXPECT_EQ(ReadAll(dir / "chosen.cul"), ReadAll(dir / "dll.cul"));

    // The DLL form keeps everything: hot spots, frames with their rates, title and author.
    EXPECT_EQ(Describe(ReadBack(dir / "dll.cul")), Describe(lib.groups));

    // The NE form keeps names, order, images and hot spots; an animated cursor comes back static
    // with its frames as images.
    const IconGroupArray ne = ReadBack(dir / "ne.cul");
    // Group by group instead of through Describe, since the animated mark, title, author and rates
    // are not expected to survive in this form.
    ASSERT_EQ(ne.size(), 3u);
    for (size_t i = 0; i < ne.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(ne[i]->m_bAnimated);
        EXPECT_EQ(ne[i]->m_strName, lib.groups[i]->m_strName);
        ASSERT_EQ(ne[i]->GetImageCount(), lib.groups[i]->GetImageCount());
        for (int k = 0; k < ne[i]->GetImageCount(); ++k) {
            EXPECT_EQ(cursortest::BlockBytes(*ne[i]->GetImage(k)), cursortest::BlockBytes(*lib.groups[i]->GetImage(k)));
            EXPECT_EQ(ne[i]->GetImage(k)->m_wHotSpotX, lib.groups[i]->GetImage(k)->m_wHotSpotX);
            EXPECT_EQ(ne[i]->GetImage(k)->m_wHotSpotY, lib.groups[i]->GetImage(k)->m_wHotSpotY);
        }
    }
}

TEST(CursorLibrary, DllFormHoldsTheResourcesOtherToolsList) {
    const Library lib = SampleLibrary();
    TempDir dir;
    const fs::path path = dir / "lib.cul";
    ASSERT_TRUE(WriteCursorLibraryDll(path, lib.pointers()).ok());

    // Arrow: group 1 with images 1 and 2; Busy: ANICURSORS 2; the third: group 3 with image 3.
    const std::vector<std::string> expected = {"\"ANICURSORS\" 2 1033", "1 1 1033",   "1 2 1033", "1 3 1033",
                                               "12 1 1033",           "12 3 1033", "301 1 1033"};
    // Read with the plain resource reader, which lists what is stored without interpreting it as
    // cursors.
    PeResources module;
    ASSERT_TRUE(module.ReadFile(path));
    std::vector<std::string> ours;
    for (const PeResource& r : module.Resources())
        ours.push_back(r.m_type.Describe() + " " + r.m_name.Describe() + " " + std::to_string(r.m_nLanguage));
    // The module's list is compared unsorted, so this also checks the order of the resource tree:
    // named types first, then numbers upwards. The expected texts happen to sort the same way, as
    // a quotation mark comes before the digits, so the sorted wrestool list below can share them.
    // 1033 is 0x409.
    EXPECT_EQ(ours, expected);

    const PeResource* names = module.Find(301, 1, 0x409);
    ASSERT_NE(names, nullptr);
    const auto record = module.Data(*names);
    // A length byte comes before each name. The unnamed third cursor still gets an entry, of
    // length 1 with the byte 3, so that names and groups stay in step.
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()),
              (std::vector<uint8_t>{3, 'C', 'U', 'L', 5, 'A', 'r', 'r', 'o', 'w', 4, 'B', 'u', 's', 'y', 1, 3}));

    // Arrow's second image: hot spot words, then the block.
    const PeResource* image = module.Find(1, 2, 0x409);
    ASSERT_NE(image, nullptr);
    // The four extra bytes are the two hot-spot words.
    EXPECT_EQ(uint64_t(image->m_nSize), lib.groups[0]->m_arrImages[1]->m_dwResourceSize + 4);

    if (HasProgram("wrestool")) {
        std::vector<std::string> theirs = WrestoolList(path);
        std::sort(theirs.begin(), theirs.end());
        EXPECT_EQ(theirs, expected);
    }
    if (!PythonWithPefile().empty()) {
        const PefileReport report = RunPefile(path);
        ASSERT_TRUE(report.ok) << report.warnings;
        EXPECT_TRUE(report.checksumValid);
        // Counts only: the ids have already been compared above.
        EXPECT_EQ(report.resources.size(), expected.size());
    }
}

// A cursor of four formats, in the order its group sorts them: 48x48 1 bit, 32x32 4 bits,
// 48x48 8 bits, 32x32 32 bits, each with a hot spot of its own.
Library FourFormatLibrary() {
    // The recipes are given in the reverse of the sorted order, so the expected ids 1 to 4 come
    // out right only if the group sorted its images.
    Library lib;
    lib.groups.push_back(
        StaticCursor("Four", {{32, 32, 32, 7, 8}, {48, 48, 8, 5, 6}, {32, 32, 4, 3, 4}, {48, 48, 1, 1, 2}}, 40));
    return lib;
}

// `icotool -l` lines of a cursor file: "WxH/bits@x,y" per image.
std::vector<std::string> IcotoolImages(const fs::path& cur) {
    std::string listing;
    EXPECT_EQ(RunCommand("icotool -l '" + cur.string() + "' 2>&1", &listing), 0) << listing;
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = listing.find("--cursor", at)) != std::string::npos) {
        // If the last line has no newline, end is npos: substr then takes the rest, and the next
        // search from npos finds nothing, which ends the loop.
        const size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        // Skips "--", the name and "=", then reads up to the next space: in "--width=48
        // --height=48" the value starts at 5 + 3 = 8 and is 2 long. For the last field of a line
        // no space is found, and substr cuts the oversized length at the end. A missing field
        // gives "?", so the comparison fails with readable text.
        auto field = [&line](const std::string& name) {
            const size_t p = line.find("--" + name + "=");
            return p == std::string::npos ? std::string("?") : line.substr(p + name.size() + 3, line.find(' ', p) - p - name.size() - 3);
        };
        out.push_back(field("width") + "x" + field("height") + "/" + field("bit-depth") + "@" + field("hotspot-x") +
                      "," + field("hotspot-y"));
        at = end;
    }
    return out;
}

// Builds the expected directory and image data by hand, then holds both stored forms against them,
// so the two writers are checked independently of the library reader. The extraction with outside
// tools comes last, because a skip there ends the test.
TEST(CursorLibrary, GroupDirectoriesHaveTheCursorLayoutTheSystemReads) {
    const Library lib = FourFormatLibrary();
    const CIconGroup& four = *lib.groups[0];
    // width, height x 2, planes, bit count (words); bytes of the RT_CURSOR data (hot spot
    // included); image id.
    struct Row {
        uint16_t width, height, planes, bits;
        uint32_t bytes;
        uint16_t id;
    };
    // Heights are doubled, 96 for 48 and 64 for 32, because the stored bitmap covers colour and
    // mask. The ids follow the sorted order of the images.
    const std::vector<Row> rows = {
        {48, 96, 1, 1, uint32_t(four.GetImage(0)->m_dwResourceSize) + 4, 1},
        {32, 64, 1, 4, uint32_t(four.GetImage(1)->m_dwResourceSize) + 4, 2},
        {48, 96, 1, 8, uint32_t(four.GetImage(2)->m_dwResourceSize) + 4, 3},
        {32, 64, 1, 32, uint32_t(four.GetImage(3)->m_dwResourceSize) + 4, 4},
    };
    std::vector<uint8_t> expected;
    // Directory header: reserved word, type 2 for cursors, four entries. With 14 bytes per entry
    // the whole is 6 + 4 x 14 = 62 bytes.
    Le16(expected, 0), Le16(expected, 2), Le16(expected, 4);
    for (const Row& r : rows) {
        Le16(expected, r.width), Le16(expected, r.height), Le16(expected, r.planes), Le16(expected, r.bits);
        Le32(expected, r.bytes), Le16(expected, r.id);
    }
    // Each image resource: the hot spot words, then the block.
    auto imageData = [&four](int i) {
        std::vector<uint8_t> data;
        Le16(data, four.GetImage(i)->m_wHotSpotX), Le16(data, four.GetImage(i)->m_wHotSpotY);
        // Takes just the bytes counted by m_dwResourceSize, the same number the rows use for their
        // byte counts.
        const auto block = cursortest::BlockBytes(*four.GetImage(i));
        data.insert(data.end(), block.begin(), block.begin() + long(four.GetImage(i)->m_dwResourceSize));
        return data;
    };

    TempDir dir;
    ASSERT_TRUE(WriteCursorLibraryDll(dir / "dll.cul", lib.pointers()).ok());
    ASSERT_TRUE(WriteCursorLibraryNe(dir / "ne.cul", lib.pointers()).ok());

    PeResources dll;
    ASSERT_TRUE(dll.ReadFile(dir / "dll.cul"));
    const PeResource* group = dll.Find(12, 1, 0x409);
    ASSERT_NE(group, nullptr);
    const auto dllDir = dll.Data(*group);
    EXPECT_EQ(std::vector<uint8_t>(dllDir.begin(), dllDir.end()), expected);
    for (int i = 0; i < 4; ++i) {
        const PeResource* image = dll.Find(1, i + 1, 0x409);
        ASSERT_NE(image, nullptr);
        const auto data = dll.Data(*image);
        EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.end()), imageData(i)) << i;
    }

    // The NE form stores the same directory and images, each padded to its 1024-byte units.
    NeResources ne;
    ASSERT_TRUE(ne.ReadFile(dir / "ne.cul"));
    // Images are collected in the order of the resource table, so index i below also checks that
    // image i + 1 is stored in that place.
    std::vector<std::vector<uint8_t>> neDirs, neImages;
    for (const NeResource& r : ne.Resources()) {
        const auto data = ne.Data(r);
        if (r.m_type == ResourceId(12)) neDirs.emplace_back(data.begin(), data.end());
        if (r.m_type == ResourceId(1)) neImages.emplace_back(data.begin(), data.end());
    }
    ASSERT_EQ(neDirs.size(), 1u);
    ASSERT_EQ(neImages.size(), 4u);
    // Cuts the padding of the 1024-byte unit down to the 62 bytes that matter before comparing;
    // the images below are cut in the same way.
    neDirs[0].resize(expected.size());
    EXPECT_EQ(neDirs[0], expected);
    for (int i = 0; i < 4; ++i) {
        neImages[size_t(i)].resize(imageData(i).size());
        EXPECT_EQ(neImages[size_t(i)], imageData(i)) << i;
    }

    // Other tools rebuild the cursor file from the directory: every image, with its hot spot.
    if (!HasProgram("wrestool") || !HasProgram("icotool")) GTEST_SKIP() << "wrestool or icotool is not installed";
    // Reached only with both tools installed. Every image has its own hot spot, so a swapped pair
    // would show in this list.
    const std::vector<std::string> images = {"48x48/1@1,2", "32x32/4@3,4", "48x48/8@5,6", "32x32/32@7,8"};
    for (const char* form : {"dll", "ne"}) {
        SCOPED_TRACE(form);
        const fs::path cur = dir / (std::string(form) + ".cur");
        std::string log;
        ASSERT_EQ(RunCommand("wrestool -x --type=12 --name=1 -o '" + cur.string() + "' '" +
                                 (dir / (std::string(form) + ".cul")).string() + "' 2>&1",
                             &log),
                  0)
            << log;
        std::vector<uint8_t> file = ReadAll(cur);
        // A cursor file has a 6-byte header and 16 bytes per entry, 70 bytes for four; the
        // patching below indexes into that range. The size field is at offset 8 of an entry, so it
        // is found at 14, 30, 46 and 62.
        ASSERT_GE(file.size(), 6u + 4 * 16);
        for (size_t i = 0; i < 4; ++i) {
            // wrestool (0.32) copies the entry's byte count as the image size of the file it
            // makes, though it leaves the hot-spot words out of the image: take them off
            // before icotool judges the rest.
            const size_t at = 6 + 16 * i + 8;
            const uint32_t size = uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24);
            // Corrects the field only if it still holds the larger count, so a wrestool that
            // already writes the right size is left as it is.
            if (size == rows[i].bytes)
                for (int b = 0; b < 4; ++b) file[at + size_t(b)] = uint8_t((size - 4) >> (8 * b));
        }
        WriteAll(cur, file);
        EXPECT_EQ(IcotoolImages(cur), images);
        // The project's own reader must also accept the rebuilt file and find the original blocks
        // in it.
        IconImageList back;
        ASSERT_TRUE(ReadCurIcoFile(cur, back));
        ASSERT_EQ(back.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(cursortest::BlockBytes(*back[i]), cursortest::BlockBytes(*four.GetImage(int(i))));
    }
}

TEST(CursorLibrary, DllLibrariesWithIconLayoutDirectoriesReadBack) {
    // A library as written before: directory entries of width, height, colour count and 0 bytes,
    // and a byte count that leaves out the hot spot.
    const Library lib = FourFormatLibrary();
    const CIconGroup& four = *lib.groups[0];
    TempDir dir;
    const fs::path path = dir / "old.cul";
    // Starts from the blank module and adds resources through the update calls, since the library
    // writer no longer makes this layout. The updates must come between begin and end, and the
    // file is read only after the end call.
    WriteAll(path, MakeBlankDll());
    const ResourceUpdateHandle update = CallBeginUpdateResource(path, false);
    ASSERT_NE(update, nullptr);
    std::vector<uint8_t> directory;
    Le16(directory, 0), Le16(directory, 2), Le16(directory, 4);
    for (int i = 0; i < 4; ++i) {
        const CIconImage& image = *four.GetImage(i);
        // Width and height are single bytes here and the height is not doubled: 48 48 in place of
        // 48 0 96 0. The cast keeps the low byte of the colour count, so 256 would be stored as 0.
        directory.insert(directory.end(), {uint8_t(image.m_nWidth), uint8_t(image.m_nHeight), uint8_t(image.m_nColors), 0});
        Le16(directory, 1), Le16(directory, CulBitCount(image)), Le32(directory, uint32_t(image.m_dwResourceSize));
        Le16(directory, uint16_t(i + 1));
        std::vector<uint8_t> data;
        // The data still begins with the hot-spot words, although the entry's byte count leaves
        // them out. That is why the final comparison can ask for hot spots, unlike the NE icon
        // layout above, which stores none.
        ASSERT_TRUE(AppendCursorResource(image, data));
        ASSERT_TRUE(CallUpdateResource(update, 1, i + 1, 0x409, data.data(), uint32_t(data.size())));
    }
    ASSERT_TRUE(CallUpdateResource(update, 12, 1, 0x409, directory.data(), uint32_t(directory.size())));
    const std::vector<uint8_t> names = {3, 'C', 'U', 'L', 4, 'F', 'o', 'u', 'r'};
    // Without the names resource the text form could not match, as it begins with the cursor's
    // name.
    ASSERT_TRUE(CallUpdateResource(update, kCulNamesType, 1, 0x409, names.data(), uint32_t(names.size())));
    ASSERT_TRUE(CallEndUpdateResource(update, false));
    EXPECT_EQ(Describe(ReadBack(path)), Describe(lib.groups));
}

// Both writers accept an empty list. The DLL must equal the blank module byte for byte, and
// reading either file must report Empty, which is a result of its own and not a failure to read.
TEST(CursorLibrary, AnEmptyLibraryIsTheBlankModule) {
    TempDir dir;
    ASSERT_TRUE(WriteCursorLibraryDll(dir / "dll.cul", {}).ok());
    ASSERT_TRUE(WriteCursorLibraryNe(dir / "ne.cul", {}).ok());
    EXPECT_EQ(ReadAll(dir / "dll.cul"), MakeBlankDll());
    EXPECT_EQ(ReadAll(dir / "ne.cul").size(), 1024u);
    for (const char* name : {"dll.cul", "ne.cul"}) EXPECT_TRUE(ReadBack(dir / name, ModuleReadResult::Empty).empty());
}

TEST(CursorLibrary, NamesAreCutAndMarkedAsEachFormStoresThem) {
    struct Case {
        std::string name;
        std::string dllBack;
        std::string neBack;
    };
    // The length is stored in one byte, so 300 characters are cut to 255 in both forms.
    const std::string longName(300, 'n');
    // The UTF-8 name is split into two literals before its "e", because a hex escape takes in
    // every hex digit that follows and would swallow the letter.
    const std::vector<Case> cases = {
        {"", "", ""},
        {"@", "@", ""},  // "@" is the NE form's mark for a cursor without a name
        {longName, longName.substr(0, 255), longName.substr(0, 255)},
        {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC", "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 20));
        Library lib;
        lib.groups.push_back(StaticCursor(c.name, {{16, 16, 1}}));
        // A second cursor follows the one under test: if a name were stored with a wrong length,
        // this one would come back wrong too.
        lib.groups.push_back(StaticCursor("next", {{16, 16, 1}}));
        TempDir dir;
        ASSERT_TRUE(WriteCursorLibraryDll(dir / "dll.cul", lib.pointers()).ok());
        ASSERT_TRUE(WriteCursorLibraryNe(dir / "ne.cul", lib.pointers()).ok());
        const IconGroupArray dll = ReadBack(dir / "dll.cul"), ne = ReadBack(dir / "ne.cul");
        ASSERT_EQ(dll.size(), 2u);
        ASSERT_EQ(ne.size(), 2u);
        EXPECT_EQ(dll[0]->m_strName, c.dllBack);
        EXPECT_EQ(ne[0]->m_strName, c.neBack);
        EXPECT_EQ(dll[1]->m_strName, "next");
        EXPECT_EQ(ne[1]->m_strName, "next");
    }
}

// Every file under the folder with its contents.
std::vector<std::string> Snapshot(const fs::path& folder) {
    // Files under 40 bytes appear with their contents, as in "lib.cul=old library", larger ones
    // with their size, and folders as a bare path. A leftover temporary file would therefore add a
    // line.
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string line = fs::relative(entry.path(), folder).string();
        if (entry.is_regular_file()) {
            const auto bytes = ReadAll(entry.path());
            line += "=" + (bytes.size() < 40 ? std::string(bytes.begin(), bytes.end())
                                             : std::to_string(bytes.size()) + " bytes");
        }
        out.push_back(line);
    }
    // Directory iteration has no fixed order, so the lines are sorted to make two snapshots
    // comparable.
    std::sort(out.begin(), out.end());
    return out;
}

// Each case damages the library or the folder, runs one writer, and expects both the error code of
// the failing step and an unchanged folder.
TEST(CursorLibrary, FailedWritesReportTheirStepAndLeaveTheTargetAlone) {
    struct Case {
        const char* label;
        bool ne;
        int expected;
        std::function<void(Library&, const fs::path& dir)> setup;
        bool needsPermissions = false;
    };
    // The same damage can carry a different code in each form: an image without its block is
    // kCulErrImageBlock for the DLL but kCulErrDirectory for the NE file.
    const std::vector<Case> cases = {
        {"image without block (DLL)", false, kCulErrImageBlock,
         [](Library& lib, const fs::path&) { lib.groups[0]->m_arrImages[0]->m_hResource.Reset(); }},
        {"image without block (NE)", true, kCulErrDirectory,
         [](Library& lib, const fs::path&) { lib.groups[2]->m_arrImages[0]->m_hResource.Reset(); }},
        {"animated cursor without frames", false, kCulErrAniData,
         [](Library& lib, const fs::path&) { lib.groups[1]->m_arrImages.clear(); }},
        {"no temporary folder", false, kCulErrTempFile,
         [](Library&, const fs::path& dir) {
             // The temporary folder is set to a path below a regular file, where no folder can
             // exist, so creating the temporary file fails even for root.
             WriteText(dir / "blocker", "a file where the folder should be");
             SetTempFolder((dir / "blocker/").string());
         }},
        {"target is a folder (DLL)", false, kCulErrReplace,
         [](Library&, const fs::path& dir) {
             // A file inside the folder shows in the snapshot that nothing of the target was
             // emptied.
             fs::remove(dir / "lib.cul");
             fs::create_directory(dir / "lib.cul");
             WriteText(dir / "lib.cul" / "inside", "kept");
         }},
        {"target is a folder (NE)", true, kCulErrReplace,
         [](Library&, const fs::path& dir) {
             // Left empty here: an empty folder is one that a plain remove could delete, so the
             // snapshot must still list it.
             fs::remove(dir / "lib.cul");
             fs::create_directory(dir / "lib.cul");
         }},
        {"read-only folder (DLL)", false, kCulErrReplace,
         [](Library&, const fs::path& dir) { ::chmod(dir.c_str(), 0500); }, true},
        {"read-only folder (NE)", true, kCulErrReplace,
         [](Library&, const fs::path& dir) { ::chmod(dir.c_str(), 0500); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.needsPermissions && ::geteuid() == 0) continue;  // permissions do not bind root
        TempDir dir;
        const fs::path target = dir / "lib.cul";
        WriteText(target, "old library");
        // Built anew for each case, because setup may strip blocks or frames from it. The pointers
        // are taken after setup, so the writer sees the damaged state.
        Library lib = SampleLibrary();
        c.setup(lib, dir.path());
        // Taken after setup, so the changes made by the case itself belong to the expected state
        // and only what the writer does can differ.
        const std::vector<std::string> before = Snapshot(dir.path());
        const CulWriteResult result =
            c.ne ? WriteCursorLibraryNe(target, lib.pointers()) : WriteCursorLibraryDll(target, lib.pointers());
        ::chmod(dir.path().c_str(), 0700);
        // The temporary folder setting outlives a case, as the folder's mode does, so both are put
        // back before the checks. The next case must not inherit them, and the folder has to be
        // writable again to be cleaned up.
        SetTempFolder("");
        EXPECT_EQ(result.error, c.expected);
        EXPECT_EQ(Snapshot(dir.path()), before);
    }
}

TEST(CursorLibrary, ErrorTextNamesTheFileAndTheStep) {
    // The code is printed with three digits, padded with zeros, and the path appears in full
    // between quotation marks.
    EXPECT_EQ(CulWriteErrorText("/x/lib.cul", {kCulErrImageBlock}),
              "Unable to save changes in library \"/x/lib.cul\". (error code 005)");
    EXPECT_EQ(CulWriteErrorText("/x/lib.cul", {kCulErrReplace}),
              "Unable to save changes in library \"/x/lib.cul\". (error code 011)");
}
