/*
 * Asks what to do with the palette of a 256-colour format when an image comes in. The caller sets
 * m_bIndexedImage before opening; it decides whether the third choice can be picked. The result
 * comes back in m_nPaletteChoice and m_bDontPrompt.
 */
#include "editor/DialPastePalette.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& PastePaletteTemplate() {
    static const DialogTemplate tpl{
        1218,
        "Indexed Color Image - Color Palette Preferences/d:2",
        300,
        170,
        {
            LText(5721, "IMAGE|import|1", 10, 10, 40, 36),
            LText(-1,
                  "The current image format uses 256 indexed colors. Please choose what to do with its color palette:",
                  60, 10, 230, 20),
            AutoRadioButton(5502, "Recalculate a new Color Palette (recommended)", 66, 40, 224, 11, WS_GROUP),
            AutoRadioButton(5503, "Let the actual Color Palette Unchanged", 66, 56, 224, 11),
            AutoRadioButton(5504, "Replace the actual Color Palette (by that of the new image)", 66, 72, 224, 11),
            Control(CtrlClass::Static, 5715, "*Only for images that have a color palette of their own.", SS_LEFT, 78,
                    85, 212, 9),
            AutoCheckBox(33028, "Do not prompt in the future (always first option)", 66, 110, 224, 10, WS_GROUP),
            DefPushButton(IDOK, " OK ", 160, 146, 64, 15),
            PushButton(IDCANCEL, "Cancel", 228, 146, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialPastePalette::CDialPastePalette(QWidget* parent) : CVtDialog(PastePaletteTemplate(), parent) {}

void CDialPastePalette::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Numbers the radio buttons from 5502 in template order, so 5504 gives 2. Inserting a button
    // between them would change the meaning of the values.
    DDX_Radio(pDX, 5502, m_nPaletteChoice);
    DDX_Check(pDX, 33028, m_bDontPrompt);
}

bool CDialPastePalette::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // An image without a palette has nothing to replace the current one with, so the choice and
    // its footnote are greyed together.
    EnableCtrlById(5504, m_bIndexedImage);
    EnableCtrlById(5715, m_bIndexedImage);
    return true;
}
