/*
 * Shows one document's picture and turns commands, mouse and keys into zooming, selecting,
 * editing, printing and saving. AddCommands binds the command ids to handlers. The edits here push
 * an undo step, put the new picture in the document and end in FinishEdit, which copies it to the
 * current layer and has the views updated. OnUpdate then refits the scroll bars, and paintEvent
 * draws from a fresh Geometry(), with RenderPart sampling the visible part. The modified flag and
 * the undo history are kept in step by NoteSavedStep, which has to run before the history moves.
 */
#include "imagedoc/DibView.h"

#include "app/FileDialogs.h"
#include "devices/AppPrinter.h"
#include "devices/PrintJob.h"
#include "fullscreen/FullScreenWnd.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDockWidget>
#include <QMimeData>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLayout>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <climits>
#include <cstring>
#include <vector>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/ImageHandover.h"
#include "settings/Language.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "bars/MenuResource.h"
#include "app/OrvanetApp.h"
#include "bars/PopupMenus.h"
#include "app/VantrelMDI.h"
#include "app/WindowArrangement.h"
#include "formats/Jpeg2000File.h"
#include "formats/PngFile.h"
#include "platform/core/BusyCursor.h"
#include "formats/PsdWrite.h"
#include "image/BmpFile.h"
#include "image/ColorAdjust.h"
#include "image/ConvolutionFilters.h"
#include "image/DibRows.h"
#include "image/CropCanvas.h"
#include "image/Filmstrip.h"
#include "image/FloodFill.h"
#include "formats/PsdLayers.h"
#include "imagedoc/AddToLibrarian.h"
#include "imagedoc/DibDoc.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/ImageClipboard.h"
#include "tools/DrawTool.h"
#include "cursor/CursorObject.h"
#include "imagedoc/ImagePrinting.h"
#include "imagedoc/OverwriteImageDlg.h"
#include "imagedoc/dialogs/Jp2OptionsDlg.h"
#include "ui/PictureImport.h"
#include "platform/CmdUI.h"
#include "platform/MDIChildWnd.h"
#include "platform/ProfileStore.h"
#include "ui/AppCursors.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/DibImage.h"
#include "ui/DrawUtil.h"
#include "util/Texts.h"

using imagedoc::ViewGeometry;

namespace {

// Command ids of the view.
constexpr int kCmdZoomIn = 32971, kCmdZoomOut = 32972, kCmdNormal = 33039, kCmdBestFit = 33040, kCmdMaximized = 33041;
constexpr int kCmdSelectionMode = 32868, kCmdMoveMode = 32867, kCmdTransparentMode = 33368;
constexpr int kCmdCrop = 32863, kCmdSelectAll = 33149, kCmdUndo = 57643, kCmdUndoAlt = 32811, kCmdRedo = 57644,
              kCmdRedoAlt = 32925, kCmdLastFilter = 32967, kCmdInvert = 32849;
constexpr int kCmdCopy = 32833, kCmdCopyPopup = 57634, kCmdCopyAlpha = 33364;
constexpr int kCmdStaticFromSelection = 32862, kCmdAnimatedFromSelection = 33325, kCmdNewCursorProject = 57600;
constexpr int kCmdRevert = 33372, kCmdSaveFilmstrip = 33389;
constexpr int kCmdPrint = 57607, kCmdPrintOptions = 32900, kCmdPrintPreview = 57609;
constexpr int kCmdLocalToolbar = 33259, kCmdHideToolbar = 33008;
constexpr int kCmdLayersLeft = 32865, kCmdLayersRight = 32866;
constexpr int kCmdLibrarian = 33254, kCmdAddToLibrarian = 32770;
// Filter commands by filter number 1..12.
constexpr int kFilterCommands[12] = {32965, 32964, 32957, 32956, 32962, 32963, 32959, 32961, 32954, 32955, 32958, 32960};
// Pixels that one Page Up or Page Down moves the vertical bar, whatever the height of the window;
// the bar's own page step follows the window instead.
constexpr int kPageScroll = 240;

QString StatusText(uint32_t id, std::initializer_list<orv::TextArg> args) {
    return orv::ToQString(orv::FormatText(orv::LoadString(id), args));
}

// The poster width first proposed: 80 for language 2, which PrintSettings reports as French, and
// 30 for the others.
int PosterWidthForLanguage() { return g_nAppLanguage == 2 ? 80 : 30; }

// Copies the layer field by field. A field added to CPsdLayer has to be added here too, or it is
// lost when OnInitialUpdate rebuilds the layer list of a Photoshop file.
std::unique_ptr<CPsdLayer> CloneLayer(const CPsdLayer& src) {
    auto copy = std::make_unique<CPsdLayer>();
    copy->m_dibImage = src.m_dibImage;
    copy->m_rcLayer = src.m_rcLayer;
    copy->m_nOpacity = src.m_nOpacity;
    copy->m_strName = src.m_strName;
    copy->m_strBlendKey = src.m_strBlendKey;
    return copy;
}

}  // namespace

// One value shared by all views, so a filter used in one window can be repeated in another. It
// starts at -1; Last Filter asks for a number above 0 and so stays disabled until a filter has
// been asked for.
int& LastImageFilter() {
    static int last = -1;
    return last;
}

CDibView::CDibView() {
    setFocusPolicy(Qt::StrongFocus);
    // Move events are wanted with no button down as well: the pointer shape and the pixel position
    // in the status bar follow the pointer.
    setMouseTracking(true);
    // Qt does not clear the widget before painting, so paintEvent has to cover the whole area
    // itself: the picture, the bands around it and the corner between the scroll bars.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 48);
    // The value comes from the settings and is used as display mode 0, 1 or 2; a stored 7, say,
    // becomes 2.
    m_nDisplayMode = std::clamp(g_settings.DefaultImageSize, 0, 2);
    m_pHScroll = new QScrollBar(Qt::Horizontal, this);
    m_pVScroll = new QScrollBar(Qt::Vertical, this);
    m_pHScroll->hide();
    m_pVScroll->hide();
    for (QScrollBar* bar : {m_pHScroll, m_pVScroll}) {
        bar->setSingleStep(10);
        // The bars hold the scroll position themselves. A change of value needs a repaint and
        // nothing more, since paintEvent reads the position through Geometry().
        connect(bar, &QScrollBar::valueChanged, this, [this] { update(); });
    }
    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(170);
    connect(m_pTimer, &QTimer::timeout, this, [this] {
        if (HasSelection() && !m_bDragging && isVisible()) {
            // The phase counts in pen widths. The dash pattern of DrawSelectionFrame repeats after
            // 2 + 2 = 4 of them, so going from 7 back to 0 completes two whole patterns and the
            // moving dashes do not jump.
            m_nAntsPhase = (m_nAntsPhase + 1) % 8;
            update();
        }
    });
    AddCommands();
}

CDibView::~CDibView() {
    // A viewer showing this view's picture closes first: the picture goes with the view.
    if (g_pMainFrame && g_pMainFrame->FullScreenViewer() && g_pMainFrame->FullScreenViewer()->Shows(m_pFullScreenPicture))
        g_pMainFrame->SetFullScreenViewer(nullptr);
    LeavePaintTools();
}

void CDibView::OnFullScreen() {
    CDibDoc* doc = GetDoc();
    // One full screen viewer at a time: with one open, or without a picture, the command does
    // nothing.
    if (!g_pMainFrame || g_pMainFrame->IsFullScreenViewerOpen() || !doc || !doc->HasImage()) return;
    // The opening starts from a 40 x 40 square in the middle of the view.
    const QRect start(mapToGlobal(rect().center()) - QPoint(20, 20), QSize(40, 40));
    // The viewer is given the address of the document's own picture, so it must not outlive that
    // picture. The address is kept in m_pFullScreenPicture, by which the destructor finds out
    // whether the open viewer is showing it.
    if (CFullScreenWnd* viewer = OpenDibFullScreen(&doc->m_dib, start, g_pMainFrame, m_nDisplayMode)) {
        g_pMainFrame->SetFullScreenViewer(viewer);
        m_pFullScreenPicture = &doc->m_dib;
    }
}

// Null when the view has no document or one of another class, so callers test the result before
// using it.
CDibDoc* CDibView::GetDoc() const { return dynamic_cast<CDibDoc*>(GetDocument()); }

// Null when the view sits in a frame other than a CDibLayersFrame; the layer code then goes on
// without a list.
CDibLayersBar* CDibView::LayersBar() const {
    auto* frame = dynamic_cast<CDibLayersFrame*>(GetParentFrame());
    return frame ? frame->LayersBar() : nullptr;
}

