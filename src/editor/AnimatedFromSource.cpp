/*
 * Runs a dialog that previews an animated cursor cut from a source bitmap. A changed choice or
 * number field reaches OnChoicesChanged, which reads the fields and calls RebuildFrames; that
 * makes the frames in a job while the event loop goes on, then moves them into m_frames. The timer
 * advances m_nFrame, and the event filter paints that frame on the owner-drawn preview control.
 * While m_bBusy is set the timer does nothing and no second rebuild begins; a change then only
 * sets m_stop, and the frames are made again afterwards.
 */
#include "editor/AnimatedFromSource.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include "app/MainFrame.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/CursorObject.h"
#include "editor/NewProjectPreview.h"
#include "platform/RunningJob.h"
#include "platform/core/Progress.h"
#include "platform/core/StringTable.h"
#include "ui/WinStyles.h"

#include <utility>

using namespace orv::ui;

namespace {
constexpr int kPreviewId = 5541;
// OnTimerTick counts each tick of this length as one jiffy of the frame's duration.
constexpr int kTickMs = 13;
}  // namespace

namespace newproject {

DialogTemplate AnimatedFromSourceTemplate(int id, const char* caption) {
    DialogTemplate t{id, caption, 440, 286, {}};
    auto& c = t.controls;
    c.push_back(LText(5698, "Project &Name:", 10, 32, 60, 9));
    c.push_back(EditText(5291, 72, 30, 170, 12));
    AddSizeGroup(c, 10, 50);
    AddColourGroup(c, 180, 50);
    c.push_back(Control(CtrlClass::Button, kPreviewId, "Preview 1", BS_OWNERDRAW, 350, 50, 80, 80));
    AddNumberField(c, 5699, "&Jiffies:", 5948, 5949, 180, 190);
    c.push_back(LText(-1, "*A Jiffy is a period of 1/60 of a second (16.6 ms).", 180, 206, 250, 9));
    AddRenderingOptions(c, 10, 192, "Apply Dithering for 256, 16, Mono");
    c.push_back(DefPushButton(IDOK, " OK ", 296, 264, 64, 15));
    c.push_back(PushButton(IDCANCEL, "Cancel", 366, 264, 64, 15));
    return t;
}

}  // namespace newproject

CDialAnimatedFromSource::CDialAnimatedFromSource(const DialogTemplate& tpl, const PackedDib& source, QWidget* parent)
    : CDialNewProjectBase(tpl, parent), m_source(source) {
    m_bHasJiffies = m_bHasRendering = true;
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimerTick(); });
}

CDialAnimatedFromSource::~CDialAnimatedFromSource() = default;

// An index outside the list gives null, which is also the answer for every index while a rebuild
// runs, since m_frames is empty then.
const CCursorObject* CDialAnimatedFromSource::PreviewFrame(int i) const {
    return i >= 0 && i < PreviewCount() ? m_frames[static_cast<size_t>(i)].get() : nullptr;
}

int CDialAnimatedFromSource::FrameCount() const { return 1; }

void CDialAnimatedFromSource::DoDataExchange(CDataExchange* pDX) {
    CDialNewProjectBase::DoDataExchange(pDX);
    // Without grid fields the two counts keep the values they have as members, and no range check
    // is made on them.
    if (m_bHasGrid) {
        DDX_Text(pDX, 5961, m_nColumns);
        DDV_MinMaxInt(pDX, m_nColumns, newproject::kMinGrid, newproject::kMaxGrid);
        DDX_Text(pDX, 5950, m_nRows);
        DDV_MinMaxInt(pDX, m_nRows, newproject::kMinGrid, newproject::kMaxGrid);
    }
}

bool CDialAnimatedFromSource::OnInitDialog() {
    CDialNewProjectBase::OnInitDialog();
    if (QWidget* preview = GetDlgItem(kPreviewId)) preview->installEventFilter(this);
    // The result is kept in a member because OnInitDialog itself answers true either way; DoModal
    // reads it once Create has returned.
    m_bFirstStopped = !RebuildFrames(0);
    m_timer.start();
    return true;
}

