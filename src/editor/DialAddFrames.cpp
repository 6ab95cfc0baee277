/*
 * Asks how many frames to add to an animated cursor, on which side of the current one, for how
 * long, and whether they copy it. The caller sets the frame pointers and the current index
 * beforehand; the numbers and choices come back through DoDataExchange. The preview button is
 * painted by an event filter that reads the Duplicate box directly on each paint, so OnCommand
 * only has to ask for a repaint when that box is clicked, without moving any data into the
 * members.
 */
#include "editor/DialAddFrames.h"

#include <QEvent>
#include <QPainter>

#include "cursor/CursorObject.h"
#include "cursor/ui/FormatPainting.h"
#include "editor/CursorEditorKinds.h"
#include "ui/DrawUtil.h"
#include "ui/UiResources.h"
#include "ui/VtEditCtrls.h"
#include "ui/WinStyles.h"

using namespace orv::ui;

namespace {

// UDS_AUTOBUDDY takes the control just before the spin button as its buddy, so in the template
// each UpDown must directly follow its edit. UDS_NOTHOUSANDS keeps separators out of the number:
// 9999, not 9,999.
constexpr uint32_t kFrameSpinStyle =
    UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS | UDS_NOTHOUSANDS;

const DialogTemplate& AddFramesTemplate() {
    static const DialogTemplate tpl{
        1491,
        "Add Frames to an Animated Cursor.../t:Add New Frames to an Animated Cursor/l:ADDFRAMES",
        330,
        196,
        {
            LText(-1, "Number of frames to add:", 12, 46, 100, 9),
            EditText(5946, 114, 44, 36, 12, ES_NUMBER | WS_GROUP),
            UpDown(5947, 150, 44, 10, 12, kFrameSpinStyle),
            AutoRadioButton(5951, "Insert &After the current frame", 12, 64, 150, 10, WS_GROUP),
            AutoRadioButton(5952, "Insert &Before the current frame", 12, 77, 150, 10),
            LText(-1, "Duration (Jiffies):", 12, 96, 100, 9),
            EditText(5948, 114, 94, 36, 12, ES_NUMBER | WS_GROUP),
            UpDown(5949, 150, 94, 10, 12, kFrameSpinStyle),
            AutoCheckBox(5953, "&Duplicate current frame:", 12, 116, 150, 10, WS_GROUP),
            Control(CtrlClass::Button, 5950, "", BS_OWNERDRAW | WS_DISABLED, 170, 44, 150, 118),
            DefPushButton(IDOK, "&Add", 186, 174, 64, 15, WS_GROUP),
            PushButton(IDCANCEL, "&Cancel", 256, 174, 64, 15),
        }};
    return tpl;
}

// Two cells of 160 x 150 side by side: with the current frame copied (left), with blank new
// frames (right).
const QImage& NewFramesPicture() {
    // Loaded once, on the first call, and shared by later dialogs.
    static const QImage picture = [] {
        InitEditorResources();
        return LoadPngPicture(QStringLiteral("NEWCURSORFORMATSEL128"));
    }();
    return picture;
}

// Paints the preview button: the cell of the Duplicate choice at (1, 1) on white, and the current
// frame centred in a 128 x 128 box at (18, 11).
class AddFramesPreview : public QObject {
public:
    explicit AddFramesPreview(CDialAddFrames* dialog) : QObject(dialog), m_pDialog(dialog) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        auto* w = static_cast<QWidget*>(watched);
        QImage dc(w->size(), QImage::Format_RGB32);
        dc.fill(Qt::white);
        {
            // This painter has its own block because it must be finished before cursorpaint draws
            // into the same image.
            QPainter cell(&dc);
            const int left = m_pDialog->IsDlgButtonChecked(5953) ? 0 : 160;
            BlitBitmap(cell, NewFramesPicture(), 1, 1, left, 0, 160, 150);
        }
        if (const CCursorObject* f = m_pDialog->PreviewFrame()) {
            const int side = std::max(f->m_nWidth, f->m_nHeight);
            // A frame that fits in 128 x 128 keeps its size; a larger one is shrunk by its longer
            // side. 256 x 192 gives pw = 128 and ph = 192 * 128 / 256 = 96, placed at x = 18, y =
            // 11 + 16 = 27. 32 x 32 is drawn as it is at (66, 59).
            const int scale = side > 128 ? 0 : 1;
            const int pw = scale ? f->m_nWidth : f->m_nWidth * 128 / side;
            const int ph = scale ? f->m_nHeight : f->m_nHeight * 128 / side;
            const int x = 18 + (128 - pw) / 2, y = 11 + (128 - ph) / 2;
            scale ? cursorpaint::Draw(dc, *f, x, y) : cursorpaint::DrawStretched(dc, *f, x, y, pw, ph);
        }
        QPainter p(w);
        p.drawImage(0, 0, dc);
        // True ends the event here, so the button does not paint itself over the preview.
        return true;
    }

private:
    CDialAddFrames* m_pDialog;
};

}  // namespace

CDialAddFrames::CDialAddFrames(QWidget* parent) : CVtDialog(AddFramesTemplate(), parent) { ExcludeCtrl(5950); }

// The index is checked on each call, so an empty list or an index past its end gives null and the
// preview shows the cell alone.
const CCursorObject* CDialAddFrames::PreviewFrame() const {
    if (m_nCurrentFrame < 0 || m_nCurrentFrame >= static_cast<int>(m_frames.size())) return nullptr;
    return m_frames[static_cast<size_t>(m_nCurrentFrame)];
}

void CDialAddFrames::DoDataExchange(CDataExchange* pDX) {
    CVtDialog::DoDataExchange(pDX);
    DDX_Text(pDX, 5946, m_nFrames);
    DDV_MinMaxInt(pDX, m_nFrames, 1, 255);
    // Stores the position in the group that starts at 5951, so the order of the two radio buttons
    // in the template fixes the meaning of m_nLocation.
    DDX_Radio(pDX, 5951, m_nLocation);
    DDX_Text(pDX, 5948, m_nJiffies);
    DDV_MinMaxInt(pDX, m_nJiffies, 1, 9999);
    DDX_Check(pDX, 5953, m_bDuplicate);
}

bool CDialAddFrames::OnInitDialog() {
    CVtDialog::OnInitDialog();
    if (auto* s = dynamic_cast<CVtSpinCtrl*>(GetCtrlObject(5947))) s->SetRange(1, 255);
    if (auto* s = dynamic_cast<CVtSpinCtrl*>(GetCtrlObject(5949))) s->SetRange(1, 9999);
    if (QWidget* preview = GetDlgItem(5950)) {
        // The dialog is the filter's parent and deletes it, so nothing has to be released here.
        preview->installEventFilter(new AddFramesPreview(this));
        EnableCtrl(preview, m_bDuplicate != 0);
    }
    return true;
}

void CDialAddFrames::OnCommand(int id, int code, QWidget* control) {
    if (id == 5953 && code == BN_CLICKED) {
        if (QWidget* preview = GetDlgItem(5950)) {
            EnableCtrl(preview, IsDlgButtonChecked(5953) != 0);
            preview->update();
        }
        return;
    }
    // The preview is a real button control; its notifications stop here and do not reach the base
    // class.
    if (id == 5950) return;
    CVtDialog::OnCommand(id, code, control);
}
