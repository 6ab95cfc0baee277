#pragma once
// The librarian's commands on the items of its list: Deleted Items (delete into it, restore,
// delete for good, empty), open, open with, copy pathname and renames. They work on the item list
// they are given; the bar decides when they are enabled and refreshes itself afterwards.

#include <QApplication>

#include <functional>
#include <string>

#include "browse/ui/FileOperationRunner.h"

#include <vector>

#include "browse/ExplorerElement.h"

class CExplorerListCtrl;
class QWidget;

// A command that asks first (a dialog, a question) keeps no list item nor row number across the
// question: the folder watch may change the list meanwhile. It copies the selected items before
// it asks, acts on those still there afterwards and says which are gone.
// The selected items, the parent-folder entry left out, in list order.
std::vector<CExplorerElement> SelectedItemCopies(const CExplorerListCtrl& list);
// The item is still at its path as the kind it was listed as (a file, or a folder).
bool ItemStillThere(const CExplorerElement& item);
bool ItemStillThere(const std::string& path, bool folder);
// The name a message gives an item: its former name in Deleted Items.
std::string ItemShownName(const CExplorerElement& item);
// One message: each name "... is no longer there". Nothing when the list is empty.
void SayItemsGone(const std::vector<std::string>& names);
// The items still there; the others are said gone (one message) and their rows leave the list.
std::vector<CExplorerElement> KeepItemsStillThere(CExplorerListCtrl& list, std::vector<CExplorerElement> items);
// The row of the list's item at this path; -1 when none.
int RowOfPath(const CExplorerListCtrl& list, const std::string& path);
// Removes the rows of these paths that the list still shows.
void RemoveRowsOfPaths(CExplorerListCtrl& list, const std::vector<std::string>& paths);
// How an item came to `to`: renamed in its folder, moved or copied into another one.
enum class ItemTextsGo { renamed, moved, copied };
// An entry renamed, moved or copied from `from` to `to`: its own ".ii" texts follow it, never over
// another file, and an entry without texts takes none that stand at its new name. When `replaced`
// (an entry the user agreed to replace was there), the texts there were that entry's and go with
// it. When that cannot be, `takeBack` puts the entry back where it was (a copy: removes it;
// `takenBack` says whether it did) and the words of what happened are returned; empty when the
// item and its texts are in place.
QString MoveInfoFileAlong(const std::string& from, const std::string& to, bool replaced,
                          const std::function<bool()>& takeBack, bool& takenBack,
                          ItemTextsGo how = ItemTextsGo::renamed);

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

// Empty Trash: asks (1238), then deletes the whole content of the trash folder (what could not
// be deleted is said). False when the user said No.
bool EmptyTrashAsked(const std::string& trashFolder);

// The notice after items went into Deleted Items (1284), unless the user asked not to see it.
void ShowDeletionNotice();

class CExplorerElement;
// The information tip of an item of the librarian's list: the explorer's text and the item's
// description; in Deleted Items the former name, the deletion date and the former folder
// (relative to `root`, which ends with '/').
std::string LibrarianInfoTip(const CExplorerElement& e, bool trash, const std::string& root);

// ----- the commands on the bar

class CCmdUI;
class CLibraryBar;

// How the bar takes the item commands into its command table (CLibraryBar::RegisterCommands
// hands its add... calls over).
struct BarCommandSink {
    std::function<void(int id, std::function<void()> handler)> command;
    std::function<void(int first, int last, std::function<bool(int id)> handler)> commandRange;
    std::function<void(int id, std::function<void(CCmdUI&)> handler)> update;
    std::function<void(int first, int last, std::function<void(CCmdUI&)> handler)> updateRange;
};

// Open Item, Full Screen, Open With, Copy Pathname, Delete, Restore, Rename, Display Options, Show
// Info Tips, Copy, Cut, Paste, Import, Export, Properties, the projects and the new library from
// items, Add Image, Print.
void RegisterLibrarianItemCommands(CLibraryBar& bar, const BarCommandSink& sink);

// Rename of several files or folders (1356): numbered names in their folder, never over another
// entry, each ".ii" file renamed along. Mixed files and folders are refused (55069). Returns how
// many were renamed.
// `renamedEntry` hears each rename (old name, new name) so that the folder watch does not
// report it back.
int RenameItemsAsSeries(CExplorerListCtrl& list, const std::string& folder,
                        const std::function<void(const std::string&, const std::string&)>& renamedEntry = {});

// Copy Pathname: the full paths of the selected files, one a line ("\n"; a final one after
// several). False when a folder or the parent entry is selected or nothing is.
bool CopySelectedPathnames(const CExplorerListCtrl& list);