int CDialAnimatedFromSource::DoModal() {
    Create();
    if (!m_bFirstStopped) return CDialNewProjectBase::DoModal();
    DestroyWindow();
    return IDCANCEL;
}

void CDialAnimatedFromSource::done(int result) {
    m_timer.stop();
    m_frames.clear();
    CDialNewProjectBase::done(result);
}

bool CDialAnimatedFromSource::RebuildFrames(int filterMode) {
    // Rebuilds are asked by input, which the loop of a running one drops: none begins inside it.
    if (m_bBusy) return true;
    m_bBusy = true;
    // The old frames go before the job starts, so a paint during the work gets a null frame and
    // not one made with earlier choices.
    m_frames.clear();
    if (QWidget* preview = GetDlgItem(kPreviewId)) preview->update();
    // The choices are copied into locals here and the job reads those, so every frame of one
    // rebuild has the same size, colours and grid.
    const QSize size = newproject::SizeOfChoice(m_nSize, m_nCustomWidth, m_nCustomHeight);
    const newproject::ColourOfChoice colour = newproject::ColourFromChoice(m_nColors);
    const int count = FrameCount();
    const bool grid = IsGrid(), dither = m_bDither != 0;
    const int columns = std::max(1, m_nColumns), rows = std::max(1, m_nRows);
    // The settings the frames are made with stay as set here until the work has ended.
    const int saveFilter = CursorModelSettings().ApplyFilterToCreateCursorFromImage;
    const int saveLevel = CursorModelSettings().ApplyFilterToCreateCursorFromImageValue;
    // Only mode 1 puts the dialog's filter values into the shared settings. Mode 2 uses the
    // settings as they are, and mode 0 leaves the filter off through ResizeFilterActive below.
    if (filterMode == 1) {
        CursorModelSettings().ApplyFilterToCreateCursorFromImage = m_bFilter;
        CursorModelSettings().ApplyFilterToCreateCursorFromImageValue = m_nFilterLevel;
    }
    ResizeFilterActive = filterMode != 0;
    // Frames collect in this local list and reach m_frames only after the job, so painting never
    // meets a list that is still growing.
    std::vector<std::unique_ptr<CCursorObject>> made;
    const PackedDib& source = m_source;
    // Cleared before the job gets its address: the flag may still be set from a rebuild that a
    // typed change stopped.
    m_stop = false;
    CLoopJob job;
    // Without a window of its own around the dialog the main window's close still stops it.
    job.owner = parentWidget() ? static_cast<QWidget*>(this) : g_pMainFrame;
    job.stop = &m_stop;
    job.statusProgress = true;
    // Keys typed meanwhile reach the dialog's fields: none is lost, and a change stops this
    // rebuild for the one that follows it (OnChoicesChanged).
    job.reachable = [this](const QWidget* w) { return qobject_cast<const QLineEdit*>(w) && w->window() == this; };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool finished = RunWhileTheLoopRuns(job, [&] {
        const bool progress = g_bShowProgress;
        if (progress) BeginProgress(orv::LoadString(55147));
        for (int i = 0; i < count && !orv::ReadStopped(); ++i) {
            // Progress counts from 1: the first of 8 frames reports 1 of 8.
            if (progress) SetProgress(static_cast<uint32_t>(i + 1), static_cast<uint32_t>(count));
            auto frame = std::make_unique<CCursorObject>(colour.bitCount, size.width(), size.height(), colour.indexed,
                                                         colour.bitCount == 32);
            // A frame that cannot be made (no memory, or stopped within it) ends the preview there.
            if (frame->m_bmpImage.IsNull()) break;
            const bool ok = grid ? frame->SetFromFilmstripCell(source, columns, rows, i, dither)
                                 : frame->SetFromDib(source, dither);
            if (!ok) break;
            made.push_back(std::move(frame));
        }
        if (progress) EndProgress();
    });
    QApplication::restoreOverrideCursor();
    ResizeFilterActive = false;
    CursorModelSettings().ApplyFilterToCreateCursorFromImage = saveFilter;
    CursorModelSettings().ApplyFilterToCreateCursorFromImageValue = saveLevel;
    // Whatever was made is kept, even after a stop. The index and the tick go back to 0 because
    // the new list can be shorter than the old one.
    m_frames = std::move(made);
    m_nFrame = 0;
    m_nTick = 0;
    m_bBusy = false;
    if (QWidget* preview = GetDlgItem(kPreviewId)) preview->update();
    return finished;
}

