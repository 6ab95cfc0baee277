// Windows metafiles converted to enhanced-metafile records. Objects of a Windows metafile have
// no numbers of their own: each one created takes the lowest free slot of a table whose size
// the header gives, so the conversion keeps that table and hands out explicit indices (slot + 1).
// Regions never reach the player as objects: where a record uses one, its rectangles go into
// the record.

#include <algorithm>
#include <set>

#include "formats/Metafile.h"
#include "formats/MetafileBytes.h"

namespace orv {
namespace {

using namespace meta;

// Turns the records of a 16-bit Windows metafile, held in memory, into the record list of an
// enhanced metafile. ConvertWinMetafile checks the header, writes the mapping records first, then
// walks the file and passes each record to WmfConverter, which appends its counterpart or drops
// it. Parameters sit in a record in the reverse of the usual argument order, so y is read before x
// and height before width. The converter's slot table is the state shared between records:
// creations fill it, deletions free it, and selections and region drawing look it up, so records
// must be converted in file order.
enum WmfFunction : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_CREATEPALETTE = 0x00F7,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_RESTOREDC = 0x0127,
    META_INVERTREGION = 0x012A,
    META_PAINTREGION = 0x012B,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DIBCREATEPATTERNBRUSH = 0x0142,
    META_DELETEOBJECT = 0x01F0,
    META_CREATEPATTERNBRUSH = 0x01F9,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_OFFSETWINDOWORG = 0x020F,
    META_OFFSETVIEWPORTORG = 0x0211,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_OFFSETCLIPRGN = 0x0220,
    META_FILLREGION = 0x0228,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_SCALEWINDOWEXT = 0x0410,
    META_SCALEVIEWPORTEXT = 0x0412,
    META_EXCLUDECLIPRECT = 0x0415,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_SETPIXEL = 0x041F,
    META_FRAMEREGION = 0x0429,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_ROUNDRECT = 0x061C,
    META_PATBLT = 0x061D,
    META_CREATEREGION = 0x06FF,
    META_ARC = 0x0817,
    META_PIE = 0x081A,
    META_CHORD = 0x0830,
    META_BITBLT = 0x0922,
    META_DIBBITBLT = 0x0940,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHBLT = 0x0B23,
    META_DIBSTRETCHBLT = 0x0B41,
    META_SETDIBTODEV = 0x0D33,
    META_STRETCHDIB = 0x0F43,
};

constexpr size_t kWmfHeaderSize = 18;
// Marks a colour table that holds palette indices instead of colours. PackedRecordDib counts 3 or
// 4 bytes per table entry and would misplace the pixels of such a bitmap, so the callers check for
// this value first.
constexpr uint16_t kWmfDibPalColors = 1;

// One record: parameters are 16-bit words after the 6-byte size and function.
class WmfRecord {
public:
    WmfRecord(const Bytes& bytes, uint16_t function) : b(bytes), function(function) {}
    // Cannot wrap below zero, because ConvertWinMetafile passes on no record shorter than 6 bytes.
    size_t Params() const { return (b.Size() - 6) / 2; }
    int16_t P(size_t i) const { return b.S16(6 + 2 * i); }
    uint16_t U(size_t i) const { return b.U16(6 + 2 * i); }
    // The index still counts 16-bit words, so U32At(3) joins words 3 and 4, which are bytes 12 to
    // 15 of the record.
    uint32_t U32At(size_t i) const { return b.U32(6 + 2 * i); }
    // A bitmap-less blit record is (function >> 8) + 3 words long.
    bool WithoutBitmap() const { return b.Size() == 2 * (static_cast<size_t>(function >> 8) + 3); }

