#pragma once
// CLibTreeCtrl: the librarian's folder pane. The top item, the librarian root with its folders
// and cursor libraries, and Deleted Items. Folders are read from disk at each expansion; an item's
// path comes from its labels, so labels always equal the names on disk. Label edits make new
// folders and libraries and rename them; folders are dragged onto other folders.

#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidget>

#include <functional>

#include "ui/DragRecord.h"

class CLibraryBar;

class CLibTreeCtrl : public QTreeWidget, public CDropTarget {
public:
    explicit CLibTreeCtrl(CLibraryBar* bar, QWidget* parent = nullptr);
    ~CLibTreeCtrl() override;

    // Drags of files onto its nodes.
    uint32_t identify(int message) const override {
        return message == VTM_IDENTIFYTREE ? DropAnswer::kLibrarianTree : 0;
    }

    bool BuildTree();
    int FillFolder(QTreeWidgetItem* parent, const QString& folder);
    static bool HasLibraries(const QString& folder);
    void MarkExpandable(QTreeWidgetItem* item, const QString& folder);
    void RefreshExpandable(QTreeWidgetItem* item, const QString& folder);
    int DeleteChildren(QTreeWidgetItem* item);
    int DeleteItemAndChildren(QTreeWidgetItem* item);
    static bool IsDescendantOf(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor);
    // Re-reads a folder item's children (collapsed and expanded again).
    void Reexpand(QTreeWidgetItem* item);

    int GetItemKind(const QTreeWidgetItem* item) const;
    int GetSelectedItemKind() const;
    QString GetItemPath(const QTreeWidgetItem* item) const;
    QString GetSelectedPath() const;
    // The folder of Deleted Items, whether the tree shows it or not (something else may have its
    // name).
    QString TrashFolderPath() const { return TrashFolderOf(m_strRootFolder); }
    static QString TrashFolderOf(QString root);
    QString GetSelectedText() const;
    QTreeWidgetItem* SelectedItem() const { return currentItem(); }
    QTreeWidgetItem* TopItem() const { return m_hTopItem; }
    QTreeWidgetItem* RootItem() const { return m_hRootItem; }
    QTreeWidgetItem* TrashItem() const { return m_hTrashItem; }
    QTreeWidgetItem* ItemOfIndex(const QModelIndex& index) const { return itemFromIndex(index); }
    QModelIndex IndexOfItem(const QTreeWidgetItem* item) const { return indexFromItem(item); }

    // Selects the item of a path below the root (the root when the path leaves the tree), or
    // Deleted Items for its folder.
    QTreeWidgetItem* SelectPath(const QString& path, bool expand);
    void SelectFolderByName(const QString& name);

    // New Folder / New Cursor Library: a new item in edit mode; the folder or library is made
    // when its label edit ends.
    void InsertNewItem(bool library);
    bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
    bool IsNewItemPending() const { return m_bNewFolderPending || m_bNewLibraryPending; }
    // Rename of the selected item by editing its label.
    void StartRename();

    void SetDropHighlight(QTreeWidgetItem* item);
    QTreeWidgetItem* DropHighlight() const { return m_hDropHighlight; }

    // Ends a label edit as the user's Enter would (tests, and Enter/Esc of the editor).
    void EndLabelEdit(QTreeWidgetItem* item, const QString* text);
    QString m_strRootFolder;  // without the trailing '/'
    // The libraries' icon file "_tmp_cul.ico" in the temporary folder; empty when it could not be
    // written (the libraries then show the system's icon).
    QString m_strLibraryIconFile;
    bool m_bBuilding = false;
    bool m_bNewFolderPending = false;
    bool m_bNewLibraryPending = false;

    // A folder drag onto another item (the mouse release of a drag), public for tests.
    void DropFolder(QTreeWidgetItem* dragged, QTreeWidgetItem* target);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    friend class CLibTreeDelegate;
    QTreeWidgetItem* AddItem(QTreeWidgetItem* parent, const QString& label, const QIcon& icon);
    void OnExpanded(QTreeWidgetItem* item);
    void OnCollapsed(QTreeWidgetItem* item);
    void OnSelectionChanged();
    void BeginEdit(QTreeWidgetItem* item);
    void RemoveNewItem(QTreeWidgetItem* item);
    // The label before the edit again; `why`, when given, is said.
    void RevertLabel(QTreeWidgetItem* item, const QString& why = {});
    // A new item whose folder or library could not be made goes, and `why` is said.
    void RefuseNewItem(QTreeWidgetItem* item, const QString& why);
    void EndNewItem(QTreeWidgetItem* item, const QString& text);
    void EndRename(QTreeWidgetItem* item, const QString& text);
    QIcon FolderIcon(const QString& path) const;
    QIcon LibraryIcon(const QString& path) const;

    void WriteLibraryIconFile();

    CLibraryBar* m_pBar;
    QIcon m_libraryIcon;
    QTreeWidgetItem* m_hTopItem = nullptr;
    QTreeWidgetItem* m_hRootItem = nullptr;
    QTreeWidgetItem* m_hTrashItem = nullptr;
    QTreeWidgetItem* m_hDropHighlight = nullptr;
    // The label before the edit, and whether the edit was committed.
    QTreeWidgetItem* m_pEditItem = nullptr;
    QString m_strPrevLabel;
    bool m_bEditCommitted = false;
    // Folder drag.
    QTreeWidgetItem* m_hDragItem = nullptr;
    QPoint m_ptPress;
    bool m_bDragging = false;
};
