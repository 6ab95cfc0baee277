#include "image/ConvolutionFilters.h"

#include "image/DibRows.h"
#include "image/RowProgress.h"
#include "platform/core/BusyCursor.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace {

const ConvolutionKernel kKernels[12] = {
    {3, 3, 16, 0, {1, 1, 1, 1, 8, 1, 1, 1, 1}},
    {5, 5, 76, 0, {1, 1, 1, 1, 1, 1, 5, 5, 5, 1, 1, 5, 20, 5, 1, 1, 5, 5, 5, 1, 1, 1, 1, 1, 1}},
    {3, 3, 8, 0, {1, 1, 1, 1, 0, 1, 1, 1, 1}},
    {5, 5, 40, 0, {2, 2, 2, 2, 2, 2, 1, 1, 1, 2, 2, 1, 0, 1, 2, 2, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
    {3, 3, 16, 0, {-2, -2, -2, -2, 32, -2, -2, -2, -2}},
    {3, 3, 32, 0, {-4, -4, -4, -4, 64, -4, -4, -4, -4}},
    {3, 3, 6, 0, {0, -1, 0, -1, 10, -1, 0, -1, 0}},
    {3, 3, 1, 0, {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
    {3, 3, 2, 0, {-1, -1, -1, -1, 10, -1, -1, -1, -1}},
    {3, 3, 1, 0, {-1, -1, -1, -1, 9, -1, -1, -1, -1}},
    {3, 3, 1, 255, {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
    {3, 3, 1, 128, {-1, 0, 0, 0, 1, 0, 0, 0, 0}},
};

// Pixels addressed in stored order (bottom row first); device bitmaps use a negative stride.
struct PixelView {
    uint8_t* bottom;
    ptrdiff_t stride;
    int width;
    int height;
    uint8_t* Row(int y) const { return bottom + stride * y; }
};

bool KernelIsValid(const ConvolutionKernel& k)
{
    return k.width >= 1 && k.width <= 5 && (k.width & 1) && k.height >= 1 && k.height <= 5 && (k.height & 1) &&
           k.divisor != 0;
}

// Filters the view in place. Bytes is 3 or 4 bytes per pixel; Channels 3 leaves a fourth byte
// unfiltered (24-bit pictures have none). With `keepFlatAlpha` a pixel whose neighbours all have
// its own alpha keeps it: edge kernels sum to 0 or add a bias, and would otherwise turn the flat
// coverage of a picture into none or half. Every neighbour is read from copies of the rows the
// kernel covers, padded with the edge pixels, so the loops need no clamping; a row is copied
// just before it is first needed (still unfiltered: only rows above it have been written), so
// the work and its progress start at once and a large picture needs no second copy. The
// division, bias, strength mix and clamp of every possible sum come from one table.
template <int Bytes, int Channels>
bool Convolve(const PixelView& view, const ConvolutionKernel& kernel, int strength, bool keepFlatAlpha = false,
              RowProgress* progress = nullptr)
{
    const int hw = kernel.width / 2, hh = kernel.height / 2;
    const int pw = view.width + 2 * hw, kh = kernel.height;
    const size_t pstride = 4 * static_cast<size_t>(pw);

    struct Tap {
        int row;          // kernel row, 0 at the top
        ptrdiff_t column; // byte offset from the pixel in its padded row
        int32_t coefficient;
    };
    Tap taps[25];
    int tapCount = 0;
    int64_t lowest64 = 0, highest64 = 0;
    for (int r = 0; r < kernel.height; ++r)
        for (int c = 0; c < kernel.width; ++c) {
            const int32_t k = kernel.coefficients[r * kernel.width + c];
            if (k == 0)
                continue;
            taps[tapCount++] = Tap{r, 4 * static_cast<ptrdiff_t>(c - hw), k};
            (k < 0 ? lowest64 : highest64) += int64_t{k} * 255;
        }
    // Every possible sum gets a table entry; absurd kernels are refused.
    if (highest64 - lowest64 > (int64_t{1} << 24))
        return false;
    const int32_t lowest = static_cast<int32_t>(lowest64), highest = static_cast<int32_t>(highest64);

    std::vector<uint8_t> window, table;
    try {
        window.resize(pstride * static_cast<size_t>(kh));
        table.resize(static_cast<size_t>(highest - lowest) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    strength = std::clamp(strength, 0, 100);
    for (int32_t s = lowest; s <= highest; ++s) {
        // Only for a strength of 0 does the unfiltered value not matter; otherwise the table
        // holds the filtered value before mixing, and the mix is done per byte below.
        const int32_t v = s / kernel.divisor + kernel.bias;
        table[static_cast<size_t>(s - lowest)] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
    std::vector<int32_t> rawTable;
    if (strength != 0) {
        try {
            rawTable.resize(table.size());
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int32_t s = lowest; s <= highest; ++s)
            rawTable[static_cast<size_t>(s - lowest)] = s / kernel.divisor + kernel.bias;
    }

    // Padded row p (source row p - hh, clamped) lives in slot p % kh of the window.
    auto padRow = [&](int p) {
        const uint8_t* src = view.Row(std::clamp(p - hh, 0, view.height - 1));
        uint8_t* d = window.data() + pstride * static_cast<size_t>(p % kh);
        for (int x = 0; x < pw; ++x, d += 4) {
            const uint8_t* s = src + Bytes * static_cast<size_t>(std::clamp(x - hw, 0, view.width - 1));
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
            d[3] = Bytes == 4 ? s[3] : 255;
        }
    };
    for (int p = 0; p < kh - 1; ++p)
        padRow(p);

    const uint8_t* lut = table.data() - lowest;
    const int32_t* raw = rawTable.empty() ? nullptr : rawTable.data() - lowest;
    // Sums of one row, all four bytes of every pixel: each tap adds one contiguous run, which the
    // compiler turns into wide multiply-adds, twice as wide when every sum fits in 16 bits.
    auto filterRows = [&](auto zero) -> bool {
        using Acc = decltype(zero);
        std::vector<Acc> sums;
        try {
            sums.resize(4 * static_cast<size_t>(view.width));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const size_t n = sums.size();
        const uint8_t* rows[5];
        for (int y = 0; y < view.height; ++y) {
            // The row below the kernel's reach comes in; source row y + hh is not written yet.
            padRow(y + kh - 1);
            for (int r = 0; r < kh; ++r)
                rows[r] = window.data() + pstride * static_cast<size_t>((y + r) % kh) + 4 * static_cast<size_t>(hw);
            const uint8_t* centre = rows[hh];
            Acc* acc = sums.data();
            std::fill(acc, acc + n, Acc{0});
            for (int t = 0; t < tapCount; ++t) {
                const uint8_t* p = rows[taps[t].row] + taps[t].column;
                const Acc k = static_cast<Acc>(taps[t].coefficient);
                for (size_t i = 0; i < n; ++i)
                    acc[i] = static_cast<Acc>(acc[i] + k * p[i]);
            }
            if (progress && !progress->Add())
                return false;
            uint8_t* d = view.Row(y);
            for (int x = 0; x < view.width; ++x, d += Bytes, acc += 4) {
                const size_t at = 4 * static_cast<size_t>(x);
                const uint8_t* u = centre + at;
                if (!raw) {
                    for (int c = 0; c < Channels; ++c)
                        d[c] = lut[acc[c]];
                } else {
                    for (int c = 0; c < Channels; ++c) {
                        const int32_t v = (raw[acc[c]] * (100 - strength) + strength * u[c]) / 100;
                        d[c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
                    }
                }
                if (keepFlatAlpha) {
                    bool flat = true;
                    for (int t = 0; t < tapCount && flat; ++t)
                        flat = (rows[taps[t].row] + taps[t].column)[at + 3] == u[3];
                    if (flat)
                        d[3] = u[3];
                }
            }
        }
        return true;
    };
    // Every partial sum lies between the sums of the negative and of the positive coefficients.
    if (lowest >= INT16_MIN && highest <= INT16_MAX)
        return filterRows(int16_t{0});
    return filterRows(int32_t{0});
}

}  // namespace

const ConvolutionKernel* GetFilterKernel(int preset)
{
    if (preset < FILTER_SMOOTH || preset > FILTER_EMBOSS)
        return nullptr;
    return &kKernels[preset - 1];
}

bool ApplyConvolution(DeviceBitmap& bitmap, const ConvolutionKernel& kernel, int strength)
{
    if (bitmap.IsNull() || !KernelIsValid(kernel))
        return false;
    if (bitmap.IsMonochrome()) {
        DeviceBitmap colour = CopyBitmapForDisplay(bitmap);
        if (colour.IsNull() || !ApplyConvolution(colour, kernel, strength))
            return false;
        return BitBlt(bitmap, 0, 0, bitmap.Width(), bitmap.Height(), colour, 0, 0);
    }
    const PixelView view{bitmap.ScanLine(bitmap.Height() - 1), -static_cast<ptrdiff_t>(bitmap.BytesPerLine()),
                         bitmap.Width(), bitmap.Height()};
    return Convolve<4, 4>(view, kernel, strength);
}

bool FilterSmooth(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[0], 0); }
bool FilterSmoothMore(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[1], 0); }
bool FilterBlur(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[2], 0); }
bool FilterBlurMore(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[3], 0); }
bool FilterSharpen(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[4], 0); }
bool FilterSharpenMore(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[5], 0); }
bool FilterDetails(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[6], 0); }
bool FilterFindEdges(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[7], 0); }
bool FilterEnhanceEdges(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[8], 0); }
bool FilterEnhanceEdgesMore(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[9], 0); }
bool FilterContour(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[10], 0); }
bool FilterEmboss(DeviceBitmap& bitmap) { return ApplyConvolution(bitmap, kKernels[11], 0); }

