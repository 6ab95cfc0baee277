/*
 * Shows the librarian's root folder as a tree of folders and library files, and turns label edits
 * and drags in it into changes on disk. BuildTree makes the fixed items and the first level;
 * deeper levels are read by OnExpanded when a node opens and thrown away by OnCollapsed, so item
 * pointers are short-lived and a node's path is put together from its labels. m_bBuilding mutes
 * the expand and collapse handlers while nodes are filled by code. A label edit runs from
 * BeginEdit through the delegate or closeEditor to EndLabelEdit, then to EndNewItem or EndRename.
 * The library bar may be null and is tested before each use.
 */
#include "librarian/LibTreeCtrl.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "cursor/IconGroup.h"
#include "library/AnyFileCursors.h"
#include "library/ModuleCursors.h"
#include "library/ui/LibraryDialogs.h"
#include "library/ui/LibraryPrompts.h"
#include "librarian/ChangeIconDialogs.h"
#include "librarian/ItemCommands.h"
#include "librarian/LibrarianText.h"
#include "librarian/LibrarianTransfer.h"
#include "librarian/LibraryBar.h"
#include "librarian/core/DesktopIni.h"
#include "librarian/core/LibrarianPaths.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/PathMoves.h"
#include "ui/DibImage.h"
#include "ui/DragRecord.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/PayloadResources.h"
#include "util/TempFiles.h"

namespace lib = orv::librarian;

// Label edits: the tree decides what the label becomes, so the editor's text goes to it.
class CLibTreeDelegate : public QStyledItemDelegate {
public:
    explicit CLibTreeDelegate(CLibTreeCtrl* tree) : QStyledItemDelegate(tree), m_pTree(tree) {}
    // Qt calls this when the editor commits. The text is not written to the model, because the
    // name may be refused or altered before it becomes the label.
    void setModelData(QWidget* editor, QAbstractItemModel* /*model*/, const QModelIndex& index) const override {
        auto* edit = qobject_cast<QLineEdit*>(editor);
        QTreeWidgetItem* item = m_pTree->itemFromIndex(index);
        if (!edit || !item) return;
        const QString text = edit->text();
        // Set at once, not in the timer: the view closes the editor right after the commit, and
        // closeEditor takes a false flag for a cancelled edit.
        m_pTree->m_bEditCommitted = true;
        // Changes to the tree wait until the editor is gone.
        QTimer::singleShot(0, m_pTree, [tree = m_pTree, item, text] { tree->EndLabelEdit(item, &text); });
    }

private:
    CLibTreeCtrl* m_pTree;
};


