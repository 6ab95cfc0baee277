/*
 * Builds the dialogs of the image view and the property sheet of an image from templates written
 * in code. Each constructor hands its template to the base class, and DoDataExchange moves values
 * between the controls and the members in both directions, refusing numbers out of range on the
 * way back. The two dialogs with a width and a height can also derive one side from the other
 * while the user edits. Since setting an edit from code raises the same change notice as typing,
 * both keep a flag that tells the two apart.
 */
#include "imagedoc/ImageViewDialogs.h"

#include <QEvent>
#include <QLineEdit>

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/UpDownControl.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// The control numbers tie the templates to the exchange and command code. The colour box is shared
// by both colour dialogs, and the width and height edits by the resize and filmstrip dialogs, so a
// changed number affects each user of it.
constexpr int kIdColor = 5150, kIdColorLabel = 5751, kIdUseColor = 5122;
constexpr int kIdWidth = 5299, kIdHeight = 5272, kIdConstrain = 5110;
constexpr int kIdAngle = 5259, kIdAngleSpin = 5663, kIdLeft = 5575, kIdRight = 5579, kIdFrames = 5946,
              kIdFramesSpin = 5947, kIdWidthSpin = 5671, kIdHeightSpin = 5666, kIdKeepAspect = 5109;

// Owner-drawn: the button paints nothing by itself until DoDataExchange attaches the dialog's
// colour button member to it.
ControlTemplate ColorBox(int x, int y) { return PushButton(kIdColor, "", x, y, 50, 14, BS_OWNERDRAW); }

// Built on the first call and kept for the rest of the program, so the returned reference stays
// valid for every dialog made from it. The other template functions work the same way.
const DialogTemplate& ConvertTo32Template() {
    static const DialogTemplate tpl{
        1264,
        "Convert Image to 32 Bpp with Alpha Channel/d:1",
        280,
        150,
        {
            LText(5696,
                  "This will convert the whole image to 32 bits per pixel (True Colors with Alpha Channel). Alpha "
                  "Channel is also known as Smooth Transparency. This is principaly used in Windows XP icons to "
                  "create transparent areas, smooth borders and shades.",
                  10, 10, 260, 34),
            LText(5697,
                  "You can initialize the Alpha Channel by specifying a transparent color below. During the "
                  "conversion, each time a pixel of this color is found it is converted to a transparent area.",
                  10, 48, 260, 26),
            AutoCheckBox(kIdUseColor, "Convert the following color to transparent:", 10, 80, 200, 10, WS_GROUP),
            LText(kIdColorLabel, "Transparent color:", 22, 98, 80, 9),
            ColorBox(104, 95),
            DefPushButton(IDOK, " OK ", 140, 128, 64, 15),
            PushButton(IDCANCEL, "Cancel", 208, 128, 64, 15),
        }};
    return tpl;
}

const DialogTemplate& BackgroundColorTemplate() {
    static const DialogTemplate tpl{
        1263,
        "Convert Transparent Image - Background Color/d:2",
        260,
        104,
        {
            LText(5696,
                  "This will convert the whole image with transparency (32 BPP or GIF image) to an opaque standard "
                  "image. Before proceeding you must specify the background color to be used during the conversion "
                  "process.",
                  10, 10, 240, 34),
            LText(kIdColorLabel, "Background color:", 10, 55, 80, 9),
            ColorBox(92, 52),
            DefPushButton(IDOK, " OK ", 120, 82, 64, 15),
            PushButton(IDCANCEL, "Cancel", 188, 82, 64, 15),
        }};
    return tpl;
}

const DialogTemplate& ResizeTemplate() {
    static const DialogTemplate tpl{
        1362,
        "Resize Image/d:2",
        220,
        112,
        {
            LText(5753, "You are about to Resize the Image. Please adjust the desired options below.", 10, 8, 200, 18),
            LText(-1, "&Width:", 20, 34, 40, 9),
            EditText(kIdWidth, 64, 32, 50, 12, ES_NUMBER),
            LText(-1, "pixels", 120, 34, 30, 9),
            LText(-1, "&Height:", 20, 52, 40, 9),
            EditText(kIdHeight, 64, 50, 50, 12, ES_NUMBER),
            LText(-1, "pixels", 120, 52, 30, 9),
            AutoCheckBox(kIdConstrain, "Constrain proportions", 20, 70, 120, 10, WS_GROUP),
            DefPushButton(IDOK, " OK ", 80, 90, 64, 15),
            PushButton(IDCANCEL, "Cancel", 148, 90, 64, 15),
        }};
    return tpl;
}

