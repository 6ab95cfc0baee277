#include "image/CdibOperations.h"

#include "image/ConvolutionFilters.h"
#include "image/CropCanvas.h"
#include "image/ErrorDiffusion.h"
#include "image/Octree.h"
#include "image/PixelAccess.h"
#include "image/Resample.h"

#include <algorithm>
#include <memory>

namespace cdib {

namespace {

// Takes a toolkit result; a null result leaves the image as it was.
void Take(CDIB& dib, PackedDib result)
{
    if (result)
        dib.Attach(std::move(result));
}

// Reduces a 24-bit image onto `count` colours with dithering.
void DiffuseOnto(CDIB& dib, const RGBQUAD* colors, int count)
{
    const Palette palette = MakePaletteFromRgbQuads(colors, count);
    if (palette.IsNull())
        return;
    Take(dib, DiffuseDibToPalette(dib.m_hDIB, palette, count, true));
}

// Brings an image that is not 8 bits to 24 bits for the reductions; false when it stays at
// another depth.
bool PrepareFor8(CDIB& dib)
{
    if (dib.IsEmpty() || dib.GetBitCount() == 8)
        return false;
    if (dib.GetBitCount() != 24)
        ConvertTo24(dib, 0xFFFFFF);
    return dib.GetBitCount() == 24;
}

}  // namespace

COLORREF GetPixel(const CDIB& dib, int x, int y, int* alpha)
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    if (!GetDibPixel(dib.m_hDIB, x, y, r, g, b, a))
        return 0;
    if (alpha)
        *alpha = a;
    return orv::MakeColorRef(r, g, b);
}

DeviceBitmap CreateDDBObject(const CDIB& dib, const Palette* palette)
{
    return DibToDdb(dib.m_hDIB, palette);
}

void Crop(CDIB& dib, int left, int top, int right, int bottom)
{
    if (dib.IsEmpty() || dib.GetBitCount() < 8)
        return;
    const int w = dib.GetWidth(), h = dib.GetHeight();
    if (w <= 0 || h <= 0)
        return;
    left = std::clamp(left, 0, w - 1);
    right = std::clamp(right, 0, w - 1);
    top = std::clamp(top, 0, h - 1);
    bottom = std::clamp(bottom, 0, h - 1);
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    Take(dib, CropDib(dib.m_hDIB, left, top, right, bottom));
}

void ExpandCanvas(CDIB& dib, int left, int top, int right, int bottom)
{
    if (dib.IsEmpty() || dib.GetBitCount() != 32)
        return;
    const int64_t w = int64_t{dib.GetWidth()} + left + right;
    const int64_t h = int64_t{dib.GetHeight()} + top + bottom;
    if (w <= 0 || h <= 0 || w > kMaxDibSide || h > kMaxDibSide)
        return;
    PackedDib canvas = CreateDib(static_cast<int>(w), static_cast<int>(h), 32);
    if (!canvas || !PasteDibAt(canvas, dib.m_hDIB, left, top))
        return;
    dib.Attach(std::move(canvas));
}

void ApplyFilter(CDIB& dib, int preset)
{
    if (!dib.IsEmpty())
        ApplyFilterToDib(dib.m_hDIB, preset, -1, -1, -1, -1);
}

void MakeSquare(CDIB& dib)
{
    if (!dib.IsEmpty() && dib.GetBitCount() == 32)
        Take(dib, MakeDibSquare(dib.m_hDIB));
}

void ResizeCanvas(CDIB& dib, int width, int height, int left, int top, int right, int bottom, uint32_t fill)
{
    if (!dib.IsEmpty() && dib.GetBitCount() == 32)
        Take(dib, PlaceDibOnCanvas(dib.m_hDIB, width, height, Rect(left, top, right, bottom), fill));
}

void MultiplyAlphaByMask(CDIB& dib, const CDIB& mask)
{
    if (dib.IsEmpty() || mask.IsEmpty() || dib.GetBitCount() != 32 || mask.GetBitCount() != 32)
        return;
    Take(dib, MultiplyDibAlphaByMask(dib.m_hDIB, mask.m_hDIB));
}

void Resize(CDIB& dib, int width, int height)
{
    if (!dib.IsEmpty() && (dib.GetBitCount() == 24 || dib.GetBitCount() == 32))
        Take(dib, ResampleDib(dib.m_hDIB, width, height));
}

void Resample(CDIB& dib, int width, int height)
{
    Resize(dib, width, height);
}

void ConvertTo32(CDIB& dib, bool useKey, COLORREF key)
{
    if (!dib.IsEmpty())
        Take(dib, ConvertDibTo32(dib.m_hDIB, useKey, key));
}

void ConvertTo24(CDIB& dib, COLORREF background)
{
    if (!dib.IsEmpty() && dib.GetBitCount() >= 8)
        Take(dib, ConvertDibTo24OverColor(dib.m_hDIB, background));
}

void ApplyTransparentIndex(CDIB& dib)
{
    if (!dib.IsEmpty() && dib.GetBitCount() == 8 && dib.m_nTransparentIndex != -1)
        Take(dib, ExpandDib8ToAlpha32(dib.m_hDIB, dib.m_nTransparentIndex));
}

void ConvertToIndexed8(CDIB& dib)
{
    if (!PrepareFor8(dib))
        return;
    int count = 256;
    std::unique_ptr<RGBQUAD[]> table = OptimalPaletteForDib(dib.m_hDIB, &count, false);
    if (!table)
        return;
    count = std::min(count, 256);
    const Palette palette = MakePaletteFromRgbQuads(table.get(), count);
    table.reset();
    if (palette.IsNull())
        return;
    Take(dib, DiffuseDibToPalette(dib.m_hDIB, palette, 256, true));
}

void ApplyPalette8(CDIB& dib, std::span<const RGBQUAD> colors)
{
    if (colors.empty() || !PrepareFor8(dib))
        return;
    // Only the list's own colours are chosen from, however few there are.
    DiffuseOnto(dib, colors.data(), static_cast<int>(std::min<size_t>(colors.size(), 256)));
}

}  // namespace cdib
