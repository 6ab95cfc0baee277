/*
 * Decodes a Targa picture into a packed bitmap with its bottom row first. The stream half hands
 * out bytes from one buffer that it refills by sliding the unread rest to the front, and it
 * carries the run-length packet state from pixel to pixel. The reading half uses that stream
 * strictly forwards: header, identification text, colour map, then one row after another. Each row
 * is built in a scratch buffer, mirrored if needed and copied to its place in the bitmap. A 32-bit
 * result gets a last pass that may turn it into a 24-bit one.
 */
#include "formats/TargaFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "formats/ReaderProgress.h"
#include "image/DibRows.h"
#include "util/CFile.h"

// The sizes are checked before the file is touched. All buffer and packet state is then reset, so
// nothing left from an earlier file can leak into the first pixel of this one.
bool TgaReadStream::Open(const std::string& path, size_t bufferSize, size_t chunkSize, size_t defaultSize) {
    if (bufferSize == 0 || chunkSize == 0 || defaultSize == 0 || !m_file.Open(path, CFile::modeRead)) return false;
    m_chunkSize = chunkSize;
    m_defaultSize = defaultSize;
    m_buffer.assign(bufferSize, 0);
    m_pos = m_held = 0;
    m_packetLeft = 0;
    m_packetIsRun = false;
    m_runValue = 0;
    m_ranOut = false;
    return true;
}

int64_t TgaReadStream::FileLength() { return m_file.GetLength(); }

// Slides the unread bytes to the front and appends at least one chunk behind them. The move
// overwrites bytes already handed out, which is why a pointer from Bytes lasts only until the next
// read. `wanted` must not be below m_held, as the unsigned subtraction would wrap; both callers
// ask only when they hold too little. False means that nothing more could be read.
bool TgaReadStream::Fill(size_t wanted) {
    if (m_pos > 0 && m_held > 0) std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_held);
    m_pos = 0;
    const size_t read = std::max(m_chunkSize, wanted - m_held);
    if (m_buffer.size() < m_held + read) m_buffer.resize(m_held + read);
    const size_t got = m_file.Read(m_buffer.data() + m_held, read);
    m_held += got;
    return got > 0;
}

// The result is an int so that -1 for the end stays distinct from a data byte of 255.
int TgaReadStream::Byte() {
    if (m_held == 0 && !Fill(1)) return -1;
    --m_held;
    return m_buffer[m_pos++];
}

size_t TgaReadStream::Bytes(size_t count, const uint8_t** data) {
    // A count of 0 means the default size, not nothing, so a caller with nothing to skip must not
    // call at all.
    if (count == 0) count = m_defaultSize;
    // One read may deliver less than asked, so filling goes on until the request is met or a read
    // brings nothing. What is held then is still handed out, and callers detect a short file by
    // comparing the returned count.
    while (m_held < count)
        if (!Fill(count)) break;
    const size_t n = std::min(count, m_held);
    if (data) *data = m_buffer.data() + m_pos;
    m_pos += n;
    m_held -= n;
    return n;
}

// Builds the value from the lowest byte up: bytes 0x34, 0x12 give 0x1234. At the end of the file
// the partial value is returned and m_ranOut stays set, so the caller can check once per row
// instead of once per pixel.
uint32_t TgaReadStream::Value(int bytesPerPixel) {
    uint32_t v = 0;
    for (int i = 0; i < bytesPerPixel; ++i) {
        const int b = Byte();
        if (b < 0) {
            m_ranOut = true;
            return v;
        }
        v |= static_cast<uint32_t>(b) << (8 * i);
    }
    return v;
}

// A header byte opens each packet: its low seven bits hold the pixel count less one, and its top
// bit marks a run. 0x83 is a run of four pixels whose value is read once, and 0x02 is three pixels
// that are each read on their own. The state outlives the call, so a packet may continue across
// the end of a row.
uint32_t TgaReadStream::RlePixel(int bytesPerPixel) {
    if (m_packetLeft == 0) {
        const int header = Byte();
        if (header < 0) {
            m_ranOut = true;
            return 0;
        }
        const int h = header;
        m_packetLeft = (h & 0x7F) + 1;
        m_packetIsRun = (h & 0x80) != 0;
        if (m_packetIsRun) m_runValue = Value(bytesPerPixel);
    }
    --m_packetLeft;
    return m_packetIsRun ? m_runValue : Value(bytesPerPixel);
}

