#pragma once
// Whole-file and ranged reads, and the save that never leaves a half-written target.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace orv {

// The size of a regular file, or nothing when it cannot be read.
std::optional<uint64_t> FileSizeOf(const std::filesystem::path& path);

// `size` bytes from `offset`; false when the file is shorter or cannot be read.
bool ReadFileRange(const std::filesystem::path& path, uint64_t offset, uint64_t size,
                   std::vector<uint8_t>& out);

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& out);

// Writes `bytes` to a new temporary file beside `target` (beside the file a symbolic link points
// to), with the target's permissions when it exists, and renames it over the target only when
// it is complete. On failure the target is as it was and no temporary file is left.
bool WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes);

}  // namespace orv
