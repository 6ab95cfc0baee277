/*
 * Offers lossless or lossy JPEG 2000 with a quality slider and previews the choice by encoding a
 * sample to a temporary file. The caller sets the options and m_btnSource first; the first loading
 * pass of DoDataExchange prepares the sample and the first preview. Later changes go through
 * OnOptionsChanged, which reads the controls, updates the quality row and encodes again. Until
 * m_bInitialized is set, such changes are ignored.
 */
#include "imagedoc/dialogs/Jp2OptionsDlg.h"

#include <QSlider>

#include "imagedoc/dialogs/PreviewFiles.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
// Several of these numbers also appear in the GIF dialog for other controls; an id has a meaning
// only within its own dialog.
constexpr int kLossless = 5892, kLossy = 5893, kQualitySlider = 5891;
constexpr int kJp2Source = 5862, kPreview = 5894, kJp2SourceSize = 5864, kPreviewSize = 5895;

const DialogTemplate& Jp2OptionsTemplate() {
    static const DialogTemplate tpl{
        1495,
        "Jpeg 2000 Optimizer...",
        372,
        292,
        {
            LText(-1,
                  "Jpeg 2000 is the latest generation of compressed image format. It permits to compress images "
                  "with low quality loss. Additionally it permits to encode images with alpha channel.",
                  7, 7, 358, 18),
            LText(-1, "$Compression", 7, 30, 150, 10),
            AutoRadioButton(kLossless, "&Lossless (no quality loss - low compression)", 14, 44, 250, 10, WS_GROUP),
            AutoRadioButton(kLossy, "&Lossy (loss in image quality - high compression) ", 14, 56, 250, 10),
            LText(5860, "&Quality:", 24, 73, 40, 8, WS_GROUP),
            LText(5861, "Low", 66, 73, 20, 8),
            TrackBar(kQualitySlider, 88, 70, 150, 14, TBS_NOTICKS),
            LText(5866, "High", 242, 73, 30, 8),
            LText(-1, "@Original", 7, 92, 100, 10),
            RText(kJp2SourceSize, "(size)", 110, 92, 73, 10),
            PushButton(kJp2Source, "", 7, 104, 176, 120, BS_OWNERDRAW | WS_DISABLED),
            LText(-1, "@Jpeg 2000 ", 189, 92, 100, 10),
            RText(kPreviewSize, "(size)", 292, 92, 73, 10),
            PushButton(kPreview, "", 189, 104, 176, 120, BS_OWNERDRAW | WS_DISABLED),
            LText(-1,
                  "*Lossless compression will result in perfect image quality but larger file size (about 30-50% "
                  "of original image).",
                  7, 230, 358, 16),
            LText(5712,
                  "*Lossy compression can be adjusted to create smaller files (high compression means low quality "
                  "- see preview).",
                  7, 248, 358, 16),
            DefPushButton(IDOK, "OK", 259, 270, 50, 14),
            PushButton(IDCANCEL, "Cancel", 315, 270, 50, 14),
        }};
    return tpl;
}
}  // namespace

CJp2OptionsDlg::CJp2OptionsDlg(QWidget* parent) : CVtDialog(Jp2OptionsTemplate(), parent) {}

// The path is kept in a member for the dialog's whole life so that the preview file can be removed
// here, whether the user chose OK or Cancel.
CJp2OptionsDlg::~CJp2OptionsDlg() { DeletePreviewFile(m_strTempFile); }

void CJp2OptionsDlg::SetOptions(const Jp2SaveOptions& o) {
    m_nLossy = o.nLossy;
    m_nCompression = o.nCompression;
}

bool CJp2OptionsDlg::OnInitDialog() {
    if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(kQualitySlider))) {
        // Jpeg2000Rate works on this 0..20 scale. At 20 its first term is 20 / 22 + 0.03, about
        // 0.94, so even the best quality stays below the full pixel size.
        slider->setRange(0, 20);
        // Connected before the base call, so a signal caused by the first exchange can arrive
        // early; OnOptionsChanged drops it.
        connect(slider, &QSlider::valueChanged, this, [this] { OnOptionsChanged(); });
    }
    return CVtDialog::OnInitDialog();
}

void CJp2OptionsDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kJp2Source, m_btnSource);
    DDX_Control(pDX, kPreview, m_btnPreview);
    // Counts from kLossless, so the index is directly the nLossy flag: 0 lossless, 1 lossy.
    DDX_Radio(pDX, kLossless, m_nLossy);
    DDX_Slider(pDX, kQualitySlider, m_nCompression);
    // The setup below must run once, when the controls are first loaded. A saving pass only needs
    // the transfers above.
    if (pDX->m_bSaveAndValidate || m_bInitialized) return;
    m_bInitialized = true;
    // Needs m_nLossy only, which the caller set, so it can run before any preview exists.
    EnableQuality();
    // A size set by the caller is kept; otherwise the whole picture's pixel data counts, although
    // only the sample gets encoded.
    if (m_nSourceSize == 0) m_nSourceSize = m_btnSource.m_dib.GetImageSize();
    m_btnSource.m_bZoom = true;
    m_btnPreview.m_bZoom = true;
    m_dibSample = PreviewSample(m_btnSource.m_dib);
    UpdatePreview();
}

void CJp2OptionsDlg::EnableQuality() {
    // The three numbers are the "Quality:", "Low" and "High" labels, which are switched together
    // with the slider because lossless writing ignores the quality.
    for (int id : {5860, 5861, 5866, kQualitySlider}) EnableCtrlById(id, m_nLossy != 0);
}

void CJp2OptionsDlg::OnOptionsChanged() {
    if (!m_bInitialized) return;
    // Must come first: both calls after it work from the members, not from the controls.
    UpdateData(true);
    EnableQuality();
    UpdatePreview();
}

void CJp2OptionsDlg::UpdatePreview() {
    // Without a source picture there is no sample, and nothing is written.
    if (m_dibSample.IsEmpty()) return;
    // Options() is read when the lambda runs, and the write is the same function that takes the
    // final options, so the preview shows their real effect.
    const auto write = [this](const std::string& path) { return WriteJpeg2000WithOptions(m_dibSample, path, Options()); };
    RunPreview(*this, m_strTempFile, "jp2", write, m_btnPreview, kJp2SourceSize, m_nSourceSize, kPreviewSize);
}

void CJp2OptionsDlg::OnCommand(int id, int code, QWidget* control) {
    // The two radio buttons are handled completely here; OK, Cancel and the rest go to the base
    // class.
    if (code == BN_CLICKED && (id == kLossless || id == kLossy)) {
        OnOptionsChanged();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
