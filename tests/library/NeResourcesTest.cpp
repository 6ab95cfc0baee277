/*
 * Builds 16-bit NE modules with NeModuleWriter, reads them back with NeResources and checks that
 * the two agree. WriteModule is the shared way in: it feeds a list of items to the writer on top
 * of the ready-made header, and the tests then compare the parsed resources with the same list.
 * One test fixes the exact bytes of a library without resources, one damages single fields of a
 * good module, and one asks for things the 16-bit fields cannot hold. Where wrestool is installed,
 * its listing serves as a second opinion on the written files.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "library/ModuleFixtures.h"
#include "library/NeResources.h"

using namespace orv;
using namespace orvtest;

namespace {

// One resource, used both as input for the writer and as the expected result of reading. The tests
// take the order of a list of items as the order of the data in the file.
struct Item {
    ResourceId type;
    ResourceId name;
    uint16_t flags;
    std::string data;
};

// Images and directories interleaved as a library stores them, a named type, named resources.
const std::vector<Item> kItems = {
    {1, 1, 0x1C30, std::string(40, 'a')},     {1, 2, 0x1C30, "bb"},
    {12, 1, 0x1C30, "directory one"},         {1, 3, 0x1C30, std::string(1500, 'c')},
    {12, 2, 0x1C30, "directory two"},         {"MYTYPE", "NAMED", 0x30, "named"},
    {14, "ICON", 0x1030, "icon"},
};

// Uses EXPECT_TRUE because the fatal ASSERT macros return without a value and so cannot stand in a
// function that returns one. After a failed Build the caller therefore still gets `out` and has to
// notice through its own Read.
std::vector<uint8_t> WriteModule(unsigned shift, const std::vector<Item>& items = kItems) {
    NeModuleWriter writer(NeLibraryHeader(), 0x90, shift);
    for (const Item& i : items) writer.Add(i.type, i.name, i.flags, {i.data.begin(), i.data.end()});
    writer.SetResidentNames({3, 'C', 'U', 'L', 0, 0});
    std::vector<uint8_t> out;
    EXPECT_TRUE(writer.Build(out));
    return out;
}

TEST(NeResources, WrittenModulesReadBackAsWrestoolListsThem) {
    // The shift sets the unit in which offsets and lengths are stored: 1 byte at 0, 16 at 4, 1024
    // at 10. Shift 0 leaves no room for padding, while shift 10 pads even the two-byte item to a
    // full 1024.
    for (unsigned shift : {0u, 4u, 10u}) {
        SCOPED_TRACE("shift " + std::to_string(shift));
        const std::vector<uint8_t> bytes = WriteModule(shift);
        NeResources module;
        ASSERT_TRUE(module.Read(bytes));
        EXPECT_EQ(module.DamagedEntries(), 0u);
        EXPECT_EQ(module.AlignmentShift(), shift);
        EXPECT_EQ(module.ExpectedWindowsVersion(), 3);

        // Types in the order of their first resource, resources in the order added within each.
        const std::vector<size_t> order = {0, 1, 3, 2, 4, 5, 6};
        ASSERT_EQ(module.Resources().size(), order.size());
        // Indexed by position in kItems, not by position in the table, so that the check after
        // this loop can compare offsets in the order the items were added.
        std::vector<uint64_t> offsetOfItem(kItems.size());
        for (size_t k = 0; k < order.size(); ++k) {
            const Item& item = kItems[order[k]];
            const NeResource& r = module.Resources()[k];
            EXPECT_EQ(r.m_type, item.type);
            EXPECT_EQ(r.m_name, item.name);
            EXPECT_EQ(r.m_nFlags, item.flags);
            EXPECT_EQ(r.m_nFileOffset % (uint64_t(1) << shift), 0u);
            const auto data = module.Data(r);
            // Lengths are stored in whole units, so the reader can only return the padded size. At
            // shift 4 the 1500-byte item comes back as 94 units, 1504 bytes, the last 4 of them
            // zero. The size check comes first because the lines below step item.data.size() bytes
            // into the data.
            ASSERT_GE(data.size(), item.data.size());
            EXPECT_EQ(std::string(data.begin(), data.begin() + item.data.size()), item.data);
            EXPECT_TRUE(std::all_of(data.begin() + item.data.size(), data.end(), [](uint8_t b) { return b == 0; }));
            EXPECT_LT(data.size() - item.data.size(), uint64_t(1) << shift);
            // Compares addresses: Find has to return the element of Resources() itself, not an
            // equal one from elsewhere.
            EXPECT_EQ(module.Find(item.type, item.name), &r);
            offsetOfItem[order[k]] = r.m_nFileOffset;
        }
        // The data lies in the order the resources were added.
        for (size_t i = 1; i < kItems.size(); ++i) EXPECT_LT(offsetOfItem[i - 1], offsetOfItem[i]) << i;
        // The resident names follow the resource table and its names unchanged.
        const uint64_t names = module.ResidentNamesOffset();
        // Keeps the iterators below inside the file, and is fatal for that reason.
        ASSERT_LT(names + 6, bytes.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + names, bytes.begin() + names + 6),
                  (std::vector<uint8_t>{3, 'C', 'U', 'L', 0, 0}));

        if (!HasProgram("wrestool")) continue;
        TempDir dir;
        WriteAll(dir / "lib.cul", bytes);
        std::vector<std::string> ours;
        for (const NeResource& r : module.Resources()) {
            if (r.m_type.IsText() && r.m_name.IsText()) continue;  // wrestool shows the type's text twice
            ours.push_back(r.m_type.Describe() + " " + r.m_name.Describe());
        }
        std::vector<std::string> theirs = WrestoolList(dir / "lib.cul");
        // The counterpart of the skip above: the one item with a text type and a text name is left
        // out of our list, so its line with the doubled type goes from wrestool's list too.
        std::erase(theirs, "\"MYTYPE\" \"MYTYPE\"");
        EXPECT_EQ(theirs, ours);
    }
}

TEST(NeResources, AnEmptyCursorLibraryIsExactly1024Bytes) {
    const std::vector<uint8_t> header = NeLibraryHeader();
    ASSERT_EQ(header.size(), 232u);
    NeModuleWriter writer(header, 0x90, 10);
    // Types registered without a resource still get a record, with a count of zero. Types()
    // therefore reports 1 and 12 below although Resources() is empty.
    writer.AddType(1);
    writer.AddType(12);
    writer.SetResidentNames({3, 'C', 'U', 'L', 0, 0});
    std::vector<uint8_t> out;
    ASSERT_TRUE(writer.Build(out));
    // The table starts at 232 (0xE8) and takes 2 + 8 + 8 + 2 = 20 bytes, which puts the names at
    // 0xFC and their end at 258. The rest is zero fill up to one unit of 1 << 10.
    ASSERT_EQ(out.size(), 1024u);

    std::vector<uint8_t> expected = header;
    expected[0xB6] = 0xFC - 0x90;  // the resident names at 0xFC, relative to the NE header
    expected[0xB7] = 0;
    const std::vector<uint8_t> tail = {10, 0,                         // alignment shift
                                       0x01, 0x80, 0, 0, 0, 0, 0, 0,  // cursor images: none
                                       0x0C, 0x80, 0, 0, 0, 0, 0, 0,  // cursor directories: none
                                       0, 0,                          // end of the types
                                       3, 'C', 'U', 'L', 0, 0};
    expected.insert(expected.end(), tail.begin(), tail.end());
    expected.resize(1024, 0);
    EXPECT_EQ(out, expected);

    NeResources module;
    ASSERT_TRUE(module.Read(out));
    EXPECT_TRUE(module.Resources().empty());
    EXPECT_EQ(module.Types(), (std::vector<ResourceId>{1, 12}));
    EXPECT_EQ(module.ResidentNamesOffset(), 0xFCu);
    EXPECT_EQ(module.DamagedEntries(), 0u);
}

TEST(NeResources, HostileTablesLoseOnlyTheBrokenParts) {
    const std::vector<Item> items = {{1, 1, 0, "one"}, {1, 2, 0, "two"}, {"MYTYPE", "NAMED", 0, "three"}};
    const std::vector<uint8_t> good = WriteModule(4, items);
    NeResources parsed;
    ASSERT_TRUE(parsed.Read(good));
    // The damage below is placed by arithmetic from here: 2 bytes of shift, 8 for each type
    // record, 12 for each resource record. The first type holds two resources, so the second type
    // record lies 2 + 8 + 24 bytes in. Changing `items` moves these positions.
    const size_t table = size_t(parsed.ResourceTableOffset());
    const size_t secondRecord = table + 2 + 8 + 12, secondType = table + 2 + 8 + 24;
    auto put16 = [](std::vector<uint8_t>& b, size_t at, uint16_t v) {
        b[at] = uint8_t(v);
        b[at + 1] = uint8_t(v >> 8);
    };
    // `read` tells a file that is refused outright from one that is read with losses; `damaged`
    // tells whether the reader counted a loss. A length cut at the end of the file keeps its
    // resource and is not counted, and a missing table is simply a module without resources.
    struct Case {
        const char* label;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool read;
        size_t resources;
        bool damaged;
    } cases[] = {
        {"intact", [](auto&) {}, true, 3, false},
        {"data past the end", [&](auto& b) { put16(b, secondRecord, 0xFFFF); }, true, 2, true},
        {"length past the end is cut at the end", [&](auto& b) { put16(b, secondRecord + 2, 0xFFFF); }, true, 3, false},
        {"a type count past the end", [&](auto& b) { put16(b, table + 4, 0xFFFF); }, true, 0, true},
        {"a type name outside the file", [&](auto& b) { put16(b, secondType, 0x7FFF); }, true, 2, true},
        {"a resource name outside the file", [&](auto& b) { put16(b, secondType + 8 + 6, 0x7FF0); }, true, 2, true},
        {"the file ends inside the table", [&](auto& b) { b.resize(table + 20); }, true, 0, true},
        {"a later type count past the end", [&](auto& b) { put16(b, secondType + 2, 0xFFFF); }, true, 2, true},
        {"no resource table", [](auto& b) { b[0xB4] = 0; b[0xB5] = 0; }, true, 0, false},
        {"alignment shift above 16", [&](auto& b) { put16(b, table, 17); }, false, 0, false},
        {"NE header offset past the end", [](auto& b) { b[0x3E] = 0x10; }, false, 0, false},
        {"no NE signature", [](auto& b) { b[0x91] = 'X'; }, false, 0, false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        NeResources module;
        EXPECT_EQ(module.Read(bytes), c.read) << c.label;
        EXPECT_EQ(module.Resources().size(), c.resources) << c.label;
        EXPECT_EQ(module.DamagedEntries() > 0, c.damaged) << c.label;
        for (const NeResource& r : module.Resources()) {
            // Whatever survives the damage must lie inside the file. This matters most for the cut
            // length, where 0xFFFF units of 16 bytes reach far beyond it.
            EXPECT_LE(r.m_nFileOffset + r.m_nSize, bytes.size()) << c.label;
            EXPECT_EQ(module.Data(r).size(), r.m_nSize) << c.label;
        }
    }
}

// The limits come from the field widths: the high bit of a type or resource id marks a number,
// leaving 15 bits for its value, a name is preceded by a one-byte length, and offsets and lengths
// are 16-bit counts of units. Add's outcome is not looked at; Build is where a refusal has to
// show.
TEST(NeModuleWriter, RefusesWhatTheFormatCannotHold) {
    struct Case {
        const char* label;
        unsigned shift;
        std::vector<Item> items;
        bool built;
    } cases[] = {
        {"the largest number", 4, {{0x7FFF, 0x7FFF, 0, "x"}}, true},
        {"a resource number with the high bit", 4, {{1, 0x8000, 0, "x"}}, false},
        {"a type number with the high bit", 4, {{0x8001, 1, 0, "x"}}, false},
        {"a 255-byte name", 4, {{1, std::string(255, 'n'), 0, "x"}}, true},
        {"a 256-byte name", 4, {{1, std::string(256, 'n'), 0, "x"}}, false},
        {"a name without an 8-bit form", 4, {{1, "\xE6\x97\xA5", 0, "x"}}, false},
        {"a name in Windows-1252", 4, {{1, "Caf\xC3\xA9 \xE2\x82\xAC", 0, "x"}}, true},
        {"data beyond 64K alignment units", 0, {{1, 1, 0, std::string(0x10000, 'd')}, {1, 2, 0, "x"}}, false},
        {"an alignment shift above 16", 17, {{1, 1, 0, "x"}}, false},
    };
    for (const Case& c : cases) {
        NeModuleWriter writer(NeLibraryHeader(), 0x90, c.shift);
        for (const Item& i : c.items) writer.Add(i.type, i.name, i.flags, {i.data.begin(), i.data.end()});
        std::vector<uint8_t> out;
        EXPECT_EQ(writer.Build(out), c.built) << c.label;
        if (!c.built) continue;
        NeResources module;
        ASSERT_TRUE(module.Read(out)) << c.label;
        ASSERT_EQ(module.Resources().size(), 1u) << c.label;
        // For the Windows-1252 case this also proves the conversion back, since the name is given
        // in UTF-8 and compared in that form.
        EXPECT_EQ(module.Resources()[0].m_name, c.items[0].name) << c.label;
    }
    // A header of the right length but without the NE signature at 0x90 must be refused too, even
    // with no resources added.
    NeModuleWriter notNe(std::vector<uint8_t>(232, 0), 0x90, 4);
    std::vector<uint8_t> out;
    EXPECT_FALSE(notNe.Build(out));
}

}  // namespace
