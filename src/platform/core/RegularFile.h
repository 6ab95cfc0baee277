#pragma once
// Opening a file to read it, only when it is a regular file. A fifo would block the open until a
// writer comes, a device can be read without end: a name in a folder says nothing of what it is.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace orv {

// Largest configuration file read (settings, the desktop's association files): far above what
// any holds, far below a device or a runaway file.
inline constexpr uint64_t kMaxConfigFileBytes = uint64_t{16} << 20;

// A descriptor open for reading, or -1 with errno set (EISDIR for a folder, EINVAL for a fifo,
// socket or device). Links are followed; the open never waits.
[[nodiscard]] int OpenRegularFileForRead(const std::filesystem::path& path);

// The same as a stdio stream ("rb"), for the libraries that read through one; null on failure.
[[nodiscard]] std::FILE* OpenRegularFileStream(const std::filesystem::path& path);

// True when `path` names a regular file (after links), without opening it.
bool IsRegularFilePath(const std::filesystem::path& path);

// Why the thing bearing `path` is not read as a file, in words ("it is a pipe, not a file"), or
// empty when it is a regular file of at most maxBytes or there is nothing of that name.
[[nodiscard]] std::string UnreadableFileWords(const std::filesystem::path& path, uint64_t maxBytes);

}  // namespace orv
