/*
 * Lowers the alpha of pixels that resemble a clicked colour, over the whole picture or only in the
 * connected region around the click. MakeColorTransparentAt gets that region from FloodFillDib as
 * a white-on-clear mask, blurs it and scales the drop in alpha with it. FloodFillDib copies the
 * pixels into a top-down array for ColumnFill, which paints the copy and writes the mask in the
 * same step. The packed bitmaps store the bottom row first, hence height - 1 - y wherever the two
 * row orders meet.
 */
#include "image/FloodFill.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "image/ConvolutionFilters.h"
#include "image/DibRows.h"
#include "image/DisplayPixels.h"
#include "image/RowProgress.h"

using orv::LoadPixel32;
using orv::StorePixel32;

namespace {

// Magenta, opaque, as B, G, R, A bytes read little-endian.
constexpr uint32_t kMarker = 0xFFFF00FFu;
constexpr uint32_t kMaskOn = 0xFFFFFFFFu;

inline int ColorDistance(uint32_t a, uint32_t b)
{
    return std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF)) +
           std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF)) +
           std::abs(static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF));
}

// Writable rows of a 32-bit block whose layout OpenDibRows has checked.
struct MaskRows {
    uint8_t* bits = nullptr;
    size_t stride = 0;
    int height = 0;
    void Set(int x, int y) { StorePixel32(bits + stride * static_cast<size_t>(height - 1 - y) + 4 * size_t(x), kMaskOn); }
};

// The column-run fill. The recursive form (paint the column through the seed, then for each
// neighbouring column walk the painted run and fill from every neighbour that matches) is kept
// as an explicit stack of frames, visited in the same order, so no picture can exhaust the
// call stack. A pixel already filled is never entered again: with a seed close to magenta the
// painted pixels would still match it and the fill would not end.
class ColumnFill {
public:
    ColumnFill(std::vector<uint32_t>& pixels, int width, int height, uint32_t seed, int tolerance, MaskRows mask)
        : m_pixels(pixels), m_width(width), m_height(height), m_seed(seed), m_tolerance(tolerance), m_mask(mask),
          m_filled(pixels.size(), 0)
    {
    }

    // Works on the top frame until an unfilled, matching neighbour turns up, then enters it, so a
    // child finishes before its parent goes on. The frame's row is advanced before the break, so a
    // resumed frame continues behind the neighbour it has just tried.
    void Run(int x, int y)
    {
        Enter(x, y);
        while (!m_stack.empty()) {
            Frame& f = m_stack.back();
            int nx = -1, ny = -1;
            while (f.phase < 4) {
                const bool left = f.phase < 2;
                // A border column has no neighbour on that side, so both walks of the side are
                // skipped: phase 0 goes to 2, or 2 to 4.
                if (left ? f.x == 0 : f.x == m_width - 1) {
                    NextPhase(f, 2);
                    continue;
                }
                const bool down = f.phase % 2 == 0;
                // The range test has to come first, as At does no check of its own. The walk ends
                // at the first pixel that is not close to magenta.
                if ((down ? f.row >= m_height : f.row < 0) || !Within(At(f.x, f.row), kMarker)) {
                    NextPhase(f, 1);
                    continue;
                }
                const int row = f.row;
                f.row += down ? 1 : -1;
                const int cx = left ? f.x - 1 : f.x + 1;
                if (!Filled(cx, row) && Within(At(cx, row), m_seed)) {
                    nx = cx;
                    ny = row;
                    break;
                }
            }
            if (nx < 0)
                m_stack.pop_back();
            else
                Enter(nx, ny);  // may reallocate the stack: `f` is not used after this
        }
    }

private:
    struct Frame {
        int x;
        int y;
        int phase;  // 0 left column downward, 1 left upward, 2 right downward, 3 right upward, 4 done
        int row;    // next row of the current walk
    };

    uint32_t& At(int x, int y) { return m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + size_t(x)]; }
    bool Filled(int x, int y) const { return m_filled[static_cast<size_t>(y) * static_cast<size_t>(m_width) + size_t(x)]; }
    bool Within(uint32_t a, uint32_t b) const { return ColorDistance(a, b) <= m_tolerance; }

    void Paint(int x, int y)
    {
        At(x, y) = kMarker;
        m_filled[static_cast<size_t>(y) * static_cast<size_t>(m_width) + size_t(x)] = 1;
        m_mask.Set(x, y);
    }

    void NextPhase(Frame& f, int step) const
    {
        f.phase += step;
        // Downward walks start at y itself and upward ones at y - 1, so row y is looked at once
        // per side.
        f.row = f.phase % 2 == 0 ? f.y : f.y - 1;
    }

    // Run's loop enters only unfilled neighbours that match, so each of those calls paints at
    // least one new pixel and the number of frames is bounded by the pixel count. With a negative
    // tolerance not even the seed matches, and the stack stays empty.
    void Enter(int x, int y)
    {
        if (!Within(At(x, y), m_seed))
            return;
        for (int row = y; row < m_height && Within(At(x, row), m_seed); ++row)
            Paint(x, row);
        // Starts at y - 1 because the pixel at y is magenta by now and would end this walk at once
        // unless the seed is close to magenta.
        for (int row = y - 1; row >= 0 && Within(At(x, row), m_seed); --row)
            Paint(x, row);
        m_stack.push_back(Frame{x, y, 0, y});
    }

    std::vector<uint32_t>& m_pixels;
    int m_width;
    int m_height;
    uint32_t m_seed;
    int m_tolerance;
    MaskRows m_mask;
    std::vector<uint8_t> m_filled;
    std::vector<Frame> m_stack;
};

}  // namespace

