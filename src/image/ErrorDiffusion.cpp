/*
 * Turns 24- and 32-bit pictures into 8-bit ones by picking, for each pixel, an entry of a colour
 * table, with or without spreading the error to neighbours. The two conversions that build a new
 * bitmap fill its colour table and a parallel search table, open a nearest-colour search over the
 * latter, and then walk the rows in storage order. Diffusion itself runs in DiffuseRows, which
 * gets the source rows and the colour choice as callbacks and reads the shared tables built here
 * once. The mapping from a device bitmap uses none of this and compares every palette entry by
 * itself.
 */
#include "image/ErrorDiffusion.h"

#include "image/DeviceBitmap.h"
#include "image/DibRows.h"
#include "image/NearestColor.h"
#include "image/RowProgress.h"

#include <cstdlib>

namespace orv {

const DiffusionTables& GetDiffusionTables()
{
    static const DiffusionTables tables = [] {
        DiffusionTables t{};
        for (int e = -256; e < 256; ++e) {
            // Negative errors are negated, rounded and negated back because integer division cuts
            // toward zero: for k = 7 and e = -10 this gives -((70 + 8) / 16) = -4, the mirror of
            // +4 for e = 10, where (-70 + 8) / 16 would give -3.
            auto share = [e](int k) { return e >= 0 ? (k * e + 8) / 16 : -((k * -e + 8) / 16); };
            t.seven[e + 256] = share(7);
            t.five[e + 256] = share(5);
            t.three[e + 256] = share(3);
            t.one[e + 256] = share(1);
        }
        return t;
    }();
    return tables;
}

}  // namespace orv

void InitDiffusionTables()
{
    // The call matters only for its side effect of building the tables; the returned reference is
    // not needed.
    orv::GetDiffusionTables();
}

namespace {

// Ends the nearest-colour search when a conversion leaves, whichever way it leaves.
struct SearchScope {
    SearchScope(PaletteSearchEntry* table, int count) { BeginNearestColorSearch(table, count); }
    ~SearchScope() { EndNearestColorSearch(); }
    SearchScope(const SearchScope&) = delete;
    SearchScope& operator=(const SearchScope&) = delete;
};

}  // namespace

PackedDib DiffuseDibToPalette(const PackedDib& dib, const Palette& palette, int count, bool dither, bool showProgress)
{
    orv::DibRows src;
    if (!orv::OpenDibRows(dib, src) || src.bitCount != 24 || palette.IsNull())
        return nullptr;
    PackedDib out = CreateDib(src.width, src.height, 8);
    if (!out)
        return nullptr;
    // A count beyond the palette's own entries is kept, so the black filler slots after its end
    // then take part in the search too.
    count = count < 1 ? 1 : (count > 256 ? 256 : count);

    RGBQUAD* table = orv::DibTableOf(out);
    PaletteSearchEntry search[256];
    for (int i = 0; i < 256; ++i) {
        PALETTEENTRY e{};
        if (i < palette.GetEntryCount())
            e = palette.entries[static_cast<size_t>(i)];
        table[i] = RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
        search[i] = PaletteSearchEntry{e.peRed, e.peGreen, e.peBlue, static_cast<uint8_t>(i)};
    }
    // Declared after the search table so that it is destroyed before it: every return below ends
    // the search while the table still exists.
    SearchScope scope(search, count);
    InitDiffusionTables();
    int16_t* cache = orv::NearestColorCache();

    size_t dstStride = 0;
    uint8_t* dstBits = orv::DibPixelsOf(out, dstStride);
    const int width = src.width;
    // The product is taken in 64 bits, as width times height may not fit an int.
    RowProgress progress(showProgress && int64_t{width} * src.height > kPictureProgressPixels,
                         static_cast<uint32_t>(src.height));
    if (!dither) {
        for (int y = 0; y < src.height; ++y) {
            if (!progress.Add())
                return nullptr;
            const uint8_t* s = src.Row(y);
            uint8_t* d = dstBits + dstStride * static_cast<size_t>(y);
            // The search receives the table writable, so the pixel comes from the index stored in
            // the entry found and not from the position returned.
            for (int x = 0; x < width; ++x, s += 3)
                d[x] = search[orv::NearestPaletteIndexCached(cache, s[2], s[1], s[0], search, count)].index;
        }
        return out;
    }
    // DiffuseRows asks for a row before it diffuses the one stored ahead of it, since errors are
    // added into the values written here. They are ints because those sums may leave 0..255.
    auto fill = [&src, width, &progress](int storedRow, int32_t* rgb) {
        // A stop is seen by DiffuseRows itself, between its rows.
        (void)progress.Add();
        const uint8_t* s = src.Row(storedRow);
        for (int x = 0; x < width; ++x, s += 3, rgb += 3) {
            rgb[0] = s[2];
            rgb[1] = s[1];
            rgb[2] = s[0];
        }
    };
    // Hands back the colour of the entry taken as well as its index; the kernel subtracts it from
    // the wanted colour to get the error it spreads.
    auto choose = [&search, cache, count](int r, int g, int b, int* chosen) {
        const PaletteSearchEntry& e = search[orv::NearestPaletteIndexCached(cache, r, g, b, search, count)];
        chosen[0] = e.red;
        chosen[1] = e.green;
        chosen[2] = e.blue;
        return e.index;
    };
    if (!orv::DiffuseRows(width, src.height, dstBits, dstStride, fill, choose))
        return nullptr;
    return out;
}

