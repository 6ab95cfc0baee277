/*
 * Offers the standard cursor formats made from one source image, with a painted preview for the
 * first twelve and a check box for all sixteen. The constructor makes the previews before the
 * dialog is shown, and a change of the rendering options remakes the rows it affects. Ticks live
 * in m_bFormat: the exchange, the preview clicks and the paint filter all work on it. The same
 * dialog serves a new project and the adding of formats to an open cursor, as
 * AddFormatsFromImageMode tells.
 */
#include "editor/DialStaticCursorFromImage.h"

#include <QEvent>
#include <QPainter>

#include "app/MainFrame.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/CursorObject.h"
#include "cursor/NewCursorRequest.h"
#include "editor/EditorStrings.h"
#include "editor/NewProjectPreview.h"
#include "platform/RunningJob.h"
#include "platform/core/Progress.h"
#include "platform/core/StringTable.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

// Read in OnInitDialog, so it has to be set before the dialog opens.
bool AddFormatsFromImageMode = false;

namespace {

// The index in these tables and in kFormatTexts is the row number, which also selects the entry in
// StandardFromImageFormats and m_bFormat, so their orders must agree. Row 4, for example, is check
// box 5097, preview 5071 and "32x32 - 256".
constexpr int kFormatChecks[12] = {5101, 5098, 5092, 5100, 5097, 5091, 5099, 5096, 5090, 5924, 5926, 5927};
constexpr int kFormatPreviews[12] = {5075, 5072, 5066, 5074, 5071, 5065, 5073, 5070, 5064, 5076, 5077, 5928};
constexpr int kExtraChecks[4] = {5105, 5104, 5103, 5102};  // rows 12..15
constexpr const char* kFormatTexts[12] = {"48x48 - RGB/A", "32x32 - RGB/A", "16x16 - RGB/A", "48x48 - 256",
                                          "32x32 - 256",   "16x16 - 256",   "48x48 - 16",    "32x32 - 16",
                                          "16x16 - 16",    "48x48 - Mono",  "32x32 - Mono",  "16x16 - Mono"};
constexpr const char* kExtraTexts[4] = {"64x64 - RGB/A", "72x72 - RGB/A", "96x96 - RGB/A", "128x128 - RGB/A"};
// Preview buttons: 90 x 70 pixels at 96 dots per inch; the format box 48 x 48 at 23, 11.
constexpr int kPreviewCx = 60, kPreviewCy = 44;
// The offsets are upper limits when painting: a button 60 pixels wide puts the box at x = (60 -
// 48) / 2 = 6, and one narrower than the box at 0.
constexpr int kBoxX = 23, kBoxY = 11, kBoxSide = 48;

const DialogTemplate& StaticFromImageTemplate() {
    static const DialogTemplate tpl = [] {
        DialogTemplate t{1309, "New Static Cursor from Image.../t:New Static Cursor from Image/l:IMPORTBITMAP/d:1",
                         420, 376, {}};
        auto& c = t.controls;
        c.push_back(LText(5698, "Project &Name:", 10, 32, 60, 9));
        c.push_back(EditText(5291, 72, 30, 170, 12));
        c.push_back(LText(5945,
                          "This feature will add several new image formats to the cursor. The various images will be "
                          "automatically created from the currently selected image format.",
                          10, 28, 400, 18));
        // Columns: 32 x 32 (Windows standard), 16 x 16, 48 x 48; rows: RGB/A, 256, 16, Mono.
        const int columnRows[3][4] = {{1, 4, 7, 10}, {2, 5, 8, 11}, {0, 3, 6, 9}};
        const char* headings[3] = {"$Windows\u00AE Standard Formats", "$Non Standard Formats", ""};
        for (int col = 0; col < 3; ++col) {
            const int x = 10 + col * 136;
            if (*headings[col]) c.push_back(LText(-1, headings[col], x, 50, 130, 10));
            for (int r = 0; r < 4; ++r) {
                const int row = columnRows[col][r];
                const int y = 64 + r * 50;
                c.push_back(Control(CtrlClass::Button, kFormatPreviews[row], "", BS_OWNERDRAW, x, y, kPreviewCx,
                                    kPreviewCy));
                c.push_back(AutoCheckBox(kFormatChecks[row], kFormatTexts[row], x + 64, y + 16, 66, 10, WS_GROUP));
            }
        }
        c.push_back(LText(-1, "$Extra Formats", 10, 266, 130, 10));
        // These four have a check box but no preview, so loops over kPreviews leave them out.
        for (int i = 0; i < 4; ++i)
            c.push_back(AutoCheckBox(kExtraChecks[i], kExtraTexts[i], 14 + i * 76, 278, 72, 10, WS_GROUP));
        newproject::AddRenderingOptions(c, 10, 294, "Apply Dithering for 256, 16 and Mono formats");
        // One format of a size and depth of the user's own instead of the standard ones.
        c.push_back(PushButton(5956, "&Custom Format...", 196, 354, 74, 15));
        c.push_back(DefPushButton(IDOK, " OK ", 276, 354, 64, 15));
        c.push_back(PushButton(IDCANCEL, "Cancel", 346, 354, 64, 15));
        return t;
    }();
    return tpl;
}

// Puts the dialog's filter values in force for one rebuild and restores the settings after it.
class DialogFilterScope {
public:
    // The initialisers save the old settings before the body overwrites them; the destructor puts
    // them back on any way out of the block. Copying is deleted because a second object would
    // restore them again, at the wrong time.
    DialogFilterScope(bool filter, int level)
        : m_filter(CursorModelSettings().ApplyFilterToCreateCursorFromImage),
          m_level(CursorModelSettings().ApplyFilterToCreateCursorFromImageValue) {
        CursorModelSettings().ApplyFilterToCreateCursorFromImage = filter ? 1 : 0;
        CursorModelSettings().ApplyFilterToCreateCursorFromImageValue = level;
    }
    ~DialogFilterScope() {
        CursorModelSettings().ApplyFilterToCreateCursorFromImage = m_filter;
        CursorModelSettings().ApplyFilterToCreateCursorFromImageValue = m_level;
    }
    DialogFilterScope(const DialogFilterScope&) = delete;
    DialogFilterScope& operator=(const DialogFilterScope&) = delete;

private:
    int m_filter;
    int m_level;
};

}  // namespace

