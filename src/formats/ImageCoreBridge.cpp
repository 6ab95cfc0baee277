/*
 * Converts bitmaps between depths and finds colour tables for them. Each conversion opens its
 * source through DibRows and fills a newly created bitmap row for row, so the source stays as it
 * was. Table requests go through one file-wide function pointer and fall back to the median cut
 * while it is null. That pointer has no lock, so it should be set before other threads ask for
 * tables.
 */
#include "formats/ImageCoreBridge.h"

#include <algorithm>
#include <memory>

#include "image/DepthConversion.h"
#include "image/DibRows.h"

namespace orv {

PackedDib ConvertTo24OverColor(const PackedDib& dib, uint32_t matte) {
    DibInfo info;
    if (!GetDibInfo(dib, info)) return nullptr;
    // Only 32-bit pixels carry alpha, so matte plays no part for the other depths.
    if (info.bitCount != 32) {
        if (info.bitCount != 1 && info.bitCount != 4 && info.bitCount != 8 && info.bitCount != 24) return nullptr;
        return ConvertDibTo24(dib);
    }
    auto rows = std::make_unique<DibRows>();
    if (!OpenDibRows(dib, *rows)) return nullptr;
    PackedDib out = CreateDib(rows->width, rows->height, 24);
    if (!out) return nullptr;
    // A matte of 0x00FF8000 gives 255, 128, 0, in the byte order of the pixels.
    const int bg[3] = {static_cast<int>((matte >> 16) & 0xFF), static_cast<int>((matte >> 8) & 0xFF),
                       static_cast<int>(matte & 0xFF)};  // blue, green, red
    uint8_t* bits = GetDibBits(out.Data());
    const size_t stride = DibRowBytes(rows->width, 24);
    for (int r = 0; r < rows->height; ++r) {
        const uint8_t* src = rows->Row(r);
        uint8_t* dst = bits + stride * static_cast<size_t>(r);
        for (int x = 0; x < rows->width; ++x) {
            const int a = src[4 * x + 3];
            // The division drops the fraction: 100 over 200 at alpha 128 gives 38200 / 255 = 149.
            // Alpha 0 gives the matte and 255 the source exactly.
            for (int c = 0; c < 3; ++c) dst[3 * x + c] = static_cast<uint8_t>((bg[c] * (255 - a) + src[4 * x + c] * a) / 255);
        }
    }
    return out;
}

namespace {
OptimalPaletteFn g_optimal = nullptr;

struct Bucket {
    uint8_t key[3];  // 5-bit red, green, blue
    uint32_t count;
    // Sums of the full 8-bit values, in key order, so that the final averages are finer than the
    // 5-bit keys.
    uint64_t sum[3];
};
}  // namespace

void SetOptimalPaletteFunction(OptimalPaletteFn fn) { g_optimal = fn; }

std::vector<RGBQUAD> OptimalPaletteFor(const PackedDib& dib24, int count) {
    return g_optimal ? g_optimal(dib24, count) : MedianCutPalette(dib24, count);
}

// Returns an empty table for a count of 0 or less or a bitmap that is not 24-bit, and fewer than
// count colours when the picture fills fewer buckets.
std::vector<RGBQUAD> MedianCutPalette(const PackedDib& dib24, int count) {
    auto rows = std::make_unique<DibRows>();
    if (count <= 0 || !OpenDibRows(dib24, *rows) || rows->bitCount != 24) return {};
    std::vector<Bucket> grid(32 * 32 * 32, Bucket{{0, 0, 0}, 0, {0, 0, 0}});
    for (int r = 0; r < rows->height; ++r) {
        const uint8_t* p = rows->Row(r);
        for (int x = 0; x < rows->width; ++x, p += 3) {
            // Red 200, green 100, blue 50 reduce to 25, 12, 6 and land in bucket 25990; the loop
            // below takes the key back out of that index.
            Bucket& b = grid[(static_cast<size_t>(p[2] >> 3) << 10) | (static_cast<size_t>(p[1] >> 3) << 5) | (p[0] >> 3)];
            b.count++;
            b.sum[0] += p[2];
            b.sum[1] += p[1];
            b.sum[2] += p[0];
        }
    }
    std::vector<Bucket> used;
    for (size_t i = 0; i < grid.size(); ++i) {
        if (!grid[i].count) continue;
        Bucket b = grid[i];
        b.key[0] = static_cast<uint8_t>(i >> 10);
        b.key[1] = static_cast<uint8_t>((i >> 5) & 31);
        b.key[2] = static_cast<uint8_t>(i & 31);
        used.push_back(b);
    }
    // A range of `used`, end excluded. The boxes divide `used` without gaps or overlap, so sorting
    // inside one leaves the others intact.
    struct Box {
        size_t begin, end;
        uint64_t population;
    };
    std::vector<Box> boxes;
    if (!used.empty()) {
        uint64_t total = 0;
        for (const Bucket& b : used) total += b.count;
        boxes.push_back({0, used.size(), total});
    }
    while (static_cast<int>(boxes.size()) < count) {
        // Split the most populous box that holds more than one bucket, at its median along
        // its longest side.
        int pick = -1;
        for (size_t i = 0; i < boxes.size(); ++i)
            if (boxes[i].end - boxes[i].begin > 1 && (pick < 0 || boxes[i].population > boxes[static_cast<size_t>(pick)].population))
                pick = static_cast<int>(i);
        if (pick < 0) break;
        // A copy, because the entry is overwritten below while the old end and population are
        // still needed.
        Box box = boxes[static_cast<size_t>(pick)];
        int lo[3] = {31, 31, 31}, hi[3] = {0, 0, 0};
        for (size_t i = box.begin; i < box.end; ++i)
            for (int c = 0; c < 3; ++c) {
                lo[c] = std::min<int>(lo[c], used[i].key[c]);
                hi[c] = std::max<int>(hi[c], used[i].key[c]);
            }
        int axis = 0;
        for (int c = 1; c < 3; ++c)
            if (hi[c] - lo[c] > hi[axis] - lo[axis]) axis = c;
        std::sort(used.begin() + static_cast<long>(box.begin), used.begin() + static_cast<long>(box.end),
                  [axis](const Bucket& a, const Bucket& b) { return a.key[axis] < b.key[axis]; });
        uint64_t acc = 0;
        // Stopping before the last bucket keeps both halves non-empty. Counts 5, 3, 2 split after
        // the first, since 5 * 2 reaches the population of 10.
        size_t split = box.begin + 1;
        for (size_t i = box.begin; i < box.end - 1; ++i) {
            acc += used[i].count;
            split = i + 1;
            if (acc * 2 >= box.population) break;
        }
        const uint64_t first = acc;
        boxes[static_cast<size_t>(pick)] = {box.begin, split, first};
        boxes.push_back({split, box.end, box.population - first});
    }
    std::vector<RGBQUAD> table;
    for (const Box& box : boxes) {
        uint64_t sum[3] = {0, 0, 0}, n = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            n += used[i].count;
            for (int c = 0; c < 3; ++c) sum[c] += used[i].sum[c];
        }
        RGBQUAD q;
        // Rounds to nearest: a sum of 10 over 4 pixels gives 12 / 4 = 3. Each box holds a bucket
        // with pixels, so n is not 0.
        q.rgbRed = static_cast<uint8_t>((sum[0] + n / 2) / n);
        q.rgbGreen = static_cast<uint8_t>((sum[1] + n / 2) / n);
        q.rgbBlue = static_cast<uint8_t>((sum[2] + n / 2) / n);
        table.push_back(q);
    }
    return table;
}

}  // namespace orv

namespace orv {

// An index outside 0 to 255, such as -1, matches no pixel and leaves the picture opaque.
// Transparent pixels keep their table colour.
PackedDib ExpandToAlpha32(const PackedDib& dib8, int transparentIndex) {
    auto rows = std::make_unique<DibRows>();
    if (!OpenDibRows(dib8, *rows) || rows->bitCount != 8) return nullptr;
    PackedDib out = CreateDib(rows->width, rows->height, 32);
    if (!out) return nullptr;
    uint8_t* bits = GetDibBits(out.Data());
    const size_t stride = DibRowBytes(rows->width, 32);
    for (int r = 0; r < rows->height; ++r) {
        const uint8_t* src = rows->Row(r);
        uint8_t* dst = bits + stride * static_cast<size_t>(r);
        for (int x = 0; x < rows->width; ++x) {
            const RGBQUAD& q = rows->table[src[x]];
            dst[4 * x + 0] = q.rgbBlue;
            dst[4 * x + 1] = q.rgbGreen;
            dst[4 * x + 2] = q.rgbRed;
            dst[4 * x + 3] = src[x] == transparentIndex ? 0 : 255;
        }
    }
    return out;
}

}  // namespace orv
