#pragma once
// CLibraryBar: the docked librarian. A folder pane (CLibTreeCtrl) and an item pane that shows the
// selected folder's thumbnails (CExplorerListCtrl) or the selected library's cursors
// (CIconListBox), each under its toolbar, side by side when the bar is at least as wide as tall
// and stacked otherwise. The idle step follows the tree selection with a short delay, fills the
// pane and keeps it current with the folder watch; a library's cursors are edited in place and
// written back when the library is left, on Save Now and at exit.

#include <QPointer>
#include <QSplitter>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/LibrarianBarBase.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "cursor/ui/CursorContainer.h"
#include "librarian/core/LibrarianIdle.h"
#include "librarian/core/LibrarianStatus.h"
#include "library/ModuleCursors.h"
#include "platform/Document.h"

class CEmbeddedToolBar;
class CFolderWatch;
class CListChanges;
class CIconListBox;
class CLibTreeCtrl;
class QDockWidget;
class QMdiArea;

class CLibraryBar : public CLibrarianBarBase, public CCursorContainer, public IExplorerListOwner {
public:
    explicit CLibraryBar(QWidget* parent = nullptr);
    ~CLibraryBar() override;

    // ----- CLibrarianBarBase
    QWidget* ThumbnailList() const override;
    QWidget* FolderTree() const override;
    QWidget* CursorList() const override;
    void IdleStep() override;
    void UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) override;
    void GoToFolder(const QString& folder) override;
    void NoteSettings() override;
    int GetTreeItemKind(const QModelIndex& node) const override;
    int GetSelectedItemKind() const override;
    QString GetTreeItemPath(const QModelIndex& node) const override;
    void SetTreeDropHighlight(const QModelIndex& node) override;
    QString CurrentFolder() const override;
    bool IsLibraryShown() const override { return m_nLibraryShown != 0; }
    QString ShownLibraryPath() const override { return m_nLibraryShown == 1 ? m_strLibraryPath : QString(); }
    void AddToLibrarian() override;
    // The item list's selection dropped on a folder (copy or move, with the ".ii" files while
    // the folder lies in the librarian) or on Deleted Items.
    void TransferSelectedItems(const QString& folder, bool copy, bool renameOnCollision) override;
    void DeleteSelectedItems() override;
    void ReloadIfShowing(const QString& path) override;
    void LibraryFileWritten(const QString& path) override;
    QString GetSelectedText() const override;
    bool IsLibraryOpenInWindow() const override { return IsLibraryOpenInWindow(QString()); }
    bool HoldsUnsavedLibrary(const QString& path) const override;
    CCursorContainer* AddCursorToShownLibrary(const QString& file, const QString& name, int& item) override;

    // ----- CCursorContainer
    Kind GetContainerKind() const override { return Librarian; }
    void CopyItemImages(int item, CursorObjectList& formats, QString* name) override;
    bool ReplaceCursor(int item, CCursorDoc* document) override;
    QString GetContainerTitle() const override { return GetSelectedText(); }

    // ----- IExplorerListOwner
    std::string GetListOwnerFolder() const override;
    // Enter and the double click: Restore in Deleted Items, into a folder, or the file opened
    // (full screen while Auto Full Screen is on).
    void OnListItemOpened(const CExplorerElement& element) override;
    void OnListFocused() override { m_nActivePane = 1; }
    void OnFilesAdded() override;
    DragSourceKind ListOwnerKind() const override { return DragSourceKind::librarian; }
    int SelectedFolderCount() const override;
    // Files dropped from other programs: none on the top item or in Deleted Items; only files of
    // a known kind, never folders.
    bool FilterDroppedFiles(std::vector<std::string>& paths) override;

    // The in-place rename of an item of the list: its ".ii" goes along; false keeps the editor's
    // old name (a clash, a bad name, a failed rename).
    bool RenameListItem(int row, const QString& text);
    // Renames a listed item and says why when it cannot, at once or (`inEdit`) once the name's
    // editor is done; the new path, or empty.
    std::string RenameListEntry(const std::string& oldPath, bool folder, const std::string& newName, bool inEdit);
    // A file of the list opened as a document, never full screen.
    void OpenItemDocument(const CExplorerElement& element);

    // ----- browsing
    // Shows a path in the item pane: empty clears it, a .cul shows its cursors, anything else
    // the folder. False when leaving a modified library was cancelled.
    bool ShowLibrary(const QString& path);
    void SwitchListMode();
    void OnRefresh();
    void StartFolderWatch(const QString& path);
    void StopFolderWatch();
    // A rename made here: the folder watch does not report it back as a deletion and a new item.
    void NoteRenamedEntry(const std::string& oldName, const std::string& newName);
    bool IsLibraryOpenInWindow(const QString& path) const;
    // Reads the cursors of a library node that cursors are about to go into; false, said with
    // why, when it is open in a window or cannot be read whole (writing it would lose the rest).
    bool ReadLibraryTarget(const QString& library, IconGroupArray& existing) const;

    // ----- library mode
    // Asks (1228, 1229) and writes before the shown library is left; false when cancelled or
    // when the write failed (the library then stays modified, unless the user, asked, leaves it
    // without the changes).
    // `keptOnNo`: a No to "Save Changes?" leaves the edits in the list (for a caller that drops
    // them only once the library has gone) and is told there.
    bool SaveLibraryChanges(bool reset, bool* keptOnNo = nullptr);
    // The cursor windows linked to the shown library close, asked first (1228) whether the
    // edited ones write back; false when cancelled.
    bool SaveLibraryDocsPrompt(bool* windowsSaved = nullptr) override;
    // The same without questions (Save Now, the exit, a new library).
    bool SaveLibraryChangesQuietly();
    bool SaveShownLibraryForClose(bool exiting) override;
    bool SaveShownLibraryChanges() override;
    bool IsLibraryModified() const { return m_bLibraryModified; }
    void SetLibraryModified(bool modified) { m_bLibraryModified = modified; }
    void OpenSelectedLibrary();
    bool CloseLibrariesForRename(const QString& /*folder*/) { return true; }
    // A folder moved from `from` to `to`: the shown paths below it follow.
    void FolderMoved(const QString& from, const QString& to);
    // The shown library read as one (an unreadable file takes no drops).
    bool IsLibraryReadable() const { return m_bLibraryReadable; }
    void InsertLibraryCursor(CCursorDoc* document, int* position);
    // Cursors renamed in the list: the windows that edit them take the new names now (the
    // active one is not activated again, which is where a window otherwise follows its item).
    void LinkedWindowsFollowNames();

    // ----- folder commands
    // Writes Deleted Items' icon for its state; empty, or why its desktop.ini was not written. The updates that follow deletions and restores say nothing of that (the
    // next change writes it again); Change Icon says why.
    std::string UpdateTrashIcon();
    // "The icon of <folder> could not be changed" with the reason.
    void SayFolderIconRefused(const QString& folder, const std::string& why);
    void OnParentFolder();
    void OnGoBack();
    void OnGoForward();
    // The tree's context menu: Deleted Items has its own.
    void ShowTreeMenu(const QPoint& global);
    // The item list's context menu: pop-up 14 in Deleted Items, else 13.
    void ShowListMenu(const QPoint& global);

    // ----- layout
    bool IsWideLayout() const { return m_bWideLayout; }
    QSplitter* Splitter() const { return m_pSplitter; }
    // Side by side when at least as wide as tall; the stored separator is clamped to the panes.
    static bool WideLayoutFor(const QSize& size) { return size.width() >= size.height(); }
    static int ClampSeparator(int position, int extent);

    // The pieces, for the commands and the tests.
    CLibTreeCtrl* Tree() const { return m_pTree; }
    CExplorerListCtrl* FileList() const { return m_pFileList; }
    // Files of another program dropped on a tree node: copied into its folder, or their cursors
    // put in front of its library's.
    // Files of another program's drop onto a tree node: true when anything was copied or read in.
    bool DropFilesOnNode(const QString& nodePath, int kind, const QStringList& paths);
    CIconListBox* Cursors() const { return m_pCursorList; }
    CEmbeddedToolBar* ItemToolBar() const { return m_pToolBar2; }
    const orv::librarian::CLibrarianHistory& History() const { return m_history; }
    const QString& ShownPath() const { return m_strCurrentPath; }
    int LibraryShownState() const { return m_nLibraryShown; }
    // Changes of the shown folder seen while a name was typed, applied once the edit ends.
    const std::vector<std::string>& HeldFolderChanges() const { return m_astrHeldChanges; }
    // The idle clock (milliseconds, wrapping); tests set their own.
    std::function<uint32_t()> m_fnClock;

    // Members the tree and the commands share (as the bar's own state).
    QString m_strCurrentPath = QStringLiteral("@");
    QString m_strNewLibraryPath;
    QString m_strLibraryPath;
    QString m_strLibraryName;
    QString m_strSelectAfterFill;
    QString m_strSnapshotTitle;  // the main title last confirmed in a list snapshot
    int m_nActivePane = 1;
    orv::librarian::CReloadRequest m_reload;

    // Selects (or deselects) the files whose names match; "No Match Found." when none does.
    bool ApplyPattern(const QString& pattern, bool select, bool replace);
    // Runs a key of one of the panes; true when it was consumed.
    bool HandleKey(QObject* pane, int key, Qt::KeyboardModifiers modifiers);
    // What a key of the bar's table does in a pane; a consumed key goes no further (the frame's
    // menu keys never see it).
    struct BarKey {
        std::function<void()> run;
        bool consumed = false;
    };
    BarKey KeyAction(QObject* pane, int key, Qt::KeyboardModifiers modifiers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreatePanes();
    void RegisterCommands();
    void RegisterFolderCommands();
    void RegisterLibraryCommands();
    void RegisterListCommands();
    void SelectListRows(const std::function<bool(const CExplorerElement&, bool selected)>& keep);
    void SelectByPattern(bool select);
    void ApplyLayout();
    void LoadItemToolbar(bool library);
    void RecordHistoryAndWatch();
    void ApplyFolderChanges();
    bool AnyChangedTreeEntry(const std::vector<std::string>& lines) const;
    // Writes the list over the shown library's file. A file newer than the list is asked about
    // first; `closing` (a close goes on after this) asks with Yes, No and Cancel, and `declined`
    // then tells its No (the file stays, the changes go) from a Cancel or a failure.
    bool WriteShownLibrary(bool* declined = nullptr, bool closing = false);
    // Dialog 1228 about the modified cursor windows of the shown library: Yes, No or Cancel; No
    // without asking when none is modified, Yes when the setting asks nothing.
    int AskAboutLinkedWindows(QMdiArea* area);
    // Reads the shown library's file into the cursor list (its edits dropped).
    void ReadShownLibraryList();
    // Asked before the list writes over a save made in a library window (`byWindow`) or by
    // another program: what differs and where, and what each answer loses. IDYES, IDNO or
    // IDCANCEL; `closing` offers Cancel (the default), otherwise No is the default and keeps all.
    int AskOverwriteNewerLibrary(bool byWindow, bool closing);
    void FocusItemList();
    bool IsPane(const QObject* watched) const;
    // A view of the item list or its viewport.
    bool IsItemListPart(const QObject* watched) const;
    void SendFrameCommand(int id);
    // The number of cursors inserted.
    int InsertCursorsFromFiles(const QStringList& files, int index);
    bool AddCursorsToLibraryFile(const QString& library, const QStringList& files);
    void AddListCursors(bool toTree);
    void OnNewItem(bool library);
    void OnDeleteFolder();
    void OnChangeFolderIcon();

    CLibTreeCtrl* m_pTree = nullptr;
    CExplorerListCtrl* m_pFileList = nullptr;
    std::unique_ptr<CListChanges> m_pFolderChanges;  // the list's rows or selection changed
    FolderStatusCounts m_folderCounts;  // the status counts as last counted
    CIconListBox* m_pCursorList = nullptr;
    CEmbeddedToolBar* m_pToolBar1 = nullptr;
    CEmbeddedToolBar* m_pToolBar2 = nullptr;
    QSplitter* m_pSplitter = nullptr;
    QWidget* m_pTitle = nullptr;
    QPointer<QDockWidget> m_pDock;

    int m_nLibraryShown = -1;
    bool m_bLibraryModified = false;
    bool m_bLibraryReadable = true;
    // The shown library's file was written by a library window since the list was read, while
    // the list held unsaved work: writing the list over it asks first.
    bool m_bLibraryStale = false;
    // The shown library's file as the list was read from or last written to it.
    DiskFileStamp m_libraryStamp;
    bool m_bClosing = false;
    bool m_bSavingQuietly = false;
    bool m_bWideLayout = true;
    orv::librarian::CLibrarianHistory m_history;
    // Folder watch: the worker's lines wait under its own lock; the bar takes them at idle.
    std::unique_ptr<CFolderWatch> m_pWatch;
    // Changes seen while a name is typed in the list, applied once the edit ends.
    std::vector<std::string> m_astrHeldChanges;
    bool m_bFolderChanged = false;
    bool m_bRefreshPending = false;
    unsigned m_nIdleTicks = 0;
};

// The bar main() registers: RegisterLibrarianBar(NewLibraryBar).
CLibrarianBarBase* NewLibraryBar(QWidget* parent);
