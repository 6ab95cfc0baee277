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

DeviceBitmap RotateBitmap(const DeviceBitmap& bitmap, double angle, COLORREF fill)
{
    if (bitmap.IsNull())
        return {};
    const int w = bitmap.Width(), h = bitmap.Height();
    const double t = -angle * std::numbers::pi / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    if (!std::isfinite(c) || !std::isfinite(s))
        return {};

    const double ref[4][2] = {{0, 0}, {double(w), 0}, {0, double(h)}, {double(w - 1), double(h)}};
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int k = 0; k < 4; ++k) {
        const int rx = static_cast<int>(ref[k][0] * c - ref[k][1] * s);
        const int ry = static_cast<int>(ref[k][0] * s + ref[k][1] * c);
        if (k == 0 || rx < minX) minX = rx;
        if (k == 0 || rx > maxX) maxX = rx;
        if (k == 0 || ry < minY) minY = ry;
        if (k == 0 || ry > maxY) maxY = ry;
    }
    DeviceBitmap out = DeviceBitmap::Create(maxX - minX, maxY - minY, DeviceBitmap::kDisplayBits);
    DeviceBitmap temp;
    const DeviceBitmap* src = orv::DisplayView(bitmap, w, h, temp);
    if (out.IsNull() || !src)
        return {};

    const uint32_t fillPixel = orv::ColorrefToPixel(fill & kColorBits);
    for (int v = 0; v < out.Height(); ++v) {
        const double i = v + minY;
        uint8_t* d = out.ScanLine(v);
        for (int u = 0; u < out.Width(); ++u, d += 4) {
            const double j = u + minX;
            // Truncation toward zero, as the source position is defined.
            const double fx = j * c + i * s - 0.5, fy = i * c - j * s - 0.5;
            uint32_t value = fillPixel;
            if (fx > -1.0 && fy > -1.0 && fx < w && fy < h) {
                const int x = static_cast<int>(fx), y = static_cast<int>(fy);
                if (x < w && y < h)
                    value = ColorOf(*src, x, y);
            }
            StorePixel32(d, value);
        }
    }
    return out;
}

DeviceBitmap RotateBitmapAny(const DeviceBitmap& bitmap, double angle, COLORREF fill)
{
    if (bitmap.IsNull())
        return {};
    const int w2 = static_cast<int>(std::min<int64_t>(int64_t{2} * bitmap.Width(), kMaxDibSide + 1));
    const int h2 = static_cast<int>(std::min<int64_t>(int64_t{2} * bitmap.Height(), kMaxDibSide + 1));
    DeviceBitmap large = ScaleBitmap(bitmap, w2, h2);
    if (large.IsNull())
        return {};
    DeviceBitmap rotated = RotateBitmap(large, angle, fill);
    large = DeviceBitmap();
    if (rotated.IsNull() || rotated.Width() < 2 || rotated.Height() < 2)
        return {};
    DeviceBitmap result = ScaleBitmap(rotated, rotated.Width() / 2, rotated.Height() / 2);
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
