/*
 * Builds the icon module in memory, reads it back through ReadModuleIcons, then lets wrestool list
 * the same bytes from a file as an independent check.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "cursor/IconGroup.h"
#include "librarian/core/LibrarianIcons.h"
#include "library/ModuleCursors.h"

TEST(LibrarianIcons, ModuleHoldsFifteenIconGroupsThatReadBackAndThatWrestoolLists) {
    const std::vector<uint8_t> module = orv::librarian::BuildLibrarianIconModule();
    ASSERT_FALSE(module.empty());
    IconGroupArray groups;
    ASSERT_EQ(ReadModuleIcons(groups, module), ModuleReadResult::Cursors);
    ASSERT_EQ(groups.size(), size_t(orv::librarian::kLibrarianIconCount));
    for (const auto& group : groups) {
        ASSERT_EQ(group->GetImageCount(), 2);
        // Only the sum is tested, so 16 and 32 pass in either order.
        EXPECT_EQ(group->GetImage(0)->m_nWidth + group->GetImage(1)->m_nWidth, 48);
    }
    // Skipping here, not at the top, keeps the checks above running where the tool is missing.
    if (!orvtest::HasProgram("wrestool")) GTEST_SKIP() << "wrestool is not installed";
    orvtest::TempDir dir;
    orvtest::WriteAll(dir / "vtlibico.dll", module);
    std::string listing;
    ASSERT_EQ(orvtest::RunCommand("wrestool -l -t 14 '" + (dir / "vtlibico.dll").string() + "'", &listing), 0);
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), orv::librarian::kLibrarianIconCount) << listing;
}
