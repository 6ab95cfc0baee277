// CCursorObject: packed bitmaps into the pair at every depth (conversion, filmstrip cells,
// pasting), renderings of the pair into packed bitmaps, alpha transfers and palette replacement.

#include <algorithm>

#include "cursor/CursorModelSettings.h"
#include "cursor/CursorObject.h"
#include "image/AlphaBlend.h"
#include "image/ConvolutionFilters.h"
#include "image/CropCanvas.h"
#include "image/DepthConversion.h"
#include "image/DisplayPixels.h"
#include "image/DisplayScaling.h"
#include "image/ErrorDiffusion.h"
#include "image/FixedPalettes.h"
#include "image/MaskConversions.h"
#include "image/Octree.h"
#include "image/Resample.h"
#include "platform/core/Progress.h"

namespace {

// The table is built on the first call and shared by every later one, so callers get a reference
// that stays valid for the life of the program.
const Palette& VgaPalette() {
    static const Palette vga = CreateVgaPalette();
    return vga;
}

// Whether a 2-entry table holds just black and white, in either order.
bool IsBlackAndWhite(const Palette& table) {
    // Entries 0 and 1 are read without a count check, so the table passed in must hold at least
    // two.
    const auto is = [](const PALETTEENTRY& e, uint8_t v) { return e.peRed == v && e.peGreen == v && e.peBlue == v; };
    const PALETTEENTRY& a = table.entries[0];
    const PALETTEENTRY& b = table.entries[1];
    return (is(a, 0) && is(b, 255)) || (is(a, 255) && is(b, 0));
}

// A monochrome copy of a display-format mask (white stays white).
DeviceBitmap ToMonochrome(const DeviceBitmap& mask) {
    // Null comes back when the new bitmap can't be made, so callers test the result before using
    // it.
    if (mask.IsNull() || mask.IsMonochrome()) return CopyBitmap(mask);
    DeviceBitmap mono = DeviceBitmap::Create(mask.Width(), mask.Height(), 1);
    if (!mono.IsNull()) BitBlt(mono, 0, 0, mask.Width(), mask.Height(), mask, 0, 0);
    return mono;
}

// Whether mask pixel (x, y) is white: transparent or inverse.
bool MaskIsWhite(const DeviceBitmap& mask, int x, int y) {
    // A display-format mask is judged by its lowest byte alone, which is enough because the three
    // colour bytes of a mask are equal. The reading holds only for formats without alpha: in an
    // alpha format's grey mask the same white means opaque.
    return mask.IsMonochrome() ? mask.GetRaw(x, y) != 0 : (mask.GetRaw(x, y) & 0xFF) == 0xFF;
}

// Black or white in the display format.
bool IsBlackOrWhite(uint32_t raw) {
    raw &= 0x00FFFFFFu;
    return raw == 0 || raw == 0x00FFFFFFu;
}

// On false the outputs are left as they were. On true both sides are at least 1, which lets
// callers divide by them and subtract 1 for inclusive edges.
bool SizeOf(const PackedDib& dib, int& width, int& height, int& bits) {
    DibInfo info;
    if (!GetDibInfo(dib, info) || info.width <= 0 || info.height <= 0) return false;
    width = info.width;
    height = info.height;
    bits = info.bitCount;
    return true;
}

}  // namespace

// Either direction alone is enough to raise the strength. For a 32 x 32 format, a 256 x 256 source
// gives 256 / 5 = 51 and so 100; a 128 x 128 source gives 25, then 128 / 3 = 42, and so 75; a 64 x
// 64 source gives 12 and 21, and so 50.
int ResizeFilterStrength(int width, int height, int sourceWidth, int sourceHeight) {
    if (width <= sourceWidth / 5 || height <= sourceHeight / 5) return 100;
    if (width <= sourceWidth / 3 || height <= sourceHeight / 3) return 75;
    return 50;
}

// ---------------------------------------------------------------------------------------------
// Conversion of a packed bitmap into a pair of this format's kind

