#pragma once
// Snapshots of a folder's entries, compared to tell a folder watcher what changed. An entry
// changed when its modification time (to the nanosecond) or its size changed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FileStamp {
    int64_t mtimeNs = 0;  // last modification, nanoseconds since 1970 (UTC)
    int64_t size = 0;     // bytes; 0 for folders
    bool operator==(const FileStamp&) const = default;
};

struct FolderSnapshotEntry {
    std::string name;
    FileStamp stamp;
};

// Entries in ascending byte order of their names; an entry added with a name already present
// goes after the ones of that name.
using FolderSnapshot = std::vector<FolderSnapshotEntry>;

// Replaces the snapshot by the entries of the folder: every sub-folder, and every file whose
// type the program knows (file-type table). An empty path or a folder that cannot be read gives
// an empty snapshot.
void TakeFolderSnapshot(FolderSnapshot& snapshot, const std::string& folder);

// Inserts an entry in name order.
void AddFolderSnapshotEntry(FolderSnapshot& snapshot, std::string name, FileStamp stamp);

// The first entry of that name, or null (names are case-sensitive, as in the file system). The pointer is valid
// until the snapshot changes.
const FolderSnapshotEntry* FindSnapshotEntry(const FolderSnapshot& snapshot, std::string_view name);

// Removes the entry (a pointer into this snapshot, as FindSnapshotEntry gives); false, and
// nothing changed, when it is not one of the snapshot's entries.
bool RemoveSnapshotNode(FolderSnapshot& snapshot, const FolderSnapshotEntry* entry);

void FreeFolderSnapshot(FolderSnapshot& snapshot);

// Appends the change lines that lead from the old snapshot to the new one: "N" + name for a new
// entry, "D" + name for a deleted one, "M" + name for one whose stamp changed. Names are
// case-sensitive: a rename that only changes case is a deletion and a new entry.
void DiffFolderSnapshots(const FolderSnapshot& oldSnapshot, const FolderSnapshot& newSnapshot,
                         std::vector<std::string>& lines);
