#pragma once
// CExplorerListCtrl: the thumbnail list that the explorer (and later the search results and the
// librarian) embed. One model, one selection model shared by a list view (thumbnails, icons,
// list) and a tree view (details). Thumbnails are built by worker threads; each tick of the
// owner applies finished ones and queues more, selected items first, then visible ones.

#include <QElapsedTimer>
#include <QListView>
#include <QTimer>
#include <QStackedLayout>
#include <QTreeView>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "browse/ExplorerFill.h"
#include "browse/ui/ExplorerDrag.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ThumbnailWorkers.h"
#include "fullscreen/ViewerItemList.h"
#include "ui/DragRecord.h"

class CExplorerListCtrl;

// What the list asks of the window that owns it.
class IExplorerListOwner {
public:
    virtual ~IExplorerListOwner() = default;
    // The folder the owner shows (change lines are relative to it).
    virtual std::string GetListOwnerFolder() const = 0;
    // An item was opened (double click, Enter).
    virtual void OnListItemOpened(const CExplorerElement& element) = 0;
    // A double click on an item of the list; by default the item opens.
    virtual void OnListItemActivated(const CExplorerElement& element) { OnListItemOpened(element); }
    // The list took the focus.
    virtual void OnListFocused() {}
    // Files were copied into the shown folder (a drop): the owner looks at its folder again.
    virtual void OnFilesAdded() {}
    // Drags: who owns the list (explorer lists answer the identify message as explorers, the
    // librarian's as the librarian, search results not at all).
    virtual DragSourceKind ListOwnerKind() const { return DragSourceKind::explorer; }
    // Copies (copy) or moves the list's selected items into a folder: a drop of them elsewhere.
    virtual void CopySelectionToFolder(const std::string& /*folder*/, bool /*copy*/, bool /*renameOnCollision*/) {}
    // Selected folders as last counted (folders never go into the librarian).
    virtual int SelectedFolderCount() const { return 0; }
    // Files dropped from other programs: the owner may refuse the drop (false) or keep only the
    // paths it takes.
    virtual bool FilterDroppedFiles(std::vector<std::string>& /*paths*/) { return true; }
};

class CExplorerListCtrl : public QWidget, public CDropTarget, public CViewerItemList {
public:
    explicit CExplorerListCtrl(IExplorerListOwner* owner, QWidget* parent = nullptr);
    ~CExplorerListCtrl() override;

    // Settings copies (section "specs").
    int m_nSortBy = 0;
    int m_nSortOrder = 0;
    int m_nSortColumn = -1;
    int m_bAutoPreview = 1;
    int m_bPreviewSelection = 0;
    int m_bThumbnailsDone = 0;
    int m_bHideNoCursorPrograms = 0;
    int m_bSearchList = 0;  // a search results list: its sort is never stored
    ExplorerFillOptions m_fill;
    std::string m_strCurrentFolder;

    void SetViewMode(int mode);
    // Grid lines of the details mode.
    void SetShowGrid(bool show);
    bool ShowGrid() const { return m_bShowGrid; }
    int ViewMode() const { return m_nViewMode; }

    // Renames in place with the whole label selected (the Rename command; a click on the label
    // leaves the extension out).
    void EditLabel(int row);
    bool EditsWholeLabel() const { return m_bEditWholeLabel; }

    // Returns 0, or the reason the folder could not be read (the list then holds at most the
    // parent item).
    int FillFromFolder(const std::string& folder, bool addParent);
    // One item per path that still exists, in order (search results).
    void FillFromFileList(const std::vector<std::string>* paths);
    bool ApplyFolderChanges(const std::vector<std::string>& lines);
    // The rows of these files read again from the disk (another program rewrote them), their
    // thumbnails made anew; files gone keep their rows. True when a row was read again.
    bool ReadRowsAgain(const std::vector<std::string>& paths);
    // Removes these rows (any order), neighbouring ones in one go, the views repainted once.
    void RemoveRows(std::vector<int> rows);
    // One tick: applies finished thumbnails and queues more. True while work remains.
    bool LoadNextThumbnail();
    void Resort();
    void SetSortOrder(int column, int direction, bool sortNow);
    void OnColumnClick(int column);