bool CCursorObject::ConvertDibToBitmaps(const PackedDib& source, DeviceBitmap& image, DeviceBitmap& mask, int width,
                                        int height, bool fit, int paletteMode, bool useKey, int keyTolerance,
                                        COLORREF key, const Palette* palette, bool dither) {
    int sw = 0, sh = 0, sbits = 0;
    if (width <= 0 || height <= 0 || !SizeOf(source, sw, sh, sbits)) return false;

    // An 8-bit source without a given palette offers its own colour table.
    Palette sourcePalette;
    // An empty palette counts as none, so the source's own table can still step in. That table is
    // held in a local declared outside the block because `given` may point at it until the
    // reduction below.
    const Palette* given = palette && !palette->IsNull() ? palette : nullptr;
    if (!given && sbits == 8) {
        sourcePalette = MakeDibPalette(source);
        if (!sourcePalette.IsNull()) given = &sourcePalette;
    }

    // The working copy: 24 or 32 bits; resampling and cropping refuse other depths (16 bits).
    PackedDib work = sbits > 8 ? CopyGlobalHandle(source) : ConvertDibTo24OverColor(source, kNoBackgroundColor);
    if (!work) return false;
    // Cropping takes inclusive edges, hence the - 1, and can't enlarge: a 16 x 16 source for a 32
    // x 32 pair stays 16 x 16 here and is extended near the end.
    if (fit)
        work = ResampleDib(work, width, height);
    else
        work = CropDib(work, 0, 0, std::min(width, sw) - 1, std::min(height, sh) - 1);
    // The depth is read again from the working copy, since the branches below go by what it now
    // holds and not by the depth of the source.
    int ww = 0, wh = 0, wbits = 0;
    if (!work || !SizeOf(work, ww, wh, wbits)) return false;

    // Everything is built in locals and handed over in the last lines, so a failure on the way
    // leaves the caller's pair and the format's palette as they were. Callers rely on this when
    // they pass m_bmpImage and m_bmpMask themselves.
    DeviceBitmap newImage, newMask;
    Palette newPalette;
    bool paletteChanged = false;
    // Alpha formats use neither the palette arguments nor the dithering nor the key tolerance;
    // just the key colour matters, and only for a source that brings no alpha of its own.
    if (m_bAlpha) {
        if (wbits == 32) {
            if (!Dib32ToImageAndAlpha(work, newImage, newMask, true)) return false;
        } else {
            PackedDib d32 = ConvertDibTo32(work, useKey, key);
            if (!d32 || !Dib32ToImageAndAlpha(d32, newImage, newMask, true)) return false;
        }
    } else {
        // Without useKey the passed colour is replaced by the no-key value, so whatever the caller
        // left in `key` can't make pixels transparent.
        const COLORREF splitKey = useKey ? key : kNoKeyColor;
        if (m_nBitCount == 24) {
            const bool ok = wbits == 32 ? Dib32ToImageOverWhiteAndMask(work, newImage, newMask)
                                        : DibToImageAndMask(work, newImage, newMask, splitKey, keyTolerance);
            if (!ok) return false;
        } else {
            // A 32-bit source is split by its alpha first; its mask is put aside.
            DeviceBitmap alphaMask;
            PackedDib colours;
            // The alpha has to be split off before the colours are reduced, because the reduced
            // picture has no room for it. The colours then go on at 24 bits like those of any
            // other source.
            if (wbits == 32) {
                DeviceBitmap colourPart;
                if (!Dib32ToImageOverWhiteAndMask(work, colourPart, alphaMask)) return false;
                colours = DdbToDibDepth(colourPart, 24);
            } else {
                colours = std::move(work);
            }
            if (!colours) return false;
            PackedDib reduced;
            if (m_nBitCount == 8) {
                // CONVERT_PALETTE_NONE leaves `reduced` null, which the expansion below takes as a
                // sign to use the full colours. PasteImpl needs them to work out one palette for
                // two pictures.
                if (paletteMode != CONVERT_PALETTE_NONE) {
                    if (paletteMode == CONVERT_PALETTE_GIVEN && given)
                        reduced = DiffuseDibToPalette(colours, *given, 256, dither);
                    else
                        reduced = ReduceDibToOptimal8(colours, dither, false);
                    if (!reduced) return false;
                    // The palette is read back from the reduced picture instead of copying
                    // `given`, so that it matches the table the pixels were really mapped to,
                    // whichever of the two reductions ran.
                    newPalette = MakeDibPalette(reduced);
                    paletteChanged = !newPalette.IsNull();
                }
            } else if (m_nBitCount == 4) {
                // The table the format is written with: a file's own colours, or the VGA ones.
                const Palette* own = WrittenPalette();
                reduced = DiffuseDibToPalette(colours, own ? *own : VgaPalette(), 16, dither);
                if (!reduced) return false;
            } else {
                // A 1-bit table with other colours, for instance dark blue and white, must be
                // mapped onto as it is. A black and white one, in either order, has the same two
                // colours as the fixed conversions and goes through them.
                const Palette* own = WrittenPalette();
                if (own && !IsBlackAndWhite(*own))
                    reduced = DiffuseDibToPalette(colours, *own, 2, dither);
                else
                    reduced = dither ? ReduceDibTo8Fixed(colours, FIXED_PALETTE_MONO) : ConvertDibTo1Bit(colours);
                if (!reduced) return false;
            }
            // The reduced picture is expanded again because the pair holds display-format pixels
            // at every depth; the reduction only limits which colours occur in it. `colours` is
            // moved from here and must not be used afterwards.
            PackedDib back = reduced ? ConvertDibTo24(reduced) : std::move(colours);
            if (!back || !DibToImageAndMask(back, newImage, newMask, splitKey, keyTolerance)) return false;
            // The mask just derived from the key is replaced by the one from the source's alpha.
            // The image has to be blackened under that mask first: a transparent pixel is black
            // under white, and any other colour there would be XORed onto the background when
            // drawn. The blackening also has to come before the move, which empties alphaMask.
            if (wbits == 32) {
                BlackenMaskedPixels(newImage, alphaMask);
                newMask = std::move(alphaMask);
            }
        }
        // Formats without alpha keep a monochrome mask, so whatever depth the split produced is
        // brought to one bit before the pair is handed out.
        newMask = ToMonochrome(newMask);
        if (newMask.IsNull()) return false;
    }

    // A source smaller than the size asked for lands at the top-left of a transparent pair.
    if (newImage.Width() != width || newImage.Height() != height) {
        DeviceBitmap fullImage = DeviceBitmap::Create(width, height, DeviceBitmap::kDisplayBits);
        DeviceBitmap fullMask = DeviceBitmap::Create(width, height, m_bAlpha ? DeviceBitmap::kDisplayBits : 1);
        if (fullImage.IsNull() || fullMask.IsNull()) return false;
        // The transparent fill must come before the two copies, which overwrite just the part the
        // source covers. With 16 x 16 in 32 x 32, columns and rows 16 to 31 stay transparent.
        MakeTransparent(fullImage, fullMask, 0, 0, width - 1, height - 1);
        BitBlt(fullImage, 0, 0, newImage.Width(), newImage.Height(), newImage, 0, 0);
        BitBlt(fullMask, 0, 0, newMask.Width(), newMask.Height(), newMask, 0, 0);
        newImage = std::move(fullImage);
        newMask = std::move(fullMask);
    }
    image = std::move(newImage);
    mask = std::move(newMask);
    // The palette belongs to the format even when the pair being filled is a floating one, so an
    // 8-bit paste changes m_palette through this line unless it asked for no reduction.
    if (paletteChanged) m_palette.Attach(std::move(newPalette));
    return true;
}

