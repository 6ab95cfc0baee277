#include "image/BmpFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/DepthConversion.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/Progress.h"
#include "platform/core/StringTable.h"
#include "platform/core/RegularFile.h"

using orv::ReadLe16;
using orv::ReadLe32;
using orv::WriteLe16;
using orv::WriteLe32;

namespace {

constexpr size_t kPiece = 32767;
constexpr uint32_t kStrReadingBmp = 55520;
constexpr uint32_t kStrWritingBmp = 55188;
constexpr uint32_t BI_ALPHABITFIELDS = 6;
constexpr uint64_t kFileHeaderSize = 14;
constexpr size_t kV5HeaderSize = 124;

// Random access to the bytes of one BMP file.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, uint8_t* dest, size_t n) = 0;
};

class MemorySource : public Source {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, uint8_t* dest, size_t n) override {
        if (offset > m_size || n > m_size - offset) return false;
        if (n) std::memcpy(dest, m_data + offset, n);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
};

class FdSource : public Source {
public:
    // Offsets count from the descriptor's position at construction.
    explicit FdSource(int fd) : m_fd(fd) {
        const off_t here = ::lseek(fd, 0, SEEK_CUR);
        struct stat st;
        if (here >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= here) {
            m_base = static_cast<uint64_t>(here);
            m_size = static_cast<uint64_t>(st.st_size) - m_base;
        }
    }
    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, uint8_t* dest, size_t n) override {
        if (offset > m_size || n > m_size - offset) return false;
        uint64_t at = m_base + offset;
        while (n > 0) {
            const ssize_t got = ::pread(m_fd, dest, n, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            dest += got;
            at += static_cast<uint64_t>(got);
            n -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_base = 0;
    uint64_t m_size = 0;
};

// Reads count bytes at offset in pieces with progress.
bool ReadPiecesWithProgress(Source& src, uint64_t offset, uint8_t* dest, size_t count) {
    const bool show = g_bShowProgress;
    if (show) BeginProgress(orv::LoadString(kStrReadingBmp));
    size_t done = 0;
    while (done < count) {
        const size_t n = std::min(kPiece, count - done);
        if (orv::ReadStopped() || !src.ReadAt(offset + done, dest + done, n)) {
            if (show) EndProgress();
            return false;
        }
        done += n;
        if (show) SetProgress(static_cast<uint32_t>(done), static_cast<uint32_t>(count));
    }
    if (show) EndProgress();
    return true;
}

// One colour channel described by a bit mask, scaled to 0..255 (v x 255 / largest value, as
// other decoders do), so that full intensity stays 255.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        max = m >> shift;
    }
    uint8_t Get(uint32_t pixel) const {
        if (max == 0) return 0;
        return static_cast<uint8_t>(uint64_t{(pixel & mask) >> shift} * 255 / max);
    }
};

struct Masks {
    uint32_t red = 0, green = 0, blue = 0, alpha = 0;
};

// What the headers say, checked.
struct Layout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bits = 0;              // bits per pixel in the file
    uint32_t compression = BI_RGB;
    bool core = false;         // 12-byte header with 3-byte table entries
    int32_t xRes = 0, yRes = 0;
    uint32_t colors = 0;       // table entries of the block
    uint32_t colorsInFile = 0; // entries present in the file (the rest stay black)
    uint64_t tableOffset = 0;
    uint64_t dataOffset = 0;
    uint32_t sizeImage = 0;
    Masks masks;
};

