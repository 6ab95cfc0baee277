/*
 * Adds the stored corrections to the doubled luminance plane. A sector of variable-length codes is
 * parsed into a table, then PcdDecodeResiduals takes bits from a BitStream, which loads whole
 * sectors, and matches them against that table. The table must be read first, as it precedes the
 * bit stream in the file. Rows start with a marker and a header naming the row; after most kinds
 * of damage a fault is recorded and decoding resumes at the next marker.
 */
#include "formats/PhotoCdHuffman.h"

#include <algorithm>
#include <array>

namespace {

#define PCD_FAULT(n) ReportPcdError((n), "PhotoCdHuffman.cpp", __LINE__)

constexpr uint32_t kSyncMask = 0xFFFFFF00u;
// The marker is 23 one bits followed by a zero; the mask leaves the register's low 8 bits out of
// the comparison.
constexpr uint32_t kSyncBits = 0xFFFFFE00u;

// Bits of the stream, most significant first, read sector by sector. The register keeps at
// least 25 valid bits after every Refill, so a 16-bit code or a 24-bit marker never straddles
// a refill.
class BitStream {
public:
    explicit BitStream(PcdSource& source) : m_source(source) {}

    // False (fault 1 recorded) when the stream ends before the register is full enough.
    bool Refill() {
        while (m_bits <= 24) {
            if (m_pos == m_sector.size()) {
                // The position starts at the sector's end, so the first call loads one. A partial
                // last sector counts as a failed read.
                if (!PcdReadBytes(m_source, m_sector.data(), m_sector.size())) return false;
                m_pos = 0;
            }
            // Puts the byte right below the valid bits: with 20 valid, it is shifted left by 4 and
            // 28 are valid.
            m_register |= static_cast<uint32_t>(m_sector[m_pos++]) << (24 - m_bits);
            m_bits += 8;
        }
        return true;
    }
    uint32_t Peek() const { return m_register; }
    void Drop(int n) {
        // Shifting a 32-bit value by 32 is undefined in C++, hence the separate case.
        m_register = n >= 32 ? 0 : m_register << n;
        m_bits -= n;
    }
    bool AtSync() const { return (m_register & kSyncMask) == kSyncBits; }

    // Moves to the next sync marker: by bytes until bits 23 to 12 are ones, then bit by bit.
    bool FindSync() {
        for (;;) {
            if (!Refill()) return false;
            // Testing below the top byte keeps that byte in the register, so a marker that began
            // up to 7 bits earlier is not lost by the byte steps.
            if ((m_register & 0x00FFF000u) == 0x00FFF000u) break;
            Drop(8);
        }
        for (;;) {
            if (!Refill()) return false;
            if (AtSync()) return true;
            Drop(1);
        }
    }

private:
    PcdSource& m_source;
    std::array<uint8_t, kPcdSectorSize> m_sector{};
    size_t m_pos = kPcdSectorSize;
    uint32_t m_register = 0;
    int m_bits = 0;
};

// Tries the entries in order, so where two match, the earlier one decides. The pointer is good
// only while the table is unchanged.
const PcdCode* FindCode(const PcdCodeTable& table, uint32_t bits) {
    for (const PcdCode& c : table)
        if ((bits & c.mask) == c.code) return &c;
    return nullptr;
}

}  // namespace

void PcdParseHuffmanTable(const uint8_t* bytes, size_t size, PcdCodeTable& table) {
    table.clear();
    if (!bytes || size == 0) return;
    // At most 256 entries, which take 1 + 4 * 256 = 1025 bytes and so fit in one sector.
    const size_t count = static_cast<size_t>(bytes[0]) + 1;
    for (size_t k = 0; k < count; ++k) {
        const size_t at = 1 + 4 * k;
        if (at + 4 > size) break;
        const int lengthByte = bytes[at];
        if (lengthByte > 15) {
            PCD_FAULT(PCD_FAULT_CODE_LENGTH);
            return;
        }
        PcdCode c;
        c.length = lengthByte + 1;
        // The length is 1 to 16, so the shift stays between 16 and 31. A length byte of 3 gives 4
        // bits and the mask 0xF0000000.
        c.mask = ~0u << (32 - c.length);
        // Bits beyond the length are cleared, otherwise FindCode could never match the entry.
        c.code = ((static_cast<uint32_t>(bytes[at + 1]) << 24) | (static_cast<uint32_t>(bytes[at + 2]) << 16)) & c.mask;
        c.correction = static_cast<int8_t>(bytes[at + 3]);
        table.push_back(c);
    }
}

