/*
 * Builds the option dialogs for cursor snapshots: control templates are assembled in code, and the
 * dialog classes exchange the chosen options with their members, while drawing is left to the
 * renderers of CursorSnapshot.h. The static, animated, detailed and quick dialogs share one base
 * class, which relies on their templates reusing the same control ids for title, colour and
 * background. On opening, the combo boxes are filled before the base initialisation, and the
 * enabling rule is applied after it. A click on an option that governs other controls reads the
 * controls back and applies the rule again. A separate small dialog only asks for the list kind,
 * quick or detailed.
 */
#include "editor/CursorSnapshotDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

#include "settings/AppTexts.h"
#include "editor/CursorSnapshot.h"
#include "platform/ProfileStore.h"
#include "ui/FileFilter.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// Shared by the dialogs with a background section. While it tests false, the "..." button falls
// back to ChooseWithFileDialog.
SnapshotBackgroundChooser g_snapshotChooser;

// The background section from the given top; `transparent` adds the transparent choice (not on
// the quick sheet). OK and Cancel close the section.
void AddListBackgroundSection(std::vector<ControlTemplate>& c, int b, bool transparent) {
    c.push_back(LText(-1, "$Background", 12, b, 150, 10));
    // WS_GROUP starts the group here, and DDX_Radio turns the position within it into
    // m_nBackground, so the buttons must stay consecutive and in this order. With the transparent
    // choice present, the positions equal the SnapshotBackground values, from 0 for the
    // checkerboard to 5 for the picture.
    c.push_back(AutoRadioButton(5827, "Checkboard", 20, b + 14, 70, 10, WS_GROUP));
    c.push_back(AutoRadioButton(5833, "Macintosh", 94, b + 14, 70, 10));
    c.push_back(AutoRadioButton(5834, "White", 168, b + 14, 60, 10));
    c.push_back(AutoRadioButton(5835, "Black", 20, b + 27, 70, 10));
    // Without this button Custom Image moves from position 5 to 4, which is why the quick dialog
    // sets m_nPictureChoice to 4. It also leaves id 5836 free for that sheet's size list.
    if (transparent) c.push_back(AutoRadioButton(5836, "Transparent (with alpha channel)", 94, b + 27, 150, 10));
    c.push_back(AutoRadioButton(5837, "Custom Image:", 20, b + 42, 64, 10));
    c.push_back(Control(CtrlClass::Edit, 5292, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 88, b + 40, 136, 12));
    c.push_back(Control(CtrlClass::Button, 5044, "...", BS_PUSHBUTTON | WS_TABSTOP, 228, b + 40, 18, 12));
    c.push_back(LText(5696, "Mode:", 88, b + 58, 24, 8));
    // Created empty; CDialCursorSnapshotBase::OnInitDialog adds the items, whose order gives the
    // background mode.
    c.push_back(ComboBoxCtrl(5838, 114, b + 56, 80, 60, CBS_DROPDOWNLIST));
    // The buttons end at b + 95. The templates allow 102 units from b to the bottom edge, which
    // leaves a margin of 7; a taller section needs that number changed in each template.
    c.push_back(DefPushButton(IDOK, " OK ", 130, b + 80, 60, 15, WS_GROUP));
    c.push_back(PushButton(IDCANCEL, "Cancel", 194, b + 80, 60, 15));
}

// Texts and background sections from the given top; the animated dialog names its captions
// "Frames && Jiffies".
void AddSnapshotSections(std::vector<ControlTemplate>& c, int top, const char* captions) {
    c.push_back(LText(-1, "$Texts", 12, top, 150, 10));
    c.push_back(AutoCheckBox(5831, captions, 20, top + 14, 130, 10, WS_GROUP));
    // ApplyEnablingRule ties this box to the edit 5291, and the colour box 5839 to the button
    // 5840, so these ids must keep their pairing in every template that uses the base class.
    c.push_back(AutoCheckBox(5829, "Cursor Title", 20, top + 28, 60, 10, WS_GROUP));
    c.push_back(EditText(5291, 84, top + 26, 150, 12, ES_AUTOHSCROLL));
    c.push_back(AutoCheckBox(5839, "Custom Color:", 20, top + 44, 60, 10, WS_GROUP));
    c.push_back(PushButton(5840, "", 84, top + 42, 50, 14, BS_OWNERDRAW));
    AddListBackgroundSection(c, top + 64, true);
}

