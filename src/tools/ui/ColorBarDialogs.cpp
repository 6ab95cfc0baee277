/*
 * Defines the small modal dialogs used for colour work: naming, adding and replacing swatches,
 * typing an HTML colour or a number, and setting up gradients. Each has a static template
 * describing its controls and a class whose constructor hands that template to CVtDialog. A caller
 * fills the members before the dialog runs; DoDataExchange copies them into the controls, then
 * back when the input is accepted. The control ids in a template and in its DoDataExchange must
 * therefore agree. Nothing here changes swatches or a palette: the caller acts on the returned id
 * and members.
 */
#include "tools/ui/ColorBarDialogs.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// The caption stays empty because an owner-drawn button shows only what its control class paints.
// A dialog using it therefore binds the id to a button member with DDX_Control and passes the
// colour through DDX_ColorButton.
ControlTemplate ColorBox(int id, int x, int y, int cx, int cy) {
    return PushButton(id, "", x, y, cx, cy, BS_OWNERDRAW | WS_TABSTOP);
}

// Built on the first call and kept until the program ends, so the reference given to CVtDialog
// stays valid for every later dialog. The other template functions work the same way.
const DialogTemplate& SwatchNameTemplate() {
    static const DialogTemplate tpl{1381,
                                    "Color Swatch Name",
                                    233,
                                    65,
                                    {
                                        LText(-1, "Name:", 10, 12, 40, 9),
                                        EditText(5487, 52, 10, 170, 13, ES_AUTOHSCROLL),
                                        DefPushButton(IDOK, "OK", 104, 40, 56, 15),
                                        PushButton(IDCANCEL, "Cancel", 166, 40, 56, 15),
                                    }};
    return tpl;
}

const DialogTemplate& HtmlColorTemplate() {
    static const DialogTemplate tpl{1277,
                                    "Enter HTML Color/d:2",
                                    206,
                                    78,
                                    {
                                        LText(-1, "HTML Color Value:", 12, 14, 80, 9),
                                        EditText(5729, 96, 12, 98, 13, ES_AUTOHSCROLL),
                                        DefPushButton(IDOK, "OK", 76, 54, 56, 15),
                                        PushButton(IDCANCEL, "Cancel", 138, 54, 56, 15),
                                    }};
    return tpl;
}

// The label text is only a placeholder, since CEnterValueDlg overwrites control 5747 when it
// loads. ES_NUMBER lets only digits be typed, so a minus sign cannot be entered from the keyboard.
const DialogTemplate& EnterValueTemplate() {
    static const DialogTemplate tpl{1374,
                                    "Enter Value",
                                    201,
                                    65,
                                    {
                                        LText(5747, "Enter Opacity (0-255):", 10, 12, 120, 9),
                                        EditText(5790, 134, 10, 56, 13, ES_AUTOHSCROLL | ES_NUMBER),
                                        DefPushButton(IDOK, "OK", 72, 40, 56, 15),
                                        PushButton(IDCANCEL, "Cancel", 134, 40, 56, 15),
                                    }};
    return tpl;
}

// The three answers are told apart by button id: IDYES replaces, IDNO appends and IDCANCEL leaves
// things alone. The "Append" caption sits on IDNO, so code testing the result must read IDNO as a
// choice to go on, not as a refusal.
const DialogTemplate& ReplaceSwatchesTemplate() {
    static const DialogTemplate tpl{
        1227,
        "Vantrel Orvanet",
        305,
        140,
        {
            LText(5721, "IMAGE|swatches|1", 10, 10, 42, 40),
            LText(-1, "}Replace the current swatches with this file?", 66, 10, 230, 15),
            LText(5060, "IMAGE|symbols|0|6|0|0", 66, 32, 12, 8),
            LText(5513, "<pathname>", 82, 32, 214, 18),
            LText(5929, "IMAGE|symbols_notes|0|4|0|0", 66, 56, 12, 8),
            LText(5698,
                  "This action cannot be undone! If you choose \"Yes\" you will lose the changes you made to the actual "
                  "swatches. Choose \"Append\" to add the leaded swatches to the actual list or \"Cancel\" to stop and "
                  "go back.",
                  82, 56, 214, 42),
            Separator(9999, 0, 108, 305),
            PushButton(IDYES, "&Yes", 110, 118, 58, 15),
            DefPushButton(IDNO, "Append", 173, 118, 58, 15),
            PushButton(IDCANCEL, "Cancel", 236, 118, 58, 15),
        }};
    return tpl;
}

