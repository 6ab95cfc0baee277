/*
 * Allocates, measures, copies and recolours bitmaps held as one block: a header, an optional
 * colour table, then the pixel rows. Blocks come from PackedDib::Allocate and end in Release, and
 * the two share one process-wide kept block under a mutex so that large pictures can reuse memory.
 * The measures that take a bare header pointer cannot know the block's size, so their callers must
 * make sure the header is there. GetDibInfo checks header, table and rows against the size, and
 * its result is what the table and palette readers work from.
 */
#include "image/PackedDib.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/core/Progress.h"

using orv::ReadLe16;
using orv::ReadLe32;
using orv::WriteLe16;
using orv::WriteLe32;

// ---------------------------------------------------------------------------------------------
// PackedDib

namespace {

constexpr size_t kKeptMin = size_t{1} << 20;
constexpr size_t kKeptMax = size_t{256} << 20;

// The one kept block (see PackedDib::Release).
struct KeptBlock {
    std::mutex lock;
    uint8_t* data = nullptr;
    size_t size = 0;
};
KeptBlock& Kept() {
    static KeptBlock* kept = new KeptBlock;  // never destroyed: blocks may be freed at exit
    return *kept;
}

// The kept block when it holds `bytes` without wasting more than a quarter; else null.
uint8_t* TakeKept(size_t bytes) {
    if (bytes < kKeptMin || bytes > kKeptMax) return nullptr;
    KeptBlock& kept = Kept();
    std::lock_guard guard(kept.lock);
    // A kept block of 8 MiB serves requests from 6 to 8 MiB; for 5 MiB the surplus of 3 exceeds
    // the quarter, 2, and the block stays where it is for a better match.
    if (!kept.data || kept.size < bytes || kept.size - bytes > kept.size / 4) return nullptr;
    uint8_t* data = kept.data;
    kept.data = nullptr;
    kept.size = 0;
    return data;
}

}  // namespace

// Keeps the newest block of 1 to 256 MiB in place of the one held before; blocks outside that
// range are freed at once.
void PackedDib::Release(uint8_t* data, size_t size) noexcept {
    if (data && size >= kKeptMin && size <= kKeptMax) {
        KeptBlock& kept = Kept();
        std::lock_guard guard(kept.lock);
        std::swap(data, kept.data);
        kept.size = size;
    }
    // Runs after the lock is dropped. Following the swap, data is the displaced block, or null
    // when none was held, so the block just kept is not the one freed.
    std::free(data);
}

PackedDib PackedDib::Allocate(size_t bytes) { return Allocate(bytes, true); }
PackedDib PackedDib::AllocateForOverwrite(size_t bytes) { return Allocate(bytes, false); }

// Without `clear` a reused block still holds the bytes of an earlier picture, so the caller has to
// write all of it. Only the requested size is recorded, even when the reused block is larger. Zero
// or too many bytes give a null block.
PackedDib PackedDib::Allocate(size_t bytes, bool clear) {
    PackedDib dib;
    if (bytes == 0 || bytes > kMaxDibBytes + 4096) return dib;
    if (uint8_t* kept = TakeKept(bytes)) {
        // Already mapped: clearing it costs far less than faulting fresh pages in.
        if (clear) std::memset(kept, 0, bytes);
        dib.m_data = kept;
    } else {
        dib.m_data = static_cast<uint8_t*>(std::calloc(bytes, 1));
    }
    if (dib.m_data) dib.m_size = bytes;
    return dib;
}

