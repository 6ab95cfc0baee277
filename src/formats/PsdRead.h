#pragma once
// Reading Photoshop files (RGB, 8 bits per channel): the composite image and, on request, the
// layers.

#include <string>

#include "image/PackedDib.h"

class CPsdLayers;

// The composite: 24 bits when the file has exactly three channels, else 32 bits with straight
// alpha; null when the file cannot be read. With `layers` the file's layers are appended to it
// (none when the composite fails: a file that cannot be read gives nothing), each 32-bit layer
// image placed on a document-sized canvas; with applyMasks each layer's alpha is multiplied by
// its mask.
PackedDib ReadPsdFile(const std::string& path, CPsdLayers* layers, bool applyMasks);