// WS_GROUP on the first radio button opens the group and WS_GROUP on OK closes it. DDX_Radio
// counts within that group, so 5448 and 5449 must stay adjacent and in this order.
const DialogTemplate& AddSwatchTemplate() {
    static const DialogTemplate tpl{
        1204,
        "Add Swatch/d:2",
        272,
        145,
        {
            LText(5721, "IMAGE|swatches|1", 10, 10, 42, 40),
            LText(5696, "This will add a new Color Swatch to the current list.", 66, 10, 196, 18),
            LText(-1, "Color:", 66, 36, 40, 9),
            ColorBox(5733, 110, 34, 80, 14),
            LText(-1, "Name:", 66, 56, 40, 9),
            EditText(5487, 110, 54, 150, 13, ES_AUTOHSCROLL),
            LText(-1, "Location:", 66, 76, 40, 9),
            AutoRadioButton(5448, "Insert at the current location", 110, 76, 150, 10, WS_GROUP | WS_TABSTOP),
            AutoRadioButton(5449, "Append at the end of the list", 110, 90, 150, 10),
            DefPushButton(IDOK, "OK", 142, 122, 56, 15, WS_GROUP),
            PushButton(IDCANCEL, "Cancel", 204, 122, 56, 15),
        }};
    return tpl;
}

// The two "(Index %d)" texts are never formatted here; CPaletteGradientDlg replaces them with
// complete strings supplied by the caller.
const DialogTemplate& PaletteGradientTemplate() {
    static const DialogTemplate tpl{
        1321,
        "Create a Palette Color Gradient/d:2",
        263,
        133,
        {
            LText(5721, "IMAGE|swatches|1", 10, 10, 42, 40),
            LText(5696,
                  "This operation will create a custom color gradient into the actual image palette (from Foreground "
                  "to Background colors)",
                  66, 10, 188, 28),
            LText(-1, "From Color:", 66, 48, 50, 9),
            ColorBox(5337, 118, 46, 70, 14),
            LText(5338, "(Index %d)", 194, 48, 60, 9),
            LText(-1, "To Color:", 66, 70, 50, 9),
            ColorBox(5766, 118, 68, 70, 14),
            LText(5767, "(Index %d)", 194, 70, 60, 9),
            DefPushButton(IDOK, "OK", 136, 110, 56, 15),
            PushButton(IDCANCEL, "Cancel", 198, 110, 56, 15),
        }};
    return tpl;
}

const DialogTemplate& SwatchGradientTemplate() {
    static const DialogTemplate tpl{
        1203,
        "Add Color Gradient/d:2",
        280,
        169,
        {
            LText(5721, "IMAGE|swatches|1", 10, 10, 42, 40),
            LText(5696, "This will create and add a new set of Gradient Color Swatches to the actual list:", 66, 10,
                  204, 18),
            LText(-1, "Create:", 66, 36, 50, 9),
            EditText(5182, 120, 34, 40, 13, ES_AUTOHSCROLL | ES_NUMBER),
            LText(-1, "swatches", 166, 36, 50, 9),
            LText(-1, "From Color:", 66, 56, 50, 9),
            ColorBox(5337, 120, 54, 80, 14),
            LText(-1, "To Color:", 66, 76, 50, 9),
            ColorBox(5766, 120, 74, 80, 14),
            LText(-1, "At Location:", 66, 98, 50, 9),
            AutoRadioButton(5448, "Insert at the current location", 120, 98, 150, 10, WS_GROUP | WS_TABSTOP),
            AutoRadioButton(5449, "Append at the end of the list", 120, 112, 150, 10),
            DefPushButton(IDOK, "OK", 150, 146, 56, 15, WS_GROUP),
            PushButton(IDCANCEL, "Cancel", 212, 146, 56, 15),
        }};
    return tpl;
}

}  // namespace

CSwatchNameDlg::CSwatchNameDlg(QWidget* parent) : CVtDialog(SwatchNameTemplate(), parent) {}

// The length check directly follows the transfer of the same field, because a DDV failure is
// reported against the control exchanged last. The same pairing holds in the other dialogs.
void CSwatchNameDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5487, m_strName);
    DDV_MaxChars(pDX, m_strName, 80);
}

CHtmlColorDlg::CHtmlColorDlg(QWidget* parent) : CVtDialog(HtmlColorTemplate(), parent) {}

