#include "image/RotateFlip.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>

#include "image/AlphaBlend.h"
#include "image/Cdib.h"
#include "image/ColorAdjust.h"
#include "image/ColorBrush.h"
#include "image/ConvolutionFilters.h"
#include "image/DisplayPixels.h"
#include "image/Resample.h"

using orv::LoadPixel32;
using orv::StorePixel32;

namespace {

constexpr uint32_t kColorBits = 0x00FFFFFFu;

inline uint32_t ColorOf(const DeviceBitmap& b, int x, int y)
{
    return LoadPixel32(b.ScanLine(y) + 4 * static_cast<size_t>(x)) & kColorBits;
}

// A new bitmap of dstW x dstH in the source's format whose pixel (tx, ty) is the source pixel
// `from` names (a quarter turn or a mirror, so one step along a destination row is one fixed step
// in the source). Display-format pictures go in tiles so that the rows read and the rows written
// both stay in the cache.
template <class From>
DeviceBitmap MovePixels(const DeviceBitmap& src, int dstW, int dstH, From&& from)
{
    DeviceBitmap dst = DeviceBitmap::Create(dstW, dstH, src.BitsPerPixel());
    if (dst.IsNull())
        return dst;
    int sx = 0, sy = 0;
    if (src.IsMonochrome()) {
        for (int ty = 0; ty < dstH; ++ty)
            for (int tx = 0; tx < dstW; ++tx) {
                from(tx, ty, sx, sy);
                dst.SetRaw(tx, ty, src.GetRaw(sx, sy));
            }
        return dst;
    }
    auto address = [&](int tx, int ty) {
        from(tx, ty, sx, sy);
        return src.ScanLine(sy) + 4 * static_cast<ptrdiff_t>(sx);
    };
    const ptrdiff_t step = dstW > 1 ? address(1, 0) - address(0, 0) : 0;
    constexpr int kTile = 64;
    for (int ty0 = 0; ty0 < dstH; ty0 += kTile) {
        const int ty1 = std::min(dstH, ty0 + kTile);
        for (int tx0 = 0; tx0 < dstW; tx0 += kTile) {
            const int count = std::min(dstW, tx0 + kTile) - tx0;
            for (int ty = ty0; ty < ty1; ++ty) {
                const uint8_t* s = address(tx0, ty);
                uint8_t* d = dst.ScanLine(ty) + 4 * static_cast<size_t>(tx0);
                for (int n = 0; n < count; ++n, d += 4)  // never stepping past the last pixel read
                    StorePixel32(d, LoadPixel32(s + n * step) & kColorBits);
            }
        }
    }
    return dst;
}

}  // namespace

namespace {

// The side of the box that holds a rotated side pair, rounded up so that it differs from the
// source side by an even number: the two then share their centre on the pixel grid, and the
// centred part of the old size can be cut out of the result without a half-pixel shift.
int RotatedSide(int side, double extent)
{
    if (!(extent < 4.0 * kMaxDibSide))
        return 0;
    int n = static_cast<int>(std::ceil(extent - 1e-6));
    if ((n - side) % 2 != 0)
        ++n;
    return std::max(n, 1);
}

// The picture turned about its centre into a width x height bitmap with the same centre; pixel
// centres are mapped back onto the source and take the pixel they fall in, or the fill colour.
// (shiftX, shiftY) is how far the source's content lies left of and above its true place.
DeviceBitmap RotateAboutCentre(const DeviceBitmap& bitmap, double c, double s, int width, int height, COLORREF fill,
                               double shiftX = 0, double shiftY = 0)
{
    const int w = bitmap.Width(), h = bitmap.Height();
    DeviceBitmap out = DeviceBitmap::Create(width, height, DeviceBitmap::kDisplayBits);
    DeviceBitmap temp;
    const DeviceBitmap* src = orv::DisplayView(bitmap, w, h, temp);
    if (out.IsNull() || !src)
        return {};
    const uint32_t fillPixel = orv::ColorrefToPixel(fill & kColorBits);
    for (int v = 0; v < height; ++v) {
        const double dy = v + 0.5 - height / 2.0;
        uint8_t* d = out.ScanLine(v);
        for (int u = 0; u < width; ++u, d += 4) {
            const double dx = u + 0.5 - width / 2.0;
            const double fx = dx * c + dy * s + w / 2.0 - shiftX, fy = dy * c - dx * s + h / 2.0 - shiftY;
            uint32_t value = fillPixel;
            if (fx >= 0 && fy >= 0 && fx < w && fy < h)
                value = ColorOf(*src, std::min(w - 1, static_cast<int>(fx)), std::min(h - 1, static_cast<int>(fy)));
            StorePixel32(d, value);
        }
    }
    return out;
}

struct Turn {
    double c = 0, s = 0;
    int width = 0, height = 0;
};

// The sine and cosine of -angle and the size of the box that holds the turned w x h picture.
bool TurnFor(double angle, int w, int h, Turn& turn)
{
    const double t = -angle * std::numbers::pi / 180.0;
    turn.c = std::cos(t);
    turn.s = std::sin(t);
    if (!std::isfinite(turn.c) || !std::isfinite(turn.s))
        return false;
    const double ac = std::fabs(turn.c), as = std::fabs(turn.s);
    turn.width = RotatedSide(w, w * ac + h * as);
    turn.height = RotatedSide(h, w * as + h * ac);
    return turn.width > 0 && turn.height > 0;
}

}  // namespace

