#pragma once
// The librarian's commands on the items of its list: Deleted Items (delete into it, restore,
// delete for good, empty), open, open with, copy pathname and renames. They work on the item list
// they are given; the bar decides when they are enabled and refreshes itself afterwards.

#include <QApplication>

#include <string>

#include "browse/ui/FileOperationRunner.h"

class CExplorerListCtrl;
class QWidget;

// A long file operation of the librarian: the wait cursor, and the idle work of the file windows
// paused, for its scope.
class CLibrarianBusy {
public:
    CLibrarianBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CLibrarianBusy() { QApplication::restoreOverrideCursor(); }
    CLibrarianBusy(const CLibrarianBusy&) = delete;
    CLibrarianBusy& operator=(const CLibrarianBusy&) = delete;

private:
    CFileOperationBusy m_busy;
};

// Delete: moves the selected items (the parent-folder entry skipped) into the trash folder, in
// list order. Moved items leave the list; an item that could not be moved stays listed and the
// failures are reported once. The item that took the first one's place is selected. Shows the
// deletion notice when anything moved. Returns how many items moved.
int DeleteSelectedItemsToTrash(CExplorerListCtrl& list, const std::string& trashFolder);

// Restore: asks (1241), then puts the selected trash entries back where they came from, asking
// on clashes; stops after a cancelled question. `root` is the librarian root. Returns how many
// came back.
int RestoreSelectedItems(CExplorerListCtrl& list, const std::string& root, const std::string& trashFolder);

// Delete in Deleted Items: asks (1239), then deletes the selected entries for good. Returns how
// many were deleted (0 also when the user said No).
int DeleteSelectedFromTrash(CExplorerListCtrl& list, const std::string& trashFolder);

// Empty Trash: asks (1238), then deletes the whole content of the trash folder. False when the
// user said No or something could not be deleted.
bool EmptyTrashAsked(const std::string& trashFolder);

// The notice after items went into Deleted Items (1284), unless the user asked not to see it.
void ShowDeletionNotice();