// Binds each command to its handler and, for most, to an updater that sets its enabled state and
// tick. Several handlers repeat the test of their updater, because HandleKey and the mouse's side
// buttons call onCommand without asking IsCommandEnabled first.
void CDibView::AddCommands() {
    addCommand(kCmdZoomIn, [this] { SetZoom(imagedoc::StepZoom(m_nZoom, true)); });
    addCommand(kCmdZoomOut, [this] { SetZoom(imagedoc::StepZoom(m_nZoom, false)); });
    // Zooming is offered in display mode 0 alone, where the zoom decides the size shown. Zooming
    // in ends at 1600 and zooming out at 25.
    addUpdate(kCmdZoomIn, [this](CCmdUI& ui) { ui.Enable(m_nDisplayMode == 0 && m_nZoom != 1600); });
    addUpdate(kCmdZoomOut, [this](CCmdUI& ui) { ui.Enable(m_nDisplayMode == 0 && m_nZoom != 25); });
    // The position in this array is the value stored in m_nDisplayMode, so the order must not
    // change.
    const int modes[3] = {kCmdNormal, kCmdBestFit, kCmdMaximized};
    for (int mode = 0; mode < 3; ++mode) {
        addCommand(modes[mode], [this, mode] { SetDisplayMode(mode); });
        addUpdate(modes[mode], [this, mode](CCmdUI& ui) {
            ui.Enable(true);
            ui.SetCheck(m_nDisplayMode == mode ? 1 : 0);
        });
    }
    // The position here is the value of m_nMouseMode that the mouse handlers test: 0 selects, 1
    // drags the picture, 2 picks the transparent colour.
    const int mouseModes[3] = {kCmdSelectionMode, kCmdMoveMode, kCmdTransparentMode};
    for (int mode = 0; mode < 3; ++mode) {
        addCommand(mouseModes[mode], [this, mode] {
            // The tool is left before the mode is set: while m_nTool is above 0, mousePressEvent
            // offers the press to the tool first, and the tick below needs m_nTool to be negative.
            LeavePaintTools();
            m_nMouseMode = mode;
            unsetCursor();
        });
        addUpdate(mouseModes[mode], [this, mode](CCmdUI& ui) {
            ui.Enable(true);
            ui.SetCheck(m_nTool < 0 && m_nMouseMode == mode ? 1 : 0);
        });
    }
    for (const int side : {kCmdLayersLeft, kCmdLayersRight}) {
        const bool left = side == kCmdLayersLeft;
        addCommand(side, [this, left] {
            // Setting 0 is the left side and anything else the right. The comparison asks whether
            // the bar is already on the wanted side; if so, neither the setting nor the layout is
            // touched.
            if ((g_settings.PosDibLayersBar == 0) == left) return;
            g_settings.PosDibLayersBar = left ? 0 : 1;
            if (auto* frame = dynamic_cast<CDibLayersFrame*>(GetParentFrame())) frame->PlaceBar(left);
        });
        addUpdate(side, [this, left](CCmdUI& ui) {
            CDibLayersBar* bar = LayersBar();
            ui.Enable(bar && bar->isVisible());
            ui.SetCheck((g_settings.PosDibLayersBar == 0) == left ? 1 : 0);
        });
    }
    addCommand(kCmdSelectAll, [this] {
        if (CDibDoc* doc = GetDoc(); doc && doc->HasImage()) SetSelection(QRect(0, 0, doc->m_nWidth, doc->m_nHeight));
    });
    addCommand(kCmdCrop, [this] {
        CDibDoc* doc = GetDoc();
        if (!doc || !HasSelection()) return;
        // Crop is given QRect's inclusive edges: a selection 10 pixels wide from column 5 passes 5
        // and 14, not 15.
        CDIB copy(doc->m_dib);
        // A crop that fails leaves no undo step and no change behind.
        if (!copy.Crop(m_rcSelection.left(), m_rcSelection.top(), m_rcSelection.right(), m_rcSelection.bottom())) return;
        // The step is pushed while the document still has the uncropped picture; after SetDib it
        // would be too late.
        PushUndo();
        doc->SetDib(copy);
        FinishEdit(true);
    });
    addUpdate(kCmdCrop, [this](CCmdUI& ui) { ui.Enable(HasSelection()); });
    for (const int id : {kCmdUndo, kCmdUndoAlt}) {
        addCommand(id, [this] {
            CDibDoc* doc = GetDoc();
            if (!doc || !m_undo.CanUndo()) return;
            // Settles whether the step now shown is the one in the file before the history moves
            // off it; ShowUndoStep relies on that to set the modified flag.
            NoteSavedStep();
            ShowUndoStep(m_undo.Undo(doc->m_dib));
        });
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_undo.CanUndo()); });
    }
    for (const int id : {kCmdRedo, kCmdRedoAlt}) {
        addCommand(id, [this] {
            if (!GetDoc() || !m_undo.CanRedo()) return;
            NoteSavedStep();
            ShowUndoStep(m_undo.Redo());
        });
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_undo.CanRedo()); });
    }
    // Filter numbers start at 1 and the array at 0, so filter 1 is bound to kFilterCommands[0],
    // which is 32965. ApplyFilter gets the number, not the command id.
    for (int n = 1; n <= 12; ++n) addCommand(kFilterCommands[n - 1], [this, n] { ApplyFilter(n); });
    addCommand(kCmdLastFilter, [this] {
        if (LastImageFilter() > 0) ApplyFilter(LastImageFilter());
    });
    addUpdate(kCmdLastFilter, [](CCmdUI& ui) { ui.Enable(LastImageFilter() > 0); });
    // The Image menu's commands, the adjustments and the Draw toolbar's tools (DibViewCommands.cpp,
    // DibViewAdjust.cpp, DibViewPaint.cpp).
    AddImageCommands();
    AddAdjustCommands();
    AddPaintCommands();
    addCommand(kCmdAddToLibrarian, [this] {
        if (CDibDoc* doc = GetDoc())
            AddImageToLibrarian(*doc, dynamic_cast<CVantrelMDI*>(GetParentFrame()),
                                QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier, this);
    });
    addUpdate(kCmdAddToLibrarian, [](CCmdUI& ui) {
        // Neither the top item nor Deleted Items can take an image.
        const CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
        // Without a bar the kind is 0, which leaves the command enabled.
        const int kind = bar ? bar->GetSelectedItemKind() : 0;
        ui.Enable(kind != 1 && kind != 3);
    });
    // The answers are kept in members of this view, so the next print or preview of the same
    // window starts from them. PrintSettings() collects them after the dialog has been accepted.
    addCommand(kCmdPrintOptions, [this] {
        if (imagedoc::AskImagePrintOptions(this, false, m_nPrintType, m_nPosterWidth, m_nPosterHeight, m_bPosterConstrain))
            OnPrint();
    });
    addCommand(kCmdPrintPreview, [this] {
        if (CDibDoc* doc = GetDoc();
            doc && imagedoc::AskImagePrintOptions(this, true, m_nPrintType, m_nPosterWidth, m_nPosterHeight, m_bPosterConstrain))
            imagedoc::PreviewImage(this, *doc, PrintSettings());
    });
    for (const int id : {kCmdPrintOptions, kCmdPrintPreview})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->HasImage()); });
    for (const int id : {32970, 33036}) {
        addCommand(id, [this] { OnFullScreen(); });
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->HasImage()); });
    }
    for (const int id : {kCmdLocalToolbar, kCmdHideToolbar}) {
        addCommand(id, [this] {
            auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
            if (!frame || !frame->GetToolBar()) return;
            // What the bar shows now decides, not the stored setting; the setting is then brought
            // into line with it.
            const bool show = !frame->GetToolBar()->isVisible();
            frame->GetToolBar()->setVisible(show);
            g_settings.ShowImageToolBar = show ? 1 : 0;
        });
    }
    addUpdate(kCmdLocalToolbar, [this](CCmdUI& ui) {
        auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
        ui.Enable(frame && frame->GetToolBar());
        ui.SetCheck(frame && frame->GetToolBar() && frame->GetToolBar()->isVisible() ? 1 : 0);
    });
    // The bar's own Hide is a plain command: shown on the bar, it is never ticked.
    addUpdate(kCmdHideToolbar, [this](CCmdUI& ui) {
        auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
        ui.Enable(frame && frame->GetToolBar());
    });
    addCommand(kCmdPrint, [this] { OnPrint(); });
    addUpdate(kCmdPrint, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->HasImage()); });
    addCommand(kCmdRevert, [this] { OnRevert(); });
    // Reverting needs a change to give up and a path to read again, so an untitled picture cannot
    // be reverted.
    addUpdate(kCmdRevert, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->IsModified() && !GetDoc()->GetPathName().isEmpty()); });
    addCommand(kCmdSaveFilmstrip, [this] { OnSaveAsFilmstrip(); });
    addUpdate(kCmdSaveFilmstrip, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->m_bMultiFrame); });
    addCommand(kCmdStaticFromSelection, [this] { HandCursorSource(false); });
    addCommand(kCmdAnimatedFromSelection, [this] { HandCursorSource(true); });
    for (const int id : {kCmdCopy, kCmdCopyPopup}) {
        addCommand(id, [this] {
            CDibDoc* doc = GetDoc();
            if (!doc || !doc->HasImage()) return;
            // The override cursor is a stack in Qt: a set needs its restore, so no return may be
            // put between the two. The clipboard takes over the data object; when none could be
            // made, it keeps its old content.
            QApplication::setOverrideCursor(Qt::WaitCursor);
            if (QMimeData* data = MakeImageMimeData(doc->m_dib, m_rcSelection, doc->GetPathName()))
                QGuiApplication::clipboard()->setMimeData(data);
            QApplication::restoreOverrideCursor();
        });
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->HasImage()); });
    }
    addCommand(kCmdCopyAlpha, [this] {
        CDibDoc* doc = GetDoc();
        if (!doc || doc->m_nBitCount != 32) return;
        // Cleared first, so when no mask can be made the clipboard is left empty, unlike Copy,
        // which leaves the old content there.
        QGuiApplication::clipboard()->clear();
        if (QMimeData* data = MakeAlphaMaskMimeData(doc->m_dib, m_rcSelection)) QGuiApplication::clipboard()->setMimeData(data);
    });
    addUpdate(kCmdCopyAlpha, [this](CCmdUI& ui) { ui.Enable(GetDoc() && GetDoc()->m_nBitCount == 32); });
    addCommand(kCmdInvert, [this] {
        CDibDoc* doc = GetDoc();
        if (!doc || !doc->HasImage()) return;
        // Without a selection all four edges are -1, and the routine gets them in that form. A
        // default QRect would pass 0, 0, -1, -1 instead. ApplyFilter does the same.
        const QRect s = HasSelection() ? m_rcSelection : QRect(QPoint(-1, -1), QPoint(-1, -1));
        EditOnTrueColors(24, [s](PackedDib& dib) { return InvertDibColors(dib, s.left(), s.top(), s.right(), s.bottom(), true); });
    });
}