DeviceBitmap RotateBitmap(const DeviceBitmap& bitmap, double angle, COLORREF fill)
{
    Turn turn;
    if (bitmap.IsNull() || !TurnFor(angle, bitmap.Width(), bitmap.Height(), turn))
        return {};
    return RotateAboutCentre(bitmap, turn.c, turn.s, turn.width, turn.height, fill);
}

DeviceBitmap RotateBitmapAny(const DeviceBitmap& bitmap, double angle, COLORREF fill)
{
    Turn turn;
    if (bitmap.IsNull() || !TurnFor(angle, bitmap.Width(), bitmap.Height(), turn))
        return {};
    const int w2 = static_cast<int>(std::min<int64_t>(int64_t{2} * bitmap.Width(), kMaxDibSide + 1));
    const int h2 = static_cast<int>(std::min<int64_t>(int64_t{2} * bitmap.Height(), kMaxDibSide + 1));
    DeviceBitmap large = ScaleBitmap(bitmap, w2, h2);
    if (large.IsNull())
        return {};
    // Turned at twice the final size, so that halving it keeps the centre where it was. The
    // enlargement interpolates from the left and from the bottom row of each source pixel: its
    // content lies half a large pixel left of and below the centred place.
    DeviceBitmap rotated =
        RotateAboutCentre(large, turn.c, turn.s, 2 * turn.width, 2 * turn.height, fill, 0.5, -0.5);
    large = DeviceBitmap();
    if (rotated.IsNull())
        return {};
    DeviceBitmap result = ScaleBitmap(rotated, turn.width, turn.height);
    if (result.IsNull() || !FilterDetails(result))
        return {};
    return result;
}

DeviceBitmap RotateBitmap90(const DeviceBitmap& bitmap)
{
    if (bitmap.IsNull())
        return {};
    const int w = bitmap.Width();
    return MovePixels(bitmap, bitmap.Height(), w, [w](int tx, int ty, int& x, int& y) {
        x = w - 1 - ty;
        y = tx;
    });
}

DeviceBitmap RotateBitmap180(const DeviceBitmap& bitmap)
{
    if (bitmap.IsNull())
        return {};
    const int w = bitmap.Width(), h = bitmap.Height();
    return MovePixels(bitmap, w, h, [w, h](int tx, int ty, int& x, int& y) {
        x = w - 1 - tx;
        y = h - 1 - ty;
    });
}

DeviceBitmap RotateBitmap270(const DeviceBitmap& bitmap)
{
    if (bitmap.IsNull())
        return {};
    const int h = bitmap.Height();
    return MovePixels(bitmap, h, bitmap.Width(), [h](int tx, int ty, int& x, int& y) {
        x = ty;
        y = h - 1 - tx;
    });
}

DeviceBitmap FlipBitmap(const DeviceBitmap& bitmap, bool vertical)
{
    if (bitmap.IsNull())
        return {};
    const int w = bitmap.Width(), h = bitmap.Height();
    if (vertical)
        return MovePixels(bitmap, w, h, [h](int tx, int ty, int& x, int& y) {
            x = tx;
            y = h - 1 - ty;
        });
    return MovePixels(bitmap, w, h, [w](int tx, int ty, int& x, int& y) {
        x = w - 1 - tx;
        y = ty;
    });
}