// Only the length is limited: "#FF8000" has 7 characters and passes the limit of 20, but so does
// any other short text. Whether it is a colour is left to the caller.
void CHtmlColorDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5729, m_strText);
    DDV_MaxChars(pDX, m_strText, 20);
}

CEnterValueDlg::CEnterValueDlg(QWidget* parent) : CVtDialog(EnterValueTemplate(), parent) {}

void CEnterValueDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5790, m_nValue);
    // The label goes one way, into the dialog, so it is skipped when values are read back. Set
    // m_strLabel before the dialog opens; an empty one blanks the template's text.
    if (!pDX->m_bSaveAndValidate) SetDlgItemText(5747, m_strLabel);
}

CReplaceSwatchesDlg::CReplaceSwatchesDlg(QWidget* parent) : CVtDialog(ReplaceSwatchesTemplate(), parent) {}

void CReplaceSwatchesDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5513, m_strText);
}

// Makes Append the button that Enter presses and gives it the focus, so a hasty Enter adds to the
// current swatches instead of discarding them. The base call comes first so that the dialog is set
// up before its button is looked up.
bool CReplaceSwatchesDlg::OnInitDialog() {
    CVtDialog::OnInitDialog();
    SetDefID(IDNO);
    GotoDlgCtrl(GetDlgItem(IDNO));
    // False tells the dialog code that the focus has already been placed; returning true would let
    // it move to the first control in tab order.
    return false;
}

void CReplaceSwatchesDlg::OnCommand(int id, int code, QWidget* control) {
    // Yes and Append close the dialog with their own id as the result, without a data exchange, as
    // there is no input to read. Cancel and everything else take the base class route.
    if (id == IDYES || id == IDNO) {
        EndDialog(id);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

CAddSwatchDlg::CAddSwatchDlg(QWidget* parent) : CVtDialog(AddSwatchTemplate(), parent) {
    // Pairs of control id and help id, ended by a pair of zeros. Both location buttons share help
    // 1129. Being static, the table outlives the constructor.
    static const uint32_t help[] = {5487, 1128, 5448, 1129, 5449, 1129, 5733, 1130, 0, 0};
    SetHelpIds(help);
}

void CAddSwatchDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 5733, m_btnColor);
    DDX_Text(pDX, 5487, m_strName);
    DDV_MaxChars(pDX, m_strName, 80);
    // m_nLocation is the position in the radio group: 0 inserts at the current location (5448), 1
    // appends at the end (5449).
    DDX_Radio(pDX, 5448, m_nLocation);
    DDX_ColorButton(pDX, 5733, m_crColor);
}

CPaletteGradientDlg::CPaletteGradientDlg(QWidget* parent) : CVtDialog(PaletteGradientTemplate(), parent) {
    static const uint32_t help[] = {5337, 1133, 5766, 1134, 0, 0};
    SetHelpIds(help);
}

// m_strFrom and m_strTo must arrive as finished text, for example "(Index 12)". The buttons are
// bound before their colours are exchanged, so each colour reaches a control that is already
// attached.
void CPaletteGradientDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 5337, m_btnFrom);
    DDX_Control(pDX, 5766, m_btnTo);
    DDX_Text(pDX, 5338, m_strFrom);
    DDX_ColorButton(pDX, 5337, m_crFrom);
    DDX_Text(pDX, 5767, m_strTo);
    DDX_ColorButton(pDX, 5766, m_crTo);
}

CSwatchGradientDlg::CSwatchGradientDlg(QWidget* parent) : CVtDialog(SwatchGradientTemplate(), parent) {
    static const uint32_t help[] = {5182, 1131, 5448, 1132, 5449, 1132, 5337, 1133, 5766, 1134, 0, 0};
    SetHelpIds(help);
}

void CSwatchGradientDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 5337, m_btnFrom);
    DDX_Control(pDX, 5766, m_btnTo);
    DDX_Text(pDX, 5182, m_nSteps);
    // A gradient needs at least its two end colours, hence the minimum of 2. Entering 1 or 257
    // fails the check and keeps the dialog open, while 2 and 256 are accepted.
    DDV_MinMaxInt(pDX, m_nSteps, 2, 256);
    DDX_Radio(pDX, 5448, m_nLocation);
    DDX_ColorButton(pDX, 5337, m_crFrom);
    DDX_ColorButton(pDX, 5766, m_crTo);
}
