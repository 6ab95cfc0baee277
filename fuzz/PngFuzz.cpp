// ReadPngFile on arbitrary bytes.
#include "FuzzFile.h"
#include "formats/PngFile.h"

// Passes the input through a .png file, then counts the colours if a picture loads.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackedDib dib = ReadPngFile(orvfuzz::WriteInput(data, size, ".png"));
    if (dib) (void)GetDibColorCount(dib);
    return 0;
}
