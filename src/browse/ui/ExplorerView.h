#pragma once
// The File Browser window: CExplorerDoc (the folder shown, nothing read or written) and
// CExplorerView (the folder tree beside the thumbnail list, the delayed fill, the folder watch,
// the back and forward history). RegisterExplorerKind() puts them in the shell's fourth template.

#include <QElapsedTimer>
#include <QImage>
#include <QSplitter>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "app/ShellView.h"
#include "browse/ListedEntries.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerTreeCtrl.h"
#include "browse/ui/FolderWatch.h"
#include "browse/ui/ThumbnailPrint.h"
#include "platform/Document.h"

class CListStatusTexts;
class QMimeData;
class QPrinter;

class CExplorerDoc : public CDocument, public CShellDocInfo {
public:
    bool OnOpenDocument(const QString& path) override;
    // Stores the folder and names the window after it; never reaches the recent-file list.
    void SetPathName(const QString& path, bool addToMRU = true) override;
    void SetFolder(const QString& path) { m_strFolder = path; }
    const QString& Folder() const { return m_strFolder; }

private:
    QString m_strFolder;
};

// What the librarian asks a hidden File Browser window to print (read when the view is made
// while g_bPrintOnlyFrame is set): its folder, the names of the items to select, the sheet
// layout and whether only the selection prints. Emptied when taken.
struct ExplorerPrintRequest {
    QString folder;
    QStringList names;
    int layout = 1;
    bool selectionOnly = false;
};
extern ExplorerPrintRequest g_explorerPrintRequest;

class CExplorerView : public CView, public CShellView, public IExplorerListOwner {
public:
    CExplorerView();
    ~CExplorerView() override;

