#pragma once
// CCursorView: the editing window of a cursor project. It shows the current format of a static
// cursor or the current frame of an animated cursor, enlarged by an integer zoom over the
// transparency checkerboard with grid, hot-spot marker and selection frame; hands mouse strokes
// to the drawing tools; keeps a view state per format; and fills the format or frame list of its
// frame window. One class serves both kinds: the document says which it is.
//
// Coordinates: "logical" points are widget points plus the scroll position; the zoomed image's
// top-left corner lies at the margins (m_nMarginX, m_nMarginY) in logical coordinates.

#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/ShellView.h"
#include "editor/CursorPrinting.h"
#include "cursor/ui/CursorDoc.h"
#include "image/DeviceBitmap.h"
#include "platform/View.h"
#include "platform/core/Rect.h"
#include "tools/DrawToolView.h"
#include "ui/DragRecord.h"
#include "ui/LivePreviewTarget.h"

class CAniFrameListBox;
class CLivePreviewDialog;
class CIconFormatListBox;
class QComboBox;
class QMenu;
class QScrollBar;

// The per-format view state of a static cursor.
struct FormatViewState {
    bool bSaved = false;
    int nMarginX = 0, nMarginY = 0;
    QSize sizeScroll;
    QPoint ptScroll;
    int nZoom = 0;
    QSize rectClient;
    int nWidth = 0, nHeight = 0, nBitCount = 0;
};

// Tool and brush chosen last, application-wide; every new view starts with them.
extern int g_nCurrentTool;
extern int g_nCurrentBrush;
// The poster size chosen last in the run (not stored); 0 until chosen.
extern int g_nPosterWidth;
extern int g_nPosterHeight;

// The answer of the view to the drop-target identify question.
constexpr uint32_t kCursorViewIdentity = DropAnswer::kCursorView;

