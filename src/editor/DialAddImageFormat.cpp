/*
 * Lets the user choose the size and colour depth of a new cursor format and, if wanted, an
 * existing format to derive it from. The caller fills m_formats and m_pDoc before the dialog
 * opens. A click on a size or depth radio button is read into m_nSize and m_nColors at once, so
 * that PreselectSource can ask the document for a matching source row; the other values wait for
 * DoDataExchange. The width and height edits echo each other while Square is ticked.
 */
#include "editor/DialAddImageFormat.h"

#include <QListWidget>

#include "cursor/ui/CursorDoc.h"
#include "editor/DialogRows.h"
#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

constexpr uint32_t kSpinStyle = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;
// The index in this array is m_nSize. DDX_Radio counts the same buttons in template order from
// 5941, so both orders must stay alike; 6, the custom size, is tested by number in DoDataExchange.
constexpr int kSizeRadios[7] = {5941, 5940, 5939, 5586, 5588, 5589, 5571};
// The index is m_nColors, in the template order of the group that starts at 5876.
constexpr int kColorRadios[5] = {5876, 5877, 5878, 5879, 5880};

const DialogTemplate& AddFormatTemplate() {
    static const DialogTemplate tpl{
        1308,
        "Add a New Image Format to a Static Cursor.../t:Add a New Image Format/l:ADDFORMAT",
        404,
        262,
        {
            GroupBox(-1, "Size", 10, 44, 170, 136),
            AutoRadioButton(5941, "&32x32 (Windows\xC2\xAE Standard)", 18, 56, 150, 10, WS_GROUP),
            AutoRadioButton(5940, "&16x16", 18, 69, 150, 10),
            AutoRadioButton(5939, "&48x48", 18, 82, 150, 10),
            AutoRadioButton(5586, "&64x64", 18, 95, 150, 10),
            AutoRadioButton(5588, "&96x96", 18, 108, 150, 10),
            AutoRadioButton(5589, "12&8x128", 18, 121, 150, 10),
            AutoRadioButton(5571, "Cu&stom Size:", 18, 134, 150, 10),
            LText(5682, "Width:", 30, 149, 26, 9),
            EditText(5433, 58, 147, 34, 12, ES_NUMBER | WS_GROUP),
            UpDown(5668, 92, 147, 10, 12, kSpinStyle),
            LText(5683, "Height:", 106, 149, 28, 9),
            EditText(5367, 136, 147, 34, 12, ES_NUMBER),
            UpDown(5665, 170, 147, 10, 12, kSpinStyle),
            AutoCheckBox(5943, "S&quare", 30, 164, 60, 10),
            GroupBox(-1, "Colors", 10, 184, 170, 72),
            AutoRadioButton(5876, "RGB with Alpha Channel (RGB/A - 32 bits)", 18, 195, 160, 10, WS_GROUP),
            AutoRadioButton(5877, "True Colors (RGB - 24 bits)", 18, 207, 160, 10),
            AutoRadioButton(5878, "256 Indexed Colors (8 bits)", 18, 219, 160, 10),
            AutoRadioButton(5879, "16 Colors (4 bits)", 18, 231, 160, 10),
            AutoRadioButton(5880, "Monochrome (1 bit)", 18, 243, 160, 10),
            AutoCheckBox(5681, "Creation based on the following image:", 190, 44, 204, 10, WS_GROUP),
            ListBoxCtrl(1414, 190, 58, 204, 150, WS_VSCROLL | LBS_NOTIFY),
            AutoCheckBox(5830, "Apply Dithering (for 256, 16 and Mono formats only)", 190, 214, 204, 10),
            DefPushButton(IDOK, " OK ", 262, 240, 64, 15, WS_GROUP),
            PushButton(IDCANCEL, "Cancel", 330, 240, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialAddImageFormat::CDialAddImageFormat(QWidget* parent) : CVtDialog(AddFormatTemplate(), parent) {}

void CDialAddImageFormat::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Has to come before the custom size below, which is read or skipped by the m_nSize stored
    // here.
    DDX_Radio(pDX, 5941, m_nSize);
    DDX_Radio(pDX, 5876, m_nColors);
    DDX_Check(pDX, 5943, m_bSquare);
    DDX_Check(pDX, 5681, m_bBasedOnImage);
    DDX_Check(pDX, 5830, m_bDithering);
    // Only a custom size is read from the edits.
    if (!pDX->m_bSaveAndValidate || m_nSize == 6) {
        // When the dialog is filled, both edits get their values whatever the size, so they are
        // not blank once Custom is chosen. On the way back a fixed size skips the range checks
        // too, so an empty or out-of-range edit cannot hold up OK.
        DDX_Text(pDX, 5433, m_nCustomWidth);
        DDV_MinMaxInt(pDX, m_nCustomWidth, 1, 1536);
        DDX_Text(pDX, 5367, m_nCustomHeight);
        DDV_MinMaxInt(pDX, m_nCustomHeight, 1, 1536);
    }
    // After a failed check the old row is kept. Without a selection currentRow gives -1.
    if (pDX->m_bSaveAndValidate && !pDX->m_bFailed)
        if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(1414))) m_nSourceFormat = list->currentRow();
}

bool CDialAddImageFormat::OnInitDialog() {
    CVtDialog::OnInitDialog();
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(1414));
    editor::SetFormatRows(list, m_formats);
    // The stored row is selected first; PreselectSource below replaces it when size and depth are
    // both set and the document proposes a row in the list.
    if (list && m_nSourceFormat >= 0 && m_nSourceFormat < list->count()) list->setCurrentRow(m_nSourceFormat);
    for (const int spin : {5668, 5665})
        if (auto* s = dynamic_cast<CVtSpinCtrl*>(GetCtrlObject(spin))) s->SetRange(1, 1536);
    PreselectSource();
    UpdateEnabling();
    return true;
}

