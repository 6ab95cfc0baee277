/*
 * Each member here checks that the object holds a picture, and where it matters its depth, then
 * has a toolkit function build a new packed bitmap from m_hDIB. The result replaces the old
 * picture through Attach, mostly by way of Take, so a failed step leaves the current picture in
 * place. ApplyFilter differs: it works on m_hDIB directly and attaches nothing. The two reductions
 * to 8 bits share PrepareFor8, which may already replace the picture with a 24-bit one before the
 * dithering starts.
 */
#include "image/Cdib.h"

#include "image/ColorCodes.h"
#include "image/ConvolutionFilters.h"
#include "image/CropCanvas.h"
#include "image/ErrorDiffusion.h"
#include "image/Octree.h"
#include "image/PixelAccess.h"
#include "image/Resample.h"

#include <algorithm>
#include <memory>

namespace {

// Takes a toolkit result; a null result leaves the image as it was.
void Take(CDIB& dib, PackedDib result)
{
    if (result)
        dib.Attach(std::move(result));
}

// Reduces a 24-bit image onto `count` colours with dithering.
void DiffuseOnto(CDIB& dib, const RGBQUAD* colors, int count, bool showProgress)
{
    const Palette palette = MakePaletteFromRgbQuads(colors, count);
    if (palette.IsNull())
        return;
    // The real number of colours goes along with the palette, so a list of 10 colours is dithered
    // with a count of 10, not 256.
    Take(dib, DiffuseDibToPalette(dib.m_hDIB, palette, count, true, showProgress));
}

// Brings an image that is not 8 bits to 24 bits for the reductions; false when it stays at
// another depth.
bool PrepareFor8(CDIB& dib)
{
    // An 8-bit picture also gives false, so both reductions leave it and its colour table alone.
    if (dib.IsEmpty() || dib.GetBitCount() == 8)
        return false;
    if (dib.GetBitCount() != 24)
        dib.ConvertTo24(0xFFFFFF);
    // ConvertTo24 reports no failure, so the depth is read again. Once this is true the picture
    // stays at 24 bits even if a later step of the reduction fails.
    return dib.GetBitCount() == 24;
}

}  // namespace

COLORREF CDIB::GetPixel(int x, int y, int* alpha) const
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    // A failed read returns 0, which is also the value of a black pixel. Since *alpha is not
    // written then, a caller that presets it to -1 can tell the two apart.
    if (!GetDibPixel(m_hDIB, x, y, r, g, b, a))
        return 0;
    if (alpha)
        *alpha = a;
    return orv::MakeColorRef(r, g, b);
}

DeviceBitmap CDIB::CreateDDBObject(const Palette* palette) const
{
    return DibToDdb(m_hDIB, palette);
}

bool CDIB::Crop(int left, int top, int right, int bottom)
{
    if (IsEmpty())
        return false;
    const int w = GetWidth(), h = GetHeight();
    // std::clamp needs a lower bound no greater than the upper one, so sides below 1 must leave
    // before w - 1 and h - 1 are used.
    if (w <= 0 || h <= 0)
        return false;
    // A rectangle wholly outside does not fail but shrinks to the nearest edge: with a width of
    // 100, left 150 and right 200 both become 99 and the last column is cut out.
    left = std::clamp(left, 0, w - 1);
    right = std::clamp(right, 0, w - 1);
    top = std::clamp(top, 0, h - 1);
    bottom = std::clamp(bottom, 0, h - 1);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    PackedDib cropped = CropDib(m_hDIB, left, top, right, bottom);
    if (!cropped)
        return false;
    Attach(std::move(cropped));
    return true;
}

void CDIB::ExpandCanvas(int left, int top, int right, int bottom)
{
    if (IsEmpty() || GetBitCount() != 32)
        return;
    // The sums are made in 64 bits so that large margins cannot wrap before the range check.
    // Margins may be negative: width 100 with left -10 and right 5 gives a canvas of 95, and the
    // picture is pasted from x = -10.
    const int64_t w = int64_t{GetWidth()} + left + right;
    const int64_t h = int64_t{GetHeight()} + top + bottom;
    if (w <= 0 || h <= 0 || w > kMaxDibSide || h > kMaxDibSide)
        return;
    PackedDib canvas = CreateDib(static_cast<int>(w), static_cast<int>(h), 32);
    if (!canvas || !PasteDibAt(canvas, m_hDIB, left, top))
        return;
    Attach(std::move(canvas));
}

void CDIB::ApplyFilter(int preset)
{
    if (!IsEmpty())
        ApplyFilterToDib(m_hDIB, preset, -1, -1, -1, -1);
}

