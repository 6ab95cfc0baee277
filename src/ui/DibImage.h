#pragma once
// The program's one bridge between its packed bitmaps and the QImage that widgets paint.

#include <QImage>

#include "image/PackedDib.h"

class CDIB;

namespace orv::ui {

// What becomes of the fourth byte of 32-bit pixels: nothing (an opaque Format_RGB32 picture),
// straight alpha (Format_ARGB32), or premultiplied alpha (Format_ARGB32_Premultiplied, colours
// kept at or below their alpha). Pictures of other depths are always opaque.
enum class DibAlpha { opaque, straight, premultiplied };

// The picture of a packed bitmap of any depth, top row first. Run-length compressed bitmaps
// are shown opaque. Null for a null or unreadable block.
QImage DibToQImage(const PackedDib& dib, DibAlpha alpha = DibAlpha::straight);
QImage DibToQImage(const CDIB& dib);
// The pixels of `part` (clipped to the picture) alone: a small view of a large picture costs
// what it shows.
QImage DibPartToQImage(const PackedDib& dib, const QRect& part, DibAlpha alpha = DibAlpha::straight);

// A packed bitmap of an image: 32 bits with straight alpha, or 24 bits for an opaque image.
PackedDib QImageToDib(const QImage& image, bool keepAlpha);

}  // namespace orv::ui
