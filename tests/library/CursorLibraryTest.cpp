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
#include "library/PeResources.h"
#include "util/TempFiles.h"

using namespace orv;
using namespace orvtest;
namespace fs = std::filesystem;

namespace {

void Le16(std::vector<uint8_t>& out, uint16_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

struct Library {
    IconGroupArray groups;
    std::vector<const CIconGroup*> pointers() const { return GroupPointers(groups); }
};

// Arrow (two formats, hot spots), Busy (animated, three frames, rates, title and author),
// an unnamed static cursor.
Library SampleLibrary() {
    Library lib;
    lib.groups.push_back(StaticCursor("Arrow", {{32, 32, 32, 3, 4}, {16, 16, 4, 1, 2}}, 10));
    lib.groups.push_back(
        AnimatedCursor("Busy", "Busy wheel", "Ana \xC3\xA9", {{32, 32, 32, 5, 6, 7}, {32, 32, 32, 5, 6, 8}, {32, 32, 32, 5, 6, 9}}, 20));
    lib.groups.push_back(StaticCursor("", {{48, 48, 8, 47, 0}}, 30));
    return lib;
}

IconGroupArray ReadBack(const fs::path& path, ModuleReadResult expected = ModuleReadResult::Cursors) {
    IconGroupArray array;
    EXPECT_EQ(LoadModuleCursors(array, path), expected);
    return array;
}

std::vector<std::string> Describe(const IconGroupArray& array, bool hotSpotsAndRates = true) {
    std::vector<std::string> out;
    for (const auto& group : array) out.push_back(DescribeGroup(*group, hotSpotsAndRates));
    return out;
}

}  // namespace

TEST(CursorLibrary, NeFormIsLaidOutByteForByte) {
    Library lib;
    lib.groups.push_back(StaticCursor("", {{16, 16, 4}}, 1));
    lib.groups.push_back(AnimatedCursor("Busy", "", "", {{32, 32, 32}, {32, 32, 32}}, 2));
    const CIconImage& a0 = *lib.groups[0]->m_arrImages[0];
    const CIconImage& b0 = *lib.groups[1]->m_arrImages[0];
    const CIconImage& b1 = *lib.groups[1]->m_arrImages[1];
    const uint32_t s0 = uint32_t(a0.m_dwResourceSize), s1 = uint32_t(b0.m_dwResourceSize);
    ASSERT_LT(s0, 1024u);
    ASSERT_GT(s1, 4096u);  // a 32x32 alpha image spans five units
    const uint16_t units1 = uint16_t((s1 + 1023) / 1024);

    // Resident names at 232 + 2 + 8 + 3 x 12 + 8 + 2 x 12 + 2 = 312.
    std::vector<uint8_t> expected = CulNeHeaderTemplate();
    expected[0xB6] = uint8_t(312 - 0x90);
    expected[0xB7] = 0;
    Le16(expected, 10);
    Le16(expected, 0x8001), Le16(expected, 3), Le32(expected, 0);
    auto record = [&](uint16_t pos, uint16_t len, uint16_t id) {
        Le16(expected, pos), Le16(expected, len), Le16(expected, 0x1C30), Le16(expected, id), Le32(expected, 0);
    };
    record(1, 1, 0x8001);                       // A's image
    record(3, units1, 0x8002);                  // B's frames follow A's directory
    record(uint16_t(3 + units1), units1, 0x8003);
    Le16(expected, 0x800C), Le16(expected, 2), Le32(expected, 0);
    record(2, 1, 0x8001);
    record(uint16_t(3 + 2 * units1), 1, 0x8002);
    Le16(expected, 0);
    ASSERT_EQ(expected.size(), 312u);
    expected.insert(expected.end(), {3, 'C', 'U', 'L', 1, '@', 4, 'B', 'u', 's', 'y', 0, 0});
    auto block = [&](const CIconImage& image) {
        expected.resize(1024 * ((expected.size() + 1023) / 1024), 0);
        const auto bytes = cursortest::BlockBytes(image);
        expected.insert(expected.end(), bytes.begin(), bytes.begin() + long(image.m_dwResourceSize));
    };
    auto directory = [&](const std::vector<std::vector<uint8_t>>& entries) {
        expected.resize(1024 * ((expected.size() + 1023) / 1024), 0);
        Le16(expected, 0), Le16(expected, 2), Le16(expected, uint16_t(entries.size()));
        for (const auto& e : entries) expected.insert(expected.end(), e.begin(), e.end());
    };
    auto entry = [](uint8_t w, uint8_t colors, uint8_t animated, uint16_t bits, uint32_t size, uint16_t id) {
        std::vector<uint8_t> e = {w, w, colors, animated};
        Le16(e, 1), Le16(e, bits), Le32(e, size), Le16(e, id);
        return e;
    };
    block(a0);
    directory({entry(16, 16, 0, 4, s0, 1)});
    block(b0);
    block(b1);
    directory({entry(32, 0, 1, 32, s1, 2), entry(32, 0, 1, 32, s1, 3)});
    expected.resize(1024 * ((expected.size() + 1023) / 1024), 0);

    std::vector<uint8_t> out;
    ASSERT_TRUE(BuildCursorLibraryNe(lib.pointers(), out));
    EXPECT_EQ(out, expected);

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

TEST(CursorLibrary, BothFormsReadBackWithNamesAndOrder) {
    const Library lib = SampleLibrary();
    TempDir dir;
    ASSERT_TRUE(WriteCursorLibraryDll(dir / "dll.cul", lib.pointers()).ok());
    ASSERT_TRUE(WriteCursorLibraryNe(dir / "ne.cul", lib.pointers()).ok());
    ASSERT_TRUE(WriteCursorLibrary(dir / "chosen.cul", lib.pointers()).ok());
    EXPECT_EQ(ReadAll(dir / "chosen.cul"), ReadAll(dir / "dll.cul"));

    // The DLL form keeps everything: hot spots, frames with their rates, title and author.
    EXPECT_EQ(Describe(ReadBack(dir / "dll.cul")), Describe(lib.groups));

    // The NE form keeps names, order and images; an animated cursor comes back static with its
    // frames as images, and no hot spots.
    const IconGroupArray ne = ReadBack(dir / "ne.cul");
    ASSERT_EQ(ne.size(), 3u);
    for (size_t i = 0; i < ne.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(ne[i]->m_bAnimated);
        EXPECT_EQ(ne[i]->m_strName, lib.groups[i]->m_strName);
        ASSERT_EQ(ne[i]->GetImageCount(), lib.groups[i]->GetImageCount());
        for (int k = 0; k < ne[i]->GetImageCount(); ++k) {
            EXPECT_EQ(cursortest::BlockBytes(*ne[i]->GetImage(k)), cursortest::BlockBytes(*lib.groups[i]->GetImage(k)));
            EXPECT_EQ(ne[i]->GetImage(k)->m_wHotSpotX, 0);
            EXPECT_EQ(ne[i]->GetImage(k)->m_wHotSpotY, 0);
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
    PeResources module;
    ASSERT_TRUE(module.ReadFile(path));
    std::vector<std::string> ours;
    for (const PeResource& r : module.Resources())
        ours.push_back(r.m_type.Describe() + " " + r.m_name.Describe() + " " + std::to_string(r.m_nLanguage));
    EXPECT_EQ(ours, expected);

    const PeResource* names = module.Find(301, 1, 0x409);
    ASSERT_NE(names, nullptr);
    const auto record = module.Data(*names);
    EXPECT_EQ(std::vector<uint8_t>(record.begin(), record.end()),
              (std::vector<uint8_t>{3, 'C', 'U', 'L', 5, 'A', 'r', 'r', 'o', 'w', 4, 'B', 'u', 's', 'y', 1, 3}));

    // Directory of Arrow: the images as sorted in the group (16x16x4 first), size without the hot spot.
    const PeResource* group = module.Find(12, 1, 0x409);
    ASSERT_NE(group, nullptr);
    const auto dirData = module.Data(*group);
    ASSERT_EQ(dirData.size(), 6u + 2 * 14);
    EXPECT_EQ(dirData[6], 16);
    EXPECT_EQ(dirData[6 + 2], 16);
    EXPECT_EQ(dirData[6 + 6], 4);
    EXPECT_EQ(dirData[6 + 12] | dirData[6 + 13] << 8, 1);
    EXPECT_EQ(dirData[20 + 6], 32);
    EXPECT_EQ(dirData[20 + 12] | dirData[20 + 13] << 8, 2);
    const PeResource* image = module.Find(1, 2, 0x409);
    ASSERT_NE(image, nullptr);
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
        EXPECT_EQ(report.resources.size(), expected.size());
    }
}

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
    const std::string longName(300, 'n');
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
    std::sort(out.begin(), out.end());
    return out;
}

TEST(CursorLibrary, FailedWritesReportTheirStepAndLeaveTheTargetAlone) {
    struct Case {
        const char* label;
        bool ne;
        int expected;
        std::function<void(Library&, const fs::path& dir)> setup;
        bool needsPermissions = false;
    };
    const std::vector<Case> cases = {
        {"image without block (DLL)", false, kCulErrImageBlock,
         [](Library& lib, const fs::path&) { lib.groups[0]->m_arrImages[0]->m_hResource.Reset(); }},
        {"image without block (NE)", true, kCulErrDirectory,
         [](Library& lib, const fs::path&) { lib.groups[2]->m_arrImages[0]->m_hResource.Reset(); }},
        {"animated cursor without frames", false, kCulErrAniData,
         [](Library& lib, const fs::path&) { lib.groups[1]->m_arrImages.clear(); }},
        {"no temporary folder", false, kCulErrTempFile,
         [](Library&, const fs::path& dir) {
             WriteText(dir / "blocker", "a file where the folder should be");
             SetTempFolder((dir / "blocker/").string());
         }},
        {"target is a folder (DLL)", false, kCulErrReplace,
         [](Library&, const fs::path& dir) {
             fs::remove(dir / "lib.cul");
             fs::create_directory(dir / "lib.cul");
             WriteText(dir / "lib.cul" / "inside", "kept");
         }},
        {"target is a folder (NE)", true, kCulErrReplace,
         [](Library&, const fs::path& dir) {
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
        Library lib = SampleLibrary();
        c.setup(lib, dir.path());
        const std::vector<std::string> before = Snapshot(dir.path());
        const CulWriteResult result =
            c.ne ? WriteCursorLibraryNe(target, lib.pointers()) : WriteCursorLibraryDll(target, lib.pointers());
        ::chmod(dir.path().c_str(), 0700);
        SetTempFolder("");
        EXPECT_EQ(result.error, c.expected);
        EXPECT_EQ(Snapshot(dir.path()), before);
    }
}

TEST(CursorLibrary, ErrorTextNamesTheFileAndTheStep) {
    EXPECT_EQ(CulWriteErrorText("/x/lib.cul", {kCulErrImageBlock}),
              "Unable to save changes in library \"/x/lib.cul\". (error code 005)");
    EXPECT_EQ(CulWriteErrorText("/x/lib.cul", {kCulErrReplace}),
              "Unable to save changes in library \"/x/lib.cul\". (error code 011)");
}
