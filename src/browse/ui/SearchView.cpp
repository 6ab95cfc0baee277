/*
 * Shows the files a search found as a list window and runs the commands on them: opening, copying,
 * deleting, exporting, printing and making projects. The document takes the paths out of a global
 * as it is built; the view starts with an empty list, which OnIdle fills once after a few ticks.
 * From then on OnIdle also reads changed rows again and steps the thumbnail loading. Commands are
 * enabled from the cached count m_nSelectedFiles, so code that adds, drops or re-reads rows has to
 * call CountSelection afterwards. Computer and librarian results share the view, and
 * IsComputerResults picks the commands, menu and item texts.
 */
#include "browse/ui/SearchView.h"

#include <QHBoxLayout>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QToolBar>

#include <algorithm>

#include <filesystem>
#include <system_error>
#include <utility>

#include "devices/AppPrinter.h"
#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "devices/PrintOptionsDialogs.h"
#include "app/VantrelMDI.h"
#include "browse/ExplorerColumns.h"
#include "browse/ExplorerFill.h"
#include "browse/ListedEntries.h"
#include "browse/ui/ExplorerArrangement.h"
#include "browse/ui/ExplorerChoiceCommands.h"
#include "browse/ui/ExplorerListModel.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/FileOperationRunner.h"
#include "browse/ui/FolderWatch.h"
#include "browse/ui/NewFromSelection.h"
#include "browse/ui/ThumbnailPrint.h"
#include "editor/CursorSnapshotSheets.h"
#include "ui/PrintHeaderFooter.h"
#include "platform/CommandRouter.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/Texts.h"

// Hand-over slot between the search and the results window. The next CSearchDoc moves the paths
// out and leaves this empty, so it must be filled before the document is made.
std::vector<std::string> g_astrFoundFiles;

namespace {
// The tool bar's actions carry the same numbers: OnInitialUpdate compares 33143, 32841 and 32770
// with each action's id property, so a value changed here must change there too.
enum : int {
    CMD_SEARCH_OPEN_ITEM = 33035,
    CMD_SEARCH_OPEN_FULL_SCREEN = 33036,
    CMD_SEARCH_SELECT_FILES = 33149,
    CMD_SEARCH_SELECT_EVERY_ITEM = 33152,
    CMD_SEARCH_INVERT_SELECTION = 33154,
    CMD_SEARCH_UNSELECT_ALL = 33240,
    CMD_SEARCH_AUTO_PREVIEW = 32807,
    CMD_SEARCH_AUTO_FULL_SCREEN = 32805,
    CMD_SEARCH_PREVIEW = 33096,
    CMD_SEARCH_SHOW_GRID = 33182,
    CMD_SEARCH_DELETE = 32841,
    CMD_SEARCH_PROPERTIES = 32979,
    CMD_SEARCH_COPY = 32833,
    CMD_SEARCH_SELECT_PATTERN = 33146,
    CMD_SEARCH_UNSELECT_PATTERN = 33237,
    CMD_SEARCH_SELECTION_COMMANDS = 33157,
    CMD_SEARCH_EXPORT = 33143,
    CMD_SEARCH_ADD_TO_LIBRARIAN = 32770,
    CMD_SEARCH_NEW_LIBRARY = 33308,
    CMD_SEARCH_NEW_STATIC_PROJECT = 33337,
    CMD_SEARCH_NEW_ANIMATED_PROJECT = 33342,
    CMD_SEARCH_LOCAL_TOOLBAR = 33259,
    CMD_SEARCH_HIDE_TOOLBAR = 33008,
    CMD_SEARCH_CURSOR_SNAPSHOT = 33303,
};
// The list's pop-ups in the numbered collection ("_popupN_" of menu 1026 + N / 5).
constexpr int kComputerResultsPopup = 22, kLibrarianResultsPopup = 12;
// The fill waits this many heartbeat ticks (about 450 ms) so the window shows first.
constexpr int kSearchFillTick = 10;
}  // namespace

// The kind of results is copied at construction, so a later search of the other kind does not
// change a window that is already open.
CSearchDoc::CSearchDoc() : m_astrFound(std::exchange(g_astrFoundFiles, {})), m_bComputerResults(g_bComputerSearchResults) {}

// Reads nothing from disk. The results came in through the constructor, so the path serves only as
// the document's path name and opening cannot fail.
bool CSearchDoc::OnOpenDocument(const QString& path) {
    SetPathName(path, false);
    return true;
}

