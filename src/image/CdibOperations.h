#pragma once
// The image operations of CDIB: reading a pixel, a device bitmap of the image, and the
// operations that replace the picture through the bitmap toolkit (crop, canvas changes, filters,
// resampling, depth changes, the reduction to 256 colours). Each is a thin wrapper: it does
// nothing on an empty object or a depth it does not accept, leaves the image as it was when the
// toolkit function fails, and otherwise takes the result with CDIB::Attach.
//
// They take the object as their first argument and carry the member's name, so that each call
// reads as the member call it stands for: cdib::Crop(dib, ...) for dib.Crop(...).

#include "image/Cdib.h"
#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

#include <cstdint>
#include <span>

namespace cdib {

// The pixel (x, y from the top-left) as 0x00BBGGRR; its alpha (255 below 32 bits) goes to
// *alpha when given. 0 (alpha untouched) outside the image or for an empty object.
COLORREF GetPixel(const CDIB& dib, int x, int y, int* alpha = nullptr);

// A device bitmap of the image (null for an empty object).
DeviceBitmap CreateDDBObject(const CDIB& dib, const Palette* palette = nullptr);

// 8 bits or more: each coordinate clamped into the image, the pairs put in order, then the
// inclusive rectangle is cut out (y from the top).
void Crop(CDIB& dib, int left, int top, int right, int bottom);
// 32 bits: a transparent canvas grown by the margins with the image at (left, top).
void ExpandCanvas(CDIB& dib, int left, int top, int right, int bottom);
// Filter preset 1..12 applied in place to the whole image.
void ApplyFilter(CDIB& dib, int preset);
// 32 bits: a square canvas with the image centred.
void MakeSquare(CDIB& dib);
// 32 bits: a canvas of width x height filled with `fill`, the image placed at (left, top) and
// limited to (right - left) x (bottom - top) pixels.
void ResizeCanvas(CDIB& dib, int width, int height, int left, int top, int right, int bottom, uint32_t fill);
// Both 32 bits and of one size: alpha scaled by the mask's grey.
void MultiplyAlphaByMask(CDIB& dib, const CDIB& mask);
// 24 or 32 bits: resampled to width x height. Resample is the same operation.
void Resize(CDIB& dib, int width, int height);
void Resample(CDIB& dib, int width, int height);
// Any depth the conversion reads: to 32 bits, optionally taking the key colour out softly.
void ConvertTo32(CDIB& dib, bool useKey, COLORREF key);
// 8 bits or more: to 24 bits over the background (kNoBackgroundColor: alpha dropped).
void ConvertTo24(CDIB& dib, COLORREF background);
// 8 bits with a transparent index: to 32 bits with that index transparent.
void ApplyTransparentIndex(CDIB& dib);
// Not already 8 bits: to 8 bits on the image's own optimal palette, dithered. Pictures of other
// depths than 24 bits go to 24 bits over white first.
void ConvertToIndexed8(CDIB& dib);
// Not already 8 bits: the same on the given colours (a swatch list's colours; at most 256 used).
void ApplyPalette8(CDIB& dib, std::span<const RGBQUAD> colors);

}  // namespace cdib
