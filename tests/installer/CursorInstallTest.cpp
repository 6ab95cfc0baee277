// The copy: file names from the package, numbered names, and files that stay inside the
// destination.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "common/TestSupport.h"
#include "installer/CursorFixtures.h"
#include "installer/core/CursorInstall.h"

using namespace installertest;
namespace fs = std::filesystem;

namespace {

// The data is 100 equal bytes and no real cursor, as these tests check names and copying only. A
// different fill value per call shows which install wrote a file.
CursorEntry Cursor(const std::string& name, bool animated = false, uint8_t fill = 1) {
    CursorEntry e;
    e.name = name;
    e.animated = animated;
    e.data = Bytes(100, fill);
    return e;
}

// Lists directories and links as well as files, relative to the folder, so comparing the whole set
// also catches an entry that should not be there.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(entry.path().lexically_relative(folder).string());
    return names;
}

}  // namespace

TEST(CursorInstall, SafeFileNames) {
    // Separators and control characters are dropped, not replaced, and leading dots go as well:
    // "../../.bashrc" becomes ".....bashrc" and then "bashrc". Trailing dots stay. The bytes C2 81
    // are one control character in UTF-8, so both must go, which leaves two spaces side by side.
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Arrow", "Arrow"},
        {"../../.bashrc", "bashrc"},
        {"a/b\\c", "abc"},
        {"..", ""},
        {".", ""},
        {"\x01\x1F\x7F", ""},
        {"tab\there", "tabhere"},
        {"C1 \xC2\x81 control", "C1  control"},
        {"Caf\xC3\xA9", "Caf\xC3\xA9"},
        {".hidden", "hidden"},
        {"...", ""},
        {"a.b.", "a.b."},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeSafeFileName(c.name), c.expected) << c.name;

    // Long names are cut at a character boundary.
    std::string accents;
    // 150 two-byte letters make 300 bytes, enough to pass the limit.
    for (int i = 0; i < 150; ++i) accents += "\xC3\xA9";
    const std::string cut = MakeSafeFileName(accents);
    EXPECT_EQ(cut.size(), kMaxFileBaseBytes);
    // The single "x" shifts each two-byte letter by one, so the limit now falls inside a letter.
    // That letter is dropped whole, leaving the name one byte short of the limit.
    EXPECT_EQ(MakeSafeFileName("x" + accents).size(), kMaxFileBaseBytes - 1);

    // Only the numbering's own " (n)" goes; brackets of the name stay.
    const struct {
        const char* base;
        const char* stripped;
    } numbered[] = {
        {"Arrow (2)", "Arrow"}, {"Arrow (12)", "Arrow"}, {"Arrow", "Arrow"},         {"Arrow(2)", "Arrow(2)"},
        {"Hand (busy)", "Hand (busy)"}, {"Hand ()", "Hand ()"}, {"(2)", "(2)"},     {"Set (2) (3)", "Set (2)"},
        {"Wait (2a)", "Wait (2a)"},     {"x)", "x)"},           {"Beam (-1)", "Beam (-1)"},
    };
    // A suffix counts only with a space before it, nothing but digits inside and a name in front,
    // so "(2)" stays whole. One suffix is removed per call: "Set (2) (3)" keeps its "(2)".
    for (const auto& c : numbered) EXPECT_EQ(StripNumberSuffix(c.base), c.stripped) << c.base;
}

// A package installed twice into one folder: the second copies are numbered after the names
// as they are, brackets and all.
TEST(CursorInstall, SecondInstallNumbersTheNamesAsTheyAre) {
    orvtest::TempDir dir;
    const fs::path dest = dir / "Set";
    const std::vector<CursorEntry> package = {Cursor("Arrow(2)"), Cursor("Hand (busy)", true), Cursor("Pen")};
    ASSERT_TRUE(InstallCursors(dest.string(), package));
    // The repeat must number "Arrow(2)" as "Arrow(2) (2)": without a space its bracket is part of
    // the name, so it does not become "Arrow (2)".
    ASSERT_TRUE(InstallCursors(dest.string(), package));
    EXPECT_EQ(Names(dest), (std::set<std::string>{"Arrow(2).cur", "Arrow(2) (2).cur", "Hand (busy).ani",
                                                  "Hand (busy) (2).ani", "Pen.cur", "Pen (2).cur"}));
}

