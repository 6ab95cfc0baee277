/*
 * Draws 32-bit pictures onto device bitmaps by their alpha, and composes pairs of colour and alpha
 * bitmaps. The drawing functions check their arguments, make the source readable and hand
 * WithDisplayPixels a callback, which walks `part` in target coordinates and subtracts dx and dy
 * to find the same pixel in `work`. Packed bitmaps are read straight from their stored rows, while
 * device bitmap sources are first stretched into buffers of the destination's size. What ends up
 * in a pixel's fourth byte differs: blending a packed bitmap clears it, the other operations carry
 * a byte over. Failure comes back as false or a null bitmap.
 */
#include "image/AlphaBlend.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/DibRows.h"
#include "image/DisplayPixels.h"

using orv::BlendPixel;
using orv::LoadPixel32;
using orv::StorePixel32;

namespace {

// Adds in 64 bits and clamps, because a signed int overflow would be undefined: 2147483000 + 1000
// gives INT_MAX instead of a negative edge.
int SaturatedSum(int a, int b) { return static_cast<int>(std::clamp<int64_t>(int64_t{a} + b, INT_MIN, INT_MAX)); }

Rect RectAt(int x, int y, int w, int h) { return Rect(x, y, SaturatedSum(x, w), SaturatedSum(y, h)); }

// The bit count is looked at only after the rows opened; any other depth is refused, since the
// callers step four bytes per pixel.
bool Open32(const PackedDib& dib, orv::DibRows& rows) { return orv::OpenDibRows(dib, rows) && rows.bitCount == 32; }

// The size defaults of the packed-bitmap drawing operations.
void ApplySizeDefaults(const orv::DibRows& rows, int& w, int& h, int& sw, int& sh)
{
    // The source size must be settled first, because the destination size falls back on it. Only 0
    // means "default": a negative size passes through for the caller to reject. The default is the
    // whole bitmap's width even when the source offset is not 0.
    if (sw == 0)
        sw = rows.width;
    if (sh == 0)
        sh = rows.height;
    if (w == 0)
        w = sw;
    if (h == 0)
        h = sh;
}

// One pixel of a blended result whose buffer started zeroed: the fourth byte ends up 0.
inline void BlendOver(uint8_t* d, uint32_t fg, unsigned a)
{
    // The two ends of the alpha range skip the blend but still clear the fourth byte, so a pixel
    // ends up the same way whichever branch it takes.
    if (a == 255) {
        StorePixel32(d, fg & 0x00FFFFFFu);
    } else if (a == 0) {
        StorePixel32(d, LoadPixel32(d) & 0x00FFFFFFu);
    } else {
        // BlendPixel takes its foreground as bytes, so the packed value is unpacked into a small
        // buffer first. The fourth byte is cleared afterwards, whatever the blend left there.
        uint8_t f[4];
        StorePixel32(f, fg);
        BlendPixel(d, f, a, d);
        d[3] = 0;
    }
}

// Draws the 1:1 block of AlphaBlendDibWithOpacity and CopyDib32ToDC; `copy` takes the four bytes
// unchanged instead of blending.
bool DrawDibBlock(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy, int sw,
                  int sh, int opacity, bool copy)
{
    // Nothing is scaled here: sw and sh matter only as defaults for w and h, which is why only w
    // and h are checked for being positive.
    orv::DibRows rows;
    if (target.IsNull() || !Open32(dib, rows))
        return false;
    ApplySizeDefaults(rows, w, h, sw, sh);
    if (w <= 0 || h <= 0)
        return false;
    // Opacity outside 0 to 255 is clamped, so the product with a pixel's alpha below stays within
    // 0 to 255 after the division.
    const unsigned scale = static_cast<unsigned>(std::clamp(opacity, 0, 255));
    return orv::WithDisplayPixels(target, RectAt(x, y, w, h), [&](DeviceBitmap& work, const Rect& part, int dx, int dy) {
        // Columns j of the block that lie inside both the target part and the bitmap.
        const int64_t j0 = std::max<int64_t>(int64_t{part.left} - x, -int64_t{sx});
        // With sx = 5 in a bitmap 8 wide, and x = 0, only columns 0 to 2 of the block have source
        // pixels, so j1 is 3. The target to the right of them is left untouched.
        const int64_t j1 = std::min<int64_t>(int64_t{part.right} - x, int64_t{rows.width} - sx);
        if (j0 >= j1)
            return;
        const size_t count = static_cast<size_t>(j1 - j0);
        for (int ty = part.top; ty < part.bottom; ++ty) {
            // Here sy counts up from stored row 0, which belongs to the bottom line of the block.
            // With y = 20, h = 10 and sy = 0, target row 29 reads stored row 0 and target row 20
            // reads stored row 9. AlphaBlendDibStretched measures sy from the other end.
            const int64_t k = int64_t{h} - 1 - (int64_t{ty} - y);  // from the bottom of the block
            const int64_t srow = int64_t{sy} + k;
            if (srow < 0 || srow >= rows.height)
                continue;
            const uint8_t* s = rows.Row(static_cast<int>(srow)) + 4 * static_cast<size_t>(sx + j0);
            uint8_t* d = work.ScanLine(ty - dy) + 4 * static_cast<size_t>(x + j0 - dx);
            // The copy takes the fourth byte along and ignores the opacity.
            if (copy) {
                std::memcpy(d, s, 4 * count);
                continue;
            }
            for (size_t n = 0; n < count; ++n, s += 4, d += 4) {
                const uint32_t fg = LoadPixel32(s);
                unsigned a = fg >> 24;
                // Opacity scales the pixel's own alpha, rounding down: opacity 128 on alpha 200
                // gives 25600 / 255 = 100. At 255 the step is skipped, as it would change nothing.
                if (scale < 255)
                    a = scale * a / 255;
                BlendOver(d, fg, a);
            }
        }
    });
}

// floor(2^32 / d) rounded up, for d = 1..255: (x x m) >> 32 equals x / d for every x up to
// 2^24, far above the over operation's largest numerator (about 2 x 255 x 255).
struct Reciprocals {
    // Entry 0 stays 0 and is no valid divisor. The entries need 64 bits because m[1] is 2^32
    // itself.
    uint64_t m[256] = {};
    constexpr Reciprocals()
    {
        // Adding d - 1 rounds the quotient up. For d = 3 the entry is 1431655766, and 10 times
        // that, shifted right by 32, gives 3.
        for (uint64_t d = 1; d < 256; ++d)
            m[d] = ((uint64_t{1} << 32) + d - 1) / d;
    }
};
constexpr Reciprocals kReciprocals;

inline unsigned DivideBy(unsigned x, unsigned d) { return static_cast<unsigned>((x * kReciprocals.m[d]) >> 32); }

}  // namespace

