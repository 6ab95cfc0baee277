#pragma once
// CFolderWatch: keeps a snapshot of the shown folder and, on request (a QFileSystemWatcher
// signal or the periodic check that catches in-place writes), diffs a new snapshot against it on
// its own thread. The change lines wait under a mutex until the view takes them.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/FolderSnapshot.h"

class CFolderWatch {
public:
    CFolderWatch();
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Takes the first snapshot of the folder (on the caller's thread) and watches it.
    void Start(const std::string& folder);
    void Stop();
    // Asks the thread for one comparison (from the thread that made the watch).
    void RequestCheck();
    // Compares at once, on the caller's thread: the lines wait for TakeChanges as the thread's do.
    void CatchUp();
    // The change lines gathered since the last call.
    std::vector<std::string> TakeChanges();
    bool HasChanges() const;
    // The list renamed an entry itself: the snapshot follows, with a stamp that makes the next
    // comparison report the new name as modified (not as a deletion and a new entry).
    void RenameEntry(const std::string& oldName, const std::string& newName);
    const std::string& Folder() const { return m_strFolder; }

private:
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_strFolder;
    FolderSnapshot m_snapshot;
    std::vector<std::string> m_changes;
    bool m_bCheck = false;
    bool m_bStop = false;
    unsigned m_nCatchUps = 0;  // a comparison of the thread that began before a catch-up is redone
    std::thread m_thread;
};

// While a dialog or a question is open, one of the lists is dragged or a copy runs, commands may
// keep items or rows of the lists: the lists keep their rows, and their watches' changes wait.
bool FolderChangesOnHold();
