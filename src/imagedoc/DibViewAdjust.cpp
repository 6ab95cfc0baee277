// The image view's Rotate Image and the three colour adjustments with their live preview.

#include <QApplication>
#include <QDialog>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <array>
#include <atomic>

#include "image/ColorAdjust.h"
#include "image/ConvolutionFilters.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/DibView.h"
#include "imagedoc/dialogs/DialBrightnessContrast.h"
#include "imagedoc/dialogs/DialHueSaturation.h"
#include "imagedoc/dialogs/DialOpacity.h"
#include "imagedoc/dialogs/DialRotateImage.h"
#include "platform/CmdUI.h"
#include "platform/ProfileStore.h"
#include "platform/RunningJob.h"
#include "platform/core/Progress.h"
#include "ui/WinStyles.h"
#include "ui/PictureImport.h"

namespace {

constexpr int kCmdRotate = 33400, kCmdBrightnessContrast = 32952, kCmdHueSaturation = 32966, kCmdOpacity = 32968;
constexpr int kHueSaturation = 1, kBrightnessContrast = 2, kOpacity = 3;

// Rotate Image's choices, kept for the run of the program.
struct RotateSettings {
    int direction = 0;  // 0 left, 1 right
    int choice = 3;     // 90, 180, 270 degrees or the free angle
    int freeAngle = 30;
};
RotateSettings& Rotation() {
    static RotateSettings settings;
    return settings;
}

// `to` takes the picture of `from` with its palette and GIF values; no pixel is copied, and
// `from` is left empty.
void MovePicture(CDIB& to, CDIB& from) {
    to.Attach(std::move(from.m_hDIB));
    to.m_palDIB = from.m_palDIB;
    to.m_nFrameDelay = from.m_nFrameDelay;
    to.m_nTransparentIndex = from.m_nTransparentIndex;
    to.m_nColorBits = from.m_nColorBits;
    to.m_pRgbTable = std::move(from.m_pRgbTable);
    from.Clear();
}

}  // namespace

void CDibView::AddAdjustCommands() {
    addCommand(kCmdRotate, [this] { OnRotate(); });
    addUpdate(kCmdRotate, [this](CCmdUI& ui) { ui.Enable(HasTrueColors()); });
    addCommand(kCmdBrightnessContrast, [this] { OnAdjust(kBrightnessContrast); });
    addCommand(kCmdHueSaturation, [this] { OnAdjust(kHueSaturation); });
    addCommand(kCmdOpacity, [this] { OnAdjust(kOpacity); });
    for (const int id : {kCmdBrightnessContrast, kCmdHueSaturation, kCmdOpacity})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->HasImage()); });
}

void CDibView::OnRotate() {
    CDibDoc* doc = GetDoc();
    if (!HasTrueColors()) return;
    RotateSettings& s = Rotation();
    CDialRotateImage dialog(this);
    dialog.m_nDirection = s.direction;
    dialog.m_nAngle = s.choice;
    dialog.m_nFreeAngle = s.freeAngle;
    if (dialog.DoModal() != IDOK) return;
    s.direction = dialog.m_nDirection;
    s.choice = dialog.m_nAngle;
    s.freeAngle = dialog.m_nFreeAngle;
    int angle = s.choice >= 0 && s.choice <= 2 ? 90 * (s.choice + 1) : s.freeAngle;
    if (angle == 0) return;
    // Positive angles turn clockwise: Left, counter-clockwise, is the rest of the full turn.
    if (s.direction == 0) angle = 360 - angle;
    // The turned picture is 32 bits, as large as its corners reach before it is trimmed.
    const QSize size = angle % 180 == 0   ? QSize(doc->m_nWidth, doc->m_nHeight)
                       : angle % 90 == 0 ? QSize(doc->m_nHeight, doc->m_nWidth)
                                         : imagedoc::RotatedSize(QSize(doc->m_nWidth, doc->m_nHeight), angle);
    if (!orv::ui::PictureFits(size, 32)) return orv::ui::WarnPictureTooLarge(size);
    CDIB copy;
    bool turned = false;
    // The passes over a large picture (to 32 bits; a free turn and its softening) show their
    // progress as one bar, and Esc stops them.
    if (!RunImageWork(
            [&] {
                copy = doc->m_dib;
                copy.ConvertTo32(false, 0, true);
                turned = copy.GetBitCount() == 32;
                if (turned && angle % 90 == 0) {
                    // Quarter turns move the pixels as they are: nothing to trim, nothing blurred.
                    turned = copy.RotateQuarterTurns(angle / 90);
                } else if (turned) {
                    turned = copy.Rotate(angle, false, true);
                    if (turned) {
                        copy.TrimTransparentBorders(0, 0, 0, 0);
                        // The softening after the turn is no part of its success: the turned
                        // picture stands without it.
                        (void)ApplyFilterToDib(copy.m_hDIB, 7, -1, -1, -1, -1, true);
                    }
                }
            },
            angle % 90 == 0 ? 1 : 3,
            // A turn that fails leaves no undo step behind.
            [&] { ApplyPictureMade(copy, turned ? 32 : -1, true); }))
        return;
    if (!turned) orv::ui::WarnPictureTooLarge(size);
}

