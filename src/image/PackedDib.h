#pragma once
// Packed device-independent bitmaps: one heap block holding a bitmap header (40-byte info header
// or 12-byte core header), the colour table and the pixel rows (bottom-up, each padded to 4
// bytes). Every picture of the program travels as one of these. The functions here create,
// measure, copy and free such blocks and turn colour tables into palettes and back.
//
// Header fields are read and written byte by byte (little-endian); nothing casts the block to a
// struct, so unaligned or short blocks never cause undefined behaviour.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// ---------------------------------------------------------------------------------------------
// The block handle

// Owning handle of one heap block. A null handle means "no image" everywhere; every function
// below accepts it. Moving transfers ownership; copies are explicit (DuplicateDib,
// CopyGlobalHandle) so that a block always has exactly one owner.
class PackedDib {
public:
    PackedDib() noexcept = default;
    PackedDib(std::nullptr_t) noexcept {}
    ~PackedDib() { Release(m_data, m_size); }
    PackedDib(PackedDib&& other) noexcept : m_data(other.m_data), m_size(other.m_size) {
        other.m_data = nullptr;
        other.m_size = 0;
    }
    PackedDib& operator=(PackedDib&& other) noexcept {
        if (this != &other) {
            Release(m_data, m_size);
            m_data = other.m_data;
            m_size = other.m_size;
            other.m_data = nullptr;
            other.m_size = 0;
        }
        return *this;
    }
    PackedDib(const PackedDib&) = delete;
    PackedDib& operator=(const PackedDib&) = delete;

    // A zero-filled block of `bytes` bytes; null when the allocation fails or `bytes` is 0.
    static PackedDib Allocate(size_t bytes);
    // The same, not cleared: for a block the caller fills completely before anything reads it
    // (a fresh block is zero anyway; a reused one keeps its old bytes).
    static PackedDib AllocateForOverwrite(size_t bytes);

    bool IsNull() const { return m_data == nullptr; }
    explicit operator bool() const { return m_data != nullptr; }
    bool operator==(std::nullptr_t) const { return m_data == nullptr; }

    // The block's bytes ("locked" pointer, valid until the block is resized or freed).
    uint8_t* Data() { return m_data; }
    const uint8_t* Data() const { return m_data; }
    size_t Size() const { return m_size; }

    // Grows or shrinks the block keeping its contents; new bytes are zero. False (block
    // unchanged) when the allocation fails; resizing a null handle allocates.
    bool Resize(size_t bytes);

