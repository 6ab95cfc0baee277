/*
 * Records a folder's entries with time and size, and turns two such records into change lines.
 * TakeFolderSnapshot fills and sorts the vector, AddFolderSnapshotEntry keeps that order, and
 * DiffFolderSnapshots walks an old and a new one side by side. Entry pointers and the name views
 * used while comparing point into the vectors, so neither outlives a change to them.
 */
#include "util/FolderSnapshot.h"

#include "util/FileTypes.h"
#include "util/PathUtils.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace {

bool NameLess(const FolderSnapshotEntry& a, const FolderSnapshotEntry& b) {
    return a.name < b.name;
}

// Name -> the last index at which it occurs, so "does this name occur from index i on" is one
// look-up.
std::unordered_map<std::string_view, size_t> LastIndexByName(const FolderSnapshot& snapshot) {
    // The keys are views of the names in the snapshot, which must stay unchanged while the map is
    // in use.
    std::unordered_map<std::string_view, size_t> last;
    last.reserve(snapshot.size());
    for (size_t i = 0; i < snapshot.size(); ++i)
        last[snapshot[i].name] = i;
    return last;
}

bool OccursFrom(const std::unordered_map<std::string_view, size_t>& last, std::string_view name, size_t from) {
    const auto it = last.find(name);
    return it != last.end() && it->second >= from;
}

}  // namespace

void TakeFolderSnapshot(FolderSnapshot& snapshot, const std::string& folder) {
    snapshot.clear();
    if (folder.empty())
        return;
    // After fdopendir the descriptor belongs to the directory stream: it serves the fstatat calls
    // in the loop and is closed by closedir.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (IsDotFolderName(name))
            continue;
        struct stat st {};
        // Follows links first, so a link to a folder is recorded as a folder. A dangling link
        // falls back to its own data.
        if (::fstatat(fd, entry->d_name, &st, 0) != 0 && ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && GetFileKind(name) == FILEKIND_NONE)
            continue;
        FileStamp stamp;
        stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        stamp.size = isFolder ? 0 : static_cast<int64_t>(st.st_size);
        snapshot.push_back({std::string(name), stamp});
    }
    ::closedir(dir);
    std::stable_sort(snapshot.begin(), snapshot.end(), NameLess);
}

void AddFolderSnapshotEntry(FolderSnapshot& snapshot, std::string name, FileStamp stamp) {
    FolderSnapshotEntry entry{std::move(name), stamp};
    // The upper bound puts the new entry behind those of equal name, so FindSnapshotEntry goes on
    // returning the earlier one.
    const auto at = std::upper_bound(snapshot.begin(), snapshot.end(), entry, NameLess);
    snapshot.insert(at, std::move(entry));
}

const FolderSnapshotEntry* FindSnapshotEntry(const FolderSnapshot& snapshot, std::string_view name) {
    for (const FolderSnapshotEntry& entry : snapshot)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

bool RemoveSnapshotNode(FolderSnapshot& snapshot, const FolderSnapshotEntry* entry) {
    // The range test rejects pointers that do not lie in this vector, before the subtraction below
    // turns the pointer into an index.
    if (entry == nullptr || snapshot.empty() || entry < snapshot.data() || entry >= snapshot.data() + snapshot.size())
        return false;
    snapshot.erase(snapshot.begin() + (entry - snapshot.data()));
    return true;
}

void FreeFolderSnapshot(FolderSnapshot& snapshot) {
    snapshot.clear();
    // clear alone keeps the memory; this asks for it to be given back.
    snapshot.shrink_to_fit();
}

void DiffFolderSnapshots(const FolderSnapshot& oldSnapshot, const FolderSnapshot& newSnapshot,
                         std::vector<std::string>& lines) {
    // Old {a, b} against new {b, c}: "a" is not in the new list, giving "Da"; "b" then meets "b",
    // with "Mb" only if the stamps differ; the rest gives "Nc".
    const auto lastOld = LastIndexByName(oldSnapshot);
    const auto lastNew = LastIndexByName(newSnapshot);
    size_t a = 0;
    size_t b = 0;
    while (a < oldSnapshot.size() && b < newSnapshot.size()) {
        const FolderSnapshotEntry& oldEntry = oldSnapshot[a];
        const FolderSnapshotEntry& newEntry = newSnapshot[b];
        if (oldEntry.name == newEntry.name) {
            if (!(oldEntry.stamp == newEntry.stamp))
                lines.push_back("M" + oldEntry.name);
            ++a;
            ++b;
            continue;
        }
        // The old entry still comes later in the new list, so the new entry in front of it was
        // added. The old one waits for its match.
        if (OccursFrom(lastNew, oldEntry.name, b)) {
            lines.push_back("N" + newEntry.name);
            ++b;
            continue;
        }
        lines.push_back("D" + oldEntry.name);
        ++a;
        // The new entry is met again further down the old list: compare it there.
        if (OccursFrom(lastOld, newEntry.name, a))
            continue;
        // Neither name has a partner ahead, so the pair becomes a deletion followed by a new
        // entry.
        lines.push_back("N" + newEntry.name);
        ++b;
    }
    for (; a < oldSnapshot.size(); ++a)
        lines.push_back("D" + oldSnapshot[a].name);
    for (; b < newSnapshot.size(); ++b)
        lines.push_back("N" + newSnapshot[b].name);
}
