/*
 * Builds byte buffers for cursor tests, innermost format first. An image function returns one
 * bitmap or PNG, MakeCurFile puts such images behind a directory, and MakeAniFile wraps whole
 * cursor files as RIFF frames. MakePackageData joins texts and cursors into one block, which
 * MakePackageFile compresses and appends to an installer image such as the one from
 * MakeInstallerStub. The functions share no state, and multi-byte numbers go through the
 * little-endian helpers, so the output does not depend on the host's byte order.
 */
#include "installer/CursorFixtures.h"

#include <png.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "installer/core/PackageData.h"
#include "util/Vtzb.h"

namespace installertest {

// Overwrites four bytes in place and never grows the buffer, so at + 4 must not exceed b.size().
// It suits fields whose value is known only later, and tests that damage one field of a finished
// file.
void PutLe32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void AppendLe32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void AppendLe16(Bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

Bytes MakeDibImage(int width, int height, int bits, const std::function<uint32_t(int, int)>& color,
                   const std::function<bool(int, int)>& masked, const std::vector<uint32_t>& table) {
    Bytes b;
    AppendLe32(b, 40);
    AppendLe32(b, static_cast<uint32_t>(width));
    // The height field counts colour rows and mask rows together, so an image 32 pixels high
    // stores 64.
    AppendLe32(b, static_cast<uint32_t>(height * 2));
    AppendLe16(b, 1);
    AppendLe16(b, static_cast<uint16_t>(bits));
    // Six zero fields bring the header to its declared size: 12 + 4 + 24 = 40 bytes.
    for (int i = 0; i < 6; ++i) AppendLe32(b, 0);
    const size_t colors = bits == 1 ? 2 : bits == 4 ? 16 : bits == 8 ? 256 : 0;
    // The full table is written even if the caller gives fewer entries, since the colour rows are
    // expected right after it. Missing entries are zero, surplus ones are ignored, and the top
    // byte is cleared.
    for (size_t i = 0; i < colors; ++i) AppendLe32(b, i < table.size() ? table[i] & 0xFFFFFF : 0);
    // Rows are padded to whole 32-bit units: 3 pixels at 24 bits are 72 bits, so (72 + 31) / 32 =
    // 3 units, or 12 bytes.
    const size_t colorRow = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
    const size_t maskRow = ((static_cast<size_t>(width) + 31) / 32) * 4;
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        Bytes line(colorRow, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t c = color(x, y);
            switch (bits) {
            // The leftmost pixel takes the highest bit of its byte, so x = 0 shifts by 7 and x = 7
            // by 0.
            case 1: line[x / 8] |= static_cast<uint8_t>((c & 1) << (7 - x % 8)); break;
            case 4: line[x / 2] |= static_cast<uint8_t>(x % 2 ? (c & 15) : (c & 15) << 4); break;
            case 8: line[x] = static_cast<uint8_t>(c); break;
            case 16: {
                // Each 8-bit channel loses its low three bits to fit five: 0xFF8000 gives red 31,
                // green 16 and blue 0, packed as 0x7E00.
                const uint16_t v = static_cast<uint16_t>(((c >> 19) & 31) << 10 | ((c >> 11) & 31) << 5 | ((c >> 3) & 31));
                line[2 * x] = static_cast<uint8_t>(v), line[2 * x + 1] = static_cast<uint8_t>(v >> 8);
                break;
            }
            case 24:
            case 32:
                // Channels are stored blue, green, red; only 32-bit pixels have room for the alpha
                // byte.
                line[(bits / 8) * x] = static_cast<uint8_t>(c);
                line[(bits / 8) * x + 1] = static_cast<uint8_t>(c >> 8);
                line[(bits / 8) * x + 2] = static_cast<uint8_t>(c >> 16);
                if (bits == 32) line[4 * x + 3] = static_cast<uint8_t>(c >> 24);
                break;
            }
        }
        b.insert(b.end(), line.begin(), line.end());
    }
    for (int row = 0; row < height; ++row) {
        const int y = height - 1 - row;
        Bytes line(maskRow, 0);
        for (int x = 0; x < width; ++x)
            if (masked && masked(x, y)) line[x / 8] |= static_cast<uint8_t>(1 << (7 - x % 8));
        b.insert(b.end(), line.begin(), line.end());
    }
    return b;
}

Bytes MakePngImage(int width, int height, const std::function<uint32_t(int, int)>& color) {
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t c = color(x, y);
            uint8_t* p = rgba.data() + 4 * (static_cast<size_t>(y) * width + x);
            p[0] = static_cast<uint8_t>(c >> 16), p[1] = static_cast<uint8_t>(c >> 8), p[2] = static_cast<uint8_t>(c);
            p[3] = static_cast<uint8_t>(c >> 24);
        }
    png_image image;
    // libpng's simplified API needs the structure zeroed and its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed, and the second call then writes the
    // data. A row stride of 0 means the rows are tightly packed.
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

Bytes MakeCurFile(const std::vector<CurImage>& images) {
    Bytes b;
    AppendLe16(b, 0);
    AppendLe16(b, 2);
    AppendLe16(b, static_cast<uint16_t>(images.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per image, so at 38 for two
    // images. The data loop below must keep the same order as the entries, or these offsets point
    // at the wrong image.
    size_t offset = 6 + 16 * images.size();
    for (const CurImage& image : images) {
        // Only the low byte is kept, so 256 is stored as 0, which is how the format writes that
        // size.
        b.push_back(static_cast<uint8_t>(image.width));
        b.push_back(static_cast<uint8_t>(image.height));
        b.push_back(0);
        b.push_back(0);
        AppendLe16(b, 3);  // hot spot
        AppendLe16(b, 4);
        AppendLe32(b, static_cast<uint32_t>(image.bytes.size()));
        AppendLe32(b, static_cast<uint32_t>(offset));
        offset += image.bytes.size();
    }
    for (const CurImage& image : images) b.insert(b.end(), image.bytes.begin(), image.bytes.end());
    return b;
}

CurImage SolidImage(int size, int bits, uint8_t seed) {
    std::vector<uint32_t> table(256);
    for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint32_t>(i * 0x010203 + seed);
    auto color = [bits, seed](int x, int y) -> uint32_t {
        // The index runs along diagonals and wraps at the table size: at 4 bits with seed 0, pixel
        // (10, 9) gets 19 % 16 = 3.
        if (bits <= 8) return static_cast<uint32_t>(x + y + seed) % (1u << bits);
        return 0xFF000000u | static_cast<uint32_t>((x * 8 + seed) << 16 | (y * 8) << 8 | 0x40);
    };
    return {size, size, bits, MakeDibImage(size, size, bits, color, {}, table)};
}

Bytes MakeAniFile(const std::vector<Bytes>& frames, const std::vector<uint32_t>& sequence, uint32_t steps,
                  uint32_t flags) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N'};
    auto chunk = [&b](const char* id, const Bytes& data) {
        b.insert(b.end(), id, id + 4);
        AppendLe32(b, static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        // RIFF chunks start at even offsets, so odd data gets a zero byte that the size field does
        // not count.
        if (data.size() & 1) b.push_back(0);
    };
    Bytes header;
    for (uint32_t v : {36u, static_cast<uint32_t>(frames.size()), steps, 0u, 0u, 0u, 0u, 6u, flags})
        AppendLe32(header, v);
    chunk("anih", header);
    if (!sequence.empty()) {
        Bytes seq;
        for (uint32_t v : sequence) AppendLe32(seq, v);
        chunk("seq ", seq);
    }
    // The list type belongs to the LIST payload, so its four bytes count towards the chunk size.
    Bytes list = {'f', 'r', 'a', 'm'};
    for (const Bytes& frame : frames) {
        list.insert(list.end(), {'i', 'c', 'o', 'n'});
        AppendLe32(list, static_cast<uint32_t>(frame.size()));
        list.insert(list.end(), frame.begin(), frame.end());
        if (frame.size() & 1) list.push_back(0);
    }
    chunk("LIST", list);
    // The RIFF size leaves out its own 8-byte prefix and can be filled in only once all chunks are
    // appended.
    PutLe32(b, 4, static_cast<uint32_t>(b.size() - 8));
    return b;
}

Bytes MakePackageData(const std::vector<std::string>& texts, const std::vector<TestCursor>& cursors) {
    Bytes settings;
    for (const std::string& t : texts) {
        // Stored lengths include the closing zero, so "Pen" is written as 4 followed by four
        // bytes.
        AppendLe32(settings, static_cast<uint32_t>(t.size() + 1));
        settings.insert(settings.end(), t.begin(), t.end());
        settings.push_back(0);
    }
    Bytes part;
    AppendLe32(part, static_cast<uint32_t>(cursors.size()));
    for (const TestCursor& c : cursors) {
        AppendLe32(part, static_cast<uint32_t>(c.name.size() + 1));
        part.insert(part.end(), c.name.begin(), c.name.end());
        part.push_back(0);
        AppendLe32(part, static_cast<uint32_t>(c.data.size()));
        part.insert(part.end(), c.data.begin(), c.data.end());
    }
    Bytes data;
    AppendLe32(data, static_cast<uint32_t>(settings.size()));
    AppendLe32(data, static_cast<uint32_t>(part.size()));
    data.insert(data.end(), settings.begin(), settings.end());
    data.insert(data.end(), part.begin(), part.end());
    return data;
}

Bytes MakeInstallerStub() {
    Bytes stub(64, 0);
    const uint8_t ident[] = {0x7F, 'E', 'L', 'F', 2, 1, 1};
    std::copy(std::begin(ident), std::end(ident), stub.begin());
    // Ten headers of 64 bytes starting at 99360 end at 100000. The ELF64 field is eight bytes
    // wide; its upper half stays zero from the initial fill.
    PutLe32(stub, 40, 100000 - 10 * 64);  // e_shoff
    stub[58] = 64;                        // e_shentsize
    stub[60] = 10;                        // e_shnum
    stub.resize(InstallerStubSize(stub.data(), stub.size()), 0);
    return stub;
}

Bytes MakePackageFile(const Bytes& installer, const Bytes& data) {
    Bytes file = installer;
    const Bytes block = *CompressToVtzb(data.data(), data.size());
    // The count covers only what follows it: a 1000-byte block loses its first four bytes and is
    // recorded as 996.
    AppendLe32(file, static_cast<uint32_t>(block.size() - 4));
    file.insert(file.end(), block.begin() + 4, block.end());
    return file;
}

}  // namespace installertest
