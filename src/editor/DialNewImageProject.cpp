/*
 * Asks for the name, size and background of a new image project. The preset list and the two size
 * fields are kept in step both ways: choosing a preset fills in the fields, and typing a size that
 * matches a preset selects it. Each direction changes controls that would trigger the other, so
 * m_bGuard is raised during such writes and the handlers return early. The preset number is shared
 * by the table, the list and m_nPreset.
 */
#include "editor/DialNewImageProject.h"

#include <QComboBox>

#include "editor/NewProjectControls.h"
#include "ui/UpDownControl.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

struct ImagePreset {
    const char* text;  // empty: a separator
    int width;
    int height;
};
// The position is the preset number, and separators use up numbers too: 512 x 512 is 2, 32 x 32 is
// 11. Inserting an entry shifts the later numbers, including those in IsPresetSeparator.
constexpr ImagePreset kImagePresets[newimage::kPresetCount] = {
    {"Custom", 0, 0},         {"", 0, 0},           {"512 x 512", 512, 512}, {"256 x 256", 256, 256},
    {"128 x 128", 128, 128},  {"", 0, 0},           {"96 x 96", 96, 96},     {"80 x 80", 80, 80},
    {"72 x 72", 72, 72},      {"64 x 64", 64, 64},  {"48 x 48", 48, 48},     {"32 x 32", 32, 32},
    {"", 0, 0},               {"24 x 24", 24, 24},  {"16 x 16", 16, 16},     {"12 x 12", 12, 12},
    {"8 x 8", 8, 8},          {"", 0, 0},           {"320 x 200", 320, 200}, {"320 x 240", 320, 240},
    {"640 x 480", 640, 480},  {"800 x 600", 800, 600}, {"1024 x 768", 1024, 768}, {"", 0, 0}};
// Lists entries 0 to 22, up to 1024 x 768, and so leaves out the separator at the end.
constexpr int kListedPresets = 23;

const DialogTemplate& NewImageProjectTemplate() {
    static const DialogTemplate tpl{
        1500,
        "Create a New Image Project.../t:New Image Project/l:NEWIMAGE/d:1",
        260,
        190,
        {
            LText(5698, "Image Project Name:", 10, 32, 80, 9),
            EditText(5291, 92, 30, 158, 12),
            LText(-1, "$Image Properties", 10, 50, 150, 10),
            LText(-1, "Preset:", 18, 66, 50, 9),
            ComboBoxCtrl(5160, 72, 64, 100, 150, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            LText(5696, "Width:", 18, 84, 50, 9),
            EditText(5919, 72, 82, 50, 12),
            UpDown(5671, 0, 0, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS),
            LText(5697, "Height:", 18, 100, 50, 9),
            EditText(5920, 72, 98, 50, 12),
            UpDown(5666, 0, 0, 10, 12, UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS),
            LText(5703, "Background:", 18, 118, 50, 9),
            ComboBoxCtrl(5161, 72, 116, 100, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
            LText(5917, "Color:", 18, 136, 50, 9),
            PushButton(5916, "", 72, 134, 40, 14),
            DefPushButton(IDOK, " OK ", 118, 168, 64, 15),
            PushButton(IDCANCEL, "Cancel", 188, 168, 64, 15),
        }};
    return tpl;
}

}  // namespace

namespace newimage {

// Gives 0 x 0 for a number out of range, as the table does for Custom and the separators; callers
// take a width of 0 as no fixed size.
QSize PresetSize(int index) {
    if (index < 0 || index >= kPresetCount) return {0, 0};
    return {kImagePresets[index].width, kImagePresets[index].height};
}

bool IsPresetSeparator(int index) { return index == 1 || index == 5 || index == 12 || index == 17; }

int FindPreset(int width, int height) {
    // Searches from the start, so 48 x 48 gives 10 and 50 x 50 gives -1. A size of 0 x 0 meets
    // Custom at index 0 and is turned into -1, so no separator is ever returned.
    for (int i = 0; i < kPresetCount; ++i)
        if (kImagePresets[i].width == width && kImagePresets[i].height == height) return i >= 1 ? i : -1;
    return -1;
}

}  // namespace newimage

CDialNewImageProject::CDialNewImageProject(QWidget* parent) : CVtDialog(NewImageProjectTemplate(), parent) {
    ExcludeCtrl(5916);
}

void CDialNewImageProject::DoDataExchange(CDataExchange* pDX) {
    using namespace newimage;
    CVtDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 5916, m_colorButton);
    DDX_Text(pDX, 5291, m_strName);
    newproject::DDV_ProjectName(pDX, m_strName);
    DDX_CBIndex(pDX, 5160, m_nPreset);
    DDX_Text(pDX, 5919, m_nWidth);
    // Each range check follows the transfer of its own field, before the next field is read.
    DDV_MinMaxInt(pDX, m_nWidth, kMinWidth, kMaxWidth);
    DDX_Text(pDX, 5920, m_nHeight);
    DDV_MinMaxInt(pDX, m_nHeight, kMinHeight, kMaxHeight);
    DDX_CBIndex(pDX, 5161, m_nBackground);
    DDX_ColorButton(pDX, 5916, m_crColor);
}

