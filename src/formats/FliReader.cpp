/*
 * Decodes FLI and FLC animations from a file held in memory into one 8-bit bitmap that each frame
 * changes in place. ReadHeader must come first: it sets the sizes, creates the bitmap and decodes
 * the first frame, after which DecodeNextFrame carries on from the cursor's position. Both paths
 * find a record with FindFrame and hand its chunks to ProcessChunks, which picks a decoder by
 * chunk type. ReadFliFile gives away the bitmap after the first frame, while ReadFliFrames copies
 * it after each one.
 */
#include "formats/FliReader.h"

#include <algorithm>
#include <cstring>

#include "formats/DecodeBudget.h"
#include "image/Cdib.h"
#include "image/DibRows.h"
#include "platform/core/BusyCursor.h"

namespace {

constexpr size_t kHeaderBytes = 128;
constexpr uint16_t kMagicFli = 0xAF11;
constexpr uint16_t kMagicFlc = 0xAF12;
constexpr uint16_t kPrefixRecord = 0xF100;

enum ChunkType : uint16_t {
    kColor256 = 4,
    kDeltaFlc = 7,
    kColor64 = 11,
    kDeltaFli = 12,
    kBlack = 13,
    kByteRun = 15,
    kCopy = 16,
};

// FindFrame has already read 16 bytes of the record, so only the rest is passed over, with a pad
// byte after an odd size: size 21 skips 5 + 1 = 6 bytes. The target is clamped to the end of the
// file.
void SkipRecord(orv::ByteCursor& file, uint32_t size) {
    const uint64_t skip = size > 16 ? uint64_t{size} - 16 + (size & 1u) : 0;
    file.Seek(std::min<uint64_t>(file.Pos() + skip, file.Size()));
}

// The frame records after `pos`, followed by their sizes: false when one of them runs past the
// end of the file. Bytes that are no record end the walk; the frame finder passes over them.
bool LaterRecordsWhole(const orv::ByteCursor& file, size_t pos) {
    const uint8_t* data = file.Data();
    const size_t end = file.Size();
    while (pos + 6 <= end) {
        const uint32_t size = orv::ReadLe32(data + pos);
        const uint16_t type = orv::ReadLe16(data + pos + 4);
        // A size below 16 cannot hold a record header, and a size of 0 would keep this loop on the
        // same spot for ever.
        if ((type != 0xF1FA && type != kPrefixRecord) || size < 16) return true;
        // Comparing with the bytes left, instead of adding size to pos first, keeps the test free
        // of overflow.
        if (size > end - pos) return false;
        pos += size;
    }
    return true;
}

}  // namespace

CFliReader::CFliReader() = default;
CFliReader::~CFliReader() = default;

uint8_t* CFliReader::Line(PackedDib& dib, int y) {
    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(dib, stride);
    return bits + stride * static_cast<size_t>(m_nHeight - 1 - y);
}

bool CFliReader::ReadHeader(orv::ByteCursor& file) {
    uint16_t frames = 0, width = 0, height = 0, speed = 0;
    file.Seek(0);
    if (!file.LeU32(m_nFileSize) || !file.LeU16(m_nMagic) || !file.LeU16(frames) || !file.LeU16(width) ||
        !file.LeU16(height) || !file.LeU16(m_nDepth) || !file.LeU16(m_nFlags) || !file.LeU16(speed))
        return false;
    if (m_nMagic != kMagicFli && m_nMagic != kMagicFlc) return false;
    m_nFrames = frames;
    m_nWidth = width;
    m_nHeight = height;
    m_nSpeed = speed == 0 ? 1 : speed;
    if (width == 0 || height == 0) return false;
    // A black or run-length chunk of a few bytes fills any size: the image may not be much larger
    // than what a file of this length can justify.
    if (!orv::PlausibleDecodedSize(width, height, file.Size(), orv::kPixelsPerByteRle)) return false;
    // The bitmap has to exist, and m_nWidth and m_nHeight have to be set, before the first frame
    // is decoded, because the chunk decoders write straight into it.
    m_dib = CreateDib(width, height, 8);
    if (!m_dib) return false;
    // A file shorter than its header says, or whose first frame is not all there, was cut short.
    if (file.Size() < kHeaderBytes || m_nFileSize > file.Size()) return false;
    if (!DecodeFramesFromStart(file, m_dib, 0)) return false;
    m_posAfterFirst = file.Pos();
    // A record cut off later in the file fails the whole read, although m_dib already holds a
    // complete first frame.
    return LaterRecordsWhole(file, m_posAfterFirst);
}

