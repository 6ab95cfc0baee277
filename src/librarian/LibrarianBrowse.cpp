// The item list's display commands in folder mode: view modes, sorting, folders, grid, previews,
// the selection commands, and the trash's Delete.

#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <filesystem>
#include <functional>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "browse/ExplorerColumns.h"
#include "browse/ExplorerElement.h"
#include "browse/ExplorerFileOps.h"
#include "browse/ExplorerFill.h"
#include "browse/ui/FolderWatch.h"
#include "editor/FormatListBars.h"
#include "library/ui/CursorListCommands.h"
#include "library/ui/IconListBox.h"
#include "librarian/ItemCommands.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibrarianText.h"
#include "librarian/LibraryBar.h"
#include "librarian/core/LibrarianPaths.h"
#include "librarian/core/Trash.h"
#include "librarian/dialogs/SelectionDialogs.h"
#include "platform/CmdUI.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileUtils.h"
#include "util/Texts.h"
#include "platform/core/StringTable.h"
#include "platform/QtConvert.h"
#include "util/Wildcard.h"

namespace lib = orv::librarian;

namespace {
// One row ties a command id to the value it sets. The three tables below are walked in
// RegisterListCommands, so a new row there gets its handler and its menu state together.
struct Choice {
    int id;
    int value;
};
// The list's sort columns; the type column stands for the stored key 4.
constexpr Choice kLibViewModes[] = {{33265, 0}, {33269, 1}, {33267, 2}, {33263, 3}};
// Id 33200 has a second meaning: with a cursor library shown it sorts the cursors instead of
// setting a key, which is why the loop over this table tests for it.
constexpr Choice kLibSortKeys[] = {{33200, 0}, {33202, 1}, {33196, 2}, {33198, 3}};
constexpr Choice kLibSortOrders[] = {{33206, 0}, {33204, 1}};
}  // namespace

// Outside Deleted Items the general tip is extended by the entry's description. In Deleted Items
// the tip is built from what was stored at deletion: former name, folder of origin, and date and
// time of deletion.
std::string LibrarianInfoTip(const CExplorerElement& e, bool trash, const std::string& root) {
    if (!trash) {
        std::string tip = GetExplorerInfoTip(e);
        if (!e.IsParentItem() && !e.m_strDescription.empty()) tip += "\n" + e.m_strDescription;
        return tip;
    }
    // The parent entry gets just a name, since it has no deletion data worth showing.
    if (e.IsParentItem()) return e.m_strFormerName.empty() ? e.m_strName : e.m_strFormerName;
    std::string from = e.m_strFromFolder;
    // The cut goes by length, so the folder of origin has to begin with root: with root "/a/lib",
    // "/a/lib/Arrows" becomes "/Arrows". A path shorter than root stays whole, and one equal to it
    // becomes empty.
    if (from.size() >= root.size()) from.erase(0, root.size());
    const std::string deleted =
        FormatDosDateTime(static_cast<uint16_t>(e.m_nDelDosDate), static_cast<uint16_t>(e.m_nDelDosTime));
    const std::string size = FormatByteCount(e.m_dwSize);
    std::string tip;
    // Three texts are used: folders have no type or size, files with a known image width also list
    // dimensions and colour depth, and a width of 0 leaves those out. The argument order has to
    // match the placeholders of each string.
    if (e.IsFolder())
        tip = orv::FormatText(orv::LoadString(55156), {e.m_strFormerName, deleted, from});
    else if (e.m_nSrcWidth != 0)
        tip = orv::FormatText(orv::LoadString(55154), {e.m_strFormerName, e.m_strType, e.m_nSrcWidth, e.m_nSrcHeight,
                                                       GetColorDepthName(e.m_nSrcBitCount), deleted, from, size});
    else
        tip = orv::FormatText(orv::LoadString(55155), {e.m_strFormerName, e.m_strType, deleted, from, size});
    if (!e.m_strDescription.empty()) tip += "\n" + e.m_strDescription;
    return tip;
}

