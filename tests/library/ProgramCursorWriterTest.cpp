// Rebuilding a program's cursors: a replaced cursor takes new image ids and the old images go; a
// cursor without a key is refused rather than added beside the old one; saved to a file, the
// module is the one rebuilt in memory with the data after the image kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

#include "CursorGroupFixtures.h"
#include "common/TestSupport.h"
#include "library/CursorLibrary.h"
#include "library/ModuleCursors.h"
#include "library/ProgramCursorWriter.h"
#include "library/ResourceId.h"
#include "library/ResourceUpdate.h"

namespace {

std::vector<uint8_t> ProgramWithCursors(const orvtest::TempDir& dir) {
    std::vector<std::unique_ptr<CIconGroup>> groups;
    groups.push_back(orvtest::StaticCursor("one", {{32, 32, 32}}, 1));
    groups.push_back(orvtest::StaticCursor("two", {{48, 48, 32}, {32, 32, 8}, {16, 16, 4}}, 2));
    const auto path = dir / "program.dll";
    if (!orv::WriteCursorLibraryDll(path, orv::GroupPointers(groups)).ok()) return {};
    return orvtest::ReadAll(path);
}

// Cursor 0 gets the three images of cursor 1, as new images.
void ReplaceFirstByCopyOfSecond(IconGroupArray& cursors) {
    auto copy = std::make_unique<CIconGroup>(*cursors[1]);
    copy->m_strResourceName = cursors[0]->m_strResourceName;
    copy->m_nResourceId = cursors[0]->m_nResourceId;
    copy->m_nResourceLanguage = cursors[0]->m_nResourceLanguage;
    for (auto& image : copy->m_arrImages) image->m_nResourceId = -1;
    copy->m_bModified = true;
    cursors[0] = std::move(copy);
}

}  // namespace

TEST(ProgramCursorWriter, ReplacedCursorTakesNewImagesAndTheOldOnesGo) {
    orvtest::TempDir dir;
    const std::vector<uint8_t> module = ProgramWithCursors(dir);
    ASSERT_FALSE(module.empty());
    IconGroupArray cursors;
    ASSERT_EQ(ReadModuleCursors(cursors, module), ModuleReadResult::Cursors);
    ASSERT_EQ(cursors.size(), 2u);
    std::vector<std::pair<int, int>> ids = CollectProgramImageIds(orv::GroupPointers(cursors));
    ASSERT_EQ(ids.size(), 4u);

    ReplaceFirstByCopyOfSecond(cursors);
    std::vector<CIconGroup*> groups{cursors[0].get(), cursors[1].get()};
    std::vector<uint8_t> rebuilt;
    ASSERT_EQ(RebuildProgramModule(module, groups, ids, rebuilt), 0);

    IconGroupArray again;
    ASSERT_EQ(ReadModuleCursors(again, rebuilt), ModuleReadResult::Cursors);
    ASSERT_EQ(again.size(), 2u);
    // The same images (the description less the name).
    const auto images = [](const CIconGroup& g) {
        const std::string text = orvtest::DescribeGroup(g, false);
        return text.substr(text.find(' '));
    };
    EXPECT_EQ(again[0]->GetImageCount(), 3);
    EXPECT_EQ(images(*again[0]), images(*again[1]));
    // Six images in use: the old image of cursor 0 went, the three new ones have free ids.
    const std::vector<std::pair<int, int>> after = CollectProgramImageIds(orv::GroupPointers(again));
    EXPECT_EQ(after.size(), 6u);
    EXPECT_EQ(ids.size(), 6u);
}

TEST(ProgramCursorWriter, ACursorWithoutAKeyIsRefused) {
    orvtest::TempDir dir;
    const std::vector<uint8_t> module = ProgramWithCursors(dir);
    IconGroupArray cursors;
    ASSERT_EQ(ReadModuleCursors(cursors, module), ModuleReadResult::Cursors);
    std::vector<std::pair<int, int>> ids = CollectProgramImageIds(orv::GroupPointers(cursors));
    cursors[0]->m_strResourceName.clear();
    cursors[0]->m_nResourceId = -1;
    cursors[0]->m_bModified = true;
    std::vector<CIconGroup*> groups{cursors[0].get(), cursors[1].get()};
    std::vector<uint8_t> rebuilt;
    EXPECT_EQ(RebuildProgramModule(module, groups, ids, rebuilt), kExeErrImageId);
    EXPECT_EQ(RebuildProgramModule(module, {}, ids, rebuilt), kExeErrNoCursors);
}

