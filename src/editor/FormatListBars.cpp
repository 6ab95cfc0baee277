/*
 * Implements the editor's format list and frame list: row painting, keys, context menus and the
 * dragging of frames. Items are empty placeholders; the delegates fetch the image for a row number
 * from the document at every paint, so the item count has to follow the document. Commands and
 * drops are handed to the view, while the lists keep only selection and drag state. A frame drag
 * passes from mouse press through move to release, sharing m_nDragState (0 idle, 1 pressed, 2
 * dragging), m_dragged and the drop index.
 */
#include "editor/FormatListBars.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>

#include "settings/AppGlobals.h"
#include "bars/CommandActions.h"
#include "app/MainFrame.h"
#include "bars/MenuResource.h"
#include "cursor/ui/FormatPainting.h"
#include "editor/CursorView.h"
#include "editor/EditorGeometry.h"
#include "editor/EditorStrings.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "ui/AppCursors.h"
#include "util/Texts.h"

namespace {

QFont CaptionFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(7 * 96 / 72 + 0);
    return f;
}

// Gives null when the list has no view, in which case the delegates paint nothing.
CCursorDoc* DocOf(QWidget* list) {
    CCursorView* view = CursorViewOf(list);
    return view ? view->GetDoc() : nullptr;
}

class FormatRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return QSize(option.rect.width(), 72);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto* list = dynamic_cast<CIconFormatListBox*>(parent());
        CCursorDoc* doc = DocOf(list);
        const CCursorObject* format = doc ? doc->GetImage(index.row()) : nullptr;
        if (!format) return;
        const QRect r = option.rect;
        QImage dc(r.size(), QImage::Format_RGB32);
        dc.fill(list->palette().color(QPalette::Base));
        // Disabled takes precedence over focus, and the next line drops the selection highlight in
        // a disabled list as well.
        const int state = !list->isEnabled() ? 2 : list->hasFocus() ? 1 : 0;
        const bool selected = (option.state & QStyle::State_Selected) && list->isEnabled();
        cursorpaint::DrawFormatListItem(dc, *format, 1, 0, selected, state, list->m_bCaptions, 48, r.width() - 1, 54);
        {
            QPainter q(&dc);
            if (list->m_bCaptions) {
                q.setFont(CaptionFont());
                q.setPen(state == 2 ? QColor(0x80, 0x80, 0x80) : Qt::black);
                q.drawText(QRect(2, r.height() - 18, r.width() - 4, 17), Qt::AlignCenter | Qt::TextSingleLine,
                           orv::ToQString(format->m_strShortName));
            }
            // Drawn after the caption because the caption's box reaches down to this line: in a
            // row 72 high it covers 54 to 70, and the rule lies at 70.
            q.fillRect(QRect(1, r.height() - 2, r.width() - 2, 1), QColor(0xC0, 0xC0, 0xC0));
        }
        p->drawImage(r.topLeft(), dc);
    }
};

class FrameRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* list = dynamic_cast<CAniFrameListBox*>(parent());
        // Each mode adds 16 pixels both ways, in step with the thumbnail sides 32, 48 and 64 in
        // paint. The tables must change together, as must the half widths in mouseMoveEvent.
        static const QSize sizes[3] = {QSize(61, 72), QSize(77, 88), QSize(93, 104)};
        return sizes[std::clamp(list ? list->SizeMode() : 0, 0, 2)];
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto* list = dynamic_cast<CAniFrameListBox*>(parent());
        CCursorDoc* doc = DocOf(list);
        const CCursorObject* frame = doc ? doc->GetImage(index.row()) : nullptr;
        if (!frame) return;
        const QRect r = option.rect;
        QImage dc(r.size(), QImage::Format_RGB32);
        const QColor window = list->palette().color(QPalette::Base);
        dc.fill(window);
        // Every row takes the list's layout: the labels of frames of other sizes line up and stay
        // inside the row, and a larger frame is shrunk into the thumbnail.
        static const int kRowSides[3] = {32, 48, 64};
        const int size = kRowSides[std::clamp(list->SizeMode(), 0, 2)];
        cursorpaint::DrawFrameListItem(dc, *frame, 2, 2, (option.state & QStyle::State_Selected) != 0, list->hasFocus(),
                                       size, editor::Text(55329, {index.row() + 1}),
                                       editor::Text(55332, {frame->m_iconImage.m_wRate}), CaptionFont());
        QPainter q(&dc);
        const QColor marker(0x66, 0x66, 0x66), grey(0xC0, 0xC0, 0xC0);
        // Marker m stands for the gap before row m, drawn by the row on its left: for m = 3, row 2
        // darkens the strips at its right edge. Gap 0 has no row before it, so row 0 draws that
        // one at its own left edge.
        const bool after = list->DropMarker() > 0 && list->DropMarker() == index.row() + 1;
        const int w = r.width(), h = r.height();
        q.fillRect(QRect(w - 3, 1, 1, h - 2), after ? marker : window);
        q.fillRect(QRect(w - 2, 1, 1, h - 2), grey);
        q.fillRect(QRect(w - 1, 1, 1, h - 2), after ? marker : window);
        if (index.row() == 0) q.fillRect(QRect(0, 1, 2, h - 2), list->DropMarker() == 0 ? marker : window);
        q.end();
        p->drawImage(r.topLeft(), dc);
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Format list

