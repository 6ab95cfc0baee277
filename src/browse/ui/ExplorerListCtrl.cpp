/*
 * Shows one list of file elements through two views, a list view for pictures and icons and a tree
 * view for details, which share a model and a selection model. A fill empties the thumbnail queue,
 * raises the generation, builds the elements and resets the model. Repeated calls of
 * LoadNextThumbnail then take in finished pictures, queue more rows and report whether work
 * remains. Changes on disk edit single rows instead and end in RowsChanged, which sorts again and
 * reopens the thumbnail work. An event filter on both views and their viewports handles rename
 * clicks, focus and dropped files.
 */
#include "browse/ui/ExplorerListCtrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "settings/AppSettings.h"
#include "browse/ui/BusyAnimation.h"
#include "browse/ui/ExplorerTile.h"
#include "browse/ui/FileOperationRunner.h"
#include "ui/MessageBox.h"
#include "platform/QtConvert.h"
#include "util/FileTypes.h"

namespace {

// Four threads give at most 8 elements out at once. QueueThumbnails works out the order anew at
// each call, so a small limit lets a new selection or a scroll take effect soon.
constexpr int kQueuedThumbnailsPerWorker = 2;
// How long an element that came back unloaded waits before IsQueuable lets it go to the workers
// again.
constexpr qint64 kBusyRetryMs = 2000;

// Renaming in place starts with a file's name selected without its extension, unless the
// Rename command asked for the whole label. Grid lines are drawn here, under the details' rows.
class CNameEditDelegate : public QStyledItemDelegate {
public:
    CNameEditDelegate(const CExplorerListCtrl* list, QObject* parent) : QStyledItemDelegate(parent), m_pList(list) {}

    // The base class fills in the text first, since the dot is searched in the editor. For
    // "photo.tar.gz" the last dot is at 9, so "photo.tar" ends up selected. Folders and
    // whole-label edits keep the editor's own selection.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        QStyledItemDelegate::setEditorData(editor, index);
        if (m_pList->EditsWholeLabel()) return;
        auto* edit = qobject_cast<QLineEdit*>(editor);
        const auto* model = dynamic_cast<const CExplorerListModel*>(index.model());
        const CExplorerElement* e = model ? model->Element(index.row()) : nullptr;
        if (!edit || !e || !e->IsFile()) return;
        const int dot = static_cast<int>(edit->text().lastIndexOf(QLatin1Char('.')));
        // A name without a dot gives -1 and one such as ".cur" gives 0; cutting there would leave
        // nothing selected.
        if (dot <= 0) return;
        // After the view's own select-all of a new editor.
        QTimer::singleShot(0, edit, [edit, dot] { edit->setSelection(0, dot); });
    }

    // The lines go on after the cell itself, or its background would cover them. The list view's
    // delegate inherits this method, so the widget test keeps the lines to the details view.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(p, option, index);
        if (!m_pList->ShowGrid() || option.widget != m_pList->DetailsView()) return;
        p->save();
        p->setPen(QColor(0xDC, 0xDC, 0xDC));
        const QRect r = option.rect;
        p->drawLine(r.topRight(), r.bottomRight());
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->restore();
    }

private:
    const CExplorerListCtrl* m_pList;
};

// Tiles of 77 x 88 with the name below, in the thumbnail mode.
class CTileDelegate : public CNameEditDelegate {
public:
    using CNameEditDelegate::CNameEditDelegate;
    // Set by SetViewMode. In mode 0 this class measures and paints the item itself; the other
    // modes fall back to the base classes.
    int m_nMode = 0;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (m_nMode != 0) return QStyledItemDelegate::sizeHint(option, index);
        return {kExplorerTileWidth + 11, kExplorerTileHeight + 4 + option.fontMetrics.height() * 2};
    }

    // Mode 0 bypasses the standard item painting, so the selection, the drop highlight and the
    // name have to be drawn here. ItemLabelRect repeats the offsets used below; change both
    // together.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        if (m_nMode != 0) {
            CNameEditDelegate::paint(p, option, index);
            return;
        }
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QImage tile = index.data(CExplorerListModel::TileRole).value<QImage>();
        // Centred across the item: in one 88 wide the picture starts (88 - 77) / 2 = 5 pixels from
        // the left, and 2 below the top.
        const QPoint origin(r.left() + (r.width() - kExplorerTileWidth) / 2, r.top() + 2);
        p->drawImage(origin, tile);
        if (index.data(CExplorerListModel::DropHighlightRole).toBool()) {
            // drawRect with a one-pixel pen reaches one pixel beyond its rectangle to the right
            // and below, hence the adjustment that keeps the frame on the picture.
            p->setPen(QColor(0x4F, 0xB6, 0xFD));
            p->drawRect(QRect(origin, tile.size()).adjusted(0, 0, -1, -1));
        }
        if (selected) p->fillRect(QRect(origin, tile.size()), QColor(51, 153, 255, 60));
        const QRect textRect(r.left(), origin.y() + kExplorerTileHeight + 1, r.width(), r.bottom() - origin.y() - kExplorerTileHeight);
        if (selected) p->fillRect(textRect, option.palette.highlight());
        p->setPen(selected ? option.palette.highlightedText().color() : option.palette.text().color());
        // Cutting in the middle keeps both the start of a long name and its extension readable.
        const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, r.width() - 2);
        p->drawText(textRect, Qt::AlignHCenter | Qt::AlignTop, name);
    }
};

}  // namespace

