#pragma once
// Writing Photoshop files: an RGB document of 8 bits per channel with red, green, blue and
// transparency, one layer holding the whole image, and the composite; all uncompressed.

#include <string>

#include "image/PackedDib.h"

// 0 written; 1 the bitmap cannot be read or converted to 32 bits; 2 the file cannot be created;
// 3 an error while writing. The file is written beside the target and replaces it only when
// complete, so a failed save leaves an old file as it was. The caller keeps the bitmap.
[[nodiscard]] int WritePsdFile(const PackedDib& dib, const std::string& path);
