#pragma once
// The transfer file by which the host plug-ins hand an image to the program: "OVPS", then
// width, height and bytes per pixel as 32-bit little-endian integers, then the rows top row
// first, each pixel R, G, B (and A from 4 bytes per pixel on; bytes after the fourth unused). Core code (no Qt): the plug-ins'
// side and the fuzz target use it too.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "image/PackedDib.h"

inline constexpr uint32_t kOvpsMaxSide = 4096;
inline constexpr size_t kOvpsHeaderBytes = 16;

// A 32-bit bitmap (alpha 255 with 3 bytes per pixel), or null when the bytes are not a transfer
// file: wrong magic, a side outside 1..4096 or fewer than 3 bytes per pixel. Rows the bytes do
// not hold whole stay transparent black.
PackedDib ReadOvpsFromMemory(const uint8_t* data, size_t size);

// The same from a file, opened without following a link; null when it is not a regular file.
PackedDib ReadOvpsFile(const std::filesystem::path& path);

// The folder the plug-ins write into: the program's private temporary folder + "ovpstmp/"
// (mode 0700, made when missing); empty when there is no temporary folder.
std::string GetOvpsTransferFolder();
inline constexpr const char* kOvpsTransferName = "ovps00001.ovp";

// Writes a transfer file (the plug-ins' side; tests). False when it cannot be written whole.
[[nodiscard]] bool WriteOvpsFile(const std::filesystem::path& path, uint32_t width, uint32_t height, uint32_t bytesPerPixel,
                   const uint8_t* rows);