// Called with the text of a label edit; the result tells whether the new name was accepted. The
// checks run from cheap to costly, and the disk is changed in RenameListEntry alone.
bool CLibraryBar::RenameListItem(int row, const QString& text) {
    CExplorerElement* e = m_pFileList->Model()->Element(row);
    if (!e || e->IsParentItem() || m_pFileList->m_fill.trash) return false;
    const std::string newName = orv::ToStdString(text);
    // An unchanged name counts as success before it is validated, so ending an edit without typing
    // neither complains nor touches the disk.
    if (newName == e->m_strName) return true;
    // Messages and questions wait until the editor's commit is over (see AfterRenameEdit).
    if (!IsValidNewEntryName(newName)) {
        m_pFileList->AfterRenameEdit([text] { AppMessageBox(LibrarianListNameRefusedText(text), MB_ICONHAND); });
        return false;
    }
    // Path and kind are copied out of the element here. The question below lets events run and the
    // list may change meanwhile, so after it `e` is not used again and RenameListEntry finds the
    // row anew by its path.
    const std::string oldPath = e->m_strPath;
    const bool folder = e->IsFolder();
    if (!ItemStillThere(oldPath, folder)) {
        // Removed while the name was typed: the folder watch takes its row away.
        m_pFileList->AfterRenameEdit([name = e->m_strName] { SayItemsGone({name}); });
        return false;
    }
    // A name of a type the list does not show takes the item out of it: asked, and done on Yes.
    if (!IsListedFolderEntry(newName, !e->IsFile(), m_pFileList->m_fill)) {
        // This question cannot wait as the messages do, because the return value depends on its
        // answer.
        const int answer = AppMessageBox(LibrarianUnlistedRenameText(text), MB_YESNO | MB_ICONEXCLAMATION);
        m_pFileList->TakeFocusAfterRefusedRename();
        if (answer != IDYES) return false;
        const std::string newPath = RenameListEntry(oldPath, folder, newName, true);
        if (newPath.empty()) return false;
        // After the edit has ended: its row is still in use until then.
        QTimer::singleShot(0, m_pFileList, [list = m_pFileList, newPath] { RemoveRowsOfPaths(*list, {newPath}); });
        // True is returned while the row still exists; the queued call removes it. The list is the
        // timer's context object, so the call is dropped if the list is destroyed first.
        return true;
    }
    return !RenameListEntry(oldPath, folder, newName, true).empty();
}

// Renames on disk first, then moves the info file along, and updates the row, the folder watch and
// the tree last. Returns the new path, or an empty string when the entry keeps its old name. With
// inEdit, messages are held back until the label editor has finished.
std::string CLibraryBar::RenameListEntry(const std::string& oldPath, bool folder, const std::string& newName,
                                         bool inEdit) {
    const auto say = [this, inEdit](std::function<void()> message) {
        if (inEdit) m_pFileList->AfterRenameEdit(std::move(message));
        else message();
    };
    CExplorerElement* e = m_pFileList->Model()->Element(RowOfPath(*m_pFileList, oldPath));
    // The row may have gone already; the name for the message is then taken from the path itself.
    const std::string oldName = e ? e->m_strName : std::filesystem::path(oldPath).filename().string();
    if (!e || !ItemStillThere(oldPath, folder)) {
        say([oldName] { SayItemsGone({oldName}); });
        return {};
    }
    const std::string newPath = JoinEntryPath(e->m_strFolder, newName);
    // Cleared so that a number read after a failure comes from this rename and not from an earlier
    // call.
    errno = 0;
    switch (RenameExplorerEntry(oldPath, newPath)) {
        case ExplorerRenameResult::Exists:
            say([] { AppMessageBoxId(55065, MB_ICONHAND); });
            return {};
        case ExplorerRenameResult::Failed: {
            // The system's reason (a folder that takes no changes), or that the file went.
            const int error = errno;
            // The error number was copied before this check, because the check may itself go to
            // the disk and overwrite errno.
            if (!ItemStillThere(oldPath, folder)) say([oldName] { SayItemsGone({oldName}); });
            else say([text = orv::ToQString(RenameFailureText(newName, error))] { AppMessageBox(text, MB_ICONHAND); });
            return {};
        }
        case ExplorerRenameResult::Renamed:
            break;
    }
    bool takenBack = false;
    // The callback gives the entry its old name back. If that happened, takenBack is set and the
    // function ends as a failed rename, before the row or the watch has learned of the new name. A
    // message can come in either case, so it is said before takenBack is tested.
    const QString textsStayed = MoveInfoFileAlong(oldPath, newPath, false, [&] {
        return RenameExplorerEntry(newPath, oldPath) == ExplorerRenameResult::Renamed;
    }, takenBack);
    if (!textsStayed.isEmpty()) say([textsStayed] { AppMessageBox(textsStayed, MB_ICONHAND); });
    if (takenBack) return {};
    // The element takes its new path before Resort, which would otherwise place the row by the old
    // name.
    SetElementPath(*e, newPath);
    m_pWatch->RenameEntry(oldName, newName);
    m_pFileList->Resort();
    // A renamed folder or library changes the tree.
    if (lib::ShownInTree(oldName, !e->IsFile()) || lib::ShownInTree(newName, !e->IsFile())) OnRefresh();
    return newPath;
}

// `keep` is given an element and whether it is selected now, and answers whether it is to be
// selected afterwards.
void CLibraryBar::SelectListRows(const std::function<bool(const CExplorerElement&, bool selected)>& keep) {
    m_pFileList->SelectRowsWhere(keep);
}

