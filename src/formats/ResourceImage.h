#pragma once
// Images kept as program resources are read as files: the bytes go to a temporary file, the
// file reader runs without progress, and the file is deleted again.

#include <functional>
#include <string>

#include "image/PackedDib.h"

namespace orv {

using ImageFileReader = std::function<PackedDib(const std::string& path)>;

// The resource (type, name) read by `reader` through a temporary file with extension `ext`;
// null when the resource is missing, the file cannot be written or the reader fails.
PackedDib ReadImageResource(const std::string& type, const std::string& name, const std::string& ext,
                            ImageFileReader reader);

}  // namespace orv
