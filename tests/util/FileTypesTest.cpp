/*
 * Checks that a file's extension alone decides its kind, category, icon id, type text and yes/no
 * predicates, and that URL-like texts are told from others. The paths are plain strings and no
 * file is created for them. The larger tests are tables whose rows go through several functions in
 * turn, so the answers for one path have to agree. The type text test also swaps texts in the
 * shared string table and puts them back before it ends.
 */
#include "util/FileTypes.h"

#include "platform/core/StringTable.h"

#include <gtest/gtest.h>

namespace {

struct KindCase {
    const char* path;
    int kind;
    int category;
    int iconId;
};

TEST(FileTypes, KindCategoryAndIconOfPaths) {
    const KindCase cases[] = {
        {"/images/photo.JPEG", 10, 4, 110},
        {"photo.jpeg.bak", 0, 0, 100},
        {"/dir.bmp/readme", 0, 0, 100},  // the dot of a folder name is not the file's
        {".ani", 2, 3, 103},
        {"ani", 0, 0, 100},
        {"picture.", 0, 0, 100},
        {"", 0, 0, 100},
        {"a\\b.png", 15, 4, 110},  // a backslash is part of the name here
        {"x.Pic", 14, 4, 110},
        {"x.qtif", 21, 4, 110},
        {"x.il", 22, 11, 100},
        {"x.ilx", 0, 0, 100},      // whole-extension comparison
        {"x.jpgx", 0, 0, 100},
        {"x.vio", 40, 4, 115},
        {"x.ovp", 101, 0, 100},
        {"x.del", 100, 0, 100},
        {"x.cur", 4, 3, 102},
        {"x.ico", 8, 2, 101},
        {"x.cul", 23, 6, 104},
        {"x.rle", 3, 4, 110},
        {"x.shtml", 24, 9, 113},
        {"x.asp", 25, 9, 113},
        {"x.exe", 26, 8, 106},
        {"x.DLL", 27, 7, 107},
        {"x.ocx", 28, 5, 108},
        {"x.cpl", 30, 5, 108},
        {"x.scr", 31, 10, 109},
        {"x.j2c", 36, 4, 110},
        {"x.tiff", 17, 4, 110},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(GetFileKind(c.path), c.kind);
        // No row expects -1, so a GetFileCategory that leaves the output unwritten fails here,
        // even for the unknown files whose kind is 0.
        int kind = -1;
        EXPECT_EQ(GetFileCategory(c.path, &kind), c.category);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(GetFileKindIconId(c.path), c.iconId);
    }
}

TEST(FileTypes, ReservedKindsHaveCategories) {
    EXPECT_EQ(GetFileKindCategory(FILEKIND_ICONTAINER), FILECAT_ICON_LIBRARY);
    EXPECT_EQ(GetFileKindCategory(FILEKIND_MAC_ICON), FILECAT_OTHER);
    // A number that names no kind still has to get a category.
    EXPECT_EQ(GetFileKindCategory(77), FILECAT_OTHER);
}

TEST(FileTypes, Predicates) {
    struct Case {
        const char* path;
        // The flags are not exclusive: a.exe is both container and program, while a.html is none
        // of the four. A cursor counts as a container, not as an icon.
        bool icon, container, program, image;
    };
    const Case cases[] = {
        {"a.cur", false, true, false, false},  {"a.ani", false, true, false, false},
        {"a.ico", true, false, false, false},  {"a.icl", true, false, false, false},
        {"a.cul", false, true, false, false},  {"a.exe", false, true, true, false},
        {"a.dll", false, true, true, false},   {"a.scr", false, true, true, false},
        {"a.drv", false, true, true, false},   {"a.png", false, false, false, true},
        {"a.html", false, false, false, false}, {"a.txt", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsIconFile(c.path), c.icon);
        EXPECT_EQ(IsResourceContainerFile(c.path), c.container);
        EXPECT_EQ(IsProgramFile(c.path), c.program);
        EXPECT_EQ(IsImageFile(c.path), c.image);
    }
}

TEST(FileTypes, TypeTextsComeFromTheStringTable) {
    EXPECT_EQ(GetFileTypeText("a.cur"), "Windows Static Cursor File");
    EXPECT_EQ(GetFileTypeText("a.txt"), "<undefined>");
    EXPECT_EQ(GetFileTypeText("a.ovp"), "<undefined>");
    EXPECT_EQ(GetFileTypeText("a.jp2"), "JPEG 2000 Image");

    // FLC and FLI share the English text but not the string id: a translation may tell them apart.
    orv::SetStringOverride([](uint32_t id) -> std::optional<std::string> {
        // With separate texts for the two ids, a lookup that used one id for both types would
        // return the same text twice and fail.
        if (id == 55707) return std::string("FLC");
        if (id == 55708) return std::string("FLI");
        return std::nullopt;
    });
    EXPECT_EQ(GetFileTypeText("a.flc"), "FLC");
    EXPECT_EQ(GetFileTypeText("a.fli"), "FLI");
    // The override stays in force until it is replaced, so it has to be cleared before other tests
    // read the table.
    orv::SetStringOverride({});
    EXPECT_EQ(GetFileTypeText("a.flc"), GetFileTypeText("a.fli"));
}

TEST(FileTypes, UrlTexts) {
    EXPECT_TRUE(IsUrlText("HTTP://example.org"));
    EXPECT_TRUE(IsUrlText("ftp://host"));
    EXPECT_TRUE(IsUrlText("Ftp.host.org"));
    EXPECT_TRUE(IsUrlText("www.x"));
    EXPECT_FALSE(IsUrlText("https://x"));
    EXPECT_FALSE(IsUrlText("ww.x"));
    EXPECT_FALSE(IsUrlText(""));
}

}  // namespace
