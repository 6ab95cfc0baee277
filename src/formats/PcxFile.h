#pragma once
// PCX reading: version 5 pictures of 1, 4, 8 or 24 bits per pixel, run-length coded scan lines.

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/FormatBytes.h"
#include "image/PackedDib.h"

// The picture as a packed bitmap of 1, 4, 8 or 24 bits; null when the file cannot be opened or
// is not a readable version 5 picture.
PackedDib ReadPcxFile(const std::string& path);

// Clears `line` (bufferSize bytes) and decodes one scan line of lineBytes bytes into it. A run
// that reaches past the end of the line is cut there. False when the data ends before the line
// is complete.
bool DecodePcxRun(orv::ByteCursor& in, uint8_t* line, size_t lineBytes, size_t bufferSize);

// Turns one decoded line (`planes` planes of planeBytes bytes) into a bitmap row of rowBytes
// bytes at `depth` bits per pixel. `width` is the picture's width in pixels.
void ConvertPcxPlanes(const uint8_t* line, uint8_t* row, size_t rowBytes, size_t planeBytes, int depth, int planes,
                      int width);