    // CView
    void OnInitialUpdate() override;
    // CShellView
    ShellViewKind GetShellViewKind() const override { return ShellViewKind::explorer; }
    // The status bar's fourth pane shows the progress while thumbnails are still being built.
    bool IsAutoPreviewOn() const override { return m_wndList->m_bAutoPreview && !m_wndList->m_bThumbnailsDone; }
    void UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) override;
    void IdleStep() override { OnIdle(); }
    // Reorganize Desktop: the window's band cell (ExplorerArrangement.h).
    void PlaceFrame(bool activate) override;
    // The folder shown (the Recently Used box and Add to Favorites take it).
    QString CurrentLocation() const override { return m_strShownFolder; }
    // IExplorerListOwner
    std::string GetListOwnerFolder() const override;
    void OnListItemOpened(const CExplorerElement& element) override;
    void OnListItemActivated(const CExplorerElement& element) override;
    void OnListFocused() override { m_nActivePane = 1; }
    void OnFilesAdded() override { m_pWatch->RequestCheck(); }
    void CopySelectionToFolder(const std::string& folder, bool copy, bool renameOnCollision) override;
    int SelectedFolderCount() const override { return m_nSelFolders; }

    bool OnIdle();
    void OnRefresh();
    void OnGoBack();
    void OnGoForward();
    void CountSelection();
    // File commands.
    void OnSelectAll();
    void OnUnselectAll();
    void OnInvertSelection();
    void OnRename();
    bool RenameListItem(int row, const QString& text);
    void OnDelete();
    void PutFilesOnClipboard(bool cut);
    void OnEditPaste();
    static bool ClipboardHasFiles();
    bool OnlyFilesSelected() const;
    std::vector<const CExplorerElement*> SelectedElements(bool withParent) const;
    // Selection by pattern, the batch rename and the shell-like commands (ExplorerMoreCommands.cpp).
    void OnSelectByPattern();
    void OnUnselectByPattern();
    void OnSelectAllItems();
    void FocusList();
    void OnBatchRename();
    // The batch rename once its question is answered: the entries taken before it, numbered in
    // the shown folder; those gone meanwhile are named, the rows of the others take their names.
    void RenameListedAsSeries(const std::vector<ListedEntry>& entries, const std::string& base, int width);
    void OnProperties();
    void OnShellOpen();
    void OnCopyPathname();
    void OnOpenWith(int index);
    void OnAddToLibrarian();
    bool CanAddToLibrarian() const;
    void OnDeleteShownFolder();
    void OnOpenItemFullScreen();
    void ShowListMenu(const QPoint& global);
    void ShowTreeMenu(const QPoint& global, bool byMouse = true);
    void ShowSelectionMenu();
    int ActivePane() const { return m_nActivePane; }
    bool m_bAutoFullScreen = false;
    // Display commands.
    void SetDisplayMode(int mode);
    void OnParentFolder();
    void OnOpenItem();
    // Enter in the list: the first selected file full screen with Auto Full Screen, else open.
    void OpenSelectionAsEnter();
    // The list is filled again from the shown folder at the next idle step.
    void RequestRefill();
    void StartFolderWatch(const QString& folder);
    void StopFolderWatch();
    // The watch's changes into the list row by row (and the tree's node of the shown folder read
    // again when subfolders changed).
    void ApplyFolderChanges();
    // The watch found changes the list has not taken yet: while it keeps its rows
    // (FolderChangesOnHold), or of the row whose name is being typed.
    bool FolderChangesHeld() const { return m_bChangesHeld || !m_astrHeldChanges.empty(); }
    // A line names a subfolder of the shown folder, one there now or one the list shows.
    bool NamesSubfolder(const std::vector<std::string>& lines) const;
    // The shown folder as the tree names it (no closing slash).
    QString ShownFolderPath() const;

    CExplorerListCtrl* List() const { return m_wndList; }
    CExplorerTreeCtrl* Tree() const { return m_wndTree; }
    const QString& ShownFolder() const { return m_strShownFolder; }
    const QStringList& History() const { return m_astrHistory; }
    int HistoryPos() const { return m_nHistoryPos; }

    int m_nSelFiles = 0, m_nSelFolders = 0, m_nSelParent = 0;
    // Print-only mode: a hidden window that prints a librarian folder and closes.
    bool IsPrintOnly() const { return m_bPrintOnly; }
    int m_nPrintLayout = 1;
    bool m_bPrintSelection = false;
    // Selects the file items named in the print request, deselects the others.
    void SelectListedItems(const QStringList& names);
    // Create Cursor Snapshot and the batch commands over the selected files (SnapshotCommands.cpp).
    void OnCreateCursorSnapshot();
    std::vector<std::string> SelectedFilePaths() const;
    QString m_strSnapshotTitle;
    // (BatchCommands.cpp)
    void OnBatchCreateImages();
    void OnBatchCreateStaticCursors();
    void OnBatchCreateAnimatedCursors();
    void OnRewriteIcons();
    void OnCreateSitArchive();
    // Thumbnail sheets (ThumbnailPrint.cpp): the file items that print (all or the selection),
    // the options dialog 1335 (false when cancelled or nothing prints), the pages.
    std::vector<const CExplorerElement*> PrintableItems() const;
    bool AskListPrintOptions(bool preview);
    ThumbnailPrintJob ThumbnailJob(bool preview) const;
    int PrintThumbnails(QPrinter& printer, bool preview);
    void OnFilePrint(bool withDialog);

