// Reads arbitrary bytes as a BMP file; whatever it returns must be a valid block in the
// program's own form that can be shown.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "image/BmpFile.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "platform/core/Progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_bShowProgress = false;
    // Large pictures from tiny RLE streams are legal but slow to fuzz; keep to 4 M pixels.
    if (size >= 26) {
        const uint32_t hs = orv::ReadLe32(data + 14);
        int64_t w = 0, h = 0;
        if (hs == 12) {
            w = orv::ReadLe16(data + 18);
            h = orv::ReadLe16(data + 20);
        } else {
            w = static_cast<int32_t>(orv::ReadLe32(data + 18));
            h = std::llabs(static_cast<int32_t>(orv::ReadLe32(data + 22)));
        }
        if (w * h > 4 * 1024 * 1024) return 0;
    }
    PackedDib dib = ReadBmpFromMemory(data, size);
    if (!dib) return 0;
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.headerSize != 40 || info.compression != BI_RGB) std::abort();
    // Every depth the reader returns can be shown.
    if (DibToDdb(dib).IsNull()) std::abort();
    return 0;
}