// Tries every byte position for a record type, which makes it step over stray bytes. On success
// the cursor stands 16 bytes into the record, at its first chunk. On failure it stands at the end
// of the file, so a further call fails too.
bool CFliReader::FindFrame(orv::ByteCursor& file, uint32_t& size, uint16_t& type, uint16_t& chunks) {
    const uint8_t* data = file.Data();
    const size_t end = file.Size();
    for (size_t pos = file.Pos(); pos + 6 <= end; ++pos) {
        // The type is stored low byte first, so FA F1 marks a frame and 00 F1 a prefix record.
        if (data[pos + 5] != 0xF1 || (data[pos + 4] != 0xFA && data[pos + 4] != 0x00)) continue;
        size = orv::ReadLe32(data + pos);
        type = orv::ReadLe16(data + pos + 4);
        file.Seek(pos + 6);
        if (!file.LeU16(chunks)) {
            file.Seek(end);
            return false;
        }
        file.Seek(std::min<size_t>(file.Pos() + 8, end));
        return true;
    }
    file.Seek(end);
    return false;
}

// Frames hold only changes, so reaching frame `last` means decoding all those before it in order.
// Prefix records are skipped without being counted.
bool CFliReader::DecodeFramesFromStart(orv::ByteCursor& file, PackedDib& dib, int last) {
    file.Seek(std::min(kHeaderBytes, file.Size()));
    int index = 0;
    for (;;) {
        uint32_t size = 0;
        uint16_t type = 0, chunks = 0;
        if (!FindFrame(file, size, type, chunks)) return false;
        if (type == kPrefixRecord) {
            SkipRecord(file, size);
            continue;
        }
        bool paletteChanged = false;
        if (!ProcessChunks(file, dib, chunks, paletteChanged)) return false;
        if (index++ == last) return true;
    }
}

// A frame record without chunks succeeds and leaves the image as it was, so the caller gets the
// previous picture once more.
bool CFliReader::DecodeNextFrame(orv::ByteCursor& file, PackedDib& dib, bool& paletteChanged) {
    paletteChanged = false;
    for (;;) {
        uint32_t size = 0;
        uint16_t type = 0, chunks = 0;
        if (!FindFrame(file, size, type, chunks)) return false;
        if (type == kPrefixRecord) {
            SkipRecord(file, size);
            continue;
        }
        return chunks == 0 || ProcessChunks(file, dib, chunks, paletteChanged);
    }
}

