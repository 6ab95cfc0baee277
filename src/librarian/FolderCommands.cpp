// The librarian's folder commands: new folders and libraries, open, delete, rename, leave a
// folder, Back and Forward, Refresh, the trash icon, and the library pane's own commands.

#include <QApplication>
#include <QFileInfo>
#include <QMenu>

#include <cerrno>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "browse/ExplorerFill.h"
#include "editor/FormatListBars.h"
#include "cursor/IconGroup.h"
#include "library/CursorLibrary.h"
#include "library/ui/CursorListCommands.h"
#include "library/ui/FileCulDoc.h"
#include "library/ui/IconListBox.h"
#include "library/ui/LibraryPrompts.h"
#include "ui/MessageBox.h"
#include "librarian/ChangeIconDialogs.h"
#include "librarian/ItemCommands.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibrarianText.h"
#include "librarian/LibraryBar.h"
#include "librarian/core/DesktopIni.h"
#include "librarian/core/LibrarianPaths.h"
#include "librarian/core/Trash.h"
#include "platform/CmdUI.h"
#include "ui/WinStyles.h"

namespace lib = orv::librarian;

namespace {
// Its text takes two values, in this order: the folder and the reason.
constexpr uint32_t kMsgFolderIconRefused = 64031;
}  // namespace

// The commands come in pairs: addCommand binds what an id does, and addUpdate decides when its
// menu entry is enabled or checked. The item commands register through four forwarding functions,
// so they end up on this bar like the others.
void CLibraryBar::RegisterCommands() {
    RegisterFolderCommands();
    RegisterLibraryCommands();
    RegisterListCommands();
    // The item commands (open, delete, restore, clipboard, properties...) live beside the bar.
    RegisterLibrarianItemCommands(
        *this, {[this](int id, std::function<void()> h) { addCommand(id, std::move(h)); },
                [this](int f, int l, std::function<bool(int)> h) { addCommandRange(f, l, std::move(h)); },
                [this](int id, std::function<void(CCmdUI&)> h) { addUpdate(id, std::move(h)); },
                [this](int f, int l, std::function<void(CCmdUI&)> h) { addUpdateRange(f, l, std::move(h)); }});
}

void CLibraryBar::RegisterFolderCommands() {
    auto kind = [this] { return m_pTree->GetSelectedItemKind(); };
    // True when no library is shown (m_nLibraryShown is 0), or when its cursor list accepts input.
    auto listUsable = [this] { return m_nLibraryShown == 0 || m_pCursorList->isEnabled(); };

    addCommand(33022, [this] { OnNewItem(false); });
    addCommand(33023, [this] { OnNewItem(true); });
    for (int id : {33022, 33023})
        addUpdate(id, [kind](CCmdUI& ui) { ui.Enable(kind() != lib::kKindTop && kind() != lib::kKindTrash); });

    addCommand(33292, [this] { OpenSelectedLibrary(); });
    addUpdate(33292, [kind](CCmdUI& ui) { ui.Enable(kind() == lib::kKindLibrary); });

    addCommand(33345, [this, kind] {
        if (m_nLibraryShown != 0 || kind() == lib::kKindTrash) return;
        const QString path = m_pTree->GetSelectedPath();
        if (!path.isEmpty() && g_pApp) g_pApp->OpenDocumentFile(path);
    });
    addUpdate(33345, [this, kind](CCmdUI& ui) { ui.Enable(m_nLibraryShown == 0 && kind() != lib::kKindTrash); });

    addCommand(32819, [this] { OnChangeFolderIcon(); });
    addUpdate(32819, [this, kind](CCmdUI& ui) {
        ui.Enable(m_nLibraryShown == 0 && kind() != lib::kKindTop && kind() != lib::kKindRoot);
    });

    addCommand(32839, [this] { OnDeleteFolder(); });
    addUpdate(32839, [kind, listUsable](CCmdUI& ui) {
        const int k = kind();
        ui.Enable((k == lib::kKindTrash || k == lib::kKindFolder || k == lib::kKindLibrary) && listUsable());
    });

    addCommand(33123, [this, listUsable] {
        if (!listUsable()) return;
        m_pTree->setFocus();
        m_pTree->StartRename();
    });
    addUpdate(33123, [kind, listUsable](CCmdUI& ui) {
        ui.Enable((kind() == lib::kKindFolder || kind() == lib::kKindLibrary) && listUsable());
    });

    addCommand(33244, [this] { OnParentFolder(); });
    addUpdate(33244, [this](CCmdUI& ui) {
        const QTreeWidgetItem* item = m_pTree->SelectedItem();
        // Going up needs two levels above the item: one whose parent is a top-level tree item
        // stays where it is, as in OnParentFolder.
        ui.Enable(item && item->parent() && item->parent()->parent());
    });

    addCommand(32924, [this] { SendFrameCommand(33144); });
    addUpdate(32924, [](CCmdUI& ui) { ui.Enable(true); });

    addCommand(32812, [this] { OnGoBack(); });
    addUpdate(32812, [this](CCmdUI& ui) { ui.Enable(m_history.CanGoBack()); });
    addCommand(32926, [this] { OnGoForward(); });
    addUpdate(32926, [this](CCmdUI& ui) { ui.Enable(m_history.CanGoForward()); });

    addCommand(32993, [this] { OnRefresh(); });
    addUpdate(32993, [](CCmdUI& ui) { ui.Enable(true); });

    addCommand(33247, [this] {
        if (m_pTree->GetSelectedItemKind() != lib::kKindTrash) return;
        // The flag covers both the question and the deletion and is cleared before the answer is
        // looked at, so a No does not leave it set.
        g_bFileOperationBusy = true;
        const bool asked = EmptyTrashAsked(orv::ToStdString(m_pTree->TrashFolderPath()));
        g_bFileOperationBusy = false;
        if (!asked) return;  // No: nothing changed, the trash stays shown
        // The icon is chosen from what the trash holds now, so this comes after the emptying and
        // before the refresh.
        UpdateTrashIcon();
        OnRefresh();
        FocusItemList();
    });
    addUpdate(33247, [this, kind](CCmdUI& ui) {
        ui.Enable(kind() == lib::kKindTrash && m_pFileList->Model()->rowCount() > 0);
    });

    // Show Folders: a reload at the next heartbeat, though the path did not change.
    addCommand(33181, [this] {
        m_pFileList->m_fill.showFolders = !m_pFileList->m_fill.showFolders;
        g_settings.LibrarianAddDir = m_pFileList->m_fill.showFolders ? 1 : 0;
        m_reload.RequestNow();
    });
    addUpdate(33181, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_pFileList->m_fill.showFolders ? 1 : 0);
    });
}