// The signals are connected before BuildTree runs, so its own setExpanded calls do reach the
// handlers; m_bBuilding makes those return early.
CLibTreeCtrl::CLibTreeCtrl(CLibraryBar* bar, QWidget* parent) : QTreeWidget(parent), m_pBar(bar) {
    // Paths are built by adding '/' and a label, so trailing slashes go: "/data/lib//" becomes
    // "/data/lib". A lone "/" stays.
    QString root = g_strLibrarianRoot;
    while (root.size() > 1 && root.endsWith('/')) root.chop(1);
    m_strRootFolder = root;
    setObjectName(QStringLiteral("LibrarianTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    // No click or key opens an editor by itself. Edits start in BeginEdit, which records the item
    // and the old label that EndLabelEdit and RevertLabel depend on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new CLibTreeDelegate(this));
    setAcceptDrops(true);
    connect(this, &QTreeWidget::itemExpanded, this, &CLibTreeCtrl::OnExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CLibTreeCtrl::OnCollapsed);
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    BuildTree();
}

CLibTreeCtrl::~CLibTreeCtrl() = default;

// Uses the picture recorded for the folder unless the record names the shell's icon file. A
// recorded picture that cannot be loaded gives a null icon and falls through to the platform's
// folder picture.
QIcon CLibTreeCtrl::FolderIcon(const QString& path) const {
    static QFileIconProvider provider;
    const lib::FolderIcon record = lib::GetFolderIcon(orv::ToStdString(path));
    if (record.file != lib::kShellIconFile) {
        const QIcon icon = IconOfFile(orv::ToQString(record.file), record.index);
        if (!icon.isNull()) return icon;
    }
    return provider.icon(QFileIconProvider::Folder);
}

// Libraries share one picture once WriteLibraryIconFile has loaded it; `path` matters only when
// that failed and the system picks an icon for the file.
QIcon CLibTreeCtrl::LibraryIcon(const QString& path) const {
    if (!m_libraryIcon.isNull()) return m_libraryIcon;
    static QFileIconProvider provider;
    return provider.icon(QFileInfo(path));
}

// Registers the compiled-in resources before they are read; when they are linked from a static
// library, nothing else may do so. The macro must be used outside any namespace.
static void InitLibrarianTreeResources() { Q_INIT_RESOURCE(librarian); }

// Writes the library picture to a temporary file and loads it from there. The file name is joined
// on without a separator, so the temporary folder's path has to end with one. On failure both the
// name and the icon are left empty, which sends LibraryIcon to the system's picture.
void CLibTreeCtrl::WriteLibraryIconFile() {
    InitLibrarianTreeResources();
    const std::string temp = GetTempFolderPath();
    m_strLibraryIconFile = temp.empty() ? QString() : orv::ToQString(temp) + QStringLiteral("_tmp_cul.ico");
    if (!m_strLibraryIconFile.isEmpty() && !ExtractVtzbResource("TYPECULSMALLICO", orv::ToStdString(m_strLibraryIconFile)))
        m_strLibraryIconFile.clear();
    m_libraryIcon = m_strLibraryIconFile.isEmpty() ? QIcon() : IconOfFile(m_strLibraryIconFile, 0);
}

// Inserts before the first sibling whose label does not sort lower, so folders and libraries are
// mixed in one order: "Bugs" between "Birds" and "Cats" passes "Birds" and lands at index 1. The
// editable flag is needed for editItem to open an editor later. The item starts without an expand
// button; MarkExpandable decides that for folders.
QTreeWidgetItem* CLibTreeCtrl::AddItem(QTreeWidgetItem* parent, const QString& label, const QIcon& icon) {
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setIcon(0, icon);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    // Siblings stand sorted by label.
    int at = 0;
    while (at < parent->childCount() && QString::localeAwareCompare(parent->child(at)->text(0), label) < 0) ++at;
    parent->insertChild(at, item);
    return item;
}

// Adds a new top item and does not clear the tree, so items of an earlier build must be gone
// before it is called again. Folders are made on disk before the nodes are filled, so that the
// first reading already finds them.
bool CLibTreeCtrl::BuildTree() {
    const std::string root = orv::ToStdString(m_strRootFolder);
    // A folder of the librarian that cannot be made is told, with why; the root's own failure
    // was told where it was made.
    QStringList unmade;
    const auto makeFolder = [&](const std::string& folder) {
        // Cleared first so that a 0 after a failure means no system call gave a reason; the text
        // about a file bearing the name is used then.
        errno = 0;
        if (CreateFolderPath(folder)) return;
        if (!QFileInfo(m_strRootFolder).isDir()) return;
        const QString cause = errno != 0 ? QString::fromStdString(orv::FileErrorWords(errno))
                                         : QStringLiteral("a file bears its name or the name of a folder on its path");
        unmade << QStringLiteral("%1: %2").arg(orv::ToQString(folder), cause);
    };
    if (g_settings.RebuildNewLibrarianFolders) {
        const std::string icons = orv::ToStdString(g_szProgramFolder) + "vtlibico.dll";
        // A folder whose record cannot be written keeps the standard folder picture.
        (void)lib::SetFolderIcon(root, icons, 0);
        // Each pair holds the string number of a folder's name and the index of its picture in the
        // icon file.
        const std::pair<uint32_t, int> standard[] = {{55524, 7}, {55529, 14}, {55528, 12}};
        for (const auto& [id, index] : standard) {
            const std::string folder = root + '/' + orv::ToStdString(LibStr(id));
            makeFolder(folder);
            (void)lib::SetFolderIcon(folder, icons, index);  // the standard picture, as above
        }
        const std::string images = root + '/' + orv::ToStdString(LibStr(55528)) + '/' + orv::ToStdString(LibStr(55535));
        makeFolder(images);
        (void)lib::SetFolderIcon(images, icons, 8);  // the standard picture, as above
    }
    WriteLibraryIconFile();
    // From here to the end of the build, expanding a node must not start OnExpanded, which would
    // delete the root's children and read them a second time.
    m_bBuilding = true;
    m_hTopItem = new QTreeWidgetItem(QStringList{LibStr(1001)});
    QFont bold = font();
    bold.setBold(true);
    m_hTopItem->setFont(0, bold);
    m_hTopItem->setIcon(0, QApplication::windowIcon());
    addTopLevelItem(m_hTopItem);
    m_hRootItem = new QTreeWidgetItem(QStringList{LibStr(55540)});
    m_hRootItem->setIcon(0, FolderIcon(m_strRootFolder));
    m_hTopItem->addChild(m_hRootItem);
    FillFolder(m_hRootItem, m_strRootFolder);
    const QString trash = m_strRootFolder + '/' + LibStr(55525);
    // This folder is wanted at every build, unlike the standard folders above, which are made only
    // when the rebuild setting is on.
    if (!QFileInfo(trash).isDir() || g_settings.RebuildNewLibrarianFolders) {
        // A Deleted Items that cannot be made is told with its cause when something is to be
        // moved into it; told here, it would come again at every rebuild of the tree.
        [[maybe_unused]] const bool made = CreateFolderPath(orv::ToStdString(trash));
        if (m_pBar) m_pBar->UpdateTrashIcon();
    }
    // Stays null when the folder could not be made. Comparisons with m_hTrashItem then match no
    // real item, and SelectPath tests it before use.
    m_hTrashItem = nullptr;
    if (QFileInfo(trash).isDir()) {
        m_hTrashItem = new QTreeWidgetItem(QStringList{LibStr(55526)});
        m_hTrashItem->setIcon(0, FolderIcon(trash));
        m_hTopItem->addChild(m_hTrashItem);
    }
    if (!unmade.isEmpty())
        TellWhenStarted(QStringLiteral("These folders of the librarian could not be made:\n%1").arg(unmade.join(u'\n')),
                        MB_OK | MB_ICONEXCLAMATION);
    // The request holds for one build; left set, it would bring the standard folders and their
    // pictures back at the next one.
    g_settings.RebuildNewLibrarianFolders = 0;
    m_hTopItem->setExpanded(true);
    m_hRootItem->setExpanded(true);
    m_bBuilding = false;
    return true;
}

// Adds one level only, and returns how many items were added, which OnExpanded reads as "nothing
// here" when it is 0. A folder, a library and a text file give 2. Hidden and system entries are
// listed too.
int CLibTreeCtrl::FillFolder(QTreeWidgetItem* parent, const QString& folder) {
    const QString trashName = LibStr(55525);
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    int count = 0;
    for (const QFileInfo& entry : entries) {
        if (entry.isDir()) {
            // Skipped at every level and in any letter case, since Deleted Items has its own node
            // beside the root.
            if (entry.fileName().compare(trashName, Qt::CaseInsensitive) == 0) continue;
            QTreeWidgetItem* item = AddItem(parent, entry.fileName(), FolderIcon(entry.filePath()));
            MarkExpandable(item, entry.filePath());
            ++count;
        } else if (GetFileKind(orv::ToStdString(entry.fileName())) == FILEKIND_CUL) {
            AddItem(parent, entry.fileName(), LibraryIcon(entry.filePath()));
            ++count;
        }
    }
    return count;
}

bool CLibTreeCtrl::HasLibraries(const QString& folder) {
    // One unsorted pass that stops at the first folder or library: this runs at every selection,
    // and a folder may hold thousands of files. The entry types come with the listing; only
    // links and unknown types are looked up.
    const std::string path = orv::ToStdString(folder);
    DIR* dir = ::opendir(path.c_str());
    // A folder that cannot be opened counts as empty, so it gets no expand button.
    if (!dir) return false;
    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (entry->d_type == DT_DIR) {
            found = true;
        } else if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            // With flags 0, fstatat follows links: a link to a folder counts as a folder, while a
            // broken link fails here and can still count by its name below.
            found = ::fstatat(::dirfd(dir), entry->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        found = found || GetFileKind(name) == FILEKIND_CUL;
    }
    ::closedir(dir);
    return found;
}

// The expand button is set from what is on disk, not from child items, because a closed node has
// none until OnExpanded reads them. Deleted Items never gets one here.
void CLibTreeCtrl::MarkExpandable(QTreeWidgetItem* item, const QString& folder) {
    if (item == m_hTrashItem) return;
    item->setChildIndicatorPolicy(HasLibraries(folder) ? QTreeWidgetItem::ShowIndicator
                                                       : QTreeWidgetItem::DontShowIndicator);
}

// Milder than MarkExpandable: children already present are kept while the disk still holds
// something to show. When it holds nothing, the stale children go together with the button.
void CLibTreeCtrl::RefreshExpandable(QTreeWidgetItem* item, const QString& folder) {
    if (!item || item == m_hTrashItem) return;
    if (HasLibraries(folder)) {
        if (item->childCount() == 0) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    } else {
        DeleteChildren(item);
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    }
}

// Returns the number of direct children; deeper ones are deleted with their parents but not
// counted. The children are detached before they are deleted, so the node is already empty while
// they go.
int CLibTreeCtrl::DeleteChildren(QTreeWidgetItem* item) {
    if (!item) return 0;
    const int count = item->childCount();
    qDeleteAll(item->takeChildren());
    return count;
}

int CLibTreeCtrl::DeleteItemAndChildren(QTreeWidgetItem* item) {
    if (!item) return 0;
    const int count = DeleteChildren(item);
    // SetDropHighlight repaints the item it last marked, so a pointer to a deleted item must not
    // stay behind.
    if (m_hDropHighlight == item) m_hDropHighlight = nullptr;
    delete item;
    return count;
}

// An item counts as its own descendant, which DropFolder needs to refuse a drop of a folder on
// itself. A null item gives false.
bool CLibTreeCtrl::IsDescendantOf(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
    for (; item; item = item->parent())
        if (item == ancestor) return true;
    return false;
}

// Each opening rereads the folder: the old children are deleted and new items made, so a pointer
// to a child does not outlive it. The flag is held meanwhile because the setExpanded(false) for an
// empty folder would otherwise run OnCollapsed from inside this call.
void CLibTreeCtrl::OnExpanded(QTreeWidgetItem* item) {
    if (m_bBuilding || !item || item == m_hTopItem) return;
    const bool wasBuilding = m_bBuilding;
    m_bBuilding = true;
    DeleteChildren(item);
    if (item != m_hTrashItem && FillFolder(item, GetItemPath(item)) == 0) {
        // Nothing left on disk: the expand button goes and the expansion is refused.
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
        item->setExpanded(false);
    }
    m_bBuilding = wasBuilding;
}

void CLibTreeCtrl::OnCollapsed(QTreeWidgetItem* item) {
    if (m_bBuilding || !item || item == m_hTopItem || item == m_hRootItem) return;
    // Read afresh at the next expansion.
    if (item->isSelected() || IsDescendantOf(currentItem(), item)) {
        // The current item is about to be deleted with the other children, so the selection moves
        // up to the closing node first; otherwise the view would choose a new current item itself.
        if (currentItem() != item && IsDescendantOf(currentItem(), item)) setCurrentItem(item);
    }
    DeleteChildren(item);
    MarkExpandable(item, GetItemPath(item));
}

// Opening an already open node sends no signal. Closing it first makes itemExpanded fire, and
// OnExpanded then reads the folder again.
void CLibTreeCtrl::Reexpand(QTreeWidgetItem* item) {
    if (!item) return;
    if (item->isExpanded()) item->setExpanded(false);
    item->setExpanded(true);
}

void CLibTreeCtrl::OnSelectionChanged() {
    QTreeWidgetItem* item = currentItem();
    if (!item || item == m_hTopItem || item == m_hTrashItem) return;
    // An open node with children is left as it is. For a closed or empty one the expand button is
    // checked against the disk, so folders added or removed elsewhere show up when the node is
    // selected. Libraries have nothing below them.
    if (!item->isExpanded() || item->childCount() == 0) {
        if (GetItemKind(item) != lib::kKindLibrary) RefreshExpandable(item, GetItemPath(item));
    }
}

// The three fixed items are known by their pointers, the others by their label alone, without a
// look at the disk. The kind can therefore change with the label.
int CLibTreeCtrl::GetItemKind(const QTreeWidgetItem* item) const {
    if (!item) return lib::kKindNone;
    if (item == m_hTopItem) return lib::kKindTop;
    if (item == m_hRootItem) return lib::kKindRoot;
    if (item == m_hTrashItem) return lib::kKindTrash;
    return lib::KindOfItem(2, false, orv::ToStdString(item->text(0)));
}

// With nothing selected this answers "folder", where GetItemKind answers "none" for a null item.
int CLibTreeCtrl::GetSelectedItemKind() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? GetItemKind(item) : lib::kKindFolder;
}

// Climbs to the root and joins the labels: under "/data/lib", the item "a.cul" in "Birds" gives
// "/data/lib/Birds/a.cul". A label must therefore equal the name on disk whenever a path is asked
// for. Deleted Items is the exception, its label being a different string from its folder's name.
// The top item and items outside the tree give an empty path.
QString CLibTreeCtrl::GetItemPath(const QTreeWidgetItem* item) const {
    if (!item || item == m_hTopItem) return {};
    if (item == m_hRootItem) return m_strRootFolder;
    if (item == m_hTrashItem) return TrashFolderPath();
    const QString parent = GetItemPath(item->parent());
    return parent.isEmpty() ? QString() : parent + '/' + item->text(0);
}

QString CLibTreeCtrl::GetSelectedPath() const { return GetItemPath(currentItem()); }

QString CLibTreeCtrl::TrashFolderOf(QString root) {
    while (root.size() > 1 && root.endsWith('/')) root.chop(1);
    return root + '/' + LibStr(55525);
}

QString CLibTreeCtrl::GetSelectedText() const { return currentItem() ? currentItem()->text(0) : QString(); }

// Lets lib::SelectPath walk the tree by numbers: a node's number is its place in `nodes`, 0 being
// the root, and the vector only grows, so numbers stay valid. Folders open as the walk asks for
// their children, which reads them from disk. Returns the item the walk ended on, or null before
// the tree is built.
QTreeWidgetItem* CLibTreeCtrl::SelectPath(const QString& path, bool expand) {
    if (!m_hRootItem) return nullptr;
    // Deleted Items stands beside the root, where the walk below does not look.
    if (m_hTrashItem && QDir::cleanPath(path) == GetItemPath(m_hTrashItem)) {
        setCurrentItem(m_hTrashItem);
        scrollToItem(m_hTrashItem);
        return m_hTrashItem;
    }
    std::vector<QTreeWidgetItem*> nodes{m_hRootItem};
    auto nodeOf = [&nodes](QTreeWidgetItem* item) {
        nodes.push_back(item);
        return static_cast<int>(nodes.size() - 1);
    };
    lib::TreeWalk walk;
    walk.children = [&](int n) {
        QTreeWidgetItem* item = nodes[n];
        std::vector<int> kids;
        if (item != m_hRootItem && GetItemKind(item) == lib::kKindLibrary) return kids;
        // A node already open is not opened afresh, since rereading it would delete its current
        // items.
        if (!item->isExpanded()) item->setExpanded(true);
        for (int i = 0; i < item->childCount(); ++i) kids.push_back(nodeOf(item->child(i)));
        return kids;
    };
    walk.label = [&](int n) { return orv::ToStdString(nodes[n]->text(0)); };
    walk.select = [&](int n) { setCurrentItem(nodes[n]); };
    QTreeWidgetItem* reached = nodes[lib::SelectPath(orv::ToStdString(m_strRootFolder), 0, orv::ToStdString(path), walk)];
    if (expand && reached) reached->setExpanded(true);
    if (reached) scrollToItem(reached);
    return reached;
}

void CLibTreeCtrl::SelectFolderByName(const QString& name) {
    QTreeWidgetItem* item = currentItem();
    if (!item) return;
    // Read again first, so that a folder just made on disk is among the children. Without a match
    // the selection stays where it was.
    Reexpand(item);
    for (int i = 0; i < item->childCount(); ++i)
        if (item->child(i)->text(0).compare(name, Qt::CaseInsensitive) == 0) {
            setCurrentItem(item->child(i));
            return;
        }
}

// Null takes the mark away. Mouse moves call this constantly, so an unchanged item returns at
// once; an empty brush restores the normal background.
void CLibTreeCtrl::SetDropHighlight(QTreeWidgetItem* item) {
    if (m_hDropHighlight == item) return;
    if (m_hDropHighlight) m_hDropHighlight->setBackground(0, QBrush());
    m_hDropHighlight = item;
    if (item) item->setBackground(0, palette().highlight().color().lighter(150));
}

// ----- label edits

void CLibTreeCtrl::BeginEdit(QTreeWidgetItem* item) {
    // These three are set before the editor opens: closeEditor and EndLabelEdit recognise the edit
    // by m_pEditItem, and a flag left true by the last edit would hide an Escape.
    m_pEditItem = item;
    m_strPrevLabel = item->text(0);
    m_bEditCommitted = false;
    setCurrentItem(item);
    editItem(item, 0);
    if (auto* edit = qobject_cast<QLineEdit*>(itemWidget(item, 0) ? itemWidget(item, 0) : focusWidget())) edit->selectAll();
}

void CLibTreeCtrl::StartRename() {
    QTreeWidgetItem* item = currentItem();
    if (!item || !item->parent()) return;
    // The top item and the items right under it keep their labels.
    if (item == m_hRootItem || item == m_hTrashItem) return;
    BeginEdit(item);
}

// Puts a placeholder into the tree and opens its editor; nothing is made on disk until EndNewItem
// gets the name. The placeholder goes first, or before the selected library, and not into sorted
// order.
void CLibTreeCtrl::InsertNewItem(bool library) {
    QTreeWidgetItem* selected = currentItem();
    const int kind = GetItemKind(selected);
    if (!selected || kind == lib::kKindTop || kind == lib::kKindTrash) return;
    static QFileIconProvider provider;
    const QString label = LibStr(library ? 55598 : 55590);
    auto* item = new QTreeWidgetItem(QStringList{label});
    item->setIcon(0, library ? LibraryIcon(label + QStringLiteral(".cul")) : provider.icon(QFileIconProvider::Folder));
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (kind == lib::kKindLibrary) {
        // Beside the shown library, before it.
        QTreeWidgetItem* parent = selected->parent();
        parent->insertChild(parent->indexOfChild(selected), item);
    } else {
        // The folder's real contents are read before the placeholder goes in. The other way round,
        // OnExpanded would delete the placeholder with the old children.
        if (!selected->isExpanded() && HasLibraries(GetItemPath(selected))) selected->setExpanded(true);
        // Keeps the setExpanded below from rereading the folder, which would delete the item just
        // inserted.
        m_bBuilding = true;
        // A folder marked childless would keep the new item out of the view (and its editor).
        selected->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        selected->insertChild(0, item);
        selected->setExpanded(true);
        m_bBuilding = false;
    }
    // EndLabelEdit tells a new item from a rename by these flags, so they are set before the edit
    // begins.
    m_bNewFolderPending = !library;
    m_bNewLibraryPending = library;
    BeginEdit(item);
}

void CLibTreeCtrl::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTreeWidget::closeEditor(editor, hint);
    // After a commit the flag is true and the delegate's timer finishes the edit. Otherwise the
    // edit was cancelled, and it is ended from a timer as well, because the item may be deleted
    // and the view is still closing its editor.
    if (!m_bEditCommitted && m_pEditItem) {
        // Escape: no text.
        QTreeWidgetItem* item = m_pEditItem;
        QTimer::singleShot(0, this, [this, item] { EndLabelEdit(item, nullptr); });
    }
}

