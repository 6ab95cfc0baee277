/*
 * Collects a direction, a choice of three fixed angles or a free one, and the free angle in
 * degrees. The radio groups are exchanged as indexes, so the results are positions in the group
 * and not control ids. UpdateFreeAngleState keeps the free-angle controls usable only while their
 * radio button is on; it runs once at start and again whenever an angle button is clicked.
 */
#include "imagedoc/dialogs/DialRotateImage.h"

#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {
constexpr int kLeft = 5575, kRight = 5579;
constexpr int kAngle90 = 5010, kAngleFree = 5013;
constexpr int kFreeEdit = 5259, kFreeSpin = 5663, kFreeLabel = 5696;

const DialogTemplate& RotateTemplate() {
    static const DialogTemplate tpl{
        1278,
        "Rotate Image",
        232,
        142,
        {
            AutoRadioButton(kLeft, "Left", 14, 10, 60, 10, WS_GROUP),
            AutoRadioButton(kRight, "Right", 80, 10, 60, 10),
            AutoRadioButton(kAngle90, "90°", 14, 30, 40, 10, WS_GROUP),
            AutoRadioButton(5011, "180° ", 58, 30, 40, 10),
            AutoRadioButton(5012, "270°", 102, 30, 40, 10),
            AutoRadioButton(kAngleFree, "Free:", 14, 46, 36, 10),
            EditText(kFreeEdit, 52, 45, 40, 12, ES_NUMBER | WS_GROUP),
            UpDown(kFreeSpin, 92, 45, 10, 12, UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_ARROWKEYS),
            LText(kFreeLabel, "(1 - 359°)", 98, 47, 60, 8),
            LText(-1,
                  "*First, select the direction of rotation: Right is clockwise; Left is counter-clockwise. Then, "
                  "specify the rotation angle in degrees. Choose 90°, 180° or 270° to rotate in quarter-circle "
                  "increments or a free angle. Valid values are in range 1-359°",
                  7, 66, 218, 48),
            DefPushButton(IDOK, "OK", 119, 120, 50, 14),
            PushButton(IDCANCEL, "Cancel", 175, 120, 50, 14),
        }};
    return tpl;
}
}  // namespace

CDialRotateImage::CDialRotateImage(QWidget* parent) : CVtDialog(RotateTemplate(), parent) {}

void CDialRotateImage::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Each group starts at a WS_GROUP button and counts from 0, so Right gives direction 1 and
    // 270° gives angle 2. Reordering the buttons in the template would change what callers
    // receive.
    DDX_Radio(pDX, kLeft, m_nDirection);
    DDX_Radio(pDX, kAngle90, m_nAngle);
    DDX_Text(pDX, kFreeEdit, m_nFreeAngle);
    DDV_MinMaxInt(pDX, m_nFreeAngle, 1, 359);
}

bool CDialRotateImage::OnInitDialog() {
    const bool focus = CVtDialog::OnInitDialog();
    if (auto* spin = qobject_cast<CVtSpinCtrl*>(GetCtrlObject(kFreeSpin))) spin->SetRange(1, 359);
    // Comes after the base call because it reads the radio button itself, not m_nAngle, and so
    // needs the initial choice to be on screen.
    UpdateFreeAngleState();
    return focus;
}

void CDialRotateImage::UpdateFreeAngleState() {
    const bool free = IsDlgButtonChecked(kAngleFree) != 0;
    for (int id : {kFreeEdit, kFreeSpin, kFreeLabel}) EnableCtrlById(id, free);
}

void CDialRotateImage::OnCommand(int id, int code, QWidget* control) {
    // The angle test relies on the four ids 5010..5013 being consecutive, including the two
    // written as plain numbers in the template.
    const bool radio = id == kLeft || id == kRight || (id >= kAngle90 && id <= kAngleFree);
    // A double click on a direction or angle button acts as a click on OK, so it goes through the
    // same base handling.
    if (radio && code == BN_DOUBLECLICKED) {
        CVtDialog::OnCommand(IDOK, BN_CLICKED, nullptr);
        return;
    }
    if (id >= kAngle90 && id <= kAngleFree && code == BN_CLICKED) UpdateFreeAngleState();
    CVtDialog::OnCommand(id, code, control);
}
