/*
 * Exercises the file operations behind the explorer on real temporary folders: single renames, the
 * deletion guard, numbered series names and the text form of clipboard file lists. The series
 * helpers build on each other: a width and a free number give a name, and RenameEntriesAsSeries
 * applies such names to a list of entries, returning an error text that is empty on success. The
 * tests care most about what must stay untouched, so they look at the folder after a refusal as
 * well as at the result.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browse/ExplorerFileOps.h"
#include "browse/ListedEntries.h"
#include "common/TestSupport.h"

namespace fs = std::filesystem;

// Needs a file system that tells case apart, as a.png and A.png must be two files. The calls build
// on each other: a.png survives two refusals and then becomes "c", which the later steps use.
TEST(ExplorerFileOps, RenamesNeverReplace) {
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "a.png", "a");
    orvtest::WriteText(dir / "A.png", "other");
    orvtest::WriteText(dir / "b", "b");
    const auto p = [&](const char* name) { return (dir / name).string(); };

    EXPECT_EQ(RenameExplorerEntry(p("a.png"), p("A.png")), ExplorerRenameResult::Exists);
    // Five bytes is the length of "other", so the target kept its own content.
    EXPECT_EQ(orvtest::ReadAll(dir / "A.png").size(), 5u);
    // An extension-less name is probed as it stands: "b" exists, "b." is another name.
    EXPECT_EQ(RenameExplorerEntry(p("a.png"), p("b")), ExplorerRenameResult::Exists);
    EXPECT_EQ(RenameExplorerEntry(p("a.png"), p("c")), ExplorerRenameResult::Renamed);
    EXPECT_TRUE(fs::exists(dir / "c"));
    EXPECT_FALSE(fs::exists(dir / "a.png"));
    // The same entry under a name that reaches it (a hard link stands in for a file system that
    // ignores case) is renamed.
    fs::create_hard_link(dir / "c", dir / "C");
    // Both names lead to one file, so the existing target is no conflict.
    EXPECT_EQ(RenameExplorerEntry(p("c"), p("C")), ExplorerRenameResult::Renamed);
    EXPECT_EQ(RenameExplorerEntry(p("missing"), p("x")), ExplorerRenameResult::Failed);

    for (const char* bad : {"", ".", "..", "a/b"}) EXPECT_FALSE(IsValidEntryName(bad)) << bad;
    EXPECT_TRUE(IsValidEntryName(".hidden"));
}

TEST(ExplorerFileOps, ProtectedFolders) {
    orvtest::TempDir dir;
    fs::create_directory(dir / "sub");
    const std::string home = (dir / "home").string();
    fs::create_directory(home);
    EXPECT_TRUE(IsProtectedFromDeletion("/", home));
    EXPECT_TRUE(IsProtectedFromDeletion(home, home));
    // A closing slash must not hide the home folder from the comparison.
    EXPECT_TRUE(IsProtectedFromDeletion(home + "/", home));
    EXPECT_TRUE(IsProtectedFromDeletion("/proc", home));  // a mount point
    EXPECT_FALSE(IsProtectedFromDeletion((dir / "sub").string(), home));
}

TEST(ExplorerFileOps, NumberedNamesAddNoDotWithoutExtension) {
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "Cursor01.cur", "");
    orvtest::WriteText(dir / "Cursor02", "");
    // The search starts after the fourth argument and compares whole names. With "cur", number 1
    // is taken by Cursor01.cur, while Cursor02 without an extension does not block 2. Without an
    // extension 1 is free, and starting after 1 skips the taken 2 and gives 3.
    EXPECT_EQ(FindFreeSeriesName(dir.path().string(), "Cursor", 2, 0, "cur"), 2);
    EXPECT_EQ(FindFreeSeriesName(dir.path().string(), "Cursor", 2, 0, ""), 1);
    EXPECT_EQ(FindFreeSeriesName(dir.path().string(), "Cursor", 2, 1, ""), 3);
}

TEST(ExplorerFileOps, SeriesNamesTakeTheBaseAsItIs) {
    EXPECT_EQ(SeriesName("Arrow", 3, 7), "Arrow007");
    // The width is a minimum: 150 keeps its three digits.
    EXPECT_EQ(SeriesName("Arrow", 2, 150), "Arrow150");
    EXPECT_EQ(SeriesName("100%s %d", 0, 9), "100%s %d9");  // no format string is built from it
    // Two digits at least, then as many as the count itself has.
    EXPECT_EQ(SeriesWidth(9), 2);
    EXPECT_EQ(SeriesWidth(99), 2);
    EXPECT_EQ(SeriesWidth(100), 3);
    EXPECT_EQ(SeriesWidth(1000), 4);
    EXPECT_EQ(SeriesWidth(10000), 5);
}

TEST(ExplorerFileOps, ClipboardFileLists) {
    const std::vector<std::string> paths{"/home/me/a.cur", "/tmp/with space.png"};
    std::vector<std::string> back;
    bool cut = false;
    ASSERT_TRUE(ParseFileListText(EncodeFileListText(paths, true), back, cut));
    EXPECT_EQ(back, paths);
    EXPECT_TRUE(cut);
    // Windows line ends and a missing last line end are accepted.
    ASSERT_TRUE(ParseFileListText("/a\r\n/b\r\nCOP", back, cut));
    EXPECT_EQ(back, (std::vector<std::string>{"/a", "/b"}));
    EXPECT_FALSE(cut);
    // A path holding a line break would read back as two lines, so it is left out of the list.
    EXPECT_EQ(EncodeFileListText({"/a", "/b\nc", "/d\r"}, false), "/a\nCOP\n");
    // In turn: nothing, no path, no verb, an unknown verb, a relative path, a line after the verb,
    // and a carriage return that remains after one is stripped.
    for (const char* bad : {"", "CUT\n", "/a\n", "/a\nMOVE\n", "relative\nCUT\n", "/a\nCUT\n/b\n", "/a\r\r\nCUT\n"})
        EXPECT_FALSE(ParseFileListText(bad, back, cut)) << bad;
    // The length is given because the literal would otherwise end at the embedded zero.
    EXPECT_FALSE(ParseFileListText(std::string("/a\0b\nCUT\n", 9), back, cut));
}

// The series rename is shared with the librarian: a base holding "/" renames nothing, and an
// entry replaced by one of the other kind is never renamed in its place.
TEST(ExplorerFileOps, SeriesRenamesStayInTheFolderAndOnWhatWasChosen) {
    orvtest::TempDir dir;
    fs::create_directory(dir / "in");
    fs::create_directory(dir / "in" / "Sub");
    for (const char* name : {"a.cur", "b.png"}) orvtest::WriteText(dir / "in" / name, name);
    const std::string folder = (dir / "in").string();
    const std::vector<ListedEntry> entries = {{(dir / "in" / "a.cur").string(), false}, {(dir / "in" / "b.png").string(), false}};
    // The three ways out of the folder: upwards, into an existing subfolder, and by an absolute
    // path.
    for (const std::string base : {"../esc", "Sub/x", "/tmp/x"}) {
        std::vector<std::string> gone;
        EXPECT_FALSE(RenameEntriesAsSeries(entries, folder, base, 2, {}, &gone).empty()) << base;
        EXPECT_TRUE(gone.empty());
        EXPECT_FALSE(RefusedNameText(base).empty());
    }
    EXPECT_TRUE(fs::exists(dir / "in" / "a.cur"));
    EXPECT_TRUE(fs::exists(dir / "in" / "b.png"));
    EXPECT_FALSE(fs::exists(dir / "esc01.cur"));
    EXPECT_TRUE(fs::is_empty(dir / "in" / "Sub"));
    EXPECT_TRUE(RefusedNameText("..").empty()) << "refused by the name rules, not for leaving the folder";

    // b.png replaced by a folder of its name: named as gone with `gone`, a failure without.
    fs::remove(dir / "in" / "b.png");
    fs::create_directory(dir / "in" / "b.png");
    EXPECT_TRUE(IsListedEntryGone(entries[1]));
    EXPECT_FALSE(IsListedEntryGone(entries[0]));
    std::vector<std::string> gone;
    // The replaced entry does not stop the series: a.cur still becomes Zed01.cur, and the result
    // is empty because the loss is reported through the list.
    EXPECT_EQ(RenameEntriesAsSeries(entries, folder, "Zed", 2, {}, &gone), "");
    EXPECT_EQ(gone, std::vector<std::string>{entries[1].path});
    EXPECT_TRUE(fs::is_directory(dir / "in" / "b.png"));
    EXPECT_TRUE(fs::exists(dir / "in" / "Zed01.cur"));
    // A list of its own, since a.cur has been renamed by now and would count as gone too.
    const std::vector<ListedEntry> replaced = {{(dir / "in" / "b.png").string(), false}};
    EXPECT_FALSE(RenameEntriesAsSeries(replaced, folder, "Zed", 2, {}, nullptr).empty());
    EXPECT_TRUE(fs::is_directory(dir / "in" / "b.png"));
}
