/*
 * Shows cursor images as custom-painted rows in a plain list widget. Both public setters go
 * through FillRows, which empties the list, installs a new delegate with its own copy of the
 * pointers and adds one textless item per entry. The delegate finds its image by row number, so
 * rows must keep the order in which they were added. The cursor objects are only borrowed and must
 * stay alive while the list can paint.
 */
#include "editor/DialogRows.h"

#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>

#include "cursor/CursorObject.h"
#include "cursor/ui/FormatPainting.h"
#include "editor/EditorStrings.h"
#include "platform/QtConvert.h"

namespace editor {

QFont DialogListFont() {
    QFont f(QStringLiteral("Arial"));
    // Integer division: 672 / 72 gives 9 pixels.
    f.setPixelSize(7 * 96 / 72);
    return f;
}

namespace {

class DialogRowDelegate : public QStyledItemDelegate {
public:
    DialogRowDelegate(QListWidget* list, std::vector<CCursorObject*> items, std::vector<int> numbers, bool frames)
        : QStyledItemDelegate(list), m_items(std::move(items)), m_numbers(std::move(numbers)), m_bFrames(frames) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return m_bFrames ? QSize(61, 72) : QSize(74, 72);
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int row = index.row();
        // A null entry keeps its row, so later rows still match their images, but nothing is
        // painted in it.
        if (row < 0 || row >= static_cast<int>(m_items.size()) || !m_items[static_cast<size_t>(row)]) return;
        const CCursorObject& f = *m_items[static_cast<size_t>(row)];
        auto* list = static_cast<QListWidget*>(parent());
        const QRect r = option.rect;
        QImage dc(r.size(), QImage::Format_RGB32);
        dc.fill(Qt::white);
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const bool enabled = list->isEnabled();
        if (m_bFrames) {
            // Without a number for this row its own index stands in. The label adds 1, so index 0
            // is shown as 1.
            const int number = row < static_cast<int>(m_numbers.size()) ? m_numbers[static_cast<size_t>(row)] : row;
            cursorpaint::DrawFrameListItem(dc, f, 2, 2, selected, list->hasFocus(), 0, Text(55329, {number + 1}),
                                           Text(55332, {f.m_iconImage.m_wRate}), DialogListFont());
        } else {
            // A disabled list passes state 2 and hides its selection; an enabled one passes 1 with
            // focus, 0 without.
            cursorpaint::DrawFormatListItem(dc, f, 1, 0, selected && enabled, enabled ? (list->hasFocus() ? 1 : 0) : 2,
                                            false, 48, r.width(), r.height());
            QPainter q(&dc);
            q.setFont(DialogListFont());
            q.setPen(enabled ? QColor(0, 0, 0) : QColor(128, 128, 128));
            q.drawText(QRect(2, r.height() - 18, r.width() - 4, 18), Qt::AlignCenter | Qt::TextSingleLine,
                       orv::ToQString(f.m_strShortName));
        }
        p->drawImage(r.topLeft(), dc);
    }

private:
    std::vector<CCursorObject*> m_items;
    std::vector<int> m_numbers;
    bool m_bFrames;
};

void FillRows(QListWidget* list, const std::vector<CCursorObject*>& items, const std::vector<int>& numbers,
              bool frames) {
    if (!list) return;
    list->clear();
    QAbstractItemDelegate* old = list->itemDelegate();
    list->setItemDelegate(new DialogRowDelegate(list, items, numbers, frames));
    // A view does not own its delegate, so each refill would leave the previous one behind as a
    // child of the list. One with another parent is left alone.
    if (old && old->parent() == list) old->deleteLater();
    for (size_t i = 0; i < items.size(); ++i) {
        auto* item = new QListWidgetItem(list);
        item->setData(Qt::UserRole, static_cast<int>(i));
    }
}

}  // namespace

void SetFormatRows(QListWidget* list, const std::vector<CCursorObject*>& formats) {
    FillRows(list, formats, {}, false);
}

void SetFrameRows(QListWidget* list, const std::vector<CCursorObject*>& frames, const std::vector<int>& numbers) {
    FillRows(list, frames, numbers, true);
}

}  // namespace editor
