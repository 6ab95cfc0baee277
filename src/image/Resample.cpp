#include "image/Resample.h"

#include "image/DibRows.h"
#include "image/RowProgress.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

// False once the work was asked to stop.
bool Advance(RowProgress* progress, uint32_t rows = 1)
{
    return !progress || progress->Add(rows);
}

// Rows are addressed in stored order (bottom row first): row y starts at bottom + y * stride.
// Device bitmaps, stored top-down, are walked with a negative stride.
struct SrcView {
    const uint8_t* bottom;
    ptrdiff_t stride;
    int width;
    int height;
    const uint8_t* Row(int y) const { return bottom + stride * y; }
};

struct DstView {
    uint8_t* bottom;
    ptrdiff_t stride;
    int width;
    int height;
    uint8_t* Row(int y) const { return bottom + stride * y; }
};

// How one source column (row) of a reduction is shared: `weight0` thousandths go to output
// column `index`, `weight1` to index + 1; `split` marks the column that ends output column index.
struct Share {
    int index;
    int weight0;
    int weight1;
    bool split;
};

// The source columns' shares for a reduction by `scale` (> 1). The threshold is kept in double
// precision and grows by `scale` after every split, as the accumulated sums are defined by it.
std::vector<Share> MakeShares(int sourceSize, int outputSize, double scale)
{
    std::vector<Share> shares(static_cast<size_t>(sourceSize));
    double threshold = scale - 1;
    int index = 0;
    for (int x = 0; x < sourceSize; ++x) {
        Share& s = shares[static_cast<size_t>(x)];
        s.index = std::min(index, outputSize);
        if (x >= threshold) {
            const int b = static_cast<int>(1000 * (x - threshold));
            s.weight0 = 1000 - b;
            s.weight1 = b;
            s.split = true;
            threshold += scale;
            ++index;
        } else {
            s.weight0 = 1000;
            s.weight1 = 0;
            s.split = false;
        }
    }
    return shares;
}

// The weight each output column (row) receives from its source columns (rows), in thousandths:
// what the averages are divided by, so that a flat colour stays exactly that colour.
std::vector<int64_t> ShareTotals(const std::vector<Share>& shares, int outputSize)
{
    std::vector<int64_t> totals(static_cast<size_t>(outputSize) + 2, 0);
    for (const Share& s : shares) {
        totals[static_cast<size_t>(s.index)] += s.weight0;
        totals[static_cast<size_t>(s.index) + 1] += s.weight1;
    }
    return totals;
}

