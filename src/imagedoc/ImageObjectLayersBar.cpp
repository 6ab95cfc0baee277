/*
 * Lists the layers of one image in a bar beside the view and turns clicks, keys and drops on it
 * into calls on that view. The model keeps no copy of the layers: it reads the image's vector
 * live, the delegate gets a layer's pointer through the model and paints the row, and Fill resets
 * the model after the layers change. A row the user selects reaches the view through
 * SyncCurrentLayer, while rows selected by Fill do not. The event filter stays passive until
 * SetView has supplied the view, and hands the list's mouse events to the handlers that also run
 * the row drag.
 */
#include "imagedoc/ImageObjectLayersBar.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "settings/AppSettings.h"
#include "imagedoc/DibLayersBar.h"
#include "imagedoc/DragOutline.h"
#include "imagedoc/ImageObjectView.h"
#include "imagedoc/LayerRowDrawing.h"
#include "imagedoc/core/ImageObject.h"
#include "platform/View.h"

namespace {

constexpr int kLayerRowHeight = 43, kLayersBarWidth = 220;
// The visibility and state boxes of a row: left and top inclusive, right and bottom exclusive.
constexpr QRect kLayerBoxes[2] = {QRect(QPoint(3, 13), QPoint(19, 29)), QRect(QPoint(28, 13), QPoint(44, 29))};

}  // namespace

// Row r of n shows layer n - 1 - r.
class CLayerListModel : public QAbstractListModel {
public:
    // The image is borrowed, not owned, and the reset drops the list's current row. The model
    // sends no signals when m_layers itself changes, so layers added, moved or removed must be
    // followed by a new call here.
    void SetImage(CLayeredImage* image) {
        beginResetModel();
        m_pImage = image;
        endResetModel();
    }
    // Rows are flat, so a valid parent has no children; without an image the list is empty.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() || !m_pImage ? 0 : static_cast<int>(m_pImage->m_layers.size());
    }
    // With 3 layers, row 0 gives layer 2 (the top one) and row 2 gives layer 0. Rows outside the
    // range, such as the -1 of an invalid index, give null.
    CImageLayer* LayerAt(int row) const {
        const int n = rowCount({});
        return row >= 0 && row < n ? m_pImage->GetLayer(n - 1 - row) : nullptr;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const CImageLayer* layer = LayerAt(index.row());
        if (!layer) return {};
        if (role == Qt::DisplayRole) return QString::fromStdString(layer->m_strName);
        // The const is cast away only because the variant carries a plain void*; the delegate
        // casts it back to a const layer. The pointer is good only as long as the layer lives, so
        // it is fetched anew at each paint.
        if (role == Qt::UserRole) return QVariant::fromValue(static_cast<void*>(const_cast<CImageLayer*>(layer)));
        return {};
    }

private:
    CLayeredImage* m_pImage = nullptr;
};

namespace {

// Paints a row from the layer pointer under Qt::UserRole and adds the drag's insertion mark on
// top.
class ObjectLayerRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* layer = static_cast<const CImageLayer*>(index.data(Qt::UserRole).value<void*>());
        if (!layer) return;
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        // 2 stands for a disabled list, 1 for a list with the focus or in an active window, 0 for
        // the rest.
        const int focus = !(option.state & QStyle::State_Enabled) ? 2 : (option.state & QStyle::State_HasFocus) ||
                                                                                (option.state & QStyle::State_Active)
                                                                            ? 1
                                                                            : 0;
        const QRect r = option.rect;
        DrawLayerRow(*layer, *painter, r.x(), r.y(), selected, focus, false, r.width(), r.height());
        // The insertion mark of a drag: across the top of the row it goes above, or the bottom
        // of the row it follows; thicker at the ends of the list.
        const auto* list = dynamic_cast<const CImageObjectLayersList*>(option.widget);
        // The mark is a gap between rows, so the rows on both sides of it draw a part. With 3 rows
        // and mark 1, row 0 fills its bottom 2 pixels and row 1 its top 2, which makes a line of
        // 4. At mark 0 or 3 only one row touches the gap, so it draws all 4 pixels itself.
        const int mark = list ? list->MarkRow() : -1, row = index.row();
        if (mark < 0 || (mark != row && mark != row + 1)) return;
        const int rows = index.model()->rowCount();
        const int left = r.x() + 1, width = r.width() - 2;
        if (mark == row) painter->fillRect(left, r.y(), width, row == 0 ? 4 : 2, Qt::black);
        if (mark == row + 1) {
            const int high = mark == rows ? 4 : 2;
            painter->fillRect(left, r.y() + r.height() - high, width, high, Qt::black);
        }
    }
    // The size is the same for all rows, which setUniformItemSizes in the bar's constructor relies
    // on.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(kLayersBarWidth, kLayerRowHeight);
    }
};

}  // namespace

// DropOnly keeps Qt from starting drags of its own from the list; the bar runs the row drag itself
// from the mouse events.
CImageObjectLayersList::CImageObjectLayersList(CImageObjectLayersBar* bar) : QListView(bar), m_pBar(bar) {
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
}

uint32_t CImageObjectLayersList::identify(int message) const {
    return message == VTM_IDENTIFYLAYERSLIST ? DropAnswer::kLayersList : 0;
}

bool CImageObjectLayersList::ReceiveDrop() { return m_pBar->View() && m_pBar->View()->ReceiveDrop(); }

