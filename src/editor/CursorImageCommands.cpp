// The cursor view's image commands: invert, flips, rotations, the twelve filters, the three
// adjustments with live preview and the drop shadow, each on the current format or frame.

#include "editor/CursorImageCommands.h"

#include <QGuiApplication>

#include "cursor/ui/CursorDoc.h"
#include "editor/CursorView.h"
#include "image/ColorAdjust.h"
#include "image/ConvolutionFilters.h"
#include "image/RotateFlip.h"
#include "imagedoc/dialogs/DialBrightnessContrast.h"
#include "imagedoc/dialogs/DialHueSaturation.h"
#include "imagedoc/dialogs/DialOpacity.h"
#include "imagedoc/dialogs/DialRotateImage.h"
#include "platform/CmdUI.h"
#include "platform/ProfileStore.h"
#include "platform/core/BusyCursor.h"
#include "ui/WinStyles.h"

// Runs the picture commands of a cursor view on its current format or frame. Most handlers leave
// hot spot mode, fetch the current CCursorObject and pass a small body to RunPixelCommand, which
// takes a snapshot, lets ImageCommandTarget choose the bitmaps and records an undo step only if
// something changed. RotateImage goes its own way, because it may first float the selection and so
// takes its undo step up front. The adjustments preview on the format itself while their dialog is
// open, are rolled back, and are then applied once through ApplyAdjustmentValues. The globals
// carry the last filter and rotation choices from one command to the next.
int g_nLastFilter = -1;
int g_nRotateDirection = 0;
int g_nRotateChoice = 0;
int g_nRotateFreeAngle = 45;

// The slots of `values` depend on the kind: hue, saturation, brightness and the colorize flag for
// 1, brightness and contrast for 2, opacity for 3. A slot of 0 skips its step. Kinds 1 and 2 touch
// only the image, kind 3 only the mask.
void ApplyAdjustmentValues(int kind, const int* values, DeviceBitmap& image, DeviceBitmap& mask) {
    if (kind == 1) {
        if (values[3]) {
            if (values[2]) AdjustBrightness(image, values[2]);
            // Colorizing takes an absolute hue and saturation, so the relative values are shifted:
            // hue 0 and saturation 0 give 180 and 50, while hue -180 and saturation -100 give 0
            // and 0. Brightness comes before it here, but last in the plain branch.
            ColorizeBitmap(image, values[0] + 180, values[1] / 2 + 50);
        } else {
            if (values[0]) ShiftHue(image, values[0]);
            if (values[1]) AdjustSaturation(image, values[1]);
            if (values[2]) AdjustBrightness(image, values[2]);
        }
    } else if (kind == 2) {
        if (values[0]) AdjustBrightness(image, values[0]);
        if (values[1]) AdjustContrast(image, values[1]);
    } else if (kind == 3 && values[0]) {
        AdjustOpacity(mask, values[0], true);
    }
}

int RotationAngleOf(int direction, int choice, int freeAngle) {
    // A choice other than 0, 1 or 2 means the free angle. A quarter turn to the right becomes 360
    // - 90 = 270 counter-clockwise, and a free 45 to the right becomes 315.
    const int angle = choice == 0 ? 90 : choice == 1 ? 180 : choice == 2 ? 270 : freeAngle;
    return direction == 1 ? 360 - angle : angle;
}

Rect CentredPart(int newWidth, int newHeight, int oldWidth, int oldHeight) {
    // The origin goes negative where the new size is the smaller one. A 48x32 format turned to
    // 32x48 gives left (32 - 48) / 2 = -8 and top (48 - 32) / 2 = 8, so the part is -8,8 to 40,40.
    const int left = (newWidth - oldWidth) / 2, top = (newHeight - oldHeight) / 2;
    return Rect(left, top, left + oldWidth, top + oldHeight);
}

Rect RecentredSelection(const Rect& s, int newWidth, int newHeight) {
    // The edges are inclusive, hence the + 1 here and the - 1 below. A selection from 10 to 19 has
    // cx = 10 + 4 + 1 = 15; a new width of 20 then gives 5 to 24.
    const int cx = s.left + (s.right - s.left) / 2 + 1, cy = s.top + (s.bottom - s.top) / 2 + 1;
    const int left = cx - newWidth / 2, top = cy - newHeight / 2;
    return Rect(left, top, left + newWidth - 1, top + newHeight - 1);
}

