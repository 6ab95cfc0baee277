/*
 * Drives the editing window of a cursor document: which format or frame is shown, at what zoom,
 * margins and scroll position, and what happens to its selection and hot spot. The pixels belong
 * to the document's cursor objects; the view keeps m_nCurrentImage and reaches the object through
 * it. A choice in the combo box or a list passes through SelectFromLists, which for a static
 * cursor stores the old format's view state, changes the index and restores the new format's
 * state. Geometry runs zoom first, then margins, then scroll bars, since each step uses the result
 * of the one before. After an edit the lists are repainted and the document's views updated.
 */
#include "editor/CursorView.h"

#include <QComboBox>
#include <QDockWidget>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/MainFrame.h"
#include "app/WindowArrangement.h"
#include "cursor/CursorModelSettings.h"
#include "cursor/ui/FormatPainting.h"
#include <QMdiArea>
#include "editor/CursorEditorKinds.h"
#include "editor/CursorEditCommands.h"
#include "editor/CursorFrames.h"
#include "editor/CursorImageCommands.h"
#include "editor/EditorGeometry.h"
#include "editor/FormatListBars.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "tools/DrawTool.h"
#include "ui/DrawUtil.h"

// The constructor copies these two into the view's own m_nTool and m_nBrushShape, so changing them
// affects views created later, not those already open.
int g_nCurrentTool = 0;
int g_nCurrentBrush = 0;
// One record shared by the whole class, not one per view; the destructor resets it so that it
// cannot outlive the view it was about.
CCursorView::SelectionHandleDrag CCursorView::s_handleDrag;

// Zero means that no poster size has been chosen yet; OnInitialUpdate then puts a default in the
// view's own members and leaves these two at zero.
int g_nPosterWidth = 0;
int g_nPosterHeight = 0;

CCursorView::CCursorView() {
    InitEditorResources();
    // A program file's cursor opened by the program-file window says whether its formats are fixed.
    m_bFromProgram = g_bOpenFromProgram;
    // The restriction counts only together with the program-file flag. It is read before the next
    // line clears it.
    m_bRestricted = g_bOpenFromProgram && g_bOpenRestricted;
    // Used up by this view, so that the next one created does not inherit the restriction.
    g_bOpenRestricted = false;
    m_nTool = g_nCurrentTool;
    m_nBrushShape = g_nCurrentBrush;
    m_nPosterWidth = g_nPosterWidth;
    m_nPosterHeight = g_nPosterHeight;
    m_bShowGrid = g_settings.ShowGrid != 0;
    m_bAutoZoom = g_settings.DefaultZoomAuto != 0;
    m_bSmoothEdges = g_settings.Smooth32BppDraw != 0;
    m_bShowHotSpot = g_settings.ShowHotSpotInEditor != 0;
    setObjectName(QStringLiteral("CursorView"));
    // Without tracking, Qt sends move events only while a button is held down.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer erases the background before painting, so the paint code has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(60, 60);
    m_pHScroll = new QScrollBar(Qt::Horizontal, this);
    m_pVScroll = new QScrollBar(Qt::Vertical, this);
    m_pHScroll->hide();
    m_pVScroll->hide();
    // The bars themselves hold the scroll position, which ScrollPos reads back, so a change of
    // value needs only a repaint.
    connect(m_pHScroll, &QScrollBar::valueChanged, this, [this] { update(); });
    connect(m_pVScroll, &QScrollBar::valueChanged, this, [this] { update(); });
    RegisterCommands();
}

CCursorView::~CCursorView() {
    // A stroke whose release never came ends here, and no tool keeps a pointer to this view.
    if (m_bDragging) FinishStroke(m_bStrokeLeft, 0);
    ForgetDrawToolView(this);
    s_handleDrag = SelectionHandleDrag();
}

bool CCursorView::IsAnimated() const {
    CCursorDoc* doc = GetDoc();
    return doc && doc->m_bAnimated;
}

bool CCursorView::IsModified() const {
    CCursorDoc* doc = GetDoc();
    return doc && doc->IsModified();
}

CCursorObject* CCursorView::GetCurrentObject() const {
    CCursorDoc* doc = GetDoc();
    return doc ? doc->GetImage(m_nCurrentImage) : nullptr;
}

ShellViewKind CCursorView::GetShellViewKind() const {
    return IsAnimated() ? ShellViewKind::animatedCursor : ShellViewKind::staticCursor;
}

