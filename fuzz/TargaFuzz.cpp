// ReadTgaFile on arbitrary bytes.
#include "FuzzFile.h"
#include "formats/TargaFile.h"

// Passes the input through a .tga file; the returned picture is dropped unchecked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackedDib dib = ReadTgaFile(orvfuzz::WriteInput(data, size, ".tga"));
    return 0;
}