// Runs the chunks of one frame in file order on the same bitmap. The results of the image decoders
// are ignored, since they return 1 even when their data runs out; a cut-off chunk is recognised by
// its length instead.
bool CFliReader::ProcessChunks(orv::ByteCursor& file, PackedDib& dib, int chunks, bool& paletteChanged) {
    for (int k = 0; k < chunks; ++k) {
        uint32_t size = 0;
        uint16_t type = 0;
        if (!file.LeU32(size) || !file.LeU16(type)) return false;
        // Only the low 24 bits count as the size; the top byte is ignored.
        size &= 0xFFFFFF;
        switch (type) {
            case kColor256:
            case kColor64:
                if (!ReadColorChunk(file, dib, type == kColor256 ? 8 : 6)) return false;
                paletteChanged = true;
                break;
            case kDeltaFlc:
            case kDeltaFli:
            case kBlack:
            case kByteRun:
            case kCopy: {
                // An uncompressed chunk is measured by the image, one byte per pixel, and not by
                // its own size field.
                const uint64_t length = type == kCopy ? static_cast<uint64_t>(m_nWidth) * static_cast<uint64_t>(m_nHeight)
                                                      : (size > 6 ? size - 6 : 0);
                const size_t start = file.Pos();
                const size_t available = static_cast<size_t>(std::min<uint64_t>(length, file.Remaining()));
                // The decoder gets a cursor over this chunk alone, so damaged packets cannot make
                // it read into the next chunk.
                orv::ByteCursor data(file.Here(), available);
                if (type == kDeltaFlc) DecodeDeltaFlc(data, available, dib);
                if (type == kDeltaFli) DecodeDeltaFli(data, available, dib);
                if (type == kBlack) DecodeBlack(data, available, dib);
                if (type == kByteRun) DecodeByteRun(data, available, dib);
                if (type == kCopy) DecodeCopy(data, available, dib);
                // The position comes from the chunk's length, not from what the decoder used, so
                // one that stops early or leaves bytes over does not shift the chunks that follow.
                file.Seek(start + available);
                if (available < length) return false;  // the file ends inside the chunk
                break;
            }
            default: {
                const uint64_t skip = size > 6 ? uint64_t{size} - 6 : 0;
                if (!file.Skip(skip)) return false;
                // The result is not tested, so a last chunk without its pad byte is still
                // accepted.
                file.Skip(size & 1u);  // the pad byte
                break;
            }
        }
    }
    return true;
}

// Reads from the file cursor itself and finds its end by counting packets, so the chunk's size
// field plays no part. Entries that no packet names keep their colours from earlier frames.
bool CFliReader::ReadColorChunk(orv::ByteCursor& file, PackedDib& dib, int componentBits) {
    RGBQUAD* table = orv::DibTableOf(dib);
    const uint8_t mask = static_cast<uint8_t>((1 << componentBits) - 1);
    uint16_t packets = 0;
    if (!file.LeU16(packets)) return false;
    // Counts the bytes read, starting with the two of the packet count, only to learn whether a
    // pad byte follows. One packet with one colour makes 2 + 2 + 3 = 7, so one more byte is
    // skipped.
    size_t dataBytes = 2;
    bool ok = true;
    int index = 0;
    for (int p = 0; p < packets && ok; ++p) {
        uint8_t skip = 0, countByte = 0;
        if (!file.U8(skip) || !file.U8(countByte)) {
            ok = false;
            break;
        }
        dataBytes += 2;
        // The skip is relative to the entry after the previous packet's last one, so index must
        // carry over between packets.
        index += skip;
        // A full table of 256 entries does not fit the count byte, so 0 stands for it.
        const int count = countByte == 0 ? 256 : countByte;
        for (int c = 0; c < count; ++c) {
            uint8_t rgb[3];
            if (!file.Bytes(rgb, 3)) {
                ok = false;
                break;
            }
            dataBytes += 3;
            for (uint8_t& v : rgb) {
                v &= mask;
                // Six-bit components are scaled to eight bits by shifting, so the brightest value,
                // 63, becomes 252.
                if (componentBits == 6) v = static_cast<uint8_t>(v << 2);
            }
            // Indices past the table are read and dropped.
            if (index < 256) {
                table[index].rgbRed = rgb[0];
                table[index].rgbGreen = rgb[1];
                table[index].rgbBlue = rgb[2];
            }
            ++index;
        }
    }
    if (dataBytes & 1) file.Skip(1);
    return ok;
}

