#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "library/BlankDll.h"
#include "library/LeBytes.h"
#include "library/ModuleFixtures.h"
#include "library/NeResources.h"
#include "library/PeImage.h"
#include "library/PeResources.h"
#include "library/ResourceUpdate.h"

using namespace orv;
using namespace orvtest;
namespace fs = std::filesystem;

namespace {

struct Change {
    ResourceId type;
    ResourceId name;
    uint16_t language;
    const char* data;  // null: delete
};

// "type name language data" per resource, in enumeration order.
std::vector<std::string> Contents(const fs::path& path) {
    PeResources module;
    EXPECT_TRUE(module.ReadFile(path));
    std::vector<std::string> out;
    for (const PeResource& r : module.Resources()) {
        const auto data = module.Data(r);
        out.push_back(r.m_type.Describe() + " " + r.m_name.Describe() + " " + std::to_string(r.m_nLanguage) + " " +
                      std::string(data.begin(), data.end()));
    }
    return out;
}

bool Apply(const fs::path& path, bool deleteExisting, const std::vector<Change>& changes) {
    ResourceUpdateHandle update = CallBeginUpdateResource(path, deleteExisting);
    if (!update) return false;
    for (const Change& c : changes) {
        const size_t size = c.data ? std::strlen(c.data) : 0;
        if (!CallUpdateResource(update, c.type, c.name, c.language, c.data, uint32_t(size))) {
            CallEndUpdateResource(update, true);
            return false;
        }
    }
    return CallEndUpdateResource(update, false);
}

std::vector<std::string> FilesIn(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(folder)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

void ExpectPefileAgrees(const fs::path& path) {
    if (PythonWithPefile().empty()) return;
    const PefileReport report = RunPefile(path);
    ASSERT_TRUE(report.ok) << report.warnings;
    EXPECT_TRUE(report.checksumValid);
    EXPECT_EQ(report.sizeOfImage, report.computedImageSize);
    EXPECT_EQ(report.warnings, "");
    PeResources module;
    ASSERT_TRUE(module.ReadFile(path));
    std::vector<std::string> ours;
    for (const PeResource& r : module.Resources())
        ours.push_back(r.m_type.Describe() + " " + r.m_name.Describe() + " " + std::to_string(r.m_nLanguage) + " " +
                       std::to_string(r.m_nFileOffset) + " " + std::to_string(r.m_nSize));
    EXPECT_EQ(report.resources, ours);
}

TEST(ResourceUpdate, SuccessiveUpdatesAddReplaceAndDelete) {
    TempDir dir;
    const auto path = dir / "library.cul";
    WriteAll(path, MakeBlankDll());
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    struct Session {
        const char* label;
        bool deleteExisting;
        std::vector<Change> changes;
        std::vector<std::string> contents;
        size_t sections;
    } sessions[] = {
        {"add to the blank module",
         false,
         {{12, 1, 0x409, "dir1"}, {1, 1, 0x409, "img1"}, {1, 2, 0x409, "img2"}, {"ANICURSORS", 2, 0x409, "RIFF"}},
         {"\"ANICURSORS\" 2 1033 RIFF", "1 1 1033 img1", "1 2 1033 img2", "12 1 1033 dir1"},
         2},
        {"replace, delete, delete what is not there, add",
         false,
         {{1, 1, 0x409, "a longer image that grows the section"},
          {1, 2, 0x409, nullptr},
          {1, 99, 0, nullptr},
          {301, 1, 0x409, "\x03" "CUL"}},
         {"\"ANICURSORS\" 2 1033 RIFF", "1 1 1033 a longer image that grows the section", "12 1 1033 dir1",
          "301 1 1033 \x03" "CUL"},
         2},
        {"same type and name in another language", false, {{1, 1, 0x407, "de"}},
         {"\"ANICURSORS\" 2 1033 RIFF", "1 1 1031 de", "1 1 1033 a longer image that grows the section",
          "12 1 1033 dir1", "301 1 1033 \x03" "CUL"},
         2},
        {"start over without the old resources", true, {{3, 1, 0, "icon"}}, {"3 1 0 icon"}, 2},
        {"delete the last resource", false, {{3, 1, 0, nullptr}}, {}, 1},
    };
    for (const Session& s : sessions) {
        SCOPED_TRACE(s.label);
        ASSERT_TRUE(Apply(path, s.deleteExisting, s.changes));
        EXPECT_EQ(Contents(path), s.contents);
        PeImage image;
        ASSERT_TRUE(image.Parse(ReadAll(path)));
        EXPECT_EQ(image.m_sections.size(), s.sections);
        EXPECT_EQ(image.Directory(kPeDirResource).m_nRva != 0, !s.contents.empty());
        EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
        EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"library.cul"});
        ExpectPefileAgrees(path);
    }
    // Without resources the module is the blank one again.
    EXPECT_EQ(ReadAll(path), MakeBlankDll());
}