// Order matters in this list. UDS_AUTOBUDDY pairs a spin control with the control just before it,
// so each UpDown must directly follow its edit. WS_GROUP on Left opens the radio group and
// WS_GROUP on the frames edit closes it, which leaves Left and Right as the only two choices
// DDX_Radio counts.
const DialogTemplate& RotatingFilmstripTemplate() {
    static const DialogTemplate tpl{
        1538,
        "Create a Rotating Filmstrip",
        270,
        196,
        {
            LText(5697,
                  "The image will be rotated to create an animation. A new filmstrip image will be created. This "
                  "image will contain several frames.",
                  10, 8, 250, 26),
            LText(-1, "Angle:", 20, 42, 50, 9),
            EditText(kIdAngle, 74, 40, 40, 12, ES_NUMBER),
            UpDown(kIdAngleSpin, 114, 40, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS),
            LText(-1, "(total angle in degrees)", 130, 42, 100, 9),
            LText(-1, "Direction:", 20, 60, 50, 9),
            AutoRadioButton(kIdLeft, "&Left", 74, 59, 50, 10, WS_GROUP),
            AutoRadioButton(kIdRight, "&Right", 130, 59, 50, 10),
            LText(5698,
                  "*Select the overall rotation angle in degrees: 360\xC2\xB0 means a full rotation. Select the "
                  "direction: Right is clockwise; Left is counter-clockwise.",
                  20, 74, 240, 18),
            LText(-1, "Frames:", 20, 100, 50, 9),
            EditText(kIdFrames, 74, 98, 40, 12, ES_NUMBER | WS_GROUP),
            UpDown(kIdFramesSpin, 114, 98, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS),
            LText(-1, "Width:", 20, 118, 50, 9),
            EditText(kIdWidth, 74, 116, 40, 12, ES_NUMBER),
            UpDown(kIdWidthSpin, 114, 116, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS),
            LText(-1, "Height:", 20, 136, 50, 9),
            EditText(kIdHeight, 74, 134, 40, 12, ES_NUMBER),
            UpDown(kIdHeightSpin, 114, 134, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS),
            AutoCheckBox(kIdKeepAspect, "&Keep Aspect Ratio", 130, 126, 110, 10, WS_GROUP),
            DefPushButton(IDOK, " OK ", 130, 174, 64, 15),
            PushButton(IDCANCEL, "Cancel", 198, 174, 64, 15),
        }};
    return tpl;
}

// The value labels start empty and are filled by CPropPageDib::DoDataExchange, which names them by
// the same literal numbers; change both together.
const DialogTemplate& PropertiesPageTemplate() {
    static const DialogTemplate tpl{
        1339,
        " Image  ",
        240,
        190,
        {
            LText(-1, "$Image File", 8, 8, 200, 10),
            LText(-1, "File name:", 16, 24, 60, 9),
            LText(5328, "", 80, 24, 150, 9),
            LText(-1, "Location:", 16, 36, 60, 9),
            LText(5447, "", 80, 36, 150, 18),
            LText(-1, "File type:", 16, 56, 60, 9),
            LText(5330, "", 80, 56, 150, 9),
            LText(-1, "$Image", 8, 76, 200, 10),
            LText(-1, "Dimensions:", 16, 92, 60, 9),
            LText(5249, "", 80, 92, 150, 9),
            LText(-1, "Pixel depth:", 16, 104, 60, 9),
            LText(5521, "", 80, 104, 150, 9),
            LText(-1, "Colors:", 16, 116, 60, 9),
            LText(5153, "", 80, 116, 150, 9),
            LText(-1, "$Memory Used", 8, 136, 200, 10),
            LText(-1, "In RAM:", 16, 152, 60, 9),
            LText(5477, "", 80, 152, 150, 9),
            LText(-1, "On Disk:", 16, 164, 60, 9),
            LText(5478, "", 80, 164, 150, 9),
        }};
    return tpl;
}

// Text that is empty, not a whole number or too large for an int gives 0, which the callers reject
// as being below 1.
int EditNumber(const CVtDialog& dialog, int id) { return dialog.GetDlgItemText(id).trimmed().toInt(); }

// The new number is left selected, so typing in that edit next replaces it instead of adding
// digits to it.
void SetEditNumberSelected(CVtDialog& dialog, int id, int value) {
    dialog.SetDlgItemText(id, QString::number(value));
    if (auto* edit = qobject_cast<QLineEdit*>(dialog.GetDlgItem(id))) edit->selectAll();
}

