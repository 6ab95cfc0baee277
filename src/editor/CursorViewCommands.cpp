// The cursor view's commands (tools, brushes, fills, zoom, grid, hot spot, undo and redo, erase,
// select all, the frame's bars, revert, import), its single keys, and its status texts.

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolBar>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "bars/StatusLayouts.h"
#include "cursor/CursorModelSettings.h"
#include "editor/CursorFrames.h"
#include "editor/CursorView.h"
#include "imagedoc/DibDoc.h"
#include "editor/EditorStrings.h"
#include "editor/FormatListBars.h"
#include "platform/CmdUI.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "tools/DrawTool.h"
#include "ui/AppDialogs.h"
#include "ui/WinStyles.h"
#include "util/Texts.h"

namespace {

// Position is the tool index that RegisterCommands stores in m_nTool, so the order must match the
// tool numbering: 33059 selects tool 0 and 33047, the last entry, tool 11.
constexpr int kToolCommands[kDrawToolCount] = {33059, 33052, 33058, 33048, 33053, 33054,
                                               33056, 33057, 33060, 33049, 33050, 33047};
// Indexed by brush shape in the same way: the position of an id is the value that goes into
// m_nBrushShape and g_nCurrentBrush.
constexpr int kBrushCommands[kBrushShapeCount] = {33077, 33069, 33068, 33070, 33080, 33079,
                                                  33078, 33081, 33074, 33073, 33072, 33071};
// The position becomes m_nFillMode, so 33315 selects mode 4. The loop in RegisterCommands counts
// to 5 on its own and has to change with this table.
constexpr int kFillCommands[5] = {33120, 33119, 33118, 33117, 33315};

QString Kb(uint64_t bytes) { return orv::ToQString(FormatKiloBytes(bytes)); }

}  // namespace

