// The item commands on the librarian bar: each checks its own conditions again when it runs.

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFileInfo>
#include <QMenu>
#include <QMimeData>

#include <memory>
#include <unordered_set>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "browse/ExplorerElement.h"
#include "browse/ExplorerFileOps.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "cursor/IconGroup.h"
#include "editor/FormatListBars.h"
#include "librarian/ItemCommands.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibrarianPrinting.h"
#include "librarian/LibrarianText.h"
#include "librarian/LibrarianTransfer.h"
#include "librarian/LibraryBar.h"
#include "librarian/ProjectsFromItems.h"
#include "librarian/core/LibrarianPaths.h"
#include "librarian/core/SeriesNames.h"
#include "librarian/dialogs/RenameFilesDialog.h"
#include "editor/CursorSnapshotSheets.h"
#include "library/ui/CompileWizard.h"
#include "library/ui/IconListBox.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/CmdUI.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/ClipboardFormats.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

namespace lib = orv::librarian;

namespace {

enum : int {
    kCmdAutoFullScreen = 32806,
    kCmdCopyItems = 32834,
    kCmdCutItems = 32837,
    kCmdDeleteItems = 32842,
    kCmdEditItem = 32885,
    kCmdExportItems = 32889,
    kCmdDisplayOptions = 32869,
    kCmdPrint = 32912,
    kCmdImportFiles = 32975,
    kCmdItemProperties = 32980,
    kCmdOpenItemFullScreen = 33037,
    kCmdOpenItem = 33038,
    kCmdPasteItems = 33066,
    kCmdFolderProperties = 33110,
    kCmdRestoreDeleted = 33114,
    kCmdRenameItems = 33125,
    kCmdRenameFolder = 33123,
    kCmdCursorSnapshot = 33306,
    kCmdCompilePackage = 32825,
    kCmdShowInfoTips = 33187,
    kCmdDeleteFromTrash = 33248,
    kCmdNewLibraryFromSelection = 33309,
    kCmdNewStaticFromImage = 33338,
    kCmdAddImageToProject = 33340,
    kCmdNewAnimatedFromImage = 33341,
    kCmdCopyPathname = 33388,
    kCmdOpenWithFirst = 50550,
    kCmdOpenWithLast = 50599,
};

struct ItemSelection {
    int files = 0, folders = 0, parent = 0;
    int inTree = 0;  // folders and libraries: the tree shows them too
    bool Any() const { return files + folders + parent > 0; }
    bool OnlyFiles() const { return files > 0 && folders == 0 && parent == 0; }
};

ItemSelection CountItemSelection(const CExplorerListCtrl& list) {
    ItemSelection s;
    for (int row : list.SelectedRows()) {
        const CExplorerElement* e = list.Model()->Element(row);
        if (!e) continue;
        if (e->IsParentItem()) ++s.parent;
        else if (e->IsFile()) ++s.files;
        else ++s.folders;
        if (!e->IsParentItem() && lib::ShownInTree(e->m_strName, !e->IsFile())) ++s.inTree;
    }
    return s;
}

std::vector<CExplorerElement*> SelectedElementsOf(const CExplorerListCtrl& list) {
    std::vector<CExplorerElement*> items;
    for (int row : list.SelectedRows())
        if (CExplorerElement* e = list.Model()->Element(row); e && !e->IsParentItem()) items.push_back(e);
    return items;
}

// The bar's state the commands read.
struct BarState {
    CLibraryBar& bar;
    bool Library() const { return bar.IsLibraryShown(); }
    bool CursorsUsable() const { return bar.Cursors() && bar.Cursors()->isEnabled(); }
    bool CursorSelected() const { return CursorsUsable() && !bar.Cursors()->GetSelectedIndices().empty(); }
    int Kind() const { return bar.Tree() ? bar.Tree()->GetSelectedItemKind() : 0; }
    bool Trash() const { return Kind() == lib::kKindTrash; }
    bool ListActive() const { return bar.m_nActivePane == 1; }
    CExplorerListCtrl& List() const { return *bar.FileList(); }
    ItemSelection Selection() const { return CountItemSelection(List()); }
    std::string Folder() const { return orv::ToStdString(bar.m_strCurrentPath); }
    std::string Root() const {
        std::string root = orv::ToStdString(g_strLibrarianRoot);
        if (!root.empty() && root.back() != '/') root += '/';
        return root;
    }
    std::string TrashFolder() const { return orv::ToStdString(bar.Tree()->TrashFolderPath()); }
    bool FolderShown() const { return !Library() && !bar.m_strCurrentPath.isEmpty() && bar.m_strCurrentPath != "@"; }
    // Folder mode, the list active, only files selected (the rule of most item commands).
    bool FilesOnly() const { return !Library() && ListActive() && Selection().OnlyFiles(); }
};

void OpenWith(const BarState& s, int index) {
    if (!s.FilesOnly()) return;
    const std::vector<CExplorerElement*> items = SelectedElementsOf(s.List());
    if (!items.empty()) OpenInExternalEditor(*items.front(), index);
}

void OpenItem(const BarState& s) {
    if (s.Library()) {
        if (s.CursorSelected() && s.bar.Cursors()->m_fnOpen) s.bar.Cursors()->m_fnOpen(false);
        return;
    }
    if (s.Trash() || !s.ListActive()) return;
    CExplorerListCtrl& list = s.List();
    const QModelIndex focused = list.SelectionModel()->currentIndex();
    const CExplorerElement* current = focused.isValid() ? list.Model()->Element(focused.row()) : nullptr;
    if (current && !current->IsFile() && list.SelectionModel()->isRowSelected(focused.row(), {})) {
        s.bar.OnListItemOpened(*current);  // the parent folder, or the folder in the tree
        return;
    }
    for (const CExplorerElement* e : SelectedElementsOf(list))
        if (e->IsFile()) s.bar.OpenItemDocument(*e);
}

void OpenItemFullScreen(const BarState& s) {
    if (s.Library() || !s.ListActive()) return;
    const std::vector<int> rows = s.List().SelectedRows();
    const CExplorerElement* e = rows.empty() ? nullptr : s.List().Model()->Element(rows.front());
    if (!e || !e->IsFile()) return;
    // Files that hold cursors open as documents; pictures go to the full-screen viewer.
    if (!IsResourceContainerFile(e->m_strPath) && g_pMainFrame &&
        g_pMainFrame->OpenFullScreenViewer(&s.List(), rows.front()))
        return;
    s.bar.OpenItemDocument(*e);
}

void DeleteItems(const BarState& s) {
    if (s.Library()) {
        if (!s.CursorSelected()) return;
        CIconListBox& cursors = *s.bar.Cursors();
        std::vector<int> selected = cursors.GetSelectedIndices();
        if (!LibraryPrompts().RemoveCursors(static_cast<int>(selected.size()))) return;
        // The cursor windows opened from this library are closed first (asking to save them).
        if (!s.bar.SaveLibraryDocsPrompt()) return;
        const int first = selected.front();
        cursors.setUpdatesEnabled(false);
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) cursors.DeleteItem(*it);
        cursors.setUpdatesEnabled(true);
        cursors.clearSelection();
        if (cursors.GetCount() > 0) {
            const int next = std::min(first, cursors.GetCount() - 1);
            cursors.SetSel(next, true);
            cursors.SetTopIndex(next);
        }
        s.bar.SetLibraryModified(true);
        cursors.setFocus();
        return;
    }
    if (s.Trash()) {
        s.bar.onCommand(kCmdDeleteFromTrash);
        return;
    }
    const ItemSelection sel = s.Selection();
    if (sel.files + sel.folders == 0) return;
    s.List().CurrentView()->setFocus();
    DeleteSelectedItemsToTrash(s.List(), s.TrashFolder());
    s.bar.UpdateTrashIcon();
    if (sel.inTree > 0) s.bar.OnRefresh();
    s.List().CurrentView()->setFocus();
}

