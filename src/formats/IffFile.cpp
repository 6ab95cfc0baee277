/*
 * Turns an IFF picture, read whole into memory, into a bottom-up bitmap. The chunk walk collects
 * header fields and colours and stops at the first BODY, so a header or colour map counts only
 * when it comes before the body. Sizes are checked against the body before the bitmap is created;
 * then each row is unpacked into one reused buffer and rearranged into pixels. The body cursor
 * moves on from row to row, so rows must be read in order, top row first.
 */
#include "formats/IffFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/FormatBytes.h"
#include "formats/ReaderProgress.h"
#include "formats/FormatStrings.h"
#include "image/DibRows.h"

namespace {

bool IsId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Depth of the result from the number of planes: 1, 4, 8, or 24 beyond eight planes.
int IffDepth(int planes) {
    // Plane counts between two depths take the larger one: three planes go into 4-bit pixels whose
    // top bit stays 0.
    if (planes <= 1) return 1;
    if (planes <= 4) return 4;
    if (planes <= 8) return 8;
    return 24;
}

// Decodes one body row of rowBytes bytes: plain, or ByteRun1 (runs that pass the row's end are
// cut there). False when the body ends before the row is complete.
bool ReadBodyRow(orv::ByteCursor& in, bool compressed, uint8_t* row, size_t rowBytes) {
    std::memset(row, 0, rowBytes);
    if (!compressed) return in.Bytes(row, rowBytes);
    size_t done = 0;
    uint8_t n = 0;
    while (done < rowBytes) {
        if (!in.U8(n)) return false;
        // A literal run: a control byte of 2 copies the next three bytes. The value 128 fits
        // neither branch and yields nothing.
        if (n < 128) {
            const size_t count = size_t{n} + 1;
            if (!in.Has(count)) return false;
            const size_t keep = std::min(count, rowBytes - done);
            std::memcpy(row + done, in.Here(), keep);
            // The whole run is consumed even when only part of it fitted, so the next row starts
            // at a control byte.
            in.Skip(count);
            done += keep;
        } else if (n > 128) {
            uint8_t value = 0;
            if (!in.U8(value)) return false;
            // A control byte of 254 repeats the value 257 - 254 = 3 times.
            const size_t count = std::min<size_t>(257 - n, rowBytes - done);
            std::memset(row + done, value, count);
            done += count;
        }
    }
    return true;
}

}  // namespace

