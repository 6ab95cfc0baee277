#pragma once
// New bitmaps made from existing ones: crops, canvas changes, pastes, alpha from a mask, and depth
// changes to 32 bits (optionally taking a key colour out softly) and to 24 bits over a colour.
// Every function that returns a bitmap leaves its source untouched and returns null on failure;
// y coordinates count from the top of the picture.

#include "image/ColorCodes.h"
#include "image/PackedDib.h"
#include "platform/core/Rect.h"

#include <cstdint>

// Background value of ConvertDibTo24OverColor meaning "no background: drop the alpha".
constexpr COLORREF kNoBackgroundColor = 0xFF000000;

// The rectangle left..right, top..bottom (inclusive; clamped into the picture) of a 1-, 4-, 8-,
// 16-, 24- or 32-bit bitmap, pixel for pixel at the same depth (an indexed one keeps its colour
// table). Null for other depths or when nothing of the rectangle lies inside.
PackedDib CropDib(const PackedDib& dib, int left, int top, int right, int bottom);

// A bitmap of width x height (both above 0) of the same depth with the picture in its top-left
// corner; the rest is zero. 8-, 24- and 32-bit sources.
PackedDib SetDibCanvasSize(const PackedDib& dib, int width, int height);

// A square 32-bit bitmap, side the larger dimension, the picture centred on transparent black; an
// odd surplus row stays at the top, an odd surplus column at the right.
PackedDib MakeDibSquare(const PackedDib& dib);

// A 32-bit canvas of width x height filled with `fill` (bytes blue, green, red, alpha from the
// low byte), with the source's top-left placement.Width() x placement.Height() pixels copied to
// (placement.left, placement.top), no blending. Parts falling outside the canvas (negative
// positions too) are dropped.
PackedDib PlaceDibOnCanvas(const PackedDib& dib, int width, int height, const Rect& placement, uint32_t fill);

// Copies a 32-bit source into a 32-bit destination with its top-left corner at (x, y), every
// byte, no blending, clipped on all four sides. False when either is not 32 bits; true (nothing
// copied) when the position lies beyond the destination.
bool PasteDibAt(PackedDib& dst, const PackedDib& src, int x, int y);

// A copy of a 32-bit bitmap whose alpha becomes alpha x mask blue / 256. Null unless both are 32
// bits and of one size.
PackedDib MultiplyDibAlphaByMask(const PackedDib& dib, const PackedDib& mask);

// A 32-bit copy of a 1-, 4-, 8-, 24- or 32-bit bitmap: alpha 255, or the source's own for 32
// bits. With `useKey` the key colour is taken out softly: pixels near the key in hue and
// lightness lose alpha in proportion. With `showProgress`, a large picture shows the status-bar
// progress (for a command of its own).
PackedDib ConvertDibTo32(const PackedDib& dib, bool useKey, COLORREF key, bool showProgress = false);

// A 32-bit bitmap of an 8-bit one: colours from the table, alpha 0 where the pixel is the
// transparent index and 255 elsewhere (-1: no transparent index).
PackedDib ExpandDib8ToAlpha32(const PackedDib& dib, int transparentIndex);

// A 24-bit copy of a 1-, 4-, 8-, 24- or 32-bit bitmap; 32-bit pixels are laid over the
// background with (background x (255 - a) + colour x a) / 255, or lose their alpha when the
// background is kNoBackgroundColor. `showProgress` as for ConvertDibTo32.
PackedDib ConvertDibTo24OverColor(const PackedDib& dib, COLORREF background, bool showProgress = false);