// Builds the list, copies the display settings into this window and registers the commands. No
// file is listed yet: the document is first asked for its paths in OnIdle.
CSearchView::CSearchView() : m_wndList(new CExplorerListCtrl(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_wndList);
    setMinimumSize(200, 120);
    // Start values only. Auto Full Screen and Auto Preview are toggled later on these copies, so
    // another window keeps its own state.
    m_bAutoFullScreen = g_settings.ExplorerAutoFullScreen;
    m_wndList->m_nSortBy = g_settings.ExplorerSortBy;
    m_wndList->m_nSortOrder = g_settings.ExplorerSortOrder;
    m_wndList->m_bAutoPreview = g_settings.ExplorerAutoPreview;
    m_wndList->m_bHideNoCursorPrograms = 0;
    m_wndList->m_bSearchList = 1;
    m_wndList->m_fill.showProgramFiles = true;
    m_wndList->SetViewMode(g_settings.ExplorerThumbnailSize);
    m_wndList->SetShowGrid(g_settings.ExplorerShowGrid);
    m_wndList->installEventFilter(this);
    for (QObject* child : m_wndList->findChildren<QAbstractItemView*>()) child->installEventFilter(this);

    addCommand(CMD_SEARCH_OPEN_ITEM, [this] { OnOpenItem(); });
    addCommand(CMD_SEARCH_OPEN_FULL_SCREEN, [this] { OnOpenItemFullScreen(); });
    addCommand(CMD_SEARCH_SELECT_FILES, [this] { OnSelectAllFiles(); });
    addCommand(CMD_SEARCH_SELECT_EVERY_ITEM, [this] { m_wndList->CurrentView()->selectAll(); });
    // These updates read the cached count instead of walking the selection each time a menu or
    // tool bar asks.
    for (int id : {CMD_SEARCH_OPEN_ITEM, CMD_SEARCH_OPEN_FULL_SCREEN})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_nSelectedFiles != 0); });
    for (int id : {CMD_SEARCH_SELECT_FILES, CMD_SEARCH_SELECT_EVERY_ITEM})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_wndList->Model()->rowCount() > 0); });
    AddDisplayCommands();
    AddFileCommands();
    // Tips follow the librarian's setting and name the folder of each result.
    m_wndList->Model()->m_bShowInfoTips = g_settings.LibrarianShowToolTips != 0;
    // The librarian's root is read when a tip is asked for, not now, so a root changed later is
    // used at once.
    m_wndList->Model()->infoTip = [](const CExplorerElement& e) {
        return orv::ToQString(GetSearchInfoTip(e, orv::ToStdString(g_strLibrarianRoot)));
    };
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(m_wndList->ListView()),
                                    static_cast<QAbstractItemView*>(m_wndList->DetailsView())}) {
        view->setContextMenuPolicy(Qt::DefaultContextMenu);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);  // names are not edited here
        // A view may already carry this filter from the loop above; Qt keeps one entry per filter
        // object, so an event still arrives once. The viewport needs its own filter because a
        // right click's context menu event is sent there and not to the view.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    // Keeps the count right when the user changes the selection. Code that removes or re-reads
    // rows does not rely on this signal and counts again itself.
    connect(m_wndList->SelectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { CountSelection(); });
    // UpdateStatusBar uses this pointer without a test, so it has to exist from construction on.
    m_pStatusTexts = std::make_unique<CListStatusTexts>(*m_wndList);
    // The two watch handlers only note the path. OnIdle does the reading, so several notices for
    // one file before the next idle step cost one read, and no row changes inside the watcher's
    // signal.
    connect(&m_watch, &QFileSystemWatcher::fileChanged, this,
            [this](const QString& path) { m_changedFiles.insert(orv::ToStdString(path)); });
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& folder) { m_changedFolders.insert(orv::ToStdString(folder)); });
}

// Adds a watch for each listed file that exists and for its folder, skipping what is watched
// already. Two results in one folder give three paths: the two files and the folder once. It can
// be called again at any time, since the set starts from the watcher's own lists; it removes no
// watch.
void CSearchView::WatchListedFiles() {
    const CExplorerListModel* model = m_wndList->Model();
    const QStringList files = m_watch.files(), folders = m_watch.directories();
    QSet<QString> watched(files.begin(), files.end());
    for (const QString& folder : folders) watched.insert(folder);
    QStringList paths;
    for (int row = 0; row < model->rowCount(); ++row) {
        const CExplorerElement* e = model->Element(row);
        if (!e || !e->IsFile()) continue;
        // The overload with an error code does not throw: a file that is gone or cannot be
        // examined is passed over, and its folder is not added on its account.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(e->m_strPath, ec)) continue;
        for (const std::string& path : {e->m_strPath, std::filesystem::path(e->m_strPath).parent_path().string()}) {
            const QString q = orv::ToQString(path);
            if (!watched.contains(q)) {
                watched.insert(q);
                paths << q;
            }
        }
    }
    // Paths the system cannot watch (too many watches) are read again only when used.
    if (!paths.isEmpty()) static_cast<void>(m_watch.addPaths(paths));
}

// Turns the noted changes into one re-read of the rows concerned. A changed folder adds only those
// of its listed files that have no watch of their own; files still watched report for themselves.
void CSearchView::ReadChangedRowsAgain() {
    // A file replaced under its name lost its watch with the old file: its folder tells.
    const QStringList files = m_watch.files();
    const QSet<QString> watchedFiles(files.begin(), files.end());
    const CExplorerListModel* model = m_wndList->Model();
    for (int row = 0; row < model->rowCount() && !m_changedFolders.empty(); ++row) {
        const CExplorerElement* e = model->Element(row);
        if (e && e->IsFile() && m_changedFolders.count(std::filesystem::path(e->m_strPath).parent_path().string()) &&
            !watchedFiles.contains(orv::ToQString(e->m_strPath)))
            m_changedFiles.insert(e->m_strPath);
    }
    // Both sets are emptied before the rows are read, so a notice that comes in after this point
    // is kept for a later idle step instead of being wiped.
    m_changedFolders.clear();
    const std::vector<std::string> paths(m_changedFiles.begin(), m_changedFiles.end());
    m_changedFiles.clear();
    if (paths.empty()) return;
    m_wndList->setUpdatesEnabled(false);
    if (m_wndList->ReadRowsAgain(paths)) CountSelection();
    m_wndList->setUpdatesEnabled(true);
    // A file that was replaced under its name has no watch now. Adding it again lets its next
    // change be noticed directly.
    WatchListedFiles();
}

