#include "imagedoc/ImageObjectLayersBar.h"

#include <QAbstractListModel>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/AppSettings.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/ImageObjectView.h"
#include "imagedoc/LayerRowDrawing.h"
#include "imagedoc/core/ImageObject.h"
#include "platform/View.h"

namespace {

constexpr int kLayerRowHeight = 43, kEyeBoxWidth = 24, kLayersBarWidth = 220;

}  // namespace

// Row r of n shows layer n - 1 - r.
class CLayerListModel : public QAbstractListModel {
public:
    void SetImage(CLayeredImage* image) {
        beginResetModel();
        m_pImage = image;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() || !m_pImage ? 0 : static_cast<int>(m_pImage->m_layers.size());
    }
    CImageLayer* LayerAt(int row) const {
        const int n = rowCount({});
        return row >= 0 && row < n ? m_pImage->GetLayer(n - 1 - row) : nullptr;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const CImageLayer* layer = LayerAt(index.row());
        if (!layer) return {};
        if (role == Qt::DisplayRole) return QString::fromStdString(layer->m_strName);
        if (role == Qt::UserRole) return QVariant::fromValue(static_cast<void*>(const_cast<CImageLayer*>(layer)));
        return {};
    }

private:
    CLayeredImage* m_pImage = nullptr;
};

namespace {

class ObjectLayerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* layer = static_cast<const CImageLayer*>(index.data(Qt::UserRole).value<void*>());
        if (!layer) return;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        const int focus = !(option.state & QStyle::State_Enabled) ? 2 : (option.state & QStyle::State_HasFocus) ||
                                                                                (option.state & QStyle::State_Active)
                                                                            ? 1
                                                                            : 0;
        const QRect r = option.rect;
        DrawLayerRow(*layer, *painter, r.x(), r.y(), selected, focus, false, r.width(), r.height());
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(kLayersBarWidth, kLayerRowHeight);
    }
};

}  // namespace

CImageObjectLayersBar::CImageObjectLayersBar(QWidget* parent)
    : QWidget(parent), m_pList(new QListView(this)), m_pModel(new CLayerListModel) {
    m_pModel->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pList);
    setFixedWidth(kLayersBarWidth);
    m_pList->setModel(m_pModel);
    m_pList->setItemDelegate(new ObjectLayerRowDelegate(m_pList));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setUniformItemSizes(true);
    m_pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(m_pList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_pView) return;
        m_pList->setFocus();
        const QModelIndex index = m_pList->indexAt(pos);
        if (index.isValid()) m_pList->setCurrentIndex(index);
        m_pView->ShowContextMenu(m_pList->viewport()->mapToGlobal(pos));
    });
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    QObject::connect(m_pList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_bFilling && m_pView) m_pView->SyncCurrentLayer();
    });
}

void CImageObjectLayersBar::Fill(CLayeredImage* image, int row) {
    m_bFilling = true;
    m_pModel->SetImage(image);
    if (row >= 0 && row < RowCount()) {
        const QModelIndex index = m_pModel->index(row);
        m_pList->setCurrentIndex(index);
        m_pList->scrollTo(index);
    }
    m_bFilling = false;
    m_pList->setFocus();
}

int CImageObjectLayersBar::CurrentRow() const { return m_pList->currentIndex().isValid() ? m_pList->currentIndex().row() : -1; }

int CImageObjectLayersBar::RowCount() const { return m_pModel->rowCount({}); }

int CImageObjectLayersBar::RowAt(QPoint point, bool* onEyeBox) const {
    const QModelIndex index = m_pList->indexAt(point);
    if (onEyeBox) *onEyeBox = index.isValid() && point.x() - m_pList->visualRect(index).x() < kEyeBoxWidth;
    return index.isValid() ? index.row() : -1;
}

bool CImageObjectLayersBar::eventFilter(QObject* watched, QEvent* event) {
    if (!m_pView) return QWidget::eventFilter(watched, event);
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            m_pView->DeleteCurrentLayer(true);
            return true;
        }
        // The arrows move through the rows; the view's keys work here too.
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down && m_pView->HandleKey(key->key(), key->modifiers()))
            return true;
    }
    if (watched != m_pList->viewport()) return QWidget::eventFilter(watched, event);
    const int n = RowCount();
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        bool eye = false;
        const int row = RowAt(mouse->position().toPoint(), &eye);
        m_nDragRow = -1;
        if (mouse->button() != Qt::LeftButton || row < 0) return false;
        if (eye) {
            m_pView->ToggleLayerVisible(n - 1 - row);
            return true;
        }
        m_nDragRow = row;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int from = std::exchange(m_nDragRow, -1);
        const int to = RowAt(mouse->position().toPoint());
        if (mouse->button() == Qt::LeftButton && from >= 0 && to >= 0 && from != to) {
            // The dragged layer (with Ctrl a copy of it) takes the place of the row it was dropped on.
            const int fromLayer = n - 1 - from, toLayer = n - 1 - to;
            const int index = toLayer > fromLayer ? toLayer + 1 : toLayer;
            if (mouse->modifiers() & Qt::ControlModifier)
                m_pView->DuplicateLayer(fromLayer, index);
            else
                m_pView->MoveLayer(fromLayer, index);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CImageObjectFrame::OnCreateFrame() {
    CImageDocMDI::OnCreateFrame();
    CView* view = GetActiveView();
    if (!view || m_pBar) return;
    m_pRow = PutViewBesideBar(*this, *view, [this](QWidget* row) { return m_pBar = new CImageObjectLayersBar(row); });
    PlaceBar(g_settings.PosDibLayersBar == 0);
    view->show();
    if (auto* objectView = dynamic_cast<CImageObjectView*>(view)) m_pBar->SetView(objectView);
}

void CImageObjectFrame::PlaceBar(bool left) { PlaceSideBar(m_pRow, m_pBar, left); }