// The views share the model and the selection model, so changing the view mode keeps the rows and
// what is selected. The views are created without a parent and get one when they are added to the
// stack.
CExplorerListCtrl::CExplorerListCtrl(IExplorerListOwner* owner, QWidget* parent)
    : QWidget(parent), m_pOwner(owner), m_pModel(new CExplorerListModel(this)),
      m_pSelection(new QItemSelectionModel(m_pModel, this)), m_pListView(new QListView),
      m_pDetailsView(new QTreeView), m_pStack(new QStackedLayout(this)), m_pBusy(new CBusyAnimation(this)),
      m_pWorkers(std::make_unique<CThumbnailWorkers>()) {
    setProperty("ctrlId", 101);
    // Time base of m_retryAt. It is started once, so stored times and later readings can be
    // compared.
    m_clock.start();
    // A stored column above 3 falls back to the first one.
    m_nSortBy = g_settings.ExplorerSortBy > 3 ? 0 : g_settings.ExplorerSortBy;
    m_nSortOrder = g_settings.ExplorerSortOrder;
    m_bAutoPreview = g_settings.ExplorerAutoPreview;
    m_fill.showFolders = g_settings.ExplorerAddDir != 0;
    m_fill.showImageFiles = g_settings.ExplorerShowImageFiles != 0;
    m_fill.showProgramFiles = g_settings.ExplorerShowProgramFiles != 0;
    m_bHideNoCursorPrograms = g_settings.ExplorerRemoveNoIconFiles;
    m_pModel->m_nOverlayType = g_settings.IconOverlayType;
    // The selected rows are read again after any change of the selection or of the rows (before
    // the views hear of the change, after the selection model has followed it).
    const auto forget = [this] { m_bSelectionRead = false; };
    connect(m_pSelection, &QItemSelectionModel::selectionChanged, this, forget);
    connect(m_pModel, &QAbstractItemModel::modelAboutToBeReset, this, forget);
    connect(m_pModel, &QAbstractItemModel::modelReset, this, forget);
    connect(m_pModel, &QAbstractItemModel::rowsAboutToBeInserted, this, forget);
    connect(m_pModel, &QAbstractItemModel::rowsInserted, this, forget);
    connect(m_pModel, &QAbstractItemModel::rowsAboutToBeRemoved, this, forget);
    connect(m_pModel, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(m_pModel, &QAbstractItemModel::rowsMoved, this, forget);
    connect(m_pModel, &QAbstractItemModel::layoutAboutToBeChanged, this, forget);
    connect(m_pModel, &QAbstractItemModel::layoutChanged, this, forget);

    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_pListView), static_cast<QAbstractItemView*>(m_pDetailsView)}) {
        view->setModel(m_pModel);
        view->setSelectionModel(m_pSelection);
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Whole rows, as SelectedRows() and the drag read them; a list view alone selects one cell.
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Names are edited by Rename (F6) and a click on the name of the item already selected
        // (TrackRenameClick) alone: F2 goes on to the frame's Preferences.
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Mouse and drop events reach the viewport, while focus and keys reach the view itself, so
        // both need the filter.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        connect(view, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
            if (const CExplorerElement* e = m_pModel->Element(index.row())) m_pOwner->OnListItemActivated(*e);
        });
        m_pStack->addWidget(view);
    }
    // SetViewMode casts this delegate to CTileDelegate without a check: it has to be set before
    // the first call and has to stay of that type.
    m_pListView->setItemDelegate(new CTileDelegate(this, m_pListView));
    m_pDetailsView->setItemDelegate(new CNameEditDelegate(this, m_pDetailsView));
    // One measured item stands for the others, which spares a size request per row in big folders.
    m_pListView->setUniformItemSizes(true);
    m_pListView->setResizeMode(QListView::Adjust);
    m_pListView->setMovement(QListView::Static);
    m_pDetailsView->setRootIsDecorated(false);
    m_pDetailsView->setUniformRowHeights(true);
    m_pDetailsView->setAllColumnsShowFocus(true);
    m_pDetailsView->header()->setSectionsClickable(true);
    m_pDetailsView->header()->setSortIndicatorShown(true);
    connect(m_pDetailsView->header(), &QHeaderView::sectionClicked, this, [this](int column) { OnColumnClick(column); });
    SetViewMode(g_settings.ExplorerThumbnailSize);
    m_pRenameTimer = new QTimer(this);
    m_pRenameTimer->setSingleShot(true);
    // The state is tested again because the selection may have changed or a drag begun during the
    // delay. Only if the clicked row is still the single selected one does the editor open.
    connect(m_pRenameTimer, &QTimer::timeout, this, [this] {
        const std::vector<int> rows = SelectedRows();
        if (m_bDragging || rows.size() != 1 || rows.front() != m_nRenameRow) return;
        CurrentView()->edit(m_pModel->index(m_nRenameRow, 0));
    });
}

