/*
 * Builds the template of the overwrite question and runs the dialog that asks about one file. The
 * caller fills the three public strings before showing it, DoDataExchange ties them to their
 * controls, and OnCommand closes the dialog with the answer. Template and class are linked only by
 * control ids, so a change to an id has to be made in both.
 */
#include "ui/FileQuestionDialog.h"

#include "ui/DataExchange.h"
#include "ui/WinStyles.h"

namespace orv::ui {

DialogTemplate MakeOverwriteFileTemplate(int id, const char* heading, const char* docImage) {
    return DialogTemplate{
        id,
        "Vantrel Orvanet",
        280,
        126,
        {
            LText(5721, "IMAGE|savewarning|1", 10, 10, 40, 40),
            LText(-1, heading, 60, 10, 210, 14),
            LText(5513, "@<pathname>", 60, 30, 210, 10),
            LText(5722, docImage, 60, 44, 16, 16),
            LText(5329, "<filesize>", 80, 44, 190, 8),
            LText(5331, "<date && time>", 80, 54, 190, 8),
            DefPushButton(IDYES, "&Yes", 160, 74, 50, 15),
            PushButton(IDNO, "&No", 215, 74, 50, 15),
            // The note ends above the grey band's lower line, where the dialog ends.
            Separator(9999, 0, 96, 280),
            LText(5929, "IMAGE|symbols_notes|0|4|0|0", 12, 104, 12, 12),
            LText(5698,
                  "*This action cannot be undone! If you choose \"Yes\" the file will be permanently overwritten. "
                  "Choose \"No\" to stop and go back.",
                  30, 102, 240, 18),
        }};
}

}  // namespace orv::ui

CFileQuestionDialog::CFileQuestionDialog(const orv::ui::DialogTemplate& tpl, QWidget* parent)
    : CVtDialog(tpl, parent) {}

void CFileQuestionDialog::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Any template given to the constructor needs these three ids, not just the one built above.
    DDX_Text(pDX, 5513, m_strPath);
    DDX_Text(pDX, 5329, m_strSize);
    DDX_Text(pDX, 5331, m_strDate);
}

void CFileQuestionDialog::OnCommand(int id, int code, QWidget* control) {
    // The button's id becomes the dialog's result. Returning here keeps the base class from
    // handling the same click again; other commands go on to it.
    if ((id == IDYES || id == IDNO) && code == BN_CLICKED) {
        EndDialog(id);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
