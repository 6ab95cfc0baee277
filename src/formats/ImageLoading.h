#pragma once
// Loading image files into CDIB and thumbnails: the format readers take their places in the
// image core's reader table, and the thumbnail loader builds on CDIB::LoadFromFile.

#include <cstdint>
#include <string>

#include "image/ImageFileReaders.h"
#include "image/PackedDib.h"

// Registers every core image reader (GIF, JPEG, PNG, TIFF, JPEG 2000, Photo CD, the
// movie-import kinds and those of RegisterMoreImageReaders) with CDIB::LoadFromFile and the
// animation frame readers of the filmstrips, and keeps g_lastLoadedImage current. Called once at
// start; repeating it does no harm.
void RegisterImageFormatReaders();

// The file loaded quietly and small, at most maxWidth x maxHeight, prepared for a display of
// `displayBits` bits per pixel (24 bits above 8, else 8 bits on a fixed palette); null when the
// file is missing or unreadable. A 32-bit strip of square frames gives its first frame and
// `frameCount` (may be null) the number of frames. `source` (may be null) receives the size and
// depth of the file's own image (all 0 when it could not be read). Reads no setting and changes
// no switch of another thread: thumbnails may be loaded on several threads at once.
PackedDib LoadImageFileScaled(const std::string& path, uint16_t maxWidth, uint16_t maxHeight, int displayBits,
                              const std::string& kindName = {}, int* frameCount = nullptr,
                              LastLoadedImage* source = nullptr);