// Keeps the existing bytes up to the smaller size and zeroes what is added. The block may move, so
// pointers into it must be fetched again after success; on failure the old block and its size are
// untouched. Zero is refused up front because realloc treats it differently between C libraries.
bool PackedDib::Resize(size_t bytes) {
    if (bytes == 0 || bytes > kMaxDibBytes + 4096) return false;
    auto* grown = static_cast<uint8_t*>(std::realloc(m_data, bytes));
    if (!grown) return false;
    if (bytes > m_size) std::memset(grown + m_size, 0, bytes - m_size);
    m_data = grown;
    m_size = bytes;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Headers

BITMAPINFOHEADER ReadDibInfoHeader(const uint8_t* p) {
    BITMAPINFOHEADER h;
    h.biSize = ReadLe32(p);
    // Width and height are signed in this header, so a top-down bitmap keeps its negative height
    // through the read; GetDibInfo later refuses negative sides.
    h.biWidth = static_cast<int32_t>(ReadLe32(p + 4));
    h.biHeight = static_cast<int32_t>(ReadLe32(p + 8));
    h.biPlanes = ReadLe16(p + 12);
    h.biBitCount = ReadLe16(p + 14);
    h.biCompression = ReadLe32(p + 16);
    h.biSizeImage = ReadLe32(p + 20);
    h.biXPelsPerMeter = static_cast<int32_t>(ReadLe32(p + 24));
    h.biYPelsPerMeter = static_cast<int32_t>(ReadLe32(p + 28));
    h.biClrUsed = ReadLe32(p + 32);
    h.biClrImportant = ReadLe32(p + 36);
    return h;
}

void WriteDibInfoHeader(uint8_t* p, const BITMAPINFOHEADER& h) {
    WriteLe32(p, h.biSize);
    WriteLe32(p + 4, static_cast<uint32_t>(h.biWidth));
    WriteLe32(p + 8, static_cast<uint32_t>(h.biHeight));
    WriteLe16(p + 12, h.biPlanes);
    WriteLe16(p + 14, h.biBitCount);
    WriteLe32(p + 16, h.biCompression);
    WriteLe32(p + 20, h.biSizeImage);
    WriteLe32(p + 24, static_cast<uint32_t>(h.biXPelsPerMeter));
    WriteLe32(p + 28, static_cast<uint32_t>(h.biYPelsPerMeter));
    WriteLe32(p + 32, h.biClrUsed);
    WriteLe32(p + 36, h.biClrImportant);
}

// Reads 12 bytes unchecked. The sides are unsigned 16-bit values here, so they can't come out
// negative as those of the larger header can.
BITMAPCOREHEADER ReadDibCoreHeader(const uint8_t* p) {
    BITMAPCOREHEADER h;
    h.bcSize = ReadLe32(p);
    h.bcWidth = ReadLe16(p + 4);
    h.bcHeight = ReadLe16(p + 6);
    h.bcPlanes = ReadLe16(p + 8);
    h.bcBitCount = ReadLe16(p + 10);
    return h;
}

// Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes of which 15 are used. The product is 64-bit so that wide rows don't overflow.
size_t DibRowBytes(int width, int bitCount) {
    if (width <= 0 || bitCount <= 0) return 0;
    return ((static_cast<uint64_t>(bitCount) * static_cast<uint64_t>(width) + 31) / 32) * 4;
}

// Entries run blue, green, red, so entry 1 is dark red and entry 4 dark blue. NewDib copies them
// into colour tables byte for byte, which makes the order matter.
const RGBQUAD VgaColorTable[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},     {0, 128, 0, 0},     {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0},   {128, 128, 0, 0},   {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},     {0, 255, 0, 0},     {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0},   {255, 255, 0, 0},   {255, 255, 255, 0},
};

// ---------------------------------------------------------------------------------------------
// Creation, copies and release

namespace {
// Rounds up to the next depth a bitmap can have, so 0 becomes 1, 5 becomes 8 and 15 becomes 16.
// Above 32 the result is 4.
uint16_t RoundDepth(uint16_t bits) {
    if (bits <= 1) return 1;
    if (bits <= 4) return 4;
    if (bits <= 8) return 8;
    if (bits <= 16) return 16;
    if (bits <= 24) return 24;
    if (bits <= 32) return 32;
    return 4;
}
}  // namespace

