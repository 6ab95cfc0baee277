/*
 * Shows the folders of the disk as a tree that is read piece by piece. Each folder item keeps its
 * path in PathRole and a flag telling whether its children were read; until then a blank child
 * makes it expandable, and Populate replaces that child on expansion. Filled folders are watched,
 * and FolderChanged brings their rows in line with the disk. New folders and renames share the
 * in-place editor: a Begin method opens it, and its closing leads through EndEditing to the method
 * that touches the disk. Folder changes reported during typing wait in m_changedFolders until
 * then.
 */
#include "browse/ui/ExplorerTreeCtrl.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QFileIconProvider>
#include <QStandardPaths>
#include <QStorageInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>
#include <functional>
#include <cerrno>
#include <system_error>
#include <utility>

#include "browse/ExplorerFileOps.h"
#include "browse/ListedEntries.h"
#include "browse/ui/FileOperationRunner.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"

namespace {

// True once an item's children are settled, either read from disk or known to be none. Setting it
// back to false makes the next Populate read them again.
constexpr int kPopulatedRole = Qt::UserRole + 2;

// The sub-folders of a folder, hidden ones and links to folders included, with the bytes of
// their names; a link to anything else (a device, a file) or to nothing is no folder. With
// `firstOnly`, stops at the first.
std::vector<std::string> SubFolderNames(const QString& path, bool firstOnly = false) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(orv::ToStdString(path).c_str());
    // A folder that cannot be opened looks the same to callers as one without sub-folders.
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool folder = entry->d_type == DT_DIR;
        // Some file systems report no entry type, and a link's own type says nothing about its
        // target. fstatat with flags 0 follows the link, and it fails for a broken one, which is
        // then left out.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            folder = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (!folder) continue;
        names.push_back(name);
        if (firstOnly) break;
    }
    ::closedir(dir);
    return names;
}

bool HasSubFolders(const QString& path) { return !SubFolderNames(path, true).empty(); }

QString ChildPath(const QString& folder, const QString& name) {
    // The root already ends in a slash: "/" and "usr" give "/usr", not "//usr".
    return folder == QStringLiteral("/") ? '/' + name : folder + '/' + name;
}

// The tree's order: letters without regard to case, then case.
bool NameBefore(const QString& a, const QString& b) {
    const int c = a.compare(b, Qt::CaseInsensitive);
    // Names differing only in case are told apart by the exact comparison, so "Docs" comes before
    // "docs" and only identical names are equal. That keeps sorting and later insertion in
    // agreement.
    return c != 0 ? c < 0 : a < b;
}

// Folder lies in or is `root` (compared case-sensitively).
bool IsInFolder(const QString& folder, const QString& root) {
    // The root needs its own case, as appending a slash would look for "//". For other roots the
    // slash keeps "/srv/ab" from counting as inside "/srv/a".
    if (root == QStringLiteral("/")) return folder.startsWith('/');
    return folder == root || folder.startsWith(root + '/');
}

}  // namespace

CExplorerTreeCtrl::CExplorerTreeCtrl(QWidget* parent) : QTreeView(parent), m_pModel(new QStandardItemModel(this)) {
    setProperty("ctrlId", 102);
    setModel(m_pModel);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDropIndicatorShown(false);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { Populate(m_pModel->itemFromIndex(index)); });
    // Must follow setModel, which creates the selection model. The callback is held back while a
    // new folder is being named, as that item has no path yet.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (onSelectionChanged && !m_pNewItem) onSelectionChanged();
    });
    // An accepted edit sends commitData before closeEditor, while a cancelled one sends only
    // closeEditor. The flag therefore tells the End methods whether the typed name counts.
    connect(itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] { m_bNewFolderCommitted = true; });
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { EndEditing(); });
    // actionTriggered comes from the user working the bar, not from setValue, so scrolling done by
    // the tree itself does not end the following.
    for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()})
        connect(bar, &QAbstractSlider::actionTriggered, this, [this] { StopFollowingSelected(); });
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, [this](const QString& path) { FolderChanged(path); });
    FillTreeRoot();
}

// Appends at the end; callers take care of the order. It looks into the folder once, so that an
// item without sub-folders gets no expander and counts as filled from the start.
QStandardItem* CExplorerTreeCtrl::AddFolderItem(QStandardItem* parent, const QString& name, const QString& path) {
    static QFileIconProvider provider;
    auto* item = new QStandardItem(provider.icon(QFileIconProvider::Folder), name);
    item->setData(path, PathRole);
    item->setEditable(false);
    if (HasSubFolders(path)) item->appendRow(new QStandardItem);  // placeholder until expanded
    else item->setData(true, kPopulatedRole);
    parent->appendRow(item);
    return item;
}

