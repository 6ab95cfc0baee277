#pragma once
// Drawing a picture into a device bitmap (the core's drawing surface): at its own size, stretched,
// fitted into a box with its proportions kept, or one cell of a strip of frames; rotating a
// 32-bit CDIB by any angle and trimming its transparent borders.
//
// Stretches take the nearest source pixel. Screens are true colour, so palettes are accepted for
// the callers' sake and change nothing.

#include "image/Cdib.h"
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

namespace cdib {

// PaintDib with the object's picture.
int Paint(const CDIB& dib, DeviceBitmap& dc, const Rect& dst, const Rect& src, const Palette* palette);
// The source rectangle drawn at (x, y) into a rectangle of the whole picture's size.
int DrawAt(const CDIB& dib, DeviceBitmap& dc, const Rect& src, int x, int y, const Palette* palette);

// The largest rectangle with the proportions of a w x h source inside the box, centred in it.
Rect FitRect(const Rect& box, int w, int h);

// The whole picture fitted into the box; the fitted rectangle goes to *fitted when given. With
// `reduced` a true-colour copy of the fitted size is made first and drawn 1:1.
void DrawFitted(const CDIB& dib, DeviceBitmap& dc, const Rect& box, bool reduced, Rect* fitted = nullptr);
// The same for the source rectangle of the picture; a reduced copy keeps the picture's size.
void DrawSourceFitted(const CDIB& dib, DeviceBitmap& dc, const Rect& box, const Rect& src, bool reduced,
                      Rect* fitted = nullptr);
// The whole picture fitted into the box, never reduced (printing).
void DrawFittedPlain(const CDIB& dib, DeviceBitmap& dc, const Rect& box);
// Cell `index` of a picture made of `cells` cells side by side (width / cells pixels each), fitted
// into the box. Nothing for 0 cells; an index of cells or more draws the last cell.
void DrawStripCell(const CDIB& dib, DeviceBitmap& dc, const Rect& box, int cells, int index);

// Rotates a 32-bit picture by `angle` degrees (clockwise on screen) with cubic B-spline weights
// in 8.8 fixed point. In place the picture keeps its size and shows the centre of the rotated
// one; otherwise it becomes the whole rotated picture. False (picture unchanged) for other
// depths, an empty object or when memory runs out.
bool Rotate(CDIB& dib, double angle, bool inPlace);

// Crops a 32-bit picture to the box of its pixels with non-zero alpha grown by the margins (kept
// inside the picture). Nothing for other depths or a wholly transparent picture.
void TrimTransparentBorders(CDIB& dib, int left, int top, int right, int bottom);

}  // namespace cdib