// Does nothing when the control is absent or is not a spin control, since the cast then gives
// null.
void SetSpinRange(const CVtDialog& dialog, int id, int lower, int upper) {
    if (auto* spin = qobject_cast<UpDownControl*>(dialog.GetDlgItem(id))) spin->SetRange(lower, upper);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

CConvertTo32BppDlg::CConvertTo32BppDlg(QWidget* parent) : CVtDialog(ConvertTo32Template(), parent) {
    // Pairs of control number and help number, closed by a pair of zeros. The label and the colour
    // box share one help entry. The array is static so that it outlives the constructor.
    static const uint32_t help[] = {5122, 1135, 5751, 1136, 5150, 1136, 0, 0};
    SetHelpIds(help);
}

// The button member is attached before its colour is exchanged, because DDX_ColorButton works on
// that control. When loading, the colour controls are then enabled to match the check box value
// just exchanged.
void CConvertTo32BppDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdColor, m_btnColor);
    DDX_ColorButton(pDX, kIdColor, m_clrTransparent);
    DDX_Check(pDX, kIdUseColor, m_bUseTransparentColor);
    if (!pDX->m_bSaveAndValidate) EnableColor();
}

bool CConvertTo32BppDlg::OnInitDialog() {
    const bool result = CVtDialog::OnInitDialog();
    EnableColor();
    return result;
}

// Reads the member, not the check box, so the member has to be up to date before the call.
void CConvertTo32BppDlg::EnableColor() {
    EnableCtrlById(kIdColorLabel, m_bUseTransparentColor != 0);
    EnableCtrlById(kIdColor, m_bUseTransparentColor != 0);
}

void CConvertTo32BppDlg::OnCommand(int id, int code, QWidget* control) {
    if (id == kIdUseColor && code == BN_CLICKED) {
        // Brings the new tick into m_bUseTransparentColor first; without it EnableColor would act
        // on the state before the click.
        UpdateData(true);
        EnableColor();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

// ---------------------------------------------------------------------------------------------

CBackgroundColorDlg::CBackgroundColorDlg(QWidget* parent) : CVtDialog(BackgroundColorTemplate(), parent) {
    static const uint32_t help[] = {5150, 1137, 0, 0};
    SetHelpIds(help);
}

// Unlike in the 32 bpp dialog the colour is not optional here, so there is no check box to
// exchange and nothing to enable or disable.
void CBackgroundColorDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, kIdColor, m_btnColor);
    DDX_ColorButton(pDX, kIdColor, m_clrBackground);
}

// ---------------------------------------------------------------------------------------------

CResizeImageDlg::CResizeImageDlg(QWidget* parent) : CVtDialog(ResizeTemplate(), parent) {
    static const uint32_t help[] = {5299, 1217, 5272, 1218, 5110, 1219, 0, 0};
    SetHelpIds(help);
}

void CResizeImageDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // A side of 0 or above the largest image the program makes is refused with the range message.
    DDX_Text(pDX, kIdWidth, m_nWidth);
    // Each range check directly follows the exchange of its own edit, because a failed check puts
    // the focus on the edit exchanged last. OnOK relies on that focus.
    DDV_MinMaxInt(pDX, m_nWidth, 1, kMaxResizeSide);
    DDX_Text(pDX, kIdHeight, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, 1, kMaxResizeSide);
    DDX_Check(pDX, kIdConstrain, m_bConstrain);
    // The size loaded into the dialog is kept as the reference for the proportions. Both sides are
    // always derived from it and not from an earlier result, so rounding does not build up over
    // several edits.
    if (!pDX->m_bSaveAndValidate) {
        m_nOrgWidth = m_nWidth;
        m_nOrgHeight = m_nHeight;
    }
}

// The base call loads the edits, which may count as changes in OnCommand, so the marker is cleared
// after it. The filters are needed because losing the focus is an event of the edits and not of
// the dialog.
bool CResizeImageDlg::OnInitDialog() {
    const bool result = CVtDialog::OnInitDialog();
    m_nFocusEdit = 0;  // the offered size is no typing
    for (const int id : {kIdWidth, kIdHeight})
        if (QWidget* edit = GetDlgItem(id)) edit->installEventFilter(this);
    return result;
}