// Saved onto the program itself: the same module as the rebuild in memory, the data after the
// image kept, and a target that cannot be written leaves nothing behind.
TEST(ProgramCursorWriter, SaveWritesTheRebuiltModuleAndKeepsTheTrailingData) {
    orvtest::TempDir dir;
    const std::vector<uint8_t> module = ProgramWithCursors(dir);
    ASSERT_FALSE(module.empty());
    std::vector<uint8_t> file = module;
    const std::vector<uint8_t> trailer(70000, 0x5A);
    file.insert(file.end(), trailer.begin(), trailer.end());
    const auto path = dir / "with-payload.exe";
    orvtest::WriteAll(path, file);

    // Two independent reads of the cursors: each rebuild gives new images their ids.
    const auto changed = [&](IconGroupArray& cursors, std::vector<std::pair<int, int>>& ids) {
        EXPECT_EQ(ReadModuleCursors(cursors, module), ModuleReadResult::Cursors);
        ids = CollectProgramImageIds(orv::GroupPointers(cursors));
        ReplaceFirstByCopyOfSecond(cursors);
        return std::vector<CIconGroup*>{cursors[0].get(), cursors[1].get()};
    };
    IconGroupArray inMemory, onDisk;
    std::vector<std::pair<int, int>> idsMemory, idsDisk;
    std::vector<uint8_t> rebuilt;
    ASSERT_EQ(RebuildProgramModule(module, changed(inMemory, idsMemory), idsMemory, rebuilt), 0);
    const std::vector<CIconGroup*> groups = changed(onDisk, idsDisk);
    ASSERT_EQ(SaveProgramModule(path, groups, idsDisk, path), 0);
    EXPECT_EQ(idsDisk, idsMemory);
    rebuilt.insert(rebuilt.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(orvtest::ReadAll(path), rebuilt);

    EXPECT_EQ(SaveProgramModule(path, groups, idsDisk, dir / "missing" / "out.exe"), kExeCommitFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_EQ(SaveProgramModule(dir / "none.exe", groups, idsDisk, dir / "out.exe"), kExeErrBegin);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.exe"));
}

// An image the module holds under an id no cursor names, in another language, keeps its id: a
// new image given that id would join the replaced cursor when the program is read again (the
// reader takes every language of an id a directory names).
TEST(ProgramCursorWriter, NewImagesPassOverIdsHeldInAnotherLanguage) {
    orvtest::TempDir dir;
    std::vector<uint8_t> module = ProgramWithCursors(dir);
    ASSERT_FALSE(module.empty());
    IconGroupArray cursors;
    ASSERT_EQ(ReadModuleCursors(cursors, module), ModuleReadResult::Cursors);
    std::vector<std::pair<int, int>> ids = CollectProgramImageIds(orv::GroupPointers(cursors));
    // Ids 1 to 4 are in use; 1 goes with the replaced cursor, so its new images would take 1, 5
    // and 6. Ids 5 and 6 stay with images of another language that no directory names.
    {
        std::vector<uint8_t> data;
        ASSERT_TRUE(orv::AppendCursorResource(*cursors[1]->GetImage(2), data));
        orv::ResourceUpdate update;
        ASSERT_TRUE(update.BeginImage(module, false));
        for (int id : {5, 6}) ASSERT_TRUE(update.Update(orv::ResourceId(1), orv::ResourceId(id), 1024, data.data(), data.size()));
        ASSERT_TRUE(update.BuildImage(module));
    }

    ReplaceFirstByCopyOfSecond(cursors);
    std::vector<CIconGroup*> groups{cursors[0].get(), cursors[1].get()};
    std::vector<uint8_t> rebuilt;
    ASSERT_EQ(RebuildProgramModule(module, groups, ids, rebuilt), 0);
    std::vector<int> given;
    for (int i = 0; i < cursors[0]->GetImageCount(); ++i) given.push_back(cursors[0]->GetImage(i)->m_nResourceId);
    std::sort(given.begin(), given.end());
    EXPECT_EQ(given, (std::vector<int>{1, 7, 8}));

    IconGroupArray again;
    ASSERT_EQ(ReadModuleCursors(again, rebuilt), ModuleReadResult::Cursors);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0]->GetImageCount(), 3);
    EXPECT_EQ(again[1]->GetImageCount(), 3);
}
