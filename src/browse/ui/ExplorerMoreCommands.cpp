// The File Browser's commands beyond the clipboard and the display: selection by pattern, the
// batch rename, the item information, Open and Explore, Copy Pathname, Open With, Add to the
// Librarian, deleting the shown folder, Open Item Full Screen, the pop-up menus and the keys.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QMimeData>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QStorageInfo>
#include <QToolBar>
#include <QUrl>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>


#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "bars/MenuResource.h"
#include "app/OrvanetApp.h"
#include "app/OwnerDrawMenu.h"
#include "app/VantrelMDI.h"
#include "browse/ExplorerFileOps.h"
#include "browse/ListedEntries.h"
#include "browse/ui/ExplorerView.h"
#include "browse/ui/FileOperationRunner.h"
#include "browse/ui/NewFromSelection.h"
#include "browse/ui/SearchDialogs.h"
#include "desktop/ExternalEditors.h"
#include "librarian/dialogs/RenameFilesDialog.h"
#include "librarian/dialogs/SelectionDialogs.h"
#include "platform/DesktopOpener.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/Texts.h"
#include "util/Wildcard.h"

namespace {

// Gives the explorer view its additional commands and runs them on the list, the tree or the
// folder shown. AddMoreCommands ties command ids to handlers and update handlers, and hooks
// eventFilter into both panes; keys then go through HandleViewKey and menu requests through
// ShowTreeMenu or ShowListMenu, which end in ShowViewPopup and come back as command ids.
// m_nActivePane (1 list, 0 tree) decides what many commands act on. Handlers that depend on the
// m_nSel counters call CountSelection first. The free functions take a list control instead of the
// view, so they work on whichever list is passed.
constexpr int kExplorerLocalToolbar = 33259, kExplorerHideToolbar = 33008;

// These numbers are compared with the ids that LoadMenuResource delivers, so a value changed here
// no longer meets its menu entry. Open With is a range of 50 ids, 50600 to 50649, where the
// distance from the first is the editor's index.
enum : int {
    CMD_SELECT_PATTERN = 33146,
    CMD_UNSELECT_PATTERN = 33237,
    CMD_SELECT_ALL = 33149,
    CMD_SELECT_ALL_ITEMS = 33152,
    CMD_UNSELECT_ALL = 33240,
    CMD_INVERT_SELECTION = 33154,
    CMD_SELECTION_COMMANDS = 33157,
    CMD_PROPERTIES = 32979,
    CMD_PROPERTIES_2 = 33112,
    CMD_SHELL_OPEN = 33161,
    CMD_SHELL_EXPLORE = 33160,
    CMD_CUT = 32836,
    CMD_DELETE = 32841,
    CMD_RENAME = 33124,
    CMD_COPY_PATHNAME = 33387,
    CMD_OPEN_WITH_FIRST = 50600,
    CMD_OPEN_WITH_LAST = 50649,
    CMD_ADD_TO_LIBRARIAN = 32770,
    CMD_OPEN_FULL_SCREEN = 33036,
    CMD_AUTO_FULL_SCREEN = 32805,
    CMD_SHOW_GRID = 33182,
    CMD_SHOW_TIPS = 33186,
    CMD_PREVIEW = 33096,
    CMD_NEW_FOLDER = 33021,
    CMD_VIEW_LIBRARIAN = 33254,
    CMD_REFRESH = 33115,
    CMD_NEW_LIBRARY_FROM_FILES = 33308,
    CMD_NEW_STATIC_FROM_IMAGE = 33337,
    CMD_NEW_ANIMATED_FROM_IMAGE = 33342,
};

QString MoreText(uint32_t id, std::initializer_list<orv::TextArg> args = {}) {
    return orv::ToQString(orv::FormatText(orv::LoadString(id), args));
}

// A pop-up of a menu resource by its name ("_popupN_"), its items enabled and checked by the
// view's update handlers and sent to the view.
}  // namespace

