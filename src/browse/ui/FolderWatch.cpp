/*
 * Watches one folder at a time and gathers the differences between its last known snapshot and the
 * disk. Inotify reports reach OnReported through a Qt notifier and lead to RequestCheck, which
 * wakes a worker thread that reads the folder afresh and compares it; TakeChanges hands over the
 * result. CatchUp makes the same comparison on the calling thread. The mutex guards the folder
 * name, snapshot, changes and flags, but not the watch descriptors or the thread handle, so calls
 * to Start, Stop and RequestCheck must not overlap.
 */
#include "browse/ui/FolderWatch.h"

#include <QApplication>
#include <QSocketNotifier>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "browse/ui/ExplorerListCtrl.h"
#include "settings/AppGlobals.h"
#include "ui/DragRecord.h"

// The thread starts with the first comparison asked for: a watch that never compares (a list
// shown only briefly, the program's start) costs no thread.
CFolderWatch::CFolderWatch() = default;

CFolderWatch::~CFolderWatch() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStop = true;
    }
    m_wake.notify_all();
    // A folder read under way is waited for, as Run still uses the members; then the notifier goes
    // before its descriptor is closed.
    if (m_thread.joinable()) m_thread.join();
    m_pNotifier.reset();
    if (m_nNotifyFd >= 0) ::close(m_nNotifyFd);
}

void CFolderWatch::Start(const std::string& folder) {
    // Reported from before the snapshot on: nothing done meanwhile is missed.
    Listen(folder);
    FolderSnapshot snapshot;
    TakeFolderSnapshot(snapshot, folder);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strFolder = folder;
    m_snapshot = std::move(snapshot);
    m_changes.clear();
    m_bCheck = false;
}

void CFolderWatch::Stop() {
    StopListening();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strFolder.clear();
    m_snapshot.clear();
    m_changes.clear();
    m_bCheck = false;
}

void CFolderWatch::Listen(const std::string& folder) {
    StopListening();
    // One descriptor serves successive folders. If it cannot be opened, the watch id stays -1 and
    // the next Listen tries again.
    if (m_nNotifyFd < 0) {
        m_nNotifyFd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_nNotifyFd < 0) return;
        m_pNotifier = std::make_unique<QSocketNotifier>(m_nNotifyFd, QSocketNotifier::Read);
        QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, [this] { OnReported(); });
    }
    // A file counts as written once its writer has closed it: the comparison sees it whole.
    constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_ATTRIB |
                                 IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    m_nWatchId = ::inotify_add_watch(m_nNotifyFd, folder.c_str(), kEvents);
}

void CFolderWatch::StopListening() {
    if (m_nWatchId >= 0) ::inotify_rm_watch(m_nNotifyFd, m_nWatchId);
    m_nWatchId = -1;
}

void CFolderWatch::OnReported() {
    // Every report waiting is read: one comparison answers them all.
    alignas(inotify_event) char buffer[8192];
    bool ours = false;
    for (;;) {
        const ssize_t n = ::read(m_nNotifyFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            // An overflow report carries watch id -1 and means that reports were lost, so it asks
            // for a comparison too.
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A report of an earlier folder, read after the switch, is not this folder's.
            if (m_nWatchId >= 0 && (event->wd == m_nWatchId || (event->mask & IN_Q_OVERFLOW))) ours = true;
            // The padded name follows the header: 16 bytes plus `a.txt` padded to 16 puts the next
            // report 32 bytes on.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (ours) RequestCheck();
}

void CFolderWatch::RequestCheck() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_strFolder.empty()) return;
        m_bCheck = true;
    }
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
    m_wake.notify_one();
}

// Holds the lock through the folder read, so the worker cannot store a result in between; the
// raised count makes it discard a read begun earlier.
void CFolderWatch::CatchUp() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_strFolder.empty()) return;
    FolderSnapshot fresh;
    TakeFolderSnapshot(fresh, m_strFolder);
    DiffFolderSnapshots(m_snapshot, fresh, m_changes);
    m_snapshot = std::move(fresh);
    ++m_nCatchUps;
}

std::vector<std::string> CFolderWatch::TakeChanges() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::exchange(m_changes, {});
}

bool CFolderWatch::HasChanges() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_changes.empty();
}

void CFolderWatch::Run() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_bStop || m_bCheck; });
        if (m_bStop) return;
        // Cleared before the read: a report that comes in during it sets the flag again and gets
        // its own comparison.
        m_bCheck = false;
        const std::string folder = m_strFolder;
        const unsigned catchUps = m_nCatchUps;
        lock.unlock();
        FolderSnapshot fresh;
        TakeFolderSnapshot(fresh, folder);
        lock.lock();
        if (folder != m_strFolder) continue;  // the view moved on meanwhile
        // With 3 noted before the read and 4 found now, storing `fresh` could put an older state
        // over a newer one.
        if (catchUps != m_nCatchUps) {
            // Older than the snapshot a catch-up took: compared again.
            m_bCheck = true;
            continue;
        }
        DiffFolderSnapshots(m_snapshot, fresh, m_changes);
        m_snapshot = std::move(fresh);
    }
}

void CFolderWatch::RenameEntry(const std::string& oldName, const std::string& newName) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const FolderSnapshotEntry* entry = FindSnapshotEntry(m_snapshot, oldName);
    if (!entry) return;
    // The new name enters with an empty stamp, not one read from disk; an unknown old name adds
    // nothing.
    RemoveSnapshotNode(m_snapshot, entry);
    AddFolderSnapshotEntry(m_snapshot, newName, FileStamp{});
}

bool FolderChangesOnHold() {
    if (g_bFileOperationBusy || QApplication::activeModalWidget()) return true;
    // With no drag source, or one of another class, the cast gives null and the drag holds nothing
    // back.
    const auto* dragging = dynamic_cast<const CExplorerListCtrl*>(g_dragRecord.pDragSourceList.data());
    return dragging && dragging->IsDragging();
}
