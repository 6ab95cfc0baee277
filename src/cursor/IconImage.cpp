/*
 * Converts single icon and cursor images between stored bytes, one packed block in memory and the
 * bitmap pair an editor works on. Incoming bytes pass ParseIconImageHeader or the PNG decoder;
 * SetFormat then sets the size fields and allocates the block, and the bytes are copied or the
 * decoded block is moved in. FromBitmaps refills that block from a pair, so SetFormat has to come
 * first, while ToBitmaps, CreatePalette and RenderDib32 parse the block's own header again and
 * read from there. For table formats, ReserveMaskColours gives masked pixels pure black or white,
 * and TableHasRoomForInverse and PutInverseOnTable let a caller settle beforehand what that does
 * to the picture.
 */
#include "cursor/IconImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <new>

#include "cursor/IconPng.h"
#include "image/MaskConversions.h"
#include "util/CFile.h"

ORV_IMPLEMENT_SERIAL(CIconImage, CObject, 1)

namespace {

// Transparent and inverse pixels of a palette format must reach the screen as the XOR colours
// black and white: any other entry leaves a visible dot or a tinted inversion, and reads back as
// the wrong kind. A table without pure black or white (an optimal palette may lack black, a fixed
// one both) gets them in its least-used entries; the opaque pixels of those entries move to the
// nearest colour left. `block` is a filled resource block of `bits` <= 8 bits.
void ReserveMaskColours(uint8_t* block, int w, int h, int bits, int colors, const DeviceBitmap& image) {
    uint8_t* table = block + kDibInfoHeaderSize;
    uint8_t* xorBits = table + 4 * static_cast<size_t>(colors);
    const size_t xorRow = DibRowBytes(w, bits), andRow = DibRowBytes(w, 1);
    const uint8_t* andBits = xorBits + xorRow * static_cast<size_t>(h);
    // At 4 bits a byte holds 2 pixels and the index mask is 15; the leftmost pixel sits in the
    // high bits, so shift(0) is 4 and shift(1) is 0.
    const int perByte = 8 / bits, mask = (1 << bits) - 1;
    auto masked = [&](int x, int row) { return (andBits[andRow * static_cast<size_t>(row) + x / 8] >> (7 - x % 8)) & 1; };
    auto shift = [&](int x) { return bits * (perByte - 1 - x % perByte); };
    auto indexAt = [&](int x, int row) {
        return (xorBits[xorRow * static_cast<size_t>(row) + x / perByte] >> shift(x)) & mask;
    };
    auto setIndex = [&](int x, int row, int index) {
        uint8_t& b = xorBits[xorRow * static_cast<size_t>(row) + x / perByte];
        b = static_cast<uint8_t>((b & ~(mask << shift(x))) | (index << shift(x)));
    };
    // The colour the editor holds for the pixel at (x, bottom-up row).
    auto colourAt = [&](int x, int row) { return image.GetPixel(x, h - 1 - row) & 0xFFFFFF; };
    auto isEntry = [&](int i, uint8_t value) { return table[4 * i] == value && table[4 * i + 1] == value && table[4 * i + 2] == value; };

    // Only the colour a masked pixel uses is reserved: a file's own table that lacks the other
    // keeps every entry (and its bytes).
    bool needBlack = false, needWhite = false;
    // Counts opaque pixels only: an entry that just masked pixels use has count 0 and can be given
    // away without changing a visible colour.
    std::vector<uint32_t> uses(static_cast<size_t>(colors), 0);
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            if (!masked(x, row)) {
                ++uses[static_cast<size_t>(indexAt(x, row))];
                continue;
            }
            const COLORREF c = colourAt(x, row);
            needBlack = needBlack || c == 0;
            needWhite = needWhite || c == 0xFFFFFF;
        }
    if (!needBlack && !needWhite) return;