    Bytes b;
    uint16_t function;
};

// A packed DIB (header, colour table, pixels in one run of bytes).
std::shared_ptr<const PackedDib> PackedRecordDib(const Bytes& dib) {
    // The size of the colour table is nowhere stored as such, so it is worked out from the header
    // to find where the pixels begin. A 40-byte header with 8 bits per pixel and no used count
    // gives 40 + 256 * 4 = 1064 bytes before the pixels.
    const uint32_t headerSize = dib.U32(0);
    size_t tableBytes = 0;
    if (headerSize == 12) {
        const uint16_t bits = dib.U16(10);
        // Entries of the 12-byte header have 3 bytes. Deeper bitmaps have no table here, and the
        // test also keeps the shift small.
        if (bits <= 8) tableBytes = (size_t{1} << bits) * 3;
    } else if (headerSize >= 40) {
        const uint16_t bits = dib.U16(14);
        const uint32_t compression = dib.U32(16), used = dib.U32(32);
        // An explicit count wins at every depth, even where the pixels need no table, and is
        // capped at 256 entries.
        if (used != 0)
            tableBytes = std::min<size_t>(used, 256) * 4;
        else if (bits <= 8)
            tableBytes = (size_t{1} << bits) * 4;
        // Three 4-byte colour masks follow a 40-byte header. Longer headers hold the masks within
        // themselves, so nothing is added for them.
        if (compression == BI_BITFIELDS && headerSize == 40) tableBytes += 12;
    } else {
        // Header sizes below 12 and from 13 to 39 have no known layout.
        return nullptr;
    }
    const size_t infoSize = headerSize + tableBytes;
    // Must come before the next line: without it the subtraction there could wrap and the pixel
    // pointer could lie past the record.
    if (!dib.Has(0, infoSize)) return nullptr;
    return ReadRecordDib(dib.Data(), infoSize, dib.Data() + infoSize, dib.Size() - infoSize);
}

class WmfConverter {
public:
    WmfConverter(EnhMetafile& out, uint16_t slots) : m_out(out), m_slots(slots, Slot::Free), m_regions(slots) {
        // The slots arrive in rising order, so the end of the set is the right hint for each
        // insertion.
        for (uint16_t i = 0; i < slots; ++i) m_free.insert(m_free.end(), i);
    }

    void Record(const WmfRecord& r);

private:
    // A region occupies a slot just as an object does, although no CreateObject is emitted for it.
    // If it took none, every later object would get a different slot from the one the file's
    // records name.
    enum class Slot { Free, Object, Region };

    template <typename T>
    void Emit(T record) {
        m_out.records.emplace_back(std::move(record));
    }
    // The lowest free slot takes the object; none free: the object is lost.
    int TakeSlot(Slot kind);
    void Create(Object object);
    void CreateRegion(Region region);
    bool IsObject(uint16_t slot) const { return slot < m_slots.size() && m_slots[slot] == Slot::Object; }
    // Gives null for a slot out of range, free or holding another kind of object, so callers need
    // only test the result.
    RegionRef RegionIn(uint16_t slot) const {
        return slot < m_slots.size() && m_slots[slot] == Slot::Region ? m_regions[slot] : nullptr;
    }

    void PolyPolygon(const WmfRecord& r);
    void TextOut(const WmfRecord& r);
    void ExtTextOut(const WmfRecord& r);
    void Font(const WmfRecord& r);
    void Region16(const WmfRecord& r);
    void PatternBrush16(const WmfRecord& r);
    void BlitRecord(const WmfRecord& r);

