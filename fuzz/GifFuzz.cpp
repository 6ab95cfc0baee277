// ReadGifFile and ReadGifFrames on arbitrary bytes.
#include <memory>
#include <vector>

#include "FuzzFile.h"
#include "formats/GifRead.h"
#include "image/Cdib.h"

// Stores the input as a file, then reads it twice by path: as one picture with its transparency
// and depth outputs, and as frames.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = orvfuzz::WriteInput(data, size, ".gif");
    int transparent = 0, bits = 0;
    PackedDib dib = ReadGifFile(path, &transparent, &bits);
    std::vector<std::unique_ptr<CDIB>> frames;
    ReadGifFrames(path, frames);
    return 0;
}