PackedDib FloodFillDib(const PackedDib& dib, int x, int y, int tolerance, PackedDib mask)
{
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows) || rows.bitCount != 32)
        return nullptr;
    const int w = rows.width, h = rows.height;
    if (!mask) {
        mask = CreateDib(w, h, 32);
        if (!mask)
            return nullptr;
    }
    orv::DibRows maskRows;
    if (!orv::OpenDibRows(mask, maskRows) || maskRows.bitCount != 32 || maskRows.width != w ||
        maskRows.height != h)
        return nullptr;
    // Tested after the mask checks, so a point outside the image still gives null for a mask that
    // does not fit.
    if (x < 0 || y < 0 || x >= w || y >= h)
        return mask;

    // The private copy, top row first.
    std::vector<uint32_t> pixels;
    try {
        pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    for (int row = 0; row < h; ++row)
        std::memcpy(&pixels[static_cast<size_t>(row) * static_cast<size_t>(w)], rows.Row(h - 1 - row),
                    4 * static_cast<size_t>(w));

    const uint32_t seed = pixels[static_cast<size_t>(y) * static_cast<size_t>(w) + size_t(x)];
    if (seed == kMarker)
        return mask;
    MaskRows out{mask.Data() + (maskRows.bits - mask.Data()), maskRows.stride, h};
    try {
        ColumnFill fill(pixels, w, h, seed, tolerance, out);
        fill.Run(x, y);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return mask;
}

PackedDib MakeColorTransparentAt(const PackedDib& dib, int x, int y, bool contiguous, int tolerance, bool showProgress)
{
    // For tolerance 20, c is 4, the cap 1020 and the fill tolerance 8. The lower bound of 1 keeps
    // the divisions by c valid for tolerances below 5.
    int c = tolerance / 5;
    if (c <= 0)
        c = 1;
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows) || rows.bitCount != 32)
        return nullptr;
    const int w = rows.width, h = rows.height;
    if (x < 0 || y < 0 || x >= w || y >= h)
        return nullptr;
    PackedDib result = CreateDib(w, h, 32);
    if (!result)
        return nullptr;
    const uint8_t* keyPixel = rows.Row(h - 1 - y) + 4 * static_cast<size_t>(x);
    const int keyBlue = keyPixel[0], keyGreen = keyPixel[1], keyRed = keyPixel[2];

    PackedDib mask;
    orv::DibRows maskRows;
    if (contiguous) {
        mask = FloodFillDib(dib, x, y, 2 * c);
        if (!mask || !ApplyFilterToDib(mask, FILTER_BLUR, -1, -1, -1, -1, showProgress) ||
            !orv::OpenDibRows(mask, maskRows))
            return nullptr;
    }

    size_t stride = 0;
    uint8_t* out = orv::DibPixelsOf(result, stride);
    const int cap = 255 * c;
    RowProgress progress(showProgress && int64_t{w} * h > kPictureProgressPixels, static_cast<uint32_t>(h));
    // The bitmaps are all walked in stored order, so their rows match without turning y round.
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = rows.Row(row);
        const uint8_t* m = contiguous ? maskRows.Row(row) : nullptr;
        uint8_t* d = out + stride * static_cast<size_t>(row);
        for (int col = 0; col < w; ++col, s += 4, d += 4) {
            const int db = s[0] - keyBlue, dg = s[1] - keyGreen, dr = s[2] - keyRed;
            // The cap keeps distance / c within 255 and so the drop at 0 or more. With c = 4, a
            // pixel 10 off in each channel has distance 300, and 255 - 75 gives a drop of 180.
            const int distance = std::min(db * db + dg * dg + dr * dr, cap);
            int drop = 255 - distance / c;
            if (s[3] < drop)
                drop = s[3];
            // The blurred mask scales the drop: at mask value 128, 180 becomes 128 * 180 / 255 =
            // 90 and an alpha of 255 ends at 165, so the region's edge fades.
            if (m)
                drop = m[4 * static_cast<size_t>(col)] * drop / 255;
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
            d[3] = static_cast<uint8_t>(s[3] - drop);
        }
        if (!progress.Add())
            return nullptr;
    }
    return result;
}