bool ParseHeaders(Source& src, Layout& L) {
    const uint64_t fileSize = src.Size();
    uint8_t fh[kFileHeaderSize];
    if (!src.ReadAt(0, fh, sizeof fh) || ReadLe16(fh) != 0x4D42) return false;
    const uint32_t offBits = ReadLe32(fh + 10);

    uint8_t hb[124] = {};
    if (!src.ReadAt(kFileHeaderSize, hb, 4)) return false;
    const uint32_t hs = ReadLe32(hb);
    // 64: the OS/2 version-2 header, whose first 40 bytes are laid out as the Windows one.
    if (hs != 12 && hs != 40 && hs != 52 && hs != 56 && hs != 64 && hs != 108 && hs != 124) return false;
    if (!src.ReadAt(kFileHeaderSize, hb, hs)) return false;

    uint64_t afterHeader = kFileHeaderSize + hs;
    if (hs == 12) {
        const BITMAPCOREHEADER h = ReadDibCoreHeader(hb);
        L.core = true;
        L.width = h.bcWidth;
        L.height = h.bcHeight;
        L.bits = h.bcBitCount;
        if (L.bits != 1 && L.bits != 4 && L.bits != 8 && L.bits != 24) return false;
    } else {
        const BITMAPINFOHEADER h = ReadDibInfoHeader(hb);
        L.width = h.biWidth;
        if (h.biHeight < 0) {
            if (h.biHeight == INT32_MIN) return false;
            L.topDown = true;
            L.height = -h.biHeight;
        } else {
            L.height = h.biHeight;
        }
        L.bits = h.biBitCount;
        L.compression = h.biCompression;
        L.xRes = h.biXPelsPerMeter;
        L.yRes = h.biYPelsPerMeter;
        L.colors = h.biClrUsed;
        L.sizeImage = h.biSizeImage;
        // OS/2 codes 3 and 4 are Huffman and 24-bit run lengths, not bit fields.
        if (hs == 64 && L.compression > BI_RLE8) return false;
        switch (L.compression) {
            case BI_RGB:
                if (L.bits != 1 && L.bits != 4 && L.bits != 8 && L.bits != 16 && L.bits != 24 && L.bits != 32)
                    return false;
                if (L.bits == 16) L.masks = {0x7C00, 0x03E0, 0x001F, 0};
                break;
            case BI_RLE8:
                if (L.bits != 8 || L.topDown) return false;
                break;
            case BI_BITFIELDS:
            case BI_ALPHABITFIELDS: {
                if (L.bits != 16 && L.bits != 32) return false;
                const size_t maskCount = L.compression == BI_ALPHABITFIELDS ? 4 : 3;
                uint8_t mb[16] = {};
                if (hs == 40) {
                    // The masks follow a 40-byte header.
                    if (!src.ReadAt(afterHeader, mb, 4 * maskCount)) return false;
                    afterHeader += 4 * maskCount;
                } else {
                    std::memcpy(mb, hb + 40, hs >= 56 ? 16 : 12);
                }
                L.masks.red = ReadLe32(mb);
                L.masks.green = ReadLe32(mb + 4);
                L.masks.blue = ReadLe32(mb + 8);
                L.masks.alpha = (maskCount == 4 || hs >= 56) ? ReadLe32(mb + 12) : 0;
                break;
            }
            default:  // RLE4, JPEG, PNG and unknown codings
                return false;
        }
    }
    if (L.width <= 0 || L.height <= 0 || L.width > kMaxDibSide || L.height > kMaxDibSide) return false;

    // A table above 256 entries is refused for palette pictures; true-colour pixels do not use
    // theirs, which is passed over.
    const uint64_t entry = L.core ? 3 : 4;
    uint64_t tableEntries = L.colors;
    if (L.bits > 8 && L.colors > 256) L.colors = 0;
    if (L.colors == 0 && L.bits <= 8) L.colors = tableEntries = 1u << L.bits;
    if (L.colors > 256) return false;
    L.tableOffset = afterHeader;
    L.colorsInFile = L.colors;
    if (offBits != 0) {
        if (offBits < L.tableOffset) return false;
        // A palette that runs past the pixel offset is read as far as the file goes, as other
        // readers do (the pixels are still read at the offset; missing entries stay black). The
        // unused table of true-colour pixels is cut at the offset.
        if (L.tableOffset + L.colors * entry > offBits) {
            const uint64_t end = L.bits <= 8 ? std::max<uint64_t>(fileSize, L.tableOffset) : offBits;
            L.colorsInFile = static_cast<uint32_t>(std::min<uint64_t>(L.colors, (end - L.tableOffset) / entry));
            if (L.bits > 8) L.colors = L.colorsInFile;
        }
    } else if (L.tableOffset + tableEntries * entry > fileSize) {
        return false;
    }
    if (L.tableOffset + L.colorsInFile * entry > fileSize) return false;
    L.dataOffset = offBits != 0 ? offBits : L.tableOffset + tableEntries * entry;
    return L.dataOffset <= fileSize;
}

