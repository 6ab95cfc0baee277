#pragma once
// A resource-free 32-bit DLL: the module into which the library writer adds a library's cursors.

#include <cstdint>
#include <vector>

namespace orv {

// A minimal PE32 DLL (1024 bytes): no imports, no exports, no relocations needed, one code
// section whose entry point returns TRUE, image base 0x10000000, room in its header for the
// sections the resource update adds, and a valid checksum.
std::vector<uint8_t> MakeBlankDll();

}  // namespace orv
