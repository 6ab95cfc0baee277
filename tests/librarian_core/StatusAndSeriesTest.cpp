/*
 * Feeds counts to the status text builders and base names to the series builder, then compares
 * whole strings. FolderStatusCounts collects one Add call for each list entry, and
 * FolderStatusTexts turns the sums into the pane texts.
 */
#include <gtest/gtest.h>

#include "librarian/core/LibrarianStatus.h"
#include "librarian/core/SeriesNames.h"
#include "platform/core/StringTable.h"

TEST(LibrarianStatus, FolderTotalsAndProgress) {
    // A parent entry, two folders and three files, one file and one folder selected.
    FolderStatusCounts c;
    c.Add(false, false, 0, false);
    c.Add(false, true, 0, false);
    c.Add(false, false, 0, false);
    c.Add(true, true, 1024, true);
    c.Add(true, false, 512, false);
    c.Add(true, false, 512, false);
    const LibrarianStatusTexts t = FolderStatusTexts(c);
    EXPECT_EQ(t.pane1, " " + orv::LoadString(55540));
    // The parent entry counts as an item too, giving 6, and 1024 + 512 + 512 bytes make 2 Kb.
    EXPECT_EQ(t.pane2, "Total: 6 Items (2 Kb)");
    EXPECT_EQ(t.pane3, "Selection: 2 Items (1 Kb)");
    // The percentage follows the last argument of Add, not the selection: one of the three files
    // has it set, so 33.
    EXPECT_EQ(t.pane4, "%33");

    FolderStatusCounts half;
    for (int i = 0; i < 8; ++i) half.Add(true, false, 1, i < 4);
    EXPECT_EQ(FolderStatusTexts(half).pane4, "%50");
    // With no files at all the result is 0 and not a division by zero.
    EXPECT_EQ(FolderStatusTexts(FolderStatusCounts{}).pane4, "%0");
}

TEST(LibrarianStatus, LibraryCounts) {
    struct Case {
        int cursors, selected;
        const char* pane2;
        const char* pane3;
    };
    const Case cases[] = {
        {0, 0, "No Cursor", "No Selected Cursor"},
        {5, 0, "Total: 5 Cursors", "No Selected Cursor"},
        {5, 1, "Total: 5 Cursors", "Selection: Arrow %d (3 formats)"},
        {5, 3, "Total: 5 Cursors", "Selection: 3 Cursors"},
    };
    // The title holds "%d" to show that it is copied as text and not used as a format.
    for (const Case& c : cases) {
        const LibrarianStatusTexts t = LibraryStatusTexts(c.cursors, c.selected, "Arrow %d", "(3 formats)");
        EXPECT_EQ(t.pane2, c.pane2);
        EXPECT_EQ(t.pane3, c.pane3);
    }
}

TEST(SeriesNames, WidthsBasesAndEmptyNames) {
    struct Case {
        std::string base;
        bool zeros;
        size_t count;
        size_t index;
        std::string name;
    };
    // Numbers start at 1, so index 8 is 9. With zeros the width is that of the count, but at least
    // two: 9 gives 09, 150 gives 001, 10000 gives 00001. Blanks before the base are cut, and a
    // blank base still yields count names, all empty.
    const Case cases[] = {
        {"Arrow", true, 9, 8, "Arrow09"},       {"Arrow", false, 9, 8, "Arrow9"},
        {"Arrow", true, 150, 0, "Arrow001"},    {"Arrow", true, 150, 149, "Arrow150"},
        {"A", true, 1000, 0, "A0001"},          {"A", true, 10000, 9999, "A10000"},
        {"A", true, 10000, 0, "A00001"},        {"  %s%n", true, 3, 2, "%s%n03"},
        {"   ", true, 3, 1, ""},                {"", false, 2, 0, ""},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> names = CursorSeriesNames(c.base, c.zeros, c.count);
        ASSERT_EQ(names.size(), c.count);
        EXPECT_EQ(names[c.index], c.name) << c.base << " " << c.count;
    }
}
