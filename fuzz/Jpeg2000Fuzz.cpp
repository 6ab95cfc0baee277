// ReadJpeg2000File on arbitrary bytes.
#include "FuzzFile.h"
#include "formats/Jpeg2000File.h"

// Hands the reader a temporary file's path; the decoded picture is simply released.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackedDib dib = ReadJpeg2000File(orvfuzz::WriteInput(data, size, ".jp2"));
    return 0;
}
