// Packed bitmaps from outside (clipboard, readers) through the depth conversions, pixel reads,
// scalers and reductions: any block must give a result or null, never a bad read.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/DepthConversion.h"
#include "image/DisplayScaling.h"
#include "image/ErrorDiffusion.h"
#include "image/FixedPalettes.h"
#include "image/PixelAccess.h"

// Copies the input unchanged into one packed block, so header fields, colour table and pixels are
// all arbitrary. The same block then goes to each conversion in turn. Results are dropped without
// a check: a run fails only by crashing or by a sanitizer report.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    PackedDib dib = PackedDib::Allocate(size);
    if (!dib)
        return 0;
    std::memcpy(dib.Data(), data, size);

    PackedDib wide = ConvertDibTo24(dib);
    PackedDib opaque = ConvertDibTo32Opaque(dib);
    (void)DibHasAlpha(dib);
    uint8_t r, g, b, a;
    (void)GetDibPixel(dib, 1, 2, r, g, b, a);
    int ir, ig, ib, ia;
    GetDibPixelRgba(dib, 0, 0, &ir, &ig, &ib, &ia);
    PackedDib scaled = ScaleDibTo24(dib, 7, 5);
    PackedDib rect = ScaleDibRect(dib, 3, 3, 1, 1, 2, 2);
    PackedDib cell = CutFilmstripCell(dib, 2, 2, 3);
    // The argument ranges from 2 to 5 with the input's length: 7 bytes give 7 % 4 + 2 = 5.
    PackedDib fixed = ReduceDibTo8Fixed(dib, size % 4 + 2);
    PackedDib mono = ConvertDibTo1Bit(dib);
    PackedDib small = ReduceDibTo8Scaled(dib, 5, 4, FIXED_PALETTE_DISPLAY);
    const Palette vga = CreateVgaPalette();
    PackedDib diffused = DiffuseDibToPalette(dib, vga, 16, true);
    // Four colours of three bytes each.
    const uint8_t rgb[12] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255};
    int transparent = 1;
    PackedDib mapped = MapDib32ToColorTable(dib, 2, rgb, &transparent);
    return 0;
}