namespace {

// A request of up to 6144 bytes never grows the buffer: a refill happens with fewer bytes than
// that held, and 6144 + 8192 is 14336.
constexpr size_t kBufferBytes = 14336;
constexpr size_t kChunkBytes = 8192;
constexpr size_t kRequestBytes = 6144;

// A 32-bit picture whose alpha bytes are all 0 as a 24-bit one; any other picture as it is.
PackedDib DropUnusedAlpha(PackedDib dib, int width, int height) {
    // `bits` points into `dib`, so the source has to stay alive until the copy below is finished.
    // The first alpha byte that is not 0 ends the scan and gives the picture back unchanged.
    size_t stride = 0;
    const uint8_t* bits = orv::DibPixelsOf(dib, stride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bits + stride * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x)
            if (row[4 * x + 3] != 0) return dib;
    }
    PackedDib opaque = CreateDib(width, height, 24);
    if (!opaque) return nullptr;
    size_t outStride = 0;
    uint8_t* out = orv::DibPixelsOf(opaque, outStride);
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = bits + stride * static_cast<size_t>(y);
        uint8_t* dst = out + outStride * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x) std::memcpy(dst + 3 * x, row + 4 * x, 3);
    }
    return opaque;
}

enum class TgaKind { Mapped, TrueColor, Grey };

// Stretches 0..31 over the full byte range, rounding down: 31 gives 255 and 16 gives 131.
uint8_t Expand5(unsigned v) { return static_cast<uint8_t>(v * 255 / 31); }

}  // namespace