    // The lowest matching entry wins when the table holds black or white more than once; -1 means
    // the table lacks it.
    int black = -1, white = -1;
    for (int i = 0; i < colors; ++i) {
        if (black < 0 && isEntry(i, 0)) black = i;
        if (white < 0 && isEntry(i, 255)) white = i;
    }
    std::vector<bool> replaced(static_cast<size_t>(colors), false);
    // Overwrites the entry with the fewest opaque pixels and returns its index. The scan runs from
    // the top with a strict comparison, so among equal counts the highest index is taken, and the
    // entries already serving as black or white are passed over.
    auto reserve = [&](uint8_t value) {
        int pick = -1;
        for (int i = colors - 1; i >= 0; --i)
            if (i != black && i != white && (pick < 0 || uses[static_cast<size_t>(i)] < uses[static_cast<size_t>(pick)]))
                pick = i;
        table[4 * pick] = table[4 * pick + 1] = table[4 * pick + 2] = value;
        table[4 * pick + 3] = 0;
        // Marks the entry so that the second pass can find the opaque pixels that still point at
        // it and have lost their colour.
        replaced[static_cast<size_t>(pick)] = true;
        return pick;
    };
    // Black is stored before white is looked for, which keeps the second call from taking the
    // entry the first one has just filled.
    if (needBlack && black < 0) black = reserve(0);
    if (needWhite && white < 0) white = reserve(255);

    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = colourAt(x, row);
            if (masked(x, row)) {
                // A masked pixel of another colour keeps its index; only exact black and exact
                // white are redirected.
                if (c == 0) setIndex(x, row, black);
                if (c == 0xFFFFFF) setIndex(x, row, white);
                continue;
            }
            // Each pixel is visited once, so the index read here is still the one the conversion
            // gave it. Pixels of untouched entries stay as they are.
            if (!replaced[static_cast<size_t>(indexAt(x, row))]) continue;
            const int r = static_cast<int>(c & 0xFF), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c >> 16);
            // The largest possible distance is 3 x 255 = 765, so 1000 makes entry 0 the first
            // candidate, and `best` is a real choice after the loop.
            int best = 0, bestDistance = 1000;
            for (int i = 0; i < colors; ++i) {
                // Table entries are stored blue, green, red, while a COLORREF has red in its low
                // byte, hence the crossed offsets. The distance is measured to the editor's
                // colour, not to the overwritten entry, and the new black or white may itself be
                // the nearest.
                const int d = std::abs(table[4 * i + 2] - r) + std::abs(table[4 * i + 1] - g) + std::abs(table[4 * i] - b);
                if (d < bestDistance) best = i, bestDistance = d;
            }
            setIndex(x, row, best);
        }
}

// Puts blue in the low byte and leaves the top byte 0 for the caller's alpha: bytes 10, 20, 30
// (hex) give 0x00302010.
inline uint32_t Bgr32(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16); }

// One row of a rendering: the pixel `colourAt` gives, or zero where the mask bit is set.
template <class ColourAt>
inline void RenderRow(uint8_t* d, const uint8_t* maskRow, int w, ColourAt colourAt) {
    for (int x = 0; x < w; ++x, d += 4) {
        // Turns the mask bit into a full-width mask without a branch: bit 1 gives 1 - 1 = 0, and
        // bit 0 wraps around to 0xFFFFFFFF, which keeps the colour.
        const uint32_t keep = ((maskRow[x >> 3] >> (7 - (x & 7))) & 1u) - 1u;
        const uint32_t v = colourAt(x) & keep;
        std::memcpy(d, &v, 4);
    }
}

}  // namespace

// Null or fewer than 4 bytes counts as no PNG, so callers go on to the bitmap header check, which
// has its own length test.
bool StartsWithPngSignature(const uint8_t* data, size_t size) {
    return data && size >= 4 && std::memcmp(data, kPngSignature4, 4) == 0;
}

// The alpha flag matters only for counts other than 2, 16 and 256; a 256-colour format is 8 bits
// deep whatever the flag says.
int ColorCountToBits(int colors, bool alpha) {
    switch (colors) {
        case 2:
            return 1;
        case 16:
            return 4;
        case 256:
            return 8;
        default:
            return alpha ? 32 : 24;
    }
}

// A 32x32 image of 16 colours has 16-byte colour rows and 4-byte mask rows: 40 + 4 x 16 + 32 x (16
// + 4) = 744. With alpha and no table it is 40 + 32 x (128 + 4) = 4264. The sum is formed in 64
// bits, so the callers compare it with their limits before narrowing it to size_t.
uint64_t IconResourceSize(int width, int height, int colors, bool alpha) {
    if (width < 0 || height < 0 || colors < 0 || colors > 256) return 0;
    const int bits = ColorCountToBits(colors, alpha);
    const uint64_t xorRow = alpha && bits == 32 ? uint64_t{4} * static_cast<uint64_t>(width) : DibRowBytes(width, bits);
    const uint64_t andRow = DibRowBytes(width, 1);
    return kDibInfoHeaderSize + uint64_t{4} * static_cast<uint64_t>(colors) +
           static_cast<uint64_t>(height) * (xorRow + andRow);
}