    EnhMetafile& m_out;
    // The three tables below change together: a slot is in m_free exactly when m_slots calls it
    // Free, and m_regions has an entry only where m_slots says Region.
    std::vector<Slot> m_slots;
    std::vector<RegionRef> m_regions;
    std::set<uint16_t> m_free;
};

// The set is sorted, so its first element is the lowest free slot. With slots 0, 1 and 2 taken and
// 1 deleted, the next creation gets 1 again, not 3. The result is an int so that -1 differs from
// every 16-bit slot.
int WmfConverter::TakeSlot(Slot kind) {
    if (m_free.empty()) return -1;
    const uint16_t slot = *m_free.begin();
    m_free.erase(m_free.begin());
    m_slots[slot] = kind;
    return slot;
}

void WmfConverter::Create(Object object) {
    const int slot = TakeSlot(Slot::Object);
    if (slot >= 0) Emit(CreateObject{static_cast<uint32_t>(slot) + 1, std::move(object)});
}

// Emits nothing: the region waits in its slot until a record selects, fills, frames, inverts or
// paints it.
void WmfConverter::CreateRegion(Region region) {
    const int slot = TakeSlot(Slot::Region);
    if (slot >= 0) m_regions[static_cast<size_t>(slot)] = std::make_shared<const Region>(std::move(region));
}

// The counts of all polygons come first, then all points in one run. Two polygons of 4 and 3
// points have their counts at bytes 8 and 10, and 7 points, 28 bytes, from byte 12.
void WmfConverter::PolyPolygon(const WmfRecord& r) {
    const uint16_t polys = r.U(0);
    if (!r.b.HasItems(8, polys, 2)) return;
    PolyPoly p;
    p.polygon = true;
    uint64_t total = 0;
    for (size_t i = 0; i < polys; ++i) {
        p.counts.push_back(r.b.U16(8 + 2 * i));
        total += p.counts.back();
    }
    const size_t pointsAt = 8 + 2 * size_t{polys};
    // Checked before the reserve, so a false count cannot ask for more memory than the record's
    // own size justifies.
    if (!r.b.HasItems(pointsAt, total, 4)) return;
    p.points.reserve(total);
    for (size_t i = 0; i < total; ++i) p.points.push_back({r.b.S16(pointsAt + 4 * i), r.b.S16(pointsAt + 4 * i + 2)});
    Emit(std::move(p));
}

void WmfConverter::TextOut(const WmfRecord& r) {
    const uint16_t length = r.U(0);
    // The string is padded to an even length and the position follows it. A length of 5 takes 6
    // bytes, so y is at byte 14 and x at 16; a length of 4 puts y at 12.
    const size_t after = 8 + ((size_t{length} + 1) & ~size_t{1});
    if (!r.b.Has(8, length) || !r.b.Has(after, 4)) return;
    Text t;
    t.text = Cp1252ToUtf16(std::string_view(reinterpret_cast<const char*>(r.b.Data()) + 8, length));
    t.reference = {r.b.S16(after + 2), r.b.S16(after)};
    Emit(std::move(t));
}

void WmfConverter::ExtTextOut(const WmfRecord& r) {
    if (r.Params() < 4) return;
    Text t;
    t.reference = {r.P(1), r.P(0)};
    const uint16_t length = r.U(2);
    t.options = r.U(3);
    // Four words (y, x, length, options) end at byte 14. The rectangle follows only when one of
    // the two options asks for it, and otherwise the string starts here.
    size_t at = 14;
    if (t.options & (ETO_OPAQUE | ETO_CLIPPED)) {
        if (!r.b.Has(at, 8)) return;
        t.box = Rect(r.b.S16(at), r.b.S16(at + 2), r.b.S16(at + 4), r.b.S16(at + 6));
        at += 8;
    }
    if (!r.b.Has(at, length)) return;
    t.text = Cp1252ToUtf16(std::string_view(reinterpret_cast<const char*>(r.b.Data()) + at, length));
    at += (size_t{length} + 1) & ~size_t{1};
    // The advances are optional: a record that ends with its string, or has too few of them, gives
    // text without any.
    if (length && r.b.HasItems(at, length, 2)) {
        // One advance per byte of the string.
        for (size_t i = 0; i < length; ++i) t.dx.push_back(r.b.S16(at + 2 * i));
        // Keeps one advance for each UTF-16 unit whatever the conversion yields; added ones are 0.
        t.dx.resize(t.text.size());
    }
    Emit(std::move(t));
}

void WmfConverter::Font(const WmfRecord& r) {
    // Nine words reach up to byte 24, where the face name starts, so the fixed fields are all
    // present after this test. Word 3 is not carried over.
    if (r.Params() < 9) return;
    LogFont f;
    f.height = r.P(0);
    f.width = r.P(1);
    f.escapement = r.P(2);
    f.weight = r.P(4);
    f.italic = r.b.U8(16) != 0;
    f.underline = r.b.U8(17) != 0;
    f.strikeOut = r.b.U8(18) != 0;
    f.charSet = r.b.U8(19);
    std::string face;
    // The name ends at a zero byte, after 32 bytes or at the end of the record, whichever comes
    // first.
    for (size_t at = 24; at < 24 + 32 && r.b.Has(at, 1) && r.b.U8(at) != 0; ++at)
        face.push_back(static_cast<char>(r.b.U8(at)));
    f.faceName = Cp1252ToUtf16(face);
    Create(std::move(f));
}

// A region object: a header, then scans of (count, top, bottom, count / 2 pairs of left and
// right, count).
void WmfConverter::Region16(const WmfRecord& r) {
    Region region;
    // The scan count is word 5 of the 22-byte region header, and the first scan follows that
    // header at byte 28.
    const uint16_t scans = r.U(5);
    size_t at = 6 + 22;
    for (uint16_t s = 0; s < scans && r.b.Has(at, 6); ++s) {
        const uint16_t count = r.b.U16(at);
        const int16_t top = r.b.S16(at + 2), bottom = r.b.S16(at + 4);
        const size_t pairs = count / 2;
        // A damaged scan ends the loop but not the method: the region keeps the scans read so far
        // and still takes its slot.
        if (!r.b.HasItems(at + 6, pairs, 4)) break;
        for (size_t i = 0; i < pairs; ++i)
            region.emplace_back(r.b.S16(at + 6 + 4 * i), top, r.b.S16(at + 8 + 4 * i), bottom);
        // Steps over the three leading words, the edges and the closing count. A scan of two pairs
        // has a count of 4 and takes 6 + 8 + 2 = 16 bytes.
        at += 6 + 2 * size_t{count} + 2;
    }
    CreateRegion(std::move(region));
}

// A pattern brush of the oldest form (a device bitmap of 1 bit per pixel); other depths are
// taken as a solid black brush.
void WmfConverter::PatternBrush16(const WmfRecord& r) {
    LogBrush brush;
    const int width = r.P(1), height = r.P(2), widthBytes = r.P(3);
    const int planes = r.b.U8(14), bitsPixel = r.b.U8(15);
    // The pattern bits come after the record's 6 bytes, a 14-byte bitmap header and 18 further
    // bytes, so at byte 38.
    const size_t bitsAt = 6 + 14 + 18;
    if (planes == 1 && bitsPixel == 1 && width > 0 && height > 0 && width <= 64 && height <= 64 &&
        widthBytes >= (width + 7) / 8 && r.b.HasItems(bitsAt, size_t(widthBytes) * height, 1)) {
        PackedDib dib = CreateDib(width, height, 1);
        if (dib) {
            uint8_t* table = dib.Data() + kDibInfoHeaderSize;
            table[4] = table[5] = table[6] = 0xFF;  // 1 bits white
            uint8_t* bits = GetDibBits(dib.Data());
            const size_t stride = DibRowBytes(width, 1);
            // The source rows run from the top and the DIB rows from the bottom, so with a height
            // of 8 row 0 goes to row 7. The two row lengths differ as well, so only the bytes that
            // hold pixels are copied.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < (width + 7) / 8; ++x)
                    bits[stride * static_cast<size_t>(height - 1 - y) + x] = r.b.U8(bitsAt + size_t(widthBytes) * y + x);
            brush.style = BS_PATTERN;
            brush.pattern = std::make_shared<const PackedDib>(std::move(dib));
        }
    }
    // Runs whether or not a pattern was built, so the brush takes its slot and later numbers stay
    // right.
    Create(std::move(brush));
}

void WmfConverter::BlitRecord(const WmfRecord& r) {
    Blit b;
    const bool stretch = r.function == META_DIBSTRETCHBLT || r.function == META_STRETCHBLT;
    if (r.function == META_DIBBITBLT || r.function == META_BITBLT || stretch) {
        // The high byte of the function is the parameter count of the form without a bitmap. For
        // META_DIBBITBLT, 0x0940, it is 9: raster operation 2, source 2, reserved 1, size 2,
        // destination 2. With the 3 words of size and function that makes 12 words, or 24 bytes.
        const bool noBitmap = r.WithoutBitmap();
        if (!noBitmap && (r.function == META_BITBLT || r.function == META_STRETCHBLT)) return;  // device bitmaps
        // Walks the parameter words past the raster operation, because the source size and the
        // reserved word are present only in some forms.
        size_t i = 2;
        b.rop = r.U32At(0);
        if (stretch) {
            b.srcSize = {r.P(i + 1), r.P(i)};
            i += 2;
        }
        b.src = {r.P(i + 1), r.P(i)};
        i += 2;
        if (noBitmap) ++i;  // reserved word
        b.destSize = {r.P(i + 1), r.P(i)};
        b.dest = {r.P(i + 3), r.P(i + 2)};
        i += 4;
        // By now i is the number of words this form needs: 8 for a plain blit with a bitmap, 10
        // for a stretched one, and one more for each without. A shorter record is dropped, and the
        // bitmap starts right after these words.
        if (r.Params() < i) return;
        if (!stretch) b.srcSize = b.destSize;
        if (!noBitmap) {
            b.image = PackedRecordDib(r.b.Sub(6 + 2 * i, r.b.Size()));
            if (!b.image) return;
        }
    } else if (r.function == META_STRETCHDIB) {
        // Eleven words precede the bitmap, which puts it at byte 6 + 22 = 28.
        if (r.Params() < 11 || r.U(2) == kWmfDibPalColors) return;
        b.rop = r.U32At(0);
        b.srcSize = {r.P(4), r.P(3)};
        b.src = {r.P(6), r.P(5)};
        b.destSize = {r.P(8), r.P(7)};
        b.dest = {r.P(10), r.P(9)};
        b.sourceFromTop = false;
        b.image = PackedRecordDib(r.b.Sub(28, r.b.Size()));
        if (!b.image) return;
    } else {  // META_SETDIBTODEV: the stored scan lines at their own size
        if (r.Params() < 9 || r.U(0) == kWmfDibPalColors) return;
        const uint16_t scans = r.U(1), startScan = r.U(2);
        b.src = {r.P(4), r.P(3)};
        b.srcSize = b.destSize = {r.P(6), r.P(5)};
        b.dest = {r.P(8), r.P(7)};
        b.sourceFromTop = false;
        const Bytes dib = r.b.Sub(24, r.b.Size());
        // The height is rewritten below as a 32-bit field at byte 8, which the 12-byte header does
        // not have.
        if (dib.Size() < 40 || dib.U32(0) < 40 || scans == 0) return;
        // The header is changed in a copy, since the record is only a view of the caller's
        // read-only data.
        std::vector<uint8_t> copy(dib.Data(), dib.Data() + dib.Size());
        const int32_t height = dib.S32(8);
        // The header gives the height of the whole picture, but the record stores only some of its
        // lines, so the height becomes the stored count. The sign is kept because it tells the
        // order of the rows.
        WriteLe32(copy.data() + 8, static_cast<uint32_t>(height < 0 ? -int32_t{scans} : int32_t{scans}));
        b.image = PackedRecordDib(Bytes(copy.data(), copy.size()));
        if (!b.image) return;
        // The source position counts from the whole picture's first line, the stored lines from
        // startScan. With startScan 40 and a source y of 50, the wanted line is number 10 of those
        // stored.
        b.src.y -= startScan;
    }
    Emit(std::move(b));
}

// Each case tests the word count it needs and drops a shorter record, so one damaged record does
// not stop the conversion.
void WmfConverter::Record(const WmfRecord& r) {
    const size_t n = r.Params();
    switch (r.function) {
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR:
        if (n < 2) return;
        return Emit(SetState{r.function == META_SETBKCOLOR ? SetState::BkColor : SetState::TextColor, r.U32At(0)});
    case META_SETBKMODE:
    case META_SETROP2:
    case META_SETPOLYFILLMODE:
    case META_SETTEXTALIGN: {
        if (n < 1) return;
        const SetState::Which which = r.function == META_SETBKMODE    ? SetState::BkMode
                                      : r.function == META_SETROP2    ? SetState::Rop2
                                      : r.function == META_SETTEXTALIGN ? SetState::TextAlign
                                                                        : SetState::PolyFillMode;
        return Emit(SetState{which, r.U(0)});
    }
    // The picture keeps the mapping of its conversion: the viewport is the frame, and only the
    // window moves.
    case META_SETMAPMODE:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEVIEWPORTEXT: return;
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_OFFSETWINDOWORG: {
        if (n < 2) return;
        const SetExtent::Which which = r.function == META_SETWINDOWORG   ? SetExtent::WindowOrg
                                       : r.function == META_SETWINDOWEXT ? SetExtent::WindowExt
                                                                         : SetExtent::OffsetWindowOrg;
        // Stored as y, x and handed on as x, y; the cases below reverse their parameters in the
        // same way.
        return Emit(SetExtent{which, {r.P(1), r.P(0)}});
    }
    case META_SCALEWINDOWEXT:
        if (n < 4) return;
        // The words are y divisor, y factor, x divisor, x factor, and are passed on from last to
        // first.
        return Emit(ScaleExtent{false, r.P(3), r.P(2), r.P(1), r.P(0)});
    case META_SAVEDC: return Emit(SaveDC{});
    case META_RESTOREDC:
        if (n < 1) return;
        // Read as signed, because a negative number counts back from the latest saved state;
        // unsigned, -1 would become 65535.
        return Emit(RestoreDC{r.P(0)});

    case META_MOVETO:
    case META_LINETO:
        if (n < 2) return;
        if (r.function == META_MOVETO) return Emit(MoveTo{{r.P(1), r.P(0)}});
        return Emit(LineTo{{r.P(1), r.P(0)}});
    case META_SETPIXEL:
        if (n < 4) return;
        return Emit(SetPixel{{r.P(3), r.P(2)}, r.U32At(0)});
    case META_RECTANGLE:
    case META_ELLIPSE:
        if (n < 4) return;
        return Emit(Shape{r.function == META_RECTANGLE ? Shape::Rectangle : Shape::Ellipse,
                          Rect(r.P(3), r.P(2), r.P(1), r.P(0)), {}, {}, {}});
    case META_ROUNDRECT:
        if (n < 6) return;
        return Emit(Shape{Shape::RoundRect, Rect(r.P(5), r.P(4), r.P(3), r.P(2)), {r.P(1), r.P(0)}, {}, {}});
    case META_ARC:
    case META_PIE:
    case META_CHORD: {
        if (n < 8) return;
        const Shape::Kind kind = r.function == META_ARC ? Shape::Arc : r.function == META_PIE ? Shape::Pie : Shape::Chord;
        // From last to first the words are left, top, right, bottom, then the x and y of the start
        // point and of the end point.
        return Emit(Shape{kind, Rect(r.P(7), r.P(6), r.P(5), r.P(4)), {}, {r.P(3), r.P(2)}, {r.P(1), r.P(0)}});
    }
    case META_POLYGON:
    case META_POLYLINE: {
        const uint16_t count = r.U(0);
        if (n < 1 || !r.b.HasItems(8, count, 4)) return;
        Poly p;
        p.kind = r.function == META_POLYGON ? Poly::Polygon : Poly::Polyline;
        p.points.reserve(count);
        // Unlike single parameters, points in an array are stored x first.
        for (size_t i = 0; i < count; ++i) p.points.push_back({r.b.S16(8 + 4 * i), r.b.S16(10 + 4 * i)});
        return Emit(std::move(p));
    }
    case META_POLYPOLYGON: return PolyPolygon(r);
    case META_TEXTOUT: return TextOut(r);
    case META_EXTTEXTOUT: return ExtTextOut(r);

    case META_EXCLUDECLIPRECT:
    case META_INTERSECTCLIPRECT:
        if (n < 4) return;
        return Emit(ClipRect{r.function == META_EXCLUDECLIPRECT, Rect(r.P(3), r.P(2), r.P(1), r.P(0))});
    case META_OFFSETCLIPRGN:
        if (n < 2) return;
        return Emit(OffsetClip{{r.P(1), r.P(0)}});

    case META_CREATEPENINDIRECT:
        if (n < 5) return;
        // The pen width is stored as a point, of which only x is used; word 2 is its y, so the
        // colour starts at word 3.
        return Create(LogPen{r.U(0), r.P(1), r.U32At(3)});
    case META_CREATEBRUSHINDIRECT: {
        if (n < 4) return;
        LogBrush brush;
        brush.style = r.U(0);
        brush.color = r.U32At(1);
        brush.hatch = r.U(3);
        if (brush.style == BS_PATTERN || brush.style == BS_DIBPATTERN || brush.style == BS_DIBPATTERNPT)
            brush.style = BS_SOLID;  // a pattern needs a bitmap this record cannot carry
        return Create(std::move(brush));
    }
    case META_DIBCREATEPATTERNBRUSH: {
        if (n < 2) return;
        LogBrush brush;
        brush.style = BS_DIBPATTERNPT;
        // The bitmap follows two words, at byte 10. If it uses palette indices or cannot be read,
        // the brush has no pattern but is still created, so that it takes its slot.
        if (r.U(1) != kWmfDibPalColors) brush.pattern = PackedRecordDib(r.b.Sub(10, r.b.Size()));
        return Create(std::move(brush));
    }
    case META_CREATEPATTERNBRUSH: return PatternBrush16(r);
    case META_CREATEFONTINDIRECT: return Font(r);
    case META_CREATEPALETTE: {
        const uint16_t count = r.U(1);
        if (n < 2 || !r.b.HasItems(10, count, 4)) return;
        Palette palette;
        for (size_t i = 0; i < count; ++i)
            palette.entries.push_back({r.b.U8(10 + 4 * i), r.b.U8(11 + 4 * i), r.b.U8(12 + 4 * i), r.b.U8(13 + 4 * i)});
        return Create(std::move(palette));
    }
    case META_CREATEREGION: return Region16(r);

    case META_SELECTOBJECT: {
        if (n < 1) return;
        const uint16_t slot = r.U(0);
        // Selecting a region makes it the clip region, so it becomes a SelectClip record carrying
        // the rectangles, the same as META_SELECTCLIPREGION gives.
        if (RegionRef region = RegionIn(slot)) return Emit(SelectClip{RGN_COPY, false, std::move(region)});
        if (IsObject(slot)) Emit(SelectObject{uint32_t{slot} + 1});
        return;
    }
    case META_SELECTCLIPREGION: {
        if (n < 1) return;
        if (RegionRef region = RegionIn(r.U(0))) Emit(SelectClip{RGN_COPY, false, std::move(region)});
        return;
    }
    case META_DELETEOBJECT: {
        if (n < 1) return;
        const uint16_t slot = r.U(0);
        // A second deletion of the same slot, or a slot beyond the table, changes nothing.
        if (slot >= m_slots.size() || m_slots[slot] == Slot::Free) return;
        // Regions were never announced by a CreateObject, so only real objects get a DeleteObject.
        // This must be decided before the slot is marked free.
        if (m_slots[slot] == Slot::Object) Emit(DeleteObject{uint32_t{slot} + 1});
        m_slots[slot] = Slot::Free;
        m_regions[slot].reset();
        // Makes the slot available to the next creation; if it were left out, the table would fill
        // up and later objects would be lost.
        m_free.insert(slot);
        return;
    }
    case META_FILLREGION:
    case META_FRAMEREGION:
    case META_INVERTREGION:
    case META_PAINTREGION: {
        if (n < 1) return;
        RegionRef region = RegionIn(r.U(0));
        if (!region) return;
        RegionPaint p;
        p.region = std::move(region);
        if (r.function == META_FILLREGION || r.function == META_FRAMEREGION) {
            // Filling needs the region and the brush; framing also needs the height and width of
            // the frame in words 2 and 3.
            const size_t need = r.function == META_FILLREGION ? 2 : 4;
            if (n < need || !IsObject(r.U(1))) return;
            p.kind = r.function == META_FILLREGION ? RegionPaint::Fill : RegionPaint::Frame;
            p.brush = uint32_t{r.U(1)} + 1;
            if (p.kind == RegionPaint::Frame) p.frameSize = {r.P(3), r.P(2)};
        } else {
            p.kind = r.function == META_INVERTREGION ? RegionPaint::Invert : RegionPaint::Paint;
        }
        return Emit(std::move(p));
    }

    case META_PATBLT: {
        if (n < 6) return;
        // A pattern blit has no source, so image and source fields keep their defaults.
        Blit b;
        b.rop = r.U32At(0);
        b.destSize = {r.P(3), r.P(2)};
        b.dest = {r.P(5), r.P(4)};
        return Emit(b);
    }
    case META_BITBLT:
    case META_DIBBITBLT:
    case META_STRETCHBLT:
    case META_DIBSTRETCHBLT:
    case META_STRETCHDIB:
    case META_SETDIBTODEV: return BlitRecord(r);
    default: return;  // escapes, palettes and flood fills draw nothing here
    }
}

}  // namespace