// Picks the next selection before deleting: the following sibling, else the one before, else the
// parent. With A, new, B it is B; with A, new it is A.
void CLibTreeCtrl::RemoveNewItem(QTreeWidgetItem* item) {
    QTreeWidgetItem* parent = item->parent();
    const int at = parent ? parent->indexOfChild(item) : -1;
    QTreeWidgetItem* next = parent ? parent->child(at + 1) : nullptr;
    if (!next && parent && at > 0) next = parent->child(at - 1);
    if (!next) next = parent;
    DeleteItemAndChildren(item);
    // InsertNewItem forced the expand button on; with no child left, the disk decides again.
    if (parent && parent->childCount() == 0) MarkExpandable(parent, GetItemPath(parent));
    if (next) setCurrentItem(next);
}

// An empty `why` means a quiet return, for a cancelled question or a failure that was already
// told.
void CLibTreeCtrl::RevertLabel(QTreeWidgetItem* item, const QString& why) {
    item->setText(0, m_strPrevLabel);
    // A desktop may have no bell: a refused name says why in words.
    if (!why.isEmpty()) AppMessageBox(why, MB_OK | MB_ICONHAND);
    setFocus();
}

void CLibTreeCtrl::EndLabelEdit(QTreeWidgetItem* item, const QString* text) {
    // Lets an edit end only once: a second timer for the same item finds m_pEditItem cleared and
    // does nothing.
    if (!item || item != m_pEditItem) return;
    m_pEditItem = nullptr;
    if (IsNewItemPending()) {
        // The pending flags are cleared only after this call, because EndNewItem reads them to
        // tell a folder from a library. The null string passed for Escape differs from an empty
        // one, which is judged as a name.
        EndNewItem(item, text ? *text : QString());
        if (!text) QApplication::beep();
        m_bNewFolderPending = m_bNewLibraryPending = false;
        return;
    }
    if (!text) return;  // a cancelled rename changes nothing
    EndRename(item, *text);
}

