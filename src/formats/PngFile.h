#pragma once
// PNG files and the program's PNG resources, through libpng.

#include <cstddef>
#include <span>
#include <string>

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

// The image of a PNG file as a packed bitmap of 1, 4, 8, 24 or 32 bits per pixel; null on any
// failure. Grey, grey with alpha and palette or grey images with transparency that cannot be
// kept in a palette bitmap come out as 32 bits (blue, green, red, straight alpha).
PackedDib ReadPngFile(const std::string& path);

// Writes a bitmap of 1, 4, 8, 24 or 32 bits per pixel as a PNG file: 0 written, 1 any failure
// (the file at the path is then unchanged). The bitmap is not changed.
[[nodiscard]] int WritePngFile(const PackedDib& dib, const std::string& path);

// Many PNG files at once, each saved as WritePngFile saves it (an existing file is replaced
// only by a whole new one). Stops at the first that cannot be written (or when the work is
// stopped): the number of files written, in order.
struct PngFileJob {
    const PackedDib* dib = nullptr;
    std::string path;
};
[[nodiscard]] size_t WritePngFiles(std::span<const PngFileJob> jobs);

// The resource of type "PNG" with the given name as a bitmap; null when missing or unreadable.
// The language pack's resource is taken when it has one, else the program's.
PackedDib LoadPngResource(const std::string& name);
// The same as a device bitmap (no palette), and as a 32-bit DIB section for RGBA artwork.
DeviceBitmap LoadPngResourceBitmap(const std::string& name);
DeviceBitmap LoadPngResourceDibSection(const std::string& name);
inline DeviceBitmap LoadAppPngResourceBitmap(const std::string& name) { return LoadPngResourceBitmap(name); }
inline DeviceBitmap LoadAppPngResourceDibSection(const std::string& name) { return LoadPngResourceDibSection(name); }