CIconFormatListBox::CIconFormatListBox(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("FormatList"));
    setProperty("ctrlId", 101);
    setItemDelegate(new FormatRowDelegate(this));
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Mouse, keyboard and setCurrentRow changes all reach the view through this one signal, so the
    // handlers below need not notify it themselves.
    connect(this, &QListWidget::currentRowChanged, this, [this] {
        if (CCursorView* view = CursorViewOf(this)) view->OnImageListSelChange();
    });
}

void CIconFormatListBox::Fill(int count) {
    // Without the block, clear() and the first insertions could emit currentRowChanged and call
    // the view while the list is half filled. The item model is a separate object, so its own
    // signals still update the layout.
    const QSignalBlocker block(this);
    clear();
    for (int i = 0; i < count; ++i) addItem(QString());
}

// Keys that map to a command return early, so the base class does not act on them too. The rest
// are offered to the view's shortcuts and then still reach the list, which keeps arrow key
// navigation working. Enter counts only with Alt.
void CIconFormatListBox::keyPressEvent(QKeyEvent* event) {
    CCursorView* view = CursorViewOf(this);
    if (view && event->key() == Qt::Key_Escape) return view->PostCommand(kCmdShowLibrarian);
    if (view && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::AltModifier))
        return view->PostCommand(kCmdPropertiesView);
    if (view && event->key() == Qt::Key_Space) return view->setFocus();
    if (view && event->key() == Qt::Key_Delete) return view->PostCommand(kCmdRemoveFormat);
    if (view) view->HandleShortcutKey(event->key(), event->modifiers());
    QListWidget::keyPressEvent(event);
}

void CIconFormatListBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) return QListWidget::mousePressEvent(event);
    // No menu opens while a widget holds the mouse grab.
    if (QWidget::mouseGrabber()) return;
    setFocus();
    const int row = indexAt(event->position().toPoint()).row();
    // The row under the pointer becomes current before the menu is built, so the view has already
    // switched to the format that was clicked.
    if (row >= 0 && row != currentRow()) setCurrentRow(row);
    ShowMenu(event->globalPosition().toPoint());
}

void CIconFormatListBox::contextMenuEvent(QContextMenuEvent* event) {
    // The right button opens the menu on its press; Shift+F10 and the Menu key come placed at
    // the current format.
    if (event->reason() != QContextMenuEvent::Keyboard) return QListWidget::contextMenuEvent(event);
    ShowMenu(event->globalPos());
}

// The menu is built anew for each use, because one item depends on the document, and is deleted as
// soon as TrackPopupMenu returns.
void CIconFormatListBox::ShowMenu(const QPoint& global) {
    QMenu* menu = MakeContextMenu();
    if (!menu) return;
    TrackPopupMenu(menu, global);
    delete menu;
}

QMenu* CIconFormatListBox::MakeContextMenu() {
    QMenu* menu = LoadPopupMenu(31, this);
    if (!menu) return nullptr;
    const QList<QAction*> items = menu->actions();
    // The resource's fixed item is taken out first. It comes back below, with a text naming the
    // format, only if the document lacks one.
    if (items.size() > 1 && items[1]->property("commandId").toInt() == kCmdCreateMissingFormat)
        menu->removeAction(items[1]);
    CCursorDoc* doc = DocOf(this);
    int width = 0, depth = 0;
    if (doc && doc->FindMissingFormat(width, depth)) {
        // FindMissingFormat reports a single side, which serves as both width and height: 32 is
        // passed as 32 and 32, followed by the depth's short name.
        auto* create = new QAction(editor::Text(55046, {width, width, GetColorDepthShortName(depth)}), menu);
        create->setProperty("commandId", kCmdCreateMissingFormat);
        CCursorView* view = CursorViewOf(this);
        // The menu is the connection's context, so the lambda and the view pointer it captured go
        // away with the menu.
        connect(create, &QAction::triggered, menu, [view] {
            if (view) view->SendCommand(kCmdCreateMissingFormat);
        });
        // The list is read again because the removal above may have shifted the items. A null
        // position makes insertAction append, which covers a menu with fewer than two items.
        const QList<QAction*> now = menu->actions();
        menu->insertAction(now.size() > 1 ? now[1] : nullptr, create);
    }
    return menu;
}

void CIconFormatListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    // Row painting depends on hasFocus(), so every visible row is redrawn, not just the current
    // one.
    viewport()->update();
}

void CIconFormatListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    viewport()->update();
}

// ---------------------------------------------------------------------------------------------
// Frame list

CAniFrameListBox::CAniFrameListBox(QWidget* parent) : QListWidget(parent) {
    setObjectName(QStringLiteral("FrameList"));
    setProperty("ctrlId", 101);
    setItemDelegate(new FrameRowDelegate(this));
    setFlow(QListView::LeftToRight);
    setWrapping(false);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Qt's own item dragging stays off because the mouse handlers below do the reordering
    // themselves.
    setDragEnabled(false);
}

void CAniFrameListBox::Fill(int count) {
    // The old selection is lost here, and with signals blocked the list does not report it.
    const QSignalBlocker block(this);
    clear();
    for (int i = 0; i < count; ++i) addItem(QString());
}

void CAniFrameListBox::SetSizeMode(int mode) {
    // The clamp matters beyond painting: mouseMoveEvent indexes its half-width table with this
    // value directly. Size hints change with the mode, hence the new layout.
    m_nSizeMode = std::clamp(mode, 0, 2);
    doItemsLayout();
}

std::vector<int> CAniFrameListBox::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& i : selectionModel()->selectedIndexes()) rows.push_back(i.row());
    // The selection model returns indexes in no useful order, while callers take front() as the
    // lowest row. Selecting 5 and then 2 gives {2, 5}.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CAniFrameListBox::SelectOnly(int row) { SelectRows({row}); }

void CAniFrameListBox::SelectRows(const std::vector<int>& rows) {
    clearSelection();
    // Rows outside the list yield a null item and are skipped.
    for (const int r : rows)
        if (QListWidgetItem* it = item(r)) it->setSelected(true);
    if (!rows.empty()) {
        if (QListWidgetItem* it = item(rows.front())) {
            // NoUpdate moves the current item without touching the selection; a plain
            // setCurrentItem would reduce it to this single row.
            selectionModel()->setCurrentIndex(indexFromItem(it), QItemSelectionModel::NoUpdate);
            scrollToItem(it);
        }
    }
}

void CAniFrameListBox::SelectAllFrames() {
    std::vector<int> rows;
    for (int i = 0; i < count(); ++i) rows.push_back(i);
    SelectRows(rows);
    if (CCursorView* view = CursorViewOf(this)) {
        // This list has no signal connected to the view, so code that changes the selection has to
        // tell it directly.
        view->OnImageListSelChange();
        view->UpdateStatusBar();
    }
    setFocus();
}

void CAniFrameListBox::CheckSelection() {
    // Three calls out of four do nothing; the fourth resets the counter and compares.
    if (++m_nTicks <= 3) return;
    m_nTicks = 0;
    const std::vector<int> rows = SelectedRows();
    // Only the lowest selected row is compared: going from {2} to {4} is reported, from {2} to {2,
    // 5} is not.
    if (rows.empty() || rows.front() == m_nLastReported) return;
    m_nLastReported = rows.front();
    if (CCursorView* view = CursorViewOf(this)) {
        view->OnListSelectionChanged();
        view->UpdateStatusBar();
    }
}

int CAniFrameListBox::RowAt(const QPoint& p) const { return indexAt(p).row(); }

void CAniFrameListBox::contextMenuEvent(QContextMenuEvent* event) {
    // The right button opens the menu on its press; Shift+F10 and the Menu key come placed at
    // the current frame.
    if (event->reason() != QContextMenuEvent::Keyboard) return QListWidget::contextMenuEvent(event);
    ShowMenu(event->globalPos());
}

void CAniFrameListBox::ShowMenu(const QPoint& global) {
    if (QMenu* menu = LoadPopupMenu(38, this)) {
        TrackPopupMenu(menu, global);
        delete menu;
    }
}

bool CAniFrameListBox::event(QEvent* event) {
    // Ctrl+A selects the frames here, not the pixels of the image (the menu's Select All).
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            // Accepting the override makes Qt deliver Ctrl+A as an ordinary key press, which
            // keyPressEvent handles, instead of firing the menu shortcut. The modifiers must match
            // exactly, so Ctrl+Shift+A is not claimed.
            event->accept();
            return true;
        }
    }
    return QListWidget::event(event);
}