void PcdReadHuffmanTables(PcdSource& source, PcdCodeTable& table) {
    std::array<uint8_t, kPcdSectorSize> sector{};
    table.clear();
    if (!PcdReadBytes(source, sector.data(), sector.size())) return;
    PcdParseHuffmanTable(sector.data(), sector.size(), table);
}

void PcdDecodeResiduals(PcdSource& source, const PcdCodeTable& table, PcdPlane& luminance) {
    const int width = kPcdCorrectedWidth, height = kPcdCorrectedHeight;
    if (luminance.width != width || luminance.height != height || static_cast<size_t>(width) > luminance.stride ||
        height > luminance.capacity || luminance.data.size() < luminance.stride * static_cast<size_t>(height)) {
        PCD_FAULT(PCD_FAULT_GEOMETRY);
        return;
    }
    BitStream bits(source);
    if (!bits.Refill()) return;
    // Only recorded: no row is open yet, so the loop below searches for the first marker itself.
    if (!bits.AtSync()) PCD_FAULT(PCD_FAULT_NO_SYNC);

    uint8_t* row = nullptr;
    int codes = 0;
    for (;;) {
        if (!bits.Refill()) return;
        // Tested before any code lookup, so that a marker is not taken for codes.
        if (bits.AtSync()) {
            bits.Drop(24);
            if (!bits.Refill()) return;
            const uint32_t header = bits.Peek() >> 16;
            bits.Drop(16);
            if (row && codes != width) PCD_FAULT(PCD_FAULT_ROW_CODES);
            codes = 0;
            const int plane = static_cast<int>(header >> 14);
            // The row number is 13 bits above the lowest one: a header of 0x0014 means plane 0,
            // row 10. A number equal to the height ends the stream.
            const int rowNumber = static_cast<int>((header >> 1) & 0x1FFF);
            if (rowNumber == height) return;
            if (rowNumber > height) {
                PCD_FAULT(PCD_FAULT_ROW_NUMBER);
                // Closes the row, so that later codes cannot land in the previous one.
                row = nullptr;
                if (!bits.FindSync()) return;
                continue;
            }
            if (plane >= 2) return;
            if (plane == 1) PCD_FAULT(PCD_FAULT_PLANE_CODE);
            row = luminance.Row(rowNumber);
        } else if (!row) {
            PCD_FAULT(PCD_FAULT_NO_SYNC);
            if (!bits.FindSync()) return;
        } else if (codes > width) {
            PCD_FAULT(PCD_FAULT_ROW_OVERRUN);
            if (!bits.FindSync()) return;
        } else {
            const PcdCode* code = FindCode(table, bits.Peek());
            if (!code) {
                PCD_FAULT(PCD_FAULT_NO_CODE);
                // Prevents a second fault for the row's code count at the next marker.
                codes = width;  // the row counts as complete
                if (!bits.FindSync()) return;
                continue;
            }
            // Clamped rather than wrapped: 250 with a correction of 10 gives 255. A code met when
            // the row is already full is consumed but not stored, and the next pass reports the
            // overrun unless a marker follows.
            if (codes < width) row[codes] = static_cast<uint8_t>(std::clamp(row[codes] + code->correction, 0, 255));
            bits.Drop(code->length);
            ++codes;
        }
    }
}

#undef PCD_FAULT
