#pragma once
// Reading and writing the program's little-endian binary files over POSIX file descriptors.
// Every function transfers exactly its own bytes at the descriptor's current position, with no
// buffering, so callers may mix these calls with their own read(), write() and lseek() on the same
// descriptor. Results report success; nothing throws and nothing is shown.
//
// On-disk forms: DWORD 4 bytes and WORD 2 bytes, least significant first; boolean 1 byte (written
// 0 or 1, any non-zero byte reads as true); colour 3 bytes red, green, blue; rectangle 4 DWORDs
// left, top, right, bottom; sized string: DWORD n, then n bytes of Windows-1252 text whose last
// byte is the terminating zero (n = 0: empty); packed block: DWORD n, then a VTZB block without its
// magic (n = 0: no data).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "util/Colors.h"

// A file descriptor; kInvalidFileHandle is the failure value of the open functions.
using FileHandle = int;
inline constexpr FileHandle kInvalidFileHandle = -1;

[[nodiscard]] FileHandle OpenFileForRead(const std::filesystem::path& path);
// Creates the file, or truncates an existing one; opened for reading and writing.
[[nodiscard]] FileHandle CreateFileForWrite(const std::filesystem::path& path);
[[nodiscard]] FileHandle OpenFileForReadWrite(const std::filesystem::path& path);
void CloseFileHandle(FileHandle handle);

// True only when all n bytes were transferred.
[[nodiscard]] bool ReadFileExact(FileHandle handle, void* buffer, size_t n);
[[nodiscard]] bool WriteFileExact(FileHandle handle, const void* buffer, size_t n);

// Readers write their destination only when every byte of the value was read.
[[nodiscard]] bool ReadFileDword(FileHandle handle, uint32_t& value);
[[nodiscard]] bool WriteFileDword(FileHandle handle, uint32_t value);
[[nodiscard]] bool ReadFileWord(FileHandle handle, uint16_t& value);
[[nodiscard]] bool WriteFileWord(FileHandle handle, uint16_t value);
[[nodiscard]] bool ReadFileByte(FileHandle handle, uint8_t& value);
[[nodiscard]] bool WriteFileByte(FileHandle handle, uint8_t value);
[[nodiscard]] bool ReadFileBool(FileHandle handle, int& value);
[[nodiscard]] bool WriteFileBool(FileHandle handle, int value);
[[nodiscard]] bool ReadFileRgb(FileHandle handle, COLORREF& color);
[[nodiscard]] bool WriteFileRgb(FileHandle handle, COLORREF color);

// Rectangles: any type with int32-compatible members left, top, right and bottom.
template <class Rect>
[[nodiscard]] bool ReadFileRect(FileHandle handle, Rect& rect) {
    uint32_t v[4];
    for (auto& x : v)
        if (!ReadFileDword(handle, x)) return false;
    rect.left = static_cast<int32_t>(v[0]);
    rect.top = static_cast<int32_t>(v[1]);
    rect.right = static_cast<int32_t>(v[2]);
    rect.bottom = static_cast<int32_t>(v[3]);
    return true;
}
template <class Rect>
[[nodiscard]] bool WriteFileRect(FileHandle handle, Rect rect) {
    return WriteFileDword(handle, static_cast<uint32_t>(rect.left)) &&
           WriteFileDword(handle, static_cast<uint32_t>(rect.top)) &&
           WriteFileDword(handle, static_cast<uint32_t>(rect.right)) &&
           WriteFileDword(handle, static_cast<uint32_t>(rect.bottom));
}

// Sized strings: `text` is UTF-8 in memory and Windows-1252 in the file. The string read ends at
// its first zero byte; the last stored byte is always taken as the terminator. A stored length
// beyond what the file still holds fails before anything is allocated.
[[nodiscard]] bool ReadSizedString(FileHandle handle, std::string& text);
[[nodiscard]] bool WriteSizedString(FileHandle handle, std::string_view text);

// Packed blocks. `data` receives the unpacked bytes (empty for a stored n = 0). A stored length
// beyond what the file still holds fails before anything is allocated, as does a block that does
// not unpack. Writing empty data stores n = 0.
[[nodiscard]] bool ReadVtzbBlock(FileHandle handle, std::vector<uint8_t>& data);
[[nodiscard]] bool WriteVtzbBlock(FileHandle handle, const void* data, size_t size);

// Each returns the new position from the start of the file, or -1 on failure.
[[nodiscard]] int64_t SeekFileBegin(FileHandle handle, int64_t position);
[[nodiscard]] int64_t SeekFileCurrent(FileHandle handle, int64_t distance);
[[nodiscard]] int64_t SeekFileEnd(FileHandle handle, int64_t distance);
[[nodiscard]] int64_t GetFilePosition(FileHandle handle);
