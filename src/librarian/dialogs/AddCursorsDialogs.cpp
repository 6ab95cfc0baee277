/*
 * Builds the dialogs that ask how selected cursors are to be written, from one layout function and
 * one shared base class. The two subclasses differ only in the template they pass up. The checked
 * radio button lands in m_nMode, and that value decides whether the name edit and its two labels
 * are enabled. The state is reapplied when the controls are loaded and after a click on either
 * radio button, so display and member stay in step.
 */
#include "librarian/dialogs/AddCursorsDialogs.h"

#include "ui/DataExchange.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

constexpr int kIdCursorsName = 5487, kIdSeparate = 5591, kIdGrouped = 5594, kIdNameLabel = 5696, kIdExtension = 5707;
constexpr int kMaxCursorsNameChars = 120;

DialogTemplate CursorsDestinationTemplate(int id, const char* caption, const char* text, const char* separate,
                                          const char* picture, bool learnMore) {
    DialogTemplate tpl{id, caption, 290, learnMore ? 150 : 124, {}};
    tpl.controls = {
        LText(5721, picture, 10, 10, 40, 40),
        LText(-1, text, 60, 10, 220, 28),
        AutoRadioButton(kIdSeparate, separate, 60, 42, 200, 10, WS_GROUP | WS_TABSTOP),
        AutoRadioButton(kIdGrouped, "Grouped in one Cursor Library (CUL) file:", 60, 56, 200, 10),
        LText(kIdNameLabel, "Filename:", 72, 73, 40, 9),
        EditText(kIdCursorsName, 112, 71, 130, 13, ES_AUTOHSCROLL),
        LText(kIdExtension, ".CUL", 246, 73, 30, 9),
    };
    // The button row starts 24 units above the bottom edge in both sizes: 150 - 126 and 124 - 100.
    // A change of height has to move this value too.
    const int buttons = learnMore ? 126 : 100;
    if (learnMore) {
        tpl.controls.push_back(LText(5697, "$Learn more...", 60, 94, 100, 9));
        tpl.controls.push_back(LText(5698, "HELP|Adding cursors to the Librarian|1064", 70, 106, 180, 9));
    }
    tpl.controls.push_back(DefPushButton(IDOK, " OK ", 158, buttons, 60, 15));
    tpl.controls.push_back(PushButton(IDCANCEL, "Cancel", 222, buttons, 60, 15));
    return tpl;
}

const DialogTemplate& AddCursorsTemplate() {
    static const DialogTemplate tpl = CursorsDestinationTemplate(
        1205, "Add Cursors to the Librarian",
        "You are going to add one or more cursors to the Librarian. Please specify how you wish to add the cursors "
        "in the Librarian:",
        "As separate cursor file(s)", "IMAGE|addlib|1", true);
    return tpl;
}

const DialogTemplate& ExportCursorsTemplate() {
    static const DialogTemplate tpl = CursorsDestinationTemplate(
        1213, "Export Cursors from a Library/d:2",
        "You are about to export cursors from the current Library. Please specify how you wish to export the icons:",
        "As separate CUR/ANI file(s)", "IMAGE|libexport|1", false);
    return tpl;
}

}  // namespace

CDialCursorsDestination::CDialCursorsDestination(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {
    static const uint32_t help[] = {5487, 1064, 5591, 1231, 5594, 1232, 0, 0};
    SetHelpIds(help);
}

void CDialCursorsDestination::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kIdCursorsName, m_strName);
    DDV_MaxChars(pDX, m_strName, kMaxCursorsNameChars);
    // The id given is the first button of the group that WS_GROUP opens. Rows count from there,
    // kIdSeparate as 0 and kIdGrouped as 1, so the button order in the template fixes the meaning
    // of m_nMode.
    DDX_Radio(pDX, kIdSeparate, m_nMode);
    if (!pDX->m_bSaveAndValidate) EnableNameControls();
}

bool CDialCursorsDestination::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // Returning false tells the dialog code that the focus is already placed; true would let the
    // default focus replace it. The name edit takes it just in mode 1, because it is disabled
    // otherwise.
    if (m_nMode != 1) return true;
    GotoDlgCtrl(GetDlgItem(kIdCursorsName));
    return false;
}

void CDialCursorsDestination::OnCommand(int id, int code, QWidget* control) {
    if ((id == kIdSeparate || id == kIdGrouped) && code == BN_CLICKED) {
        CVtDialog::OnCommand(id, code, control);
        // The click has to be read into m_nMode first, since EnableNameControls looks at the
        // member and not at the buttons.
        UpdateData(true);
        EnableNameControls();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

void CDialCursorsDestination::EnableNameControls() {
    for (const int id : {kIdCursorsName, kIdNameLabel, kIdExtension}) EnableCtrlById(id, m_nMode == 1);
}

CDialAddCursors::CDialAddCursors(QWidget* parent) : CDialCursorsDestination(AddCursorsTemplate(), parent) {}

CDialExportCursors::CDialExportCursors(QWidget* parent) : CDialCursorsDestination(ExportCursorsTemplate(), parent) {}
