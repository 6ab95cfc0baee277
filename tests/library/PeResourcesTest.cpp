/*
 * Checks the reading of 32-bit and 64-bit PE modules: their resource trees, and where the image
 * ends in the file. The round trip writes kSamples through the update calls into each kind of
 * module, reads them back with PeResources, and holds the listing against pefile and wrestool. The
 * other resource tests skip the writer and wrap hand-made trees in a module, which lets them
 * choose the stored order and break single fields. The last test moves section data about and
 * expects the in-memory and the file-based functions to agree on the image end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "library/BlankDll.h"
#include "library/ModuleFixtures.h"
#include "library/PeImage.h"
#include "library/PeResources.h"
#include "library/ResourceUpdate.h"

using namespace orv;
using namespace orvtest;

namespace {

// With `withPlace` the line has the form of PefileReport::resources, without it that of
// WrestoolList. The comparisons are between plain strings, so a change of format here has to match
// those two helpers.
std::string Describe(const PeResource& r, bool withPlace) {
    std::string line = r.m_type.Describe() + " " + r.m_name.Describe() + " " + std::to_string(r.m_nLanguage);
    if (withPlace) line += " " + std::to_string(r.m_nFileOffset) + " " + std::to_string(r.m_nSize);
    return line;
}

std::vector<std::string> Listing(const PeResources& module, bool withPlace) {
    std::vector<std::string> out;
    for (const PeResource& r : module.Resources()) out.push_back(Describe(r, withPlace));
    return out;
}

std::vector<std::string> Describe(const std::vector<ResourceId>& ids) {
    std::vector<std::string> out;
    for (const ResourceId& id : ids) out.push_back(id.Describe());
    return out;
}

// The list is deliberately out of tree order, for example 12 before 1 and language 0x409 before
// 0x407, so the sorted results expected below cannot come from the order of insertion.
struct Sample {
    ResourceId type;
    ResourceId name;
    uint16_t language;
    std::string data;
};

// Types and names of both kinds, two languages of one name, an empty resource, a name beyond ASCII.
const std::vector<Sample> kSamples = {
    {12, 1, 0x409, "group one"},
    {1, 1, 0x409, "image one"},
    {1, 2, 0x409, ""},
    {1, 2, 0x407, "image two, German"},
    {"ANICURSORS", 3, 0x409, "RIFF three"},
    {"ANICURSORS", "WAIT", 0x409, "RIFF wait"},
    {301, 1, 0x409, "\x03" "CUL"},
    {14, "Zeiger-\xC3\xA4", 0, "icon group"},
    {"ZTYPE", "ALPHA", 0, "z"},
};

// Holds a function rather than the bytes, so a module is built only when its test runs and not
// during static initialisation.
struct ModuleKind {
    const char* label;
    std::function<std::vector<uint8_t>()> make;
};

const ModuleKind kModuleKinds[] = {
    {"blank PE32 DLL", [] { return MakeBlankDll(); }},
    {"PE32+ DLL",
     [] {
         TestPe pe;
         pe.pe32Plus = true;
         pe.sections = {{".text", 0, std::vector<uint8_t>(32, 0xC3)}};
         return BuildTestPe(pe);
     }},
    // The section table follows the optional header's stated size, not a fixed one.
    {"PE32+ DLL with a longer optional header",
     [] {
         TestPe pe;
         pe.pe32Plus = true;
         pe.extraOptionalHeader = 48;
         pe.sections = {{".text", 0, std::vector<uint8_t>(32, 0xC3)}};
         return BuildTestPe(pe);
     }},
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a parameter; without
// it, it would dump the bytes of the struct.
void PrintTo(const ModuleKind& kind, std::ostream* os) { *os << kind.label; }

class PeResourcesRoundTrip : public ::testing::TestWithParam<ModuleKind> {};

TEST_P(PeResourcesRoundTrip, ReadsBackWhatWasWrittenAsPefileAndWrestoolSeeIt) {
    TempDir dir;
    const auto path = dir / "module.dll";
    WriteAll(path, GetParam().make());

    // The three steps depend on their order: begin, one update for each sample, end. The module is
    // read only after the end call has succeeded.
    ResourceUpdateHandle update = CallBeginUpdateResource(path, false);
    ASSERT_NE(update, nullptr);
    // The empty sample still passes a non-null pointer, since std::string::data() is valid for an
    // empty string. It must come back as a resource of size 0, not as a missing one.
    for (const Sample& s : kSamples)
        ASSERT_TRUE(CallUpdateResource(update, s.type, s.name, s.language, s.data.data(), uint32_t(s.data.size())));
    ASSERT_TRUE(CallEndUpdateResource(update, false));

    PeResources module;
    ASSERT_TRUE(module.ReadFile(path));
    EXPECT_EQ(module.DamagedEntries(), 0u);
    // Texts first in their order, numbers ascending, at every level.
    EXPECT_EQ(Describe(module.Types()),
              (std::vector<std::string>{"\"ANICURSORS\"", "\"ZTYPE\"", "1", "12", "14", "301"}));
    EXPECT_EQ(Describe(module.Names("ANICURSORS")), (std::vector<std::string>{"\"WAIT\"", "3"}));
    EXPECT_EQ(module.Languages(1, 2), (std::vector<uint16_t>{0x407, 0x409}));
    for (const Sample& s : kSamples) {
        // Find is asked with the exact language, which keeps the two entries of type 1, name 2
        // apart: one is empty, the other holds the German text.
        const PeResource* r = module.Find(s.type, s.name, s.language);
        ASSERT_NE(r, nullptr) << s.type.Describe() << " " << s.name.Describe();
        const auto data = module.Data(*r);
        EXPECT_EQ(std::string(data.begin(), data.end()), s.data);
    }

    const PefileReport pefile = RunPefile(path);
    // GTEST_SKIP leaves the test here, after the checks of our own reader have run, so those count
    // on machines without the outside tools.
    if (PythonWithPefile().empty()) GTEST_SKIP() << "pefile is not installed";
    ASSERT_TRUE(pefile.ok) << pefile.warnings;
    // Compares order, file offset and size as well as the ids, so both readers must walk the tree
    // alike and turn addresses into the same file positions.
    EXPECT_EQ(pefile.resources, Listing(module, true));
    EXPECT_TRUE(pefile.checksumValid);
    EXPECT_EQ(pefile.sizeOfImage, pefile.computedImageSize);
    EXPECT_EQ(pefile.warnings, "");

    if (!HasProgram("wrestool")) GTEST_SKIP() << "wrestool is not installed";
    // wrestool shows a text name under a text type as the type's text, and prints names beyond
    // ASCII as raw bytes: compare the others.
    auto comparable = [](const std::string& line) {
        // A line starting with a quote has a text type, and a second quote after a space means a
        // text name. Of the nine samples this drops ANICURSORS/WAIT and ZTYPE/ALPHA, and the test
        // for bytes of 0x80 and above drops the Zeiger name, leaving six to compare.
        const bool bothTexts = line[0] == '"' && line.find(" \"") != std::string::npos;
        return !bothTexts && std::all_of(line.begin(), line.end(), [](char c) { return uint8_t(c) < 0x80; });
    };
    std::vector<std::string> ours, theirs;
    for (const auto& line : Listing(module, false))
        if (comparable(line)) ours.push_back(line);
    for (const auto& line : WrestoolList(path))
        if (comparable(line)) theirs.push_back(line);
    EXPECT_EQ(theirs, ours);
}

INSTANTIATE_TEST_SUITE_P(Modules, PeResourcesRoundTrip, ::testing::ValuesIn(kModuleKinds),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a test
                             // name and wants each one unique: "PE32+ DLL" becomes "PE32__DLL".
                             // Two labels differing only in punctuation would collide. The cast to
                             // uint8_t keeps isalnum defined for negative chars.
                             std::string name = info.param.label;
                             for (char& c : name)
                                 if (!isalnum(uint8_t(c))) c = '_';
                             return name;
                         });

TEST(PeResources, EnumeratesNamedEntriesAsStoredThenNumbersAscending) {
    // StoredTree keeps the given order, unlike the update calls of the round trip, whose result is
    // sorted. This shows what the reader itself does: it sorts numbers, but leaves ZED before
    // ALPHA and B before A.
    const auto tree = StoredTree({
        {"ZED", {{1, {0}}}},
        {7, {{1, {0}}}},
        {"ALPHA", {{1, {0}}}},
        {3, {{9, {0}}, {"B", {0}}, {2, {0x409, 0x407}}, {"A", {0}}}},
    });
    PeResources module;
    ASSERT_TRUE(module.Read(PeWithTree(tree)));
    EXPECT_EQ(module.DamagedEntries(), 0u);
    EXPECT_EQ(Describe(module.Types()), (std::vector<std::string>{"\"ZED\"", "\"ALPHA\"", "3", "7"}));
    EXPECT_EQ(Describe(module.Names(3)), (std::vector<std::string>{"\"B\"", "\"A\"", "2", "9"}));
    EXPECT_EQ(module.Languages(3, 2), (std::vector<uint16_t>{0x407, 0x409}));
    // Each leaf's data byte is its stored index: the lookups reach the right ones.
    auto byte = [&](const ResourceId& t, const ResourceId& n, uint16_t l) {
        const PeResource* r = module.Find(t, n, l);
        // Returns -1 both for a resource that is not found and for data that is not one byte long,
        // a value no data byte can have.
        return r && module.Data(*r).size() == 1 ? int(module.Data(*r)[0]) : -1;
    };
    EXPECT_EQ(byte("ZED", 1, 0), 0);
    EXPECT_EQ(byte(3, 9, 0), 3);
    // Counting leaves in the order written: ZED 0, type 7 1, ALPHA 2, then under type 3 name 9 is
    // 3, B is 4, name 2 is 5 for 0x409 and 6 for 0x407, and A is 7.
    EXPECT_EQ(byte(3, 2, 0x407), 6);
    EXPECT_EQ(byte(3, "A", 0), 7);
    EXPECT_EQ(byte(3, "C", 0), -1);
    // Text names are matched with regard to case.
    EXPECT_EQ(byte("zed", 1, 0), -1);
}

TEST(PeResources, NeutralLanguageFallsBackToTheStoredOne) {
    const auto tree = StoredTree({{1, {{1, {0x409, 0x407}}, {2, {0x409, 0}}}}});
    PeResources module;
    ASSERT_TRUE(module.Read(PeWithTree(tree)));
    // Only a request for language 0 may fall back to another language; a request for a specific
    // one is answered exactly or not at all.
    struct Case {
        int name;
        uint16_t asked;
        int found;  // language found, -1 for none
    } cases[] = {
        {1, 0, 0x407},      // no neutral one: the first stored (ascending) language
        {2, 0, 0},          // a neutral one exists
        {1, 0x409, 0x409},  // an exact one
        {1, 0x40C, -1},     // a language that is not there: no fallback
        {3, 0, -1},         // a name that is not there
    };
    for (const Case& c : cases) {
        const PeResource* r = module.Find(1, c.name, c.asked);
        EXPECT_EQ(r ? int(r->m_nLanguage) : -1, c.found) << "name " << c.name << " language " << c.asked;
    }
}

// A well-formed two-resource tree laid out by hand, which each case breaks in one place.
RawTree GoodTree() {
    // A directory takes 16 bytes plus 8 for each entry, so the root with two entries ends at 0x20
    // and the next one at 0x38. The high bit of a target marks a subdirectory; 0x80 and 0x90 lack
    // it and are data entries. Type 1 runs 0x20, 0x50, 0x80 to "one1", type 2 runs 0x38, 0x68,
    // 0x90 to "two2". Data entries hold addresses in the loaded module, hence kTreeRva, while the
    // other offsets count from the start of the tree.
    RawTree t(0x200);
    t.Directory(0x00, 0, 2, {{1, 0x80000020}, {2, 0x80000038}});
    t.Directory(0x20, 0, 1, {{1, 0x80000050}});
    t.Directory(0x38, 0, 1, {{1, 0x80000068}});
    t.Directory(0x50, 0, 1, {{0x409, 0x80}});
    t.Directory(0x68, 0, 1, {{0x409, 0x90}});
    t.DataEntry(0x80, kTreeRva + 0x100, 4);
    t.DataEntry(0x90, kTreeRva + 0x104, 4);
    t.Bytes(0x100, {'o', 'n', 'e', '1', 't', 'w', 'o', '2'});
    return t;
}

TEST(PeResources, HostileTreesLoseOnlyTheBrokenPartsAndNeverCrash) {
    // Most cases break the branch of type 2 and leave type 1 readable. Only the huge counts in the
    // root lose both, because 131070 entries cannot fit in 0x200 bytes. In the wrapping case,
    // 0x2104 + 0xFFFFFFFF would come to 0x2103 in 32 bits and look like an end inside the section.
    struct Case {
        const char* label;
        std::function<void(RawTree&)> damage;
        size_t resources;  // what is still read
    } cases[] = {
        {"intact", [](RawTree&) {}, 2},
        {"cycle back to the root", [](RawTree& t) { t.Directory(0x38, 0, 1, {{1, 0x80000000}}); }, 1},
        {"two types share one subtree", [](RawTree& t) { t.Directory(0x00, 0, 2, {{1, 0x80000020}, {2, 0x80000020}}); }, 1},
        {"subdirectory past the end", [](RawTree& t) { t.Directory(0x00, 0, 2, {{1, 0x80000020}, {2, 0xFFFFFF00}}); }, 1},
        {"huge counts in the root", [](RawTree& t) { t.Directory(0x00, 0xFFFF, 0xFFFF, {}); }, 0},
        {"huge counts in a type", [](RawTree& t) { t.Directory(0x38, 0x7FFF, 0x7FFF, {{1, 0x80000068}}); }, 1},
        {"data entry where a directory belongs", [](RawTree& t) { t.Directory(0x00, 0, 2, {{1, 0x80000020}, {2, 0x90}}); }, 1},
        {"a fourth level", [](RawTree& t) { t.Directory(0x68, 0, 1, {{0x409, 0x80000000}}); }, 1},
        {"data past the end", [](RawTree& t) { t.DataEntry(0x90, kTreeRva + 0x1F0, 0x20); }, 1},
        {"data size that wraps", [](RawTree& t) { t.DataEntry(0x90, kTreeRva + 0x104, 0xFFFFFFFF); }, 1},
        {"data address outside every section", [](RawTree& t) { t.DataEntry(0x90, 0xFFFFFFF0, 4); }, 1},
        {"data entry past the end", [](RawTree& t) { t.Directory(0x68, 0, 1, {{0x409, 0x1FC}}); }, 1},
        {"type text past the end", [](RawTree& t) { t.Directory(0x00, 1, 1, {{0x800001FF, 0x80000038}, {1, 0x80000020}}); }, 1},
        {"type text longer than the section",
         [](RawTree& t) {
             t.Directory(0x00, 1, 1, {{0x80000140, 0x80000038}, {1, 0x80000020}});
             t.Text(0x140, u"LONG");
             // Has to follow Text, as it overwrites the length that Text stored. The text then
             // claims 65535 characters from 0x140 on, in a tree that ends at 0x200.
             t.Bytes(0x140, {0xFF, 0xFF});
         },
         1},
    };
    for (const Case& c : cases) {
        RawTree tree = GoodTree();
        c.damage(tree);
        PeResources module;
        // Read must still succeed: false is for files that are no PE module, while a broken tree
        // shows in DamagedEntries().
        ASSERT_TRUE(module.Read(PeWithTree(tree.bytes()))) << c.label;
        EXPECT_EQ(module.Resources().size(), c.resources) << c.label;
        EXPECT_EQ(module.DamagedEntries() > 0, c.resources < 2) << c.label;
        // Both leaves of the intact tree are 4 bytes long, so another size would mean that a
        // broken entry got through.
        for (const PeResource& r : module.Resources()) EXPECT_EQ(module.Data(r).size(), 4u) << c.label;
    }
}

TEST(PeResources, RejectsFilesThatAreNoPeModule) {
    const std::vector<uint8_t> good = PeWithTree(GoodTree().bytes());
    // The file header follows the 4-byte signature at 0x80, and the optional header follows its 20
    // bytes, at 0x98. Within the file header, +2 is the section count and +16 the size of the
    // optional header.
    const uint32_t fh = 0x84, opt = fh + 20;
    auto with = [&](std::function<void(std::vector<uint8_t>&)> change) {
        std::vector<uint8_t> b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"only a DOS header", std::vector<uint8_t>(good.begin(), good.begin() + 0x40)},
        {"header offset past the end", with([](auto& b) { b[0x3C] = 0xF0; b[0x3D] = 0xFF; b[0x3E] = 0xFF; })},
        {"no PE signature", with([](auto& b) { b[0x81] = 'X'; })},
        {"ROM image magic", with([&](auto& b) { b[opt] = 0x07; b[opt + 1] = 0x01; })},
        {"optional header too short for its fields", with([&](auto& b) { b[fh + 16] = 90; b[fh + 17] = 0; })},
        {"section table past the end", with([&](auto& b) { b[fh + 2] = 0xFF; b[fh + 3] = 0xFF; })},
    };
    for (const Case& c : cases) {
        PeResources module;
        EXPECT_FALSE(module.Read(c.bytes)) << c.label;
        EXPECT_TRUE(module.Resources().empty()) << c.label;
    }
    // A resource directory whose address lies outside every section: a module without resources.
    PeResources module;
    // In a PE32 optional header the directories start at 96 and the resource slot is the third, 16
    // bytes on; +3 is the top byte of its address, which becomes 0x7F000000 or more. The module is
    // still accepted, and the unusable directory counts as one damaged entry.
    ASSERT_TRUE(module.Read(with([&](auto& b) { b[opt + 96 + 16 + 3] = 0x7F; })));
    EXPECT_TRUE(module.Resources().empty());
    EXPECT_EQ(module.DamagedEntries(), 1u);
}

// Where the image ends decides what counts as data appended to it: the furthest section data,
// never the sum of the section sizes.
TEST(PeImage, ImageEndIsTheFurthestSectionDataAndTrailingDataIsLeftOut) {
    TestPe layout;
    layout.sections = {{".text", 0, std::vector<uint8_t>(0x300, 1)},
                       {".data", 0, std::vector<uint8_t>(0x100, 2)},
                       {".rsrc", 0, std::vector<uint8_t>(0x100, 3)}};
    layout.trailing = std::vector<uint8_t>(0x123, 0xEE);
    const std::vector<uint8_t> base = BuildTestPe(layout);  // .text 0x400+0x400, .data 0x800, .rsrc 0xA00
    // The section table follows the PE32 optional header of 224 bytes: 96 of fields and 16
    // directories of 8.
    const uint32_t table = 0x84 + 20 + 224;
    // Rewrites the file size (+16) and file position (+20) in a 40-byte section header, both
    // little-endian. Neither the section data nor the checksum is adjusted, so Parse must accept a
    // module whose checksum no longer fits.
    auto place = [&](std::vector<uint8_t> b, int section, uint32_t pointer, uint32_t size) {
        for (int i = 0; i < 4; ++i) {
            b[table + 40 * section + 16 + i] = uint8_t(size >> (8 * i));
            b[table + 40 * section + 20 + i] = uint8_t(pointer >> (8 * i));
        }
        return b;
    };
    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;
        // Worked from the table: in the gap case the sizes are 0x200 each, so headers plus sizes
        // give 0xA00, yet .rsrc ends at 0xC00. With shared data the sum is 0xE00, past the file's
        // own end at 0xD23. A section of size 0 is left out whatever its position says, and .data
        // then ends the image at 0xA00.
        uint64_t end;
    } cases[] = {
        {"contiguous sections", base, 0xC00},
        // The sum of the sizes (0x400 + 0x800) would end inside .rsrc.
        {"a gap before the first section", place(base, 0, 0x800, 0x200), 0xC00},
        // The sum would swallow the trailing data.
        {"two sections share their data", place(base, 1, 0x400, 0x400), 0xC00},
        {"the last section lies first in the table", place(place(base, 0, 0xA00, 0x200), 2, 0x400, 0x200), 0xC00},
        {"a section without file data", place(base, 2, 0x7FFFF000, 0), 0xA00},
    };
    for (const Case& c : cases) {
        PeImage image;
        ASSERT_TRUE(image.Parse(c.bytes)) << c.label;
        EXPECT_EQ(image.ImageEnd(), c.end) << c.label;

        TempDir dir;
        WriteAll(dir / "m.exe", c.bytes);
        // An empty optional compares unequal, so a failed read is reported here as well as a wrong
        // end.
        EXPECT_EQ(ReadPeImageEnd(dir / "m.exe"), std::optional<uint64_t>(c.end)) << c.label;
        std::vector<uint8_t> image2;
        ASSERT_TRUE(ReadPeImageFile(dir / "m.exe", image2)) << c.label;
        // ReadPeImageFile must stop at the image end and drop what follows; in the case without
        // .rsrc data that includes the bytes .rsrc used to own.
        EXPECT_EQ(image2, std::vector<uint8_t>(c.bytes.begin(), c.bytes.begin() + c.end)) << c.label;
    }
}

}  // namespace
