/*
 * Checks what the explorer list shows for its items and how it is filled. The first tests build
 * elements in memory and compare their column texts, sort order, tile texts and info tips; the
 * fill tests read real temporary folders into elements and then apply change lines to such a list.
 * A flavour of three flags decides what a column number means, so the same number can give
 * different texts and orders. Some texts also depend on the librarian root in the global
 * g_browseSettings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "browse/BrowseFixtures.h"
#include "browse/ExplorerColumns.h"
#include "browse/ExplorerFill.h"
#include "util/Texts.h"

namespace fs = std::filesystem;

namespace {

// Builds an element without touching the disk; SetElementPath derives the name from the path. The
// date key is set just when a date is given, because an element without the key shows an empty
// date column.
CExplorerElement Item(const std::string& path, int kind, uint64_t size = 0, uint32_t date = 0, uint32_t time = 0) {
    CExplorerElement e;
    SetElementPath(e, path);
    e.m_nKind = kind;
    e.m_dwSize = size;
    e.m_nDosDate = date;
    e.m_nDosTime = time;
    e.m_dwDateKey = date ? 1 : 0;
    return e;
}

// Sorts pointers with the comparison under test and returns the names. The direction is passed
// into the comparison instead of reversing the result, which would move the parent and the folders
// to the bottom. The stable sort leaves items that compare equal in the order given, so a missing
// tie-break shows.
std::vector<std::string> SortedNames(std::vector<CExplorerElement*> items, int column, bool descending,
                                     const ExplorerListFlavour& flavour = {}) {
    std::stable_sort(items.begin(), items.end(), [&](const CExplorerElement* a, const CExplorerElement* b) {
        return CompareExplorerElements(*a, *b, column, descending, flavour) < 0;
    });
    std::vector<std::string> names;
    for (const CExplorerElement* e : items) names.push_back(e->m_strName);
    return names;
}

// Names in byte order, so that a test does not depend on the order in which the folder was read.
// ".." comes first, and capitals come before small letters: "Deleted Items" stands before
// "arrow.cur".
std::vector<std::string> Names(const ExplorerElementList& items) {
    std::vector<std::string> names;
    for (const auto& e : items) names.push_back(e->IsParentItem() ? std::string("..") : e->m_strName);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(ExplorerColumns, HeadersPerFlavour) {
    // The flavour's flags work together. The second alone adds 55353 at the end; the first drops
    // 55346 and 55350 and keeps 55353 out even when the second is set; the third, with the first,
    // puts 55351 and 55352 in place of 55348 and 55349.
    EXPECT_EQ(ExplorerColumnHeaderIds({}), (std::vector<uint32_t>{55345, 55346, 55347, 55348, 55349, 55350}));
    EXPECT_EQ(ExplorerColumnHeaderIds({false, true, false}).back(), 55353u);
    EXPECT_EQ(ExplorerColumnHeaderIds({true, true, false}), (std::vector<uint32_t>{55345, 55347, 55348, 55349}));
    EXPECT_EQ(ExplorerColumnHeaderIds({true, false, true}), (std::vector<uint32_t>{55345, 55347, 55351, 55352}));
}

TEST(ExplorerColumns, TextsOfFilesFoldersAndTheParent) {
    BrowseSettings saved = g_browseSettings;
    // GetExplorerColumnText gets no root as an argument; the folder texts below are shortened by
    // this global one.
    g_browseSettings.strLibrarianRoot = "/lib/";
    CExplorerElement png = Item("/lib/sub/a.png", EXPLORER_KIND_FILE, 2048, 0x3261, 0x63C5);
    CExplorerElement folder = Item("/lib/sub", EXPLORER_KIND_FOLDER);
    // The parent of "/lib/sub/" is "/lib/", with its closing slash. The root folder has no parent,
    // so "/" gives null.
    auto parent = CreateParentElement("/lib/sub/");
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->m_strPath, "/lib/");
    EXPECT_FALSE(CreateParentElement("/"));

    const ExplorerListFlavour explorer{}, search{false, true, false};
    EXPECT_EQ(GetExplorerColumnText(png, 0, explorer), "a.png");
    EXPECT_EQ(GetExplorerColumnText(png, 1, explorer), "PNG");
    EXPECT_EQ(GetExplorerColumnText(png, 2, explorer), FormatFileSizeShort(2048));
    EXPECT_EQ(GetExplorerColumnText(png, 3, explorer), FormatDosDateTime(0x3261, 0x63C5));
    EXPECT_EQ(GetExplorerColumnText(png, 4, explorer), "");  // not loaded yet
    // The picture text depends on this flag: the sizes set below count once the element is marked
    // as loaded.
    png.m_bLoaded = 1;
    png.m_nSrcWidth = 640, png.m_nSrcHeight = 480, png.m_nSrcBitCount = 32;
    EXPECT_EQ(GetExplorerColumnText(png, 4, explorer), "640x480 - 32 BPP (" + GetColorDepthName(32) + ")");
    // The sizes are still set, so this shows that the error text takes precedence over them.
    png.m_bLoadError = 1;
    EXPECT_EQ(GetExplorerColumnText(png, 4, explorer), "Load error");
    EXPECT_EQ(GetExplorerColumnText(png, 6, explorer), "");
    // "/lib/sub" without the root "/lib/" leaves "sub". A file directly in the root would leave
    // nothing, so its whole folder "/lib" is shown.
    EXPECT_EQ(GetExplorerColumnText(png, 6, search), "sub");
    EXPECT_EQ(GetExplorerColumnText(Item("/lib/x.cur", 4), 6, search), "/lib");

    EXPECT_EQ(GetExplorerColumnText(folder, 1, explorer), "");
    EXPECT_EQ(GetExplorerColumnText(folder, 3, explorer), "");  // no date key
    EXPECT_EQ(GetExplorerColumnText(folder, 5, explorer), "Folder");
    EXPECT_EQ(GetExplorerColumnText(*parent, 5, explorer), "Parent Folder");

    // In the trash flavour column 0 is the former name, column 2 the deletion date and column 3
    // the former folder below the root. Column 2 is empty because no deletion date is set,
    // although the element has a size of 10.
    CExplorerElement deleted = Item("/lib/Deleted Items/1.del", EXPLORER_KIND_FILE, 10);
    deleted.m_strFormerName = "arrow.cur";
    deleted.m_strFromFolder = "/lib/Arrows";
    const ExplorerListFlavour trash{true, false, true};
    EXPECT_EQ(GetExplorerColumnText(deleted, 0, trash), "arrow.cur");
    EXPECT_EQ(GetExplorerColumnText(deleted, 2, trash), "");
    EXPECT_EQ(GetExplorerColumnText(deleted, 3, trash), "Arrows");
    g_browseSettings = saved;
}

TEST(ExplorerColumns, SortingKeepsParentAndFoldersFirstInBothDirections) {
    CExplorerElement up = Item("/x/", EXPLORER_KIND_PARENT);
    // By name alone "Parent Folder" would sort after "Alpha" and "beta"; it comes first because of
    // its kind.
    up.m_strName = "Parent Folder";
    CExplorerElement fb = Item("/x/beta", EXPLORER_KIND_FOLDER), fa = Item("/x/Alpha", EXPLORER_KIND_FOLDER);
    CExplorerElement small = Item("/x/zz.cur", EXPLORER_KIND_FILE, 10, 0x3000, 0);
    CExplorerElement big = Item("/x/aa.png", EXPLORER_KIND_FILE, 900, 0x2000, 0);
    CExplorerElement mid = Item("/x/MM.ani", EXPLORER_KIND_FILE, 500, 0x3000, 5);
    // The folders go in as beta, Alpha. As the sort is stable, they come out as Alpha, beta only
    // if the comparison itself orders them.
    std::vector<CExplorerElement*> all{&small, &fb, &big, &up, &mid, &fa};

    EXPECT_EQ(SortedNames(all, 0, false),
              (std::vector<std::string>{"Parent Folder", "Alpha", "beta", "aa.png", "MM.ani", "zz.cur"}));
    // Descending turns the files round, while the folders stay in ascending order of name.
    EXPECT_EQ(SortedNames(all, 0, true),
              (std::vector<std::string>{"Parent Folder", "Alpha", "beta", "zz.cur", "MM.ani", "aa.png"}));
    // Sizes 10, 500 and 900 order the files; the folders, which have no size here, still go by
    // name.
    EXPECT_EQ(SortedNames(all, 2, false), (std::vector<std::string>{"Parent Folder", "Alpha", "beta", "zz.cur", "MM.ani", "aa.png"}));
    // MM.ani and zz.cur share the date 0x3000, so the time decides: 5 comes before 0 when
    // descending.
    EXPECT_EQ(SortedNames(all, 3, true), (std::vector<std::string>{"Parent Folder", "Alpha", "beta", "MM.ani", "zz.cur", "aa.png"}));
    // Properties sorts by type text; a column beyond the table compares equal.
    EXPECT_EQ(CompareExplorerElements(small, big, 4, false, {}) < 0, CompareNoCase(small.m_strType, big.m_strType) < 0);
    EXPECT_EQ(CompareExplorerElements(small, big, 9, false, {}), 0);

    // In the trash flavour column 2 compares the deletion dates, 0x4000 against 0x3000, and column
    // 3 the former folders, "/b" against "/a". Descending turns the sign of the latter.
    CExplorerElement d1 = Item("/t/1.del", EXPLORER_KIND_FILE), d2 = Item("/t/2.del", EXPLORER_KIND_FILE);
    d1.m_nDelDosDate = 0x4000, d2.m_nDelDosDate = 0x3000;
    d1.m_strFromFolder = "/b", d2.m_strFromFolder = "/a";
    const ExplorerListFlavour trash{true, false, true};
    EXPECT_GT(CompareExplorerElements(d1, d2, 2, false, trash), 0);
    EXPECT_GT(CompareExplorerElements(d1, d2, 3, false, trash), 0);
    EXPECT_LT(CompareExplorerElements(d1, d2, 3, true, trash), 0);
}

// The table follows the order of the choices: not loaded gives no text, then an error, then
// groups, then images, and the picture size when there are none. The extension picks the wording:
// "No Cursor" or "Error", "Frames" or "Formats".
TEST(ExplorerColumns, TileStatusTexts) {
    struct Case {
        const char* name;
        int loaded, error, width, images, groups;
        const char* expected;
    } cases[] = {
        {"a.ani", 1, 0, 48, 12, 0, "12 Frames"},
        {"a.cur", 1, 0, 48, 3, 0, "3 Formats"},
        {"a.cur", 1, 0, 48, 1, 0, "1 Format"},
        {"a.png", 1, 0, 640, 0, 0, "640x480x32"},
        {"strip.png", 1, 0, 640, 8, 0, "8 Frames"},
        {"a.dll", 1, 1, 0, 0, 0, "No Cursor"},
        {"a.cul", 1, 1, 0, 0, 0, "No Cursor"},
        {"a.jpg", 1, 1, 0, 0, 0, "Error"},
        {"a.cul", 1, 0, 48, 5, 5, "5 Cursors"},
        {"a.png", 0, 0, 640, 0, 0, ""},
    };
    for (const Case& c : cases) {
        CExplorerElement e;
        e.m_bLoaded = c.loaded, e.m_bLoadError = c.error, e.m_nSrcWidth = c.width;
        // Height and depth are the same in each case, which gives the "x480x32" in the expected
        // picture text.
        e.m_nSrcHeight = 480, e.m_nSrcBitCount = 32, e.m_nImageCount = c.images, e.m_nGroupCount = c.groups;
        EXPECT_EQ(GetTileStatusText(e, c.name), c.expected) << c.name;
    }
}

TEST(ExplorerColumns, SearchInfoTipsNameTheFolderBelowTheLibrarianRoot) {
    // Compared without regard to case: "/HOME/U/lib/Cursors" still gives "Cursors". The closing
    // slash keeps "/home/u/Library" from counting as a folder below it.
    const std::string root = "/home/u/Lib/";
    struct Case {
        const char* path;
        int width;
        const char* description;
        const char* firstLine;
        const char* thirdLine;  // the picture line, or the date when there is none
        bool lastIsDescription;
    } cases[] = {
        {"/home/u/Lib/Cursors/Arrows/a.cur", 32, "", "a.cur (Cursors/Arrows)", "3 Formats", false},
        {"/HOME/U/lib/Cursors/b.ani", 32, "", "b.ani (Cursors)", "3 Frames", false},
        // Directly in the root, or in a folder that only begins like it: the whole folder.
        {"/home/u/Lib/c.cur", 32, "", "c.cur (/home/u/Lib)", "3 Formats", false},
        {"/home/u/Library/d.cur", 32, "", "d.cur (/home/u/Library)", "3 Formats", false},
        // Libraries and programs show the picture line; the description comes last.
        {"/tmp/e.cul", 48, "Arrows", "e.cul (/tmp)", "48 x 40 - ", true},
        {"/tmp/f.png", 0, "", "f.png (/tmp)", "", false},
    };
    for (const Case& c : cases) {
        CExplorerElement e = Item(c.path, EXPLORER_KIND_FILE, 2048, 0x5A21, 0x6000);
        e.m_strType = "Type";
        // Three images in each case, so the extension alone makes the difference between "3
        // Formats", "3 Frames" and the picture line.
        e.m_nSrcWidth = c.width, e.m_nSrcHeight = 40, e.m_nSrcBitCount = 32, e.m_nImageCount = 3;
        e.m_strDescription = c.description;
        const std::string tip = GetSearchInfoTip(e, root);
        std::vector<std::string> lines;
        // Splits the tip at line breaks and keeps empty lines. For "a\nb" the starts are 0 and 2;
        // the last piece ends at the size 3, which sets the next start to 4 and ends the loop.
        for (size_t at = 0, next; at <= tip.size(); at = next + 1) {
            next = tip.find('\n', at);
            if (next == std::string::npos) next = tip.size();
            lines.push_back(tip.substr(at, next - at));
        }
        // Must stop the test here, since lines up to index 2 are read below.
        ASSERT_GE(lines.size(), 4u) << tip;
        EXPECT_EQ(lines[0], c.firstLine) << tip;
        EXPECT_EQ(lines[1], "Type");
        if (c.width == 0) {
            EXPECT_EQ(lines.size(), 4u) << tip;  // name, type, date, size
        } else {
            // Searching backwards from position 0 can match just at the start, so this is a prefix
            // test; the depth text after "48 x 40 - " is left open.
            EXPECT_EQ(lines[2].rfind(c.thirdLine, 0), 0u) << tip;
        }
        // Compared as two truth values, so a description that turns up last where none is expected
        // fails as well.
        EXPECT_EQ(lines.back() == std::string("Arrows"), c.lastIsDescription) << tip;
    }
}

TEST(ExplorerFill, FolderFiltersPerFlavour) {
    orvtest::TempDir dir;
    // The content is the same for all of them: the filters are tested by name. readme.txt and the
    // "_HID_" file appear in none of the lists below.
    for (const char* name : {"readme.txt", "_HID_cursor.cur", "arrow.cur", "photo.png", "page.html", "lib.cul",
                             "icons.icl", "tool.exe", "saver.scr", "gone.del"})
        orvtest::WriteText(dir / name, "x");
    fs::create_directory(dir / "Deleted Items");
    const std::string folder = dir.path().string();

    // The second argument of ReadFolderElements asks for the parent item, which is why ".." heads
    // this list.
    ExplorerFillOptions explorer;
    EXPECT_EQ(Names(ReadFolderElements(folder, true, explorer)),
              (std::vector<std::string>{"..", "Deleted Items", "arrow.cur", "icons.icl", "lib.cul", "page.html",
                                        "photo.png", "saver.scr", "tool.exe"}));
    ExplorerFillOptions librarian;
    librarian.librarian = true;
    // With pictures and programs switched off, cursors and the two library types remain. "Deleted
    // Items" is left out as well, although showFolders is not changed here.
    librarian.showImageFiles = false;
    librarian.showProgramFiles = false;
    EXPECT_EQ(Names(ReadFolderElements(folder, true, librarian)),
              (std::vector<std::string>{"..", "arrow.cur", "icons.icl", "lib.cul"}));
    ExplorerFillOptions noFolders;
    noFolders.showFolders = false;
    // Both ".." and "Deleted Items" would sort before "arrow.cur", so finding it in front shows
    // that the parent and the folder are gone, even though the parent was asked for.
    EXPECT_EQ(Names(ReadFolderElements(folder, true, noFolders)).front(), "arrow.cur");
    ExplorerFillOptions trash;
    trash.trash = true;
    EXPECT_EQ(Names(ReadFolderElements(folder, false, trash)), (std::vector<std::string>{"gone.del"}));
    // A folder that does not exist gives no files and no failure, just the way back up.
    EXPECT_EQ(Names(ReadFolderElements(folder + "/missing", true, explorer)), (std::vector<std::string>{".."}));
}

TEST(ExplorerFill, DeletedItemsReadTheirFormerNames) {
    orvtest::TempDir dir;
    orvtest::WriteText(dir / "file00000001.del", "x");
    orvtest::WriteText(dir / "file00000002.del", "x");  // no record: keeps its own name only
    CExplorerElement record;
    // The record is tied to the deleted file by this path, so it must be set before WriteInfoFile
    // is called.
    record.m_strPath = (dir / "file00000001.del").string();
    record.m_strFromFolder = "/lib/Cursors";
    record.m_strFormerName = "Arrow.cur";
    ASSERT_TRUE(record.WriteInfoFile());
    ExplorerFillOptions trash;
    trash.trash = true;
    ExplorerElementList items = ReadFolderElements(dir.path().string(), false, trash);
    // Two items for two files: the stored record does not appear as an item of its own.
    ASSERT_EQ(items.size(), 2u);
    for (const auto& e : items) {
        // The order of the items is not fixed, so each is recognised by its name.
        const bool first = e->m_strName == "file00000001.del";
        EXPECT_EQ(e->m_strFormerName, first ? "Arrow.cur" : "") << e->m_strName;
        EXPECT_EQ(e->m_strFromFolder, first ? "/lib/Cursors" : "") << e->m_strName;
    }
    // Outside Deleted Items the records are not read here.
    ExplorerFillOptions explorer;
    explorer.showFolders = false;
    for (const auto& e : ReadFolderElements(dir.path().string(), false, explorer)) EXPECT_TRUE(e->m_strFormerName.empty());
}

TEST(ExplorerFill, ChangeLines) {
    orvtest::TempDir dir;
    // "b.cur" and "B.cur" differ in case alone, to show that a change line removes exactly the
    // name it gives. This needs a file system that tells them apart.
    for (const char* name : {"a.cur", "b.cur", "B.cur"}) orvtest::WriteText(dir / name, "x");
    const std::string folder = dir.path().string();
    ExplorerElementList items = ReadFolderElements(folder, false, {});
    ASSERT_EQ(items.size(), 3u);
    // Marks one item, to see whether its state outlives the update of the same file.
    for (auto& e : items)
        if (e->m_strName == "a.cur") e->m_nSavedState = EXPLORER_STATE_FOCUSED | EXPLORER_STATE_SELECTED;

    orvtest::WriteText(dir / "a.cur", "longer now");
    orvtest::WriteText(dir / "new.cur", "x");
    fs::remove(dir / "B.cur");
    // The folder has already changed on disk, but without lines nothing is updated and the result
    // is false.
    EXPECT_FALSE(ApplyFolderChangeLines(items, folder, {}, {}));
    // The first letter is the action and the rest the name: M reads the file's data again, D
    // removes the item, N adds one. An unknown name, an unknown letter and an empty line are
    // passed over without spoiling the others.
    EXPECT_TRUE(ApplyFolderChangeLines(items, folder, {"Ma.cur", "DB.cur", "Dnothere.cur", "Xb.cur", "Nnew.cur", ""}, {}));
    EXPECT_EQ(Names(items), (std::vector<std::string>{"a.cur", "b.cur", "new.cur"}));
    for (auto& e : items)
        if (e->m_strName == "a.cur") {
            // "longer now" has 10 bytes where the first content had 1, so the size was read anew
            // while the saved state stayed.
            EXPECT_EQ(e->m_dwSize, 10u);
            EXPECT_EQ(e->m_nSavedState, EXPLORER_STATE_FOCUSED | EXPLORER_STATE_SELECTED);
        }
}