// Builds the menu afresh for each call, so enabled and checked states are those of the moment it
// opens. Commands go to the view first and to the main window when the view does not take them.
// defaultId marks the default entry of the menu.
void ShowViewPopup(CView& view, int menuId, int popup, const QPoint& global, int defaultId) {
    const std::vector<MenuEntry> entries = LoadMenuResource(menuId);
    // The entry is found by this exact text: popup 19 looks for "_popup19_". With no such entry
    // the function returns without showing anything.
    const QString name = QStringLiteral("_popup%1_").arg(popup);
    const auto it = std::find_if(entries.begin(), entries.end(), [&](const MenuEntry& e) { return e.text == name; });
    if (it == entries.end()) return;
    QMenu menu(&view);
    BuildMenu(&menu, it->children, [&view, &menu](int id, const QString& text, const QString& shortcut) {
        auto* action = new QAction(text, &menu);
        if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
        CCmdUI ui(id);
        // Three cases: an update handler of the view decides the state; without one, a command the
        // view handles is simply enabled; what is left is asked of the main window's router, or
        // disabled when there is no main window.
        if (view.onUpdateCommand(id, ui)) {
            if (ui.m_bEnableChanged) action->setEnabled(ui.m_bEnabled);
            // A negative check value means the handler set none, and the action stays a plain one.
            // Otherwise it becomes checkable, and just the value 1 shows as checked.
            if (ui.m_nCheck >= 0) {
                action->setCheckable(true);
                action->setChecked(ui.m_nCheck == 1);
            }
        } else if (view.hasCommandHandler(id) || !g_pMainFrame) {
            action->setEnabled(view.hasCommandHandler(id));
        } else {
            // The main window's own commands (Search...) are routed as its menus route them.
            CCmdUI routed(id);
            g_pMainFrame->Router().updateCommand(routed);
            action->setEnabled(routed.m_bEnabled);
        }
        // The view is the connection's context object, so Qt drops the connection with it.
        // RouteCommand is reached only when the view's onCommand returns false.
        QObject::connect(action, &QAction::triggered, &view, [&view, id] {
            if (!view.onCommand(id) && g_pMainFrame) g_pMainFrame->RouteCommand(id);
        });
        // The id is kept on the action because the loop below sees bare QAction objects. Actions
        // without the property, such as those of submenus, read as 0 there.
        action->setProperty("commandId", id);
        return action;
    });
    // findChildren returns a list made beforehand, so the editor actions added inside the loop are
    // not visited by it.
    for (QAction* action : menu.findChildren<QAction*>()) {
        const int id = action->property("commandId").toInt();
        if (id == defaultId) menu.setDefaultAction(action);
        if (id != CMD_OPEN_WITH_FIRST) continue;
        // Open With lists the external editors, as the menu bar's Open With does.
        QMenu* owner = nullptr;
        // An action may be attached to several objects; the first that is a QMenu is the one the
        // editor entries go into.
        for (QObject* holder : action->associatedObjects())
            if ((owner = qobject_cast<QMenu*>(holder))) break;
        if (!owner) continue;
        // The state of the resource's Open With entry is copied before the menu is filled, and
        // each editor entry gets the same one.
        const bool enabled = action->isEnabled();
        FillEditorMenu(owner, CMD_OPEN_WITH_FIRST, [&view, &menu, enabled](int editorId, const QString& text) {
            auto* item = new QAction(text, &menu);
            item->setEnabled(enabled);
            QObject::connect(item, &QAction::triggered, &view, [&view, editorId] { view.onCommand(editorId); });
            return item;
        });
    }
    // Left-aligned in the screen's left half, right-aligned in the other.
    QPoint at = global;
    // Example: on a 1920 pixel wide screen starting at 0 the centre is 959, so a click at x 1200
    // with a 250 pixel wide menu opens it at 950. A point on no screen keeps its position.
    if (const QScreen* screen = QGuiApplication::screenAt(global); screen && global.x() >= screen->geometry().center().x())
        at.rx() -= menu.sizeHint().width();
    // exec blocks until the menu closes, and a chosen command runs before it returns. ShowTreeMenu
    // counts on this: it sets a value for the command before the call and clears it afterwards.
    // The menu is a local object, so its actions end with this function.
    menu.exec(at);
}

namespace {

// Looked up at each use and null when there is no main window or it has no librarian bar, so
// callers must test it.
CLibrarianBarBase* ExplorerLibrarianBar() { return g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr; }

// Goes by the category of the path; OpenInExternalEditor uses it to turn down anything but
// pictures.
bool IsImageFile(const std::string& path) { return GetFileCategory(path) == FILECAT_IMAGE; }

}  // namespace

// The text of the item information: name, kind, size, dates and access of each path.
QString ExplorerItemInformation(const std::vector<std::string>& paths) {
    QStringList blocks;
    for (const std::string& path : paths) {
        // Read by its bytes (a name need not be UTF-8); a link shows what it points to.
        struct stat st {};
        // stat follows links; lstat is tried only when that fails, so a link whose target is
        // missing is described by its own data instead of being reported as an error.
        if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) {
            // Saved at once, because the calls that build the message may overwrite errno.
            const int error = errno;
            // Removed since it was listed: said so, never "0 bytes" of a file that is not there.
            blocks << orv::ToQString(IsEntryGone(path) ? EntriesGoneText({path})
                                                       : path + ": " + std::generic_category().message(error));
            continue;
        }
        const std::string name = GetFileNameFromPath(path);
        // Cuts the name off the end of the path: "/home/a/b.txt" with the name "b.txt" leaves
        // "/home/a/", and the next line drops the slash. For "/b.txt" the folder is "/" alone,
        // which the size test keeps.
        std::string folder = path.substr(0, path.size() - name.size());
        if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
        QStringList lines;
        // With an empty name the whole path stands in, so the block's first line still says which
        // item is meant.
        lines << orv::ToQString(name.empty() ? path : name);
        lines << orv::ToQString(folder);
        if (S_ISDIR(st.st_mode)) lines << orv::ToQString(orv::LoadString(55167));
        else lines << orv::ToQString(FormatFileSizeLong(static_cast<uint64_t>(st.st_size)));
        lines << QDateTime::fromSecsSinceEpoch(st.st_mtime).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        // access asks what this process's real user may do, which is not the same as printing the
        // mode bits. A readable and writable file that cannot be executed gives "rw-". For a
        // folder, x means it may be entered.
        QString access = ::access(path.c_str(), R_OK) == 0 ? QStringLiteral("r") : QStringLiteral("-");
        access += ::access(path.c_str(), W_OK) == 0 ? 'w' : '-';
        access += ::access(path.c_str(), X_OK) == 0 ? 'x' : '-';
        // getpwuid returns a pointer to storage that a later call may overwrite, so the name is
        // copied straight away. A user id without an account entry gives null and is shown as a
        // number.
        const passwd* owner = ::getpwuid(st.st_uid);
        lines << access + QStringLiteral("  ") + (owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(st.st_uid));
        blocks << lines.join('\n');
    }
    return blocks.join(QStringLiteral("\n\n"));
}

