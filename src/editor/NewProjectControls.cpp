/*
 * Builds the control groups of the new-project dialogs and runs the base dialog that reads, checks
 * and links them. The two row tables drive both sides: their order gives the radio buttons their
 * places and turns a chosen index back into a size or bit depth. Once the dialog is open, choice
 * and rendering commands go through OnCommand, which exchanges the data, updates the enabling and
 * then calls OnChoicesChanged. Flags set by the derived dialog decide which controls are touched
 * at all.
 */
#include "editor/NewProjectControls.h"

#include <QSlider>

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/DataExchange.h"
#include "ui/MessageBox.h"
#include "ui/UpDownControl.h"
#include "ui/WinStyles.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

using namespace orv::ui;

namespace {

struct SizeRow {
    int id;
    const char* text;
    int side;
};
// The position of a row is the value of m_nSize, so index 2 means 48 x 48. The custom size follows
// as index 6; adding or moving a row changes the meaning of stored choices and the limits tested
// in SizeOfChoice.
constexpr SizeRow kSizeRows[] = {{5941, "&32x32 (Windows\u00AE Standard)", 32},
                                 {5940, "&16x16", 16},
                                 {5939, "&48x48", 48},
                                 {5586, "&64x64", 64},
                                 {5588, "&96x96", 96},
                                 {5589, "12&8x128", 128}};

struct ColourRow {
    int id;
    const char* text;
    int bitCount;
    bool indexed;
};
// The position of a row is the value of m_nColors, so index 2 means 8 bits, indexed.
// ColourFromChoice tests for the last index, 4, and has to follow a change in the number of rows.
constexpr ColourRow kColourRows[] = {{5568, "RGB with Alpha Channel (RGB/A - 32 bits)", 32, false},
                                     {5567, "Tr&ue Colors - RGB (24 bits)", 24, false},
                                     {5566, "256 &Indexed Colors (8 bits)", 8, true},
                                     {5565, "16 &Colors (4 bits)", 4, false},
                                     {5564, "&Monochrome (1 bit)", 1, false}};

constexpr int kCustomSizeControls[] = {5682, 5433, 5668, 5683, 5367, 5665, 5943};
constexpr int kFilterControls[] = {5829, 5696, 5721, 5703};
constexpr int kTrackBarMoved = 0x7001;  // our own notification code of the filter track bar

bool IsSizeOrColourChoice(int id) {
    for (const SizeRow& r : kSizeRows)
        if (r.id == id) return true;
    for (const ColourRow& r : kColourRows)
        if (r.id == id) return true;
    // The custom size button has no fixed side, so it is not in the table and is named here.
    return id == 5571;
}

void SetSpinRange(CVtDialog& dlg, int id, int lower, int upper) {
    // A missing control, or one that is not a spin, is passed over.
    if (auto* spin = qobject_cast<UpDownControl*>(dlg.GetDlgItem(id))) spin->SetRange(lower, upper);
}

}  // namespace

