/*
 * Builds packed bitmaps out of existing ones by cropping, resizing the canvas, pasting, masking
 * alpha and changing depth. A function opens its source through OpenDepth, which refuses depths it
 * cannot handle, then allocates an OutputDib, fills it row by row and moves the block out to the
 * caller. PasteDibAt differs in that it writes into its destination. Pictures are stored bottom
 * row first, so code that counts y from the top goes through Stored, while same-size conversions
 * walk the stored rows directly. SoftKey holds the colour arithmetic with which ConvertDibTo32
 * fades out a key colour.
 */
#include "image/CropCanvas.h"

#include "util/Colors.h"

#include "image/DibRows.h"
#include "image/RowProgress.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Stored row of picture row y (counted from the top).
inline int Stored(int height, int y)
{
    // For height 10, picture row 0 is stored row 9 and picture row 9 is stored row 0; the mapping
    // is its own inverse.
    return height - 1 - y;
}

inline uint8_t* RowOf(uint8_t* bits, size_t stride, int storedRow)
{
    // The product is taken in size_t, so a late row of a large picture does not overflow int.
    return bits + stride * static_cast<size_t>(storedRow);
}

bool OpenDepth(const PackedDib& dib, orv::DibRows& rows, std::initializer_list<int> depths)
{
    // `rows` may already be filled when the depth is then refused, so callers use it only after a
    // true result.
    if (!orv::OpenDibRows(dib, rows))
        return false;
    return std::find(depths.begin(), depths.end(), rows.bitCount) != depths.end();
}

// The new block a function fills, with its rows writable; `dib` is empty when it cannot be made.
struct OutputDib {
    // When CreateDib fails, bits stays null and stride 0, so callers must test dib before they
    // call Row.
    OutputDib(int width, int height, int bitCount) : dib(CreateDib(width, height, static_cast<uint16_t>(bitCount)))
    {
        if (dib)
            bits = orv::DibPixelsOf(dib, stride);
    }
    // A block of the source's depth: an indexed one takes the source's colour table.
    OutputDib(int width, int height, const orv::DibRows& like) : OutputDib(width, height, like.bitCount)
    {
        // The table has 2^bitCount entries of 4 bytes: 8 bytes at 1 bit, 1024 at 8 bits. With the
        // same table in place, pixels can be copied as plain indices.
        if (dib && like.bitCount <= 8)
            std::memcpy(orv::DibTableOf(dib), like.table, sizeof(RGBQUAD) << like.bitCount);
    }
    uint8_t* Row(int storedRow) const { return RowOf(bits, stride, storedRow); }

    PackedDib dib;
    size_t stride = 0;
    uint8_t* bits = nullptr;
};

// What the soft key does to one colour: the colour it becomes and the factor on its alpha.
struct KeyEffect {
    uint8_t blue, green, red;
    bool scaleAlpha;
    double factor;
};

// Converts the key to hue and lightness once, then judges one colour at a time against them. Apply
// has no state of its own, so its result for a colour can be reused.
class SoftKey {
public:
    explicit SoftKey(COLORREF key)
    {
        const int r = orv::RedOf(key), g = orv::GreenOf(key), b = orv::BlueOf(key);
        // A grey has no meaningful hue, so a grey key is compared by lightness and a coloured one
        // mainly by hue.
        m_keyGrey = r == g && g == b;
        double s = 0;
        RgbToHsl(r / 255.0, g / 255.0, b / 255.0, m_hue, s, m_lightness);
    }