namespace {

// The part of a result under `part`, over a bitmap filled with the raw value `uncovered`.
DeviceBitmap CentredPartOver(const DeviceBitmap& result, const Rect& part, uint32_t uncovered) {
    DeviceBitmap out = DeviceBitmap::Create(part.Width(), part.Height(), result.BitsPerPixel());
    if (out.IsNull()) return out;
    // The part may reach outside the result, so the fill has to come before the copy: it supplies
    // the pixels the result has nothing for.
    out.FillRaw(out.Bounds(), uncovered);
    BitBlt(out, 0, 0, part.Width(), part.Height(), result, part.left, part.top);
    return out;
}

// The bitmaps a pixel command works on (the format, its floating pair, or copies of the
// selected part) and how the results go back.
struct ImageCommandTarget {
    enum Kind { Whole, Floating, Part } kind = Whole;
    CCursorObject* format = nullptr;
    DeviceBitmap partImage, partMask;
    // Returns a reference, so for Whole and Floating an assignment or an in-place filter changes
    // the format at once. For Part it reaches only the copy until CommitPart runs.
    DeviceBitmap& Image() {
        return kind == Whole ? format->m_bmpImage : kind == Floating ? *format->m_pFloatImage : partImage;
    }
    DeviceBitmap& Mask() { return kind == Whole ? format->m_bmpMask : kind == Floating ? *format->m_pFloatMask : partMask; }

    explicit ImageCommandTarget(CCursorObject& f) : format(&f) {
        // The floating pair is tested first, so it wins over the plain selection rectangle.
        if (f.HasFloatingSelection()) {
            kind = Floating;
        } else if (f.HasSelection()) {
            kind = Part;
            const Rect r = InclusiveToRect(f.m_rcSelection);
            partImage = CopyBitmapRect(f.m_bmpImage, r);
            partMask = CopyBitmapRect(f.m_bmpMask, r);
        }
    }

    // Copies the worked-on copies of the selected part back.
    void CommitPart() {
        // Does nothing for the other kinds, so a body can call it without asking which one it has.
        if (kind != Part) return;
        BlitBitmapAt(format->m_bmpImage, partImage, format->m_rcSelection.left, format->m_rcSelection.top);
        BlitBitmapAt(format->m_bmpMask, partMask, format->m_rcSelection.left, format->m_rcSelection.top);
    }

