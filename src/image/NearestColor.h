#pragma once
// Nearest palette entry of an RGB colour: a palette sorted by red, searched outwards from the
// red match and pruned by the red distance, with a 5-5-5 answer cache per search.

#include <cstdint>

// One palette entry in a search table; `index` carries the entry's position in the unsorted
// palette through the sort.
struct PaletteSearchEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
    uint8_t index;
};

// Clears the answer cache (allocating it on first use) and sorts the first `count` entries of
// the table by red, green, blue. False only when the cache cannot be allocated; the search then
// still works, uncached.
bool BeginNearestColorSearch(PaletteSearchEntry* table, int count);

// Position (0..count-1) in the sorted table of the entry nearest to the colour; components are
// clamped to 0..255 first. Every colour of one 8x8x8 cell gets the answer computed for the first
// colour of that cell asked since the last BeginNearestColorSearch. A count below 1 gives 0.
int NearestPaletteIndex(int red, int green, int blue, const PaletteSearchEntry* table, int count);

// Frees the answer cache.
void EndNearestColorSearch();

namespace orv {

// The cache of the current thread's search (null outside Begin/End); for the kernels, which
// look it up once per picture instead of once per pixel.
int16_t* NearestColorCache();

// The search with an explicit cache (may be null).
int NearestPaletteIndexCached(int16_t* cache, int red, int green, int blue,
                              const PaletteSearchEntry* table, int count);

}  // namespace orv