// A module laid out as linkers do it: code, read-only data, resources, relocations; with an
// installer payload appended and a certificate table pointing at it.
TestPe LinkedModule(const std::vector<uint8_t>& tree) {
    TestPe pe;
    std::vector<uint8_t> code(0x280), rdata(0x140);
    for (size_t i = 0; i < code.size(); ++i) code[i] = uint8_t(i * 7);
    for (size_t i = 0; i < rdata.size(); ++i) rdata[i] = uint8_t(i * 13 + 1);
    // One block of 32-bit fixups in the code page.
    std::vector<uint8_t> reloc = {0x00, 0x10, 0, 0, 0x30, 0, 0, 0};
    for (uint16_t i = 0; reloc.size() < 0x30; ++i) {
        reloc.push_back(uint8_t(i * 8));
        reloc.push_back(0x30);
    }
    pe.sections = {{".text", 0x1000, code, 0, 0x60000020},
                   {".rdata", 0x2000, rdata},
                   {".rsrc", 0x3000, tree},
                   {".reloc", 0x4000, reloc, 0, 0x42000040}};
    pe.directories[2] = {0x3000, uint32_t(tree.size())};
    pe.directories[5] = {0x4000, 0x30};
    pe.trailing = std::vector<uint8_t>(0x300, 0x5A);
    pe.certificateInTrailing = true;
    return pe;
}

std::vector<uint8_t> SectionBytes(const std::vector<uint8_t>& file, const PeSection& s) {
    return {file.begin() + s.m_nPointerToRawData, file.begin() + s.m_nPointerToRawData + s.m_nSizeOfRawData};
}

const PeSection* Section(const PeImage& image, const std::string& name) {
    for (const PeSection& s : image.m_sections)
        if (s.m_strName == name) return &s;
    return nullptr;
}

TEST(ResourceUpdate, RewritesResourcesInPlaceAndMovesOnlyTheRelocations) {
    TempDir dir;
    const auto path = dir / "setup.exe";
    const auto tree = StoredTree({{1, {{1, {0x409}}, {2, {0x409}}}}, {12, {{1, {0x409}}}}}, 0x3000);
    const std::vector<uint8_t> before = BuildTestPe(LinkedModule(tree));
    WriteAll(path, before);

    const std::string big(0x1800, 'B');  // the resource section grows past its page
    ASSERT_TRUE(Apply(path, false, {{14, 7, 0, big.c_str()}}));

    const std::vector<uint8_t> after = ReadAll(path);
    PeImage was, now;
    ASSERT_TRUE(was.Parse(before));
    ASSERT_TRUE(now.Parse(after));
    ASSERT_EQ(now.m_sections.size(), 4u);
    for (const char* name : {".text", ".rdata"}) {  // untouched, same place
        ASSERT_NE(Section(now, name), nullptr);
        EXPECT_EQ(Section(now, name)->m_nVirtualAddress, Section(was, name)->m_nVirtualAddress);
        EXPECT_EQ(Section(now, name)->m_nPointerToRawData, Section(was, name)->m_nPointerToRawData);
        EXPECT_EQ(SectionBytes(after, *Section(now, name)), SectionBytes(before, *Section(was, name))) << name;
    }
    const PeSection* reloc = Section(now, ".reloc");
    const PeSection* rsrc = Section(now, ".rsrc");
    ASSERT_TRUE(reloc && rsrc);
    EXPECT_EQ(rsrc->m_nVirtualAddress, 0x3000u);
    EXPECT_EQ(reloc->m_nVirtualAddress, 0x5000u);
    EXPECT_EQ(SectionBytes(after, *reloc), SectionBytes(before, *Section(was, ".reloc")));
    EXPECT_EQ(now.Directory(kPeDirBaseReloc).m_nRva, 0x5000u);
    EXPECT_EQ(now.Directory(kPeDirBaseReloc).m_nSize, 0x30u);
    // The payload and the certificate that covered it are gone.
    EXPECT_EQ(after.size(), now.ImageEnd());
    EXPECT_EQ(now.Directory(kPeDirSecurity).m_nRva, 0u);
    EXPECT_EQ(now.Directory(kPeDirSecurity).m_nSize, 0u);
    EXPECT_EQ(now.m_nSizeOfImage, 0x6000u);

    EXPECT_EQ(Contents(path), (std::vector<std::string>{"1 1 1033 " + std::string(1, '\0'),
                                                       "1 2 1033 " + std::string(1, '\1'),
                                                       "12 1 1033 " + std::string(1, '\2'), "14 7 0 " + big}));
    ExpectPefileAgrees(path);
}

