#pragma once
// CDibView: the view of an image document. It shows the current image normal (zoomed from the
// table), best fit or maximized, with its own scroll bars; only the visible part of the image is
// converted and stretched when it paints (nearest pixel). It selects, scrolls by hand, picks
// colours to make transparent, fills the status panes, keeps the layers list in step and holds
// the undo history of the edits.

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

#include "app/ShellView.h"
#include "image/Cdib.h"
#include "imagedoc/ImagePrinting.h"
#include "imagedoc/ImageViewMath.h"
#include "tools/DrawToolView.h"
#include "platform/View.h"
#include "ui/LivePreviewTarget.h"

class CDibDoc;
class CDibLayersBar;
class QMouseEvent;
class QScrollBar;
class CCursorObject;
class QTimer;

class CDibView : public CView, public CShellView, public LivePreviewTarget, public CDrawToolView {
public:
    CDibView();
    ~CDibView() override;

    CDibDoc* GetDoc() const;

    // CShellView
    ShellViewKind GetShellViewKind() const override { return ShellViewKind::image; }
    bool IsMoveMode() const override { return m_nMouseMode == 1; }
    void UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) override;
    // The working image at actual size for the preview bar.
    const CDIB* PreviewDib() const override;

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, intptr_t hint, CObject* hintObject) override;
    // An adjustment dialog's values: the image before the dialog, adjusted beside the window
    // while the dialog keeps answering, then on screen. The preview is made after the event that
    // chose the values (a press on a slider's track ends first); values that come while one is
    // made stop it, and the newest are previewed instead. Nothing is previewed once the dialog
    // has ended.
    void OnLivePreview(int kind, const int* values) override;

    // The layers bar, which the view's frame holds.
    void FillLayersList();
    void OnLayerSelChange(int row);
    // Keys of the view's table; true when the key was one of them.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

    void PushUndo(bool keepCurrent = false);
    void ClearUndo() { m_undo.Clear(); }
    // A save wrote only part of what the window holds: no step of the history is the file.
    void ForgetSavedStep() { m_undo.ForgetSaved(); }
    // A save put the picture it wrote in the document: the layer, title, views and preview follow.
    void ShowPictureWritten();
    const imagedoc::DibUndoRing& UndoRing() const { return m_undo; }
    void SetModified(bool modified);

    imagedoc::ViewGeometry Geometry() const;
    QSize ClientSize() const;
    QPoint ScrollPosition() const;
    void ScrollTo(QPoint position);

    int Zoom() const { return m_nZoom; }
    int DisplayMode() const { return m_nDisplayMode; }
    int MouseMode() const { return m_nMouseMode; }
    int CurrentLayer() const { return m_nCurrentLayer; }
    const QRect& Selection() const { return m_rcSelection; }  // in image pixels; null when none
    bool HasSelection() const { return !m_rcSelection.isNull(); }
    void SetSelection(const QRect& rect);
    // The view's print settings with the program's header and footer.
    imagedoc::PrintSettings PrintSettings() const;
    void SetPrintType(int type) { m_nPrintType = type; }
    // The enabled state (and check mark) the view or its document gives a command.
    bool IsCommandEnabled(int id, int* check = nullptr);
    // Pop-up 1 of menu 1026 at a screen point.
    void ShowContextMenu(QPoint global);

    // The Draw toolbar's tools (DibViewPaint.cpp); -1 when the view's own modes are in use.
    int CurrentTool() const { return m_nTool; }
    CCursorObject* GetCurrentFormat() override;
    CPoint GetImagePoint() const override;
    bool IsRightButton() const override;
    int GetZoom() const override;
    int GetFillMode() const override;
    bool IsReflectedFill() const override;
    int GetBrushShape() const override;
    bool IsSmoothEdges() const override;
    void GetGradientExtent(int& from, int& to, int& from2, int& to2) const override;
    int GetPreviousTool() const override;
    void SetCurrentTool(int tool) override;
    Rect GetPreviewRect() const override;
    void SetPreviewRect(const Rect& rect) override;
    void PaintEditorNow(const DeviceBitmap& image, const DeviceBitmap& mask, const Rect* imageRect) override;
    void DrawRubberBand(const Rect& inclusive) override;
    void PreviewShape() override;
    void RemoveShapePreview() override;
    void SetToolBounds(const Rect* inclusive) override;
    void ShowSelectionStatus(const Rect* inclusive) override;
    void ApplyFloatingSelection() override;
    void DropFloatingSelection() override;
    void RefreshViews() override;
    void SetModified() override;
    void InvalidateView() override;
    void UpdateNow() override;
    void CaptureMouse(bool capture) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

