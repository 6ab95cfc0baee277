#include "editor/DialSaveFormatAsBitmap.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
constexpr int kPreserveAlpha = 5502, kRemoveAlpha = 5503, kBackgroundButton = 5150, kBackgroundLabel = 5751;

const DialogTemplate& SaveFormatAsBitmapTemplate() {
    static const DialogTemplate tpl{
        1363,
        "Save Icon Format As Bitmap/d:2",
        232,
        96,
        {
            AutoRadioButton(kPreserveAlpha, "Preserve Transparency information (saved to 32 BPP)", 14, 12, 210, 10,
                            WS_GROUP),
            AutoRadioButton(kRemoveAlpha, "Remove Transparency information", 14, 28, 210, 10),
            LText(kBackgroundLabel, "Background color:", 28, 46, 70, 8, WS_GROUP),
            PushButton(kBackgroundButton, "", 100, 43, 50, 14, BS_OWNERDRAW),
            DefPushButton(IDOK, "OK", 119, 74, 50, 14),
            PushButton(IDCANCEL, "Cancel", 175, 74, 50, 14),
        }};
    return tpl;
}
}  // namespace

CDialSaveFormatAsBitmap::CDialSaveFormatAsBitmap(QWidget* parent) : CVtDialog(SaveFormatAsBitmapTemplate(), parent) {}

void CDialSaveFormatAsBitmap::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kBackgroundButton, m_btnBackground);
    DDX_Radio(pDX, kPreserveAlpha, m_nMode);
    DDX_ColorButton(pDX, kBackgroundButton, m_clrBackground);
}

bool CDialSaveFormatAsBitmap::OnInitDialog() {
    const bool focus = CVtDialog::OnInitDialog();
    UpdateColorState();
    return focus;
}

void CDialSaveFormatAsBitmap::UpdateColorState() {
    const bool remove = IsDlgButtonChecked(kRemoveAlpha) != 0;
    EnableCtrlById(kBackgroundLabel, remove);
    EnableCtrlById(kBackgroundButton, remove);
}

void CDialSaveFormatAsBitmap::OnCommand(int id, int code, QWidget* control) {
    if (code == BN_CLICKED && (id == kPreserveAlpha || id == kRemoveAlpha)) UpdateColorState();
    CVtDialog::OnCommand(id, code, control);
}