// Ties command ids to lambdas: addCommand takes what runs, addUpdate what enables and checks the
// menu item. The lambdas hold this and read the members when they are called, so a check mark
// follows the present state. Most handlers call EndHotSpotMode first, so that choosing another
// command leaves the mode in which the hot spot is set.
void CCursorView::RegisterCommands() {
    for (int i = 0; i < kDrawToolCount; ++i) {
        // The index is captured by value. Each handler keeps its own tool number after the loop
        // has ended.
        addCommand(kToolCommands[i], [this, i] {
            EndHotSpotMode();
            // The picker remembers the tool it was chosen from. The second test matters when it is
            // chosen twice in a row: without it the picker would be stored as its own previous
            // tool.
            if (i == TOOL_COLOR_PICKER && m_nTool != TOOL_COLOR_PICKER) m_nPreviousTool = m_nTool;
            m_nTool = i;
            // The shared current tool never becomes the picker here; the picker is set in this
            // view only.
            if (i != TOOL_COLOR_PICKER) g_nCurrentTool = i;
            DropFloatingSelection();
            UpdateCursorShape();
        });
        addUpdate(kToolCommands[i], [this, i](CCmdUI& ui) {
            ui.Enable();
            ui.SetCheck(m_nTool == i);
        });
    }
    for (int i = 0; i < kBrushShapeCount; ++i) {
        addCommand(kBrushCommands[i], [this, i] {
            EndHotSpotMode();
            // The brush is written to the view and to the shared global in one go, while the check
            // mark below looks at the view's own value.
            m_nBrushShape = g_nCurrentBrush = i;
        });
        addUpdate(kBrushCommands[i], [this, i](CCmdUI& ui) {
            ui.Enable();
            ui.SetCheck(m_nBrushShape == i);
        });
    }
    for (int i = 0; i < 5; ++i) {
        // Unlike the tool and the brush, the fill mode is kept in the view alone; no global is
        // written here.
        addCommand(kFillCommands[i], [this, i] {
            EndHotSpotMode();
            m_nFillMode = i;
        });
        addUpdate(kFillCommands[i], [this, i](CCmdUI& ui) {
            ui.Enable();
            ui.SetCheck(m_nFillMode == i);
        });
    }
    addCommand(kCmdReflectedGradient, [this] {
        EndHotSpotMode();
        m_bReflectedFill = !m_bReflectedFill;
    });
    addUpdate(kCmdReflectedGradient, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(m_bReflectedFill);
    });
    addCommand(kCmdGrid, [this] {
        EndHotSpotMode();
        m_bShowGrid = !m_bShowGrid;
        // The view's flag decides what is checked, and the copy in the settings records the choice
        // outside this view.
        g_settings.ShowGrid = m_bShowGrid;
        if (CCursorDoc* doc = GetDoc()) doc->UpdateAllViews(nullptr);
        UpdateStatusBar();
    });
    addUpdate(kCmdGrid, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(m_bShowGrid);
    });
    addCommand(kCmdSmoothEdges, [this] {
        EndHotSpotMode();
        // Smoothing can be switched only while the current image has an alpha channel. The handler
        // tests this itself, because a caller that goes straight to onCommand does not ask the
        // updater first.
        if (CCursorObject* f = GetCurrentObject(); f && f->m_bAlpha) m_bSmoothEdges = !m_bSmoothEdges;
    });
    addUpdate(kCmdSmoothEdges, [this](CCmdUI& ui) {
        const CCursorObject* f = GetCurrentObject();
        ui.Enable(f && f->m_bAlpha);
        ui.SetCheck(m_bSmoothEdges);
    });
    addCommand(kCmdPreserveTransparency, [this] {
        EndHotSpotMode();
        // This switch lives in the settings and not in the view, so the updater below needs no
        // view and captures nothing. Both the view and the image lists are refreshed after it
        // changes.
        g_settings.TransparentCopy = !g_settings.TransparentCopy;
        InvalidateView();
        RefreshImageLists();
    });
    addUpdate(kCmdPreserveTransparency, [](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(g_settings.TransparentCopy != 0);
    });
    addCommand(kCmdFitZoom, [this] {
        EndHotSpotMode();
        // Switching the automatic zoom on fits the image at once; switching it off leaves the zoom
        // where it is.
        m_bAutoZoom = !m_bAutoZoom;
        if (m_bAutoZoom) FitZoomToWindow();
    });
    addUpdate(kCmdFitZoom, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(m_bAutoZoom);
    });
    addCommand(kCmdZoomOut, [this] {
        EndHotSpotMode();
        // A zoom step by hand ends the automatic zoom, even at the limit where the factor itself
        // does not change.
        m_bAutoZoom = false;
        // The factor is a whole number that these two commands keep from 1 to 30: zooming out
        // takes 2 to 1, and 1 stays 1.
        SetZoom(m_nZoom > 1 ? m_nZoom - 1 : m_nZoom);
    });
    addUpdate(kCmdZoomOut, [this](CCmdUI& ui) { ui.Enable(m_nZoom > 1); });
    addCommand(kCmdZoomIn, [this] {
        EndHotSpotMode();
        m_bAutoZoom = false;
        // At the upper end 29 becomes 30, and 30 is set again unchanged.
        SetZoom(m_nZoom < 30 ? m_nZoom + 1 : m_nZoom);
    });
    addUpdate(kCmdZoomIn, [this](CCmdUI& ui) { ui.Enable(m_nZoom < 30); });
    // EndHotSpotMode is left out on purpose of the toggle: if the mode were cleared beforehand,
    // the negation could only ever switch it on.
    addCommand(kCmdSetHotSpot, [this] {
        m_bSetHotSpotMode = !m_bSetHotSpotMode;
        repaint();
        UpdateCursorShape();
    });
    addUpdate(kCmdSetHotSpot, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(m_bSetHotSpotMode);
    });
    addCommand(kCmdShowHotSpot, [this] {
        // Showing or hiding the hot spot leaves the setting mode alone, so the mark can be
        // switched while a hot spot is being placed.
        m_bShowHotSpot = !m_bShowHotSpot;
        g_settings.ShowHotSpotInEditor = m_bShowHotSpot;
        repaint();
    });
    addUpdate(kCmdShowHotSpot, [this](CCmdUI& ui) {
        ui.Enable();
        ui.SetCheck(m_bShowHotSpot);
    });
    // Undo and redo share one implementation and one enabling test; the flag is false for undo and
    // true for redo.
    addCommand(kCmdUndo, [this] { OnEditUndo(false); });
    addUpdate(kCmdUndo, [this](CCmdUI& ui) { ui.Enable(CanStepHistory(false)); });
    addCommand(kCmdRedo, [this] { OnEditUndo(true); });
    addUpdate(kCmdRedo, [this](CCmdUI& ui) { ui.Enable(CanStepHistory(true)); });
    addCommand(kCmdErase, [this] { OnEditErase(); });
    addUpdate(kCmdErase, [this](CCmdUI& ui) {
        const CCursorObject* f = GetCurrentObject();
        // The same condition guards OnEditErase. The Delete key depends on it too, since
        // SendCommand asks this updater before it runs the command.
        ui.Enable(f && f->m_bSelectionActive);
    });
    addCommand(kCmdSelectAll, [this] { OnEditSelectAll(); });
    addUpdate(kCmdSelectAll, [](CCmdUI& ui) { ui.Enable(); });
    addCommand(kCmdFloatingToBackground, [this] {
        EndHotSpotMode();
        const CCursorObject* f = GetCurrentObject();
        if (!f || !f->m_pFloatImage) return;
        // One command switches both ways: a floating image that lies behind comes to the front,
        // and one in front goes behind. Without a floating image the handler has already returned.
        f->m_bBehindImage ? SetFloatingInFront() : SetFloatingBehind();
    });
    addUpdate(kCmdFloatingToBackground, [this](CCmdUI& ui) {
        const CCursorObject* f = GetCurrentObject();
        ui.Enable(f && f->m_bSelectionActive && f->m_pFloatImage);
        ui.SetCheck(f && f->m_bBehindImage);
    });
    addCommand(kCmdRevert, [this] { OnRevert(); });
    addUpdate(kCmdRevert, [this](CCmdUI& ui) {
        CCursorDoc* doc = GetDoc();
        // Reverting needs a file to go back to and something to lose, so a document without a path
        // or without changes disables it. OnRevert repeats these tests.
        ui.Enable(doc && !doc->GetPathName().isEmpty() && doc->IsModified());
    });
    // Both import commands share one handler. It opens only the first of the chosen files, and an
    // empty list ends it without any effect.
    for (const int id : {kCmdImportBitmap, kCmdImportImage}) {
        addCommand(id, [this] {
            EndHotSpotMode();
            const QStringList files =
                Prompts().OpenFiles(editor::Text(55482), g_settings.CurrentImportDirectory, QString());
            if (files.isEmpty() || !g_pApp) return;
            // The import information is requested only when the document could be opened; a failed
            // opening posts nothing.
            if (g_pApp->OpenDocumentFile(files.front()) && g_pMainFrame) g_pMainFrame->PostCommand(kCmdImportInfo);
        });
        addUpdate(id, [](CCmdUI& ui) { ui.Enable(); });
    }
    for (const int id : {kCmdLocalToolbar, kCmdHideLocalToolbar}) {
        addCommand(id, [this] {
            EndHotSpotMode();
            auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
            QWidget* bar = frame ? static_cast<QWidget*>(frame->GetToolBar()) : nullptr;
            if (!bar) return;
            // isHidden tells whether the bar itself was hidden. In Qt isVisible is also false
            // while a parent window is hidden, which would give the wrong direction for the
            // toggle.
            const bool show = bar->isHidden();
            bar->setVisible(show);
            g_settings.ShowIcoToolBar = show;
        });
    }
    addUpdate(kCmdLocalToolbar, [this](CCmdUI& ui) {
        auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
        ui.Enable();
        ui.SetCheck(frame && frame->GetToolBar() && !static_cast<QWidget*>(frame->GetToolBar())->isHidden());
    });
    addCommand(kCmdShowFormatList, [this] {
        EndHotSpotMode();
        auto* frame = dynamic_cast<CCursorDocMDI*>(GetParentFrame());
        // The format bar belongs to static cursors; for an animated cursor the command ends
        // without touching the bar or its setting.
        if (!frame || IsAnimated()) return;
        const bool show = !frame->IsFormatBarVisible();
        frame->ShowFormatBar(show);
        g_settings.ShowIcoFormatBar = show;
        // The keyboard focus follows the bar: into the list when it appears, back to the view when
        // it goes, so that the view's single keys work again.
        if (show && frame->FormatList()) {
            static_cast<QWidget*>(frame->FormatList())->setFocus();
        } else {
            setFocus();
        }
    });
    addUpdate(kCmdShowFormatList, [this](CCmdUI& ui) {
        auto* frame = dynamic_cast<CCursorDocMDI*>(GetParentFrame());
        if (!frame || IsAnimated()) return;
        ui.Enable();
        ui.SetCheck(frame->IsFormatBarVisible());
    });
    for (const int id : {kCmdFormatListLeft, kCmdFormatListRight}) {
        // Both sides use the same lambdas, and this captured flag tells them apart.
        const bool left = id == kCmdFormatListLeft;
        addCommand(id, [this, left] {
            EndHotSpotMode();
            auto* frame = dynamic_cast<CCursorDocMDI*>(GetParentFrame());
            // Choosing the side the bar is already on does nothing. Otherwise the setting becomes
            // 0 for left or 1 for right before the bar is moved.
            if (!frame || IsAnimated() || frame->IsFormatBarLeft() == left) return;
            g_settings.PosIcoFormatBar = left ? 0 : 1;
            frame->SetFormatBarSide(left);
        });
        addUpdate(id, [this, left](CCmdUI& ui) {
            auto* frame = dynamic_cast<CCursorDocMDI*>(GetParentFrame());
            if (!frame || IsAnimated()) return;
            ui.Enable(frame->IsFormatBarVisible());
            ui.SetCheck(frame->IsFormatBarLeft() == left);
        });
    }
    // Each pair joins a command id to the index of the popup menu that LoadPopupMenu fetches for
    // it.
    const std::pair<int, int> dropDowns[] = {{kCmdColorMenu, 33}, {kCmdExportMenu, 34}, {kCmdFilterMenu, 35}};
    for (const auto& [id, popup] : dropDowns) {
        // A lambda cannot capture a structured binding before C++20, so the value goes into an
        // ordinary variable first.
        const int index = popup;
        addCommand(id, [this, index] {
            EndHotSpotMode();
            setFocus();
            if (QMenu* menu = LoadPopupMenu(index, this)) {
                TrackPopupMenu(menu, QCursor::pos());
                // The menu belongs to this handler, which deletes it once TrackPopupMenu has
                // returned.
                delete menu;
            }
        });
        addUpdate(id, [](CCmdUI& ui) { ui.Enable(); });
    }
    // The remaining command groups register themselves in their own methods, among them
    // RegisterFormatCommands for formats and frames. A group that is not called from here has
    // neither handlers nor updaters in the view.
    RegisterImageCommands();
    RegisterExportCommands();
    // Printing and snapshots
    RegisterPrintCommands();
    RegisterSnapshotCommands();
    // Clipboard, format, frame, Scale and property commands
    RegisterClipboardCommands();
    RegisterFormatCommands();
    RegisterScaleCommands();
    RegisterHandOverCommands();
}

