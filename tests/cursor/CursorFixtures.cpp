/*
 * Produces the repeatable images, PNG streams and file bytes that cursor tests read. MakeImage and
 * PatternRgba draw their pixels from Next, so the seed fixes the pattern. BuildCurIco writes its
 * directory by hand and can therefore make files with a bad type or no images, while IconChunkData
 * goes through the library's writer. Animated cursors are built from the inside out, frame to
 * chunk to list to RIFF, and IconChunks takes them apart again.
 */
#include "cursor/CursorFixtures.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <stdexcept>

namespace cursortest {
namespace {

// A linear congruential step that wraps modulo 2^32. The low bits of such a state repeat quickly
// (the lowest just alternates), so 8 are shifted out and 24 returned.
uint32_t Next(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

std::unique_ptr<CIconImage> MakeImage(int w, int h, int bits, uint32_t seed, uint16_t hotX, uint16_t hotY,
                                      uint16_t rate) {
    auto image = std::make_unique<CIconImage>();
    const int colors = bits <= 8 ? 1 << bits : 0;
    image->SetFormat(w, h, colors, bits == 32);
    if (!image->m_hResource) throw std::runtime_error("no block");
    image->m_wHotSpotX = hotX;
    image->m_wHotSpotY = hotY;
    image->m_wRate = rate;

    uint8_t* p = image->m_hResource.Data();
    const size_t xorRow = DibRowBytes(w, bits), andRow = DibRowBytes(w, 1);
    BITMAPINFOHEADER hdr;
    hdr.biWidth = w;
    hdr.biHeight = 2 * h;
    hdr.biBitCount = static_cast<uint16_t>(bits);
    // The mask is counted only at 32 bits: 4096 + 128 = 4224 for 32 x 32, but 512 at 4 bits. The
    // height above is doubled because it spans colour rows and mask rows.
    hdr.biSizeImage = static_cast<uint32_t>(xorRow * h + (bits == 32 ? andRow * h : 0));
    hdr.biClrUsed = hdr.biClrImportant = static_cast<uint32_t>(colors);
    WriteDibInfoHeader(p, hdr);
    uint8_t* table = p + kDibInfoHeaderSize;
    if (bits == 1) {
        // Entry 0 stays black and entry 1 becomes white. This needs a block that starts out
        // zeroed, as do the |= steps and the skipped pixels below.
        table[4] = table[5] = table[6] = 255;
    } else if (bits == 4) {
        std::memcpy(table, VgaColorTable, sizeof VgaColorTable);
    } else if (bits == 8) {
        for (int i = 0; i < 256; ++i) {
            // Stored as blue, green, red; red is i itself, so all 256 entries differ.
            table[4 * i + 0] = static_cast<uint8_t>((i * 7) & 255);
            table[4 * i + 1] = static_cast<uint8_t>(255 - i);
            table[4 * i + 2] = static_cast<uint8_t>(i);
        }
    }
    // At 24 and 32 bits colors is 0 and the pixels follow the header directly. For 16 x 16 at 8
    // bits they start at 40 + 1024 = 1064 and the mask at 1320.
    uint8_t* colour = table + 4 * colors;
    uint8_t* mask = colour + xorRow * h;
    uint32_t state = seed * 2654435761u + static_cast<uint32_t>(bits);
    for (int y = 0; y < h; ++y) {
        uint8_t* c = colour + xorRow * y;
        uint8_t* m = mask + andRow * y;
        for (int x = 0; x < w; ++x) {
            const uint32_t v = Next(state);
            bool masked = (v % 5) == 0;
            switch (bits) {
                case 1:
                    // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
                    if (v & 0x100) c[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
                    break;
                case 4:
                    c[x >> 1] |= static_cast<uint8_t>(((v >> 4) & 15) << ((x & 1) ? 0 : 4));
                    break;
                case 8:
                    c[x] = static_cast<uint8_t>(v >> 3);
                    break;
                case 24:
                    c[3 * x] = static_cast<uint8_t>(v), c[3 * x + 1] = static_cast<uint8_t>(v >> 8),
                    c[3 * x + 2] = static_cast<uint8_t>(v >> 16);
                    break;
                default: {
                    // Unmasked alpha runs from 1 to 255, so alpha 0 and a set mask bit mark the
                    // same pixels.
                    const uint8_t a = masked ? 0 : static_cast<uint8_t>(1 + (v >> 3) % 255);
                    if (a) {
                        c[4 * x] = static_cast<uint8_t>(v), c[4 * x + 1] = static_cast<uint8_t>(v >> 8),
                        c[4 * x + 2] = static_cast<uint8_t>(v >> 16), c[4 * x + 3] = a;
                    }
                    break;
                }
            }
            if (masked) m[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7));
        }
    }
    return image;
}

std::vector<uint8_t> PatternRgba(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    uint32_t state = seed;
    for (size_t i = 0; i < px.size(); i += 4) {
        const uint32_t v = Next(state);
        px[i] = static_cast<uint8_t>(v);
        px[i + 1] = static_cast<uint8_t>(v >> 5);
        px[i + 2] = static_cast<uint8_t>(v >> 11);
        // Red is the low byte of v, so red % 4 equals v % 4. EncodePng's palette is indexed by red
        // % 4 and lists the alphas 0, 128, 255, 255, so a pixel of this pattern keeps its alpha
        // there.
        px[i + 3] = (v % 4 == 0) ? 0 : (v % 4 == 1) ? 128 : 255;
    }
    return px;
}

// rgba must hold 4 * w * h bytes. libpng's simplified writer runs twice: with a null buffer it
// reports the size needed, then it fills a buffer of that size. A row stride of 0 means rows
// without padding.
std::vector<uint8_t> EncodePng(int w, int h, const std::vector<uint8_t>& rgba, PngKind kind) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> colormap;
    const size_t n = static_cast<size_t>(w) * h;
    switch (kind) {
        case PngKind::Rgba:
            image.format = PNG_FORMAT_RGBA;
            pixels = rgba;
            break;
        case PngKind::Rgb:
            image.format = PNG_FORMAT_RGB;
            for (size_t i = 0; i < n; ++i) pixels.insert(pixels.end(), &rgba[4 * i], &rgba[4 * i] + 3);
            break;
        case PngKind::Grey:
            image.format = PNG_FORMAT_GRAY;
            // Grey is the red byte as it stands, with no weighting of the channels.
            for (size_t i = 0; i < n; ++i) pixels.push_back(rgba[4 * i]);
            break;
        case PngKind::GreyAlpha:
            image.format = PNG_FORMAT_GA;
            for (size_t i = 0; i < n; ++i) pixels.insert(pixels.end(), {rgba[4 * i], rgba[4 * i + 3]});
            break;
        case PngKind::PaletteTrns: {
            // A small colour map: index = pixel % 4, entries with alphas 0, 128, 255, 255.
            image.format = PNG_FORMAT_RGBA_COLORMAP;
            image.colormap_entries = 4;
            colormap = {10, 20, 30, 0, 200, 100, 50, 128, 0, 255, 0, 255, 255, 255, 255, 255};
            for (size_t i = 0; i < n; ++i) pixels.push_back(static_cast<uint8_t>(rgba[4 * i] % 4));
            break;
        }
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0,
                                   colormap.empty() ? nullptr : colormap.data()))
        throw std::runtime_error("png size");
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0,
                                   colormap.empty() ? nullptr : colormap.data()))
        throw std::runtime_error("png write");
    out.resize(size);
    return out;
}