private:
    void OnTreeSelectionChanged();
    void SelectRows(const std::function<bool(const CExplorerElement&, bool selected)>& keep);
    void AddCommands();
    void AddDisplayCommands();
    void AddMoreCommands();
    void AddSnapshotCommands();
    void AddBatchCommands();
    void AddPrintCommands();
    bool HandleViewKey(QKeyEvent* event);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void RecordHistory(const QString& treePath);
    void MoveInHistory(int step);

    QSplitter* m_pSplitter;
    CExplorerTreeCtrl* m_wndTree;
    CExplorerListCtrl* m_wndList;
    QString m_strShownFolder = QStringLiteral("@");
    QString m_strSelFolder, m_strShownTreePath, m_strSelTreePath, m_strShownName, m_strSelName;
    QString m_strItemToSelect;
    // 0 no fill; 1 at the next step; 2 100 ms after the folder change; 3 300 ms after it.
    int m_nFillRequest = 2;
    QElapsedTimer m_fillClock;
    qint64 m_nFillDue = -1;
    int m_nActivePane = 0;
    // The keyboard left the list's name editor for another window: it comes back to the list.
    bool m_bLeftWhileNaming = false;
    int m_nTick = 0;
    // Subfolders of the shown folder were made, removed or renamed: its tree node follows.
    bool m_bTreeRefreshNeeded = false;
    bool m_bChangesHeld = false;
    bool m_bFilledOnce = false;  // the list has shown a folder
    std::vector<std::string> m_astrHeldChanges;  // of the row whose name is being typed
    bool m_bRecountSelection = true;
    bool m_bDestroying = false;
    bool m_bPrintOnly = false;
    QStringList m_astrItemsToSelect;
    bool m_bSelectedIsTop = false;
    QStringList m_astrHistory;
    int m_nHistoryPos = -1;
    bool m_bHistoryMove = false;
    std::unique_ptr<CFolderWatch> m_pWatch;
    std::unique_ptr<CListStatusTexts> m_pStatusTexts;
};

// The text of the explorer's item information (Properties): name, kind, size, dates and access.
QString ExplorerItemInformation(const std::vector<std::string>& paths);

// The explorer's Copy (or Cut) of files: the program's file-list format, the desktop's URLs,
// and a picture for programs that paste images: the one given, else the first file's when it
// is a picture.
void PutExplorerFilesOnClipboard(const std::vector<std::string>& paths, bool cut, const QImage& picture = QImage());
// The paths as the clipboard's text: one path alone, several each followed by "\r\n" (Copy
// Pathname's form); bytes that are not UTF-8 are kept.
void SetPathsText(QMimeData& data, const std::vector<std::string>& paths);
// The files on the clipboard (the program's list, else a file manager's) and whether they were
// cut; only absolute paths are kept, also of entries gone since (the paste names them). False
// when none is left.
bool ReadExplorerFilesFromClipboard(std::vector<std::string>& paths, bool& cut);

// The explorer's Delete of list items, taken as entries before it asks (to the trash; home and
// its parents never); those gone meanwhile are named. True when the user went ahead. The search
// results window uses it too. `owner`: the window asking; a close of it (or of the program) stops
// the delete before its next item.
bool DeleteExplorerItems(QWidget* owner, const std::vector<ListedEntry>& items);

// Replaces the list's selection by the rows `keep` answers true for, and focuses the list.
void SelectListRows(CExplorerListCtrl& list, const std::function<bool(const CExplorerElement&, bool selected)>& keep);

// Select... and Unselect... (dialogs 1368 and 1382) over the file items of a list: a wildcard on
// the names, 55619 when nothing matches. The File Browser and the search results share them.
void SelectListItemsByPattern(QWidget* parent, CExplorerListCtrl& list);
void UnselectListItemsByPattern(QWidget* parent, CExplorerListCtrl& list);

// Whether the librarian's selected tree item takes files (neither its top item nor Deleted Items).
bool LibrarianTakesFiles();
// Add to the Librarian of a list's selected files: into the cursor library the librarian shows
// (the drop hand-over at its caret), else `copyToFolder` with the librarian's current folder.
void AddListFilesToLibrarian(CExplorerListCtrl& list, const std::function<void(const std::string& folder)>& copyToFolder);

// Open With of a list's first selected item: external editor `index` starts on it when it is a
// picture (55989 when it is none, 55225 with a beep when the editor does not start); nothing when
// it is no file or no editor has that index.
void OpenInExternalEditor(const CExplorerElement& item, int index);

// A pop-up of a menu resource ("_popupN_") at a screen point, its items enabled and checked by
// the view's update handlers and sent to the view; `defaultId` is shown bold.
void ShowViewPopup(CView& view, int menuId, int popup, const QPoint& global, int defaultId = 0);

// Replaces the placeholder of the file explorer template.
void RegisterExplorerKind();
