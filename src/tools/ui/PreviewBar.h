#pragma once
// CPreviewBar: the "Scale 1:1" bar of the main frame. It shows the active cursor view's format
// or frame at actual size (halved with a badge when larger than the display), animates an
// animated cursor by its frame rates on a 14 ms timer, marks the hot spot with a caret, shows a
// plain image view's picture, and lets the user try the cursor as the mouse pointer while a
// button is held. The main frame hands it what the active view shows and forwards its commands.

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "image/DeviceBitmap.h"
#include "platform/CmdTarget.h"

class CCursorObject;
class CDIB;
class QDockWidget;
class QMenu;

// What the active view shows, asked at every paint and timer tick.
struct PreviewTarget {
    enum class Kind { none, cursor, image };
    Kind kind = Kind::none;
    // Cursors: every frame of an animated cursor, or the current format of a static one. The
    // frames are asked for one at a time: a tick of the bar costs the same however many there are.
    bool animated = false;
    int frameCount = 0;
    std::function<const CCursorObject*(int)> frameAt;  // frame i, 0 <= i < frameCount
    const CCursorObject* current = nullptr;            // the view's format or frame
    // Frame i; null outside 0..frameCount - 1.
    const CCursorObject* Frame(int i) const { return i >= 0 && i < frameCount && frameAt ? frameAt(i) : nullptr; }
    // A list of frames held by the caller, the first one current.
    void SetFrames(std::vector<const CCursorObject*> list) {
        frameCount = static_cast<int>(list.size());
        current = list.empty() ? nullptr : list.front();
        frameAt = [list = std::move(list)](int i) { return list[static_cast<size_t>(i)]; };
    }
    // Plain image views: the picture at actual size.
    const CDIB* picture = nullptr;
};

// Where a picture of width x height lands in the display of size d: shown at half size when a
// side exceeds d; the source window of the sides limited to 2d.
struct PreviewPlacement {
    bool half = false;
    int shownWidth = 0, shownHeight = 0;
    int sourceX = 0, sourceY = 0;
};
PreviewPlacement PlacePreviewPicture(int width, int height, int display);

// The test cursor of a cursor's frames: each frame's picture with its alpha (inverse pixels
// black with a white outline, as pointers here cannot invert) and its hot spot, and its rate.
struct TestCursorFrame {
    QImage picture;
    QPoint hotSpot;
    int rate = 0;
};
TestCursorFrame MakeTestCursorFrame(const CCursorObject& format);

class CPreviewBar : public QWidget, public CCmdTarget {
    Q_OBJECT
public:
    // The commands the main frame forwards to the bar.
    static constexpr int kCommands[] = {33363, 33376, 33377, 33361, 33362, 33321, 33320, 33399};

    struct Environment {
        std::function<PreviewTarget()> target;
        // The application's preview colour (read and written by the bar).
        uint32_t* previewColor = nullptr;
        // The bar's context menu (its commands go through the main frame).
        std::function<QMenu*(QWidget* parent)> menu;
    };

    explicit CPreviewBar(Environment env, QWidget* parent = nullptr);
    ~CPreviewBar() override;

    // Reads the settings and sizes the bar; when floating-only, the dock is floated. Call once
    // the bar sits in its dock.
    void Create();
    // Repaints at the next paint.
    void UpdatePreview() { update(); }

    // State tests and the main frame read.
    int BrightnessLevel() const { return m_nBrightness; }
    int DisplaySize() const { return m_nDisplaySize; }
    QSize DefaultSize() const { return m_sizeDefault; }
    bool IsFloatingOnly() const { return m_bFloatingOnly; }
    bool IsShowCaret() const { return m_bShowCaret; }
    bool IsPlaying() const { return m_bPlay; }
    int AnimationFrame() const { return m_nAnimFrame; }
    bool IsTestCursorActive() const { return m_bTestCursor; }
    const std::vector<TestCursorFrame>& TestCursorFrames() const { return m_testFrames; }
    // The back buffer as the last paint left it.
    QImage BackBuffer() const;
    // The picture area inside the frame.
    QRect PictureArea() const { return rect().adjusted(7, 7, -7, -7); }
    // Button boxes in client coordinates: 0 brightness, 1 test cursor, 2 play/pause.
    QRect ButtonBox(int button) const;

    // One tick of the 14 ms timer.
    void OnTimer();
    // Brightness: -1 (the preview colour) becomes 8, then one up, 11 wraps to 1.
    void StepBrightness();
    QColor BackgroundColor() const;

    void OnFloatingOnly();
    void OnShowCaret();
    void OnPlayAnimation();
    void OnDisplay(int size);
    void OnResetBackgroundColor();
    void OnSpecifyBackgroundColor();
    void OnTestCursor();
    void EndTestCursor();

    QSize sizeHint() const override { return m_sizeDefault; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    void RegisterCommands();
    void PaintBuffer();
    void PaintCursor(QPainter& p, const QRect& area, const PreviewTarget& target);
    void PaintImage(QPainter& p, const QRect& area, const CDIB& picture);
    // The box under the last pointer position that works for the target, -1 for none.
    int WorkingBoxAt(const PreviewTarget& target) const;
    QDockWidget* Dock() const;
    void FloatAtCorner();
    void ApplySize();
    void SaveSetting(const char* key, int value);

    Environment m_env;
    int m_nBrightness = -1;
    QSize m_sizeDefault{154, 169};
    int m_nDisplaySize = 128;
    bool m_b256 = false;
    bool m_bShowCaret = true;
    bool m_bPlay = true;
    bool m_bFloatingOnly = false;
    QTimer m_timer;
    int m_nTicks = 0;
    int m_nAnimFrame = 0;
    bool m_bTestCursor = false;
    std::vector<TestCursorFrame> m_testFrames;
    std::vector<QCursor> m_testCursors;
    int m_nTestFrame = 0;
    int m_nTestTicks = 0;
    QPoint m_ptLastMouse{-1, -1};
    DeviceBitmap m_buffer;
};

// Puts the bar into its dock "Scale 1:1" and reads its settings.
CPreviewBar* CreatePreviewBar(QDockWidget* dock, CPreviewBar::Environment env);
