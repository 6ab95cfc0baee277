#pragma once
// Colour adjustments: brightness, contrast, hue, saturation, colorize, opacity and inversion, on
// device bitmaps in place (the cursor editor and its live preview) and on packed 24- and 32-bit
// bitmaps or a rectangle of them (the image view).
//
// The bitmap operations change blue, green and red and keep the fourth byte, except the opacity,
// which changes it. HSL conversions take each channel as byte / 255 and store each component back
// as trunc(component x 255). A monochrome bitmap is adjusted through a display-format copy and
// converted back. Every bitmap operation returns false only for a null bitmap.

#include "image/DeviceBitmap.h"
#include "image/PackedDib.h"

// Brightness -100..100: each channel c becomes clamp(f x c / 100) with f = p + 100 for p <= 0 and
// 2p + 100 above (-100 black, +100 triples).
bool AdjustBrightness(DeviceBitmap& bitmap, int percent);

// Contrast -100..100: k = 3p + 100 for p > 0, p + 100 otherwise; c becomes
// clamp(k x (c - 128) / 100 + 128), the division truncating toward zero.
bool AdjustContrast(DeviceBitmap& bitmap, int percent);

// Turns the hue of every coloured pixel by `degrees` (-180..180); greys stay.
bool ShiftHue(DeviceBitmap& bitmap, int degrees);

// Saturation -100..100 of every coloured pixel: S x (p + 100) / 100 below 0, S + (1 - S) x p / 100
// from 0; greys stay.
bool AdjustSaturation(DeviceBitmap& bitmap, int percent);

// Gives every pixel, greys included, the hue (degrees 0..360) and saturation (percent 0..100),
// keeping its lightness; a saturation of 100 becomes 99.9 %.
bool ColorizeBitmap(DeviceBitmap& bitmap, int hue, int saturation);

// Opacity -100..100: v is the fourth byte / 255 (with `greyAlpha`, the red byte / 255 of a grey
// alpha bitmap). Values up to 0.02 stay; others become v x (p + 100) / 100 below 0 and
// v + (1 - v) x p / 100 from 0. The fourth byte becomes trunc(v x 255); with `greyAlpha` blue,
// green and red take that value too.
bool AdjustOpacity(DeviceBitmap& bitmap, int percent, bool greyAlpha);

// Blue, green and red become 255 minus themselves.
bool InvertDibSectionColors(DeviceBitmap& bitmap);

// Packed-bitmap wrappers. The rectangle is inclusive with y from the top; any of the four -1
// means the whole image, and a rectangle reaching past the image is cut to it. They run the
// operations under the busy cursor on a 32-bit copy of the region (24-bit pixels with alpha 255)
// and copy blue, green, red and, for 32 bits, alpha back, a band of rows at a time. True on
// success or when there is nothing to do; false for a bitmap that cannot be read or has another
// depth than they accept. With `showProgress`, a large region shows the status-bar progress of
// its rows.

// 24 or 32 bits: AdjustBrightness when brightness != 0, then AdjustContrast when contrast != 0.
bool AdjustDibBrightnessContrast(PackedDib& dib, int brightness, int contrast, int left = -1, int top = -1,
                                 int right = -1, int bottom = -1, bool showProgress = false);

// 24 or 32 bits. With `colorize`: AdjustBrightness when brightness != 0, then
// ColorizeBitmap(hue + 180, saturation / 2 + 50). Without: ShiftHue, AdjustSaturation and
// AdjustBrightness, each when its value is not 0. Nothing when all are 0 and the flag is clear.
bool AdjustDibHueSaturation(PackedDib& dib, int hue, int saturation, int brightness, bool colorize, int left = -1,
                            int top = -1, int right = -1, int bottom = -1, bool showProgress = false);

// 32 bits only: AdjustOpacity(opacity) on the alpha; nothing for 0.
bool AdjustDibOpacity(PackedDib& dib, int opacity, int left = -1, int top = -1, int right = -1, int bottom = -1,
                      bool showProgress = false);

// 24 or 32 bits: InvertDibSectionColors.
bool InvertDibColors(PackedDib& dib, int left = -1, int top = -1, int right = -1, int bottom = -1,
                     bool showProgress = false);