// The type is not checked, and an empty list gives a bare 6-byte header. Offsets add up in entry
// order and the data must be appended in that order: with two entries the first is at 6 + 32 = 38,
// the second at 38 plus the first size.
std::vector<uint8_t> BuildCurIco(uint16_t type, const std::vector<RawEntry>& entries) {
    std::vector<uint8_t> out;
    PutLe16(out, 0);
    PutLe16(out, type);
    PutLe16(out, static_cast<uint16_t>(entries.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const RawEntry& e : entries) {
        out.insert(out.end(), {e.w, e.h, e.colors, 0});
        PutLe16(out, e.word4);
        PutLe16(out, e.word6);
        PutLe32(out, static_cast<uint32_t>(e.data.size()));
        PutLe32(out, offset);
        offset += static_cast<uint32_t>(e.data.size());
    }
    for (const RawEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

std::vector<uint8_t> LargePngStream() {
    const std::vector<uint8_t> rgba(size_t{4} * kLargePngSide * kLargePngSide, 0x80);
    return EncodePng(kLargePngSide, kLargePngSide, rgba);
}

std::vector<uint8_t> ManyEntriesOneLargePng(int entries) {
    const std::vector<uint8_t> png = LargePngStream();
    std::vector<uint8_t> out;
    PutLe16(out, 0);
    PutLe16(out, 2);
    PutLe16(out, static_cast<uint16_t>(entries));
    const auto offset = static_cast<uint32_t>(6 + 16 * entries);
    for (int i = 0; i < entries; ++i) {
        // Eight zero bytes cover everything before the size field. The shared offset is 6 + 16 *
        // 300 = 4806 for the default count.
        out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0});
        PutLe32(out, static_cast<uint32_t>(png.size()));
        PutLe32(out, offset);
    }
    out.insert(out.end(), png.begin(), png.end());
    return out;
}

// The size field leaves out the pad byte: 3 bytes of data store size 3 but take 12 bytes in all.
// id must point to at least four characters.
void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    out.insert(out.end(), id, id + 4);
    PutLe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

std::vector<uint8_t> ListChunkData(const char* type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> Le32s(const std::vector<uint32_t>& values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values) PutLe32(out, v);
    return out;
}

// Nine 32-bit values make 36 bytes, the length that the first value states.
std::vector<uint8_t> AnihData(uint32_t frames, uint32_t steps, uint32_t rate, uint32_t flags) {
    return Le32s({36, frames, steps, 32, 32, 4, 1, rate, flags});
}

std::vector<uint8_t> IconChunkData(const CIconImage& image, uint16_t type) {
    std::vector<uint8_t> out;
    const CIconImage* one[] = {&image};
    if (!WriteCurToMemory(out, one)) throw std::runtime_error("icon chunk");
    // Replaces the low byte of the type word, so type has to stay below 256. The hot spot words
    // stay as written, even for type 1.
    out[2] = static_cast<uint8_t>(type);
    return out;
}

std::vector<uint8_t> Riff(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // Counts the ACON id but not the 8 bytes before it: 100 bytes of chunks store 104 in a file of
    // 112.
    PutLe32(out, static_cast<uint32_t>(chunks.size() + 4));
    out.insert(out.end(), {'A', 'C', 'O', 'N'});
    out.insert(out.end(), chunks.begin(), chunks.end());
    return out;
}

// Seeds and hot spots follow i, so frames can be told apart: frame 2 has hot spots (2, 2) and (5,
// 5).
std::vector<uint8_t> TwoSizeFrame(int i) {
    const auto small = MakeImage(32, 32, 32, static_cast<uint32_t>(i + 1));
    const auto large = MakeImage(48, 48, 8, static_cast<uint32_t>(i + 7));
    const auto h = static_cast<uint16_t>(i), h2 = static_cast<uint16_t>(2 * i + 1);
    return BuildCurIco(2, {{BlockBytes(*small), h, h, 32, 32, 0}, {BlockBytes(*large), h2, h2, 48, 48, 0}});
}

std::vector<uint8_t> TwoSizeAni(int frames) {
    std::vector<uint8_t> fram, chunks;
    for (int i = 0; i < frames; ++i) PutChunk(fram, "icon", TwoSizeFrame(i));
    PutChunk(chunks, "anih", AnihData(static_cast<uint32_t>(frames), static_cast<uint32_t>(frames), 6));
    PutChunk(chunks, "LIST", ListChunkData("fram", fram));
    return Riff(chunks);
}

// Works without the library's reader, starting at 12, past RIFF, the size and ACON. In a
// TwoSizeAni file the anih chunk takes 44 bytes, so LIST is at 56, the first icon chunk at 68 and
// its data at 76.
std::vector<std::vector<uint8_t>> IconChunks(const std::vector<uint8_t>& file) {
    const auto le32 = [&](size_t at) {
        return uint32_t(file[at]) | uint32_t(file[at + 1]) << 8 | uint32_t(file[at + 2]) << 16 | uint32_t(file[at + 3]) << 24;
    };
    const auto id = [&](size_t at) { return std::string(file.begin() + at, file.begin() + at + 4); };
    std::vector<std::vector<uint8_t>> chunks;
    for (size_t pos = 12; pos + 12 <= file.size();) {
        const uint32_t size = le32(pos + 4);
        if (id(pos) == "LIST" && id(pos + 8) == "fram") {
            // Stops at the end of the list or of the file, whichever comes first; a chunk whose
            // data runs past the file also ends the walk.
            for (size_t at = pos + 12; at + 8 <= std::min<size_t>(pos + 8 + size, file.size());) {
                const uint32_t n = le32(at + 4);
                if (at + 8 + n > file.size()) break;
                if (id(at) == "icon") chunks.emplace_back(file.begin() + at + 8, file.begin() + at + 8 + n);
                at += 8 + n + (n & 1);
            }
        }
        pos += 8 + size + (size & 1);
    }
    return chunks;
}

// Returns a copy, so it can be taken from a temporary image. An image without a block gives an
// empty vector.
std::vector<uint8_t> BlockBytes(const CIconImage& image) {
    if (!image.m_hResource) return {};
    return std::vector<uint8_t>(image.m_hResource.Data(), image.m_hResource.Data() + image.m_hResource.Size());
}

}  // namespace cursortest