// Registers the commands that change how the list looks or what is selected, together with
// Properties, Copy and Delete. Each command is paired with an update that enables or checks its
// menu entry.
void CSearchView::AddDisplayCommands() {
    // Modes, sorting and the preview switches change this window only.
    const auto setMode = [this](int mode) {
        // Choosing the mode already shown does nothing, which spares setting up the view again.
        if (m_wndList->ViewMode() != mode) m_wndList->SetViewMode(mode);
    };
    // The handlers come as a temporary list and are used once, so their functions are moved out,
    // not copied.
    for (ListChoiceHandler& h : ListChoiceCommands(*m_wndList, setMode)) {
        addCommand(h.id, std::move(h.command));
        addUpdate(h.id, std::move(h.update));
    }
    addCommand(CMD_SEARCH_AUTO_PREVIEW, [this] {
        // Only flags change here and in the Preview command below. The thumbnails are loaded step
        // by step from OnIdle, so the command returns at once.
        m_wndList->m_bAutoPreview = !m_wndList->m_bAutoPreview;
        m_wndList->m_bThumbnailsDone = 0;
    });
    addUpdate(CMD_SEARCH_AUTO_PREVIEW, [this](CCmdUI& ui) { ui.SetCheck(m_wndList->m_bAutoPreview ? 1 : 0); });
    addCommand(CMD_SEARCH_AUTO_FULL_SCREEN, [this] { m_bAutoFullScreen = !m_bAutoFullScreen; });
    addUpdate(CMD_SEARCH_AUTO_FULL_SCREEN, [this](CCmdUI& ui) { ui.SetCheck(m_bAutoFullScreen ? 1 : 0); });
    addCommand(CMD_SEARCH_PREVIEW, [this] {
        m_wndList->m_bPreviewSelection = 1;
        m_wndList->m_bThumbnailsDone = 0;
    });
    addUpdate(CMD_SEARCH_PREVIEW, [this](CCmdUI& ui) { ui.Enable(m_nSelectedFiles != 0); });
    // Show Grid is the one display setting stored back.
    addCommand(CMD_SEARCH_SHOW_GRID, [this] {
        m_wndList->SetShowGrid(!m_wndList->ShowGrid());
        g_settings.ExplorerShowGrid = m_wndList->ShowGrid() ? 1 : 0;
    });
    addUpdate(CMD_SEARCH_SHOW_GRID, [this](CCmdUI& ui) {
        // The command works in view mode 3 only, while the check mark shows the grid's state in
        // the other modes too.
        ui.Enable(m_wndList->ViewMode() == 3);
        ui.SetCheck(m_wndList->ShowGrid() ? 1 : 0);
    });
    addCommand(CMD_SEARCH_INVERT_SELECTION, [this] {
        // Row by row: the selection model toggles a range against each of its ranges in turn.
        m_wndList->SelectRowsWhere([](const CExplorerElement& e, bool selected) { return !e.IsParentItem() && !selected; });
    });
    addCommand(CMD_SEARCH_UNSELECT_ALL, [this] { m_wndList->SelectionModel()->clearSelection(); });
    for (int id : {CMD_SEARCH_INVERT_SELECTION, CMD_SEARCH_UNSELECT_ALL})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_wndList->Model()->rowCount() > 0); });
    addCommand(CMD_SEARCH_PROPERTIES, [this] { OnProperties(); });
    addUpdate(CMD_SEARCH_PROPERTIES, [this](CCmdUI& ui) {
        // Librarian results have a property sheet only once a handler has been set. An empty
        // std::function counts as false and leaves the command disabled.
        ui.Enable(m_nSelectedFiles != 0 && (IsComputerResults() || LibrarianItemPropertiesHandler()));
    });
    addCommand(CMD_SEARCH_COPY, [this] {
        if (const std::vector<std::string> paths = SelectedFilesStillThere(); !paths.empty())
            PutExplorerFilesOnClipboard(paths, false);
    });
    addUpdate(CMD_SEARCH_COPY, [this](CCmdUI& ui) { ui.Enable(m_nSelectedFiles != 0); });
    addCommand(CMD_SEARCH_DELETE, [this] { OnDelete(); });
    addUpdate(CMD_SEARCH_DELETE, [this](CCmdUI& ui) { ui.Enable(IsComputerResults() && m_nSelectedFiles != 0); });
}

// Copies the selected files into the folder; with no file selected or an empty folder name nothing
// happens. The unnamed flag has no effect here. With renameOnCollision set, the runner is told to
// give a new name where one is taken.
void CSearchView::CopySelectionToFolder(const std::string& folder, bool, bool renameOnCollision) {
    CountSelection();
    const std::vector<ListedEntry> entries = ListedEntriesOf(SelectedFiles());
    if (entries.empty() || folder.empty()) return;
    RunExplorerFileOperation(this, entries, folder, false, renameOnCollision);
}

// Returned by reference so that other code can assign the handler through it. Being a local
// static, it is built on first use, which makes registering independent of the order in which
// files are initialised. It is empty until someone sets it.
std::function<bool(CExplorerListCtrl&, const std::string&)>& LibrarianItemPropertiesHandler() {
    static std::function<bool(CExplorerListCtrl&, const std::string&)> handler;
    return handler;
}