// Data that may not move follows the resources. New resources that fit in the old section's
// addresses and file bytes take its place, the file otherwise as it was; larger ones go into a new
// section above everything, the old one kept. Each reader sees the new resources.
TEST(ResourceUpdate, ResourcesBeforeOtherDataAreRewrittenInPlaceWhenTheyFit) {
    TempDir dir;
    const auto path = dir / "tool.dll";
    TestPe pe;
    pe.sections = {{".text", 0x1000, std::vector<uint8_t>(0x40, 0xC3), 0, 0x60000020},
                   {".rsrc", 0x2000, StoredTree({{1, {{1, {0}}}}}, 0x2000)},
                   {".data", 0x3000, std::vector<uint8_t>(0x80, 0x11), 0, 0xC0000040}};
    pe.directories[2] = {0x2000, uint32_t(pe.sections[1].data.size())};
    const std::vector<uint8_t> before = BuildTestPe(pe);
    WriteAll(path, before);
    PeImage was, now;
    ASSERT_TRUE(was.Parse(before));

    // A small change: the section is rewritten where it was; its file bytes keep their size.
    ASSERT_TRUE(Apply(path, false, {{1, 1, 0, "A"}, {2, 5, 0, "bitmap"}}));
    std::vector<uint8_t> after = ReadAll(path);
    ASSERT_TRUE(now.Parse(after));
    ASSERT_EQ(now.m_sections.size(), 3u);
    EXPECT_EQ(after.size(), before.size());
    for (size_t i : {0u, 2u}) {
        EXPECT_EQ(now.m_sections[i].m_nVirtualAddress, was.m_sections[i].m_nVirtualAddress);
        EXPECT_EQ(now.m_sections[i].m_nPointerToRawData, was.m_sections[i].m_nPointerToRawData);
        EXPECT_EQ(SectionBytes(after, now.m_sections[i]), SectionBytes(before, was.m_sections[i]));
    }
    EXPECT_EQ(now.m_sections[1].m_nVirtualAddress, 0x2000u);
    EXPECT_EQ(now.m_sections[1].m_nSizeOfRawData, was.m_sections[1].m_nSizeOfRawData);
    EXPECT_EQ(now.Directory(kPeDirResource).m_nRva, 0x2000u);
    EXPECT_EQ(now.m_nSizeOfImage, was.m_nSizeOfImage);
    EXPECT_EQ(Contents(path), (std::vector<std::string>{"1 1 0 A", "2 5 0 bitmap"}));
    ExpectPefileAgrees(path);
    if (HasProgram("wrestool")) EXPECT_EQ(WrestoolList(path), (std::vector<std::string>{"1 1 0", "2 5 0"}));

    // Larger than the room before .data: a new section above everything; the old one stays, and
    // the next update rewrites the new one in place.
    const std::string big(0x1800, 'b');
    ASSERT_TRUE(Apply(path, false, {{2, 6, 0, big.c_str()}}));
    const std::vector<uint8_t> grown = ReadAll(path);
    ASSERT_TRUE(now.Parse(grown));
    ASSERT_EQ(now.m_sections.size(), 4u);
    EXPECT_EQ(SectionBytes(grown, now.m_sections[2]), SectionBytes(before, was.m_sections[2]));
    EXPECT_EQ(now.m_sections[3].m_strName, ".rsrc");
    EXPECT_EQ(now.m_sections[3].m_nVirtualAddress, 0x4000u);
    EXPECT_EQ(now.Directory(kPeDirResource).m_nRva, 0x4000u);
    EXPECT_EQ(Contents(path), (std::vector<std::string>{"1 1 0 A", "2 5 0 bitmap", "2 6 0 " + big}));
    ExpectPefileAgrees(path);
    if (HasProgram("wrestool")) EXPECT_EQ(WrestoolList(path), (std::vector<std::string>{"1 1 0", "2 5 0", "2 6 0"}));
    ASSERT_TRUE(Apply(path, false, {{2, 7, 0, "another"}}));
    ASSERT_TRUE(now.Parse(ReadAll(path)));
    EXPECT_EQ(now.m_sections.size(), 4u);
    EXPECT_EQ(Contents(path).size(), 4u);
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 131 >> 7) + seed);
    return bytes;
}

