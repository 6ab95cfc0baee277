/*
 * Feeds whole and damaged metafiles to the loader and checks the typed records that come back.
 * Both kinds of file end up in the same enhanced form, so the Windows metafile tests look at
 * converted indices and records. Refused records are mixed with good ones, and the tests check
 * that the bad ones are missing while the good ones remain. A record whose size runs past the end
 * stops the reading but keeps what came before it, whereas a file shorter than its stated length
 * gives no metafile at all.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "MetafileFixture.h"
#include "common/TestSupport.h"
#include "formats/Metafile.h"

using namespace metatest;
namespace meta = orv::meta;

namespace {

HENHMETAFILE Load(const std::vector<uint8_t>& bytes) { return orv::LoadMetafileFromBytes(bytes.data(), bytes.size()); }

// Copies out the records of one type in file order, passing over the other alternatives of the
// variant. The metafile is dereferenced at once, so it must have loaded.
template <typename T>
std::vector<T> All(const HENHMETAFILE& emf) {
    std::vector<T> out;
    for (const meta::Record& r : emf->records)
        if (const T* t = std::get_if<T>(&r)) out.push_back(*t);
    return out;
}

TEST(Metafile, RecognitionAndPixelSize) {
    std::vector<uint8_t> garbage(200);
    // A fixed pattern, 11, 48, 85 and so on, so each run sees the same bytes. At 200 bytes it is
    // longer than either kind of header, so its contents and not its length must get it refused.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    const std::vector<uint8_t> emfHeaderOnly = [] {
        std::vector<uint8_t> b = Emf(100, 100).File();
        // Leaves 60 of the 108 header bytes: the signature is there, but the device size is cut
        // off.
        b.resize(60);
        return b;
    }();
    // The expected sizes are at 96 pixels per inch. A placeable box from -100 to 380 is 480 units
    // wide, one inch at 480 units per inch, hence 96 pixels; from 50 to 290 is half an inch, hence
    // 48. For the enhanced file, Himetric(100) is 254048 / 96 = 2646, which comes back as 100
    // pixels.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool readable;
        int width, height;
    } cases[] = {
        {"enhanced", Emf(Himetric(100), Himetric(50)).File(), true, 100, 50},
        {"placeable, 1440 units per inch", Wmf().Placeable(0, 0, 1440, 720, 1440), true, 96, 48},
        {"placeable, box not at the origin", Wmf().Placeable(-100, 50, 380, 290, 480), true, 96, 48},
        {"plain: the whole reference screen", Wmf().Plain(), true, 1920, 1440},
        {"placeable without units: no size", Wmf().Placeable(0, 0, 100, 100, 0), true, 0, 0},
        {"enhanced header cut short", emfHeaderOnly, false, 0, 0},
        {"no metafile", garbage, false, 0, 0},
        {"nothing", {}, false, 0, 0},
    };
    // The size calls also run for files that did not load, where an empty handle has to give 0 by
    // 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HENHMETAFILE emf = Load(c.bytes);
        ASSERT_EQ(bool(emf), c.readable);
        EXPECT_EQ(GetEmfPixelWidth(emf), c.width);
        EXPECT_EQ(GetEmfPixelHeight(emf), c.height);
    }

    // The placeable box becomes a frame in hundredths of a millimetre.
    const HENHMETAFILE placeable = Load(Wmf().Placeable(0, 0, 1440, 720, 1440));
    // 1440 units at 1440 per inch are one inch, or 2540 hundredths of a millimetre; 720 units are
    // half of that.
    EXPECT_EQ(placeable->header.frame.Width(), 2540);
    EXPECT_EQ(placeable->header.frame.Height(), 1270);

    orvtest::TempDir dir;
    EXPECT_FALSE(LoadWinMetafileBits(dir / "missing.wmf"));
    orvtest::WriteAll(dir / "empty.wmf", {});
    EXPECT_FALSE(LoadWinMetafileBits(dir / "empty.wmf"));
    orvtest::WriteAll(dir / "picture.emf", Emf(Himetric(30), Himetric(20)).File());
    EXPECT_EQ(GetEmfPixelWidth(LoadWinMetafileBits(dir / "picture.emf")), 30);
}

TEST(Metafile, EnhancedRecordsAreCheckedAgainstTheirSizeAndTheObjectTable) {
    // The count written in the record and the number of points stored are set apart, so a record
    // can claim more points than it holds. Point i is (i, 2i).
    auto points = [](int count, int stored) {
        std::vector<uint8_t> p;
        for (int v : {0, 0, 10, 10}) Put32(p, v);  // bounds
        Put32(p, count);
        for (int i = 0; i < stored; ++i) {
            Put32(p, i);
            Put32(p, i * 2);
        }
        return p;
    };
    // The total is both written and stored, so only the counts of the single polygons can disagree
    // with it.
    auto polyPolygon = [](std::vector<int> counts, int total) {
        std::vector<uint8_t> p;
        for (int v : {0, 0, 10, 10}) Put32(p, v);
        Put32(p, int64_t(counts.size()));
        Put32(p, total);
        for (int c : counts) Put32(p, c);
        for (int i = 0; i < total; ++i) {
            Put32(p, i);
            Put32(p, i);
        }
        return p;
    };
    // Of the calls below, one creation (slot 3), one selection (stock object 19) and one deletion
    // (slot 3) are expected to survive. Stock number 20 is past the last one Windows defines, slot
    // 9 is outside the table, and a stock object cannot be deleted. The counts 3 + 4 do not match
    // the total of 6, and the two huge counts add up to 0xFFFFFFFE, which is -2 in signed 32-bit
    // arithmetic.
    Emf emf(1000, 1000, 4);  // object indices 1 to 3
    emf.Brush(3, 0x0000FF)
        .Brush(4, 0x00FF00)  // beyond the table
        .Brush(0, 0x00FF00)  // the metafile's own slot
        .Select(kStock | 19)
        .Select(kStock | 20)
        .Select(9)
        .Rec(EMR_DELETEOBJECT, {3})
        .Rec(EMR_DELETEOBJECT, {kStock | 4})
        .Raw(EMR_POLYGON, points(3, 3))
        .Raw(EMR_POLYGON, points(1000, 3))
        .Raw(EMR_POLYGON, points(-1, 3))
        .Raw(EMR_POLYPOLYGON, polyPolygon({3, 3}, 6))
        .Raw(EMR_POLYPOLYGON, polyPolygon({3, 4}, 6))
        .Raw(EMR_POLYPOLYGON, polyPolygon({0x7FFFFFFF, 0x7FFFFFFF}, 6));
    // A text record whose characters lie outside it.
    std::vector<uint8_t> text;
    // The 17 values and the 8 bytes of type and size make 76 bytes, so the text offset of 76
    // points exactly at the record's end, where none of the 1000 characters can be.
    for (int v : {0, 0, 10, 10, 1, 0, 0, 5, 5, 1000, 76, 0, 0, 0, 10, 10, 0}) Put32(text, v);
    emf.Raw(EMR_EXTTEXTOUTW, text);
    // A DIB whose pixels are shorter than its header says.
    std::vector<uint8_t> dib;
    // Offsets count from the start of the record: 8 + 18 * 4 = 80 for the bitmap header, and 80 +
    // 40 = 120 for the pixels. Four rows of four 24-bit pixels need 4 * 12 = 48 bytes, but only 8
    // are given and stored.
    for (int v : {0, 0, 10, 10, 0, 0, 0, 0, 4, 4, 80, 40, 120, 8, 0, 0xCC0020, 4, 4}) Put32(dib, v);
    for (int v : {40, 4, 4}) Put32(dib, v);
    Put16(dib, 1);
    Put16(dib, 24);
    for (int i = 0; i < 6; ++i) Put32(dib, 0);
    for (int i = 0; i < 8; ++i) dib.push_back(0x55);
    emf.Raw(EMR_STRETCHDIBITS, dib);
    // A good record after the refused ones, to show that they are skipped one by one and do not
    // stop the reading.
    emf.Rectangle(1, 2, 3, 4);
    // A record claiming more bytes than are left ends the records.
    std::vector<uint8_t> runaway;
    // Type 43 is a rectangle, so if this record were accepted it would show up among the shapes,
    // as would the good rectangle placed after it.
    Put32(runaway, 43);
    Put32(runaway, 4096);
    emf.Bytes(runaway).Rectangle(5, 6, 7, 8);

    const HENHMETAFILE parsed = Load(emf.File());
    ASSERT_TRUE(parsed);
    const auto created = All<meta::CreateObject>(parsed);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0].index, 3u);
    const auto selected = All<meta::SelectObject>(parsed);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0].index, kStock | 19);
    EXPECT_EQ(All<meta::DeleteObject>(parsed).size(), 1u);
    const auto polygons = All<meta::Poly>(parsed);
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_EQ(polygons[0].points.size(), 3u);
    EXPECT_EQ(polygons[0].points[2], (meta::Point{2, 4}));
    const auto polyPolygons = All<meta::PolyPoly>(parsed);
    ASSERT_EQ(polyPolygons.size(), 1u);
    EXPECT_EQ(polyPolygons[0].counts, (std::vector<uint32_t>{3, 3}));
    EXPECT_TRUE(All<meta::Text>(parsed).empty());
    EXPECT_TRUE(All<meta::Blit>(parsed).empty());
    const auto shapes = All<meta::Shape>(parsed);
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_EQ(shapes[0].box.left, 1);
}

TEST(Metafile, WindowsMetafileObjectsTakeTheLowestFreeSlot) {
    // A region of two bands: one rectangle, then two.
    std::vector<uint8_t> region;
    // Eleven words of region header: the sixth gives the number of bands, 2, and the last four the
    // bounding box. Each band below holds its count of x values, top, bottom, the left and right
    // pairs, and the count again. The second band runs from y 10 to 20 and covers x 0 to 5 and 30
    // to 40, so its last rectangle is the third of the region.
    for (int v : {0, 6, 0, 0, 0, 2, 0, 0, 0, 40, 20}) Put16(region, v);
    for (int v : {2, 0, 10, 0, 20, 2}) Put16(region, v);
    for (int v : {4, 10, 20, 0, 5, 30, 40, 4}) Put16(region, v);

    Wmf wmf;
    wmf.Objects(3)
        .Rec(META_SETMAPMODE, {1})           // the conversion keeps its own mapping
        .Rec(META_SETVIEWPORTEXT, {10, 10})  // likewise
        .Brush(0x0000FF)                      // slot 0
        .Pen(0x00FF00)                        // slot 1
        .Raw(META_CREATEREGION, region)       // slot 2
        .Brush(0xFF0000)                      // no slot left: lost
        .Rec(META_DELETEOBJECT, {0})
        .Pen(0x000000)                        // slot 0 again
        .Select(1)
        .Select(5)                            // no such slot
        .Rec(META_SELECTCLIPREGION, {2})
        .Rec(META_POLYGON, {200, 0, 0, 5, 5})  // more points than the record holds
        .Rec(META_POLYGON, {3, 0, 0, 5, 5, 0, 5});
    const HENHMETAFILE emf = Load(wmf.Plain());
    ASSERT_TRUE(emf);
    // Three slots and the metafile's own index 0 make four, so slot n of the file becomes index n
    // + 1.
    EXPECT_EQ(emf->header.handles, 4u);

    const auto created = All<meta::CreateObject>(emf);
    std::vector<uint32_t> indices;
    for (const auto& c : created) indices.push_back(c.index);
    // The region gives no creation record but still uses up slot 2. If it did not, the brush after
    // it would take that slot and appear here as index 3.
    EXPECT_EQ(indices, (std::vector<uint32_t>{1, 2, 1}));
    EXPECT_TRUE(std::holds_alternative<meta::LogPen>(created[2].object));
    const auto selected = All<meta::SelectObject>(emf);
    ASSERT_EQ(selected.size(), 1u);
    // Slot 1 shifted by one; the selection of slot 5 is dropped.
    EXPECT_EQ(selected[0].index, 2u);
    ASSERT_EQ(All<meta::DeleteObject>(emf).size(), 1u);
    EXPECT_EQ(All<meta::DeleteObject>(emf)[0].index, 1u);

    const auto clips = All<meta::SelectClip>(emf);
    ASSERT_EQ(clips.size(), 1u);
    ASSERT_TRUE(clips[0].region);
    EXPECT_FALSE(clips[0].deviceUnits);
    EXPECT_EQ(clips[0].region->size(), 3u);
    EXPECT_EQ((*clips[0].region)[2].left, 30);
    EXPECT_EQ((*clips[0].region)[2].bottom, 20);

    EXPECT_EQ(All<meta::Poly>(emf).size(), 1u);
    EXPECT_EQ(All<meta::SetMapMode>(emf).size(), 1u);  // the conversion's own
    // The conversion's window and viewport only: the file's viewport record is gone.
    EXPECT_EQ(All<meta::SetExtent>(emf).size(), 4u);
}

TEST(Metafile, DamagedWindowsMetafiles) {
    // Records after one whose size runs past the end are not read.
    std::vector<uint8_t> runaway;
    // The size counts words, here far more than the file holds. The file's own length is still
    // right because Plain counts these six bytes, so only the record is at fault.
    Put32(runaway, 100000);
    Put16(runaway, META_RECTANGLE);
    const HENHMETAFILE cut = Load(Wmf().Rectangle(0, 0, 5, 5).Bytes(runaway).Rectangle(1, 1, 2, 2).Plain());
    ASSERT_TRUE(cut);
    EXPECT_EQ(All<meta::Shape>(cut).size(), 1u);

    // A placeable file whose metafile header gives fewer words than the file holds is cut there.
    std::vector<uint8_t> placeable = Wmf().Rectangle(0, 0, 5, 5).Rectangle(1, 1, 2, 2).Placeable(0, 0, 10, 10, 96);
    // The size field lies 6 bytes into the metafile header, which follows the 22 bytes of the
    // placeable one. It is set to 16 words in place of 26, with the upper bytes cleared below. The
    // checksum covers only the first 20 bytes and stays valid.
    placeable[22 + 6] = 9 + 7;  // the header and the first rectangle
    placeable[22 + 7] = placeable[22 + 8] = placeable[22 + 9] = 0;
    const HENHMETAFILE shortened = Load(placeable);
    ASSERT_TRUE(shortened);
    EXPECT_EQ(All<meta::Shape>(shortened).size(), 1u);

    // Text of the code page arrives as UTF-16.
    std::vector<uint8_t> text;
    // The length, 3, leaves out the zero byte that pads the text to a whole word. In Windows code
    // page 1252, 0x80 is the euro sign and 0xE9 is e acute. The position follows with y before x,
    // so 7 and 9 become the point (9, 7).
    Put16(text, 3);
    for (uint8_t c : {uint8_t('A'), uint8_t(0x80), uint8_t(0xE9), uint8_t(0)}) text.push_back(c);
    Put16(text, 7);
    Put16(text, 9);
    const HENHMETAFILE withText = Load(Wmf().Raw(META_TEXTOUT, text).Plain());
    const auto texts = All<meta::Text>(withText);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, u"A\u20AC\u00E9");
    EXPECT_EQ(texts[0].reference, (meta::Point{9, 7}));
}

}  // namespace

// A metafile shorter than its header says was cut short and gives nothing, enhanced, plain or
// placeable; bytes after its length are passed over.
TEST(Metafile, FilesCutShortGiveNothing) {
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"enhanced", Emf(1000, 800).Rectangle(1, 2, 30, 40).Rectangle(5, 6, 7, 8).File()},
        {"plain", Wmf().Rectangle(0, 0, 5, 5).Rectangle(1, 1, 2, 2).Plain()},
        {"placeable", Wmf().Rectangle(0, 0, 5, 5).Rectangle(1, 1, 2, 2).Placeable(0, 0, 10, 10, 96)},
    };
    for (const auto& [what, whole] : files) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(Load(whole));
        std::vector<uint8_t> longer = whole;
        // 0x55 is not a zero fill, so a reader that went on past the stated length would meet
        // bytes that look like data.
        longer.insert(longer.end(), 40, 0x55);
        EXPECT_TRUE(Load(longer));
        // The plain file has 52 bytes and is cut to 26, 32 and 50. At 32 the cut falls exactly
        // between the two rectangles, so every record left is whole and only the stated length
        // gives the damage away. For the enhanced file, 20 bytes less removes just the end record.
        for (size_t keep : {whole.size() / 2, whole.size() - 20, whole.size() - 2}) {
            EXPECT_FALSE(Load(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(keep)))) << keep;
        }
    }
}