// Files that are gone are reported and dropped first; if none is left, no sheet opens. Computer
// results get a message box with the information, librarian results the registered sheet, which
// works on the list itself and not on the paths gathered here.
void CSearchView::OnProperties() {
    const std::vector<std::string> paths = SelectedFilesStillThere();
    if (paths.empty()) return;
    if (!IsComputerResults()) {
        // The librarian's item sheet, which keeps the items' texts.
        if (const auto& handler = LibrarianItemPropertiesHandler()) handler(*m_wndList, orv::ToStdString(g_strLibrarianRoot));
        m_wndList->CurrentView()->setFocus();
        return;
    }
    AfxMessageBox(ExplorerItemInformation(paths), MB_ICONASTERISK);
    m_wndList->CurrentView()->setFocus();
}

// The Delete key calls this directly, past the menu's enabling, so the test for computer results
// is repeated here.
void CSearchView::OnDelete() {
    if (!IsComputerResults()) return;
    if (!DeleteExplorerItems(this, ListedEntriesOf(SelectedFiles()))) return;
    // Files that are gone leave the list (there is no folder watch here).
    CExplorerListModel* model = m_wndList->Model();
    std::vector<int> gone;
    // Each row is checked against the disk instead of dropping the selection. If two of three
    // files were deleted and the third failed, the third keeps its row.
    for (int row = 0; row < model->rowCount(); ++row) {
        std::error_code ec;
        if (const CExplorerElement* e = model->Element(row); e && e->IsFile() && !std::filesystem::exists(e->m_strPath, ec))
            gone.push_back(row);
    }
    // Row numbers are gathered first and removed together. Removing inside the loop would shift
    // the rest: with rows 3 and 4 gone, taking out 3 would turn 4 into 3 and the loop would pass
    // over it.
    m_wndList->RemoveRows(std::move(gone));
    CountSelection();
    m_wndList->CurrentView()->setFocus();
}

void CSearchView::PlaceFrame(bool activate) { PlaceInBandCell(*this, activate); }

void CSearchView::OnInitialUpdate() {
    // Placing the frame and trimming the tool bar happen on the first call only; the base class is
    // called each time.
    if (m_bInitialUpdate) {
        m_bInitialUpdate = false;
        if (g_settings.ReorganiseAuto) PlaceFrame(false);
        if (auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame()); frame && frame->GetToolBar()) {
            // Computer results have no Export; librarian results no Delete and no Add to the Librarian.
            const std::vector<int> absent = IsComputerResults() ? std::vector<int>{33143} : std::vector<int>{32841, 32770};
            // actions() returns a copy of the list, so removing actions inside the loop does not
            // disturb it. An action without the id property reads as 0, which is in neither list,
            // and stays.
            for (QAction* action : frame->GetToolBar()->actions())
                if (std::find(absent.begin(), absent.end(), action->property(CCommandRouter::kCommandIdProperty).toInt()) != absent.end())
                    frame->GetToolBar()->removeAction(action);
        }
    }
    CView::OnInitialUpdate();
}

// Without a search document the answer is false, so such a view is treated as showing librarian
// results.
bool CSearchView::IsComputerResults() const {
    auto* doc = dynamic_cast<CSearchDoc*>(GetDocument());
    return doc && doc->IsComputerResults();
}

// The heartbeat's step: fills the list once, re-reads changed rows, then advances the thumbnails
// and passes on that call's result.
bool CSearchView::OnIdle() {
    // Zero means the fill is done. The counter is raised on each call and set back to 0 on
    // reaching 10, so this block cannot run twice; from a start of 1, the ninth call fills the
    // list.
    if (m_nFillTick != 0 && ++m_nFillTick >= kSearchFillTick) {
        m_nFillTick = 0;
        std::vector<std::string> paths;
        if (auto* doc = dynamic_cast<CSearchDoc*>(GetDocument())) paths = doc->TakeFoundFiles();
        m_wndList->setUpdatesEnabled(false);
        // Librarian results read their items' information files (the tips show the description);
        // their columns stay those of every results window.
        m_wndList->m_fill.itemTexts = !IsComputerResults();
        m_wndList->FillFromFileList(&paths);
        // Sorted before the selection, so that row 0 is the first row the user sees and not the
        // first file found.
        m_wndList->Resort();
        if (m_wndList->Model()->rowCount() > 0) m_wndList->SelectRow(0, true);
        m_wndList->setUpdatesEnabled(true);
        CountSelection();
        WatchListedFiles();
    }
    // While changes are on hold the sets stay as they are, and the first idle step after the hold
    // handles what has gathered.
    if ((!m_changedFiles.empty() || !m_changedFolders.empty()) && !FolderChangesOnHold()) ReadChangedRowsAgain();
    return m_wndList->LoadNextThumbnail();
}

// Counts files only. With three rows selected, one of them not a file, the count is 2.
void CSearchView::CountSelection() {
    m_nSelectedFiles = 0;
    for (int row : m_wndList->SelectedRowList())
        if (const CExplorerElement* e = m_wndList->Model()->Element(row); e && e->IsFile()) ++m_nSelectedFiles;
}

// The pointers belong to the model's rows and hold only while those rows stay. Callers turn them
// into entries before anything that may change the list, such as a message box or opening a
// document.
std::vector<const CExplorerElement*> CSearchView::SelectedFiles() const {
    std::vector<const CExplorerElement*> out;
    for (int row : m_wndList->SelectedRows())
        if (const CExplorerElement* e = m_wndList->Model()->Element(row); e && e->IsFile()) out.push_back(e);
    return out;
}

