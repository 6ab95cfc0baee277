#pragma once
// Add Text: the text drawn white on black as a shape, and the shape turned into an image and
// mask pair of plain colour.

#include <QFont>
#include <QString>

#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"

// The text on one line, white on black, in a display bitmap just large enough (measured, plus
// `extraWidth`, then raised to multiples of `multiple`); null for an empty text.
DeviceBitmap RenderTextShape(const QString& text, const QFont& font, int extraWidth, int multiple);

// Text pixels (not black) take the colour: a plain colour in the image, opaque (black) in the
// monochrome mask; the transparent and inverse pseudo-colours the image and mask bits they stand
// for. The other pixels are black in the image and transparent (white) in the mask.
bool TextMaskToImageAndMask(const DeviceBitmap& text, DeviceBitmap& image, DeviceBitmap& mask, ColorCode colour);