    CExplorerListModel* Model() const { return m_pModel; }
    QItemSelectionModel* SelectionModel() const { return m_pSelection; }
    QAbstractItemView* CurrentView() const;
    QListView* ListView() const { return m_pListView; }
    QTreeView* DetailsView() const { return m_pDetailsView; }
    // Rows of the selected items, ascending. Read from the selection's ranges once per change of
    // the selection or of the rows, so that reading it costs nothing more until the next change.
    const std::vector<int>& SelectedRowList() const;
    std::vector<int> SelectedRows() const { return SelectedRowList(); }
    bool IsRowSelected(int row) const;
    // Selects the rows whose element `keep` takes (told whether it is selected now) and no other,
    // neighbouring rows as one range.
    void SelectRowsWhere(const std::function<bool(const CExplorerElement&, bool selected)>& keep);
    void SelectRow(int row, bool focus);
    int FindRowByName(const std::string& name) const;
    // A name is being edited in place.
    bool IsEditingName() const;
    // A click on the selected name waits for the double click's delay before it renames; a
    // context menu or the keyboard going elsewhere meanwhile drops it.
    void CancelRenameClick();
    // A rename refused with a message: the message took the keyboard from the editor, which then
    // closed without handing it back, so the list takes it once the edit is over.
    void TakeFocusAfterRefusedRename();
    // What a typed name leads to (a refusal, a question) once the editor's commit is over: the
    // commit holds the editor, and a message's loop run inside it can close and delete the editor
    // (a second commit, as Enter's, queued). The list then takes the focus.
    void AfterRenameEdit(std::function<void()> then);
    // Files dropped from other programs: copied into the shown folder, renamed on collision.
    // True when anything was copied in.
    bool DropFiles(const std::vector<std::string>& paths);

    IExplorerListOwner* Owner() const { return m_pOwner; }

    // The program's own drag of the selected items (see ExplorerListDrag.cpp).
    uint32_t identify(int message) const override;
    bool IsDragging() const { return m_bDragging; }
    // Row under a point of the shown view's viewport, -1 for none.
    int ItemFromPoint(const QPoint& viewportPoint) const;
    // The row painted with the drop highlight, -1 for none.
    void SetDropHighlight(int row);
    int DropHighlight() const { return m_nDropHighlightRow; }
    // Paths of the selected items without the parent-folder item.
    std::vector<std::string> SelectedPaths() const;

    // The full-screen viewer steps through the list's files.
    int ViewerItemCount() const override;
    QString ViewerItemPath(int index) const override;
    bool ViewerItemIsFile(int index) const override;
    QRect ViewerItemIconRect(int index) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // Names and columns follow the kind of list: a librarian folder, its Deleted Items, search
    // results (with their Location) or an explorer folder.
    void ApplyFlavour();
    // After rows were replaced or removed: queued thumbnails forgotten, the order and the
    // thumbnail pass made again.
    void RowsChanged();
    // A fill has read `entries` entries: the busy animation shows from the 50th on.
    void StepBusyAnimation(size_t entries);
    void QueueThumbnails();
    void ApplyFinishedThumbnails();
    bool IsQueuable(int row) const;
    void SaveSortSettings() const;
    bool BeginDrag();
    void DragMove(const QPoint& globalPos, bool ctrl);
    void ShowDragCursor();
    void DragDrop();
    void EndDrag();
    bool FilterDragEvent(QEvent* event);
    // The name's part of an item (renaming starts from a click there, never from the picture).
    QRect ItemLabelRect(int row) const;
    // Clicks on the name of the one selected item rename it, unless a double click or a drag follows.
    void TrackRenameClick(QEvent* event);

    IExplorerListOwner* m_pOwner;
    CExplorerListModel* m_pModel;
    QItemSelectionModel* m_pSelection;
    QListView* m_pListView;
    QTreeView* m_pDetailsView;
    QStackedLayout* m_pStack;
    class CBusyAnimation* m_pBusy;
    int m_nViewMode = 0;
    std::unique_ptr<CThumbnailWorkers> m_pWorkers;
    uint64_t m_nGeneration = 1;
    std::set<uint64_t> m_queued;
    std::map<uint64_t, qint64> m_retryAt;  // files another program was writing
    QElapsedTimer m_clock;
    // Drag.
    bool m_bDragging = false;
    int m_nDragTimer = 0;
    int m_nPressRow = -1;
    bool m_bPressOnSelection = false;
    QPoint m_pressPoint;
    QWidget* m_pGrabber = nullptr;
    int m_nDropHighlightRow = -1;
    bool m_bShowGrid = true;
    bool m_bEditWholeLabel = false;
    // Rename by a click on the name.
    bool m_bRenameClick = false;
    int m_nRenameRow = -1;
    QTimer* m_pRenameTimer = nullptr;
    // The selected rows as last read, and each row's mark.
    mutable std::vector<int> m_selectedRows;
    mutable std::vector<char> m_selectedMarks;
    mutable bool m_bSelectionRead = false;
};
