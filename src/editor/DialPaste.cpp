/*
 * Asks how a clipboard image is to be pasted: at 1:1 or resized, into the editor area or the
 * selection. The caller sets the two state flags and the starting values before the dialog opens.
 * The exchange then carries the mode and the two check boxes between controls and members.
 */
#include "editor/DialPaste.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& PasteTemplate() {
    static const DialogTemplate tpl{
        1323,
        "Paste.../d:1",
        300,
        188,
        {
            LText(5721, "IMAGE|import|1", 10, 10, 40, 36),
            LText(-1,
                  "You are going to Paste an image from the Clipboard to the current Cursor Project. Please specify "
                  "the type of operation to perform and a file format for this new image:",
                  60, 10, 230, 34),
            AutoRadioButton(5591, "Paste at scale 1:1 in the editor area", 66, 52, 220, 11, WS_GROUP),
            AutoRadioButton(5594, "Resize image to fit the editor area", 66, 67, 220, 11),
            AutoRadioButton(5595, "Paste at scale 1:1 in the selection area", 66, 82, 220, 11),
            AutoRadioButton(5596, "Resize image to fit selection area", 66, 97, 220, 11),
            AutoCheckBox(33029, "Apply Dithering (256, 16 and mono formats)", 66, 118, 220, 10, WS_GROUP),
            AutoCheckBox(33028, "Do not prompt in the future (always best choice).", 66, 138, 220, 10),
            DefPushButton(IDOK, " OK ", 160, 164, 64, 15),
            PushButton(IDCANCEL, "Cancel", 228, 164, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialPaste::CDialPaste(QWidget* parent) : CVtDialog(PasteTemplate(), parent) {}

void CDialPaste::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // The index follows the template order of the group that starts at 5591, not the ids: 5594 is
    // mode 1 and 5596 is mode 3. The WS_GROUP on check box 33029 ends the group.
    DDX_Radio(pDX, 5591, m_nPasteMode);
    DDX_Check(pDX, 33029, m_bDithering);
    DDX_Check(pDX, 33028, m_bDontPrompt);
}

bool CDialPaste::OnInitDialog() {
    CVtDialog::OnInitDialog();
    EnableCtrlById(5595, m_bHasSelection);
    EnableCtrlById(5596, m_bHasSelection);
    EnableCtrlById(33029, !m_bTrueColor);
    static const int radios[4] = {5591, 5594, 5595, 5596};
    // Mode 2 puts the focus on 5595; the initial -1, or another value outside 0 to 3, falls back
    // to 5591.
    GotoDlgCtrl(GetDlgItem(radios[m_nPasteMode >= 0 && m_nPasteMode < 4 ? m_nPasteMode : 0]));
    // False tells the framework that the focus has been set here and must not be moved to the
    // first control.
    return false;
}