void CExplorerTreeCtrl::FillTreeRoot() {
    // A rename or a new folder's naming in progress ends unapplied: its item goes with the
    // tree, and the selection must drive the list again.
    m_pNewItem = nullptr;
    m_pRenameItem = nullptr;
    m_changedFolders.clear();
    // removePaths warns when it is given an empty list.
    if (!m_watch.directories().isEmpty()) m_watch.removePaths(m_watch.directories());
    m_pModel->clear();
    QStandardItem* root = m_pModel->invisibleRootItem();
    const QString home = QDir::homePath();
    AddFolderItem(root, QStringLiteral("Home"), home);
    // Keeps one folder from appearing twice at the top level, for instance when the desktop
    // location is the home folder itself.
    QStringList seen{home};
    for (auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation, QStandardPaths::PicturesLocation}) {
        const QString path = QStandardPaths::writableLocation(location);
        if (path.isEmpty() || seen.contains(path) || !QDir(path).exists()) continue;
        seen.push_back(path);
        AddFolderItem(root, QDir(path).dirName(), path);
    }
    AddFolderItem(root, QStringLiteral("Computer"), QStringLiteral("/"));
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString path = volume.rootPath();
        if (!volume.isValid() || !volume.isReady() || seen.contains(path)) continue;
        // Only volumes mounted in the usual places for removable and extra disks get an item;
        // system mounts are reached through Computer.
        if (!path.startsWith(QStringLiteral("/media/")) && !path.startsWith(QStringLiteral("/run/media/")) &&
            !path.startsWith(QStringLiteral("/mnt/")))
            continue;
        seen.push_back(path);
        AddFolderItem(root, volume.displayName(), path);
    }
}

// Does nothing for null or a filled item, so it can be called before any access to the children.
// On the first call it drops the blank child and adds the real ones in NameBefore order, which
// ChildFolder relies on when it inserts one more.
void CExplorerTreeCtrl::Populate(QStandardItem* item) {
    if (!item || item->data(kPopulatedRole).toBool()) return;
    item->setData(true, kPopulatedRole);
    item->removeRows(0, item->rowCount());
    const QString path = item->data(PathRole).toString();
    QStringList names;
    for (const std::string& name : SubFolderNames(path)) names.push_back(orv::ToQString(name));
    std::sort(names.begin(), names.end(), NameBefore);
    for (const QString& name : names) AddFolderItem(item, name, ChildPath(path, name));
    // Folders made or removed by other programs show while the item is filled.
    if (!m_watch.directories().contains(path)) m_watch.addPath(path);
}

void CExplorerTreeCtrl::FolderChanged(const QString& path) {
    // A name being typed keeps its rows as they are; the folder is read again when it ends.
    if (IsEditingName()) {
        m_changedFolders.insert(path);
        return;
    }
    // Collects the items first and changes them afterwards, so the search never walks over rows
    // that are being removed. A path can match several items, one for each branch that shows it.
    std::vector<QStandardItem*> filled;
    std::function<void(QStandardItem*)> find = [&](QStandardItem* item) {
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem* child = item->child(r);
            // An unfilled item holds at most its blank child, so there is nothing below it to
            // search; it is read when it is expanded.
            if (!child->data(kPopulatedRole).toBool()) continue;
            if (child->data(PathRole).toString() == path) filled.push_back(child);
            find(child);
        }
    };
    find(m_pModel->invisibleRootItem());
    for (QStandardItem* item : filled) {
        std::vector<std::string> now = SubFolderNames(path);
        // Plain byte order, as binary_search needs the same order as its sort. The tree's own
        // order is applied by ChildFolder.
        std::sort(now.begin(), now.end());
        // From the last row up, so that a removal does not shift the rows still to be checked.
        for (int r = item->rowCount() - 1; r >= 0; --r) {
            const std::string name = orv::ToStdString(item->child(r)->text());
            if (!std::binary_search(now.begin(), now.end(), name)) item->removeRow(r);
        }
        // Names that already have a row are simply found; the others are inserted at their place.
        for (const std::string& name : now) ChildFolder(item, orv::ToQString(name));
    }
}

