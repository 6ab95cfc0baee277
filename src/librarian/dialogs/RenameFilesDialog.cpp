/*
 * Asks for a new name, either the base name of a numbered series or the name of a single cursor.
 * The two series dialogs share a template builder and the class CDialSeriesRename, which also
 * carries the zero-padding check box; the single cursor dialog stands apart because it has no such
 * box. Both paths use FocusNameEdit after the base class has loaded the controls. Nothing is
 * renamed or numbered here: the members carry the answers back to the caller.
 */
#include "librarian/dialogs/RenameFilesDialog.h"

#include <QLineEdit>

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// The numbered-series rename of files (1356) and of cursors (1354).
DialogTemplate SeriesRenameTemplate(int id, const char* caption, const char* heading, const char* prompt,
                                    const char* note) {
    return DialogTemplate{
        id,
        caption,
        250,
        132,
        {
            LText(-1, heading, 10, 8, 230, 15),
            LText(-1, prompt, 10, 28, 230, 9),
            EditText(5304, 10, 40, 230, 13, ES_AUTOHSCROLL),
            LText(-1, note, 10, 58, 230, 18),
            AutoCheckBox(5116, "&Add zero characters in indexes (001, 002...)", 10, 82, 230, 10),
            [] {
                // The hidden flag is set on a finished ControlTemplate, so a small lambda is used
                // inside the initializer list. The frame has no size or text, but it gives the
                // series dialogs a control 5418, the id that the single cursor dialog uses for its
                // hint and that both help lists name.
                ControlTemplate frame = Control(CtrlClass::Static, 5418, "", SS_LEFT, 0, 0, 0, 0);
                frame.hidden = true;
                return frame;
            }(),
            DefPushButton(IDOK, " OK ", 108, 108, 64, 15),
            PushButton(IDCANCEL, "Cancel", 176, 108, 64, 15),
        }};
}

const DialogTemplate& RenameFilesTemplate() {
    static const DialogTemplate tpl = SeriesRenameTemplate(
        1356, "Rename Several Files/d:2", "}Rename Several Files", "Enter the new name of the files:",
        "Filenames will be automatically indexed. For example, \"Image\" will result in: \"Icon1\", \"Icon2\",... "
        "\"IconN\".");
    return tpl;
}

const DialogTemplate& RenameCursorsTemplate() {
    static const DialogTemplate tpl = SeriesRenameTemplate(
        1354, "Rename Cursors/d:2", "}Rename Several Cursors", "Enter the new name of the selected cursors:",
        "Cursor names will be automatically indexed. For example, \"Cursor\" will result in: \"Cursor1\", "
        "\"Cursor2\",... \"CursorN\".");
    return tpl;
}

// Shares the size, the edit id 5304 and the button positions with the series template, but puts a
// hint where the check box would be.
const DialogTemplate& RenameCursorTemplate() {
    static const DialogTemplate tpl{
        1353,
        "Rename a cursor/d:2",
        250,
        132,
        {
            LText(-1, "}Rename a Cursor", 10, 8, 230, 15),
            LText(-1, "Enter the new name of the selected cursor:", 10, 28, 230, 9),
            EditText(5304, 10, 40, 230, 13, ES_AUTOHSCROLL),
            LText(5721, "IMAGE|symbols|0|6|0|5", 12, 64, 8, 8),
            LText(5418,
                  "*You can select several cursors in lists before launching the \"Rename\" command. This is a "
                  "useful trick to rename a group of cursors in one step. Cursor names will be automatically "
                  "indexed (Cursor1, Cursor2 ... CursorN). ",
                  26, 60, 214, 40),
            DefPushButton(IDOK, " OK ", 108, 108, 64, 15),
            PushButton(IDCANCEL, "Cancel", 176, 108, 64, 15),
        }};
    return tpl;
}

// The name edit: at most 100 characters, focused with its text selected.
void FocusNameEdit(QWidget* dialog) {
    if (auto* edit = qobject_cast<QLineEdit*>(::GetDlgItem(dialog, 5304))) {
        // The limit comes before the selection, because QLineEdit cuts a longer text when the
        // limit is set and drops the selection in doing so. A loaded name of 130 characters keeps
        // its first 100.
        edit->setMaxLength(100);
        edit->setFocus();
        edit->selectAll();
    }
}

}  // namespace

CDialSeriesRename::CDialSeriesRename(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {
    static const uint32_t help[] = {5304, 1160, 5116, 1161, 5418, 1162, 0, 0};
    SetHelpIds(help);
}

void CDialSeriesRename::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5304, m_strName);
    // Kept as an int for the check box exchange: 0 is unchecked, 1 is checked.
    DDX_Check(pDX, 5116, m_bAddZeros);
}

bool CDialSeriesRename::OnInitDialog() {
    // Loads m_strName into the edit, so it has to run before FocusNameEdit; otherwise there would
    // be no text to limit and select.
    CVtDialog::OnInitDialog();
    FocusNameEdit(this);
    return false;  // the focus is set
}

CDialRenameFiles::CDialRenameFiles(QWidget* parent) : CDialSeriesRename(RenameFilesTemplate(), parent) {}

CDialRenameCursors::CDialRenameCursors(QWidget* parent) : CDialSeriesRename(RenameCursorsTemplate(), parent) {}

CDialRenameCursor::CDialRenameCursor(QWidget* parent) : CVtDialog(RenameCursorTemplate(), parent) {
    static const uint32_t help[] = {5304, 1160, 5418, 1162, 0, 0};
    SetHelpIds(help);
}

void CDialRenameCursor::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5304, m_strName);
}

bool CDialRenameCursor::OnInitDialog() {
    CVtDialog::OnInitDialog();
    FocusNameEdit(this);
    // As in the series dialog, true would hand the focus back to the default choice.
    return false;
}