// Item 0 stands for the container as a whole and matches whichever of its items is being edited;
// another value must equal the document's own item.
bool CCursorView::IsEditingItemOf(const QWidget* container, intptr_t item) const {
    CCursorDoc* doc = GetDoc();
    if (!doc || !doc->m_pContainerWnd || !container) return false;
    // A container that is not a widget casts to null and cannot match, because the null argument
    // was already turned away above.
    const auto* own = dynamic_cast<const QWidget*>(doc->m_pContainerWnd);
    if (own != container) return false;
    return item == 0 || doc->m_nItem == item;
}

void CCursorView::FollowItemName() {
    if (CCursorDoc* doc = GetDoc()) doc->FollowContainerName();
}

// Does nothing for a document with no item name, no item number and no container. Selections are
// dropped before the modified test, so that lifted pixels are back in their images when these are
// saved.
void CCursorView::SaveToSourceAndClose(bool write) {
    CCursorDoc* doc = GetDoc();
    if (!doc || (doc->m_strItemName.isEmpty() && doc->m_nItem == 0 && !doc->m_pContainerWnd)) return;
    DropAllFloatingSelections();
    if (doc->IsModified()) {
        for (int i = 0; i < doc->GetImageCount(); ++i) doc->GetImage(i)->UpdateIconImage();
        if (write) {
            doc->OnSaveDocument(QString());
        } else {
            // The edits are given up: with the flag cleared, the document counts as unmodified
            // when the frame closes just below.
            doc->SetModifiedFlag(false);
        }
    }
    if (CMDIChildWnd* frame = GetParentFrame()) frame->close();
}

// Unlike SaveToSourceAndClose, this needs a container window and leaves the editor open. Floating
// selections are still merged first, which ends them on screen too.
void CCursorView::SaveToSource() {
    CCursorDoc* doc = GetDoc();
    if (!doc || !doc->m_pContainerWnd) return;
    DropAllFloatingSelections();
    if (doc->IsModified()) doc->OnSaveDocument(QString());
}

// ---------------------------------------------------------------------------------------------
// Lifecycle and geometry

void CCursorView::OnInitialUpdate() {
    // The order below matters: the frame gets its size first, the zoom is fitted to that size, and
    // the margins and scroll bars follow from the zoom.
    m_nCurrentImage = 0;
    // The document may call this after the view is gone; the guarded pointer is null by then and
    // frame 0 is reported.
    if (CCursorDoc* doc = GetDoc())
        doc->m_shownFrame = [view = QPointer<CCursorView>(this)] { return view ? view->m_nCurrentImage : 0; };
    // A poster size chosen earlier in the run stays; only unset values get the default.
    const int poster = g_settings.AppLanguage == 2 ? 50 : 20;
    if (m_nPosterWidth == 0) m_nPosterWidth = poster;
    if (m_nPosterHeight == 0) m_nPosterHeight = poster;
    if (g_settings.ReorganiseAuto) FitFrameWindow(false);
    if (CCursorObject* format = GetCurrentObject()) {
        const QSize client = ClientSize();
        m_nZoom = editor::FitZoom(client.width(), client.height(), format->m_nWidth, format->m_nHeight);
    }
    CenterImage();
    UpdateScrollBars();
    if (auto* frame = dynamic_cast<CAniDocMDI*>(GetParentFrame())) frame->FitToFrameSize();
    FillImageList();
    if (CAniFrameListBox* list = GetFrameListBox()) {
        list->setFocus();
    } else if (CIconFormatListBox* list = GetFormatListBox()) {
        list->setCurrentRow(m_nCurrentImage);
        list->setFocus();
    }
    // One entry per format, in document order, so that m_nCurrentImage indexes it directly. For an
    // animated cursor it stays empty, as its frames share one view state.
    m_formatViewState.clear();
    if (CCursorDoc* doc = GetDoc(); doc && !IsAnimated()) {
        for (int i = 0; i < doc->GetImageCount(); ++i) {
            const CCursorObject* f = doc->GetImage(i);
            FormatViewState s;
            s.nWidth = f->m_nWidth, s.nHeight = f->m_nHeight, s.nBitCount = f->m_nBitCount;
            m_formatViewState.push_back(s);
        }
    }
    m_bBufferValid = false;
    update();
}

// The three arguments are ignored: each update recomputes the geometry and discards the buffer.
// Margins come first because the scroll ranges include them.
void CCursorView::OnUpdate(CView*, intptr_t, CObject*) {
    CenterImage();
    UpdateScrollBars();
    m_bBufferValid = false;
    update();
}

