/*
 * Collects the options for creating many static cursors, each holding the image formats ticked
 * here. A row number from 0 to 15 links the whole file: it selects the check box id, its label and
 * the element of m_bFormat. The layout shows the rows in another order than the tables, by size
 * and then by falling colour depth. An optional colour to be made transparent has its own check
 * box, which also enables the colour button.
 */
#include "editor/DialBatchStaticCursors.h"

#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// Indexed by row, in step with kBatchFormatTexts and m_bFormat. Row 1, for example, is check box
// 5098, labelled 32x32 - RGB/A. Moving an entry in one table alone would tie a box to the wrong
// format.
constexpr int kBatchFormatChecks[16] = {5101, 5098, 5092, 5100, 5097, 5091, 5099, 5096,
                                        5090, 5112, 5110, 5111, 5105, 5104, 5103, 5102};
constexpr const char* kBatchFormatTexts[16] = {
    "48x48 - RGB/A", "32x32 - RGB/A", "16x16 - RGB/A", "48x48 - 256",   "32x32 - 256",   "16x16 - 256",
    "48x48 - 16",    "32x32 - 16",    "16x16 - 16",    "48x48 - Mono",  "32x32 - Mono",  "16x16 - Mono",
    "64x64 - RGB/A", "72x72 - RGB/A", "96x96 - RGB/A", "128x128 - RGB/A"};

const DialogTemplate& BatchStaticTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1419,
                         "Batch Create Static Cursors From Selection.../t:Batch Create Static Cursors/l:BATCHCREATECUR",
                         400, 254, {}};
        auto& c = t.controls;
        c.push_back(LText(-1,
                          "This is not a conversion but a creation of new cursors containing several predefined image "
                          "formats (see below). Cursors will be automatically created in the source file folder. "
                          "Created filenames will be the same as the source file (with CUR extension).",
                          10, 32, 380, 26));
        // Windows standard formats: 32 x 32 and 16 x 16 columns; large: 48 x 48; extra: rows 12..15.
        const int columns[3][4] = {{1, 4, 7, 10}, {2, 5, 8, 11}, {0, 3, 6, 9}};
        const char* headings[3] = {"$Windows\u00AE Standard Formats", "", "$Large Formats"};
        // Each column holds four row numbers of one size. For col = 2 and r = 1 the row is 3,
        // which gives box 5100 with the text 48x48 - 256 at x = 206, y = 90.
        for (int col = 0; col < 3; ++col) {
            const int x = 10 + col * 96;
            // The middle column has no heading of its own: the first one is 150 units wide and
            // reaches across it.
            if (*headings[col]) c.push_back(LText(-1, headings[col], x, 64, 150, 10));
            for (int r = 0; r < 4; ++r) {
                const int row = columns[col][r];
                c.push_back(AutoCheckBox(kBatchFormatChecks[row], kBatchFormatTexts[row], x + 4, 78 + r * 12, 88, 10,
                                         WS_GROUP));
            }
        }
        c.push_back(LText(-1, "$Windows\u00AE Extra Formats", 290, 64, 108, 10));
        // Rows 12 to 15 form the fourth column; subtracting 12 puts the first of them at y = 78,
        // level with the other columns.
        for (int i = 12; i < 16; ++i)
            c.push_back(AutoCheckBox(kBatchFormatChecks[i], kBatchFormatTexts[i], 294, 78 + (i - 12) * 12, 90, 10,
                                     WS_GROUP));
        newproject::AddRenderingOptions(c, 10, 136, "Apply Dithering for 256, 16, Mono");
        c.push_back(AutoCheckBox(5869, "Convert to transparent:", 200, 136, 100, 10, WS_GROUP));
        c.push_back(PushButton(5150, "", 304, 134, 40, 14));
        c.push_back(LText(-1,
                          "*Convert the following color to transparent if the image has no transparency information.",
                          200, 150, 190, 18));
        c.push_back(LText(-1,
                          "*If you batch create cursors from icons, the largest image format available in this icon "
                          "will be used as source.",
                          10, 190, 380, 18));
        c.push_back(LText(-1, "*Created cursor filenames are indexed if necessary to avoid overwriting.", 10, 210,
                          380, 9));
        c.push_back(DefPushButton(IDOK, " OK ", 256, 232, 64, 15));
        c.push_back(PushButton(IDCANCEL, "Cancel", 326, 232, 64, 15));
        return t;
    }();
    return tpl;
}

}  // namespace

CDialBatchStaticCursors::CDialBatchStaticCursors(QWidget* parent) : CDialNewProjectBase(BatchStaticTemplate(), parent) {
    // There is no name field and no single size to choose, since the check boxes can select
    // several formats.
    m_bHasName = m_bHasSizeChoice = false;
    m_bHasRendering = true;
    ExcludeCtrl(5150);
}

// A row outside 0 to 15 gives -1 instead of reading past the table.
int CDialBatchStaticCursors::CheckId(int row) { return row >= 0 && row < 16 ? kBatchFormatChecks[row] : -1; }

void CDialBatchStaticCursors::DoDataExchange(CDataExchange* pDX) {
    CDialNewProjectBase::DoDataExchange(pDX);
    DDX_Control(pDX, 5150, m_colorButton);
    // The loop variable is the row, so m_bFormat keeps table order whatever the order on screen.
    for (int row = 0; row < 16; ++row) DDX_Check(pDX, kBatchFormatChecks[row], m_bFormat[static_cast<size_t>(row)]);
    DDX_Check(pDX, 5869, m_bUseTransparentColor);
    DDX_ColorButton(pDX, 5150, m_crTransparent);
}

void CDialBatchStaticCursors::UpdateEnabling() {
    // The base handles its own controls first; the colour button then follows the member, not the
    // check box.
    CDialNewProjectBase::UpdateEnabling();
    EnableCtrlById(5150, m_bUseTransparentColor != 0);
}

void CDialBatchStaticCursors::OnCommand(int id, int code, QWidget* control) {
    if (id == 5869 && code == BN_CLICKED) {
        // Brings the new tick into m_bUseTransparentColor before UpdateEnabling tests it.
        UpdateData(true);
        UpdateEnabling();
        return;
    }
    CDialNewProjectBase::OnCommand(id, code, control);
}