void CSearchView::OnListItemOpened(const CExplorerElement& element) {
    if (!element.IsFile() || !g_pApp) return;
    const std::string path = element.m_strPath;  // the row may leave the list
    if (!SaidGone(path)) g_pApp->OpenDocumentFile(orv::ToQString(path));
}

// A double click is Enter: the full-screen viewer with Auto Full Screen, else open.
void CSearchView::OnListItemActivated(const CExplorerElement&) { OpenSelectionAsEnter(); }

// The first selected row decides. With Auto Full Screen on and a file in that row, only that file
// goes to the viewer; otherwise OnOpenItem opens each selected file.
void CSearchView::OpenSelectionAsEnter() {
    const std::vector<int> rows = m_wndList->SelectedRows();
    const CExplorerElement* first = rows.empty() ? nullptr : m_wndList->Model()->Element(rows.front());
    if (first && first->IsFile() && m_bAutoFullScreen) OnOpenItemFullScreen();
    else OnOpenItem();
}

void CSearchView::OnOpenItem() {
    // Paths first: opening a document may change the selection. A file renamed or moved since
    // the search is no file to create anew.
    for (const std::string& path : SelectedFilesStillThere())
        if (g_pApp) g_pApp->OpenDocumentFile(orv::ToQString(path));
}

void CSearchView::OnOpenItemFullScreen() {
    const std::vector<int> rows = m_wndList->SelectedRows();
    if (rows.empty()) return;
    const CExplorerElement* e = m_wndList->Model()->Element(rows.front());
    if (!e || !e->IsFile()) return;
    // The path is passed as a copy because SaidGone removes the row that e points into and still
    // needs the text afterwards. When it returns false nothing was removed, so e can be used
    // below.
    if (SaidGone(std::string(e->m_strPath))) return;
    // A resource container is opened as a document instead of going to the viewer.
    if (IsResourceContainerFile(e->m_strPath)) return OnListItemOpened(*e);
    if (g_pMainFrame) g_pMainFrame->OpenFullScreenViewer(m_wndList, rows.front());
}

void CSearchView::OnSelectAllFiles() {
    m_wndList->SelectRowsWhere([](const CExplorerElement& e, bool) { return e.IsFile(); });
    m_wndList->CurrentView()->setFocus();
}

// Sees the events of the list, its views and their viewports before they do. Returning true ends
// the event here; what is not handled goes on to the base class.
bool CSearchView::eventFilter(QObject* watched, QEvent* event) {
    // Found Items has no rename: F6 is taken here and does nothing, so that no other window's
    // rename (the frame's, the librarian's) acts on it. Ctrl+F6 stays the frame's Next Window.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Both event types are needed. Accepting ShortcutOverride tells Qt not to treat the key as
        // a shortcut, so it comes back as a plain KeyPress, which is swallowed here as well.
        if (key->key() == Qt::Key_F6 && !(key->modifiers() & Qt::ControlModifier)) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter: {
                // Alt+Enter shows the properties and must be tested first, or it would open the
                // files.
                if (key->modifiers() & Qt::AltModifier) {
                    OnProperties();
                    return true;
                }
                OpenSelectionAsEnter();
                return true;
            }
            case Qt::Key_F11:
                // Ctrl+F11 flips the same switch as the Auto Full Screen command; F11 alone opens
                // the viewer whatever the switch says.
                if (ctrl) m_bAutoFullScreen = !m_bAutoFullScreen;
                else OnOpenItemFullScreen();
                return true;
            case Qt::Key_Delete:
                // Shift+Delete is swallowed without deleting anything.
                if (!(key->modifiers() & Qt::ShiftModifier)) OnDelete();
                return true;
            case Qt::Key_A:
                // A without Ctrl is swallowed too, so the view's own search by typed letters does
                // not get it. W without Ctrl, below, is passed on.
                if (ctrl) {
                    m_wndList->CurrentView()->setFocus();
                    onCommand(CMD_SEARCH_SELECT_EVERY_ITEM);
                }
                return true;
            case Qt::Key_W:
                if (!ctrl) break;
                m_wndList->CurrentView()->setFocus();
                onCommand(CMD_SEARCH_PREVIEW);
                return true;
            case Qt::Key_F3:
                // The key skips the menu's enabling, so OnAddToLibrarian makes the same test
                // itself.
                OnAddToLibrarian();
                return true;
            case Qt::Key_I:
            case Qt::Key_M:
                // The keys the Found Items menu shows for the new cursor projects; like an
                // accelerator they do nothing without a file in the selection.
                if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) break;
                CountSelection();
                if (m_nSelectedFiles != 0)
                    onCommand(key->key() == Qt::Key_I ? CMD_SEARCH_NEW_STATIC_PROJECT : CMD_SEARCH_NEW_ANIMATED_PROJECT);
                return true;
            default:
                if (HandleKeypad(*key)) return true;
                break;
        }
    }
    // A right click arrives from the viewport and the keyboard's menu key from the view; both open
    // the one menu, and returning true keeps the list from showing another.
    if (event->type() == QEvent::ContextMenu) {
        ShowListMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return CView::eventFilter(watched, event);
}

