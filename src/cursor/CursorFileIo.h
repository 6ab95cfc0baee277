#pragma once
// Whole-file reading and safe writing for the cursor file formats: readers take the file into
// memory once (so every size and offset is checked against one buffer), writers build the file
// in memory and replace the target only when the complete file is written.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "util/BinaryIo.h"

namespace orv {

// The largest cursor, icon or animated cursor file the readers take.
constexpr uint64_t kMaxCursorFileBytes = uint64_t{512} << 20;
// The most image bytes one read may build. Directory entries may share their data and animation
// steps their frames, so a small file could otherwise ask for any number of large images.
constexpr uint64_t kMaxDecodedCursorBytes = uint64_t{256} << 20;

// The whole file; false when it can't be opened or read, or is larger than the limit.
bool ReadCursorFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes);
// Everything from the handle's position to the end of the file; the position moves to the end.
bool ReadRestOfHandle(FileHandle handle, std::vector<uint8_t>& bytes);

// Writes the bytes to a new temporary file beside the target and renames it over the target.
// False, with the target as it was, when anything fails.
bool SaveCursorFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace orv