// m_nFocusEdit tells which side was typed in last: 1 the width, 2 the height, 0 neither.
bool CResizeImageDlg::eventFilter(QObject* watched, QEvent* event) {
    // Leaving a side the user typed in gives the other one; passing through a side does not.
    if (event->type() == QEvent::FocusOut) {
        if (watched == GetDlgItem(kIdWidth) && m_nFocusEdit == 1) OnWidthChanged();
        else if (watched == GetDlgItem(kIdHeight) && m_nFocusEdit == 2) OnHeightChanged();
    }
    // The event is passed on in each case, so the edit still does its own work on losing the
    // focus.
    return CVtDialog::eventFilter(watched, event);
}

// A side out of range gives nothing to the other one: it is refused as it stands when the dialog
// is confirmed, rather than replaced.
void CResizeImageDlg::OnWidthChanged() {
    // Cleared before any early return, so one edit is handled once and a later OK does not derive
    // the side again.
    m_nFocusEdit = 0;
    if (!IsDlgButtonChecked(kIdConstrain) || m_nOrgWidth <= 0) return;
    // 64 bits, so that the product of two sides below cannot overflow an int.
    const int64_t width = EditNumber(*this, kIdWidth);
    if (width < 1 || width > kMaxResizeSide) return;
    // With an original of 640 x 480, a width of 320 gives 320 * 480 / 640 = 240. The division
    // rounds down, so 1000 x 3 at width 100 would give 0 and is raised to 1. There is no upper
    // limit here: a height that comes out too large is refused by the range check on OK.
    const int height = std::max<int>(1, static_cast<int>(width * m_nOrgHeight / m_nOrgWidth));
    // While the flag is set, OnCommand does not take the change of the height for typing;
    // otherwise leaving the height would derive the width back from a rounded number.
    m_bSettingSide = true;
    SetEditNumberSelected(*this, kIdHeight, height);
    m_bSettingSide = false;
}

void CResizeImageDlg::OnHeightChanged() {
    m_nFocusEdit = 0;
    if (!IsDlgButtonChecked(kIdConstrain) || m_nOrgWidth <= 0 || m_nOrgHeight <= 0) return;
    const int64_t width = EditNumber(*this, kIdWidth), height = EditNumber(*this, kIdHeight);
    if (height < 1 || height > kMaxResizeSide) return;
    // The width is kept when it already gives this height. With an original of 100 x 33, width 50
    // gives height 16, but height 16 gives back width 48; without this test, retyping 16 would
    // change 50 to 48.
    if (height != width * m_nOrgHeight / m_nOrgWidth) {
        m_bSettingSide = true;
        SetEditNumberSelected(*this, kIdWidth, std::max<int>(1, static_cast<int>(height * m_nOrgWidth / m_nOrgHeight)));
        m_bSettingSide = false;
    }
}