// Takes off only bars that are visible now, so the result changes when UpdateScrollBars shows or
// hides one. It is never negative, even in a tiny window.
QSize CCursorView::ClientSize() const {
    int w = width(), h = height();
    if (m_pVScroll->isVisible()) w -= m_pVScroll->width();
    if (m_pHScroll->isVisible()) h -= m_pHScroll->height();
    return QSize(std::max(w, 0), std::max(h, 0));
}

// A hidden bar counts as 0 whatever value it still holds, since the picture then fits in that
// direction.
QPoint CCursorView::ScrollPos() const {
    return QPoint(m_pHScroll->isVisible() ? m_pHScroll->value() : 0, m_pVScroll->isVisible() ? m_pVScroll->value() : 0);
}

void CCursorView::ScrollTo(QPoint p) {
    m_pHScroll->setValue(p.x());
    m_pVScroll->setValue(p.y());
}

void CCursorView::CenterImage() {
    const CCursorObject* format = GetCurrentObject();
    if (!format) return;
    const QSize client = ClientSize();
    m_nMarginX = editor::CenterMargin(client.width(), format->m_nWidth * m_nZoom);
    m_nMarginY = editor::CenterMargin(client.height(), format->m_nHeight * m_nZoom);
}

void CCursorView::UpdateScrollBars() {
    const CCursorObject* format = GetCurrentObject();
    if (!format) return;
    // This is the size of the zoomed picture alone, kept for the saved view state; the bars'
    // ranges come from the needs computed next, which include the margins.
    m_sizeScroll =
        QSize(format->m_nWidth * m_nZoom + editor::kScrollExtra, format->m_nHeight * m_nZoom + editor::kScrollExtra);
    // The margins grow with a larger window, so the scroll size is that of the image at its margins.
    const int needW = m_nMarginX + format->m_nWidth * m_nZoom + editor::kScrollExtra - editor::kMinMargin;
    const int needH = m_nMarginY + format->m_nHeight * m_nZoom + editor::kScrollExtra - editor::kMinMargin;
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    bool showH = needW > width(), showV = needH > height();
    // A bar in one direction takes room from the other. In a 300 by 300 view with 16 pixel bars, a
    // need of 310 by 290 shows the horizontal bar, which leaves 284 in height, so the vertical bar
    // is needed as well.
    if (showH && !showV) showV = needH > height() - sb;
    if (showV && !showH) showH = needW > width() - sb;
    m_pHScroll->setVisible(showH);
    m_pVScroll->setVisible(showV);
    const int cw = width() - (showV ? sb : 0), ch = height() - (showH ? sb : 0);
    m_pHScroll->setGeometry(0, height() - sb, std::max(cw, 0), sb);
    m_pVScroll->setGeometry(width() - sb, 0, sb, std::max(ch, 0));
    // The range is just the part that does not fit: a need of 500 in a width of 284 scrolls from 0
    // to 216, and a picture that fits gets an empty range.
    m_pHScroll->setRange(0, std::max(needW - cw, 0));
    m_pVScroll->setRange(0, std::max(needH - ch, 0));
    m_pHScroll->setPageStep(std::max(cw, 1));
    m_pVScroll->setPageStep(std::max(ch, 1));
    // One step is one image pixel at zoom 8 and above; below that it stays at 8 screen pixels, so
    // at zoom 2 it moves four image pixels.
    m_pHScroll->setSingleStep(std::max(m_nZoom, 8));
    m_pVScroll->setSingleStep(std::max(m_nZoom, 8));
}

// A zoom outside kMinZoom..kMaxZoom is brought to the nearer bound. While m_bAutoZoom is set, the
// next resize replaces the zoom chosen here.
void CCursorView::SetZoom(int zoom) {
    m_nZoom = std::clamp(zoom, editor::kMinZoom, editor::kMaxZoom);
    CenterImage();
    if (CCursorDoc* doc = GetDoc()) doc->UpdateAllViews(nullptr);
    UpdateStatusBar();
}

void CCursorView::FitZoomToWindow() {
    const CCursorObject* format = GetCurrentObject();
    if (!format) return;
    const QSize client = ClientSize();
    const int zoom = editor::FitZoom(client.width(), client.height(), format->m_nWidth, format->m_nHeight);
    // An unchanged zoom stops here, which spares the update of the document's views.
    if (zoom == m_nZoom) return;
    SetZoom(zoom);
}

void CCursorView::resizeEvent(QResizeEvent*) {
    if (m_bAutoZoom) {
        if (const CCursorObject* format = GetCurrentObject()) {
            const QSize client = ClientSize();
            m_nZoom = editor::FitZoom(client.width(), client.height(), format->m_nWidth, format->m_nHeight);
        }
    }
    CenterImage();
    UpdateScrollBars();
    // The bars may just have appeared or gone, which changes ClientSize, so the margins are worked
    // out a second time for the room that is really left.
    CenterImage();
    m_bBufferValid = false;
    update();
}