// The lambda runs on the first call only, and the static result lives until the program ends, so
// the returned reference stays valid for every dialog built from it.
const DialogTemplate& StaticSnapshotTemplate() {
    static const DialogTemplate tpl = [] {
        std::vector<ControlTemplate> c;
        c.push_back(LText(-1,
                          "A snapshot shows the image formats of this cursor side by side, at actual size, as a new "
                          "image document.",
                          12, 8, 242, 18));
        c.push_back(LText(-1, "$Sort Order", 12, 30, 110, 10));
        // The position in this pair becomes m_nOrder: 0 for decreasing, 1 for increasing size.
        c.push_back(AutoRadioButton(5821, "Decreasing Size", 20, 44, 100, 10, WS_GROUP));
        c.push_back(AutoRadioButton(5822, "Increasing Size", 20, 57, 100, 10));
        c.push_back(LText(-1, "$Image Formats", 130, 30, 110, 10));
        c.push_back(AutoCheckBox(5823, "RGB/Alpha", 138, 44, 60, 10, WS_GROUP));
        c.push_back(AutoCheckBox(5824, "16.8 M Colors", 138, 57, 70, 10));
        c.push_back(AutoCheckBox(5825, "256 Colors", 200, 44, 56, 10));
        c.push_back(AutoCheckBox(5826, "16 / 2 Colors", 200, 57, 56, 10));
        AddSnapshotSections(c, 76, "Formats");
        // The height follows the sections: they start at 76, the background section 64 lower at
        // 140, and 102 more gives 242.
        return DialogTemplate{1415, "Create a Static Cursor Snapshot/d:1", 266, 76 + 64 + 102, std::move(c)};
    }();
    return tpl;
}

// There is no sort order or depth choice here, so the sections start at 32 and the height is 32 +
// 64 + 102 = 198. The base class exchange covers the options on this sheet.
const DialogTemplate& AnimatedSnapshotTemplate() {
    static const DialogTemplate tpl = [] {
        std::vector<ControlTemplate> c;
        c.push_back(LText(-1,
                          "A snapshot shows every frame of this animated cursor side by side, at actual size, as a "
                          "new image document.",
                          12, 8, 242, 18));
        AddSnapshotSections(c, 32, "Frames && Jiffies");
        return DialogTemplate{1513, "Create an Animated Cursor Snapshot/d:1", 266, 32 + 64 + 102, std::move(c)};
    }();
    return tpl;
}

const DialogTemplate& ListKindTemplate() {
    static const DialogTemplate tpl = [] {
        std::vector<ControlTemplate> c;
        c.push_back(LText(-1,
                          "You are about to create a snapshot of a selection of cursors. A snapshot may be useful to "
                          "show a preview of a cursor pack on a website for example. Choose below the type of "
                          "snapshot you wish to create:",
                          12, 8, 242, 34));
        // Both buttons before the notes: a static starts a new group.
        c.push_back(AutoRadioButton(5502, "@Quick List Snapshot (thumbnail)", 20, 46, 220, 10, WS_GROUP));
        c.push_back(AutoRadioButton(5503, "@Detailed List Snapshot", 20, 80, 220, 10));
        c.push_back(LText(5707, "*Only one format of each cursor is displayed. Several cursors are displayed on each line.",
                          32, 58, 222, 18));
        c.push_back(LText(5715, "*Several formats are displayed for each cursor. Only one cursor is displayed on each line.",
                          32, 92, 222, 18));
        c.push_back(DefPushButton(IDOK, " OK ", 130, 118, 60, 15, WS_GROUP));
        c.push_back(PushButton(IDCANCEL, "Cancel", 194, 118, 60, 15));
        return DialogTemplate{1416, "Create Cursor Snapshot/d:1", 266, 140, std::move(c)};
    }();
    return tpl;
}