// Finds the child by its exact name, filling the item first. Null means that the disk has no such
// sub-folder either.
QStandardItem* CExplorerTreeCtrl::ChildFolder(QStandardItem* item, const QString& name) {
    Populate(item);
    for (int r = 0; r < item->rowCount(); ++r)
        if (item->child(r)->text() == name) return item->child(r);
    // Made by another program since the item was filled: it joins the children in their order.
    const QString folder = item->data(PathRole).toString();
    const std::vector<std::string> names = SubFolderNames(folder);
    if (name.isEmpty() || std::find(names.begin(), names.end(), orv::ToStdString(name)) == names.end()) return nullptr;
    int row = 0;
    while (row < item->rowCount() && !NameBefore(name, item->child(row)->text())) ++row;
    QStandardItem* child = AddFolderItem(item, name, ChildPath(folder, name));
    // AddFolderItem put the child last, so it is taken out and inserted at `row`. With "a" and "c"
    // present, "b" gets row 1, is appended as row 2 and then moved to 1.
    item->insertRow(row, item->takeRow(child->row()));
    return child;
}

// Starts at the top-level item with the longest matching path, so a folder in Documents is shown
// there and not down through Home or Computer. The rest of the path is walked name by name,
// expanding the parents but not the folder itself. True means that something was selected, perhaps
// only the nearest parent that still exists; false means that no top-level item contains the path.
bool CExplorerTreeCtrl::SelectPath(const QString& folder0) {
    QString folder = QDir::cleanPath(folder0);
    QStandardItem* best = nullptr;
    int bestLength = -1;
    for (int i = 0; i < m_pModel->rowCount(); ++i) {
        QStandardItem* top = m_pModel->item(i);
        const QString root = top->data(PathRole).toString();
        if (IsInFolder(folder, root) && root.size() > bestLength) best = top, bestLength = static_cast<int>(root.size());
    }
    if (!best) return false;
    QStandardItem* item = best;
    const QString root = best->data(PathRole).toString();
    // For root "/srv" and folder "/srv/a/b" this leaves "/a/b". Skipping empty parts drops the
    // leading slash and also covers the root "/", which leaves none.
    const QString rest = folder.mid(root.size());
    for (const QString& name : rest.split('/', Qt::SkipEmptyParts)) {
        QStandardItem* next = ChildFolder(item, name);
        if (!next) break;  // a vanished folder: stop at its parent
        setExpanded(item->index(), true);
        item = next;
    }
    setCurrentIndex(item->index());
    ScrollToSelected();
    return true;
}

// Follows the shown names, as SelectedTreePath joins them, so the path starts with a label such as
// "Computer". Unlike SelectPath it does not settle for a parent: one missing name gives false and
// leaves the selection alone, though parents already passed stay expanded.
bool CExplorerTreeCtrl::SelectTreePath(const QString& treePath, bool expand) {
    const QStringList names = treePath.split('/', Qt::SkipEmptyParts);
    if (names.isEmpty()) return false;
    QStandardItem* item = nullptr;
    for (int i = 0; i < m_pModel->rowCount() && !item; ++i)
        if (m_pModel->item(i)->text() == names.front()) item = m_pModel->item(i);
    for (qsizetype k = 1; item && k < names.size(); ++k) {
        Populate(item);
        QStandardItem* next = nullptr;
        for (int r = 0; r < item->rowCount() && !next; ++r)
            if (item->child(r)->text() == names[k]) next = item->child(r);
        if (next) setExpanded(item->index(), true);
        item = next;
    }
    if (!item) return false;
    setCurrentIndex(item->index());
    if (expand) setExpanded(item->index(), true);
    ScrollToSelected();
    return true;
}

bool CExplorerTreeCtrl::BeginNewFolder() {
    QStandardItem* parent = m_pModel->itemFromIndex(currentIndex());
    if (!parent || m_pNewItem) return false;
    // The children must be read before the new row goes in, as filling the item later would remove
    // that row.
    Populate(parent);
    setExpanded(parent->index(), true);
    static QFileIconProvider provider;
    // Only a row in the tree so far; the directory is made in EndNewFolder. The member is set
    // before the row becomes current, which keeps onSelectionChanged quiet.
    m_pNewItem = new QStandardItem(provider.icon(QFileIconProvider::Folder), orv::ToQString(orv::LoadString(55590)));
    m_pNewItem->setEditable(true);
    parent->insertRow(0, m_pNewItem);
    m_bNewFolderCommitted = false;
    setCurrentIndex(m_pNewItem->index());
    setFocus();
    edit(m_pNewItem->index());
    return true;
}

