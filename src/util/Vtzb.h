#pragma once
// The VTZB block, the program's one compressed container:
//
//   offset 0  4 bytes  magic "VTZB"
//   offset 4  4 bytes  unpacked size (unsigned, little-endian)
//   offset 8  rest     one zlib stream (RFC 1950) of the unpacked data
//
// The block carries no other length: a reader takes the stream length from the size of the block
// it was given. The magic-less form (unpacked size, then the stream) is stored inside other files
// and appended to the installer program.
//
// Unpacking refuses, before allocating, a declared size above kVtzbMaxUnpackedSize or above
// kVtzbMaxRatio times the stream length (deflate cannot expand more than that), so a few hostile
// bytes cannot ask for gigabytes. A stream that inflates to more than the declared size fails; one
// that inflates to less gives the shorter data.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CFile;

inline constexpr uint8_t kVtzbMagic[4] = {'V', 'T', 'Z', 'B'};
inline constexpr size_t kVtzbHeaderSize = 8;
inline constexpr uint64_t kVtzbMaxUnpackedSize = 512ull * 1024 * 1024;
inline constexpr uint64_t kVtzbMaxRatio = 1032;

// Packs data (at most 4 GiB - 1 bytes) into a whole block; nullopt when zlib fails.
std::optional<std::vector<uint8_t>> CompressToVtzb(const void* data, size_t size);
// Unpacks a whole block; nullopt for a short block, a wrong magic, a declared size refused by the
// limits above, or a stream that does not inflate to at most the declared size.
std::optional<std::vector<uint8_t>> UncompressVtzb(const uint8_t* block, size_t blockSize);

// The whole file; nullopt when it cannot be opened or read, or is empty.
std::optional<std::vector<uint8_t>> LoadFileToBuffer(const std::filesystem::path& path);

// These two write a temporary file beside `path` and rename it over `path` once complete, so a
// failure leaves an existing file as it was; nothing is created when packing or unpacking fails.
bool CompressToVtzbFile(const void* data, size_t size, const std::filesystem::path& path);
bool UncompressVtzbToFile(const uint8_t* block, size_t blockSize, const std::filesystem::path& path);

// Write at the open file's current position, then flush it. False when packing or unpacking
// fails (nothing written then), for a null file, or when a write fails.
[[nodiscard]] bool WriteVtzbToCFile(const void* data, size_t size, CFile& file);
bool UncompressVtzbToCFile(const uint8_t* block, size_t blockSize, CFile* file);

// Payload resources of type "VTZB", taken from the language pack when it holds one of that name,
// else from the program. Each writes at the open file's current position and flushes it; nothing
// is written when the file is null, the resource is missing or it does not unpack.
bool UncompressVtzbResourceToCFile(const std::string& name, CFile* file, size_t* unpackedSize = nullptr);
// The stored block as it is.
[[nodiscard]] bool CopyVtzbResourceToCFile(const std::string& name, CFile* file);
// The stored size of the block; 0 when there is none.
size_t GetVtzbResourceSize(const std::string& name);

namespace orv {
// Unpacks the magic-less form (unpacked size, then the stream), with the same checks.
std::optional<std::vector<uint8_t>> UncompressVtzbBody(const uint8_t* body, size_t bodySize);
}  // namespace orv