// Gives the name's part of an item in viewport coordinates, or an empty rectangle when the row has
// no place in the view. The index is of column 0, so in the details it covers the name column
// alone.
QRect CExplorerListCtrl::ItemLabelRect(int row) const {
    QAbstractItemView* view = CurrentView();
    const QRect item = view->visualRect(m_pModel->index(row, 0));
    if (!item.isValid()) return {};
    // Tiles: the name lies under the 77 x 88 picture (as CTileDelegate paints it).
    if (view == m_pListView && m_nViewMode == 0) return item.adjusted(0, kExplorerTileHeight + 3, 0, 0);
    // Rows: the name follows the small picture.
    const int icon = view->iconSize().isValid() ? view->iconSize().width() : 16;
    // With a small picture 16 wide the name is taken to start 20 pixels into the item.
    return item.adjusted(icon + 4, 0, 0, 0);
}

// Follows a press and its release to tell a click on the name of the selected item from other
// clicks. It runs from the event filter, before the view handles the press, so SelectedRows()
// still gives the selection from before the click: the click that first selects an item does not
// start a rename.
void CExplorerListCtrl::TrackRenameClick(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* e = static_cast<QMouseEvent*>(event);
            // A new press ends the wait begun by an earlier click, wherever it lands.
            m_pRenameTimer->stop();
            const int row = ItemFromPoint(e->position().toPoint());
            const std::vector<int> rows = SelectedRows();
            m_bRenameClick = e->button() == Qt::LeftButton && e->modifiers() == Qt::NoModifier && row >= 0 &&
                             rows.size() == 1 && rows.front() == row && ItemLabelRect(row).contains(e->position().toPoint());
            m_nRenameRow = row;
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QPoint at = e->position().toPoint();
            // The release has to be on the same label as the press, and no drag may have started
            // in between.
            if (m_bRenameClick && !m_bDragging && ItemFromPoint(at) == m_nRenameRow && ItemLabelRect(m_nRenameRow).contains(at))
                m_pRenameTimer->start(QApplication::doubleClickInterval());  // a double click opens instead
            m_bRenameClick = false;
            break;
        }
        // Qt sends this in place of the second press, so the timer is stopped here too. The
        // release that follows finds the flag down and does not start it again.
        case QEvent::MouseButtonDblClick:
            m_bRenameClick = false;
            m_pRenameTimer->stop();
            break;
        default: break;
    }
}

// Drops both stages: a press still waiting for its release, and a finished click waiting for its
// delay.
void CExplorerListCtrl::CancelRenameClick() {
    m_bRenameClick = false;
    m_pRenameTimer->stop();
}

CExplorerListCtrl::~CExplorerListCtrl() {
    m_pWorkers.reset();  // the workers end before the model they were fed from
}

// Modes are 0 for tiles, 1 for large icons, 2 for a list with small icons and 3 for details; other
// values become 0. Within a mode, setViewMode comes before the sizes and the flow because it may
// change some of the view's properties itself.
void CExplorerListCtrl::SetViewMode(int mode) {
    m_nViewMode = (mode < 0 || mode > 3) ? 0 : mode;
    auto* delegate = static_cast<CTileDelegate*>(m_pListView->itemDelegate());
    delegate->m_nMode = m_nViewMode;
    m_pModel->SetViewMode(m_nViewMode);
    switch (m_nViewMode) {
        case 0:
            m_pListView->setViewMode(QListView::IconMode);
            m_pListView->setIconSize({kExplorerTileWidth, kExplorerTileHeight});
            m_pListView->setSpacing(2);
            break;
        case 1:
            m_pListView->setViewMode(QListView::IconMode);
            m_pListView->setIconSize({32, 32});
            m_pListView->setGridSize({76, 74});
            m_pListView->setSpacing(0);
            break;
        case 2:
            m_pListView->setViewMode(QListView::ListMode);
            m_pListView->setFlow(QListView::TopToBottom);
            m_pListView->setWrapping(true);
            m_pListView->setIconSize({16, 16});
            m_pListView->setGridSize({});
            break;
        default:
            break;
    }
    // The 76 x 74 grid of mode 1 would otherwise stay in force and override the tile size from the
    // delegate.
    if (m_nViewMode == 0) m_pListView->setGridSize({});
    m_pListView->setWrapping(true);
    // The list views' own modes reset these: files of other programs are always welcome.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_pListView), static_cast<QAbstractItemView*>(m_pDetailsView)}) {
        view->setDragEnabled(false);
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
    }
    m_pStack->setCurrentWidget(m_nViewMode == 3 ? static_cast<QWidget*>(m_pDetailsView) : m_pListView);
    // The delegate's mode is a plain field the view hears nothing about, so the items are laid out
    // again explicitly.
    m_pListView->doItemsLayout();
}