namespace {

// Shared body of CreateDib and CreateDibForRows. Sides are checked before the sizes are computed
// from them; a zero side is accepted and gives a block of header and table without pixels.
PackedDib NewDib(int width, int height, uint16_t bitCount, bool clear) {
    if (width < 0 || height < 0 || width > kMaxDibSide || height > kMaxDibSide) return nullptr;
    const uint16_t bits = RoundDepth(bitCount);
    const uint32_t colors = bits <= 8 ? (1u << bits) : 0;
    const size_t stride = DibRowBytes(width, bits);
    const size_t pixelBytes = stride * static_cast<size_t>(height);
    const size_t headBytes = kDibInfoHeaderSize + colors * 4;
    const size_t total = headBytes + pixelBytes;
    if (total > kMaxDibBytes) return nullptr;
    PackedDib dib = clear ? PackedDib::Allocate(total) : PackedDib::AllocateForOverwrite(total);
    if (!dib) return dib;

    // The block may hold old bytes, so the header, table and row padding are zeroed, leaving just
    // the pixels to the caller. At 5 pixels of 24 bits that is byte 15 of each 16-byte row. Spare
    // bits inside a partly used last byte are not touched.
    if (!clear) {
        std::memset(dib.Data(), 0, headBytes);
        const size_t used = (static_cast<size_t>(width) * bits + 7) / 8;
        if (used < stride)
            for (int y = 0; y < height; ++y) std::memset(dib.Data() + headBytes + stride * static_cast<size_t>(y) + used, 0, stride - used);
    }
    BITMAPINFOHEADER h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = bits;
    h.biClrUsed = colors;
    h.biClrImportant = colors;
    WriteDibInfoHeader(dib.Data(), h);
    uint8_t* table = dib.Data() + kDibInfoHeaderSize;
    // Repeats the 16 colours through the table: once at 4 bits, 16 times at 8 bits. At 1 bit, 2 /
    // 16 * 16 is 0, so both entries stay black until someone fills them.
    for (uint32_t i = 0; i < colors / 16 * 16; ++i) std::memcpy(table + 4 * i, &VgaColorTable[i % 16], 4);
    return dib;
}

}  // namespace

PackedDib CreateDib(int width, int height, uint16_t bitCount) { return NewDib(width, height, bitCount, true); }
// The pixels are undefined on return, so the caller has to write every row before the bitmap is
// read or copied.
PackedDib CreateDibForRows(int width, int height, uint16_t bitCount) { return NewDib(width, height, bitCount, false); }

void FreeDib(PackedDib& dib) { dib.Reset(); }

PackedDib CopyGlobalHandle(const PackedDib& h) {
    if (!h) return nullptr;
    PackedDib copy = PackedDib::Allocate(h.Size());
    if (copy) std::memcpy(copy.Data(), h.Data(), h.Size());
    return copy;
}

PackedDib DuplicateDib(const PackedDib& dib) { return CopyGlobalHandle(dib); }

// Asks before each 8 MiB slice whether to go on, so a 20 MiB block is copied in three steps of 8,
// 8 and 4. A stop drops the partial copy; the null it returns looks the same as a failed
// allocation.
PackedDib CopyDibUnlessStopped(const PackedDib& h) {
    constexpr size_t kSliceBytes = size_t{8} << 20;
    if (!h) return nullptr;
    PackedDib copy = PackedDib::AllocateForOverwrite(h.Size());
    for (size_t done = 0; copy && done < h.Size(); done += kSliceBytes) {
        if (orv::ReadStopped()) return nullptr;
        std::memcpy(copy.Data() + done, h.Data() + done, std::min(kSliceBytes, h.Size() - done));
    }
    return copy;
}

// ---------------------------------------------------------------------------------------------
// Measures