// Changes a band of lines starting at `first`; pixels that packets skip keep the previous frame's
// value. Each packet is a skip, a signed count and its data.
int CFliReader::DecodeDeltaFli(orv::ByteCursor& in, size_t, PackedDib& dib) {
    uint16_t first = 0, count = 0;
    if (!in.LeU16(first) || !in.LeU16(count)) return 1;
    for (int y = first; y < first + count && y < m_nHeight; ++y) {
        uint8_t* line = Line(dib, y);
        uint8_t packets = 0;
        if (!in.U8(packets)) return 1;
        int x = 0;
        for (int p = 0; p < packets; ++p) {
            uint8_t skip = 0, rawCount = 0;
            if (!in.U8(skip) || !in.U8(rawCount)) return 1;
            x += skip;
            // The sign selects the packet's kind: 0xFD is -3 and repeats one byte three times,
            // while 3 copies three bytes.
            const int n = static_cast<int8_t>(rawCount);
            if (n < 0) {
                uint8_t value = 0;
                if (!in.U8(value)) return 1;
                // Both ends are clamped to the width but x still advances by the full count. With
                // a width of 320, a run of 5 at x = 318 writes two pixels and leaves x at 323, so
                // later packets of the line draw nothing.
                const int from = std::min(x, m_nWidth), to = std::min(x - n, m_nWidth);
                if (to > from) std::memset(line + from, value, static_cast<size_t>(to - from));
                x -= n;
            } else if (n > 0) {
                if (!in.Has(static_cast<size_t>(n))) return 1;
                const int from = std::min(x, m_nWidth), to = std::min(x + n, m_nWidth);
                if (to > from) std::memcpy(line + from, in.Here() + (from - x), static_cast<size_t>(to - from));
                in.Skip(static_cast<size_t>(n));
                x += n;
            }
        }
    }
    return 1;
}

// Works in pairs of pixels, and `lines` counts only the lines that carry packets, not those
// skipped on the way.
int CFliReader::DecodeDeltaFlc(orv::ByteCursor& in, size_t, PackedDib& dib) {
    uint16_t lines = 0;
    if (!in.LeU16(lines)) return 1;
    int y = 0;
    for (int l = 0; l < lines; ++l) {
        uint16_t word = 0;
        int lastPixel = -1;
        for (;;) {
            if (!in.LeU16(word)) return 1;
            // Words with the top bit set come before the packet count. With the next bit also set
            // they move down: 0xFFFE gives 65536 - 65534 = 2 lines. Otherwise the low byte is kept
            // for the line's last pixel. The first word without the top bit is the packet count.
            if ((word & 0x8000) == 0) break;
            if (word & 0x4000)
                y += 65536 - word;
            else
                lastPixel = word & 0xFF;
        }
        // Line does not check its argument, so a skip past the bottom must end the chunk here.
        if (y >= m_nHeight) return 1;
        uint8_t* line = Line(dib, y);
        int x = 0;
        for (int p = 0; p < word; ++p) {
            uint8_t skip = 0, rawCount = 0;
            if (!in.U8(skip) || !in.U8(rawCount)) return 1;
            x += skip;
            const int n = static_cast<int8_t>(rawCount);
            if (n < 0) {
                uint8_t pair[2];
                if (!in.Bytes(pair, 2)) return 1;
                // The pair is written -n times, so a count of -3 covers six pixels. Each half is
                // tested on its own because a pair may straddle the right edge.
                for (int i = 0; i < -n; ++i, x += 2) {
                    if (x < m_nWidth) line[x] = pair[0];
                    if (x + 1 < m_nWidth) line[x + 1] = pair[1];
                }
            } else if (n > 0) {
                const size_t bytes = 2 * static_cast<size_t>(n);
                if (!in.Has(bytes)) return 1;
                const int from = std::min(x, m_nWidth), to = std::min(x + 2 * n, m_nWidth);
                if (to > from) std::memcpy(line + from, in.Here() + (from - x), static_cast<size_t>(to - from));
                in.Skip(bytes);
                x += 2 * n;
            }
            if (x > 2 * 65536) x = 2 * 65536;  // far past any line; keeps the sum small
        }
        // Stored after the packets so that it wins over whatever they wrote to the last pixel.
        if (lastPixel >= 0) line[m_nWidth - 1] = static_cast<uint8_t>(lastPixel);
        ++y;
    }
    return 1;
}

// Fills the image with palette index 0, whatever colour that entry has, and needs no data from the
// chunk.
int CFliReader::DecodeBlack(orv::ByteCursor&, size_t, PackedDib& dib) {
    for (int y = 0; y < m_nHeight; ++y) std::memset(Line(dib, y), 0, static_cast<size_t>(m_nWidth));
    return 1;
}