// Resources large enough to be left in the file beside small ones, of odd sizes so that the
// padding between them counts.
std::vector<uint8_t> WithLargeResources(const std::vector<uint8_t>& module) {
    ResourceUpdate update;
    EXPECT_TRUE(update.BeginImage(module, false));
    const std::vector<uint8_t> a = Pattern(0x20001, 1), b = Pattern(0x11003, 2), c = Pattern(0x10000, 3);
    EXPECT_TRUE(update.Update(10, 1, 0x409, a.data(), a.size()));
    EXPECT_TRUE(update.Update(10, ResourceId("BLOB"), 0, b.data(), b.size()));
    EXPECT_TRUE(update.Update(10, 3, 0x409, c.data(), c.size()));
    EXPECT_TRUE(update.Update(6, 1, 0x409, "small", 5));
    std::vector<uint8_t> out;
    EXPECT_TRUE(update.BuildImage(out));
    return out;
}

void ApplyChanges(ResourceUpdate& update) {
    const std::vector<uint8_t> replaced = Pattern(0x18005, 9);
    ASSERT_TRUE(update.Update(10, 3, 0x409, replaced.data(), replaced.size()));
    ASSERT_TRUE(update.Update(6, 1, 0x409, "changed", 7));
    ASSERT_TRUE(update.Update(ResourceId("NEW"), 1, 0, "added", 5));
}

// Begun from the file, the large resources that stay are copied from it: the module written is
// byte for byte the one the update in memory builds, with the checksum over the whole of it.
TEST(ResourceUpdate, AModuleBegunFromItsFileIsWrittenAsTheUpdateInMemoryBuildsIt) {
    TempDir dir;
    // A resource section with large data that other data follows: the rewrite appends a section.
    RawTree tree(0x20200);
    tree.Directory(0, 0, 1, {{10, 0x80000018}});
    tree.Directory(0x18, 0, 1, {{1, 0x80000030}});
    tree.Directory(0x30, 0, 1, {{0x409, 0x48}});
    tree.DataEntry(0x48, 0x2000 + 0x100, 0x20003);
    tree.Bytes(0x100, Pattern(0x20003, 5));
    TestPe followed;
    followed.sections = {{".text", 0x1000, std::vector<uint8_t>(0x40, 0xC3), 0, 0x60000020},
                         {".rsrc", 0x2000, tree.bytes()},
                         {".data", 0x40000, std::vector<uint8_t>(0x80, 0x11), 0, 0xC0000040}};
    followed.directories[2] = {0x2000, uint32_t(tree.bytes().size())};

    const auto linked = StoredTree({{1, {{1, {0x409}}}}, {12, {{1, {0x409}}}}}, 0x3000);
    const struct {
        const char* label;
        std::vector<uint8_t> module;
    } cases[] = {
        {"rewritten in place, relocations moved", WithLargeResources(BuildTestPe(LinkedModule(linked)))},
        {"a section appended after other data", BuildTestPe(followed)},
    };
    const std::vector<uint8_t> trailer(70001, 0x5A);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.module.empty());
        const auto path = dir / "program.exe";
        std::vector<uint8_t> file = c.module;
        file.insert(file.end(), trailer.begin(), trailer.end());
        WriteAll(path, file);

        ResourceUpdate inMemory;
        std::vector<uint8_t> expected;
        ASSERT_TRUE(inMemory.BeginImage(c.module, false));
        ApplyChanges(inMemory);
        ASSERT_TRUE(inMemory.BuildImage(expected));

        ResourceUpdate fromFile;
        ASSERT_TRUE(fromFile.BeginFile(path, false));
        ApplyChanges(fromFile);
        std::vector<uint8_t> built;
        ASSERT_TRUE(fromFile.BuildImage(built));
        EXPECT_TRUE(built == expected);
        ASSERT_TRUE(fromFile.WriteImageFile(dir / "image.exe"));
        EXPECT_TRUE(ReadAll(dir / "image.exe") == expected);
        ExpectPefileAgrees(dir / "image.exe");
        ASSERT_TRUE(fromFile.WriteImageFile(path, {}, true));  // onto the file read, data after the image kept
        expected.insert(expected.end(), trailer.begin(), trailer.end());
        EXPECT_TRUE(ReadAll(path) == expected);
    }
}