// Repeats the ids 5821 to 5826 of the static template because its dialog inherits that exchange.
// Only 5832 is new to it.
const DialogTemplate& DetailedSnapshotTemplate() {
    static const DialogTemplate tpl = [] {
        std::vector<ControlTemplate> c;
        c.push_back(LText(-1,
                          "This will create a snapshot picture of the various image formats composing each cursor of "
                          "the selection. Specify below the snapshop parameters for static cursors. ",
                          12, 8, 242, 26));
        c.push_back(LText(-1, "If animated cursors are present in the selection, all the frames composing animations "
                              "will be displayed.",
                          12, 34, 242, 18));
        c.push_back(LText(-1, "$Sort Order", 12, 56, 110, 10));
        c.push_back(AutoRadioButton(5821, "Decreasing Size", 20, 70, 100, 10, WS_GROUP));
        c.push_back(AutoRadioButton(5822, "Increasing Size", 20, 83, 100, 10));
        c.push_back(LText(-1, "$Image Formats", 130, 56, 110, 10));
        c.push_back(AutoCheckBox(5823, "RGB/Alpha", 138, 70, 60, 10, WS_GROUP));
        c.push_back(AutoCheckBox(5824, "16.8 M Colors", 138, 83, 70, 10));
        c.push_back(AutoCheckBox(5825, "256 Colors", 200, 70, 56, 10));
        c.push_back(AutoCheckBox(5826, "16 / 2 Colors", 200, 83, 56, 10));
        const int t = 102;
        c.push_back(LText(-1, "$Texts", 12, t, 150, 10));
        // This box is the title of each cursor and goes to m_bNames. The line over the whole sheet
        // is 5829 below, the id that carries the label "Cursor Title" on the static and animated
        // sheets.
        c.push_back(AutoCheckBox(5832, "Cursor Title", 20, t + 14, 70, 10, WS_GROUP));
        c.push_back(AutoCheckBox(5831, "Formats", 94, t + 14, 70, 10, WS_GROUP));
        c.push_back(AutoCheckBox(5829, "Main Title (at top)", 20, t + 28, 80, 10, WS_GROUP));
        c.push_back(EditText(5291, 104, t + 26, 150, 12, ES_AUTOHSCROLL));
        c.push_back(AutoCheckBox(5839, "Custom Color:", 20, t + 44, 60, 10, WS_GROUP));
        c.push_back(PushButton(5840, "", 104, t + 42, 50, 14, BS_OWNERDRAW));
        AddListBackgroundSection(c, t + 64, true);
        return DialogTemplate{1417, "Create Detailed Cursor Snapshots/d:1", 266, t + 64 + 102, std::move(c)};
    }();
    return tpl;
}

const DialogTemplate& QuickSnapshotTemplate() {
    static const DialogTemplate tpl = [] {
        std::vector<ControlTemplate> c;
        c.push_back(LText(-1,
                          "This will create a thumbnail snapshot picture displaying one image format for each cursor "
                          "of the selection. For animated cursors, only the first frame will be displayed.",
                          12, 8, 242, 26));
        c.push_back(LText(-1, "$Image Width", 12, 36, 110, 10));
        // An editable combo box: the listed widths are suggestions, and a typed number is accepted
        // within the range checked in DoDataExchange.
        c.push_back(ComboBoxCtrl(5160, 20, 50, 60, 80, CBS_DROPDOWN));
        c.push_back(LText(-1, "pixels", 84, 52, 30, 8));
        c.push_back(LText(-1, "$Prefered Cursor Image Size", 130, 36, 124, 10));
        c.push_back(LText(-1, "Display Size", 138, 52, 44, 8));
        // The id 5836 is the transparent radio button on the other sheets. It can serve as the
        // size list here only because the background section below is added without that button.
        c.push_back(ComboBoxCtrl(5836, 184, 50, 70, 90, CBS_DROPDOWNLIST));
        const int t = 70;
        c.push_back(LText(-1, "$Texts", 12, t, 150, 10));
        c.push_back(AutoCheckBox(5832, "Cursor Names", 20, t + 14, 70, 10, WS_GROUP));
        c.push_back(AutoCheckBox(5829, "Main Title (at top)", 20, t + 28, 80, 10, WS_GROUP));
        c.push_back(EditText(5291, 104, t + 26, 150, 12, ES_AUTOHSCROLL));
        c.push_back(AutoCheckBox(5839, "Custom Color", 20, t + 44, 60, 10, WS_GROUP));
        c.push_back(PushButton(5840, "", 104, t + 42, 50, 14, BS_OWNERDRAW));
        AddListBackgroundSection(c, t + 64, false);
        return DialogTemplate{1418, "Create a Quick Cursors Snapshot (thumbnail)/d:1", 266, t + 64 + 102, std::move(c)};
    }();
    return tpl;
}

// A cancelled dialog gives an empty file but still the folder it was showing, so the caller can
// remember where the user had browsed to.
SnapshotBackgroundChoice ChooseWithFileDialog(const QString& caption, const QString& folder) {
    QFileDialog dialog(nullptr, caption, folder,
                       QStringLiteral("Images (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff);;All Files (*)"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A name typed without a suffix gets .bmp: "stars" becomes "stars.bmp".
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    KeepFileDialogBoxesWhole(&dialog);
    SnapshotBackgroundChoice choice;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) choice.file = dialog.selectedFiles().front();
    choice.folder = dialog.directory().absolutePath();
    return choice;
}

}  // namespace