// `item` is deleted here, so a caller must return without touching it again.
void CLibTreeCtrl::RefuseNewItem(QTreeWidgetItem* item, const QString& why) {
    RemoveNewItem(item);
    AppMessageBox(why, MB_OK | MB_ICONHAND);
    setFocus();
}

// A folder is made on disk at once. A library gets only its label here, and its path is handed to
// the bar. Either label becomes the name the check returned, which may differ from the typed text.
void CLibTreeCtrl::EndNewItem(QTreeWidgetItem* item, const QString& text) {
    if (text.isNull()) {
        RemoveNewItem(item);  // Escape: nothing asked for
        return;
    }
    const bool library = !m_bNewFolderPending;
    const QString folder = GetItemPath(item->parent()) + '/';
    const std::optional<std::string> name =
        library ? lib::NewLibraryName(orv::ToStdString(text)) : lib::NewFolderName(orv::ToStdString(text));
    if (!name) return RefuseNewItem(item, LibrarianNameRefusedText(text, library));
    const QString made = orv::ToQString(*name);
    if (!library) {
        errno = 0;
        // mkdir fails on a name already in use, so folders need no separate test for an existing
        // entry as libraries do below.
        if (::mkdir(orv::ToStdString(folder + made).c_str(), 0777) != 0)
            return RefuseNewItem(item, LibrarianFolderNotMadeText(made, LibSystemReason(errno != 0 ? errno : EIO)));
        item->setText(0, made);
        item->setIcon(0, FolderIcon(folder + made));
        return;
    }
    const QString path = folder + made;
    if (QFileInfo::exists(path)) {
        // The text may mark the place of the name as %1 or as %s; both forms are filled.
        AppMessageBox(LibStr(55597).arg(orv::ToQString(*name)).replace(QStringLiteral("%s"), orv::ToQString(*name)),
                      MB_OK | MB_ICONHAND);
        RemoveNewItem(item);
        return;
    }
    // The library is written when it is first shown: a folder that takes no new file refuses it now.
    if (::access(orv::ToStdString(folder).c_str(), W_OK | X_OK) != 0)
        return RefuseNewItem(item, LibrarianLibraryNotMadeText(made, LibSystemReason(errno)));
    item->setText(0, made);
    if (m_pBar) m_pBar->m_strNewLibraryPath = path;
}