namespace newproject {

QSize SizeOfChoice(int sizeChoice, int customWidth, int customHeight) {
    if (sizeChoice == 6) return {customWidth, customHeight};
    if (sizeChoice < 0 || sizeChoice > 5) return {32, 32};
    const int side = kSizeRows[sizeChoice].side;
    return {side, side};
}

ColourOfChoice ColourFromChoice(int colourChoice) {
    if (colourChoice < 0 || colourChoice > 4) return {4, false};
    return {kColourRows[colourChoice].bitCount, kColourRows[colourChoice].indexed};
}

void AddSizeGroup(std::vector<ControlTemplate>& c, int x, int y) {
    c.push_back(LText(-1, "$Image Size", x, y, 150, 10));
    int row = y + 13;
    bool first = true;
    for (const SizeRow& r : kSizeRows) {
        // Only the first button opens a group, so the custom size button added after the loop
        // belongs to it as the seventh choice. BS_NOTIFY is needed for the double-click that
        // OnCommand handles.
        c.push_back(AutoRadioButton(r.id, r.text, x + 4, row, 130, 10, (first ? WS_GROUP : 0u) | BS_NOTIFY));
        first = false;
        row += 11;
    }
    c.push_back(AutoRadioButton(5571, "Cu&stom Size:", x + 4, row, 70, 10, BS_NOTIFY));
    row += 13;
    c.push_back(LText(5682, "&Width:", x + 16, row + 2, 30, 9));
    c.push_back(EditText(5433, x + 48, row, 38, 12));
    // With UDS_AUTOBUDDY a spin attaches itself to the control created just before it, so it must
    // directly follow its edit field.
    c.push_back(UpDown(5668, 0, 0, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS));
    c.push_back(LText(5683, "&Height:", x + 92, row + 2, 30, 9));
    c.push_back(EditText(5367, x + 124, row, 38, 12));
    c.push_back(UpDown(5665, 0, 0, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS));
    // WS_GROUP ends the run of controls that began with the size buttons.
    c.push_back(AutoCheckBox(5943, "S&quare", x + 16, row + 15, 60, 10, WS_GROUP));
}

void AddColourGroup(std::vector<ControlTemplate>& c, int x, int y) {
    c.push_back(LText(-1, "$Colors", x, y, 150, 10));
    int row = y + 13;
    bool first = true;
    for (const ColourRow& r : kColourRows) {
        c.push_back(AutoRadioButton(r.id, r.text, x + 4, row, 160, 10, (first ? WS_GROUP : 0u) | BS_NOTIFY));
        first = false;
        row += 11;
    }
}

void AddRenderingOptions(std::vector<ControlTemplate>& c, int x, int y, const char* ditherText) {
    c.push_back(AutoCheckBox(5828, "Apply Filter when Resizing:", x, y, 120, 10, WS_GROUP));
    c.push_back(TrackBar(5829, x + 10, y + 12, 110, 14, TBS_AUTOTICKS | WS_TABSTOP));
    c.push_back(LText(5696, "Smooth", x + 10, y + 27, 34, 8));
    c.push_back(CText(5721, "None", x + 48, y + 27, 34, 8));
    c.push_back(RText(5703, "Sharp", x + 86, y + 27, 34, 8));
    c.push_back(AutoCheckBox(5830, ditherText, x, y + 40, 170, 10, WS_GROUP));
}

void AddNumberField(std::vector<ControlTemplate>& c, int labelId, const char* label, int editId, int spinId, int x,
                    int y) {
    c.push_back(LText(labelId, label, x, y + 2, 44, 9));
    c.push_back(EditText(editId, x + 46, y, 40, 12));
    // The spin comes last here too, because it takes the preceding edit field as its buddy.
    c.push_back(UpDown(spinId, 0, 0, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS));
}

void DDV_ProjectName(CDataExchange* pDX, const QString& name) {
    // The name is checked only when it is read from the dialog, and not after an earlier field has
    // failed, so one attempt does not bring up a second message.
    if (!pDX->m_bSaveAndValidate || pDX->m_bFailed) return;
    // The name becomes the file's name at the first save: "." and ".." name no file (they would
    // propose a hidden "...vio"), as the File Browser's and the librarian's name fields say.
    int why = 0;
    if (name.contains(QLatin1Char('/'))) why = 62618;
    else if (IsDotFolderName(orv::ToStdString(name))) why = 62696;
    if (!why) return;
    AfxMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(why), {orv::ToStdString(name)})), MB_ICONEXCLAMATION);
    pDX->Fail();
}

}  // namespace newproject