// Replaces the file dialog behind the "..." button. The replacement gets the caption and the
// starting folder; storing the folder and filling in the file name remain the work of
// OnChooseBackground.
void SetSnapshotBackgroundChooser(SnapshotBackgroundChooser chooser) { g_snapshotChooser = std::move(chooser); }

CDialCursorSnapshotBase::CDialCursorSnapshotBase(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {}

// Runs in both directions, members to controls and back, as pDX says. Derived classes call it
// first and then add their own fields.
void CDialCursorSnapshotBase::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 5840, m_btnColor);
    DDX_Check(pDX, 5831, m_bCaptions);
    DDX_Check(pDX, 5829, m_bTitle);
    DDX_Text(pDX, 5291, m_strTitle);
    DDX_Check(pDX, 5839, m_bCustomColor);
    DDX_ColorButton(pDX, 5840, m_crTextColor);
    // Gives the position in the radio group, not a control id, so the meaning of 4 depends on
    // whether the sheet has the transparent button.
    DDX_Radio(pDX, 5827, m_nBackground);
    DDX_Text(pDX, 5292, m_strBackgroundFile);
    DDX_CBIndex(pDX, 5838, m_nBackgroundMode);
}

bool CDialCursorSnapshotBase::OnInitDialog() {
    // The items must exist before the base initialisation, since an index cannot be selected in an
    // empty list. The count test keeps a filled list from getting them twice.
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(5838)); combo && combo->count() == 0)
        combo->addItems({QStringLiteral("Tiled"), QStringLiteral("Stretched"), QStringLiteral("Centered")});
    CVtDialog::OnInitDialog();
    ApplyEnablingRule();
    return true;
}

// Works from the members, not the controls, so after a user's click UpdateData(true) has to come
// first or the old state would be applied.
void CDialCursorSnapshotBase::ApplyEnablingRule() {
    EnableCtrlById(5291, m_bTitle != 0);
    EnableCtrlById(5840, m_bCustomColor != 0);
    // Compared with a member because the picture's position varies: on the quick sheet 4 enables
    // the file controls, while on sheets with the transparent button 4 is that choice and they
    // stay disabled.
    const bool picture = m_nBackground == m_nPictureChoice;
    for (const int id : {5292, 5044, 5696, 5838}) EnableCtrlById(id, picture);
}

void CDialCursorSnapshotBase::OnChooseBackground() {
    CProfileStore& profile = GetAppProfile();
    const QString folder = SnapshotBackgroundFolder();
    UpdateData(true);
    const SnapshotBackgroundChoice choice =
        g_snapshotChooser ? g_snapshotChooser(AppText(55944), folder) : ChooseWithFileDialog(AppText(55944), folder);
    // Stored before the test for an empty file, so that the folder is remembered even when no
    // picture was picked.
    if (!choice.folder.isEmpty())
        profile.WriteProfileString(QStringLiteral("specs"), QStringLiteral("CursorSnapshotBackgroundImageDefDir"),
                                   choice.folder);
    if (choice.file.isEmpty()) return;
    // Kept as chosen: file names are case-sensitive here.
    SetDlgItemText(5292, choice.file);
    // Moves the focus to the Custom Image button. The path was written to the edit only;
    // m_strBackgroundFile receives it at the next UpdateData(true).
    GotoDlgCtrl(GetDlgItem(5837));
}

void CDialCursorSnapshotBase::OnCommand(int id, int code, QWidget* control) {
    if (code == BN_CLICKED) {
        if (id == 5044) {
            OnChooseBackground();
            return;
        }
        // These are the title and colour boxes and the background buttons, the controls
        // ApplyEnablingRule depends on. 5831 and 5832 are left out because nothing is enabled by
        // them.
        if (id == 5829 || id == 5839 || id == 5827 || (id >= 5833 && id <= 5837)) {
            UpdateData(true);
            ApplyEnablingRule();
            return;
        }
    }
    CVtDialog::OnCommand(id, code, control);
}

CDialStaticCursorSnapshot::CDialStaticCursorSnapshot(QWidget* parent)
    : CDialCursorSnapshotBase(StaticSnapshotTemplate(), parent) {}

