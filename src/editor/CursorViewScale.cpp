// The cursor view's Scale command (the content of the format, its selection or its floating
// selection resampled to a new size; the format keeps its size) and its property sheets.

#include "editor/CursorEditCommands.h"
#include "editor/CursorPropertySheets.h"
#include "editor/CursorView.h"
#include "editor/EditorStrings.h"
#include "image/MaskConversions.h"
#include "image/Resample.h"
#include "imagedoc/dialogs/DialResizeImage.h"
#include "platform/CmdUI.h"
#include "platform/core/BusyCursor.h"
#include "ui/WinStyles.h"

namespace editor {

bool g_bScaleKeepAspect = true;

int CentredOffset(int newSize, int oldSize) { return (newSize - oldSize) / 2; }

Rect ScaledFloatingRect(const Rect& old, int width, int height) {
    const int cx = old.left + (old.right - old.left) / 2 + 1;
    const int cy = old.top + (old.bottom - old.top) / 2 + 1;
    const int left = cx - width / 2, top = cy - height / 2;
    return Rect(left, top, left + width - 1, top + height - 1);
}

}  // namespace editor

namespace {

// The nearest pixel: what a two-level mask keeps its bits sharp with.
DeviceBitmap ScalePlane(const DeviceBitmap& plane, int width, int height) {
    DeviceBitmap out = DeviceBitmap::Create(width, height, plane.BitsPerPixel());
    if (out.IsNull() || !StretchBlt(out, 0, 0, width, height, plane, 0, 0, plane.Width(), plane.Height()))
        return DeviceBitmap();
    return out;
}

// A set mask bit: the pixel is transparent (black) or inverse (white).
bool MaskSet(const DeviceBitmap& mask, int x, int y) {
    const uint32_t raw = mask.GetRaw(x, y);
    return mask.IsMonochrome() ? raw != 0 : (raw & 0x00FFFFFFu) == 0x00FFFFFFu;
}

// Pictures with a two-level mask: the colours are resampled (area averaging when the picture
// shrinks both ways, bilinear otherwise) over the opaque pixels alone, so that the black of
// transparent pixels and the white of inverse ones never tint an opaque one; the mask takes the
// nearest pixel, and the pixels it leaves masked keep their exact colour, so that nothing turns
// half transparent.
bool ScaleMaskedPicture(const DeviceBitmap& image, const DeviceBitmap& mask, int width, int height,
                        DeviceBitmap& scaledImage, DeviceBitmap& scaledMask) {
    DeviceBitmap weighted = CopyBitmapForDisplay(image);
    if (weighted.IsNull() || weighted.BitsPerPixel() != 32) return false;
    for (int y = 0; y < weighted.Height(); ++y)
        for (int x = 0; x < weighted.Width(); ++x)
            weighted.SetRaw(x, y, (weighted.GetRaw(x, y) & 0x00FFFFFFu) | (MaskSet(mask, x, y) ? 0u : 0xFF000000u));
    scaledImage = ScaleBitmapOverWeights(weighted, width, height);
    scaledMask = ScalePlane(mask, width, height);
    const DeviceBitmap nearest = ScalePlane(weighted, width, height);
    if (scaledImage.IsNull() || scaledMask.IsNull() || nearest.IsNull()) return false;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t raw = scaledImage.GetRaw(x, y);
            // No opaque pixel reached it: the nearest one's colour.
            const bool keepNearest = MaskSet(scaledMask, x, y) || (raw >> 24) == 0;
            scaledImage.SetRaw(x, y, (keepNearest ? nearest.GetRaw(x, y) : raw) & 0x00FFFFFFu);
        }
    return true;
}

// Alpha pictures are resampled smoothly with colour and alpha together, so that transparent
// pixels do not darken the colour of their neighbours.
bool ScaleAlphaPicture(const DeviceBitmap& image, const DeviceBitmap& alpha, int width, int height,
                       DeviceBitmap& scaledImage, DeviceBitmap& scaledAlpha) {
    PackedDib picture;
    if (!ImageAndAlphaToDib32(image, alpha, picture, true)) return false;
    const PackedDib scaled = ResampleDib(picture, width, height);
    return scaled && Dib32ToImageAndAlpha(scaled, scaledImage, scaledAlpha, true);
}

// The scaled plane cut (or padded) to the old size around its centre; what the scaled picture
// does not cover is `fill`.
DeviceBitmap CentredPlane(const DeviceBitmap& scaled, int width, int height, int bits, uint32_t fill) {
    DeviceBitmap out = DeviceBitmap::Create(width, height, bits);
    if (out.IsNull()) return out;
    out.FillRaw(out.Bounds(), fill);
    const int ox = editor::CentredOffset(scaled.Width(), width);
    const int oy = editor::CentredOffset(scaled.Height(), height);
    BitBlt(out, std::max(-ox, 0), std::max(-oy, 0), width, height, scaled, std::max(ox, 0), std::max(oy, 0));
    return out;
}

}  // namespace

