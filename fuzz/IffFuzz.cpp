// ReadIffFile on arbitrary bytes.
#include "FuzzFile.h"
#include "formats/IffFile.h"

// Passes the input through a temporary file, since the reader takes a path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackedDib dib = ReadIffFile(orvfuzz::WriteInput(data, size, ".iff"));
    return 0;
}
