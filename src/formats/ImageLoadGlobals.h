#pragma once
// Switches and records shared by the image loader and the readers.

#include <cstdint>

// Size and depth of the image that the last CDIB::LoadFromFile produced.
struct LastLoadedImage {
    int nBitCount = 0;
    int nWidth = 0;
    int nHeight = 0;
};
extern LastLoadedImage g_lastLoadedImage;

// Set only while the explorer's thumbnail loader loads: readers then work small and quiet.
extern bool g_bThumbnailMode;

// The size stored in the last JPEG file read, before any scaled decoding.
extern int g_nJpegImageWidth;
extern int g_nJpegImageHeight;

// The resolution index (0 to 3) of the Photo CD reader; the thumbnail loader uses 0.
extern int g_nPhotoCdSize;