// Handles the number pad's *, + and - only; the same characters on the main keys lack the keypad
// modifier and return false. Plus asks for a pattern to select, Ctrl+Plus selects all files; Minus
// does the reverse in the same way.
bool CSearchView::HandleKeypad(const QKeyEvent& key) {
    if (!(key.modifiers() & Qt::KeypadModifier)) return false;
    const bool ctrl = key.modifiers() & Qt::ControlModifier;
    switch (key.key()) {
        case Qt::Key_Asterisk: onCommand(CMD_SEARCH_INVERT_SELECTION); return true;
        case Qt::Key_Plus: onCommand(ctrl ? CMD_SEARCH_SELECT_FILES : CMD_SEARCH_SELECT_PATTERN); return true;
        case Qt::Key_Minus: onCommand(ctrl ? CMD_SEARCH_UNSELECT_ALL : CMD_SEARCH_UNSELECT_PATTERN); return true;
        default: return false;
    }
}

// Registers the commands that act on the files or on the tool bar, and at the end the print
// commands. The two small update functions are copied into each registration, so they may outlive
// this call.
void CSearchView::AddFileCommands() {
    const auto hasItems = [this](CCmdUI& ui) { ui.Enable(m_wndList->Model()->rowCount() > 0); };
    const auto hasFiles = [this](CCmdUI& ui) { ui.Enable(m_nSelectedFiles != 0); };
    addCommand(CMD_SEARCH_SELECT_PATTERN, [this] {
        SelectListItemsByPattern(this, *m_wndList);
        CountSelection();
    });
    addUpdate(CMD_SEARCH_SELECT_PATTERN, hasItems);
    addCommand(CMD_SEARCH_UNSELECT_PATTERN, [this] {
        UnselectListItemsByPattern(this, *m_wndList);
        CountSelection();
    });
    addUpdate(CMD_SEARCH_UNSELECT_PATTERN, hasItems);
    addCommand(CMD_SEARCH_SELECTION_COMMANDS, [this] {
        m_wndList->CurrentView()->setFocus();
        // Pop-up 18 follows the numbering rule above: 1026 + 18 / 5 = 1029 in whole numbers.
        ShowViewPopup(*this, 1029, 18, QCursor::pos());
    });
    addCommand(CMD_SEARCH_EXPORT, [this] { OnExport(); });
    addUpdate(CMD_SEARCH_EXPORT, [this](CCmdUI& ui) { ui.Enable(!IsComputerResults() && m_nSelectedFiles != 0); });
    addCommand(CMD_SEARCH_ADD_TO_LIBRARIAN, [this] { OnAddToLibrarian(); });
    addUpdate(CMD_SEARCH_ADD_TO_LIBRARIAN, [this](CCmdUI& ui) { ui.Enable(CanAddToLibrarian()); });
    addCommand(CMD_SEARCH_NEW_LIBRARY, [this] { OnNewLibraryFromSelection(); });
    addCommand(CMD_SEARCH_NEW_STATIC_PROJECT, [this] { OnNewStaticProject(); });
    addCommand(CMD_SEARCH_NEW_ANIMATED_PROJECT, [this] { OnNewAnimatedProject(); });
    addCommand(CMD_SEARCH_CURSOR_SNAPSHOT, [this] { OnCursorSnapshot(); });
    for (int id : {CMD_SEARCH_NEW_LIBRARY, CMD_SEARCH_NEW_STATIC_PROJECT, CMD_SEARCH_NEW_ANIMATED_PROJECT,
                   CMD_SEARCH_CURSOR_SNAPSHOT})
        addUpdate(id, hasFiles);
    // Local Toolbar and the tool bar's Hide: its visibility is stored.
    const auto toolBar = [this]() -> QToolBar* {
        // Looked up at each use because the commands are registered while the view is still being
        // constructed. A null result leaves the command without effect and its menu entry
        // disabled.
        auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
        return frame ? frame->GetToolBar() : nullptr;
    };
    for (int id : {CMD_SEARCH_LOCAL_TOOLBAR, CMD_SEARCH_HIDE_TOOLBAR})
        addCommand(id, [toolBar] {
            if (QToolBar* bar = toolBar()) {
                // isHidden tells whether the bar itself was hidden, whereas isVisible is also
                // false when a parent window is not shown. A hidden bar gives true, is shown, and
                // then reads false, so 1 is stored.
                bar->setVisible(bar->isHidden());
                g_settings.ShowSearchToolBar = bar->isHidden() ? 0 : 1;
            }
        });
    addUpdate(CMD_SEARCH_LOCAL_TOOLBAR, [toolBar](CCmdUI& ui) {
        ui.Enable(toolBar() != nullptr);
        ui.SetCheck(toolBar() && !toolBar()->isHidden() ? 1 : 0);
    });
    AddPrintCommands();
}

QString ExpandSearchHeaderFooter(const QString& text, int page, const QString& title) {
    // {pathname} is empty here; the rest is the shared expansion with the title as the name.
    static const QRegularExpression pathName(QStringLiteral("\\{pathname\\}"), QRegularExpression::CaseInsensitiveOption);
    QString own = text;
    // Removed before the shared expansion, which therefore never meets this macro. Case does not
    // matter: "{PathName} list" becomes " list".
    own.replace(pathName, QString());
    return ExpandHeaderFooterMacros(own, page, title);
}

namespace {
// Print... (32900), Print (57607) and Print Preview (57609): the explorer's sheets with the
// results' folder as the third line and no "No item to print." test.
std::vector<const CExplorerElement*> SearchPrintItems(const CExplorerListCtrl& list, bool selectionOnly) {
    std::vector<const CExplorerElement*> items;
    const std::vector<int> selected = list.SelectedRows();
    // Walks the model's rows and not the selection, so the sheets follow the order on screen: a
    // selection held as 5, 2 prints as 2, 5.
    for (int row = 0; row < list.Model()->rowCount(); ++row) {
        const CExplorerElement* e = list.Model()->Element(row);
        if (!e || !e->IsFile()) continue;
        if (selectionOnly && std::find(selected.begin(), selected.end(), row) == selected.end()) continue;
        items.push_back(e);
    }
    return items;
}
}  // namespace