// Output depth and whether the file's rows can be taken byte for byte.
int OutputBits(const Layout& L, bool& verbatim) {
    verbatim = true;
    if (L.compression == BI_RLE8) {
        verbatim = false;
        return 8;
    }
    // 16-bit pixels become 24 bits: the program's own code reads 16-bit blocks as 5-6-5,
    // which a 5-5-5 file is not.
    if (L.compression == BI_RGB && L.bits != 16) return L.bits;
    const Masks& m = L.masks;
    if (L.bits == 32 && m.red == 0xFF0000 && m.green == 0xFF00 && m.blue == 0xFF && m.alpha == 0xFF000000) return 32;
    verbatim = false;
    return m.alpha != 0 ? 32 : 24;
}

// Bit-field rows (in file order) into 24- or 32-bit rows of the block, bottom-up.
void ConvertBitfields(const Layout& L, const uint8_t* in, size_t inRow, uint8_t* out, size_t outRow, int outBits) {
    const Channel r(L.masks.red), g(L.masks.green), b(L.masks.blue), a(L.masks.alpha);
    for (int y = 0; y < L.height; ++y) {
        const uint8_t* s = in + static_cast<size_t>(y) * inRow;
        const int storedRow = L.topDown ? L.height - 1 - y : y;
        uint8_t* d = out + static_cast<size_t>(storedRow) * outRow;
        for (int x = 0; x < L.width; ++x) {
            const uint32_t p = L.bits == 16 ? ReadLe16(s + 2 * x) : ReadLe32(s + 4 * x);
            uint8_t* o = d + static_cast<size_t>(x) * (outBits / 8);
            o[0] = b.Get(p);
            o[1] = g.Get(p);
            o[2] = r.Get(p);
            if (outBits == 32) o[3] = a.Get(p);
        }
    }
}

void FlipRows(uint8_t* rows, size_t rowBytes, int height) {
    std::vector<uint8_t> tmp(rowBytes);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rows + static_cast<size_t>(top) * rowBytes;
        uint8_t* b = rows + static_cast<size_t>(bottom) * rowBytes;
        std::memcpy(tmp.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, tmp.data(), rowBytes);
    }
}

PackedDib ReadBmp(Source& src) {
    Layout L;
    if (!ParseHeaders(src, L)) return nullptr;
    const uint64_t fileSize = src.Size();

    bool verbatim;
    const int outBits = OutputBits(L, verbatim);
    const size_t outRow = DibRowBytes(L.width, outBits);
    const size_t outPixels = outRow * static_cast<size_t>(L.height);
    const size_t bitsOffset = kDibInfoHeaderSize + 4 * size_t{L.colors};
    if (outPixels > kMaxDibBytes - bitsOffset) return nullptr;

    // Pixel data in the file.
    size_t dataBytes;
    if (L.compression == BI_RLE8) {
        const uint64_t rest = fileSize - L.dataOffset;
        dataBytes = L.sizeImage != 0 ? L.sizeImage : static_cast<size_t>(std::min<uint64_t>(rest, kMaxDibBytes));
        if (dataBytes > rest || dataBytes > kMaxDibBytes) return nullptr;
    } else {
        dataBytes = DibRowBytes(L.width, L.bits) * static_cast<size_t>(L.height);
        if (dataBytes > fileSize - L.dataOffset) return nullptr;
    }

    PackedDib dib = PackedDib::Allocate(bitsOffset + outPixels);
    if (!dib) return dib;
    BITMAPINFOHEADER h;
    h.biWidth = L.width;
    h.biHeight = L.height;
    h.biBitCount = static_cast<uint16_t>(outBits);
    h.biSizeImage = static_cast<uint32_t>(outPixels);
    h.biXPelsPerMeter = L.xRes;
    h.biYPelsPerMeter = L.yRes;
    h.biClrUsed = L.colors;
    h.biClrImportant = L.colors;
    WriteDibInfoHeader(dib.Data(), h);

    // Colour table, widened to 4-byte entries with the reserved byte 0.
    if (L.colorsInFile) {
        const size_t entry = L.core ? 3 : 4;
        std::vector<uint8_t> table(L.colorsInFile * entry);
        if (!src.ReadAt(L.tableOffset, table.data(), table.size())) return nullptr;
        uint8_t* t = dib.Data() + kDibInfoHeaderSize;
        for (size_t i = 0; i < L.colorsInFile; ++i) std::memcpy(t + 4 * i, table.data() + i * entry, 3);
    }

    uint8_t* rows = dib.Data() + bitsOffset;
    if (verbatim) {
        if (!ReadPiecesWithProgress(src, L.dataOffset, rows, dataBytes)) return nullptr;
        if (L.topDown) FlipRows(rows, outRow, L.height);
        return dib;
    }
    std::vector<uint8_t> data(dataBytes);
    if (!ReadPiecesWithProgress(src, L.dataOffset, data.data(), dataBytes)) return nullptr;
    if (L.compression == BI_RLE8) {
        if (!DecodeRle8(h, rows, outPixels, data.data(), data.size())) return nullptr;
    } else
        ConvertBitfields(L, data.data(), DibRowBytes(L.width, L.bits), rows, outRow, outBits);
    return dib;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reading

PackedDib ReadBmpFromMemory(const uint8_t* data, size_t size) {
    if (!data) return nullptr;
    MemorySource src(data, size);
    return ReadBmp(src);
}

PackedDib ReadBmpFromHandle(int fd) {
    if (fd < 0) return nullptr;
    FdSource src(fd);
    return ReadBmp(src);
}

PackedDib ReadDibFile(const std::filesystem::path& path) {
    const int fd = orv::OpenRegularFileForRead(path);
    if (fd < 0) return nullptr;
    PackedDib dib = ReadBmpFromHandle(fd);
    ::close(fd);
    if (dib && GetDibBitCount(dib.Data()) == 32 && !DibHasAlpha(dib)) {
        PackedDib rgb = ConvertDibTo24(dib);
        if (rgb) return rgb;
    }
    return dib;
}

bool ReadBmpWithProgress(int fd, uint8_t* dest, size_t count) {
    const bool show = g_bShowProgress;
    if (show) BeginProgress(orv::LoadString(kStrReadingBmp));
    size_t done = 0;
    while (done < count) {
        const size_t want = std::min(kPiece, count - done);
        const ssize_t got = ::read(fd, dest + done, want);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (show) EndProgress();
            return false;
        }
        done += static_cast<size_t>(got);
        if (show) SetProgress(static_cast<uint32_t>(done), static_cast<uint32_t>(count));
    }
    if (show) EndProgress();
    return true;
}

