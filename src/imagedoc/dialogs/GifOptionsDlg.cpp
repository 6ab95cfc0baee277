/*
 * Lets the user choose GIF write options and shows the result by writing a sample with them to a
 * temporary file. The caller fills the options and m_btnSource before opening; the first loading
 * pass of DoDataExchange then takes the sample and makes the first preview. After that, control
 * changes arrive at OnOptionsChanged, either through OnCommand or through signals, which reads the
 * controls, reconciles colours with palette and previews again. m_bInitialized separates the two
 * phases, and the destructor removes the temporary file.
 */
#include "imagedoc/dialogs/GifOptionsDlg.h"

#include <QComboBox>
#include <QSlider>

#include "imagedoc/dialogs/PreviewFiles.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
constexpr int kColorsCombo = 5161, kDitherCombo = 5162, kPaletteCombo = 5163;
constexpr int kOpaque = 5842, kPreserve = 5841;
constexpr int kThresholdLabel = 5860, kThresholdSlider = 5861;
constexpr int kMatte = 5866, kSource = 5862, kOptimized = 5863;
constexpr int kSourceSize = 5864, kOptimizedSize = 5865;
// The label of the colour count has no id of its own in the layout; it needs one for its mnemonic.
constexpr int kColorsLabel = 5867;

const DialogTemplate& GifOptionsTemplate() {
    static const DialogTemplate tpl{
        1487,
        "CompuServe GIF Optimizer...",
        372,
        258,
        {
            LText(-1,
                  "CompuServe GIF image format is widely used in Web pages because the majority of Web browsers "
                  "recognize it. However this format has some limitations (see remarks) and images need to be "
                  "optimized to meet Web requirements like size, colors and transparency.",
                  7, 7, 358, 26),
            LText(-1, "$Colors", 7, 38, 150, 10),
            LText(kColorsLabel, "&Colors:", 14, 54, 44, 8),
            ComboBoxCtrl(kColorsCombo, 60, 52, 90, 80, CBS_DROPDOWNLIST | WS_VSCROLL),
            LText(-1, "Palette:", 14, 70, 44, 8),
            ComboBoxCtrl(kPaletteCombo, 60, 68, 90, 80, CBS_DROPDOWNLIST | WS_VSCROLL),
            LText(-1, "Dither:", 14, 86, 44, 8),
            ComboBoxCtrl(kDitherCombo, 60, 84, 90, 60, CBS_DROPDOWNLIST | WS_VSCROLL),
            LText(-1, "$Transparency", 7, 104, 150, 10),
            AutoRadioButton(kOpaque, "&Opaque (no transparency)", 14, 118, 140, 10, WS_GROUP),
            AutoRadioButton(kPreserve, "&Preserve Transparency", 14, 130, 140, 10),
            LText(kThresholdLabel, "&Threshold:", 24, 146, 40, 8, WS_GROUP),
            TrackBar(kThresholdSlider, 64, 143, 88, 14, TBS_NOTICKS),
            LText(5751, "&Matte:", 24, 164, 40, 8),
            PushButton(kMatte, "", 64, 161, 50, 14, BS_OWNERDRAW),
            LText(-1, "@Original", 164, 38, 58, 10),
            RText(kSourceSize, "(size)", 224, 38, 40, 10),
            PushButton(kSource, "", 164, 50, 100, 120, BS_OWNERDRAW | WS_DISABLED),
            LText(-1, "@Optimized GIF", 268, 38, 62, 10),
            RText(kOptimizedSize, "(size)", 330, 38, 38, 10),
            PushButton(kOptimized, "", 268, 50, 100, 120, BS_OWNERDRAW | WS_DISABLED),
            LText(-1, "*GIF doesn't support partial transparency. It means that either a pixel is transparent, "
                      "either it isn't.",
                  7, 184, 358, 16),
            LText(-1, "*GIF Images cannot contain more than 256 colors. ", 7, 202, 358, 8),
            LText(-1, "*Limited number of colors will result in smaller file but will produce lower image quality. ",
                  7, 212, 358, 8),
            DefPushButton(IDOK, "OK", 259, 236, 50, 14),
            PushButton(IDCANCEL, "Cancel", 315, 236, 50, 14),
        }};
    return tpl;
}

void FillCombo(QWidget* w, std::initializer_list<const char*> items) {
    auto* combo = qobject_cast<QComboBox*>(w);
    // A combo that already has items is left as it is, so a repeated call cannot duplicate entries
    // and shift the indexes.
    if (!combo || combo->count() > 0) return;
    for (const char* item : items) combo->addItem(QString::fromUtf8(item));
}
}  // namespace

CGifOptionsDlg::CGifOptionsDlg(QWidget* parent) : CVtDialog(GifOptionsTemplate(), parent) {
    // The matte button reports through Qt signals and not through OnCommand, so both of its
    // signals are wired here.
    connect(&m_btnMatte, &CVtColorButton::colorChange, this, [this] { OnOptionsChanged(); });
    connect(&m_btnMatte, &CVtColorButton::colorDropDown, this, [this] { OnOptionsChanged(); });
}

CGifOptionsDlg::~CGifOptionsDlg() { DeletePreviewFile(m_strTempFile); }