    KeyEffect Apply(uint8_t blue, uint8_t green, uint8_t red) const
    {
        KeyEffect e{blue, green, red, false, 1.0};
        const bool grey = red == green && green == blue;
        // A grey pixel has no hue to compare with a coloured key and is left as it is.
        if (grey && !m_keyGrey)
            return e;
        double h = 0, s = 0, l = 0;
        RgbToHsl(red / 255.0, green / 255.0, blue / 255.0, h, s, l);
        const double dL = std::fabs(l - m_lightness);
        if (grey) {
            // Equal lightness gives t = 1 and factor 0, fully transparent. A difference of 0.5
            // gives 1 - 0.125 = 0.875, so the fading drops off quickly.
            const double t = 1 - dL;
            e.scaleAlpha = true;
            e.factor = std::clamp(1 - t * t * t, 0.0, 1.0);
            return e;
        }
        if (m_keyGrey) {
            // Against a grey key, a weakly coloured pixel still counts as nearly grey. The square
            // fades it more widely than the cube above: a lightness difference of 0.5 gives 0.75.
            // Stronger colours pass unchanged.
            if (s < 0.2) {
                const double t = 1 - dL;
                e.scaleAlpha = true;
                e.factor = std::clamp(1 - t * t, 0.0, 1.0);
            }
            return e;
        }
        double dH = std::fabs(h - m_hue);
        // Hue is a circle of length 1, so 0.95 and 0.05 are 0.1 apart, not 0.9.
        if (dH > 0.5)
            dH = 1 - dH;
        // Closeness in hue: 1 up to a distance of 0.025, then falling as 1 / (40 x dH), so 0.05
        // gives 0.5 and 0.25 gives 0.1. The test for 0.01 also keeps a zero distance out of the
        // division.
        const double c = dH < 0.01 ? 1.0 : std::min(1.0, 1 / (40 * dH));
        const double d = c - c * dL;
        e.scaleAlpha = true;
        // Above 0.5, meaning a hue less than 0.05 away, the pixel also loses its colour.
        // Saturation 0 and a lightness moved two thirds of the way to white (0.4 becomes 0.8) keep
        // a fringe of the key colour from showing in what stays partly visible.
        if (c > 0.5) {
            double r = 0, g = 0, b = 0;
            HslToRgb(h, 0, l + (1 - l) / 1.5, r, g, b);
            e.red = static_cast<uint8_t>(std::clamp(static_cast<int>(255 * r), 0, 255));
            e.green = static_cast<uint8_t>(std::clamp(static_cast<int>(255 * g), 0, 255));
            e.blue = static_cast<uint8_t>(std::clamp(static_cast<int>(255 * b), 0, 255));
            e.factor = std::clamp(1 - std::pow(d, 0.9), 0.0, 1.0);
        } else {
            // Farther hues keep their colour and lose little alpha: c = 0.1 at equal lightness
            // gives a factor of about 0.94.
            e.factor = 1 - std::pow(d, 1.2);
        }
        return e;
    }

private:
    bool m_keyGrey = true;
    double m_hue = 0;
    double m_lightness = 0;
};

}  // namespace

PackedDib CropDib(const PackedDib& dib, int left, int top, int right, int bottom)
{
    orv::DibRows rows;
    if (!OpenDepth(dib, rows, {1, 4, 8, 16, 24, 32}))
        return nullptr;
    // The edges are inclusive, so the last valid column is width - 1. A rectangle wholly outside
    // ends up with right < left or bottom < top after clamping and is refused.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, rows.width - 1);
    bottom = std::min(bottom, rows.height - 1);
    if (right < left || bottom < top)
        return nullptr;
    const int width = right - left + 1;
    const int height = bottom - top + 1;
    OutputDib out(width, height, rows);
    if (!out.dib)
        return nullptr;
    const int bits = rows.bitCount;
    for (int y = 0; y < height; ++y) {
        const uint8_t* from = rows.Row(Stored(rows.height, top + y));
        uint8_t* to = out.Row(Stored(height, y));
        if (bits >= 8) {
            // Pixels of whole bytes need no unpacking, so a row is one copy starting at the left
            // column.
            const size_t bpp = static_cast<size_t>(bits / 8);
            std::memcpy(to, from + bpp * static_cast<size_t>(left), bpp * static_cast<size_t>(width));
            continue;
        }
        // Pixels packed several to a byte, the leftmost in the high bits.
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < width; ++x) {
            const int sx = left + x;
            // At 4 bits, sx = 5 reads byte 2 with shift 0, the low half; at 1 bit, sx = 10 reads
            // byte 1 with shift 5. Source and target positions are worked out separately because
            // `left` need not fall on a byte boundary.
            const int value = (from[sx / perByte] >> ((perByte - 1 - sx % perByte) * bits)) & mask;
            // OR can only set bits, so this relies on the new block starting out zeroed.
            to[x / perByte] |= static_cast<uint8_t>(value << ((perByte - 1 - x % perByte) * bits));
        }
    }
    // A member is not moved implicitly on return, hence the explicit move.
    return std::move(out.dib);
}