void CCursorObject::ApplyResizeFilter(int sourceWidth, int sourceHeight) {
    if (!ResizeFilterActive || m_nBitCount != 32) return;
    if (sourceWidth == m_nWidth && sourceHeight == m_nHeight) return;
    if (!CursorModelSettings().ApplyFilterToCreateCursorFromImage) return;
    // The setting is limited to 0 to 20, and the middle value 10 means no change, so the work is
    // skipped for it.
    const int level = std::clamp(CursorModelSettings().ApplyFilterToCreateCursorFromImageValue, 0, 20);
    if (level == 10) return;
    const int strength = ResizeFilterStrength(m_nWidth, m_nHeight, sourceWidth, sourceHeight);
    ApplyFilterStrength(m_bmpImage, level, strength);
    // The alpha gets half the strength of the colours in integer division: 100 becomes 50, 75
    // becomes 37 and 50 becomes 25.
    ApplyFilterStrength(m_bmpMask, level, strength / 2);
}

bool CCursorObject::SetFromDib(const PackedDib& source, bool dither) {
    // The selection stops being active even when the source turns out unreadable. The rectangle
    // and the floating pair are reset by InitFormatState, which is reached only on success.
    m_bSelectionActive = false;
    int sw = 0, sh = 0, sbits = 0;
    if (!SizeOf(source, sw, sh, sbits)) return false;
    if (!ConvertDibToBitmaps(source, m_bmpImage, m_bmpMask, m_nWidth, m_nHeight, true, CONVERT_PALETTE_OPTIMAL, false,
                             1, kNoKey, nullptr, dither))
        return false;
    ApplyResizeFilter(sw, sh);
    InitFormatState();
    return true;
}

