// Enhanced metafiles: the header and the records, each checked against its own size before a
// field is used. Records that do not fit, name objects outside the table or carry counts their
// size cannot hold are dropped; the rest of the file still plays.

#include <algorithm>
#include <cmath>

#include "formats/Metafile.h"
#include "formats/MetafileBytes.h"

namespace orv {
namespace {

using namespace meta;

// Record types by their number in the file. ParseEnhMetafile deals with EMR_HEADER and EMR_EOF
// itself; the others go to EmfParser::Record, where a type without a case is ignored. The window
// and viewport types 9 to 12 must stay consecutive, because Record uses their distance from
// EMR_SETWINDOWEXTEX as a table index.
enum EmrType : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYBEZIER = 2,
    EMR_POLYGON = 3,
    EMR_POLYLINE = 4,
    EMR_POLYBEZIERTO = 5,
    EMR_POLYLINETO = 6,
    EMR_POLYPOLYLINE = 7,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETPIXELV = 15,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETPOLYFILLMODE = 19,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_OFFSETCLIPRGN = 26,
    EMR_MOVETOEX = 27,
    EMR_EXCLUDECLIPRECT = 29,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SCALEVIEWPORTEXTEX = 31,
    EMR_SCALEWINDOWEXTEX = 32,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_MODIFYWORLDTRANSFORM = 36,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ANGLEARC = 41,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ROUNDRECT = 44,
    EMR_ARC = 45,
    EMR_CHORD = 46,
    EMR_PIE = 47,
    EMR_SELECTPALETTE = 48,
    EMR_CREATEPALETTE = 49,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_SETARCDIRECTION = 57,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_CLOSEFIGURE = 61,
    EMR_FILLPATH = 62,
    EMR_STROKEANDFILLPATH = 63,
    EMR_STROKEPATH = 64,
    EMR_FLATTENPATH = 65,
    EMR_WIDENPATH = 66,
    EMR_SELECTCLIPPATH = 67,
    EMR_ABORTPATH = 68,
    EMR_FILLRGN = 71,
    EMR_FRAMERGN = 72,
    EMR_INVERTRGN = 73,
    EMR_PAINTRGN = 74,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_BITBLT = 76,
    EMR_STRETCHBLT = 77,
    EMR_SETDIBITSTODEVICE = 80,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTA = 83,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYBEZIER16 = 85,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_POLYBEZIERTO16 = 88,
    EMR_POLYLINETO16 = 89,
    EMR_POLYPOLYLINE16 = 90,
    EMR_POLYPOLYGON16 = 91,
    EMR_CREATEMONOBRUSH = 93,
    EMR_CREATEDIBPATTERNBRUSHPT = 94,
    EMR_EXTCREATEPEN = 95,
    EMR_ALPHABLEND = 114,
    EMR_GRADIENTFILL = 118,
};

// Compared with a little-endian read at offset 40, so the bytes in the file are 20 45 4D 46.
constexpr uint32_t kEmfSignature = 0x464D4520;  // " EMF"
constexpr uint32_t kDibPalColors = 1;
// Bit of an extended pen's style that makes its width count; without it the pen is cosmetic.
constexpr uint32_t kPsGeometric = 0x00010000;
// Text option under which each character has two advances, x then y, instead of one.
constexpr uint32_t kEtoPdy = 0x2000;

// Turns one record at a time into a drawing record appended to the metafile it was given. It holds
// no state but that reference, so the metafile must outlive it, and the header's handle count must
// be set before the first call because index checks read it.
class EmfParser {
public:
    EmfParser(EnhMetafile& out) : m_out(out) {}

    void Record(uint32_t type, const Bytes& r);

private:
    // Takes the record by value and moves it into the list, so callers holding vectors or strings
    // pass them with std::move to avoid a copy.
    template <typename T>
    void Emit(T record) {
        m_out.records.emplace_back(std::move(record));
    }

    // Index 0 is reserved, so a table of 3 handles allows 1 and 2, and a table of 1 allows none.
    // The bound is the header's handle count; nothing here tracks which objects exist at that
    // moment.
    bool CreatedIndex(uint32_t index) const { return index >= 1 && index < m_out.header.handles; }
    // For records that refer to an object rather than create one: stock objects are allowed too,
    // so 0x80000013 (number 19) passes and 0x80000014 does not.
    bool UsedIndex(uint32_t index) const {
        if (index & kStockObject) return (index & ~kStockObject) <= kLastStockObject;
        return CreatedIndex(index);
    }

