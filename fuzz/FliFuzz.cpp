// ReadFliFile and ReadFliFrames on arbitrary bytes.
#include <memory>
#include <vector>

#include "FuzzFile.h"
#include "formats/FliReader.h"
#include "image/Cdib.h"

// Writes the input to a file once and lets the single-picture reader and the frame reader each
// open it by path.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = orvfuzz::WriteInput(data, size, ".flc");
    PackedDib first = ReadFliFile(path);
    std::vector<std::unique_ptr<CDIB>> frames;
    ReadFliFrames(path, frames);
    return 0;
}