PackedDib SetDibCanvasSize(const PackedDib& dib, int width, int height)
{
    orv::DibRows rows;
    if (width <= 0 || height <= 0 || !OpenDepth(dib, rows, {8, 24, 32}))
        return nullptr;
    OutputDib out(width, height, rows);
    if (!out.dib)
        return nullptr;
    const size_t bpp = static_cast<size_t>(rows.bitCount / 8);
    // The smaller extents bound the copy: a larger canvas keeps its zeroed remainder, a smaller
    // one cuts the picture at the right and bottom.
    const int h = std::min(height, rows.height);
    const size_t bytes = bpp * static_cast<size_t>(std::min(width, rows.width));
    for (int y = 0; y < h; ++y)
        std::memcpy(out.Row(Stored(height, y)), rows.Row(Stored(rows.height, y)), bytes);
    return std::move(out.dib);
}

PackedDib MakeDibSquare(const PackedDib& dib)
{
    orv::DibRows rows;
    if (!OpenDepth(dib, rows, {32}))
        return nullptr;
    const int side = std::max(rows.width, rows.height);
    OutputDib out(side, side, 32);
    if (!out.dib)
        return nullptr;
    // Offsets in storage terms: rows above the bottom edge, columns from the left edge.
    const int rowOffset = rows.width > rows.height ? (rows.width - rows.height) / 2 : 0;
    // Halves are rounded down. A 5 x 2 picture gets one empty row below and two above; a 2 x 5
    // picture gets one empty column at the left and two at the right. At most one of the two
    // offsets is non-zero.
    const int columnOffset = rows.height > rows.width ? (rows.height - rows.width) / 2 : 0;
    for (int y = 0; y < rows.height; ++y)
        std::memcpy(out.Row(rowOffset + y) + 4 * static_cast<size_t>(columnOffset), rows.Row(y),
                    4 * static_cast<size_t>(rows.width));
    return std::move(out.dib);
}

PackedDib PlaceDibOnCanvas(const PackedDib& dib, int width, int height, const Rect& placement, uint32_t fill)
{
    orv::DibRows rows;
    if (width <= 0 || height <= 0 || !OpenDepth(dib, rows, {32}))
        return nullptr;
    OutputDib out(width, height, 32);
    if (!out.dib)
        return nullptr;
    uint8_t value[4];
    // Written as little-endian bytes once, so the fill below copies the same four bytes on any
    // host.
    orv::WriteLe32(value, fill);
    for (int y = 0; y < height; ++y) {
        uint8_t* d = out.Row(y);
        for (int x = 0; x < width; ++x)
            std::memcpy(d + 4 * static_cast<size_t>(x), value, 4);
    }
    // Source pixel (j, i) goes to (left + j, top + i) for j below the placement's width, i below
    // its height, inside both the source and the canvas.
    const int64_t left = placement.left, top = placement.top;
    // 64-bit values let extreme placements be negated and subtracted without overflow. With left =
    // -10, a placement 50 wide, a source 40 wide and a canvas 100 wide, j runs from 10 to 39 and
    // lands on canvas columns 0 to 29.
    const int64_t j0 = std::max<int64_t>(0, -left);
    const int64_t j1 = std::min<int64_t>({int64_t{placement.Width()}, int64_t{rows.width}, width - left});
    const int64_t i0 = std::max<int64_t>(0, -top);
    const int64_t i1 = std::min<int64_t>({int64_t{placement.Height()}, int64_t{rows.height}, height - top});
    // Without this test a negative span would turn into a huge size_t in the memcpy. An empty row
    // range needs no test, since the loop then does not run.
    if (j1 <= j0)
        return std::move(out.dib);
    for (int64_t i = i0; i < i1; ++i) {
        const uint8_t* s = rows.Row(Stored(rows.height, static_cast<int>(i))) + 4 * j0;
        uint8_t* d = out.Row(Stored(height, static_cast<int>(top + i))) + 4 * (left + j0);
        std::memcpy(d, s, static_cast<size_t>(4 * (j1 - j0)));
    }
    return std::move(out.dib);
}