// ---------------------------------------------------------------------------------------------
// Adjustments and live preview

bool CDibView::ApplyAdjustment(int kind, const int* values) {
    CDibDoc* doc = GetDoc();
    if (!doc || !values) return false;
    m_fallbackSource = nullptr;
    return ApplyAdjustment(kind, values, doc->m_dib.m_hDIB);
}

bool CDibView::ApplyAdjustment(int kind, const int* values, PackedDib& dib) {
    const QRect s = HasSelection() ? m_rcSelection : QRect(QPoint(-1, -1), QPoint(-1, -1));
    switch (kind) {
        case kHueSaturation:
            return AdjustDibHueSaturation(dib, values[0], values[1], values[2], values[3] != 0, s.left(), s.top(), s.right(), s.bottom(), true);
        case kBrightnessContrast:
            return AdjustDibBrightnessContrast(dib, values[0], values[1], s.left(), s.top(), s.right(), s.bottom(), true);
        case kOpacity: return AdjustDibOpacity(dib, values[0], s.left(), s.top(), s.right(), s.bottom(), true);
        default: return false;
    }
}

void CDibView::OnLivePreview(int kind, const int* values) {
    CDibDoc* doc = GetDoc();
    if (!doc || !values || kind < kHueSaturation || kind > kOpacity || !m_pAdjustDialog) return;
    const int count = kind == kHueSaturation ? 4 : kind == kBrightnessContrast ? 2 : 1;
    m_nPreviewKind = kind;
    m_previewValues = {};
    std::copy(values, values + count, m_previewValues.begin());
    // New values while a preview is made: it stops, and the newest values are previewed once it
    // has.
    if (m_pPreviewStop) {
        *m_pPreviewStop = true;
        m_bPreviewAgain = true;
        return;
    }
    // Made from the event loop, never inside the event that chose the values: a press on a
    // slider's track would end only after the preview, and its release, handled meanwhile, would
    // leave the slider stepping on by itself.
    if (m_bPreviewAsked) return;
    m_bPreviewAsked = true;
    QMetaObject::invokeMethod(this, [this] {
        m_bPreviewAsked = false;
        RunLivePreviews();
    }, Qt::QueuedConnection);
}

void CDibView::RunLivePreviews() {
    CDibDoc* doc = GetDoc();
    if (!doc || !m_pAdjustDialog) return;
    const QPointer<QWidget> dialog(m_pAdjustDialog);
    do {
        m_bPreviewAgain = false;
        const int kind = m_nPreviewKind;
        const std::array<int, 4> wanted = m_previewValues;
        std::atomic<bool> stop{false};
        CLoopJob job;
        job.owner = this;
        job.stop = &stop;
        job.statusProgress = true;
        // The dialog goes on answering while the picture is adjusted: what is typed or dragged
        // there comes back here as newer values.
        job.reachable = [dialog](const QWidget* widget) { return dialog && widget->window() == dialog; };
        m_pPreviewStop = &stop;
        PackedDib adjusted;
        // Until a preview is shown the document's own picture is the base.
        const PackedDib& base = m_dibPreviewBase.IsEmpty() ? doc->m_dib.m_hDIB : m_dibPreviewBase.m_hDIB;
        // The copy and the adjustment look at the stop a slice at a time: Cancel ends them at once.
        RunWhileTheLoopRuns(job, [&] {
            CDIB copy;
            copy.Attach(CopyDibUnlessStopped(base));
            if (ApplyAdjustment(kind, wanted.data(), copy.m_hDIB) && !orv::ReadStopped())
                adjusted = std::move(copy.m_hDIB);
        });
        m_pPreviewStop = nullptr;
        // OK, Cancel, Esc and the close box end the dialog (m_pAdjustDialog goes): nothing more
        // is shown.
        if (!m_pAdjustDialog) return;
        if (!stop && !adjusted.IsNull()) ShowPreview(std::move(adjusted));
    } while (m_bPreviewAgain);
}

