#pragma once
// The fill machinery of the drawing tools: gradient builders, the smooth renderer that turns a
// shape mask into a colour image and an alpha mask for 32-bit formats, and the fill painter for
// formats without alpha.

#include "image/ColorBrush.h"
#include "image/ColorCodes.h"
#include "image/DeviceBitmap.h"
#include "platform/core/Rect.h"

class CDrawToolView;

// Fill modes (the view's m_nFillMode); a reflected fill is handed to the builders as mode + 10.
enum ToolFillMode : int {
    FILL_SOLID = 0,
    FILL_VERTICAL = 1,
    FILL_HORIZONTAL = 2,
    FILL_RADIAL = 3,
    FILL_ANGLE = 4,
    FILL_REFLECTED = 10,
};

// A gradient toward a transparent end (the transparent colour or opacity 0) keeps the other
// end's colour, so that only the alpha falls and no colour of the transparent end shows through.
void FadeTowardTransparent(COLORREF& c1, int& a1, COLORREF& c2, int& a2);

// Step t of n after the reflection rule (t' = 2t, folded back at n).
int ReflectStep(int t, int n, bool reflected);

// A display-format bitmap of (w + 1) x (h + 1) painted in the mode over the area (the whole
// bitmap, or the gradient rectangle when given); outside the area the bitmap stays zero.
DeviceBitmap BuildGradientBitmap(int w, int h, COLORREF c1, COLORREF c2, int mode, const Rect* rect);

// The colour image (format size) and opacity image (W x H) of a render.
bool BuildFillImages(int W, int H, int N, DeviceBitmap& colorImage, DeviceBitmap& opacityImage, COLORREF c1, int a1,
                     COLORREF c2, int a2, int mode, const Rect* rect);

// Each pixel of `out` is the image's pixel where the shape mask is not black, else black.
bool MaskFillImage(const DeviceBitmap& shape, const DeviceBitmap* second, const DeviceBitmap& image,
                   DeviceBitmap* outSecond, DeviceBitmap& out);

// (width / N) x (height / N): each channel the truncated mean of its N x N block; fourth byte 0.
DeviceBitmap BoxDownsample(const DeviceBitmap& bitmap, int N);

// Shape mask (display format, N times the format's size, black with the shape non-black) to a
// colour image and an alpha mask (grey) of the format's size. False (outputs null) on failure.
// `gradRect` is in image pixels.
bool RenderSmoothShape(const DeviceBitmap& shape, int N, DeviceBitmap& outImage, DeviceBitmap& outAlpha,
                       COLORREF primary, int primaryOpacity, COLORREF secondary, int secondaryOpacity, int fillMode,
                       const Rect* gradRect);

// Paints the black pixels of a monochrome shape of the format's size into a target of the view's
// current format (its image, or its mask with isMask) in the view's fill mode and tool bounds.
void PaintToolFill(CDrawToolView& view, const DeviceBitmap& shape, DeviceBitmap& target, const CBrush& brush,
                   bool isMask);
