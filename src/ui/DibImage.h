#pragma once
// The bridge between the program's packed bitmaps and the QImage that widgets paint.

#include <QImage>

#include "image/PackedDib.h"

class CDIB;

namespace orv::ui {

// The picture of a packed bitmap of any depth as a 32-bit image; 32-bit pictures keep their
// alpha, others are opaque. Null for a null or unreadable block.
QImage DibToQImage(const PackedDib& dib);
QImage DibToQImage(const CDIB& dib);

// A packed bitmap of an image: 32 bits with alpha, or 24 bits for an opaque image.
PackedDib QImageToDib(const QImage& image, bool keepAlpha);

}  // namespace orv::ui
