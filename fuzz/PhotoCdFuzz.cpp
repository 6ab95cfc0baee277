// Photo CD reading on arbitrary bytes. The first byte chooses what runs: 0 to 3 the whole
// reader at that resolution on the rest as a file; otherwise the correction decoder, with the
// next 2048 bytes as its code table and the rest as its bit stream.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzFile.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/PhotoCd.h"
#include "formats/PhotoCdHuffman.h"
#include "platform/core/Progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    g_bShowProgress = false;
    const int mode = data[0] % 5;
    ++data;
    --size;
    if (mode < 4) {
        // A pack that ends before its three stored images is refused as cut short: the input is
        // padded with zeros to that end, so that the planes are read, and a pack that holds them
        // and no corrections always gives a picture.
        constexpr size_t kStoredImagesEnd = 96 * 2048 + 768 * 512 * 3 / 2;
        std::vector<uint8_t> pack(data, data + size);
        if (pack.size() < kStoredImagesEnd) pack.resize(kStoredImagesEnd, 0);
        g_nPhotoCdSize = mode;
        const std::string& path = orvfuzz::WriteInput(pack.data(), pack.size(), ".pcd");
        PackedDib dib = ReadPhotoCdFile(path);
        if (!dib && size <= kStoredImagesEnd) std::abort();
        return 0;
    }
    std::vector<uint8_t> bytes(data, data + size);
    if (bytes.empty()) return 0;
    PcdSource source(fmemopen(bytes.data(), bytes.size(), "rb"));
    PcdCodeTable table;
    PcdReadHuffmanTables(source, table);
    PcdPlane plane;
    if (!PcdAllocPlane(plane, kPcdCorrectedWidth, kPcdCorrectedHeight)) return 0;
    plane.width = kPcdCorrectedWidth;
    plane.height = kPcdCorrectedHeight;
    PcdDecodeResiduals(source, table, plane);
    return 0;
}