bool AlphaBlendDibWithOpacity(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy,
                              int sw, int sh, int opacity)
{
    return DrawDibBlock(target, x, y, w, h, dib, sx, sy, sw, sh, opacity, false);
}

bool CopyDib32ToDC(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy, int sw,
                   int sh)
{
    return DrawDibBlock(target, x, y, w, h, dib, sx, sy, sw, sh, 255, true);
}

bool AlphaBlendDibStretched(DeviceBitmap& target, int x, int y, int w, int h, const PackedDib& dib, int sx, int sy,
                            int sw, int sh)
{
    orv::DibRows rows;
    if (target.IsNull() || !Open32(dib, rows))
        return false;
    ApplySizeDefaults(rows, w, h, sw, sh);
    // The source size is checked here too, unlike in the 1:1 drawing, because it takes part in the
    // scaling; a negative size does not mirror the picture.
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return false;
    return orv::WithDisplayPixels(target, RectAt(x, y, w, h), [&](DeviceBitmap& work, const Rect& part, int dx, int dy) {
        // Source column of each destination column of the part, -1 outside the bitmap.
        std::vector<int> cols(static_cast<size_t>(part.Width()));
        for (int tx = part.left; tx < part.right; ++tx) {
            const int64_t j = int64_t{tx} - x;
            // Nearest-pixel scaling, rounded down: with sw = 4 and w = 10, destination column 7
            // takes source column 28 / 10 = 2. The 64-bit product keeps large sizes from
            // overflowing.
            const int64_t c = int64_t{sx} + int64_t{sw} * j / w;
            cols[static_cast<size_t>(tx - part.left)] = c >= 0 && c < rows.width ? static_cast<int>(c) : -1;
        }
        // sy counts from the top of the picture here. With a height of 100, sy = 10 and sh = 20,
        // the rectangle covers stored rows 70 to 89, and k = 0, the lowest destination row, reads
        // row 70.
        const int64_t bottom = int64_t{rows.height} - sy - sh;  // stored row of the source rectangle's bottom
        for (int ty = part.top; ty < part.bottom; ++ty) {
            const int64_t k = int64_t{h} - 1 - (int64_t{ty} - y);
            const int64_t srow = bottom + int64_t{sh} * k / h;
            if (srow < 0 || srow >= rows.height)
                continue;
            const uint8_t* s = rows.Row(static_cast<int>(srow));
            uint8_t* d = work.ScanLine(ty - dy) + 4 * static_cast<size_t>(part.left - dx);
            for (size_t n = 0; n < cols.size(); ++n, d += 4) {
                if (cols[n] < 0)
                    continue;
                const uint32_t fg = LoadPixel32(s + 4 * static_cast<size_t>(cols[n]));
                BlendOver(d, fg, fg >> 24);
            }
        }
    });
}