// Grid lines are painted in the details view alone, so no other view needs repainting.
void CExplorerListCtrl::SetShowGrid(bool show) {
    m_bShowGrid = show;
    m_pDetailsView->viewport()->update();
}

// The flag is up just around edit(), because the delegate fills the new editor, and reads the
// flag, before edit() returns. Renames begun by a click therefore still select the name without
// its extension.
void CExplorerListCtrl::EditLabel(int row) {
    QAbstractItemView* view = CurrentView();
    const QModelIndex index = m_pModel->index(row, 0);
    view->setFocus();
    view->setCurrentIndex(index);
    m_bEditWholeLabel = true;
    view->edit(index);
    m_bEditWholeLabel = false;
}

QAbstractItemView* CExplorerListCtrl::CurrentView() const {
    return m_nViewMode == 3 ? static_cast<QAbstractItemView*>(m_pDetailsView) : m_pListView;
}

// Replaces the list with the contents of a folder and returns the error the reading reported, 0 if
// there was none. The model is reset in either case, with whatever elements were read.
int CExplorerListCtrl::FillFromFolder(const std::string& folder, bool addParent) {
    m_pWorkers->ClearQueue();
    // The number goes out with each submitted element, so work for the new rows differs from work
    // for the old ones.
    ++m_nGeneration;
    // Ids of the old rows would go on counting against the limit in QueueThumbnails.
    m_queued.clear();
    m_retryAt.clear();
    m_bThumbnailsDone = 0;
    m_strCurrentFolder = folder;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int error = 0;
    ExplorerElementList elements =
        ReadFolderElements(folder, addParent, m_fill, [this](size_t entries) { StepBusyAnimation(entries); }, &error);
    m_pBusy->Stop();
    QApplication::restoreOverrideCursor();
    // Brings the model's flavour in line with the fill options before the new rows go in.
    ApplyFlavour();
    // A folder seen before shows its cached thumbnails at once.
    if (m_bAutoPreview)
        for (auto& e : elements)
            if (e->IsFile() && e->ReadThumbnailCache()) e->m_bLoaded = 1;
    // Only an element already loaded can be judged by its image count. Programs without a cached
    // picture stay for now; ApplyFinishedThumbnails takes them off once a worker finds no image in
    // them.
    if (m_bHideNoCursorPrograms)
        std::erase_if(elements, [](const auto& e) { return e->m_bLoaded && IsProgramFile(e->m_strPath) && e->m_nImageCount == 0; });
    m_pModel->Reset(std::move(elements));
    return error;
}

// Combines the fill options with the search flag and touches the model only if one of the three
// differs from what it shows.
void CExplorerListCtrl::ApplyFlavour() {
    const ExplorerListFlavour flavour{m_fill.librarian, m_bSearchList != 0, m_fill.trash};
    const ExplorerListFlavour& shown = m_pModel->Flavour();
    if (shown.librarian != flavour.librarian || shown.search != flavour.search || shown.trash != flavour.trash)
        m_pModel->SetFlavour(flavour);
}

// Shows the given paths in their order; a null pointer counts as an empty list and clears the
// rows. m_strCurrentFolder keeps its value, unlike in FillFromFolder.
void CExplorerListCtrl::FillFromFileList(const std::vector<std::string>* paths) {
    ApplyFlavour();
    m_pWorkers->ClearQueue();
    ++m_nGeneration;
    m_queued.clear();
    m_retryAt.clear();
    m_bThumbnailsDone = 0;
    ExplorerElementList elements;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    size_t entries = 0;
    for (const std::string& path : paths ? *paths : std::vector<std::string>{}) {
        StepBusyAnimation(++entries);
        std::unique_ptr<CExplorerElement> e = CreateExplorerElementForPath(path, m_fill);
        if (!e) continue;  // gone since the list was made, or filtered out
        if (m_bAutoPreview && e->IsFile() && e->ReadThumbnailCache()) e->m_bLoaded = 1;
        if (m_bHideNoCursorPrograms && e->m_bLoaded && IsProgramFile(e->m_strPath) && e->m_nImageCount == 0) continue;
        elements.push_back(std::move(e));
    }
    m_pBusy->Stop();
    QApplication::restoreOverrideCursor();
    m_pModel->Reset(std::move(elements));
}

void CExplorerListCtrl::StepBusyAnimation(size_t entries) {
    // From the 50th entry on, so that short fills never flash it.
    if (entries >= 50) m_pBusy->Step(rect());
}