// Tells SendCommand whether a command may run. The view's own updater is asked first, then the
// main frame's router. A command counts as enabled if the view has a handler but no deciding
// updater for it, or if there is no main frame to ask.
bool CCursorView::IsCommandEnabled(int id) {
    CCmdUI ui(id);
    // An updater that ran but never set the enabled state leaves the command enabled. If it asked
    // for routing to continue, its answer is not used and the tests below decide.
    if (onUpdateCommand(id, ui) && !ui.m_bContinueRouting) return !ui.m_bEnableChanged || ui.m_bEnabled;
    if (hasCommandHandler(id) || !g_pMainFrame) return true;
    // A fresh object is used for the main frame, so nothing the view's updater set can leak into
    // the second answer.
    CCmdUI routed(id);
    g_pMainFrame->Router().updateCommand(routed);
    return routed.m_bEnabled;
}

// Runs a command at once: the view's handler has the first chance, and only a command it does not
// handle goes on to the main frame.
void CCursorView::SendCommand(int id) {
    // A key reaches a command only where its menu item would be enabled; the zoom keys reach
    // theirs at the limit too: there they end the automatic zoom, and the zoom stays in range.
    if (id != kCmdZoomIn && id != kCmdZoomOut && !IsCommandEnabled(id)) return;
    if (!onCommand(id) && g_pMainFrame) g_pMainFrame->RouteCommand(id);
}

