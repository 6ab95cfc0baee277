/*
 * Covers the CDIB object itself: copying, its palette and RGB table, simple queries, storing to
 * and loading from a CArchive, and loading picture files by kind. Several tests write header
 * fields directly at their byte offsets to see how the object reacts to sizes that do not agree.
 * The archive tests store a picture, damage the bytes and expect an exception that leaves the
 * previous image in place. The file tests use a reader table and a load observer that are shared
 * beyond a single object, so they are reset at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "common/TestSupport.h"
#include "image/BmpFile.h"
#include "image/Cdib.h"
#include "image/ImageFileReaders.h"
#include "platform/core/Archive.h"
#include "util/FileTypes.h"

namespace {

CDIB WithTable(int bits) {
    CDIB d;
    d.Attach(CreateDib(3, 2, static_cast<uint16_t>(bits)));
    return d;
}

TEST(Cdib, CopiesAreDeepAndCarryTheGifFields) {
    CDIB a = WithTable(8);
    GetDibBits(a.m_hDIB.Data())[0] = 5;
    a.SetFrameDelay(70).SetTransparentIndex(3);
    ASSERT_TRUE(a.BuildRgbTable(2));

    CDIB b(a);
    ASSERT_FALSE(b.IsEmpty());
    EXPECT_NE(b.m_hDIB.Data(), a.m_hDIB.Data());
    EXPECT_EQ(0, std::memcmp(b.m_hDIB.Data(), a.m_hDIB.Data(), a.m_hDIB.Size()));
    EXPECT_EQ(b.m_palDIB.GetEntryCount(), 256);
    EXPECT_EQ(b.m_nFrameDelay, 70);
    EXPECT_EQ(b.m_nTransparentIndex, 3);
    EXPECT_EQ(b.m_nColorBits, 2);
    ASSERT_TRUE(b.m_pRgbTable);
    EXPECT_NE(b.m_pRgbTable.get(), a.m_pRgbTable.get());
    // Two colour bits give 4 entries of 3 bytes each, hence 12.
    EXPECT_EQ(0, std::memcmp(b.m_pRgbTable.get(), a.m_pRgbTable.get(), 12));

    CDIB c;
    c = a;
    EXPECT_EQ(GetDibBits(c.m_hDIB.Data())[0], 5);
    CDIB& same = c;
    c = same;  // self-assignment keeps the image
    EXPECT_FALSE(c.IsEmpty());
}

TEST(Cdib, AssigningAnEmptyObjectKeepsTheFields) {
    CDIB full = WithTable(8);
    full.SetFrameDelay(40).SetTransparentIndex(9);
    full.BuildRgbTable(4);
    const CDIB empty;
    // Assigning an empty object drops the image, the palette and the RGB table, but does not copy
    // the delay, the transparent index or the colour bits.
    full = empty;
    EXPECT_TRUE(full.IsEmpty());
    EXPECT_FALSE(full.m_palDIB.HasObject());
    EXPECT_FALSE(full.m_pRgbTable);
    EXPECT_EQ(full.m_nFrameDelay, 40);
    EXPECT_EQ(full.m_nTransparentIndex, 9);
    EXPECT_EQ(full.m_nColorBits, 4);
}

TEST(Cdib, PaletteRule) {
    CDIB d = WithTable(8);
    ASSERT_EQ(d.m_palDIB.GetEntryCount(), 256);
    d.Attach(CreateDib(2, 2, 32));  // no table: the old palette stays
    EXPECT_EQ(d.m_palDIB.GetEntryCount(), 256);
    d.Attach(CreateDib(2, 2, 4));
    EXPECT_EQ(d.m_palDIB.GetEntryCount(), 16);
    d.Clear();
    EXPECT_FALSE(d.m_palDIB.HasObject());
    EXPECT_TRUE(d.IsEmpty());

    PackedDib source = CreateDib(1, 1, 1);
    d.CopyFromHandle(source);
    EXPECT_TRUE(source);  // copied, not taken
    EXPECT_EQ(d.m_palDIB.GetEntryCount(), 2);
    d.Attach(PackedDib());
    EXPECT_TRUE(d.IsEmpty());
}

TEST(Cdib, Queries) {
    CDIB empty;
    EXPECT_EQ(empty.GetWidth() + empty.GetHeight() + empty.GetBitCount() + empty.GetNumColors(), 0);
    EXPECT_EQ(empty.GetImageSize(), 0u);
    EXPECT_TRUE(empty.GetPaletteObject().Get().IsNull());

    CDIB d;
    d.Attach(CreateDib(3, 5, 24));
    EXPECT_EQ(d.GetWidth(), 3);
    EXPECT_EQ(d.GetHeight(), 5);
    EXPECT_EQ(d.GetBitCount(), 24);
    EXPECT_EQ(d.GetNumColors(), 0);
    // A row of 3 pixels takes 9 bytes and is padded to a multiple of 4, so 12 bytes for each of
    // the 5 rows.
    EXPECT_EQ(d.GetImageSize(), 12u * 5);
    // Offset 20 is biSizeImage. A value there is returned as it stands, in place of the computed
    // 60.
    orv::WriteLe32(d.m_hDIB.Data() + 20, 77);
    EXPECT_EQ(d.GetImageSize(), 77u);

    CDIB shortBlock;
    // The block is shorter than the 40-byte header its first field announces, so the queries must
    // check the real size and give 0 instead of reading the width.
    shortBlock.Attach(PackedDib::Allocate(10));
    orv::WriteLe32(shortBlock.m_hDIB.Data(), 40);
    EXPECT_EQ(shortBlock.GetWidth(), 0);
}

TEST(Cdib, BuildRgbTable) {
    CDIB d = WithTable(8);
    ASSERT_TRUE(d.BuildRgbTable(4));
    EXPECT_EQ(d.m_nColorBits, 4);
    // Entries are three bytes in the order red, green, blue, so entry 9 starts at 27 and its blue
    // is at 29.
    EXPECT_EQ(d.m_pRgbTable[3 * 9], 255);  // entry 9: red
    EXPECT_EQ(d.m_pRgbTable[3 * 9 + 2], 0);

    orv::WriteLe32(d.m_hDIB.Data() + 32, 16);  // biClrUsed 16: too few for 8 bits
    EXPECT_FALSE(d.BuildRgbTable(8));
    // The requested depth is recorded even though the call returned false: m_nColorBits is now 8,
    // while the table still has the 16 entries built for 4 bits. Code that reads the table cannot
    // take its length from this field after a failure.
    EXPECT_EQ(d.m_nColorBits, 8);
    EXPECT_EQ(d.m_pRgbTable[3 * 9], 255);  // the old table stays

    CDIB deep = WithTable(24);
    EXPECT_FALSE(deep.BuildRgbTable(1));
    EXPECT_FALSE(d.BuildRgbTable(40));
}

TEST(Cdib, UsesColorIndexSkipsPadding) {
    CDIB d = WithTable(8);  // 3 pixels wide: one padding byte per row
    uint8_t* rows = GetDibBits(d.m_hDIB.Data());
    // Rows are 4 bytes apart, so offsets 3 and 7 are padding, while offset 6 is the third pixel of
    // the second stored row.
    rows[3] = 200;
    rows[7] = 201;
    EXPECT_FALSE(d.UsesColorIndex(200));
    EXPECT_FALSE(d.UsesColorIndex(201));
    rows[6] = 201;
    EXPECT_TRUE(d.UsesColorIndex(201));
    EXPECT_TRUE(d.UsesColorIndex(0));
    EXPECT_FALSE(WithTable(4).UsesColorIndex(0));
    EXPECT_FALSE(CDIB().UsesColorIndex(0));
}

// ---------------------------------------------------------------------------------------------
// Serialisation

std::vector<uint8_t> Store(const CDIB& d) {
    CArchive ar(CArchive::store);
    // Serialize handles both directions and so is not const; the cast lets a const picture be
    // stored.
    const_cast<CDIB&>(d).Serialize(ar);
    return ar.GetBuffer();
}

TEST(CdibSerialize, StoredForms) {
    EXPECT_EQ(Store(CDIB()), (std::vector<uint8_t>{0, 0, 0, 0}));
    CDIB d;
    d.Attach(CreateDib(2, 2, 24));
    const std::vector<uint8_t> bytes = Store(d);
    // A flag, the block size and the block: 40 header bytes plus two rows of 6 bytes padded to 8
    // make 56.
    ASSERT_EQ(bytes.size(), 4u + 4 + 56);
    EXPECT_EQ(orv::ReadLe32(bytes.data()), 1u);
    EXPECT_EQ(orv::ReadLe32(bytes.data() + 4), 56u);

    CDIB back;
    back.Attach(CreateDib(1, 1, 8));
    CArchive empty(CArchive::load, {0, 0, 0, 0});
    back.Serialize(empty);
    EXPECT_TRUE(back.IsEmpty());
}

TEST(CdibSerialize, RoundTripThroughTaggedObjects) {
    auto d = std::make_shared<CDIB>();
    PackedDib big = CreateDib(200, 100, 32);  // 80000 pixel bytes: several pieces
    // Marking the very last byte shows that the final piece is written and read back in full.
    GetDibBits(big.Data())[79999] = 0xAB;
    d->Attach(std::move(big));
    CArchive out(CArchive::store);
    out.WriteObject(d.get());
    const std::vector<uint8_t> bytes = out.GetBuffer();
    // New class tag, schema 0, the class name.
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(orv::ReadLe16(&bytes[0]), 0xFFFF);
    EXPECT_EQ(orv::ReadLe16(&bytes[2]), 0);
    EXPECT_EQ(orv::ReadLe16(&bytes[4]), 4);
    EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 10), "CDIB");

    CArchive in(CArchive::load, bytes);
    std::shared_ptr<CDIB> back = in.ReadObject<CDIB>();
    ASSERT_TRUE(back);
    ASSERT_EQ(back->m_hDIB.Size(), 40u + 80000);
    EXPECT_EQ(GetDibBits(back->m_hDIB.Data())[79999], 0xAB);
    EXPECT_FALSE(back->m_palDIB.HasObject());  // no colour table, nothing stored
    CDIB paletted;
    paletted.Attach(CreateDib(3, 3, 4));
    CArchive in2(CArchive::load, Store(paletted));
    CDIB loaded;
    loaded.Serialize(in2);
    // The palette is not stored on its own; it is rebuilt from the colour table of the loaded
    // block, 16 entries for 4 bits.
    EXPECT_EQ(loaded.m_palDIB.GetEntryCount(), 16);
}

TEST(CdibSerialize, MismatchedSizesAreRefusedBeforeReading) {
    CDIB source;
    source.Attach(CreateDib(3, 2, 8));
    const std::vector<uint8_t> good = Store(source);  // n = 40 + 1024 + 8
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    };
    // The size n is at offset 4 and the block starts at 8, so 8 + 8 is biHeight and 8 + 16 is
    // biCompression. "n one larger" also appends a byte, so that the disagreement with the header
    // causes the refusal and not a lack of data. In the last two cases the stream ends too early,
    // inside the pixels or inside n.
    const Case cases[] = {
        {"n one larger", [](auto& b) { orv::WriteLe32(&b[4], orv::ReadLe32(&b[4]) + 1); b.push_back(0); }},
        {"n one smaller", [](auto& b) { orv::WriteLe32(&b[4], orv::ReadLe32(&b[4]) - 1); }},
        {"n huge", [](auto& b) { orv::WriteLe32(&b[4], 0xFFFFFFFF); }},
        {"n zero", [](auto& b) { orv::WriteLe32(&b[4], 0); }},
        {"header taller than n", [](auto& b) { orv::WriteLe32(&b[8 + 8], 1000); }},
        {"negative height", [](auto& b) { orv::WriteLe32(&b[8 + 8], 0xFFFFFFFE); }},
        {"header size 108", [](auto& b) { orv::WriteLe32(&b[8], 108); }},
        {"RLE coding", [](auto& b) { orv::WriteLe32(&b[8 + 16], BI_RLE8); }},
        {"data cut short", [](auto& b) { b.resize(b.size() - 1); }},
        {"no size at all", [](auto& b) { b.resize(6); }},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        CArchive ar(CArchive::load, bytes);
        CDIB target;
        target.Attach(CreateDib(1, 1, 24));
        EXPECT_THROW(target.Serialize(ar), CArchiveException) << c.what;
        EXPECT_EQ(target.GetWidth(), 1) << c.what;  // the previous image is untouched
    }
    // The unchanged bytes must load, which shows that the refusals above come from the changes.
    CArchive ok(CArchive::load, good);
    CDIB target;
    EXPECT_NO_THROW(target.Serialize(ok));
    EXPECT_EQ(target.GetWidth(), 3);
}

// ---------------------------------------------------------------------------------------------
// Loading files

TEST(CdibLoad, DispatchesByKind) {
    orvtest::TempDir dir;
    PackedDib eight = CreateDib(4, 3, 8);
    ASSERT_EQ(WriteBmpFile(eight, dir / "a.bmp"), kBmpWriteOk);
    std::filesystem::copy_file(dir / "a.bmp", dir / "copy.tmp");
    orvtest::WriteText(dir / "c.cur", "not an image");

    std::vector<std::pair<int, bool>> seen;
    // The observer notes the kind and whether the object already holds a picture when it is
    // called.
    SetImageLoadObserver([&](int kind, const CDIB& d, const ImageLoad&) { seen.emplace_back(kind, !d.IsEmpty()); });

    CDIB d;
    d.SetTransparentIndex(4);
    d.LoadFromFile((dir / "a.bmp").string());
    EXPECT_EQ(d.GetWidth(), 4);
    EXPECT_EQ(d.m_palDIB.GetEntryCount(), 256);
    EXPECT_EQ(d.m_nTransparentIndex, 4);  // untouched by the load

    d.LoadFromFile((dir / "copy.tmp").string(), "original.BMP");  // kind from the name given
    EXPECT_EQ(d.GetHeight(), 3);
    // A load that finds no reader clears the picture held from the previous load instead of
    // keeping it.
    d.LoadFromFile((dir / "copy.tmp").string());  // .tmp: no reader
    EXPECT_TRUE(d.IsEmpty());
    d.LoadFromFile((dir / "a.bmp").string());
    d.LoadFromFile((dir / "c.cur").string());
    EXPECT_TRUE(d.IsEmpty());
    d.LoadFromFile((dir / "missing.bmp").string());
    EXPECT_TRUE(d.IsEmpty());
    d.LoadFromFile("");
    EXPECT_TRUE(d.IsEmpty());
    // Only the three loads that produced a picture were reported: a.bmp, the copy under its
    // original name, and a.bmp again. The .tmp, .cur, missing and empty names left no entry.
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{3, true}, {3, true}, {3, true}}));

    // A registered reader gets the path and the object being loaded.
    RegisterImageFileReader(FILEKIND_PNG, [](const std::filesystem::path&, CDIB& target, CPsdLayers*, ImageLoad&) {
        target.m_nColorBits = 5;
        // The returned block becomes the picture of the object being loaded, while fields set on
        // the target, such as m_nColorBits, stay as the reader left them.
        return CreateDib(7, 1, 24);
    });
    orvtest::WriteText(dir / "p.png", "x");
    d.LoadFromFile((dir / "p.png").string());
    EXPECT_EQ(d.GetWidth(), 7);
    EXPECT_EQ(d.m_nColorBits, 5);
    EXPECT_EQ(seen.back(), (std::pair<int, bool>{FILEKIND_PNG, true}));
    // Registering an empty function removes the reader again, so later tests in the same process
    // do not get this one.
    RegisterImageFileReader(FILEKIND_PNG, {});
    EXPECT_FALSE(FindImageFileReader(FILEKIND_PNG));
    // The observer holds a reference to the local list seen, so it must be removed before the test
    // returns. An ASSERT that left the test early after it was set would skip this step.
    SetImageLoadObserver({});
}

}  // namespace