// ---------------------------------------------------------------------------------------------
// Geometry, zoom and scrolling

QSize CDibView::ClientSize() const {
    // A visible scroll bar takes its width or height off the area for the picture.
    // QWidget::isVisible() is also false while the window itself is not shown, and nothing is
    // taken off then. A very small window gives 0, not a negative size.
    const int w = width() - (m_pVScroll->isVisible() ? m_pVScroll->sizeHint().width() : 0);
    const int h = height() - (m_pHScroll->isVisible() ? m_pHScroll->sizeHint().height() : 0);
    return {std::max(0, w), std::max(0, h)};
}

QPoint CDibView::ScrollPosition() const {
    // A hidden bar counts as position 0, whatever value it still holds.
    return {m_pHScroll->isVisible() ? m_pHScroll->value() : 0, m_pVScroll->isVisible() ? m_pVScroll->value() : 0};
}

// A scroll bar limits the value to its range, so a position too far out ends at the edge. The
// ranges have to be up to date first, which is why OnUpdate calls UpdateScrollBars before this.
void CDibView::ScrollTo(QPoint position) {
    m_pHScroll->setValue(position.x());
    m_pVScroll->setValue(position.y());
    update();
}

ViewGeometry CDibView::Geometry() const {
    // A snapshot of mode, zoom, picture size, window area and scroll position. It does not follow
    // later changes: take a new one after the bars or the zoom have changed. Without a picture the
    // image size keeps its initial value.
    ViewGeometry g;
    g.mode = m_nDisplayMode;
    g.zoom = m_nZoom;
    if (CDibDoc* doc = GetDoc(); doc && doc->HasImage()) g.image = QSize(doc->m_nWidth, doc->m_nHeight);
    g.client = ClientSize();
    g.scroll = ScrollPosition();
    return g;
}

void CDibView::UpdateScrollBars() {
    ViewGeometry g = Geometry();
    // The fitted modes need no scrolling: a size of 1 x 1 makes both bars disappear below.
    const QSize d = g.mode == imagedoc::kNormalDisplay ? g.DisplayedSize() : QSize(1, 1);
    const int sw = m_pVScroll->sizeHint().width(), sh = m_pHScroll->sizeHint().height();
    // One bar takes room from the other direction and may call for the second. With bars of 16
    // pixels, a picture of 1000 x 590 in a view of 800 x 600 needs the horizontal bar; that leaves
    // 584 rows for 590, so the vertical bar is needed too.
    bool needH = d.width() > width(), needV = d.height() > height();
    if (needH && !needV) needV = d.height() > height() - sh;
    if (needV && !needH) needH = d.width() > width() - sw;
    const int cw = width() - (needV ? sw : 0), ch = height() - (needH ? sh : 0);
    m_pHScroll->setVisible(needH);
    m_pVScroll->setVisible(needV);
    m_pHScroll->setGeometry(0, height() - sh, cw, sh);
    m_pVScroll->setGeometry(width() - sw, 0, sw, ch);
    // The range ends where the far edge of the picture meets the edge of the visible area: in the
    // example above 1000 - 784 = 216 across and 590 - 584 = 6 down.
    m_pHScroll->setRange(0, std::max(0, d.width() - cw));
    m_pVScroll->setRange(0, std::max(0, d.height() - ch));
    m_pHScroll->setPageStep(std::max(1, cw));
    m_pVScroll->setPageStep(std::max(1, ch));
}

void CDibView::resizeEvent(QResizeEvent* event) {
    CView::resizeEvent(event);
    UpdateScrollBars();
}

// The old zoom is kept for OnUpdate, which needs it to find the image point in the middle of the
// window. An unchanged zoom returns early, so no needless recentring is set off.
void CDibView::SetZoom(int zoom) {
    if (zoom == m_nZoom) return;
    m_nPrevZoom = m_nZoom;
    m_nZoom = zoom;
    if (CDibDoc* doc = GetDoc()) doc->UpdateAllViews(nullptr);
}

void CDibView::SetDisplayMode(int mode) {
    if (mode == m_nDisplayMode) return;
    m_nDisplayMode = mode;
    // A zoom changed while the picture was fitted, by the space bar for example, leaves
    // m_nPrevZoom set, and OnUpdate does not clear it in those modes. With -1 the return to normal
    // display does no recentring from that old value.
    if (mode == imagedoc::kNormalDisplay) m_nPrevZoom = -1;
    // Also the mode in which the next image window opens, since the constructor reads this
    // setting.
    g_settings.DefaultImageSize = mode;
    if (CDibDoc* doc = GetDoc()) doc->UpdateAllViews(nullptr);
}

void CDibView::OnUpdate(CView*, intptr_t, CObject*) {
    if (m_nDisplayMode == imagedoc::kNormalDisplay && m_nPrevZoom != -1) {
        // Keeps the image point in the middle of the window there.
        const ViewGeometry g = Geometry();
        // Works in image pixels. Zoom 100 to 200 with a visible width of 400, scrolled to 100 in a
        // picture 1000 wide: the visible part is 400 wide and its middle is 100 + 200 = 300.
        // Afterwards 200 image pixels fit, so the left edge is 300 - 100 = 200, which is scroll
        // position 400.
        const int64_t prev = std::max(1, m_nPrevZoom);
        // Where the picture is smaller than the window, the visible part is the whole picture, so
        // its own middle is kept.
        const int64_t visW = std::min<int64_t>(int64_t{g.client.width()} * 100 / prev, g.image.width());
        const int64_t visH = std::min<int64_t>(int64_t{g.client.height()} * 100 / prev, g.image.height());
        const int64_t midX = int64_t{g.scroll.x()} * 100 / prev + visW / 2;
        const int64_t midY = int64_t{g.scroll.y()} * 100 / prev + visH / 2;
        // Has to come between the two halves: the old middle was worked out with the old scroll
        // position, while the new area and the ranges that limit ScrollTo exist only after this
        // call.
        UpdateScrollBars();
        const int64_t newW = int64_t{ClientSize().width()} * 100 / m_nZoom;
        const int64_t newH = int64_t{ClientSize().height()} * 100 / m_nZoom;
        const int64_t left = std::max<int64_t>(0, midX - newW / 2), top = std::max<int64_t>(0, midY - newH / 2);
        ScrollTo(QPoint(static_cast<int>(left * m_nZoom / 100), static_cast<int>(top * m_nZoom / 100)));
        // Marks the recentring as done; a later update without a change of zoom then leaves the
        // scroll position alone.
        m_nPrevZoom = -1;
    } else {
        UpdateScrollBars();
    }
    update();
}

// ---------------------------------------------------------------------------------------------
// First showing, layers

void CDibView::ResetSizeValues() {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    m_nResizeWidth = doc->m_nWidth;
    m_nResizeHeight = doc->m_nHeight;
    // With a width of 30, a picture of 1024 x 700 proposes a height of 20.5 rounded to 21; one of
    // 3000 x 10 gives 0.1, rounded to 0 and raised to 1.
    m_nPosterWidth = PosterWidthForLanguage();
    // Rounded as MulDiv rounds; a long thin picture still proposes a height the options dialog takes.
    m_nPosterHeight = std::max(1, orv::MulDivRound(m_nPosterWidth, doc->m_nHeight, std::max(1, doc->m_nWidth)));
}

