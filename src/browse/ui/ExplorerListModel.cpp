/*
 * Presents the list's elements to Qt's views as a table with one row per element and the columns
 * of the current flavour. m_rows owns the elements and pairs each with an id that, unlike the row
 * number, stays with it through sorting and removals, so work begun for an element can find its
 * row again or learn that it is gone. Methods that change m_rows announce it with the signals or
 * begin and end calls Qt requires, which keeps selections and views in step. Views read through
 * data, which takes texts, tiles and icons from helper functions.
 */
#include "browse/ui/ExplorerListModel.h"

#include <QApplication>
#include <QColor>
#include <QIcon>
#include <QStyle>

#include <algorithm>
#include <unordered_map>

#include "browse/ui/ExplorerTile.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"

CExplorerListModel::CExplorerListModel(QObject* parent) : QAbstractTableModel(parent) {}

// Rows have no children: a tree view asks with a row as parent and must get 0, or it would show
// the whole list again beneath it.
int CExplorerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int CExplorerListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(ExplorerColumnHeaderIds(m_flavour).size());
}

Qt::ItemFlags CExplorerListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const CExplorerElement* e = index.isValid() ? Element(index.row()) : nullptr;
    // Only lists that rename (not search results, not Deleted Items) edit their names.
    if (e && !e->IsParentItem() && index.column() == 0 && renameHandler && !m_flavour.trash) f |= Qt::ItemIsEditable;
    return f;
}

// The rename itself is up to renameHandler; the model writes no name. On a refusal nothing is
// announced, otherwise the whole row is, as other columns may depend on the name.
bool CExplorerListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != 0 || !renameHandler) return false;
    if (!renameHandler(index.row(), value.toString())) return false;
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

QVariant CExplorerListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const auto ids = ExplorerColumnHeaderIds(m_flavour);
    if (section < 0 || section >= static_cast<int>(ids.size())) return {};
    return orv::ToQString(orv::LoadString(ids[static_cast<size_t>(section)]));
}

QVariant CExplorerListModel::data(const QModelIndex& index, int role) const {
    const CExplorerElement* e = index.isValid() ? Element(index.row()) : nullptr;
    if (!e) return {};
    // In the trash the tile and the kind's icon use the former name, while EditRole below still
    // gives m_strName.
    const QString name = orv::ToQString(m_flavour.trash ? e->m_strFormerName : e->m_strName);
    switch (role) {
        case Qt::DisplayRole:
            return orv::ToQString(GetExplorerColumnText(*e, index.column(), m_flavour));
        case Qt::EditRole:
            return orv::ToQString(e->m_strName);
        case Qt::ToolTipRole:
            if (!m_bShowInfoTips) return {};
            if (infoTip) return infoTip(*e);
            return orv::ToQString(GetExplorerInfoTip(*e));
        case TileRole:
            return RenderExplorerTile(*e, name, m_nOverlayType);
        case DropHighlightRole:
            return index.row() == m_nDropHighlight;
        case Qt::BackgroundRole:
            if (index.row() == m_nDropHighlight) return QColor(0xFD, 0xDE, 0x99);
            return {};
        case Qt::DecorationRole: {
            // Mode 0 has no decoration, mode 1 asks for size 32 and the other modes for 16, in the
            // first column only.
            if (index.column() != 0 || m_nViewMode == 0) return {};
            const int size = m_nViewMode == 1 ? 32 : 16;
            // A file whose thumbnail failed shows the error icon, not its kind's.
            if (e->IsFile() && e->m_bLoaded && e->m_bPreviewable && e->m_bLoadError)
                return QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical);
            // An icon that cannot be rendered falls through to the icon of the item's kind.
            if (e->m_bLoaded && e->m_pIconGroup) {
                const QImage icon = RenderElementIcon(*e, size);
                if (!icon.isNull()) return icon;
            }
            return ExplorerItemKindIcon(*e, name);
        }
        default:
            return {};
    }
}

// A full reset, because the flavour can change the number of columns; the views drop their
// selection with it.
void CExplorerListModel::SetFlavour(const ExplorerListFlavour& flavour) {
    beginResetModel();
    m_flavour = flavour;
    endResetModel();
}

void CExplorerListModel::SetViewMode(int mode) {
    m_nViewMode = mode;
    // Only the first column is announced, since the decoration there is what depends on the mode.
    // An empty list has no valid index to announce.
    if (!m_rows.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void CExplorerListModel::Reset(ExplorerElementList elements) {
    beginResetModel();
    m_rows.clear();
    // Counting goes on across fills: if the last one ended with id 12, this one starts at 13. A
    // result that arrives late for an old element thus never matches a new row.
    for (auto& e : elements) m_rows.push_back({std::move(e), m_nextId++});
    endResetModel();
}

// Hands the elements over to the caller and leaves the model empty. Their ids are lost; elements
// put back through Reset get new ones.
ExplorerElementList CExplorerListModel::TakeAll() {
    beginResetModel();
    ExplorerElementList out;
    for (Row& r : m_rows) out.push_back(std::move(r.element));
    m_rows.clear();
    endResetModel();
    return out;
}

CExplorerElement* CExplorerListModel::Element(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].element.get() : nullptr;
}

uint64_t CExplorerListModel::IdOf(int row) const {
    return row >= 0 && row < rowCount() ? m_rows[static_cast<size_t>(row)].id : 0;
}

// -1 tells the caller that the element was removed or replaced in the meantime.
int CExplorerListModel::RowOfId(uint64_t id) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == id) return static_cast<int>(i);
    return -1;
}