void CLibTreeCtrl::EndRename(QTreeWidgetItem* item, const QString& text) {
    if (text.isEmpty()) return RevertLabel(item, LibrarianNameRefusedText(text, false));
    // An unchanged label ends here, before any library is saved or closed and before the disk is
    // touched.
    if (text == m_strPrevLabel) {
        item->setText(0, m_strPrevLabel);
        return;
    }
    // The path as it was: the label still holds the old text while it is worked out.
    item->setText(0, m_strPrevLabel);
    const QString oldPath = GetItemPath(item);
    // Keeps the last slash: "/data/lib/Birds/a.cul" gives "/data/lib/Birds/".
    const QString folder = oldPath.left(oldPath.lastIndexOf('/') + 1);
    if (lib::HasLibraryExtension(orv::ToStdString(oldPath)) && GetItemKind(item) == lib::kKindLibrary) {
        const std::optional<std::string> name = lib::RenamedLibraryName(orv::ToStdString(text));
        if (!name) return RevertLabel(item, LibrarianNameRefusedText(text, true));
        // Cancelled, or a failed write that said so itself.
        if (m_pBar && !m_pBar->SaveLibraryChanges(true)) return RevertLabel(item);
        const QString newPath = folder + orv::ToQString(*name);
        const std::string from = orv::ToStdString(oldPath), to = orv::ToStdString(newPath);
        bool replace = false;
        // When both paths lead to the same file, as with "cats.cul" to "Cats.cul" where the file
        // system ignores case, there is nothing to overwrite and no question is asked.
        if (QFileInfo::exists(newPath) && !lib::IsSameExistingFile(from, to)) {
            // Asked about what is there, and looked at again after the answer.
            COverwriteTarget target(newPath);
            if (target.Settle(AskOverwriteLibraryFile) != TargetAnswer::write) {
                item->setText(0, m_strPrevLabel);
                setFocus();
                return;
            }
            replace = true;
        }
        // Replacing an existing library only after Yes; otherwise never over another file.
        errno = 0;
        const bool moved = replace ? ::rename(from.c_str(), to.c_str()) == 0 : lib::RenameEntry(from, to);
        if (!moved) return RevertLabel(item, RenameRefusedText(*name, errno));
        // The bare rename call tells the rest of the program nothing, so the move is announced
        // here.
        if (replace) NotifyPathMoved(from, to);
        // The file beside the library has to follow it. The lambda can undo the rename: when
        // takenBack comes back true, the old label returns with the reason. A text without
        // takenBack is only shown, and the new name stands.
        bool takenBack = false;
        const QString textsStayed =
            MoveInfoFileAlong(from, to, replace, [&] { return lib::RenameEntry(to, from); }, takenBack);
        if (takenBack) return RevertLabel(item, textsStayed);
        if (!textsStayed.isEmpty()) AppMessageBox(textsStayed, MB_OK | MB_ICONHAND);
        item->setText(0, orv::ToQString(*name));
        // The new label must be in place by now, since GetSelectedPath builds the path from
        // labels.
        if (m_pBar && currentItem() == item) {
            m_pBar->m_strCurrentPath = m_pBar->m_strLibraryPath = GetSelectedPath();
            m_pBar->m_strLibraryName = GetSelectedText();
        }
        return;
    }
    // The folder's libraries are closed while their old paths still hold. If the bar says no,
    // neither the folder nor its label changes.
    if (m_pBar && !m_pBar->CloseLibrariesForRename(oldPath)) return RevertLabel(item);
    const std::optional<std::string> name = lib::RenamedFolderName(orv::ToStdString(text));
    if (!name) return RevertLabel(item, LibrarianNameRefusedText(text, false));
    const std::string from = orv::ToStdString(oldPath), to = orv::ToStdString(folder + orv::ToQString(*name));
    errno = 0;
    if (!lib::RenameEntry(from, to)) return RevertLabel(item, RenameRefusedText(*name, errno));
    bool takenBack = false;
    const QString textsStayed = MoveInfoFileAlong(from, to, false, [&] { return lib::RenameEntry(to, from); }, takenBack);
    if (takenBack) return RevertLabel(item, textsStayed);
    if (!textsStayed.isEmpty()) AppMessageBox(textsStayed, MB_OK | MB_ICONHAND);
    item->setText(0, orv::ToQString(*name));
    if (m_pBar) m_pBar->FolderMoved(oldPath, folder + orv::ToQString(*name));
}