void CLibraryBar::RegisterLibraryCommands() {
    // Stricter than listUsable above: with no library shown this is false, so these commands are
    // off.
    auto libraryUsable = [this] { return m_nLibraryShown == 1 && m_pCursorList->isEnabled(); };
    addCommand(32920, [this, libraryUsable] {
        if (libraryUsable()) SaveLibraryChangesQuietly();
    });
    addUpdate(32920, [this, libraryUsable](CCmdUI& ui) { ui.Enable(libraryUsable() && m_bLibraryModified); });

    // One row per display choice: the command, the setting it writes and the value. Command 33176,
    // for instance, writes 2 to LibrarianDisplayColor.
    struct Display {
        int id;
        int* setting;
        int value;
    };
    const Display display[] = {{33166, &g_settings.LibrarianDisplayColor, 0}, {33174, &g_settings.LibrarianDisplayColor, 1},
                               {33176, &g_settings.LibrarianDisplayColor, 2}, {33168, &g_settings.LibrarianDisplayColor, 3},
                               {33164, &g_settings.LibrarianDisplaySize, 0},  {33170, &g_settings.LibrarianDisplaySize, 1},
                               {33172, &g_settings.LibrarianDisplaySize, 2}};
    for (const Display& d : display) {
        // d is captured by value because the table is a local that ends with this method; its
        // pointer stays valid, as it leads into the global g_settings.
        addCommand(d.id, [this, d] {
            *d.setting = d.value;
            m_pCursorList->m_nColorClass = g_settings.LibrarianDisplayColor;
            m_pCursorList->Create(g_settings.LibrarianDisplaySize);
        });
        addUpdate(d.id, [d, libraryUsable](CCmdUI& ui) {
            ui.Enable(libraryUsable());
            ui.SetCheck(*d.setting == d.value ? 1 : 0);
        });
    }
    addCommand(33177, [this] {
        g_settings.LibrarianShowInfo = g_settings.LibrarianShowInfo ? 0 : 1;
        m_pCursorList->m_bShowInfo = g_settings.LibrarianShowInfo != 0;
        m_pCursorList->Create(g_settings.LibrarianDisplaySize);
    });
    addUpdate(33177, [libraryUsable](CCmdUI& ui) {
        ui.Enable(libraryUsable());
        ui.SetCheck(g_settings.LibrarianShowInfo ? 1 : 0);
    });
    // The shown library's cursors saved elsewhere, or opened as a new cursor.
    // The selection written as one library: Save as Cursor Library and drops on file lists.
    m_pCursorList->m_fnWriteLibrary = [this](const QString& path, const std::vector<int>& indices) {
        // The groups are borrowed from the shown list, in the order of the indices. The write is
        // finished with them before NotifyLibraryWritten runs, which may concern this very
        // library.
        std::vector<const CIconGroup*> groups;
        for (int i : indices) groups.push_back(m_pCursorList->GetGroup(i));
        const orv::CulWriteResult result = orv::WriteCursorLibrary(orv::QStringToPath(path), groups);
        if (!result.ok())
            ReportLibraryWriteFailure(path, result);
        else
            CFileCulDoc::NotifyLibraryWritten(path, nullptr);  // the shown library itself included
        return result.ok();
    };
    addCommand(32887, [this, libraryUsable] {
        if (!libraryUsable()) return;
        ExportCursorSelectionAsLibrary(*m_pCursorList, m_pCursorList->m_fnWriteLibrary);
    });
    addUpdate(32887, [this, libraryUsable](CCmdUI& ui) { ui.Enable(libraryUsable() && m_pCursorList->GetSelCount() > 0); });
    addCommand(33137, [this, libraryUsable] {
        if (libraryUsable()) ExportCursorSelectionAsCursors(*m_pCursorList);
    });
    addUpdate(33137, [this, libraryUsable](CCmdUI& ui) {
        ui.Enable(libraryUsable() && m_pCursorList->GetCount() > 0 && m_pCursorList->GetSelCount() > 0);
    });
    addCommand(33012, [this, libraryUsable] {
        const std::vector<int> selected = m_pCursorList->GetSelectedIndices();
        // Only the first selected cursor is opened, whatever the size of the selection. An empty
        // selection leaves group null and stops at the next line.
        const CIconGroup* group = selected.empty() ? nullptr : m_pCursorList->GetGroup(selected.front());
        if (!libraryUsable() || !group || !g_pApp) return;
        group->m_bAnimated ? g_pApp->NewAnimatedCursorFromContainer(GetSelectedText(), group->m_nId, this)
                           : g_pApp->NewStaticCursorFromContainer(GetSelectedText(), group->m_nId, this);
    });
    addUpdate(33012, [this, libraryUsable](CCmdUI& ui) { ui.Enable(libraryUsable() && m_pCursorList->GetSelCount() > 0); });

}