bool AlphaBlendDCToDC(DeviceBitmap& target, int x, int y, int w, int h, const DeviceBitmap& source, int sx, int sy,
                      int sw, int sh)
{
    if (target.IsNull() || source.IsNull() || w <= 0 || h <= 0)
        return false;
    // The source is scaled to exactly w by h first, so the loop can pair pixels one to one by
    // subtracting x and y. There are no size defaults: a zero w or h has already failed.
    DeviceBitmap fg = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    if (fg.IsNull() || !StretchBlt(fg, 0, 0, w, h, source, sx, sy, sw, sh))
        return false;
    return orv::WithDisplayPixels(target, RectAt(x, y, w, h), [&](DeviceBitmap& work, const Rect& part, int dx, int dy) {
        for (int ty = part.top; ty < part.bottom; ++ty) {
            const uint8_t* f = fg.ScanLine(ty - y) + 4 * static_cast<size_t>(part.left - x);
            uint8_t* d = work.ScanLine(ty - dy) + 4 * static_cast<size_t>(part.left - dx);
            for (int tx = part.left; tx < part.right; ++tx, f += 4, d += 4) {
                BlendPixel(d, f, f[3], d);
                // The target receives the source's alpha as it is, not a combined one. It is
                // written after the blend so that this value is the one that stays.
                d[3] = f[3];
            }
        }
    });
}

bool AlphaBlendImageWithMask(DeviceBitmap& target, int x, int y, int w, int h, const DeviceBitmap& color,
                             const DeviceBitmap& alpha, int sx, int sy, int sw, int sh)
{
    if (target.IsNull() || color.IsNull() || alpha.IsNull() || w <= 0 || h <= 0)
        return false;
    // Colour and mask are stretched from the same source rectangle to the same size, so one offset
    // addresses matching pixels in both.
    DeviceBitmap image = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    DeviceBitmap grey = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    if (image.IsNull() || grey.IsNull() || !StretchBlt(image, 0, 0, w, h, color, sx, sy, sw, sh) ||
        !StretchBlt(grey, 0, 0, w, h, alpha, sx, sy, sw, sh))
        return false;
    return orv::WithDisplayPixels(target, RectAt(x, y, w, h), [&](DeviceBitmap& work, const Rect& part, int dx, int dy) {
        for (int ty = part.top; ty < part.bottom; ++ty) {
            const size_t offset = 4 * static_cast<size_t>(part.left - x);
            const uint8_t* c = image.ScanLine(ty - y) + offset;
            const uint8_t* a = grey.ScanLine(ty - y) + offset;
            uint8_t* d = work.ScanLine(ty - dy) + 4 * static_cast<size_t>(part.left - dx);
            for (int tx = part.left; tx < part.right; ++tx, c += 4, a += 4, d += 4) {
                // The mask's first byte serves as alpha, so the mask is expected to be grey. The
                // fourth byte stored next comes from the colour bitmap and plays no part in the
                // blend.
                BlendPixel(d, c, a[0], d);
                d[3] = c[3];
            }
        }
    });
}