// Runs its work once, in a fixed order: the layers come first, because they may replace the
// picture and bring up the layers bar, which takes room from the view. The frame is laid out next,
// and the zoom is chosen last from the size that remains.
void CDibView::OnInitialUpdate() {
    if (!m_bFirstUpdate) return;
    m_bFirstUpdate = false;
    m_pTimer->start();
    CDibDoc* doc = GetDoc();
    if (!doc) return;
    ResetSizeValues();
    if (g_settings.ReorganiseAuto) PlaceFrameInGrid(this, false);
    if (doc->m_layers.GetSize() == 1) {
        // The picture is taken out of the layer before RemoveAll, since the pointer refers to a
        // layer that the list owns. With the list empty, the document goes on as a plain picture
        // without a layers bar.
        if (const CPsdLayer* only = doc->m_layers.SoleWholeLayer()) doc->SetDib(only->m_dibImage);
        doc->m_layers.RemoveAll();
    } else if (doc->m_layers.GetSize() > 1) {
        CPsdLayer* first = doc->m_layers.GetAt(0);
        if (first->m_dibImage.GetBitCount() == 24) {
            first->m_strName = orv::LoadString(55516);
            CDIB flat(doc->m_dib);
            flat.ConvertTo24(kNoBackgroundColor);
            doc->SetDib(flat);
        }
        if (doc->m_bPsd) {
            // "** Flat Image **" goes in front of the file's layers (the last row of the list).
            std::vector<std::unique_ptr<CPsdLayer>> ordered;
            auto flat = std::make_unique<CPsdLayer>();
            flat->m_dibImage = doc->m_dib;
            flat->m_strName = orv::LoadString(55517);
            ordered.push_back(std::move(flat));
            // The list owns its layers, so they are cloned before RemoveAll gives them up. The
            // flat image takes stored index 0 and the file's layers follow in their old order.
            for (int i = 0; i < doc->m_layers.GetSize(); ++i) ordered.push_back(CloneLayer(*doc->m_layers.GetAt(i)));
            doc->m_layers.RemoveAll();
            for (auto& layer : ordered) doc->m_layers.Add(std::move(layer));
        }
        FillLayersList();
    }
    PrepareFirstDisplay();
    LayOutFrameNow();
    // Depends on ClientSize(), so the frame must have its final layout by now, layers bar
    // included.
    m_nZoom = imagedoc::InitialZoom(QSize(doc->m_nWidth, doc->m_nHeight), ClientSize(), LowestFirstZoom());
    UpdateScrollBars();
    if (auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame())) frame->UpdateTitle();
    // The Scale 1:1 bar shows the active window's picture: it is drawn anew whenever this
    // window becomes active or stops being so.
    if (CMDIChildWnd* frame = GetParentFrame())
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if ((before ^ now) & Qt::WindowActive) UpdatePreviewBar();
        });
    UpdatePreviewBar();
}

void CDibView::LayOutFrameNow() {
    // A frame placed while hidden has its size at once, but its layouts hand the sizes down to
    // the view only when it is first shown: they do it now, from the frame down.
    CMDIChildWnd* frame = GetParentFrame();
    // The widgets from the view's parent up to the frame. If the climb ends without meeting the
    // frame, nothing is laid out.
    std::vector<QWidget*> chain;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        chain.push_back(w);
        if (w == frame) break;
    }
    if (!frame || chain.empty() || chain.back() != frame) return;
    // From the frame inwards, because a layout can give its children their right size only once
    // its own widget has it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (QLayout* layout = (*it)->layout()) layout->activate();
        // Old and new size are the same: the event serves to run the widget's resize handling.
        // sendEvent delivers it at once, so the sizes are in place when this method returns.
        QResizeEvent resize((*it)->size(), (*it)->size());
        QCoreApplication::sendEvent(*it, &resize);
    }
}

void CDibView::FillLayersList() {
    CDibDoc* doc = GetDoc();
    CDibLayersBar* bar = LayersBar();
    if (!doc || !bar) return;
    const int n = doc->m_layers.GetSize();
    std::vector<CPsdLayer*> rows;
    // Rows are asked for by row number through GetLayer, which is not the stored index that GetAt
    // takes: a Photoshop file's flat image is stored at 0 but shown in the last row.
    for (int row = 0; row < n; ++row) rows.push_back(doc->GetLayer(row));
    if (n == 0) {
        bar->SetRows({}, -1);
        bar->hide();
        return;
    }
    // A Photoshop file starts on its flat image, the last row; the others on their first.
    m_nCurrentLayer = doc->m_bPsd ? n - 1 : 0;
    bar->SetRows(rows, m_nCurrentLayer);
    bar->show();
    bar->List()->setFocus();
}

void CDibView::OnLayerSelChange(int row) {
    CDibDoc* doc = GetDoc();
    if (!doc || doc->m_layers.GetSize() == 0) return;
    // A row of -1, which a list without a current row reports, becomes 0, and one past the end
    // becomes the last.
    row = std::clamp(row, 0, doc->m_layers.GetSize() - 1);
    // Going on for the same row would throw away the selection and the undo history for nothing.
    if (row == m_nCurrentLayer) return;
    m_rcSelection = QRect();
    // The steps show the layer being left; undone after the change, they would put its picture
    // into the new layer.
    ClearUndo();
    // The edited picture goes back to the layer being left while m_nCurrentLayer still names it;
    // in the other order it would overwrite the newly chosen layer.
    if (CPsdLayer* leaving = doc->GetLayer(m_nCurrentLayer)) leaving->m_dibImage = doc->m_dib;
    m_nCurrentLayer = row;
    if (CPsdLayer* layer = doc->GetLayer(row)) doc->SetDib(layer->m_dibImage);
    ResetSizeValues();
    RefreshAfterChange();
}

// ---------------------------------------------------------------------------------------------
// Edits and the undo history

void CDibView::PushUndo(bool keepCurrent) {
    // To be called before the document's picture changes, since the step is made from the picture
    // as it is now.
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    // The modified flag still describes the step shown at this point; after the edit it no longer
    // tells whether that step matched the file.
    NoteSavedStep();
    m_undo.Push(doc->m_dib, keepCurrent);
}

void CDibView::NoteSavedStep() {
    // Compares the document's flag with the step now shown, so callers run it before they push,
    // undo or redo.
    CDibDoc* doc = GetDoc();
    if (!doc) return;
    // Unmodified, the document shows what its file holds; modified where the history says it
    // does not, it was changed without a step of its own, and no step shows the file any more.
    if (!doc->IsModified()) m_undo.MarkSaved();
    else if (m_undo.AtSaved()) m_undo.ForgetSaved();
}

void CDibView::SetModified(bool modified) {
    if (CDibDoc* doc = GetDoc()) doc->SetModifiedFlag(modified);
    if (g_pApp && g_pApp->MainFrame() && isActiveWindow()) UpdateStatusBar(*g_pApp->MainFrame(), false, 0);
}

void CDibView::RefreshAfterChange() {
    CDibDoc* doc = GetDoc();
    if (!doc) return;
    // The document's image information is renewed before the title, the views and the status bar,
    // which show it.
    doc->RefreshImageInfo();
    if (auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame())) frame->UpdateTitle();
    // RenderPart knows its decoded copy by the address of the picture data alone. A picture
    // changed in place, or a new one at the same address, would be painted with the old pixels if
    // this were not reset.
    m_fallbackSource = nullptr;
    doc->UpdateAllViews(nullptr);
    UpdatePreviewBar();
    if (g_pApp && g_pApp->MainFrame()) UpdateStatusBar(*g_pApp->MainFrame(), false, 0);
}

// The common end of undo and redo. It restores the step in the document and in the current layer
// without pushing a step of its own.
void CDibView::ShowUndoStep(const CDIB* image) {
    CDibDoc* doc = GetDoc();
    if (!doc || !image) return;
    doc->SetDib(*image);
    // Edits on true colours clear m_bGifFile. Stepping back to a picture that still has its colour
    // bits sets it again, and stepping forward clears it once more.
    doc->m_bGifFile = image->m_nColorBits != 0;
    if (CPsdLayer* layer = doc->GetLayer(m_nCurrentLayer)) {
        layer->m_dibImage = doc->m_dib;
        if (CDibLayersBar* bar = LayersBar()) bar->RedrawCurrentRow();
    }
    // Modified exactly when the step shown is not the one the file holds.
    doc->SetModifiedFlag(!m_undo.AtSaved());
    RefreshAfterChange();
}

// Brings the layer, its row and the display up to date with the document's picture. Unlike
// FinishEdit it leaves the modified flag, the selection and the proposed sizes alone.
void CDibView::ShowPictureWritten() {
    CDibDoc* doc = GetDoc();
    if (!doc) return;
    if (CPsdLayer* layer = doc->GetLayer(m_nCurrentLayer)) {
        layer->m_dibImage = doc->m_dib;
        if (CDibLayersBar* bar = LayersBar()) bar->RedrawCurrentRow();
    }
    RefreshAfterChange();
}

// The last step of an edit, after PushUndo and SetDib: it copies the picture to the current layer,
// refreshes the display and marks the document modified. Without the copy, the layer would keep
// its old picture and the list would show it.
void CDibView::FinishEdit(bool sizeChanged) {
    CDibDoc* doc = GetDoc();
    if (!doc) return;
    CPsdLayer* layer = doc->GetLayer(m_nCurrentLayer);
    if (layer) layer->m_dibImage = doc->m_dib;
    if (sizeChanged) {
        // Refreshed before ResetSizeValues, which reads the document's width and height. The
        // selection is dropped because its pixel coordinates belong to the old size.
        doc->RefreshImageInfo();
        ResetSizeValues();
        m_rcSelection = QRect();
    }
    if (layer)
        if (CDibLayersBar* bar = LayersBar()) bar->RedrawCurrentRow();
    RefreshAfterChange();
    SetModified(true);
}

void CDibView::ApplyFilter(int filter) {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    // Last Filter repeats the filter asked for, whether or not it could run.
    LastImageFilter() = filter;
    const QRect s = HasSelection() ? m_rcSelection : QRect(QPoint(-1, -1), QPoint(-1, -1));
    EditOnTrueColors(24, [filter, s](PackedDib& dib) {
        return ApplyFilterToDib(dib, filter, s.left(), s.top(), s.right(), s.bottom(), true);
    });
}