void CDibView::ShowPreview(PackedDib&& adjusted) {
    CDibDoc* doc = GetDoc();
    if (!doc) return;
    // The pixels only: the rest of the picture is the base's, which the document holds already.
    // The first preview keeps the base itself aside (and the layer's own picture): the dialog's
    // end gives them back as they are, without a copy.
    PackedDib shown = std::move(doc->m_dib.m_hDIB);
    doc->m_dib.Attach(std::move(adjusted));
    if (m_dibPreviewBase.IsEmpty()) m_dibPreviewBase.m_hDIB = std::move(shown);
    if (CPsdLayer* layer = doc->GetLayer(m_nCurrentLayer)) {
        if (m_dibPreviewLayer.IsEmpty()) MovePicture(m_dibPreviewLayer, layer->m_dibImage);
        layer->m_dibImage = doc->m_dib;
    }
    doc->RefreshImageInfo();
    m_fallbackSource = nullptr;
    update();
    if (isVisible()) repaint();
    UpdatePreviewBar();
}

void CDibView::TakeBackPreviewCopies() {
    CDibDoc* doc = GetDoc();
    if (!doc) return;
    if (!m_dibPreviewBase.IsEmpty()) doc->m_dib.Attach(std::move(m_dibPreviewBase.m_hDIB));
    if (!m_dibPreviewSource.IsEmpty()) MovePicture(doc->m_dib, m_dibPreviewSource);
    CPsdLayer* layer = doc->GetLayer(m_nCurrentLayer);
    if (layer && !m_dibPreviewLayer.IsEmpty()) MovePicture(layer->m_dibImage, m_dibPreviewLayer);
    m_dibPreviewBase.Clear();
    m_dibPreviewLayer.Clear();
    doc->RefreshImageInfo();
    m_fallbackSource = nullptr;
}

void CDibView::OnAdjust(int kind) {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    CProfileStore& profile = GetAppProfile();
    const int need = kind == kOpacity ? 32 : 24;
    // Bringing the image to the depth the routine needs is part of the preview until OK. The
    // picture is never copied on this thread: the conversion runs as long work does, and the
    // document's own picture is kept aside while the dialog shows the converted one.
    const bool wasModified = doc->IsModified(), wasGif = doc->m_bGifFile;
    if (doc->m_nBitCount < need) {
        CDIB deep;
        bool made = false;
        // Shown while input is still held: keys typed as the conversion ends reach neither the
        // dialog nor the picture.
        if (!RunImageWork([&] { deep = DeepenedCopy(doc->m_dib, need); }, 1,
                [&] {
                    made = deep.GetBitCount() == need;
                    if (!made) return;
                    MovePicture(m_dibPreviewSource, doc->m_dib);
                    MovePicture(doc->m_dib, deep);
                    DropGifTransparency();
                    doc->m_bGifFile = false;
                    doc->RefreshImageInfo();
                    SetModified(true);
                }))
            return;
        if (!made) return WarnConversionFailed(need);
    }

    std::array<int, 4> record{};
    std::unique_ptr<CLivePreviewDialog> dialog;
    if (kind == kHueSaturation) dialog = std::make_unique<CDialHueSaturation>(this);
    else if (kind == kBrightnessContrast) dialog = std::make_unique<CDialBrightnessContrast>(this);
    else dialog = std::make_unique<CDialOpacity>(this);
    dialog->m_bPreview = profile.GetProfileInt(QStringLiteral("specs"), QStringLiteral("bFilterPreview"), 1);
    dialog->m_pTarget = this;
    dialog->m_pRecord = record.data();
    m_pAdjustDialog = dialog.get();
    // OK, Cancel, Esc and the close box end the dialog: the preview made meanwhile stops at once,
    // and none is made after it.
    const QMetaObject::Connection ended = connect(dialog.get(), &QDialog::finished, this, [this] {
        m_pAdjustDialog = nullptr;
        if (m_pPreviewStop) *m_pPreviewStop = true;
    });
    const int result = dialog->DoModal();
    disconnect(ended);
    m_pAdjustDialog = nullptr;

    TakeBackPreviewCopies();
    doc->m_bGifFile = wasGif;
    doc->SetModifiedFlag(wasModified);
    std::array<int, 4> values{};
    if (auto* hs = dynamic_cast<CDialHueSaturation*>(dialog.get()))
        values = {hs->m_nHue, hs->m_nSaturation, hs->m_nBrightness, hs->m_bColorize};
    else if (auto* bc = dynamic_cast<CDialBrightnessContrast*>(dialog.get()))
        values = {bc->m_nBrightness, bc->m_nContrast, 0, 0};
    else if (auto* op = dynamic_cast<CDialOpacity*>(dialog.get()))
        values = {op->m_nOpacity, 0, 0, 0};
    if (result == IDOK) profile.WriteProfileInt(QStringLiteral("specs"), QStringLiteral("bFilterPreview"), dialog->m_bPreview);
    if (result != IDOK || std::all_of(values.begin(), values.end(), [](int v) { return v == 0; })) {
        RefreshAfterChange();
        return;
    }
    // Adjusted colours leave the GIF palette, also for a Redo that shows them again.
    EditOnTrueColors(need, [this, kind, &values](PackedDib& dib) { return ApplyAdjustment(kind, values.data(), dib); });
}
