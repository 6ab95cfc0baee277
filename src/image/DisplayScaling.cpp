/*
 * Builds new packed bitmaps from existing ones, either scaled to 24 bits or cut out as one cell of
 * a 32-bit grid. Both scalers open the source with OpenDibRows, work out with MakeSpans which
 * source columns feed each target column, then decode rows to four-byte pixels and average them.
 * Source and result are both stored bottom row first, so the scalers' loops run upwards through
 * the picture without flipping it. A refused argument or failed allocation gives a null result.
 */
#include "image/DisplayScaling.h"

#include "image/DibRows.h"
#include "platform/core/Progress.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Source spans [first, end) of every target column, at least one pixel each.
struct Spans {
    std::unique_ptr<int[]> first;
    std::unique_ptr<int[]> end;
    bool ok = false;
};

// Evaluates both callbacks once per target column and clamps the results to the limit. An empty
// span is widened to one pixel, which happens when enlarging and keeps the later divisions by the
// span length away from zero. When an allocation fails, ok stays false and the arrays must not be
// read.
template <class FirstOf, class EndOf>
Spans MakeSpans(int count, int limit, FirstOf&& firstOf, EndOf&& endOf)
{
    Spans s;
    s.first.reset(new (std::nothrow) int[static_cast<size_t>(count)]);
    s.end.reset(new (std::nothrow) int[static_cast<size_t>(count)]);
    if (!s.first || !s.end)
        return s;
    for (int i = 0; i < count; ++i) {
        const int f = std::min(firstOf(i), limit - 1);
        const int e = std::min(endOf(i), limit);
        s.first[i] = f;
        s.end[i] = e > f ? e : f + 1;
    }
    s.ok = true;
    return s;
}

}  // namespace

// Averages across columns but takes a single source row for each target row, so shrinking skips
// rows. The span start is rounded down and its end to the nearest, so neighbours can share a
// column: 5 columns onto 2 give [0, 3) and [2, 5).
PackedDib ScaleDibTo24(const PackedDib& dib, int width, int height)
{
    orv::DibRows src;
    if (!orv::OpenDibRows(dib, src) || width <= 0 || height <= 0)
        return nullptr;
    const int W = src.width;
    const int H = src.height;
    PackedDib out = CreateDib(width, height, 24);
    std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[static_cast<size_t>(W) * 4]);
    Spans spans = MakeSpans(
        width, W, [&](int x) { return static_cast<int>(static_cast<int64_t>(W) * x / width); },
        [&](int x) { return orv::MulDivRound(x + 1, W, width); });
    if (!out || !bgra || !spans.ok)
        return nullptr;
    const bool alpha = src.bitCount == 32;
    size_t stride = 0;
    uint8_t* dst = orv::DibPixelsOf(out, stride);
    for (int y = 0; y < height; ++y) {
        // Checked once per target row; a stop discards the partly filled result.
        if (orv::ReadStopped())
            return nullptr;
        // With 10 source rows and 4 target rows this picks rows 0, 2, 5 and 7.
        const int sy = std::min(static_cast<int>(static_cast<int64_t>(H) * y / height), H - 1);
        orv::DecodeRowBgra(src, sy, 0, W, bgra.get());
        uint8_t* d = dst + stride * static_cast<size_t>(y);
        for (int x = 0; x < width; ++x, d += 3) {
            const int first = spans.first[x];
            const int end = spans.end[x];
            int sb = 0, sg = 0, sr = 0, sa = 0;
            for (const uint8_t* s = bgra.get() + 4 * first; s != bgra.get() + 4 * end; s += 4) {
                sb += s[0];
                sg += s[1];
                sr += s[2];
                sa += s[3];
            }
            const int n = end - first;
            int b = sb / n, g = sg / n, r = sr / n;
            if (alpha) {
                const int a = sa / n;
                // Transparent pictures are laid over a checkerboard of 4 x 4 squares, counted from
                // the bottom left because y is a stored row. With a = 128, a channel of 100 over
                // 200 gives (200 * 127 + 128 * 100) / 255 = 149.
                const int back = ((y / 4 + x / 4) & 1) ? 200 : 255;
                b = (back * (255 - a) + a * b) / 255;
                g = (back * (255 - a) + a * g) / 255;
                r = (back * (255 - a) + a * r) / 255;
            }
            d[0] = static_cast<uint8_t>(b);
            d[1] = static_cast<uint8_t>(g);
            d[2] = static_cast<uint8_t>(r);
        }
    }
    return out;
}

