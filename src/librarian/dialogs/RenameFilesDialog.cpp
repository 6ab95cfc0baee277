#include "librarian/dialogs/RenameFilesDialog.h"

#include <QLineEdit>

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& RenameFilesTemplate() {
    static const DialogTemplate tpl{
        1356,
        "Rename Several Files/d:2",
        250,
        132,
        {
            LText(-1, "}Rename Several Files", 10, 8, 230, 15),
            LText(-1, "Enter the new name of the files:", 10, 28, 230, 9),
            EditText(5304, 10, 40, 230, 13, ES_AUTOHSCROLL),
            LText(-1,
                  "Filenames will be automatically indexed. For example, \"Image\" will result in: \"Icon1\", "
                  "\"Icon2\",... \"IconN\".",
                  10, 58, 230, 18),
            AutoCheckBox(5116, "&Add zero characters in indexes (001, 002...)", 10, 82, 230, 10),
            [] {
                ControlTemplate frame = Control(CtrlClass::Static, 5418, "", SS_LEFT, 0, 0, 0, 0);
                frame.hidden = true;
                return frame;
            }(),
            DefPushButton(IDOK, " OK ", 108, 108, 64, 15),
            PushButton(IDCANCEL, "Cancel", 176, 108, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialRenameFiles::CDialRenameFiles(QWidget* parent) : CVtDialog(RenameFilesTemplate(), parent) {
    static const uint32_t help[] = {5304, 1160, 5116, 1161, 5418, 1162, 0, 0};
    SetHelpIds(help);
}

void CDialRenameFiles::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5304, m_strName);
    DDX_Check(pDX, 5116, m_bAddZeros);
}

bool CDialRenameFiles::OnInitDialog() {
    CVtDialog::OnInitDialog();
    if (auto* edit = qobject_cast<QLineEdit*>(::GetDlgItem(this, 5304))) {
        edit->setMaxLength(100);
        edit->setFocus();
        edit->selectAll();
    }
    return false;  // the focus is set
}
