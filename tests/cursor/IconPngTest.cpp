/*
 * Encodes known RGBA pixels as PNG streams and checks what the icon code makes of them at three
 * levels. DecodePngIconStream yields plain top-down blue, green, red, alpha pixels;
 * ReadPngIconImage packs them into a DIB block of a requested depth; CIconImage::ReadFromMemory
 * chooses that depth from a word given with the entry. Read and At wrap the packing level, so that
 * tests can address pixels from the top although the block is stored bottom-up. Interlaced input
 * is written through libpng directly.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <set>

#include "cursor/CursorFixtures.h"
#include "cursor/IconImage.h"
#include "cursor/IconPng.h"

using cursortest::EncodePng;
using cursortest::PatternRgba;
using cursortest::PngKind;

namespace {

// w, h and size are filled by ReadPngIconImage through references. A null block means the stream
// was refused, so tests check it before calling At, which reads through it unchecked.
struct Packed {
    PackedDib block;
    int w = 0, h = 0;
    size_t size = 0;
};

Packed Read(const std::vector<uint8_t>& png, int depth, const IconPngLimits& limits = {}) {
    Packed p;
    p.block = ReadPngIconImage(png.data(), png.size(), depth, p.w, p.h, p.size, limits);
    return p;
}

// Pixel (x, y from the top) of a packed block: the colour-row bytes and the mask bit.
struct Pixel {
    // Points into the block of the Packed given to At, so it must not outlive that object. Below 8
    // bits it is the start of the row, and the caller picks out the nibble or bit for x.
    const uint8_t* colour;
    bool masked;
};
Pixel At(const Packed& p, int depth, int x, int y) {
    // Depths 1, 4 and 8 have tables of 2, 16 and 256 four-byte entries; 24 and 32 have none.
    const int colors = depth <= 8 ? 1 << depth : 0;
    const size_t xorRow = DibRowBytes(p.w, depth), andRow = DibRowBytes(p.w, 1);
    // Row 0 of the picture is the last one stored. For 20 x 10 at 4 bits the table ends at byte
    // 104 and colour rows are 12 bytes, so y = 0 lies at 104 + 12 * 9 = 212.
    const uint8_t* colour = p.block.Data() + 40 + 4 * colors + xorRow * (p.h - 1 - y);
    // The mask follows all colour rows and is bottom-up too. In the same example it starts at 104
    // + 120 = 224, and with 4-byte rows y = 0 is at 260.
    const uint8_t* mask = p.block.Data() + 40 + 4 * colors + xorRow * p.h + andRow * (p.h - 1 - y);
    // The leftmost pixel is the top bit of its mask byte: x = 10 is bit 5 of byte 1. At 24 bits x
    // = 5 gives colour offset 15.
    return {colour + (depth >= 8 ? x * depth / 8 : 0), ((mask[x >> 3] >> (7 - (x & 7))) & 1) != 0};
}

// An interlaced RGBA stream written with libpng's full interface.
struct WriteBuffer {
    std::vector<uint8_t> bytes;
};
void WriteToBuffer(png_structp png, png_bytep data, png_size_t n) {
    auto* b = static_cast<WriteBuffer*>(png_get_io_ptr(png));
    // libpng delivers the stream in pieces, so each call has to append.
    b->bytes.insert(b->bytes.end(), data, data + n);
}
bool WriteInterlaced(WriteBuffer& out, int w, int h, const std::vector<uint8_t>& rgba,
                     std::vector<png_bytep>& rows, png_structp png, png_infop info) {
    // libpng reports errors by jumping back here, which skips destructors in between. The buffer,
    // the row table and both libpng structures therefore belong to the caller, which releases them
    // on either path.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &out, WriteToBuffer, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // rows must already have h entries. libpng's row type is not const, hence the cast; writing
    // with no transforms only reads the pixels.
    for (int y = 0; y < h; ++y) rows[static_cast<size_t>(y)] = const_cast<uint8_t*>(rgba.data()) + 4 * w * y;
    png_set_rows(png, info, rows.data());
    // The whole image is handed over at once, so libpng makes the seven Adam7 passes itself.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    return true;
}
std::vector<uint8_t> EncodeInterlaced(int w, int h, const std::vector<uint8_t>& rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    WriteBuffer out;
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    const bool ok = WriteInterlaced(out, w, h, rgba, rows, png, info);
    png_destroy_write_struct(&png, &info);
    // Failure comes back as an empty vector, which the test checks before decoding.
    return ok ? out.bytes : std::vector<uint8_t>{};
}

}  // namespace

TEST(IconPng, RgbaStreamAt32BitsKeepsAlphaAndMasksTheTransparent) {
    const int w = 256, h = 256;
    const auto rgba = PatternRgba(w, h);
    const Packed p = Read(EncodePng(w, h, rgba), 32);
    ASSERT_TRUE(p.block);
    EXPECT_EQ(p.w, 256);
    EXPECT_EQ(p.h, 256);
    EXPECT_EQ(p.size, IconResourceSize(w, h, 0, true));
    const BITMAPINFOHEADER hdr = ReadDibInfoHeader(p.block.Data());
    // The returned height is 256, but the header stores 512 because it counts the mask rows as
    // well.
    EXPECT_EQ(hdr.biHeight, 512);
    EXPECT_EQ(hdr.biBitCount, 32);
    EXPECT_EQ(hdr.biSizeImage, p.size);
    EXPECT_EQ(hdr.biClrUsed, 0u);
    // Steps of 7 and 5 sample the picture across its whole area without checking all 65536 pixels.
    for (int y = 0; y < h; y += 7) {
        for (int x = 0; x < w; x += 5) {
            const uint8_t* s = &rgba[4 * (static_cast<size_t>(y) * w + x)];
            const Pixel px = At(p, 32, x, y);
            if (s[3] == 0) {
                EXPECT_TRUE(px.masked);
                // The colour under a fully transparent pixel is dropped, so that XORing it over
                // the target changes nothing.
                EXPECT_EQ(px.colour[0] | px.colour[1] | px.colour[2] | px.colour[3], 0);
            } else {
                EXPECT_FALSE(px.masked);
                EXPECT_EQ(px.colour[0], s[2]);
                EXPECT_EQ(px.colour[1], s[1]);
                EXPECT_EQ(px.colour[2], s[0]);
                EXPECT_EQ(px.colour[3], s[3]);
            }
        }
    }
}

TEST(IconPng, SmallerDepthsReduceTheColours) {
    // Four colours only, so the optimal palette holds each exactly.
    const int w = 20, h = 10;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    const uint8_t colours[4][4] = {{0, 0, 0, 255}, {250, 10, 10, 255}, {10, 140, 5, 255}, {1, 1, 1, 0}};
    // The index expression spreads the four colours unevenly: pixels 0 to 4 take colours 0, 2, 0,
    // 3 and 1. The check below recomputes it from y * w + x, so the two expressions must stay the
    // same.
    for (int i = 0; i < w * h; ++i) std::memcpy(&rgba[4 * static_cast<size_t>(i)], colours[(i * 7 / 3) % 4], 4);
    const auto png = EncodePng(w, h, rgba);
    for (int depth : {1, 4, 8, 24}) {
        SCOPED_TRACE(depth);
        const Packed p = Read(png, depth);
        ASSERT_TRUE(p.block);
        const BITMAPINFOHEADER hdr = ReadDibInfoHeader(p.block.Data());
        EXPECT_EQ(hdr.biBitCount, depth);
        EXPECT_EQ(hdr.biClrUsed, depth <= 8 ? 1u << depth : 0u);
        EXPECT_EQ(hdr.biSizeImage, p.size);
        EXPECT_EQ(p.size, IconResourceSize(w, h, depth <= 8 ? 1 << depth : 0, false));
        const uint8_t* table = p.block.Data() + 40;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = colours[((y * w + x) * 7 / 3) % 4];
                const Pixel px = At(p, depth, x, y);
                EXPECT_EQ(px.masked, s[3] == 0);
                // For a transparent source pixel only the mask bit is checked, not the colour
                // stored beneath it.
                if (s[3] == 0) continue;
                uint8_t r = 0, g = 0, b = 0;
                if (depth == 24) {
                    b = px.colour[0], g = px.colour[1], r = px.colour[2];
                } else {
                    const uint8_t* row = px.colour;
                    // Packed pixels run from the high bits down: at 4 bits an even x is the high
                    // nibble, and at 1 bit x = 10 is bit 5 of byte 1.
                    int index = depth == 8 ? row[0]
                                : depth == 4 ? (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15
                                             : (row[x >> 3] >> (7 - (x & 7))) & 1;
                    // Table entries are four bytes in the order blue, green, red.
                    b = table[4 * index], g = table[4 * index + 1], r = table[4 * index + 2];
                }
                if (depth == 1) {
                    // At 1 bit the opaque colours that are not black become white, even the dark
                    // green 10, 140, 5.
                    const bool white = s[0] || s[1] || s[2];
                    EXPECT_EQ(r, white ? 255 : 0);
                } else if (depth == 4) {
                    // Nearest VGA colours: black, red (255, 0, 0), dark green (0, 128, 0).
                    const uint8_t want[3][3] = {{0, 0, 0}, {255, 0, 0}, {0, 128, 0}};
                    // The red values 0, 250 and 10 are enough to tell the three opaque colours
                    // apart.
                    const int k = s[0] == 0 ? 0 : s[0] == 250 ? 1 : 2;
                    EXPECT_EQ(r, want[k][0]);
                    EXPECT_EQ(g, want[k][1]);
                    EXPECT_EQ(b, want[k][2]);
                } else {
                    EXPECT_EQ(r, s[0]);
                    EXPECT_EQ(g, s[1]);
                    EXPECT_EQ(b, s[2]);
                }
            }
        }
    }
}

TEST(IconPng, EveryPixelLayoutBecomesBlueGreenRedAlpha) {
    const int w = 9, h = 7;
    const auto rgba = PatternRgba(w, h, 3);
    struct Case {
        PngKind kind;
        const char* name;
    } cases[] = {{PngKind::Rgb, "rgb"},
                 {PngKind::Grey, "grey"},
                 {PngKind::GreyAlpha, "grey+alpha"},
                 {PngKind::PaletteTrns, "palette+tRNS"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedPngIcon d;
        const auto png = EncodePng(w, h, rgba, c.kind);
        ASSERT_TRUE(DecodePngIconStream(png.data(), png.size(), d));
        ASSERT_EQ(d.width, w);
        ASSERT_EQ(d.height, h);
        ASSERT_EQ(d.bgra.size(), static_cast<size_t>(w) * h * 4);
        // The decoded pixels run top-down without row padding, so one index serves both source and
        // result.
        for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) {
            const uint8_t* s = &rgba[4 * i];
            const uint8_t* o = &d.bgra[4 * i];
            switch (c.kind) {
                case PngKind::Rgb:
                    EXPECT_EQ(o[0], s[2]);
                    EXPECT_EQ(o[2], s[0]);
                    EXPECT_EQ(o[3], 255);
                    break;
                case PngKind::Grey:
                    // Grey streams take the pattern's red value as their grey level, so the
                    // decoder must repeat it in the colour channels.
                    EXPECT_EQ(o[0], s[0]);
                    EXPECT_EQ(o[1], s[0]);
                    EXPECT_EQ(o[3], 255);
                    break;
                case PngKind::GreyAlpha:
                    EXPECT_EQ(o[2], s[0]);
                    EXPECT_EQ(o[3], s[3]);
                    break;
                case PngKind::PaletteTrns: {
                    // Entries are red, green, blue, alpha, and the pattern's red value modulo 4
                    // selects one. They must match the palette EncodePng writes for this kind; the
                    // alpha shows that transparency is applied per entry.
                    static const uint8_t map[4][4] = {{10, 20, 30, 0}, {200, 100, 50, 128}, {0, 255, 0, 255},
                                                      {255, 255, 255, 255}};
                    const uint8_t* m = map[s[0] % 4];
                    EXPECT_EQ(o[2], m[0]);
                    EXPECT_EQ(o[1], m[1]);
                    EXPECT_EQ(o[0], m[2]);
                    EXPECT_EQ(o[3], m[3]);
                    break;
                }
                default:
                    break;
            }
        }
    }
}

TEST(IconPng, InterlacedStreamDecodesLikeAPlainOne) {
    // Neither side is a multiple of 8, the size of the Adam7 pattern, so the passes end in partial
    // blocks.
    const int w = 13, h = 11;
    const auto rgba = PatternRgba(w, h, 9);
    const auto interlaced = EncodeInterlaced(w, h, rgba);
    ASSERT_FALSE(interlaced.empty());
    DecodedPngIcon a, b;
    ASSERT_TRUE(DecodePngIconStream(interlaced.data(), interlaced.size(), a));
    const auto plain = EncodePng(w, h, rgba);
    ASSERT_TRUE(DecodePngIconStream(plain.data(), plain.size(), b));
    EXPECT_EQ(a.bgra, b.bgra);
}

TEST(IconPng, DamagedOrOversizedStreamsGiveNothing) {
    const auto good = EncodePng(40, 30, PatternRgba(40, 30));
    // Half a stream, a stream with one altered byte in the middle and a bare 8-byte signature must
    // each give a null block instead of a partly decoded picture.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0x5A;
    std::vector<uint8_t> signatureOnly(good.begin(), good.begin() + 8);
    EXPECT_FALSE(Read(truncated, 32).block);
    EXPECT_FALSE(Read(flipped, 32).block);
    EXPECT_FALSE(Read(signatureOnly, 32).block);
    // A depth of 16 is refused at this level; CIconImage avoids asking for it by falling back to
    // 32.
    EXPECT_FALSE(Read(good, 16).block);
    EXPECT_FALSE(Read(EncodePng(1025, 1, PatternRgba(1025, 1)), 32).block);
    IconPngLimits small;
    // One less than the image's width of 40.
    small.maxWidth = 39;
    EXPECT_FALSE(Read(good, 32, small).block);
    // The same stream passes with default limits, so the refusals above came from the damage, the
    // depth or the limit.
    EXPECT_TRUE(Read(good, 32).block);
}

TEST(IconPng, IconImageFlagsPngEntriesAndPicksTheDepth) {
    const auto png = EncodePng(48, 48, PatternRgba(48, 48));
    struct Case {
        uint16_t word;
        int colors;
        bool alpha;
    } cases[] = {{0, 0, true}, {32, 0, true}, {8, 256, false}, {4, 16, false}, {1, 2, false}, {24, 0, false},
                 // a word that names no depth decodes at 32 bits instead of building a block of
                 // another layout than the model's
                 {16, 0, true}, {5, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        CIconImage image;
        ASSERT_TRUE(image.ReadFromMemory(png.data(), png.size(), png.size(), c.word));
        EXPECT_TRUE(image.m_bPngCompressed);
        EXPECT_EQ(image.m_nWidth, 48);
        EXPECT_EQ(image.m_nColors, c.colors);
        EXPECT_EQ(image.m_bAlpha, c.alpha);
        // The recorded size must describe the block built from the PNG, not the length of the
        // compressed stream.
        EXPECT_EQ(image.m_dwResourceSize, image.m_hResource.Size());
        DeviceBitmap colour, mask;
        EXPECT_TRUE(image.ToBitmaps(colour, mask));
    }
    CIconImage image;
    // A PNG entry needs its byte count; 0 is not taken to mean all the data.
    EXPECT_FALSE(image.ReadFromMemory(png.data(), png.size(), 0, 0));
    // A byte count beyond the data is cut to what is there.
    EXPECT_TRUE(image.ReadFromMemory(png.data(), png.size(), png.size() + 1000, 0));
    // 48 x 48 at 32 bits: 40 + 9216 + 384, as word 0 selects 32 bits.
    EXPECT_EQ(image.m_dwResourceSize, 9640u);
}