void RestoreItems(const BarState& s) {
    if (s.Library() || !s.Trash()) return;
    if (s.Selection().files + s.Selection().folders == 0) return;
    RestoreSelectedItems(s.List(), s.Root(), s.TrashFolder());
    s.bar.UpdateTrashIcon();
    s.bar.OnRefresh();
}

void RenameCursors(const BarState& s) {
    if (!s.CursorSelected()) return;
    CIconListBox& cursors = *s.bar.Cursors();
    const std::vector<int> selected = cursors.GetSelectedIndices();
    if (selected.size() == 1) {
        CIconGroup* group = cursors.GetGroup(selected.front());
        if (!group) return;
        QString name = orv::ToQString(group->m_strName);
        if (!LibraryPrompts().RenameCursor(name)) return;
        s.bar.SetLibraryModified(true);
        group->m_strName = orv::ToStdString(name);
    } else {
        QString base = orv::ToQString(orv::LoadString(55599));
        bool zeros = g_settings.RenameAddZeros != 0;
        if (!LibraryPrompts().RenameCursors(base, zeros, static_cast<int>(selected.size()))) return;
        g_settings.RenameAddZeros = zeros ? 1 : 0;
        s.bar.SetLibraryModified(true);
        const std::vector<std::string> names = CursorSeriesNames(orv::ToStdString(base), zeros, selected.size());
        for (size_t k = 0; k < selected.size(); ++k)
            if (CIconGroup* group = cursors.GetGroup(selected[k])) group->m_strName = names[k];
    }
    s.bar.LinkedWindowsFollowNames();
    cursors.viewport()->update();
    cursors.setFocus();
}

