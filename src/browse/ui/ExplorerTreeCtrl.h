#pragma once
// CExplorerTreeCtrl: the folder tree of the File Browser, a lazy model of our own. Top level:
// Home, the Desktop, Documents and Pictures folders, Computer (/) and the mounted volumes. A
// tree path joins the display names from a top item down with "/".

#include <QFileSystemWatcher>
#include <QSet>
#include <QStandardItemModel>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

#include "ui/DragRecord.h"

class CExplorerTreeCtrl : public QTreeView, public CDropTarget {
public:
    static constexpr int PathRole = Qt::UserRole + 1;

    explicit CExplorerTreeCtrl(QWidget* parent = nullptr);

    // Rebuilds the top levels.
    void FillTreeRoot();
    // Selects the folder (expanding the items down to it) under the top item that holds it
    // best; false when no top item holds it.
    bool SelectPath(const QString& folder);
    // Selects by a tree path; false when a name on the way is missing.
    bool SelectTreePath(const QString& treePath, bool expand);

    QString SelectedFolder() const;
    QString SelectedTreePath() const;
    QString SelectedName() const;
    // The selected item is a top-level one (it has no parent item).
    bool SelectedIsTopLevel() const;
    // The point (in the viewport) lies on an item's name (the row right of its icon), not on its
    // icon.
    bool IsOnLabel(const QPoint& point) const;

    // New Folder: a temporary item "New folder" under the selected item, edited at once; the
    // folder is made when the editing ends with a name, and `onNewFolder` gets its path. False
    // when no item is selected.
    bool BeginNewFolder();
    bool IsNewFolderPending() const { return m_pNewItem != nullptr; }
    std::function<void(const QString& path)> onNewFolder;

    // Rename of the selected folder by editing its label (not a top-level item); the folder is
    // renamed when the editing ends with another name, never over an existing entry, and
    // `onRenamed` gets both paths.
    bool BeginRename();
    // A new folder's name or a rename is being typed.
    bool IsEditingName() const { return m_pNewItem || m_pRenameItem; }
    std::function<void(const QString& oldPath, const QString& newPath)> onRenamed;

    // The children of the filled items of that folder follow what the disk now holds; the other
    // items, the open branches and the selection stay.
    void FolderChanged(const QString& path);

    // Called when the selected folder changes.
    std::function<void()> onSelectionChanged;
    std::function<void()> onFocused;
    // Local files dropped from other programs (handed to the list, which copies them into the
    // folder it shows).
    // Files of another program's drop: true when anything was copied.
    std::function<bool(const std::vector<std::string>& paths)> onFilesDropped;

    // Drags of files onto its nodes.
    uint32_t identify(int message) const override {
        return message == VTM_IDENTIFYTREE ? DropAnswer::kExplorerTree : 0;
    }
    void SetDropHighlight(const QModelIndex& node);
    QModelIndex DropHighlight() const { return m_dropHighlight; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void updateGeometries() override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Populate(QStandardItem* item);
    // The child of a filled item by its folder name; null when no such folder exists.
    QStandardItem* ChildFolder(QStandardItem* item, const QString& name);
    QStandardItem* AddFolderItem(QStandardItem* parent, const QString& name, const QString& path);
    // The selected folder is brought into sight, and kept there whenever the tree is laid out
    // again (the window may get its size late), until the user scrolls or clicks the tree.
    void ScrollToSelected();
    void StopFollowingSelected() { m_bFollowSelected = false; }

    void EndNewFolder();
    void EndRename();
    void EndEditing();

    QStandardItemModel* m_pModel;
    // Folders whose items were filled, watched for folders that other programs make or remove.
    QFileSystemWatcher m_watch;
    QSet<QString> m_changedFolders;
    QPersistentModelIndex m_dropHighlight;
    QStandardItem* m_pNewItem = nullptr;
    QStandardItem* m_pRenameItem = nullptr;
    QString m_strRenameOld;
    bool m_bNewFolderCommitted = false;
    bool m_bFollowSelected = false;
    bool m_bFollowPending = false;
};