class CCursorView : public CView,
                    public CShellView,
                    public CCursorDocViewLink,
                    public CDrawToolView,
                    public LivePreviewTarget,
                    public CDropTarget {
public:
    CCursorView();
    ~CCursorView() override;

    CCursorDoc* GetDoc() const { return dynamic_cast<CCursorDoc*>(GetDocument()); }
    bool IsAnimated() const;
    bool IsModified() const override;
    // Opened from a program file; restricted: no format may be added or removed.
    bool IsFromProgram() const { return m_bFromProgram; }
    bool IsRestricted() const { return m_bRestricted; }
    CCursorObject* GetCurrentObject() const;

    // ---- CView / CShellView
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, intptr_t hint, CObject* hintObject) override;
    ShellViewKind GetShellViewKind() const override;
    void UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) override;
    void IdleStep() override;
    QImage PreviewPicture() const override;
    void PlaceFrame(bool activate) override;
    bool IsEditingItemOf(const QWidget* container, intptr_t item) const override;
    void FollowItemName() override;
    // Containers' cursors: commits the floating selections, writes the cursor back (bWrite) or
    // drops the changes, and closes the window; nothing for a cursor from a plain file.
    void SaveToSourceAndClose(bool write) override;
    void SaveToSource() override;
    // Drop targets answer what they are.
    uint32_t identify(int message) const override {
        return message == VTM_IDENTIFYCURSORVIEW ? kCursorViewIdentity : 0;
    }
    // A picture file dragged from a file list goes into the current format (or frames).
    bool ReceiveDrop() override;

    // ---- lists of the frame window
    CIconFormatListBox* GetFormatListBox() const;
    CAniFrameListBox* GetFrameListBox() const;
    QComboBox* GetFormatCombo() const;
    void FillImageList();
    void RefreshImageLists();
    void RefreshViews() override;
    int FindFormat(int cx, int cy, int bitCount) const;
    // The combo box or a list changed the selection (message 0x402 of the original frames).
    void OnListSelectionChanged();
    void OnImageListSelChange();
    // Moves (or copies) the frames at the ascending indexes to the insertion index.
    void MoveFrames(const std::vector<int>& indexes, int target, bool copy);

    // ---- zoom, placement, per-format state
    void CenterImage();
    void FitZoomToWindow();
    void FitFrameWindow(bool placement);
    void SaveFormatViewState();
    void RestoreFormatViewState();
    bool IsPointInImage(QPoint& p) const;
    QSize ClientSize() const;
    QPoint ScrollPos() const;
    void ScrollTo(QPoint p);

    // ---- hot spot
    void EndHotSpotMode();
    void SetHotSpotAt(int x, int y);

    // ---- floating selection
    void DropAllFloatingSelections() override;
    void DropFloatingSelection() override;
    void ApplyFloatingSelection() override;
    void MoveFloatingSelection(int dx, int dy, bool stamp);
    void SetFloatingBehind();
    void SetFloatingInFront();

    // ---- painting
    // Renders the region (image pixels; null: the whole image) of the pair into the back buffer.
    void PaintEditor(const DeviceBitmap& image, const DeviceBitmap& mask, const Rect* imageRect);
    // The back buffer as it is (tests read it).
    const DeviceBitmap& BackBuffer() const { return m_bmpBuffer; }
    // The zoomed image rectangle on screen (widget coordinates), closing grid line included.
    QRect ImageScreenRect() const;

    // ---- status texts
    void UpdateStatusBar();
    void ShowSelectionStatus(const Rect* inclusive) override;
    void SetModified() override { SetModified(true); }
    void SetModified(bool modified);
    void UpdateModifiedPane();

    // ---- keys and commands
    // Handles one of the editor's single keys; returns the key when it was not handled, else 0.
    int HandleShortcutKey(int key, Qt::KeyboardModifiers modifiers);
    // Runs a command now (send) or from the event loop (post), when it is enabled.
    void SendCommand(int id);
    bool IsCommandEnabled(int id);
    void PostCommand(int id);
    // The editor's context menu at a global point (sub-menu 0 of menu 1032).
    void ShowContextMenu(const QPoint& global);

    // ---- CDrawToolView
    CCursorObject* GetCurrentFormat() override { return GetCurrentObject(); }
    CPoint GetImagePoint() const override { return m_ptImage; }
    bool IsRightButton() const override { return m_bRightButton; }
    int GetZoom() const override { return m_nZoom; }
    int GetFillMode() const override { return m_nFillMode; }
    bool IsReflectedFill() const override { return m_bReflectedFill; }
    int GetBrushShape() const override { return m_nBrushShape; }
    bool IsSmoothEdges() const override { return m_bSmoothEdges; }
    void GetGradientExtent(int& from, int& to, int& from2, int& to2) const override;
    int GetPreviousTool() const override { return m_nPreviousTool; }
    void SetCurrentTool(int tool) override;
    Rect GetPreviewRect() const override { return m_rectPreview; }
    void SetPreviewRect(const Rect& rect) override { m_rectPreview = rect; }
    void PaintEditorNow(const DeviceBitmap& image, const DeviceBitmap& mask, const Rect* imageRect) override;
    void DrawRubberBand(const Rect& inclusive) override;
    void PreviewShape() override;
    void RemoveShapePreview() override;
    void SetToolBounds(const Rect* inclusive) override;
    void InvalidateView() override;
    void UpdateNow() override;
    void CaptureMouse(bool capture) override;

    // ---- LivePreviewTarget
    void OnLivePreview(int kind, const int* values) override;

    // ---- fields (the names the tools and the commands use)
    int m_nCurrentImage = 0;
    int m_nFillMode = 0;
    bool m_bReflectedFill = false;
    int m_nPreviousTool = 0;
    int m_nTool = 0;
    int m_nBrushShape = 0;
    int m_nZoom = 8;
    int m_nBufferKey = 0;
    bool m_bShowGrid = true;
    bool m_bAutoZoom = true;
    bool m_bTrackingPointer = false;
    int m_nGradFrom = 0, m_nGradTo = 0, m_nGradFrom2 = 0, m_nGradTo2 = 0;
    bool m_bRightButton = false;
    QPoint m_ptLastMouse;
    CPoint m_ptImage{-1, -1};
    CPoint m_ptLastDrag{-1, -1};
    int m_nMarginX = 10;
    int m_nMarginY = 10;
    bool m_bDragging = false;
    bool m_bShiftApplied = false;
    QSize m_sizeScroll;
    bool m_bSmoothEdges = true;
    bool m_bSetHotSpotMode = false;
    int m_nHotSpotFlash = 0;
    int m_nPosterWidth = 0;
    int m_nPosterHeight = 0;
    Rect m_rectPreview;
    bool m_bActive = true;
    int m_nFramePhase = 0;
    int m_nHotSpotPhase = 0;
    int m_nTick = 0;
    bool m_bShowHotSpot = true;
    int m_nHotSpotPulse = 0;
    std::vector<FormatViewState> m_formatViewState;  // static cursors only

    // Handle drag of the floating selection (one at a time).
    struct SelectionHandleDrag {
        bool active = false;
        int handle = 0;
        int initialWidth = 0, initialHeight = 0;
        Rect current, initial;
        QPoint currentPointer, startPointer;
        DeviceBitmap initialImage, initialMask;
    };
    static SelectionHandleDrag s_handleDrag;

    // Rubber bands on screen (XOR: a second draw removes one).
    std::vector<Rect> m_rubberBands;

    // Image commands, Add Text and exports
    void RegisterImageCommands();
    void OnInvertColors();
    void OnFlipHorizontal();
    void OnFlipVertical();
    void FlipCurrentImage(bool vertical);
    void OnRotate();
    // Turns the current format (or its selection, floated first) counter-clockwise.
    void RotateImage(int nDegrees);
    // Filter 1..12 on image and mask (Shift: image only; Ctrl: mask only).
    void ApplyFilter(int nFilter);
    void OnBrightnessContrast();
    void OnHueSaturation();
    void OnOpacity();
    // Runs an adjustment dialog with live preview and applies its values after OK.
    void RunAdjustment(CLivePreviewDialog& dlg, int kind, const std::function<void(int*)>& readValues);
    void OnDropShadow();
    void OnAddText();
    void OnExportImage();
    void OnExportPsd();
    void OnExportPng();
    void OnExportGif();
    void OnExportJpeg2000();
    void OnSaveAsFilmstrip();
    void RegisterExportCommands();
    // PSD, PNG and JPEG 2000 with transparency, whatever the chosen extension.
    void ExportWithAlpha(int kind, int& row, uint32_t titleId, uint32_t filterId);
    // The current format after its floating selection was merged: 32 bits with alpha, or its
    // own depth over the background (24 bits for a 32-bit format).
    CDIB RenderExportImage(bool withAlpha, uint32_t background);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