// The point is both input and output: it comes back as the corner of the image pixel that was hit,
// in zoomed pixels from the picture's origin, so pixel 3 at zoom 8 gives 24. It is overwritten
// even when the result is false. The scroll position is not added here, so the caller must have
// done so.
bool CCursorView::IsPointInImage(QPoint& p) const {
    const CCursorObject* format = GetCurrentObject();
    if (!format) return false;
    const editor::ImageHit hit =
        editor::HitImage(p.x(), p.y(), m_nMarginX, m_nMarginY, m_nZoom, format->m_nWidth, format->m_nHeight);
    p = QPoint(hit.x * m_nZoom, hit.y * m_nZoom);
    return hit.inside;
}

// In widget coordinates, with the scroll position taken off. The rectangle is one pixel larger
// than the zoomed picture each way: 32 pixels at zoom 8 give 257.
QRect CCursorView::ImageScreenRect() const {
    const CCursorObject* format = GetCurrentObject();
    if (!format) return {};
    const QPoint s = ScrollPos();
    return QRect(m_nMarginX - s.x(), m_nMarginY - s.y(), format->m_nWidth * m_nZoom + 1,
                 format->m_nHeight * m_nZoom + 1);
}

// With placement true a minimized frame is not turned away by the first test; a maximized one is
// left alone in either case.
void CCursorView::FitFrameWindow(bool placement) {
    CMDIChildWnd* frame = GetParentFrame();
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (!area) return;
    if (!placement && frame->isMinimized()) return;
    const Rect r = GetChildPlacementRect(area, false);
    const int n = CountChildFrames(area);
    Rect cell = r;
    // A single child, or organisation type 0, takes the whole placement rectangle; otherwise the
    // frame gets the cell that belongs to its index among the children.
    if (n > 1 && g_settings.WindowOrganizationType != 0)
        cell = editor::FitFrameCell(r, n, GetChildPlacementIndex(area, this));
    if (frame->isMaximized()) return;
    frame->setGeometry(orv::ToQRect(cell));
}