// Gives null only when the header is unusable. A file whose records break off still yields a
// metafile with what was converted up to there.
HENHMETAFILE ConvertWinMetafile(const uint8_t* data, size_t size, const Rect* window, const meta::Point* frameHimetric) {
    const Bytes file(data, size);
    const uint16_t type = file.U16(0), headerWords = file.U16(2);
    if (!file.Has(0, kWmfHeaderSize) || (type != 1 && type != 2) || headerWords != 9) return nullptr;

    auto emf = std::make_unique<EnhMetafile>();
    EnhMetaHeader& h = emf->header;
    const uint16_t slots = file.U16(10);
    // Index 0 is not used for any slot, so 5 slots have the indices 1 to 5 and the count is 6.
    h.handles = uint32_t{slots} + 1;
    // Without a picture description the picture covers the whole reference screen.
    const Point frame = frameHimetric ? *frameHimetric
                                      : Point{ReferenceScreen::kMillimetresX * 100, ReferenceScreen::kMillimetresY * 100};
    h.frame = Rect(0, 0, frame.x, frame.y);
    // The bounds include their last pixel, hence the - 1.
    h.bounds = Rect(0, 0, ReferenceScreen::kPixelsX - 1, ReferenceScreen::kPixelsY - 1);

    // Logical units map onto the frame: the window of the file (the placeable box, or the
    // metafile's own window records) onto a viewport of the frame's size in device pixels.
    const Point viewport{static_cast<int32_t>(int64_t{frame.x} * ReferenceScreen::kPixelsX /
                                              (int64_t{ReferenceScreen::kMillimetresX} * 100)),
                         static_cast<int32_t>(int64_t{frame.y} * ReferenceScreen::kPixelsY /
                                              (int64_t{ReferenceScreen::kMillimetresY} * 100))};
    auto& out = emf->records;
    // Comes before the extents, which take effect only in a mode that lets them be set freely. The
    // file's own mapping mode records are dropped, so this mode stays in force.
    out.emplace_back(SetMapMode{MM_ANISOTROPIC});
    if (window) {
        out.emplace_back(SetExtent{SetExtent::WindowOrg, {window->left, window->top}});
        out.emplace_back(SetExtent{SetExtent::WindowExt, {window->Width(), window->Height()}});
    } else {
        // Window and viewport of equal size make one logical unit one pixel until a window record
        // of the file says otherwise.
        out.emplace_back(SetExtent{SetExtent::WindowOrg, {0, 0}});
        out.emplace_back(SetExtent{SetExtent::WindowExt, viewport});
    }
    out.emplace_back(SetExtent{SetExtent::ViewportOrg, {0, 0}});
    out.emplace_back(SetExtent{SetExtent::ViewportExt, viewport});

    WmfConverter converter(*emf, slots);
    size_t at = size_t{headerWords} * 2;
    // The limit counts emitted records, including the five mapping records above, not records
    // read.
    while (file.Has(at, 6) && emf->records.size() < kMaxMetafileRecords) {
        // Sizes are in words. Doubling in 64 bits keeps 0x80000000 from wrapping to 0.
        const uint64_t bytes = uint64_t{file.U32(at)} * 2;
        const uint16_t function = file.U16(at + 4);
        // A size below 6 bytes must end the walk: with 0 the position would never advance. A
        // record that reaches past the end of the data stops it too.
        if (bytes < 6 || !file.Has(at, bytes) || function == META_EOF) break;
        converter.Record(WmfRecord(file.Sub(at, bytes), function));
        at += bytes;
    }
    return emf;
}

}  // namespace orv