bool ApplyFilterStrength(DeviceBitmap& bitmap, int level, int amount)
{
    level = std::clamp(level, 0, 20);
    amount = std::clamp(amount, 0, 100);
    int n;
    const ConvolutionKernel* kernel;
    if (level < 10) {
        n = 10 - level;
        kernel = &kKernels[FILTER_SMOOTH - 1];
    } else {
        n = level - 10;
        kernel = &kKernels[FILTER_DETAILS - 1];
    }
    const int strength = (100 - amount) + amount * (100 - 10 * n) / 100;
    return ApplyConvolution(bitmap, *kernel, strength);
}

bool ApplyFilterToDib(PackedDib& dib, int preset, int left, int top, int right, int bottom, bool showProgress)
{
    const ConvolutionKernel* kernel = GetFilterKernel(preset);
    orv::DibRows rows;
    if (!kernel || !orv::OpenDibRows(dib, rows) || (rows.bitCount != 24 && rows.bitCount != 32))
        return false;
    if (left == -1 || top == -1 || right == -1 || bottom == -1) {
        left = 0;
        top = 0;
        right = rows.width - 1;
        bottom = rows.height - 1;
    }
    if (left < 0 || top < 0 || right < left || bottom < top || right >= rows.width || bottom >= rows.height)
        return false;
    const size_t bpp = static_cast<size_t>(rows.bitCount / 8);
    // The region's bottom row is its first stored row.
    uint8_t* bits = const_cast<uint8_t*>(rows.Row(rows.height - 1 - bottom)) + bpp * static_cast<size_t>(left);
    const PixelView view{bits, static_cast<ptrdiff_t>(rows.stride), right - left + 1, bottom - top + 1};
    BeginBusyCursor(false);
    RowProgress progress(showProgress && int64_t{view.width} * view.height > kPictureProgressPixels,
                         static_cast<uint32_t>(view.height));
    const bool ok = rows.bitCount == 32 ? Convolve<4, 4>(view, *kernel, 0, true, &progress)
                                        : Convolve<3, 3>(view, *kernel, 0, false, &progress);
    EndBusyCursor();
    return ok;
}