// Brings the rows up to date from change lines and returns false only when there are none; true
// does not mean that a row changed. Row numbers in the table stay valid during the walk because
// new rows go to the end and removals wait. With rows a, b, c, a deletion of b and a new d, row 1
// is marked, d becomes row 3, and row 1 goes last.
bool CExplorerListCtrl::ApplyFolderChanges(const std::vector<std::string>& lines) {
    if (lines.empty()) return false;
    // Row by row: the other rows, the selection, the focus and a rename in progress stay. Rows
    // are found by a table and the vanished ones removed together at the end, so that a change
    // of many files costs no pass over the list per file.
    std::unordered_map<std::string, int> rowOfPath;
    for (int row = 0; row < m_pModel->rowCount(); ++row)
        if (const CExplorerElement* e = m_pModel->Element(row)) rowOfPath.emplace(e->m_strPath, row);
    // One mark per row, lengthened with each appended row so that the indexes match.
    std::vector<char> gone(static_cast<size_t>(m_pModel->rowCount()), 0);
    ForEachFolderChange(m_pOwner->GetListOwnerFolder(), lines, m_fill,
                        [&](char letter, const std::string& path, std::unique_ptr<CExplorerElement> e) {
                            const auto found = rowOfPath.find(path);
                            const int row = found == rowOfPath.end() ? -1 : found->second;
                            // A program without images is treated as if nothing were there: an
                            // existing row is marked for removal below, and no new one is made.
                            if (e && m_bHideNoCursorPrograms && e->m_bLoaded && IsProgramFile(e->m_strPath) &&
                                e->m_nImageCount == 0)
                                e.reset();
                            // A name without a row (a command took it off the list meanwhile)
                            // gets the row of what is there now, whether the watch saw it made or
                            // changed: a folder that took a file's place reads as a change.
                            if (letter != 'D' && row < 0) {
                                if (!e) return;
                                // Read before AppendRow, when the row count is still the index the
                                // new row will get.
                                rowOfPath[path] = m_pModel->rowCount();
                                gone.push_back(0);
                                m_pModel->AppendRow(std::move(e));
                            } else if (e && row >= 0 && letter != 'D') {
                                // A name reported as new that already has a row ends here too, so
                                // it does not get a second one.
                                m_pModel->ReplaceRow(row, std::move(e));
                            } else if (row >= 0 && (letter != 'N' || !e)) {
                                // Reached for a deletion, or when there is no element to show for
                                // the path any more.
                                gone[static_cast<size_t>(row)] = 1;
                                // With the path forgotten, a later line for the same name appends
                                // a fresh row: deleted and then made again, a file loses its old
                                // row and gets a new one at the end, until the sort places it.
                                rowOfPath.erase(found);
                            }
                        });
    std::vector<int> removed;
    for (size_t row = 0; row < gone.size(); ++row)
        if (gone[row]) removed.push_back(static_cast<int>(row));
    // Must come after the walk, since removing rows earlier would shift the numbers kept in the
    // table.
    RemoveRows(std::move(removed));
    RowsChanged();
    return true;
}

// Rebuilds the rows of the given paths from disk and tells whether one was replaced. Paths without
// a row, or gone from disk, are passed over, and a row whose element cannot be created stays as it
// was. The sort waits until the end, so it runs once for the whole set.
bool CExplorerListCtrl::ReadRowsAgain(const std::vector<std::string>& paths) {
    bool any = false;
    for (const std::string& path : paths) {
        const int row = m_pModel->RowOfPath(path);
        std::error_code ec;
        if (row < 0 || !std::filesystem::exists(path, ec)) continue;
        if (std::unique_ptr<CExplorerElement> e = CreateExplorerElementForPath(path, m_fill)) {
            m_pModel->ReplaceRow(row, std::move(e));
            any = true;
        }
    }
    if (any) RowsChanged();
    return any;
}

// Follows edits of single rows. Emptying m_queued lets rows still without a picture be submitted
// again, and lowering the done flag makes LoadNextThumbnail look for them. Retry times are kept,
// so a file found busy still waits out its delay.
void CExplorerListCtrl::RowsChanged() {
    m_queued.clear();
    ++m_nGeneration;
    Resort();
    m_bThumbnailsDone = 0;
}

// Accepts row numbers in any order and with repeats, but they must be valid for the model as it is
// now.
void CExplorerListCtrl::RemoveRows(std::vector<int> rows) {
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Each removal of selected rows has the views lay every item out again to find what to
    // repaint: one removal per run of neighbouring rows, with the painting held until the end.
    const bool updates = updatesEnabled();
    // The earlier state is put back at the end, not simply true, so a caller that already holds
    // the painting keeps it held.
    setUpdatesEnabled(false);
    // Works from the highest row down, so the numbers still to be handled stay right. Rows 7, 2,
    // 3, 3, 4 become 2, 3, 4, 7: first 7 goes alone, then 2 to 4 in one removal.
    for (size_t end = rows.size(); end > 0;) {
        size_t start = end - 1;
        while (start > 0 && rows[start - 1] == rows[start] - 1) --start;
        m_pModel->RemoveRowRange(rows[start], rows[end - 1]);
        end = start;
    }
    setUpdatesEnabled(updates);
}