void CDialAddImageFormat::PreselectSource() {
    auto* list = qobject_cast<QListWidget*>(GetDlgItem(1414));
    if (!m_pDoc || !list || list->count() == 0 || m_nSize < 0 || m_nColors < 0) return;
    const int best = m_pDoc->FindBestSourceFormat(m_nSize, m_nColors);
    // A proposal outside the list leaves the selection as it is.
    if (best >= 0 && best < list->count()) list->setCurrentRow(best);
}

// Works from the buttons as they stand, not from the members, so it can run after a click without
// an exchange. Square belongs to the custom size; dithering belongs to the source image.
void CDialAddImageFormat::UpdateEnabling() {
    const bool custom = IsDlgButtonChecked(5571) != 0;
    for (const int id : {5682, 5433, 5668, 5683, 5367, 5665, 5943}) EnableCtrlById(id, custom);
    const bool based = IsDlgButtonChecked(5681) != 0;
    EnableCtrlById(1414, based);
    EnableCtrlById(5830, based);
    if (QWidget* list = GetDlgItem(1414)) list->update();
}

void CDialAddImageFormat::OnCommand(int id, int code, QWidget* control) {
    const bool sizeRadio = std::find(std::begin(kSizeRadios), std::end(kSizeRadios), id) != std::end(kSizeRadios);
    const bool colorRadio = std::find(std::begin(kColorRadios), std::end(kColorRadios), id) != std::end(kColorRadios);
    if (sizeRadio || colorRadio) {
        // A double click on a size or depth takes the same route as the OK button.
        if (code == BN_DOUBLECLICKED) return CVtDialog::OnCommand(IDOK, BN_CLICKED, nullptr);
        if (code != BN_CLICKED) return;
        // Both groups are read again whichever was clicked, since the proposal needs both. A group
        // with nothing ticked stays at -1, and PreselectSource then does nothing. 48x48 with 24
        // bits gives m_nSize = 2 and m_nColors = 1.
        m_nSize = -1, m_nColors = -1;
        for (int i = 0; i < 7; ++i)
            if (IsDlgButtonChecked(kSizeRadios[i])) m_nSize = i;
        for (int i = 0; i < 5; ++i)
            if (IsDlgButtonChecked(kColorRadios[i])) m_nColors = i;
        PreselectSource();
        UpdateEnabling();
        return;
    }
    if (id == 5681 && code == BN_CLICKED) return UpdateEnabling();
    if (id == 1414 && code == LBN_DBLCLK) return CVtDialog::OnCommand(IDOK, BN_CLICKED, nullptr);
    // Square: width and height echo each other while it is ticked.
    if ((id == 5433 || id == 5367) && code == EN_CHANGE) {
        // Setting the other edit raises its own EN_CHANGE. Typing 48 as the width sets the height
        // to 48; the change this raises finds m_bLinking true and returns, so the two edits do not
        // keep setting each other.
        if (m_bLinking || !IsDlgButtonChecked(5943)) return;
        m_bLinking = true;
        SetDlgItemText(id == 5433 ? 5367 : 5433, GetDlgItemText(id).left(100));
        m_bLinking = false;
        return;
    }
    if (id == 5943 && code == BN_CLICKED) {
        if (IsDlgButtonChecked(5943)) {
            // On ticking Square the width wins; the flag keeps the height's change from being
            // written back.
            m_bLinking = true;
            SetDlgItemText(5367, GetDlgItemText(5433).left(100));
            m_bLinking = false;
        }
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