bool CCursorObject::SetFromFilmstripCell(const PackedDib& source, int columns, int rows, int cell, bool dither) {
    m_bSelectionActive = false;
    int sw = 0, sh = 0, sbits = 0;
    if (!SizeOf(source, sw, sh, sbits)) return false;
    PackedDib converted;
    // The cell is cut from a 32-bit picture in either case; a source that already has that depth
    // is used directly, without a copy.
    if (sbits != 32) {
        converted = ConvertDibTo32(source, false, 0);
        if (!converted) return false;
    }
    PackedDib cut = CutFilmstripCell(sbits == 32 ? source : converted, columns, rows, cell);
    int cw = 0, ch = 0, cbits = 0;
    if (!SizeOf(cut, cw, ch, cbits)) return false;
    bool fit = false;
    // A cell larger in either direction is resampled to the format, a smaller one is put unscaled
    // on a canvas of the format's size, and an equal one is taken as it is. For a 32 x 32 format,
    // a 24 x 32 cell keeps its pixels, while a 48 x 16 cell is stretched to 32 x 32 and loses its
    // proportions.
    if (cw > m_nWidth || ch > m_nHeight) {
        fit = true;
    } else if (cw != m_nWidth || ch != m_nHeight) {
        PackedDib canvas = SetDibCanvasSize(cut, m_nWidth, m_nHeight);
        // If the canvas can't be made, stretching the cell serves instead, so the import still
        // gives a full picture.
        if (canvas)
            cut = std::move(canvas);
        else
            fit = true;
    }
    if (!ConvertDibToBitmaps(cut, m_bmpImage, m_bmpMask, m_nWidth, m_nHeight, fit, CONVERT_PALETTE_OPTIMAL, false, 1,
                             kNoKey, nullptr, dither))
        return false;
    ApplyResizeFilter(cw, ch);
    InitFormatState();
    return true;
}

namespace {

// A format without alpha shrunk into another format without alpha: a reduced pixel that covers
// any opaque pixel stays opaque, in the colour of the opaque pixels it covers, so that the
// one-pixel outlines such cursors are drawn with survive instead of falling under the alpha
// threshold. Null when the picture can't be reduced.
PackedDib ReduceKeepingOutlines(const PackedDib& rendering, int width, int height) {
    PackedDib reduced = ResampleDib(rendering, width, height);
    DibInfo info;
    if (!reduced || !GetDibInfo(reduced, info) || info.bitCount != 32) return nullptr;
    uint8_t* bits = GetDibBits(reduced.Data());
    for (int y = 0; y < info.height; ++y)
        for (int x = 0; x < info.width; ++x) {
            // Rows are rowBytes apart and pixels four bytes wide, with the alpha in the fourth
            // byte. The reference lets the next line change it in place.
            uint8_t& alpha = bits[static_cast<size_t>(y) * info.rowBytes + 4 * static_cast<size_t>(x) + 3];
            // Any trace of coverage counts: an averaged alpha of 40 becomes 255, and only 0 stays
            // transparent. Left at 40, the pixel could be lost when the alpha is turned into a
            // one-bit mask.
            alpha = alpha != 0 ? 255 : 0;
        }
    return reduced;
}

}  // namespace