CDialStaticCursorFromImage::CDialStaticCursorFromImage(const PackedDib& source, QWidget* parent)
    : CDialNewProjectBase(StaticFromImageTemplate(), parent), m_source(source) {
    m_bHasSizeChoice = false;
    m_bHasRendering = true;
    // Must come before BuildPreviews, because MakePreview reads m_bDither.
    m_bDither = CursorModelSettings().ApplyDitheringToCreateCursorFromImage;
    // A run that was stopped is remembered for Stopped(), which the caller asks before showing the
    // dialog.
    m_bStopped = !BuildPreviews(0, kPreviews - 1, parent);
    // Ticks the twelve standard formats; rows 12 to 15, the extra sizes, start unticked.
    for (int i = 0; i < kPreviews; ++i) m_bFormat[static_cast<size_t>(i)] = 1;
}

CDialStaticCursorFromImage::~CDialStaticCursorFromImage() = default;

const CCursorObject* CDialStaticCursorFromImage::Preview(int i) const {
    // Null also stands for a row that was not reached or whose image could not be made, so callers
    // must test the result.
    return i >= 0 && i < kPreviews ? m_previews[static_cast<size_t>(i)].get() : nullptr;
}
int CDialStaticCursorFromImage::CheckId(int row) {
    if (row >= 0 && row < 12) return kFormatChecks[row];
    // Rows from 12 on use the second table: row 13 gives kExtraChecks[1], which is 5104. Rows
    // outside 0 to 15 give -1.
    return row >= 12 && row < 16 ? kExtraChecks[row - 12] : -1;
}
int CDialStaticCursorFromImage::PreviewId(int row) { return row >= 0 && row < 12 ? kFormatPreviews[row] : -1; }

bool CDialStaticCursorFromImage::BuildPreviews(int first, int last, QWidget* owner) {
    // The source may be a large picture that takes seconds to fit into the formats: they are made
    // beside the window, which keeps painting, and Esc stops them. The previews made until then
    // take their place; the others stay as they were.
    std::array<std::unique_ptr<CCursorObject>, kPreviews> made;
    // After the run this is the first row that was not made. With first = 3 and a stop before row
    // 7 it is 7, and rows 3 to 6 are replaced.
    int end = first;
    bool finished = false;
    {
        const CResizeFilterScope filter;
        // Without a window of its own (none was active) the main window's close still stops it.
        finished = RunStoppableWork(owner ? owner : g_pMainFrame, [&] {
            const bool progress = g_bShowProgress && first == 0;
            if (progress) BeginProgress(orv::LoadString(55147));
            for (; end <= last && !orv::ReadStopped(); ++end) {
                if (progress) SetProgress(static_cast<uint32_t>(end + 1), kPreviews);
                // Results go to the local array, not to m_previews, which the paint filter may be
                // reading while the work runs.
                made[static_cast<size_t>(end)] = MakePreview(end);
            }
            if (progress) EndProgress();
        });
    }
    // Takes over the finished rows once the work has ended and repaints their buttons. A row that
    // failed is null here and clears its old preview too.
    for (int i = first; i < end; ++i) {
        m_previews[static_cast<size_t>(i)] = std::move(made[static_cast<size_t>(i)]);
        if (QWidget* w = GetDlgItem(kFormatPreviews[i])) w->update();
    }
    return finished;
}

std::unique_ptr<CCursorObject> CDialStaticCursorFromImage::MakePreview(int i) const {
    const StandardFromImageFormat& row = StandardFromImageFormats[static_cast<size_t>(i)];
    auto format = std::make_unique<CCursorObject>(row.bitCount, row.width, row.height, row.bitCount == 8, row.bitCount == 32);
    // A missing bitmap or a failed conversion gives null instead of a half-filled format.
    if (format->m_bmpImage.IsNull() || !format->SetFromDib(m_source, m_bDither != 0)) format.reset();
    return format;
}