namespace {

// One row of the composite: out = the top layer's pixels (fourth bytes included) with colour and
// alpha computed from both layers. `oc` and `oa` may be the top layer's own rows.
void ComposeRow(const uint8_t* tc, const uint8_t* ta, const uint8_t* bc, const uint8_t* ba, uint8_t* oc, uint8_t* oa,
                int w, bool cutOut)
{
    for (int col = 0; col < w; ++col, tc += 4, ta += 4, bc += 4, ba += 4, oc += 4, oa += 4) {
        const unsigned f = ta[0], l = ba[0];
        // Both layers are read into locals before anything is written for the pixel, so the output
        // rows may also be the bottom layer's, as in the in-place call that composes the source
        // over the destination.
        uint8_t c[4] = {tc[0], tc[1], tc[2], tc[3]};
        unsigned alpha;
        if (cutOut) {
            // The top layer's mask erases the bottom one: f = 100 over l = 200 leaves 155 * 200 /
            // 255 = 121. The colour is the bottom's, except that above 240, where almost nothing
            // remains, it turns white.
            alpha = (255 - f) * l / 255;
            if (f > 240)
                c[0] = c[1] = c[2] = 255;
            else
                c[0] = bc[0], c[1] = bc[1], c[2] = bc[2];
        } else if (f == 0 && l == 0) {
            // Where both layers are transparent the colour becomes white, so no leftover colour
            // stays under zero alpha.
            alpha = 0;
            c[0] = c[1] = c[2] = 255;
        } else if (f == 0) {
            alpha = l;
            c[0] = bc[0], c[1] = bc[1], c[2] = bc[2];
        } else if (l == 0) {
            alpha = f;  // the top colour stays
        } else {
            // A equals f + wb exactly, so the two weights add up to the divisor and a channel
            // cannot exceed 255. It is at least 1, because f is not 0 here. With f = l = 128, wb
            // is 64 and A is 192; channels 200 over 50 give (25600 + 3200 + 96) / 192 = 150.
            const unsigned A = (255 * f + (255 - f) * l + 127) / 255;
            const unsigned wb = ((255 - f) * l + 127) / 255;
            for (int i = 0; i < 3; ++i)
                c[i] = static_cast<uint8_t>(DivideBy(f * c[i] + wb * bc[i] + A / 2, A));
            alpha = A;
        }
        std::memcpy(oc, c, 4);
        // The alpha goes into all three colour bytes to keep the mask grey; the fourth byte is the
        // top layer's.
        const uint8_t a[4] = {static_cast<uint8_t>(alpha), static_cast<uint8_t>(alpha), static_cast<uint8_t>(alpha), ta[3]};
        std::memcpy(oa, a, 4);
    }
}

bool InsideDisplayBitmap(const DeviceBitmap& b, int x, int y, int w, int h)
{
    // Monochrome bitmaps are excluded because the in-place path steps four bytes per pixel. The
    // 64-bit sums keep a large x or y from wrapping round and passing the test.
    return !b.IsMonochrome() && x >= 0 && y >= 0 && int64_t{x} + w <= b.Width() && int64_t{y} + h <= b.Height();
}

}  // namespace

