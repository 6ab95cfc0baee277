// ReadTiffFile on arbitrary bytes.
#include "FuzzFile.h"
#include "formats/TiffFile.h"

// Passes the input through a .tif file; the returned picture is dropped unchecked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackedDib dib = ReadTiffFile(orvfuzz::WriteInput(data, size, ".tif"));
    return 0;
}