void CDIB::MakeSquare()
{
    if (!IsEmpty() && GetBitCount() == 32)
        Take(*this, MakeDibSquare(m_hDIB));
}

// Shrinks first and pads to a square afterwards, so the padding is made on the smaller picture.
// Every failure returns before Attach, leaving the image unchanged; a picture that is already
// square and small enough returns true untouched.
bool CDIB::MakeSquareWithin(int maxSide)
{
    if (IsEmpty() || GetBitCount() != 32 || maxSide <= 0)
        return false;
    const int64_t width = GetWidth(), height = GetHeight();
    const int64_t longer = std::max(width, height);
    PackedDib within;
    if (longer > maxSide) {
        // The longer side becomes maxSide and the other follows in proportion, rounded down: 4000
        // x 1000 within 256 gives 256 x 64. For 4000 x 3 the short side would come out as 0, so it
        // is raised to 1.
        const int w = static_cast<int>(std::max<int64_t>(1, width * maxSide / longer));
        const int h = static_cast<int>(std::max<int64_t>(1, height * maxSide / longer));
        within = ResampleDib(m_hDIB, w, h, true);
        if (!within)
            return false;
    }
    const PackedDib& picture = within ? within : m_hDIB;
    // The sides are read from the picture in use, as scaling can itself make it square: 3 x 2
    // within 1 becomes 1 x 1 and needs no padding.
    DibInfo info;
    if (!GetDibInfo(picture, info))
        return false;
    if (info.width != info.height) {
        PackedDib square = MakeDibSquare(picture);
        if (!square)
            return false;
        Attach(std::move(square));
    } else if (within) {
        Attach(std::move(within));
    }
    return true;
}

void CDIB::ResizeCanvas(int width, int height, int left, int top, int right, int bottom, uint32_t fill)
{
    if (!IsEmpty() && GetBitCount() == 32)
        Take(*this, PlaceDibOnCanvas(m_hDIB, width, height, Rect(left, top, right, bottom), fill));
}

void CDIB::MultiplyAlphaByMask(const CDIB& mask)
{
    if (IsEmpty() || mask.IsEmpty() || GetBitCount() != 32 || mask.GetBitCount() != 32)
        return;
    Take(*this, MultiplyDibAlphaByMask(m_hDIB, mask.m_hDIB));
}

void CDIB::Resize(int width, int height, bool showProgress)
{
    if (!IsEmpty() && (GetBitCount() == 24 || GetBitCount() == 32))
        Take(*this, ResampleDib(m_hDIB, width, height, showProgress));
}

void CDIB::Resample(int width, int height)
{
    Resize(width, height);
}

void CDIB::ConvertTo32(bool useKey, COLORREF key, bool showProgress)
{
    // No depth is checked here; a null result from the conversion leaves the image as it was.
    if (!IsEmpty())
        Take(*this, ConvertDibTo32(m_hDIB, useKey, key, showProgress));
}

void CDIB::ConvertTo24(COLORREF background, bool showProgress)
{
    if (!IsEmpty())
        Take(*this, ConvertDibTo24OverColor(m_hDIB, background, showProgress));
}

void CDIB::ApplyTransparentIndex()
{
    // An index of -1 means that no colour is transparent. After a successful call the picture has
    // 32 bits, so a second call does nothing.
    if (!IsEmpty() && GetBitCount() == 8 && m_nTransparentIndex != -1)
        Take(*this, ExpandDib8ToAlpha32(m_hDIB, m_nTransparentIndex));
}

void CDIB::ConvertToIndexed8(bool showProgress)
{
    if (!PrepareFor8(*this))
        return;
    // Goes in as the largest number of colours wanted and is read back as the length of the table.
    int count = 256;
    std::unique_ptr<RGBQUAD[]> table = OptimalPaletteForDib(m_hDIB, &count, false, showProgress);
    if (!table)
        return;
    count = std::min(count, 256);
    const Palette palette = MakePaletteFromRgbQuads(table.get(), count);
    // The palette has its own entries by now, so the table can be freed before the dithering. It
    // must not be freed before the palette is made.
    table.reset();
    if (palette.IsNull())
        return;
    Take(*this, DiffuseDibToPalette(m_hDIB, palette, 256, true, showProgress));
}

void CDIB::ApplyPalette8(std::span<const RGBQUAD> colors, bool showProgress)
{
    // The list is tested first because PrepareFor8 changes the picture: an empty list must not
    // turn it into a 24-bit one.
    if (colors.empty() || !PrepareFor8(*this))
        return;
    // Only the list's own colours are chosen from, however few there are.
    DiffuseOnto(*this, colors.data(), static_cast<int>(std::min<size_t>(colors.size(), 256)), showProgress);
}