// Takes over what was built for the row's element. The thumbnail and icon group are moved out of
// `built`, which no longer has them afterwards; path, name and id of the row stay.
void CExplorerListModel::ApplyThumbnail(int row, CExplorerElement& built) {
    CExplorerElement* e = Element(row);
    if (!e) return;
    e->m_pThumbnail = std::move(built.m_pThumbnail);
    e->m_pIconGroup = std::move(built.m_pIconGroup);
    e->m_bPreviewable = built.m_bPreviewable;
    e->m_bLoaded = built.m_bLoaded;
    e->m_bLoadError = built.m_bLoadError;
    e->m_nSrcWidth = built.m_nSrcWidth;
    e->m_nSrcHeight = built.m_nSrcHeight;
    e->m_nSrcBitCount = built.m_nSrcBitCount;
    e->m_nThumbWidth = built.m_nThumbWidth;
    e->m_nThumbHeight = built.m_nThumbHeight;
    e->m_nImageCount = built.m_nImageCount;
    e->m_nGroupCount = built.m_nGroupCount;
    e->m_strCacheFile = built.m_strCacheFile;
    // Text the row already has wins; the built element only fills in what is empty.
    if (e->m_strDescription.empty()) e->m_strDescription = built.m_strDescription;
    if (e->m_strAuthor.empty()) e->m_strAuthor = built.m_strAuthor;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void CExplorerListModel::RemoveRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
}

// The range includes both ends and is cut to the list: of 10 rows, 8 to 15 removes 8 and 9. One
// range means one notice to the views instead of one per row.
void CExplorerListModel::RemoveRowRange(int first, int last) {
    first = std::max(first, 0);
    last = std::min(last, rowCount() - 1);
    if (first > last) return;
    beginRemoveRows({}, first, last);
    // The + 1 is needed because erase stops before its end, while Qt's last row is included.
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
    endRemoveRows();
}

// The new id cuts the row off from work still under way for the old element, which is destroyed
// here. The row itself stays in place, so its selection holds.
void CExplorerListModel::ReplaceRow(int row, std::unique_ptr<CExplorerElement> element) {
    if (row < 0 || row >= rowCount() || !element) return;
    m_rows[static_cast<size_t>(row)] = {std::move(element), m_nextId++};
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// The element goes to the end whatever the sort order; sorting is left to the caller.
void CExplorerListModel::AppendRow(std::unique_ptr<CExplorerElement> element) {
    if (!element) return;
    const int row = rowCount();
    beginInsertRows({}, row, row);
    m_rows.push_back({std::move(element), m_nextId++});
    endInsertRows();
}

int CExplorerListModel::RowOfPath(const std::string& path) const {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].element && m_rows[i].element->m_strPath == path) return static_cast<int>(i);
    return -1;
}

// Sorts as a layout change rather than a reset, so that the selection and current item follow
// their elements. The ids behind the persistent indexes must be collected before the sort, as the
// row numbers mean other elements after it. If id 7 goes from row 0 to row 2, its index is moved
// to row 2.
void CExplorerListModel::SortBy(int column, bool descending) {
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<uint64_t> beforeIds;
    for (const QModelIndex& i : before) beforeIds.push_back(IdOf(i.row()));
    // Equal elements keep their present order, in descending sorts too, because the direction goes
    // into the comparison and the result is not reversed.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&](const Row& a, const Row& b) {
        return CompareExplorerElements(*a.element, *b.element, column, descending, m_flavour) < 0;
    });
    // Every selected row has a persistent index while the rows move: find each by a table.
    std::unordered_map<uint64_t, int> rowOfId;
    rowOfId.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) rowOfId.emplace(m_rows[i].id, static_cast<int>(i));
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto found = rowOfId.find(beforeIds[static_cast<size_t>(i)]);
        after.push_back(index(found == rowOfId.end() ? -1 : found->second, before[i].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void CExplorerListModel::SetDropHighlight(int row) {
    const int old = m_nDropHighlight;
    m_nDropHighlight = row;
    // Both the row that loses the highlight and the one that gains it are repainted. The range
    // check skips -1 and an old row that lies past the end after removals.
    for (int r : {old, row})
        if (r >= 0 && r < rowCount()) emit dataChanged(index(r, 0), index(r, columnCount() - 1));
}
