/*
 * Asks for one duration in jiffies and lists the frames it is meant for. The caller fills m_frames
 * and m_indexes before the dialog opens, because the list is built once during initialisation. The
 * result is left in m_nJiffies for the caller to apply.
 */
#include "editor/DialFrameDuration.h"

#include <QListWidget>

#include "editor/DialogRows.h"
#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

const DialogTemplate& FrameDurationTemplate() {
    static const DialogTemplate tpl{
        1510,
        "Set Frame Duration",
        300,
        180,
        {
            LText(-1, "$Enter new the duration for all the frames below:", 12, 10, 276, 10),
            LText(-1, "Jiffies:", 12, 28, 40, 9),
            EditText(5948, 54, 26, 40, 12, ES_NUMBER | WS_GROUP),
            UpDown(5949, 94, 26, 10, 12, UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS),
            LText(-1,
                  "*One Jiffy is a short period of 1/60 of a second (16.6 ms). A period of 60 Jiffies means 1 "
                  "second.",
                  112, 24, 176, 18),
            ListBoxCtrl(5444, 12, 48, 276, 100, WS_HSCROLL | LBS_NOTIFY),
            DefPushButton(IDOK, "&Ok", 156, 158, 64, 15, WS_GROUP),
            PushButton(IDCANCEL, "&Cancel", 224, 158, 64, 15),
        }};
    return tpl;
}

}  // namespace

CDialFrameDuration::CDialFrameDuration(QWidget* parent) : CVtDialog(FrameDurationTemplate(), parent) {}

void CDialFrameDuration::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5948, m_nJiffies);
    // The check directly follows the transfer of its field. The upper limit of 9999 jiffies is
    // about 167 seconds.
    DDV_MinMaxInt(pDX, m_nJiffies, 1, 9999);
}

bool CDialFrameDuration::OnInitDialog() {
    CVtDialog::OnInitDialog();
    // Same limits as in DoDataExchange: this bounds the arrows, while typed numbers are checked
    // there.
    if (auto* s = dynamic_cast<CVtSpinCtrl*>(GetCtrlObject(5949))) s->SetRange(1, 9999);
    if (auto* list = qobject_cast<QListWidget*>(GetDlgItem(5444))) {
        // Lays the frames out side by side, in a row that scrolls horizontally.
        list->setFlow(QListView::LeftToRight);
        editor::SetFrameRows(list, m_frames, m_indexes);
    }
    return true;
}
