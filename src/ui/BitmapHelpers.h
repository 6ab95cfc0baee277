#pragma once
// Bitmap helpers of the interface: recolouring grey bitmaps to the bar colours, attaching copies
// of bitmaps and palettes to empty objects, and the checkerboard and grid patterns the editor
// paints with. Bitmaps are QImages in the screen's 32-bit format; a null image holds no bitmap.

#include <QImage>

#include <cstdint>

#include "image/PackedDib.h"

// On screens of more than 8 bits per pixel: every pixel of RGB(192, 192, 192) takes the frame
// border colour and every pixel of RGB(128, 128, 128) the system's button shadow; alpha is kept.
void RecolorBitmapToFace(QImage& bitmap);

// Give an empty object a copy of the source: as it is, in the screen's format, or a palette.
// False (nothing changes) when the object already holds one or the source is null.
bool AttachBitmapCopy(QImage& object, const QImage& source);
bool AttachScreenBitmapCopy(QImage& object, const QImage& source);
bool AttachPaletteCopy(CPalette& object, const Palette& source);

// Fills the bitmap (made width x height when it is null) with a checkerboard of foreground and
// background whose top-left cell is foreground: cells of 4, 8, 16, 32 pixels for densities 1 to
// 4, of 1 pixel for density 5; density 0 (and any other) fills it with the foreground.
void MakePatternBitmap(QImage* bitmap, int density, uint32_t foreground, uint32_t background, int width,
                       int height);

// The editor's two grid patterns of colour c (8 x 8 when made here). Checkered: c on its
// lighter shade (LightenColor 3), and its darker shade (DarkenColor 6) on c, one pixel a cell;
// else plain c and plain darker c. Nothing when either bitmap is missing.
void MakeHatchBitmaps(QImage* first, QImage* second, bool checkered, uint32_t c);