// Averages the whole box of source pixels under each target pixel, in both directions. Starts and
// ends are rounded alike, so when shrinking the boxes meet without overlap: 5 rows onto 2 give [0,
// 3) and [3, 5).
PackedDib ScaleDibRect(const PackedDib& dib, int width, int height, int left, int top, int rectWidth,
                       int rectHeight)
{
    orv::DibRows src;
    if (!orv::OpenDibRows(dib, src) || width <= 0 || height <= 0)
        return nullptr;
    const int bits = src.bitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
        return nullptr;
    // The rectangle starts at a whole byte of the row.
    const int startColumn = left < 0 ? left : static_cast<int>(static_cast<int64_t>(left) * bits / 8) * 8 / bits;
    // The start column has moved left to a byte boundary while the width stays the same: left = 13
    // becomes 8 at 1 bit, 5 becomes 4 at 4 bits, and 24 bits keep it. The sums are 64-bit so that
    // large arguments cannot overflow past the test.
    if (rectWidth <= 0 || rectHeight <= 0 || startColumn < 0 || top < 0 ||
        static_cast<int64_t>(startColumn) + rectWidth > src.width ||
        static_cast<int64_t>(top) + rectHeight > src.height)
        return nullptr;
    PackedDib out = CreateDib(width, height, 24);
    std::unique_ptr<uint8_t[]> bgra(new (std::nothrow) uint8_t[static_cast<size_t>(rectWidth) * 4]);
    std::unique_ptr<int[]> sums(new (std::nothrow) int[static_cast<size_t>(width) * 3]);
    Spans columns = MakeSpans(
        width, rectWidth, [&](int x) { return orv::MulDivRound(x, rectWidth, width); },
        [&](int x) { return orv::MulDivRound(x + 1, rectWidth, width); });
    if (!out || !bgra || !sums || !columns.ok)
        return nullptr;
    // Rectangle row r counted from its bottom is stored row bottomRow + r.
    const int bottomRow = src.height - top - rectHeight;
    size_t stride = 0;
    uint8_t* dst = orv::DibPixelsOf(out, stride);
    for (int y = 0; y < height; ++y) {
        // The same clamping and widening as MakeSpans, done per row: 2 rows onto 4 would start the
        // last one at row 2, which the clamp brings back to 1.
        const int firstRow = std::min(orv::MulDivRound(y, rectHeight, height), rectHeight - 1);
        int endRow = std::min(orv::MulDivRound(y + 1, rectHeight, height), rectHeight);
        if (endRow <= firstRow)
            endRow = firstRow + 1;
        std::memset(sums.get(), 0, sizeof(int) * static_cast<size_t>(width) * 3);
        for (int r = firstRow; r < endRow; ++r) {
            // With a height of 10, top = 2 and rectHeight = 3, bottomRow is 5 and stored rows 5 to
            // 7 are read.
            orv::DecodeRowBgra(src, bottomRow + r, startColumn, rectWidth, bgra.get());
            int* sum = sums.get();
            for (int x = 0; x < width; ++x, sum += 3)
                for (int c = columns.first[x]; c < columns.end[x]; ++c) {
                    const uint8_t* s = bgra.get() + 4 * c;
                    sum[0] += s[0];
                    sum[1] += s[1];
                    sum[2] += s[2];
                }
        }
        uint8_t* d = dst + stride * static_cast<size_t>(y);
        const int* sum = sums.get();
        for (int x = 0; x < width; ++x, sum += 3, d += 3) {
            // The number of pixels added up in this box, at least 1 because neither span is empty.
            const int n = (endRow - firstRow) * (columns.end[x] - columns.first[x]);
            d[0] = static_cast<uint8_t>(sum[0] / n);
            d[1] = static_cast<uint8_t>(sum[1] / n);
            d[2] = static_cast<uint8_t>(sum[2] / n);
        }
    }
    return out;
}

// Cells are numbered from 0, left to right and then downwards from the top row: with 4 columns,
// cell 6 is row 1, column 2. Pixels are copied raw, so the fourth byte survives.
PackedDib CutFilmstripCell(const PackedDib& dib, int columns, int rows, int cell)
{
    orv::DibRows src;
    if (columns <= 0 || rows <= 0 || !orv::OpenDibRows(dib, src) || src.bitCount != 32)
        return nullptr;
    // Division drops the remainder: a width of 100 in 3 columns gives cells of 33, and the last
    // pixel column belongs to none.
    const int cellWidth = src.width / columns;
    const int cellHeight = src.height / rows;
    const int64_t cellCount = static_cast<int64_t>(columns) * rows;
    if (cellWidth <= 0 || cellHeight <= 0 || cell < 0 || cell >= cellCount)
        return nullptr;
    const int row = cell / columns;
    const int column = cell % columns;
    PackedDib out = CreateDib(cellWidth, cellHeight, 32);
    if (!out)
        return nullptr;
    size_t stride = 0;
    uint8_t* dst = orv::DibPixelsOf(out, stride);
    for (int i = 0; i < cellHeight; ++i) {
        // Row i of the cell from its top is source row row * cellHeight + i from the top.
        const int sourceRow = src.height - 1 - (row * cellHeight + i);
        const uint8_t* s = src.Row(sourceRow) + 4 * static_cast<size_t>(cellWidth) * column;
        // The target is filled from its last stored row down to 0, since i counts from the top of
        // the cell.
        std::memcpy(dst + stride * static_cast<size_t>(cellHeight - 1 - i), s, 4 * static_cast<size_t>(cellWidth));
    }
    return out;
}