namespace {
// Any size other than that of the info header counts as the core header in the measures below.
// GetDibInfo is stricter and refuses a size that is neither.
bool IsInfoHeader(const uint8_t* header) { return ReadLe32(header) == kDibInfoHeaderSize; }

uint32_t HeaderSizeOf(const uint8_t* header) {
    return IsInfoHeader(header) ? kDibInfoHeaderSize : kDibCoreHeaderSize;
}

// A non-zero biClrUsed wins at any depth, so a 24-bit bitmap can have a table too. The value is
// returned unbounded, and each caller caps or refuses it in its own way.
uint32_t TableColorsOf(const uint8_t* header) {
    int bits;
    if (IsInfoHeader(header)) {
        uint32_t used = ReadLe32(header + 32);
        if (used != 0) return used;
        bits = ReadLe16(header + 14);
    } else {
        bits = ReadLe16(header + 10);
    }
    switch (bits) {
        case 1: return 2;
        case 4: return 16;
        case 8: return 256;
        default: return 0;
    }
}
}  // namespace

// The pixels start right after the table, whose size depends on the header kind and depth. The
// result is not compared with the end of the block.
uint8_t* GetDibBits(uint8_t* header) {
    if (!header) return nullptr;
    return header + HeaderSizeOf(header) + GetDibPaletteBytes(header);
}

const uint8_t* GetDibBits(const uint8_t* header) {
    if (!header) return nullptr;
    return header + HeaderSizeOf(header) + GetDibPaletteBytes(header);
}

int GetDibWidth(const uint8_t* header) {
    if (!header) return 0;
    return IsInfoHeader(header) ? static_cast<int32_t>(ReadLe32(header + 4)) : ReadLe16(header + 4);
}

// Negative for a top-down bitmap with an info header, so callers that loop over rows or multiply
// by it have to allow for that.
int GetDibHeight(const uint8_t* header) {
    if (!header) return 0;
    return IsInfoHeader(header) ? static_cast<int32_t>(ReadLe32(header + 8)) : ReadLe16(header + 6);
}

int GetDibBitCount(const uint8_t* header) {
    if (!header) return 0;
    return IsInfoHeader(header) ? ReadLe16(header + 14) : ReadLe16(header + 10);
}

int GetDibTableColors(const uint8_t* header) {
    if (!header) return 0;
    return static_cast<int>(std::min<uint32_t>(TableColorsOf(header), 0x7FFFFFFF));
}

// Info headers have 4-byte entries and core headers 3-byte ones, so 256 colours take 1024 or 768
// bytes. A huge biClrUsed is capped instead of wrapping: 20000 entries would be 80000 bytes and
// give 65535.
uint16_t GetDibPaletteBytes(const uint8_t* header) {
    if (!header) return 0;
    const uint64_t bytes = uint64_t{TableColorsOf(header)} * (IsInfoHeader(header) ? 4 : 3);
    return static_cast<uint16_t>(std::min<uint64_t>(bytes, 0xFFFF));
}

// Unlike the pointer measures this one knows the block's size, so it makes sure the whole header
// is present before reading fields from it.
uint16_t GetDibColorCount(const PackedDib& dib) {
    if (!dib || dib.Size() < 4) return 0;
    const size_t need = IsInfoHeader(dib.Data()) ? kDibInfoHeaderSize : kDibCoreHeaderSize;
    if (dib.Size() < need) return 0;
    return static_cast<uint16_t>(std::min<uint32_t>(TableColorsOf(dib.Data()), 0xFFFF));
}