void CDialStaticCursorFromImage::DoDataExchange(CDataExchange* pDX) {
    CDialNewProjectBase::DoDataExchange(pDX);
    // Covers all sixteen rows, the extra sizes included, while the previews stop at twelve.
    for (int row = 0; row < 16; ++row) DDX_Check(pDX, CheckId(row), m_bFormat[static_cast<size_t>(row)]);
}

bool CDialStaticCursorFromImage::OnInitDialog() {
    CDialNewProjectBase::OnInitDialog();
    // Lets eventFilter paint these buttons; without it the format pictures would not be drawn.
    for (int id : kFormatPreviews)
        if (QWidget* w = GetDlgItem(id)) w->installEventFilter(this);
    // Added formats go into an existing cursor, so the project name and the custom format button
    // are hidden and the title changes. Otherwise the explanation 5945 is hidden, because it
    // occupies the same place as the name field.
    if (AddFormatsFromImageMode) {
        m_strName.clear();
        SetDlgItemText(5291, QString());
        ShowCtrl(5291, false);
        ShowCtrl(5698, false);
        ShowCtrl(5956, false);
        setWindowTitle(editor::Text(55040));
    } else {
        ShowCtrl(5945, false);
    }
    return true;
}

void CDialStaticCursorFromImage::OnChoicesChanged(int id) {
    // Stopped by Esc, the dialog stays open with the previews made until then.
    if (id == 5830) {
        // Control 5830 remakes rows 3 to 11, the 256, 16 and mono formats, with the current
        // m_bDither. Other ids remake the RGB/A rows 0 to 2.
        static_cast<void>(BuildPreviews(3, kPreviews - 1, this));
    } else {
        // Has to live until BuildPreviews returns, so that the rows are made with the dialog's
        // filter values and the stored ones come back afterwards.
        DialogFilterScope scope(m_bFilter != 0, m_nFilterLevel);
        static_cast<void>(BuildPreviews(0, 2, this));
    }
}

void CDialStaticCursorFromImage::OnCommand(int id, int code, QWidget* control) {
    for (int row = 0; row < kPreviews; ++row) {
        if (id == kFormatChecks[row] && code == BN_CLICKED) {
            // The cards are painted from m_bFormat and not from the check boxes, so the members
            // are refreshed before the repaint.
            UpdateData(true);
            for (int r = 0; r < kPreviews; ++r)
                if (QWidget* w = GetDlgItem(kFormatPreviews[r])) w->update();
            return;
        }
        if (id == kFormatPreviews[row] && code == BN_CLICKED) {
            // A click on a preview works the other way round: the member is flipped first and then
            // shown in the check box.
            m_bFormat[static_cast<size_t>(row)] = !m_bFormat[static_cast<size_t>(row)];
            CheckDlgButton(kFormatChecks[row], m_bFormat[static_cast<size_t>(row)]);
            UpdateCheckStates(true);
            if (control) control->update();
            return;
        }
    }
    // A custom format instead of the standard ones.
    if (id == 5956 && code == BN_CLICKED) {
        // Ends with the button's own id, so the caller can tell this from OK. If the controls
        // cannot be read, the dialog stays open.
        if (UpdateData(true)) EndDialog(5956);
        return;
    }
    CDialNewProjectBase::OnCommand(id, code, control);
}

bool CDialStaticCursorFromImage::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // Takes over painting for direct children whose id is in the preview table; other events and
    // widgets go to the base class.
    if (w && event->type() == QEvent::Paint && w->parentWidget() == this) {
        const int id = CtrlId(w);
        for (int row = 0; row < kPreviews; ++row) {
            if (id != kFormatPreviews[row]) continue;
            QPainter p(w);
            const bool on = m_bFormat[static_cast<size_t>(row)] != 0;
            p.fillRect(w->rect(), Qt::white);
            // The selected cell: a light blue card; an unselected one: a grey outline.
            const QRect cell = w->rect().adjusted(1, 1, -2, -2);
            p.setPen(on ? QColor(120, 160, 215) : QColor(200, 200, 200));
            p.setBrush(on ? QColor(224, 236, 252) : QColor(Qt::white));
            p.drawRoundedRect(cell, 4, 4);
            // The format box sits at its place in a full-size button, centred in a smaller one.
            const QRect box(std::min(kBoxX, std::max(0, (w->width() - kBoxSide) / 2)),
                            std::min(kBoxY, std::max(0, (w->height() - kBoxSide) / 2)), kBoxSide, kBoxSide);
            // A missing preview leaves just the card. The colour handed over matches the card's
            // fill: 0xE0ECFC is 224, 236, 252.
            if (const CCursorObject* f = Preview(row))
                newproject::DrawFormatCentred(p, box, *f, on ? 0xE0ECFC : 0xFFFFFF);
            // True ends the event here, so the button does not paint itself over the card.
            return true;
        }
    }
    return CDialNewProjectBase::eventFilter(watched, event);
}
