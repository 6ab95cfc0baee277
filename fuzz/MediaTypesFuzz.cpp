// Reads a media-type list ("MediaFiles.vtd") from arbitrary bytes; what was read is written again
// and must read back the same. The list code is core code of the application shell (no Qt),
// compiled into this target directly.

#include <cstddef>
#include <cstdint>

#include "desktop/MediaTypes.cpp"  // NOLINT(bugprone-suspicious-include)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const MediaTypesRead first = ReadMediaTypes({data, size});
    std::vector<CMediaType> records = first.records;
    RemoveDuplicateMediaTypes(records);
    const std::vector<uint8_t> bytes = WriteMediaTypes(first.records);
    const MediaTypesRead again = ReadMediaTypes(bytes);
    if (!again.complete || again.records.size() != first.records.size()) __builtin_trap();
    return 0;
}