void CLibraryBar::OnNewItem(bool library) {
    const int kind = m_pTree->GetSelectedItemKind();
    if (kind == lib::kKindTop || kind == lib::kKindTrash) return;
    m_pTree->setFocus();
    m_pTree->InsertNewItem(library);
}

void CLibraryBar::OnParentFolder() {
    QTreeWidgetItem* item = m_pTree->SelectedItem();
    if (!item || !item->parent() || !item->parent()->parent()) return;
    const int slash = m_strCurrentPath.lastIndexOf('/');
    // Taken before the selection moves. For "/icons/animals/cats" the last slash is at 14 and the
    // name is "cats"; a path without a slash is kept whole.
    m_strSelectAfterFill = slash >= 0 ? m_strCurrentPath.mid(slash + 1) : m_strCurrentPath;
    QTreeWidgetItem* parent = item->parent();
    m_pTree->setCurrentItem(parent);
    if (m_nActivePane == 0 && parent->isExpanded()) parent->setExpanded(false);
    m_reload.RequestNow();
}

// Back() yields no path when there is nothing to go back to, and then nothing happens. Otherwise
// the tree selects the path and the panes follow through the requested reload.
void CLibraryBar::OnGoBack() {
    if (const std::optional<std::string> path = m_history.Back()) {
        m_pTree->SelectPath(orv::ToQString(*path), false);
        m_reload.RequestNow();
    }
}

void CLibraryBar::OnGoForward() {
    if (const std::optional<std::string> path = m_history.Forward()) {
        m_pTree->SelectPath(orv::ToQString(*path), false);
        m_reload.RequestNow();
    }
}

// Writes the icon that fits the trash's present contents and returns the reason when that was
// refused, an empty string otherwise. It must run after a change to the trash or to its icon
// settings. Of the callers here, OnChangeFolderIcon shows the reason; emptying and deleting go on
// without it.
std::string CLibraryBar::UpdateTrashIcon() {
    // Also while the tree is being made: from the librarian's root.
    const std::string trash = orv::ToStdString(CLibTreeCtrl::TrashFolderOf(g_strLibrarianRoot));
    const bool full = IsTrashFull(trash);
    const QString file = full ? g_settings.FullTrashDirIconFileName : g_settings.EmptyTrashDirIconFileName;
    const int index = full ? g_settings.FullTrashDirIconIndex : g_settings.EmptyTrashDirIconIndex;
    return lib::SetFolderIcon(trash, orv::ToStdString(file), index);
}

