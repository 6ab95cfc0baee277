/*
 * Turns a PNG stream in memory into an icon image block of colour table, colour rows and one-bit
 * mask. ReadPngIconImage drives the stages: DecodePngIconStream checks the signature and owns the
 * libpng state, Decode makes libpng deliver four bytes per pixel, the rows are flipped into a
 * 32-bit bitmap, and PackDib32AsIconImage reduces that to the requested depth. Errors inside
 * libpng jump back to Decode, while failed vector allocations arrive as exceptions. Both end in
 * DecodePngIconStream, which empties the result.
 */
#include "cursor/IconPng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

#include "cursor/IconImage.h"
#include "image/DibRows.h"
#include "image/NearestColor.h"
#include "image/Octree.h"

namespace {

// Libpng requires that an error handler does not return, so this jumps to the setjmp in Decode.
[[noreturn]] void PngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void PngWarning(png_structp, png_const_charp) {}

struct MemoryStream {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};

void ReadFromStream(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<MemoryStream*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction can't wrap, while pos + n could for a huge n.
    if (n > s->size - s->pos) png_error(png, "truncated");
    std::memcpy(out, s->data + s->pos, n);
    s->pos += n;
}

// Owned by DecodePngIconStream, so the destructor frees the libpng structures after success, a
// libpng error or an exception alike. The entries of rows point into the output's pixel vector and
// own nothing.
struct PngIconState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    MemoryStream stream;
    std::vector<png_bytep> rows;
    ~PngIconState() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// All libpng calls. Nothing in this frame has a destructor: a fatal error longjmps back to the
// setjmp below, and what must be freed lives in the caller's state.
bool Decode(PngIconState& s, DecodedPngIcon& out, const IconPngLimits& limits) {
    png_structp png = s.png;
    png_infop info = s.info;
    // Errors raised by the libpng calls below come back here with a non-zero value. The output may
    // be half filled by then; the caller resets it.
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, &s.stream, ReadFromStream);
    // Has to precede png_read_info, which is where libpng checks the header's size against these
    // limits.
    png_set_user_limits(png, limits.maxWidth, limits.maxHeight);
    png_set_chunk_malloc_max(png, limits.maxChunkBytes);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (width == 0 || height == 0 || width > limits.maxWidth || height > limits.maxHeight) return false;

    // The transforms bring every colour type to four 8-bit channels. A palette image with tRNS
    // becomes RGB plus alpha from that chunk; a grey one without it becomes RGB plus a filler byte
    // of 0xFF, which makes it opaque.
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_strip_16(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0 && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (hasTrns) png_set_tRNS_to_alpha(png);
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    double fileGamma = 0.45;
    // A missing or non-positive gamma falls back to 0.45. With the display value 2.2 the product
    // is 0.99, so such samples stay practically unchanged.
    if (!png_get_gAMA(png, info, &fileGamma) || fileGamma <= 0) fileGamma = 0.45;
    png_set_gamma(png, 2.2, fileGamma);
    png_set_bgr(png);
    if ((colorType & PNG_COLOR_MASK_ALPHA) == 0 && !hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The buffer below is laid out for exactly 4 x width bytes per row; any other row size would
    // make png_read_image write past its row.
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8 ||
        png_get_rowbytes(png, info) != size_t{4} * width)
        return false;

    const size_t rowBytes = size_t{4} * width;
    out.bgra.assign(rowBytes * height, 0);
    s.rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) s.rows[y] = out.bgra.data() + rowBytes * y;
    png_read_image(png, s.rows.data());
    // Reads on to the end chunk, so a stream cut off after its pixels is rejected too.
    png_read_end(png, nullptr);
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    return true;
}

bool ValidDepth(int d) { return d == 1 || d == 4 || d == 8 || d == 24 || d == 32; }

// Nearest-colour search over a colour table, answering positions in the unsorted table.
class NearestTable {
public:
    NearestTable(const RGBQUAD* table, int count) : m_count(count) {
        for (int i = 0; i < count; ++i)
            m_entries[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, static_cast<uint8_t>(i)};
        BeginNearestColorSearch(m_entries, count);
    }
    ~NearestTable() { EndNearestColorSearch(); }
    // A copy would call EndNearestColorSearch a second time for one begin call.
    NearestTable(const NearestTable&) = delete;
    NearestTable& operator=(const NearestTable&) = delete;
    int Find(int r, int g, int b) const { return m_entries[NearestPaletteIndex(r, g, b, m_entries, m_count)].index; }

private:
    PaletteSearchEntry m_entries[256] = {};
    int m_count;
};

}  // namespace

bool DecodePngIconStream(const uint8_t* data, size_t size, DecodedPngIcon& out, const IconPngLimits& limits) {
    out = DecodedPngIcon{};
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return false;
    try {
        auto state = std::make_unique<PngIconState>();
        state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
        if (!state->png) return false;
        state->info = png_create_info_struct(state->png);
        if (!state->info) return false;
        state->stream = {data, size, 0};
        if (Decode(*state, out, limits)) return true;
    } catch (const std::bad_alloc&) {
    }
    out = DecodedPngIcon{};
    return false;
}

