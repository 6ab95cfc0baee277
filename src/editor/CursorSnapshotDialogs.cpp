#include "editor/CursorSnapshotDialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>

#include "app/AppTexts.h"
#include "editor/CursorSnapshot.h"
#include "platform/ProfileStore.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

SnapshotBackgroundChooser g_snapshotChooser;

// Texts and background sections from the given top; the animated dialog names its captions
// "Frames && Jiffies".
void AddSnapshotSections(std::vector<ControlTemplate>& c, int top, const char* captions) {
    c.push_back(LText(-1, "$Texts", 12, top, 150, 10));
    c.push_back(AutoCheckBox(5831, captions, 20, top + 14, 130, 10, WS_GROUP));
    c.push_back(AutoCheckBox(5829, "Cursor Title", 20, top + 28, 60, 10, WS_GROUP));
    c.push_back(EditText(5291, 84, top + 26, 150, 12, ES_AUTOHSCROLL));
    c.push_back(AutoCheckBox(5839, "Custom Color:", 20, top + 44, 60, 10, WS_GROUP));
    c.push_back(PushButton(5840, "", 84, top + 42, 50, 14, BS_OWNERDRAW));
    const int b = top + 64;
    c.push_back(LText(-1, "$Background", 12, b, 150, 10));
    c.push_back(AutoRadioButton(5827, "Checkboard", 20, b + 14, 70, 10, WS_GROUP));
    c.push_back(AutoRadioButton(5833, "Macintosh", 94, b + 14, 70, 10));
    c.push_back(AutoRadioButton(5834, "White", 168, b + 14, 60, 10));
    c.push_back(AutoRadioButton(5835, "Black", 20, b + 27, 70, 10));
    c.push_back(AutoRadioButton(5836, "Transparent (with alpha channel)", 94, b + 27, 150, 10));
    c.push_back(AutoRadioButton(5837, "Custom Image:", 20, b + 42, 64, 10));
    c.push_back(Control(CtrlClass::Edit, 5292, "", ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 88, b + 40, 136, 12));
    c.push_back(Control(CtrlClass::Button, 5044, "...", BS_PUSHBUTTON | WS_TABSTOP, 228, b + 40, 18, 12));
    c.push_back(LText(5696, "Mode:", 88, b + 58, 24, 8));
    c.push_back(ComboBoxCtrl(5838, 114, b + 56, 80, 60, CBS_DROPDOWNLIST));
    c.push_back(DefPushButton(IDOK, " OK ", 130, b + 80, 60, 15, WS_GROUP));
    c.push_back(PushButton(IDCANCEL, "Cancel", 194, b + 80, 60, 15));
}

const DialogTemplate& StaticSnapshotTemplate() {
    static const DialogTemplate tpl = [] {
        std::vector<ControlTemplate> c;
        c.push_back(LText(-1,
                          "A snapshot shows the image formats of this cursor side by side, at actual size, as a new "
                          "image document.",
                          12, 8, 242, 18));
        c.push_back(LText(-1, "$Sort Order", 12, 30, 110, 10));
        c.push_back(AutoRadioButton(5821, "Decreasing Size", 20, 44, 100, 10, WS_GROUP));
        c.push_back(AutoRadioButton(5822, "Increasing Size", 20, 57, 100, 10));
        c.push_back(LText(-1, "$Image Formats", 130, 30, 110, 10));
        c.push_back(AutoCheckBox(5823, "RGB/Alpha", 138, 44, 60, 10, WS_GROUP));
        c.push_back(AutoCheckBox(5824, "16.8 M Colors", 138, 57, 70, 10));
        c.push_back(AutoCheckBox(5825, "256 Colors", 200, 44, 56, 10));
        c.push_back(AutoCheckBox(5826, "16 / 2 Colors", 200, 57, 56, 10));
        AddSnapshotSections(c, 76, "Formats");
        return DialogTemplate{1415, "Create a Static Cursor Snapshot/d:1", 266, 76 + 64 + 102, std::move(c)};
    }();
    return tpl;
}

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

SnapshotBackgroundChoice ChooseWithFileDialog(const QString& caption, const QString& folder) {
    QFileDialog dialog(nullptr, caption, folder,
                       QStringLiteral("Images (*.bmp *.png *.jpg *.jpeg *.gif *.tif *.tiff);;All Files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    SnapshotBackgroundChoice choice;
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) choice.file = dialog.selectedFiles().front();
    choice.folder = dialog.directory().absolutePath();
    return choice;
}

}  // namespace

void SetSnapshotBackgroundChooser(SnapshotBackgroundChooser chooser) { g_snapshotChooser = std::move(chooser); }

CDialCursorSnapshotBase::CDialCursorSnapshotBase(const DialogTemplate& tpl, QWidget* parent) : CVtDialog(tpl, parent) {}

void CDialCursorSnapshotBase::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 5840, m_btnColor);
    DDX_Check(pDX, 5831, m_bCaptions);
    DDX_Check(pDX, 5829, m_bTitle);
    DDX_Text(pDX, 5291, m_strTitle);
    DDX_Check(pDX, 5839, m_bCustomColor);
    DDX_ColorButton(pDX, 5840, m_crTextColor);
    DDX_Radio(pDX, 5827, m_nBackground);
    DDX_Text(pDX, 5292, m_strBackgroundFile);
    DDX_CBIndex(pDX, 5838, m_nBackgroundMode);
}

bool CDialCursorSnapshotBase::OnInitDialog() {
    if (auto* combo = qobject_cast<QComboBox*>(GetDlgItem(5838)); combo && combo->count() == 0)
        combo->addItems({QStringLiteral("Tiled"), QStringLiteral("Stretched"), QStringLiteral("Centered")});
    CVtDialog::OnInitDialog();
    ApplyEnablingRule();
    return true;
}

void CDialCursorSnapshotBase::ApplyEnablingRule() {
    EnableCtrlById(5291, m_bTitle != 0);
    EnableCtrlById(5840, m_bCustomColor != 0);
    const bool picture = m_nBackground == kSnapshotPicture;
    for (const int id : {5292, 5044, 5696, 5838}) EnableCtrlById(id, picture);
}

void CDialCursorSnapshotBase::OnChooseBackground() {
    CProfileStore& profile = GetAppProfile();
    const QString folder = SnapshotBackgroundFolder();
    UpdateData(true);
    const SnapshotBackgroundChoice choice =
        g_snapshotChooser ? g_snapshotChooser(AppText(55944), folder) : ChooseWithFileDialog(AppText(55944), folder);
    if (!choice.folder.isEmpty())
        profile.WriteProfileString(QStringLiteral("specs"), QStringLiteral("CursorSnapshotBackgroundImageDefDir"),
                                   choice.folder);
    if (choice.file.isEmpty()) return;
    SetDlgItemText(5292, choice.file.toLower());
    GotoDlgCtrl(GetDlgItem(5837));
}

void CDialCursorSnapshotBase::OnCommand(int id, int code, QWidget* control) {
    if (code == BN_CLICKED) {
        if (id == 5044) {
            OnChooseBackground();
            return;
        }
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