// Gives the rows selected across their full width, ascending and without repeats, from a cache
// that the signals connected in the constructor mark as stale. The reference is to that cache:
// copy the list before changing the selection or the rows while walking it.
const std::vector<int>& CExplorerListCtrl::SelectedRowList() const {
    if (m_bSelectionRead) return m_selectedRows;
    // From the ranges: the selection model's own selectedRows() tries every selected row against
    // every range, which grows with the square of the rows chosen one by one.
    const int rows = m_pModel->rowCount();
    const int columns = m_pModel->columnCount();
    std::vector<std::pair<int, int>> runs;
    // With four columns, a row covered by ranges of columns 0-1 and 2-3 adds up to 2 + 2 = 4 and
    // counts as selected; one with a width of 3 does not.
    std::map<int, int> partial;  // columns selected of rows not selected whole
    for (const QItemSelectionRange& range : m_pSelection->selection()) {
        if (!range.isValid() || range.parent().isValid()) continue;
        if (range.left() == 0 && range.right() >= columns - 1) {
            runs.emplace_back(range.top(), range.bottom());
        } else {
            for (int row = range.top(); row <= range.bottom(); ++row) partial[row] += range.width();
        }
    }
    for (const auto& [row, width] : partial)
        if (width >= columns) runs.emplace_back(row, row);
    std::sort(runs.begin(), runs.end());
    m_selectedRows.clear();
    m_selectedMarks.assign(static_cast<size_t>(rows), 0);
    // First row not yet taken, which keeps overlapping runs from giving a row twice: after 2-5 it
    // is 6, so a run of 4-8 adds just 6 to 8.
    int next = 0;
    for (const auto& [top, bottom] : runs) {
        for (int row = std::max(top, next); row <= bottom && row < rows; ++row) {
            m_selectedRows.push_back(row);
            m_selectedMarks[static_cast<size_t>(row)] = 1;
        }
        next = std::max(next, bottom + 1);
    }
    m_bSelectionRead = true;
    return m_selectedRows;
}

// The call refreshes m_selectedMarks if it is stale. Rows outside the list count as not selected.
bool CExplorerListCtrl::IsRowSelected(int row) const {
    SelectedRowList();
    return row >= 0 && static_cast<size_t>(row) < m_selectedMarks.size() && m_selectedMarks[static_cast<size_t>(row)];
}

// Replaces the selection with the rows `keep` accepts. The new ranges are complete before the
// selection model is touched, so `keep` sees the old state of every row.
void CExplorerListCtrl::SelectRowsWhere(const std::function<bool(const CExplorerElement&, bool selected)>& keep) {
    const int rows = m_pModel->rowCount();
    const int last = m_pModel->columnCount() - 1;
    QItemSelection selection;
    int start = -1;
    // Goes one step past the last row to close a run that reaches the end. If rows 1, 2 and 5 of
    // six are taken, row 3 closes 1-2 and step 6 closes 5-5.
    for (int row = 0; row <= rows; ++row) {
        const CExplorerElement* e = row < rows ? m_pModel->Element(row) : nullptr;
        const bool take = e && keep(*e, IsRowSelected(row));
        if (take && start < 0) start = row;
        if (!take && start >= 0) {
            selection.append(QItemSelectionRange(m_pModel->index(start, 0), m_pModel->index(row - 1, last)));
            start = -1;
        }
    }
    // The selection model tells the change by comparing every old range with every new one: a
    // selection of many ranges is cleared first, so that each step compares against nothing.
    if (m_pSelection->selection().size() * selection.size() > 64) m_pSelection->clearSelection();
    // Eight old and eight new ranges make 64 and are exchanged by this call alone. Nine by eight
    // makes 72, so the clearing runs first and listeners hear of two changes.
    m_pSelection->select(selection, QItemSelectionModel::ClearAndSelect);
}

// A row that does not exist leaves the selection as it is. Without `focus` the current item stays
// where it was, though the view still scrolls to the row.
void CExplorerListCtrl::SelectRow(int row, bool focus) {
    const QModelIndex index = m_pModel->index(row, 0);
    if (!index.isValid()) return;
    m_pSelection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current item without altering the selection just made.
    if (focus) m_pSelection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    CurrentView()->scrollTo(index);
}

// An open name editor is a visible line edit directly inside the current view's viewport.
bool CExplorerListCtrl::IsEditingName() const {
    // A closed editor is hidden at once and deleted later.
    const QList<QWidget*> editors = CurrentView()->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    return std::any_of(editors.begin(), editors.end(), [](const QWidget* w) { return qobject_cast<const QLineEdit*>(w) && !w->isHidden(); });
}

// Waits for the event loop, so that the closing editor has finished with the focus. The view is
// the timer's context: if it is destroyed first, nothing runs.
void CExplorerListCtrl::TakeFocusAfterRefusedRename() {
    QAbstractItemView* view = CurrentView();
    QTimer::singleShot(0, view, [view] { view->setFocus(Qt::OtherFocusReason); });
}