TEST(CursorInstall, NumberedNamesNeverReplaceAFile) {
    orvtest::TempDir dir;
    const fs::path dest = dir / "My Cursors/Set";
    for (int round = 0; round < 3; ++round)
        ASSERT_TRUE(InstallCursors(dest.string(), {Cursor("Arrow", false, static_cast<uint8_t>(round))}));
    EXPECT_EQ(Names(dest), (std::set<std::string>{"Arrow.cur", "Arrow (2).cur", "Arrow (3).cur"}));
    EXPECT_EQ(orvtest::ReadAll(dest / "Arrow.cur"), Bytes(100, 0));
    // The fill equals the round, so bytes of 2 prove that the third install wrote this file, while
    // "Arrow.cur" still holds the zeros of the first.
    EXPECT_EQ(orvtest::ReadAll(dest / "Arrow (3).cur"), Bytes(100, 2));

    // "Arrow (2)" exists: the cursor named so takes the first free name of the Arrow series.
    fs::remove(dest / "Arrow.cur");
    // The name is reduced to "Arrow" before a free one is sought, and the removal above has just
    // freed the plain name.
    ASSERT_TRUE(InstallCursors(dest.string(), {Cursor("Arrow (2)")}));
    EXPECT_TRUE(fs::exists(dest / "Arrow.cur"));
    ASSERT_TRUE(InstallCursors(dest.string(), {Cursor("Busy", true), Cursor("")}));
    EXPECT_TRUE(fs::exists(dest / "Busy.ani"));
    EXPECT_TRUE(fs::exists(dest / "Untitled.cur"));
}

TEST(CursorInstall, EveryFileLandsInsideTheDestination) {
    orvtest::TempDir dir;
    const fs::path dest = dir / "dest";
    fs::create_directories(dest);
    // This file lies where "../victim" would lead if the name were used as a path, and it is also
    // the target of the link below.
    orvtest::WriteText(dir / "victim.cur", "keep");
    // A link in the destination with a cursor's name is not followed.
    fs::create_symlink(dir / "victim.cur", dest / "Link.cur");
    // Each call is recorded as its number, counted from 1, joined to the final file name, so
    // "4Link (2).cur" is the fourth cursor after renaming.
    std::vector<std::string> progress;
    ASSERT_TRUE(InstallCursors(dest.string(),
                               {Cursor("../victim"), Cursor(".."), Cursor("sub/../../x"), Cursor("Link"),
                                Cursor("\x1b[31mred")},
                               [&](size_t n, const std::string& name) { progress.push_back(std::to_string(n) + name); }));
    EXPECT_EQ(orvtest::ReadAll(dir / "victim.cur"), Bytes({'k', 'e', 'e', 'p'}));
    // "Link.cur" is the link itself. It counts as a taken name, so the cursor goes to "Link
    // (2).cur". Of the escape sequence only the control byte is dropped; "[31m" is ordinary text.
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"victim.cur", "dest", "dest/victim.cur", "dest/Untitled.cur",
                                                        "dest/sub....x.cur", "dest/Link.cur", "dest/Link (2).cur",
                                                        "dest/[31mred.cur"}));
    EXPECT_EQ(progress, (std::vector<std::string>{"1victim.cur", "2Untitled.cur", "3sub....x.cur", "4Link (2).cur",
                                                   "5[31mred.cur"}));
}

TEST(CursorInstall, DestinationThatCannotBeMadeFails) {
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "file", "x");
    // The parent is a regular file, so no folder can be created beneath it.
    EXPECT_FALSE(InstallCursors((dir / "file/sub").string(), {Cursor("Arrow")}));
    EXPECT_FALSE(InstallCursors("/a", {Cursor("Arrow")}));
    EXPECT_FALSE(fs::exists(dir / "file/sub"));
}

TEST(CursorInstall, TypedDestinationsAreFullPaths) {
    // An empty result means the text was refused. Outer spaces and a closing slash are dropped and
    // dot segments resolved, but a relative path is not completed, and "~" stands for the home
    // folder only when alone or before a slash.
    const struct {
        const char* typed;
        const char* folder;
    } cases[] = {
        {"~/Cursors", "/home/ann/Cursors"},
        {"~", "/home/ann"},
        {"  /opt/x/ ", "/opt/x"},
        {"/opt/./x/../y", "/opt/y"},
        {"/", "/"},
        {"~ann/Cursors", ""},
        {"Cursors", ""},
        {"./Cursors", ""},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveDestination(c.typed, "/home/ann"), c.folder) << c.typed;
    // With no home folder known, "~" cannot be expanded and the result is empty, not "/x".
    EXPECT_EQ(ResolveDestination("~/x", ""), "");
}