// The early return spares a repaint for each mouse move within the same gap. The whole viewport is
// repainted because both the old and the new mark can touch two rows.
void CImageObjectLayersList::SetMarkRow(int row) {
    if (row == m_nMarkRow) return;
    m_nMarkRow = row;
    viewport()->update();
}

// The 20 pixels are about half a row, so the gap nearest the pointer wins. In an unscrolled list
// of 43-pixel rows, y = 10 looks at y = 30 and inserts above row 0, while y = 30 looks at y = 50
// and inserts above row 1. Where no row is found, the row count is returned, meaning below the
// bottom layer.
int CImageObjectLayersList::InsertRowAt(QPoint point) const {
    const QModelIndex below = indexAt(point + QPoint(0, 20));
    return below.isValid() ? below.row() : model()->rowCount();
}

// Entering and moving only check for local files; the files are read in dropEvent.
void CImageObjectLayersList::dragEnterEvent(QDragEnterEvent* event) {
    AnswerDrop(event, m_pBar->View() && CImageObjectView::AcceptsPictureFiles(event->mimeData()));
}

void CImageObjectLayersList::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrop(event, m_pBar->View() && CImageObjectView::AcceptsPictureFiles(event->mimeData()));
}

void CImageObjectLayersList::dropEvent(QDropEvent* event) {
    AnswerDrop(event, m_pBar->View() && m_pBar->View()->AddPictureFiles(event->mimeData()));
}

CImageObjectLayersBar::CImageObjectLayersBar(QWidget* parent)
    : QWidget(parent), m_pList(new CImageObjectLayersList(this)), m_pModel(new CLayerListModel) {
    // A QListView does not take ownership of its model, so the bar becomes its parent and deletes
    // it.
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
    // Without tracking, moves would arrive only while a button is held, and the cursor could not
    // change over the boxes of a row.
    m_pList->viewport()->setMouseTracking(true);
    // The row under the pointer becomes current before the menu opens, so that the view's current
    // layer is the one clicked. A click below the rows leaves the current row as it was.
    QObject::connect(m_pList, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (!m_pView) return;
        m_pList->setFocus();
        const QModelIndex index = m_pList->indexAt(pos);
        if (index.isValid()) m_pList->setCurrentIndex(index);
        m_pView->ShowContextMenu(m_pList->viewport()->mapToGlobal(pos));
    });
    // Two filters are needed: key presses go to the list itself, mouse events to its viewport.
    m_pList->installEventFilter(this);
    m_pList->viewport()->installEventFilter(this);
    // This connection must come after setModel, which creates the selection model it listens to.
    QObject::connect(m_pList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_bFilling && m_pView) m_pView->SyncCurrentLayer();
    });
    // Only the interval is set here; the timer runs from BeginDrag to EndDrag.
    m_dragTimer.setInterval(100);
    QObject::connect(&m_dragTimer, &QTimer::timeout, this, [this] { OnDragTimer(); });
}

CImageObjectLayersBar::~CImageObjectLayersBar() {
    // A window closed during its drag leaves no grab, cursor or outline behind.
    if (IsDragging()) {
        m_pList->viewport()->releaseMouse();
        QApplication::restoreOverrideCursor();
    }
    // The drag record is shared with other lists, so it is reset only when this list is the drag's
    // source. This also covers a press that has not yet become a drag.
    if (g_dragRecord.pDragSourceList.data() == m_pList) g_dragRecord.nDragState = 0;
}

// The model reset and setCurrentIndex both change the current row. m_bFilling keeps those changes
// from reaching SyncCurrentLayer, which would overwrite the layer index the view has already
// chosen. A row outside the range selects nothing. The list takes the focus in either case.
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

// The boxes are measured from the row's own corner. In an unscrolled list the point (10, 60) lies
// in row 1, which starts at y = 43, so it becomes (10, 17) and hits the first box. Off the rows
// the result is -1 and the flag is false.
int CImageObjectLayersBar::RowAt(QPoint point, bool* onEyeBox) const {
    const QModelIndex index = m_pList->indexAt(point);
    if (onEyeBox) {
        const QPoint inRow = point - m_pList->visualRect(index).topLeft();
        *onEyeBox = index.isValid() && (kLayerBoxes[0].contains(inRow) || kLayerBoxes[1].contains(inRow));
    }
    return index.isValid() ? index.row() : -1;
}

CImageLayer* CImageObjectLayersBar::LayerOfRow(int row) const { return m_pModel->LayerAt(row); }

// Returning true keeps the event from the list. Delete asks before it deletes, Space hands the
// focus to the view, and other keys are offered to the view first, except Up and Down, which stay
// with the list. The mouse handlers decide for themselves what the list may still see.
bool CImageObjectLayersBar::eventFilter(QObject* watched, QEvent* event) {
    if (!m_pView) return QWidget::eventFilter(watched, event);
    if (watched == m_pList && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            m_pView->DeleteCurrentLayer(true);
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            m_pView->setFocus();
            return true;
        }
        // The arrows move through the rows; the view's keys work here too.
        if (key->key() != Qt::Key_Up && key->key() != Qt::Key_Down && m_pView->HandleKey(key->key(), key->modifiers()))
            return true;
    }
    if (watched != m_pList->viewport()) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: return OnMousePress(static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove: return OnMouseMove(static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease: return OnMouseRelease(static_cast<QMouseEvent*>(event));
        default: return QWidget::eventFilter(watched, event);
    }
}

// A second call returns early because the bar already exists. The lambda stores the bar as it is
// created, so PlaceBar finds both the row layout and the bar set. The view is attached last; until
// then the bar's event filter passes events on untouched.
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
