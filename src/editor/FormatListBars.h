#pragma once
// The two list bars beside the cursor view: the format list of a static cursor (one row per
// image format, single selection) and the frame list of an animated cursor (frames left to
// right, extended selection, frames dragged to reorder or, with Ctrl, to copy). Rows are painted
// by the cursor painting code; keys the lists don't use go to the view's shortcuts.

#include <QBasicTimer>
#include <QListWidget>
#include <QPoint>

#include <vector>

class CCursorView;

#include "bars/PopupMenus.h"

class CIconFormatListBox : public QListWidget {
public:
    explicit CIconFormatListBox(QWidget* parent = nullptr);
    // One row per format.
    void Fill(int count);
    // Pop-up 31 with "Create ... Image Format" at position 1 while a standard format is missing.
    QMenu* MakeContextMenu();
    bool m_bCaptions = true;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void ShowMenu(const QPoint& global);
};

class CAniFrameListBox : public QListWidget {
public:
    explicit CAniFrameListBox(QWidget* parent = nullptr);
    void Fill(int count);
    void SetSizeMode(int mode);
    int SizeMode() const { return m_nSizeMode; }
    std::vector<int> SelectedRows() const;
    void SelectOnly(int row);
    void SelectRows(const std::vector<int>& rows);
    // Ctrl+A: every frame, the view told, the status bar updated.
    void SelectAllFrames();
    int DropMarker() const { return m_nDropMarker; }
    // Drag state (0 none, 1 button down on a selected frame, 2 dragging).
    int DragState() const { return m_nDragState; }
    // Called by the heartbeat of the view: every fourth call reports a new first selection.
    void CheckSelection();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class FrameRowDelegate;
    int RowAt(const QPoint& p) const;
    void ShowMenu(const QPoint& global);
    void SetDropIndex(int index);
    void UpdateDragCursor(bool ctrl);
    void EndDrag();

    int m_nSizeMode = 0;
    int m_nDropMarker = -1;
    int m_nAnchor = -1;
    int m_nDragState = 0;
    QPoint m_ptDown;
    std::vector<int> m_dragged;
    int m_nDropIndex = -1;
    bool m_bSelectedByThisClick = false;
    QBasicTimer m_scrollTimer;
    int m_nTicks = 0;
    int m_nLastReported = -1;
};
