/*
 * Runs MoveToTrash against a throwaway trash and compares its result codes with what is left on
 * disk. Each test first builds a TrashHome, which points XDG_DATA_HOME at a temporary folder, so
 * the user's own trash is never touched. Entries are made under "items", moved, and then looked up
 * in the trash's "files" and "info" folders. The environment variable is shared by the whole
 * process, so the fixture has to put it back when the test ends.
 */
#include "util/Trash.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Text(const fs::path& p) {
    const auto bytes = orvtest::ReadAll(p);
    return std::string(bytes.begin(), bytes.end());
}

// A home trash of the test's own, on the volume of its files.
struct TrashHome {
    orvtest::TempDir dir;
    std::string saved;
    // Tells an unset variable from one set to an empty string, so that each is restored as it was.
    bool had = false;
    TrashHome() {
        // The value is copied before setenv runs, because the pointer from getenv may no longer be
        // valid afterwards.
        if (const char* v = std::getenv("XDG_DATA_HOME")) had = true, saved = v;
        ::setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        // Only "items" is made here. The folders below "data" are left for MoveToTrash to create.
        fs::create_directories(dir / "items");
    }
    ~TrashHome() {
        if (had) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
        else ::unsetenv("XDG_DATA_HOME");
    }
    fs::path Item(const std::string& name) const { return dir / "items" / name; }
    fs::path Files() const { return dir / "data" / "Trash" / "files"; }
    fs::path Info() const { return dir / "data" / "Trash" / "info"; }
};

}  // namespace

TEST(Trash, MovesEntriesWithTheirRecordAndKeepsEveryByte) {
    TrashHome home;
    // The bytes 0xFF and 0xFE never occur in UTF-8. With the space and the percent sign they check
    // that the record escapes bytes, not characters.
    const std::string odd = std::string("bad\xff\xfe") + "utf 100%.cur";
    orvtest::WriteText(home.Item(odd), "x");
    fs::create_directories(home.Item("folder") / "inner");
    orvtest::WriteText(home.Item("folder") / "inner" / "a.png", "y");
    fs::create_symlink(home.Item("folder"), home.Item("link"));

    // The order matters: "folder" has gone by the time "link" is moved, so the link then points at
    // nothing. An existence check that follows links would wrongly report it as Gone.
    for (const std::string& name : {odd, std::string("folder"), std::string("link")})
        EXPECT_EQ(MoveToTrash(home.Item(name).string()), TrashResult::Trashed) << name;

    EXPECT_EQ(Text(home.Files() / odd), "x");
    const std::string record = Text(home.Info() / (odd + ".trashinfo"));
    // A reverse search from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(record.rfind("[Trash Info]\nPath=", 0), 0u) << record;
    EXPECT_NE(record.find("/items/bad%FF%FEutf%20100%25.cur\n"), std::string::npos) << record;
    EXPECT_NE(record.find("\nDeletionDate="), std::string::npos);
    EXPECT_EQ(Text(home.Files() / "folder" / "inner" / "a.png"), "y");
    EXPECT_TRUE(fs::is_symlink(home.Files() / "link")) << "the link itself, not its target";
    EXPECT_FALSE(fs::exists(home.Item(odd)));
    EXPECT_FALSE(fs::exists(home.Item("folder")));
}

TEST(Trash, ASecondEntryOfTheSameNameReplacesNothing) {
    TrashHome home;
    for (const char* text : {"first", "second", "third"}) {
        orvtest::WriteText(home.Item("a.cur"), text);
        ASSERT_EQ(MoveToTrash(home.Item("a.cur").string()), TrashResult::Trashed);
    }
    // An entry left in "files" without its record is not replaced either.
    orvtest::WriteText(home.Files() / "b.cur", "stray");
    orvtest::WriteText(home.Item("b.cur"), "mine");
    ASSERT_EQ(MoveToTrash(home.Item("b.cur").string()), TrashResult::Trashed);

    EXPECT_EQ(Text(home.Files() / "a.cur"), "first");
    // The number goes after the whole name, extension included, and counting starts at 2.
    EXPECT_EQ(Text(home.Files() / "a.cur.2"), "second");
    EXPECT_EQ(Text(home.Files() / "a.cur.3"), "third");
    EXPECT_TRUE(fs::exists(home.Info() / "a.cur.3.trashinfo"));
    EXPECT_EQ(Text(home.Files() / "b.cur"), "stray");
    EXPECT_EQ(Text(home.Files() / "b.cur.2"), "mine");
}

// The information file adds 10 bytes to the name: a name of 246 bytes or more cannot be trashed,
// and says so at once (the file stays where it was).
TEST(Trash, NamesTheTrashCannotHoldAreRefusedAtOnce) {
    TrashHome home;
    struct Case {
        size_t length;
        TrashResult expected;
    };
    for (const Case c : {Case{241, TrashResult::Trashed}, Case{245, TrashResult::Trashed}, Case{246, TrashResult::NameTooLong},
                         Case{250, TrashResult::NameTooLong}, Case{255, TrashResult::NameTooLong}}) {
        // Four bytes go to ".png", so a length of 245 means 241 letters. Its record name is 245 +
        // 10 = 255 bytes, the usual limit for a file name, while 246 would give 256.
        const std::string name = std::string(c.length - 4, 'M') + ".png";
        orvtest::WriteText(home.Item(name), "z");
        int error = 0;
        EXPECT_EQ(MoveToTrash(home.Item(name).string(), &error), c.expected) << c.length;
        EXPECT_EQ(fs::exists(home.Item(name)), c.expected != TrashResult::Trashed) << c.length;
        if (c.expected == TrashResult::NameTooLong) EXPECT_EQ(error, ENAMETOOLONG);
    }
    // The second entry of a 245-byte name would need a longer one.
    const std::string name = std::string(241, 'M') + ".png";
    // The loop has already trashed this name. With ".2" it grows to 247 bytes and its record to
    // 257, so the move is refused although the first one worked.
    orvtest::WriteText(home.Item(name), "again");
    EXPECT_EQ(MoveToTrash(home.Item(name).string()), TrashResult::NameTooLong);
    EXPECT_TRUE(fs::exists(home.Item(name)));
}

TEST(Trash, GoneEntriesAndAnUnusableTrashAreTold) {
    TrashHome home;
    EXPECT_EQ(MoveToTrash(home.Item("never.cur").string()), TrashResult::Gone);
    // A missing parent folder gives the same answer as a missing file.
    EXPECT_EQ(MoveToTrash((home.Item("never") / "x.cur").string()), TrashResult::Gone);
    // "info" taken by a file: the trash cannot be written.
    fs::create_directories(home.dir / "data" / "Trash");
    orvtest::WriteText(home.Info(), "not a folder");
    orvtest::WriteText(home.Item("kept.cur"), "k");
    int error = 0;
    EXPECT_EQ(MoveToTrash(home.Item("kept.cur").string(), &error), TrashResult::NoTrash);
    EXPECT_NE(error, 0);
    EXPECT_TRUE(fs::exists(home.Item("kept.cur")));
}