void CCursorView::PlaceFrame(bool activate) {
    FitFrameWindow(false);
    if (activate)
        if (CMDIChildWnd* frame = GetParentFrame(); frame && frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
}

// ---------------------------------------------------------------------------------------------
// Per-format view state

void CCursorView::SaveFormatViewState() {
    // Must run while m_nCurrentImage still names the format being left. Animated cursors and
    // indexes without an entry are passed over.
    if (IsAnimated() || m_nCurrentImage < 0 || m_nCurrentImage >= static_cast<int>(m_formatViewState.size())) return;
    FormatViewState& s = m_formatViewState[static_cast<size_t>(m_nCurrentImage)];
    const CCursorObject* f = GetCurrentObject();
    s.bSaved = true;
    s.nMarginX = m_nMarginX, s.nMarginY = m_nMarginY;
    s.sizeScroll = m_sizeScroll;
    s.ptScroll = ScrollPos();
    s.nZoom = m_nZoom;
    s.rectClient = ClientSize();
    if (f) s.nWidth = f->m_nWidth, s.nHeight = f->m_nHeight, s.nBitCount = f->m_nBitCount;
}

void CCursorView::RestoreFormatViewState() {
    if (IsAnimated()) return;
    const bool has = m_nCurrentImage >= 0 && m_nCurrentImage < static_cast<int>(m_formatViewState.size());
    const FormatViewState* s = has ? &m_formatViewState[static_cast<size_t>(m_nCurrentImage)] : nullptr;
    const CCursorObject* format = GetCurrentObject();
    const QSize client = ClientSize();
    // With automatic zoom a saved state is ignored and the picture is fitted again, just as for a
    // format that has no saved state.
    if (s && s->bSaved && !m_bAutoZoom) {
        m_nZoom = s->nZoom;
        // Saved margins are right only for the client size they were computed for; after a resize
        // the picture is centred afresh at the saved zoom.
        if (s->rectClient != client) {
            CenterImage();
        } else {
            m_nMarginX = s->nMarginX, m_nMarginY = s->nMarginY;
        }
        UpdateScrollBars();
        // Comes after UpdateScrollBars because a scroll bar clamps its value to its range, and
        // until then the range is that of the previous format.
        ScrollTo(s->ptScroll);
    } else {
        if (format) m_nZoom = editor::FitZoom(client.width(), client.height(), format->m_nWidth, format->m_nHeight);
        CenterImage();
        UpdateScrollBars();
    }
    m_bBufferValid = false;
    update();
}

// ---------------------------------------------------------------------------------------------
// Lists

CIconFormatListBox* CCursorView::GetFormatListBox() const {
    // The frame's class decides which list exists: static cursor frames have a format list and a
    // combo box, animated ones a frame list. The getter that does not fit returns null, so callers
    // must test the result.
    auto* frame = dynamic_cast<CCursorDocMDI*>(GetParentFrame());
    return frame ? frame->FormatList() : nullptr;
}

CAniFrameListBox* CCursorView::GetFrameListBox() const {
    auto* frame = dynamic_cast<CAniDocMDI*>(GetParentFrame());
    return frame ? frame->FrameList() : nullptr;
}

QComboBox* CCursorView::GetFormatCombo() const {
    auto* frame = dynamic_cast<CCursorDocMDI*>(GetParentFrame());
    return frame ? frame->FormatCombo() : nullptr;
}

// Selects the first row but leaves m_nCurrentImage alone, so the caller must have set it to 0, as
// OnInitialUpdate does.
void CCursorView::FillImageList() {
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    if (IsAnimated()) {
        if (CAniFrameListBox* list = GetFrameListBox()) {
            list->Fill(doc->GetImageCount());
            list->SelectOnly(0);
        }
        return;
    }
    if (QComboBox* combo = GetFormatCombo()) {
        // Clearing and filling a combo box emits index changes; blocked, they cannot be taken for
        // a choice by the user.
        const QSignalBlocker block(combo);
        combo->clear();
        for (int i = 0; i < doc->GetImageCount(); ++i) combo->addItem(orv::ToQString(doc->GetImage(i)->m_strName));
        combo->setCurrentIndex(0);
    }
    if (CIconFormatListBox* list = GetFormatListBox()) {
        list->Fill(doc->GetImageCount());
        const QSignalBlocker block(list);
        list->setCurrentRow(0);
    }
}

// Only repaints what is there. When the number of images changes the lists have to be filled
// again, as MoveFrames does.
void CCursorView::RefreshImageLists() {
    if (g_pMainFrame)
        if (auto* preview = g_pMainFrame->findChild<QDockWidget*>(QStringLiteral("Preview"));
            preview && preview->widget())
            preview->widget()->update();
    if (CAniFrameListBox* list = GetFrameListBox()) list->viewport()->update();
    if (CIconFormatListBox* list = GetFormatListBox()) list->viewport()->update();
}

QImage CCursorView::PreviewPicture() const {
    const CCursorObject* f = GetCurrentObject();
    if (!f) return {};
    QImage picture(f->m_nWidth, f->m_nHeight, QImage::Format_RGB32);
    // The picture has no alpha channel and starts with undefined pixels, so it is filled before
    // the cursor is drawn over it.
    picture.fill(ColorRefToQColor(g_settings.PreviewColor));
    cursorpaint::Draw(picture, *f, 0, 0);
    return picture;
}

void CCursorView::RefreshViews() {
    RefreshImageLists();
    if (CCursorDoc* doc = GetDoc()) doc->UpdateAllViews(this);
}

int CCursorView::FindFormat(int cx, int cy, int bitCount) const {
    const CCursorDoc* doc = GetDoc();
    return doc ? editor::IndexOfFormat(*doc, cx, cy, bitCount) : -1;
}

void CCursorView::OnListSelectionChanged() { SelectFromLists(true); }

void CCursorView::OnImageListSelChange() { SelectFromLists(false); }

// The flag tells which control the user changed; that one is read and the other is made to follow.
// An animated cursor has only its frame list, and the flag is not used.
void CCursorView::SelectFromLists(bool fromCombo) {
    EndHotSpotMode();
    if (IsAnimated()) {
        CAniFrameListBox* list = GetFrameListBox();
        const std::vector<int> sel = list ? list->SelectedRows() : std::vector<int>();
        // With several frames selected the first of them is shown. An empty selection keeps the
        // current frame.
        if (!sel.empty() && sel.front() != m_nCurrentImage) {
            m_nCurrentImage = sel.front();
            OnUpdate(nullptr, 0, nullptr);
        }
        RefreshImageLists();
        return;
    }
    // The combo box and the format list show the same choice: the other one follows.
    QComboBox* combo = GetFormatCombo();
    CIconFormatListBox* list = GetFormatListBox();
    if (fromCombo ? !combo : !list) return;
    const int index = fromCombo ? combo->currentIndex() : list->currentRow();
    // An index of -1 means that the control has no choice. An unchanged index ends here too, so
    // the saved state is not rewritten for nothing.
    if (index < 0 || index == m_nCurrentImage) return;
    if (fromCombo && list) {
        // Blocked, so that the change made here does not come back as a second selection.
        const QSignalBlocker block(list);
        list->setCurrentRow(index);
    } else if (!fromCombo && combo) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    }
    SaveFormatViewState();
    m_nCurrentImage = index;
    RestoreFormatViewState();
    RefreshImageLists();
}

