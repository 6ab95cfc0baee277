/*
 * Asks whether a bitmap saved from an icon format keeps its transparency or gets a background
 * colour instead. The exchange fills the mode and the colour, and UpdateColorState keeps the
 * colour controls in step with the radio buttons, both at the start and after a click on either
 * one.
 */
#include "editor/DialSaveFormatAsBitmap.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
constexpr int kBmpPreserveAlpha = 5502, kBmpRemoveAlpha = 5503, kBmpBackgroundButton = 5150, kBmpBackgroundLabel = 5751;

const DialogTemplate& SaveFormatAsBitmapTemplate() {
    static const DialogTemplate tpl{
        1363,
        "Save Icon Format As Bitmap/d:2",
        232,
        96,
        {
            AutoRadioButton(kBmpPreserveAlpha, "Preserve Transparency information (saved to 32 BPP)", 14, 12, 210, 10,
                            WS_GROUP),
            AutoRadioButton(kBmpRemoveAlpha, "Remove Transparency information", 14, 28, 210, 10),
            LText(kBmpBackgroundLabel, "Background color:", 28, 46, 70, 8, WS_GROUP),
            PushButton(kBmpBackgroundButton, "", 100, 43, 50, 14, BS_OWNERDRAW),
            DefPushButton(IDOK, "OK", 119, 74, 50, 14),
            PushButton(IDCANCEL, "Cancel", 175, 74, 50, 14),
        }};
    return tpl;
}
}  // namespace

CDialSaveFormatAsBitmap::CDialSaveFormatAsBitmap(QWidget* parent) : CVtDialog(SaveFormatAsBitmapTemplate(), parent) {}

void CDialSaveFormatAsBitmap::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // The button object must be attached to its control before the colour is exchanged through the
    // same id below.
    DDX_Control(pDX, kBmpBackgroundButton, m_btnBackground);
    DDX_Radio(pDX, kBmpPreserveAlpha, m_nMode);
    DDX_ColorButton(pDX, kBmpBackgroundButton, m_clrBackground);
}

bool CDialSaveFormatAsBitmap::OnInitDialog() {
    const bool focus = CVtDialog::OnInitDialog();
    // Runs after the base class has set up the controls, because it reads the checked radio
    // button.
    UpdateColorState();
    return focus;
}

void CDialSaveFormatAsBitmap::UpdateColorState() {
    // Asks the control itself, since a click does not update m_nMode until the next exchange.
    const bool remove = IsDlgButtonChecked(kBmpRemoveAlpha) != 0;
    EnableCtrlById(kBmpBackgroundLabel, remove);
    EnableCtrlById(kBmpBackgroundButton, remove);
}

void CDialSaveFormatAsBitmap::OnCommand(int id, int code, QWidget* control) {
    if (code == BN_CLICKED && (id == kBmpPreserveAlpha || id == kBmpRemoveAlpha)) UpdateColorState();
    CVtDialog::OnCommand(id, code, control);
}