// A section with a long name ("/4") names it through the COFF string table after the image: the
// written module keeps the table and points at it, written from the file (the data after the
// image kept) and from memory, so binutils still reads the sections; the checksum counts the
// table, as the linker counted it.
TEST(ResourceUpdate, LongSectionNamesKeepTheStringTableTheyPointInto) {
    TempDir dir;
    const std::vector<uint8_t> tree = StoredTree({{10, {{1, {0x409}}}}});
    TestPe pe;
    pe.sections = {{".text", 0x1000, std::vector<uint8_t>(0x40, 0xC3), 0, 0x60000020},
                   {".rsrc", kTreeRva, tree},
                   {"/4", 0x3000, std::vector<uint8_t>(0x20, 0x11), 0, 0x42000040}};
    pe.directories[2] = {kTreeRva, uint32_t(tree.size())};
    const std::string names = ".debug_info";
    std::vector<uint8_t> strings = {uint8_t(4 + names.size() + 1), 0, 0, 0};
    strings.insert(strings.end(), names.begin(), names.end());
    strings.push_back(0);
    pe.trailing = strings;
    std::vector<uint8_t> module = BuildTestPe(pe);
    ASSERT_FALSE(module.empty());
    uint32_t peOffset = 0;
    ASSERT_TRUE(ReadLe32(module, 0x3C, peOffset));
    PutLe32(module, peOffset + 4 + 8, uint32_t(module.size() - strings.size()));  // no symbols, then the strings
    const fs::path path = dir / "program.exe";
    WriteAll(path, module);
    const std::vector<uint8_t> large = Pattern(0x3000, 3);

    ResourceUpdate fromFile, inMemory;
    ASSERT_TRUE(fromFile.BeginFile(path, false));
    ASSERT_TRUE(fromFile.Update(10, 2, 0x409, large.data(), large.size()));
    ASSERT_TRUE(fromFile.WriteImageFile(dir / "kept.exe", {}, true));
    ASSERT_TRUE(inMemory.BeginImage(module, false));
    ASSERT_TRUE(inMemory.Update(10, 2, 0x409, large.data(), large.size()));
    std::vector<uint8_t> built;
    ASSERT_TRUE(inMemory.BuildImage(built));
    WriteAll(dir / "built.exe", built);

    for (const char* name : {"kept.exe", "built.exe"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> written = ReadAll(dir / name);
        uint32_t table = 0;
        ASSERT_TRUE(ReadLe32(written, peOffset + 4 + 8, table));
        ASSERT_GT(table, module.size() - strings.size()) << "the image grew";
        ASSERT_LE(uint64_t(table) + strings.size(), written.size());
        EXPECT_TRUE(std::equal(strings.begin(), strings.end(), written.begin() + table));
        if (!PythonWithPefile().empty()) {
            EXPECT_TRUE(RunPefile(dir / name).checksumValid);
        }
        if (HasProgram("objdump")) {
            std::string out;
            EXPECT_EQ(RunCommand("objdump -h '" + (dir / name).string() + "' 2>&1", &out), 0) << out;
            EXPECT_NE(out.find(".debug_info"), std::string::npos) << out;
        }
    }
}

// A DLL as MinGW links it with debug information: resources, relocations, then DWARF sections
// with long names ("/4") that the COFF string table after the image spells out. `order` gives the
// debug sections' addresses in table order (0: the next free one); `debugFlags` their
// characteristics.
std::vector<uint8_t> DebugInfoModule(const std::vector<uint8_t>& tree, uint32_t debugFlags = 0x42000040,
                                     std::vector<uint32_t> order = {0, 0}) {
    TestPe pe = LinkedModule(tree);
    pe.trailing.clear();
    pe.certificateInTrailing = false;
    pe.sections.push_back({"/4", order[0], Pattern(0x2345, 4), 0, debugFlags});
    pe.sections.push_back({"/16", order[1], Pattern(0x611, 16), 0, debugFlags});
    const std::string names = std::string(".debug_info") + '\0' + ".debug_line" + '\0';
    std::vector<uint8_t> strings(4, 0);
    PutLe32(strings, 0, uint32_t(4 + names.size()));
    strings.insert(strings.end(), names.begin(), names.end());
    pe.trailing = strings;
    std::vector<uint8_t> module = BuildTestPe(pe);
    uint32_t peOffset = 0;
    if (!ReadLe32(module, 0x3C, peOffset)) return {};
    PutLe32(module, peOffset + 4 + 8, uint32_t(module.size() - strings.size()));  // no symbols, then the strings
    return module;
}

// Growing the resources of such a DLL (a program's cursors replaced by larger ones) rewrites its
// resource section in place: the relocation and debug sections move up after it with their
// bytes, names and numbers, nothing else moves, and the file grows by the resources' growth
// alone. Every reader, one that takes the first ".rsrc" of the section table among them, sees the
// new resources. Debug sections that are written to, or whose numbers would change, stay where
// they are: a new section is appended and the old one no longer carries the name.
TEST(ResourceUpdate, ResourcesFollowedByDebugInformationAreRewrittenInPlace) {
    TempDir dir;
    const auto tree = StoredTree({{1, {{1, {0x409}}, {2, {0x409}}}}, {12, {{1, {0x409}}}}}, 0x3000);
    const struct {
        const char* label;
        std::vector<uint8_t> module;
        bool inPlace;
    } cases[] = {
        {"debug sections after the relocations", DebugInfoModule(tree), true},
        {"debug sections that are written to", DebugInfoModule(tree, 0xC2000040), false},
        {"debug sections numbered out of address order", DebugInfoModule(tree, 0x42000040, {0x8000, 0x5000}), false},
    };
    const std::string big(0x2800, 'B');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_FALSE(c.module.empty());
        const auto path = dir / "user.dll";
        WriteAll(path, c.module);
        {  // as a program's cursors are saved: from the file, onto it, what follows the image kept
            ResourceUpdate update;
            ASSERT_TRUE(update.BeginFile(path, false));
            ASSERT_TRUE(update.Update(1, 2, 0x409, big.data(), big.size()));
            ASSERT_TRUE(update.WriteImageFile(path, {}, true));
        }
        const std::vector<uint8_t> after = ReadAll(path);
        PeImage was, now;
        ASSERT_TRUE(was.Parse(c.module));
        ASSERT_TRUE(now.Parse(after));

        // The section a reader finds first by name is the one the resource directory points at.
        std::vector<std::string> names;
        for (const PeSection& s : now.m_sections) names.push_back(s.m_strName);
        const auto first = std::find(names.begin(), names.end(), ".rsrc");
        ASSERT_NE(first, names.end());
        EXPECT_EQ(std::count(names.begin(), names.end(), ".rsrc"), 1);
        const PeSection& rsrc = now.m_sections[size_t(first - names.begin())];
        EXPECT_EQ(now.Directory(kPeDirResource).m_nRva, rsrc.m_nVirtualAddress);
        EXPECT_GE(rsrc.m_nVirtualSize, big.size());

        // Every other section keeps its bytes, and its number as long as it keeps its name.
        for (size_t i = 0; i < was.m_sections.size(); ++i) {
            const PeSection& s = was.m_sections[i];
            if (s.m_strName == ".rsrc") continue;
            ASSERT_LT(i, now.m_sections.size());
            EXPECT_EQ(now.m_sections[i].m_strName, s.m_strName) << i;
            EXPECT_EQ(SectionBytes(after, now.m_sections[i]), SectionBytes(c.module, s)) << s.m_strName;
            const bool moves = c.inPlace && i > 2;
            if (!moves) EXPECT_EQ(now.m_sections[i].m_nVirtualAddress, s.m_nVirtualAddress) << s.m_strName;
        }
        const uint32_t rawGrowth = rsrc.m_nSizeOfRawData - was.m_sections[2].m_nSizeOfRawData;
        if (c.inPlace) {
            EXPECT_EQ(names, (std::vector<std::string>{".text", ".rdata", ".rsrc", ".reloc", "/4", "/16"}));
            EXPECT_EQ(rsrc.m_nVirtualAddress, 0x3000u);
            EXPECT_EQ(after.size(), c.module.size() + rawGrowth);
            EXPECT_EQ(now.Directory(kPeDirBaseReloc).m_nRva, now.m_sections[3].m_nVirtualAddress);
            for (size_t i = 3; i < now.m_sections.size(); ++i)
                EXPECT_GE(now.m_sections[i].m_nVirtualAddress, AlignUp(now.m_sections[i - 1].VirtualEnd(), 0x1000));
        } else {
            EXPECT_EQ(names.size(), was.m_sections.size() + 1);
            EXPECT_EQ(names[2], ".oldrsrc");
            EXPECT_EQ(SectionBytes(after, now.m_sections[2]), SectionBytes(c.module, was.m_sections[2]));
            EXPECT_EQ(now.m_sections.back().m_strName, ".rsrc");
        }
        EXPECT_EQ(Contents(path), (std::vector<std::string>{"1 1 1033 " + std::string(1, '\0'), "1 2 1033 " + big,
                                                           "12 1 1033 " + std::string(1, '\2')}));
        ExpectPefileAgrees(path);
        if (HasProgram("wrestool"))
            EXPECT_EQ(WrestoolList(path), (std::vector<std::string>{"1 1 1033", "1 2 1033", "12 1 1033"}));
        if (HasProgram("objdump")) {  // the long names still lead to the string table
            std::string out;
            EXPECT_EQ(RunCommand("objdump -h '" + path.string() + "' 2>&1", &out), 0) << out;
            EXPECT_NE(out.find(".debug_info"), std::string::npos) << out;
            EXPECT_NE(out.find(".debug_line"), std::string::npos) << out;
        }
    }
}