bool CDialNewImageProject::OnInitDialog() {
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(5160))) {
        // One list item is added per number, separators included, so the position in the list
        // equals the preset number.
        for (int i = 0; i < kListedPresets; ++i) {
            if (newimage::IsPresetSeparator(i))
                list->insertSeparator(i);
            else
                list->addItem(QString::fromUtf8(kImagePresets[i].text));
        }
    }
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(5161)))
        list->addItems({QStringLiteral("Transparent"), QStringLiteral("White"), QStringLiteral("Black"),
                        QStringLiteral("Custom Color")});
    // Limits what the arrows can reach; typed sizes are checked in DoDataExchange.
    if (auto* spin = qobject_cast<UpDownControl*>(GetDlgItem(5671))) spin->SetRange(8, 1024);
    if (auto* spin = qobject_cast<UpDownControl*>(GetDlgItem(5666))) spin->SetRange(8, 768);
    // The list follows the fields from the start: a stored preset of another size gives way.
    if (const int found = newimage::FindPreset(m_nWidth, m_nHeight); found >= 1) m_nPreset = found;
    CVtDialog::OnInitDialog();
    UpdateColourEnabling();
    // Cleared last: from here on, changes to the list and the fields are acted on.
    m_bGuard = false;
    return true;
}

void CDialNewImageProject::WriteControls() {
    // Filling the fields raises EN_CHANGE; without the guard the handler would run on a half
    // written pair of width and height.
    m_bGuard = true;
    UpdateData(false);
    m_bGuard = false;
}

void CDialNewImageProject::UpdateColourEnabling() {
    // Entry 3 is Custom Color, the one choice that uses the colour button.
    EnableCtrlById(5917, m_nBackground == 3);
    EnableCtrlById(5916, m_nBackground == 3);
}

void CDialNewImageProject::OnCommand(int id, int code, QWidget* control) {
    if (id == 5160 && code == CBN_SELCHANGE) {
        if (m_bGuard) return;
        // Kept before the exchange, which can replace m_nPreset with a separator's number; the old
        // choice is then put back.
        const int previous = m_nPreset;
        UpdateData(true);
        if (newimage::IsPresetSeparator(m_nPreset)) m_nPreset = previous;
        const QSize size = newimage::PresetSize(m_nPreset);
        // Custom has width 0, so choosing it keeps the size already entered.
        if (size.width() != 0) {
            m_nWidth = size.width();
            m_nHeight = size.height();
        }
        WriteControls();
        return;
    }
    if ((id == 5919 || id == 5920) && code == EN_CHANGE) {
        if (m_bGuard) return;
        // Read without the range check: the fields are checked on OK.
        bool okW = false, okH = false;
        const int w = GetDlgItemText(5919).trimmed().toInt(&okW);
        const int h = GetDlgItemText(5920).trimmed().toInt(&okH);
        // An empty or non-numeric field makes toInt report failure, so the list is left alone
        // while a number is being typed.
        if (okW && okH && w != 0 && h != 0) {
            const int found = newimage::FindPreset(w, h);
            // With 64 in both fields this finds 9 and selects it. A size without a preset leaves
            // the selection as it is.
            if (found >= 1 && found != m_nPreset) {
                m_nPreset = found;
                m_bGuard = true;
                if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(5160))) list->setCurrentIndex(found);
                m_bGuard = false;
            }
        }
        return;
    }
    if (id == 5161 && code == CBN_SELCHANGE) {
        // Reads this one list directly, so that an unfinished name or size is not checked just
        // because the background changes.
        if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(5161))) m_nBackground = list->currentIndex();
        UpdateColourEnabling();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
