/*
 * Checks how a browsed file's element derives its two companions on disk, the item information
 * file and the thumbnail record in the cache, and how it reads them back. Size and modified time
 * go into the cache name together with the file name; LoadThumbnail uses a record found under that
 * name or builds the thumbnail from the file, then sets the loaded and error flags. CacheScope
 * supplies the cache folder and g_browseSettings the switches, so a scope is made before the
 * elements that depend on it. Files are aged before loading, since a freshly written one is left
 * alone.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "browse/ExplorerElement.h"
#include "browse/ExplorerFill.h"
#include "browse/ThumbnailCacheName.h"
#include "browse/BrowseFixtures.h"
#include "formats/ImageLoading.h"
#include "platform/core/Archive.h"
#include "util/FileUtils.h"

namespace fs = std::filesystem;
using namespace browsetest;

namespace {

// Takes calendar numbers as written and shifts them to the tm convention: years count from 1900
// and months from 0, so 2005-03-01 is stored as tm_year 105 and tm_mon 2. The remaining fields,
// tm_isdst among them, stay 0.
std::tm LocalTime(int y, int mo, int d, int h, int mi, int s) {
    std::tm t{};
    t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
    return t;
}

// Counts regular files at any depth. The one-letter subfolders of the cache are walked but not
// counted, so the result is the number of records. The folder must exist, because this iterator
// constructor throws otherwise.
int CountFiles(const fs::path& folder) {
    int n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) ++n;
    return n;
}

// Makes a new element from what is on disk at the moment of the call. Tests call it again after
// ageing or replacing a file, so that nothing kept in an earlier element can hide a wrong cache
// lookup.
std::unique_ptr<CExplorerElement> ElementOf(const fs::path& path) {
    return CreateExplorerElementForPath(path.string(), ExplorerFillOptions{});
}

}  // namespace

TEST(ThumbnailCacheName, NamesAndParts) {
    CExplorerElement e;
    e.SetFileTime(LocalTime(2005, 3, 1, 12, 30, 10));
    // DOS date: (2005 - 1980) << 9 | 3 << 5 | 1 = 12800 + 96 + 1 = 0x3261.
    EXPECT_EQ(e.m_nDosDate, 0x3261u);
    // DOS time holds seconds in steps of two: 12 << 11 | 30 << 5 | 10 / 2 = 24576 + 960 + 5 =
    // 0x63C5.
    EXPECT_EQ(e.m_nDosTime, 0x63C5u);
    // The date key keeps the full year in the top bits and ends at the minute, so the 10 seconds
    // do not show in it.
    EXPECT_EQ(e.m_dwDateKey, (2005u << 20) | (3u << 16) | (1u << 11) | (12u << 6) | 30u);

    // The subfolder is the first character in upper case, or "@" when that is neither an ASCII
    // letter nor a digit. The name carries date and time in hex, the file name with its dots
    // turned into "_", and the size in at least eight hex digits: 4286 gives 000010be, while
    // 0x123456789 keeps all nine digits instead of being cut to 32 bits.
    struct Case {
        const char* name;
        uint64_t size;
        bool v03;
        const char* expected;
    } cases[] = {
        {"Arrow.cur", 4286, true, "/c/A/326163c5_Arrow_cur_000010be.v03"},
        {"arrow.cur", 4286, true, "/c/A/326163c5_arrow_cur_000010be.v03"},
        {"#readme.txt", 1, false, "/c/@/326163c5_#readme_txt_00000001"},
        {"\xC3\xA9t\xC3\xA9.png", 16, false, "/c/@/326163c5_\xC3\xA9t\xC3\xA9_png_00000010"},
        {"9.a.b", 0x123456789ull, false, "/c/9/326163c5_9_a_b_123456789"},
    };
    for (const Case& c : cases) {
        const std::string name = MakeThumbnailCacheName("/c/", c.name, c.size, 0x3261, 0x63C5, c.v03);
        EXPECT_EQ(name, c.expected) << c.name;
        // The cache root gives the same name with and without its closing slash.
        EXPECT_EQ(MakeThumbnailCacheName("/c", c.name, c.size, 0x3261, 0x63C5, c.v03), name);
        // Parsing takes the full path and returns date, time, size and the v03 mark. The file name
        // could not be restored exactly, as "a.b" and "a_b" both end up as "a_b".
        const auto parts = ParseThumbnailCacheName(name);
        ASSERT_TRUE(parts) << name;
        EXPECT_EQ(parts->dosDate, 0x3261u);
        EXPECT_EQ(parts->dosTime, 0x63C5u);
        EXPECT_EQ(parts->size, c.size);
        EXPECT_EQ(parts->v03, c.v03);
    }
    // Each string breaks one rule: no fields at all, a missing or empty name, a date that is not
    // hex, a size of seven digits, or a size with a letter beyond F.
    for (const char* junk : {"", "readme.txt", "326163c5_", "326163c5__00000001", "xyz163c5_a_00000001",
                             "326163c5_a_0000001", "326163c5_a_0000000G.v03"})
        EXPECT_FALSE(ParseThumbnailCacheName(junk)) << junk;
}

// DOS dates run from 1980 to 2107, the year being a 7-bit offset. A date that is too early becomes
// the very start, 1980-01-01 00:00, so June and 10:00 are dropped as well, and the date key
// follows the clamped year. A date that is too late stops at offset 127.
TEST(ExplorerElement, DatesOutsideTheDosRangeAreClamped) {
    CExplorerElement e;
    e.SetFileTime(LocalTime(1970, 6, 1, 10, 0, 0));
    EXPECT_EQ(e.m_nDosDate, (0u << 9) | (1u << 5) | 1u);
    EXPECT_EQ(e.m_nDosTime, 0u);
    EXPECT_EQ(e.m_dwDateKey >> 20, 1980u);
    e.SetFileTime(LocalTime(2150, 1, 1, 0, 0, 0));
    EXPECT_EQ(e.m_nDosDate >> 9, 127u);
}

// The last dot of the file name becomes "_" before ".ii" is added, so Arrow.cur and Arrow.png get
// different information files. Dots in folder names and earlier dots in the file name stay, and a
// name without a dot just gains the ending.
TEST(ItemInfoFile, NameChangesOnlyTheFileNamesDot) {
    EXPECT_EQ(GetItemInfoFileName("/Lib/Arrow.cur"), "/Lib/Arrow_cur.ii");
    EXPECT_EQ(GetItemInfoFileName("/My.Lib/Readme"), "/My.Lib/Readme.ii");
    EXPECT_EQ(GetItemInfoFileName("/a/b.c.d"), "/a/b.c_d.ii");
    EXPECT_EQ(GetItemInfoFileName("Readme"), "Readme.ii");
}

TEST(ItemInfoFile, BytesAtTheThreeStringPrefixesAndBothTextForms) {
    CacheScope scope;
    const fs::path item = scope.cache / "Arrow.cur";
    CExplorerElement e;
    e.m_strPath = item.string();
    // The lengths 10, 300 and 70000 select the three prefix forms: one byte, 0xFF with a 16-bit
    // length, and 0xFF FFFF with a 32-bit length.
    e.m_strFromFolder = std::string(10, 'f');
    e.m_strFormerName = std::string(300, 'n');
    e.m_nDelDosDate = 0x3261;
    e.m_nDelDosTime = 0x63C5;
    e.m_strDescription = std::string(70000, 'd');
    e.m_strAuthor = "Caf\xC3\xA9";        // fits Windows-1252
    e.m_strKeywords = "\xE6\x97\xA5\xE6\x9C\xAC";  // does not
    ASSERT_TRUE(e.WriteInfoFile());

    const std::vector<uint8_t> b = orvtest::ReadAll(scope.cache / "Arrow_cur.ii");
    // p walks the file in write order: source folder, former name, deletion date and time,
    // description, author, keywords. Every step adds the prefix and the text, so a wrong length in
    // one field shifts all checks after it.
    size_t p = 0;
    EXPECT_EQ(b[p], 10);
    p += 1 + 10;
    EXPECT_EQ(b[p], 0xFF);
    EXPECT_EQ(b[p + 1] | b[p + 2] << 8, 300);
    p += 3 + 300;
    EXPECT_EQ(b[p] | b[p + 1] << 8 | b[p + 2] << 16 | b[p + 3] << 24, 0x3261);
    // Date and time take four bytes each, although their values fit in 16 bits.
    p += 8;
    EXPECT_EQ(b[p], 0xFF);
    EXPECT_EQ(b[p + 1] | b[p + 2] << 8, 0xFFFF);
    EXPECT_EQ(b[p + 3] | b[p + 4] << 8 | b[p + 5] << 16, 70000);
    p += 7 + 70000;
    const std::vector<uint8_t> author(b.begin() + static_cast<long>(p), b.begin() + static_cast<long>(p) + 5);
    // "Café" is five bytes in UTF-8 but four in Windows-1252, and the prefix counts the stored
    // four.
    EXPECT_EQ(author, (std::vector<uint8_t>{4, 'C', 'a', 'f', 0xE9}));
    p += 5;
    const std::vector<uint8_t> keywords(b.begin() + static_cast<long>(p), b.end());
    // Text outside Windows-1252 is marked by FF FE FF. The count 2 is in UTF-16 units, not bytes,
    // and the units follow low byte first: 65E5 and 672C.
    EXPECT_EQ(keywords, (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 2, 0xE5, 0x65, 0x2C, 0x67}));

    CExplorerElement back;
    back.m_strPath = e.m_strPath;
    ASSERT_TRUE(back.ReadInfoFile());
    EXPECT_EQ(back.m_strFromFolder, e.m_strFromFolder);
    EXPECT_EQ(back.m_strFormerName, e.m_strFormerName);
    EXPECT_EQ(back.m_nDelDosTime, 0x63C5u);
    EXPECT_EQ(back.m_strDescription, e.m_strDescription);
    EXPECT_EQ(back.m_strAuthor, e.m_strAuthor);
    EXPECT_EQ(back.m_strKeywords, e.m_strKeywords);

    // A cut file is refused and changes nothing.
    orvtest::WriteAll(scope.cache / "Arrow_cur.ii", std::vector<uint8_t>(b.begin(), b.begin() + 400));
    // The description starts at offset 329, so 400 bytes hold the first two strings and the dates
    // complete and end 71 bytes into the description. The folder must still come back empty:
    // fields are taken over only once the whole file has been read.
    CExplorerElement cut;
    cut.m_strPath = e.m_strPath;
    cut.m_strAuthor = "kept";
    EXPECT_FALSE(cut.ReadInfoFile());
    EXPECT_EQ(cut.m_strAuthor, "kept");
    EXPECT_TRUE(cut.m_strFromFolder.empty());
}

TEST(ItemInfoFile, SwitchedOffWritesNothingButStillReads) {
    CacheScope scope;
    CExplorerElement e;
    e.m_strPath = (scope.cache / "a.cur").string();
    e.m_strAuthor = "me";
    ASSERT_TRUE(e.WriteInfoFile());
    g_browseSettings.LibrarianItemInformation = 0;
    e.m_strPath = (scope.cache / "b.cur").string();
    // With the switch off, a write that does nothing still reports success, so callers do not
    // treat it as a failure.
    EXPECT_TRUE(e.WriteInfoFile());
    EXPECT_FALSE(fs::exists(scope.cache / "b_cur.ii"));
    CExplorerElement r;
    r.m_strPath = (scope.cache / "a.cur").string();
    EXPECT_TRUE(r.ReadInfoFile());
    EXPECT_EQ(r.m_strAuthor, "me");
}

TEST(ThumbnailCache, CursorBuiltOnceAndServesOnlyItsOwnFile) {
    CacheScope scope;
    orvtest::TempDir files;
    fs::create_directory(files / "one");
    fs::create_directory(files / "two");
    WriteCursorFile(files / "one" / "Arrow.cur", 3);
    fs::copy_file(files / "one" / "Arrow.cur", files / "two" / "Arrow.cur");
    AgeFile(files / "one" / "Arrow.cur", 100);
    AgeFile(files / "two" / "Arrow.cur", 100);

    auto first = ElementOf(files / "one" / "Arrow.cur");
    ASSERT_TRUE(first);
    ASSERT_TRUE(first->LoadThumbnail(false));
    EXPECT_TRUE(first->m_bLoaded);
    EXPECT_FALSE(first->m_bLoadError);
    ASSERT_TRUE(first->m_pIconGroup);
    EXPECT_EQ(first->m_pIconGroup->GetImageCount(), 3);
    EXPECT_EQ(first->m_nImageCount, 3);
    EXPECT_EQ(first->m_nSrcWidth, 48);
    // A cursor's record goes under the .v03 name; images use the plain name, as the image test
    // below checks.
    EXPECT_EQ(first->m_strCacheFile, first->GetCacheFileNameV03());
    EXPECT_TRUE(fs::exists(scope.cache / "A"));
    EXPECT_EQ(CountFiles(scope.cache.path()), 1);

    auto again = ElementOf(files / "one" / "Arrow.cur");
    // Calls the cache reader directly, so the group can only come from the record and not from a
    // rebuild.
    ASSERT_TRUE(again->ReadThumbnailCache());
    EXPECT_EQ(again->m_strCacheFile, first->m_strCacheFile);
    ASSERT_TRUE(again->m_pIconGroup);
    EXPECT_EQ(again->m_pIconGroup->GetImageCount(), 3);
    EXPECT_EQ(again->m_nImageCount, 3);

    // A file of the same name, size and time elsewhere shares the cache name, not the record:
    // it is built from the file itself.
    auto second = ElementOf(files / "two" / "Arrow.cur");
    EXPECT_EQ(second->GetCacheFileNameV03(), first->GetCacheFileNameV03());
    // Same name, size and time lead to the same record, yet it must be refused without leaving an
    // icon group behind. Otherwise this file would show the other folder's cursor.
    EXPECT_FALSE(second->ReadThumbnailCache());
    EXPECT_FALSE(second->m_pIconGroup);
    ASSERT_TRUE(second->LoadThumbnail(false));
    ASSERT_TRUE(second->m_pIconGroup);
    EXPECT_EQ(second->m_pIconGroup->GetImageCount(), 3);

    // A touched file gets a new cache file; the element drops the one it had read.
    AgeFile(files / "one" / "Arrow.cur", 10);
    const std::string old = first->m_strCacheFile;
    auto fresh = ElementOf(files / "one" / "Arrow.cur");
    // Puts the element in the state of one that had read the old record. LoadThumbnail needs this
    // path to delete that file once the new time gives a new name; without the deletion the final
    // count would be 2.
    fresh->m_strCacheFile = old;
    ASSERT_TRUE(fresh->LoadThumbnail(false));
    EXPECT_NE(fresh->m_strCacheFile, old);
    EXPECT_FALSE(fs::exists(old));
    EXPECT_EQ(CountFiles(scope.cache.path()), 1);
}

// A 24-bit bottom-up BMP of one colour (0xRRGGBB).
static std::vector<uint8_t> SolidBmp(int side, uint32_t rgb) {
    // BMP rows are padded to a multiple of four bytes: side 24 needs 72 and no padding, side 25
    // needs 75 and takes 76. The 54 bytes in front are the 14-byte file header and the 40-byte
    // info header.
    const uint32_t row = static_cast<uint32_t>(side * 3 + 3) & ~3u, size = 54 + row * static_cast<uint32_t>(side);
    std::vector<uint8_t> bmp(size, 0);
    const auto put32 = [&bmp](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    bmp[0] = 'B', bmp[1] = 'M';
    // File size, offset of the pixels, info header size, width and height. A positive height means
    // the rows run bottom-up, and the fields left at zero mean no compression.
    put32(2, size), put32(10, 54), put32(14, 40), put32(18, static_cast<uint32_t>(side)), put32(22, static_cast<uint32_t>(side));
    bmp[26] = 1, bmp[28] = 24;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const size_t at = 54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
            // BMP stores blue first, then green, then red.
            bmp[at] = rgb & 0xFF, bmp[at + 1] = (rgb >> 8) & 0xFF, bmp[at + 2] = (rgb >> 16) & 0xFF;
        }
    return bmp;
}

// Two pictures b.bmp of the same size and time in two folders, one yellow and one purple: each
// shows its own colour, whichever was shown first.
TEST(ThumbnailCache, EqualNamesSizesAndTimesKeepTheirOwnPictures) {
    RegisterImageFormatReaders();
    CacheScope scope;
    orvtest::TempDir files;
    const struct {
        const char* folder;
        uint32_t rgb;
    } pictures[] = {{"p", 0xFFFF00}, {"q", 0x800080}};
    for (const auto& picture : pictures) {
        fs::create_directory(files / picture.folder);
        orvtest::WriteAll(files / picture.folder / "b.bmp", SolidBmp(24, picture.rgb));
    }
    AgeFile(files / "p" / "b.bmp", 100);
    // The time is copied rather than set by a second ageing, so both files have exactly the same
    // one and therefore share a cache name.
    fs::last_write_time(files / "q" / "b.bmp", fs::last_write_time(files / "p" / "b.bmp"));
    for (int pass = 0; pass < 2; ++pass) {  // built, then read from the cache
        for (const auto& picture : pictures) {
            SCOPED_TRACE(std::string(picture.folder) + (pass ? " cached" : " built"));
            auto e = ElementOf(files / picture.folder / "b.bmp");
            ASSERT_TRUE(e->LoadThumbnail(false));
            ASSERT_TRUE(e->m_pThumbnail);
            const COLORREF seen = e->m_pThumbnail->GetPixel(e->m_pThumbnail->GetWidth() / 2, e->m_pThumbnail->GetHeight() / 2);
            // COLORREF holds red in the low byte, so red and blue are swapped back: yellow is seen
            // as 0x00FFFF and becomes 0xFFFF00. Purple reads the same both ways, so yellow is the
            // colour that would reveal swapped channels.
            const uint32_t rgb = ((seen & 0xFF) << 16) | (seen & 0xFF00) | ((seen >> 16) & 0xFF);
            EXPECT_EQ(rgb, picture.rgb);
        }
    }
}

TEST(ThumbnailCache, ErrorRecordsAndSwitchedOffCache) {
    CacheScope scope;
    orvtest::TempDir files;
    WriteCursorFile(files / "arrow.cur", 1);
    orvtest::WriteAll(files / "photo.png", cursortest::EncodePng(8, 8, cursortest::PatternRgba(8, 8)));
    AgeFile(files / "arrow.cur", 100);
    AgeFile(files / "photo.png", 100);

    // A version 3 record with the error flag is deleted and the thumbnail built again.
    auto cur = ElementOf(files / "arrow.cur");
    const std::string v03 = cur->GetCacheFileNameV03();
    // The element has not written anything yet, so the subfolder has to be made before a record
    // can be planted by hand.
    fs::create_directories(fs::path(v03).parent_path());
    orvtest::WriteAll(v03, {1, 0, 0, 0});
    EXPECT_FALSE(cur->ReadThumbnailCache());
    EXPECT_FALSE(fs::exists(v03));
    EXPECT_TRUE(cur->LoadThumbnail(false));
    EXPECT_TRUE(fs::exists(v03));

    // A plain record with the error flag is trusted: "Load error" without reading the image.
    auto png = ElementOf(files / "photo.png");
    const std::string plain = png->GetCacheFileName();
    fs::create_directories(fs::path(plain).parent_path());
    orvtest::WriteAll(plain, {1, 0, 0, 0});
    EXPECT_FALSE(png->LoadThumbnail(false));
    EXPECT_TRUE(png->m_bLoaded);
    EXPECT_TRUE(png->m_bLoadError);
    EXPECT_FALSE(png->m_pThumbnail);

    // A damaged record is not used and leaves no half-read thumbnail.
    orvtest::WriteAll(plain, {0, 0, 0, 0, 32, 0, 0, 0, 8});
    auto damaged = ElementOf(files / "photo.png");
    EXPECT_FALSE(damaged->ReadThumbnailCache());
    EXPECT_FALSE(damaged->m_pThumbnail);

    // A second, empty cache folder, so that the records written above do not count in the check
    // for zero files.
    CacheScope off;
    g_browseSettings.UseTempFiles = 0;
    auto again = ElementOf(files / "arrow.cur");
    EXPECT_TRUE(again->LoadThumbnail(false));
    EXPECT_EQ(CountFiles(off.cache.path()), 0);
}

TEST(LoadThumbnail, ImagesScaledIntoTheBoxAndCachedAsPlainRecords) {
    RegisterImageFormatReaders();
    CacheScope scope;
    orvtest::TempDir files;
    orvtest::WriteAll(files / "wide.png", cursortest::EncodePng(190, 77, cursortest::PatternRgba(190, 77)));

    // Just written: another program may still be at it, so nothing is built yet.
    auto busy = ElementOf(files / "wide.png");
    EXPECT_FALSE(busy->LoadThumbnail(false));
    // m_bLoaded staying false sets a busy file apart from a failed one, which ends with it true.
    EXPECT_FALSE(busy->m_bLoaded);

    AgeFile(files / "wide.png", 100);
    auto e = ElementOf(files / "wide.png");
    ASSERT_TRUE(e->LoadThumbnail(false));
    EXPECT_EQ(e->m_nSrcWidth, 190);
    EXPECT_EQ(e->m_nSrcHeight, 77);
    // Width is the limit here: 190 shrinks to 63, and 77 by the same factor gives about 25.5, well
    // below 52.
    EXPECT_EQ(e->m_nThumbWidth, 63);
    EXPECT_LE(e->m_nThumbHeight, 52);
    ASSERT_TRUE(e->m_pThumbnail);
    EXPECT_EQ(e->m_strCacheFile, e->GetCacheFileName());

    auto cached = ElementOf(files / "wide.png");
    ASSERT_TRUE(cached->ReadThumbnailCache());
    ASSERT_TRUE(cached->m_pThumbnail);
    EXPECT_EQ(cached->m_pThumbnail->GetWidth(), 63);
    // The source size comes from the record too, since this element never decoded the image.
    EXPECT_EQ(cached->m_nSrcWidth, 190);

    // A read-only file is no busy file.
    orvtest::WriteAll(files / "ro.png", cursortest::EncodePng(10, 10, cursortest::PatternRgba(10, 10)));
    fs::permissions(files / "ro.png", fs::perms::owner_read);
    // Setting a file time needs ownership and not write permission, so ageing still works after
    // the file was made read-only.
    AgeFile(files / "ro.png", 100);
    EXPECT_TRUE(ElementOf(files / "ro.png")->LoadThumbnail(false));
}

TEST(LoadThumbnail, SkippedAndFailedKinds) {
    CacheScope scope;
    orvtest::TempDir files;
    // Two outcomes are told apart. Kinds that are skipped end as not previewable and without an
    // error; kinds that are tried and cannot be read stay previewable and carry the error flag.
    // Both count as loaded, and LoadThumbnail returns false for both. The first size, 0x100001, is
    // one byte more than 1 MiB.
    struct Case {
        const char* name;
        size_t size;
        bool loaded, previewable, error;
    } cases[] = {
        {"big.psd", 0x100001, true, false, false},
        {"empty.psd", 0, true, false, false},
        {"page.html", 10, true, false, false},
        {"pict.pct", 10, true, false, false},
        {"nocursor.dll", 64, true, true, true},
        {"broken.ico", 6, true, true, true},
        {"broken.jpg", 64, true, true, true},
    };
    for (const Case& c : cases) {
        orvtest::WriteAll(files / c.name, std::vector<uint8_t>(c.size, 0x41));
        AgeFile(files / c.name, 100);
        auto e = ElementOf(files / c.name);
        ASSERT_TRUE(e) << c.name;
        EXPECT_FALSE(e->LoadThumbnail(false)) << c.name;
        EXPECT_EQ(bool(e->m_bLoaded), c.loaded) << c.name;
        EXPECT_EQ(bool(e->m_bPreviewable), c.previewable) << c.name;
        EXPECT_EQ(bool(e->m_bLoadError), c.error) << c.name;
    }
    EXPECT_EQ(CountFiles(scope.cache.path()), 0);  // failures are never cached
}

// The element holds its icon group and thumbnail through unique pointers, so a copy has to clone
// them. The differing addresses show that changing or destroying one element leaves the other's
// images alone.
TEST(ExplorerElement, CopyOwnsDuplicates) {
    CExplorerElement e;
    e.m_strName = "a.cur";
    e.m_pIconGroup = std::make_unique<CIconGroup>();
    e.m_pIconGroup->AddImage(*cursortest::MakeImage(32, 32, 32));
    e.m_pThumbnail = std::make_unique<CDIB>();
    CExplorerElement copy(e);
    EXPECT_EQ(copy.m_strName, "a.cur");
    ASSERT_TRUE(copy.m_pIconGroup);
    EXPECT_NE(copy.m_pIconGroup.get(), e.m_pIconGroup.get());
    EXPECT_EQ(copy.m_pIconGroup->GetImageCount(), 1);
    EXPECT_NE(copy.m_pThumbnail.get(), e.m_pThumbnail.get());
}
