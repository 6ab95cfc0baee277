/*
 * Shows a document's layers as a column of rows with picture and name, beside the view in the same
 * frame window. The frame builds a row widget holding view and bar, and gives the bar its view
 * last; until then selection changes, keys and right clicks do nothing. Rows carry bare pointers
 * to the layers, and painting reads the layer through them, so the list must be refilled before a
 * layer it shows is destroyed. A row picked by the user is reported to the view, while a refill
 * from code is kept silent by a flag.
 */
#include "imagedoc/DibLayersBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "settings/AppSettings.h"
#include "formats/PsdLayers.h"
#include "formats/qt/LayerRow.h"
#include "imagedoc/DibView.h"
#include "platform/QtConvert.h"

namespace {

constexpr int kRowHeight = 72;
constexpr int kPictureHeight = 52;
constexpr int kLayerRole = Qt::UserRole + 1;

class LayerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), kRowHeight};
    }
    // The picture starts one pixel below the top and the name takes the last rows. In a row 72
    // high starting at y = 0, bottom() is 71, so the picture gets 52 pixels from y = 1 and the
    // text box spans y = 54 to 70.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        auto* layer = static_cast<CPsdLayer*>(index.data(kLayerRole).value<void*>());
        if (!layer) return;
        const QRect r = option.rect;
        const bool disabled = !(option.state & QStyle::State_Enabled);
        // The list widget's own focus counts too, so rows without State_HasFocus are also drawn as
        // focused while the list has it.
        const int state = disabled ? kLayerListDisabled
                                   : (option.state & QStyle::State_HasFocus) || (option.widget && option.widget->hasFocus())
                                         ? kLayerListFocus
                                         : kLayerListNoFocus;
        const bool selected = (option.state & QStyle::State_Selected) && !disabled;
        DrawListItem(*layer, *p, r.left() + 1, r.top() + 1, selected, state, 1, r.width() - 2, kPictureHeight);
        p->save();
        p->setPen(disabled ? QColor(0x80, 0x80, 0x80) : selected ? option.palette.color(QPalette::HighlightedText) : Qt::black);
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(9);
        p->setFont(font);
        p->drawText(QRect(QPoint(r.left() + 2, r.bottom() - 17), QPoint(r.right() - 2, r.bottom() - 1)),
                    Qt::AlignCenter | Qt::TextSingleLine, orv::ToQString(layer->m_strName));
        p->restore();
        // Both corners share the same y and QRect includes its corners, so this is a separator one
        // pixel high.
        p->fillRect(QRect(QPoint(r.left() + 1, r.bottom() - 1), QPoint(r.right() - 1, r.bottom() - 1)), QColor(192, 192, 192));
    }
};

// Keys typed in the list go to the view's table first; Space gives the view the focus.
class LayerKeys : public QObject {
public:
    explicit LayerKeys(CDibLayersBar* bar, std::function<CDibView*()> view) : QObject(bar), m_view(std::move(view)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        CDibView* view = m_view();
        if (!view) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            view->setFocus();
            return true;
        }
        const bool listKey = key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_Home ||
                             key->key() == Qt::Key_End;
        // Returning false afterwards lets the list handle the key as well; the four navigation
        // keys skip the view and only move the selection.
        if (!listKey) view->HandleKey(key->key(), key->modifiers());
        return false;
    }

private:
    std::function<CDibView*()> m_view;
};

}  // namespace

CDibLayersBar::CDibLayersBar(QWidget* parent) : QWidget(parent), m_pList(new QListWidget(this)) {
    setObjectName(QStringLiteral("DibLayersBar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pList);
    m_pList->setItemDelegate(new LayerRowDelegate(m_pList));
    m_pList->setUniformItemSizes(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFixedWidth(120);
    // The lambda reads m_pView at each key press, because the view is set only after this
    // constructor has run.
    m_pList->installEventFilter(new LayerKeys(this, [this] { return m_pView; }));
    QObject::connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_bFilling && m_pView && row >= 0) m_pView->OnLayerSelChange(row);
    });
    // A right click selects the row under the mouse, then shows the view's pop-up menu.
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_pList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_pView) return;
        m_pList->setFocus();
        // Changing the current item reports the new row to the view first, so the menu opens for
        // the layer under the mouse.
        if (QListWidgetItem* item = m_pList->itemAt(pos)) m_pList->setCurrentItem(item);
        m_pView->ShowContextMenu(m_pList->viewport()->mapToGlobal(pos));
    });
    hide();
}

void CDibLayersBar::SetRows(const std::vector<CPsdLayer*>& layers, int selected) {
    // Clearing and filling move the current row, which would reach the view as selections by the
    // user. An out-of-range `selected`, such as -1, selects nothing here.
    m_bFilling = true;
    m_pList->clear();
    for (CPsdLayer* layer : layers) {
        auto* item = new QListWidgetItem(m_pList);
        item->setData(kLayerRole, QVariant::fromValue(static_cast<void*>(layer)));
        item->setSizeHint(QSize(100, kRowHeight));
    }
    if (selected >= 0 && selected < m_pList->count()) {
        m_pList->setCurrentRow(selected);
        m_pList->scrollToItem(m_pList->item(selected));
    }
    m_bFilling = false;
}

// Repaints every visible row; since rows point to the layers, changed names show without a refill.
void CDibLayersBar::RedrawCurrentRow() { m_pList->viewport()->update(); }

// `makeBar` only creates the bar as a child of the row; PlaceSideBar puts it into the returned
// layout. The view must be swapped out of its old layout before it is reparented, since
// replaceWidget has to find it there.
QHBoxLayout* PutViewBesideBar(CVantrelMDI& frame, CView& view, const std::function<QWidget*(QWidget* row)>& makeBar) {
    QWidget* container = view.parentWidget();
    auto* outer = container ? qobject_cast<QBoxLayout*>(container->layout()) : nullptr;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    makeBar(row);
    // The layout hands back the item it replaced: ours to free.
    if (outer) delete outer->replaceWidget(&view, row);
    view.setParent(row);
    layout->addWidget(&view, 1);
    if (!outer) frame.setWidget(row);
    return layout;
}

void PlaceSideBar(QHBoxLayout* row, QWidget* bar, bool left) {
    if (!bar || !row) return;
    row->removeWidget(bar);
    // With the bar taken out, only the view remains in the row, so index 0 is left of it and 1 is
    // right.
    row->insertWidget(left ? 0 : 1, bar);
}

void CDibLayersFrame::OnCreateFrame() {
    CDibDocMDI::OnCreateFrame();
    CView* view = GetActiveView();
    // An existing bar means the row is already built, so a second call changes nothing here.
    if (!view || m_pBar) return;
    m_pRow = PutViewBesideBar(*this, *view, [this](QWidget* row) { return m_pBar = new CDibLayersBar(row); });
    PlaceBar(g_settings.PosDibLayersBar == 0);
    // Reparenting a widget hides it, so the view must be shown again.
    view->show();
    if (auto* dibView = dynamic_cast<CDibView*>(view)) m_pBar->SetView(dibView);
}

void CDibLayersFrame::PlaceBar(bool left) { PlaceSideBar(m_pRow, m_pBar, left); }