    // Results that may have another size: a floating pair takes the new size on the old centre;
    // the whole format and a selected part keep theirs (the centred part of the result).
    void PutBack(DeviceBitmap image, DeviceBitmap mask) {
        if (kind == Floating) {
            // The new size must be read before the bitmaps are moved from below.
            format->m_rcSelection = RecentredSelection(format->m_rcSelection, image.Width(), image.Height());
            *format->m_pFloatImage = std::move(image);
            *format->m_pFloatMask = std::move(mask);
            return;
        }
        DeviceBitmap& oldImage = Image();
        const int w = oldImage.Width(), h = oldImage.Height();
        if (image.Width() != w || image.Height() != h) {
            const Rect part = CentredPart(image.Width(), image.Height(), w, h);
            // A result narrower than the old size (a quarter turn of a non-square format) leaves
            // bands it does not cover: they are transparent, as a free angle's corners are.
            image = CentredPartOver(image, part, format->m_bAlpha ? 0x00FFFFFFu : 0u);
            // An alpha format keeps grey alpha in its mask, where 0 is transparent. In a
            // monochrome mask 1 lets the screen through, and the image must then be 0 so that the
            // screen is not inverted.
            mask = CentredPartOver(mask, part, mask.IsMonochrome() ? 1u : 0u);
        }
        Image() = std::move(image);
        Mask() = std::move(mask);
        CommitPart();
    }
};

// Runs the body under the busy cursor; a body that changed something makes an undo step and
// marks the document. One that failed or changed nothing (a blur of a flat colour) leaves none.
template <class Body>
void RunPixelCommand(CCursorView& view, CCursorObject& f, Body body) {
    // Taken before the body runs, since the body may write straight into the format. A body may
    // return false only if it left the pixels alone, because no undo step is made then.
    CUndoSnapshot before = f.Snapshot();
    ImageCommandTarget target(f);
    BeginBusyCursor(false);
    const bool ran = body(target);
    // Done before the comparison below, so whatever it alters belongs to the same undo step.
    if (ran) f.KeepToWrittenTable();
    EndBusyCursor();
    if (!ran || !f.PushUndoIfChanged(std::move(before))) return;
    view.SetModified(true);
    view.InvalidateView();
    view.RefreshViews();
}

// Entry i starts filter i + 1, so the order must match the function table in RunImageFilter: 32965
// is filter 1 (smooth) and 32958 is filter 11 (contour). The ids themselves are not in sequence.
constexpr int kImageFilterCommands[12] = {32965, 32964, 32957, 32956, 32962, 32963,
                                     32959, 32961, 32954, 32955, 32958, 32960};

bool RunImageFilter(int filter, DeviceBitmap& bitmap) {
    using FilterFn = bool (*)(DeviceBitmap&);
    static constexpr FilterFn filters[12] = {FilterSmooth,     FilterSmoothMore,       FilterBlur,     FilterBlurMore,
                                             FilterSharpen,    FilterSharpenMore,      FilterDetails,  FilterFindEdges,
                                             FilterEnhanceEdges, FilterEnhanceEdgesMore, FilterContour, FilterEmboss};
    // The range is checked before the table is indexed, so -1 or 0 yields false.
    return filter >= 1 && filter <= 12 && filters[filter - 1](bitmap);
}

// Preview counts as on until a setting has been stored.
bool FilterPreviewSetting() { return GetAppProfile().GetProfileInt("specs", "bFilterPreview", 1) != 0; }

}  // namespace

void CCursorView::RegisterImageCommands() {
    const auto always = [](CCmdUI& ui) { ui.Enable(); };
    const auto alpha = [this](CCmdUI& ui) {
        const CCursorObject* f = GetCurrentObject();
        ui.Enable(f && f->m_bAlpha);
    };
    addCommand(32849, [this] { OnInvertColors(); });
    addCommand(32851, [this] { OnFlipHorizontal(); });
    addCommand(32852, [this] { OnFlipVertical(); });
    addCommand(32943, [this] { RotateImage(180); });
    addCommand(32944, [this] { RotateImage(270); });
    addCommand(32945, [this] { RotateImage(90); });
    addCommand(32853, [this] { OnRotate(); });
    // These stay enabled even without a current format; the handlers return early in that case.
    for (const int id : {32849, 32851, 32852, 32943, 32944, 32945, 32853}) addUpdate(id, always);
    addCommand(32967, [this] { ApplyFilter(g_nLastFilter); });
    addUpdate(32967, [this](CCmdUI& ui) {
        const CCursorObject* f = GetCurrentObject();
        // -1 means no filter has run yet, so there is nothing to repeat.
        ui.Enable(f && f->m_bAlpha && g_nLastFilter != -1);
    });
    for (int i = 0; i < 12; ++i) {
        addCommand(kImageFilterCommands[i], [this, i] { ApplyFilter(i + 1); });
        addUpdate(kImageFilterCommands[i], alpha);
    }
    addCommand(32952, [this] { OnBrightnessContrast(); });
    addCommand(32966, [this] { OnHueSaturation(); });
    addCommand(32968, [this] { OnOpacity(); });
    addCommand(32953, [this] { OnDropShadow(); });
    for (const int id : {32952, 32966, 32968, 32953}) addUpdate(id, alpha);
    addCommand(32855, [this] { OnAddText(); });
    addUpdate(32855, [this](CCmdUI& ui) { ui.Enable(!isMinimized()); });
}

void CCursorView::OnInvertColors() {
    EndHotSpotMode();
    CCursorObject* f = GetCurrentObject();
    if (!f) return;
    RunPixelCommand(*this, *f, [](ImageCommandTarget& t) {
        // Only the colours are inverted; the mask stays as it is. The result is built apart and
        // moved in on success, so a failure leaves the old image.
        DeviceBitmap inverted = InvertBitmapColors(t.Image());
        if (!inverted) return false;
        t.Image() = std::move(inverted);
        t.CommitPart();
        return true;
    });
}

