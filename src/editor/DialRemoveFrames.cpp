/*
 * Lists the frames about to be deleted and asks for confirmation. It removes nothing itself: the
 * caller fills m_frames and m_indexes before opening and acts on the IDYES or IDNO that ends the
 * dialog.
 */
#include "editor/DialRemoveFrames.h"

#include <QListWidget>

#include "editor/DialogRows.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& RemoveFramesTemplate() {
    static const DialogTemplate tpl{
        1509,
        "Vantrel Orvanet",
        300,
        158,
        {
            LText(-1, "}Permanently remove the following frames?", 46, 10, 244, 15),
            ListBoxCtrl(5444, 46, 30, 244, 70, WS_HSCROLL | LBS_NOTIFY),
            LText(-1,
                  "This action cannot be undone! If you choose \"Yes\" the frames will be permanently deleted. "
                  "Choose \"No\" to stop and go back.",
                  46, 108, 244, 36),
            PushButton(IDYES, "&Remove", 158, 136, 64, 15, WS_GROUP),
            DefPushButton(IDNO, "&No", 226, 136, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialRemoveFrames::CDialRemoveFrames(QWidget* parent) : CVtDialog(RemoveFramesTemplate(), parent) {}

bool CDialRemoveFrames::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // The rows run from left to right, in line with the horizontal scrolling of the template. The
    // cast gives null if the control is not a list widget, and the rows are then skipped.
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(5444))) {
        list->setFlow(QListView::LeftToRight);
        editor::SetFrameRows(list, m_frames, m_indexes);
    }
    return true;
}

void CDialRemoveFrames::OnCommand(int id, int code, QWidget* control) {
    // Both buttons close the dialog with their own id as the result.
    if (id == IDYES || id == IDNO) return EndDialog(id);
    CVtDialog::OnCommand(id, code, control);
}