protected:
    // The least first zoom: the fit is never raised above it.
    virtual int LowestFirstZoom() const { return 100; }
    // What the first display shows besides the picture, set up before the first zoom is chosen
    // for the room left (a project's layers list).
    virtual void PrepareFirstDisplay() {}
    // The Scale 1:1 bar shows the picture anew.
    void UpdatePreviewBar();
    // After the document's picture changed: its sizes, the frame title, the views (scroll
    // range), the preview bar and the status bar.
    void RefreshAfterChange();

private:
    void AddCommands();
    void SetZoom(int zoom);
    void SetDisplayMode(int mode);
    // Full Screen (F11): the document's picture alone on the screen.
    void OnFullScreen();
    void UpdateScrollBars();
    // Lays the frame out for its placed size before it is first shown.
    void LayOutFrameNow();
    // After a command put its result in the document: the layer, the sizes, the views, modified.
    void FinishEdit(bool sizeChanged);
    void ResetSizeValues();
    void ApplyFilter(int filter);
    void PickTransparentAt(QPoint imagePixel);
    void ShowUndoStep(const CDIB* image);
    // Tells the undo history which step the file holds, before the history moves.
    void NoteSavedStep();
    CDibLayersBar* LayersBar() const;
    // The picture of the visible part of the image in `target` (client coordinates).
    void RenderPart(QImage& out, const QRect& target, const QRect& imageRect) const;
    void DrawSelectionFrame(class QPainter& p) const;
    void PostToMainFrame(int command);
    // Create Static / Animated Cursor from Selection: the image goes to a new cursor project.
    void HandCursorSource(bool animated);
    void OnRevert();
    void OnPrint();
    void OnSaveAsFilmstrip();

    // Painting with the Draw toolbar's tools (DibViewPaint.cpp).
    void AddPaintCommands();
    // The 32-bit cursor image the tools paint in, made from a 32-bit copy of the working image
    // (after the GIF question), which stays as it is; false when there is none.
    bool PreparePaintObject();
    void LeavePaintTools();
    // The mouse while a painting tool is chosen; true when the tool took the event.
    bool PaintMousePress(QMouseEvent* event);
    bool PaintMouseMove(QMouseEvent* event);
    bool PaintMouseRelease(QMouseEvent* event);
    void WritePaintObjectBack();
    void PaintLivePicture(class QPainter& p, const QRect& imageRect) const;

    // Rotate and the adjustments (DibViewAdjust.cpp).
    void AddAdjustCommands();
    void OnRotate();
    void OnAdjust(int kind);
    // The routine of an adjustment kind on the working image (or `dib`) inside the selection.
    // A large picture shows the status-bar progress of its rows.
    bool ApplyAdjustment(int kind, const int* values);
    bool ApplyAdjustment(int kind, const int* values, PackedDib& dib);
    // The document (and its layer) take back the pictures kept aside while the dialog ran.
    void TakeBackPreviewCopies();
    // The document takes the adjusted pixels of the base and the window shows them.
    void ShowPreview(PackedDib&& adjusted);
    // Makes the previews of the values the dialog gave last, until no newer ones come.
    void RunLivePreviews();

    // Commands through dialogs (DibViewCommands.cpp).
    void AddImageCommands();
    // The GIF rule: true when the image keeps no GIF transparency or the user accepts its loss.
    bool AskGifTransparencyLoss();
    // The background of a conversion from 32 bits; false when cancelled.
    bool AskBackground(uint32_t& background);
    void DropGifTransparency();
    // Brings the working image to 24 or 32 bits (dropping GIF transparency), with the status-bar
    // progress of a large picture; false, said to the user, when the conversion cannot be made.
    bool MakeDepth(int depth);
    // `dib` brought to 24 or 32 bits (the work of MakeDepth, run beside the window).
    static CDIB DeepenedCopy(const CDIB& dib, int depth);
    // The picture has 24 bits or more as the window names its depth (Resize, Rotate and the
    // rotating filmstrip need them).
    bool HasTrueColors() const;
    // A result larger than a picture can be, told with its size.
    void OnResize();
    void OnRotatingFilmstrip();
    void OnConvertTo32();
    void OnConvertTo24();
    void OnConvertTo8();
    // To 24 bits over a background, then to 8 bits with `indexed`: the GIF rule, the background
    // of 32-bit images, one undo step.
    void ConvertOpaque(bool indexed);
    // A picture a command made of `depth` bits takes the place of the document's, as one undo
    // step; one of another depth (the conversion failed) changes nothing.
    void ApplyPictureMade(const CDIB& made, int depth, bool sizeChanged = false);
    // A depth conversion that could not be made, told with the picture's size.
    void WarnConversionFailed(int bits);
    // The work of a command, on a copy of the picture (never on the document's own), run as
    // RunStoppableWork runs it, and `apply` putting its result in place with input still held;
    // false when it was stopped: the command then changes nothing.
    bool RunImageWork(const std::function<void()>& work, int passes = 1, const std::function<void()>& apply = {});
    // Filters, adjustments and Invert: `routine` on a copy brought to `depth` bits when it has
    // fewer, as one piece of work; then one undo step, and the picture takes the result (only its
    // new depth when the routine failed). Stopped, nothing changes.
    void EditOnTrueColors(int depth, const std::function<bool(PackedDib&)>& routine);
    void OnLoadPalette();
    void OnProperties();
    // The colour or the filter drop-down menu at the mouse.
    void ShowDropMenu(bool colors);

    bool m_bFirstUpdate = true;
    int m_nZoom = 100;
    int m_nPrevZoom = -1;
    int m_nDisplayMode = 0;
    const CDIB* m_pFullScreenPicture = nullptr;  // what a viewer opened from here shows
    int m_nMouseMode = 0;
    bool m_bDragging = false;
    bool m_bSelecting = false;
    QPoint m_ptDragScroll, m_ptDragCursor;
    QPoint m_ptAnchor{-1, -1}, m_ptEnd{-1, -1};
    QPoint m_ptImage{-1, -1};
    int m_nAntsPhase = 0;
    QRect m_rcSelection;
    int m_nResizeWidth = 0, m_nResizeHeight = 0;
    bool m_bResizeConstrain = true;
    int m_nPrintType = 0;
    int m_nPosterWidth = 0, m_nPosterHeight = 0;
    int m_bPosterConstrain = 1;
    int m_nCurrentLayer = -1;
    imagedoc::DibUndoRing m_undo;
    // Kept aside while an adjustment dialog runs: the base once a preview replaced it, the
    // picture from before a depth change, and the layer's own picture.
    CDIB m_dibPreviewBase, m_dibPreviewSource, m_dibPreviewLayer;
    QWidget* m_pAdjustDialog = nullptr;         // the adjustment dialog open, whose input goes on
    std::atomic<bool>* m_pPreviewStop = nullptr;  // the preview being made, while it is
    bool m_bPreviewAgain = false;               // newer values came while it was made
    bool m_bPreviewAsked = false;               // a preview waits for the event loop
    int m_nPreviewKind = 0;                     // the kind and values last given
    std::array<int, 4> m_previewValues{};
    int m_nTool = -1;
    int m_nPreviousTool = -1;
    bool m_bStroke = false;
    bool m_bStrokeRight = false;
    std::unique_ptr<CCursorObject> m_pPaintObject;
    QImage m_livePicture;  // the tool's picture during a stroke
    Rect m_rcPreview;
    Rect m_rcRubberBand{-1, -1, -1, -1};
    QScrollBar* m_pHScroll = nullptr;
    QScrollBar* m_pVScroll = nullptr;
    QTimer* m_pTimer = nullptr;
    // The whole image as a Qt picture, made only for pictures the row decoder does not read.
    mutable QImage m_fallback;
    mutable const void* m_fallbackSource = nullptr;
    // The rendered part of the last paint, kept so that each paint writes into memory already
    // mapped.
    QImage m_paintBuffer;
};