void CResizeImageDlg::OnCommand(int id, int code, QWidget* control) {
    if (id == kIdConstrain && code == BN_CLICKED) {
        // Ticking the box makes the width win: the height is derived from it, even if the height
        // was typed last. After unticking, the method returns early and both sides stay.
        OnWidthChanged();
        return;
    }
    // Typing only notes the side. The other one is worked out when the edit loses the focus or on
    // OK, so half-typed numbers are not used.
    if (code == EN_CHANGE && (id == kIdWidth || id == kIdHeight) && !m_bSettingSide) {
        m_nFocusEdit = id == kIdWidth ? 1 : 2;
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

// OK can arrive while the edit still has the focus, for example through the Enter key, so a
// pending side is derived here before UpdateData reads both. A refused value keeps the dialog
// open.
void CResizeImageDlg::OnOK() {
    if (m_nFocusEdit == 1) OnWidthChanged();
    else if (m_nFocusEdit == 2) OnHeightChanged();
    m_nFocusEdit = 0;
    if (UpdateData(true)) {
        EndDialog(IDOK);
        return;
    }
    // A refused size leaves its edit focused: typing there is still an edit of that side.
    const QWidget* focus = focusWidget();
    m_nFocusEdit = focus == GetDlgItem(kIdWidth) ? 1 : focus == GetDlgItem(kIdHeight) ? 2 : 0;
}

// ---------------------------------------------------------------------------------------------

CRotatingFilmstripDlg::CRotatingFilmstripDlg(QWidget* parent) : CVtDialog(RotatingFilmstripTemplate(), parent) {}

// The spin ranges are set before the edits are loaded and repeat the limits of the checks below: 1
// to 360 degrees, 2 to 128 frames, kMinSide to kMaxSide. Change a limit in both places, or the
// arrows will offer values that OK refuses.
void CRotatingFilmstripDlg::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    if (!pDX->m_bSaveAndValidate) {
        SetSpinRange(*this, kIdAngleSpin, 1, 360);
        SetSpinRange(*this, kIdFramesSpin, 2, 128);
        SetSpinRange(*this, kIdWidthSpin, kMinSide, kMaxSide);
        SetSpinRange(*this, kIdHeightSpin, kMinSide, kMaxSide);
    }
    DDX_Text(pDX, kIdAngle, m_nAngle);
    DDV_MinMaxInt(pDX, m_nAngle, 1, 360);
    // Counted from the first button of the group: 0 is Left, 1 is Right.
    DDX_Radio(pDX, kIdLeft, m_nDirection);
    DDX_Text(pDX, kIdFrames, m_nFrames);
    DDV_MinMaxInt(pDX, m_nFrames, 2, 128);
    DDX_Text(pDX, kIdWidth, m_nWidth);
    DDV_MinMaxInt(pDX, m_nWidth, kMinSide, kMaxSide);
    DDX_Text(pDX, kIdHeight, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, kMinSide, kMaxSide);
    DDX_Check(pDX, kIdKeepAspect, m_bKeepAspect);
}

bool CRotatingFilmstripDlg::OnInitDialog() {
    m_bUpdating = 1;  // the first loading of the edits is no typing
    const bool result = CVtDialog::OnInitDialog();
    // Must be cleared again before the dialog is used, since OnCommand copies no side while it is
    // set.
    m_bUpdating = 0;
    return result;
}

// Keeping the aspect here means equal sides: 64 in one edit puts 64 in the other. The text is
// copied as it stands, even empty or out of range, and is judged only by the checks in
// DoDataExchange. The flag stops the change of the target edit from being copied back to the
// source.
void CRotatingFilmstripDlg::CopySize(int from, int to) {
    m_bUpdating = 1;
    SetDlgItemText(to, GetDlgItemText(from).left(100));
    m_bUpdating = 0;
}

void CRotatingFilmstripDlg::OnCommand(int id, int code, QWidget* control) {
    if ((id == kIdWidth || id == kIdHeight) && code == EN_CHANGE) {
        // Runs at each change, so the other side follows while typing: entering 48 shows 4 and
        // then 48. The resize dialog waits until the edit is left.
        if (!m_bUpdating && IsDlgButtonChecked(kIdKeepAspect))
            CopySize(id, id == kIdWidth ? kIdHeight : kIdWidth);
        return;
    }
    if (id == kIdKeepAspect && code == BN_CLICKED) {
        // Ticking the box copies the width over the height at once; unticking leaves both as they
        // are.
        if (IsDlgButtonChecked(kIdKeepAspect)) CopySize(kIdWidth, kIdHeight);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}

// ---------------------------------------------------------------------------------------------

CPropPageDib::CPropPageDib(QWidget* parent) : CVtPropertyPage(PropertiesPageTemplate(), parent) {}

// The page only carries ready-made texts to its labels and computes nothing, so the members have
// to be filled before the page is loaded.
void CPropPageDib::DoDataExchange(CDataExchange* pDX) {
    CVtPropertyPage::DoDataExchange(pDX);
    DDX_Text(pDX, 5328, m_strFileName);
    DDX_Text(pDX, 5447, m_strLocation);
    DDX_Text(pDX, 5330, m_strFileType);
    DDX_Text(pDX, 5249, m_strDimensions);
    DDX_Text(pDX, 5521, m_strPixelDepth);
    DDX_Text(pDX, 5153, m_strColors);
    DDX_Text(pDX, 5477, m_strMemoryRam);
    DDX_Text(pDX, 5478, m_strMemoryDisk);
}

CDibPropertySheet::CDibPropertySheet(QWidget* parent) : CVtPropertySheet(55160, parent) {
    // The page is a member of the sheet, so its address stays valid as long as the sheet exists.
    AddPage(&m_page);
}

bool CDibPropertySheet::OnInitDialog() {
    const bool result = CVtPropertySheet::OnInitDialog();
    // One OK button at the bottom right, where the last button stood, 20 pixels wider.
    QWidget* last = GetDlgItem(ID_APPLY_NOW);
    for (const int id : {IDCANCEL, ID_APPLY_NOW})
        if (QWidget* button = GetDlgItem(id)) button->hide();
    if (QWidget* ok = GetDlgItem(IDOK)) {
        // Only the left edge moves: a last button at x 300 and 75 wide gives an OK button at x 280
        // and 95 wide with the same right edge. Without an Apply button, OK stays where the base
        // class put it.
        if (last) ok->setGeometry(last->geometry().adjusted(-20, 0, 0, 0));
        ok->setFocus();
    }
    return result;
}