// Lets the editor's event end before `then` runs, since `then` may change the rows or open a
// window. The focus is asked for after it, one more turn of the event loop later.
void CExplorerListCtrl::AfterRenameEdit(std::function<void()> then) {
    QTimer::singleShot(0, this, [this, then = std::move(then)] {
        then();
        TakeFocusAfterRefusedRename();
    });
}

// Returns the first row whose name matches regardless of case, or -1.
int CExplorerListCtrl::FindRowByName(const std::string& name) const {
    for (int row = 0; row < m_pModel->rowCount(); ++row)
        if (CompareNoCase(m_pModel->Element(row)->m_strName, name) == 0) return row;
    return -1;
}

// Allows files without a picture that are not already out and not waiting for a retry. An expired
// retry time is not erased, so the id stays known to the waiting test in LoadNextThumbnail.
bool CExplorerListCtrl::IsQueuable(int row) const {
    const CExplorerElement* e = m_pModel->Element(row);
    if (!e || !e->IsFile() || e->m_bLoaded) return false;
    const uint64_t id = m_pModel->IdOf(row);
    if (m_queued.count(id)) return false;
    const auto retry = m_retryAt.find(id);
    return retry == m_retryAt.end() || m_clock.elapsed() >= retry->second;
}

// Tops the workers up to their limit: selected rows first, then the visible ones, then the others.
// The order may name a row several times; once queued it fails IsQueuable, so it is submitted
// once.
void CExplorerListCtrl::QueueThumbnails() {
    if (!m_bAutoPreview && !m_bPreviewSelection) return;
    const int maxQueued = kQueuedThumbnailsPerWorker * m_pWorkers->Threads();
    if (static_cast<int>(m_queued.size()) >= maxQueued) return;
    std::vector<int> order = SelectedRows();
    // Preview of the selection alone switches itself off when no selected row can be queued now
    // and nothing is still out.
    if (m_bPreviewSelection && !m_bAutoPreview) {
        if (std::none_of(order.begin(), order.end(), [this](int r) { return IsQueuable(r); }) && m_queued.empty())
            m_bPreviewSelection = 0;
    }
    if (m_bAutoPreview) {
        // Visible rows after the selection, then the rest in order. The views lay the rows out
        // in order, so the visible ones are one run: the search ends after it (this runs at
        // every heartbeat, over folders of thousands of files).
        QAbstractItemView* view = CurrentView();
        const QRect area = view->viewport()->rect();
        bool visibleSeen = false;
        for (int row = 0; row < m_pModel->rowCount(); ++row) {
            if (view->visualRect(m_pModel->index(row, 0)).intersects(area)) {
                order.push_back(row);
                visibleSeen = true;
            } else if (visibleSeen) {
                break;
            }
        }
        for (int row = 0; row < m_pModel->rowCount() && order.size() < 4096; ++row) order.push_back(row);
    }
    for (int row : order) {
        if (static_cast<int>(m_queued.size()) >= maxQueued) break;
        if (!IsQueuable(row)) continue;
        const uint64_t id = m_pModel->IdOf(row);
        m_queued.insert(id);
        m_pWorkers->Submit(id, m_nGeneration, *m_pModel->Element(row), m_fill.trash);
    }
}

// Takes in what the workers finished. Results find their row by id, because rows may have been
// sorted, replaced or removed while the picture was built.
void CExplorerListCtrl::ApplyFinishedThumbnails() {
    for (CThumbnailWorkers::Done& done : m_pWorkers->TakeDone()) {
        // Done before the row is looked up, so that a result whose row is gone still frees its
        // place in the queue.
        m_queued.erase(done.id);
        const int row = m_pModel->RowOfId(done.id);
        if (row < 0) continue;
        CExplorerElement& built = *done.element;
        // Not built this time: finished at 5000 ms, it may be queued again from 7000 ms on.
        if (!built.m_bLoaded) {
            m_retryAt[done.id] = m_clock.elapsed() + kBusyRetryMs;
            continue;
        }
        // The worker has now shown that this program holds no image, which the fill could not know
        // without a cached picture.
        if (built.m_bLoadError && m_bHideNoCursorPrograms && IsProgramFile(built.m_strPath) && built.m_nImageCount == 0) {
            m_pModel->RemoveRow(row);
            continue;
        }
        m_pModel->ApplyThumbnail(row, built);
    }
}

// One step of the thumbnail work, meant to be called again while it returns true. Finished results
// are taken in first, as that frees places for the rows queued next.
bool CExplorerListCtrl::LoadNextThumbnail() {
    ApplyFinishedThumbnails();
    if (m_bThumbnailsDone) return false;
    QueueThumbnails();
    if (!m_queued.empty()) return true;
    // Nothing is being built: done, unless files another program was writing wait for a retry.
    bool waiting = false;
    // Looks for an unloaded file with a retry time. While there is one the answer stays true, so
    // the calls go on until its delay is over.
    for (int row = 0; !waiting && row < m_pModel->rowCount(); ++row) {
        const CExplorerElement* e = m_pModel->Element(row);
        waiting = e && e->IsFile() && !e->m_bLoaded && m_retryAt.count(m_pModel->IdOf(row));
    }
    if (!waiting) m_bThumbnailsDone = 1;
    return waiting;
}

