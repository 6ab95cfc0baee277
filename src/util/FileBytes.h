#pragma once
// Whole files and ranges of files as bytes, for the readers that parse in memory.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace orv {

// Largest file read into memory at once.
constexpr uint64_t kMaxReadFileBytes = uint64_t{2} << 30;

// The size of a regular file, or nothing when it cannot be read.
[[nodiscard]] std::optional<uint64_t> FileSizeOf(const std::filesystem::path& path);

// The whole regular file; false when it cannot be opened or read, or is larger than maxBytes.
// A file that shrinks while it is read gives what was there.
[[nodiscard]] bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes,
                   uint64_t maxBytes = kMaxReadFileBytes);

// `size` bytes from `offset`; false when the file is shorter or cannot be read.
[[nodiscard]] bool ReadFileRange(const std::filesystem::path& path, uint64_t offset, uint64_t size,
                   std::vector<uint8_t>& out);

}  // namespace orv