PackedDib MapDib32ToColorTable(const PackedDib& dib, int bits, const uint8_t* rgbTable, int* transparentIndex)
{
    orv::DibRows src;
    if (!orv::OpenDibRows(dib, src) || src.bitCount != 32 || bits < 1 || bits > 8 || !rgbTable)
        return nullptr;
    PackedDib out = CreateDib(src.width, src.height, 8);
    if (!out)
        return nullptr;
    const int n = 1 << bits;
    // A transparent index outside the table names no colour of it.
    int transparent = transparentIndex ? *transparentIndex : -1;
    if (transparent < 0 || transparent >= n)
        transparent = -1;

    RGBQUAD* table = orv::DibTableOf(out);
    int j = 0;
    for (int i = 0; i < 256; ++i) {
        if (i < n) {
            // Leaving the transparent entry out moves the later ones down by one. With bits = 2
            // and transparent 1, source entries 0, 2 and 3 land in slots 0, 1 and 2, and slot 3 is
            // set after the loop.
            if (i == transparent)
                continue;
            const uint8_t* c = rgbTable + 3 * i;
            table[j++] = RGBQUAD{c[2], c[1], c[0], 0};
        } else {
            table[j++] = RGBQUAD{};
        }
    }
    int searched = n;
    int resultIndex = -1;
    if (transparent >= 0) {
        // The loop skipped one entry and so ended at slot 254. The order of these two writes
        // counts for bits = 8, where n - 1 is also 255 and the transparent colour must be the one
        // that stays.
        table[255] = RGBQUAD{};
        const uint8_t* c = rgbTable + 3 * transparent;
        table[n - 1] = RGBQUAD{c[2], c[1], c[0], 0};
        resultIndex = n - 1;
        // The transparent slot is kept out of the search, so an opaque pixel of the same colour
        // gets another entry.
        searched = n - 1;
    }
    // Written only once the output exists; when the function returns null the caller's value is
    // untouched.
    if (transparentIndex)
        *transparentIndex = resultIndex;

    PaletteSearchEntry search[256];
    for (int i = 0; i < searched; ++i)
        search[i] = PaletteSearchEntry{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, static_cast<uint8_t>(i)};
    SearchScope scope(search, searched);
    int16_t* cache = orv::NearestColorCache();

    size_t dstStride = 0;
    uint8_t* dstBits = orv::DibPixelsOf(out, dstStride);
    // For a full table without a transparent colour the slot number 256 is stored as 0.
    const uint8_t transparentSlot = static_cast<uint8_t>(searched);
    for (int y = 0; y < src.height; ++y) {
        const uint8_t* s = src.Row(y);
        uint8_t* d = dstBits + dstStride * static_cast<size_t>(y);
        for (int x = 0; x < src.width; ++x, s += 4) {
            // Without a transparent colour the slot is n, the first one after the table: for bits
            // = 4 that is 16, which was filled with black above.
            if (s[3] < 128)
                d[x] = transparentSlot;
            else if (searched > 0)
                d[x] = search[orv::NearestPaletteIndexCached(cache, s[2], s[1], s[0], search, searched)].index;
            else
                d[x] = 0;
        }
    }
    return out;
}

void MapDibToPaletteIndices(PackedDib& dib, const DeviceBitmap& bitmap, const Palette& palette)
{
    orv::DibRows rows;
    if (!orv::OpenDibRows(dib, rows) || rows.bitCount != 8 || palette.IsNull())
        return;
    const int count = palette.GetEntryCount() < 256 ? palette.GetEntryCount() : 256;
    // The row view is read only here, so the writable pointer is rebuilt from the offset of the
    // pixels within the block.
    uint8_t* bits = dib.Data() + (rows.bits - dib.Data());
    for (int y = 0; y < rows.height; ++y) {
        uint8_t* d = bits + rows.stride * static_cast<size_t>(y);
        for (int x = 0; x < rows.width; ++x) {
            // Stored rows run from the bottom up while the device bitmap counts from the top,
            // hence the mirrored row.
            const uint32_t c = bitmap.GetPixel(x, rows.height - 1 - y);
            const int r = c & 0xFF;
            const int g = (c >> 8) & 0xFF;
            const int b = (c >> 16) & 0xFF;
            // Above the largest possible sum, 3 * 255 = 765, so the first entry is always
            // accepted. With an empty palette the pixel becomes 0.
            int best = 10000;
            int bestIndex = 0;
            for (int i = 0; i < count; ++i) {
                const PALETTEENTRY& e = palette.entries[static_cast<size_t>(i)];
                const int sum = std::abs(e.peRed - r) + std::abs(e.peGreen - g) + std::abs(e.peBlue - b);
                if (sum < best) {
                    best = sum;
                    bestIndex = i;
                }
            }
            d[x] = static_cast<uint8_t>(bestIndex);
        }
    }
}
