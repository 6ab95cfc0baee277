#pragma once
// The flat menu bar of the cool bar: one button per top-level menu, worked from the keyboard as
// well as the mouse. Alt or F10 alone enters button mode (the first button hot); Left and Right
// move the hot button, wrapping at both ends; Space, Up, Down or a mnemonic open its drop-down;
// Alt plus a mnemonic opens one directly; Escape in a drop-down returns to button mode. A key
// with no mnemonic in button mode beeps. While a document window is maximised, the bar shows its
// icon (the window's system menu) and its minimise, restore and close buttons.

#include <QMenuBar>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>

class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class CMenuBar;

// The maximised child's icon and buttons (16 x 13 buttons below 100 dpi, else 20 x 17).
class CMdiChildButtons : public QWidget {
    Q_OBJECT
public:
    explicit CMdiChildButtons(CMenuBar* bar);
    // Button width and height at a horizontal resolution.
    static QSize ButtonSize(int dpiX);
    // Rectangles of the minimise, restore and close buttons (1 to 3) in this widget; [0] unused.
    std::array<QRect, 4> Rects() const;
    // 1 to 3 for a point on a button, -1 elsewhere.
    int HitTest(const QPoint& p) const;
    QSize sizeHint() const override;
    // Window 1: minimise, 2: restore, 3: close of the active child.
    void Press(int button);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    CMenuBar* m_pBar;
    int m_nHeld = 0;
    bool m_bInside = false;
};

// The maximised child's small icon; a press opens its system menu, a double click closes it.
class CMdiChildIcon : public QWidget {
    Q_OBJECT
public:
    explicit CMdiChildIcon(CMenuBar* bar);
    QSize sizeHint() const override { return {16 + 4, 16}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;

private:
    CMenuBar* m_pBar;
};

class CMenuBar : public QMenuBar {
    Q_OBJECT
public:
    enum TrackingState { kTrackNone = 0, kTrackButton = 1, kTrackPopup = 2 };

    // `frame`: the top-level window whose keys the bar watches.
    explicit CMenuBar(QMainWindow* frame, QWidget* parent = nullptr);
    ~CMenuBar() override;

    int TrackingState() const { return m_nTracking; }
    // The hot button (-1 none).
    int HotButton() const { return m_nHot; }
    int ButtonCount() const;
    // The button whose mnemonic is `c` (case-insensitive), -1 when none.
    int MapAccelerator(QChar c) const;
    // Opens the drop-down of a button.
    void TrackPopup(int index);

    // The document area whose maximised child the bar shows; the window-list menu is the one that
    // holds Cascade.
    void SetMdiArea(QMdiArea* area);
    QMdiArea* MdiArea() const;
    QMdiSubWindow* ActiveChild() const;
    bool IsChildMaximized() const { return m_bChildMaximized; }
    // Checks the active child's state; shows or hides the icon and buttons when it changed.
    void UpdateMdiButtons();

    // Where a drop-down of an item rectangle (screen coordinates) opens: below its left edge.
    static QPoint GetPopupPosition(const QRect& item);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
    void actionEvent(QActionEvent* event) override;

private:
    bool TranslateFrameKey(QKeyEvent* event, bool override);
    bool ClosesOpenMenu(const QMouseEvent* event);
    // A context menu asked from the keyboard (Shift+F10, the Menu key) for `widget`: sent to it at
    // its current item; false when it has no item to place the menu at and `anyway` is not set.
    bool OpenKeyboardContextMenu(QWidget* widget, Qt::KeyboardModifiers modifiers, bool anyway);
    // Whether the window of `widget` is the frame or one of its bars floating beside it (whose
    // keyboard context menus open as they do docked).
    bool IsFrameOrItsFloatingBar(const QWidget* widget) const;
    void SetTracking(int state, int hot);
    QAction* ButtonAction(int index) const;
    void OnMenuShown(QMenu* menu);
    void OnMenuHidden(QMenu* menu);

    QMainWindow* m_pFrame;
    QPointer<QMdiArea> m_pMdiArea;
    QPointer<QMdiSubWindow> m_pMaximized;
    QPointer<QWidget> m_pFocusBefore;
    CMdiChildButtons* m_pButtons = nullptr;
    CMdiChildIcon* m_pIcon = nullptr;
    int m_nTracking = kTrackNone;
    int m_nHot = -1;
    bool m_bMenuKeyDown = false;
    bool m_bEscapePressed = false;
    bool m_bChildMaximized = false;
    bool m_bPlacingContextMenu = false;
    QMenu* m_pOpenMenu = nullptr;
};

// The one way a document window is made the active one (the window list, the window switcher,
// the hand-over when the active window is minimised): a minimised window is restored first, so
// that the window whose menus the bar shows is always one the user sees, and the windows are
// arranged again on the next heartbeat.
void ActivateChildFrame(QMdiSubWindow* frame);

// Rebuilds the list of document windows at the end of the window-list menu: items with ids of
// 0xFF00 and above, "&n  title", the active one checked, after one separator.
void FillWindowMenu(QMenu* menu, QMdiArea* area);
inline constexpr int kFirstMdiChildId = 0xFF00;