// For derived dialogs with a layout of their own; the template must contain the ids 5821 to 5826
// exchanged below.
CDialStaticCursorSnapshot::CDialStaticCursorSnapshot(const DialogTemplate& tpl, QWidget* parent)
    : CDialCursorSnapshotBase(tpl, parent) {}

void CDialStaticCursorSnapshot::DoDataExchange(CDataExchange* pDX) {
    CDialCursorSnapshotBase::DoDataExchange(pDX);
    DDX_Radio(pDX, 5821, m_nOrder);
    DDX_Check(pDX, 5823, m_bInclude32);
    DDX_Check(pDX, 5824, m_bInclude24);
    DDX_Check(pDX, 5825, m_bInclude8);
    DDX_Check(pDX, 5826, m_bInclude4);
}

bool CDialStaticCursorSnapshot::OnInitDialog() {
    CDialCursorSnapshotBase::OnInitDialog();
    // Focus goes to the button that matches the stored order, so that opening the dialog does not
    // lead away from the current choice.
    GotoDlgCtrl(GetDlgItem(m_nOrder == 1 ? 5822 : 5821));
    return false;  // the focus is set
}

CDialAnimatedCursorSnapshot::CDialAnimatedCursorSnapshot(QWidget* parent)
    : CDialCursorSnapshotBase(AnimatedSnapshotTemplate(), parent) {}

bool CDialAnimatedCursorSnapshot::OnInitDialog() {
    CDialCursorSnapshotBase::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(5831));
    return false;
}

CDialCursorSnapshot::CDialCursorSnapshot(QWidget* parent) : CVtDialog(ListKindTemplate(), parent) {}

// m_nKind is 0 for the quick list and 1 for the detailed one, by the order of the two buttons.
void CDialCursorSnapshot::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Radio(pDX, 5502, m_nKind);
}

bool CDialCursorSnapshot::OnInitDialog() {
    CVtDialog::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(m_nKind == 1 ? 5503 : 5502));
    return false;
}

CDialDetailedCursorSnapshot::CDialDetailedCursorSnapshot(QWidget* parent)
    : CDialStaticCursorSnapshot(DetailedSnapshotTemplate(), parent) {}

void CDialDetailedCursorSnapshot::DoDataExchange(CDataExchange* pDX) {
    CDialStaticCursorSnapshot::DoDataExchange(pDX);
    DDX_Check(pDX, 5832, m_bNames);
}

CDialQuickCursorSnapshot::CDialQuickCursorSnapshot(QWidget* parent)
    : CDialCursorSnapshotBase(QuickSnapshotTemplate(), parent) {
    // Must match the template: four plain backgrounds take positions 0 to 3, so the picture is 4.
    // In SnapshotBackground that number means transparent and the picture is 5, so m_nBackground
    // of this dialog cannot be passed on as such a value without conversion.
    m_nPictureChoice = 4;
}

void CDialQuickCursorSnapshot::DoDataExchange(CDataExchange* pDX) {
    CDialCursorSnapshotBase::DoDataExchange(pDX);
    DDX_Text(pDX, 5160, m_nWidth);
    // Both limits are allowed: 100 and 8192 pass, 99 and 8193 do not. The base fields are
    // exchanged before this check.
    DDV_MinMaxInt(pDX, m_nWidth, 100, 8192);
    // An index into the size list filled in OnInitDialog, largest first: 0 is 256x256, 6 is 32x32
    // and 8 is 16x16. Reordering that list changes what a stored index means.
    DDX_CBIndex(pDX, 5836, m_nSizeIndex);
    DDX_Check(pDX, 5832, m_bNames);
}

// Fills its own two lists before calling the base class, for the same reason as the mode list
// there: the exchange needs the items to select from.
bool CDialQuickCursorSnapshot::OnInitDialog() {
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(5160)); combo && combo->count() == 0)
        combo->addItems({QStringLiteral("640"), QStringLiteral("800"), QStringLiteral("1024"), QStringLiteral("1280"),
                         QStringLiteral("1600")});
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(5836)); combo && combo->count() == 0)
        combo->addItems({QStringLiteral("256x256"), QStringLiteral("128x128"), QStringLiteral("96x96"),
                         QStringLiteral("72x72"), QStringLiteral("64x64"), QStringLiteral("48x48"),
                         QStringLiteral("32x32"), QStringLiteral("24x24"), QStringLiteral("16x16")});
    CDialCursorSnapshotBase::OnInitDialog();
    GotoDlgCtrl(GetDlgItem(5160));
    return false;
}
