#pragma once
// Luminance corrections of the largest Photo CD resolution: a table of variable-length codes
// (one sector) and a bit stream of rows introduced by sync markers, each code adding a signed
// correction to one pixel of the doubled 768 x 512 luminance.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/PhotoCd.h"

// One code: the bits left-aligned in 32 bits, the mask of its top `length` bits, the
// correction it carries.
struct PcdCode {
    uint32_t code = 0;
    uint32_t mask = 0;
    int length = 0;
    int correction = 0;
};

// The codes in table order (the first match wins).
using PcdCodeTable = std::vector<PcdCode>;

// Corrections apply to a luminance plane of this size.
constexpr int kPcdCorrectedWidth = 1536;
constexpr int kPcdCorrectedHeight = 1024;

// Reads one sector at the current position and parses the table at its start (fault 1 and an
// empty table when the sector cannot be read).
void PcdReadHuffmanTables(PcdSource& source, PcdCodeTable& table);

// Parses a table: a count byte (entries - 1), then 4 bytes per entry (length - 1, the code's
// two bytes, most significant first, the correction). Entries past the bytes given are not
// read; a length above 16 is fault 7 and ends the table there.
void PcdParseHuffmanTable(const uint8_t* bytes, size_t size, PcdCodeTable& table);

// Decodes the stream from the current position into the rows of the luminance plane (which
// must be 1536 x 1024; other sizes are fault 3). Pixels no code reaches keep their value.
void PcdDecodeResiduals(PcdSource& source, const PcdCodeTable& table, PcdPlane& luminance);