GifSaveOptions CGifOptionsDlg::Options() const {
    // The values are matched by position with the fields of GifSaveOptions. Five of them are plain
    // ints, so a swapped pair would still compile and silently mix up the options.
    return {m_nColors, m_nPalette, m_nDither, m_nTransparency, m_nThreshold, m_clrMatte};
}

void CGifOptionsDlg::SetOptions(const GifSaveOptions& o) {
    m_nColors = o.nColors;
    m_nPalette = o.nPalette;
    m_nDither = o.nDither;
    m_nTransparency = o.nTransparency;
    m_nThreshold = o.nThreshold;
    m_clrMatte = o.clrMatte;
}

bool CGifOptionsDlg::OnInitDialog() {
    // The position of each item is the value that gets stored, so the order is fixed: index 3 is
    // "32", and GifColourCount(3) gives 1 << 5 = 32. The lists are filled before the base call so
    // that the exchange by index has items to select.
    FillCombo(GetDlgItem(kColorsCombo), {"Auto", "8", "16", "32", "64", "128", "256"});
    FillCombo(GetDlgItem(kPaletteCombo), {"Adaptive", "Web Safe", "Windows", "Mac OS"});
    FillCombo(GetDlgItem(kDitherCombo), {"None", "Diffusion"});
    if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(kThresholdSlider))) {
        // GifAlphaThreshold multiplies this position by 6, so the end of the range, 40, becomes
        // alpha 240.
        slider->setRange(0, 40);
        connect(slider, &QSlider::valueChanged, this, [this] { OnOptionsChanged(); });
    }
    return CVtDialog::OnInitDialog();
}

void CGifOptionsDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kMatte, m_btnMatte);
    DDX_Control(pDX, kSource, m_btnSource);
    DDX_Control(pDX, kOptimized, m_btnOptimized);
    DDX_CBIndex(pDX, kColorsCombo, m_nColors);
    DDX_CBIndex(pDX, kPaletteCombo, m_nPalette);
    DDX_CBIndex(pDX, kDitherCombo, m_nDither);
    // Counts from kOpaque: 0 is opaque, 1 is preserve.
    DDX_Radio(pDX, kOpaque, m_nTransparency);
    DDX_Slider(pDX, kThresholdSlider, m_nThreshold);
    DDX_ColorButton(pDX, kMatte, m_clrMatte);
    // Only the first loading pass goes further. Saving passes and the UpdateData(false) in
    // OnOptionsChanged stop here, which keeps them from taking the sample again and starting a
    // second preview.
    if (pDX->m_bSaveAndValidate || m_bInitialized) return;
    m_bInitialized = true;
    EnableThreshold();
    // A caller that knows a better size for the original can set it beforehand; 0 means the size
    // of the whole picture's pixel data, not that of the sample.
    if (m_nSourceSize == 0) m_nSourceSize = m_btnSource.m_dib.GetImageSize();
    m_btnSource.m_bZoom = true;
    m_btnOptimized.m_bZoom = true;
    m_dibSample = PreviewSample(m_btnSource.m_dib);
    UpdatePreview();
}

void CGifOptionsDlg::EnableThreshold() {
    // The threshold matters only when transparency is kept. The matte button stays enabled in both
    // cases.
    EnableCtrlById(kThresholdLabel, m_nTransparency != 0);
    EnableCtrlById(kThresholdSlider, m_nTransparency != 0);
}

void CGifOptionsDlg::OnOptionsChanged() {
    // Setting the slider's range or its first value can already emit valueChanged, before the
    // other members have been exchanged.
    if (!m_bInitialized) return;
    // UpdateData(true) overwrites the members, and CoupleGifChoices needs the earlier values to
    // tell which of the two combos the user moved.
    const int oldColors = m_nColors, oldPalette = m_nPalette;
    UpdateData(true);
    const int colors = m_nColors, palette = m_nPalette;
    CoupleGifChoices(oldColors, oldPalette, m_nColors, m_nPalette);
    // The controls are rewritten only when the coupling changed something. With "32" colours and
    // the adaptive palette, choosing "Web Safe" turns colours from 3 to 0, and the combo has to
    // show "Auto".
    if (m_nColors != colors || m_nPalette != palette) UpdateData(false);
    EnableThreshold();
    UpdatePreview();
}

void CGifOptionsDlg::UpdatePreview() {
    if (m_dibSample.IsEmpty()) return;
    // The lambda calls Options() when it runs, so the preview uses the members as they stand after
    // the coupling.
    const auto write = [this](const std::string& path) { return WriteGifWithOptions(m_dibSample, path, Options()); };
    RunPreview(*this, m_strTempFile, "gif", write, m_btnOptimized, kSourceSize, m_nSourceSize, kOptimizedSize);
}

void CGifOptionsDlg::OnCommand(int id, int code, QWidget* control) {
    // These notifications are finished here and do not reach the base class. The slider is missing
    // from the list because OnInitDialog connects its signal directly.
    if ((code == CBN_SELCHANGE && (id == kColorsCombo || id == kPaletteCombo || id == kDitherCombo)) ||
        (code == BN_CLICKED && (id == kOpaque || id == kPreserve))) {
        OnOptionsChanged();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
