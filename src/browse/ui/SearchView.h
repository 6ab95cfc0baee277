#pragma once
// The search results window: CSearchDoc takes the found paths when it is made (so a later search
// never touches them) and CSearchView shows them in a thumbnail list, filled on a later
// heartbeat tick so the window appears at once. RegisterSearchKind() puts them in the shell's
// search template.

#include <QFileSystemWatcher>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/ShellView.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ListStatusTexts.h"
#include "platform/Document.h"

// Paths of the last finished search, waiting for the next results window (interface thread).
extern std::vector<std::string> g_astrFoundFiles;

class QKeyEvent;

class CSearchDoc : public CDocument, public CShellDocInfo {
public:
    CSearchDoc();
    bool OnOpenDocument(const QString& path) override;
    bool IsComputerResults() const { return m_bComputerResults; }
    bool IsComputerSearch() const override { return m_bComputerResults; }
    // The paths, moved out once (the view fills its list from them).
    std::vector<std::string> TakeFoundFiles() { return std::exchange(m_astrFound, {}); }

private:
    std::vector<std::string> m_astrFound;
    bool m_bComputerResults;
};

class CSearchView : public CView, public CShellView, public IExplorerListOwner {
public:
    CSearchView();

    // CView: the frame's tool bar loses the buttons of the other kind of results.
    void OnInitialUpdate() override;
    // CShellView
    ShellViewKind GetShellViewKind() const override { return ShellViewKind::search; }
    // Thumbnails are built only once the list is filled.
    bool IsAutoPreviewOn() const override {
        return m_nFillTick == 0 && m_wndList->m_bAutoPreview && !m_wndList->m_bThumbnailsDone;
    }
    void UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) override;
    void IdleStep() override { OnIdle(); }
    // IExplorerListOwner
    std::string GetListOwnerFolder() const override { return {}; }
    void OnListItemOpened(const CExplorerElement& element) override;
    void OnListItemActivated(const CExplorerElement& element) override;
    DragSourceKind ListOwnerKind() const override { return DragSourceKind::search; }
    // A drop of the selected results on a folder: the files are copied there (results never move).
    void CopySelectionToFolder(const std::string& folder, bool copy, bool renameOnCollision) override;

    // Reorganize Desktop: the File Browser's band cell.
    void PlaceFrame(bool activate) override;

    bool OnIdle();
    void OnOpenItem();
    // Enter: the first selected file full screen with Auto Full Screen, else open.
    void OpenSelectionAsEnter();
    void OnOpenItemFullScreen();
    void OnSelectAllFiles();
    // Computer results: the explorer's Delete; deleted files leave the list.
    void OnDelete();
    // Computer results: the explorer's item information.
    void OnProperties();
    void CountSelection();
    bool IsComputerResults() const;
    // Librarian results: the selected files copied into a folder the user picks (kept in
    // CurrentExportDirectory); the folder question is s_chooseFolder (tests answer it).
    void OnExport();
    static std::function<QString(const QString& title, const QString& start)> s_chooseFolder;
    // Computer results: into the cursor library the librarian shows, else copied into its folder.
    void OnAddToLibrarian();
    bool CanAddToLibrarian() const;
    // The selected files as a new cursor library or the source of a new cursor project.
    void OnNewLibraryFromSelection();
    void OnNewStaticProject();
    void OnNewAnimatedProject();
    // Create Cursor Snapshot of the selected cursor files; the sheets' main title is remembered
    // (it starts empty and is never reset).
    void OnCursorSnapshot();
    QString m_strSnapshotTitle;
    // Thumbnail sheets: the print options of this window (item size, all or the selection).
    int m_nPrintLayout = 1;
    bool m_bPrintSelection = false;
    // The list's pop-up (22 for computer results, 12 for librarian results).
    void ShowListMenu(const QPoint& global);

    CExplorerListCtrl* List() const { return m_wndList; }
    int m_nSelectedFiles = 0;
    bool m_bAutoFullScreen = false;

private:
    std::vector<const CExplorerElement*> SelectedFiles() const;
    // The selected files still there; those moved or deleted meanwhile are named, once, and
    // leave the list (a results window has no folder watch to drop them).
    std::vector<std::string> SelectedFilesStillThere();
    // One file of the list gone meanwhile: named and its row dropped (true), else false.
    bool SaidGone(const std::string& path);
    void DropRowsOf(const std::vector<std::string>& paths);
    void AddDisplayCommands();
    void AddFileCommands();
    void AddPrintCommands();
    // False, and the user told, when the selection to print holds no file.
    bool HasSelectionToPrint() const;
    // The rows to print checked against the disk after the print questions: those gone are named
    // and leave the list, those changed are read again. False when nothing is left to print.
    bool RowsToPrintStillThere();
    bool HandleKeypad(const QKeyEvent& key);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Files of the list that other programs rewrite are watched (and their folders, for a file
    // replaced under its name): their rows are read again at the next heartbeat that holds no
    // question, as the librarian's list reads its folder again.
    void WatchListedFiles();
    void ReadChangedRowsAgain();
    CExplorerListCtrl* m_wndList;
    QFileSystemWatcher m_watch;
    std::set<std::string> m_changedFiles, m_changedFolders;
    std::unique_ptr<CListStatusTexts> m_pStatusTexts;
    int m_nFillTick = 1;
    bool m_bInitialUpdate = true;
};

void RegisterSearchKind();

// The header and footer macros of the results' printed sheets: {filename} is the window's title,
// {pathname} empty, {date}, {time} and {page} as everywhere.
QString ExpandSearchHeaderFooter(const QString& text, int page, const QString& title);

// Properties of librarian results: the librarian's item sheet over the list's selected files
// (the librarian installs it; until then librarian results have no Properties).
std::function<bool(CExplorerListCtrl& list, const std::string& librarianRoot)>& LibrarianItemPropertiesHandler();