// Moves or copies frames so that they stand before the frame at target, in the order given. The
// indexes must be ascending, because the move takes them from the back; those out of range are
// skipped.
void CCursorView::MoveFrames(const std::vector<int>& indexes, int target, bool copy) {
    CAniFrameListBox* list = GetFrameListBox();
    CCursorDoc* doc = GetDoc();
    if (!list || !doc || indexes.empty()) return;
    // Done before the list changes, while m_nCurrentImage still points at the frame that holds the
    // selection.
    DropFloatingSelection();
    CursorObjectList& frames = doc->m_arrImages;
    const int count = static_cast<int>(frames.size());
    CursorObjectList moving;
    if (copy) {
        // Copies are new objects built from the rendered images; a frame that cannot be rendered
        // is left out. Nothing is removed, so target needs no correction.
        for (const int i : indexes) {
            if (i < 0 || i >= count) continue;
            const CCursorObject& source = *frames[static_cast<size_t>(i)];
            std::unique_ptr<CIconImage> rendered = source.RenderIconImage();
            if (!rendered) continue;
            moving.push_back(std::make_unique<CCursorObject>(*rendered));
        }
    } else {
        // Going backwards keeps the smaller indexes valid after each removal, and target drops by
        // one for each frame taken from before it. With A B C D E, indexes 1 and 3 and target 5, D
        // and then B are taken, target becomes 3, and the result is A C E B D with rows 3 and 4
        // selected.
        for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
            if (*it < 0 || *it >= static_cast<int>(frames.size())) continue;
            moving.insert(moving.begin(), std::move(frames[static_cast<size_t>(*it)]));
            frames.erase(frames.begin() + *it);
            if (*it < target) --target;
        }
        target = std::max(target, 0);
    }
    // A target past the end appends the frames.
    const int at = std::min(target, static_cast<int>(frames.size()));
    std::vector<int> selected;
    for (size_t k = 0; k < moving.size(); ++k) {
        frames.insert(frames.begin() + at + static_cast<int>(k), std::move(moving[k]));
        selected.push_back(at + static_cast<int>(k));
    }
    list->Fill(doc->GetImageCount());
    list->SelectRows(selected);
    // The first inserted frame becomes the current one; when none was inserted the view goes back
    // to frame 0.
    m_nCurrentImage = selected.empty() ? 0 : selected.front();
    SetModified(true);
    UpdateStatusBar();
    OnUpdate(nullptr, 0, nullptr);
    RefreshImageLists();
    // The caption names the first frame's size and depth.
    if (CMDIChildWnd* frame = GetParentFrame()) frame->OnUpdateFrameTitle();
}

// ---------------------------------------------------------------------------------------------
// Hot spot

void CCursorView::EndHotSpotMode() {
    if (!m_bSetHotSpotMode) return;
    m_bSetHotSpotMode = false;
    update();
}

// The position is in pixels of the current image and is stored as 16-bit values. How far it
// spreads depends on the kind of cursor.
void CCursorView::SetHotSpotAt(int x, int y) {
    CCursorDoc* doc = GetDoc();
    CCursorObject* current = GetCurrentObject();
    if (!doc || !current) return;
    const auto hx = static_cast<uint16_t>(x), hy = static_cast<uint16_t>(y);
    for (int i = 0; i < doc->GetImageCount(); ++i) {
        CCursorObject* f = doc->GetImage(i);
        CIconImage& icon = f->m_iconImage;
        // Another format of a static cursor follows only if it has the same size and its hot spot
        // is still 0,0. With two 32 by 32 formats at 0,0, setting 5,7 changes both; setting 6,7
        // afterwards changes only the current one.
        const bool sameSizeAtOrigin = f->m_nWidth == current->m_nWidth && f->m_nHeight == current->m_nHeight &&
                                      icon.m_wHotSpotX == 0 && icon.m_wHotSpotY == 0;
        if (IsAnimated()) {
            // Every frame takes it, scaled to its size so that it stays inside a smaller picture,
            // and so does each other size a frame carries.
            icon.m_wHotSpotX = ScaleHotSpot(hx, current->m_nWidth, f->m_nWidth);
            icon.m_wHotSpotY = ScaleHotSpot(hy, current->m_nHeight, f->m_nHeight);
            icon.ScaleHotSpotToOtherImages(hx, hy, current->m_nWidth, current->m_nHeight);
        } else if (f == current || sameSizeAtOrigin) {
            icon.m_wHotSpotX = hx, icon.m_wHotSpotY = hy;
        }
    }
    update();
    SetModified(true);
    m_nHotSpotFlash = 10;
    UpdateCursorShape();
    RefreshImageLists();
}