void CExplorerTreeCtrl::EndNewFolder() {
    if (!m_pNewItem) return;
    // Cleared first, so that selection changes from here on reach the list again and a second call
    // returns at once. The name has to be read before removeRow deletes the item.
    QStandardItem* item = std::exchange(m_pNewItem, nullptr);
    QStandardItem* parent = item->parent();
    // The name as typed, spaces and all, as the list takes it.
    const QString name = item->text();
    const QString folder = parent->data(PathRole).toString();
    const QString path = ChildPath(folder, name);
    // Made only now, and never over an existing entry (mkdir refuses one). A desktop may have no
    // bell: a refusal says why.
    const std::string typed = orv::ToStdString(name);
    // An empty text means no objection. After a cancelled edit it stays empty and `made` stays
    // false, so the row goes away without a message.
    std::string why = m_bNewFolderCommitted ? NameRuleText(typed) : std::string();
    bool made = false;
    if (m_bNewFolderCommitted && why.empty()) {
        made = ::mkdir(orv::ToStdString(path).c_str(), 0777) == 0;
        if (!made) why = orv::FormatText(orv::LoadString(62619), {typed, std::generic_category().message(errno)});
    }
    parent->removeRow(item->row());
    setCurrentIndex(parent->index());
    if (!made) {
        if (!why.empty()) AfxMessageBox(orv::ToQString(why), MB_ICONHAND);
        // Reached after a cancel as well as a refusal: the list is told to show the parent again.
        if (onSelectionChanged) onSelectionChanged();
        return;
    }
    // Reading the parent afresh puts the new folder at its sorted place. SelectPath then looks
    // from the top level, so the selection may move to another branch that shows the same folder.
    parent->setData(false, kPopulatedRole);
    Populate(parent);
    SelectPath(path);
    if (onNewFolder) onNewFolder(path);
}

void CExplorerTreeCtrl::EndEditing() {
    if (m_pNewItem) EndNewFolder();
    else if (m_pRenameItem) EndRename();
    // The set is emptied before the walk, so that a path FolderChanged puts back waits for the
    // next edit and does not alter the set being walked.
    for (const QString& path : std::exchange(m_changedFolders, {})) FolderChanged(path);
}

bool CExplorerTreeCtrl::BeginRename() {
    QStandardItem* item = m_pModel->itemFromIndex(currentIndex());
    // Top-level items are refused, as their text can be a label such as "Home" and they have no
    // parent item to build the new path from.
    if (!item || !item->parent() || m_pNewItem || m_pRenameItem) return false;
    m_pRenameItem = item;
    m_strRenameOld = item->text();
    m_bNewFolderCommitted = false;
    // Folder items are not editable otherwise; EndRename takes this back.
    item->setEditable(true);
    setFocus();
    edit(item->index());
    return true;
}

// The editor has already written the typed name into the item, so each way out without a rename
// must put m_strRenameOld back.
void CExplorerTreeCtrl::EndRename() {
    QStandardItem* item = std::exchange(m_pRenameItem, nullptr);
    item->setEditable(false);
    const QString name = item->text();
    const QString oldPath = item->data(PathRole).toString();
    if (!m_bNewFolderCommitted || name == m_strRenameOld) {
        item->setText(m_strRenameOld);
        return;
    }
    const QString newPath = ChildPath(item->parent()->data(PathRole).toString(), name);
    const std::string typed = orv::ToStdString(name);
    if (const std::string why = NameRuleText(typed); !why.empty()) {
        item->setText(m_strRenameOld);
        AfxMessageBox(orv::ToQString(why), MB_ICONHAND);
        return;
    }
    errno = 0;
    const ExplorerRenameResult result = RenameExplorerEntry(orv::ToStdString(oldPath), orv::ToStdString(newPath));
    if (result != ExplorerRenameResult::Renamed) {
        // Saved at once, as the calls that follow may change errno. It was set to 0 before the
        // rename so that an older error is not reported.
        const int error = errno;
        item->setText(m_strRenameOld);
        if (result == ExplorerRenameResult::Exists) AppMessageBoxId(55065, MB_ICONHAND);
        else if (IsEntryGone(orv::ToStdString(oldPath))) SayEntriesGone({orv::ToStdString(oldPath)});
        else AfxMessageBox(orv::ToQString(RenameFailureText(orv::ToStdString(oldPath), typed, error)), MB_ICONHAND);
        return;
    }
    // The children are read again under the new path when next expanded.
    item->setData(newPath, PathRole);
    item->setData(false, kPopulatedRole);
    // The children still carry paths under the old name, so they are dropped. Collapsing first
    // makes the next expansion send its signal again, which fills the item from the new path.
    collapse(item->index());
    item->removeRows(0, item->rowCount());
    if (HasSubFolders(newPath)) item->appendRow(new QStandardItem);
    else item->setData(true, kPopulatedRole);
    if (onRenamed) onRenamed(oldPath, newPath);
}