    static Point PointAt(const Bytes& r, size_t at) { return {r.S32(at), r.S32(at + 4)}; }
    static Rect RectAt(const Bytes& r, size_t at) { return Rect(r.S32(at), r.S32(at + 4), r.S32(at + 8), r.S32(at + 12)); }
    static std::shared_ptr<const PackedDib> DibAt(const Bytes& r, size_t fieldsAt, uint32_t usage);
    static RegionRef RegionAt(const Bytes& r, size_t at, size_t bytes);

    void Points(const Bytes& r, Poly::Kind kind, bool small);
    void PolyPoints(const Bytes& r, bool polygon, bool small);
    void TextOut(const Bytes& r, bool wide);
    void Font(const Bytes& r);
    void BlitRecord(uint32_t type, const Bytes& r);
    void GradientFill(const Bytes& r);

    EnhMetafile& m_out;
};

// `fieldsAt` points at four consecutive values: offset and size of the bitmap header, then offset
// and size of the pixels, with both offsets counted from the start of the record. Both spans are
// checked before a pointer is formed. Null means no usable image, and the caller decides whether
// that drops its record.
std::shared_ptr<const PackedDib> EmfParser::DibAt(const Bytes& r, size_t fieldsAt, uint32_t usage) {
    if (usage == kDibPalColors) return nullptr;
    const uint32_t offBmi = r.U32(fieldsAt), cbBmi = r.U32(fieldsAt + 4);
    const uint32_t offBits = r.U32(fieldsAt + 8), cbBits = r.U32(fieldsAt + 12);
    if (cbBmi == 0 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return nullptr;
    return ReadRecordDib(r.Data() + offBmi, cbBmi, r.Data() + offBits, cbBits);
}

// RGNDATA: a 32-byte header (size, type, count, bytes, bounds), then `count` rectangles.
RegionRef EmfParser::RegionAt(const Bytes& r, size_t at, size_t bytes) {
    // Sub shortens a span that runs past the record, so a size differing from `bytes` shows that
    // the region was cut off, and it is refused.
    const Bytes data = r.Sub(at, bytes);
    if (data.Size() != bytes || bytes < 32) return nullptr;
    const uint32_t headerSize = data.U32(0), count = data.U32(8);
    // The rectangles start after the header's stated size, not at a fixed 32. With 64 bytes and a
    // 32-byte header, a count of 2 fits and 3 does not. Passing this check also bounds the reserve
    // below by the record's real size.
    if (headerSize < 32 || !data.HasItems(headerSize, count, 16)) return nullptr;
    auto region = std::make_shared<Region>();
    region->reserve(count);
    for (uint32_t i = 0; i < count; ++i) region->push_back(RectAt(data, headerSize + 16 * size_t{i}));
    // A count of 0 gives an empty region, which is not null: callers treat null as malformed data.
    return region;
}

// All single-polyline types share one layout: bounds at 8 (not used), the point count at 24,
// points from 28. Five 16-bit points therefore need 28 + 5 * 4 = 48 bytes.
void EmfParser::Points(const Bytes& r, Poly::Kind kind, bool small) {
    const uint32_t count = r.U32(24);
    const size_t item = small ? 4 : 8;
    if (r.Size() < 28 || !r.HasItems(28, count, item)) return;
    Poly p;
    p.kind = kind;
    p.points.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = 28 + item * i;
        // The 16-bit coordinates are read as signed, so 0xFFFF widens to -1 and not to 65535.
        p.points.push_back(small ? Point{r.S16(at), r.S16(at + 2)} : PointAt(r, at));
    }
    Emit(std::move(p));
}

// Reads the number of polygons at 24 and the total of points at 28, then one count for each
// polygon from 32, then all the points in one run. With 2 polygons the points begin at 32 + 4 * 2
// = 40.
void EmfParser::PolyPoints(const Bytes& r, bool polygon, bool small) {
    const uint32_t polys = r.U32(24), total = r.U32(28);
    const size_t item = small ? 4 : 8;
    if (r.Size() < 32 || !r.HasItems(32, polys, 4)) return;
    const size_t pointsAt = 32 + 4 * size_t{polys};
    if (!r.HasItems(pointsAt, total, item)) return;
    PolyPoly p;
    p.polygon = polygon;
    // Summed in 64 bits so that counts cannot wrap round to the right total: 0xFFFFFFFF and 5
    // would give 4 in 32 bits.
    uint64_t sum = 0;
    p.counts.reserve(polys);
    for (uint32_t i = 0; i < polys; ++i) {
        p.counts.push_back(r.U32(32 + 4 * size_t{i}));
        sum += p.counts.back();
    }
    // A player walks the points by these counts, so a sum that differs from the total would take
    // it past the end or leave points over.
    if (sum != total) return;
    p.points.reserve(total);
    for (uint32_t i = 0; i < total; ++i) {
        const size_t at = pointsAt + item * i;
        p.points.push_back(small ? Point{r.S16(at), r.S16(at + 2)} : PointAt(r, at));
    }
    Emit(std::move(p));
}

// Handles both text records, which differ only in the character size. The string and the advances
// are found through offsets from the start of the record. A string that does not fit drops the
// record, while advances that do not fit are only left out.
void EmfParser::TextOut(const Bytes& r, bool wide) {
    if (r.Size() < 76) return;
    Text t;
    t.reference = PointAt(r, 36);
    const uint32_t chars = r.U32(44), offString = r.U32(48);
    t.options = r.U32(52);
    t.box = RectAt(r, 56);
    const uint32_t offDx = r.U32(72);
    if (!r.HasItems(offString, chars, wide ? 2 : 1)) return;
    if (wide) {
        t.text.reserve(chars);
        for (uint32_t i = 0; i < chars; ++i) t.text.push_back(static_cast<char16_t>(r.U16(offString + 2 * size_t{i})));
    } else {
        t.text = Cp1252ToUtf16(std::string_view(reinterpret_cast<const char*>(r.Data()) + offString, chars));
    }
    // With pairs, the stride is 8 bytes and only the first value of each, the x advance, is kept.
    // Three characters then take 24 bytes instead of 12.
    const size_t dxItem = (t.options & kEtoPdy) ? 8 : 4;
    // Either all the advances are read or none, which keeps `dx` empty or exactly as long as the
    // text.
    if (offDx != 0 && r.HasItems(offDx, chars, dxItem)) {
        t.dx.reserve(chars);
        for (uint32_t i = 0; i < chars; ++i) t.dx.push_back(r.S32(offDx + dxItem * i));
    }
    Emit(std::move(t));
}

// The font description starts at 12, after the object index. The values at 24 (orientation) and 36
// to 39 are passed over.
void EmfParser::Font(const Bytes& r) {
    const uint32_t index = r.U32(8);
    if (r.Size() < 40 || !CreatedIndex(index)) return;
    LogFont f;
    f.height = r.S32(12);
    f.width = r.S32(16);
    f.escapement = r.S32(20);
    f.weight = r.S32(28);
    f.italic = r.U8(32) != 0;
    f.underline = r.U8(33) != 0;
    f.strikeOut = r.U8(34) != 0;
    f.charSet = r.U8(35);
    // The face name has room for (104 - 40) / 2 = 32 characters. It ends at a zero, at that limit
    // or at the end of the record, so a shortened record still gives a font.
    for (size_t at = 40; at + 2 <= 104 && r.Has(at, 2); at += 2) {
        const char16_t c = static_cast<char16_t>(r.U16(at));
        if (c == 0) break;
        f.faceName.push_back(c);
    }
    Emit(CreateObject{index, std::move(f)});
}

// Brings five record types to one Blit. The first three share a layout up to offset 100; the two
// DIB types each have their own and count source rows from the bottom.
void EmfParser::BlitRecord(uint32_t type, const Bytes& r) {
    Blit b;
    if (type == EMR_BITBLT || type == EMR_STRETCHBLT || type == EMR_ALPHABLEND) {
        // The stretching types add the source size at 100, 8 bytes more than a plain bit blit,
        // whose source is as large as its destination.
        const size_t need = type == EMR_BITBLT ? 100 : 108;
        if (r.Size() < need) return;
        b.dest = PointAt(r, 24);
        b.destSize = PointAt(r, 32);
        b.rop = r.U32(40);
        b.src = PointAt(r, 44);
        b.srcSize = type == EMR_BITBLT ? b.destSize : PointAt(r, 100);
        // A source size of zero marks a pattern blit, which is valid without an image. It has to
        // be told apart from an image that is present but unreadable, which drops the record.
        const bool hasSource = r.U32(88) != 0;  // cbBmiSrc
        if (hasSource) {
            b.image = DibAt(r, 84, r.U32(80));
            if (!b.image) return;
        }
        // Here the four bytes at 40 are a blend function rather than a raster operation: byte 42
        // is the constant alpha, and bit 0 of byte 43 says that the image has its own alpha.
        // Without an image there is nothing to blend.
        if (type == EMR_ALPHABLEND) {
            if (!b.image) return;
            b.alphaBlend = true;
            b.constantAlpha = r.U8(42);
            b.sourceAlpha = (r.U8(43) & 1) != 0;
        }
    } else if (type == EMR_STRETCHDIBITS) {
        if (r.Size() < 80) return;
        b.dest = PointAt(r, 24);
        b.src = PointAt(r, 32);
        b.srcSize = PointAt(r, 40);
        b.rop = r.U32(68);
        b.destSize = PointAt(r, 72);
        b.sourceFromTop = false;
        b.image = DibAt(r, 48, r.U32(64));
        if (!b.image) return;
    } else {  // EMR_SETDIBITSTODEVICE: only the scan lines stored, at their own size
        if (r.Size() < 76) return;
        b.dest = PointAt(r, 24);
        b.src = PointAt(r, 32);
        b.srcSize = PointAt(r, 40);
        b.destSize = b.srcSize;
        b.sourceFromTop = false;
        const uint32_t offBmi = r.U32(48), cbBmi = r.U32(52), offBits = r.U32(56), cbBits = r.U32(60);
        const uint32_t startScan = r.U32(68), scans = r.U32(72);
        // A header of at least 40 bytes has its height as 32 bits at offset 8, which is read and
        // overwritten below.
        if (r.U32(64) == kDibPalColors || cbBmi < 40 || !r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) return;
        // The number of scan lines becomes a signed height, possibly negated, so it must fit in 31
        // bits.
        if (scans == 0 || scans > 0x7FFFFFFF) return;
        // The header is copied because its height is changed and the record's bytes are read-only.
        std::vector<uint8_t> info(r.Data() + offBmi, r.Data() + offBmi + cbBmi);
        const int32_t height = r.S32(offBmi + 8);
        // The stored pixels cover only `scans` rows, so the header must state that height or the
        // size check would ask for the whole image. The sign, which gives the row order, is kept:
        // with 20 scans, 100 becomes 20 and -100 becomes -20.
        WriteLe32(info.data() + 8, static_cast<uint32_t>(height < 0 ? -static_cast<int32_t>(scans) : static_cast<int32_t>(scans)));
        b.image = ReadRecordDib(info.data(), info.size(), r.Data() + offBits, cbBits);
        if (!b.image) return;
        // The source row counts within the whole image, but the stored rows begin at `startScan`:
        // row 50 with a start of 40 is row 10 of the stored band.
        b.src.y -= static_cast<int32_t>(std::min<uint32_t>(startScan, 0x7FFFFFFF));
    }
    Emit(std::move(b));
}

// Vertices of 16 bytes start at 36 and the indices follow them. Four vertices and two triangles
// put the indices at 36 + 64 = 100 and take 24 bytes more, 124 in all.
void EmfParser::GradientFill(const Bytes& r) {
    if (r.Size() < 36) return;
    const uint32_t vertices = r.U32(24), items = r.U32(28), mode = r.U32(32);
    if (mode > Gradient::Triangle || !r.HasItems(36, vertices, 16)) return;
    const size_t indicesAt = 36 + 16 * size_t{vertices};
    const size_t perItem = mode == Gradient::Triangle ? 3 : 2;
    if (!r.HasItems(indicesAt, items, 4 * perItem)) return;
    Gradient g;
    g.mode = static_cast<Gradient::Mode>(mode);
    g.vertices.reserve(vertices);
    for (uint32_t i = 0; i < vertices; ++i) {
        const size_t at = 36 + 16 * size_t{i};
        g.vertices.push_back({PointAt(r, at), r.U16(at + 8), r.U16(at + 10), r.U16(at + 12), r.U16(at + 14)});
    }
    g.indices.reserve(items * perItem);
    for (size_t i = 0; i < items * perItem; ++i) {
        const uint32_t index = r.U32(indicesAt + 4 * i);
        // One index out of range drops the whole fill, which lets a player use the indices without
        // checking them.
        if (index >= vertices) return;
        g.indices.push_back(index);
    }
    Emit(std::move(g));
}

// Any bit pattern can be read as a float, so NaN and infinity have to be refused before they
// spread into every transformed coordinate.
bool Finite(const Xform& x) {
    return std::isfinite(x.m11) && std::isfinite(x.m12) && std::isfinite(x.m21) && std::isfinite(x.m22) &&
           std::isfinite(x.dx) && std::isfinite(x.dy);
}

// Checks the record's length, reads its fields and emits at most one drawing record. Returning
// without Emit drops the record silently; the caller moves on by the record's size either way.
// Reads beyond the end give 0, so some cases read an index before checking the length.
void EmfParser::Record(uint32_t type, const Bytes& r) {
    // The fixed part of each record: type and size (8 bytes), then its fields.
    auto need = [&](size_t bytes) { return r.Size() >= bytes; };
    switch (type) {
    case EMR_POLYBEZIER: return Points(r, Poly::PolyBezier, false);
    case EMR_POLYGON: return Points(r, Poly::Polygon, false);
    case EMR_POLYLINE: return Points(r, Poly::Polyline, false);
    case EMR_POLYBEZIERTO: return Points(r, Poly::PolyBezierTo, false);
    case EMR_POLYLINETO: return Points(r, Poly::PolylineTo, false);
    case EMR_POLYBEZIER16: return Points(r, Poly::PolyBezier, true);
    case EMR_POLYGON16: return Points(r, Poly::Polygon, true);
    case EMR_POLYLINE16: return Points(r, Poly::Polyline, true);
    case EMR_POLYBEZIERTO16: return Points(r, Poly::PolyBezierTo, true);
    case EMR_POLYLINETO16: return Points(r, Poly::PolylineTo, true);
    case EMR_POLYPOLYLINE: return PolyPoints(r, false, false);
    case EMR_POLYPOLYGON: return PolyPoints(r, true, false);
    case EMR_POLYPOLYLINE16: return PolyPoints(r, false, true);
    case EMR_POLYPOLYGON16: return PolyPoints(r, true, true);

    case EMR_SETWINDOWEXTEX:
    case EMR_SETWINDOWORGEX:
    case EMR_SETVIEWPORTEXTEX:
    case EMR_SETVIEWPORTORGEX: {
        if (!need(16)) return;
        // In the order of the type numbers: type 11 gives entry 11 - 9 = 2, the viewport extent.
        static constexpr SetExtent::Which which[] = {SetExtent::WindowExt, SetExtent::WindowOrg,
                                                     SetExtent::ViewportExt, SetExtent::ViewportOrg};
        return Emit(SetExtent{which[type - EMR_SETWINDOWEXTEX], PointAt(r, 8)});
    }
    case EMR_SCALEVIEWPORTEXTEX:
    case EMR_SCALEWINDOWEXTEX:
        if (!need(24)) return;
        return Emit(ScaleExtent{type == EMR_SCALEVIEWPORTEXTEX, r.S32(8), r.S32(12), r.S32(16), r.S32(20)});
    case EMR_SETMAPMODE:
        if (!need(12)) return;
        return Emit(SetMapMode{r.S32(8)});
    case EMR_SETBKMODE:
    case EMR_SETPOLYFILLMODE:
    case EMR_SETROP2:
    case EMR_SETTEXTALIGN:
    case EMR_SETTEXTCOLOR:
    case EMR_SETBKCOLOR:
    case EMR_SETARCDIRECTION: {
        if (!need(12)) return;
        // EMR_SETBKMODE keeps this starting value, as it has no case in the inner switch.
        SetState::Which which = SetState::BkMode;
        switch (type) {
        case EMR_SETPOLYFILLMODE: which = SetState::PolyFillMode; break;
        case EMR_SETROP2: which = SetState::Rop2; break;
        case EMR_SETTEXTALIGN: which = SetState::TextAlign; break;
        case EMR_SETTEXTCOLOR: which = SetState::TextColor; break;
        case EMR_SETBKCOLOR: which = SetState::BkColor; break;
        case EMR_SETARCDIRECTION: which = SetState::ArcDirection; break;
        default: break;
        }
        return Emit(SetState{which, r.U32(8)});
    }
    case EMR_SETWORLDTRANSFORM:
    case EMR_MODIFYWORLDTRANSFORM: {
        // Only the modifying record has a mode, in the last 4 bytes; the other one always replaces
        // the transform.
        if (!need(type == EMR_SETWORLDTRANSFORM ? 32 : 36)) return;
        WorldTransform w;
        w.xform = {r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)};
        w.mode = type == EMR_SETWORLDTRANSFORM ? MWT_SET : r.U32(32);
        if (!Finite(w.xform) || w.mode < MWT_IDENTITY || w.mode > MWT_SET) return;
        return Emit(w);
    }
    case EMR_SAVEDC: return Emit(SaveDC{});
    case EMR_RESTOREDC:
        if (!need(12)) return;
        return Emit(RestoreDC{r.S32(8)});

    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT:
    case EMR_SELECTPALETTE: {
        if (!need(12)) return;
        const uint32_t index = r.U32(8);
        if (!UsedIndex(index)) return;
        if (type == EMR_DELETEOBJECT) {
            // Stock objects may be selected but do not belong to the table, so deleting one does
            // nothing.
            if (index & kStockObject) return;
            return Emit(DeleteObject{index});
        }
        if (type == EMR_SELECTPALETTE) return;  // true-colour output: palettes select nothing
        return Emit(SelectObject{index});
    }
    case EMR_CREATEPEN: {
        const uint32_t index = r.U32(8);
        if (!need(28) || !CreatedIndex(index)) return;
        // The width is stored as a point; its y, at 20, is not used, which is why the colour comes
        // from 24.
        return Emit(CreateObject{index, LogPen{r.U32(12), r.S32(16), r.U32(24)}});
    }
    case EMR_EXTCREATEPEN: {
        const uint32_t index = r.U32(8);
        if (!need(52) || !CreatedIndex(index)) return;
        LogPen pen{r.U32(28), r.S32(32), r.U32(40)};
        if (!(pen.style & kPsGeometric)) pen.width = 0;  // cosmetic: one pixel
        // A pen with a null brush draws nothing, so the whole style is replaced, whatever line
        // style it named.
        if (r.U32(36) == BS_NULL) pen.style = PS_NULL;
        return Emit(CreateObject{index, pen});
    }
    case EMR_CREATEBRUSHINDIRECT: {
        const uint32_t index = r.U32(8);
        if (!need(24) || !CreatedIndex(index)) return;
        LogBrush brush;
        brush.style = r.U32(12);
        brush.color = r.U32(16);
        brush.hatch = r.U32(20);
        return Emit(CreateObject{index, std::move(brush)});
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: {
        const uint32_t index = r.U32(8);
        if (!need(32) || !CreatedIndex(index)) return;
        LogBrush brush;
        brush.style = BS_DIBPATTERNPT;
        // A pattern that cannot be read leaves null here, yet the brush is still created, so that
        // later records selecting this index find a brush.
        brush.pattern = DibAt(r, 16, r.U32(12));
        return Emit(CreateObject{index, std::move(brush)});
    }
    case EMR_CREATEPALETTE: {
        const uint32_t index = r.U32(8);
        // The entry count follows a 16-bit version field at 12, and the 4-byte entries start at
        // 16.
        const uint16_t count = r.U16(14);
        if (!need(16) || !CreatedIndex(index) || !r.HasItems(16, count, 4)) return;
        Palette palette;
        for (size_t i = 0; i < count; ++i)
            palette.entries.push_back({r.U8(16 + 4 * i), r.U8(17 + 4 * i), r.U8(18 + 4 * i), r.U8(19 + 4 * i)});
        return Emit(CreateObject{index, std::move(palette)});
    }
    case EMR_EXTCREATEFONTINDIRECTW: return Font(r);

    case EMR_MOVETOEX:
    case EMR_LINETO:
        if (!need(16)) return;
        if (type == EMR_MOVETOEX) return Emit(MoveTo{PointAt(r, 8)});
        return Emit(LineTo{PointAt(r, 8)});
    case EMR_SETPIXELV:
        if (!need(20)) return;
        return Emit(SetPixel{PointAt(r, 8), r.U32(16)});
    case EMR_RECTANGLE:
    case EMR_ELLIPSE:
        if (!need(24)) return;
        return Emit(Shape{type == EMR_RECTANGLE ? Shape::Rectangle : Shape::Ellipse, RectAt(r, 8), {}, {}, {}});
    case EMR_ROUNDRECT:
        if (!need(32)) return;
        return Emit(Shape{Shape::RoundRect, RectAt(r, 8), PointAt(r, 24), {}, {}});
    case EMR_ARC:
    case EMR_ARCTO:
    case EMR_CHORD:
    case EMR_PIE: {
        if (!need(40)) return;
        const Shape::Kind kind = type == EMR_ARC     ? Shape::Arc
                                 : type == EMR_ARCTO ? Shape::ArcTo
                                 : type == EMR_CHORD ? Shape::Chord
                                                     : Shape::Pie;
        // Bounding box at 8, then the start radial at 24 and the end radial at 32; the corner size
        // is left at zero.
        return Emit(Shape{kind, RectAt(r, 8), {}, PointAt(r, 24), PointAt(r, 32)});
    }
    case EMR_ANGLEARC: {
        if (!need(28)) return;
        AngleArc a{PointAt(r, 8), r.U32(16), r.F32(20), r.F32(24)};
        if (!std::isfinite(a.startAngle) || !std::isfinite(a.sweepAngle)) return;
        return Emit(a);
    }

    case EMR_BEGINPATH: return Emit(PathOp{PathOp::Begin, 0});
    case EMR_ENDPATH: return Emit(PathOp{PathOp::End, 0});
    case EMR_CLOSEFIGURE: return Emit(PathOp{PathOp::Close, 0});
    case EMR_FILLPATH: return Emit(PathOp{PathOp::Fill, 0});
    case EMR_STROKEPATH: return Emit(PathOp{PathOp::Stroke, 0});
    case EMR_STROKEANDFILLPATH: return Emit(PathOp{PathOp::StrokeAndFill, 0});
    case EMR_FLATTENPATH: return Emit(PathOp{PathOp::Flatten, 0});
    case EMR_WIDENPATH: return Emit(PathOp{PathOp::Widen, 0});
    case EMR_ABORTPATH: return Emit(PathOp{PathOp::Abort, 0});
    case EMR_SELECTCLIPPATH:
        if (!need(12)) return;
        return Emit(PathOp{PathOp::SelectClip, r.S32(8)});

    case EMR_EXCLUDECLIPRECT:
    case EMR_INTERSECTCLIPRECT:
        if (!need(24)) return;
        return Emit(ClipRect{type == EMR_EXCLUDECLIPRECT, RectAt(r, 8)});
    case EMR_OFFSETCLIPRGN:
        if (!need(16)) return;
        return Emit(OffsetClip{PointAt(r, 8)});
    case EMR_EXTSELECTCLIPRGN: {
        if (!need(16)) return;
        SelectClip c;
        c.mode = r.S32(12);
        const uint32_t bytes = r.U32(8);
        // No region data is meaningful only with RGN_COPY, which removes the clip. Any other mode
        // needs a region to combine with, so it is dropped.
        if (bytes != 0) {
            c.region = RegionAt(r, 16, bytes);
            if (!c.region) return;
        } else if (c.mode != RGN_COPY) {
            return;
        }
        return Emit(std::move(c));
    }
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_INVERTRGN:
    case EMR_PAINTRGN: {
        RegionPaint p;
        // The region data comes after the fields of each type: at 28 for invert and paint, at 32
        // after the brush index of a fill, at 40 after the brush index and border size of a frame.
        size_t regionAt = 28;
        if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
            p.kind = type == EMR_FILLRGN ? RegionPaint::Fill : RegionPaint::Frame;
            p.brush = r.U32(28);
            regionAt = type == EMR_FILLRGN ? 32 : 40;
            if (!UsedIndex(p.brush)) return;
            if (type == EMR_FRAMERGN) p.frameSize = PointAt(r, 32);
        } else {
            p.kind = type == EMR_INVERTRGN ? RegionPaint::Invert : RegionPaint::Paint;
        }
        if (!need(regionAt)) return;
        p.region = RegionAt(r, regionAt, r.U32(24));
        if (!p.region) return;
        return Emit(std::move(p));
    }

    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND:
    case EMR_STRETCHDIBITS:
    case EMR_SETDIBITSTODEVICE: return BlitRecord(type, r);

    case EMR_EXTTEXTOUTA: return TextOut(r, false);
    case EMR_EXTTEXTOUTW: return TextOut(r, true);
    case EMR_GRADIENTFILL: return GradientFill(r);
    default: return;  // comments, palettes, colour management and the like draw nothing here
    }
}

}  // namespace