PackedDib ReadTgaFile(const std::string& path) {
    // The stream and its packet state belong to this call: thumbnails read on several threads.
    TgaReadStream stream;
    if (!stream.Open(path, kBufferBytes, kChunkBytes, kRequestBytes)) return nullptr;
    const int64_t fileSize = stream.FileLength();

    orv::FormatBeginProgress("");
    // Ends the progress display on every way out below, including the many early returns.
    struct ProgressEnd {
        ~ProgressEnd() { orv::FormatEndProgress(); }
    } progressEnd;

    const uint8_t* h = nullptr;
    if (stream.Bytes(18, &h) != 18) return nullptr;
    // `h` points into the stream's buffer, so all header fields are copied out here, before the
    // next read can move the bytes.
    const int idLength = h[0];
    const bool hasMap = h[1] != 0;
    const int imageType = h[2];
    const int mapLength = orv::ReadLe16(h + 5);
    const int mapEntryBits = h[7];
    const int width = orv::ReadLe16(h + 12);
    const int height = orv::ReadLe16(h + 14);
    // 15-bit pixels occupy two bytes; without this the division by 8 below would give one.
    const int pixelBits = h[16] == 15 ? 16 : h[16];
    const bool topFirst = (h[17] & 0x20) != 0;
    const bool rightFirst = (h[17] & 0x10) != 0;
    const int attributeBits = h[17] & 0x0F;
    const int bpp = pixelBits / 8;

    TgaKind kind;
    const bool rle = imageType >= 9;
    switch (imageType) {
        case 1:
        case 9:
            if (bpp != 1 && bpp != 2) return nullptr;
            kind = TgaKind::Mapped;
            break;
        case 2:
        case 10:
            if (bpp < 2 || bpp > 4) return nullptr;
            kind = TgaKind::TrueColor;
            break;
        case 3:
        case 11:
            if (bpp != 1) return nullptr;
            kind = TgaKind::Grey;
            break;
        default:
            return nullptr;
    }
    if (width == 0 || height == 0) return nullptr;

    // Data far shorter than the picture needs is refused before anything is allocated: an
    // uncompressed picture must be all there, a run-length one needs at least one packet of
    // 128 pixels per 128 pixels.
    const int mapEntryBytes = (mapEntryBits + 7) / 8;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The offset of the first pixel. A map of 256 entries of 15 bits takes two bytes per entry, so
    // without identification text the pixels start at 18 + 512 = 530.
    const uint64_t before = 18u + static_cast<uint64_t>(idLength) +
                            (hasMap ? static_cast<uint64_t>(mapLength) * static_cast<uint64_t>(mapEntryBytes) : 0);
    // For 640 x 480 pixels of three bytes, a plain file needs 921600 bytes, while a run-length one
    // needs at least 2400 packets of four bytes, 9600 in all. The 64-bit arithmetic cannot
    // overflow, as both sides are at most 65535.
    const uint64_t minimum = rle ? (pixels + 127) / 128 * static_cast<uint64_t>(1 + bpp) : pixels * static_cast<uint64_t>(bpp);
    if (fileSize < 0 || before + minimum > static_cast<uint64_t>(fileSize)) return nullptr;

    // 32-bit pixels carry alpha, plain or run-length coded alike. Without 8 attribute bits in the
    // descriptor the fourth byte counts only when some pixel uses it: writers that leave it 0
    // mean an opaque picture.
    const bool alpha = kind == TgaKind::TrueColor && bpp == 4;
    const bool alphaDeclared = alpha && attributeBits == 8;
    const int outBits = alpha ? 32 : kind == TgaKind::TrueColor ? 24 : 8;
    const int outBytes = outBits / 8;
    PackedDib dib = CreateDib(width, height, static_cast<uint16_t>(outBits));
    if (!dib) return nullptr;
    std::vector<uint8_t> row(static_cast<size_t>(width) * (outBits / 8));

    if (idLength > 0 && stream.Bytes(static_cast<size_t>(idLength), nullptr) != static_cast<size_t>(idLength))
        return nullptr;

    RGBQUAD palette[256] = {};
    // The map is consumed even when the pixels do not use it, because the stream must stand at the
    // first pixel afterwards. Its entry depth matters only for mapped pictures.
    if (hasMap && mapLength > 0) {
        const size_t mapBytes = static_cast<size_t>(mapLength) * static_cast<size_t>(mapEntryBytes);
        const uint8_t* map = nullptr;
        if (stream.Bytes(mapBytes, &map) != mapBytes) return nullptr;
        if (kind == TgaKind::Mapped) {
            if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32) return nullptr;
            // Entries past the 256th are ignored, and those the file does not supply stay black.
            for (int i = 0; i < std::min(mapLength, 256); ++i) {
                const uint8_t* e = map + static_cast<size_t>(i) * static_cast<size_t>(mapEntryBytes);
                if (mapEntryBytes == 2) {
                    const unsigned v = orv::ReadLe16(e);
                    palette[i] = RGBQUAD{Expand5(v & 0x1F), Expand5((v >> 5) & 0x1F), Expand5((v >> 10) & 0x1F), 0};
                } else {
                    palette[i] = RGBQUAD{e[0], e[1], e[2], 0};
                }
            }
        }
    }
    if (outBits == 8) {
        RGBQUAD* table = orv::DibTableOf(dib);
        for (int i = 0; i < 256; ++i) {
            const auto g = static_cast<uint8_t>(i);
            table[i] = kind == TgaKind::Grey ? RGBQUAD{g, g, g, 0} : palette[i];
        }
    }

    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(dib, stride);
    for (int r = 0; r < height; ++r) {
        // Asked once per row, so a read that is no longer wanted gives up here and the unfinished
        // bitmap is released.
        if (orv::ReadStopped()) return nullptr;
        uint8_t* out = row.data();
        if (!rle) {
            const size_t need = static_cast<size_t>(width) * static_cast<size_t>(bpp);
            const uint8_t* in = nullptr;
            if (stream.Bytes(need, &in) != need) return nullptr;
            if (outBits == 8) {
                // A two-byte index contributes only its low byte, since the table has 256 entries.
                for (int x = 0; x < width; ++x) out[x] = in[static_cast<size_t>(x) * bpp];
            } else if (bpp == 2) {
                for (int x = 0; x < width; ++x) {
                    const unsigned v = orv::ReadLe16(in + 2 * x);
                    out[3 * x + 0] = Expand5(v & 0x1F);
                    out[3 * x + 1] = Expand5((v >> 5) & 0x1F);
                    out[3 * x + 2] = Expand5((v >> 10) & 0x1F);
                }
            } else if (bpp == 3 || alpha) {
                std::memcpy(out, in, need);
            } else {
                for (int x = 0; x < width; ++x) std::memcpy(out + 3 * x, in + 4 * x, 3);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const uint32_t v = stream.RlePixel(bpp);
                if (outBits == 8) {
                    out[x] = static_cast<uint8_t>(v);
                } else if (bpp == 2) {
                    out[3 * x + 0] = static_cast<uint8_t>((v & 0x1F) << 3);
                    out[3 * x + 1] = static_cast<uint8_t>((v & 0x3E0) >> 2);
                    out[3 * x + 2] = static_cast<uint8_t>((v & 0x7C00) >> 7);
                } else {
                    uint8_t* o = out + static_cast<size_t>(outBytes) * x;
                    o[0] = static_cast<uint8_t>(v);
                    o[1] = static_cast<uint8_t>(v >> 8);
                    o[2] = static_cast<uint8_t>(v >> 16);
                    if (alpha) o[3] = static_cast<uint8_t>(v >> 24);
                }
            }
            // A run-length picture that ends before its last pixel is refused like a plain one.
            if (stream.RanOut()) return nullptr;
        }
        // Swaps whole pixels from both ends towards the middle, so the bytes within a pixel keep
        // their order and the centre pixel of an odd width stays put.
        if (rightFirst) {
            for (int a = 0, b = width - 1; a < b; ++a, --b)
                std::swap_ranges(out + static_cast<size_t>(outBytes) * a, out + static_cast<size_t>(outBytes) * (a + 1),
                                 out + static_cast<size_t>(outBytes) * b);
        }
        // The bitmap keeps its bottom row first. With 480 rows stored from the top, row 0 of the
        // file lands in row 479. The copy covers only the pixels, not the padding at the end of
        // the bitmap row.
        const int stored = topFirst ? height - 1 - r : r;
        std::memcpy(bits + stride * static_cast<size_t>(stored), row.data(), row.size());
        orv::FormatSetProgress(static_cast<uint64_t>(r) + 1, static_cast<uint64_t>(height));
    }
    if (alpha && !alphaDeclared) return DropUnusedAlpha(std::move(dib), width, height);
    return dib;
}