DeviceBitmap InvertBitmapColors(const DeviceBitmap& bitmap)
{
    DeviceBitmap out = CopyBitmap(bitmap);
    if (out.IsNull())
        return out;
    if (out.IsMonochrome()) {
        // Black and white swap; the padding bits stay as they were.
        for (int y = 0; y < out.Height(); ++y)
            for (int x = 0; x < out.Width(); ++x)
                out.SetRaw(x, y, out.GetRaw(x, y) ^ 1u);
        return out;
    }
    for (int y = 0; y < out.Height(); ++y) {
        uint8_t* p = out.ScanLine(y);
        for (int x = 0; x < out.Width(); ++x, p += 4)
            StorePixel32(p, ~LoadPixel32(p) & kColorBits);
    }
    return out;
}

bool AddDropShadow(DeviceBitmap& color, DeviceBitmap& alpha, bool grow)
{
    if (color.IsNull() || alpha.IsNull())
        return false;
    const int w = color.Width(), h = color.Height();
    const int e = grow ? 2 : 0;
    DeviceBitmap shadowColor = DeviceBitmap::Create(w + e, h + e, DeviceBitmap::kDisplayBits);
    DeviceBitmap shadowAlpha = DeviceBitmap::Create(w + e, h + e, DeviceBitmap::kDisplayBits);
    if (shadowColor.IsNull() || shadowAlpha.IsNull())
        return false;
    shadowColor.FillRaw(shadowColor.Bounds(), 0xFFFFFFFFu);  // every bit set, as a whiteness fill

    // The picture's shape one pixel right and down; without growing its last row and column fall
    // off the edge.
    const int cw = grow ? w : w - 1, ch = grow ? h : h - 1;
    BitBlt(shadowColor, 1, 1, cw, ch, color, 0, 0);
    BitBlt(shadowAlpha, 1, 1, cw, ch, alpha, 0, 0);

    AdjustBrightness(shadowColor, -100);
    AdjustContrast(shadowColor, -50);  // a uniform grey of 64
    FilterSmoothMore(shadowColor);
    FilterSmoothMore(shadowAlpha);
    AdjustBrightness(shadowAlpha, -30);

    if (!CompositeImageMaskOnDC(shadowColor, shadowAlpha, 0, 0, w, h, color, alpha, true, false, false))
        return false;
    if (grow) {
        color = std::move(shadowColor);
        alpha = std::move(shadowAlpha);
        return true;
    }
    BitBlt(color, 0, 0, w, h, shadowColor, 0, 0);
    BitBlt(alpha, 0, 0, w, h, shadowAlpha, 0, 0);
    return true;
}

bool FillBitmapWithPicture(DeviceBitmap& target, const std::string& path, int mode, COLORREF background)
{
    if (target.IsNull())
        return false;
    CDIB picture;
    picture.LoadFromFile(path);
    if (picture.IsEmpty())
        return false;
    const DeviceBitmap bitmap = DibToDdb(picture.m_hDIB);
    if (bitmap.IsNull())
        return false;
    const int W = target.Width(), H = target.Height();
    const int pw = bitmap.Width(), ph = bitmap.Height();
    switch (mode) {
    case 0:
        for (int y = 0; y < H; y += ph)
            for (int x = 0; x < W; x += pw)
                BitBlt(target, x, y, pw, ph, bitmap, 0, 0);
        break;
    case 1: {
        const DeviceBitmap scaled = ScaleBitmap(bitmap, W, H);
        if (scaled.IsNull())
            return false;
        BitBlt(target, 0, 0, W, H, scaled, 0, 0);
        break;
    }
    case 2: {
        CBrush brush;
        brush.CreateSolidBrush((background == kPictureCornerColor ? bitmap.GetPixel(0, 0) : background) & kColorBits);
        FillRectWithBrush(target, target.Bounds(), brush);
        BitBlt(target, (W - pw) / 2, (H - ph) / 2, pw, ph, bitmap, 0, 0);
        break;
    }
    default:
        break;
    }
    return true;
}