// Returns null only when the header is not acceptable. After that, damage in the records ends the
// reading or drops single records, and what was read so far is returned.
HENHMETAFILE ParseEnhMetafile(const uint8_t* data, size_t size) {
    const Bytes file(data, size);
    if (!file.Has(0, 88) || file.U32(0) != EMR_HEADER || file.U32(40) != kEmfSignature) return nullptr;
    const uint32_t headerSize = file.U32(4);
    // The records start at this offset, so it must cover the fixed header and stay inside the
    // file.
    if (headerSize < 88 || headerSize > size) return nullptr;

    auto emf = std::make_unique<EnhMetafile>();
    EnhMetaHeader& h = emf->header;
    h.bounds = Rect(file.S32(8), file.S32(12), file.S32(16), file.S32(20));
    h.frame = Rect(file.S32(24), file.S32(28), file.S32(32), file.S32(36));
    // At least 1, for the reserved index 0, even when the file states 0.
    h.handles = std::max<uint32_t>(1, file.U16(56));
    const int32_t devX = file.S32(72), devY = file.S32(76), mmX = file.S32(80), mmY = file.S32(84);
    // Taken over only if all four are usable; otherwise the reference screen's values stay. The
    // limit keeps the conversion to microns within 32 bits: 1000000 * 1000 is below 2147483647.
    if (devX > 0 && devY > 0 && mmX > 0 && mmY > 0 && mmX <= 1000000 && mmY <= 1000000) {
        h.devicePixelsX = devX;
        h.devicePixelsY = devY;
        h.deviceMicronsX = mmX * 1000;
        h.deviceMicronsY = mmY * 1000;
        // Longer headers also give the device size in microns, which is finer than whole
        // millimetres and so preferred when both values are positive.
        if (headerSize >= 108 && file.S32(100) > 0 && file.S32(104) > 0) {
            h.deviceMicronsX = file.S32(100);
            h.deviceMicronsY = file.S32(104);
        }
    }

    EmfParser parser(*emf);
    size_t at = headerSize;
    // Stops when fewer than 8 bytes remain for a type and size, or at the record limit. Dropped
    // records do not count towards the limit.
    while (file.Has(at, 8) && emf->records.size() < kMaxMetafileRecords) {
        const uint32_t type = file.U32(at), recordSize = file.U32(at + 4);
        // A size under 8 cannot hold the record's own head, and 0 would keep the loop in the same
        // place for ever. With no valid size there is no way to find the next record, so reading
        // ends.
        if (recordSize < 8 || !file.Has(at, recordSize)) break;
        const Bytes record = file.Sub(at, recordSize);
        if (type == EMR_EOF) {
            // The closing record may hold the palette: the number of entries at 8 and their offset
            // within the record at 12. Entries that do not fit leave the palette empty.
            const uint32_t count = record.U32(8), offset = record.U32(12);
            if (count != 0 && record.HasItems(offset, count, 4)) {
                for (size_t i = 0; i < count; ++i)
                    h.palette.push_back({record.U8(offset + 4 * i), record.U8(offset + 4 * i + 1),
                                         record.U8(offset + 4 * i + 2), record.U8(offset + 4 * i + 3)});
            }
            break;
        }
        parser.Record(type, record);
        at += recordSize;
    }
    return emf;
}

}  // namespace orv
