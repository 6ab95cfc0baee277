/*
 * Checks string lookup by id: an installed override answers first, and an id it doesn't know falls
 * through to the table.
 */
#include <gtest/gtest.h>

#include "platform/core/StringTable.h"

namespace {

// Clears the override on scope exit, so its strings can't reach later tests.
struct OverrideGuard {
    ~OverrideGuard() { orv::SetStringOverride({}); }
};

TEST(StringTable, UnknownIdIsEmpty) {
    EXPECT_EQ(orv::LoadString(4000000000u), "");
    EXPECT_FALSE(orv::HasString(4000000000u));
}

TEST(StringTable, LanguagePackIsAskedFirstAndFallsBack) {
    OverrideGuard guard;
    orv::SetStringOverride([](uint32_t id) -> std::optional<std::string> {
        if (id == 7) return std::string("Sieben");
        return std::nullopt;
    });
    EXPECT_EQ(orv::LoadString(7), "Sieben");
    EXPECT_TRUE(orv::HasString(7));
    EXPECT_EQ(orv::LoadString(8), "");
    orv::SetStringOverride({});
    EXPECT_EQ(orv::LoadString(7), "");
}

}  // namespace
