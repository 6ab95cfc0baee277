/*
 * Lays out three small dialogs and moves their values between controls and members: a notice about
 * an old language module, the use to make of a transferred image, and the type of cursor to create
 * from it. Each constructor hands a fixed template to the base dialog, and DoDataExchange then
 * carries the values, in both directions for the choices. The control ids tie the parts together:
 * the numbers in a template come back in the exchange, the help table, the focus and the command
 * handling, so a change to one has to be made in all of them.
 */
#include "ui/SmallAppDialogs.h"

#include "ui/WinStyles.h"
#include "util/MessageLog.h"

using namespace orv::ui;

namespace {

// Statics inside a radio group carry no WS_GROUP, so that the group goes on after them.
ControlTemplate Note(int id, const char* text, int x, int y, int cx, int cy) {
    return Control(CtrlClass::Static, id, text, SS_LEFT, x, y, cx, cy);
}

// The template is built at the first call and, being static, lives until the program ends, so the
// reference stays valid for every dialog made from it.
const DialogTemplate& LanguageTemplate() {
    static const DialogTemplate tpl{
        1431,
        "Error - Language DLL version/d:1",
        294,
        126,
        {
            LText(5721, "IMAGE|flags|1", 7, 7, 42, 41),
            LText(5696, "The language DLL you're curently using is an old version: ", 66, 8, 218, 12),
            LText(5060, "IMAGE|symbols|0|6|0|0", 69, 24, 12, 8),
            LText(5432, "@dll-name", 88, 24, 162, 9),
            LText(5697,
                  "As a result the application language will be switched to English. Please visit our website to see "
                  "if a pack is available for your language. The current version is %s.",
                  66, 39, 224, 32),
            LText(5805, "URL|Visit Vantrel Website >> Language Packs|https://www.vantrel.example/orvanet/languages",
                  88, 76, 165, 10),
            DefPushButton(IDOK, " OK ", 221, 106, 64, 15),
        }};
    return tpl;
}

// The order of the radio buttons is the meaning of m_nAction: 5502 is 0, 5503 is 1, 5504 is 2.
// WS_GROUP on the first opens their group and WS_GROUP on the check box closes it; a new choice
// belongs between the two, and putting it anywhere but last renumbers those after it.
const DialogTemplate& TransferOptionsTemplate() {
    static const DialogTemplate tpl{
        1421,
        "Transfer From Adobe Export Plugin - Options/d:1",
        327,
        238,
        {
            LText(-1, "}Transfer From Adobe Export Plugin", 73, 10, 243, 15),
            LText(5721, "IMAGE|import|1", 11, 11, 40, 36),
            LText(5696,
                  "You are about to transfer an image from Adobe Application (or a compatible product) to Vantrel "
                  "Orvanet. ",
                  73, 33, 236, 20),
            LText(5697, "$How do you want to use this image?", 73, 60, 201, 10),
            AutoRadioButton(5502, "Create a New Cursor based on this image", 79, 78, 204, 11, WS_GROUP),
            Note(-1,
                 "*A new cursor will be created from this image (several image formats will be included in the "
                 "cursor).",
                 92, 89, 189, 18),
            AutoRadioButton(5503, "Create a new Image Document", 79, 112, 163, 11),
            Note(-1, "*A new document containing this image will be created. ", 92, 124, 189, 9),
            AutoRadioButton(5504, "Paste the image in the current Cursor document", 79, 140, 211, 11),
            Note(-1,
                 "*The image will be included in the current Cursor Editor window (just like using the Clipboard).",
                 92, 152, 189, 20),
            AutoCheckBox(33028, "Do not prompt in the future (first option by default)", 76, 187, 211, 10, WS_GROUP),
            DefPushButton(IDOK, " OK ", 178, 214, 64, 17),
            PushButton(IDCANCEL, "Cancel", 245, 214, 64, 17),
        }};
    return tpl;
}

// Both radio buttons carry BS_NOTIFY, since a button reports double clicks only with that style,
// and OnCommand relies on them. Their order gives m_nCursorType: static is 0, animated is 1.
const DialogTemplate& CursorTypeTemplate() {
    static const DialogTemplate tpl{
        1492,
        "Transfer From Adobe Export Plugin - Cursor Type/d:1",
        356,
        237,
        {
            LText(-1, "}Choose a Cursor Type", 73, 10, 248, 15),
            LText(5721, "IMAGE|import|1", 11, 11, 57, 55),
            LText(5696,
                  "You can create Static or Animated Cursor projects. Please choose the type of cursor you want to "
                  "create from this image.",
                  73, 33, 266, 20),
            AutoRadioButton(5867, "@Static Cursor Project (CUR)", 77, 63, 215, 12, WS_GROUP | BS_NOTIFY),
            Note(5516, "IMAGE|arrow_small", 93, 78, 45, 36),
            Note(5697,
                 "Choose this type of project if you want to create a static mouse pointer (no animation). This kind "
                 "of cursor can contain several image formats (size and color depth). The operating system will "
                 "display the best image based on your screen configuration.",
                 141, 79, 192, 51),
            AutoRadioButton(5868, "@Animated Cursor Project (ANI)", 77, 135, 175, 12, BS_NOTIFY),
            Note(5517, "IMAGE|hourglass_small", 93, 151, 43, 38),
            Note(5707,
                 "Choose this type of project if you want to create an animated mouse pointer. This kind of cursors "
                 "include several images but all have the same format (size and color depth). The operating system "
                 "will display each image in sequence.",
                 141, 151, 191, 44),
            DefPushButton(IDOK, " OK ", 210, 212, 64, 17),
            PushButton(IDCANCEL, "Cancel", 277, 212, 64, 17),
        }};
    return tpl;
}

}  // namespace

