// ReadJpegFile on arbitrary bytes, in both normal and thumbnail mode and in 8-bit mode.
#include "FuzzFile.h"
#include "image/PackedDib.h"
#include "formats/JpegFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the mode; the rest is the file.
    static const Palette palette{0x300, std::vector<PALETTEENTRY>(256, PALETTEENTRY{10, 20, 30, 0})};
    const JpegReadOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0 ? &palette : nullptr};
    int width = 0, height = 0;
    PackedDib dib = ReadJpegFileWith(orvfuzz::WriteInput(data + 1, size - 1, ".jpg"), options, &width, &height);
    return 0;
}