// Queues the command for the event loop, so it runs after the current key event has been dealt
// with. Whether it is enabled is tested in SendCommand at that later moment, not when it is
// queued.
void CCursorView::PostCommand(int id) {
    // QPointer turns null when the view is deleted, so a queued command cannot reach a view that
    // has gone.
    QPointer<CCursorView> self(this);
    QTimer::singleShot(0, this, [self, id] {
        if (self) self->SendCommand(id);
    });
}

// ---------------------------------------------------------------------------------------------
// Edit commands

std::vector<int> CCursorView::FramesUndoSteps() const {
    CAniFrameListBox* list = GetFrameListBox();
    std::vector<int> selected = list ? list->SelectedRows() : std::vector<int>();
    // Only a multiple selection in an animated cursor steps together: with rows 2 and 5 selected
    // both are returned. With one row or none the result is the current image alone.
    if (IsAnimated() && selected.size() > 1) return selected;
    return {m_nCurrentImage};
}

// Answers for the menu and for IsCommandEnabled whether OnEditUndo would find a step. Both take
// their frames from FramesUndoSteps, so a change to that choice reaches them together.
bool CCursorView::CanStepHistory(bool redo) const {
    const CCursorDoc* doc = GetDoc();
    if (!doc || !GetCurrentObject()) return false;
    // Every selected frame with a step to take counts, the current one or not.
    for (const int i : FramesUndoSteps()) {
        const CCursorObject* frame = doc->GetImage(i);
        if (frame && (redo ? frame->CanRedo() : frame->CanUndo())) return true;
    }
    return false;
}