// Reads only the 40 header bytes; `size` serves to compare lengths. `out` is filled before the
// length test, so its values count only when the result is true.
bool ParseIconImageHeader(const uint8_t* data, size_t size, IconImageHeader& out, bool allowShort) {
    if (!data || size < kDibInfoHeaderSize) return false;
    const BITMAPINFOHEADER h = ReadDibInfoHeader(data);
    if (h.biSize != kDibInfoHeaderSize || h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
    // The model holds tables of exactly 2^depth entries, and none above 8 bits.
    const uint32_t fullTable = bits <= 8 ? 1u << bits : 0;
    if (h.biClrUsed != 0 && h.biClrUsed != fullTable) return false;
    // The stored height covers colour and mask rows together: 64 means 32 rows. A stored 1 halves
    // to 0 and a top-down (negative) height stays below 1, so the next test refuses both.
    const int height = h.biHeight / 2;
    if (h.biWidth < 1 || h.biWidth > kMaxIconSide || height < 1 || height > kMaxIconSide) return false;

    out.width = h.biWidth;
    out.height = height;
    out.bitCount = bits;
    out.colors = static_cast<int>(fullTable);
    out.alpha = bits == 32;
    out.resourceSize = IconResourceSize(out.width, out.height, out.colors, out.alpha);
    // Clipping to `size` lets a caller copy this many bytes without reading past the data or past
    // a block of resourceSize bytes.
    out.presentBytes = out.resourceSize <= size ? out.resourceSize : size;
    if (allowShort || out.resourceSize <= size) return true;
    // For a 32x32 alpha image the colour rows end at 40 + 4 x 32 x 32 = 4136 and the full size is
    // 4264, so any length from 4136 up is accepted. At other depths a single missing byte fails.
    const uint64_t colourEnd = kDibInfoHeaderSize + uint64_t{4} * static_cast<uint64_t>(out.width) *
                                                        static_cast<uint64_t>(out.height);
    return out.alpha && colourEnd <= size;
}

// ---------------------------------------------------------------------------------------------

bool CIconImage::CopyFrom(const CIconImage& source) {
    // Copying onto itself must stop here, because the next step frees the block that would be the
    // source.
    if (&source == this) return true;
    m_hResource.Reset();
    m_nWidth = source.m_nWidth;
    m_nHeight = source.m_nHeight;
    m_nColors = source.m_nColors;
    m_dwResourceSize = source.m_dwResourceSize;
    m_bAlpha = source.m_bAlpha;
    m_bPngCompressed = source.m_bPngCompressed;
    m_dwSourceOffset = source.m_dwSourceOffset;
    m_nResourceId = source.m_nResourceId;
    m_nResourceLanguage = source.m_nResourceLanguage;
    m_wHotSpotX = source.m_wHotSpotX;
    m_wHotSpotY = source.m_wHotSpotY;
    m_wRate = source.m_wRate;
    // Shares the list instead of copying it. ScaleHotSpotToOtherImages replaces the list when it
    // changes something, so the two images can't disturb each other.
    m_pOtherImages = source.m_pOtherImages;
    // A source without a block is copied successfully; false is left for a duplicate that could
    // not be made.
    if (source.m_hResource.IsNull()) return true;
    m_hResource = DuplicateDib(source.m_hResource);
    return !m_hResource.IsNull();
}

// Counts the image bytes alone; the 8 entry bytes held beside each image are not included.
uint64_t CIconImage::OtherImageBytes() const {
    uint64_t n = 0;
    if (m_pOtherImages)
        for (const FrameOtherImage& other : *m_pOtherImages) n += other.bytes.size();
    return n;
}

// A coordinate of 16 in a 32-pixel picture becomes 16 x 48 / 32 = 24 in a 48-pixel one; 40,
// outside the source, scales to 60 and is held at 47. Negative values and a source size of 0 or
// less give 0. The product is formed in 64 bits, and the upper limit also respects what the 16-bit
// result can hold.
uint16_t ScaleHotSpot(int value, int fromSize, int toSize) {
    if (toSize <= 0) return 0;
    const int64_t scaled = fromSize > 0 ? int64_t{std::max(value, 0)} * toSize / fromSize : 0;
    return static_cast<uint16_t>(std::clamp<int64_t>(scaled, 0, std::min(toSize - 1, 0xFFFF)));
}

void CIconImage::ScaleHotSpotToOtherImages(int hotX, int hotY, int fromWidth, int fromHeight) {
    if (!m_pOtherImages || m_pOtherImages->empty()) return;
    // Works on a fresh copy and swaps the pointer at the end, since copies of this image may hold
    // the same list and must keep their own hot spots.
    auto others = std::make_shared<FrameOtherImages>(*m_pOtherImages);
    for (FrameOtherImage& other : *others) {
        const uint16_t x = ScaleHotSpot(hotX, fromWidth, other.Width());
        const uint16_t y = ScaleHotSpot(hotY, fromHeight, other.Height());
        // Entry bytes 4 to 7 hold x and then y, low byte first. The sizes come from single bytes
        // and are at most 256, so the scaled coordinates stay at 255 or less.
        other.entry[4] = static_cast<uint8_t>(x & 0xFF);
        other.entry[5] = static_cast<uint8_t>(x >> 8);
        other.entry[6] = static_cast<uint8_t>(y & 0xFF);
        other.entry[7] = static_cast<uint8_t>(y >> 8);
    }
    m_pOtherImages = std::move(others);
}

std::vector<std::string> CIconImage::OtherImageSizes() const {
    std::vector<std::string> sizes;
    if (m_pOtherImages)
        for (const FrameOtherImage& other : *m_pOtherImages)
            sizes.push_back(std::to_string(other.Width()) + "x" + std::to_string(other.Height()));
    return sizes;
}

bool CIconImage::SetFormat(int width, int height, int colors, bool alpha) {
    m_nWidth = width;
    m_nHeight = height;
    m_nColors = colors;
    m_bAlpha = alpha;
    m_dwResourceSize = IconResourceSize(width, height, colors, alpha);
    // The old block goes before the new size is tried, so a size that is 0, too large or not
    // available leaves no block rather than one laid out for the former format.
    m_hResource.Reset();
    if (m_dwResourceSize > 0 && m_dwResourceSize <= kMaxDibBytes)
        m_hResource = PackedDib::Allocate(static_cast<size_t>(m_dwResourceSize));
    return true;
}

bool CIconImage::TakeBitmapImage(const uint8_t* data, size_t size) {
    IconImageHeader hdr;
    // A refused header returns before SetFormat, so the image keeps its former format and block.
    if (!ParseIconImageHeader(data, size, hdr)) return false;
    SetFormat(hdr.width, hdr.height, hdr.colors, hdr.alpha);
    // SetFormat returns true even without memory, which makes the block itself the thing to test.
    if (!m_hResource) return false;
    // presentBytes can be less than the block for a 32-bit image with cut mask rows; the block
    // starts zero-filled, so the rows not copied read as mask bits 0.
    std::memcpy(m_hResource.Data(), data, static_cast<size_t>(hdr.presentBytes));
    m_bPngCompressed = false;
    return true;
}

bool CIconImage::ReadFromMemory(const uint8_t* data, size_t size, uint64_t byteCount, uint16_t bitCountWord) {
    if (!data || size < 4) return false;
    if (!StartsWithPngSignature(data, size)) return TakeBitmapImage(data, size);

    // A zero length is refused for PNG data only, because a bitmap takes its length from its
    // header.
    if (byteCount == 0) return false;
    int depth = bitCountWord == 0 ? 32 : bitCountWord;
    if (depth != 1 && depth != 4 && depth != 8 && depth != 24 && depth != 32) depth = 32;
    const size_t n = byteCount < size ? static_cast<size_t>(byteCount) : size;
    int width = 0, height = 0;
    size_t blockSize = 0;
    PackedDib block = ReadPngIconImage(data, n, depth, width, height, blockSize);
    if (!block) return false;
    // Called for the fields: 8 bits gives 256 colours, 24 bits gives 0 without alpha, and 32 bits
    // gives 0 with alpha. It also replaces the block, so the decoded one has to be moved in
    // afterwards; the other order would throw the picture away.
    SetFormat(width, height, depth <= 8 ? 1 << depth : 0, depth == 32);
    m_hResource = std::move(block);
    m_bPngCompressed = true;
    return true;
}

// Reads in two steps: up to 40 bytes to learn how long the image is, then, after seeking back, the
// whole image in one piece for ReadFromMemory.
bool CIconImage::ReadFromFile(CFile& file, uint64_t byteCount, uint16_t bitCountWord) {
    const int64_t pos = file.GetPosition(), length = file.GetLength();
    if (pos < 0 || length < pos) return false;
    const uint64_t available = static_cast<uint64_t>(length - pos);
    uint8_t head[kDibInfoHeaderSize] = {};
    // A file may end before 40 bytes. Four are enough to recognise a PNG; for a bitmap the header
    // check refuses the short read.
    const size_t got = file.Read(head, sizeof head);
    if (got < 4) return false;

    uint64_t want = 0;
    if (StartsWithPngSignature(head, got)) {
        want = byteCount < available ? byteCount : available;
    } else {
        IconImageHeader hdr;
        // Only the header has been read so far, so missing image bytes are allowed here;
        // ReadFromMemory checks the length again with the full data.
        if (!ParseIconImageHeader(head, got, hdr, true)) return false;
        want = hdr.resourceSize < available ? hdr.resourceSize : available;
    }
    // The limit is tested before the buffer is sized, so a huge length in a header or directory
    // can't cause a huge allocation.
    if (want == 0 || want > kMaxDibBytes || file.Seek(pos, CFile::begin) != pos) return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(want));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (file.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
    return ReadFromMemory(bytes.data(), bytes.size(), byteCount, bitCountWord);
}

bool CIconImage::FromIconResource(const uint8_t* data, size_t size) { return TakeBitmapImage(data, size); }

bool CIconImage::FromCursorResource(const uint8_t* data, size_t size) {
    // Four bytes cover just the hot spot. With exactly four, TakeBitmapImage gets an empty range
    // and returns false.
    if (!data || size < 4) return false;
    m_wHotSpotX = orv::ReadLe16(data);
    m_wHotSpotY = orv::ReadLe16(data + 2);
    return TakeBitmapImage(data + 4, size - 4);
}

bool CIconImage::ToBitmaps(DeviceBitmap& image, DeviceBitmap& mask, const Palette*) const {
    IconImageHeader hdr;
    // The layout comes from the block's header rather than the member fields, so the offsets below
    // match the bytes even if a field was changed.
    if (!m_hResource || !ParseIconImageHeader(m_hResource.Data(), m_hResource.Size(), hdr)) return false;
    if (hdr.alpha) return Dib32ToImageAndAlpha(m_hResource, image, mask, false);

    const int w = hdr.width, h = hdr.height, bits = hdr.bitCount;
    const uint8_t* table = m_hResource.Data() + kDibInfoHeaderSize;
    const uint8_t* colour = table + 4 * static_cast<size_t>(hdr.colors);
    const size_t xorRow = DibRowBytes(w, bits), andRow = DibRowBytes(w, 1);
    const uint8_t* andBits = colour + xorRow * static_cast<size_t>(h);

    // Both bitmaps are built in locals and moved out at the end, which leaves the caller's pair
    // alone when an allocation fails.
    DeviceBitmap img = DeviceBitmap::Create(w, h, 32);
    DeviceBitmap msk = DeviceBitmap::Create(w, h, 1);
    if (!img || !msk) return false;
    for (int y = 0; y < h; ++y) {
        // Rows are stored bottom-up: screen row 0 comes from stored row h - 1.
        const uint8_t* s = colour + xorRow * static_cast<size_t>(h - 1 - y);
        uint8_t* d = img.ScanLine(y);
        for (int x = 0; x < w; ++x, d += 4) {
            const uint8_t* c = nullptr;
            switch (bits) {
                case 1:
                    c = table + 4 * ((s[x >> 3] >> (7 - (x & 7))) & 1);
                    break;
                case 4:
                    // Even pixels are in the high half of the byte: x = 5 reads byte 2 and takes
                    // its low four bits.
                    c = table + 4 * ((s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F);
                    break;
                case 8:
                    c = table + 4 * size_t{s[x]};
                    break;
                default:
                    c = s + 3 * static_cast<size_t>(x);
                    break;
            }
            d[0] = c[0], d[1] = c[1], d[2] = c[2], d[3] = 0;
        }
        // The mask row is copied bit for bit, without inversion, so a stored 1 remains
        // "transparent". This relies on a monochrome scan line having the same bit order and at
        // least andRow bytes.
        std::memcpy(msk.ScanLine(y), andBits + andRow * static_cast<size_t>(h - 1 - y), andRow);
    }
    image = std::move(img);
    mask = std::move(msk);
    return true;
}

bool CIconImage::FromBitmaps(const DeviceBitmap& image, const DeviceBitmap& mask, const Palette* palette) {
    if (!image || !mask || !m_hResource) return false;
    const int w = m_nWidth, h = m_nHeight;
    if (image.Width() != w || image.Height() != h || mask.Width() != w || mask.Height() != h) return false;
    // The format fields are public, so the block's size is compared with what they call for before
    // anything is written into it.
    if (IconResourceSize(w, h, m_nColors, m_bAlpha) != m_hResource.Size()) return false;
    const int bits = ColorCountToBits(m_nColors, m_bAlpha);
    if (bits == 32) return ImageAndAlphaToDib32WithMask(image, mask, m_hResource, false);

    PackedDib colours = DdbToDibDepth(image, bits, palette);
    PackedDib maskBits = DdbToDibDepth(mask, 1);
    DibInfo ci, mi;
    if (!GetDibInfo(colours, ci) || !GetDibInfo(maskBits, mi)) return false;
    const size_t xorBytes = ci.rowBytes * static_cast<size_t>(h), andBytes = mi.rowBytes * static_cast<size_t>(h);
    const size_t tableBytes = 4 * static_cast<size_t>(m_nColors);

    uint8_t* p = m_hResource.Data();
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    // Twice the image height, the form ParseIconImageHeader halves again on reading.
    hdr.biHeight = 2 * h;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    hdr.biSizeImage = static_cast<uint32_t>(xorBytes);
    hdr.biClrUsed = static_cast<uint32_t>(m_nColors);
    hdr.biClrImportant = static_cast<uint32_t>(m_nColors);
    WriteDibInfoHeader(p, hdr);
    // Entries that the converted table does not supply stay black, so the table has its full
    // m_nColors entries and the rows start at the expected offset.
    std::memset(p + kDibInfoHeaderSize, 0, tableBytes);
    for (int i = 0; i < m_nColors && i < ci.tableColors; ++i) {
        const RGBQUAD q = GetDibTableEntry(colours, ci, i);
        uint8_t* t = p + kDibInfoHeaderSize + 4 * static_cast<size_t>(i);
        t[0] = q.rgbBlue, t[1] = q.rgbGreen, t[2] = q.rgbRed, t[3] = 0;
    }
    std::memcpy(p + kDibInfoHeaderSize + tableBytes, colours.Data() + ci.bitsOffset, xorBytes);
    std::memcpy(p + kDibInfoHeaderSize + tableBytes + xorBytes, maskBits.Data() + mi.bitsOffset, andBytes);
    // Has to run last: it reads the mask bits, the table and the indices from the finished block,
    // and takes the original colours from `image`.
    if (m_nColors > 0) ReserveMaskColours(p, w, h, bits, m_nColors, image);
    return true;
}

namespace {

// The pair mapped onto a table as FromBitmaps maps it, with a way to read a pixel's entry.
struct TableMapping {
    PackedDib dib;
    DibInfo info;
    // Fails for depths without a table and when the converted bitmap does not have the expected
    // depth or size, so that IndexAt can rely on both.
    bool Make(const DeviceBitmap& image, int bits, const Palette* palette) {
        if (bits != 1 && bits != 4 && bits != 8) return false;
        dib = DdbToDibDepth(image, bits, palette);
        return GetDibInfo(dib, info) && info.bitCount == bits && info.tableColors > 0 && info.width == image.Width() &&
               info.height == image.Height();
    }
    // Takes y from the top and flips it for the bottom-up rows. At 4 bits, x = 3 is in byte 1 with
    // shift 0; at 1 bit, x = 3 is in byte 0 with shift 4.
    int IndexAt(int x, int y) const {
        const int bits = info.bitCount, perByte = 8 / bits;
        const uint8_t b = dib.Data()[info.bitsOffset + info.rowBytes * static_cast<size_t>(info.height - 1 - y) +
                                     static_cast<size_t>(x / perByte)];
        return (b >> (bits * (perByte - 1 - x % perByte))) & ((1 << bits) - 1);
    }
    COLORREF Colour(int index) const {
        if (index >= info.tableColors) return 0;
        const RGBQUAD q = GetDibTableEntry(dib, info, index);
        return static_cast<COLORREF>(q.rgbRed | q.rgbGreen << 8 | q.rgbBlue << 16);
    }
};

// A mask that is not monochrome counts as set only where it is pure white; grey values are treated
// as opaque.
bool MaskBitSet(const DeviceBitmap& mask, int x, int y) {
    const uint32_t raw = mask.GetRaw(x, y);
    return mask.IsMonochrome() ? raw != 0 : (raw & 0xFFFFFF) == 0xFFFFFF;
}

bool IsInverse(const DeviceBitmap& image, const DeviceBitmap& mask, int x, int y) {
    return MaskBitSet(mask, x, y) && (image.GetPixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
}

}  // namespace

bool CIconImage::TableHasRoomForInverse(const DeviceBitmap& image, const DeviceBitmap& mask, int bits,
                                        const Palette* palette) {
    // A pair that can't be compared pixel by pixel is reported as having room, as is one whose
    // conversion to a table fails further down.
    if (image.IsNull() || mask.IsNull() || image.Width() != mask.Width() || image.Height() != mask.Height()) return true;
    const int w = image.Width(), h = image.Height();
    bool inverse = false, transparent = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (MaskBitSet(mask, x, y)) {
                const COLORREF c = image.GetPixel(x, y) & 0xFFFFFF;
                inverse = inverse || c == 0xFFFFFF;
                transparent = transparent || c == 0;
            }
    TableMapping m;
    // Without an inverse pixel the costly conversion is skipped, because the second test is not
    // reached.
    if (!inverse || !m.Make(image, bits, palette)) return true;
    const int colors = m.info.tableColors;
    int black = -1;
    for (int i = 0; i < colors; ++i) {
        if (m.Colour(i) == 0xFFFFFF) return true;
        if (black < 0 && m.Colour(i) == 0) black = i;
    }
    // Marks the entries of opaque pixels only; one that just masked pixels map to can be
    // overwritten without a visible change.
    std::vector<bool> used(static_cast<size_t>(colors), false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!MaskBitSet(mask, x, y)) used[static_cast<size_t>(m.IndexAt(x, y))] = true;
    int free = 0;
    // With black at entry 0 of a 16-colour table and opaque pixels on 14 of the other 15, one
    // entry is free, enough for white. If black is missing and transparent pixels exist, two are
    // needed, and the answer is false.
    for (int i = 0; i < colors; ++i) free += i != black && !used[static_cast<size_t>(i)];
    // Black, when transparent pixels need it and the table lacks it, is placed first.
    return free >= 1 + (transparent && black < 0 ? 1 : 0);
}

void CIconImage::PutInverseOnTable(DeviceBitmap& image, const DeviceBitmap& mask, int bits, const Palette* palette) {
    TableMapping m;
    if (!m.Make(image, bits, palette) || mask.Width() != image.Width() || mask.Height() != image.Height()) return;
    // The indices come from the converted copy in `m`, so pixels already changed in `image` don't
    // affect later lookups. If white maps to C0C0C0, the pixel becomes C0C0C0 and no longer counts
    // as inverse; if the table has white, it stays white.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (IsInverse(image, mask, x, y)) image.SetPixel(x, y, m.Colour(m.IndexAt(x, y)));
}

Palette CIconImage::CreatePalette() const {
    IconImageHeader hdr;
    if (!m_hResource || !ParseIconImageHeader(m_hResource.Data(), m_hResource.Size(), hdr) || hdr.colors == 0)
        return {};
    // The stored entries have the byte order of RGBQUAD (blue, green, red, reserved), so the table
    // can be read in place.
    const auto* table = reinterpret_cast<const RGBQUAD*>(m_hResource.Data() + kDibInfoHeaderSize);
    return MakePaletteFromRgbQuads(table, hdr.colors);
}

bool CIconImage::AppendTo(std::vector<uint8_t>& out) const {
    // m_dwResourceSize is set apart from the block and stays set when an allocation fails, so it
    // is checked against the real size before that many bytes are read.
    if (!m_hResource || m_dwResourceSize == 0 || m_dwResourceSize > m_hResource.Size()) return false;
    out.insert(out.end(), m_hResource.Data(), m_hResource.Data() + m_dwResourceSize);
    return true;
}

// Writes the block alone. The hot spot, the rate and the other images are not part of it and have
// to be stored by the caller.
bool CIconImage::WriteToFile(CFile& file) const {
    if (!m_hResource || m_dwResourceSize == 0 || m_dwResourceSize > m_hResource.Size()) return false;
    return file.Write(m_hResource.Data(), static_cast<size_t>(m_dwResourceSize));
}

bool CIconImage::WriteToHandle(FileHandle handle) const {
    if (!m_hResource || m_dwResourceSize == 0 || m_dwResourceSize > m_hResource.Size()) return false;
    return WriteFileExact(handle, m_hResource.Data(), static_cast<size_t>(m_dwResourceSize));
}

PackedDib CIconImage::RenderDib32() const {
    // Straight from the block: every thumbnail, preview and list renders through here, and the
    // editor's bitmap pair would be two more copies of each image.
    IconImageHeader hdr;
    if (!m_hResource || !ParseIconImageHeader(m_hResource.Data(), m_hResource.Size(), hdr)) return nullptr;
    const int w = hdr.width, h = hdr.height, bits = hdr.bitCount;
    const size_t pixelBytes = 4 * static_cast<size_t>(w) * static_cast<size_t>(h);
    // The header and each pixel row are written in full below, so nothing depends on what the new
    // block contains at first.
    PackedDib dib = PackedDib::AllocateForOverwrite(kDibInfoHeaderSize + pixelBytes);
    if (!dib) return nullptr;
    BITMAPINFOHEADER out;
    out.biWidth = w;
    out.biHeight = h;
    out.biBitCount = 32;
    WriteDibInfoHeader(dib.Data(), out);
    uint8_t* pixels = dib.Data() + kDibInfoHeaderSize;
    const uint8_t* table = m_hResource.Data() + kDibInfoHeaderSize;
    const uint8_t* colour = table + 4 * static_cast<size_t>(hdr.colors);
    // Both run bottom-up, so stored row r is output row r.
    if (hdr.alpha) {
        // Rows of 4 bytes per pixel need no padding, so all of them go over in one copy. The mask
        // rows are not consulted: the alpha channel alone decides.
        std::memcpy(pixels, colour, pixelBytes);
        return dib;
    }
    // Opaque pixels get alpha 255; a set mask bit (transparent and inverse) gives four zero bytes.
    uint32_t colours[256];
    for (int i = 0; i < hdr.colors; ++i) colours[i] = Bgr32(table + 4 * i) | 0xFF000000u;
    const size_t xorRow = DibRowBytes(w, bits), andRow = DibRowBytes(w, 1);
    const uint8_t* andBits = colour + xorRow * static_cast<size_t>(h);
    for (int r = 0; r < h; ++r) {
        const uint8_t* s = colour + xorRow * static_cast<size_t>(r);
        const uint8_t* m = andBits + andRow * static_cast<size_t>(r);
        uint8_t* d = pixels + 4 * static_cast<size_t>(w) * static_cast<size_t>(r);
        // The depth is chosen once per row, and each case gives RenderRow its own way to read a
        // colour, which keeps the choice out of the pixel loop.
        switch (bits) {
            case 1:
                RenderRow(d, m, w, [&](int x) { return colours[(s[x >> 3] >> (7 - (x & 7))) & 1]; });
                break;
            case 4:
                RenderRow(d, m, w, [&](int x) { return colours[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F]; });
                break;
            case 8:
                RenderRow(d, m, w, [&](int x) { return colours[s[x]]; });
                break;
            default:
                // 24-bit pixels have no table: pixel x starts at byte 3x, and full alpha is added
                // here as it was to the table colours above.
                RenderRow(d, m, w, [&](int x) { return Bgr32(s + 3 * static_cast<size_t>(x)) | 0xFF000000u; });
                break;
        }
    }
    return dib;
}