void CAniFrameListBox::keyPressEvent(QKeyEvent* event) {
    CCursorView* view = CursorViewOf(this);
    if (!view) return QListWidget::keyPressEvent(event);
    const int key = event->key();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    if (key == Qt::Key_Escape) return view->PostCommand(kCmdShowLibrarian);
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && (event->modifiers() & Qt::AltModifier))
        return view->PostCommand(kCmdPropertiesView);
    // Pressing Ctrl in the middle of a drag changes the cursor at once, without waiting for a
    // mouse move; keyReleaseEvent changes it back.
    if (key == Qt::Key_Control && m_nDragState == 2) return UpdateDragCursor(true);
    if (!ctrl && (key == Qt::Key_D || key == Qt::Key_T)) return view->PostCommand(kCmdSetFrameDuration);
    // Only the keypad's plus and minus change the duration; those on the main keys go on to the
    // view's shortcuts.
    if (keypad && key == Qt::Key_Plus) return view->PostCommand(kCmdIncreaseFrameDuration);
    if (keypad && key == Qt::Key_Minus) return view->PostCommand(kCmdDecreaseFrameDuration);
    if (key == Qt::Key_Delete) return view->PostCommand(kCmdRemoveFrames);
    if (key == Qt::Key_Space) return view->setFocus();
    if (key == Qt::Key_A) {
        if (ctrl) SelectAllFrames();
        // A without Ctrl ends here too and reaches neither the view's shortcuts nor the base
        // class.
        return;
    }
    view->HandleShortcutKey(key, event->modifiers());
    QListWidget::keyPressEvent(event);
}

void CAniFrameListBox::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control && m_nDragState == 2) UpdateDragCursor(false);
    QListWidget::keyReleaseEvent(event);
}

void CAniFrameListBox::UpdateDragCursor(bool ctrl) {
    // A refused drop has index -1 but still shows a move or copy cursor while the pointer is
    // inside the viewport. The "no" cursor is for positions outside it.
    const bool over = viewport()->rect().contains(viewport()->mapFromGlobal(QCursor::pos())) || m_nDropIndex >= 0;
    const bool many = m_dragged.size() > 1;
    QCursor c = !over  ? GetStdCursorNo()
                : ctrl ? (many ? GetDragCopyManyCursor() : GetDragCopyCursor())
                       : (many ? GetDragMoveManyCursor() : GetDragMoveCursor());
    viewport()->setCursor(c);
}

void CAniFrameListBox::SetDropIndex(int index) {
    // Mouse moves arrive far more often than the gap changes, so an unchanged index must not cause
    // the immediate repaint below.
    if (index == m_nDropIndex) return;
    m_nDropIndex = index;
    m_nDropMarker = index;
    viewport()->repaint();
}

void CAniFrameListBox::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    CCursorView* view = CursorViewOf(this);
    if (event->button() == Qt::RightButton) {
        if (QWidget::mouseGrabber()) return;
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(view ? view->GetParentFrame() : nullptr);
            frame && frame->mdiArea())
            frame->mdiArea()->setActiveSubWindow(frame);
        setFocus();
        const int row = RowAt(pos);
        // A right click inside the selection keeps it whole, so the menu can apply to several
        // frames; only an unselected row replaces it.
        if (row >= 0 && !item(row)->isSelected()) {
            SelectOnly(row);
            if (view) view->OnImageListSelChange();
        }
        ShowMenu(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) return QListWidget::mousePressEvent(event);
    if (view) view->UpdateStatusBar();
    setFocus();
    m_bSelectedByThisClick = false;
    std::vector<int> sel = SelectedRows();
    // A lone selected row becomes the start of the next Shift range, even if it was selected from
    // the keyboard or by code.
    if (sel.size() == 1) m_nAnchor = sel.front();
    const int row = RowAt(pos);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (row >= 0 && ctrl) {
        if (!item(row)->isSelected()) {
            item(row)->setSelected(true);
            // Remembered for the release, which would otherwise take this same Ctrl click as a
            // request to deselect the row.
            m_bSelectedByThisClick = true;
        }
        m_nAnchor = row;
    } else if (row >= 0 && shift && !item(row)->isSelected()) {
        const int a = m_nAnchor < 0 ? row : m_nAnchor;
        // The range is added to the selection: with anchor 2 and a click on 5, rows 2 to 5 are
        // selected and earlier ones stay. The anchor then moves to 5.
        for (int i = std::min(a, row); i <= std::max(a, row); ++i) item(i)->setSelected(true);
        m_nAnchor = row;
    }
    m_dragged = SelectedRows();
    // The base class is bypassed here, since it would reduce a multiple selection to the pressed
    // row before a drag could begin. mouseReleaseEvent does that reduction if no drag follows.
    if (row >= 0 && item(row)->isSelected()) {
        m_nDragState = 1;
        m_ptDown = pos;
        return;
    }
    QListWidget::mousePressEvent(event);
    // The base class has just changed the selection, so it is read again; a row selected by this
    // press can be dragged without a second click.
    m_dragged = SelectedRows();
    if (row >= 0 && item(row)->isSelected()) {
        m_nDragState = 1;
        m_ptDown = pos;
    }
}