// Runs a pixel routine on a copy of the picture with at least `depth` bits. With depth 24, an
// 8-bit picture is converted first and a 32-bit one is used as it is. Callers have made sure that
// there is a document with a picture; this is not tested here.
void CDibView::EditOnTrueColors(int depth, const std::function<bool(PackedDib&)>& routine) {
    CDibDoc* doc = GetDoc();
    // Below the depth the picture leaves its GIF palette for good, as the depth conversions do.
    const bool deepen = doc->m_nBitCount < depth;
    CDIB copy;
    // `deep` tells that the copy has the needed depth, `done` that the routine succeeded on it;
    // the closing step below needs both to choose what to keep.
    bool deep = false, done = false;
    // The conversion and the routine of a large picture run as one piece of work: stopped, they
    // leave the picture and its history as they were.
    if (!RunImageWork(
            [&] {
                // The work touches the copy alone; the document changes in the closing step. The
                // conversion counts as a pass of its own, hence 2 passes with it and 1 without.
                copy = deepen ? DeepenedCopy(doc->m_dib, depth) : doc->m_dib;
                deep = copy.GetBitCount() >= depth;
                if (deep) done = routine(copy.m_hDIB);
            },
            deepen ? 2 : 1,
            [&] {
                if (!deep) return;
                // A routine that fails keeps its undo step, and the picture its new depth.
                PushUndo();
                if (!done && !deepen) return;
                doc->SetDib(copy);
                m_fallbackSource = nullptr;
                // New colours: the picture no longer fits the GIF palette it was read with.
                DropGifTransparency();
                doc->m_bGifFile = false;
                FinishEdit(false);
            }))
        return;
    // Reached when the work ran to its end but the copy did not get the depth. A stopped run has
    // returned above without a message.
    if (!deep) WarnConversionFailed(depth);
}

void CDibView::PickTransparentAt(QPoint pixel) {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    CDIB deep;
    PackedDib result;
    // A large picture takes long: the status bar shows its passes (to 32 bits; the region
    // softened, its alpha) as one bar, and Esc stops them with the picture left as it was.
    const bool deepen = doc->m_dib.GetBitCount() < 32;
    RunImageWork(
        [&] {
            // `deep` stays empty for a picture that already has 32 bits; the call below and the
            // closing step tell the two cases apart by that.
            if (deepen) {
                deep = doc->m_dib;
                deep.ConvertTo32(false, 0, true);
            }
            result = MakeColorTransparentAt(deep.IsEmpty() ? doc->m_dib.m_hDIB : deep.m_hDIB, pixel.x(), pixel.y(),
                                            true, 30, true);
        },
        deepen ? 3 : 2, [&] {
            // Pushed before the palette data, the GIF flag and the picture are changed below.
            PushUndo();
            if (doc->m_bGifFile && doc->m_dib.m_nTransparentIndex != -1) {
                doc->m_dib.m_nTransparentIndex = -1;
                doc->m_dib.m_nColorBits = 0;
                doc->m_dib.m_pRgbTable.reset();
            }
            doc->m_bGifFile = false;
            // The converted picture goes in first and the picked result replaces it. If the pick
            // gave no result, the document still ends up with the 32-bit picture.
            if (!deep.IsEmpty()) doc->SetDib(deep);
            if (result) {
                CDIB picked;
                picked.Attach(std::move(result));
                doc->SetDib(picked);
            }
            FinishEdit(false);
        });
}

// Points at the document's own picture, so it must not be kept beyond the document's life. Null
// without a document or a picture.
const CDIB* CDibView::PreviewDib() const {
    CDibDoc* doc = GetDoc();
    return doc && doc->HasImage() ? &doc->m_dib : nullptr;
}

void CDibView::UpdatePreviewBar() {
    if (!g_pMainFrame) return;
    // The dock is found by its object name: under another name the lookup gives null and the bar
    // is no longer redrawn, without any error.
    if (auto* dock = g_pMainFrame->findChild<QDockWidget*>(QStringLiteral("Preview")); dock && dock->widget())
        dock->widget()->update();
}

LayerFilmstrip BuildLayerFilmstrip(const CDibDoc& doc, bool keyOnlyWithoutAlpha, bool rowsAllowed) {
    // Frames in stored order, each squared on a transparent canvas and put side by side; a layer
    // without an image leaves its cell transparent.
    const int n = doc.m_layers.GetSize();
    // All frames are gathered first, because AnimationKeysBackground decides for the animation as
    // a whole, not frame by frame.
    std::vector<const CDIB*> images;
    for (int j = 0; j < n; ++j) images.push_back(&doc.m_layers.GetAt(j)->m_dibImage);
    // The frames of one animation share one rule for their background.
    const bool keyBackground = !keyOnlyWithoutAlpha || AnimationKeysBackground(images);
    LayerFilmstrip out;
    out.frames = n;
    CDIB& strip = out.strip;
    int w0 = 0, h0 = 0, placed = 0;
    for (int j = 0; j < n; ++j) {
        // A copy, so that preparing, squaring and resizing leave the layer itself unchanged.
        CDIB frame(doc.m_layers.GetAt(j)->m_dibImage);
        if (frame.IsEmpty()) continue;
        PrepareAnimationFrame(frame, keyBackground);
        frame.MakeSquare();
        if (frame.IsEmpty()) continue;
        // The first usable frame sets the cell size for the whole strip; later frames of another
        // size are resized to it.
        if (strip.IsEmpty()) {
            w0 = frame.GetWidth();
            h0 = frame.GetHeight();
            const int64_t row = int64_t{w0} * n;
            // One row if it fits or if further rows are not allowed, otherwise as many cells as
            // fit in the widest picture. Were kMaxDibSide 1000, 30 frames of 48 would give 1000 /
            // 48 = 20 columns and (30 + 19) / 20 = 2 rows.
            out.columns = row <= kMaxDibSide || !rowsAllowed ? n : std::max(1, kMaxDibSide / w0);
            const int64_t rows = (n + out.columns - 1) / out.columns;
            const int64_t width = int64_t{w0} * out.columns, height = int64_t{h0} * rows;
            // Set before the limits are tested: an empty strip with a size tells the caller that
            // the strip was too large, an empty strip without one that no frame was usable. The
            // products are worked out in 64 bits and cut to what QSize can hold.
            out.size = QSize(static_cast<int>(std::min<int64_t>(width, INT_MAX)), static_cast<int>(std::min<int64_t>(height, INT_MAX)));
            if (width > kMaxDibSide || height > kMaxDibSide || width * height * 4 > static_cast<int64_t>(kMaxDibBytes))
                return out;
            strip.Attach(CreateDib(static_cast<int>(width), static_cast<int>(height), 32));
            if (strip.IsEmpty()) return out;
        } else if (frame.GetWidth() != w0 || frame.GetHeight() != h0) {
            frame.Resize(w0, h0);
        }
        // `placed` counts the frames pasted, not the layers: if the second of four has no image,
        // the others fill cells 0, 1 and 2 and the last cell stays as it was created. With 20
        // columns, frame 20 starts the second row at x = 0, y = h0.
        PasteDibAt(strip.m_hDIB, frame.m_hDIB, w0 * (placed % out.columns), h0 * (placed / out.columns));
        ++placed;
    }
    return out;
}

imagedoc::PrintSettings CDibView::PrintSettings() const {
    // Header and footer keep the values PrintSettings starts with unless the user has set a text
    // of their own.
    imagedoc::PrintSettings settings;
    settings.type = m_nPrintType;
    settings.posterWidth = m_nPosterWidth;
    settings.posterHeight = m_nPosterHeight;
    settings.french = g_nAppLanguage == 2;
    settings.headerFooter = g_settings.PrintHeaderFooter != 0;
    // "@" stands for the texts the program comes with.
    if (!g_settings.HeaderString.isEmpty() && g_settings.HeaderString != QStringLiteral("@"))
        settings.header = g_settings.HeaderString;
    if (!g_settings.FooterString.isEmpty() && g_settings.FooterString != QStringLiteral("@"))
        settings.footer = g_settings.FooterString;
    return settings;
}

void CDibView::OnPrint() {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    QPrinter printer(QPrinter::HighResolution);
    StartFromAppPrinter(printer);
    printer.setDocName(doc->GetTitle());
    // A print setup hook, when one is installed, takes the place of the usual dialog. Either one
    // returning false cancels the printing.
    const auto& setup = GetImageDocHooks().printSetup;
    if (setup) {
        if (!setup(printer)) return;
    } else if (!AskPrintSetup(printer, this)) {
        return;
    }
    imagedoc::PrintImage(printer, *doc, PrintSettings());
}

void CDibView::OnRevert() {
    CDibDoc* doc = GetDoc();
    // Without a change, a path or the application there is nothing to go back to. Closing the old
    // document has to stay the last statement, since this view's window goes with it.
    if (!doc || !doc->IsModified() || doc->GetPathName().isEmpty() || !g_pApp) return;
    // The old window goes only once the file has opened again; otherwise it stays as it was.
    if (g_pApp->RevertToSavedVersion(*doc, [](const QString& path) { return AskRevert(path) == IDYES; }))
        doc->OnCloseDocument();
}