// Printing the whole list passes without a test, even when the list is empty. Only a wish to print
// the selection with no file in it brings the message and false.
bool CSearchView::HasSelectionToPrint() const {
    if (!m_bPrintSelection || !SearchPrintItems(*m_wndList, true).empty()) return true;
    AppMessageBoxId(55618, 0);
    return false;
}

// Hands over functions and not a finished list, so the items can be gathered afresh after rows
// have been dropped; pointers taken earlier would not survive that.
bool CSearchView::RowsToPrintStillThere() {
    return PrintRowsStillThere(*m_wndList, [this] { return SearchPrintItems(*m_wndList, m_bPrintSelection); },
                               [this] { CountSelection(); });
}

// Builds the three print commands from shared steps: 32900 asks for options and then for the
// printer, 57607 goes straight to the printer with the choices last made, 57609 asks for options
// and shows the preview. The steps capture one another by value because they run long after this
// function has returned.
void CSearchView::AddPrintCommands() {
    const auto askOptions = [this](bool preview) {
        CDialPrintOptionsList dialog(this);
        // Two or more selected rows suggest printing the selection; a single one, which the fill
        // itself makes, suggests the whole list.
        dialog.m_nSelection = m_wndList->SelectedRows().size() > 1 ? 1 : 0;
        dialog.m_nItemSize = std::clamp(m_nPrintLayout, 0, 3);
        dialog.LoadHeaderFooterSettings();
        dialog.m_bPreview = preview ? 1 : 0;
        // Cancel leaves here before anything is written, so the last choices and the stored header
        // and footer stay as they were.
        if (dialog.DoModal() != IDOK) return false;
        m_bPrintSelection = dialog.m_nSelection == 1;
        m_nPrintLayout = std::clamp(dialog.m_nItemSize, 0, 3);
        dialog.StoreHeaderFooterSettings();
        return HasSelectionToPrint();
    };
    const auto print = [this](QPrinter& printer, bool preview) {
        ThumbnailPrintJob job;
        // Gathered at the moment of printing, after the check that the files still exist, so no
        // pointer to a dropped row gets into the job.
        job.items = SearchPrintItems(*m_wndList, m_bPrintSelection);
        job.itemSize = m_nPrintLayout;
        job.headerFooter = g_settings.PrintHeaderFooter != 0;
        job.header = PrintHeaderSetting();
        job.footer = PrintFooterSetting();
        const QString title = GetDocument() ? GetDocument()->GetTitle() : QString();
        job.expand = [title](const QString& text, int page) { return ExpandSearchHeaderFooter(text, page, title); };
        job.lineThree = [](const CExplorerElement& e) {
            return QLatin1Char('(') + orv::ToQString(SearchItemFolder(e.m_strPath, orv::ToStdString(g_strLibrarianRoot))) +
                   QLatin1Char(')');
        };
        job.preview = preview;
        return PrintThumbnailSheets(printer, job);
    };
    const auto printWithDialog = [this, print] {
        QPrinter printer(QPrinter::HighResolution);
        StartFromAppPrinter(printer);
        if (GetDocument()) printer.setDocName(GetDocument()->GetTitle());
        // The order matters. An empty selection is reported before the printer is asked for, and
        // the files are checked after the dialog closes, since they may vanish while it is open.
        // HasSelectionToPrint is needed here because 57607 comes without the options dialog.
        if (HasSelectionToPrint() && AskThumbnailPrinter(printer, this) && RowsToPrintStillThere()) print(printer, false);
    };
    addCommand(32900, [askOptions, printWithDialog] {
        if (askOptions(false)) printWithDialog();
    });
    addCommand(57607, printWithDialog);
    addCommand(57609, [this, askOptions, print] {
        // askOptions has already tested the selection, so only the files' existence is left to
        // check.
        if (!askOptions(true) || !RowsToPrintStillThere()) return;
        QPrinter printer(QPrinter::HighResolution);
        StartFromAppPrinter(printer);
        ShowThumbnailPreview(printer, this, [print](QPrinter* target) { print(*target, true); });
    });
}

// A replaceable function: OnExport calls whatever is assigned here. The default shows the system's
// folder dialog, which returns an empty string on Cancel.
std::function<QString(const QString&, const QString&)> CSearchView::s_chooseFolder = [](const QString& title,
                                                                                      const QString& start) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title, start);
};

void CSearchView::OnExport() {
    if (IsComputerResults() || m_nSelectedFiles == 0) return;
    // The files chosen now: the folder question may take long.
    const std::vector<ListedEntry> entries = ListedEntriesOf(SelectedFiles());
    QString start = g_settings.CurrentExportDirectory;
    // Before the first export no folder is stored, so the question starts at the home folder.
    if (start.isEmpty()) start = QDir::homePath();
    const QString folder = s_chooseFolder(orv::ToQString(orv::LoadString(55789)), start);
    // Cancel leaves the stored folder alone and exports nothing. The last argument is false here,
    // so unlike adding to the librarian the runner is not told to rename on a collision.
    if (!folder.isEmpty()) {
        g_settings.CurrentExportDirectory = folder;
        RunExplorerFileOperation(this, entries, orv::ToStdString(folder), false, false);
    }
    setFocus();
}