bool DecodeRle8(const BITMAPINFOHEADER& header, uint8_t* rows, size_t rowsBytes, const uint8_t* codes,
                size_t codeBytes) {
    if (!rows || !codes || header.biWidth <= 0) return false;
    const size_t stride = (static_cast<size_t>(header.biWidth) + 3) & ~size_t{3};
    const size_t height = header.biHeight == INT32_MIN ? 0 : static_cast<size_t>(std::abs(header.biHeight));
    const size_t end = std::min(rowsBytes, stride * height);
    // Codes that reach the last row's last pixel made the whole picture, marked at its end or not.
    const size_t whole = end - std::min(end, stride - static_cast<size_t>(header.biWidth));
    size_t pos = 0;    // output position in the rows
    size_t col = 0;    // pixels written in the current row
    size_t in = 0;
    while (in + 2 <= codeBytes && pos < end) {
        const uint8_t count = codes[in], value = codes[in + 1];
        in += 2;
        if (count != 0) {
            const size_t n = std::min<size_t>(count, end - pos);
            std::memset(rows + pos, value, n);
            pos += count;
            col += count;
            continue;
        }
        switch (value) {
            case 0:  // end of line
                if (col <= stride)
                    pos += stride - col;
                else  // a run went past the row: go on at the next row start
                    pos = (pos + stride - 1) / stride * stride;
                col = 0;
                break;
            case 1:  // end of bitmap
                return true;
            case 2: {  // delta
                if (in + 2 > codeBytes) return pos >= whole;
                const size_t dx = codes[in], dy = codes[in + 1];
                in += 2;
                pos += dx + dy * stride;
                col += dx;
                break;
            }
            default: {  // absolute run
                const size_t n = value;
                if (in + n > codeBytes) return pos >= whole;
                if (pos < end) std::memcpy(rows + pos, codes + in, std::min(n, end - pos));
                in += n + (n & 1);
                pos += n;
                col += n;
                break;
            }
        }
    }
    return pos >= whole;
}

// ---------------------------------------------------------------------------------------------
// Writing