// The librarian and the explorer keep separate sort settings; sorting a search list is not
// remembered.
void CExplorerListCtrl::SaveSortSettings() const {
    if (m_bSearchList) return;
    if (m_fill.librarian) {
        g_settings.LibrarianSortBy = m_nSortBy;
        g_settings.LibrarianSortOrder = m_nSortOrder;
    } else {
        g_settings.ExplorerSortBy = m_nSortBy;
        g_settings.ExplorerSortOrder = m_nSortOrder;
    }
}

// Direction 1 sorts descending, other values ascending. The choice is saved even when `sortNow` is
// false; the rows and the header's arrow then stay as they are.
void CExplorerListCtrl::SetSortOrder(int column, int direction, bool sortNow) {
    m_nSortColumn = m_nSortBy = column;
    m_nSortOrder = direction;
    SaveSortSettings();
    if (sortNow) {
        m_pModel->SortBy(column, direction == 1);
        m_pDetailsView->header()->setSortIndicator(column, direction == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
}

void CExplorerListCtrl::Resort() { SetSortOrder(m_nSortBy, m_nSortOrder, true); }

// A click on the sorted column flips its direction, and another column starts ascending: from
// column 2 ascending, a click on 2 gives descending, and then one on 0 gives 0 ascending.
void CExplorerListCtrl::OnColumnClick(int column) {
    const int order = column == m_nSortColumn ? (m_nSortOrder == 1 ? 0 : 1) : 0;
    SetSortOrder(column, order, true);
}

// Works on a copy, because the owner's filter may take paths out or refuse the drop altogether.
// Returns true only if the file operation reports something placed; eventFilter answers the drag's
// source with that.
bool CExplorerListCtrl::DropFiles(const std::vector<std::string>& dropped) {
    setFocus();
    std::vector<std::string> paths = dropped;
    if (m_pOwner && !m_pOwner->FilterDroppedFiles(paths)) return false;
    if (paths.empty()) {
        AppMessageBoxId(55607, MB_ICONHAND);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> placed;
    RunExplorerFileOperation(this, paths, m_strCurrentFolder, false, true, &placed);
    CurrentView()->setFocus();
    // Told after the operation has returned, whether or not it placed something.
    if (m_pOwner) m_pOwner->OnFilesAdded();
    return !placed.empty();
}

// The order matters: rename tracking only watches and lets the event go on, then FilterDragEvent
// may consume it, and what is left is checked for focus changes and drops. Returning true keeps an
// event from the view.
bool CExplorerListCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CurrentView()->viewport()) TrackRenameClick(event);
    if ((watched == CurrentView() || watched == CurrentView()->viewport()) && FilterDragEvent(event)) return true;
    if (event->type() == QEvent::FocusIn && m_pOwner) m_pOwner->OnListFocused();
    // A click on the selected name renames only if the keyboard stays here until its delay ends.
    if (event->type() == QEvent::FocusOut && watched == CurrentView()) CancelRenameClick();
    // Local files dragged in from other programs; always a copy.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        // Qt's drag enter and drag move events derive from QDropEvent, so one cast serves both.
        auto* drag = static_cast<QDropEvent*>(event);
        // Without a current folder there is nowhere to put the files, so the event is left to the
        // view.
        if (!drag->mimeData()->hasUrls() || m_strCurrentFolder.empty()) return false;
        AnswerDrop(drag, true);
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!drop->mimeData()->hasUrls()) return false;
        std::vector<std::string> paths;
        for (const QUrl& url : drop->mimeData()->urls())
            if (url.isLocalFile()) paths.push_back(orv::LocalFilePath(url));
        // The files are handled before the answer is given, so the source learns the actual
        // result. URLs that are not local files were left out above.
        AnswerDrop(drop, DropFiles(paths));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int CExplorerListCtrl::ViewerItemCount() const { return m_pModel->rowCount(); }

// An index without an element gives an empty string.
QString CExplorerListCtrl::ViewerItemPath(int index) const {
    const CExplorerElement* element = m_pModel->Element(index);
    return element ? QString::fromStdString(element->m_strPath) : QString();
}

bool CExplorerListCtrl::ViewerItemIsFile(int index) const {
    const CExplorerElement* element = m_pModel->Element(index);
    return element && element->IsFile();
}

// The item's rectangle in screen coordinates; for tiles it spans the picture and the name. It is
// empty when the view has no place for the row.
QRect CExplorerListCtrl::ViewerItemIconRect(int index) const {
    QAbstractItemView* view = CurrentView();
    if (!view) return {};
    const QRect item = view->visualRect(m_pModel->index(index, 0));
    return item.isValid() ? QRect(view->viewport()->mapToGlobal(item.topLeft()), item.size()) : QRect();
}