void CLibraryBar::SayFolderIconRefused(const QString& folder, const std::string& why) {
    AppMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(kMsgFolderIconRefused), {orv::ToStdString(folder), why})),
                  MB_ICONHAND);
}

// Runs in stages that each may stop it: the trash folder is made ready, unsaved edits are settled,
// the item is moved, and only then does the tree change. Until the move succeeds or the item
// proves to be gone, the tree keeps it.
void CLibraryBar::OnDeleteFolder() {
    const int kind = m_pTree->GetSelectedItemKind();
    if (m_nLibraryShown == 1 && !m_pCursorList->isEnabled()) return;
    if (m_nLibraryShown != 1 && kind == lib::kKindTrash) {
        onCommand(33247);
        return;
    }
    if (kind != lib::kKindFolder && kind != lib::kKindLibrary) return;
    QTreeWidgetItem* item = m_pTree->SelectedItem();
    m_pTree->setFocus();
    const std::string trash = orv::ToStdString(m_pTree->TrashFolderPath());
    // A nonzero result is a system error code. It is checked before the question about edits, so
    // nobody is asked when the deletion cannot go ahead.
    if (const int cause = PrepareTrashFolder(trash)) {
        AppMessageBox(LibrarianTrashFolderText(m_pTree->TrashFolderPath(), LibSystemReason(cause)), MB_ICONHAND);
        return;
    }
    // Name and path are copied now, before the question can change the selection; the path also
    // serves to recheck that selection afterwards.
    const QString name = item->text(0);
    const QString path = m_pTree->GetSelectedPath();
    // The shown library's unsaved edits are asked about as leaving it asks: Yes writes them into
    // the file that goes, No drops them once it has gone, Cancel keeps the library where it is
    // with its edits.
    const bool modified = m_bLibraryModified;
    bool keptOnNo = false;
    // The shown library is affected when it is the item itself or lies below it. The added slash
    // keeps siblings apart: deleting "/lib/cat" matches "/lib/cat/a.cul" but not
    // "/lib/cats/a.cul".
    if (m_nLibraryShown == 1 && (m_strLibraryPath == path || m_strLibraryPath.startsWith(path + '/'))) {
        const bool agreed = SaveLibraryChanges(true, &keptOnNo);
        m_pTree->setFocus();
        // The question's answer acts on what it was asked about: the tree still on that item.
        if (!agreed || m_pTree->SelectedItem() != item || m_pTree->GetSelectedPath() != path) {
            // When the answer was No but the deletion is off, the flag goes back to its former
            // value, so that the edits count as unsaved again.
            if (keptOnNo) m_bLibraryModified = modified;
            return;
        }
    }
    std::unique_ptr<CExplorerElement> element = CreateExplorerElementForPath(orv::ToStdString(path), ExplorerFillOptions{});
    // Stays ENOENT when no element can be made for the path, which then counts as an item that is
    // already gone.
    int error = ENOENT;
    bool moved = false;
    if (element) {
        g_bFileOperationBusy = true;
        moved = MoveToDeletedItems(*element, trash, nullptr, &error);
        g_bFileOperationBusy = false;
    }
    // Three outcomes: moved; ENOENT, where the item is reported gone and still leaves the tree;
    // and any other error, which ends here with the tree untouched.
    if (!moved && error != ENOENT) {
        // Nothing moved: the tree stays on the item, and a library keeps the edits No let go.
        if (keptOnNo) m_bLibraryModified = modified;
        // EXDEV means the trash lies on another file system, which a rename cannot cross, and has
        // its own wording.
        AppMessageBox(LibrarianFolderNotTrashedText(name, error == EXDEV ? LibrarianOtherFileSystemText()
                                                                         : LibSystemReason(error)),
                      MB_ICONHAND);
        m_pTree->setFocus();
        return;
    }
    if (!moved) SayItemsGone({orv::ToStdString(name)});
    // The library went as it is on disk, its edits asked about above.
    if (kind == lib::kKindLibrary || keptOnNo) m_bLibraryModified = false;
    QTreeWidgetItem* parent = item->parent();
    const int at = parent->indexOfChild(item);
    // The selection goes to the following sibling, else the one before, else the parent. Among A,
    // B and C, deleting B selects C; deleting C finds no child 3 and selects B; an only child
    // gives way to its parent.
    QTreeWidgetItem* next = parent->child(at + 1);
    if (!next && at > 0) next = parent->child(at - 1);
    if (!next) next = parent;
    // Read before the item is deleted and kept as text, so that the place can be found again after
    // OnRefresh without relying on a tree item pointer.
    const QString nextPath = m_pTree->GetItemPath(next);
    m_pTree->DeleteItemAndChildren(item);
    m_pTree->setCurrentItem(next);
    UpdateTrashIcon();
    OnRefresh();
    m_pTree->SelectPath(nextPath, false);
    // No notice for an item that was already gone: nothing went to the trash.
    if (moved) ShowDeletionNotice();
    m_pTree->setFocus();
}

