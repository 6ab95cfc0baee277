/*
 * Asks for a new width and height and, while the aspect box is ticked, derives one edit from the
 * other as the user types. OnInitDialog fixes the ratio once from the caller's size, OnCommand
 * passes edit changes to FollowAspect, and DoDataExchange moves and range-checks the final
 * numbers. m_bUpdating is shared by the exchange and FollowAspect so that text set by code is not
 * taken for typing.
 */
#include "imagedoc/dialogs/DialResizeImage.h"

#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
constexpr int kWidthEdit = 5299, kWidthSpin = 5671;
constexpr int kHeightEdit = 5272, kHeightSpin = 5666;
constexpr int kKeepAspect = 5109;

const DialogTemplate& ResizeTemplate() {
    static const DialogTemplate tpl{
        1279,
        "Resize Image",
        212,
        118,
        {
            LText(-1, "Width:", 14, 12, 40, 8),
            EditText(kWidthEdit, 56, 10, 44, 12, ES_NUMBER),
            UpDown(kWidthSpin, 100, 10, 10, 12, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS),
            LText(-1, "Height:", 14, 30, 40, 8),
            EditText(kHeightEdit, 56, 28, 44, 12, ES_NUMBER),
            UpDown(kHeightSpin, 100, 28, 10, 12, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS),
            AutoCheckBox(kKeepAspect, "Keep Aspect Ratio", 116, 20, 90, 10),
            LText(-1,
                  "*This operation will change the size of the image (or a selected portion of it) but not the icon "
                  "format size. To create a new cursor size, you must add a new image format to the icon.",
                  7, 48, 198, 40),
            DefPushButton(IDOK, "OK", 99, 96, 50, 14),
            PushButton(IDCANCEL, "Cancel", 155, 96, 50, 14),
        }};
    return tpl;
}
}  // namespace

CDialResizeImage::CDialResizeImage(QWidget* parent) : CVtDialog(ResizeTemplate(), parent) {}

void CDialResizeImage::DoDataExchange(CDataExchange* pDX) {
    // Text set by the exchange can raise EN_CHANGE; the flag stops FollowAspect from replacing one
    // edit while the other is still being transferred.
    m_bUpdating = true;
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, kWidthEdit, m_nWidth);
    DDV_MinMaxInt(pDX, m_nWidth, 1, 256);
    DDX_Text(pDX, kHeightEdit, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, 1, 256);
    DDX_Check(pDX, kKeepAspect, m_bKeepAspectRatio);
    m_bUpdating = false;
}

bool CDialResizeImage::OnInitDialog() {
    // Taken from the members, so the caller must set the size before opening the dialog. A height
    // of 0 or less falls back to a square ratio and avoids dividing by zero.
    m_dAspectRatio = m_nHeight > 0 ? static_cast<double>(m_nWidth) / m_nHeight : 1.0;
    const bool focus = CVtDialog::OnInitDialog();
    for (int id : {kWidthSpin, kHeightSpin})
        if (auto* spin = qobject_cast<CVtSpinCtrl*>(GetCtrlObject(id))) spin->SetRange(1, 256);
    return focus;
}

void CDialResizeImage::FollowAspect(bool fromWidth) {
    if (m_bUpdating || !IsDlgButtonChecked(kKeepAspect)) return;
    const int value = GetDlgItemText(fromWidth ? kWidthEdit : kHeightEdit).trimmed().toInt();
    // Adding 0.5 before the cast rounds to the nearest integer. For a 200 x 100 start the ratio is
    // 2, so width 51 gives 25.5 + 0.5 = 26, and height 51 gives 102. Empty text reads as 0.
    const double other = fromWidth ? value / m_dAspectRatio + 0.5 : value * m_dAspectRatio + 0.5;
    m_bUpdating = true;
    SetDlgItemText(fromWidth ? kHeightEdit : kWidthEdit, QString::number(static_cast<int>(other)));
    m_bUpdating = false;
}

void CDialResizeImage::OnCommand(int id, int code, QWidget* control) {
    if (code == EN_CHANGE && (id == kWidthEdit || id == kHeightEdit)) {
        FollowAspect(id == kWidthEdit);
        return;
    }
    // Ticking the box refits the height to the current width; after unticking, FollowAspect
    // returns at once.
    if (id == kKeepAspect && code == BN_CLICKED) FollowAspect(true);
    CVtDialog::OnCommand(id, code, control);
}