void CDibView::OnSaveAsFilmstrip() {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->m_bMultiFrame || doc->LayerCount() == 0) return;
    // Rows are not allowed here, so the frames stay in one single row and a strip that becomes too
    // wide is refused below.
    const LayerFilmstrip built = BuildLayerFilmstrip(*doc, false);
    const CDIB& strip = built.strip;
    // A strip too large for a picture is said with its size (a document whose frames are all
    // empty has no strip to make and nothing to say).
    if (strip.IsEmpty()) {
        if (!built.size.isEmpty()) orv::ui::WarnPictureTooLarge(built.size);
        return;
    }
    ImageDocGlobals& g = ImageGlobals();
    QString name = doc->GetPathName().isEmpty() ? doc->GetTitle() : doc->GetPathName();
    // The kinds behind rows 1 to 4 of the save dialog's type list. As the switch below shows, 3 is
    // written as BMP, 19 as PSD, 15 as PNG and 36 as JPEG 2000.
    static constexpr int rowKinds[] = {3, 19, 15, 36};
    SaveFolderScope folders;
    int kind = 0;
    // Declared outside the loop, so the options chosen are still there when the name is asked for
    // again.
    Jp2SaveOptions jp2;
    for (;;) {
        // What the save dialog's question was about, checked again after the options.
        COverwriteTarget target;
        if (!AskImageSaveName(name, g.filmstripRow, orv::ToQString(orv::LoadString(55799)),
                              orv::ToQString(orv::LoadString(55248)), target,
                              [&g](int row) { g.filmstripKind = row >= 1 && row <= 4 ? rowKinds[row - 1] : 0; }))
            return;
        // The kind is worked out from the name, with the type chosen in the dialog passed along. A
        // kind other than the four that can be written ends the command.
        kind = imagedoc::SaveKindOfPath(name, g.filmstripKind);
        if (kind == 36 && !AskJp2SaveOptions(strip, jp2, this)) return;
        if (kind != 3 && kind != 15 && kind != 19 && kind != 36) return;
        // `write` goes on to the writing and `stop` gives up; any other answer asks for a name
        // again.
        const TargetAnswer answer = target.Confirm(AskOverwriteImageFile);
        if (answer == TargetAnswer::write) break;
        if (answer == TargetAnswer::stop) return;
    }
    const std::string path = orv::ToStdString(name);
    // 0 means written. Starting at 1 keeps a result that no writer has set from passing as a
    // success.
    int result = 1;
    // A stopped write leaves the old file and needs no message.
    if (!RunImageWork([&] {
            // The loop above let through four kinds, so the default case is 36.
            switch (kind) {
                case 3: result = WriteBmpFile(strip.m_hDIB, std::filesystem::path(path)); break;
                case 15: result = WritePngFile(strip.m_hDIB, path); break;
                case 19: result = WritePsdFile(strip.m_hDIB, path); break;
                default: result = WriteJpeg2000WithOptions(strip, path, jp2); break;
            }
        }))
        return;
    // The folder is recorded after a successful write alone. On failure the general message
    // appears only if no more exact reason could be given.
    if (result == 0) folders.Written();
    else if (!SayWhatRefusedTheWrite(name)) AfxMessageBox(orv::ToQString(orv::LoadString(55237)), MB_ICONHAND);
}

void CDibView::HandCursorSource(bool animated) {
    CDibDoc* doc = GetDoc();
    if (!doc || !doc->HasImage()) return;
    CDIB source;
    // Reset first, so that an earlier animation does not mark this source and an early return
    // leaves no stale frame counts.
    g_bSourceIsAnimation = false;
    g_nSourceAnimationFrames = g_nSourceAnimationColumns = 0;
    // An animated request for a document without layers takes the other branch: its picture is
    // used whole or cropped to the selection, without the squaring, and still goes out as kind 1.
    if (animated && doc->LayerCount() > 0) {
        // Frames that would make a row wider than a picture may be go on in further rows.
        LayerFilmstrip built = BuildLayerFilmstrip(*doc, true, true);
        if (built.strip.IsEmpty()) {
            if (!built.size.isEmpty()) orv::ui::WarnPictureTooLarge(built.size);
            return;
        }
        source = std::move(built.strip);
        g_bSourceIsAnimation = true;
        // The counts are set when the strip goes on in further rows, as with 30 frames in 20
        // columns. For a single row they stay 0.
        if (built.columns < built.frames) {
            g_nSourceAnimationFrames = built.frames;
            g_nSourceAnimationColumns = built.columns;
        }
    } else {
        source = doc->m_dib;
        if (HasSelection()) source.Crop(m_rcSelection.left(), m_rcSelection.top(), m_rcSelection.right(), m_rcSelection.bottom());
        // A large picture takes long: the status bar shows how far it is, and Esc stops it.
        if (!RunImageWork([&] { source.ConvertTo32(false, 0, true); })) return;
        if (source.GetBitCount() != 32) return WarnConversionFailed(32);
        // A cursor has a side of at most a few hundred pixels: the picture is brought to that,
        // then padded.
        if (!animated && !orv::ui::MakeSquareForCursor(source)) return;
    }
    if (source.IsEmpty()) return;
    // The source, its name and its kind have to be in place before the command that starts the new
    // project is sent.
    g_dibNewProjectSource = source;
    g_strNewProjectSourceName = doc->GetTitle();
    g_nNewProjectSourceKind = animated ? 1 : 0;
    if (g_pApp && g_pApp->MainFrame()) g_pApp->MainFrame()->PostCommand(kCmdNewCursorProject);
}

void CDibView::SetSelection(const QRect& rect) {
    // The rectangle is in image pixels, not window pixels, so it stays on the same part of the
    // picture through zooming and scrolling. An empty one removes the selection.
    m_rcSelection = rect;
    update();
    if (g_pApp && g_pApp->MainFrame()) UpdateStatusBar(*g_pApp->MainFrame(), false, 0);
}

// ---------------------------------------------------------------------------------------------
// Painting

void CDibView::RenderPart(QImage& out, const QRect& target, const QRect& ir) const {
    // `ir` is where the whole picture lies in the view and `target` the part of it to draw. Needs
    // a document with a picture, a target that is not empty and a 32-bit `out` at least as large
    // as the target; paintEvent sees to these.
    CDibDoc* doc = GetDoc();
    const CDIB& dib = doc->m_dib;
    const int w = dib.GetWidth(), h = dib.GetHeight();
    const bool alpha = dib.GetBitCount() == 32;
    const QRgb c1 = ColorRefToQColor(g_settings.TransparentColor1).rgb();
    const QRgb c2 = ColorRefToQColor(g_settings.TransparentColor2).rgb();
    orv::DibRows rows;
    const bool direct = orv::OpenDibRows(dib.m_hDIB, rows);
    // A picture whose rows cannot be read directly is decoded whole, once, and kept for later
    // paints as long as the data address stays the same.
    if (!direct && m_fallbackSource != dib.m_hDIB.Data()) {
        m_fallback = orv::ui::DibToQImage(dib).convertToFormat(QImage::Format_ARGB32);
        m_fallbackSource = dib.m_hDIB.Data();
    }
    // The source column of every target column, nearest pixel.
    std::vector<int> columns(static_cast<size_t>(target.width()));
    // With a picture 100 wide shown 200 wide from x = 10, the view column 60 gives (60 - 10) * 100
    // / 200 = 25. The product is taken in 64 bits, as a large picture at high zoom would overflow
    // an int.
    for (int x = 0; x < target.width(); ++x)
        columns[static_cast<size_t>(x)] =
            std::clamp(static_cast<int>(int64_t{target.left() + x - ir.left()} * w / ir.width()), 0, w - 1);
    // The columns never decrease from left to right, so these two bound the part of a row that has
    // to be decoded.
    const int first = columns.front(), last = columns.back();
    // Plain 24- and 32-bit rows are sampled where they lie; other depths are decoded first.
    const int sampleBytes = direct && (rows.bitCount == 24 || rows.bitCount == 32) ? rows.bitCount / 8 : 0;
    std::vector<uint8_t> row(sampleBytes ? 0 : static_cast<size_t>(last - first + 1) * 4);
    // Byte offsets into `source`. Rows read in place start at column 0, decoded ones at `first`:
    // column 10 is byte 30 in a 24-bit row, and byte 24 in a decoded row that starts at column 4.
    std::vector<size_t> offsets(columns.size());
    for (size_t x = 0; x < columns.size(); ++x)
        offsets[x] = static_cast<size_t>(sampleBytes ? columns[x] * sampleBytes : (columns[x] - first) * 4);
    const int width = target.width();
    int decoded = -1, previous = -1, previousParity = -1;
    bool previousBlended = false;
    for (int y = 0; y < target.height(); ++y) {
        const int iy = target.top() + y - ir.top();
        const int sy = std::clamp(static_cast<int>(int64_t{iy} * h / ir.height()), 0, h - 1);
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        // Zoomed in, rows repeat: the same source row over the same row of checker squares.
        const int parity = (iy >> 2) & 1;
        if (sy == previous && (!previousBlended || parity == previousParity)) {
            std::memcpy(line, out.constScanLine(y - 1), static_cast<size_t>(width) * 4);
            continue;
        }
        const uint8_t* source = nullptr;
        if (sampleBytes) {
            // Rows are numbered from the bottom of the picture, while sy counts from the top.
            source = rows.Row(h - 1 - sy);
        } else {
            // The same source row may be needed again over the next row of checker squares; it is
            // then blended anew but not decoded again.
            if (sy != decoded) {
                if (direct) {
                    orv::DecodeRowBgra(rows, h - 1 - sy, first, last - first + 1, row.data());
                } else {
                    const auto* src = reinterpret_cast<const QRgb*>(m_fallback.constScanLine(sy));
                    // Brings the pixels into the blue, green, red, alpha byte order that the loop
                    // below reads.
                    for (int x = first; x <= last; ++x) {
                        const QRgb c = src[x];
                        uint8_t* o = &row[static_cast<size_t>(x - first) * 4];
                        o[0] = static_cast<uint8_t>(qBlue(c));
                        o[1] = static_cast<uint8_t>(qGreen(c));
                        o[2] = static_cast<uint8_t>(qRed(c));
                        o[3] = static_cast<uint8_t>(qAlpha(c));
                    }
                }
                decoded = sy;
            }
            source = row.data();
        }
        // A 24-bit row read in place has no fourth byte, so the alpha must not be looked at;
        // testing `opaque` first sees to that.
        const bool opaque = !alpha || sampleBytes == 3;
        bool blended = false;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = source + offsets[static_cast<size_t>(x)];
            if (opaque || p[3] == 255) {
                line[x] = qRgb(p[2], p[1], p[0]);
                continue;
            }
            // The checkerboard of 4 x 4 squares stays fixed to the image.
            blended = true;
            const int ix = target.left() + x - ir.left();
            const QRgb b = (((ix >> 2) + (iy >> 2)) & 1) ? c2 : c1;
            // Red 200 with alpha 128 over a square of 255 gives (200 * 128 + 255 * 127) / 255 =
            // 227.
            const int a = p[3];
            line[x] = qRgb((p[2] * a + qRed(b) * (255 - a)) / 255, (p[1] * a + qGreen(b) * (255 - a)) / 255,
                           (p[0] * a + qBlue(b) * (255 - a)) / 255);
        }
        previous = sy, previousParity = parity, previousBlended = blended;
    }
}