// ---------------------------------------------------------------------------------------------
// Floating selection

void CCursorView::DropFloatingSelection() {
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    if (!doc || !f || !f->m_bSelectionActive) return;
    // With both bitmaps present the selection has been lifted and dropping it changes pixels.
    // Otherwise it is only a rectangle, and no undo step is needed.
    const bool hasPair = f->m_pFloatImage && f->m_pFloatMask;
    CAniFrameListBox* list = GetFrameListBox();
    // With more than one frame selected in the list, no undo step is pushed here.
    if (hasPair && !(list && list->SelectedRows().size() > 1)) f->PushUndo();
    f->DropFloatingSelection();
    // Coordinates of -1 mean no selection; OnLivePreview tests left for this.
    f->m_rcSelection = Rect(-1, -1, -1, -1);
    if (hasPair) {
        RefreshImageLists();
        doc->UpdateAllViews(nullptr);
    } else {
        InvalidateView();
    }
}

void CCursorView::DropAllFloatingSelections() {
    CCursorDoc* doc = GetDoc();
    if (!doc) return;
    const CUndoGroup oneStep;  // one undo takes back the drops of every frame
    for (int i = 0; i < doc->GetImageCount(); ++i) {
        CCursorObject* f = doc->GetImage(i);
        if (!f->m_bSelectionActive) continue;
        // A selection that is only a rectangle changes no pixels when dropped, so it adds nothing
        // to the undo group.
        if (f->m_pFloatImage && f->m_pFloatMask) f->PushUndo();
        f->DropFloatingSelection();
        f->m_rcSelection = Rect(-1, -1, -1, -1);
    }
    RefreshImageLists();
    InvalidateView();
}

// Stamps the lifted pixels into the picture at their present place and keeps them floating, so
// they can be moved on and stamped again. A selection not yet lifted is ignored.
void CCursorView::ApplyFloatingSelection() {
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    if (!doc || !f || !f->m_bSelectionActive || !f->m_pFloatImage || !f->m_pFloatMask) return;
    f->PushUndo();
    const Rect& s = f->m_rcSelection;
    f->ComposeFloating(s.left, s.top, s.right, s.bottom, f->m_bmpImage, f->m_bmpMask, f->m_pFloatImage.get(),
                       f->m_pFloatMask.get(), g_settings.TransparentCopy != 0, orv::CursorBackgroundColor(), false,
                       f->m_bBehindImage);
    RefreshImageLists();
    doc->UpdateAllViews(nullptr);
}

void CCursorView::MoveFloatingSelection(int dx, int dy, bool stamp) {
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    if (!doc || !f || !f->m_bSelectionActive) return;
    if (f->m_pFloatImage && f->m_pFloatMask) {
        // Stamping before the offset leaves a copy at the old place. On the first move of a plain
        // rectangle stamp has no effect, since the pixels are only being lifted then.
        if (stamp) ApplyFloatingSelection();
    } else {
        // Lifting the selection changes the format: one undo step, as for a drag with the mouse.
        f->PushUndo();
        // Taken by value, because the call that follows works on the same object that holds the
        // rectangle.
        const Rect s = f->m_rcSelection;
        doc->FloatSelection(s.left, s.top, s.right, s.bottom, false, m_nCurrentImage);
    }
    // Only the rectangle moves; the picture takes the pixels when the selection is stamped or
    // dropped. Nothing here keeps the rectangle within the image.
    f->m_rcSelection.Offset(dx, dy);
    ShowSelectionStatus(nullptr);
    RefreshImageLists();
    doc->UpdateAllViews(nullptr);
    SetModified(true);
}

// Changes only the flag that ApplyFloatingSelection hands to the composition. The picture's own
// pixels stay as they are, so no undo step is pushed.
void CCursorView::SetFloatingBehind() {
    CCursorObject* f = GetCurrentObject();
    if (!f || !f->m_pFloatImage || f->m_bBehindImage) return;
    f->m_bBehindImage = true;
    RefreshImageLists();
    InvalidateView();
}