bool PasteDibAt(PackedDib& dst, const PackedDib& src, int x, int y)
{
    orv::DibRows s, d;
    if (!OpenDepth(src, s, {32}) || !OpenDepth(dst, d, {32}))
        return false;
    // A position beyond the right or bottom edge is not an error; the destination stays as it was.
    if (x >= d.width || y >= d.height)
        return true;
    // Negative positions are clipped at the left and top as at the right and bottom.
    const int64_t j0 = std::max<int64_t>(0, -int64_t{x});
    // The subtraction is done in 64 bits because a very negative x would overflow int.
    const int64_t j1 = std::min<int64_t>(s.width, int64_t{d.width} - x);
    const int64_t i0 = std::max<int64_t>(0, -int64_t{y});
    const int64_t i1 = std::min<int64_t>(s.height, int64_t{d.height} - y);
    if (j1 <= j0 || i1 <= i0)
        return true;
    // DibRows hands out pixels as const; writing is allowed here because the caller passed dst as
    // modifiable.
    uint8_t* dstBits = const_cast<uint8_t*>(d.bits);
    for (int64_t i = i0; i < i1; ++i) {
        const uint8_t* from = s.Row(Stored(s.height, static_cast<int>(i))) + 4 * j0;
        uint8_t* to = RowOf(dstBits, d.stride, Stored(d.height, static_cast<int>(y + i))) + 4 * (x + j0);
        std::memmove(to, from, static_cast<size_t>(4 * (j1 - j0)));
    }
    return true;
}

PackedDib MultiplyDibAlphaByMask(const PackedDib& dib, const PackedDib& mask)
{
    orv::DibRows rows, m;
    // Equal sizes let one stored row index serve source, mask and result.
    if (!OpenDepth(dib, rows, {32}) || !OpenDepth(mask, m, {32}) || rows.width != m.width ||
        rows.height != m.height)
        return nullptr;
    OutputDib out(rows.width, rows.height, 32);
    if (!out.dib)
        return nullptr;
    for (int y = 0; y < rows.height; ++y) {
        const uint8_t* s = rows.Row(y);
        const uint8_t* k = m.Row(y);
        uint8_t* d = out.Row(y);
        for (int x = 0; x < rows.width; ++x, s += 4, k += 4, d += 4) {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            // The division by 256 truncates: alpha 255 under mask 255 gives 254, and mask 0 gives
            // 0.
            d[3] = static_cast<uint8_t>((s[3] * k[0]) / 256);
        }
    }
    return std::move(out.dib);
}