void RenameItems(const BarState& s) {
    if (s.Library()) {
        RenameCursors(s);
        return;
    }
    if (!s.ListActive()) {
        s.bar.onCommand(kCmdRenameFolder);  // the tree's Rename
        return;
    }
    if (s.Trash()) return;
    CExplorerListCtrl& list = s.List();
    const std::vector<int> rows = list.SelectedRows();
    if (rows.empty()) return;
    if (rows.size() == 1) {
        const CExplorerElement* e = list.Model()->Element(rows.front());
        if (!e || e->IsParentItem()) return;
        list.EditLabel(rows.front());
        return;
    }
    const bool inTree = s.Selection().inTree > 0;
    const int renamed = RenameItemsAsSeries(list, s.Folder(), [&s](const std::string& oldName, const std::string& newName) {
        s.bar.NoteRenamedEntry(oldName, newName);
    });
    if (renamed > 0 && inTree) s.bar.OnRefresh();
    list.CurrentView()->setFocus();
}

}  // namespace

bool CopySelectedPathnames(const CExplorerListCtrl& list) {
    QStringList paths;
    for (int row : list.SelectedRows()) {
        const CExplorerElement* e = list.Model()->Element(row);
        if (!e || !e->IsFile()) return false;
        paths << orv::ToQString(e->m_strPath);
    }
    if (paths.isEmpty()) return false;
    QString text = paths.join(QLatin1Char('\n'));
    if (paths.size() > 1) text += QLatin1Char('\n');
    QApplication::clipboard()->setText(text);
    return true;
}

int RenameItemsAsSeries(CExplorerListCtrl& list, const std::string& folder,
                        const std::function<void(const std::string&, const std::string&)>& renamedEntry) {
    const ItemSelection sel = CountItemSelection(list);
    if (sel.files > 0 && sel.folders > 0) {
        AppMessageBoxId(55069, MB_ICONHAND);
        return 0;
    }
    std::vector<CExplorerElement> items = SelectedItemCopies(list);
    if (items.size() < 2) return 0;
    CDialRenameFiles dialog;
    dialog.m_strName = orv::ToQString(orv::LoadString(55599));
    dialog.m_bAddZeros = g_settings.RenameAddZeros;
    if (dialog.DoModal() != IDOK) return 0;
    g_settings.RenameAddZeros = dialog.m_bAddZeros;
    const std::string base = orv::ToStdString(dialog.m_strName.trimmed());
    if (base.empty()) {
        AppMessageBox(LibrarianListNameRefusedText(QString()), MB_ICONHAND);
        return 0;
    }
    if (const std::string why = RefusedNameText(base); !why.empty()) {
        AppMessageBox(orv::ToQString(why), MB_ICONHAND);
        return 0;
    }
    // Items that went while the name was typed are said gone; the others are numbered.
    items = KeepItemsStillThere(list, std::move(items));
    if (items.empty()) return 0;
    std::vector<CExplorerElement*> series;
    for (CExplorerElement& e : items) series.push_back(&e);
    const int width = dialog.m_bAddZeros ? SeriesWidth(series.size()) : 0;
    int renamed = 0;
    std::string failed;
    int error = 0;
    std::unordered_set<const CExplorerElement*> done;
    {
        CLibrarianBusy busy;
        // Each item's ".ii" file goes along (never over another one); the list's item follows.
        failed = RenameAsSeries(series, folder, base, width, [&](const std::string& oldPath, CExplorerElement& e) {
            ++renamed;
            done.insert(&e);
            if (const int row = RowOfPath(list, oldPath); row >= 0)
                if (CExplorerElement* shown = list.Model()->Element(row)) SetElementPath(*shown, e.m_strPath);
            if (renamedEntry) renamedEntry(GetFileNameFromPath(oldPath), e.m_strName);
        }, &error);
    }
    if (!failed.empty()) {
        // The series stops there: the items it did not reach keep their names, and are named.
        QStringList left;
        for (const CExplorerElement* e : series)
            if (!done.count(e)) left << orv::ToQString(e->m_strName);
        AppMessageBox(orv::ToQString(RenameFailureText(GetFileNameFromPath(failed), error)) + QStringLiteral("\n") +
                          LibrarianSeriesLeftText(left),
                      MB_ICONHAND);
    }
    list.Resort();
    return renamed;
}

