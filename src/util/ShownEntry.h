#pragma once
// Removing only what the user was shown. When an entry is shown or asked about, it is looked at
// (its kind and identity, and for a folder every entry in it, all the way down); after the
// answer, only what still is as it was looked at is removed. What another program changed, put
// in place or added meanwhile stays where it is, and is named in the result. Every act that
// removes a user's files or folders goes through here.

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct ShownEntry {
    enum class Kind : uint8_t { none, file, folder, link, other };
    std::string name;  // the entry's name inside its folder (empty for the entry looked at)
    Kind kind = Kind::none;
    uint64_t device = 0, inode = 0;
    int64_t size = 0;
    // A file written keeps its inode; its change time moves on, and cannot be set back.
    int64_t modifiedNs = 0, changedNs = 0;
    bool listed = false;              // a folder whose entries could be read
    int unreadCause = 0;              // why a folder's entries could not be read (an errno)
    bool mountPoint = false;          // another file system is mounted here: never entered
    std::vector<ShownEntry> content;  // a folder's entries, in name order
};

// The entry at `path` as it is now (a link itself, never followed); kind none when there is
// nothing.
ShownEntry LookAtEntry(const std::string& path);

// What stands at `path` is still the entry looked at, every entry inside a folder included, and
// nothing has come into it.
bool IsStillAsShown(const std::string& path, const ShownEntry& shown);

struct RemovalResult {
    bool removed = false;  // the entry itself is gone (also when it had gone already)
    bool wasGone = false;  // nothing was there any more
    // Entries changed, put in place or added since they were looked at: left where they are.
    std::vector<std::string> left;
    // Entries as they were looked at that could not be removed, with the cause (errno): among
    // them a folder that could not be read when it was looked at (its cause then), and a mount
    // point (kMountedThere).
    std::vector<std::pair<std::string, int>> failed;
};

// The cause in RemovalResult::failed of a mount point inside what was removed (or the entry
// itself): it is left with all it holds, as `rm --one-file-system` does.
constexpr int kMountedThere = EXDEV;

// Why an entry of RemovalResult::failed stayed, in the user's words.
std::string RemovalFailureText(int error);

// Removes the entry at `path` as it was looked at: a file or link when it is still the same, a
// folder's content as listed and each folder that this emptied, the folder last. Anything else is
// left and named; an entry of another kind or identity at `path` is not touched at all. A folder
// whose entries could not be read when it was looked at, and a mount point, are left whole with
// their modes and named in `failed`.
RemovalResult RemoveAsShown(const std::string& path, const ShownEntry& shown);