// Takes one step back or forward. With several frames selected it first finds the most recent step
// among them and then applies it to every selected frame that shares the step's group; otherwise
// only the current image moves.
void CCursorView::OnEditUndo(bool redo) {
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    EndHotSpotMode();
    if (!doc || !f) return;
    const std::vector<int> selected = FramesUndoSteps();
    if (selected.size() > 1) {
        // The step taken is the last one made (undo) or the last one undone (redo) on the
        // selected frames: the frames it was made on take it, and the others keep their edits.
        const auto stepOf = [doc, redo](int i) {
            // The result is null for a frame that does not exist and for one with nothing left to
            // undo or redo; the loops below skip both.
            const CCursorObject* frame = doc->GetImage(i);
            return frame ? frame->NextHistoryStep(redo) : nullptr;
        };
        // Serials order the steps over all frames. If the next steps are 7 and 9, undo picks 9,
        // the newest one made, and redo picks 7, because undoing went from 9 down to 7 and must be
        // retraced from there.
        const CUndoSnapshot* last = nullptr;
        for (const int i : selected)
            if (const CUndoSnapshot* step = stepOf(i);
                step && (!last || (redo ? step->serial < last->serial : step->serial > last->serial)))
                last = step;
        if (!last) return;
        // The group is copied out before any frame moves, so nothing below needs the snapshot that
        // last points to.
        const uint64_t group = last->group;
        // The frames are gathered first and stepped afterwards, so no history changes while steps
        // are still being compared. With groups 4, 4 and 3 and group 4 chosen, the first two
        // frames step and the third stays as it is.
        std::vector<int> frames;
        for (const int i : selected)
            if (const CUndoSnapshot* step = stepOf(i); step && step->group == group) frames.push_back(i);
        for (const int i : frames) redo ? doc->Redo(i) : doc->Undo(i);
    } else {
        // The history is tested again here, because the method may be called without the menu's
        // updater having been asked.
        if (!(redo ? f->CanRedo() : f->CanUndo())) return;
        redo ? doc->Redo(m_nCurrentImage) : doc->Undo(m_nCurrentImage);
    }
    // Back at what the file holds the document is unmodified; a step away from it is a change.
    if (doc->SavedContentKnown()) SetModified(!doc->HoldsSavedContent());
    RefreshImageLists();
    doc->UpdateAllViews(nullptr);
}

void CCursorView::OnEditErase() {
    EndHotSpotMode();
    CCursorDoc* doc = GetDoc();
    CCursorObject* f = GetCurrentObject();
    // Without an active selection the method leaves before PushUndo, so no empty step enters the
    // history.
    if (!doc || !f || !f->m_bSelectionActive) return;
    // The snapshot must come before the first change below; taken later, it would already lack
    // what is being erased.
    doc->PushUndo(m_nCurrentImage);
    // A floating selection is erased by dropping its image and mask, without a call that changes
    // the image below it. Only a selection that does not float has its pixels erased in place.
    if (f->m_pFloatImage || f->m_pFloatMask) {
        f->m_pFloatImage.reset();
        f->m_pFloatMask.reset();
    } else {
        doc->EraseSelection(m_nCurrentImage);
    }
    f->m_bSelectionActive = false;
    // A left edge of -1 stands for no selection; the status texts test for it before they show a
    // position.
    f->m_rcSelection = Rect(-1, -1, -1, -1);
    InvalidateView();
    RefreshViews();
    SetModified(true);
}

void CCursorView::OnEditSelectAll() {
    EndHotSpotMode();
    CCursorObject* f = GetCurrentObject();
    if (!f) return;
    // Only this view changes to the selection tool; the shared g_nCurrentTool keeps its value.
    if (m_nTool != TOOL_SELECTION) m_nTool = TOOL_SELECTION;
    // Any floating part is merged while its old rectangle is still there. The lines below
    // overwrite that rectangle.
    MergeFloatingSelection(f);
    f->m_bSelectionActive = true;
    // The right and bottom edges are inclusive: an image of 32 by 32 gives 0, 0, 31, 31, and the
    // status pane adds 1 to get 32 back.
    f->m_rcSelection = Rect(0, 0, f->m_nWidth - 1, f->m_nHeight - 1);
    InvalidateView();
}

void CCursorView::OnRevert() {
    CCursorDoc* doc = GetDoc();
    if (!doc || !doc->IsModified() || doc->GetPathName().isEmpty() || !g_pApp) return;
    // The edited window goes only once the saved file has opened again.
    if (!g_pApp->RevertToSavedVersion(*doc, [](const QString& path) { return AskRevert(path) == IDYES; })) return;
    // This is the last statement because the view sits in the frame being closed; nothing of the
    // view is used after it.
    if (CMDIChildWnd* frame = GetParentFrame()) frame->close();
}

// ---------------------------------------------------------------------------------------------
// Keys

