#pragma once
// The depths each image writer takes, and the one conversion that brings any picture to a depth
// its writer takes. Every path that writes a document's picture goes through it.

#include <cstdint>

#include "image/PackedDib.h"

// True when the writer of `fileKind` (a file-type code: BMP, JPEG, PNG, GIF, PSD, JPEG 2000)
// writes a picture of `bits` bits per pixel as it is; false for kinds without a writer.
bool WriterTakesDepth(int fileKind, int bits);

// True when `fileKind` has a writer at all.
bool HasWriter(int fileKind);

// Sets `converted` to a copy of `dib` that the writer of `fileKind` takes, or leaves it null when
// `dib` can be written as it is. Alpha is composed over `background` (0x00BBGGRR) for a writer
// without alpha; 15- and 16-bit pixels are widened to 24 bits. False when the conversion fails.
bool PrepareDibForWriter(const PackedDib& dib, int fileKind, uint32_t background, PackedDib& converted);
