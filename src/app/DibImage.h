#pragma once
// Packed bitmaps on screen: the one conversion between the program's bitmaps and QImage.

#include <QImage>

#include "image/PackedDib.h"

// Any depth to a QImage (ARGB32, straight alpha, top row first); null for a bitmap that cannot
// be read.
QImage PackedDibToQImage(const PackedDib& dib);

// A QImage as a 32-bit packed bitmap (blue, green, red, straight alpha; bottom-up rows).
PackedDib QImageToPackedDib(const QImage& image);