int CCursorView::HandleShortcutKey(int key, Qt::KeyboardModifiers mods) {
    // The result tells keyPressEvent what to do: 0 means the key has been used, and the key code
    // itself means it has not and goes on to the base class.
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool keypad = mods & Qt::KeypadModifier;
    CAniFrameListBox* frames = GetFrameListBox();
    // While the frame list has the focus, Home, End and the arrow keys are consumed here without
    // moving the floating selection.
    const bool frameListFocused = IsAnimated() && frames && frames->hasFocus();
    // The keypad keys come before the switch and the Ctrl branch, so they zoom with Ctrl held as
    // well. Plus, minus and asterisk from the main keys carry no keypad flag and fall through as
    // unused.
    if (keypad && key == Qt::Key_Asterisk) return PostCommand(kCmdFitZoom), 0;
    if (keypad && key == Qt::Key_Plus) return PostCommand(kCmdZoomIn), 0;
    if (keypad && key == Qt::Key_Minus) return PostCommand(kCmdZoomOut), 0;
    switch (key) {
        case Qt::Key_Escape:
            PostCommand(kCmdShowLibrarian);
            return 0;
        case Qt::Key_End:
            if (!frameListFocused) SetFloatingBehind();
            return 0;
        case Qt::Key_Home:
            if (!frameListFocused) SetFloatingInFront();
            return 0;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down: {
            if (frameListFocused) return 0;
            // Shift makes the step ten times longer: Shift and Left give dx -10 and dy 0. Ctrl is
            // handed on as the last argument, where the Alt branch of keyPressEvent passes true.
            const int step = shift ? 10 : 1;
            const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
            const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
            MoveFloatingSelection(dx, dy, ctrl);
            return 0;
        }
        case Qt::Key_Insert:
            // One key adds what the document is made of: frames to an animated cursor, a format to
            // a static one.
            PostCommand(IsAnimated() ? kCmdAddFrames : kCmdNewFormat);
            return 0;
        default:
            break;
    }
    // The send flag picks the way: true runs the command within the key event through SendCommand,
    // false queues it through PostCommand.
    struct KeyCommand {
        int key;
        int command;
        bool send;
    };
    // Keys that work without Ctrl. Several ids also stand in kToolCommands, so the key runs the
    // same handler as the menu: A gives 33059, which is tool 0. An id changed there must be
    // changed here too.
    static const KeyCommand plain[] = {
        {Qt::Key_3, 33047, false}, {Qt::Key_A, 33059, false}, {Qt::Key_B, 32952, false}, {Qt::Key_C, 33052, true},
        {Qt::Key_D, 32953, false}, {Qt::Key_E, 33194, false}, {Qt::Key_F, 32967, false}, {Qt::Key_G, 32934, false},
        {Qt::Key_H, 32851, false}, {Qt::Key_I, 32849, true},  {Qt::Key_J, 33053, true},  {Qt::Key_K, 33347, true},
        {Qt::Key_L, 33060, true},  {Qt::Key_M, 33056, true},  {Qt::Key_N, 33057, true},  {Qt::Key_O, 32968, false},
        {Qt::Key_P, 33048, false}, {Qt::Key_Q, 33054, false}, {Qt::Key_R, 32853, false}, {Qt::Key_S, 32946, false},
        {Qt::Key_T, 33235, false}, {Qt::Key_U, 32966, false}, {Qt::Key_V, 33344, false}, {Qt::Key_W, 32852, false},
        {Qt::Key_X, 33049, false}, {Qt::Key_Y, 33050, false}, {Qt::Key_Z, 32945, false},
    };
    // Ctrl combinations are settled before the plain table is searched.
    if (ctrl) {
        if (key == Qt::Key_A) {
            OnEditSelectAll();
            setFocus();
            return 0;
        }
        if (key == Qt::Key_K) return SendCommand(kCmdShowHotSpot), 0;
        if (key == Qt::Key_T) return PostCommand(32855), 0;
        // Returning here keeps an unused Ctrl combination out of the table below; otherwise Ctrl
        // and C would run the command of the plain C key.
        return key;
    }
    for (const KeyCommand& k : plain) {
        if (k.key != key) continue;
        k.send ? SendCommand(k.command) : PostCommand(k.command);
        return 0;
    }
    return key;
}

void CCursorView::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // Alt combinations are handled completely in this block, so none of them reaches the single
    // keys further down.
    if (event->modifiers() & Qt::AltModifier) {
        if (key == Qt::Key_Backspace) return PostCommand(kCmdUndo);
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return PostCommand(kCmdPropertiesView);
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down) {
            CAniFrameListBox* frames = GetFrameListBox();
            // With the focus in the frame list nothing moves, but the key still counts as used and
            // does not go to the base class.
            if (!(IsAnimated() && frames && frames->hasFocus())) {
                const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
                MoveFloatingSelection(key == Qt::Key_Left    ? -step
                                      : key == Qt::Key_Right ? step
                                                             : 0,
                                      key == Qt::Key_Up     ? -step
                                      : key == Qt::Key_Down ? step
                                                            : 0,
                                      true);
            }
            return;
        }
        return CView::keyPressEvent(event);
    }
    if (key == Qt::Key_Shift) {
        // Pressing Shift in the middle of a stroke repeats the drag at the last image point with
        // the modifier set, so the effect shows without a mouse movement. The flag keeps the key's
        // auto-repeat from sending the same drag again.
        if (m_bDragging && !m_bShiftApplied) {
            // A negative m_nStrokeTool means that no tool owns the stroke, and it must not be used
            // as an index.
            if (CDrawTool* tool = m_nStrokeTool >= 0 ? g_pDrawTools[m_nStrokeTool] : nullptr)
                tool->Drag(m_ptImage.x, m_ptImage.y, kToolModShift);
            m_bShiftApplied = true;
        }
        // A drag of a selection handle is replayed in the same way, from the pointer position it
        // stored last.
        if (s_handleDrag.active) OnMouseMove(s_handleDrag.currentPointer, Qt::ShiftModifier);
        return;
    }
    if (key == Qt::Key_Space) {
        // Space moves the focus into the list beside the view: the frame list if there is one,
        // otherwise the format list, provided its bar is visible.
        if (CAniFrameListBox* list = GetFrameListBox()) return list->setFocus();
        auto* frame = dynamic_cast<CCursorDocMDI*>(GetParentFrame());
        if (frame && frame->IsFormatBarVisible() && frame->FormatList())
            static_cast<QWidget*>(frame->FormatList())->setFocus();
        return;
    }
    // SendCommand asks the erase updater first, so Delete without an active selection does
    // nothing.
    if (key == Qt::Key_Delete) return SendCommand(kCmdErase);
    if (HandleShortcutKey(key, event->modifiers()) != 0) CView::keyPressEvent(event);
}

