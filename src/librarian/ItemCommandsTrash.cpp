#include <QApplication>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "librarian/ItemCommands.h"
#include "librarian/core/ReplaceAnswer.h"
#include "librarian/core/Trash.h"
#include "librarian/dialogs/ReplaceDialogs.h"
#include "librarian/dialogs/TrashDialogs.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/FileUtils.h"
#include "util/Texts.h"

namespace {

void ShowTextWithPath(uint32_t id, const std::string& path) {
    AppMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(id), {path})), MB_ICONHAND);
}

}  // namespace

std::vector<CExplorerElement> SelectedItemCopies(const CExplorerListCtrl& list) {
    std::vector<CExplorerElement> items;
    for (int row : list.SelectedRows()) {
        const CExplorerElement* e = list.Model()->Element(row);
        if (e && !e->IsParentItem()) items.push_back(*e);
    }
    return items;
}

bool ItemStillThere(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string ItemShownName(const CExplorerElement& item) {
    return item.m_strFormerName.empty() ? item.m_strName : item.m_strFormerName;
}

void SayItemsGone(const std::vector<std::string>& names) {
    if (names.empty()) return;
    QStringList lines;
    for (const std::string& name : names) lines << orv::ToQString(orv::FormatText(orv::LoadString(62614), {name}));
    AppMessageBox(lines.join(QLatin1Char('\n')), MB_ICONEXCLAMATION);
}

int RowOfPath(const CExplorerListCtrl& list, const std::string& path) {
    const CExplorerListModel* model = list.Model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (const CExplorerElement* e = model->Element(row); e && e->m_strPath == path) return row;
    return -1;
}

void RemoveRowsOfPaths(CExplorerListCtrl& list, const std::vector<std::string>& paths) {
    // One pass over the list for all the paths, and the rows removed together.
    const std::unordered_set<std::string> wanted(paths.begin(), paths.end());
    std::vector<int> rows;
    const CExplorerListModel* model = list.Model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (const CExplorerElement* e = model->Element(row); e && wanted.count(e->m_strPath)) rows.push_back(row);
    list.RemoveRows(std::move(rows));
}

std::vector<CExplorerElement> KeepItemsStillThere(CExplorerListCtrl& list, std::vector<CExplorerElement> items) {
    std::vector<CExplorerElement> kept;
    std::vector<std::string> gonePaths, goneNames;
    for (CExplorerElement& e : items) {
        if (ItemStillThere(e.m_strPath)) {
            kept.push_back(std::move(e));
        } else {
            gonePaths.push_back(e.m_strPath);
            goneNames.push_back(ItemShownName(e));
        }
    }
    RemoveRowsOfPaths(list, gonePaths);
    SayItemsGone(goneNames);
    return kept;
}

void ShowDeletionNotice() {
    if (!g_settings.LibrarianAskDeletion) return;
    CDialDeletedItems dialog;
    dialog.DoModal();
    g_settings.LibrarianAskDeletion = dialog.m_bDoNotPrompt ? 0 : 1;
}

int DeleteSelectedItemsToTrash(CExplorerListCtrl& list, const std::string& trashFolder) {
    std::vector<CExplorerElement> items = SelectedItemCopies(list);
    if (items.empty()) return 0;
    const int firstRow = RowOfPath(list, items.front().m_strPath);
    items = KeepItemsStillThere(list, std::move(items));
    std::vector<std::string> moved;
    bool failed = false;
    {
        CLibrarianBusy busy;
        if (!items.empty() && !DirectoryExists(trashFolder)) CreateFolderPath(trashFolder);
        CTrashNamer namer(trashFolder);
        for (CExplorerElement& e : items) {
            const std::string path = e.m_strPath;
            if (MoveToDeletedItems(e, trashFolder, &namer)) moved.push_back(path);
            else failed = true;
        }
        RemoveRowsOfPaths(list, moved);
    }
    if (!moved.empty() && firstRow >= 0 && list.Model()->rowCount() > 0)
        list.SelectRow(std::min(firstRow, list.Model()->rowCount() - 1), true);
    if (failed) AppMessageBoxId(55213, MB_ICONHAND);
    if (!moved.empty()) ShowDeletionNotice();
    list.setFocus();
    return static_cast<int>(moved.size());
}

int RestoreSelectedItems(CExplorerListCtrl& list, const std::string& root, const std::string& trashFolder) {
    std::vector<CExplorerElement> items = SelectedItemCopies(list);
    if (items.empty()) return 0;
    CDialRestoreDeleted ask;
    if (ask.DoModal() != IDOK) return 0;
    list.setFocus();
    items = KeepItemsStillThere(list, std::move(items));
    int restored = 0;
    CLibrarianBusy busy;
    g_nReplaceAnswer = 0;
    g_bReplaceCancelled = false;
    const RestoreConfirm confirm = [](const std::string& incoming, const std::string& existing, bool folder) {
        return folder ? ConfirmFolderReplace(orv::ToQString(incoming), orv::ToQString(existing))
                      : ConfirmFileReplace(orv::ToQString(incoming), orv::ToQString(existing));
    };
    for (CExplorerElement& e : items) {
        // A replace question may have been open while the entry went.
        if (!ItemStillThere(e.m_strPath)) {
            SayItemsGone({ItemShownName(e)});
            continue;
        }
        std::string target;
        RestoreTargetCheck check{};
        const RestoreResult result = RestoreFromDeletedItems(e, root, trashFolder, confirm, target, check);
        if (result == RestoreResult::Restored) ++restored;
        else if (result == RestoreResult::Refused) ShowTextWithPath(55215, e.m_strName);
        else if (result == RestoreResult::FolderFailed) ShowTextWithPath(55211, target);
        else if (result == RestoreResult::FileFailed) ShowTextWithPath(55212, target);
        if (result == RestoreResult::Cancelled || g_bReplaceCancelled) break;
    }
    return restored;
}

int DeleteSelectedFromTrash(CExplorerListCtrl& list, const std::string& trashFolder) {
    std::vector<CExplorerElement> items = SelectedItemCopies(list);
    if (items.empty()) return 0;
    CDialDeleteItems ask;
    if (ask.DoModal() != IDOK) return 0;
    std::vector<std::string> deleted, goneNames;
    QStringList refused;
    {
        CLibrarianBusy busy;
        for (CExplorerElement& e : items) {
            int error = 0;
            if (DeleteFromTrash(e, trashFolder, &error)) {
                deleted.push_back(e.m_strPath);
            } else if (error == ENOENT) {
                deleted.push_back(e.m_strPath);  // its row goes as well
                goneNames.push_back(ItemShownName(e));
            } else {
                refused << orv::ToQString(orv::FormatText(orv::LoadString(62615),
                                                          {ItemShownName(e), std::generic_category().message(error)}));
            }
        }
        RemoveRowsOfPaths(list, deleted);
    }
    SayItemsGone(goneNames);
    if (!refused.isEmpty())
        AppMessageBox(orv::ToQString(orv::LoadString(55216)) + "\n\n" + refused.join(QLatin1Char('\n')), MB_ICONHAND);
    list.setFocus();
    return static_cast<int>(deleted.size() - goneNames.size());
}

bool EmptyTrashAsked(const std::string& trashFolder) {
    CDialEmptyTrash ask;
    if (ask.DoModal() != IDOK) return false;
    bool emptied = false;
    {
        CLibrarianBusy busy;
        emptied = EmptyTrash(trashFolder);
    }
    if (!emptied) AppMessageBoxId(55216, MB_ICONHAND);
    return true;
}