// The frames of a layered document side by side in one 32-bit strip of square frames; the colour
// of each frame's top-left pixel becomes transparent (with `keyOnlyWithoutAlpha`, only when the
// animation as a whole has no transparency of its own: AnimationKeysBackground).
struct LayerFilmstrip {
    CDIB strip;
    int frames = 0;   // the document's frames, a cell each
    int columns = 0;  // cells of a row
    QSize size;       // the strip made, or the one that could not be made
};
// With `rowsAllowed`, frames that would make one row wider than a picture may be go on in further
// rows of as many cells as fit (a cursor takes its frames from a grid); without, such a strip is
// not made. An empty strip, its size given, when it cannot be made.
LayerFilmstrip BuildLayerFilmstrip(const CDibDoc& doc, bool keyOnlyWithoutAlpha, bool rowsAllowed = false);

// The rotating filmstrip: `frames` frames of width x height, frame i the square source turned by
// i x totalAngle / frames degrees (clockwise when `right`), frame 0 only smoothed; `addMargin`
// puts one transparent pixel around small sources first. With `showProgress`, a large strip
// shows the status-bar progress of its frames.
CDIB BuildRotatingFilmstrip(const CDIB& source, bool addMargin, int totalAngle, bool right, int frames, int width,
                            int height, bool showProgress = false);

// The last filter applied since start (-1: none).
int& LastImageFilter();
