#pragma once
// Drawing a packed picture into a device bitmap (the core's drawing surface), the box a picture is
// fitted into, and whether a column or row of a picture has alpha. CdibDrawing.cpp also defines
// the drawing, rotation and trimming members of CDIB (declared in Cdib.h) on top of these.
//
// Stretches take the nearest source pixel. Screens are true colour, so palettes are accepted for
// the callers' sake and change nothing.

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"
#include "platform/core/Rect.h"

// Draws the source rectangle of the picture (pixels from the top-left, right and bottom
// exclusive) into the destination rectangle of `dc`, 1:1 when both have one size, else stretched
// by the nearest pixel. Pixels outside the picture or the surface are skipped. The fourth byte
// receives the alpha of a 32-bit picture and 0 otherwise. Returns the number of scan lines drawn
// from (the picture's height for a 1:1 transfer, the source height for a stretch); 0 for a null
// or unreadable picture, a null surface or an empty rectangle.
int PaintDib(DeviceBitmap& dc, const Rect& dst, const PackedDib& dib, const Rect& src, const Palette* palette);

// Whether column x (row y, counted from the top) of a 32-bit picture has a pixel with a non-zero
// alpha. True for pictures of other depths; false outside the picture or for an unreadable one.
bool DibColumnHasAlpha(const PackedDib& dib, int x);
bool DibRowHasAlpha(const PackedDib& dib, int y);

// The largest rectangle with the proportions of a w x h source inside the box, centred in it.
Rect FitRect(const Rect& box, int w, int h);