// A module file that changes between the reading and the writing is not written from: the
// target stays as it was and no temporary file is left.
TEST(ResourceUpdate, AModuleFileChangedAfterItWasReadIsNotWrittenFrom) {
    const struct {
        const char* label;
        std::function<void(const fs::path&, std::vector<uint8_t>)> change;
    } cases[] = {
        {"truncated", [](const fs::path& path, std::vector<uint8_t> bytes) {
             bytes.resize(bytes.size() / 2);
             WriteAll(path, bytes);
         }},
        {"rewritten with other bytes of the same size", [](const fs::path& path, std::vector<uint8_t> bytes) {
             bytes[bytes.size() - 100] ^= 0xFF;
             WriteAll(path, bytes);
             fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
         }},
    };
    const std::vector<uint8_t> module = WithLargeResources(MakeBlankDll());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const auto path = dir / "program.exe", target = dir / "saved.exe";
        WriteAll(path, module);
        WriteAll(target, {'o', 'l', 'd'});
        ResourceUpdate update;
        ASSERT_TRUE(update.BeginFile(path, false));
        ASSERT_TRUE(update.Update(6, 1, 0x409, "changed", 7));
        c.change(path, module);
        std::vector<uint8_t> built;
        EXPECT_FALSE(update.BuildImage(built));
        EXPECT_FALSE(update.WriteImageFile(target, {}, true));
        EXPECT_EQ(ReadAll(target), (std::vector<uint8_t>{'o', 'l', 'd'}));
        EXPECT_EQ(FilesIn(dir.path()), (std::vector<std::string>{"program.exe", "saved.exe"}));
    }
}