// Clears `info` first and fills it along the way, so after a false it may be partly set and should
// not be used. An 8-bit bitmap of 10 x 2 needs 40 + 1024 + 2 x 12 = 1088 bytes to pass.
bool GetDibInfo(const uint8_t* data, size_t size, DibInfo& info) {
    info = DibInfo{};
    if (!data || size < 4) return false;
    const uint32_t headerSize = ReadLe32(data);
    if (headerSize == kDibInfoHeaderSize) {
        if (size < kDibInfoHeaderSize) return false;
        BITMAPINFOHEADER h = ReadDibInfoHeader(data);
        if (h.biWidth < 0 || h.biHeight < 0) return false;
        info.width = h.biWidth;
        info.height = h.biHeight;
        info.bitCount = h.biBitCount;
        info.compression = h.biCompression;
        info.entrySize = 4;
    } else if (headerSize == kDibCoreHeaderSize) {
        if (size < kDibCoreHeaderSize) return false;
        BITMAPCOREHEADER h = ReadDibCoreHeader(data);
        info.width = h.bcWidth;
        info.height = h.bcHeight;
        info.bitCount = h.bcBitCount;
        info.entrySize = 3;
    } else {
        return false;
    }
    switch (info.bitCount) {
        case 1: case 4: case 8: case 16: case 24: case 32: break;
        default: return false;
    }
    if (info.width > kMaxDibSide || info.height > kMaxDibSide) return false;
    const uint32_t colors = TableColorsOf(data);
    // Refusing larger tables at every depth also keeps the offset sum below from overflowing on a
    // wild biClrUsed.
    if (colors > 256) return false;
    info.headerSize = headerSize;
    info.tableColors = static_cast<int>(colors);
    info.tableOffset = headerSize;
    info.bitsOffset = headerSize + colors * info.entrySize;
    info.rowBytes = DibRowBytes(info.width, info.bitCount);
    info.pixelBytes = info.rowBytes * static_cast<size_t>(info.height);
    if (info.bitsOffset > size) return false;
    // Run-length rows have no fixed length, so rowBytes x height says nothing about their size and
    // the check is skipped; a decoder has to watch the end itself. The subtraction can't wrap, as
    // bitsOffset was compared with size just before.
    const bool compressed = info.compression == BI_RLE8 || info.compression == BI_RLE4;
    if (!compressed && info.pixelBytes > size - info.bitsOffset) return false;
    return true;
}

bool GetDibInfo(const PackedDib& dib, DibInfo& info) { return GetDibInfo(dib.Data(), dib.Size(), info); }

// `info` must describe this same block. An index outside the table, or an entry past the end of
// the block, gives a default entry instead of reading.
RGBQUAD GetDibTableEntry(const PackedDib& dib, const DibInfo& info, int i) {
    RGBQUAD q;
    if (!dib || i < 0 || i >= info.tableColors) return q;
    const size_t at = info.tableOffset + static_cast<size_t>(i) * info.entrySize;
    if (at + info.entrySize > dib.Size()) return q;
    const uint8_t* p = dib.Data() + at;
    q.rgbBlue = p[0];
    q.rgbGreen = p[1];
    q.rgbRed = p[2];
    q.rgbReserved = info.entrySize == 4 ? p[3] : 0;
    return q;
}

// ---------------------------------------------------------------------------------------------
// Palettes

