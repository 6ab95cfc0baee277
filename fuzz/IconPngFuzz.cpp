// The decoder of PNG streams inside icon files on arbitrary bytes, at a depth taken from the
// first byte.
#include "cursor/IconPng.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int depths[] = {1, 4, 8, 24, 32};
    int w = 0, h = 0;
    size_t blockSize = 0;
    PackedDib block = ReadPngIconImage(data + 1, size - 1, depths[data[0] % 5], w, h, blockSize);
    (void)block;
    return 0;
}
