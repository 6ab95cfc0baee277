/*
 * Asks for confirmation before an image format is deleted, and leaves the deletion to the caller.
 * The format's name is set by the caller before opening, and the answer is the IDYES or IDNO that
 * ends the dialog.
 */
#include "editor/DialRemoveImageFormat.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& RemoveFormatTemplate() {
    static const DialogTemplate tpl{
        1226,
        "Vantrel Orvanet",
        280,
        96,
        {
            LText(-1, "}Permanently Delete this Image Format?", 46, 10, 224, 15),
            LText(5334, "<formatname>", 46, 30, 224, 10),
            LText(-1,
                  "This action cannot be undone! If you choose \"Yes\" this image format will be permanently deleted. "
                  "Choose \"No\" to stop and go back.",
                  46, 46, 224, 36),
            PushButton(IDYES, "&Yes", 138, 74, 64, 15, WS_GROUP),
            DefPushButton(IDNO, "&No", 206, 74, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialRemoveImageFormat::CDialRemoveImageFormat(QWidget* parent) : CVtDialog(RemoveFormatTemplate(), parent) {}

void CDialRemoveImageFormat::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Replaces the placeholder text of label 5334 with the name when the dialog opens.
    DDX_Text(pDX, 5334, m_strFormatName);
}

void CDialRemoveImageFormat::OnCommand(int id, int code, QWidget* control) {
    // Neither button is OK or Cancel, so the dialog is ended here with the button's id.
    if (id == IDYES || id == IDNO) return EndDialog(id);
    CVtDialog::OnCommand(id, code, control);
}