// Has two routes. For the trash, the choice goes to the settings and UpdateTrashIcon applies the
// pair that fits its contents; for other folders, it goes straight to the folder through
// SetFolderIcon.
void CLibraryBar::OnChangeFolderIcon() {
    const int kind = m_pTree->GetSelectedItemKind();
    if (m_nLibraryShown != 0 || kind == lib::kKindTop || kind == lib::kKindRoot) return;
    if (kind == lib::kKindTrash) {
        CDialChangeTrashIcons which(this);
        const int answer = which.DoModal();
        if (answer != 10 && answer != 11) return;
        // References into the settings, assigned only after OK with an icon chosen, so a cancel at
        // either dialog changes nothing. Answer 10 is the empty trash's pair, 11 the full trash's.
        QString& file = answer == 10 ? g_settings.EmptyTrashDirIconFileName : g_settings.FullTrashDirIconFileName;
        int& index = answer == 10 ? g_settings.EmptyTrashDirIconIndex : g_settings.FullTrashDirIconIndex;
        CDialChangeIcon dialog(this);
        dialog.m_strIconFile = file;
        dialog.m_nIconIndex = index;
        const int result = dialog.DoModal();
        m_pTree->setFocus();
        if (result != IDOK || dialog.m_nIconIndex < 0) return;
        file = dialog.m_strIconFile;
        index = dialog.m_nIconIndex;
        // The choice is kept in the settings either way: it is written with the next change.
        if (const std::string why = UpdateTrashIcon(); !why.empty()) SayFolderIconRefused(m_pTree->TrashFolderPath(), why);
        OnRefresh();
        return;
    }
    const QString path = m_pTree->GetSelectedPath();
    const lib::FolderIcon current = lib::GetFolderIcon(orv::ToStdString(path));
    CDialChangeIcon dialog(this);
    // A folder whose icon comes from the shell's own icon file shows a blank path, the same value
    // that Restore Default hands back.
    dialog.m_strIconFile = current.file == lib::kShellIconFile ? QString() : orv::ToQString(current.file);
    dialog.m_nIconIndex = current.index;
    const int result = dialog.DoModal();
    m_pTree->setFocus();
    if (result != IDOK) return;
    // Tested before the index, so a folder that has vanished is reported even when no icon was
    // chosen.
    if (!QFileInfo(path).isDir()) {
        // Moved or deleted while the icon was chosen: no desktop.ini for a folder that is not there.
        SayItemsGone({orv::ToStdString(QFileInfo(path).fileName())});
        OnRefresh();
        return;
    }
    // No icon listed, none chosen: the folder keeps the one it has.
    if (dialog.m_nIconIndex < 0) return;
    if (const std::string why = lib::SetFolderIcon(orv::ToStdString(path), orv::ToStdString(dialog.m_strIconFile),
                                                    dialog.m_nIconIndex);
        !why.empty())
        SayFolderIconRefused(path, why);
    OnRefresh();
}

void CLibraryBar::ShowTreeMenu(const QPoint& global) {
    // A right click that moved the selection shows the new item first, so that the menu's items
    // are enabled for what was clicked, not for what was shown.
    if (m_pTree->GetSelectedPath() != m_strCurrentPath) {
        // A request alone would wait for the next heartbeat; IdleStep carries it out now, before
        // the menu is built.
        m_reload.RequestNow();
        IdleStep();
    }
    std::unique_ptr<QMenu> menu(LoadPopupMenu(m_pTree->GetSelectedItemKind() == lib::kKindTrash ? 23 : 11, this));
    if (menu) TrackPopupMenu(menu.get(), global);
}

void CLibraryBar::ShowListMenu(const QPoint& global) {
    // Set before the menu opens, so that commands chosen from it find the list as the active pane.
    m_nActivePane = 1;
    std::unique_ptr<QMenu> menu(LoadPopupMenu(m_pFileList->m_fill.trash ? 14 : 13, this));
    if (!menu) return;
    // The first item is the default one.
    for (QAction* action : menu->actions())
        if (!action->isSeparator()) {
            menu->setDefaultAction(action);
            break;
        }
    TrackPopupMenu(menu.get(), global);
}