void CCursorView::OnScale() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    if (!doc || !f) return;
    Rect sel = f->m_rcSelection;
    sel.Normalize();
    const bool selection = f->m_bSelectionActive && sel.left >= 0;
    const int oldWidth = selection ? sel.right - sel.left + 1 : f->m_nWidth;
    const int oldHeight = selection ? sel.bottom - sel.top + 1 : f->m_nHeight;
    CDialResizeImage dlg(this);
    dlg.m_nWidth = oldWidth;
    dlg.m_nHeight = oldHeight;
    dlg.m_bKeepAspectRatio = editor::g_bScaleKeepAspect;
    if (dlg.DoModal() != IDOK) return;
    editor::g_bScaleKeepAspect = dlg.m_bKeepAspectRatio != 0;
    const int width = dlg.m_nWidth, height = dlg.m_nHeight;
    if (width == oldWidth && height == oldHeight) return;
    doc->PushUndo(m_nCurrentImage);

    const bool floating = selection && f->m_pFloatImage && f->m_pFloatMask;
    DeviceBitmap partImage, partMask;
    if (selection && !floating) {
        partImage = DeviceBitmap::Create(oldWidth, oldHeight, f->m_bmpImage.BitsPerPixel());
        partMask = DeviceBitmap::Create(oldWidth, oldHeight, f->m_bmpMask.BitsPerPixel());
        BitBlt(partImage, 0, 0, oldWidth, oldHeight, f->m_bmpImage, sel.left, sel.top);
        BitBlt(partMask, 0, 0, oldWidth, oldHeight, f->m_bmpMask, sel.left, sel.top);
    }
    const DeviceBitmap& srcImage = floating ? *f->m_pFloatImage : selection ? partImage : f->m_bmpImage;
    const DeviceBitmap& srcMask = floating ? *f->m_pFloatMask : selection ? partMask : f->m_bmpMask;
    BeginBusyCursor(false);
    DeviceBitmap image, mask;
    if (f->m_bAlpha) {
        if (!ScaleAlphaPicture(srcImage, srcMask, width, height, image, mask)) image = mask = DeviceBitmap();
    } else if (!ScaleMaskedPicture(srcImage, srcMask, width, height, image, mask)) {
        image = mask = DeviceBitmap();
    }
    if (image.IsNull() || mask.IsNull()) {
        EndBusyCursor();
        return;
    }
    if (floating) {
        *f->m_pFloatImage = std::move(image);
        *f->m_pFloatMask = std::move(mask);
        f->m_rcSelection = editor::ScaledFloatingRect(sel, width, height);
    } else {
        // Transparent: black image, and an alpha of 0 or a white mask.
        const uint32_t maskFill = f->m_bAlpha ? 0u : srcMask.IsMonochrome() ? 1u : 0x00FFFFFFu;
        DeviceBitmap placedImage = CentredPlane(image, oldWidth, oldHeight, srcImage.BitsPerPixel(), 0);
        DeviceBitmap placedMask = CentredPlane(mask, oldWidth, oldHeight, srcMask.BitsPerPixel(), maskFill);
        if (placedImage.IsNull() || placedMask.IsNull()) {
            EndBusyCursor();
            return;
        }
        if (selection) {
            BitBlt(f->m_bmpImage, sel.left, sel.top, oldWidth, oldHeight, placedImage, 0, 0);
            BitBlt(f->m_bmpMask, sel.left, sel.top, oldWidth, oldHeight, placedMask, 0, 0);
        } else {
            f->m_bmpImage = std::move(placedImage);
            f->m_bmpMask = std::move(placedMask);
        }
    }
    // Formats of a colour table show the colours the writer stores for the mixtures.
    f->KeepToWrittenTable();
    EndBusyCursor();
    SetModified(true);
    InvalidateView();
    RefreshViews();
}

void CCursorView::OnProperties() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    CCursorPropertySheet sheet(*doc, GetCurrentObject(), this);
    sheet.DoModal();
}

void CCursorView::RegisterScaleCommands() {
    addCommand(kCmdScale, [this] { OnScale(); });
    addUpdate(kCmdScale, [](CCmdUI& ui) { ui.Enable(); });
    addCommand(kCmdPropertiesView, [this] { OnProperties(); });
    addUpdate(kCmdPropertiesView, [](CCmdUI& ui) { ui.Enable(); });
}