// ----- folder drag

void CLibTreeCtrl::DropFolder(QTreeWidgetItem* dragged, QTreeWidgetItem* target) {
    if (!dragged || !target) {
        QApplication::beep();  // dropped on no item: nothing was asked of any
        return;
    }
    const QString name = dragged->text(0);
    const auto refuse = [this](const QString& why) {
        AppMessageBox(why, MB_OK | MB_ICONHAND);
        setFocus();
    };
    // Covers the folder itself and everything below it: "Birds" cannot go onto "Birds" or onto
    // "Birds/Small". It also means that `target` survives the deletion of `dragged` further down.
    if (IsDescendantOf(target, dragged)) return refuse(LibrarianDropIntoItselfText(name));
    if (target == dragged->parent()) return refuse(LibrarianDropIntoParentText(name, target->text(0)));
    if (target == m_hTrashItem) {
        setFocus();
        // The bar's command does the work here instead of a plain move, so the dragged folder is
        // made the current item first.
        setCurrentItem(dragged);
        if (m_pBar) m_pBar->onCommand(32839);
        return;
    }
    if (target == m_hTopItem) return refuse(LibrarianDropOnTopText(name));
    if (GetItemKind(target) == lib::kKindLibrary) return refuse(LibrarianDropOnLibraryText(name, target->text(0)));
    const QString from = GetItemPath(dragged);
    const QString to = GetItemPath(target) + '/' + dragged->text(0);
    errno = 0;
    if (!MoveFileNoReplace(orv::ToStdString(from), orv::ToStdString(to))) {
        // Only EXDEV, a move between file systems, goes on to the copy below; other errors end the
        // drop with their reason. EIO stands in when the system gave none.
        if (const int error = errno != 0 ? errno : EIO; error != EXDEV)
            return refuse(LibrarianFolderNotMovedText(name, target->text(0), LibSystemReason(error)));
        // Another file system: copied there, then removed here, with the progress (and the
        // messages) of the item list's moves.
        TransferWithInfoFiles(window(), {orv::ToStdString(from)}, orv::ToStdString(GetItemPath(target)), true, false,
                              orv::ToStdString(g_strLibrarianRoot));
        if (!QFileInfo::exists(to)) return;  // cancelled before anything moved, or refused
        if (QFileInfo::exists(from)) {
            // Partly moved: both places are shown as they are.
            if (m_pBar) m_pBar->OnRefresh();
            return;
        }
    }
    // Both paths were taken while `dragged` was still alive. Once it is deleted, the folder is
    // found again by path alone.
    NotifyPathMoved(orv::ToStdString(from), orv::ToStdString(to));
    if (m_pBar) m_pBar->FolderMoved(from, to);
    // The moved folder is read again under its new parent. A target that held no folder had no
    // expand button, and the view does not open such an item: it learns first that it has one.
    DeleteItemAndChildren(dragged);
    MarkExpandable(target, GetItemPath(target));
    Reexpand(target);
    SelectPath(to, false);
}

