// Hands arbitrary bytes, as a packed bitmap block (an icon image in resource form, a clipboard
// or file bitmap), to the pixel kernels that read such blocks: the splits into bitmap pairs, the
// alpha drawing, the adjustments, the flood fill and colour to transparency.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "image/AlphaBlend.h"
#include "image/ColorAdjust.h"
#include "image/DeviceBitmap.h"
#include "image/FloodFill.h"
#include "image/MaskConversions.h"
#include "image/PackedDib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    PackedDib dib = PackedDib::Allocate(size);
    std::memcpy(dib.Data(), data, size);

    DeviceBitmap a, b;
    (void)DibToImageAndMask(dib, a, b, 0xFFFFFF, 6);
    (void)Dib32ToImageOverWhiteAndMask(dib, a, b);
    (void)Dib32ToImageAndAlpha(dib, a, b, false);
    (void)Dib32ToImageAndAlpha(dib, a, b, true);
    (void)Dib32ToBitmap(dib, a);
    (void)AlphaToMaskDib(dib);
    (void)FlattenDibOnColor(dib, 0x336699);

    DeviceBitmap target = DeviceBitmap::Create(16, 16, 32);
    (void)AlphaBlendDibWithOpacity(target, -3, 2, 0, 0, dib, 1, 1, 0, 0, 128);
    (void)AlphaBlendDibStretched(target, 0, 0, 16, 16, dib, 0, 0, 0, 0);
    (void)CopyDib32ToDC(target, 5, 5, 0, 0, dib, 0, 0, 0, 0);

    // Pixel walks over the whole picture: keep them to small pictures.
    if (size <= 64 * 1024) {
        (void)InvertDibColors(dib, 0, 0, 3, 3);
        (void)AdjustDibOpacity(dib, -40);
        (void)FloodFillDib(dib, 1, 1, 30);
        (void)MakeColorTransparentAt(dib, 0, 0, true, 30);
    }
    return 0;
}