void CAniFrameListBox::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_nDragState == 1) {
        // The pointer must move more than 5 pixels along either axis: 5 is still a click, 6 starts
        // the drag.
        if (std::abs(pos.x() - m_ptDown.x()) > 5 || std::abs(pos.y() - m_ptDown.y()) > 5) {
            m_nDragState = 2;
            m_scrollTimer.start(200, this);
            m_nDropIndex = -1;
            m_nDropMarker = -1;
        }
        return;
    }
    if (m_nDragState != 2) return QListWidget::mouseMoveEvent(event);
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    int index = -1;
    if (viewport()->rect().contains(pos)) {
        static const int half[3] = {30, 38, 47};
        // Shifting by half a cell picks the nearest gap instead of the cell under the pointer.
        // With 61 pixel cells and no scrolling, x = 140 becomes 170, in row 2, and drops before
        // it; x = 160 becomes 190 and drops before row 3. Beyond the last cell no row is found,
        // and the index becomes count().
        const QPoint shifted(std::max(pos.x() + half[m_nSizeMode], 0), pos.y());
        index = editor::FrameDropIndex(RowAt(shifted), count(), m_dragged);
    }
    SetDropIndex(index);
    UpdateDragCursor(ctrl);
}

void CAniFrameListBox::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (m_nDragState == 1) {
        m_nDragState = 0;
        const int row = RowAt(pos);
        if (row >= 0 && !ctrl && !shift) {
            // The reduction to one row that the press put off; it is skipped if this row is
            // already the only one selected.
            if (!(SelectedRows().size() == 1 && item(row)->isSelected())) SelectOnly(row);
        } else if (row >= 0 && ctrl && !m_bSelectedByThisClick && item(row)->isSelected() &&
                   SelectedRows().size() > 1) {
            // Ctrl deselects a row only if it was selected before the press and is not the last
            // one: {2, 5} becomes {2}, while {5} stays.
            item(row)->setSelected(false);
        }
    } else if (m_nDragState == 2) {
        // Read before EndDrag, which resets the index to -1.
        const int index = m_nDropIndex;
        const std::vector<int> dragged = m_dragged;
        EndDrag();
        if (index >= 0)
            if (CCursorView* view = CursorViewOf(this)) view->MoveFrames(dragged, std::min(index, count()), ctrl);
    }
    m_dragged.clear();
    QListWidget::mouseReleaseEvent(event);
}

// Ends the visible drag without moving frames. m_dragged is left as it is, for mouseReleaseEvent
// to clear or the next press to replace.
void CAniFrameListBox::EndDrag() {
    viewport()->unsetCursor();
    m_scrollTimer.stop();
    m_nDragState = 0;
    m_nDropIndex = -1;
    m_nDropMarker = -1;
    viewport()->update();
}

void CAniFrameListBox::timerEvent(QTimerEvent* event) {
    // The base view runs timers of its own, which would stop working if their events were not
    // passed on.
    if (event->timerId() != m_scrollTimer.timerId()) return QListWidget::timerEvent(event);
    if (m_nDragState != 2) return;
    const QPoint p = viewport()->mapFromGlobal(QCursor::pos());
    const int w = viewport()->width();
    const bool rows = p.y() >= -100 && p.y() < viewport()->height() + 100;
    // Scrolls while the pointer rests near an edge or up to 100 pixels beyond it. In a viewport
    // 300 wide, x from -100 to 6 scrolls left and 293 to 399 scrolls right.
    if (rows && p.x() < 7 && p.x() >= -100) horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (rows && p.x() >= w - 7 && p.x() < w + 100)
        horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void CAniFrameListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    viewport()->update();
}

void CAniFrameListBox::focusOutEvent(QFocusEvent* event) {
    QListWidget::focusOutEvent(event);
    // A drag whose release went elsewhere ends here.
    if (m_nDragState == 2) EndDrag();
    // A press that has not yet become a drag is dropped too, so later mouse moves cannot start
    // one.
    m_nDragState = 0;
    viewport()->update();
}
