#pragma once
// Packed bitmaps as QImages for drawing with QPainter.

#include <QImage>

#include "image/PackedDib.h"

namespace orv {

// The picture top row first: Format_RGB32 (alpha ignored) or, with `keepAlpha`, the fourth
// byte of 32-bit pixels as straight alpha (Format_ARGB32) or premultiplied alpha
// (Format_ARGB32_Premultiplied, `premultiplied`). A null image when the block is not valid.
QImage DibToQImage(const PackedDib& dib, bool keepAlpha = false, bool premultiplied = false);

}  // namespace orv