void CCursorView::OnFlipHorizontal() { FlipCurrentImage(false); }
void CCursorView::OnFlipVertical() { FlipCurrentImage(true); }

void CCursorView::FlipCurrentImage(bool vertical) {
    EndHotSpotMode();
    CCursorObject* f = GetCurrentObject();
    if (!f) return;
    RunPixelCommand(*this, *f, [vertical](ImageCommandTarget& t) {
        // Both flips must succeed before either bitmap is replaced, or the picture and its mask
        // could end up facing different ways.
        DeviceBitmap image = FlipBitmap(t.Image(), vertical), mask = FlipBitmap(t.Mask(), vertical);
        if (!image || !mask) return false;
        t.PutBack(std::move(image), std::move(mask));
        return true;
    });
}

void CCursorView::OnRotate() {
    EndHotSpotMode();
    CDialRotateImage dlg(this);
    dlg.m_nDirection = g_nRotateDirection;
    dlg.m_nAngle = g_nRotateChoice;
    dlg.m_nFreeAngle = g_nRotateFreeAngle;
    // Cancel leaves the remembered choices untouched.
    if (dlg.DoModal() != IDOK) return;
    g_nRotateDirection = dlg.m_nDirection;
    g_nRotateChoice = dlg.m_nAngle;
    g_nRotateFreeAngle = dlg.m_nFreeAngle;
    RotateImage(RotationAngleOf(g_nRotateDirection, g_nRotateChoice, g_nRotateFreeAngle));
}

void CCursorView::RotateImage(int nDegrees) {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    if (!doc || !f) return;
    // Taken before the selection is floated, so the step holds the state from before both the
    // floating and the turn.
    doc->PushUndo(m_nCurrentImage);
    // A selection always turns as a floating selection.
    if (f->HasSelection() && !f->HasFloatingSelection()) {
        const Rect s = f->m_rcSelection;
        doc->FloatSelection(s.left, s.top, s.right, s.bottom, false, m_nCurrentImage);
        f->m_bSelectionActive = true;
    }
    // Built after the floating above so that it picks the floating pair, which may change size; a
    // plain selected part would be cropped to its old size by PutBack.
    ImageCommandTarget target(*f);
    BeginBusyCursor(false);
    DeviceBitmap image, mask;
    // Quarter and half turns have their own routines and need no fill colour; other angles leave
    // corners to be filled.
    if (nDegrees == 90 || nDegrees == 180 || nDegrees == 270) {
        const auto turn = nDegrees == 90 ? RotateBitmap90 : nDegrees == 180 ? RotateBitmap180 : RotateBitmap270;
        image = turn(target.Image());
        mask = turn(target.Mask());
    } else if (f->m_bAlpha) {
        // The fills leave the uncovered corners transparent in both kinds of format.
        image = RotateBitmapAny(target.Image(), nDegrees, 0xFFFFFF);
        mask = RotateBitmapAny(target.Mask(), nDegrees, 0);
    } else {
        image = RotateBitmap(target.Image(), nDegrees, 0);
        mask = RotateBitmap(target.Mask(), nDegrees, 0xFFFFFF);
    }
    const bool done = image && mask;
    // Image and mask go back together or not at all.
    if (done) target.PutBack(std::move(image), std::move(mask));
    EndBusyCursor();
    if (!done) return;
    SetModified(true);
    InvalidateView();
    RefreshViews();
}

