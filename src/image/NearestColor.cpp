#include "image/NearestColor.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

constexpr int kCacheSize = 32768;

// One cache per thread: a search never spans threads, and two threads reducing pictures at the
// same time must not read each other's answers.
thread_local std::unique_ptr<int16_t[]> t_cache;

inline int Clamp255(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

inline int Distance(const PaletteSearchEntry& e, int r, int g, int b)
{
    const int dr = e.red - r;
    const int dg = e.green - g;
    const int db = e.blue - b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

bool BeginNearestColorSearch(PaletteSearchEntry* table, int count)
{
    if (!t_cache)
        t_cache.reset(new (std::nothrow) int16_t[kCacheSize]);
    if (t_cache)
        std::fill_n(t_cache.get(), kCacheSize, int16_t(-1));
    if (table && count > 1) {
        std::sort(table, table + std::min(count, 256), [](const PaletteSearchEntry& a, const PaletteSearchEntry& b) {
            if (a.red != b.red)
                return a.red < b.red;
            if (a.green != b.green)
                return a.green < b.green;
            return a.blue < b.blue;
        });
    }
    return t_cache != nullptr;
}

void EndNearestColorSearch()
{
    t_cache.reset();
}

int NearestPaletteIndex(int red, int green, int blue, const PaletteSearchEntry* table, int count)
{
    return orv::NearestPaletteIndexCached(t_cache.get(), red, green, blue, table, count);
}

namespace orv {

int16_t* NearestColorCache()
{
    return t_cache.get();
}

int NearestPaletteIndexCached(int16_t* cache, int red, int green, int blue,
                              const PaletteSearchEntry* table, int count)
{
    if (!table || count < 1)
        return 0;
    if (count > 256)
        count = 256;
    const int r = Clamp255(red);
    const int g = Clamp255(green);
    const int b = Clamp255(blue);
    const int key = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    if (cache && cache[key] >= 0 && cache[key] < count)
        return cache[key];

    // Halving on red: an exact red match, or the first entry whose red is not below the wanted one.
    int low = 0;
    int high = count - 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (table[middle].red == r) {
            low = middle;
            break;
        }
        if (table[middle].red < r)
            low = middle + 1;
        else
            high = middle;
    }
    const int start = low;
    int best = Distance(table[start], r, g, b);
    int result = start;

    // Walk outwards; in each direction the red distance only grows, so a walk ends as soon as the
    // red distance alone reaches the best distance.
    int lower = start - 1;
    int upper = start + 1;
    while (best > 0 && (lower >= 0 || upper < count)) {
        if (lower >= 0) {
            const PaletteSearchEntry& e = table[lower];
            const int d = Distance(e, r, g, b);
            if (d < best) {
                best = d;
                result = lower;
            }
            const int dr = e.red - r;
            if (dr * dr < best)
                --lower;
            else
                lower = -1;
        }
        if (upper < count) {
            const PaletteSearchEntry& e = table[upper];
            const int d = Distance(e, r, g, b);
            if (d < best) {
                best = d;
                result = upper;
            }
            const int dr = e.red - r;
            if (dr * dr < best)
                ++upper;
            else
                upper = count;
        }
    }
    if (cache)
        cache[key] = int16_t(result);
    return result;
}

}  // namespace orv
