#pragma once
// The main window's status bar in the bar colour: pane 0 stretches and shows the messages and
// the status-bar progress; the panes after it are set by the status-bar layouts. An owner-drawn
// pane reads a prefix of its text: "@d" plus one character draws symbol d and the text from the
// fourth character on; "%p" draws a gauge filled to p percent; anything else is drawn as text.

#include <QStatusBar>
#include <QString>
#include <QWidget>

#include <vector>

#include "bars/StatusLayouts.h"

class CStatusProgress;

class CStatusPane : public QWidget {
public:
    CStatusPane(int width, bool ownerDraw, QWidget* parent = nullptr);
    void SetText(const QString& text);
    const QString& Text() const { return m_strText; }
    bool IsOwnerDraw() const { return m_bOwnerDraw; }
    void SetOwnerDraw(bool on);
    // Pane 0 draws the progress while one is active.
    void SetProgress(const CStatusProgress* progress) { m_pProgress = progress; }
    QSize sizeHint() const override;
    // The width the pane's text needs with its margins (and symbol); 0 for a stretching pane.
    int TextWidthNeeded() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintProgress(QPainter& p);
    QString m_strText;
    bool m_bOwnerDraw;
    int m_nWidth;
    const CStatusProgress* m_pProgress = nullptr;
};

// What an owner-drawn pane shows for a text.
struct PaneMarkup {
    enum Kind { plain, symbolCell, gaugeBar, blank };
    Kind kind = plain;
    int symbol = 0;
    int percent = 0;
    QString text;
};
PaneMarkup ParsePaneMarkup(const QString& paneText);

class CStatusBarEx : public QStatusBar {
public:
    explicit CStatusBarEx(QWidget* parent = nullptr);

    // Pane 0 and the panes of a layout.
    void SetPanes(const std::vector<StatusPaneSpec>& panes);
    int PaneCount() const { return static_cast<int>(m_panes.size()) + 1; }
    void SetPaneText(int index, const QString& text);
    QString PaneText(int index) const;
    void SetPaneOwnerDraw(int index);
    CStatusPane* Pane(int index) const;
    CStatusPane* MessagePane() const { return m_pPane0; }

private:
    CStatusPane* m_pPane0;
    std::vector<CStatusPane*> m_panes;
};