CDialLanguageDllVersion::CDialLanguageDllVersion(QWidget* parent) : CVtDialog(LanguageTemplate(), parent) {}

void CDialLanguageDllVersion::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5432, m_strModuleName);
    // The version text below is only for display, so there is nothing to read back from it.
    if (pDX->m_bSaveAndValidate) return;
    if (CVtWnd* text = GetCtrlObject(5697)) {
        // The format is taken from the control and the filled text put back in its place.
        // m_strVersion therefore has to be set before the first load, as a later one starts from
        // text that is already filled.
        const std::string format = WindowText(text->GetWnd()).toStdString();
        const std::string filled = orv::SubstituteStrings(format, m_strVersion.toStdString(), {}, {}, {});
        SetWindowText(text->GetWnd(), QString::fromStdString(filled));
    }
}

CDialTransferOptions::CDialTransferOptions(QWidget* parent) : CVtDialog(TransferOptionsTemplate(), parent) {
    // Pairs of a control id and its help id, closed by a pair of zeros; a new pair goes before the
    // zeros. The table is static, so it outlives the constructor.
    static const uint32_t help[] = {5502, 1277, 5503, 1278, 5504, 1279, 33028, 1141, 0, 0};
    SetHelpIds(help);
}

// The same calls serve both directions: they set the controls from the members on loading and read
// them back on saving.
void CDialTransferOptions::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 5502, m_nAction);
    DDX_Check(pDX, 33028, m_bDontPrompt);
}

// m_bCursorEditorActive is read here only, so the caller sets it before the dialog opens; when it
// is false, pasting into the current document is shown but cannot be chosen. The result is false
// because the focus is placed by hand, and true would let the dialog move it to its default
// control.
bool CDialTransferOptions::OnInitDialog() {
    CVtDialog::OnInitDialog();
    EnableCtrlById(5504, m_bCursorEditorActive);
    GotoDlgCtrl(GetDlgItem(m_nAction == 0 ? 5502 : m_nAction == 1 ? 5503 : 5504));
    return false;
}

CDialTransferCursorType::CDialTransferCursorType(QWidget* parent) : CVtDialog(CursorTypeTemplate(), parent) {}

// The id passed is the first button of the group; the second is found from it, so 5868 is not
// named here.
void CDialTransferCursorType::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 5867, m_nCursorType);
}

bool CDialTransferCursorType::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // Any value but 0 puts the focus on the animated type.
    GotoDlgCtrl(GetDlgItem(m_nCursorType == 0 ? 5867 : 5868));
    return false;
}

// A click on a type stores the choice in m_nCursorType at once, without waiting for OK. A double
// click acts as OK, calling the base handler directly with the id and code that the OK button
// would send.
void CDialTransferCursorType::OnCommand(int id, int code, QWidget* control) {
    if (id == 5867 || id == 5868) {
        if (code == BN_CLICKED) UpdateData(true);
        else if (code == BN_DOUBLECLICKED) CVtDialog::OnCommand(IDOK, BN_CLICKED, nullptr);
        // Other notices of the two radio buttons, such as the focus changes that BS_NOTIFY also
        // brings, end here and do not reach the base class.
        return;
    }
    // The remaining commands, OK and Cancel among them, keep the base dialog's handling.
    CVtDialog::OnCommand(id, code, control);
}