TEST(ResourceUpdate, DiscardOrAFailedCommitLeavesTheFileAsItWas) {
    TempDir dir;
    const auto path = dir / "m.dll";
    // Resources followed by data, and a header with no room for another section entry.
    TestPe pe;
    pe.sizeOfHeaders = 0x200;
    pe.sections = {{".text", 0x1000, std::vector<uint8_t>(0x40, 0xC3), 0, 0x60000020},
                   {".rsrc", 0x2000, StoredTree({{1, {{1, {0}}}}}, 0x2000)},
                   {".data", 0x3000, std::vector<uint8_t>(0x80, 0x11), 0, 0xC0000040}};
    pe.directories[2] = {0x2000, uint32_t(pe.sections[1].data.size())};
    pe.trailing = {'t', 'a', 'i', 'l'};
    const std::vector<uint8_t> original = BuildTestPe(pe);
    WriteAll(path, original);

    ResourceUpdateHandle update = CallBeginUpdateResource(path, false);
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(CallUpdateResource(update, 1, 2, 0, "x", 1));
    EXPECT_TRUE(CallEndUpdateResource(update, true));
    EXPECT_EQ(ReadAll(path), original);

    // Too large for the old section's place: a new section it has no room for.
    update = CallBeginUpdateResource(path, false);
    ASSERT_NE(update, nullptr);
    const std::string big(0x1800, 'x');
    ASSERT_TRUE(CallUpdateResource(update, 1, 2, 0, big.data(), uint32_t(big.size())));
    EXPECT_FALSE(CallEndUpdateResource(update, false));
    EXPECT_EQ(ReadAll(path), original);
    EXPECT_EQ(FilesIn(dir.path()), std::vector<std::string>{"m.dll"});
}

