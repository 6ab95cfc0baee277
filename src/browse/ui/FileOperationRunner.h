#pragma once
// Copies and moves of the explorer: ShellCopyMoveFiles on a worker thread behind a modal
// progress dialog with Cancel; the explorers' idle steps stand still meanwhile.

#include <QWidget>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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

// Result as ShellCopyMoveFiles: 0 done, 1 some item failed, 2 cancelled or nothing to do.
// Items (or a destination) no longer there are named first; the others go on.
// `placed`, when given, receives (source, final target) of every item put in place.
int RunExplorerFileOperation(QWidget* owner, const std::vector<std::string>& paths, const std::string& destination,
                             bool move, bool renameOnCollision,
                             std::vector<std::pair<std::string, std::string>>* placed = nullptr);
