#pragma once
// The full-screen viewer: one item alone on the whole primary screen, zoomed and scrolled with
// the hidden pointer as a relative device. `CFullScreenWnd` holds the window, the display modes,
// zoom, scrolling, keys, mouse and the opening animation; `CDibFullScreenWnd` shows a picture.
// The main frame owns the one viewer: it runs its idle step on the heartbeat, deletes it when it
// reports its closing and steps through the list the item came from.

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "image/Cdib.h"

// Moves and reads the pointer. Only an X11 display lets a program put the pointer somewhere;
// elsewhere (Wayland, offscreen) the viewer follows the pointer's moves without re-centring it.
class PointerWarp {
public:
    virtual ~PointerWarp() = default;
    virtual QPoint Position() const = 0;
    virtual void MoveTo(const QPoint& screen) = 0;
    virtual bool CanMove() const = 0;
};
// The warp of the running display; tests install their own (null: the display's again).
PointerWarp& GetPointerWarp();
void SetPointerWarp(PointerWarp* warp);

// The opening animation's rectangle i (0 to 13): the source moved towards the client rectangle
// by i twelfths of the way, each edge in integer steps.
QRect FullScreenOpeningRect(const QRect& source, const QRect& client, int i);
// One zoom step from `zoom` percent: in or out by a twentieth (a fifth with Shift), at least 1,
// the zoom kept within 1 to 5000.
int FullScreenZoomStep(int zoom, bool in, bool shift);

class CFullScreenWnd : public QWidget {
    Q_OBJECT
public:
    explicit CFullScreenWnd(const QRect& source);
    ~CFullScreenWnd() override;

    // Loads the content (`path`) or sizes the content handed over (empty path) and shows the
    // window over the primary screen; false leaves no window (the caller deletes the object).
    bool Create(QWidget* owner, const QString& path);
    // One heartbeat step: the opening animation, the variant's tick, relative-pointer scrolling
    // and held-button zooming.
    void OnIdleStep();
    void SetImageSize(int width, int height);

    QString Path() const { return m_strPath; }
    int Zoom() const { return m_nZoom; }
    int DisplayMode() const { return m_nDisplayMode; }
    QPoint ScrollPosition() const { return m_ptScroll; }
    QSize ScrollLimits() const { return m_szScrollLimits; }
    bool IsAnimating() const { return m_bAnimate && m_nAnimationStep < 7; }
    bool IsClosing() const { return m_bClosing; }
    // The viewer shows that picture of a view (not a copy of it).
    virtual bool Shows(const CDIB* /*image*/) const { return false; }

    void ZoomIn();
    void ZoomOut();
    void ZoomTo100();
    void ScrollTo(int x, int y);
    void CycleDisplayMode();
    // Closes the viewer; the owner is told once the window is gone.
    void CloseViewer();

    // Told when the viewer closed (0x415) or asks for the previous (1) or next (2) item (0x416).
    std::function<void()> m_fnClosed;
    std::function<void(int which)> m_fnStep;

protected:
    virtual bool LoadContent() = 0;
    virtual bool SizeContent() = 0;
    virtual void FreeContent() = 0;
    virtual void OnTick() = 0;
    virtual void OnBegin() = 0;
    virtual void OnEnd() = 0;
    virtual void Refresh() {}

    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    // Paints the opening rectangles while the animation runs; true when it did.
    bool PaintAnimation(QPainter& p);

    QString m_strPath;
    bool m_bLoadFailed = false;
    int m_nImageWidth = 0, m_nImageHeight = 0;
    int m_nZoom = 100;
    int m_nPreviousZoom = -1;
    int m_nDisplayMode = 0;  // 0 Normal, 1 Best Fit, 2 Maximized
    QPoint m_ptLastCursor, m_ptOpeningCursor, m_ptCentre;
    QSize m_szScrollLimits;
    QPoint m_ptScroll;
    bool m_bFirstTick = true;
    bool m_bLeftDown = false, m_bRightDown = false;
    bool m_bContentSupplied = false;
    bool m_bClosing = false;
    bool m_bAnimate = false;
    bool m_bZoomLocked = false, m_bScrollLocked = false, m_bCursorKept = false;
    QRect m_rcSource;
    int m_nAnimationStep = 0;

private:
    void ApplyZoom();
    void Step(int which);
};

class CDibFullScreenWnd : public CFullScreenWnd {
    Q_OBJECT
public:
    // `image`: the picture of an image view, shown as it is and never freed (null: the viewer
    // loads m_strPath itself).
    CDibFullScreenWnd(const QRect& source, const CDIB* image = nullptr, int displayMode = -1);
    ~CDibFullScreenWnd() override;
    bool Shows(const CDIB* image) const override { return image && image == m_pImage; }
    // True while the picture shown is a JPEG decoded at a reduced scale, which the full decode
    // running on a worker thread replaces when it is done.
    bool IsRefining() const { return m_refine != nullptr; }

protected:
    bool LoadContent() override;
    bool SizeContent() override;
    void FreeContent() override;
    void OnTick() override {}
    void OnBegin() override {}
    void OnEnd() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    struct FullDecode;
    void StartFullDecode(const std::string& path);
    void FinishFullDecode(int generation);

    std::unique_ptr<CDIB> m_loaded;
    const CDIB* m_pImage = nullptr;
    int m_nRequestedMode = -1;
    QImage m_picture;  // the picture as the painter draws it, made once; may be smaller than the image
    std::unique_ptr<FullDecode> m_refine;
    int m_nDecodes = 0;
};

// A viewer of an icon or image file, or of an image view's picture (not copied, not freed):
// shown, or null when it could not open. The caller makes it the main frame's viewer.
CFullScreenWnd* OpenFileFullScreen(const QString& path, const QRect& source, QWidget* owner);
CFullScreenWnd* OpenDibFullScreen(const CDIB* image, const QRect& source, QWidget* owner, int displayMode);