// Pairs handlers with update functions that set the enabled state and marks. m_nLibraryShown
// decides between the lists: 0 means the file list, 1 the cursor list. The lambdas outlive this
// function, so the local helpers and table rows are captured by copy.
void CLibraryBar::RegisterListCommands() {
    auto folderMode = [this] { return m_nLibraryShown == 0; };
    auto hasItems = [this] { return m_pFileList->Model()->rowCount() > 0; };
    for (const Choice& c : kLibViewModes) {
        addCommand(c.id, [this, c] {
            if (m_pFileList->ViewMode() == c.value) return;
            m_pFileList->SetViewMode(c.value);
            g_settings.LibrarianThumbnailSize = c.value;
            m_pFileList->Resort();
        });
        addUpdate(c.id, [this, c, folderMode](CCmdUI& ui) {
            ui.Enable(folderMode());
            ui.SetRadio(m_pFileList->ViewMode() == c.value);
        });
    }
    for (const Choice& c : kLibSortKeys) {
        addCommand(c.id, [this, c] {
            if (c.id == 33200 && m_nLibraryShown == 1) {
                if (m_pCursorList->isEnabled()) SortCursorSelectionByName(*m_pCursorList);
                return;
            }
            // Key and order are set together, so each command passes the other's present value
            // along; choosing the current one again does nothing.
            if (m_pFileList->m_nSortBy != c.value) m_pFileList->SetSortOrder(c.value, m_pFileList->m_nSortOrder, true);
        });
        addUpdate(c.id, [this, c, folderMode](CCmdUI& ui) {
            // For the cursor list this is a one-time action, so it needs cursors to work on and
            // gets no radio mark.
            if (c.id == 33200 && m_nLibraryShown == 1) {
                ui.Enable(m_pCursorList->isEnabled() && m_pCursorList->GetCount() > 0);
                return;
            }
            ui.Enable(folderMode());
            ui.SetRadio(m_pFileList->m_nSortBy == c.value);
        });
    }
    for (const Choice& c : kLibSortOrders) {
        addCommand(c.id, [this, c] {
            if (m_pFileList->m_nSortOrder != c.value) m_pFileList->SetSortOrder(m_pFileList->m_nSortBy, c.value, true);
        });
        addUpdate(c.id, [this, c, folderMode](CCmdUI& ui) {
            ui.Enable(folderMode());
            ui.SetRadio(m_pFileList->m_nSortOrder == c.value);
        });
    }
    addCommand(33183, [this] {
        m_pFileList->SetShowGrid(!m_pFileList->ShowGrid());
        g_settings.LibrarianShowGrid = m_pFileList->ShowGrid() ? 1 : 0;
    });
    addUpdate(33183, [this](CCmdUI& ui) {
        // The grid can be switched in view mode 3 alone, the one command 33263 sets; the check
        // mark shows the setting in the other modes too.
        ui.Enable(m_pFileList->ViewMode() == 3);
        ui.SetCheck(m_pFileList->ShowGrid() ? 1 : 0);
    });
    addCommand(33097, [this] { m_pFileList->m_bPreviewSelection = 1; });
    addUpdate(33097, [this, folderMode](CCmdUI& ui) {
        bool files = false;
        // One file among the selected rows is enough; folders and the parent entry do not count.
        for (int row : m_pFileList->SelectedRows())
            if (const CExplorerElement* e = m_pFileList->Model()->Element(row); e && e->IsFile()) files = true;
        ui.Enable(folderMode() && files);
    });
    addCommand(32808, [this] {
        m_pFileList->m_bAutoPreview = !m_pFileList->m_bAutoPreview;
        g_settings.LibrarianAutoPreview = m_pFileList->m_bAutoPreview;
    });
    addUpdate(32808, [this, folderMode](CCmdUI& ui) {
        ui.Enable(folderMode());
        ui.SetCheck(m_pFileList->m_bAutoPreview ? 1 : 0);
    });

    // Selection: never the parent-folder entry.
    addCommand(33148, [this] { SelectByPattern(true); });
    addCommand(33239, [this] { SelectByPattern(false); });
    // Select All (Ctrl+A and the menus): every file, or in a library the cursors unless
    // several are chosen already.
    for (int id : {33151, 33153})
        addCommand(id, [this] {
            if (m_nLibraryShown == 1) {
                if (m_pCursorList->isEnabled() && m_pCursorList->GetSelCount() <= 1) m_pCursorList->SelectAll();
                m_pCursorList->setFocus();
                return;
            }
            // Folders and the parent entry answer false, so they lose a selection they had.
            SelectListRows([](const CExplorerElement& e, bool) { return e.IsFile(); });
            FocusItemList();
        });
    addCommand(33242, [this] {
        SelectListRows([](const CExplorerElement&, bool) { return false; });
        FocusItemList();
    });
    addCommand(33156, [this] {
        // Folders take part here, unlike in Select All. With A selected and B not, B alone is
        // selected afterwards.
        SelectListRows([](const CExplorerElement& e, bool selected) { return !e.IsParentItem() && !selected; });
        FocusItemList();
    });
    for (int id : {33148, 33239, 33242, 33156})
        addUpdate(id, [folderMode, hasItems](CCmdUI& ui) { ui.Enable(folderMode() && hasItems()); });
    for (int id : {33151, 33153})
        addUpdate(id, [this, folderMode, hasItems](CCmdUI& ui) {
            ui.Enable(folderMode() ? hasItems() : m_pCursorList->isEnabled() && m_pCursorList->GetCount() > 0);
        });

    addCommand(33158, [this] {
        // The menu is destroyed when this handler returns, so TrackPopupMenu has to be finished
        // with it by then.
        std::unique_ptr<QMenu> menu(LoadPopupMenu(16, this));
        if (menu) TrackPopupMenu(menu.get(), QCursor::pos() + QPoint(-1, -1));
    });
    addUpdate(33158, [](CCmdUI& ui) { ui.Enable(true); });

    // Delete in Deleted Items: the entries go for good.
    addCommand(33248, [this] {
        // Tested here as well as in the update function, since what follows deletes for good and
        // must not run on an ordinary folder.
        if (m_pTree->GetSelectedItemKind() != lib::kKindTrash) return;
        // The list follows the folder while the question is open; the deletion itself pauses it.
        DeleteSelectedFromTrash(*m_pFileList, orv::ToStdString(m_pTree->GetItemPath(m_pTree->TrashItem())));
        UpdateTrashIcon();
        FocusItemList();
    });
    addUpdate(33248, [this](CCmdUI& ui) {
        ui.Enable(m_pTree->GetSelectedItemKind() == lib::kKindTrash && !m_pFileList->SelectedRows().empty());
    });
}