void CLibTreeCtrl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setFocus();
        if (QTreeWidgetItem* item = itemAt(event->pos())) setCurrentItem(item);
        // The base class is not called, so a right click selects the item but starts no expanding
        // or dragging. The menu comes with its own event and then meets the item under the
        // pointer.
        return;
    }
    QTreeWidget::mousePressEvent(event);
    // Looked up after the base class has handled the press: a click on an expand button may delete
    // and rebuild items, and an earlier pointer could be dead.
    m_hDragItem = event->button() == Qt::LeftButton ? itemAt(event->pos()) : nullptr;
    m_ptPress = event->pos();
    m_bDragging = false;
}

void CLibTreeCtrl::mouseMoveEvent(QMouseEvent* event) {
    if (m_hDragItem && (event->buttons() & Qt::LeftButton)) {
        // The distance is the sum of both directions: with a start distance of 10, 6 right and 4
        // down is enough. Only ordinary folders can be dragged, not libraries or the fixed items.
        // Once a drag runs, the base class gets no more moves, so the selection does not follow
        // the pointer.
        if (!m_bDragging && (event->pos() - m_ptPress).manhattanLength() >= QApplication::startDragDistance() &&
            GetItemKind(m_hDragItem) == lib::kKindFolder) {
            m_bDragging = true;
            setCursor(Qt::DragMoveCursor);
        }
        if (m_bDragging) {
            SetDropHighlight(itemAt(event->pos()));
            return;
        }
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CLibTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bDragging) {
        // The drag state, cursor and highlight are reset before DropFolder, which can open message
        // boxes and so let other events in.
        m_bDragging = false;
        unsetCursor();
        QTreeWidgetItem* target = itemAt(event->pos());
        SetDropHighlight(nullptr);
        DropFolder(m_hDragItem, target);
        m_hDragItem = nullptr;
        return;
    }
    m_hDragItem = nullptr;
    QTreeWidget::mouseReleaseEvent(event);
}