// One test for both the menu's enabling and the command itself, so the F3 key and the menu cannot
// disagree.
bool CSearchView::CanAddToLibrarian() const { return IsComputerResults() && m_nSelectedFiles != 0 && LibrarianTakesFiles(); }

void CSearchView::OnAddToLibrarian() {
    if (!CanAddToLibrarian()) return;
    // One rule with the File Browser and a drag: a name already there gets "(2)", never a question
    // about the copy just made.
    AddListFilesToLibrarian(*m_wndList, [this](const std::string& folder) {
        // The selection is read when the folder is handed in, not when the command starts.
        RunExplorerFileOperation(this, ListedEntriesOf(SelectedFiles()), folder, false, true);
    });
}

void CSearchView::OnNewLibraryFromSelection() {
    if (m_nSelectedFiles == 0) return;
    if (const std::vector<std::string> paths = SelectedFilesStillThere(); !paths.empty()) NewLibraryFromFiles(paths);
}

// One project is made from one file: the first selected row. If that row is not a file nothing
// happens.
void CSearchView::OnNewStaticProject() {
    const std::vector<int> rows = m_wndList->SelectedRows();
    const CExplorerElement* first = rows.empty() ? nullptr : m_wndList->Model()->Element(rows.front());
    if (first && first->IsFile()) NewStaticProjectFromFile(first->m_strPath);
}

void CSearchView::OnNewAnimatedProject() {
    if (m_nSelectedFiles == 0) return;
    if (const std::vector<std::string> paths = SelectedFilesStillThere(); !paths.empty()) NewAnimatedProjectFromFiles(paths);
}

void CSearchView::OnCursorSnapshot() {
    if (m_nSelectedFiles == 0) return;
    if (const std::vector<std::string> paths = SelectedFilesStillThere(); !paths.empty())
        RunFileCursorSnapshot(paths, m_strSnapshotTitle, {}, this);
}

void CSearchView::ShowListMenu(const QPoint& global) {
    // Counted afresh because the entries' enabling reads the cached count as the menu opens.
    CountSelection();
    const std::vector<int> rows = m_wndList->SelectedRows();
    const CExplorerElement* first = rows.empty() ? nullptr : m_wndList->Model()->Element(rows.front());
    const bool fullScreen = m_bAutoFullScreen && first && first->IsFile();
    const int popup = IsComputerResults() ? kComputerResultsPopup : kLibrarianResultsPopup;
    // Pop-up 22 gives menu 1026 + 4 = 1030 and pop-up 12 gives 1026 + 2 = 1028, as the division
    // drops the rest. The last argument names the command a double click would run, chosen by the
    // same test as in OpenSelectionAsEnter.
    ShowViewPopup(*this, 1026 + popup / 5, popup, global, fullScreen ? CMD_SEARCH_OPEN_FULL_SCREEN : CMD_SEARCH_OPEN_ITEM);
}

// Splits the selected files into those still on disk and those gone. Gone ones lose their rows and
// are named in one message; the others are returned as copied paths, which stay good whatever
// happens to the list. With three selected and one gone, two come back; an empty result tells the
// caller to stop.
std::vector<std::string> CSearchView::SelectedFilesStillThere() {
    std::vector<std::string> gone;
    const std::vector<ListedEntry> kept = KeepEntriesStillThere(ListedEntriesOf(SelectedFiles()), gone);
    if (!gone.empty()) {
        DropRowsOf(gone);
        AfxMessageBox(orv::ToQString(EntriesGoneText(gone)), MB_ICONEXCLAMATION);
        m_wndList->CurrentView()->setFocus();
    }
    std::vector<std::string> paths;
    for (const ListedEntry& entry : kept) paths.push_back(entry.path);
    return paths;
}

// The single-file form of the check above; true means the user was told and the caller must stop.
// The path is used again after its row is removed, so it must not refer to text held by that row.
bool CSearchView::SaidGone(const std::string& path) {
    if (!IsListedEntryGone({path, false})) return false;
    DropRowsOf({path});
    AfxMessageBox(orv::ToQString(EntriesGoneText({path})), MB_ICONEXCLAMATION);
    return true;
}

// Removes each row whose path is in the list, gathering the numbers first as OnDelete does, and
// counts the selection again so that callers need not.
void CSearchView::DropRowsOf(const std::vector<std::string>& paths) {
    const CExplorerListModel* model = m_wndList->Model();
    std::vector<int> rows;
    for (int row = 0; row < model->rowCount(); ++row)
        if (const CExplorerElement* e = model->Element(row);
            e && std::find(paths.begin(), paths.end(), e->m_strPath) != paths.end())
            rows.push_back(row);
    m_wndList->RemoveRows(std::move(rows));
    CountSelection();
}

void CSearchView::UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) {
    // A changed layout is written at once; otherwise only every tenth tick, as the texts need not
    // follow each heartbeat.
    if (!layoutChanged && tick % 10 != 0) return;
    // With fewer than four panes nothing is written.
    if (frame.StatusPaneCount() < 4) return;
    m_pStatusTexts->Write(frame, GetDocument() ? GetDocument()->GetTitle() : QString());
}

// Must run before the first results window is opened. Each document made through this kind empties
// g_astrFoundFiles, so the paths have to be put there anew for each window.
void RegisterSearchKind() {
    RegisterDocumentKind(kTplSearch, {[] { return new CSearchDoc; }, [] { return new CSearchView; }, {}});
}
