/*
 * Turns a packed bitmap block into a form the pixel kernels can read row by row. OpenDibRows
 * checks the header, colour table and pixel area against the block size and fills a DibRows that
 * points into the block, so the block must outlive the view. DecodeRowBgra then expands stretches
 * of its rows, relying on those checks instead of repeating them. The two small accessors at the
 * end give write access to blocks the program has just created.
 */
#include "image/DibRows.h"

namespace orv {

bool OpenDibRows(const PackedDib& dib, DibRows& rows)
{
    // Cleared first and filled again only after every check has passed, so a failed call leaves
    // null bits and zero sizes.
    rows.bits = nullptr;
    rows.stride = 0;
    rows.width = rows.height = rows.bitCount = rows.tableColors = 0;
    if (!dib || dib.Size() < 4)
        return false;
    const uint8_t* p = dib.Data();
    const size_t size = dib.Size();
    const uint32_t headerSize = ReadLe32(p);
    int64_t width = 0;
    int64_t height = 0;
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    uint32_t clrUsed = 0;
    size_t entrySize = 4;
    if (headerSize == kDibInfoHeaderSize) {
        if (size < kDibInfoHeaderSize)
            return false;
        const BITMAPINFOHEADER h = ReadDibInfoHeader(p);
        width = h.biWidth;
        height = h.biHeight;
        bitCount = h.biBitCount;
        compression = h.biCompression;
        clrUsed = h.biClrUsed;
    } else {
        if (size < kDibCoreHeaderSize)
            return false;
        const BITMAPCOREHEADER h = ReadDibCoreHeader(p);
        width = h.bcWidth;
        height = h.bcHeight;
        bitCount = h.bcBitCount;
        entrySize = 3;
    }
    // A negative height, the mark of a top-down block, is refused here, so stored row 0 is the
    // bottom row for every caller.
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide)
        return false;
    switch (bitCount) {
    case 1: case 4: case 8: case 15: case 16: case 24: case 32: break;
    default: return false;
    }
    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return false;

    // A count of 0 means a full table, 16 entries at 4 bits for example, and none above 8 bits. A
    // nonzero count at 24 bits still moves the pixels back by that many entries.
    size_t tableColors = clrUsed;
    if (headerSize != kDibInfoHeaderSize || clrUsed == 0)
        tableColors = bitCount <= 8 ? (size_t{1} << bitCount) : 0;
    // Dividing the size instead of multiplying the count keeps tableBytes below from overflowing
    // on a huge count.
    if (tableColors > size / entrySize)
        return false;
    const size_t headerBytes = headerSize == kDibInfoHeaderSize ? kDibInfoHeaderSize : kDibCoreHeaderSize;
    const size_t tableBytes = tableColors * entrySize;
    const size_t bitsOffset = compression == BI_BITFIELDS ? headerBytes + 12 : headerBytes + tableBytes;
    // 15-bit pixels are stored as 16-bit words.
    const size_t stride = DibRowBytes(static_cast<int>(width), bitCount == 15 ? 16 : bitCount);
    // The order matters: bitsOffset is known not to exceed size before the subtraction, which
    // would otherwise wrap around.
    if (headerBytes + tableBytes > size || bitsOffset > size ||
        stride * static_cast<size_t>(height) > size - bitsOffset)
        return false;

    rows.bits = p + bitsOffset;
    rows.stride = stride;
    rows.width = static_cast<int>(width);
    rows.height = static_cast<int>(height);
    rows.bitCount = bitCount;
    rows.tableColors = static_cast<int>(tableColors < 256 ? tableColors : 256);
    const int lookups = bitCount <= 8 ? 1 << bitCount : 0;
    for (int i = 0; i < lookups; ++i) {
        if (i < rows.tableColors) {
            const uint8_t* t = p + headerBytes + entrySize * static_cast<size_t>(i);
            // Only three bytes are read, so the same line serves 3-byte and 4-byte entries.
            rows.table[i] = RGBQUAD{t[0], t[1], t[2], 0};
        } else {
            rows.table[i] = RGBQUAD{};
        }
    }
    return true;
}

namespace {

inline void PutTable(const DibRows& rows, unsigned index, uint8_t* out)
{
    const RGBQUAD& q = rows.table[index];
    out[0] = q.rgbBlue;
    out[1] = q.rgbGreen;
    out[2] = q.rgbRed;
    out[3] = 255;
}

}  // namespace

// Does no bounds checks: first and count must stay within the row width, storedRow within the
// height, and out must hold 4 * count bytes.
void DecodeRowBgra(const DibRows& rows, int storedRow, int first, int count, uint8_t* out)
{
    const uint8_t* row = rows.Row(storedRow);
    const int end = first + count;
    switch (rows.bitCount) {
    case 1:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        for (int x = first; x < end; ++x, out += 4)
            PutTable(rows, (row[x >> 3] >> (7 - (x & 7))) & 1, out);
        break;
    case 4:
        // Even columns sit in the high half of the byte, odd ones in the low half.
        for (int x = first; x < end; ++x, out += 4)
            PutTable(rows, (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4), out);
        break;
    case 8:
        for (int x = first; x < end; ++x, out += 4)
            PutTable(rows, row[x], out);
        break;
    case 15:
        for (int x = first; x < end; ++x, out += 4) {
            const unsigned w = ReadLe16(row + 2 * x);
            out[0] = static_cast<uint8_t>((w & 0x1F) << 3);
            out[1] = static_cast<uint8_t>(((w & 0x3E0) >> 5) << 3);
            out[2] = static_cast<uint8_t>(((w & 0x7C00) >> 10) << 3);
            out[3] = 255;
        }
        break;
    case 16:
        for (int x = first; x < end; ++x, out += 4) {
            const unsigned w = ReadLe16(row + 2 * x);
            // Full blue or red, 31, becomes 248, and full green, 63, becomes 252, so white does
            // not decode to 255.
            out[0] = static_cast<uint8_t>((w & 0x1F) << 3);
            out[1] = static_cast<uint8_t>(((w & 0x7E0) >> 5) << 2);
            out[2] = static_cast<uint8_t>((w >> 11) << 3);
            out[3] = 255;
        }
        break;
    case 24:
        for (const uint8_t* s = row + 3 * first; s != row + 3 * end; s += 3, out += 4) {
            out[0] = s[0];
            out[1] = s[1];
            out[2] = s[2];
            out[3] = 255;
        }
        break;
    case 32:
        for (const uint8_t* s = row + 4 * first; s != row + 4 * end; s += 4, out += 4) {
            out[0] = s[0];
            out[1] = s[1];
            out[2] = s[2];
            out[3] = s[3];
        }
        break;
    default:
        break;
    }
}

uint8_t* DibPixelsOf(PackedDib& dib, size_t& stride)
{
    uint8_t* p = dib.Data();
    stride = DibRowBytes(GetDibWidth(p), GetDibBitCount(p));
    return GetDibBits(p);
}

RGBQUAD* DibTableOf(PackedDib& dib)
{
    return reinterpret_cast<RGBQUAD*>(dib.Data() + kDibInfoHeaderSize);
}

}  // namespace orv
