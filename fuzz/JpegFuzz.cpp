// ReadJpegFile on arbitrary bytes, in both normal and thumbnail mode and in 8-bit mode.
#include "FuzzFile.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/JpegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the mode; the rest is the file.
    g_bThumbnailMode = (data[0] & 1) != 0;
    g_bJpegUsePalette = (data[0] & 2) != 0;
    PackedDib dib = ReadJpegFile(orvfuzz::WriteInput(data + 1, size - 1, ".jpg"));
    g_bThumbnailMode = false;
    g_bJpegUsePalette = false;
    return 0;
}