void CCursorView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) {
        // This mirrors the key press: the stroke is dragged once more to the same point without
        // the modifier, and only if Shift had been applied to it.
        if (m_bDragging && m_bShiftApplied) {
            if (CDrawTool* tool = m_nStrokeTool >= 0 ? g_pDrawTools[m_nStrokeTool] : nullptr)
                tool->Drag(m_ptImage.x, m_ptImage.y, 0);
            m_bShiftApplied = false;
        }
        if (s_handleDrag.active) OnMouseMove(s_handleDrag.currentPointer, Qt::NoModifier);
    }
    // Every release goes on to the base class, Shift included, whereas a press of Shift ends in
    // keyPressEvent.
    CView::keyReleaseEvent(event);
}

bool CCursorView::event(QEvent* event) {
    // The view's own single keys win over an action that has the same key as its shortcut;
    // function keys and Ctrl or Alt combinations stay the accelerators'.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const int k = key->key();
        // The last range covers all four arrows, because Left, Up, Right and Down have consecutive
        // codes in Qt. A new single key in HandleShortcutKey has to be added here too if an action
        // uses it as its shortcut.
        const bool single = (k >= Qt::Key_A && k <= Qt::Key_Z) || k == Qt::Key_3 || k == Qt::Key_Plus ||
                            k == Qt::Key_Minus || k == Qt::Key_Asterisk || k == Qt::Key_Delete || k == Qt::Key_Insert ||
                            k == Qt::Key_Home || k == Qt::Key_End || k == Qt::Key_Space || k == Qt::Key_Escape ||
                            (k >= Qt::Key_Left && k <= Qt::Key_Down);
        // Shift and the keypad flag do not exclude a key, so Shift with an arrow and the keypad's
        // zoom keys still reach the view.
        if (single && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // Accepting a ShortcutOverride makes Qt deliver the key as a normal key press instead
            // of triggering the matching shortcut.
            event->accept();
            return true;
        }
    }
    return CView::event(event);
}

// ---------------------------------------------------------------------------------------------
// Status texts

void CCursorView::UpdateStatusBar(CMainFrame&, bool, unsigned) { UpdateStatusBar(); }