// Asks for a pattern and hands it to ApplyPattern. Selecting and unselecting keep separate
// histories, and cancelling either dialog leaves selection and history as they were.
void CLibraryBar::SelectByPattern(bool select) {
    if (m_pFileList->Model()->rowCount() == 0) return;
    QStringList& history = select ? g_astrSelectFilters : g_astrUnselectFilters;
    QString pattern;
    bool replace = true;
    if (select) {
        CDialExpandSelection dialog(this);
        dialog.m_astrHistory = history;
        // value(0) gives an empty string when the history is still empty, where indexing would be
        // invalid.
        dialog.m_strPattern = history.value(0);
        dialog.m_bReplaceSelection = 1;
        if (dialog.DoModal() != IDOK) return;
        pattern = dialog.m_strPattern;
        replace = dialog.m_bReplaceSelection != 0;
    } else {
        CDialShrinkSelection dialog(this);
        dialog.m_astrHistory = history;
        dialog.m_strPattern = history.value(0);
        if (dialog.DoModal() != IDOK) return;
        pattern = dialog.m_strPattern;
    }
    ApplyPattern(RememberPattern(history, pattern), select, replace);
}

// Returns whether a file matched the pattern, which when unselecting includes files that were not
// selected anyway.
bool CLibraryBar::ApplyPattern(const QString& pattern, bool select, bool replace) {
    const std::string p = orv::ToStdString(pattern.toLower());
    const bool trash = m_pFileList->m_fill.trash;
    int first = -1;
    SelectListRows([&](const CExplorerElement& e, bool selected) {
        // Patterns apply to files alone. Folders and the parent entry keep their state, except
        // that selecting with replace clears them.
        if (e.IsFolder() || e.IsParentItem()) return select ? selected && !replace : selected;
        // In Deleted Items the user knows a file by its former name, so that is matched; the
        // present name serves when none was stored.
        const std::string& name = trash && !e.m_strFormerName.empty() ? e.m_strFormerName : e.m_strName;
        const bool match = MatchWildcard(name.c_str(), p.c_str(), true);
        if (match && first < 0) first = m_pFileList->FindRowByName(e.m_strName);
        // With A.cur selected and B.ani not, "*.ani" selects B alone when replacing and both when
        // adding; unselecting by "*.ani" leaves A selected.
        return select ? match || (selected && !replace) : selected && !match;
    });
    // The selection has been changed by now even without a match: selecting with replace leaves
    // nothing selected.
    if (first < 0) {
        AppMessageBoxId(55619, MB_ICONASTERISK);
    } else if (select) {
        const QModelIndex index = m_pFileList->Model()->index(first, 0);
        // NoUpdate moves the current row to the first match without disturbing the selection just
        // made.
        m_pFileList->SelectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        m_pFileList->CurrentView()->scrollTo(index);
    }
    FocusItemList();
    return first >= 0;
}
