#include <QApplication>

#include <algorithm>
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

// The selected rows whose element is a file or folder (not the parent-folder entry), in order.
std::vector<int> SelectedItemRows(const CExplorerListCtrl& list) {
    std::vector<int> rows;
    for (int row : list.SelectedRows()) {
        const CExplorerElement* e = list.Model()->Element(row);
        if (e && !e->IsParentItem()) rows.push_back(row);
    }
    return rows;
}

// Removes the rows (ascending) from the list, last first.
void RemoveListRows(CExplorerListCtrl& list, const std::vector<int>& rows) {
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) list.Model()->RemoveRow(*it);
}

void ShowTextWithPath(uint32_t id, const std::string& path) {
    AppMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(id), {path})), MB_ICONHAND);
}

}  // namespace

void ShowDeletionNotice() {
    if (!g_settings.LibrarianAskDeletion) return;
    CDialDeletedItems dialog;
    dialog.DoModal();
    g_settings.LibrarianAskDeletion = dialog.m_bDoNotPrompt ? 0 : 1;
}

int DeleteSelectedItemsToTrash(CExplorerListCtrl& list, const std::string& trashFolder) {
    const std::vector<int> rows = SelectedItemRows(list);
    if (rows.empty()) return 0;
    std::vector<int> moved;
    bool failed = false;
    {
        CLibrarianBusy busy;
        if (!DirectoryExists(trashFolder)) CreateFolderPath(trashFolder);
        CTrashNamer namer(trashFolder);
        for (int row : rows) {
            CExplorerElement* e = list.Model()->Element(row);
            if (e && MoveToDeletedItems(*e, trashFolder, &namer)) moved.push_back(row);
            else failed = true;
        }
        RemoveListRows(list, moved);
    }
    if (!moved.empty() && list.Model()->rowCount() > 0)
        list.SelectRow(std::min(moved.front(), list.Model()->rowCount() - 1), true);
    if (failed) AppMessageBoxId(55213, MB_ICONHAND);
    if (!moved.empty()) ShowDeletionNotice();
    list.setFocus();
    return static_cast<int>(moved.size());
}

int RestoreSelectedItems(CExplorerListCtrl& list, const std::string& root, const std::string& trashFolder) {
    const std::vector<int> rows = SelectedItemRows(list);
    if (rows.empty()) return 0;
    CDialRestoreDeleted ask;
    if (ask.DoModal() != IDOK) return 0;
    list.setFocus();
    int restored = 0;
    CLibrarianBusy busy;
    g_nReplaceAnswer = 0;
    g_bReplaceCancelled = false;
    const RestoreConfirm confirm = [](const std::string& incoming, const std::string& existing, bool folder) {
        return folder ? ConfirmFolderReplace(orv::ToQString(incoming), orv::ToQString(existing))
                      : ConfirmFileReplace(orv::ToQString(incoming), orv::ToQString(existing));
    };
    for (int row : rows) {
        CExplorerElement* e = list.Model()->Element(row);
        if (!e) continue;
        std::string target;
        RestoreTargetCheck check{};
        const RestoreResult result = RestoreFromDeletedItems(*e, root, trashFolder, confirm, target, check);
        if (result == RestoreResult::Restored) ++restored;
        else if (result == RestoreResult::Refused) ShowTextWithPath(55215, e->m_strName);
        else if (result == RestoreResult::FolderFailed) ShowTextWithPath(55211, target);
        else if (result == RestoreResult::FileFailed) ShowTextWithPath(55212, target);
        if (result == RestoreResult::Cancelled || g_bReplaceCancelled) break;
    }
    return restored;
}

int DeleteSelectedFromTrash(CExplorerListCtrl& list, const std::string& trashFolder) {
    const std::vector<int> rows = SelectedItemRows(list);
    if (rows.empty()) return 0;
    CDialDeleteItems ask;
    if (ask.DoModal() != IDOK) return 0;
    std::vector<int> deleted;
    bool failed = false;
    {
        CLibrarianBusy busy;
        for (int row : rows) {
            CExplorerElement* e = list.Model()->Element(row);
            if (e && DeleteFromTrash(*e, trashFolder)) deleted.push_back(row);
            else failed = true;
        }
        RemoveListRows(list, deleted);
    }
    if (failed) AppMessageBoxId(55216, MB_ICONHAND);
    list.setFocus();
    return static_cast<int>(deleted.size());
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