public:
    // Hand-over of images: new projects from the current image, Add to the Librarian
    void RegisterHandOverCommands();
    void OnNewProjectFromImage(bool animated);
    bool CanAddToLibrarian() const;
    void OnAddToLibrarian();
    void OnAddToLibrarianAsImageObject();
    void ShowLibrarianForHandOver();
    // An outside image (kept by the caller) into the current format, or into every selected
    // frame when the user says so; nothing for a null image. False when nothing was inserted.
    bool InsertDib(const PackedDib& image);
    void InsertImage(const PackedDib& image) override { InsertDib(image); }
    // Printing and snapshots
    int m_nPrintType = g_nPrintType;
    int m_bConstrainProportions = g_bConstrainProportions;
    QString m_strSnapshotTitle;
    // The print options dialog (1336) filled from the view; false when cancelled.
    bool AskPrintOptions(bool preview);
    CursorPrintSettings CursorPrintSettingsNow() const;
    // Prints the document with the view's settings; the number of pages.
    int PrintTo(QPrinter& printer);
    void OnFilePrint();
    void OnFilePrintPreview();
    void OnCreateCursorSnapshot();
    void RegisterPrintCommands();
    void RegisterSnapshotCommands();
    // Clipboard, format, frame, Scale and property commands
public:
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnCopyAlphaAsMask();
    void OnPasteMaskAsAlpha();
    void OnNewImageFormat();
    void OnCreateProposedFormat();
    void OnAddSeveralFormats();
    void OnRemoveImageFormat();
    void OnAddFrames();
    void OnRemoveFrames();
    void OnSelectAllFrames();
    void OnInverseFrameOrder();
    void OnSetFrameDuration();
    void OnSetTitleAuthor();
    void OnScale();
    void OnProperties();
    // Commits a floating selection into its format without an undo step and frees it.
    void MergeFloatingSelection(CCursorObject* format);

private:
    void RegisterClipboardCommands();
    void RegisterFormatCommands();
    void RegisterScaleCommands();
    void CopyToClipboard(bool cut);
    void StepFrameDurations(bool increase);
    // After formats came or went: one view state per format, kept for formats that stayed.
    void RebuildFormatViewStates();
    void SelectFormat(int index);
    // Adds the format and shows it; an existing one is reported and shown instead.
    bool AddFormatAndSelect(int width, int height, int bits, bool indexed, int source, bool dither);
    // Refills the frame list after frames came, went or moved, with these rows selected.
    void RefillFrames(const std::vector<int>& selected);

private:
    bool m_bFromProgram = false;
    bool m_bRestricted = false;
    friend class CursorViewPainter;
    void RegisterCommands();
    // The combo box (or the format list) chose a format, or the frame list a frame.
    void SelectFromLists(bool fromCombo);
    void OnLButtonDown(QPoint pos, Qt::KeyboardModifiers mods);
    void OnRButtonDown(QPoint pos, QPoint global, Qt::KeyboardModifiers mods);
    void OnMouseMove(QPoint pos, Qt::KeyboardModifiers mods);
    void OnButtonUp(bool left, Qt::KeyboardModifiers mods);
    // Ends a running stroke once (release, lost grab, focus out, closing).
    void FinishStroke(bool left, unsigned mods);
    void UpdateCursorShape();
    void UpdateScrollBars();
    void AnimateSelection();
    void SetZoom(int zoom);
    void OnEditUndo(bool redo);
    // The frames Undo and Redo step: every selected frame of an animation when several are
    // selected, else the current one.
    std::vector<int> FramesUndoSteps() const;
    bool CanStepHistory(bool redo) const;
    void OnEditErase();
    void OnEditSelectAll();
    void OnRevert();
    QPoint ToLogical(QPoint widgetPoint) const { return widgetPoint + ScrollPos(); }

    QScrollBar* m_pHScroll = nullptr;
    QScrollBar* m_pVScroll = nullptr;
    DeviceBitmap m_bmpBuffer;
    bool m_bBufferValid = false;
    int m_nBackdropGeneration = 0;  // the transparency backdrop the buffer was rendered over
    bool m_bPaintingNow = false;
    QImage m_checker;
    int m_nStrokeTool = -1;
    bool m_bStrokeLeft = true;
};

// The view of a frame window's list or combo box (null outside a cursor frame).
CCursorView* CursorViewOf(QWidget* widget);

// The keys of the cursor windows' commands that no menu item carries (the frame's key table).
std::vector<std::pair<QString, int>> CursorWindowOnlyKeys();
