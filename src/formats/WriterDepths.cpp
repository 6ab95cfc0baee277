/*
 * Answers which bit depths each file kind's writer takes, and converts a picture that does not
 * fit. The test, the HasWriter shortcut and the conversion all rest on one table, so a change
 * there reaches the three together. The conversion first tries the picture as it is, then flattens
 * alpha, then widens to 24 bits, and ends at 32 bits.
 */
#include "formats/WriterDepths.h"

#include "image/CropCanvas.h"
#include "image/DepthConversion.h"
#include "image/PackedDib.h"
#include "util/FileTypes.h"

bool WriterTakesDepth(int fileKind, int bits)
{
    const bool indexedOrRgb = bits == 1 || bits == 4 || bits == 8 || bits == 24;
    switch (fileKind) {
    case FILEKIND_BMP: return indexedOrRgb || bits == 16 || bits == 32;
    case FILEKIND_JPEG: return indexedOrRgb;
    case FILEKIND_PNG:
    case FILEKIND_GIF:
    case FILEKIND_JP2: return indexedOrRgb || bits == 32;
    case FILEKIND_PSD: return bits == 32;
    default: return false;
    }
}

bool HasWriter(int fileKind) { return WriterTakesDepth(fileKind, 24) || WriterTakesDepth(fileKind, 32); }

bool PrepareDibForWriter(const PackedDib& dib, int fileKind, uint32_t background, PackedDib& converted)
{
    converted = nullptr;
    if (!dib || !HasWriter(fileKind))
        return false;
    const int bits = GetDibBitCount(dib.Data());
    if (WriterTakesDepth(fileKind, bits))
        return true;
    if (bits == 32) {
        // Only a writer without alpha refuses 32 bits.
        converted = ConvertDibTo24OverColor(dib, background);
        return static_cast<bool>(converted);
    }
    PackedDib wide = bits == 1 || bits == 4 || bits == 8 || bits == 24 ? nullptr : ConvertDibTo24(dib);
    const PackedDib& source = wide ? wide : dib;
    if (WriterTakesDepth(fileKind, GetDibBitCount(source.Data()))) {
        converted = std::move(wide);
        return static_cast<bool>(converted);
    }
    // PSD takes 32 bits alone: an 8-bit picture comes straight here, a 16-bit one by way of its
    // 24-bit copy.
    converted = ConvertDibTo32(source, false, 0);
    return static_cast<bool>(converted);
}
