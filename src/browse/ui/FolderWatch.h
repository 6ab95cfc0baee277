#pragma once
// CFolderWatch: keeps a snapshot of the shown folder and, when the system reports a change in it
// (a name made, removed or moved, a file written and closed, its times or rights changed) or on
// request, diffs a new snapshot against it on its own thread. Nothing runs while nothing changes.
// The change lines wait under a mutex until the view takes them.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "util/FolderSnapshot.h"

class QSocketNotifier;

class CFolderWatch {
public:
    CFolderWatch();
    ~CFolderWatch();
    CFolderWatch(const CFolderWatch&) = delete;
    CFolderWatch& operator=(const CFolderWatch&) = delete;

    // Takes the first snapshot of the folder (on the caller's thread) and watches it. Made and
    // started on a thread with an event loop: the system's reports arrive there.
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
    // The system's reports of the folder, in place of the previous folder's; none when it refuses.
    void Listen(const std::string& folder);
    void StopListening();
    void OnReported();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_strFolder;
    FolderSnapshot m_snapshot;
    std::vector<std::string> m_changes;
    bool m_bCheck = false;
    bool m_bStop = false;
    unsigned m_nCatchUps = 0;  // a comparison of the thread that began before a catch-up is redone
    std::thread m_thread;
    int m_nNotifyFd = -1;   // made with the first watch
    int m_nWatchId = -1;    // the folder's watch in it, -1 when none
    std::unique_ptr<QSocketNotifier> m_pNotifier;
};

// While a dialog or a question is open, one of the lists is dragged or a copy runs, commands may
// keep items or rows of the lists: the lists keep their rows, and their watches' changes wait.
bool FolderChangesOnHold();