PackedDib ReadPngIconImage(const uint8_t* data, size_t size, int depth, int& width, int& height, size_t& blockSize,
                           const IconPngLimits& limits) {
    if (!ValidDepth(depth)) return nullptr;
    DecodedPngIcon decoded;
    if (!DecodePngIconStream(data, size, decoded, limits)) return nullptr;

    // The decoded rows as a bottom-up 32-bit bitmap, the form the packer reads.
    PackedDib dib = CreateDib(decoded.width, decoded.height, 32);
    if (!dib) return nullptr;
    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(dib, stride);
    const size_t rowBytes = size_t{4} * static_cast<size_t>(decoded.width);
    // PNG rows run from the top and the bitmap's from the bottom: with 32 rows, row 0 goes to
    // stored row 31.
    for (int y = 0; y < decoded.height; ++y)
        std::memcpy(bits + stride * static_cast<size_t>(decoded.height - 1 - y),
                    decoded.bgra.data() + rowBytes * static_cast<size_t>(y), rowBytes);
    decoded.bgra = {};

    const int colors = depth <= 8 ? 1 << depth : 0;
    const uint64_t bytes = IconResourceSize(decoded.width, decoded.height, colors, depth == 32);
    if (bytes == 0 || bytes > kMaxDibBytes) return nullptr;
    PackedDib block = PackedDib::Allocate(static_cast<size_t>(bytes));
    if (!block || !PackDib32AsIconImage(block, dib, depth)) return nullptr;
    // The out values are set only on success; every earlier return leaves them as they were.
    width = decoded.width;
    height = decoded.height;
    blockSize = block.Size();
    return block;
}

// Works row by row on the stored order, so nothing is flipped here. The block must already have
// its final size, and its contents are cleared before writing.
bool PackDib32AsIconImage(PackedDib& block, const PackedDib& dib32, int depth) {
    auto rows = std::make_unique<orv::DibRows>();
    if (!ValidDepth(depth) || !orv::OpenDibRows(dib32, *rows) || rows->bitCount != 32) return false;
    const int w = rows->width, h = rows->height;
    const int colors = depth <= 8 ? 1 << depth : 0;
    // The exact size match is what keeps the table, colour and mask offsets computed below inside
    // the block.
    if (IconResourceSize(w, h, colors, depth == 32) != block.Size()) return false;

    RGBQUAD table[256] = {};
    int tableCount = 0;
    if (depth == 1) {
        // Entry 0 is already black from the zeroed table.
        table[1] = {255, 255, 255, 0};
        tableCount = 2;
    } else if (depth == 4) {
        std::memcpy(table, VgaColorTable, sizeof VgaColorTable);
        tableCount = 16;
    } else if (depth == 8) {
        int count = 256;
        const std::unique_ptr<RGBQUAD[]> optimal = OptimalPaletteForDib(dib32, &count, true);
        if (!optimal) return false;
        std::memcpy(table, optimal.get(), sizeof table);
        tableCount = 256;
    }

    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    // Icon images count the colour and mask rows together, so 32 rows are stored as 64.
    hdr.biHeight = 2 * h;
    hdr.biBitCount = static_cast<uint16_t>(depth);
    hdr.biSizeImage = static_cast<uint32_t>(block.Size());
    hdr.biClrUsed = static_cast<uint32_t>(colors);
    uint8_t* p = block.Data();
    std::memset(p, 0, block.Size());
    WriteDibInfoHeader(p, hdr);
    std::memcpy(p + kDibInfoHeaderSize, table, 4 * static_cast<size_t>(colors));

    uint8_t* colour = p + kDibInfoHeaderSize + 4 * static_cast<size_t>(colors);
    // DIB rows are padded to 4 bytes: a mask row of 48 pixels needs 6 bytes and takes 8.
    const size_t xorRow = DibRowBytes(w, depth), andRow = DibRowBytes(w, 1);
    uint8_t* mask = colour + xorRow * static_cast<size_t>(h);
    std::unique_ptr<NearestTable> nearest;
    if (depth == 4 || depth == 8) nearest = std::make_unique<NearestTable>(table, tableCount);

    std::vector<uint8_t> bgra(static_cast<size_t>(w) * 4);
    for (int row = 0; row < h; ++row) {  // stored rows, bottom-up in both
        orv::DecodeRowBgra(*rows, row, 0, w, bgra.data());
        uint8_t* c = colour + xorRow * static_cast<size_t>(row);
        uint8_t* m = mask + andRow * static_cast<size_t>(row);
        for (int x = 0; x < w; ++x) {
            const uint8_t* s = bgra.data() + 4 * static_cast<size_t>(x);
            if (s[3] == 0) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1. The colour
                // bits keep the 0 from the memset, so XOR drawing leaves the background alone.
                m[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                continue;
            }
            switch (depth) {
                case 1:
                    if (s[0] | s[1] | s[2]) c[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                    break;
                case 4:
                    // Even pixels take the high half of the byte: x = 4 and x = 5 share byte 2,
                    // with 5 in the low half. Find wants red first, while the row holds blue
                    // first.
                    c[x >> 1] |= static_cast<uint8_t>(nearest->Find(s[2], s[1], s[0]) << ((x & 1) ? 0 : 4));
                    break;
                case 8:
                    c[x] = static_cast<uint8_t>(nearest->Find(s[2], s[1], s[0]));
                    break;
                case 24:
                    std::memcpy(c + 3 * static_cast<size_t>(x), s, 3);
                    break;
                default:
                    std::memcpy(c + 4 * static_cast<size_t>(x), s, 4);
                    break;
            }
        }
    }
    return true;
}