// Create Cursor Snapshot. Library form: the selected cursors of the shown library, titled after
// the library. Folder form: the selected cursor files, titled after the folder. Each kind of list
// snapshot remembers the folder and the library it last took its title from, so a title the user
// confirmed stays offered until the folder or the library changes.
void CursorSnapshot(const BarState& s) {
    static QString rememberedFolder[2], rememberedLibrary[2];
    const auto propose = [](QString* remembered, const QString& name) {
        return [remembered, name](int kind, QString& title) {
            if (kind < 0 || kind > 1 || name == remembered[kind]) return;
            title = name;
            remembered[kind] = name;
        };
    };
    if (s.Library()) {
        CIconListBox& cursors = *s.bar.Cursors();
        std::vector<const CIconGroup*> groups;
        for (int index : cursors.GetSelectedIndices())
            if (const CIconGroup* group = cursors.GetGroup(index)) groups.push_back(group);
        const QString library = QFileInfo(s.bar.GetSelectedText()).completeBaseName();
        RunGroupCursorSnapshot(groups, s.bar.m_strSnapshotTitle, propose(rememberedLibrary, library), &s.bar);
        return;
    }
    if (!s.FilesOnly()) return;
    std::vector<std::string> paths;
    for (const CExplorerElement* e : SelectedElementsOf(s.List()))
        if (e->IsFile()) paths.push_back(e->m_strPath);
    QString folder = s.bar.m_strCurrentPath;
    while (folder.endsWith('/')) folder.chop(1);
    RunFileCursorSnapshot(paths, s.bar.m_strSnapshotTitle, propose(rememberedFolder, QFileInfo(folder).fileName()), &s.bar);
}

// Compile as Installable Package of the shown library: one selected cursor means all of them.
void CompilePackage(const BarState& s) {
    if (!s.Library() || !s.CursorsUsable()) return;
    CIconListBox& cursors = *s.bar.Cursors();
    if (cursors.GetCount() == 0) return;
    if (cursors.GetSelCount() == 1) cursors.SelectAll();
    std::vector<CIconGroup*> groups;
    for (int index : cursors.GetSelectedIndices()) groups.push_back(cursors.GetGroup(index));
    RunCompileWizard(&s.bar, s.bar.GetSelectedText(), groups);
}