// Draws the frame twice, black and then white, with the white dashes shifted by one dash length so
// that they fill the gaps of the black ones. The frame thus shows on dark and light pictures
// alike.
void CDibView::DrawSelectionFrame(QPainter& p) const {
    if (!HasSelection()) return;
    const QRect r = Geometry().ImageToClient(m_rcSelection);
    QPen pen(Qt::black, 2);
    pen.setDashPattern({2, 2});
    pen.setDashOffset(m_nAntsPhase);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // The pen is 2 pixels wide and centred on the line; moving the top left corner in by one keeps
    // it from sticking out there.
    p.drawRect(r.adjusted(1, 1, 0, 0));
    pen.setColor(Qt::white);
    pen.setDashOffset(m_nAntsPhase + 2);
    p.setPen(pen);
    p.drawRect(r.adjusted(1, 1, 0, 0));
}

void CDibView::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    const QRect area(QPoint(0, 0), ClientSize());
    const QColor background = ColorRefToQColor(g_settings.BackgroundColor);
    CDibDoc* doc = GetDoc();
    // The corner where both bars meet belongs to neither of them nor to the picture area. The
    // rectangle reaches past the widget and is cut off at its edge.
    if (m_pHScroll->isVisible() && m_pVScroll->isVisible())
        p.fillRect(QRect(area.right() + 1, area.bottom() + 1, width(), height()), palette().window());
    if (!doc || !doc->HasImage()) {
        p.fillRect(area, background);
        return;
    }
    const QRect ir = Geometry().ImageRect();
    // The background goes around the picture alone, so picture pixels are not painted twice and do
    // not flicker.
    for (const QRect& band : QRegion(area).subtracted(QRegion(ir))) p.fillRect(band, background);
    // Limits the sampling to what is visible and asked for, so a small update costs little even at
    // a high zoom.
    const QRect part = ir & area & event->rect();
    // While a live picture is set, it is drawn in place of the document's picture.
    if (!m_livePicture.isNull()) {
        p.setClipRect(area);
        PaintLivePicture(p, ir);
    } else if (!part.isEmpty() && !ir.isEmpty()) {
        // The buffer grows in each direction as needed and keeps the larger side: from 300 x 200,
        // a part of 100 x 400 makes it 300 x 400. It may thus be larger than the part and hold
        // older pixels beyond it, which is why drawImage names the source rectangle.
        if (m_paintBuffer.width() < part.width() || m_paintBuffer.height() < part.height())
            m_paintBuffer = QImage(part.size().expandedTo(m_paintBuffer.size()), QImage::Format_RGB32);
        RenderPart(m_paintBuffer, part, ir);
        p.drawImage(part.topLeft(), m_paintBuffer, QRect(QPoint(0, 0), part.size()));
    }
    // Keeps the selection frame off the scroll bar corner and the bars when the selection reaches
    // beyond the visible area.
    p.setClipRect(area);
    DrawSelectionFrame(p);
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

bool CDibView::IsCommandEnabled(int id, int* check) {
    // Asks the view first and then the document. When neither answer sets the enabled state, the
    // command counts as enabled if one of the two has a handler for it.
    CCmdUI ui(id);
    CDibDoc* doc = GetDoc();
    bool answered = onUpdateCommand(id, ui);
    if (!answered && doc) answered = doc->onUpdateCommand(id, ui);
    if (check) *check = ui.m_nCheck;
    if (answered && ui.m_bEnableChanged) return ui.m_bEnabled;
    return hasCommandHandler(id) || (doc && doc->hasCommandHandler(id));
}

void CDibView::ShowContextMenu(QPoint global) {
    const std::vector<MenuEntry> entries = LoadPopupEntries(1);
    if (entries.empty()) return;
    // Lives on the stack and owns its actions, so the menu must be finished with when
    // TrackPopupMenu returns.
    QMenu menu(this);
    BuildMenu(&menu, entries, [this, &menu](int id, const QString& text, const QString&) {
        auto* action = new QAction(text, &menu);
        int check = -1;
        action->setEnabled(IsCommandEnabled(id, &check));
        // A check value that is still negative marks a plain command, which gets no tick box.
        if (check >= 0) {
            action->setCheckable(true);
            action->setChecked(check == 1);
        }
        connect(action, &QAction::triggered, this, [this, id] {
            if (!onCommand(id))
                if (CDibDoc* doc = GetDoc()) doc->onCommand(id);
        });
        return action;
    });
    // By its left edge in the left half of the screen, by its right edge in the right half.
    TrackPopupMenu(&menu, global);
}

void CDibView::contextMenuEvent(QContextMenuEvent* event) {
    // The right button opens the menu on its press; Shift+F10 and the Menu key open it at the
    // selection, else over the picture.
    if (event->reason() != QContextMenuEvent::Keyboard) return CView::contextMenuEvent(event);
    const ViewGeometry g = Geometry();
    ShowContextMenu(KeyboardMenuPoint(this, HasSelection() ? g.ImageToClient(m_rcSelection) : g.ImageRect()));
}

void CDibView::mousePressEvent(QMouseEvent* event) {
    // The mouse's side buttons step back and forward through the history.
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        onCommand(event->button() == Qt::BackButton ? kCmdUndo : kCmdRedo);
        return;
    }
    // An active tool sees the press first. A press it does not take goes on to the context menu
    // and the mouse modes.
    if (m_nTool > 0) {
        setFocus();
        if (PaintMousePress(event)) return;
    }
    if (event->button() == Qt::RightButton) {
        if (CMDIChildWnd* frame = GetParentFrame()) frame->setFocus();
        ShowContextMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return CView::mousePressEvent(event);
    const QPoint pt = event->position().toPoint();
    bool inside = false;
    const QPoint pixel = Geometry().ClientToImage(pt, &inside);
    setFocus();
    switch (m_nMouseMode) {
        case 0:
            if (inside) {
                // The press just notes the first corner. The old selection stays until the pointer
                // reaches another pixel, or until the button is released without that, which
                // clears it.
                m_ptAnchor = pixel;
                m_ptEnd = QPoint(-1, -1);
                m_bSelecting = true;
            } else {
                m_ptImage = QPoint(-1, -1);
            }
            break;
        case 1: {
            const ViewGeometry g = Geometry();
            const QSize d = g.DisplayedSize();
            // Dragging starts only if the picture is larger than the window in at least one
            // direction; otherwise there is nothing to scroll.
            if (m_nDisplayMode == 0 && inside && (d.width() > g.client.width() || d.height() > g.client.height())) {
                m_bDragging = true;
                // Pointer and scroll position at the start are kept, and mouseMoveEvent measures
                // from them, so repeated moves add up no errors.
                m_ptDragCursor = event->globalPosition().toPoint();
                m_ptDragScroll = ScrollPosition();
            }
            break;
        }
        case 2:
            if (inside) PickTransparentAt(pixel);
            break;
        default: break;
    }
}

