// ReadPcxFile on arbitrary bytes.
#include "FuzzFile.h"
#include "formats/PcxFile.h"

// Passes the input through a .pcx file; the returned picture is dropped unchecked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackedDib dib = ReadPcxFile(orvfuzz::WriteInput(data, size, ".pcx"));
    return 0;
}