void CCursorView::ApplyFilter(int nFilter) {
    EndHotSpotMode();
    CCursorObject* f = GetCurrentObject();
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    if (!f || !f->m_bAlpha || nFilter < 1 || nFilter > 12) return;
    const bool contourOrEmboss = nFilter == 11 || nFilter == 12;
    const bool imageToo = contourOrEmboss || !(keys & Qt::ControlModifier);
    // Without keys both bitmaps are filtered; Shift alone limits the filter to the image, and
    // Ctrl, with or without Shift, to the mask. Contour and emboss work on the image whatever keys
    // are held.
    const bool maskToo = !contourOrEmboss && !((keys & Qt::ShiftModifier) && !(keys & Qt::ControlModifier));
    bool ran = false;
    RunPixelCommand(*this, *f, [&](ImageCommandTarget& t) {
        // A filter that failed changed nothing: no modified mark, not the last filter.
        const bool image = imageToo && RunImageFilter(nFilter, t.Image());
        const bool mask = maskToo && RunImageFilter(nFilter, t.Mask());
        // One bitmap filtered is enough to count as a change.
        if (!image && !mask) return false;
        t.CommitPart();
        ran = true;
        return true;
    });
    // Set even when the filter ran but left the pixels equal, in which case RunPixelCommand makes
    // no undo step.
    if (ran) g_nLastFilter = nFilter;
}

void CCursorView::OnDropShadow() {
    CCursorObject* f = GetCurrentObject();
    if (!f || !f->m_bAlpha) return;
    EndHotSpotMode();
    RunPixelCommand(*this, *f, [](ImageCommandTarget& t) {
        // Only a floating pair can take a larger size; the whole format and a selected part must
        // keep theirs.
        const bool grow = t.kind == ImageCommandTarget::Floating;
        if (!AddDropShadow(t.Image(), t.Mask(), grow)) return false;
        if (grow) {
            // Keeps the inclusive edges in step with the grown bitmaps: 0 to 31 becomes 0 to 33.
            t.format->m_rcSelection.right += 2;
            t.format->m_rcSelection.bottom += 2;
        }
        t.CommitPart();
        return true;
    });
}

void CCursorView::OnBrightnessContrast() {
    CDialBrightnessContrast dlg(this);
    // The slots filled here must match the order ApplyAdjustmentValues reads for the same kind.
    RunAdjustment(dlg, 2, [&dlg](int* values) {
        values[0] = dlg.m_nBrightness;
        values[1] = dlg.m_nContrast;
    });
}

void CCursorView::OnHueSaturation() {
    CDialHueSaturation dlg(this);
    RunAdjustment(dlg, 1, [&dlg](int* values) {
        values[0] = dlg.m_nHue;
        values[1] = dlg.m_nSaturation;
        values[2] = dlg.m_nBrightness;
        values[3] = dlg.m_bColorize;
    });
}

void CCursorView::OnOpacity() {
    CDialOpacity dlg(this);
    RunAdjustment(dlg, 3, [&dlg](int* values) { values[0] = dlg.m_nOpacity; });
}

void CCursorView::RunAdjustment(CLivePreviewDialog& dlg, int kind, const std::function<void(int*)>& readValues) {
    CCursorObject* f = GetCurrentObject();
    EndHotSpotMode();
    if (!f || !f->m_bAlpha) return;
    // The dialog holds a pointer to this local array, which stays alive until DoModal has
    // returned.
    int record[4] = {0, 0, 0, 0};
    dlg.m_bPreview = FilterPreviewSetting() ? 1 : 0;
    dlg.m_pRecord = record;
    dlg.m_pTarget = this;
    f->SavePreviewState();
    const int result = dlg.DoModal();
    // The previews were shown on the format itself: back to the state before the dialog.
    f->RestorePreviewState(true);
    InvalidateView();
    RefreshViews();
    // Checked only after the restore, so Cancel also removes the preview. The preview setting is
    // stored on OK alone.
    if (result != IDOK) return;
    GetAppProfile().WriteProfileInt("specs", "bFilterPreview", dlg.m_bPreview);
    int values[4] = {0, 0, 0, 0};
    readValues(values);
    // All zeros would change nothing. The colorize flag counts as a value, so colorizing with the
    // other three at 0 still goes ahead.
    if (std::all_of(std::begin(values), std::end(values), [](int v) { return v == 0; })) return;
    // Works on the restored pixels, so the adjustment is not applied on top of its own preview and
    // the undo snapshot holds the picture from before the dialog.
    RunPixelCommand(*this, *f, [kind, &values](ImageCommandTarget& t) {
        ApplyAdjustmentValues(kind, values, t.Image(), t.Mask());
        t.CommitPart();
        return true;
    });
}