// Writes panes 1 to 7 from the document, the current image and the pointer, and leaves pane 8 to
// UpdateModifiedPane. It returns early unless the main frame shows one of the two cursor layouts,
// since the pane numbers have this meaning only there.
void CCursorView::UpdateStatusBar() {
    CMainFrame* frame = g_pMainFrame;
    CCursorDoc* doc = GetDoc();
    if (!frame || !doc) return;
    const int layout = frame->StatusLayout();
    if (layout != kStatusStaticCursor && layout != kStatusAnimatedCursor) return;
    const QString path = doc->GetPathName();
    // A document without a path has no file name yet, so its title is shown instead.
    frame->SetStatusPaneText(1, QLatin1Char(' ') + (path.isEmpty() ? doc->GetTitle() : QFileInfo(path).fileName()));
    // The sum covers every image of the document, not just the current one.
    uint64_t total = 0;
    for (int i = 0; i < doc->GetImageCount(); ++i) total += doc->GetImage(i)->GetResourceSize();
    const CCursorObject* f = GetCurrentObject();
    const QString name = f ? orv::ToQString(f->m_strName) : QString();
    if (IsAnimated()) {
        const int n = doc->GetImageCount();
        CAniFrameListBox* list = GetFrameListBox();
        const int selected = list ? static_cast<int>(list->SelectedRows().size()) : 0;
        frame->SetStatusPaneText(
            2, n == 1 ? editor::Text(55688) : editor::Text(55687, {n, selected}) + QStringLiteral(" - ") + Kb(total));
        // A frame may carry other sizes that the editor does not show: its edits reach only this
        // one (a hot spot reaches them all), and the pane says so.
        const std::vector<std::string> others = f ? f->m_iconImage.OtherImageSizes() : std::vector<std::string>{};
        QStringList kept;
        for (const std::string& size : others) kept << orv::ToQString(size);
        // Both texts go into a single arg call, which replaces them in one pass. With two chained
        // calls, a name that contained %2 would be taken for a marker.
        frame->SetStatusPaneText(3, kept.isEmpty() ? name
                                                   : QStringLiteral("%1 (edits this size; %2 kept as they are)")
                                                         .arg(name, kept.join(QStringLiteral(", "))));
    } else {
        frame->SetStatusPaneText(2, editor::Text(55684, {doc->GetImageCount()}) + QLatin1Char(' ') + Kb(total));
        frame->SetStatusPaneText(
            3, f ? name + QStringLiteral(" (") + Kb(f->GetResourceSize()) + QLatin1Char(')') : QString());
    }
    // While a handle is dragged, panes 4 and 5 follow the selection rectangle and not the pointer.
    // Edges are inclusive, so left 4 and right 11 give a width of 8.
    if (s_handleDrag.active && f) {
        const Rect& s = f->m_rcSelection;
        frame->SetStatusPaneText(4, QStringLiteral("@0  %1,%2").arg(s.left).arg(s.top));
        frame->SetStatusPaneText(5, QStringLiteral("@1  %1,%2").arg(s.right - s.left + 1).arg(s.bottom - s.top + 1));
    } else {
        // During a drag with the selection tool pane 4 shows the corner of the rectangle. As long
        // as its left edge is -1 there is no rectangle yet and the pane keeps its text.
        if (m_nTool == TOOL_SELECTION && m_bDragging && f) {
            if (f->m_rcSelection.left != -1)
                frame->SetStatusPaneText(
                    4, QStringLiteral("@0  %1,%2").arg(f->m_rcSelection.left).arg(f->m_rcSelection.top));
        } else if (m_ptImage.x != -1) {
            frame->SetStatusPaneText(4, QStringLiteral("@0  %1,%2").arg(m_ptImage.x).arg(m_ptImage.y));
        } else {
            frame->SetStatusPaneText(4, QStringLiteral("@0 "));
        }
        // In a drag the size pane is left alone, so a size that ShowSelectionStatus wrote for a
        // given rectangle is not replaced by the stored selection.
        if (!m_bDragging) ShowSelectionStatus(nullptr);
    }
    if (f)
        frame->SetStatusPaneText(
            6, QStringLiteral("@5  %1,%2").arg(f->m_iconImage.m_wHotSpotX).arg(f->m_iconImage.m_wHotSpotY));
    // The zoom is a whole factor, shown in percent: factor 4 gives 400.
    frame->SetStatusPaneText(7, editor::Text(55933, {m_nZoom * 100}));
    UpdateModifiedPane();
}

// Shows a size in pane 5: that of the given rectangle, or with null that of the current image's
// active selection, or a blank text if there is none.
void CCursorView::ShowSelectionStatus(const Rect* r) {
    CMainFrame* frame = g_pMainFrame;
    if (!frame) return;
    const int layout = frame->StatusLayout();
    if (layout != kStatusStaticCursor && layout != kStatusAnimatedCursor) return;
    if (r) {
        // A copy is normalized, because a rectangle drawn up or to the left has its edges swapped.
        // From 10 back to 3 the edges become 3 and 10 and the width 8; the caller's rectangle
        // stays as it was.
        Rect n = *r;
        n.Normalize();
        frame->SetStatusPaneText(5, QStringLiteral("@1  %1x%2").arg(n.right - n.left + 1).arg(n.bottom - n.top + 1));
        return;
    }
    const CCursorObject* f = GetCurrentObject();
    if (f && f->m_bSelectionActive) {
        Rect n = f->m_rcSelection;
        n.Normalize();
        frame->SetStatusPaneText(5, QStringLiteral("@1  %1x%2").arg(n.right - n.left + 1).arg(n.bottom - n.top + 1));
        // With the selection tool the corner of the selection also replaces the pointer position,
        // which UpdateStatusBar wrote into pane 4 just before its call.
        if (m_nTool == TOOL_SELECTION && n.left != -1)
            frame->SetStatusPaneText(4, QStringLiteral("@0  %1,%2").arg(n.left).arg(n.top));
        return;
    }
    frame->SetStatusPaneText(5, QStringLiteral("@1 "));
}

// Sets the document's flag before the pane is redrawn, because the pane's text is taken from
// IsModified.
void CCursorView::SetModified(bool modified) {
    if (CCursorDoc* doc = GetDoc()) doc->SetModifiedFlag(modified);
    UpdateModifiedPane();
}

void CCursorView::UpdateModifiedPane() {
    CMainFrame* frame = g_pMainFrame;
    // Pane 8 is written only in the static cursor's layout; with an animated cursor this method
    // changes nothing.
    if (!frame || frame->StatusLayout() != kStatusStaticCursor) return;
    frame->SetStatusPaneText(8, IsModified() ? QStringLiteral("@3 ") : QStringLiteral("   "));
}