PackedDib ConvertDibTo32(const PackedDib& dib, bool useKey, COLORREF key, bool showProgress)
{
    orv::DibRows rows;
    if (!OpenDepth(dib, rows, {1, 4, 8, 24, 32}))
        return nullptr;
    OutputDib out(rows.width, rows.height, 32);
    if (!out.dib)
        return nullptr;
    // With a key there are two passes over the rows, decoding and keying, so the total is doubled
    // to match the calls of Add.
    RowProgress progress(showProgress && int64_t{rows.width} * rows.height > kPictureProgressPixels,
                         static_cast<uint32_t>(rows.height) * (useKey ? 2 : 1));
    for (int y = 0; y < rows.height; ++y) {
        orv::DecodeRowBgra(rows, y, 0, rows.width, out.Row(y));
        // A false from Add abandons the work; the half-filled block is freed with `out`.
        if (!progress.Add())
            return nullptr;
    }
    if (!useKey)
        return std::move(out.dib);

    const SoftKey softKey(key);
    // Pictures repeat colours along a row; the effect of the last colour is kept.
    KeyEffect last{};
    // Colours here have 24 bits, so this start value matches none of them and the first pixel
    // computes its effect.
    uint32_t lastColor = 0xFFFFFFFF;
    for (int y = 0; y < rows.height; ++y) {
        uint8_t* p = out.Row(y);
        for (int x = 0; x < rows.width; ++x, p += 4) {
            const uint32_t color = p[0] | (p[1] << 8) | (p[2] << 16);
            if (color != lastColor) {
                last = softKey.Apply(p[0], p[1], p[2]);
                lastColor = color;
            }
            p[0] = last.blue;
            p[1] = last.green;
            p[2] = last.red;
            // The factor scales the alpha the pixel already has, so a 32-bit source keeps its own
            // transparency as the upper limit. The result is cut to a whole number: 255 x 0.875
            // gives 223.
            if (last.scaleAlpha)
                p[3] = static_cast<uint8_t>(std::clamp(static_cast<int>(p[3] * last.factor), 0, 255));
        }
        if (!progress.Add())
            return nullptr;
    }
    return std::move(out.dib);
}

PackedDib ExpandDib8ToAlpha32(const PackedDib& dib, int transparentIndex)
{
    orv::DibRows rows;
    if (!OpenDepth(dib, rows, {8}))
        return nullptr;
    OutputDib out(rows.width, rows.height, 32);
    if (!out.dib)
        return nullptr;
    for (int y = 0; y < rows.height; ++y) {
        const uint8_t* s = rows.Row(y);
        uint8_t* d = out.Row(y);
        for (int x = 0; x < rows.width; ++x, d += 4) {
            const RGBQUAD& q = rows.table[s[x]];
            d[0] = q.rgbBlue;
            d[1] = q.rgbGreen;
            d[2] = q.rgbRed;
            // The index is a byte compared as int, so -1 matches no pixel and the whole picture is
            // opaque.
            d[3] = s[x] == transparentIndex ? 0 : 255;
        }
    }
    return std::move(out.dib);
}

PackedDib ConvertDibTo24OverColor(const PackedDib& dib, COLORREF background, bool showProgress)
{
    orv::DibRows rows;
    if (!OpenDepth(dib, rows, {1, 4, 8, 24, 32}))
        return nullptr;
    OutputDib out(rows.width, rows.height, 24);
    if (!out.dib)
        return nullptr;
    // The whole value is compared, so plain black (0) still blends although its colour bytes equal
    // those of kNoBackgroundColor.
    const bool blend = rows.bitCount == 32 && background != kNoBackgroundColor;
    const int bgBlue = orv::BlueOf(background), bgGreen = orv::GreenOf(background), bgRed = orv::RedOf(background);
    // The decoder writes four bytes per pixel, more than a 24-bit output row has room for, so rows
    // pass through this buffer.
    std::vector<uint8_t> line(4 * static_cast<size_t>(rows.width));
    RowProgress progress(showProgress && int64_t{rows.width} * rows.height > kPictureProgressPixels,
                         static_cast<uint32_t>(rows.height));
    for (int y = 0; y < rows.height; ++y) {
        orv::DecodeRowBgra(rows, y, 0, rows.width, line.data());
        const uint8_t* s = line.data();
        uint8_t* d = out.Row(y);
        for (int x = 0; x < rows.width; ++x, s += 4, d += 3) {
            if (blend) {
                const int a = s[3];
                // Alpha 0 gives exactly the background and 255 exactly the pixel. Black at alpha
                // 128 over white gives 255 x 127 / 255 = 127.
                d[0] = static_cast<uint8_t>((bgBlue * (255 - a) + s[0] * a) / 255);
                d[1] = static_cast<uint8_t>((bgGreen * (255 - a) + s[1] * a) / 255);
                d[2] = static_cast<uint8_t>((bgRed * (255 - a) + s[2] * a) / 255);
            } else {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
            }
        }
        if (!progress.Add())
            return nullptr;
    }
    return std::move(out.dib);
}
