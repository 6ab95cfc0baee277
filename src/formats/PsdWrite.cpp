#include "formats/PsdWrite.h"

#include <cstring>
#include <vector>

#include "formats/FormatBytes.h"
#include "image/CropCanvas.h"
#include "image/DibRows.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/Progress.h"

namespace {

constexpr size_t kLayerHeaderBytes = 102;  // file header to the end of the layer record

}  // namespace

int WritePsdFile(const PackedDib& dib, const std::string& path) {
    PackedDib converted;
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows)) return 1;
    if (rows.bitCount != 32) {
        converted = ConvertDibTo32(dib, false, 0);
        if (!converted || !orv::OpenDibRows(converted, rows) || rows.bitCount != 32) return 1;
    }
    const uint32_t w = static_cast<uint32_t>(rows.width), h = static_cast<uint32_t>(rows.height);
    const uint64_t n = uint64_t{w} * h;
    // Every length of the layer section is a 32-bit field.
    if (4 * n + 76 > 0xFFFFFFFFu) return 1;

    // The four planes red, green, blue, transparency, top row first.
    std::vector<uint8_t> planes;
    try {
        planes.resize(static_cast<size_t>(4 * n));
    } catch (const std::bad_alloc&) {
        return 1;
    }
    uint8_t* plane[4] = {planes.data(), planes.data() + n, planes.data() + 2 * n, planes.data() + 3 * n};
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* src = rows.Row(static_cast<int>(h - 1 - y));
        const size_t at = static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x, src += 4) {
            plane[0][at + x] = src[2];
            plane[1][at + x] = src[1];
            plane[2][at + x] = src[0];
            plane[3][at + x] = src[3];
        }
    }

    uint8_t head[kLayerHeaderBytes] = {};
    std::memcpy(head, "8BPS", 4);
    orv::PutBe16(head + 4, 1);
    orv::PutBe16(head + 12, 4);
    orv::PutBe32(head + 14, h);
    orv::PutBe32(head + 18, w);
    orv::PutBe16(head + 22, 8);
    orv::PutBe16(head + 24, 3);
    // 26 and 30: no colour mode data, no image resources.
    orv::PutBe32(head + 34, static_cast<uint32_t>(76 + 4 * n));  // layer and mask information
    orv::PutBe32(head + 38, static_cast<uint32_t>(68 + 4 * n));  // layer information (always even)
    orv::PutBe16(head + 42, 1);                                   // one layer
    orv::PutBe32(head + 52, h);                                   // top 0, left 0, bottom, right
    orv::PutBe32(head + 56, w);
    orv::PutBe16(head + 60, 4);
    static constexpr uint16_t kIds[4] = {0, 1, 2, 0xFFFF};
    for (int c = 0; c < 4; ++c) {
        orv::PutBe16(head + 62 + 6 * c, kIds[c]);
        orv::PutBe32(head + 64 + 6 * c, static_cast<uint32_t>(n + 2));
    }
    std::memcpy(head + 86, "8BIMnorm", 8);
    head[94] = 255;   // opacity
    head[96] = 0xC0;  // flags
    // 98: no extra data.

    orv::AtomicSaveFile out(path);
    if (!out.IsOpen()) return 2;
    static constexpr uint8_t kRaw[2] = {0, 0};
    bool ok = out.Write(head, sizeof head);
    // A write the user stopped leaves the old file.
    for (int c = 0; c < 4 && ok; ++c)
        ok = !orv::ReadStopped() && out.Write(kRaw, 2) && out.Write(plane[c], static_cast<size_t>(n));
    static constexpr uint8_t kGlobalMaskAndRaw[6] = {0, 0, 0, 0, 0, 0};
    ok = ok && out.Write(kGlobalMaskAndRaw, sizeof kGlobalMaskAndRaw) && out.Write(planes.data(), planes.size());
    return ok && !orv::ReadStopped() && out.Commit() ? 0 : 3;
}