CDialNewProjectBase::CDialNewProjectBase(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {}

void CDialNewProjectBase::DoDataExchange(CDataExchange* pDX) {
    using namespace newproject;
    // Each flag guards its own controls, so a derived dialog can leave out parts of the template.
    // The order matters: the name is checked directly after its own exchange, so that a refusal
    // falls on that field.
    CVtDialog::DoDataExchange(pDX);
    if (m_bHasName) {
        DDX_Text(pDX, 5291, m_strName);
        DDV_ProjectName(pDX, m_strName);
    }
    if (m_bHasSizeChoice) {
        // The size choice has to be exchanged before the custom fields, since the test below
        // depends on the value just read.
        DDX_Radio(pDX, 5941, m_nSize);
        DDX_Radio(pDX, 5568, m_nColors);
        DDX_Check(pDX, 5943, m_bSquare);
        // The custom size is read and checked only while it is the size chosen: a number left in
        // the disabled fields does not refuse a size chosen from the list.
        if (!pDX->m_bSaveAndValidate || m_nSize == 6) {
            DDX_Text(pDX, 5433, m_nCustomWidth);
            DDV_MinMaxInt(pDX, m_nCustomWidth, kMinSide, kMaxSide);
            DDX_Text(pDX, 5367, m_nCustomHeight);
            DDV_MinMaxInt(pDX, m_nCustomHeight, kMinSide, kMaxSide);
        }
    }
    if (m_bHasFrames) {
        DDX_Text(pDX, 5946, m_nFrames);
        // A count found in the source is shown, not typed: the user could not change it to
        // another, so it is not refused (an animation of more frames than a blank project takes).
        if (!m_bFramesFound) DDV_MinMaxInt(pDX, m_nFrames, kMinFrames, kMaxFrames);
    }
    if (m_bHasJiffies) {
        DDX_Text(pDX, 5948, m_nJiffies);
        DDV_MinMaxInt(pDX, m_nJiffies, kMinJiffies, kMaxJiffies);
    }
    if (m_bHasDontPrompt) DDX_Check(pDX, 33028, m_bDontPrompt);
    // After a failed field the rendering members keep their earlier values.
    if (m_bHasRendering && !pDX->m_bFailed) {
        DDX_Check(pDX, 5828, m_bFilter);
        DDX_Check(pDX, 5830, m_bDither);
        DDX_Slider(pDX, 5829, m_nFilterLevel);
    }
}

// The ranges are set before the base class initialises the dialog, and m_bOpened is set last.
// Until then, track bar moves are not passed to OnCommand and edit changes do not call
// OnChoicesChanged.
bool CDialNewProjectBase::OnInitDialog() {
    using namespace newproject;
    if (m_bHasSizeChoice) {
        SetSpinRange(*this, 5668, kMinSide, kMaxSide);
        SetSpinRange(*this, 5665, kMinSide, kMaxSide);
    }
    if (m_bHasFrames) SetSpinRange(*this, 5947, kMinFrames, kMaxFrames);
    if (m_bHasJiffies) SetSpinRange(*this, 5949, kMinJiffies, kMaxJiffies);
    if (m_bHasRendering) {
        if (auto* slider = qobject_cast<QSlider*>(GetDlgItem(5829))) {
            slider->setRange(0, 20);
            connect(slider, &QSlider::valueChanged, this, [this, slider] {
                // A track bar move is turned into a command with its own code, so it takes the
                // same path as a click on the rendering check boxes.
                if (m_bOpened) OnCommand(5829, kTrackBarMoved, slider);
            });
        }
    }
    CVtDialog::OnInitDialog();
    UpdateEnabling();
    m_bOpened = true;
    return true;
}

// Works from the members and not from the controls, so UpdateData(true) has to run first when the
// user has changed something.
void CDialNewProjectBase::UpdateEnabling() {
    if (m_bHasSizeChoice)
        for (int id : kCustomSizeControls) EnableCtrlById(id, m_nSize == 6);
    if (m_bHasRendering)
        for (int id : kFilterControls) EnableCtrlById(id, m_bFilter != 0);
}

// Copies the text of one custom size field to the other while Square is ticked: typing 48 as the
// width puts 48 in the height. Setting the other field can raise its own change command, and
// m_bLinking stops that from copying back.
void CDialNewProjectBase::LinkSquare(int from) {
    if (m_bLinking || !IsDlgButtonChecked(5943)) return;
    m_bLinking = true;
    SetDlgItemText(from == 5433 ? 5367 : 5433, GetDlgItemText(from).left(100));
    m_bLinking = false;
}

void CDialNewProjectBase::OnCommand(int id, int code, QWidget* control) {
    if (m_bHasSizeChoice && IsSizeOrColourChoice(id)) {
        if (code == BN_DOUBLECLICKED) {
            // A double-click on a choice acts as OK; it is handed straight to the base class,
            // without an exchange here.
            CVtDialog::OnCommand(IDOK, BN_CLICKED, nullptr);
        } else if (code == BN_CLICKED) {
            UpdateData(true);
            UpdateEnabling();
            OnChoicesChanged(id);
        }
        return;
    }
    if (m_bHasSizeChoice && (id == 5433 || id == 5367) && code == EN_CHANGE) {
        LinkSquare(id);
        // While LinkSquare is writing the second field, its change is not reported, so one typed
        // change gives one call. No exchange is done before this call: the custom size members
        // still hold the values of the last one.
        if (m_bOpened && !m_bLinking) OnChoicesChanged(id);
        return;
    }
    if (m_bHasSizeChoice && id == 5943 && code == BN_CLICKED) {
        // Ticking Square makes the height follow the width; after unticking, LinkSquare returns at
        // once and both fields keep their text.
        LinkSquare(5433);
        return;
    }
    if (m_bHasRendering && (id == 5828 || id == 5830 || id == 5829) && (code == BN_CLICKED || code == kTrackBarMoved)) {
        UpdateData(true);
        UpdateEnabling();
        OnChoicesChanged(id);
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
