#include "util/ShownEntry.h"

#include "util/FolderAt.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

ShownEntry EntryOf(std::string name, const struct stat& st) {
    ShownEntry entry;
    entry.name = std::move(name);
    entry.kind = S_ISDIR(st.st_mode)   ? ShownEntry::Kind::folder
                 : S_ISREG(st.st_mode) ? ShownEntry::Kind::file
                 : S_ISLNK(st.st_mode) ? ShownEntry::Kind::link
                                       : ShownEntry::Kind::other;
    entry.device = static_cast<uint64_t>(st.st_dev);
    entry.inode = static_cast<uint64_t>(st.st_ino);
    entry.size = static_cast<int64_t>(st.st_size);
    entry.modifiedNs = Ns(st.st_mtim);
    entry.changedNs = Ns(st.st_ctim);
    return entry;
}

// The same entry in the same state. A folder's own times move with every entry made or removed
// in it, and its content is compared entry by entry instead.
bool SameItself(const ShownEntry& now, const ShownEntry& shown) {
    if (now.kind != shown.kind || now.device != shown.device || now.inode != shown.inode) return false;
    return now.kind == ShownEntry::Kind::folder ||
           (now.size == shown.size && now.modifiedNs == shown.modifiedNs && now.changedNs == shown.changedNs);
}

bool SameIdentity(const struct stat& st, const ShownEntry& shown) {
    return static_cast<uint64_t>(st.st_dev) == shown.device && static_cast<uint64_t>(st.st_ino) == shown.inode;
}

std::string Join(const std::string& folder, const std::string& name) {
    return (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
}

const ShownEntry* FindContent(const ShownEntry& folder, const std::string& name) {
    const auto it = std::lower_bound(folder.content.begin(), folder.content.end(), name,
                                     [](const ShownEntry& entry, const std::string& key) { return entry.name < key; });
    return it != folder.content.end() && it->name == name ? &*it : nullptr;
}

void ListInto(int dirFd, ShownEntry& folder);

// Lists the folder opened as `fd` when it is still the entry looked at. One that refuses to be
// read is shown without its content, with the cause, and nothing in it is removed.
void ListIfStill(int fd, ShownEntry& folder) {
    struct stat now {};
    if (fd < 0) folder.unreadCause = errno;
    else if (::fstat(fd, &now) == 0 && SameIdentity(now, folder)) ListInto(fd, folder);
}

void ListInto(int dirFd, ShownEntry& folder) {
    folder.listed = true;
    std::vector<std::string> names = ListFolderAt(dirFd);
    std::sort(names.begin(), names.end());
    for (std::string& name : names) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        ShownEntry entry = EntryOf(std::move(name), st);
        entry.mountPoint = IsMountPointAt(dirFd, entry.name.c_str());
        if (entry.kind == ShownEntry::Kind::folder && !entry.mountPoint) {
            const OwnedFd sub(OpenSubFolder(dirFd, entry.name.c_str()));
            ListIfStill(sub.get(), entry);
        }
        folder.content.push_back(std::move(entry));
    }
}

bool SameEntry(const ShownEntry& now, const ShownEntry& shown) {
    if (!SameItself(now, shown) || now.listed != shown.listed || now.mountPoint != shown.mountPoint ||
        now.content.size() != shown.content.size())
        return false;
    for (size_t i = 0; i < now.content.size(); ++i)
        if (now.content[i].name != shown.content[i].name || !SameEntry(now.content[i], shown.content[i])) return false;
    return true;
}

class Removal {
public:
    explicit Removal(RemovalResult& result) : m_result(result) {}

    // The entry `name` of the open folder, at `path`, removed as `shown` had it.
    void RemoveAt(int dirFd, const std::string& name, const std::string& path, const ShownEntry& shown) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) Failed(path, errno);
            return;
        }
        if (shown.kind == ShownEntry::Kind::none || !SameItself(EntryOf(name, st), shown)) {
            m_result.left.push_back(path);
            return;
        }
        // What is mounted there is not part of what was shown, whatever it holds.
        if (shown.mountPoint || IsMountPointAt(dirFd, name.c_str())) {
            Failed(path, kMountedThere);
            return;
        }
        if (shown.kind != ShownEntry::Kind::folder) {
            if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) Failed(path, errno);
            return;
        }
        // Nothing of it was shown: it stays as it is, its mode too.
        if (!shown.listed) {
            if (shown.unreadCause != 0) Failed(path, shown.unreadCause);
            else m_result.left.push_back(path);  // replaced while it was looked at
            return;
        }
        MakeFolderOpenable(dirFd, name.c_str(), st);
        const OwnedFd sub(OpenSubFolder(dirFd, name.c_str()));
        if (sub.get() < 0) {
            if (errno != ENOENT) Failed(path, errno);
            return;
        }
        struct stat now {};
        if (::fstat(sub.get(), &now) != 0 || !SameIdentity(now, shown)) {
            m_result.left.push_back(path);  // another folder took its name just now
            return;
        }
        if (!EmptyAsShown(sub.get(), path, shown)) return;
        if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return;
        // Something came in after the folder was emptied: it stays, and so does the folder.
        if (errno == ENOTEMPTY || errno == EEXIST) m_result.left.push_back(path);
        else Failed(path, errno);
    }

private:
    void Failed(const std::string& path, int error) { m_result.failed.emplace_back(path, error); }

    // Removes the open folder's content as it was listed; true when nothing is left in it.
    bool EmptyAsShown(int dirFd, const std::string& path, const ShownEntry& shown) {
        for (const ShownEntry& entry : shown.content) RemoveAt(dirFd, entry.name, Join(path, entry.name), entry);
        bool empty = true;
        for (const std::string& name : ListFolderAt(dirFd)) {
            empty = false;
            // What was shown and stayed is named already; the rest came in meanwhile.
            if (FindContent(shown, name) == nullptr) m_result.left.push_back(Join(path, name));
        }
        return empty;
    }

    RemovalResult& m_result;
};

std::string WithoutFinalSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

ShownEntry LookAtEntry(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return {};
    ShownEntry entry = EntryOf(std::string(), st);
    entry.mountPoint = IsMountPointAt(AT_FDCWD, path.c_str());
    if (entry.kind == ShownEntry::Kind::folder && !entry.mountPoint) {
        const OwnedFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        ListIfStill(fd.get(), entry);
    }
    return entry;
}

bool IsStillAsShown(const std::string& path, const ShownEntry& shown) {
    const ShownEntry now = LookAtEntry(path);
    return now.kind != ShownEntry::Kind::none && SameEntry(now, shown);
}

RemovalResult RemoveAsShown(const std::string& path, const ShownEntry& shown) {
    RemovalResult result;
    const std::string entry = WithoutFinalSlash(path);
    const size_t slash = entry.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : entry.substr(0, slash);
    const std::string name = slash == std::string::npos ? entry : entry.substr(slash + 1);
    struct stat st {};
    if (entry.empty() || ::lstat(entry.c_str(), &st) != 0) {
        if (entry.empty() || errno == ENOENT || errno == ENOTDIR) result.removed = result.wasGone = true;
        else result.failed.emplace_back(entry, errno);
        return result;
    }
    const OwnedFd parent(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0) {
        result.failed.emplace_back(entry, errno);
        return result;
    }
    Removal(result).RemoveAt(parent.get(), name, entry, shown);
    result.removed = result.left.empty() && result.failed.empty();
    return result;
}

std::string RemovalFailureText(int error) {
    if (error == kMountedThere) return "another file system is mounted in it; that was left with all it holds";
    return std::generic_category().message(error);
}