const Palette& StockDefaultPalette() {
    static const Palette stock = [] {
        // These triples run red, green, blue, the reverse of VgaColorTable, because they go
        // straight into palette entries.
        static const uint8_t colors[20][3] = {
            {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
            {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
            {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
            {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
        };
        Palette p;
        for (const auto& c : colors) p.entries.push_back({c[0], c[1], c[2], 0});
        return p;
    }();
    return stock;
}

// Returns a null palette both for an unreadable block and for a bitmap without a table; callers
// such as SetPaletteFromDib can't tell the two apart.
Palette MakeDibPalette(const PackedDib& dib) {
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.tableColors == 0) return {};
    Palette p;
    p.entries.reserve(static_cast<size_t>(info.tableColors));
    for (int i = 0; i < info.tableColors; ++i) {
        RGBQUAD q = GetDibTableEntry(dib, info, i);
        p.entries.push_back({q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
    }
    return p;
}

Palette MakePaletteFromRgbQuads(const RGBQUAD* quads, int count) {
    if (!quads || count <= 0) return {};
    Palette p;
    p.entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) p.entries.push_back({quads[i].rgbRed, quads[i].rgbGreen, quads[i].rgbBlue, 0});
    return p;
}

bool SetPaletteFromDib(const PackedDib& dib, CPalette& palette) {
    if (!dib) return false;
    Palette made = MakeDibPalette(dib);
    // The stock palette is copied here and the shared instance stays as it is. Only a null block
    // makes the function return false; an unreadable one ends up with the stock colours.
    palette.Attach(made.IsNull() ? StockDefaultPalette() : std::move(made));
    return true;
}

Palette CopyPalette(const Palette& palette) { return palette; }

// Returns the number of entries written; the rest of `out` and every rgbReserved keep their
// values. A count of 2 is black and white whatever the palette holds, and counts below 2 or above
// 256 write nothing.
int PaletteToRgbQuads(RGBQUAD* out, const Palette& palette, int count) {
    if (!out) return 0;
    auto put = [&](int i, const PALETTEENTRY& e) {
        out[i].rgbBlue = e.peBlue;
        out[i].rgbGreen = e.peGreen;
        out[i].rgbRed = e.peRed;
    };
    if (count == 2) {
        put(0, {0, 0, 0, 0});
        put(1, {255, 255, 255, 0});
        return 2;
    }
    if (count < 3 || count > 256) return 0;
    const int have = palette.GetEntryCount();
    const int n = std::min(count, have);
    // Takes the first and the last eight entries, so the 20-entry stock palette gives 0..7 and
    // 12..19, skipping the four in between. With exactly 16 entries this is a plain copy.
    if (n == 16) {
        for (int i = 0; i < 8; ++i) put(i, palette.entries[static_cast<size_t>(i)]);
        for (int i = 0; i < 8; ++i) put(8 + i, palette.entries[static_cast<size_t>(have - 8 + i)]);
        return 16;
    }
    for (int i = 0; i < n; ++i) put(i, palette.entries[static_cast<size_t>(i)]);
    return n;
}

bool FillColorTableFromPalette(PackedDib& dib, const Palette* palette, int usage) {
    if (!dib || dib.Size() < 4) return false;
    uint8_t* header = dib.Data();
    const bool info = IsInfoHeader(header);
    const size_t headerSize = info ? kDibInfoHeaderSize : kDibCoreHeaderSize;
    if (dib.Size() < headerSize) return false;
    const Palette& pal = palette && !palette->IsNull() ? *palette : StockDefaultPalette();

    const int bits = GetDibBitCount(header);
    uint32_t count = info ? ReadLe32(header + 32) : 0;
    if (count == 0 && bits <= 8) count = 1u << bits;
    // The three values after the header are then the channel masks, not colours, and overwriting
    // them would change how the pixels are read.
    if (info && ReadLe32(header + 16) == BI_BITFIELDS && count == 3) return true;

    uint8_t* table = header + headerSize;
    const size_t room = dib.Size() - headerSize;
    // In this mode the table holds 16-bit palette indices instead of colours, written as 0, 1, 2
    // and so on, two bytes each.
    if (usage == DIB_PAL_COLORS) {
        const size_t n = std::min<size_t>(count, room / 2);
        for (size_t i = 0; i < n; ++i) WriteLe16(table + 2 * i, static_cast<uint16_t>(i));
        return true;
    }
    const size_t entry = info ? 4 : 3;
    // Bounded by the table, by 256, by the palette and by the bytes left in the block. With the
    // stock palette an 8-bit bitmap gets 20 new entries and the other 236 keep their old colours.
    const size_t n = std::min({size_t{count}, size_t{256}, pal.entries.size(), room / entry});
    for (size_t i = 0; i < n; ++i) {
        uint8_t* p = table + i * entry;
        p[0] = pal.entries[i].peBlue;
        p[1] = pal.entries[i].peGreen;
        p[2] = pal.entries[i].peRed;
        if (entry == 4) p[3] = 0;
    }
    return true;
}
