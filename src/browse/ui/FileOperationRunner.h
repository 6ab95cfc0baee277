#pragma once
// Copies, moves and deletes of the explorer and the librarian: work on a worker thread behind a
// modal progress dialog with Cancel (Esc); the explorers' idle steps stand still meanwhile.

#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "util/FileOperations.h"

struct ListedEntry;

// Copies, moves and deletes stop the explorers' idle steps (g_bFileOperationBusy) for their scope.
class CFileOperationBusy {
public:
    CFileOperationBusy();
    ~CFileOperationBusy();
    CFileOperationBusy(const CFileOperationBusy&) = delete;
    CFileOperationBusy& operator=(const CFileOperationBusy&) = delete;

private:
    bool m_bSaved;
};

// One message naming the entries that are no longer there (nothing without any).
void SayEntriesGone(const std::vector<std::string>& gone);

// One message naming the entries that changed or came in after they were looked at, and so were
// left where they are by a delete or a move (nothing without any).
void SayEntriesLeft(const std::vector<std::string>& left);

// One message naming the entries that could not be copied (moved), each with the system's reason
// (an errno); nothing without any.
void ReportFailedItems(const std::vector<std::pair<std::string, int>>& errors, bool move);

// Result as ShellCopyMoveFiles: 0 done, 1 some item failed, 2 cancelled or nothing to do.
// Items (or a destination) no longer there are named first; the others go on.
// `placed`, when given, receives (source, final target) of every item put in place.
// `alsoInUse`: names a new name on a collision passes over besides those an entry has.
int RunExplorerFileOperation(QWidget* owner, const std::vector<std::string>& paths, const std::string& destination,
                             bool move, bool renameOnCollision,
                             std::vector<std::pair<std::string, std::string>>* placed = nullptr,
                             const NameInUse& alsoInUse = {});
// The same with items chosen from a list: one replaced meanwhile by an entry of the other kind (a
// folder where a file was) is named as gone, never copied.
int RunExplorerFileOperation(QWidget* owner, const std::vector<ListedEntry>& listed, const std::string& destination,
                             bool move, bool renameOnCollision,
                             std::vector<std::pair<std::string, std::string>>* placed = nullptr);

// A worker step's question to the user: `question` runs on the interface thread (a message box)
// while the worker waits, and its answer is returned to the worker.
using AskOnInterface = std::function<int(const std::function<int()>& question)>;

// A worker step's new title for the progress window, while the step does other than the run's
// title says (from the worker; the next step has the run's title again).
using RetitleProgress = std::function<void(const QString& title)>;

// Runs `step` for each item, in order, on a worker thread behind a modal progress window that
// names the item in hand, its path shortened in the middle to fit (shown only when the run takes
// a while). Cancel, Esc, or a close of the owner's windows stops the run after the current item;
// so does false from `step`. `step` never touches a widget: it asks through `ask`, and says what
// it does through `retitle`. Returns the number of items stepped through.
size_t RunItemsWithProgress(
    QWidget* owner, const QString& title, const std::vector<std::string>& items,
    const std::function<bool(size_t index, const AskOnInterface& ask, const RetitleProgress& retitle)>& step);

// One entry into the desktop's trash (a worker step of RunItemsWithProgress). An entry gone
// meanwhile, or replaced by one of the other kind, is named as gone; where the trash cannot take
// it (no trash on its volume, a name too long for the trash) the user is asked before it is
// deleted for good (the progress window then says so), and No keeps it and returns false (the
// run ends); a failure is named with its reason.
bool TrashOrDeleteEntry(const ListedEntry& entry, const AskOnInterface& ask, const RetitleProgress& retitle);

// The entries into the trash, one by one, behind the progress window (Esc stops after the
// current one). Returns the number of entries stepped through.
size_t DeleteEntriesToTrash(QWidget* owner, const std::vector<ListedEntry>& entries);
