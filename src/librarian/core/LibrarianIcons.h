#pragma once
// vtlibico.dll, the icon module of the librarian's folders: a resource-only 32-bit DLL with 15
// icon groups (16 x 16 and 32 x 32, 32 bits with alpha). Settings name its icons as
// "file,index", so the index order is fixed: 0 the librarian root, 1 the empty trash, 2 the full
// trash, 7 Cursors, 8 Images, 12 Media Files, 14 Objects; the others are plain folders.

#include <cstdint>
#include <vector>

namespace orv::librarian {

inline constexpr int kLibrarianIconCount = 15;

// The module's bytes; empty when it could not be laid out.
std::vector<uint8_t> BuildLibrarianIconModule();

}  // namespace orv::librarian