PackedDib ReadIffFile(const std::string& path) {
    std::vector<uint8_t> file;
    if (!orv::ReadFileBytes(path, file)) return nullptr;
    orv::FormatBeginProgressId(orv::IDS_READING);
    // The destructor closes the progress display on each return below, failures included.
    struct ProgressEnd {
        ~ProgressEnd() { orv::FormatEndProgress(); }
    } progressEnd;

    orv::ByteCursor in(file);
    if (!in.Has(12)) return nullptr;
    const uint8_t* group = in.Here();
    if (!IsId(group, "FORM") && !IsId(group, "LIST") && !IsId(group, "CAT ")) return nullptr;
    if (IsId(group + 8, "AIFF")) return nullptr;
    // "PBM " forms keep one byte per pixel instead of bit planes.
    const bool chunky = IsId(group + 8, "PBM ");
    in.Skip(12);

    int width = 0, height = 0, planes = 0, masking = 0;
    bool compressed = false, haveHeader = false;
    uint8_t colours[768] = {};
    orv::ByteCursor body;
    for (;;) {
        uint8_t id[4];
        uint32_t length = 0;
        if (!in.Bytes(id, 4) || !in.BeU32(length)) return nullptr;  // no body
        const size_t start = in.Pos();
        if (IsId(id, "BODY")) {
            // A length that runs past the end of the file is cut to the bytes that are there.
            body = orv::ByteCursor(in.Here(), std::min<size_t>(length, in.Remaining()));
            break;
        }
        if (IsId(id, "BMHD")) {
            uint8_t b[20];
            if (!in.Bytes(b, sizeof b)) return nullptr;
            width = b[0] << 8 | b[1];
            height = b[2] << 8 | b[3];
            planes = b[8];
            masking = b[9];
            compressed = b[10] != 0;
            haveHeader = true;
        } else if (IsId(id, "CMAP")) {
            // A map shorter than 256 colours leaves the rest black, and a later map replaces an
            // earlier one entirely.
            std::memset(colours, 0, sizeof colours);
            const size_t n = std::min<size_t>(length, sizeof colours);
            if (!in.Bytes(colours, n)) return nullptr;
        }
        // Chunks are padded to an even length: 5 bytes of data advance by 6. The sum has 64 bits
        // so that a huge length cannot wrap back into the file, and the step is counted from the
        // chunk's start, whatever was read of it.
        const uint64_t next = static_cast<uint64_t>(start) + length + (length & 1u);
        if (!in.Seek(std::min<uint64_t>(next, in.Size()))) return nullptr;
    }
    if (!haveHeader || width == 0 || height == 0 || planes == 0) return nullptr;
    if (chunky && planes != 8) return nullptr;

    const int depth = IffDepth(planes);
    // Rows are padded to 16 bits: a width of 17 takes 4 bytes per plane, or 18 bytes when chunky.
    const size_t planeRowBytes = chunky ? (static_cast<size_t>(width) + 1) / 2 * 2
                                        : (static_cast<size_t>(width) + 15) / 16 * 2;
    // A mask plane (masking 1) follows the colour planes of each row and is not used.
    const size_t storedPlanes = chunky ? 1 : static_cast<size_t>(planes) + (masking == 1 ? 1 : 0);
    const size_t bodyRowBytes = planeRowBytes * storedPlanes;
    // ByteRun1 gives at most 128 bytes from two: far shorter data cannot be this picture.
    if (static_cast<uint64_t>(bodyRowBytes) * static_cast<uint64_t>(height) / 64 > body.Size() + 64) return nullptr;

    PackedDib dib = CreateDib(width, height, static_cast<uint16_t>(depth));
    if (!dib) return nullptr;
    if (depth <= 8) {
        auto* table = reinterpret_cast<RGBQUAD*>(dib.Data() + kDibInfoHeaderSize);
        for (int i = 0; i < (1 << depth); ++i)
            table[i] = RGBQUAD{colours[3 * i + 2], colours[3 * i + 1], colours[3 * i], 0};
    }

    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(dib, stride);
    std::vector<uint8_t> row(bodyRowBytes);
    for (int r = 0; r < height; ++r) {
        if (!ReadBodyRow(body, compressed, row.data(), bodyRowBytes)) return nullptr;
        uint8_t* out = bits + stride * static_cast<size_t>(height - 1 - r);
        if (chunky) {
            std::memcpy(out, row.data(), static_cast<size_t>(width));
        } else if (depth == 1) {
            // One plane already has the bitmap's bit order. For a width of 10, 0xFF00 >> 2 leaves
            // 0xC0 in the low byte and keeps two pixels of byte 1.
            std::memcpy(out, row.data(), std::min(planeRowBytes, stride));
            // Bits past the width stay 0.
            if (width % 8) out[width / 8] = static_cast<uint8_t>(out[width / 8] & (0xFF00 >> (width % 8)));
            std::memset(out + (width + 7) / 8, 0, stride - static_cast<size_t>((width + 7) / 8));
        } else {
            for (int x = 0; x < width; ++x) {
                const size_t byte = static_cast<size_t>(x) >> 3;
                const int shift = 7 - (x & 7);
                uint32_t value = 0;
                // Planes past the 24th are read with the row but add nothing to the pixel.
                const int used = std::min(planes, 24);
                for (int k = 0; k < used; ++k)
                    value |= static_cast<uint32_t>((row[static_cast<size_t>(k) * planeRowBytes + byte] >> shift) & 1) << k;
                if (depth == 4) {
                    // Even x fills the high nibble, odd x the low one, each keeping the other.
                    uint8_t& o = out[x / 2];
                    o = static_cast<uint8_t>(x & 1 ? (o & 0xF0) | value : (o & 0x0F) | (value << 4));
                } else if (depth == 8) {
                    out[x] = static_cast<uint8_t>(value);
                } else {
                    out[3 * x + 0] = static_cast<uint8_t>(value >> 16);  // blue: planes 16 to 23
                    out[3 * x + 1] = static_cast<uint8_t>(value >> 8);
                    out[3 * x + 2] = static_cast<uint8_t>(value);  // red: planes 0 to 7
                }
            }
        }
        orv::FormatSetProgress(static_cast<uint64_t>(r) + 1, static_cast<uint64_t>(height));
    }
    return dib;
}