void RegisterLibrarianItemCommands(CLibraryBar& bar, const BarCommandSink& sink) {
    const BarState s{bar};
    const auto enable = [&sink](int id, std::function<bool()> rule) {
        sink.update(id, [rule = std::move(rule)](CCmdUI& ui) { ui.Enable(rule()); });
    };

    sink.command(kCmdCursorSnapshot, [s] { CursorSnapshot(s); });
    enable(kCmdCursorSnapshot, [s] { return s.Library() ? s.bar.Cursors()->GetCount() > 0 : s.FilesOnly(); });
    sink.command(kCmdCompilePackage, [s] { CompilePackage(s); });
    enable(kCmdCompilePackage, [s] { return s.Library() && s.CursorSelected(); });

    sink.command(kCmdOpenItem, [s] { OpenItem(s); });
    enable(kCmdOpenItem, [s] { return s.Library() ? s.CursorSelected() : !s.Trash() && s.ListActive() && s.Selection().Any(); });
    sink.command(kCmdOpenItemFullScreen, [s] { OpenItemFullScreen(s); });
    enable(kCmdOpenItemFullScreen, [s] { return s.FilesOnly(); });
    sink.command(kCmdAutoFullScreen, [] { g_settings.LibrarianAutoFullScreen = g_settings.LibrarianAutoFullScreen ? 0 : 1; });
    sink.update(kCmdAutoFullScreen, [](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(g_settings.LibrarianAutoFullScreen ? 1 : 0);
    });
    sink.command(kCmdEditItem, [s] { OpenWith(s, 0); });
    enable(kCmdEditItem, [s] { return s.FilesOnly(); });
    sink.commandRange(kCmdOpenWithFirst, kCmdOpenWithLast, [s](int id) {
        OpenWith(s, id - kCmdOpenWithFirst);
        return true;
    });
    sink.updateRange(kCmdOpenWithFirst, kCmdOpenWithLast, [s](CCmdUI& ui) { ui.Enable(s.FilesOnly()); });
    sink.command(kCmdCopyPathname, [s] {
        if (s.FilesOnly() && !s.Trash()) CopySelectedPathnames(s.List());
    });
    enable(kCmdCopyPathname, [s] { return s.FilesOnly() && !s.Trash(); });

    sink.command(kCmdDeleteItems, [s] { DeleteItems(s); });
    enable(kCmdDeleteItems, [s] {
        if (s.Library()) return s.CursorSelected();
        const ItemSelection sel = s.Selection();
        return sel.files + sel.folders > 0;
    });
    sink.command(kCmdRestoreDeleted, [s] { RestoreItems(s); });
    enable(kCmdRestoreDeleted, [s] { return !s.Library() && s.Trash() && s.Selection().files + s.Selection().folders > 0; });
    sink.command(kCmdRenameItems, [s] { RenameItems(s); });
    enable(kCmdRenameItems, [s] {
        if (s.Library()) return s.CursorSelected();
        if (!s.ListActive()) {
            CCmdUI folder(kCmdRenameFolder);
            return s.bar.onUpdateCommand(kCmdRenameFolder, folder) && folder.m_bEnabled;
        }
        return !s.Trash() && s.Selection().files + s.Selection().folders > 0;
    });
    // Display Options: the library's display menu (27) or the item list's (15).
    sink.command(kCmdDisplayOptions, [s] {
        if (s.Library() && !s.CursorsUsable()) return;
        s.bar.setFocus();
        std::unique_ptr<QMenu> menu(LoadPopupMenu(s.Library() ? 27 : 15, &s.bar));
        if (menu) TrackPopupMenu(menu.get(), QCursor::pos() + QPoint(-1, -1));
    });
    enable(kCmdDisplayOptions, [s] { return !s.Library() || s.CursorsUsable(); });
    sink.command(kCmdShowInfoTips, [s] {
        CExplorerListModel* model = s.List().Model();
        model->m_bShowInfoTips = !model->m_bShowInfoTips;
        g_settings.LibrarianShowToolTips = model->m_bShowInfoTips ? 1 : 0;
    });
    sink.update(kCmdShowInfoTips, [s](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(s.List().Model()->m_bShowInfoTips ? 1 : 0);
    });

    // Transfer and clipboard.
    sink.command(kCmdCopyItems, [s] {
        if (s.FilesOnly() && !s.Trash()) CopySelectedItemsToClipboard(s.List(), false);
    });
    enable(kCmdCopyItems, [s] { return s.FilesOnly() && !s.Trash(); });
    sink.command(kCmdCutItems, [s] {
        if (s.FilesOnly() && !s.Trash()) CopySelectedItemsToClipboard(s.List(), true);
    });
    enable(kCmdCutItems, [s] { return s.FilesOnly() && !s.Trash(); });
    sink.command(kCmdPasteItems, [s] {
        if (!s.FolderShown() || s.Trash()) return;
        PasteItemsFromClipboard(&s.bar, s.Folder(), s.Root());
        s.bar.OnRefresh();
    });
    enable(kCmdPasteItems, [s] {
        // Asked at every update: never a wait on the program that offers the clipboard.
        return s.FolderShown() && !s.Trash() &&
               (orv::ui::ClipboardOffersFormat(g_cfFileList) || orv::ui::ClipboardOffersFormat(QStringLiteral("text/uri-list")));
    });
    sink.command(kCmdImportFiles, [s] {
        if (s.Library()) {
            // The shown library takes the cursors; it is written when it is left or saved.
            if (s.bar.IsLibraryOpenInWindow() || !s.bar.Cursors()) return;
            if (ImportCursorsCommand(*s.bar.Cursors()) > 0) s.bar.SetLibraryModified(true);
            return;
        }
        if (!s.FolderShown() || s.Trash() || s.Kind() == lib::kKindTop) return;
        if (ImportFilesCommand(&s.bar, s.Folder()) > 0) s.bar.OnRefresh();
    });
    enable(kCmdImportFiles, [s] {
        if (s.Library()) return !s.bar.IsLibraryOpenInWindow();
        return s.FolderShown() && !s.Trash() && s.Kind() != lib::kKindTop;
    });
    sink.command(kCmdExportItems, [s] {
        if (s.Library() || s.Trash()) return;
        ExportSelectedItems(&s.bar, s.List(), s.Root());
        s.bar.setFocus();
    });
    enable(kCmdExportItems, [s] { return !s.Library() && !s.Trash() && !s.List().SelectedRows().empty(); });

    // Properties.
    const auto properties = [s](bool tree) {
        if (tree || !s.ListActive()) {
            if (s.bar.m_strCurrentPath.isEmpty() || s.bar.m_strCurrentPath == "@") return;
            ShowFolderProperties(s.Folder());
            if (s.bar.Tree()) s.bar.Tree()->setFocus();
            return;
        }
        if (s.Library()) return;
        ShowItemProperties(s.List(), s.Root());
    };
    sink.command(kCmdItemProperties, [properties] { properties(false); });
    sink.command(kCmdFolderProperties, [properties] { properties(true); });
    for (int id : {kCmdItemProperties, kCmdFolderProperties})
        enable(id, [s] {
            if (s.ListActive()) return !s.Library() && s.Selection().files + s.Selection().folders > 0;
            return !s.bar.m_strCurrentPath.isEmpty() && s.bar.m_strCurrentPath != "@";
        });

    // Projects and a library from the selected items.
    const auto projectRule = [s] { return !s.Library() && s.ListActive() && s.Selection().OnlyFiles(); };
    sink.command(kCmdNewStaticFromImage, [s] {
        if (!s.Library()) NewStaticCursorFromItems(s.List());
    });
    enable(kCmdNewStaticFromImage, projectRule);
    sink.command(kCmdNewAnimatedFromImage, [s] {
        if (!s.Library()) NewAnimatedCursorFromItems(s.List());
    });
    enable(kCmdNewAnimatedFromImage, projectRule);
    sink.command(kCmdNewLibraryFromSelection, [s] {
        if (!s.Library()) NewLibraryFromItems(s.List());
    });
    enable(kCmdNewLibraryFromSelection, projectRule);
    sink.command(kCmdAddImageToProject, [s] {
        if (s.Library()) AddImageToActiveProject(nullptr, s.bar.Cursors());
        else AddImageToActiveProject(&s.List(), nullptr);
    });
    enable(kCmdAddImageToProject, [s] {
        if (!s.ListActive() || !IsCursorEditorActive()) return false;
        return s.Library() ? s.CursorSelected() : s.Selection().OnlyFiles();
    });

    // Print.
    sink.command(kCmdPrint, [s] {
        if (s.Trash()) return;
        if (s.Library()) {
            if (s.CursorsUsable()) PrintLibrarianLibrary(*s.bar.Cursors());
        } else if (s.FolderShown()) {
            PrintLibrarianFolder(s.List(), s.bar.m_strCurrentPath);
        }
    });
    enable(kCmdPrint, [s] {
        if (s.Library()) return s.CursorSelected();
        return !s.Trash() && s.List().Model()->rowCount() > 0;
    });
}