QString CExplorerTreeCtrl::SelectedFolder() const {
    // Empty when nothing is current, and also while a new folder is being named, since its item
    // has no path.
    return currentIndex().data(PathRole).toString();
}

QString CExplorerTreeCtrl::SelectedTreePath() const {
    QStringList names;
    // Walks from the selected item up to the top level, putting each name in front, which gives
    // for example "Computer/usr/lib".
    for (QModelIndex i = currentIndex(); i.isValid(); i = i.parent()) names.prepend(i.data().toString());
    return names.join('/');
}

QString CExplorerTreeCtrl::SelectedName() const { return currentIndex().data().toString(); }

// True only over the text, not over the icon, the expander or the empty space. The option is
// filled with the item's text and icon because the style places the text according to both;
// without the decoration flag the icon's room would be missing. The point is in viewport
// coordinates.
bool CExplorerTreeCtrl::IsOnLabel(const QPoint& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.index = index;
    option.features |= QStyleOptionViewItem::HasDisplay;
    option.text = index.data().toString();
    option.icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!option.icon.isNull()) option.features |= QStyleOptionViewItem::HasDecoration;
    return style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this).contains(point);
}

bool CExplorerTreeCtrl::SelectedIsTopLevel() const {
    const QModelIndex i = currentIndex();
    return i.isValid() && !i.parent().isValid();
}

void CExplorerTreeCtrl::dragEnterEvent(QDragEnterEvent* event) {
    AnswerDrop(event, event->mimeData()->hasUrls() && onFilesDropped);
}

void CExplorerTreeCtrl::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrop(event, event->mimeData()->hasUrls() && onFilesDropped);
}

void CExplorerTreeCtrl::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls() || !onFilesDropped) return event->ignore();
    std::vector<std::string> paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths.push_back(orv::LocalFilePath(url));
    AnswerDrop(event, onFilesDropped(paths));
}

void CExplorerTreeCtrl::ScrollToSelected() {
    // Keeps the selected item in view through later layout changes as well, not just now.
    m_bFollowSelected = true;
    scrollTo(currentIndex());
}

void CExplorerTreeCtrl::updateGeometries() {
    QTreeView::updateGeometries();
    // One pending call is enough, however many layouts run before it.
    if (!m_bFollowSelected || m_bFollowPending) return;
    // After the layout that called this is done: scrolling within it would lay the tree out again.
    m_bFollowPending = true;
    QTimer::singleShot(0, this, [this] {
        m_bFollowPending = false;
        // Checked again, as the user may have scrolled or the selection may have gone since the
        // timer was set.
        if (m_bFollowSelected && currentIndex().isValid()) scrollTo(currentIndex());
    });
}

void CExplorerTreeCtrl::mousePressEvent(QMouseEvent* event) {
    StopFollowingSelected();
    QTreeView::mousePressEvent(event);
}

void CExplorerTreeCtrl::wheelEvent(QWheelEvent* event) {
    StopFollowingSelected();
    QTreeView::wheelEvent(event);
}

void CExplorerTreeCtrl::focusInEvent(QFocusEvent* event) {
    QTreeView::focusInEvent(event);
    if (onFocused) onFocused();
}

// Moves the highlight from the old item to `node`; an invalid index just removes it. The
// remembered index is persistent, so it follows its row when others are inserted and turns invalid
// when the row is deleted, in which case there is no old item to reset.
void CExplorerTreeCtrl::SetDropHighlight(const QModelIndex& node) {
    if (QPersistentModelIndex(node) == m_dropHighlight) return;
    if (QStandardItem* old = m_pModel->itemFromIndex(m_dropHighlight)) old->setData(QVariant(), Qt::BackgroundRole);
    m_dropHighlight = node;
    if (QStandardItem* item = m_pModel->itemFromIndex(node)) item->setBackground(palette().highlight());
}