    // Frees the block; the handle becomes null.
    void Reset() noexcept {
        Release(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }

private:
    // Frees a block. One freed block of picture size (1 to 256 MiB) is kept for the next
    // Allocate of about its size: decoders and image operations make and drop such blocks in
    // turn, and fresh pages from the system cost a fault each on first touch.
    static void Release(uint8_t* data, size_t size) noexcept;
    static PackedDib Allocate(size_t bytes, bool clear);

    uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// ---------------------------------------------------------------------------------------------
// Header structures (values; converted to and from bytes explicitly)

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t BI_RLE8 = 1;
constexpr uint32_t BI_RLE4 = 2;
constexpr uint32_t BI_BITFIELDS = 3;

constexpr uint32_t kDibInfoHeaderSize = 40;
constexpr uint32_t kDibCoreHeaderSize = 12;

// Limits on what the program builds or accepts from outside: a side of at most kMaxDibSide
// pixels and a block of at most kMaxDibBytes.
constexpr int kMaxDibSide = 30000;
constexpr size_t kMaxDibBytes = size_t{1} << 30;

struct BITMAPINFOHEADER {
    uint32_t biSize = kDibInfoHeaderSize;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = BI_RGB;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

struct BITMAPCOREHEADER {
    uint32_t bcSize = kDibCoreHeaderSize;
    uint16_t bcWidth = 0;
    uint16_t bcHeight = 0;
    uint16_t bcPlanes = 1;
    uint16_t bcBitCount = 0;
};

// Colour-table entries are plain bytes, so arrays of them may alias block memory.
struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
    bool operator==(const RGBQUAD&) const = default;
};
static_assert(sizeof(RGBQUAD) == 4 && alignof(RGBQUAD) == 1);

struct RGBTRIPLE {
    uint8_t rgbtBlue = 0;
    uint8_t rgbtGreen = 0;
    uint8_t rgbtRed = 0;
};
static_assert(sizeof(RGBTRIPLE) == 3 && alignof(RGBTRIPLE) == 1);

namespace orv {
inline uint16_t ReadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void WriteLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteLe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
}  // namespace orv

// Reads a 40-byte info header from 40 bytes at p.
BITMAPINFOHEADER ReadDibInfoHeader(const uint8_t* p);
// Writes a 40-byte info header to 40 bytes at p.
void WriteDibInfoHeader(uint8_t* p, const BITMAPINFOHEADER& h);
// Reads a 12-byte core header from 12 bytes at p.
BITMAPCOREHEADER ReadDibCoreHeader(const uint8_t* p);

// Row size of a bitmap: ((bits per pixel x width + 31) / 32) x 4 bytes, in 64-bit arithmetic.
// Negative widths count as 0.
size_t DibRowBytes(int width, int bitCount);

// The 16 VGA colours: the default colour table.
extern const RGBQUAD VgaColorTable[16];

// ---------------------------------------------------------------------------------------------
// Creation, copies and release

// A new zero-filled block with a 40-byte header, the colour table and the pixel rows. The depth
// is rounded up to 1, 4, 8, 16, 24 or 32 (values above 32 give 4). The table holds the VGA
// colours repeated (a 1-bit image keeps two black entries). Null when the allocation fails, a
// side is negative or above kMaxDibSide, or the block would exceed kMaxDibBytes.
PackedDib CreateDib(int width, int height, uint16_t bitCount);
// CreateDib for a decoder that writes every pixel of every row: header and colour table as
// CreateDib sets them, the padding at the end of each row cleared, the pixels left as they are.
PackedDib CreateDibForRows(int width, int height, uint16_t bitCount);

// Frees the block (null is ignored); the handle becomes null.
void FreeDib(PackedDib& dib);

// A byte copy of a block of the same size; null for null or a failed allocation.
PackedDib CopyGlobalHandle(const PackedDib& h);

// The same copy (the block is zero-filled before the copy).
PackedDib DuplicateDib(const PackedDib& dib);

// CopyGlobalHandle for work that can be stopped: made a slice of a few megabytes at a time, and
// null as soon as the work on this thread is asked to stop (orv::ReadStopped).
PackedDib CopyDibUnlessStopped(const PackedDib& h);

// ---------------------------------------------------------------------------------------------
// Measures of a block. The pointer forms take the start of a block whose header and table the
// caller has validated (blocks built by the program always are; use GetDibInfo for outside
// blocks). The handle forms validate and return 0/null for null or inconsistent blocks.

uint8_t* GetDibBits(uint8_t* header);
const uint8_t* GetDibBits(const uint8_t* header);
int GetDibWidth(const uint8_t* header);
int GetDibHeight(const uint8_t* header);
int GetDibBitCount(const uint8_t* header);
// Table colours: biClrUsed of an info header when not 0; otherwise 2, 16 or 256 for 1, 4 or 8
// bits per pixel; otherwise 0.
int GetDibTableColors(const uint8_t* header);
// Table colours x 4 after an info header, x 3 after a core header.
uint16_t GetDibPaletteBytes(const uint8_t* header);
// The table colours of a block; 0 for null.
uint16_t GetDibColorCount(const PackedDib& dib);

// Everything needed to walk a block, checked against the block's size.
struct DibInfo {
    uint32_t headerSize = 0;  // 40 or 12
    int width = 0;
    int height = 0;  // always >= 0: top-down blocks are not valid blocks
    int bitCount = 0;
    uint32_t compression = BI_RGB;
    int tableColors = 0;
    size_t entrySize = 4;    // 4 (RGBQUAD) or 3 (RGBTRIPLE)
    size_t tableOffset = 0;  // header size
    size_t bitsOffset = 0;   // header + table
    size_t rowBytes = 0;
    size_t pixelBytes = 0;  // rowBytes x height
};

// Fills `info` and returns true when the block has a 40- or 12-byte header, a depth of 1, 4,
// 8, 16, 24 or 32, non-negative sides within kMaxDibSide, at most 256 table entries and a table
// plus pixel area (uncompressed: row size x height) that fit inside the block. Compressed
// blocks (RLE) only need their header and table to fit.
bool GetDibInfo(const PackedDib& dib, DibInfo& info);
bool GetDibInfo(const uint8_t* data, size_t size, DibInfo& info);

// Colour-table entry i of a valid block (either entry size) as an RGBQUAD.
RGBQUAD GetDibTableEntry(const PackedDib& dib, const DibInfo& info, int i);

// ---------------------------------------------------------------------------------------------
// Palettes

struct PALETTEENTRY {
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;
    bool operator==(const PALETTEENTRY&) const = default;
};

// A logical palette (a value). An empty palette stands for "no palette" (a null handle).
struct Palette {
    uint16_t palVersion = 0x300;
    std::vector<PALETTEENTRY> entries;
    bool IsNull() const { return entries.empty(); }
    int GetEntryCount() const { return static_cast<int>(entries.size()); }
    bool operator==(const Palette&) const = default;
};
using LOGPALETTE = Palette;

// The stock default palette: the 20 static system colours (10 first, 10 last).
const Palette& StockDefaultPalette();

// A palette object that may or may not hold a palette.
class CPalette {
public:
    bool HasObject() const { return !m_palette.IsNull(); }
    const Palette& Get() const { return m_palette; }
    void Attach(Palette palette) { m_palette = std::move(palette); }
    Palette Detach() {
        Palette p = std::move(m_palette);
        m_palette = Palette{};
        return p;
    }
    void DeleteObject() { m_palette = Palette{}; }
    int GetEntryCount() const { return m_palette.GetEntryCount(); }

private:
    Palette m_palette;
};

// One entry per table colour of the block ({red, green, blue, 0}); null for a null block or a
// block without a table.
Palette MakeDibPalette(const PackedDib& dib);

// A palette of `count` entries from an RGBQUAD array; null for a null array or count <= 0.
Palette MakePaletteFromRgbQuads(const RGBQUAD* quads, int count);

// Replaces the object's palette by one made from the block's table, or the stock default
// palette when the block has none. False only for a null block.
bool SetPaletteFromDib(const PackedDib& dib, CPalette& palette);

// A copy; null for a null (empty) palette.
Palette CopyPalette(const Palette& palette);

// Writes a colour table from a palette and returns the entries written. Count 2: black and
// white. Count 3..256: n = min(count, palette entries) entries; for n = 16 entries 0..7 and the
// last eight. Other counts write nothing. Reserved bytes are left as they were.
int PaletteToRgbQuads(RGBQUAD* out, const Palette& palette, int count);

constexpr int DIB_RGB_COLORS = 0;
constexpr int DIB_PAL_COLORS = 1;

// Writes the colour table of a block in place from a palette (null = the stock default
// palette). Entry count: biClrUsed, or 1 << biBitCount for depths up to 8 when that is 0; a
// BI_BITFIELDS header with a count of 3 gets none. Usage DIB_PAL_COLORS writes 16-bit indices,
// any other usage RGBQUADs (reserved 0). Writes only inside the block. False for a null block.
bool FillColorTableFromPalette(PackedDib& dib, const Palette* palette, int usage);
