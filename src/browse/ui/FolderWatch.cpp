#include "browse/ui/FolderWatch.h"

#include <QApplication>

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
    if (m_thread.joinable()) m_thread.join();
}

void CFolderWatch::Start(const std::string& folder) {
    FolderSnapshot snapshot;
    TakeFolderSnapshot(snapshot, folder);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strFolder = folder;
    m_snapshot = std::move(snapshot);
    m_changes.clear();
    m_bCheck = false;
}

void CFolderWatch::Stop() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_strFolder.clear();
    m_snapshot.clear();
    m_changes.clear();
    m_bCheck = false;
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
        m_bCheck = false;
        const std::string folder = m_strFolder;
        const unsigned catchUps = m_nCatchUps;
        lock.unlock();
        FolderSnapshot fresh;
        TakeFolderSnapshot(fresh, folder);
        lock.lock();
        if (folder != m_strFolder) continue;  // the view moved on meanwhile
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
    RemoveSnapshotNode(m_snapshot, entry);
    AddFolderSnapshotEntry(m_snapshot, newName, FileStamp{});
}

bool FolderChangesOnHold() {
    if (g_bFileOperationBusy || QApplication::activeModalWidget()) return true;
    const auto* dragging = dynamic_cast<const CExplorerListCtrl*>(g_dragRecord.pDragSourceList.data());
    return dragging && dragging->IsDragging();
}
