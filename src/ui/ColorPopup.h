#pragma once
// The pop-up of the colour button: a grid of 40 named colours (or 40 hues) under a "More
// Colors..." entry. It holds the mouse and keyboard until a click, Enter or Escape ends it,
// reports to its button and deletes itself.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

class CVtColorButton;

struct ColorTableEntry {
    uint32_t color;
    const char* name;  // UTF-8
};

class CVtColorPopup : public QWidget {
    Q_OBJECT
public:
    // Opens at (x, y) in screen coordinates; `customText` null: no "More Colors..." entry.
    CVtColorPopup(QPoint pos, uint32_t initial, CVtColorButton* parent, int unused, const QString* customText);
    ~CVtColorPopup() override;

    uint32_t GetCellColor(int row, int column) const;
    QString GetCellName(int row, int column) const;
    bool GetCellRect(int row, int column, QRect* rect) const;
    void ChangeSelection(int row, int column);
    // Ends with VTN_COLORSELENDOK (ok = true) or VTN_COLORSELENDCANCEL.
    void EndSelection(bool ok);
    // The cell (or the entry, -2) that a client point selects; false when outside the grid.
    bool HitTest(QPoint pos, int* row, int* column) const;

    int m_nColors = 40;
    int m_nColumns = 8;
    int m_nRows = 5;
    int m_nBoxSize = 18;
    int m_nMargin = 2;
    int m_nCurRow = -1;
    int m_nCurCol = -1;
    bool m_bShowCustom = false;
    QString m_strCustomText;
    QRect m_rcCustomText;
    QRect m_rcWindow;
    QFont m_font;
    uint32_t m_crInitial;
    uint32_t m_crChosen;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void SizeWindow(QPoint pos);
    void DrawCell(QPainter& p, int row, int column);
    const ColorTableEntry* Table() const;
    QPointer<CVtColorButton> m_pParent;
    bool m_bEnded = false;
};

namespace orv::ui {
// The 40 colours of the English and French grids, and the hue series (built once).
const ColorTableEntry* EnglishColorTable();
const ColorTableEntry* FrenchColorTable();
const ColorTableEntry* HueColorTable();
// A colour moved onto the hue series: its hue with saturation 0.8 and lightness 0.6.
uint32_t ToHueSeries(uint32_t color);
}  // namespace orv::ui
