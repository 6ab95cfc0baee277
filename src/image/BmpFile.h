#pragma once
// Windows bitmap files (.bmp, .dib, .rle): reading into a packed bitmap and writing one.
//
// The reader accepts 12-byte core headers and 40-, 52-, 56-, 108- and 124-byte info headers,
// top-down and bottom-up rows, BI_RGB, BI_BITFIELDS and RLE8 data, and always returns the
// program's own form: a 40-byte header, BI_RGB, bottom-up rows, biClrUsed and biClrImportant
// holding the table entries and biSizeImage the pixel bytes. 16-bit files become 24 bits (32 with
// an alpha mask). Every size, count and offset is checked against the file before it is used;
// anything that does not fit gives null.

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "image/PackedDib.h"

// Result codes of WriteBmpFile.
constexpr uint16_t kBmpWriteOk = 0;
constexpr uint16_t kBmpWriteBadBitmap = 3;  // the block is not a bitmap this writer can store
constexpr uint16_t kBmpWriteFailed = 4;     // the file cannot be created or written completely
constexpr uint16_t kBmpWriteNoBitmap = 20;

// Reads a BMP file. A 32-bit image whose alpha bytes are all 0 is returned with 24 bits. Null
// when the file cannot be opened or is not a readable BMP file.
PackedDib ReadDibFile(const std::filesystem::path& path);

// Reads a BMP file from the descriptor's current position (offsets in the file count from
// there). The descriptor's position afterwards is unspecified.
PackedDib ReadBmpFromHandle(int fd);

// Reads a BMP file held in memory (embedded data, fuzzing).
PackedDib ReadBmpFromMemory(const uint8_t* data, size_t size);

// Reads exactly `count` bytes from the descriptor's position into dest in pieces of at most
// 32767 bytes, with status-bar progress while g_bShowProgress is set. False when the file
// ends first.
bool ReadBmpWithProgress(int fd, uint8_t* dest, size_t count);

// Expands RLE8 codes into rows of stride (width + 3) & ~3 (width and |height| from the
// header). Writes never leave the rows: runs and deltas are cut at their end, and pixels the
// codes skip keep what the rows held. Decoding stops at the end-of-bitmap code or the end of
// the codes. False when the codes ran out before the end-of-bitmap code and before the last
// row was reached: a stream cut short.
bool DecodeRle8(const BITMAPINFOHEADER& header, uint8_t* rows, size_t rowsBytes, const uint8_t* codes,
                size_t codeBytes);

// Writes a bitmap with a 40-byte header (BI_RGB, or RLE data as stored) to a BMP file; 32 bits
// with alpha get a version-5 header whose masks carry the alpha. The file
// is written beside the target and renamed over it only when complete. Returns kBmpWriteOk or
// one of the codes above; on failure the old file stays as it was.
[[nodiscard]] uint16_t WriteBmpFile(const PackedDib& dib, const std::filesystem::path& path);

// Writes `count` bytes in pieces of 32767 with status-bar progress while g_bShowProgress is
// set. Returns count, or 0 when a write falls short.
size_t WriteBmpWithProgress(int fd, const uint8_t* src, size_t count);