void CDialAnimatedFromSource::OnChoicesChanged(int id) {
    if (!m_bOpened) return;
    if (m_bBusy) {
        // Typed while the frames are made: they stop, and are made again once that has ended.
        m_nChangedMeanwhile = id;
        // Only the last control changed is remembered; that is enough, because the next pass reads
        // all the fields again unless the change was one of the three filter ids.
        m_stop = true;
        return;
    }
    // A loop takes the place of recursion. If 5961 changes while the frames for 5948 are made, the
    // first pass ends early, the exchange at the bottom yields 5961, and a second pass reads the
    // fields and rebuilds. With nothing changed meanwhile it yields 0 and the loop ends.
    for (int next = id; next != 0;) {
        const int changed = std::exchange(next, 0);
        // A number field emptied to type another value is not refused yet: OK checks it.
        if (IsTypedNumberField(changed) && GetDlgItemText(changed).trimmed().isEmpty()) return;
        // Typing reads and checks every field at once; a refused value leaves the preview as it is.
        if ((changed != 5828 && changed != 5829 && changed != 5830) && !UpdateData(true)) return;
        // The ids 5828 and 5829 give mode 1 and 5830 gives mode 2; any other change, such as the
        // jiffies field 5948, rebuilds with no resize filter.
        const int filterMode = changed == 5828 || changed == 5829 ? 1 : changed == 5830 ? 2 : 0;
        // Cleared before the rebuild, so an id found after it was set during it.
        m_nChangedMeanwhile = 0;
        // Stopped by Esc, the dialog stays open with the frames made until then.
        static_cast<void>(RebuildFrames(filterMode));
        next = std::exchange(m_nChangedMeanwhile, 0);
    }
}

bool CDialAnimatedFromSource::IsTypedNumberField(int id) const {
    return id == 5948 || id == 5961 || id == 5950 || id == 5433 || id == 5367;
}

void CDialAnimatedFromSource::OnCommand(int id, int code, QWidget* control) {
    // These fields rebuild on every keystroke; the columns and rows count only when the dialog has
    // grid fields. Everything else goes to the base dialog.
    if (IsGrid() && (id == 5948 || (m_bHasGrid && (id == 5961 || id == 5950))) && code == EN_CHANGE) {
        OnChoicesChanged(id);
        return;
    }
    CDialNewProjectBase::OnCommand(id, code, control);
}

void CDialAnimatedFromSource::OnTimerTick() {
    // The test for an empty list also keeps the modulo below from dividing by zero.
    if (m_bBusy || m_frames.empty() || m_nFrame >= PreviewCount()) return;
    // With 3 jiffies, two ticks only count and the third resets the count and shows the next
    // frame; after the last frame the first follows.
    if (++m_nTick < m_nJiffies) return;
    m_nTick = 0;
    m_nFrame = (m_nFrame + 1) % PreviewCount();
    if (QWidget* preview = GetDlgItem(kPreviewId)) preview->update();
}

bool CDialAnimatedFromSource::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::Paint && w->parentWidget() == this && CtrlId(w) == kPreviewId) {
        QPainter p(w);
        // An index past the end falls back to the last frame, and an empty list draws the preview
        // with null.
        const CCursorObject* frame = m_frames.empty() ? nullptr
                                     : m_nFrame < PreviewCount() ? m_frames[static_cast<size_t>(m_nFrame)].get()
                                                                 : m_frames.back().get();
        newproject::DrawAnimatedPreview(p, w->rect(), frame);
        // True ends the event here, so the control does not paint over the preview.
        return true;
    }
    return CDialNewProjectBase::eventFilter(watched, event);
}