// Makes the list the active pane and takes the parent item out of the selection, so that commands
// given next do not start with it selected. The parent item is looked for at row 0 only, and an
// empty list is just focused.
void CExplorerView::FocusList() {
    const CExplorerListModel* model = m_wndList->Model();
    if (model->rowCount() > 0 && model->Element(0)->IsParentItem())
        m_wndList->SelectionModel()->select(model->index(0, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    m_wndList->CurrentView()->setFocus();
    m_nActivePane = 1;
}

void CExplorerView::OnSelectAllItems() {
    // The parent item is selected here as well; FocusList takes it out again, which is why the
    // count comes last.
    SelectRows([](const CExplorerElement&, bool) { return true; });
    FocusList();
    CountSelection();
}

// keep is asked with an element and whether it is selected now, and its answer is the new state.
// Returning selected therefore leaves a row as it was.
void SelectListRows(CExplorerListCtrl& list, const std::function<bool(const CExplorerElement&, bool selected)>& keep) {
    list.SelectRowsWhere(keep);
    // A window that only prints stays out of sight: its list never takes the focus, or the
    // program's window would hand the focus on from it to another window when activated.
    if (list.isVisible()) list.CurrentView()->setFocus();
}

// Asks for a pattern and selects the files that match it, then moves the current row to the first
// match and scrolls there. Does nothing on an empty list or when the dialog is cancelled.
void SelectListItemsByPattern(QWidget* parent, CExplorerListCtrl& list) {
    if (list.Model()->rowCount() == 0) return;
    CDialExpandSelection dialog(parent);
    dialog.m_astrHistory = g_astrSelectFilters;
    // value(0) gives an empty string when the history has no entries, so the first use needs no
    // test.
    dialog.m_strPattern = g_astrSelectFilters.value(0);
    dialog.m_bReplaceSelection = 1;
    if (dialog.DoModal() != IDOK) return;
    // The returned text is what gets matched, not the dialog's own field, so whatever
    // RememberPattern makes of the input counts here too.
    const std::string pattern = orv::ToStdString(RememberPattern(g_astrSelectFilters, dialog.m_strPattern));
    const CExplorerElement* first = nullptr;
    SelectListRows(list, [&](const CExplorerElement& e, bool selected) {
        // Folders and the parent item are never matched by pattern. They keep their state when the
        // selection is extended and lose it when it is replaced.
        if (e.IsFolder() || e.IsParentItem()) return selected && !dialog.m_bReplaceSelection;
        const bool match = MatchWildcard(e.m_strName.c_str(), pattern.c_str(), true);
        if (match && !first) first = &e;
        // With a.png selected and b.jpg not, a pattern matching just b.jpg leaves b.jpg alone when
        // replacing, and both when extending.
        return match || (selected && !dialog.m_bReplaceSelection);
    });
    if (!first) {
        AppMessageBoxId(55619, MB_ICONASTERISK);
        return;
    }
    // The pass above hands out elements without rows, so the row is found by comparing pointers.
    // This holds as long as the model is not refilled between the two.
    for (int row = 0; row < list.Model()->rowCount(); ++row) {
        if (list.Model()->Element(row) != first) continue;
        // NoUpdate moves the current row without touching the selection just made; other flags
        // could reduce it to this one row.
        list.SelectionModel()->setCurrentIndex(list.Model()->index(row, 0), QItemSelectionModel::NoUpdate);
        list.CurrentView()->scrollTo(list.Model()->index(row, 0));
        break;
    }
}

// The reverse of SelectListItemsByPattern: a file stays selected only if it was and does not
// match. It can take rows out but not add one, and it has a pattern history of its own.
void UnselectListItemsByPattern(QWidget* parent, CExplorerListCtrl& list) {
    if (list.SelectedRows().empty()) return;
    CDialShrinkSelection dialog(parent);
    dialog.m_astrHistory = g_astrUnselectFilters;
    dialog.m_strPattern = g_astrUnselectFilters.value(0);
    if (dialog.DoModal() != IDOK) return;
    const std::string pattern = orv::ToStdString(RememberPattern(g_astrUnselectFilters, dialog.m_strPattern));
    bool matched = false;
    SelectListRows(list, [&](const CExplorerElement& e, bool selected) {
        // Folders and the parent item keep their state whatever the pattern is.
        if (e.IsFolder() || e.IsParentItem()) return selected;
        const bool match = MatchWildcard(e.m_strName.c_str(), pattern.c_str(), true);
        matched = matched || match;
        return selected && !match;
    });
    if (!matched) AppMessageBoxId(55619, MB_ICONASTERISK);
}

void CExplorerView::OnSelectByPattern() {
    SelectListItemsByPattern(this, *m_wndList);
    CountSelection();
    FocusList();
}

void CExplorerView::OnUnselectByPattern() {
    CountSelection();
    // The counters are fresh from the line above. The parent item counts here too, so a selection
    // of just that item still opens the dialog.
    if (m_nSelFiles + m_nSelFolders + m_nSelParent == 0) return;
    UnselectListItemsByPattern(this, *m_wndList);
    CountSelection();
    FocusList();
}

// Renames two or more selected items to one base name as a series. Files and folders together are
// refused with a message, and the name is checked before anything is renamed.
void CExplorerView::OnBatchRename() {
    CountSelection();
    // Paths, not list items: the folder watch may change the list while the dialog is open.
    const std::vector<ListedEntry> items = ListedEntriesOf(SelectedElements(false));
    if (items.size() < 2) return;
    if (m_nSelFiles > 0 && m_nSelFolders > 0) {
        AppMessageBoxId(55069, MB_ICONHAND);
        return;
    }
    // The base name is kept for the run, not saved.
    static QString s_baseName;
    // Filled from the string table on first use, and again after a run whose name was left empty.
    // Being static, the name is shared by the explorer windows of this run.
    if (s_baseName.isEmpty()) s_baseName = orv::ToQString(orv::LoadString(55599));
    CDialRenameFiles dialog(this);
    dialog.m_strName = s_baseName;
    dialog.m_bAddZeros = g_settings.RenameAddZeros;
    if (dialog.DoModal() != IDOK) return;
    // Both choices are remembered before the name is checked, so a refused name is offered again
    // the next time for correction.
    g_settings.RenameAddZeros = dialog.m_bAddZeros;
    s_baseName = dialog.m_strName;
    const std::string base = orv::ToStdString(dialog.m_strName.trimmed());
    // An empty name, or one of blanks only after trimming, gets its own message, before
    // RefusedNameText is asked about the rest.
    if (base.empty()) {
        AfxMessageBox(orv::ToQString(NameRuleText(base)), MB_ICONHAND);
        return;
    }
    if (const std::string why = RefusedNameText(base); !why.empty()) {
        AfxMessageBox(orv::ToQString(why), MB_ICONHAND);
        return;
    }
    // The width comes from the number of items, so the numbers of one series are padded alike; 0
    // stands for no padding.
    RenameListedAsSeries(items, base, dialog.m_bAddZeros ? SeriesWidth(items.size()) : 0);
}

// Shows the information for the selected list items or, from the tree, for the folder shown. Focus
// goes back to the pane it was asked from, because the message box takes it away.
void CExplorerView::OnProperties() {
    std::vector<std::string> paths;
    if (m_nActivePane == 1) {
        for (const CExplorerElement* e : SelectedElements(false)) paths.push_back(e->m_strPath);
    } else if (!m_strShownFolder.isEmpty() && m_strShownFolder != QStringLiteral("@")) {
        paths.push_back(orv::ToStdString(m_strShownFolder));
    }
    if (paths.empty()) return;
    AfxMessageBox(ExplorerItemInformation(paths), MB_ICONASTERISK);
    if (m_nActivePane == 1) m_wndList->CurrentView()->setFocus();
    else m_wndTree->setFocus();
}

void CExplorerView::OnShellOpen() {
    if (m_strShownFolder.isEmpty() || m_strShownFolder == QStringLiteral("@")) return;
    // The closing slash is added only when absent: "/home/a" becomes "/home/a/", while "/" stays
    // as it is.
    const QString folder = m_strShownFolder.endsWith('/') ? m_strShownFolder : m_strShownFolder + '/';
    ShellOpen(orv::LocalFileUrl(orv::ToStdString(folder)).toString(QUrl::FullyEncoded), this);
}

// Puts the selected files' paths on the clipboard. With another pane active, a selection that is
// not only files, or no paths, the clipboard keeps its content.
void CExplorerView::OnCopyPathname() {
    CountSelection();
    if (m_nActivePane != 1 || !OnlyFilesSelected()) return;
    std::vector<std::string> paths;
    for (const CExplorerElement* e : SelectedElements(false)) paths.push_back(e->m_strPath);
    if (paths.empty()) return;
    auto* data = new QMimeData;
    SetPathsText(*data, paths);
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void OpenInExternalEditor(const CExplorerElement& item, int index) {
    // The index comes from a command id and may exceed the editors configured: id 50610 asks for
    // index 10, which is refused unless there are at least 11.
    if (!item.IsFile() || index < 0 || index >= g_astrEditorPaths.size()) return;
    if (!IsImageFile(item.m_strPath)) {
        AppMessageBoxId(55989, MB_ICONHAND);
        return;
    }
    // The program and the file go as separate arguments, never through a shell; an editor that
    // does not start (gone since the start, refused to run) is named with why.
    const QString editor = g_astrEditorPaths[index];
    if (const QString cause = StartOnDesktop(editor, {orv::ToQString(item.m_strPath)}); !cause.isEmpty())
        AppMessageBox(AppText(55225) + QStringLiteral("\n%1 could not be started: %2.").arg(editor, cause), MB_ICONHAND);
}

// Opens the first selected element only, however many are selected. Ctrl+Enter comes here with
// index 0, the first editor.
void CExplorerView::OnOpenWith(int index) {
    const std::vector<const CExplorerElement*> items = SelectedElements(false);
    if (m_nActivePane == 1 && !items.empty()) OpenInExternalEditor(*items.front(), index);
}

// False without a librarian bar, so AddListFilesToLibrarian may use the bar without a further null
// test once this has passed.
bool LibrarianTakesFiles() {
    const CLibrarianBarBase* bar = ExplorerLibrarianBar();
    if (!bar) return false;
    const int kind = bar->GetSelectedItemKind();
    return kind != kLibTreeDeletedItems && kind != kLibTreeTopItem;
}

// Has two targets. While a library is shown, the files are handed over through the shared drag
// record; otherwise copyToFolder gets the librarian's current folder, and nothing happens if that
// is empty. The caller supplies the copying, so the function needs no explorer view.
void AddListFilesToLibrarian(CExplorerListCtrl& list, const std::function<void(const std::string& folder)>& copyToFolder) {
    if (!LibrarianTakesFiles()) return;
    CLibrarianBarBase* bar = ExplorerLibrarianBar();
    if (g_pMainFrame && !g_pMainFrame->IsLibrarianVisible()) g_pMainFrame->onCommand(CMD_VIEW_LIBRARIAN);
    if (bar->IsLibraryShown()) {
        // The same hand-over as a drop on the librarian's cursor list, at its caret.
        CDragRecord& r = g_dragRecord;
        r.bFromCursorList = false;
        r.nTransferSource = kTransferFilesToLibrarianCursors;
        r.nDropTarget = kDropLibrarianCursors;
        r.nDropEffect = kEffectCursorList;
        r.pDropList = &list;
        r.pDragSourceList = &list;
        r.dragFiles.clear();
        for (const std::string& path : list.SelectedPaths()) r.dragFiles.push_back(orv::ToQString(path));
        // -1 stands for no position: it stays when the cursor list is not an item view or has no
        // current row.
        r.nDropIconIndex = -1;
        if (auto* cursors = qobject_cast<QAbstractItemView*>(bar->CursorList()))
            r.nDropIconIndex = cursors->currentIndex().isValid() ? cursors->currentIndex().row() : -1;
        bar->AddToLibrarian();
        list.CurrentView()->setFocus();
        return;
    }
    const QString folder = bar->CurrentFolder();
    if (!folder.isEmpty()) copyToFolder(orv::ToStdString(folder));
}

// Used for the menu state and again by the command itself, since a key such as F3 reaches
// OnAddToLibrarian without passing the menu.
bool CExplorerView::CanAddToLibrarian() const {
    return LibrarianTakesFiles() && m_nActivePane == 1 && OnlyFilesSelected();
}

void CExplorerView::OnAddToLibrarian() {
    CountSelection();
    if (!CanAddToLibrarian()) return;
    AddListFilesToLibrarian(*m_wndList, [this](const std::string& folder) { CopySelectionToFolder(folder, true, true); });
}

// Deletes the folder shown after a question, then takes its row out of the tree and moves to
// another one. Nothing is done for the top item or without a real folder, and protected folders
// are refused with a message before the question.
void CExplorerView::OnDeleteShownFolder() {
    const QString folder = m_strShownFolder;
    if (folder.isEmpty() || folder == QStringLiteral("@") || m_bSelectedIsTop) return;
    const std::string path = orv::ToStdString(folder);
    if (IsProtectedFromDeletion(path, orv::ToStdString(QDir::homePath()))) {
        AfxMessageBox(MoreText(62612, {path}), MB_ICONHAND);
        return;
    }
    if (AfxMessageBox(MoreText(62622, {path}), MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    {
        // The braces end the busy state once the deletion is over, before the tree is changed
        // below.
        CFileOperationBusy busy;
        // Removed (or replaced) by another program while the question was open: named, not deleted.
        std::vector<std::string> gone;
        const std::vector<ListedEntry> present = KeepEntriesStillThere({ListedEntry{path, true}}, gone);
        SayEntriesGone(gone);
        DeleteEntriesToTrash(this, present);
    }
    // The disk decides: if the folder is still there, because the deletion failed or was not
    // carried through, the tree is left as it is.
    if (DirectoryExists(path)) return;
    // The tree goes to a neighbour of the deleted folder, or its parent.
    const QModelIndex gone = m_wndTree->currentIndex();
    // Next sibling first, then the previous one, then the parent. With rows 0 to 2 and row 2
    // deleted there is no row 3, so row 1 is taken; an only child leads to its parent.
    QModelIndex next = gone.sibling(gone.row() + 1, 0);
    if (!next.isValid()) next = gone.sibling(gone.row() - 1, 0);
    if (!next.isValid()) next = gone.parent();
    // Removing a row shifts those after it: the neighbour at row 2 becomes row 1 when row 1 goes.
    // A persistent index follows this, while the plain one would be stale.
    const QPersistentModelIndex keep(next);
    m_wndTree->model()->removeRow(gone.row(), gone.parent());
    if (keep.isValid()) m_wndTree->setCurrentIndex(keep);
    OnTreeSelectionChanged();
    // Requests a fill of the list instead of doing it here, as a rename in the tree does too.
    m_nFillRequest = 1;
    m_wndTree->setFocus();
}

void CExplorerView::OnOpenItemFullScreen() {
    CountSelection();
    const std::vector<const CExplorerElement*> items = SelectedElements(false);
    if (m_nActivePane != 1 || items.empty() || !items.front()->IsFile()) return;
    // Pictures and icons go full screen; other files open as documents.
    const std::vector<int> rows = m_wndList->SelectedRows();
    // The viewer answers whether it took the item; on false the item is opened the ordinary way
    // below.
    if (g_pMainFrame && !rows.empty() && g_pMainFrame->OpenFullScreenViewer(m_wndList, rows.front())) return;
    OnListItemOpened(*items.front());
}

void CExplorerView::ShowListMenu(const QPoint& global) {
    CountSelection();
    const std::vector<const CExplorerElement*> items = SelectedElements(true);
    // The default entry follows the automatic full screen setting, but only when the first
    // selected item is a file; otherwise it is command 33035.
    const bool fullScreen = m_bAutoFullScreen && !items.empty() && items.front()->IsFile();
    ShowViewPopup(*this, 1026, 0, global, fullScreen ? CMD_OPEN_FULL_SCREEN : 33035);
}

// From the keyboard the menu belongs to the current item and the label test is skipped, as the
// given point says nothing about what is meant. With the mouse, a click beside a name still
// selects that row but opens no menu.
void CExplorerView::ShowTreeMenu(const QPoint& global, bool byMouse) {
    const QPoint local = m_wndTree->viewport()->mapFromGlobal(global);
    const QModelIndex at = byMouse ? m_wndTree->indexAt(local) : m_wndTree->currentIndex();
    m_wndTree->setFocus();
    m_nActivePane = 0;
    // A right click selects what is under it, nothing on the empty space; the menu is for a
    // click on a name.
    if (at != m_wndTree->currentIndex()) {
        if (at.isValid()) {
            m_wndTree->setCurrentIndex(at);
        } else {
            m_wndTree->selectionModel()->clear();
        }
        OnTreeSelectionChanged();
    }
    if (!at.isValid() || (byMouse && !m_wndTree->IsOnLabel(local))) return;
    // Search... starts in the folder of the item clicked, for this one search: the folder shown
    // follows the selection only on a later heartbeat.
    g_strSearchFolderOnce = m_strSelFolder;
    ShowViewPopup(*this, 1029, 19, global);
    g_strSearchFolderOnce.clear();
}

void CExplorerView::ShowSelectionMenu() {
    m_wndList->CurrentView()->setFocus();
    ShowViewPopup(*this, 1029, 18, QCursor::pos());
}

// True means the key is used up; false lets eventFilter pass it on to the widget. Keys that need
// Ctrl, Shift or the keypad return false without it, so a plain letter still reaches the list or
// tree.
bool CExplorerView::HandleViewKey(QKeyEvent* event) {
    // The keypad flag is taken out of the modifiers and kept on its own: + - and * act only from
    // the keypad, while Enter works from either place.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    const bool inList = m_nActivePane == 1;
    // FocusList also deselects the parent item, so it is called only when the list is not the
    // active pane yet.
    auto focusListIfTree = [this] {
        if (m_nActivePane != 1) FocusList();
    };
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (mods & Qt::AltModifier) {
                OnProperties();
            } else if (inList && ctrl) {
                OnOpenWith(0);
            } else if (inList) {
                OpenSelectionAsEnter();
            } else if (const QModelIndex current = m_wndTree->currentIndex(); current.isValid()) {
                m_wndTree->setExpanded(current, !m_wndTree->isExpanded(current));
            }
            return true;
        case Qt::Key_Tab:
            if (inList) m_wndTree->setFocus();
            else m_wndList->CurrentView()->setFocus();
            return true;
        case Qt::Key_Escape:
            if (g_pMainFrame) g_pMainFrame->onCommand(CMD_VIEW_LIBRARIAN);
            // Returns false after sending the command, so the widget gets Escape as well.
            return false;
        case Qt::Key_Space:
            if (CLibrarianBarBase* bar = ExplorerLibrarianBar(); bar && g_pMainFrame && g_pMainFrame->IsLibrarianVisible()) {
                // The cursor list while the librarian shows a library's cursors, else its tree.
                QWidget* cursors = bar->CursorList();
                // The cursor list must exist, be visible and belong to a shown library; failing
                // one of these the focus goes to the folder tree.
                QWidget* target = cursors && cursors->isVisible() && bar->IsLibraryShown() ? cursors : bar->FolderTree();
                if (target) target->setFocus();
                return true;
            }
            return false;
        case Qt::Key_Delete:
            if (!shift) return false;  // Delete itself is the view's shortcut
            PutFilesOnClipboard(true);
            return true;
        case Qt::Key_A:
            if (!ctrl) return false;
            OnSelectAllItems();
            return true;
        case Qt::Key_W:
            if (!ctrl) return false;
            FocusList();
            onCommand(CMD_PREVIEW);
            return true;
        case Qt::Key_Asterisk:
            if (!keypad) return false;
            focusListIfTree();
            OnInvertSelection();
            return true;
        case Qt::Key_Plus:
            if (!keypad) return false;
            focusListIfTree();
            if (ctrl) OnSelectAll();
            else OnSelectByPattern();
            return true;
        case Qt::Key_Minus:
            if (!keypad) return false;
            focusListIfTree();
            if (ctrl) OnUnselectAll();
            else OnUnselectByPattern();
            return true;
        case Qt::Key_F3:
            OnAddToLibrarian();
            // Used up even when OnAddToLibrarian declines, so F3 does not go on to the widget.
            return true;
        case Qt::Key_F11:
            // Ctrl+F11 changes the member and the stored setting together, as CMD_AUTO_FULL_SCREEN
            // does; the two places must stay alike.
            if (ctrl) m_bAutoFullScreen = !m_bAutoFullScreen, g_settings.ExplorerAutoFullScreen = m_bAutoFullScreen;
            else OnOpenItemFullScreen();
            return true;
        default:
            return false;
    }
}

// Sees the events of the list views, the tree and their viewports before they do. Keys that
// HandleViewKey declines and other events go on to CView, while a menu request ends here.
bool CExplorerView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Keys an open label editor passes on (Enter, Esc) are its own, not the view's.
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // An open editor is a child of the watched widget and has the focus, so a key arriving
        // here was passed up by it. False leaves the key to the widget, and Enter at the end of an
        // edit does not also open the item.
        if (w && focus && focus != w && w->isAncestorOf(focus)) return false;
        if (HandleViewKey(static_cast<QKeyEvent*>(event))) return true;
    }
    if (event->type() == QEvent::ContextMenu) {
        auto* menu = static_cast<QContextMenuEvent*>(event);
        if (watched == m_wndTree || watched == m_wndTree->viewport())
            ShowTreeMenu(menu->globalPos(), menu->reason() == QContextMenuEvent::Mouse);
        else {
            // Done before the menu opens, so that a rename still waiting from an earlier click
            // does not start while the menu is up.
            m_wndList->CancelRenameClick();
            ShowListMenu(menu->globalPos());
        }
        return true;
    }
    return CView::eventFilter(watched, event);
}

// Registers the commands, takes over the stored settings and installs the event filters. The list
// and the tree must exist by then, as both are used directly. Update handlers use the selection
// counters as they stand, so the commands check for themselves again.
void CExplorerView::AddMoreCommands() {
    // Local Toolbar (Alt+F2) and the tool bar's Hide: its visibility is stored for new windows.
    const auto toolBar = [this]() -> QToolBar* {
        auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
        return frame ? frame->GetToolBar() : nullptr;
    };
    for (const int id : {kExplorerLocalToolbar, kExplorerHideToolbar})
        addCommand(id, [toolBar] {
            if (QToolBar* bar = toolBar()) {
                // isHidden tells whether the bar itself was hidden, even while its window is not
                // on screen, which isVisible would mix up. The setting is read after the switch: a
                // shown bar becomes hidden and 0 is stored.
                bar->setVisible(bar->isHidden());
                g_settings.ShowExplorerToolBar = bar->isHidden() ? 0 : 1;
            }
        });
    addUpdate(kExplorerLocalToolbar, [toolBar](CCmdUI& ui) {
        ui.Enable(toolBar() != nullptr);
        ui.SetCheck(toolBar() && !toolBar()->isHidden() ? 1 : 0);
    });
    addUpdate(kExplorerHideToolbar, [](CCmdUI& ui) { ui.Enable(); });
    // These handlers are shared by several commands, so those entries turn on and off by the same
    // rule.
    const auto hasItems = [this](CCmdUI& ui) { ui.Enable(m_wndList->Model()->rowCount() > 0); };
    const auto onlyFiles = [this](CCmdUI& ui) { ui.Enable(m_nActivePane == 1 && OnlyFilesSelected()); };
    const auto hasShownFolder = [this] { return !m_strShownFolder.isEmpty() && m_strShownFolder != QStringLiteral("@"); };
    addCommand(CMD_SELECT_PATTERN, [this] { OnSelectByPattern(); });
    addUpdate(CMD_SELECT_PATTERN, hasItems);
    addCommand(CMD_UNSELECT_PATTERN, [this] { OnUnselectByPattern(); });
    addUpdate(CMD_UNSELECT_PATTERN, hasItems);
    addCommand(CMD_SELECT_ALL_ITEMS, [this] { OnSelectAllItems(); });
    addUpdate(CMD_SELECT_ALL_ITEMS, hasItems);
    addCommand(CMD_SELECTION_COMMANDS, [this] { ShowSelectionMenu(); });
    for (int id : {CMD_PROPERTIES, CMD_PROPERTIES_2}) {
        addCommand(id, [this] { OnProperties(); });
        addUpdate(id, [this, hasShownFolder](CCmdUI& ui) {
            ui.Enable(m_nActivePane == 1 ? m_nSelFiles + m_nSelFolders > 0 : hasShownFolder());
        });
    }
    for (int id : {CMD_SHELL_OPEN, CMD_SHELL_EXPLORE}) {
        addCommand(id, [this] {
            // Both ids work on the folder shown and only from the tree pane, matching the update
            // handler below.
            if (m_nActivePane == 0) OnShellOpen();
        });
        addUpdate(id, [this, hasShownFolder](CCmdUI& ui) { ui.Enable(m_nActivePane == 0 && hasShownFolder()); });
    }
    addCommand(CMD_COPY_PATHNAME, [this] { OnCopyPathname(); });
    addUpdate(CMD_COPY_PATHNAME, onlyFiles);
    addCommandRange(CMD_OPEN_WITH_FIRST, CMD_OPEN_WITH_LAST, [this](int id) {
        // The distance from the first id is the editor's index: 50603 gives 3. An index without an
        // editor is turned down in OpenInExternalEditor.
        OnOpenWith(id - CMD_OPEN_WITH_FIRST);
        return true;
    });
    addUpdateRange(CMD_OPEN_WITH_FIRST, CMD_OPEN_WITH_LAST, onlyFiles);
    addCommand(CMD_ADD_TO_LIBRARIAN, [this] { OnAddToLibrarian(); });
    addUpdate(CMD_ADD_TO_LIBRARIAN, [this](CCmdUI& ui) { ui.Enable(CanAddToLibrarian()); });
    addCommand(CMD_OPEN_FULL_SCREEN, [this] { OnOpenItemFullScreen(); });
    addUpdate(CMD_OPEN_FULL_SCREEN, [this](CCmdUI& ui) { ui.Enable(m_nActivePane == 1 && OnlyFilesSelected()); });
    m_bAutoFullScreen = g_settings.ExplorerAutoFullScreen != 0;
    addCommand(CMD_AUTO_FULL_SCREEN, [this] {
        m_bAutoFullScreen = !m_bAutoFullScreen;
        g_settings.ExplorerAutoFullScreen = m_bAutoFullScreen;
    });
    addUpdate(CMD_AUTO_FULL_SCREEN, [this](CCmdUI& ui) { ui.SetCheck(m_bAutoFullScreen ? 1 : 0); });
    m_wndList->SetShowGrid(g_settings.ExplorerShowGrid != 0);
    addCommand(CMD_SHOW_GRID, [this] {
        // The grid can be switched in view mode 3 alone. The test repeats the menu's rule for
        // calls that do not come from the menu.
        if (m_wndList->ViewMode() != 3) return;
        m_wndList->SetShowGrid(!m_wndList->ShowGrid());
        g_settings.ExplorerShowGrid = m_wndList->ShowGrid();
    });
    addUpdate(CMD_SHOW_GRID, [this](CCmdUI& ui) {
        ui.Enable(m_wndList->ViewMode() == 3);
        ui.SetCheck(m_wndList->ShowGrid() ? 1 : 0);
    });
    m_wndList->Model()->m_bShowInfoTips = g_settings.ExplorerShowToolTips != 0;
    addCommand(CMD_SHOW_TIPS, [this] {
        m_wndList->Model()->m_bShowInfoTips = !m_wndList->Model()->m_bShowInfoTips;
        g_settings.ExplorerShowToolTips = m_wndList->Model()->m_bShowInfoTips;
    });
    addUpdate(CMD_SHOW_TIPS, [this](CCmdUI& ui) { ui.SetCheck(m_wndList->Model()->m_bShowInfoTips ? 1 : 0); });

    // New library and cursor projects from the selected files (NewFromSelection.h).
    // Files gone since the list last heard of the folder are named and left out.
    const auto selectedFiles = [this] {
        std::vector<ListedEntry> files;
        for (const CExplorerElement* e : SelectedElements(false))
            if (e->IsFile()) files.push_back({e->m_strPath, false});
        std::vector<std::string> gone, paths;
        // The kept entries are a temporary list of this loop, so their paths can be moved out
        // instead of copied.
        for (ListedEntry& entry : KeepEntriesStillThere(files, gone)) paths.push_back(std::move(entry.path));
        SayEntriesGone(gone);
        return paths;
    };
    // Wraps an action in the common checks: list active, only files selected, and at least one of
    // them still there. The action therefore never gets an empty list, which paths.front() below
    // depends on. The lambdas are held by value because the command runs long after this method
    // has returned.
    const auto withFiles = [this, selectedFiles](const std::function<void(const std::vector<std::string>&)>& run) {
        return [this, selectedFiles, run] {
            CountSelection();
            if (m_nActivePane != 1 || !OnlyFilesSelected()) return;
            if (const std::vector<std::string> paths = selectedFiles(); !paths.empty()) run(paths);
        };
    };
    addCommand(CMD_NEW_LIBRARY_FROM_FILES, withFiles([](const auto& paths) { NewLibraryFromFiles(paths); }));
    addCommand(CMD_NEW_STATIC_FROM_IMAGE, withFiles([](const auto& paths) { NewStaticProjectFromFile(paths.front()); }));
    addCommand(CMD_NEW_ANIMATED_FROM_IMAGE, withFiles([](const auto& paths) { NewAnimatedProjectFromFiles(paths); }));
    for (int id : {CMD_NEW_LIBRARY_FROM_FILES, CMD_NEW_STATIC_FROM_IMAGE, CMD_NEW_ANIMATED_FROM_IMAGE})
        addUpdate(id, onlyFiles);

    // The tree pane's delete and rename work on the shown folder; several list items are renamed
    // as a series.
    addCommand(CMD_DELETE, [this] {
        if (m_nActivePane == 0) OnDeleteShownFolder();
        else OnDelete();
    });
    addUpdate(CMD_DELETE, [this, hasShownFolder](CCmdUI& ui) {
        ui.Enable(m_nActivePane == 1 ? m_nSelFiles + m_nSelFolders > 0 : hasShownFolder() && !m_bSelectedIsTop);
    });
    addCommand(CMD_RENAME, [this] {
        // The counters must be current here, since they choose between renaming a single item and
        // a series.
        CountSelection();
        if (m_nActivePane == 0) m_wndTree->BeginRename();
        else if (m_nSelFiles + m_nSelFolders > 1) OnBatchRename();
        else OnRename();
    });
    addUpdate(CMD_RENAME, [this](CCmdUI& ui) {
        // In the tree an item needs a parent to be renamed, so top-level items are excluded.
        ui.Enable(m_nActivePane == 1 ? m_nSelFiles + m_nSelFolders > 0 : m_wndTree->currentIndex().parent().isValid());
    });
    // The renamed folder's old path is no longer valid, so the shown folder is set to the new one
    // at once and a fill is requested. The pending item to select is dropped first.
    m_wndTree->onRenamed = [this](const QString&, const QString& newPath) {
        m_strItemToSelect.clear();
        OnTreeSelectionChanged();
        m_strShownFolder = newPath;
        m_nFillRequest = 1;
    };

    // The filter goes on the views and on their viewports: keys arrive at the view that has the
    // focus, mouse menu requests at the viewport under the pointer. The default policy keeps those
    // requests coming as ContextMenu events, which eventFilter answers.
    for (QWidget* w : {static_cast<QWidget*>(m_wndList->ListView()), static_cast<QWidget*>(m_wndList->DetailsView()),
                       static_cast<QWidget*>(m_wndTree)}) {
        w->installEventFilter(this);
        w->setContextMenuPolicy(Qt::DefaultContextMenu);
    }
    m_wndTree->viewport()->installEventFilter(this);
    m_wndList->ListView()->viewport()->installEventFilter(this);
    m_wndList->DetailsView()->viewport()->installEventFilter(this);
}