void CDibView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    bool inside = false;
    const QPoint pixel = Geometry().ClientToImage(pt, &inside);
    // (-1, -1) stands for a pointer outside the picture; the status bar then shows no position.
    m_ptImage = inside ? pixel : QPoint(-1, -1);
    if (m_nTool > 0 && PaintMouseMove(event)) {
        if (g_pApp && g_pApp->MainFrame()) UpdateStatusBar(*g_pApp->MainFrame(), false, 0);
        return;
    }
    if (m_nMouseMode == 0 && m_bSelecting) {
        // Once set, this stays set even if the pointer comes back to the first pixel, so a
        // selection of a single pixel can be made by moving away and back.
        if (pixel != m_ptAnchor) m_bDragging = true;
        if (m_bDragging) {
            m_ptEnd = pixel;
            m_rcSelection = imagedoc::PixelSpan(m_ptAnchor, m_ptEnd);
            update();
        }
    } else if (m_nMouseMode == 1 && m_bDragging) {
        // Start minus present position: a pointer moved 30 pixels to the left scrolls 30 to the
        // right, so the picture follows the hand. A direction in which the picture fits keeps its
        // scroll position.
        const QPoint delta = m_ptDragCursor - event->globalPosition().toPoint();
        const ViewGeometry g = Geometry();
        const QSize d = g.DisplayedSize();
        QPoint to(std::max(0, m_ptDragScroll.x() + delta.x()), std::max(0, m_ptDragScroll.y() + delta.y()));
        if (d.width() <= g.client.width()) to.setX(m_ptDragScroll.x());
        if (d.height() <= g.client.height()) to.setY(m_ptDragScroll.y());
        ScrollTo(to);
    }
    // The pointer over the image: cross-hair to select, the hand to move a picture larger than
    // the window, the pipette to pick.
    const ViewGeometry g = Geometry();
    const bool larger = g.DisplayedSize().width() > g.client.width() || g.DisplayedSize().height() > g.client.height();
    if (m_nMouseMode == 0 && (inside || m_nDisplayMode == imagedoc::kMaximizedDisplay))
        setCursor(Qt::CrossCursor);
    else if (inside && m_nMouseMode == 1 && m_nDisplayMode == imagedoc::kNormalDisplay && larger)
        setCursor(LoadAppCursor(5201));
    else if (inside && m_nMouseMode == 2)
        setCursor(LoadAppCursor(5230));
    else
        unsetCursor();
    if (g_pApp && g_pApp->MainFrame()) UpdateStatusBar(*g_pApp->MainFrame(), false, 0);
}

void CDibView::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bStroke && PaintMouseRelease(event)) return;
    if (event->button() != Qt::LeftButton) return CView::mouseReleaseEvent(event);
    if (m_nMouseMode == 1) {
        m_bDragging = false;
        return;
    }
    // Nothing to finish unless a press inside the picture began a selection. After a drag, the end
    // is taken once more from the release point; a plain click clears the selection.
    if (m_nMouseMode != 0 || !m_bSelecting) return;
    m_bSelecting = false;
    if (m_bDragging) {
        m_bDragging = false;
        m_ptEnd = Geometry().ClientToImage(event->position().toPoint());
        SetSelection(imagedoc::PixelSpan(m_ptAnchor, m_ptEnd));
    } else {
        SetSelection(QRect());
    }
}

void CDibView::wheelEvent(QWheelEvent* event) {
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier)) return;
    // With no vertical bar showing, the wheel moves the picture sideways.
    QScrollBar* bar = m_pVScroll->isVisible() ? m_pVScroll : m_pHScroll;
    // One notch is 120 units, so it moves 3 steps of 10, which is 30 pixels. Turning the wheel
    // away from the user gives a positive number and scrolls up, hence the minus.
    bar->setValue(bar->value() - event->angleDelta().y() / 120 * 3 * bar->singleStep());
}

void CDibView::PostToMainFrame(int command) {
    if (!g_pApp || !g_pApp->MainFrame()) return;
    CMainFrame* frame = g_pApp->MainFrame();
    // Runs once the present event has been dealt with, and is dropped if the frame is destroyed
    // before then.
    QTimer::singleShot(0, frame, [frame, command] { frame->RouteCommand(command); });
}

// Returns true when the key has been used; keyPressEvent hands the others to the base class. A key
// bound to a command counts as used even if the command finds nothing to do.
bool CDibView::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
    const bool keypad = modifiers & Qt::KeypadModifier;
    // The letters of the view's commands, without Ctrl or Alt (those belong to the menus).
    const bool plain = !(modifiers & (Qt::ControlModifier | Qt::AltModifier));
    auto command = [this](int id) {
        // Queued, so that a command which opens a dialog or closes the window does not run inside
        // the key event. With the view as context it is dropped if the view goes first.
        QTimer::singleShot(0, this, [this, id] { onCommand(id); });
        return true;
    };
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (modifiers & Qt::AltModifier) return command(33112);  // Properties
            // Closing at once could destroy the view while it is still handling this key.
            if (CMDIChildWnd* frame = GetParentFrame()) QTimer::singleShot(0, frame, [frame] { frame->close(); });
            return true;
        case Qt::Key_Escape: PostToMainFrame(kCmdLibrarian); return true;
        case Qt::Key_Space: SetZoom(100); return true;
        case Qt::Key_Asterisk:
            // The asterisk of the main keyboard is left to others; the one on the keypad sets 100.
            if (!keypad) return false;
            SetZoom(100);
            return true;
        // The scroll bar limits the value, so the keys need no test for the ends or for a hidden
        // bar.
        case Qt::Key_PageUp: m_pVScroll->setValue(m_pVScroll->value() - kPageScroll); return true;
        case Qt::Key_PageDown: m_pVScroll->setValue(m_pVScroll->value() + kPageScroll); return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: {
            const int step = (modifiers & Qt::ShiftModifier) ? 100 : 10;
            QScrollBar* bar = key == Qt::Key_Left || key == Qt::Key_Right ? m_pHScroll : m_pVScroll;
            bar->setValue(bar->value() + (key == Qt::Key_Left || key == Qt::Key_Up ? -step : step));
            return true;
        }
        case Qt::Key_Plus: return command(kCmdZoomIn);
        case Qt::Key_Minus: return command(kCmdZoomOut);
        case Qt::Key_A: return (modifiers & Qt::ControlModifier) ? command(kCmdSelectAll) : false;
        case Qt::Key_B: return plain && command(32952);
        // C, S, X and Z leave just the Ctrl combinations alone, so that Ctrl+C does not crop; the
        // letters tested with `plain` leave those with Alt alone as well.
        case Qt::Key_C: return (modifiers & Qt::ControlModifier) ? false : command(kCmdCrop);
        case Qt::Key_F: return plain && command(kCmdLastFilter);
        case Qt::Key_I: return plain && command(32862);
        case Qt::Key_M: return plain && command(33325);
        case Qt::Key_O: return plain && command(32968);
        case Qt::Key_R: return plain && command(33400);
        case Qt::Key_S: return (modifiers & Qt::ControlModifier) ? false : command(32864);
        case Qt::Key_T: return plain && command(kCmdTransparentMode);
        case Qt::Key_U: return plain && command(32966);
        case Qt::Key_X: return (modifiers & Qt::ControlModifier) ? false : command(kCmdMoveMode);
        case Qt::Key_Z: return (modifiers & Qt::ControlModifier) ? false : command(kCmdSelectionMode);
        case Qt::Key_F11: PostToMainFrame(32970); return true;
        case Qt::Key_Backspace:
            return (modifiers & Qt::AltModifier) ? command(kCmdUndo) : false;
        // The browser and media keys step through the history.
        case Qt::Key_Back:
        case Qt::Key_MediaPrevious: return command(kCmdUndo);
        case Qt::Key_Forward:
        case Qt::Key_MediaNext: return command(kCmdRedo);
        default: return false;
    }
}

void CDibView::keyPressEvent(QKeyEvent* event) {
    if (!HandleKey(event->key(), event->modifiers())) CView::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Status bar

void CDibView::UpdateStatusBar(CMainFrame& frame, bool, unsigned) {
    CDibDoc* doc = GetDoc();
    const int layout = frame.StatusLayout();
    // The panes are filled for layouts 10 and 11; with another layout, or too few panes, the texts
    // there are left alone.
    if (!doc || (layout != 10 && layout != 11) || frame.StatusPaneCount() < 5) return;
    const int depth = doc->ShownBitCount();
    const QString name = doc->GetPathName().isEmpty() ? doc->GetTitle() : QFileInfo(doc->GetPathName()).fileName();
    // An untitled picture shows the size of its image in memory, one with a path the size of its
    // file.
    const QString size = orv::ToQString(doc->GetPathName().isEmpty() ? FormatKiloBytes(doc->m_dib.GetImageSize())
                                                                      : FormatFileSizeShort(doc->m_nFileSize));
    frame.SetStatusPaneText(1, ' ' + name);
    frame.SetStatusPaneText(2, ' ' + size);
    frame.SetStatusPaneText(3, ' ' + StatusText(55683, {doc->m_nWidth, doc->m_nHeight, depth, GetColorCountName(depth)}));
    const QString modified = doc->IsModified() ? QStringLiteral("@3 ") : QStringLiteral("   ");
    const QString zoom = StatusText(55933, {Geometry().ShownZoom()});
    // The move mode has no position or selection to show, so the zoom and the modified mark are in
    // panes 4 and 5 there; the other modes have them in 6 and 7.
    if (m_nMouseMode == 1) {
        frame.SetStatusPaneText(4, zoom);
        frame.SetStatusPaneText(5, modified);
        return;
    }
    if (frame.StatusPaneCount() < 8) return;
    // An x below 0 is the mark mouseMoveEvent sets for a pointer outside the picture; the pane
    // then keeps its "@0" and shows no numbers.
    frame.SetStatusPaneText(4, m_ptImage.x() >= 0 ? orv::ToQString(orv::FormatText("@0  %d,%d", {m_ptImage.x(), m_ptImage.y()})) : QStringLiteral("@0 "));
    if (m_nMouseMode == 0)
        frame.SetStatusPaneText(5, HasSelection() ? orv::ToQString(orv::FormatText("@1  %dx%d", {m_rcSelection.width(), m_rcSelection.height()}))
                                                  : QStringLiteral("@1 "));
    frame.SetStatusPaneText(6, zoom);
    frame.SetStatusPaneText(7, modified);
}