void CCursorView::SetFloatingInFront() {
    CCursorObject* f = GetCurrentObject();
    if (!f || !f->m_pFloatImage || !f->m_bBehindImage) return;
    f->m_bBehindImage = false;
    RefreshImageLists();
    InvalidateView();
}

// ---------------------------------------------------------------------------------------------
// Tool call-backs

void CCursorView::GetGradientExtent(int& from, int& to, int& from2, int& to2) const {
    from = m_nGradFrom, to = m_nGradTo, from2 = m_nGradFrom2, to2 = m_nGradTo2;
}

// A number outside the tool range is ignored and the present tool stays. The choice holds for this
// view only; g_nCurrentTool is not changed.
void CCursorView::SetCurrentTool(int tool) {
    if (tool < 0 || tool >= kDrawToolCount) return;
    m_nTool = tool;
    UpdateCursorShape();
}

void CCursorView::SetToolBounds(const Rect* r) {
    if (!r) {
        const CCursorObject* f = GetCurrentObject();
        if (!f) return;
        m_nGradFrom = 0, m_nGradTo = f->m_nHeight - 1, m_nGradFrom2 = 0, m_nGradTo2 = f->m_nWidth - 1;
        return;
    }
    // Mode 1 runs from top to bottom and mode 2 from left to right, both in the first pair. Mode 3
    // needs both directions: the vertical one in the first pair, the horizontal one in the second.
    // Other modes leave the extents as they were.
    switch (m_nFillMode) {
        case 1:
            m_nGradFrom = r->top, m_nGradTo = r->bottom;
            break;
        case 2:
            m_nGradFrom = r->left, m_nGradTo = r->right;
            break;
        case 3:
            m_nGradFrom = r->top, m_nGradTo = r->bottom, m_nGradFrom2 = r->left, m_nGradTo2 = r->right;
            break;
        default:
            break;
    }
}

// A plain update would repaint from the existing buffer; clearing the flag marks its contents as
// out of date after a change of pixels.
void CCursorView::InvalidateView() {
    m_bBufferValid = false;
    update();
}

// Paints at once instead of waiting for the event loop, as update does.
void CCursorView::UpdateNow() { repaint(); }

void CCursorView::CaptureMouse(bool capture) {
    if (capture) {
        // The release below is tied to this view being the grabber, so it cannot end a grab held
        // by another widget.
        grabMouse();
    } else if (QWidget::mouseGrabber() == this) {
        releaseMouse();
    }
}

// ---------------------------------------------------------------------------------------------
// Live preview of the adjustment dialogs

void CCursorView::OnLivePreview(int kind, const int* values) {
    CCursorObject* f = GetCurrentObject();
    if (!values || kind < 1 || kind > 3 || !f || !f->m_bAlpha) return;
    // Each call starts again from the stored state, so that successive slider values replace one
    // another instead of adding up. The target is chosen only after this.
    f->RestorePreviewState(false);
    // Kind 3 adjusts the mask, kinds 1 and 2 the image. If a selection is floating, its own
    // bitmaps are adjusted instead and the picture beneath stays as it is.
    DeviceBitmap* target = kind == 3 ? &f->m_bmpMask : &f->m_bmpImage;
    if (f->m_bSelectionActive && f->m_pFloatImage && f->m_pFloatMask)
        target = kind == 3 ? f->m_pFloatMask.get() : f->m_pFloatImage.get();
    DeviceBitmap part;
    const bool plainSelection = f->m_bSelectionActive && !f->m_pFloatImage && f->m_rcSelection.left >= 0;
    // For a selection not yet lifted, the area is cut out, adjusted and put back, which leaves the
    // pixels around it alone. The selection includes its right and bottom edges: left 2 and right
    // 5 are four columns.
    if (plainSelection) part = CopyBitmapRect(*target, InclusiveToRect(f->m_rcSelection));
    DeviceBitmap& work = plainSelection ? part : *target;
    ApplyAdjustmentValues(kind, values, work, work);
    if (plainSelection) BlitBitmapAt(*target, part, f->m_rcSelection.left, f->m_rcSelection.top);
    InvalidateView();
    RefreshViews();
}

// Walks up from the widget, itself included, to the nearest child frame. That frame decides: if
// its active view is of another kind the result is null, and the search goes no further up.
CCursorView* CursorViewOf(QWidget* widget) {
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(w)) return dynamic_cast<CCursorView*>(frame->GetActiveView());
    return nullptr;
}