bool CompositeImageMaskOnDC(DeviceBitmap& dstColor, DeviceBitmap& dstAlpha, int x, int y, int w, int h,
                            const DeviceBitmap& srcColor, const DeviceBitmap& srcAlpha, bool blend, bool cutOut,
                            bool behind)
{
    if (dstColor.IsNull() || dstAlpha.IsNull() || srcColor.IsNull() || srcAlpha.IsNull() || w <= 0 || h <= 0)
        return false;

    // Four separate display-format bitmaps that hold the whole region: computed in place, which
    // gives the pixels the work copies would.
    const bool distinct = &dstColor != &dstAlpha && &dstColor != &srcColor && &dstColor != &srcAlpha &&
                          &dstAlpha != &srcColor && &dstAlpha != &srcAlpha;
    // The two sources are not compared with each other, since both are only read. A plain copy,
    // with neither `blend` nor `behind`, takes the longer way below.
    if ((blend || behind) && distinct && InsideDisplayBitmap(dstColor, x, y, w, h) &&
        InsideDisplayBitmap(dstAlpha, x, y, w, h) && InsideDisplayBitmap(srcColor, 0, 0, w, h) &&
        InsideDisplayBitmap(srcAlpha, 0, 0, w, h)) {
        const size_t offset = 4 * static_cast<size_t>(x);
        for (int row = 0; row < h; ++row) {
            const uint8_t* sc = srcColor.ScanLine(row);
            const uint8_t* sa = srcAlpha.ScanLine(row);
            uint8_t* dc = dstColor.ScanLine(y + row) + offset;
            uint8_t* da = dstAlpha.ScanLine(y + row) + offset;
            // With `behind` the destination is the top layer and the source slides under it; the
            // result lands in the destination either way.
            if (behind)
                ComposeRow(dc, da, sc, sa, dc, da, w, cutOut);
            else
                ComposeRow(sc, sa, dc, da, dc, da, w, cutOut);
        }
        return true;
    }

    const int bits = DeviceBitmap::kDisplayBits;
    // All four inputs are copied before anything is written back, so bitmaps that are shared
    // between arguments cannot disturb the result.
    DeviceBitmap sc = DeviceBitmap::Create(w, h, bits), sa = DeviceBitmap::Create(w, h, bits);
    DeviceBitmap dc = DeviceBitmap::Create(w, h, bits), da = DeviceBitmap::Create(w, h, bits);
    if (sc.IsNull() || sa.IsNull() || dc.IsNull() || da.IsNull() || !BitBlt(sc, 0, 0, w, h, srcColor, 0, 0) ||
        !BitBlt(sa, 0, 0, w, h, srcAlpha, 0, 0) || !BitBlt(dc, 0, 0, w, h, dstColor, x, y) ||
        !BitBlt(da, 0, 0, w, h, dstAlpha, x, y))
        return false;

    // The results go into the top layer's buffers.
    DeviceBitmap& topColor = behind ? dc : sc;
    DeviceBitmap& topAlpha = behind ? da : sa;
    const DeviceBitmap& bottomColor = behind ? sc : dc;
    const DeviceBitmap& bottomAlpha = behind ? sa : da;
    // `behind` composes even without `blend`. With neither set, the source copies go out unchanged
    // and `cutOut` has no effect.
    if (blend || behind) {
        for (int row = 0; row < h; ++row)
            ComposeRow(topColor.ScanLine(row), topAlpha.ScanLine(row), bottomColor.ScanLine(row),
                       bottomAlpha.ScanLine(row), topColor.ScanLine(row), topAlpha.ScanLine(row), w, cutOut);
    }
    // Colour is written first; if that fails, the alpha bitmap is not touched.
    return BitBlt(dstColor, x, y, w, h, topColor, 0, 0) && BitBlt(dstAlpha, x, y, w, h, topAlpha, 0, 0);
}

PackedDib FlattenDibOnColor(const PackedDib& dib, COLORREF background)
{
    orv::DibRows rows;
    if (!Open32(dib, rows))
        return nullptr;
    DeviceBitmap canvas = DeviceBitmap::Create(rows.width, rows.height, DeviceBitmap::kDisplayBits);
    if (canvas.IsNull())
        return nullptr;
    // The background must be in place before the blend, as it shows through wherever alpha is
    // below 255. The mask drops the COLORREF's high byte, which holds no colour.
    canvas.FillRaw(canvas.Bounds(), orv::ColorrefToPixel(background & 0x00FFFFFFu));
    // The zero sizes select the whole bitmap at 1:1, matching the canvas made from the same width
    // and height.
    if (!AlphaBlendDibWithOpacity(canvas, 0, 0, 0, 0, dib, 0, 0, 0, 0, 255))
        return nullptr;
    return DdbToDib(canvas);
}

bool CopyColorKeepAlpha(const DeviceBitmap& source, DeviceBitmap& target)
{
    if (source.IsNull() || target.IsNull() || target.IsMonochrome() || source.Width() != target.Width() ||
        source.Height() != target.Height())
        return false;
    DeviceBitmap converted;
    // The loop reads four bytes per pixel, so a monochrome source is converted first. `converted`
    // is declared outside this block because `src` may refer to it until the end.
    if (source.IsMonochrome()) {
        converted = CopyBitmapForDisplay(source);
        if (converted.IsNull())
            return false;
    }
    const DeviceBitmap& src = source.IsMonochrome() ? converted : source;
    for (int row = 0; row < target.Height(); ++row) {
        const uint8_t* s = src.ScanLine(row);
        uint8_t* d = target.ScanLine(row);
        // The mask keeps the target's top byte and takes the lower three from the source, so an
        // alpha already stored in the target survives.
        for (int col = 0; col < target.Width(); ++col, s += 4, d += 4)
            StorePixel32(d, (LoadPixel32(d) & 0xFF000000u) | (LoadPixel32(s) & 0x00FFFFFFu));
    }
    return true;
}
