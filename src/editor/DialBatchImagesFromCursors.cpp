/*
 * Collects the options for extracting one image format from each selected cursor: colour depth,
 * size, file format and what becomes of transparency. The choices travel as zero-based positions
 * between the controls and the members, so the order of buttons and list entries is part of the
 * meaning of each member. The background colour matters just when transparency is removed, and its
 * controls are switched on and off to match. The dialog creates no images; the caller reads the
 * members after OK.
 */
#include "editor/DialBatchImagesFromCursors.h"

#include <QComboBox>

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// The position in this table is the value of m_nColors: 5843 stands for 0, 5847 for 4.
constexpr int kBatchColourIds[5] = {5843, 5844, 5845, 5846, 5847};
// These ids do not rise in order. The position counts, not the number: 5941 is 0 (32x32), 5939 is
// 2 (48x48) and 5589 is 6 (128x128).
constexpr int kBatchSizeIds[7] = {5941, 5940, 5939, 5586, 5587, 5588, 5589};

const DialogTemplate& BatchImagesTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1420,
                         "Batch Create Images from Selected Cursors/t:Batch Create Images From Cursors/"
                         "l:BATCHCREATEIMAGES",
                         380, 292, {}};
        auto& c = t.controls;
        c.push_back(LText(-1,
                          "This is not a conversion but a creation of new images containing a selected format of each "
                          "cursor (based on the selection below). Images will be automatically created in the source "
                          "file folder. For animated cursors, filmstrips will be produced.",
                          10, 32, 360, 26));
        c.push_back(LText(-1,
                          "Select the image format you want to extract from the cursors (if some cursors do not "
                          "contain this format, the nearest format will be extracted):",
                          10, 62, 360, 18));
        const char* colours[5] = {"&True Colors - Alpha Channel (32 bits)", "Tr&ue Colors 16.8M (24 bits)",
                                  "256 &Indexed Colors (8 bits)", "16 &Colors (4 bits)", "&Monochrome (1 bit)"};
        // WS_GROUP on the first button alone opens the radio group; setting it on a later one
        // would split the group and break the numbering. Rows are 12 units apart, so the fifth
        // sits at y = 84 + 4 * 12 = 132.
        for (int i = 0; i < 5; ++i)
            c.push_back(AutoRadioButton(kBatchColourIds[i], colours[i], 14, 84 + i * 12, 170, 10,
                                        i == 0 ? WS_GROUP : 0u));
        const char* sizes[7] = {"&32x32 (Windows\u00AE Standard)", "&16x16", "&48x48", "&64x64", "&72x72", "&96x96",
                                "1&28x128"};
        for (int i = 0; i < 7; ++i)
            c.push_back(
                AutoRadioButton(kBatchSizeIds[i], sizes[i], 200, 84 + i * 12, 160, 10, i == 0 ? WS_GROUP : 0u));
        c.push_back(LText(-1, "File format:", 14, 172, 60, 9));
        c.push_back(ComboBoxCtrl(5160, 76, 170, 150, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
        // Opens a third radio group; 5842 below joins it because it lacks WS_GROUP.
        c.push_back(AutoRadioButton(5841, "&Preserve Transparency (32 BPP)", 14, 192, 170, 10, WS_GROUP));
        c.push_back(AutoRadioButton(5842, "&Remove Transparency (24 BPP)", 14, 204, 170, 10));
        c.push_back(LText(5751, "&Background color:", 200, 205, 70, 9));
        c.push_back(PushButton(5150, "", 272, 202, 40, 14));
        c.push_back(LText(-1, "*Orvanet supports creation of PNG, PSD, BMP and JP2 with Alpha Channel (32-bit "
                              "Transparency)", 14, 226, 356, 9));
        c.push_back(LText(-1, "*If you preserve transparency, the resulting image will be coded using 32 bits.", 14,
                          238, 356, 9));
        c.push_back(LText(-1, "*Image filenames are automatically indexed if necessary to avoid overwriting.", 14, 250,
                          356, 9));
        c.push_back(DefPushButton(IDOK, " OK ", 236, 270, 64, 15));
        c.push_back(PushButton(IDCANCEL, "Cancel", 306, 270, 64, 15));
        return t;
    }();
    return tpl;
}

}  // namespace

CDialBatchImagesFromCursors::CDialBatchImagesFromCursors(QWidget* parent) : CVtDialog(BatchImagesTemplate(), parent) {
    ExcludeCtrl(5150);
}

void CDialBatchImagesFromCursors::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    // Ties the button to its object before DDX_ColorButton exchanges the colour under the same id.
    DDX_Control(pDX, 5150, m_colorButton);
    DDX_Radio(pDX, 5843, m_nColors);
    DDX_Radio(pDX, 5941, m_nSize);
    DDX_CBIndex(pDX, 5160, m_nFormat);
    DDX_Radio(pDX, 5841, m_nTransparency);
    DDX_ColorButton(pDX, 5150, m_crBackground);
}

bool CDialBatchImagesFromCursors::OnInitDialog() {
    // The list is filled before the base initialises the controls, so that the index in m_nFormat
    // finds an entry to select. The order here defines that index: 0 is PNG, 3 is GIF.
    if (auto* list = qobject_cast<QComboBox*>(GetDlgItem(5160)))
        list->addItems({QStringLiteral("PNG (Portable Network Graphic)"), QStringLiteral("PSD (Adobe\u00AE Photoshop)"),
                        QStringLiteral("BMP (Windows\u00AE Bitmap)"), QStringLiteral("GIF (CompuServe\u00AE GIF)"),
                        QStringLiteral("JP2 (Jpeg 2000)")});
    CVtDialog::OnInitDialog();
    UpdateEnabling();
    return true;
}

void CDialBatchImagesFromCursors::UpdateEnabling() {
    // 1 means that transparency is removed, the one case that needs a colour to fill with.
    EnableCtrlById(5751, m_nTransparency == 1);
    EnableCtrlById(5150, m_nTransparency == 1);
}

void CDialBatchImagesFromCursors::OnCommand(int id, int code, QWidget* control) {
    if ((id == 5841 || id == 5842) && code == BN_CLICKED) {
        // UpdateEnabling looks at m_nTransparency and not at the buttons, so the new choice has to
        // reach the member first.
        UpdateData(true);
        UpdateEnabling();
        return;
    }
    CVtDialog::OnCommand(id, code, control);
}
