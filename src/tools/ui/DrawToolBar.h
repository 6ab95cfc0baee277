#pragma once
// CDrawToolBar: the Draw toolbar of the main frame (control id 1001, caption "Draw"): the twelve
// tools, the twelve brush shapes, the fill modes and six image commands, laid out in rows of a
// column count, groups separated by lines across the bar, no gripper, and the bars' context
// menu on the right button. Buttons are QToolButtons on the frame's shared command actions.

#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QDockWidget;
class QGridLayout;
class QMainWindow;
class QMenu;

// The buttons by position; 0 is a separator.
extern const int kDrawToolBarCommands[39];

class CDrawToolBar : public QWidget {
    Q_OBJECT
public:
    using ActionFor = std::function<QAction*(int id)>;
    // Makes the bar's context menu (null when it cannot be loaded); the bar shows and deletes it.
    using MenuFactory = std::function<QMenu*(QWidget* parent)>;

    CDrawToolBar(const ActionFor& actionFor, MenuFactory menuFactory, QWidget* parent = nullptr);

    // Lays the buttons out in rows of n; every separator ends a row and draws a line.
    void SetColumnCount(int n);
    int GetColumnCount() const { return m_nColumns; }
    // Row and column of the button at a position (the separators' rows count too).
    QPoint CellOf(int position) const;
    // Rows holding buttons, and the separator lines between the groups.
    int RowCount() const;
    int SeparatorLineCount() const;
    // Where the context menu opens for a click at a global point: left edge at the point on the
    // left half of the screen, right edge at the point on the right half.
    static QPoint MenuPosition(const QPoint& global, int menuWidth, int screenWidth);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::vector<QWidget*> m_items;  // buttons, and line frames for the separators
    std::vector<QPoint> m_cells;
    QGridLayout* m_pGrid = nullptr;
    MenuFactory m_menuFactory;
    int m_nColumns = 6;
};

// The dock of the bar ("Draw", id 1001, left and right sides), docked on the left of the frame
// with six columns; its title bar (the gripper) is hidden while it is docked.
QDockWidget* CreateDrawToolBarDock(QMainWindow* frame, const QString& caption, const CDrawToolBar::ActionFor& actionFor,
                                   CDrawToolBar::MenuFactory menuFactory);