size_t WriteBmpWithProgress(int fd, const uint8_t* src, size_t count) {
    const bool show = g_bShowProgress;
    if (show) BeginProgress(orv::LoadString(kStrWritingBmp));
    auto writeAll = [fd](const uint8_t* p, size_t n) {
        while (n > 0) {
            const ssize_t put = ::write(fd, p, n);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            p += put;
            n -= static_cast<size_t>(put);
        }
        return true;
    };
    size_t done = 0;
    while (count - done > kPiece) {
        // A write the user stopped gives up here; the caller leaves the old file.
        if (orv::ReadStopped() || !writeAll(src + done, kPiece)) {
            if (show) EndProgress();
            return 0;
        }
        done += kPiece;
        if (show) SetProgress(static_cast<uint32_t>(done), static_cast<uint32_t>(count));
    }
    if (!writeAll(src + done, count - done)) {
        if (show) EndProgress();
        return 0;
    }
    if (show) {
        SetProgress(static_cast<uint32_t>(count), static_cast<uint32_t>(count));
        EndProgress();
    }
    return count;
}

uint16_t WriteBmpFile(const PackedDib& dib, const std::filesystem::path& path) {
    if (!dib) return kBmpWriteNoBitmap;
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.headerSize != kDibInfoHeaderSize || info.height == 0 || info.width == 0)
        return kBmpWriteBadBitmap;
    BITMAPINFOHEADER h = ReadDibInfoHeader(dib.Data());
    size_t imageBytes;
    if (h.biCompression == BI_RLE8 || h.biCompression == BI_RLE4) {
        imageBytes = h.biSizeImage;
        if (imageBytes > dib.Size() - info.bitsOffset) return kBmpWriteBadBitmap;
    } else if (h.biCompression == BI_RGB) {
        imageBytes = info.pixelBytes;
        h.biSizeImage = static_cast<uint32_t>(imageBytes);
    } else {
        return kBmpWriteBadBitmap;  // bit-field masks are not part of the block's layout
    }
    const size_t tableBytes = info.bitsOffset - kDibInfoHeaderSize;
    // Alpha goes out with a header that carries it (version 5, an alpha mask): under the 40-byte
    // header other readers take the fourth byte for padding and show the picture opaque. A block
    // whose fourth bytes are all 0 has no alpha and keeps the short header.
    bool alpha = false;
    if (h.biBitCount == 32 && h.biCompression == BI_RGB)
        for (size_t i = 3; i < imageBytes && !alpha; i += 4) alpha = dib.Data()[info.bitsOffset + i] != 0;
    const size_t headerBytes = alpha ? kV5HeaderSize : kDibInfoHeaderSize;

    orv::AtomicSaveFile file(path);
    if (!file.IsOpen()) return kBmpWriteFailed;
    uint8_t head[kFileHeaderSize + kV5HeaderSize] = {};
    WriteLe16(head, 0x4D42);
    WriteLe32(head + 2, static_cast<uint32_t>(kFileHeaderSize + headerBytes + tableBytes + imageBytes));
    WriteLe32(head + 10, static_cast<uint32_t>(kFileHeaderSize + headerBytes + tableBytes));
    WriteDibInfoHeader(head + kFileHeaderSize, h);
    if (alpha) {
        uint8_t* v5 = head + kFileHeaderSize;
        WriteLe32(v5, static_cast<uint32_t>(kV5HeaderSize));
        WriteLe32(v5 + 16, BI_BITFIELDS);
        WriteLe32(v5 + 40, 0x00FF0000);  // red, green, blue and alpha masks
        WriteLe32(v5 + 44, 0x0000FF00);
        WriteLe32(v5 + 48, 0x000000FF);
        WriteLe32(v5 + 52, 0xFF000000);
        WriteLe32(v5 + 56, 0x73524742);  // 'sRGB'
        WriteLe32(v5 + 108, 4);          // LCS_GM_IMAGES
    }
    if (!file.Write(head, kFileHeaderSize + headerBytes)) return kBmpWriteFailed;
    const size_t rest = tableBytes + imageBytes;
    if (rest != 0 && WriteBmpWithProgress(file.Fd(), dib.Data() + kDibInfoHeaderSize, rest) != rest)
        return kBmpWriteFailed;
    return file.Commit() ? kBmpWriteOk : kBmpWriteFailed;
}
