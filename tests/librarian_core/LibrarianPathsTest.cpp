/*
 * Checks how tree labels become paths and back, which folder is opened at the start, how typed
 * names are cleaned or refused, and how entries are renamed. Most cases work on plain strings; the
 * rename test uses real files. FakeTree takes the place of a tree control, which SelectPath
 * reaches only through the three callbacks of TreeWalk.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "common/TestSupport.h"
#include "librarian/core/LibrarianPaths.h"

namespace lib = orv::librarian;

TEST(LibrarianPaths, KindsAndPathsFromLabels) {
    struct Case {
        int depth;
        bool trash;
        const char* label;
        int kind;
    } cases[] = {{0, false, "Orvanet", lib::kKindTop},  {1, false, "Librarian", lib::kKindRoot},
                 {1, true, "Deleted Items", lib::kKindTrash}, {2, false, "Cursors", lib::kKindFolder},
                 {3, false, "Arrows.CUL", lib::kKindLibrary}, {3, false, "cul", lib::kKindFolder},
                 {2, false, "x.cul.bak", lib::kKindFolder}};
    // From depth 2 on the label decides: "Arrows.CUL" is a library, but "cul" without a dot and
    // "x.cul.bak" stay folders.
    for (const Case& c : cases) EXPECT_EQ(lib::KindOfItem(c.depth, c.trash, c.label), c.kind) << c.label;
    EXPECT_EQ(lib::PathFromLabels("/home/u/Lib/", {"Cursors", "a.cul"}), "/home/u/Lib/Cursors/a.cul");
    EXPECT_EQ(lib::PathFromLabels("/home/u/Lib", {}), "/home/u/Lib");
    // Whole components: a sibling folder with the root's name as prefix is outside.
    EXPECT_FALSE(lib::ComponentsBelowRoot("/home/u/Lib", "/home/u/Library/x"));
    // No value means outside the root, while a value with an empty list means the root itself, so
    // a caller has to tell the two apart.
    EXPECT_EQ(lib::ComponentsBelowRoot("/home/u/Lib", "/home/u/Lib/a/b")->size(), 2u);
    EXPECT_TRUE(lib::ComponentsBelowRoot("/home/u/Lib", "/home/u/Lib/")->empty());
}

TEST(LibrarianPaths, StartPaths) {
    const std::string r = "/l";
    auto start = [&](const std::string& last, const std::string& folder) {
        return lib::StartPath(r + "/", last, folder, "Deleted Items", "Media Files", "Cursors");
    };
    // With nothing remembered the start is Cursors. A remembered path inside the trash is swapped
    // for Media Files, judged by whole components, so "Deleted Itemsx" is kept. A given folder is
    // relative to the root and wins over the remembered path.
    EXPECT_EQ(start("", ""), "/l/Cursors");
    EXPECT_EQ(start("/l/Objects", ""), "/l/Objects");
    EXPECT_EQ(start("/l/Deleted Items/x", ""), "/l/Media Files");
    EXPECT_EQ(start("/l/Deleted Itemsx", ""), "/l/Deleted Itemsx");
    EXPECT_EQ(start("/l/Objects", "Cursors/Arrows"), "/l/Cursors/Arrows");
}

namespace {
// A fake tree: node 0 the root; children by parent.
struct FakeTree {
    std::map<int, std::vector<int>> kids;
    std::map<int, std::string> labels;
    std::vector<int> selected;
    lib::TreeWalk Walk() {
        // operator[] adds an empty list for an unknown node, so such a node simply has no
        // children. The callbacks hold this pointer, so the tree must outlive the walk.
        return {[this](int n) { return kids[n]; }, [this](int n) { return labels[n]; },
                [this](int n) { selected.push_back(n); }};
    }
};
}  // namespace

TEST(LibrarianPaths, SelectPathWalksTheTreeAndFallsBackToTheRoot) {
    FakeTree t;
    t.kids = {{0, {1, 2}}, {1, {3}}, {2, {}}, {3, {}}};
    t.labels = {{1, "Cursors"}, {2, "Objects"}, {3, "Arrows.cul"}};
    struct Case {
        const char* path;
        int node;
    } cases[] = {{"/l/Cursors/Arrows.cul", 3}, {"/l", 0},        {"/l/Cursors/Nope", 0},
                 {"/l/cursors", 0},            {"/other/Cursors", 0}, {"/l/Objects/deeper", 2}};
    // Labels match by exact case. An unknown name below Cursors, which has a child, falls back to
    // node 0, but below Objects, which has none, the walk ends at node 2.
    for (const Case& c : cases) {
        t.selected.clear();
        EXPECT_EQ(lib::SelectPath("/l", 0, c.path, t.Walk()), c.node) << c.path;
        // Only the last selection counts, and back() needs at least one, so SelectPath must select
        // the root too when it falls back.
        EXPECT_EQ(t.selected.back(), c.node) << c.path;
    }
}

TEST(LibrarianPaths, NameRules) {
    // New names are trimmed and library names get a capital first letter. The ending is added only
    // when missing, and one already typed keeps its case.
    EXPECT_EQ(*lib::NewLibraryName(" abc "), "Abc.cul");
    EXPECT_EQ(*lib::NewLibraryName("abc.CUL"), "Abc.CUL");
    EXPECT_EQ(*lib::NewFolderName("abc.cul"), "abc");
    EXPECT_EQ(*lib::RenamedLibraryName("abc"), "Abc.cul");
    // Unlike a new name, a renamed folder keeps its outer blanks.
    EXPECT_EQ(*lib::RenamedFolderName(" a b "), " a b ");
    for (const char* bad : {"", ".cul", "..", ".", "a/b", "a\\b", "  "}) EXPECT_FALSE(lib::NewFolderName(bad)) << bad;
    for (const char* bad : {"", ".cul", "a/b", "a\\b", "  "}) EXPECT_FALSE(lib::NewLibraryName(bad)) << bad;
    EXPECT_EQ(*lib::NewLibraryName(".."), "...cul");  // a file name, not the parent folder
    // The explicit length keeps the zero byte in the string; from the bare literal it would be
    // just "a", a good name.
    EXPECT_FALSE(lib::NewFolderName(std::string("a\0b", 3)));
    EXPECT_FALSE(lib::RenamedFolderName("...cul"));  // leaves ".."
}

// Each refused name is told by the rule it broke.
TEST(LibrarianPaths, RefusedNamesTellTheRule) {
    using R = lib::LabelRefusal;
    const struct {
        const char* typed;
        bool library;
        R why;
    } cases[] = {
        {"q/r", false, R::kSlash}, {"q/r", true, R::kSlash},       {"a\\b", false, R::kBackslash},
        {"a\\b", true, R::kBackslash}, {".", false, R::kDots},   {" .. ", false, R::kDots},
        {"...cul", false, R::kDots}, {".cul", false, R::kEmpty},  {" .CUL", true, R::kEmpty},
        {"  ", false, R::kEmpty},
    };
    for (const auto& c : cases) {
        const std::string typed = c.typed;
        EXPECT_FALSE(c.library ? lib::NewLibraryName(typed) : lib::NewFolderName(typed)) << typed;
        // The reason is worked out apart from the name functions, so each case checks that both
        // agree on the refusal.
        EXPECT_EQ(lib::WhyLabelRefused(typed, c.library), c.why) << typed;
    }
    // A zero byte is reported under the slash rule.
    EXPECT_EQ(lib::WhyLabelRefused(std::string("a\0b", 3), false), R::kSlash);
}

TEST(LibrarianPaths, RenamesNeverReplaceAndDescendantsAreComponentWise) {
    orvtest::TempDir dir;
    const std::string a = (dir / "a.cul").string(), b = (dir / "b.cul").string();
    orvtest::WriteText(a, "A");
    orvtest::WriteText(b, "B");
    EXPECT_FALSE(lib::RenameEntry(a, b));
    EXPECT_EQ(orvtest::ReadAll(b), std::vector<uint8_t>{'B'});
    EXPECT_TRUE(lib::IsSameExistingFile(a, a));
    EXPECT_FALSE(lib::IsSameExistingFile(a, b));
    // A change of case alone goes through, as no entry named A.cul stands in the way.
    EXPECT_TRUE(lib::RenameEntry(a, (dir / "A.cul").string()));
    EXPECT_TRUE(std::filesystem::exists(dir / "A.cul"));

    EXPECT_TRUE(lib::IsSameOrBelow("/l/a/b", "/l/a"));
    EXPECT_TRUE(lib::IsSameOrBelow("/l/a", "/l/a/"));
    EXPECT_FALSE(lib::IsSameOrBelow("/l/ab", "/l/a"));
    EXPECT_FALSE(lib::IsSameOrBelow("/l", "/l/a"));
}
