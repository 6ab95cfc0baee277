/*
 * Fills tool shapes with a solid colour or a gradient, by one of two routes. RenderSmoothShape
 * serves an enlarged mask whose shape is non-black: BuildFillImages paints colour and opacity
 * separately, MaskFillImage cuts the opacity to the shape, and BoxDownsample averages it into an
 * alpha mask with soft edges. PaintToolFill serves a mask of the target's scale whose shape is
 * black: it paints a work bitmap with brushes and copies over the pixels under the shape. The two
 * mask polarities are opposite, so a mask made for one route selects the wrong pixels in the
 * other.
 */
#include "tools/ToolFill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "cursor/CursorObject.h"
#include "tools/ColorQueries.h"
#include "tools/DrawToolView.h"
#include "tools/GradientPainter.h"
#include "tools/ToolRaster.h"

namespace {

// COLORREF keeps red in the low byte while the raw pixel keeps blue there, so the ends swap:
// RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
uint32_t ColorToRaw(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) | (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

// The clamp comes before the cast, which would otherwise wrap: 300 gives 255, not 44.
COLORREF Grey(int a) {
    const uint8_t v = static_cast<uint8_t>(std::clamp(a, 0, 255));
    return RGB(v, v, v);
}

}  // namespace

void FadeTowardTransparent(COLORREF& c1, int& a1, COLORREF& c2, int& a2) {
    // The transparent colour has no colour of its own: painting it means alpha 0.
    if (ClassifyPseudoColor(c1) == 1) a1 = 0;
    if (ClassifyPseudoColor(c2) == 1) a2 = 0;
    // A colour is copied only when exactly one end is transparent. With both alphas 0 nothing will
    // show, so the colours stay as they are.
    if (a1 == 0 && a2 != 0)
        c1 = c2;
    else if (a2 == 0 && a1 != 0)
        c2 = c1;
}

// For n = 10, steps 0 to 4 give 0, 2, 4, 6, 8 and steps 5 to 9 give 8, 6, 4, 2, 0. A t equal to n
// would fold to -2, which the final max raises to 0.
int ReflectStep(int t, int n, bool reflected) {
    if (!reflected) return t;
    int r = 2 * t;
    if (r >= n) r = 2 * n - 2 * t - 2;
    return std::max(r, 0);
}

DeviceBitmap BuildGradientBitmap(int w, int h, COLORREF c1, COLORREF c2, int mode, const Rect* rect) {
    DeviceBitmap bmp = DeviceBitmap::Create(w + 1, h + 1, DeviceBitmap::kDisplayBits);
    if (bmp.IsNull()) return bmp;
    const Rect area = rect ? *rect : Rect(0, 0, w + 1, h + 1);
    PaintGradient(bmp.Bounds(), area, mode,
                  [&](const Rect& r, int t, int n) { bmp.FillRaw(r, ColorToRaw(BlendColorStep(t, c1, c2, n))); });
    return bmp;
}

bool BuildFillImages(int W, int H, int N, DeviceBitmap& colorImage, DeviceBitmap& opacityImage, COLORREF c1, int a1,
                     COLORREF c2, int a2, int mode, const Rect* rect) {
    // The builder adds one to each size, which this division allows for: W = 40 with N = 4 gives
    // 37 / 4 = 9, hence a bitmap 10 pixels wide.
    colorImage = BuildGradientBitmap((W - N + 1) / N, (H - N + 1) / N, c1, c2, mode, rect);
    Rect scaled;
    // The gradient rectangle is in image pixels but the opacity image is N times larger, so its
    // edges are scaled to keep the alpha ramp aligned with the colour ramp.
    if (rect) scaled = Rect(rect->left * N, rect->top * N, rect->right * N, rect->bottom * N);
    opacityImage = BuildGradientBitmap(W, H, Grey(a1), Grey(a2), mode, rect ? &scaled : nullptr);
    // If either bitmap failed, both are cleared, so the caller does not get half a pair.
    if (colorImage.IsNull() || opacityImage.IsNull()) {
        colorImage = {};
        opacityImage = {};
        return false;
    }
    return true;
}

bool MaskFillImage(const DeviceBitmap& shape, const DeviceBitmap* second, const DeviceBitmap& image,
                   DeviceBitmap* outSecond, DeviceBitmap& out) {
    const int W = shape.Width(), H = shape.Height();
    // Pixels outside the shape are skipped below, so their black comes from the new bitmap being
    // zero.
    out = DeviceBitmap::Create(W, H, DeviceBitmap::kDisplayBits);
    if (out.IsNull()) return false;
    if (second && outSecond) {
        *outSecond = DeviceBitmap::Create(W, H, DeviceBitmap::kDisplayBits);
        if (outSecond->IsNull()) return false;
    }
    const bool mono = shape.IsMonochrome();
    for (int y = 0; y < H; ++y) {
        // Rows below the image's end repeat its last row, whereas columns past its width stay
        // black. The cast requires a 32-bit image.
        const uint32_t* src = reinterpret_cast<const uint32_t*>(image.ScanLine(std::min(y, image.Height() - 1)));
        uint32_t* dst = reinterpret_cast<uint32_t*>(out.ScanLine(y));
        const uint32_t* srcShape = mono ? nullptr : reinterpret_cast<const uint32_t*>(shape.ScanLine(y));
        for (int x = 0; x < W && x < image.Width(); ++x) {
            // The fourth byte of a 32-bit mask pixel does not count, so 0xFF000000 is still black
            // and outside the shape.
            const bool in = mono ? shape.GetRaw(x, y) != 0 : (srcShape[x] & 0x00FFFFFFu) != 0;
            if (!in) continue;
            dst[x] = src[x];
            if (second && outSecond && x < second->Width() && y < second->Height())
                outSecond->SetRaw(x, y, second->GetRaw(x, y));
        }
    }
    return true;
}

DeviceBitmap BoxDownsample(const DeviceBitmap& bitmap, int N) {
    // Monochrome input is refused because the loops below read four bytes per pixel.
    if (N < 1 || bitmap.IsNull() || bitmap.IsMonochrome()) return {};
    // The division drops leftover columns and rows: a width of 10 with N = 4 gives 2 pixels, and
    // source columns 8 and 9 are not read.
    DeviceBitmap out = DeviceBitmap::Create(bitmap.Width() / N, bitmap.Height() / N, DeviceBitmap::kDisplayBits);
    if (out.IsNull()) return out;
    if (N == 1) {
        for (int y = 0; y < out.Height(); ++y) {
            const uint32_t* src = reinterpret_cast<const uint32_t*>(bitmap.ScanLine(y));
            uint32_t* dst = reinterpret_cast<uint32_t*>(out.ScanLine(y));
            for (int x = 0; x < out.Width(); ++x) dst[x] = src[x] & 0x00FFFFFFu;
        }
        return out;
    }
    const int area = N * N;
    // Three running sums per output pixel, for a single output row. They must be cleared before
    // the next row of blocks.
    std::vector<uint32_t> sums(static_cast<size_t>(out.Width()) * 3);
    for (int y = 0; y < out.Height(); ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int dy = 0; dy < N; ++dy) {
            const uint8_t* row = bitmap.ScanLine(y * N + dy);
            for (int x = 0; x < out.Width(); ++x)
                for (int dx = 0; dx < N; ++dx) {
                    const uint8_t* p = row + 4 * (x * N + dx);
                    sums[3 * x] += p[0], sums[3 * x + 1] += p[1], sums[3 * x + 2] += p[2];
                }
        }
        uint8_t* dst = out.ScanLine(y);
        for (int x = 0; x < out.Width(); ++x) {
            // With N = 2, samples 255, 255, 255 and 0 sum to 765, and 765 / 4 is stored as 191.
            dst[4 * x] = static_cast<uint8_t>(sums[3 * x] / area);
            dst[4 * x + 1] = static_cast<uint8_t>(sums[3 * x + 1] / area);
            dst[4 * x + 2] = static_cast<uint8_t>(sums[3 * x + 2] / area);
            dst[4 * x + 3] = 0;
        }
    }
    return out;
}

