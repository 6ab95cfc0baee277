#pragma once
// Geometry on device bitmaps for the cursor editor: rotation by any angle (plain, or
// supersampled and sharpened), quarter turns, flips, colour inversion, the drop shadow of an
// image and alpha pair, and the filling of a bitmap with a picture file.
//
// Coordinates grow downward; angles are degrees, positive counter-clockwise on screen. The
// functions returning a bitmap leave the source unchanged and return null on failure. Pixels are
// moved as colours: the fourth byte of every pixel they write is 0.

#include <string>

#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"

// A display-format bitmap holding the picture turned by `angle` about its centre: the smallest
// box that holds it, grown by one where needed so that its sides differ from the source's by even
// numbers and both share one centre. Each pixel takes the source pixel its centre falls on when
// turned back, or the fill colour outside the source. Null for a null source, an angle that is
// not finite or an oversized result.
DeviceBitmap RotateBitmap(const DeviceBitmap& bitmap, double angle, COLORREF fill);

// The same turn done at twice the size (ScaleBitmap up, turn, ScaleBitmap down to RotateBitmap's
// size), then the Details filter.
DeviceBitmap RotateBitmapAny(const DeviceBitmap& bitmap, double angle, COLORREF fill);

// Quarter and half turns in the source's format: 90 counter-clockwise ((x, y) to (y, w - 1 - x)),
// 180, and 270, that is 90 clockwise ((x, y) to (h - 1 - y, x)).
DeviceBitmap RotateBitmap90(const DeviceBitmap& bitmap);
DeviceBitmap RotateBitmap180(const DeviceBitmap& bitmap);
DeviceBitmap RotateBitmap270(const DeviceBitmap& bitmap);

// The picture mirrored left-right, or top-bottom with `vertical`, in the source's format.
DeviceBitmap FlipBitmap(const DeviceBitmap& bitmap, bool vertical);

// The picture with red, green and blue replaced by 255 minus themselves, in the source's format.
DeviceBitmap InvertBitmapColors(const DeviceBitmap& bitmap);

// Lays the image and alpha pair over a soft grey shadow of itself moved one pixel right and down
// (grey 64, blurred, at most 70 % opaque). With `grow` the pair is replaced by new bitmaps two
// pixels wider and higher; without it the result is written into the given bitmaps, cut at their
// right and bottom edges. False, nothing changed, for a null colour bitmap or when the shadow
// bitmaps cannot be made.
bool AddDropShadow(DeviceBitmap& color, DeviceBitmap& alpha, bool grow);

// Background value of FillBitmapWithPicture meaning "the colour of the picture's top-left pixel".
constexpr COLORREF kPictureCornerColor = 0xFFFFFFFF;

// Paints a picture file into the bitmap: mode 0 tiled from the top-left corner, mode 1 scaled to
// the bitmap, mode 2 centred (truncating toward zero, so a larger picture is cut evenly) on the
// background colour; other modes paint nothing. False, bitmap unchanged, for a null bitmap or a
// file that cannot be read as a picture.
bool FillBitmapWithPicture(DeviceBitmap& target, const std::string& path, int mode, COLORREF background);
