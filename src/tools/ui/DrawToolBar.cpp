/*
 * Builds a grid of tool buttons and separator lines from one table of command ids, and the dock
 * that holds it. The constructor makes a widget for each table entry; SetColumnCount then places
 * them and records each one's cell, which CellOf and RowCount read back. The table, the widgets
 * and the cells are parallel by position, so they must keep the same length and order.
 */
#include "tools/ui/DrawToolBar.h"

#include <QContextMenuEvent>
#include <QDockWidget>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <set>

#include "tools/ui/ToolCursors.h"

const int kDrawToolBarCommands[39] = {
    33059, 33052, 33058, 33048, 33053, 33054, 33060, 33056, 33057, 33049, 33050, 33047, 0,
    33077, 33069, 33068, 33070, 33072, 33071, 33080, 33079, 33078, 33081, 33073, 33074, 0,
    33120, 33118, 33119, 33117, 33315, 33316, 0,     32852, 32851, 32853, 32855, 33314, 32823,
};

namespace {
constexpr int kBorder = 6;
constexpr int kButtonSize = 23;
constexpr int kSeparatorWidth = 15;
}  // namespace

CDrawToolBar::CDrawToolBar(const ActionFor& actionFor, MenuFactory menuFactory, QWidget* parent)
    : QWidget(parent), m_menuFactory(std::move(menuFactory)) {
    setObjectName(QStringLiteral("DrawToolBar"));
    setProperty("ctrlId", 1001);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);  // plain, in the toolbar face colour
    m_pGrid = new QGridLayout(this);
    m_pGrid->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    m_pGrid->setSpacing(0);
    for (const int id : kDrawToolBarCommands) {
        if (id == 0) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            line->setFixedHeight(kSeparatorWidth / 2);
            m_items.push_back(line);
            continue;
        }
        auto* button = new QToolButton(this);
        // The button takes its icon, text, checked and enabled state from the action and triggers
        // it, so no click handler is needed here.
        button->setDefaultAction(actionFor(id));
        button->setAutoRaise(true);
        button->setIconSize(QSize(16, 16));
        button->setFixedSize(kButtonSize, kButtonSize);
        button->setProperty("ctrlId", id);
        m_items.push_back(button);
    }
    SetColumnCount(6);
}

// May be called again at any time: the widgets leave the layout but are not deleted. With six
// columns the buttons fill rows 0, 1, 3, 4, 6 and 8, and the lines stand on rows 2, 5 and 7.
// Counts below 1 become 1.
void CDrawToolBar::SetColumnCount(int n) {
    m_nColumns = std::max(n, 1);
    // The wrap rule: a button wraps when the next item is a button and the row is full; a
    // separator always wraps and stands on a row of its own.
    for (QWidget* item : m_items) m_pGrid->removeWidget(item);
    m_cells.assign(m_items.size(), QPoint());
    int row = 0, k = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const bool separator = kDrawToolBarCommands[i] == 0;
        if (separator) {
            // k is 0 only when no button has been placed since the last line; the current row is
            // then still empty and the line can take it.
            if (k > 0) ++row;
            m_cells[i] = QPoint(0, row);
            m_pGrid->addWidget(m_items[i], row, 0, 1, m_nColumns);
            ++row;
            k = 0;
            continue;
        }
        m_cells[i] = QPoint(k, row);
        m_pGrid->addWidget(m_items[i], row, k);
        // After the last button row must stay on that button's row, since the stretch below goes
        // to row + 1.
        const bool nextIsButton = i + 1 < m_items.size() && kDrawToolBarCommands[i + 1] != 0;
        if (nextIsButton && k >= m_nColumns - 1) {
            ++row;
            k = 0;
        } else {
            ++k;
        }
    }
    // Extra space goes below and to the right of the buttons, never between them.
    for (int r = 0; r < m_pGrid->rowCount(); ++r) m_pGrid->setRowStretch(r, 0);
    for (int c = 0; c < m_pGrid->columnCount(); ++c) m_pGrid->setColumnStretch(c, 0);
    // The grid keeps its rows and columns when items are removed, so old stretches were cleared
    // first; otherwise a former spare column could open a gap between buttons.
    m_pGrid->setRowStretch(row + 1, 1);
    m_pGrid->setColumnStretch(m_nColumns, 1);
    m_pGrid->invalidate();
    updateGeometry();
    update();
}

// x is the column and y the row; a position outside the table gives (-1, -1).
QPoint CDrawToolBar::CellOf(int position) const {
    return position >= 0 && position < static_cast<int>(m_cells.size()) ? m_cells[position] : QPoint(-1, -1);
}

int CDrawToolBar::RowCount() const {
    std::set<int> rows;
    for (size_t i = 0; i < m_cells.size(); ++i)
        if (kDrawToolBarCommands[i] != 0) rows.insert(m_cells[i].y());
    return static_cast<int>(rows.size());
}

int CDrawToolBar::SeparatorLineCount() const {
    int n = 0;
    for (const int id : kDrawToolBarCommands) n += id == 0;
    return n;
}

// With a 200 pixel menu on a 1920 pixel screen, a click at x = 1500 opens it at 1300, and one at
// 400 opens it at 400.
QPoint CDrawToolBar::MenuPosition(const QPoint& global, int menuWidth, int screenWidth) {
    return global.x() < screenWidth / 2 ? global : QPoint(global.x() - menuWidth, global.y());
}

void CDrawToolBar::contextMenuEvent(QContextMenuEvent* event) {
    QWidget::contextMenuEvent(event);
    if (!m_menuFactory) return;
    QMenu* menu = m_menuFactory(this);
    if (!menu) return;
    const QScreen* screen = QGuiApplication::screenAt(event->globalPos());
    const int screenWidth = screen ? screen->geometry().width() : 0;
    // exec returns only once the menu has closed, so it can be deleted right after.
    menu->exec(MenuPosition(event->globalPos(), menu->sizeHint().width(), screenWidth));
    delete menu;
}

QDockWidget* CreateDrawToolBarDock(QMainWindow* frame, const QString& caption, const CDrawToolBar::ActionFor& actionFor,
                                   CDrawToolBar::MenuFactory menuFactory) {
    InitToolsUiResources();
    auto* dock = new QDockWidget(caption, frame);
    dock->setObjectName(QStringLiteral("DrawTools"));
    dock->setProperty("ctrlId", 1001);
    dock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto* bar = new CDrawToolBar(actionFor, std::move(menuFactory), dock);
    dock->setWidget(bar);
    // No gripper while docked; a floating bar keeps its caption to be moved by.
    auto* noTitle = new QWidget(dock);
    dock->setTitleBarWidget(noTitle);
    // Setting nullptr brings back the dock's own caption. The replaced empty widget is not deleted
    // by that and stays a child of the dock, so it can be set again on docking.
    QObject::connect(dock, &QDockWidget::topLevelChanged, dock, [dock, noTitle](bool floating) {
        dock->setTitleBarWidget(floating ? nullptr : noTitle);
    });
    frame->addDockWidget(Qt::LeftDockWidgetArea, dock);
    bar->SetColumnCount(6);
    return dock;
}
