#pragma once
// JPEG 2000 files and the program's JP2 resources, through OpenJPEG (decoding, lossless and
// lossy encoding).

#include <cstdint>
#include <string>

#include "image/PackedDib.h"

// The image of a JP2 file or a bare codestream (.j2k, .j2c, .jpc, told by its first bytes): 8 bits
// with a grey table (one component), 24 bits (three), 32 bits with alpha (four, or grey and alpha
// for two), counted after a palette box has been applied; null on any failure, for more than four
// components and for sizes the file's bytes cannot fill. Components of a lower resolution are
// enlarged to the first.
PackedDib ReadJpeg2000File(const std::string& path);

// Rate 0 writes a lossless JP2 file: 0 written, 1 the file cannot be written or encoded, 3 the
// bitmap is not valid or not 1, 4, 8, 24 or 32 bits. Any other rate goes to WriteJpeg2000Lossy.
// A failed write leaves the file at the path unchanged.
[[nodiscard]] int WriteJpeg2000File(const PackedDib& dib, const std::string& path, double rate);

// Irreversible encoding aiming at `rate`, the compressed size as a fraction of the raw size
// (compression ratio 1 / rate). A JP2 file, or a bare codestream for the extensions .j2k, .j2c
// and .jpc. 0 written, 1 the output cannot be created, 2 the image cannot be created, 3 bitmap
// problems as above, 6 the encoder failed.
[[nodiscard]] int WriteJpeg2000Lossy(const PackedDib& dib, const std::string& path, double rate);

// Codec set-up and clean-up around the lossy writer; OpenJPEG needs neither, so they only keep
// the calls of the program in place.
void InitJpeg2000Codec();
void CleanupJpeg2000Codec();

// The resource of type "JP2" with the given name; null when missing or unreadable.
PackedDib LoadJpeg2000Resource(const std::string& name);
// The same laid over `background` (0x00BBGGRR) when it is not 24 bits, then diffused onto the
// palette's first 256 entries as an 8-bit bitmap (the 24-bit picture when that fails).
PackedDib LoadJpeg2000ResourceForPalette(const std::string& name, const Palette& palette, uint32_t background);