// Area averaging. SrcBytes is 3 or 4; with Channels 3 the fourth channel is neither summed nor
// written, with 4 it is averaged like the colours. Each source pixel adds its value times its
// column share times its row share (millionths of its area); each output value is the sum divided
// by the shares its pixels were given, truncated. Weighted (four channels): the fourth byte
// weighs each pixel's colour, so the colours are averaged over the pixels that count alone.
template <int SrcBytes, int DstBytes, int Channels, bool Weighted = false>
bool AreaAverage(const SrcView& src, const DstView& dst, RowProgress* progress = nullptr)
{
    const double sx = static_cast<double>(src.width) / dst.width;
    const double sy = static_cast<double>(src.height) / dst.height;
    std::vector<Share> columns, rows;
    std::vector<int64_t> accA, accB, columnTotals, rowTotals;
    try {
        columns = MakeShares(src.width, dst.width, sx);
        rows = MakeShares(src.height, dst.height, sy);
        columnTotals = ShareTotals(columns, dst.width);
        rowTotals = ShareTotals(rows, dst.height);
        // Four channels per output column plus a spare column for the share past the last one.
        accA.assign(4 * (static_cast<size_t>(dst.width) + 2), 0);
        accB.assign(accA.size(), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int64_t* cur = accA.data();
    int64_t* next = accB.data();
    int currentRow = 0;

    auto writeRow = [&](int y) {
        if (y >= dst.height)
            return;
        uint8_t* d = dst.Row(y);
        const int64_t* a = cur;
        const int64_t rowTotal = rowTotals[static_cast<size_t>(y)];
        for (int x = 0; x < dst.width; ++x, a += 4, d += DstBytes) {
            const int64_t total = rowTotal * columnTotals[static_cast<size_t>(x)];
            for (int c = 0; c < Channels; ++c) {
                const int64_t divisor = Weighted && c < 3 ? a[3] : total;
                d[c] = static_cast<uint8_t>(divisor > 0 ? std::min<int64_t>(a[c] / divisor, 255) : 0);
            }
        }
    };

    for (int y = 0; y < src.height; ++y) {
        if (!Advance(progress))
            return false;
        const Share& row = rows[static_cast<size_t>(y)];
        currentRow = row.index;
        const uint8_t* s = src.Row(y);
        // A row shared between output rows index and index + 1 adds to both.
        const int64_t r0 = row.weight0, r1 = row.weight1;
        for (int x = 0; x < src.width; ++x, s += SrcBytes) {
            const Share& col = columns[static_cast<size_t>(x)];
            int64_t* a = cur + 4 * col.index;
            int64_t* b = next + 4 * col.index;
            for (int c = 0; c < Channels; ++c) {
                const int64_t v = Weighted && c < 3 ? int64_t{s[c]} * s[3] : s[c];
                a[c] += r0 * col.weight0 * v;
                if (col.weight1)
                    a[4 + c] += r0 * col.weight1 * v;
                if (r1) {
                    b[c] += r1 * col.weight0 * v;
                    if (col.weight1)
                        b[4 + c] += r1 * col.weight1 * v;
                }
            }
        }
        if (!row.split)
            continue;
        writeRow(row.index);
        std::swap(cur, next);
        std::fill(next, next + accA.size(), 0);
        currentRow = row.index + 1;
    }
    // The last output row when no split fell inside the source.
    writeRow(currentRow);
    return true;
}

// Where output pixel `x` samples the source: x * scale, or with `centred` the output pixel's
// centre mapped onto the source's pixel centres, clamped to the first pixel. A sample within
// rounding of a source pixel sits on it, so exact enlargements keep exact values.
double SourcePosition(int x, double scale, bool centred)
{
    double f = centred ? std::max(0.0, (x + 0.5) * scale - 0.5) : x * scale;
    const double nearest = static_cast<double>(static_cast<int64_t>(f + 0.5));
    if (centred && std::abs(f - nearest) < 1e-9)
        f = nearest;
    return f;
}

// An interpolated value truncated to a byte. A value that is whole but for the rounding of the
// weights (a flat colour: v x (1 - t) + v x t) stays whole instead of falling to the byte below.
uint8_t TruncatedByte(double value)
{
    return static_cast<uint8_t>(std::clamp(value + 1e-6, 0.0, 255.0));
}

// Bilinear interpolation, without a half-pixel offset unless `centred`. AlphaAware: transparent
// neighbours take the colour of the first opaque one. ZeroAlpha: the fourth byte is written as 0.
// Only the first dst.width columns and dst.height rows are computed, with the scale of a working
// size that may be larger (the enlargement alignment).
template <int SrcBytes, int DstBytes, int Channels, bool AlphaAware, bool ZeroAlpha>
bool Bilinear(const SrcView& src, const DstView& dst, double sx, double sy, bool centred = false,
              RowProgress* progress = nullptr)
{
    std::vector<int> x0s, x1s;
    std::vector<double> txs;
    try {
        x0s.resize(static_cast<size_t>(dst.width));
        x1s.resize(x0s.size());
        txs.resize(x0s.size());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int x = 0; x < dst.width; ++x) {
        const double fx = SourcePosition(x, sx, centred);
        const int x0 = std::min(static_cast<int>(fx), src.width - 1);
        x0s[static_cast<size_t>(x)] = x0;
        x1s[static_cast<size_t>(x)] = std::min(src.width - 1, x0 + 1);
        txs[static_cast<size_t>(x)] = fx - x0;
    }
    for (int y = 0; y < dst.height; ++y) {
        if (!Advance(progress))
            return false;
        const double fy = SourcePosition(y, sy, centred);
        const int y0 = std::min(static_cast<int>(fy), src.height - 1);
        const int y1 = std::min(src.height - 1, y0 + 1);
        const double ty = fy - y0;
        const double uy = 1 - ty;
        const uint8_t* row0 = src.Row(y0);
        const uint8_t* row1 = src.Row(y1);
        uint8_t* d = dst.Row(y);
        for (int x = 0; x < dst.width; ++x, d += DstBytes) {
            const size_t i = static_cast<size_t>(x);
            const uint8_t* p[4] = {row0 + SrcBytes * x0s[i], row0 + SrcBytes * x1s[i], row1 + SrcBytes * x0s[i],
                                   row1 + SrcBytes * x1s[i]};
            const double tx = txs[i];
            const double ux = 1 - tx;
            if constexpr (AlphaAware) {
                uint8_t n[4][4];
                const uint8_t* q[4] = {p[0], p[1], p[2], p[3]};
                if (p[0][3] > 8 || p[1][3] > 8 || p[2][3] > 8 || p[3][3] > 8) {
                    const uint8_t* supplier = nullptr;
                    for (const uint8_t* c : p)
                        if (c[3] > 8) {
                            supplier = c;
                            break;
                        }
                    for (int k = 0; k < 4; ++k)
                        if (p[k][3] < 8) {
                            n[k][0] = supplier[0];
                            n[k][1] = supplier[1];
                            n[k][2] = supplier[2];
                            n[k][3] = p[k][3];
                            q[k] = n[k];
                        }
                }
                for (int c = 0; c < Channels; ++c) {
                    const double q0 = q[0][c] * uy + q[2][c] * ty;
                    const double q1 = q[1][c] * uy + q[3][c] * ty;
                    d[c] = TruncatedByte(ux * q0 + tx * q1);
                }
            } else {
                for (int c = 0; c < Channels; ++c) {
                    const double q0 = p[0][c] * uy + p[2][c] * ty;
                    const double q1 = p[1][c] * uy + p[3][c] * ty;
                    d[c] = TruncatedByte(ux * q0 + tx * q1);
                }
            }
            if constexpr (ZeroAlpha)
                d[3] = 0;
        }
    }
    return true;
}

// Pixels with alpha below 8 take the average colour of the pixels with alpha above 7 within 8
// columns and 8 rows on every side (the window clipped to the picture, its last row and column
// included, so that all four edges bleed alike); black when there are none. The counted pixels are never changed, so the sums can be kept
// in place: per-column sums over the row window move with the row, per-row prefix sums give
// each window.
bool BleedColors(uint8_t* bits, int width, int height, RowProgress* progress)
{
    bool any = false;
    for (int y = 0; y < height && !any; ++y) {
        const uint8_t* p = bits + 4 * static_cast<size_t>(width) * y;
        for (int x = 0; x < width; ++x)
            if (p[4 * x + 3] < 8) {
                any = true;
                break;
            }
    }
    if (!any) {
        return Advance(progress, static_cast<uint32_t>(height));
    }
    const size_t stride = 4 * static_cast<size_t>(width);
    std::vector<uint32_t> columns, prefix;
    try {
        columns.assign(4 * static_cast<size_t>(width), 0);  // count, blue, green, red
        prefix.assign(4 * (static_cast<size_t>(width) + 1), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    auto addRow = [&](int y, int sign) {
        const uint8_t* p = bits + stride * y;
        uint32_t* c = columns.data();
        for (int x = 0; x < width; ++x, p += 4, c += 4)
            if (p[3] > 7) {
                c[0] += static_cast<uint32_t>(sign);
                c[1] += static_cast<uint32_t>(sign * p[0]);
                c[2] += static_cast<uint32_t>(sign * p[1]);
                c[3] += static_cast<uint32_t>(sign * p[2]);
            }
    };
    int windowBegin = 0, windowEnd = 0;  // rows summed in `columns`: [windowBegin, windowEnd)
    for (int y = 0; y < height; ++y) {
        if (!Advance(progress))
            return false;
        const int begin = std::max(0, y - 8);
        const int end = std::min(y + 9, height);
        while (windowEnd < end)
            addRow(windowEnd++, 1);
        while (windowBegin < begin) {
            if (windowBegin < windowEnd)
                addRow(windowBegin, -1);
            ++windowBegin;
        }
        windowEnd = std::max(windowEnd, windowBegin);
        uint8_t* row = bits + stride * y;
        bool needed = false;
        for (int x = 0; x < width; ++x)
            if (row[4 * x + 3] < 8) {
                needed = true;
                break;
            }
        if (!needed)
            continue;
        for (size_t i = 0; i < columns.size(); ++i)
            prefix[i + 4] = prefix[i] + columns[i];
        for (int x = 0; x < width; ++x) {
            uint8_t* p = row + 4 * x;
            if (p[3] >= 8)
                continue;
            const size_t x0 = static_cast<size_t>(std::max(0, x - 8));
            const size_t x1 = static_cast<size_t>(std::min(x + 9, width));
            const uint32_t count = prefix[4 * x1] - prefix[4 * x0];
            if (count == 0) {
                p[0] = p[1] = p[2] = 0;
                continue;
            }
            p[0] = static_cast<uint8_t>((prefix[4 * x1 + 1] - prefix[4 * x0 + 1]) / count);
            p[1] = static_cast<uint8_t>((prefix[4 * x1 + 2] - prefix[4 * x0 + 2]) / count);
            p[2] = static_cast<uint8_t>((prefix[4 * x1 + 3] - prefix[4 * x0 + 3]) / count);
        }
    }
    return true;
}

SrcView ViewOf(const orv::DibRows& rows)
{
    return SrcView{rows.bits, static_cast<ptrdiff_t>(rows.stride), rows.width, rows.height};
}

DstView ViewOf(PackedDib& dib)
{
    size_t stride = 0;
    uint8_t* bits = orv::DibPixelsOf(dib, stride);
    const uint8_t* p = dib.Data();
    return DstView{bits, static_cast<ptrdiff_t>(stride), GetDibWidth(p), GetDibHeight(p)};
}

SrcView ViewOf(const DeviceBitmap& bitmap)
{
    return SrcView{bitmap.ScanLine(bitmap.Height() - 1), -static_cast<ptrdiff_t>(bitmap.BytesPerLine()),
                   bitmap.Width(), bitmap.Height()};
}

DstView ViewOf(DeviceBitmap& bitmap)
{
    return DstView{bitmap.ScanLine(bitmap.Height() - 1), -static_cast<ptrdiff_t>(bitmap.BytesPerLine()),
                   bitmap.Width(), bitmap.Height()};
}

}  // namespace

PackedDib ResampleDib(const PackedDib& dib, int width, int height, bool showProgress)
{
    orv::DibRows rows;
    if (width <= 0 || height <= 0 || !orv::OpenDibRows(dib, rows) || (rows.bitCount != 24 && rows.bitCount != 32))
        return nullptr;
    // Enlargements by an integer factor k interpolate over k - 1 extra columns (rows), which
    // are then dropped at the right (top).
    const int kx = width / rows.width, ky = height / rows.height;
    const int ex = kx > 1 ? kx - 1 : 0, ey = ky > 1 ? ky - 1 : 0;
    const int64_t workWidth = int64_t{width} + ex, workHeight = int64_t{height} + ey;
    if (workWidth == rows.width && workHeight == rows.height)
        return DuplicateDib(dib);
    PackedDib out = CreateDib(width, height, static_cast<uint16_t>(rows.bitCount));
    if (!out)
        return nullptr;
    const DstView dst = ViewOf(out);
    const bool alpha = rows.bitCount == 32;
    const bool reduce = workWidth < rows.width && workHeight < rows.height;
    const int64_t work = int64_t{rows.width} * rows.height + int64_t{width} * height;
    // Rows of the passes: the bleed and the averaging walk the source, interpolation the result.
    const int passRows = reduce ? (alpha ? 2 : 1) * rows.height : height;
    RowProgress progress(showProgress && work > kResampleProgressPixels, static_cast<uint32_t>(passRows));
    bool ok;
    if (reduce) {
        if (alpha) {
            // The bleed changes colours, so it works on a copy.
            std::vector<uint8_t> copy;
            try {
                copy.resize(4 * static_cast<size_t>(rows.width) * static_cast<size_t>(rows.height));
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
            for (int y = 0; y < rows.height; ++y)
                std::memcpy(copy.data() + 4 * static_cast<size_t>(rows.width) * y, rows.Row(y),
                            4 * static_cast<size_t>(rows.width));
            if (!BleedColors(copy.data(), rows.width, rows.height, &progress))
                return nullptr;
            const SrcView src{copy.data(), 4 * static_cast<ptrdiff_t>(rows.width), rows.width, rows.height};
            ok = AreaAverage<4, 4, 4>(src, dst, &progress);
        } else {
            ok = AreaAverage<3, 3, 3>(ViewOf(rows), dst, &progress);
        }
    } else {
        const double sx = static_cast<double>(rows.width) / static_cast<double>(workWidth);
        const double sy = static_cast<double>(rows.height) / static_cast<double>(workHeight);
        ok = alpha ? Bilinear<4, 4, 4, true, false>(ViewOf(rows), dst, sx, sy, false, &progress)
                   : Bilinear<3, 3, 3, false, false>(ViewOf(rows), dst, sx, sy, false, &progress);
    }
    if (!ok)
        return nullptr;
    return out;
}

PackedDib SupersampleDib(const PackedDib& dib, int factor)
{
    orv::DibRows rows;
    if (factor < 1 || !orv::OpenDibRows(dib, rows) || rows.bitCount != 32)
        return nullptr;
    if (factor == 1)
        return DuplicateDib(dib);
    PackedDib out = CreateDib(rows.width * factor, rows.height * factor, 32);
    if (!out)
        return nullptr;
    const double scale = 1.0 / factor;
    if (!Bilinear<4, 4, 4, true, false>(ViewOf(rows), ViewOf(out), scale, scale, true))
        return nullptr;
    return out;
}

DeviceBitmap ScaleBitmapOverWeights(const DeviceBitmap& bitmap, int width, int height)
{
    if (bitmap.IsNull() || bitmap.BitsPerPixel() != 32 || width <= 0 || height <= 0)
        return DeviceBitmap();
    if (width == bitmap.Width() && height == bitmap.Height())
        return CopyBitmap(bitmap);
    DeviceBitmap out = DeviceBitmap::Create(width, height, 32);
    if (out.IsNull())
        return out;
    const SrcView src = ViewOf(bitmap);
    const DstView dst = ViewOf(out);
    bool ok;
    if (width < bitmap.Width() && height < bitmap.Height()) {
        ok = AreaAverage<4, 4, 4, true>(src, dst);
    } else {
        const double sx = static_cast<double>(bitmap.Width()) / width;
        const double sy = static_cast<double>(bitmap.Height()) / height;
        ok = Bilinear<4, 4, 4, true, false>(src, dst, sx, sy);
    }
    if (!ok)
        return DeviceBitmap();
    return out;
}

DeviceBitmap ScaleBitmap(const DeviceBitmap& bitmap, int width, int height)
{
    if (bitmap.IsNull() || width <= 0 || height <= 0)
        return DeviceBitmap();
    if (width == bitmap.Width() && height == bitmap.Height())
        return CopyBitmap(bitmap);
    DeviceBitmap display;
    const DeviceBitmap* source = &bitmap;
    if (bitmap.IsMonochrome()) {
        display = CopyBitmapForDisplay(bitmap);
        if (display.IsNull())
            return DeviceBitmap();
        source = &display;
    }
    DeviceBitmap out = DeviceBitmap::Create(width, height, DeviceBitmap::kDisplayBits);
    if (out.IsNull())
        return out;
    const SrcView src = ViewOf(*source);
    const DstView dst = ViewOf(out);
    bool ok;
    if (width < source->Width() && height < source->Height()) {
        ok = AreaAverage<4, 4, 4>(src, dst);
    } else {
        const double sx = static_cast<double>(source->Width()) / width;
        const double sy = static_cast<double>(source->Height()) / height;
        ok = Bilinear<4, 4, 3, false, true>(src, dst, sx, sy);
    }
    if (!ok)
        return DeviceBitmap();
    return out;
}