bool RenderSmoothShape(const DeviceBitmap& shape, int N, DeviceBitmap& outImage, DeviceBitmap& outAlpha,
                       COLORREF primary, int primaryOpacity, COLORREF secondary, int secondaryOpacity, int fillMode,
                       const Rect* gradRect) {
    // Cleared first, so that each early return below leaves null outputs.
    outImage = {};
    outAlpha = {};
    if (shape.IsNull() || N < 1 || shape.Width() < N || shape.Height() < N) return false;
    // Must run before the masking to 24 bits below, because it classifies the full colour values.
    FadeTowardTransparent(primary, primaryOpacity, secondary, secondaryOpacity);
    DeviceBitmap color, opacity, masked;
    if (!BuildFillImages(shape.Width(), shape.Height(), N, color, opacity, primary & 0xFFFFFF, primaryOpacity,
                         secondary & 0xFFFFFF, secondaryOpacity, fillMode, gradRect))
        return false;
    // Masking at the large scale is what makes the edges soft: opacity 200 with three of four
    // samples inside the shape averages to 600 / 4 = 150. The colour image is left unmasked, as
    // alpha alone limits the shape.
    if (!MaskFillImage(shape, nullptr, opacity, nullptr, masked)) return false;
    DeviceBitmap alpha = BoxDownsample(masked, N);
    if (alpha.IsNull()) return false;
    outImage = std::move(color);
    outAlpha = std::move(alpha);
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Nearest palette index (sum of channel differences, lowest index on ties).
int NearestIndex(const Palette& palette, COLORREF c) {
    // The largest possible distance is 3 * 255 = 765, so the first entry beats 1000. An empty
    // palette yields index 0.
    int best = 0, bestDist = 1000;
    for (int i = 0; i < palette.GetEntryCount(); ++i) {
        const PALETTEENTRY& e = palette.entries[i];
        const int d = std::abs(e.peRed - GetRValue(c)) + std::abs(e.peGreen - GetGValue(c)) +
                      std::abs(e.peBlue - GetBValue(c));
        if (d < bestDist) bestDist = d, best = i;
    }
    return best;
}

// A code as a palette index of the format: index codes their index, anything else the nearest
// entry of the colour it paints.
int CodeToIndex(const Palette& palette, ColorCode code) {
    // 0x01000005 gives 5. The index is not checked against the palette size here; brushFor does
    // that before reading an entry.
    if ((code >> 24) == 0x01) return static_cast<int>(code & 0xFFFFFF);
    return NearestIndex(palette, orv::ResolveColorCode(code & 0x00FFFFFF));
}

}  // namespace

