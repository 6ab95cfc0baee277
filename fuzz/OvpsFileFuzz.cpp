// Reads a transfer file of the host plug-ins from arbitrary bytes. The reader is core code of the
// application shell (no Qt), compiled into this target directly.

#include <cstddef>
#include <cstdint>

#include "devices/OvpsFile.cpp"  // NOLINT(bugprone-suspicious-include)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PackedDib dib = ReadOvpsFromMemory(data, size);
    DibInfo info;
    if (dib && !GetDibInfo(dib, info)) __builtin_trap();
    return 0;
}
