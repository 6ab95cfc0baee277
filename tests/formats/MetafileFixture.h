/*
 * Two chainable builders append records to a byte buffer, and a const call at the end wraps that
 * buffer in a header and an end record. The sizes in the header are worked out at that last call,
 * so records have to be added before it, and one builder can write several files. The typed
 * helpers all go through the call that works out a record's size field. Bytes goes round it, so a
 * record can carry a wrong size while the header still counts its bytes correctly.
 */
#pragma once
// Metafiles built byte by byte for the tests: Windows metafiles (plain or placeable) from
// records of 16-bit words, enhanced metafiles from records of 32-bit values.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace metatest {

// Keeps the low 16 bits, low byte first, so negative coordinates come out in two's complement:
// -100 is 0xFF9C and is stored as 9C FF.
inline void Put16(std::vector<uint8_t>& out, int v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Takes 64 bits so that negative numbers and unsigned values above 0x7FFFFFFF, such as a stock
// object index, both arrive unchanged; the low four bytes are kept.
inline void Put32(std::vector<uint8_t>& out, int64_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// Windows metafile function numbers used by the tests.
enum : uint16_t {
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_SETPOLYFILLMODE = 0x0106,
    META_SELECTCLIPREGION = 0x012C,
    META_SELECTOBJECT = 0x012D,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTEXT = 0x020E,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_TEXTOUT = 0x0521,
    META_POLYPOLYGON = 0x0538,
    META_PATBLT = 0x061D,
    META_CREATEREGION = 0x06FF,
    META_STRETCHDIB = 0x0F43,
};

class Wmf {
public:
    // A record of 16-bit parameters in file order.
    Wmf& Rec(uint16_t function, std::initializer_list<int> params) {
        std::vector<uint8_t> bytes;
        for (int p : params) Put16(bytes, p);
        return Raw(function, bytes);
    }
    // A record of raw parameter bytes (padded to whole words).
    Wmf& Raw(uint16_t function, std::vector<uint8_t> params) {
        // Sizes are counted in 16-bit words, so padding has to come before the count. Five bytes
        // become six and the size field says 3 + 3 = 6 words, the first 3 being the size field
        // itself and the function number.
        if (params.size() % 2) params.push_back(0);
        m_largest = std::max<int64_t>(m_largest, int64_t(3 + params.size() / 2));
        Put32(m_records, int64_t(3 + params.size() / 2));
        Put16(m_records, function);
        m_records.insert(m_records.end(), params.begin(), params.end());
        return *this;
    }
    // Records with a size field of its own choosing (damaged files).
    Wmf& Bytes(const std::vector<uint8_t>& bytes) {
        // The largest-record count is left as it was. An even number of bytes keeps the records
        // after these on word boundaries and the header's word count exact.
        m_records.insert(m_records.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // Sets only the slot count written in the header. Creating objects does not raise it, so a
    // test can create more than fit.
    Wmf& Objects(int n) {
        m_objects = n;
        return *this;
    }

    // Common records.
    Wmf& Brush(uint32_t colorRef, int style = 0) {
        // A colour takes two words, so it is packed here with Put32 and not passed through Rec,
        // which writes one word per parameter.
        std::vector<uint8_t> p;
        Put16(p, style);
        Put32(p, colorRef);
        Put16(p, 0);
        return Raw(META_CREATEBRUSHINDIRECT, p);
    }
    Wmf& Pen(uint32_t colorRef, int style = 0, int width = 0) {
        std::vector<uint8_t> p;
        Put16(p, style);
        // The width is stored as a point, of which only x counts; y stays zero.
        Put16(p, width);
        Put16(p, 0);
        Put32(p, colorRef);
        return Raw(META_CREATEPENINDIRECT, p);
    }
    Wmf& Select(int slot) { return Rec(META_SELECTOBJECT, {slot}); }
    // Parameters lie in the record in reverse order of the drawing call, so the corners go out as
    // bottom, right, top, left.
    Wmf& Rectangle(int left, int top, int right, int bottom) {
        return Rec(META_RECTANGLE, {bottom, right, top, left});
    }
    // Writes two records, each with the vertical value before the horizontal one.
    Wmf& Window(int x, int y, int w, int h) {
        Rec(META_SETWINDOWORG, {y, x});
        return Rec(META_SETWINDOWEXT, {h, w});
    }

    std::vector<uint8_t> Plain() const {
        std::vector<uint8_t> out;
        Put16(out, 1);  // in memory... or on disk: both accepted
        Put16(out, 9);
        Put16(out, 0x300);
        // In words: the 18-byte header, the records and the end record. One rectangle gives 9 + 7
        // + 3 = 19 words, or 38 bytes.
        const size_t words = 9 + m_records.size() / 2 + 3;
        Put32(out, int64_t(words));
        Put16(out, m_objects);
        Put32(out, m_largest);
        Put16(out, 0);
        out.insert(out.end(), m_records.begin(), m_records.end());
        Put32(out, 3);  // end of file
        Put16(out, 0);
        return out;
    }
    std::vector<uint8_t> Placeable(int left, int top, int right, int bottom, int unitsPerInch) const {
        std::vector<uint8_t> out;
        Put32(out, 0x9AC6CDD7);
        Put16(out, 0);
        Put16(out, left);
        Put16(out, top);
        Put16(out, right);
        Put16(out, bottom);
        Put16(out, unitsPerInch);
        Put32(out, 0);
        // The checksum is the XOR of the ten words before it, so all 20 bytes must be written
        // first. For the box 0, 0, 1440, 720 at 1440 units the two 1440s cancel out, leaving
        // 0xCDD7 ^ 0x9AC6 ^ 0x02D0 = 0x55C1.
        uint16_t sum = 0;
        for (size_t i = 0; i < 20; i += 2) sum ^= uint16_t(out[i] | (out[i + 1] << 8));
        Put16(out, sum);
        const std::vector<uint8_t> body = Plain();
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

private:
    std::vector<uint8_t> m_records;
    int m_objects = 8;
    // Starts at 3 because the end record, which does not pass through Raw, has that size.
    int64_t m_largest = 3;  // words of the largest record, for readers that check it
};

// Enhanced metafile record types used by the tests.
enum : uint32_t {
    EMR_POLYGON = 3,
    EMR_POLYPOLYGON = 8,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETROP2 = 20,
    EMR_SETTEXTCOLOR = 24,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SETWORLDTRANSFORM = 35,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_RECTANGLE = 43,
    EMR_BEGINPATH = 59,
    EMR_ENDPATH = 60,
    EMR_FILLPATH = 62,
    EMR_EXTSELECTCLIPRGN = 75,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
    EMR_POLYGON16 = 86,
};
// With this bit set, the rest of an object index names a stock object and not a slot of the file's
// own table.
constexpr uint32_t kStock = 0x80000000u;
constexpr int NULL_PEN = 8;

// Lets a float go through Rec, which takes integers: 1.0f gives 0x3F800000.
inline uint32_t FloatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

class Emf {
public:
    // The frame in hundredths of a millimetre.
    explicit Emf(int frameWidth, int frameHeight, int handles = 8)
        : m_frameWidth(frameWidth), m_frameHeight(frameHeight), m_handles(handles) {}

    Emf& Rec(uint32_t type, std::initializer_list<int64_t> params) {
        std::vector<uint8_t> bytes;
        for (int64_t p : params) Put32(bytes, p);
        return Raw(type, bytes);
    }
    // The size is in bytes and includes the type and size fields, so a rectangle's 16 parameter
    // bytes give 24. Nothing is padded here; callers pass whole 32-bit values.
    Emf& Raw(uint32_t type, const std::vector<uint8_t>& params) {
        Put32(m_records, type);
        Put32(m_records, int64_t(8 + params.size()));
        m_records.insert(m_records.end(), params.begin(), params.end());
        return *this;
    }
    Emf& Bytes(const std::vector<uint8_t>& bytes) {
        m_records.insert(m_records.end(), bytes.begin(), bytes.end());
        return *this;
    }

    // An enhanced record names the slot it fills, whereas a Windows metafile leaves the choice to
    // the reader.
    Emf& Brush(int index, uint32_t colorRef, int style = 0) {
        return Rec(EMR_CREATEBRUSHINDIRECT, {index, style, colorRef, 0});
    }
    Emf& Select(int64_t index) { return Rec(EMR_SELECTOBJECT, {index}); }
    Emf& NoPen() { return Select(kStock | NULL_PEN); }
    Emf& Rectangle(int left, int top, int right, int bottom) {
        return Rec(EMR_RECTANGLE, {left, top, right, bottom});
    }

    std::vector<uint8_t> File() const {
        std::vector<uint8_t> out;
        Put32(out, 1);
        Put32(out, 108);
        for (int v : {0, 0, 100, 100}) Put32(out, v);                              // bounds
        for (int v : {0, 0, m_frameWidth, m_frameHeight}) Put32(out, v);           // frame
        Put32(out, 0x464D4520);
        Put32(out, 0x10000);
        const size_t total = 108 + m_records.size() + 20;
        Put32(out, int64_t(total));
        Put32(out, 0);  // records (not used)
        // The count includes slot 0, which stands for the metafile itself, so 8 handles leave
        // indices 1 to 7 for objects.
        Put16(out, m_handles);
        Put16(out, 0);
        Put32(out, 0);  // description
        Put32(out, 0);
        Put32(out, 0);  // palette entries
        // 1920 pixels over 508 mm (20 inches) make 96 pixels per inch, the ratio Himetric relies
        // on. The micrometre fields below must agree with it.
        for (int v : {1920, 1440, 508, 381}) Put32(out, v);  // device pixels and millimetres
        Put32(out, 0);                                      // pixel format
        Put32(out, 0);
        Put32(out, 0);                                      // OpenGL
        Put32(out, 508000);                                 // micrometres
        Put32(out, 381000);
        out.insert(out.end(), m_records.begin(), m_records.end());
        // The end record repeats its own size, 20, as its last value.
        for (int v : {14, 20, 0, 16, 20}) Put32(out, v);  // end of file
        return out;
    }

private:
    std::vector<uint8_t> m_records;
    int m_frameWidth, m_frameHeight, m_handles;
};

// Hundredths of a millimetre that make `pixels` on the reference screen (96 per inch).
inline int Himetric(int pixels) { return (pixels * 2540 + 48) / 96; }

}  // namespace metatest