void PaintToolFill(CDrawToolView& view, const DeviceBitmap& shape, DeviceBitmap& target, const CBrush& brush,
                   bool isMask) {
    CCursorObject* format = view.GetCurrentFormat();
    if (!format || target.IsNull() || shape.IsNull()) return;
    // The work bitmap has the target's depth, so raw pixel values can be copied across at the end.
    DeviceBitmap work = DeviceBitmap::Create(target.Width(), target.Height(), target.BitsPerPixel());
    if (work.IsNull()) return;

    const ColorCode fg = GetForegroundColor();
    const ColorCode bg = GetBackgroundColor(0);
    int mode = view.GetFillMode();
    const bool reflected = view.IsReflectedFill();
    // Masks and pseudo colours have no ramp to blend along, so they take the caller's brush as a
    // solid fill.
    if (isMask || ClassifyPseudoColor(fg) != 0 || ClassifyPseudoColor(bg) != 0) mode = FILL_SOLID;

    const bool right = view.IsRightButton();
    const bool palette8 = format->m_b8Bit && !isMask && format->m_palette.HasObject();
    const Palette& palette = format->m_palette.Get();
    int lo = 0, hi = 0;
    if (palette8) {
        // A palette gradient steps through indices rather than blended colours, so the entries
        // between lo and hi decide how it looks.
        const int a = CodeToIndex(palette, fg), b = CodeToIndex(palette, bg);
        lo = std::min(a, b), hi = std::max(a, b);
    }
    const ColorCode primary = right ? bg : fg, secondary = right ? fg : bg;

    CBrush stepBrush;
    int lastT = -1, lastN = -1;
    auto brushFor = [&](int t, int n) -> const CBrush& {
        // Consecutive rectangles of one step share the brush. The returned reference is to
        // stepBrush itself, so the next different step changes it.
        if (t == lastT && n == lastN) return stepBrush;
        lastT = t, lastN = n;
        if (palette8) {
            const int range = hi - lo;
            int index;
            // The left button runs from lo up to hi, the right from hi down, rounded to nearest.
            // With lo = 10, hi = 20, n = 5 and t = 1, left gives 12 / 4 + 10 = 13 and right gives
            // 32 / 4 + 10 = 18. A single step is handled apart, since n - 1 would divide by zero.
            if (!right)
                index = n == 1 ? lo : (range * t + (n - 1) / 2) / (n - 1) + lo;
            else
                index = n == 1 ? hi : (range * (n - 1 - t) + (n - 1) / 2) / (n - 1) + lo;
            index = std::clamp(index, lo, hi);
            // An index code may lie beyond the palette; it then paints black from a zeroed entry.
            const PALETTEENTRY e = index < palette.GetEntryCount() ? palette.entries[index] : PALETTEENTRY{};
            stepBrush.CreateSolidBrush(RGB(e.peRed, e.peGreen, e.peBlue));
        } else {
            MakeDitherBrush(stepBrush, BlendColorStep(t, primary & 0xFFFFFF, secondary & 0xFFFFFF, n),
                            format->m_nBitCount, 100);
        }
        return stepBrush;
    };

    if (mode == FILL_SOLID) {
        FillRectWithBrush(work, work.Bounds(), brush);
    } else {
        int from = 0, to = 0, from2 = 0, to2 = 0;
        // The first pair holds rows for vertical and radial fills but columns for horizontal ones;
        // the second pair holds the radial columns.
        view.GetGradientExtent(from, to, from2, to2);
        Rect area;
        switch (mode) {
        case FILL_VERTICAL:  // rows from..to, across the whole bitmap
            area = Rect(0, from, std::max(work.Width() - 1, 0), to + 1);
            break;
        case FILL_HORIZONTAL:
            area = Rect(from, 0, to + 1, std::max(work.Height() - 1, 0));
            break;
        case FILL_RADIAL:  // the first ring fills (left, top, right + 1, bottom + 1)
            area = Rect(from2, from, to2, to);
            break;
        default:  // angle: the view keeps no extent for it; the whole format
            area = Rect(0, 0, work.Width(), work.Height());
            break;
        }
        PaintGradient(work.Bounds(), area, mode + (reflected ? FILL_REFLECTED : 0),
                      [&](const Rect& r, int t, int n) { FillRectWithBrush(work, r, brushFor(t, n)); });
    }

    // The target takes the work bitmap exactly where the shape is black.
    const int w = std::min(target.Width(), shape.Width()), h = std::min(target.Height(), shape.Height());
    // Pixels where the shape is white keep what the target already had.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (IsMaskPixelSet(shape, x, y, false)) target.SetRaw(x, y, work.GetRaw(x, y));
}
