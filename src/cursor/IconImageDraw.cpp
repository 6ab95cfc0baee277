// Painting of a CIconImage onto display-format bitmaps: list cells, previews and the small and
// large icon sizes. Icon drawing puts the mask with AND and then the image with XOR on the same
// place; alpha images are blended through their alpha channel instead.

#include <algorithm>

#include "cursor/CursorHooks.h"
#include "cursor/IconImage.h"
#include "image/AlphaBlend.h"
#include "image/Resample.h"

namespace {

// Exchanges the lowest and third bytes, because FillRaw takes the pixel as stored, with blue in
// the lowest byte: 0x112233 becomes 0x332211.
uint32_t RawWindowColor() {
    const uint32_t c = orv::CursorWindowColor();
    return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// A cell kept for the thread's lifetime and reused by every call of one kind.
DeviceBitmap& KeptCell(DeviceBitmap& cell, int width, int height) {
    // The old pixels stay when the size matches, so a caller has to fill the cell before drawing.
    // A failed Create leaves it null, which callers test.
    if (cell.Width() != width || cell.Height() != height) cell = DeviceBitmap::Create(width, height, 32);
    return cell;
}

}  // namespace

// The kind of mask that ToBitmaps delivers picks the method: a monochrome one means AND and XOR
// drawing, any other is taken as a grey alpha bitmap and blended. Only the monochrome path writes
// maskTarget.
void CIconImage::DrawAt(DeviceBitmap& target, int x, int y, int w, int h, DeviceBitmap* maskTarget) const {
    DeviceBitmap image, mask;
    if (!target || w <= 0 || h <= 0 || !ToBitmaps(image, mask)) return;
    const int sw = image.Width(), sh = image.Height();
    if (!mask.IsMonochrome()) {
        AlphaBlendImageWithMask(target, x, y, w, h, image, mask, 0, 0, sw, sh);
        return;
    }
    if (w == sw && h == sh) {
        // The mask must go first: its black pixels clear the place to 0, so the XOR then puts the
        // plain image colour there. White mask pixels keep the background, which a zero image
        // pixel leaves unchanged and a non-zero one inverts.
        BitBlt(target, x, y, w, h, mask, 0, 0, RasterOp::SrcAnd);
        BitBlt(target, x, y, w, h, image, 0, 0, RasterOp::SrcInvert);
        if (maskTarget && *maskTarget) BitBlt(*maskTarget, x, y, w, h, mask, 0, 0);
        return;
    }
    StretchBlt(target, x, y, w, h, mask, 0, 0, sw, sh, RasterOp::SrcAnd);
    StretchBlt(target, x, y, w, h, image, 0, 0, sw, sh, RasterOp::SrcInvert);
    if (maskTarget && *maskTarget) StretchBlt(*maskTarget, x, y, w, h, mask, 0, 0, sw, sh);
}

void CIconImage::DrawItem(DeviceBitmap& target, int x, int y) const {
    if (!m_hResource) return;
    thread_local DeviceBitmap kept;
    DeviceBitmap& cell = KeptCell(kept, 48, 48);
    if (!cell) return;
    cell.FillRaw(cell.Bounds(), RawWindowColor());
    // Smaller images are centred unscaled, so a 32 x 32 one starts at (48 - 32) / 2 = 8. One side
    // above 48 is enough to force both sides to 48, whatever the proportions.
    if (m_nWidth > 48 || m_nHeight > 48)
        DrawAt(cell, 0, 0, 48, 48, nullptr);
    else
        DrawAt(cell, (48 - m_nWidth) / 2, (48 - m_nHeight) / 2, m_nWidth, m_nHeight, nullptr);
    BitBlt(target, x, y, 48, 48, cell, 0, 0);
}

void CIconImage::DrawScaled(DeviceBitmap& target, int x, int y, int cellWidth, int cellHeight, int box) const {
    if (!m_hResource || cellWidth <= 0 || cellHeight <= 0) return;
    // The kept cell is 120 x 100, so a larger request is cut to that. Only this part is filled and
    // copied, which keeps leftovers of earlier calls out of the target.
    const int cw = std::min(cellWidth, 120), ch = std::min(cellHeight, 100);
    thread_local DeviceBitmap kept;
    DeviceBitmap& cell = KeptCell(kept, 120, 100);
    if (!cell) return;
    cell.FillRaw(Rect(0, 0, cw, ch), RawWindowColor());
    if (m_nWidth > box || m_nHeight > box)
        DrawAt(cell, (cw - box) / 2, (ch - box) / 2, box, box, nullptr);
    else
        DrawAt(cell, (cw - m_nWidth) / 2, (ch - m_nHeight) / 2, m_nWidth, m_nHeight, nullptr);
    BitBlt(target, x, y, cw, ch, cell, 0, 0);
}

void CIconImage::DrawFitted(DeviceBitmap& target, int x, int y, int width, int height, bool useRendering,
                            bool dimmed) {
    if (!m_hResource) return;
    const int w = width > 0 ? width : m_nWidth;
    const int h = height > 0 ? height : m_nHeight;
    // Dimming exists only as an opacity of the blend, so it needs the rendered bitmap.
    if (dimmed) useRendering = true;
    if (useRendering) {
        // The cache is matched by size alone, so code that changes the picture has to empty it. If
        // rendering or resampling fails it stays empty, and DrawAt below paints the image
        // undimmed.
        if (m_dibCache.IsEmpty() || m_nCacheWidth != w || m_nCacheHeight != h) {
            m_dibCache.Clear();
            PackedDib dib = RenderDib32();
            if (dib && (w != m_nWidth || h != m_nHeight)) dib = ResampleDib(dib, w, h);
            m_dibCache.Attach(std::move(dib));
            m_nCacheWidth = w;
            m_nCacheHeight = h;
        }
        if (!m_dibCache.IsEmpty()) {
            AlphaBlendDibWithOpacity(target, x, y, w, h, m_dibCache.m_hDIB, 0, 0, m_dibCache.GetWidth(),
                                                m_dibCache.GetHeight(), dimmed ? 66 : 255);
            return;
        }
    }
    DrawAt(target, x, y, w, h, nullptr);
}

void CIconImage::DrawLarge(DeviceBitmap& target, int x, int y, DeviceBitmap* maskTarget) const {
    if (m_hResource) DrawAt(target, x, y, 32, 32, maskTarget);
}

void CIconImage::DrawSmall(DeviceBitmap& target, int x, int y, DeviceBitmap* maskTarget) const {
    if (m_hResource) DrawAt(target, x, y, 16, 16, maskTarget);
}