TEST(ResourceUpdate, CommitThroughASymbolicLinkRewritesTheLinkedFile) {
    TempDir dir;
    fs::create_directory(dir / "real");
    WriteAll(dir / "real" / "m.dll", MakeBlankDll());
    fs::create_symlink("real/m.dll", dir / "link.dll");
    ASSERT_TRUE(Apply(dir / "link.dll", false, {{1, 1, 0, "through the link"}}));
    EXPECT_TRUE(fs::is_symlink(dir / "link.dll"));
    EXPECT_EQ(Contents(dir / "real" / "m.dll"), std::vector<std::string>{"1 1 0 through the link"});
    EXPECT_EQ(FilesIn(dir / "real"), std::vector<std::string>{"m.dll"});
}

// Each refusal says why.
TEST(ResourceUpdate, BeginRefusesModulesItCannotRewrite) {
    TempDir dir;
    NeModuleWriter ne(NeLibraryHeader(), 0x90, 10);
    std::vector<uint8_t> neModule;
    ASSERT_TRUE(ne.Build(neModule));

    RawTree damaged(0x200);  // a type whose subtree lies outside the file
    damaged.Directory(0, 0, 1, {{1, 0x8000F000}});
    std::vector<uint8_t> truncated = MakeBlankDll();
    truncated.resize(0x300);  // the code section's data is cut off

    struct Case {
        const char* label;
        std::vector<uint8_t> bytes;  // empty: no file
        bool deleteExisting;
        UpdateRefusal why;  // None: accepted
    } cases[] = {
        {"no file", {}, false, UpdateRefusal::Unreadable},
        {"an NE module", neModule, false, UpdateRefusal::NoModule},
        {"a text file", {'h', 'e', 'l', 'l', 'o'}, false, UpdateRefusal::NoModule},
        {"a damaged resource tree that a rewrite would lose", PeWithTree(damaged.bytes()), false,
         UpdateRefusal::DamagedResources},
        {"the same when its resources are to be replaced", PeWithTree(damaged.bytes()), true, UpdateRefusal::None},
        {"section data missing from the file", truncated, false, UpdateRefusal::CutShort},
        {"the blank module", MakeBlankDll(), false, UpdateRefusal::None},
    };
    for (const Case& c : cases) {
        const auto path = dir / "module.dll";
        fs::remove(path);
        if (!c.bytes.empty()) WriteAll(path, c.bytes);
        const bool accepted = c.why == UpdateRefusal::None;
        ResourceUpdateHandle update = CallBeginUpdateResource(path, c.deleteExisting);
        EXPECT_EQ(update != nullptr, accepted) << c.label;
        if (update) {
            EXPECT_TRUE(CallEndUpdateResource(update, true));
        }
        ResourceUpdate direct;
        EXPECT_EQ(direct.BeginFile(path, c.deleteExisting), accepted) << c.label;
        EXPECT_EQ(direct.Refusal(), c.why) << c.label;
    }
}

TEST(ResourceUpdate, WrappersRefuseMisuseAndStopAfterUnload) {
    EXPECT_FALSE(CallUpdateResource(nullptr, 1, 1, 0, "x", 1));
    EXPECT_FALSE(CallEndUpdateResource(nullptr, false));

    TempDir dir;
    const auto path = dir / "m.dll";
    WriteAll(path, MakeBlankDll());
    ResourceUpdateHandle update = CallBeginUpdateResource(path, false);
    ASSERT_NE(update, nullptr);
    EXPECT_FALSE(CallUpdateResource(update, 1, 1, 0, nullptr, 4));  // no data but a size
    EXPECT_TRUE(CallUpdateResource(update, 1, 1, 0, "", 0));         // an empty resource
    EXPECT_TRUE(CallEndUpdateResource(update, false));
    EXPECT_EQ(Contents(path), std::vector<std::string>{"1 1 0 "});

    // After the exit routine every wrapper fails and nothing is loaded again (in a child process,
    // so that the other tests keep the interface).
    EXPECT_EXIT(
        {
            const bool wasLoaded = UnloadResourceUpdateApi();
            LoadResourceUpdateApi();
            const bool refused = CallBeginUpdateResource(path, false) == nullptr;
            std::exit(wasLoaded && refused && !UnloadResourceUpdateApi() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
