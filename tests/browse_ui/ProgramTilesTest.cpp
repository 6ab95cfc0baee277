// The File Browser's tiles of program files: one of which nothing reads is damaged and tiles
// "Error", as any unreadable file does; a sound program without cursors tiles "No Cursor".
#include <gtest/gtest.h>

#include "ExplorerViewFixtures.h"
#include "browse/ExplorerColumns.h"
#include "browse/ui/ExplorerView.h"
#include "cursor/CursorFixtures.h"
#include "library/CursorLibrary.h"

using namespace browsetest;

// A sound library of two cursors is written once and read back, then the same bytes are written
// out whole and cut short. The three files tile side by side in one view, so only the cut tells
// them apart.
TEST_F(ExplorerFixture, ProgramFilesOfWhichNothingReadsTileError) {
    const fs::path whole = files / "tools.dll";
    std::vector<std::unique_ptr<CIconGroup>> groups;
    for (int i = 0; i < 2; ++i) {
        groups.push_back(std::make_unique<CIconGroup>());
        groups.back()->m_strName = "c" + std::to_string(i);
        groups.back()->AddImage(*cursortest::MakeImage(32, 32, 32, i + 1));
    }
    ASSERT_TRUE(orv::WriteCursorLibraryDll(whole, orv::GroupPointers(groups)).ok());
    const std::vector<uint8_t> bytes = orvtest::ReadAll(whole);
    const struct {
        const char* name;
        size_t size;
        const char* tile;
    } cases[] = {{"tools.dll", bytes.size(), "2 Cursors"},
                 {"cut60.dll", bytes.size() * 60 / 100, "Error"},
                 {"cut15.dll", bytes.size() * 15 / 100, "Error"}};
    for (const auto& c : cases) {
        // Each size is a prefix of the bytes already held in memory, so writing tools.dll again at
        // its full size changes nothing in it. The division drops the remainder: 60 percent of
        // 1001 bytes keeps 600.
        orvtest::WriteAll(files / c.name, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(c.size)));
        AgeFile(files / c.name, 100);
    }
    OpenView open(files.path().string());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CExplorerElement* e = Find(open.view, c.name);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(GetTileStatusText(*e, c.name), c.tile);
    }
}
