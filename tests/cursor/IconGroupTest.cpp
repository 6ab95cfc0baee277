/*
 * Checks a group of cursor images: its sorting and display order, the choice and reduction of
 * formats, copying, filling from a document, saving and loading, and the archive record. Most
 * tests build a group from a short list of widths and depths and compare the list that comes out,
 * so order and selection can be read off directly. The file and archive tests compare the raw
 * image blocks instead, which shows that nothing was converted on the way.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "cursor/AniFile.h"
#include "cursor/CursorFixtures.h"
#include "cursor/IconGroup.h"
#include "platform/core/Archive.h"

using cursortest::BlockBytes;
using cursortest::MakeImage;

namespace {

// Stands for a square image by its width and bit depth, enough to tell the images of these tests
// apart.
struct Fmt {
    int w, bits;
};

// Fills the image array directly instead of through AddImage, which would sort, so a test decides
// the starting order itself.
CIconGroup GroupOf(std::initializer_list<Fmt> formats) {
    CIconGroup g;
    for (const Fmt& f : formats) g.m_arrImages.push_back(MakeImage(f.w, f.w, f.bits));
    return g;
}

std::vector<Fmt> Formats(const CIconGroup& g) {
    std::vector<Fmt> out;
    for (const auto& i : g.m_arrImages) out.push_back({i->m_nWidth, i->GetBitCount()});
    return out;
}

// Comparing vectors of Fmt with EXPECT_EQ needs this operator.
bool operator==(const Fmt& a, const Fmt& b) { return a.w == b.w && a.bits == b.bits; }

// A stand-in cursor document with a list of formats.
class FakeDocument : public CursorImageSource {
public:
    // An entry may be null, which plays a format that has no image to give.
    IconImageList formats;
    std::string title = "arrow";
    bool animated = false;
    int GetFormatCount() const override { return static_cast<int>(formats.size()); }
    // The pointer is borrowed; the fake document keeps ownership.
    const CIconImage* GetFormatIconImage(int i) const override { return formats[static_cast<size_t>(i)].get(); }
    std::string GetCursorTitle() const override { return title; }
    bool IsAnimatedCursor() const override { return animated; }
};

}  // namespace

TEST(IconGroup, SortAndDisplayOrder) {
    CIconGroup g = GroupOf({{32, 4}, {16, 32}, {32, 32}, {48, 8}});
    g.SortImages();
    // Sorting puts lower depths first and, at equal depth, the wider image first: the 32-bit image
    // of 32 comes before that of 16.
    EXPECT_EQ(Formats(g), (std::vector<Fmt>{{32, 4}, {48, 8}, {32, 32}, {16, 32}}));
    g.BuildDisplayOrder();
    std::vector<Fmt> shown;
    // The display order is a list of indexes into the sorted images, here 2, 3, 1, 0: deepest
    // first, then widest. The images themselves do not move, as the repeated check below shows.
    for (uint32_t i : g.m_arrDisplayOrder) shown.push_back({g.GetImage(static_cast<int>(i))->m_nWidth,
                                                             g.GetImage(static_cast<int>(i))->GetBitCount()});
    EXPECT_EQ(shown, (std::vector<Fmt>{{32, 32}, {16, 32}, {48, 8}, {32, 4}}));
    EXPECT_EQ(Formats(g), (std::vector<Fmt>{{32, 4}, {48, 8}, {32, 32}, {16, 32}}));
    // Adding an image sorts again and drops the order.
    EXPECT_TRUE(g.AddImage(*MakeImage(16, 16, 1)));
    // The stored indexes would point at the wrong images after the new one is sorted in, so
    // BuildDisplayOrder has to be called again after an addition.
    EXPECT_TRUE(g.m_arrDisplayOrder.empty());
    EXPECT_EQ(Formats(g).front(), (Fmt{16, 1}));
}

TEST(IconGroup, BestFormatByCost) {
    CIconGroup g = GroupOf({{32, 1}, {32, 8}});
    EXPECT_EQ(g.FindBestFormat(1, 1), 1);  // 16 colours asked: 256 colours is nearer than 2
    CIconGroup tie = GroupOf({{16, 24}, {48, 24}});
    EXPECT_EQ(tie.FindBestFormat(1, 2), 0);  // equal cost: the earlier image
    CIconGroup depth = GroupOf({{32, 4}, {32, 24}, {32, 32}});
    EXPECT_EQ(depth.FindBestFormat(1, 2), 1);  // 256 asked: 24 bits before 16 colours
    EXPECT_EQ(GroupOf({{32, 8}, {32, 32}}).FindBestFormat(1, 3), 1);  // 24 bits asked: alpha before 256
    // All three images have the same size, so size cannot decide and the deepest one, at index 2,
    // wins.
    EXPECT_EQ(depth.FindBestFormatBySize(30, 64), 2);
    // An empty group answers -1, which callers must not use as an index.
    EXPECT_EQ(CIconGroup().FindBestFormat(0, 0), -1);
}

TEST(IconGroup, ThumbnailReductionKeepsTheBestAndShrinksLargeImages) {
    CIconGroup g = GroupOf({{16, 24}, {32, 24}, {48, 24}, {64, 32}});
    // The image of 64 is dropped, since the group already has one of 48 at a good depth.
    EXPECT_EQ(g.ReduceToThumbnailFormats(), 3);
    EXPECT_EQ(Formats(g), (std::vector<Fmt>{{16, 24}, {32, 24}, {48, 24}}));

    CIconGroup big = GroupOf({{128, 32}, {16, 4}});
    EXPECT_EQ(big.ReduceToThumbnailFormats(), 2);
    // Nothing of width 48 exists here, so the image of 128 is scaled down to fill that place,
    // while the small 16 x 16 image stays.
    EXPECT_EQ(big.GetImage(0)->m_nWidth, 48);
    EXPECT_EQ(big.GetImage(0)->m_nHeight, 48);
    EXPECT_TRUE(big.GetImage(0)->m_bAlpha);
    EXPECT_EQ(big.GetImage(0)->m_wRate, 10);
    DeviceBitmap colour, mask;
    // The scaled image must be a complete one that can still be turned into bitmaps.
    EXPECT_TRUE(big.GetImage(0)->ToBitmaps(colour, mask));

    CIconGroup one = GroupOf({{64, 8}, {16, 4}, {32, 1}});
    EXPECT_EQ(one.ReduceToOneFormat(), 1);
    // None of the three sources is 48 wide or 32 bits deep, so the one that remains is newly made
    // by scaling and converting.
    EXPECT_EQ(Formats(one), (std::vector<Fmt>{{48, 32}}));
}

TEST(IconGroup, CopiesAndDocumentsGiveIndependentImages) {
    CIconGroup g = GroupOf({{16, 8}, {32, 32}});
    g.m_strName = "hand";
    g.m_strTitle = "title";
    g.m_strAuthor = "author";
    g.m_bAnimated = true;
    g.m_nResourceId = 7;
    g.m_bModified = true;
    const CIconGroup copy(g);
    // A copy takes over every field checked below, even the modified flag, but gets an id of its
    // own.
    EXPECT_NE(copy.m_nId, g.m_nId);
    EXPECT_EQ(copy.m_strName, "hand");
    EXPECT_EQ(copy.m_strTitle, "title");
    EXPECT_EQ(copy.m_strAuthor, "author");
    EXPECT_TRUE(copy.m_bAnimated);
    EXPECT_EQ(copy.m_nResourceId, 7);
    EXPECT_TRUE(copy.m_bModified);
    ASSERT_EQ(copy.GetImageCount(), 2);
    // Different addresses with equal bytes show that the image data is duplicated and not shared.
    EXPECT_NE(copy.GetImage(0)->m_hResource.Data(), g.GetImage(0)->m_hResource.Data());
    EXPECT_EQ(BlockBytes(*copy.GetImage(0)), BlockBytes(*g.GetImage(0)));

    FakeDocument doc;
    doc.formats.push_back(MakeImage(32, 32, 32, 1, 5, 7));
    doc.formats.push_back(nullptr);
    doc.formats.push_back(MakeImage(16, 16, 4));
    CIconGroup fromDoc(&doc);
    EXPECT_EQ(fromDoc.m_strName, "arrow");
    // The null format is skipped, and the rest is sorted: the document had the 32-bit image first,
    // the group has the 4-bit one first.
    EXPECT_EQ(Formats(fromDoc), (std::vector<Fmt>{{16, 4}, {32, 32}}));
    EXPECT_FALSE(fromDoc.m_bModified);
    // Set to a real index so that the reset to -1 after the write-back can be seen.
    fromDoc.m_nDisplayImage = 1;
    doc.title = "arrow2";
    // Removes the 16 x 16 image and leaves one image and the null entry, hence the count of 1
    // below.
    doc.formats.pop_back();
    fromDoc.SetFromCursorDoc(&doc);
    EXPECT_EQ(fromDoc.GetImageCount(), 1);
    EXPECT_EQ(fromDoc.m_strName, "arrow") << "a write-back keeps the container's name";
    EXPECT_EQ(fromDoc.m_nDisplayImage, -1);
    EXPECT_TRUE(fromDoc.m_bModified);
    const auto earlier = NewIconGroupId();
    EXPECT_GT(NewIconGroupId(), earlier);
}

TEST(IconGroup, NamesAndDescriptions) {
    CIconGroup g = GroupOf({{16, 8}});
    EXPECT_EQ(g.GetName(), "Untitled");
    g.m_strName = "wait";
    EXPECT_EQ(g.GetName(), "wait");
    EXPECT_EQ(g.GetDescription(0), "(1 format)");
    // A resource id of 0 means there is none, so the number is left out.
    EXPECT_EQ(g.GetDescription(3), "(#3, 1 format)");
    g.m_arrImages.push_back(MakeImage(32, 32, 8));
    EXPECT_EQ(g.GetDescription(0), "(2 formats)");
    EXPECT_EQ(g.GetDescription(1), "(#1, 2 formats)");
}

TEST(IconGroup, FilesOfTheGroupReadBack) {
    orvtest::TempDir dir;
    CIconGroup g;
    g.m_arrImages.push_back(MakeImage(32, 32, 32, 1, 5, 7, 4));
    g.m_arrImages.push_back(MakeImage(32, 32, 8, 2, 1, 1, 9));
    g.m_strTitle = "Title";
    g.m_strAuthor = "Author";
    ASSERT_TRUE(g.SaveAsCurFile(dir / "g.cur"));
    const auto cur = orvtest::ReadAll(dir / "g.cur");
    // The hot spot of the first entry lies 4 and 6 bytes into it, after the 6-byte file header.
    // The values 5 and 7 are those of the first image, so saving kept the order.
    EXPECT_EQ(orv::ReadLe16(cur.data() + 6 + 4), 5);
    EXPECT_EQ(orv::ReadLe16(cur.data() + 6 + 6), 7);
    ASSERT_TRUE(g.SaveAsAniFile(dir / "g.ani"));

    CIconGroup fromCur, fromAni;
    ASSERT_TRUE(fromCur.LoadFromFile(dir / "g.cur"));
    ASSERT_TRUE(fromAni.LoadFromFile(dir / "g.ani"));
    EXPECT_FALSE(fromCur.m_bAnimated);
    EXPECT_TRUE(fromAni.m_bAnimated);
    EXPECT_EQ(fromAni.m_strTitle, "Title");
    EXPECT_EQ(fromAni.m_strAuthor, "Author");
    for (const CIconGroup* r : {&fromCur, &fromAni}) {
        ASSERT_EQ(r->GetImageCount(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(BlockBytes(*r->GetImage(i)), BlockBytes(*g.GetImage(i)));
            EXPECT_EQ(r->GetImage(i)->m_wHotSpotX, g.GetImage(i)->m_wHotSpotX);
        }
    }
    // The second image's own rate of 9 must come back, not the 4 of the first.
    EXPECT_EQ(fromAni.GetImage(1)->m_wRate, 9);

    // A failed save leaves the old file.
    orvtest::WriteAll(dir / "keep.ani", {'k'});
    CIconGroup broken;
    // An image without any data cannot be written, which makes the save fail.
    broken.m_arrImages.push_back(std::make_unique<CIconImage>());
    EXPECT_FALSE(broken.SaveAsAniFile(dir / "keep.ani"));
    EXPECT_EQ(orvtest::ReadAll(dir / "keep.ani"), std::vector<uint8_t>{'k'});
    EXPECT_FALSE(fromCur.LoadFromFile(dir / "keep.ani"));
    // The group held two images before; a failed load leaves it empty rather than with its old
    // content.
    EXPECT_EQ(fromCur.GetImageCount(), 0);
}

TEST(IconGroup, AnEmptyGroupWritesNoFile) {
    orvtest::TempDir dir;
    orvtest::WriteAll(dir / "keep.cur", {'k'});
    const CIconGroup empty;
    EXPECT_FALSE(empty.SaveAsCurFile(dir / "new.cur"));
    EXPECT_FALSE(empty.SaveAsAniFile(dir / "new.ani"));
    // Refusing to save must also leave an existing file alone, as the byte read back below shows.
    EXPECT_FALSE(empty.SaveAsCurFile(dir / "keep.cur"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.cur"));
    EXPECT_FALSE(std::filesystem::exists(dir / "new.ani"));
    EXPECT_EQ(orvtest::ReadAll(dir / "keep.cur"), std::vector<uint8_t>{'k'});
}

TEST(IconGroup, CacheRecordIsCountAndSizedBlocks) {
    CIconGroup g;
    g.m_arrImages.push_back(MakeImage(32, 32, 4));
    g.m_arrImages.push_back(MakeImage(32, 32, 32));
    CArchive store(CArchive::store);
    g.Serialize(store);
    const std::vector<uint8_t> record = store.GetBuffer();
    // A 2-byte count, then a 4-byte size before each image. The 4-bit image takes 40 header + 64
    // palette + 512 colour + 128 mask = 744 bytes, the 32-bit one 40 + 4096 + 128 = 4264.
    ASSERT_EQ(record.size(), 2u + 4 + 744 + 4 + 4264);
    EXPECT_EQ(orv::ReadLe16(record.data()), 2);
    EXPECT_EQ(orv::ReadLe32(record.data() + 2), 744u);

    CArchive load(CArchive::load, record);
    CIconGroup back;
    back.Serialize(load);
    ASSERT_EQ(back.GetImageCount(), 2);
    EXPECT_EQ(BlockBytes(*back.GetImage(1)), BlockBytes(*g.GetImage(1)));
    // Reading must end exactly at the end of the record, or whatever follows in the same archive
    // would be misread.
    EXPECT_EQ(load.GetRemaining(), 0u);

    // A damaged first entry is skipped by its stored size and the second still reads; an empty
    // entry is a count of 0.
    std::vector<uint8_t> damaged = record;
    damaged[2 + 4] = 99;  // header size of the first image
    damaged.insert(damaged.end(), {0, 0, 0, 0});
    // The count rises from 2 to 3 to cover the four zero bytes just appended, which are the size
    // field of an empty entry.
    orv::WriteLe16(damaged.data(), 3);
    CArchive loadDamaged(CArchive::load, damaged);
    CIconGroup partial;
    partial.Serialize(loadDamaged);
    ASSERT_EQ(partial.GetImageCount(), 1);
    // The survivor has no palette, so it is the 32-bit image and not the damaged 4-bit one.
    EXPECT_EQ(partial.GetImage(0)->m_nColors, 0);
    EXPECT_EQ(loadDamaged.GetRemaining(), 0u);

    // A count beyond the record throws the archive's end-of-file error.
    std::vector<uint8_t> cut(record.begin(), record.end() - 1);
    CArchive loadCut(CArchive::load, cut);
    CIconGroup none;
    EXPECT_THROW(none.Serialize(loadCut), CArchiveException);
}
