// Macintosh icon families on arbitrary bytes: the search, the walk and every image decoder.
#include "FuzzFile.h"
#include "formats/IcnsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = orvfuzz::WriteInput(data, size, ".icns");
    std::vector<std::vector<IcnsIconImage>> families;
    ReadMacIconFamilies(path, nullptr, families);
    IsMacBinaryFile(path);
    return 0;
}