// The base class is left out, since its own double-click handling would toggle the node a second
// time. Opening goes through Reexpand, which reads the folder from disk.
void CLibTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = itemAt(event->pos());
    if (!item || item == m_hTopItem) return;
    if (GetItemKind(item) == lib::kKindLibrary) {
        if (m_pBar) m_pBar->OpenSelectedLibrary();
        return;
    }
    if (item->isExpanded()) item->setExpanded(false);
    else Reexpand(item);
}

void CLibTreeCtrl::contextMenuEvent(QContextMenuEvent* event) {
    if (m_pBar) m_pBar->ShowTreeMenu(event->globalPos());
}

void CLibTreeCtrl::focusInEvent(QFocusEvent* event) {
    if (m_pBar) m_pBar->m_nActivePane = 0;
    QTreeWidget::focusInEvent(event);
}

// Files from other programs: into the node under the pointer (a folder's copy, a library's
// cursors), as the program's own drags go.
void CLibTreeCtrl::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag with URLs is taken here whatever lies under the pointer, because Qt sends no move
    // events for a drag refused on entry. dragMoveEvent then judges each node.
    if (event->mimeData()->hasUrls()) AnswerDrop(event, true);
}

void CLibTreeCtrl::dragMoveEvent(QDragMoveEvent* event) {
    const QTreeWidgetItem* node = itemAt(event->position().toPoint());
    const int kind = node ? GetItemKind(node) : lib::kKindNone;
    // A copy is what the drop would do.
    AnswerDrop(event, event->mimeData()->hasUrls() && node && kind != lib::kKindTop && kind != lib::kKindTrash);
}

void CLibTreeCtrl::dropEvent(QDropEvent* event) {
    QTreeWidgetItem* node = itemAt(event->position().toPoint());
    const int kind = node ? GetItemKind(node) : lib::kKindNone;
    if (!node || kind == lib::kKindTop || kind == lib::kKindTrash || kind == lib::kKindNone || !m_pBar) {
        QApplication::beep();
        return AnswerDrop(event, false);
    }
    // URLs that are not local files are left out, so the list may be shorter than what was
    // dropped, or empty.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << orv::ToQString(orv::LocalFilePath(url));
    // The drop is carried out first, and its result decides what the source program is told.
    AnswerDrop(event, m_pBar->DropFilesOnNode(GetItemPath(node), kind, paths));
}
