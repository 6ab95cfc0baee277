/*
 * Pins down the text rules of the path helpers: where a path is split, which dot starts an
 * extension, and when one folder prefix may be swapped for another. The main table sends each path
 * through the whole group of splitting functions, so they have to agree with one another. The
 * tests share no state; only the full-path test depends on the process, through its current
 * folder.
 */
#include "util/PathUtils.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(PathUtils, SplittingPaths) {
    struct Case {
        const char* path;
        const char* folder;  // as SplitPath leaves it (starts as "keep")
        const char* name;
        const char* ext;
        const char* withoutExt;
    };
    // A dot counts only after the last slash, so "/dir.old/readme" has no extension, yet it counts
    // at the very start of a name: "/a/.hidden" has the extension "hidden" and leaves "/a/".
    const Case cases[] = {
        {"/x.cur", "", "x.cur", "cur", "/x"},
        {"x.cur", "keep", "x.cur", "cur", "x"},
        {"/a/b/photo.PNG", "/a/b", "photo.PNG", "png", "/a/b/photo"},
        {"/dir.old/readme", "/dir.old", "readme", "", "/dir.old/readme"},
        {"/a/arc.tar.gz", "/a", "arc.tar.gz", "gz", "/a/arc.tar"},
        {"/a/.hidden", "/a", ".hidden", "hidden", "/a/"},
        {"/a/name.", "/a", "name.", "", "/a/name"},
        {"/a/", "/a", "", "", "/a/"},
        {"", "keep", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The marker separates "set to empty" from "not touched": "/x.cur" gives an empty folder,
        // while "x.cur", having no slash, leaves the old value.
        std::string folder = "keep";
        std::string name = "old";
        SplitPath(c.path, folder, name);
        EXPECT_EQ(folder, c.folder);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(GetFileNameFromPath(c.path), c.name);
        // This function returns its result and has no earlier value to keep, so the "keep" rows
        // become empty here.
        EXPECT_EQ(GetFolderFromPath(c.path), std::string(c.folder) == "keep" ? "" : c.folder);
        EXPECT_EQ(GetFileExtension(c.path), c.ext);
        EXPECT_EQ(GetPathWithoutExtension(c.path), c.withoutExt);
        EXPECT_EQ(StripExtension(c.path), c.withoutExt);
    }
}

TEST(PathUtils, StripKnownExtensionKeepsUnknownOnes) {
    EXPECT_EQ(StripKnownExtension("/a/arrow.cur"), "/a/arrow");
    EXPECT_EQ(StripKnownExtension("/a/notes.txt"), "/a/notes.txt");
    EXPECT_EQ(StripKnownExtension("/a.bmp/notes"), "/a.bmp/notes");
}

TEST(PathUtils, FilterDefaultExtension) {
    // Entries are pairs of description and pattern, counted from 1. Entry 2 has two patterns and
    // the first one wins; 0 and numbers past the last pair give an empty text.
    const char* filter = "Cursors (*.cur)|*.cur|Images|*.jpg;*.jpeg|All files (*.*)|*.*||";
    EXPECT_EQ(GetFilterDefaultExt(filter, 1), ".cur");
    EXPECT_EQ(GetFilterDefaultExt(filter, 2), ".jpg");
    EXPECT_EQ(GetFilterDefaultExt(filter, 3), ".*");
    EXPECT_EQ(GetFilterDefaultExt(filter, 4), "");
    EXPECT_EQ(GetFilterDefaultExt(filter, 9), "");
    EXPECT_EQ(GetFilterDefaultExt(filter, 0), "");
}

TEST(PathUtils, ParentAndLastComponent) {
    // The root survives as a parent here, whereas GetFolderFromPath gives an empty text for a file
    // directly below it.
    EXPECT_EQ(GetParentFolder("/file.txt"), "/");
    EXPECT_EQ(GetParentFolder("/a/b.txt"), "/a");
    EXPECT_EQ(GetParentFolder("file.txt"), "");
    EXPECT_EQ(GetParentFolder("/"), "");
    EXPECT_EQ(GetLastPathComponent("/a/b/"), "b/");
    EXPECT_EQ(GetLastPathComponent("/a/b"), "b");
    EXPECT_EQ(GetLastPathComponent("name"), "name");
    EXPECT_EQ(GetLastPathComponent(""), "");
}

TEST(PathUtils, SplitAtSignAndSmallTests) {
    std::string before = "x", after = "y";
    // The last sign is the one that splits; without a sign both outputs are cleared, old content
    // included.
    SplitAtSign("user@host@example", before, after);
    EXPECT_EQ(before, "user@host");
    EXPECT_EQ(after, "example");
    SplitAtSign("nobody", before, after);
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "");
    EXPECT_TRUE(IsDotFolderName(".."));
    EXPECT_FALSE(IsDotFolderName(".git"));
    EXPECT_TRUE(IsDriveRoot("/"));
    EXPECT_FALSE(IsDriveRoot("/a"));
    EXPECT_TRUE(StartsWithText("/home/x", "/home"));
    EXPECT_FALSE(StartsWithText("/ho", "/home"));
}

TEST(PathUtils, RebasePath) {
    // The path and the second argument share "/a". The two levels left over, x/y, are also dropped
    // from the end of "/p/q/r", which leaves "/p" to put before "b/f.cur".
    EXPECT_EQ(RebasePath("/a/b/f.cur", "/a/x/y", "/p/q/r"), "/p/b/f.cur");
    EXPECT_EQ(RebasePath("/a/b/f.cur", "/a/b", "/n"), "/n/f.cur");
    EXPECT_EQ(RebasePath("/a/b/f.cur", "/a/b/", "/n/"), "/n/f.cur");
    EXPECT_EQ(RebasePath("/a/b/f.cur", "/z/b", "/n"), "/a/b/f.cur");  // only the root in common
    EXPECT_EQ(RebasePath("/A/b/f.cur", "/a/b", "/n"), "/A/b/f.cur");  // case counts
    EXPECT_EQ(RebasePath("/a/b/f.cur", "/a/b", "/a/b"), "/a/b/f.cur");
    EXPECT_EQ(RebasePath("/a/b/f.cur", "/a/x/y/z", "/p"), "/a/b/f.cur");  // not enough levels
}

// The result only tells whether the path is well formed; the text stays as given in both outcomes.
TEST(PathUtils, NormalizePathCaseNeverRecases) {
    struct Case {
        const char* path;
        bool ok;
    };
    const Case cases[] = {
        {"/PROGRAM FILES/my Docs/README.TXT", true},
        {"/", false},
        {"/abc/", false},
        {"/a//b", false},
        {"relative/x", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string path = c.path;
        EXPECT_EQ(NormalizePathCase(path), c.ok);
        EXPECT_EQ(path, c.path);
    }
}

TEST(PathUtils, MakeFullPath) {
    std::string path = "sub/../x.cur";
    ASSERT_TRUE(MakeFullPath(path));
    EXPECT_EQ(path, (std::filesystem::current_path() / "x.cur").string());
    std::string empty;
    EXPECT_FALSE(MakeFullPath(empty));
}

}  // namespace
