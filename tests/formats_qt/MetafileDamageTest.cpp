// The player draws whatever the parser keeps of damaged files: metafiles rich in records are
// corrupted byte by byte (the same bytes every run) and played; the sanitizers judge.
#include <gtest/gtest.h>

#include <functional>

#include "formats/MetafileFixture.h"
#include "formats/qt/MetafileRead.h"

using namespace metatest;

namespace {

// Payloads that carry their own lengths, counts and offsets (font, text, bitmap, region) are laid
// out by hand first and then chained among plain records, so that damage can reach those inner
// fields as well as the drawing state.
std::vector<uint8_t> RichEnhancedMetafile() {
    Emf emf(Himetric(64), Himetric(64));
    std::vector<uint8_t> font;
    for (int v : {2, -12, 0, 450, 0, 400}) Put32(font, v);
    for (int i = 0; i < 8; ++i) font.push_back(0);
    font.resize(96, 0);
    std::vector<uint8_t> text;
    for (int v : {0, 0, 64, 64, 1, 0, 0, 5, 5, 3, 80, 6, 0, 0, 30, 30, 86}) Put32(text, v);
    for (char16_t c : std::u16string(u"abc")) Put16(text, c);
    // Three 16-bit characters take 6 bytes; this zero brings them to 8, so that the 32-bit
    // advances after them stay aligned.
    Put16(text, 0);
    for (int v : {7, 7, 7}) Put32(text, v);
    std::vector<uint8_t> dib;
    // Offsets count from the start of the record: 8 bytes of record header and these 18 values put
    // the bitmap header at 80, its 40 bytes and two colours make 48, and the bits follow at 128.
    // The target width of -40 mirrors the picture.
    for (int v : {0, 0, 64, 64, 0, 0, 0, 0, 2, 2, 80, 48, 128, 8, 0, 0x660046, -40, 40}) Put32(dib, v);
    for (int v : {40, 2, -2}) Put32(dib, v);
    Put16(dib, 1);
    Put16(dib, 1);
    for (int v : {0, 0, 0, 0, 2, 2, 0x0000FF, 0xFFFFFF}) Put32(dib, v);
    // Two rows of 1-bit pixels, each padded to 4 bytes, make the 8 bytes of bits announced above.
    for (uint8_t b : {0x80, 0, 0, 0, 0x40, 0, 0, 0}) dib.push_back(b);
    std::vector<uint8_t> region;
    // The region data is a 32-byte header and two rectangles of 16 bytes, hence 64.
    Put32(region, 64);
    Put32(region, 1);
    for (int v : {32, 1, 2, 32, 0, 0, 60, 60, 0, 0, 30, 30, 30, 30, 60, 60}) Put32(region, v);
    // The extents give ten window units to a pixel. The world transform is a pure rotation, since
    // 0.8 and 0.6 squared add up to 1, with a shift of 100 in x.
    emf.Rec(EMR_SETMAPMODE, {7})
        .Rec(EMR_SETWINDOWEXTEX, {640, 640})
        .Rec(EMR_SETVIEWPORTEXTEX, {64, 64})
        .Rec(EMR_SAVEDC, {})
        .Rec(EMR_SETWORLDTRANSFORM, {FloatBits(0.8f), FloatBits(0.6f), FloatBits(-0.6f), FloatBits(0.8f), 100, 0})
        .Brush(1, 0x00FF00, 2)
        .Select(1)
        .Rec(EMR_CREATEPEN, {2, 1, 30, 0, 0xFF0000})
        .Select(2)
        .Rectangle(50, 50, 300, 300)
        .Raw(EMR_EXTSELECTCLIPRGN, region)
        .Rec(EMR_BEGINPATH, {})
        .Rec(47, {100, 100, 500, 500, 500, 300, 300, 100})
        .Rec(EMR_ENDPATH, {})
        .Rec(EMR_FILLPATH, {0, 0, 0, 0})
        .Rec(EMR_RESTOREDC, {-1})
        .Raw(EMR_EXTCREATEFONTINDIRECTW, font)
        .Select(3)
        .Rec(EMR_SETROP2, {7})
        .Raw(EMR_EXTTEXTOUTW, text)
        .Raw(EMR_STRETCHDIBITS, dib)
        .Rec(EMR_INTERSECTCLIPRECT, {10, 10, 600, 600})
        .Rec(44, {10, 10, 600, 300, 50, 80})
        .Rec(EMR_DELETEOBJECT, {1});
    return emf.File();
}

std::vector<uint8_t> RichWindowsMetafile() {
    std::vector<uint8_t> region;
    for (int v : {0, 6, 0, 0, 0, 1, 0, 0, 0, 40, 20}) Put16(region, v);
    // One scan: two edge values, rows 0 to 10, columns 0 to 20, and the count of 2 repeated at its
    // end.
    for (int v : {2, 0, 10, 0, 20, 2}) Put16(region, v);
    std::vector<uint8_t> text;
    // Windows metafiles store y before x, so this text starts at (5, 20).
    for (int v : {20, 5, 4, 6, 0, 0, 50, 50}) Put16(text, v);
    for (char c : std::string("text")) text.push_back(uint8_t(c));
    for (int v : {6, 6, 6, 6}) Put16(text, v);
    Wmf wmf;
    wmf.Objects(4)
        .Window(-10, -10, 120, 120)
        .Brush(0x0000FF, 2)
        .Pen(0xFF0000, 2, 3)
        .Select(0)
        .Select(1)
        .Rec(META_SETBKMODE, {2})
        .Rectangle(0, 0, 50, 50)
        .Rec(META_ELLIPSE, {90, 90, 10, 10})
        .Raw(META_CREATEREGION, region)
        .Rec(META_SELECTCLIPREGION, {2})
        .Rec(META_POLYPOLYGON, {2, 3, 3, 0, 0, 50, 0, 25, 40, 60, 60, 90, 60, 75, 90})
        .Rec(META_SETROP2, {6})
        .Rec(META_PATBLT, {0x0049, 0x5A, 30, 30, 5, 5})
        .Raw(0x0A32, text)
        .Rec(META_DELETEOBJECT, {0});
    return wmf.Placeable(0, 0, 100, 100, 96);
}

TEST(MetafileDamage, DamagedRecordsPlayWithoutHarm) {
    uint32_t seed = 12345;
    // Dropping the low 8 bits matters: the lowest bits of such a generator repeat after very few
    // steps, and the test below uses next() & 1. The seed runs on from the first file to the
    // second.
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const auto& original : {RichEnhancedMetafile(), RichWindowsMetafile()}) {
        // The undamaged files play.
        const HENHMETAFILE intact = orv::LoadMetafileFromBytes(original.data(), original.size());
        ASSERT_TRUE(intact);
        EXPECT_TRUE(orv::RenderMetafile(*intact, QSize(48, 48)));
        for (int round = 0; round < 300; ++round) {
            // A fresh copy each round keeps damage from adding up, so a variant differs from the
            // intact file in at most six bytes.
            std::vector<uint8_t> bytes = original;
            const int changes = 1 + int(next() % 6);
            for (int i = 0; i < changes; ++i) {
                // Past the headers, so that most variants still parse.
                const size_t at = 24 + next() % (bytes.size() - 24);
                // About half the changes write 0xFF, which turns counts and sizes huge or negative
                // far more often than random bytes would.
                bytes[at] = (next() & 1) ? uint8_t(next()) : uint8_t(0xFF);
            }
            const HENHMETAFILE emf = orv::LoadMetafileFromBytes(bytes.data(), bytes.size());
            // Either outcome of the load is accepted, and so is a failed rendering; the round only
            // has to finish.
            if (emf) orv::RenderMetafile(*emf, QSize(48, 48));
        }
    }
}

}  // namespace
