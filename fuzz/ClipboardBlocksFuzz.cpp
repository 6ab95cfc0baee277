// Arbitrary bytes as the program's 32-bit bitmap and palette clipboard blocks: what is accepted
// must walk as a bitmap, convert to a device bitmap and encode back to the bytes it kept.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/ClipboardBlocks.h"
#include "image/DeviceBitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Palette palette;
    if (DecodePaletteBlock(data, size, palette)) {
        const std::vector<uint8_t> again = EncodePaletteBlock(palette);
        Palette back;
        if (!DecodePaletteBlock(again.data(), again.size(), back) || back != palette) std::abort();
    }
    const PackedDib dib = DecodeDib32Block(data, size);
    if (!dib) return 0;
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.bitCount != 32 || dib.Size() > size) std::abort();
    if (std::memcmp(dib.Data(), data, dib.Size()) != 0) std::abort();
    // Large sides are valid blocks too; convert only what a fuzz run can afford.
    if (static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height) <= (1u << 20)) {
        const DeviceBitmap bitmap = Dib32ToDibSection(dib);
        if (bitmap.Width() != info.width || bitmap.Height() != info.height) std::abort();
    }
    return 0;
}
