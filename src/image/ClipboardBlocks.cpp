/*
 * Copies pictures and palettes into byte blocks for the clipboard and reads them back. The
 * decoders check the header fields and the needed length before copying, and what they return
 * holds its own copy of the bytes.
 */
#include "image/ClipboardBlocks.h"

#include <cstring>

std::vector<uint8_t> EncodeDib32Block(const PackedDib& dib) {
    if (!dib) return {};
    return std::vector<uint8_t>(dib.Data(), dib.Data() + dib.Size());
}

PackedDib DecodeDib32Block(const uint8_t* data, size_t size) {
    DibInfo info;
    if (!GetDibInfo(data, size, info)) return nullptr;
    if (info.headerSize != kDibInfoHeaderSize || info.bitCount != 32 || info.compression != BI_RGB) return nullptr;
    if (info.width <= 0 || info.height <= 0) return nullptr;
    // Header, any bytes before the pixels, and the pixel rows; whatever follows is not copied.
    const size_t used = info.bitsOffset + info.pixelBytes;
    if (used > size || used > kMaxDibBytes) return nullptr;
    PackedDib dib = PackedDib::AllocateForOverwrite(used);
    if (!dib) return nullptr;
    std::memcpy(dib.Data(), data, used);
    return dib;
}

std::vector<uint8_t> EncodePaletteBlock(const Palette& palette) {
    const int n = palette.GetEntryCount();
    if (n <= 0 || n > 256) return {};
    // Four bytes of header, the entries, and four bytes left zero: 2 entries make 16 bytes, with
    // colours at 4 to 11. The decoder asks only for the first 12.
    std::vector<uint8_t> block(static_cast<size_t>(n) * 4 + 8, 0);
    orv::WriteLe16(block.data(), 0x300);
    orv::WriteLe16(block.data() + 2, static_cast<uint16_t>(n));
    for (int i = 0; i < n; ++i) {
        const PALETTEENTRY& e = palette.entries[static_cast<size_t>(i)];
        uint8_t* p = block.data() + 4 + 4 * static_cast<size_t>(i);
        p[0] = e.peRed;
        p[1] = e.peGreen;
        p[2] = e.peBlue;
        p[3] = e.peFlags;
    }
    return block;
}

bool DecodePaletteBlock(const uint8_t* data, size_t size, Palette& palette) {
    // Emptied first, so every failure below leaves no old entries behind.
    palette = Palette{};
    if (!data || size < 4 || orv::ReadLe16(data) != 0x300) return false;
    const size_t n = orv::ReadLe16(data + 2);
    if (n == 0 || n > 256 || size < 4 + 4 * n) return false;
    palette.entries.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = data + 4 + 4 * i;
        palette.entries[i] = PALETTEENTRY{p[0], p[1], p[2], p[3]};
    }
    return true;
}