// Rebuilds every line from the left edge. The sign of the count means the opposite of the delta
// chunks: negative copies bytes, positive repeats one.
int CFliReader::DecodeByteRun(orv::ByteCursor& in, size_t, PackedDib& dib) {
    for (int y = 0; y < m_nHeight; ++y) {
        uint8_t* line = Line(dib, y);
        if (!in.Skip(1)) return 1;  // the packet count of older files
        int x = 0;
        // A line ends when its width is filled. A count of 0 draws nothing but still uses up two
        // bytes, so the loop ends at the latest with the data.
        while (x < m_nWidth) {
            uint8_t rawCount = 0;
            if (!in.U8(rawCount)) return 1;
            const int n = static_cast<int8_t>(rawCount);
            if (n < 0) {
                const size_t take = std::min(static_cast<size_t>(-n), in.Remaining());
                // `take` is what the packet uses up and `keep` what fits on the line; bytes beyond
                // the edge are skipped so that the next line starts at its own data.
                const size_t keep = std::min(take, static_cast<size_t>(m_nWidth - x));
                std::memcpy(line + x, in.Here(), keep);
                in.Skip(take);
                x += static_cast<int>(keep);
                if (take < static_cast<size_t>(-n)) return 1;
                if (keep < take) break;
            } else {
                uint8_t value = 0;
                if (!in.U8(value)) return 1;
                const int keep = std::min(n, m_nWidth - x);
                std::memset(line + x, value, static_cast<size_t>(keep));
                x += keep;
            }
        }
    }
    return 1;
}

int CFliReader::DecodeCopy(orv::ByteCursor& in, size_t, PackedDib& dib) {
    for (int y = 0; y < m_nHeight; ++y) {
        // Rows follow each other in the data without padding, top line first. When the data runs
        // short, the lines below keep their old pixels.
        const size_t n = std::min(static_cast<size_t>(m_nWidth), in.Remaining());
        if (n == 0) break;
        in.Bytes(Line(dib, y), n);
    }
    return 1;
}

PackedDib ReadFliFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!orv::ReadFileBytes(path, bytes)) return nullptr;
    orv::ByteCursor file(bytes);
    CFliReader reader;
    if (!reader.ReadHeader(file)) return nullptr;
    return reader.TakeDib();
}

int ReadFliFrames(const std::string& path, std::vector<std::unique_ptr<CDIB>>& frames) {
    std::vector<uint8_t> bytes;
    if (!orv::ReadFileBytes(path, bytes)) return 0;
    orv::ByteCursor file(bytes);
    CFliReader reader;
    if (!reader.ReadHeader(file)) return 0;
    // Nothing returns between this call and EndBusyCursor; failures leave the loop by break, so
    // the two calls stay paired.
    BeginBusyCursor(false);
    file.Seek(reader.PositionAfterFirstFrame());
    const uint64_t frameBytes = reader.Dib().Size();
    uint64_t budget = orv::DecodedFramesBudget(bytes.size());
    int added = 0;
    auto append = [&]() {
        // A copy is needed because the next frame is decoded over the reader's own image.
        PackedDib copy = DuplicateDib(reader.Dib());
        if (!copy) return false;
        auto frame = std::make_unique<CDIB>();
        frame->Attach(std::move(copy));
        frames.push_back(std::move(frame));
        // Cannot wrap below zero, as append runs only after frameBytes was found to fit.
        budget -= frameBytes;
        ++added;
        return true;
    };
    // The header's count holds the first frame, already decoded, but not the ring frame that may
    // follow the last one (it turns the last image back into the first for looping players).
    if (frameBytes <= budget) append();
    // `added == i` holds only while every earlier frame was appended, so the loop does not start
    // when the first one did not fit or could not be copied.
    for (int i = 1; i < reader.FrameCount() && added == i && frameBytes <= budget; ++i) {
        bool paletteChanged = false;
        if (!reader.DecodeNextFrame(file, reader.Dib(), paletteChanged)) break;
        if (!append()) break;
    }
    EndBusyCursor();
    // Stopped by the budget: the header's count, so the caller can say the file was read in part.
    const bool full = frameBytes > budget && added < reader.FrameCount();
    // A frame that fails to decode or copy returns the smaller number appended, unless the budget
    // is used up as well.
    return full ? reader.FrameCount() : added;
}