bool CCursorObject::CopyFromFormat(const CCursorObject& other, bool dither) {
    CDIB rendering;
    // Asking for the whole picture merges the floating selection into a copy, so `other` keeps its
    // selection and its pair.
    other.GetDibWithAlpha(rendering, true);
    if (rendering.IsEmpty()) return false;
    PackedDib reduced;
    // Both formats must lack alpha and both sides must shrink. A copy from 32 x 32 to 16 x 32 goes
    // the plain way, as does one where the outline reduction gave null.
    if (!other.m_bAlpha && !m_bAlpha && m_nWidth < other.m_nWidth && m_nHeight < other.m_nHeight)
        reduced = ReduceKeepingOutlines(rendering.m_hDIB, m_nWidth, m_nHeight);
    const PackedDib& source = reduced ? reduced : rendering.m_hDIB;
    if (!SetFromDib(source, dither)) return false;
    InitFormatState();
    // The hot spot keeps its relative place, rounded down: x = 10 in a 32-wide format becomes 15
    // at 48 and 5 at 16, and x = 7 becomes 3 at 16. The product is formed in 64 bits so that it
    // can't overflow before the division.
    if (other.m_nWidth > 0 && other.m_nHeight > 0) {
        m_iconImage.m_wHotSpotX = static_cast<uint16_t>(int64_t{other.m_iconImage.m_wHotSpotX} * m_nWidth / other.m_nWidth);
        m_iconImage.m_wHotSpotY =
            static_cast<uint16_t>(int64_t{other.m_iconImage.m_wHotSpotY} * m_nHeight / other.m_nHeight);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Pasting

bool CCursorObject::RecolorOntoPalette(DeviceBitmap& image, const DeviceBitmap& mask, const Palette& palette,
                                       bool dither) const {
    // The picture goes to 24 bits, through the reduction and back into the image. m_palette is not
    // touched, so the caller must see to it that the format's palette is the one passed here. A
    // missing copy or reduction ends as false in TakeOpaqueColours.
    PackedDib colours = DdbToDibDepth(image, 24);
    PackedDib reduced = colours ? DiffuseDibToPalette(colours, palette, 256, dither) : PackedDib();
    return TakeOpaqueColours(image, mask, reduced);
}

bool CCursorObject::TakeOpaqueColours(DeviceBitmap& image, const DeviceBitmap& mask, const PackedDib& reduced) {
    PackedDib back = reduced ? ConvertDibTo24(reduced) : PackedDib();
    DeviceBitmap recoloured = back ? DibToDdb(back) : DeviceBitmap();
    // Only the image is compared with the reduced copy; the mask is read at the same coordinates,
    // so it must be at least as large as the image.
    if (recoloured.IsNull() || recoloured.Width() != image.Width() || recoloured.Height() != image.Height())
        return false;
    // Transparent and inverse pixels keep their black and white (the writer gives them entries of
    // their own); a screen-inverting pixel of another colour takes the table's, as it is written.
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x)
            if (MaskIsWhite(mask, x, y) && IsBlackOrWhite(image.GetRaw(x, y)))
                recoloured.SetRaw(x, y, image.GetRaw(x, y));
            else recoloured.SetRaw(x, y, recoloured.GetRaw(x, y) & 0x00FFFFFFu);
    // The old image is read throughout the loop and can be replaced only now. The failures above
    // therefore leave it unchanged.
    image = std::move(recoloured);
    return true;
}

void CCursorObject::KeepToWrittenTable() {
    if (m_bAlpha || (m_nBitCount != 1 && m_nBitCount != 4 && m_nBitCount != 8)) return;
    // The writer's own mapping, so that what is kept is exactly what it stores.
    const auto keep = [this](DeviceBitmap& image, const DeviceBitmap& mask) {
        // A pair with a missing half is passed over. The result of TakeOpaqueColours is not
        // needed: when it fails, the image simply keeps its present colours.
        if (image.IsNull() || mask.IsNull()) return;
        TakeOpaqueColours(image, mask, DdbToDibDepth(image, m_nBitCount, WrittenPalette()));
    };
    keep(m_bmpImage, m_bmpMask);
    if (m_pFloatImage && m_pFloatMask) keep(*m_pFloatImage, *m_pFloatMask);
}

Rect CCursorObject::PasteArea(int pasteMode, int sourceWidth, int sourceHeight, const Rect* rect) const {
    // A given rectangle overrides both the mode and the current selection. Without one, the
    // selection counts as present by its coordinates, whether or not m_bSelectionActive is set.
    if (rect) pasteMode = PASTE_SELECTION_FIT;
    const Rect selection = rect ? *rect : m_rcSelection;
    const bool hasSelection = selection != Rect(-1, -1, -1, -1);
    // Sizes below 1 are raised to 1, as the fitting case divides by both.
    const int sw = std::max(1, sourceWidth), sh = std::max(1, sourceHeight);
    Rect sel;
    switch (pasteMode) {
        case PASTE_EDITOR_1TO1:
            sel = Rect(0, 0, sw - 1, sh - 1);
            break;
        case PASTE_EDITOR_FIT: {
            // d is the height the picture would have at the format's full width. For a 32 x 32
            // format, a 64 x 32 source gives d = 16 and the rectangle (0, 0, 31, 15); a 32 x 64
            // source gives d = 64, which is too tall, so the height is fixed and the width becomes
            // 32 * 32 / 64 = 16.
            const int64_t d = int64_t{sh} * m_nWidth / sw;
            if (m_nHeight < d)
                sel = Rect(0, 0, static_cast<int>(int64_t{sw} * m_nHeight / sh) - 1, m_nHeight - 1);
            else
                sel = Rect(0, 0, m_nWidth - 1, static_cast<int>(d) - 1);
            break;
        }
        default:
            sel = hasSelection ? selection : Rect(0, 0, m_nWidth - 1, m_nHeight - 1);
            break;
    }
    sel.Normalize();
    // Left and top are limited first because right and bottom are then limited against them. The
    // result lies inside the format and has at least one pixel: a 1000 x 1 picture fitted to width
    // 32 gives d = 0 and a bottom of -1, which ends up as one row.
    sel.left = std::clamp(sel.left, 0, std::max(0, m_nWidth - 1));
    sel.top = std::clamp(sel.top, 0, std::max(0, m_nHeight - 1));
    sel.right = std::clamp(sel.right, sel.left, std::max(sel.left, m_nWidth - 1));
    sel.bottom = std::clamp(sel.bottom, sel.top, std::max(sel.top, m_nHeight - 1));
    return sel;
}

PackedDib FitPictureForPaste(const PackedDib& source, int width, int height) {
    DibInfo info;
    if (width <= 0 || height <= 0 || !GetDibInfo(source, info)) return nullptr;
    // As the paste itself brings it: 8-bit and smaller pictures by way of 24 bits.
    if (info.bitCount > 8) return ResampleDib(source, width, height, true);
    // Low depths are expanded over the same no-background value as in ConvertDibToBitmaps. The two
    // have to agree, or a picture fitted beforehand would differ from one the paste fits itself.
    const PackedDib deep = ConvertDibTo24OverColor(source, kNoBackgroundColor, true);
    // The stop request is looked at between the two long steps, so that a cancelled paste doesn't
    // start the resampling.
    return deep && !orv::ReadStopped() ? ResampleDib(deep, width, height, true) : nullptr;
}

bool CCursorObject::PasteImpl(int pasteMode, const PackedDib& source, int paletteMode, const Palette* takePalette,
                              const Rect* rect) {
    int sw = 0, sh = 0, sbits = 0;
    if (!SizeOf(source, sw, sh, sbits) || m_nWidth <= 0 || m_nHeight <= 0) return false;
    // The area is worked out before m_rcSelection is changed below, because PasteArea reads the
    // current selection.
    const Rect sel = PasteArea(pasteMode, sw, sh, rect);
    if (rect) {
        m_rcSelection = *rect;
        pasteMode = PASTE_SELECTION_FIT;
    }
    m_bSelectionActive = true;
    int w = sel.right - sel.left + 1, h = sel.bottom - sel.top + 1;
    const bool fit = pasteMode == PASTE_EDITOR_FIT || pasteMode == PASTE_SELECTION_FIT;
    // At 1:1 the smaller of area and picture counts. A 16 x 16 picture in a 32 x 32 selection
    // shrinks the selection to 16 x 16, while in a 10 x 10 selection only its top-left 10 x 10
    // pixels are taken.
    if (!fit) {
        w = std::min(w, sw);
        h = std::min(h, sh);
    }
    // The selection is set to exactly the size of the floating pair made next; composing and
    // rendering depend on the two matching.
    m_rcSelection = Rect(sel.left, sel.top, sel.left + w - 1, sel.top + h - 1);

    // The floating pair starts transparent, so a conversion that fails shows nothing.
    DeviceBitmap floatImage = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    DeviceBitmap floatMask = DeviceBitmap::Create(w, h, m_bAlpha ? DeviceBitmap::kDisplayBits : 1);
    if (floatImage.IsNull() || floatMask.IsNull()) return false;
    MakeTransparent(floatImage, floatMask, 0, 0, w - 1, h - 1);
    // An earlier floating pair is freed here without being put onto the picture, and no undo step
    // is pushed. A caller that wants either must do it before pasting.
    m_pFloatImage = std::make_unique<DeviceBitmap>(std::move(floatImage));
    m_pFloatMask = std::make_unique<DeviceBitmap>(std::move(floatMask));
    m_bBehindImage = false;

    const bool dither = CursorModelSettings().DitheringWhileCopyNewformatIcon != 0;
    // Taking the source's palette needs a palette to take; without one the paste works out a
    // common palette instead of failing.
    if (paletteMode == PASTE_PALETTE_TAKE && (!takePalette || takePalette->IsNull())) paletteMode = PASTE_PALETTE_RECALCULATE;
    DeviceBitmap& fi = *m_pFloatImage;
    DeviceBitmap& fm = *m_pFloatMask;

    // Palette modes matter only to 8-bit formats. At other depths the conversion ignores the mode
    // passed here.
    if (m_nBitCount != 8)
        return ConvertDibToBitmaps(source, fi, fm, w, h, fit, CONVERT_PALETTE_GIVEN, false, 1, kNoKey, nullptr, dither);

    if (paletteMode == PASTE_PALETTE_KEEP) {
        // A copy is passed because the conversion ends by attaching a new table to m_palette.
        const Palette current = m_palette.Get();
        return ConvertDibToBitmaps(source, fi, fm, w, h, fit, CONVERT_PALETTE_GIVEN, false, 0, kNoKey, &current,
                                   dither);
    }
    if (paletteMode == PASTE_PALETTE_TAKE) {
        const Palette p = *takePalette;
        if (!ConvertDibToBitmaps(source, fi, fm, w, h, fit, CONVERT_PALETTE_GIVEN, false, 1, kNoKey, &p, dither))
            return false;
        // The conversion has already made the taken table the format's palette, so what remains is
        // to bring the existing picture onto the same colours.
        return RecolorOntoPalette(m_bmpImage, m_bmpMask, p, dither);
    }
    // One palette for the format and the pasted picture together.
    if (!ConvertDibToBitmaps(source, fi, fm, w, h, fit, CONVERT_PALETTE_NONE, false, 1, kNoKey, nullptr, dither))
        return false;
    // The floating image still has its full colours, since the conversion ran without reduction.
    // Both pictures go into the palette calculation unreduced, and both are then mapped onto its
    // result.
    PackedDib a = DdbToDibDepth(m_bmpImage, 24), b = DdbToDibDepth(fi, 24);
    if (!a || !b) return false;
    int count = 256;
    std::unique_ptr<RGBQUAD[]> table = OptimalPaletteForTwoDibs(a, b, &count, true);
    if (!table) return false;
    Palette p = MakePaletteFromRgbQuads(table.get(), 256);
    if (p.IsNull() || !RecolorOntoPalette(m_bmpImage, m_bmpMask, p, dither) || !RecolorOntoPalette(fi, fm, p, dither))
        return false;
    // The unreduced conversion left m_palette alone, so the common palette has to be attached
    // here, once both pictures use it.
    m_palette.Attach(std::move(p));
    return true;
}

bool CCursorObject::PasteDib(int pasteMode, const PackedDib& source, int paletteMode, const Rect* rect,
                             const Palette* sourcePalette) {
    int sw = 0, sh = 0, sbits = 0;
    if (!SizeOf(source, sw, sh, sbits)) return false;
    Palette own;
    // A palette passed in goes before the source's own table. A picture fitted beforehand is
    // deeper than 8 bits and has no table left, so its original colours can only arrive this way.
    if (sourcePalette) own = *sourcePalette;
    else if (sbits == 8) own = MakeDibPalette(source);
    return PasteImpl(pasteMode, source, paletteMode, own.IsNull() ? nullptr : &own, rect);
}

bool CCursorObject::PasteAlphaDib(int pasteMode, const PackedDib& source, int paletteMode, const Palette* paletteBlock) {
    int sw = 0, sh = 0, sbits = 0;
    if (!SizeOf(source, sw, sh, sbits) || sbits != 32) return false;
    // A block without exactly 256 entries is treated as absent, which turns palette mode 2 into a
    // recalculation.
    const bool usable = paletteBlock && paletteBlock->GetEntryCount() == 256;
    return PasteImpl(pasteMode, source, paletteMode, usable ? paletteBlock : nullptr, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Renderings

bool CCursorObject::RenderSource(bool whole, DeviceBitmap& image, DeviceBitmap& mask) const {
    if (!m_bSelectionActive || whole) return GetMergedPair(image, mask);
    if (m_pFloatImage && m_pFloatMask && !m_pFloatImage->IsNull() && !m_pFloatMask->IsNull()) {
        image = CopyBitmap(*m_pFloatImage);
        mask = CopyBitmap(*m_pFloatMask);
        return !image.IsNull() && !mask.IsNull();
    }
    Rect part;
    // The intersection is empty when there is no rectangle to cut: all -1 becomes (-1, -1, 0, 0)
    // with exclusive edges and misses the bitmap. The whole picture is rendered then.
    if (!part.Intersect(InclusiveToRect(m_rcSelection), m_bmpImage.Bounds())) return GetMergedPair(image, mask);
    image = CopyBitmapRect(m_bmpImage, part);
    mask = CopyBitmapRect(m_bmpMask, part);
    return !image.IsNull() && !mask.IsNull();
}

void CCursorObject::GetDibWithAlpha(CDIB& out, bool whole) const {
    // The output is emptied first and filled only on success, so callers such as CopyFromFormat
    // recognise a failure by an empty picture.
    out.Clear();
    DeviceBitmap image, mask;
    if (!RenderSource(whole, image, mask)) return;
    PackedDib dib = CreateDib(image.Width(), image.Height(), 32);
    if (!dib) return;
    const bool ok = m_bAlpha ? ImageAndAlphaToDib32(image, mask, dib, true) : ImageAndMaskToDib32(image, mask, dib);
    if (ok) out.Attach(std::move(dib));
}

void CCursorObject::GetDibOnBackground(CDIB& out, COLORREF background) const {
    // Alpha formats keep their transparency in the result, and the background colour is not used
    // for them.
    if (m_bAlpha) {
        GetDibWithAlpha(out, false);
        return;
    }
    out.Clear();
    DeviceBitmap image, mask;
    if (!RenderSource(false, image, mask)) return;
    DeviceBitmap canvas = DeviceBitmap::Create(image.Width(), image.Height(), DeviceBitmap::kDisplayBits);
    if (canvas.IsNull()) return;
    canvas.FillRaw(canvas.Bounds(), orv::ColorrefToPixel(background & 0xFFFFFF));
    // The AND must come before the XOR. On background 0x204060 a transparent pixel keeps it (AND
    // white, XOR black), an opaque one is cleared and then takes its own colour, and an inverse
    // one gives 0xDFBF9F, the background with all bits flipped.
    BitBlt(canvas, 0, 0, canvas.Width(), canvas.Height(), mask, 0, 0, RasterOp::SrcAnd);
    BitBlt(canvas, 0, 0, canvas.Width(), canvas.Height(), image, 0, 0, RasterOp::SrcInvert);
    out.Attach(DdbToDibDepth(canvas, m_nBitCount, WrittenPalette()));
}

void CCursorObject::GetClipboardDibs(CDIB& face, CDIB& mask) const {
    DeviceBitmap image, pairMask;
    // Larger pictures and failed renderings return with both outputs as they came in, not cleared.
    if (!RenderSource(false, image, pairMask) || image.Width() > 32 || image.Height() > 32) return;
    const int w = image.Width(), h = image.Height();
    if (m_bAlpha) {
        PackedDib dib = CreateDib(w, h, 32);
        if (!dib || !ImageAndAlphaToDib32(image, pairMask, dib, true)) return;
        CDIB f;
        f.Attach(std::move(dib));
        // The colours are flattened onto light grey and brought back to 32 bits, so partly
        // transparent edges blend into that grey in the face.
        f.ConvertTo24(orv::MakeColorRef(235, 235, 235));
        f.ConvertTo32(false, 0);
        DeviceBitmap mono = DeviceBitmap::Create(w, h, 1);
        if (mono.IsNull()) return;
        // Only pixels with alpha 0 are set in the mask; a pixel with alpha 1 already belongs to
        // the face.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((pairMask.GetRaw(x, y) & 0xFF) == 0) mono.SetRaw(x, y, 1);
        face = f;
        mask.Attach(DdbToDib(mono));
        return;
    }
    DeviceBitmap canvas = DeviceBitmap::Create(w, h, DeviceBitmap::kDisplayBits);
    if (canvas.IsNull()) return;
    BitBlt(canvas, 0, 0, w, h, pairMask, 0, 0, RasterOp::SrcAnd);
    BitBlt(canvas, 0, 0, w, h, image, 0, 0, RasterOp::SrcInvert);
    face.Attach(DdbToDibDepth(canvas, 32));
    mask.Attach(DdbToDib(ToMonochrome(pairMask)));
}

PackedDib CCursorObject::GetAlphaAsMaskDib() const {
    if (!m_bAlpha) return nullptr;
    const DeviceBitmap& alpha =
        m_bSelectionActive && m_pFloatMask && !m_pFloatMask->IsNull() ? *m_pFloatMask : m_bmpMask;
    return BitmapToDib32(alpha);
}

void CCursorObject::SetAlphaFromMaskDib(const PackedDib& source) {
    if (!m_bAlpha || !source) return;
    CDIB copy;
    // The work is done on a copy because conversion and resampling change the picture in place.
    // The size is checked afterwards, so a resampling that didn't reach the format's size leaves
    // the alpha as it was.
    copy.CopyFromHandle(source);
    copy.ConvertTo32(false, 0);
    copy.Resample(m_nWidth, m_nHeight);
    if (copy.GetWidth() != m_nWidth || copy.GetHeight() != m_nHeight) return;
    SetAlphaFromDib(copy.m_hDIB, m_bmpMask);
}

bool CCursorObject::SetAlphaFromDib(const PackedDib& source, DeviceBitmap& target) const {
    int sw = 0, sh = 0, sbits = 0;
    if (!m_bAlpha || !SizeOf(source, sw, sh, sbits) || sbits != 32) return false;
    // The alpha must cover the picture it belongs to.
    if (!target.IsNull() && (sw != target.Width() || sh != target.Height())) return false;
    // The target is replaced only after the conversion has succeeded. A null target has no size to
    // match and takes any.
    DeviceBitmap grey;
    if (!Dib32ToBitmap(source, grey)) return false;
    target = std::move(grey);
    return true;
}

bool CCursorObject::SetPalette(const PALETTEENTRY* entries, int count) {
    if (!m_b8Bit || !entries || count != 256 || m_palette.GetEntryCount() < 256) return false;
    const Palette& current = m_palette.Get();
    bool same = true;
    // Only the three colours are compared; a difference in the flags alone doesn't count as a new
    // palette.
    for (int i = 0; i < 256 && same; ++i) {
        const PALETTEENTRY& a = current.entries[static_cast<size_t>(i)];
        same = a.peRed == entries[i].peRed && a.peGreen == entries[i].peGreen && a.peBlue == entries[i].peBlue;
    }
    if (same) return false;
    // The floating selection goes into the picture first, since only the pair is recoloured below.
    // The undo step has to be pushed before the new palette is attached, so that it holds the old
    // one, and after the comparison, so that an unchanged palette leaves no step.
    DropFloatingSelection();
    PushUndo(false);
    Palette p;
    p.entries.assign(entries, entries + 256);
    m_palette.Attach(p);
    return RecolorOntoPalette(m_bmpImage, m_bmpMask, p, true);
}
