#include "librarian/core/Trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "browse/ExplorerElement.h"
#include "browse/ExplorerFileOps.h"
#include "browse/ListedEntries.h"
#include "platform/core/Archive.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/Texts.h"

namespace {

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string TrashEntryName(uint32_t number) {
    char name[16];
    std::snprintf(name, sizeof name, "file%08X", number);
    return name;
}

bool EntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// An absolute path without empty, "." or ".." components and without a final '/'.
bool IsCanonicalAbsolute(const std::string& path) {
    if (path.size() < 2 || path[0] != '/' || path.back() == '/') return false;
    size_t start = 1;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view part(path.data() + start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\0') != std::string_view::npos) return false;
        start = end + 1;
    }
    return true;
}

// `path` is `folder` or lies inside it (whole components).
bool IsWithinFolder(const std::string& path, const std::string& folder) {
    const std::string f = WithoutTrailingSlash(folder);
    if (f == "/") return !path.empty() && path[0] == '/';
    return path == f || (path.size() > f.size() && path.compare(0, f.size(), f) == 0 && path[f.size()] == '/');
}

std::string RealPathOf(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return {};
    std::string result(real);
    std::free(real);
    return result;
}

// RealPathOf for the librarian root and the trash folder, which a restore of many entries asks
// for again and again: the last answer is kept (for the same text) for a second.
std::string RealPathOfFixedFolder(const std::string& path) {
    struct Cached {
        std::string path, real;
        std::chrono::steady_clock::time_point at;
    };
    thread_local Cached cache[2];
    const auto now = std::chrono::steady_clock::now();
    for (Cached& c : cache)
        if (c.path == path && now - c.at < std::chrono::seconds(1)) return c.real;
    Cached& slot = cache[0].at <= cache[1].at ? cache[0] : cache[1];
    slot = {path, RealPathOf(path), now};
    return slot.real;
}

// The resolved form of the deepest existing folder on the path.
std::string RealExistingAncestor(std::string path) {
    while (!path.empty()) {
        const std::string real = RealPathOf(path);
        if (!real.empty()) return real;
        if (path == "/") break;
        path = GetParentFolder(path);
    }
    return {};
}

int64_t ChangedNs(const struct stat& st) { return int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec; }

bool IsRecordName(const std::string& name) { return name.size() > 3 && name.compare(name.size() - 3, 3, ".ii") == 0; }

// The trash folder's own icon settings: no deleted item, kept when the trash is emptied.
bool IsTrashSettingsName(const std::string& name) { return name == "desktop.ini"; }

bool IsDirectoryNoFollow(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

uint32_t TrashNumberOfName(const std::string& name) {
    size_t tail = 0;
    if (name.size() == 16 && name.compare(12, 4, ".del") == 0) tail = 4;
    else if (name.size() == 19 && name.compare(12, 7, "_del.ii") == 0) tail = 7;
    if (tail == 0 || name.compare(0, 4, "file") != 0) return 0;
    uint32_t number = 0;
    for (size_t i = 4; i < 12; ++i) {
        const char c = name[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else return 0;
        number = number << 4 | digit;
    }
    return number;
}

CTrashNamer::CTrashNamer(std::string trashFolder) : m_folder(WithoutTrailingSlash(std::move(trashFolder))) {
    if (DIR* dir = ::opendir(m_folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (const uint32_t n = TrashNumberOfName(entry->d_name)) m_taken.insert(n);
        ::closedir(dir);
    }
}

std::string CTrashNamer::Next() {
    while (!m_full) {
        const uint32_t n = m_next;
        if (m_next == UINT32_MAX) m_full = true;
        else ++m_next;
        if (m_taken.count(n)) continue;
        m_taken.insert(n);
        // What appears after the folder was read is refused by the move and the record's
        // exclusive creation; the caller then asks for the next name.
        return TrashEntryName(n);
    }
    return {};
}

std::string GetFreeTrashName(const std::string& trashFolder) {
    return CTrashNamer(trashFolder).Next();
}

bool WriteInfoRecord(CExplorerElement& element, const std::string& file) {
    CArchive ar(CArchive::store);
    const int mode = element.m_nSerializeMode;
    element.m_nSerializeMode = 0;
    element.Serialize(ar);
    element.m_nSerializeMode = mode;
    const auto& bytes = ar.GetBuffer();

    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(file.c_str());
    return ok;
}

int PrepareTrashFolder(const std::string& trashFolder) {
    const std::string trash = WithoutTrailingSlash(trashFolder);
    if (trash.empty()) return EINVAL;
    if (IsDirectoryNoFollow(trash)) return 0;
    // Something else under its name is never replaced.
    if (EntryExists(trash)) return ENOTDIR;
    errno = 0;
    if (CreateFolderPath(trash) && IsDirectoryNoFollow(trash)) return 0;
    return errno != 0 ? errno : EIO;
}

bool MoveToDeletedItems(CExplorerElement& element, const std::string& trashFolder, CTrashNamer* namer, int* error) {
    const auto fail = [error](int code) {
        if (error) *error = code;
        return false;
    };
    const std::string trash = WithoutTrailingSlash(trashFolder);
    const std::string oldPath = WithoutTrailingSlash(element.m_strPath);
    // Never the trash itself, what lies in it, or a folder that holds it.
    if (oldPath.empty() || trash.empty() || IsWithinFolder(oldPath, trash) || IsWithinFolder(trash, oldPath))
        return fail(EINVAL);
    // A caller with a namer has read the folder already.
    if (!namer)
        if (const int cause = PrepareTrashFolder(trash)) return fail(cause);

    std::string name;
    std::string dest;
    CTrashNamer ownNamer(namer ? std::string() : trash);
    CTrashNamer& names = namer ? *namer : ownNamer;
    // A name taken by another program between the check and the move: try the next one.
    for (int attempt = 0; attempt < 16; ++attempt) {
        name = names.Next();
        if (name.empty()) return fail(ENOSPC);
        dest = trash + "/" + name + ".del";
        errno = 0;
        if (MoveFileNoReplace(oldPath, dest)) break;
        const int cause = errno != 0 ? errno : EIO;
        if (!EntryExists(oldPath)) return fail(ENOENT);
        if (!EntryExists(dest)) return fail(cause);  // the move itself failed
        dest.clear();
    }
    if (dest.empty()) return fail(EEXIST);

    const std::string oldInfo = GetItemInfoFileName(oldPath);
    const bool hadInfo = ::access(oldInfo.c_str(), F_OK) == 0;
    if (hadInfo) {
        CExplorerElement probe;
        probe.m_strPath = oldPath;
        if (probe.ReadInfoFile()) {
            element.m_strDescription = probe.m_strDescription;
            element.m_strAuthor = probe.m_strAuthor;
            element.m_strKeywords = probe.m_strKeywords;
        }
    }
    std::string folder, itemName;
    SplitPath(oldPath, folder, itemName);
    element.m_strFromFolder = folder.empty() ? std::string("/") : folder;
    element.m_strFormerName = itemName;
    uint16_t date = 0, time = 0;
    GetCurrentDosDateTime(date, time);
    element.m_nDelDosDate = date;
    element.m_nDelDosTime = time;

    if (!WriteInfoRecord(element, GetItemInfoFileName(dest))) {
        const int cause = errno != 0 ? errno : EIO;
        // An item that cannot go back stays in the trash without a record: the element then
        // names it there, so that the caller can say where it is.
        if (!MoveFileNoReplace(dest, oldPath)) element.m_strPath = dest;
        return fail(cause);
    }
    if (hadInfo) ::unlink(oldInfo.c_str());  // the texts now live in the record
    return true;
}

RestoreTargetCheck CheckOrigin(const std::string& fromFolder, const std::string& name, const std::string& root,
                               const std::string& trashFolder) {
    if (!IsValidEntryName(name)) return RestoreTargetCheck::BadName;
    if (!IsCanonicalAbsolute(fromFolder)) return RestoreTargetCheck::BadFolder;
    const std::string rootFolder = WithoutTrailingSlash(root);
    if (rootFolder.empty()) return RestoreTargetCheck::OutsideRoot;
    const std::string trash = WithoutTrailingSlash(trashFolder);
    if (!trash.empty() && IsWithinFolder(fromFolder + "/" + name, trash)) return RestoreTargetCheck::OutsideRoot;
    // Compared once links are resolved: the root may be reached through a link to the folder
    // the item was deleted from (or the reverse), and links inside the root must not lead the
    // restore out of it.
    const std::string realRoot = RealPathOfFixedFolder(rootFolder);
    const std::string realFolder = RealExistingAncestor(fromFolder);
    if (realRoot.empty() || realFolder.empty() || !IsWithinFolder(realFolder, realRoot))
        return RestoreTargetCheck::OutsideRoot;
    if (!trash.empty()) {
        const std::string realTrash = RealPathOfFixedFolder(trash);
        if (!realTrash.empty() && IsWithinFolder(realFolder, realTrash)) return RestoreTargetCheck::OutsideRoot;
        // The item's own place, when its folder is there: never the trash under another spelling.
        if (!realTrash.empty() && realFolder == RealPathOf(fromFolder) && IsWithinFolder(JoinEntryPath(realFolder, name), realTrash))
            return RestoreTargetCheck::OutsideRoot;
    }
    return RestoreTargetCheck::Ok;
}

RestoreTargetCheck CheckRestoreTarget(CExplorerElement& element, const std::string& root,
                                      const std::string& trashFolder, std::string& target) {
    target.clear();
    const std::string entry = WithoutTrailingSlash(element.m_strPath);
    if (GetParentFolder(entry) != WithoutTrailingSlash(trashFolder) || !IsValidEntryName(GetFileNameFromPath(entry)))
        return RestoreTargetCheck::NotInTrash;
    CExplorerElement record;
    record.m_strPath = entry;
    if (!record.ReadInfoFile()) return RestoreTargetCheck::NoRecord;
    element.m_strFromFolder = record.m_strFromFolder;
    element.m_strFormerName = record.m_strFormerName;
    element.m_nDelDosDate = record.m_nDelDosDate;
    element.m_nDelDosTime = record.m_nDelDosTime;
    element.m_strDescription = record.m_strDescription;
    element.m_strAuthor = record.m_strAuthor;
    element.m_strKeywords = record.m_strKeywords;
    const RestoreTargetCheck check = CheckOrigin(record.m_strFromFolder, record.m_strFormerName, root, trashFolder);
    if (check == RestoreTargetCheck::Ok) target = JoinEntryPath(record.m_strFromFolder, record.m_strFormerName);
    return check;
}

RestoreResult RestoreFromDeletedItems(CExplorerElement& element, const std::string& root,
                                      const std::string& trashFolder, const RestoreConfirm& confirm,
                                      std::string& target, RestoreTargetCheck& check, int* error) {
    if (error) *error = 0;
    check = CheckRestoreTarget(element, root, trashFolder, target);
    if (check != RestoreTargetCheck::Ok) return RestoreResult::Refused;
    const std::string entry = WithoutTrailingSlash(element.m_strPath);
    const std::string entryInfo = GetItemInfoFileName(entry);
    const bool folder = IsDirectoryNoFollow(entry);
    const RestoreResult failed = folder ? RestoreResult::FolderFailed : RestoreResult::FileFailed;

    if (EntryExists(target)) {
        // A file where a folder was, or the reverse: not ours to replace.
        if (IsDirectoryNoFollow(target) != folder) return RestoreResult::KindClash;
        if (!confirm || !confirm(entry, target, folder)) return RestoreResult::Skipped;
        // The question may have been open for a while: the entry and the target are looked at
        // again before anything moves.
        if (!EntryExists(entry) || IsDirectoryNoFollow(entry) != folder) return RestoreResult::Gone;
        if (EntryExists(target)) {
            if (IsDirectoryNoFollow(target) != folder) return RestoreResult::KindClash;
            // The replaced item is kept in the trash, never destroyed.
            CExplorerElement replaced;
            replaced.m_strPath = target;
            if (!MoveToDeletedItems(replaced, trashFolder)) return failed;
        }
    }
    errno = 0;
    if (!MoveFileNoReplace(entry, target)) {
        int cause = errno;
        // The origin folder may be gone: made again (with its missing parents), then once more.
        const std::string parent = GetParentFolder(target);
        bool moved = false;
        if (!DirectoryExists(parent)) {
            errno = 0;
            moved = CreateFolderPath(parent) && MoveFileNoReplace(entry, target);
            cause = errno;
        }
        if (!moved) {
            if (error) *error = cause != 0 ? cause : EIO;
            return failed;
        }
    }
    if (folder) {
        ::unlink(entryInfo.c_str());
    } else {
        // The record becomes the restored file's information file (over a stray one): its texts
        // come back.
        if (::rename(entryInfo.c_str(), GetItemInfoFileName(target).c_str()) != 0) ::unlink(entryInfo.c_str());
    }
    return RestoreResult::Restored;
}

bool DeleteFromTrash(CExplorerElement& element, const std::string& trashFolder, const ShownEntry& asked, int* error) {
    const auto fail = [error](int code) {
        if (error) *error = code;
        return false;
    };
    const std::string entry = WithoutTrailingSlash(element.m_strPath);
    const std::string trash = WithoutTrailingSlash(trashFolder);
    if (trash.empty() || GetParentFolder(entry) != trash || !IsValidEntryName(GetFileNameFromPath(entry)))
        return fail(EINVAL);
    // Only the entry that was listed: one of the other kind in its place (a folder where a file
    // was) is not it, and counts as gone.
    if (IsListedEntryGone({entry, element.IsFolder()})) return fail(ENOENT);
    const RemovalResult removal = RemoveAsShown(entry, asked);
    if (!removal.failed.empty()) return fail(removal.failed.front().second);
    if (!removal.left.empty()) return fail(ECANCELED);
    if (removal.wasGone) return fail(ENOENT);
    DeleteFileForce(GetItemInfoFileName(entry));
    return true;
}

TrashContent ReadTrashContent(const std::string& trashFolder) {
    TrashContent content;
    content.folder = WithoutTrailingSlash(trashFolder);
    struct stat st {};
    if (content.folder.empty() || content.folder == "/" || ::lstat(content.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return content;
    content.device = st.st_dev;
    content.inode = st.st_ino;
    DIR* dir = ::opendir(content.folder.c_str());
    if (!dir) return content;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (name == "." || name == ".." || IsTrashSettingsName(name)) continue;
        struct stat es {};
        if (::fstatat(::dirfd(dir), name.c_str(), &es, AT_SYMLINK_NOFOLLOW) != 0) continue;
        content.entries.push_back({name, static_cast<uint64_t>(es.st_dev), static_cast<uint64_t>(es.st_ino), ChangedNs(es),
                                   S_ISDIR(es.st_mode), LookAtEntry(content.folder + "/" + name)});
    }
    ::closedir(dir);
    content.readable = true;
    return content;
}

SeenEntryNow LookAgain(const TrashContent& seen, const TrashContent::Entry& entry) {
    struct stat es {};
    if (::lstat((seen.folder + "/" + entry.name).c_str(), &es) != 0) return SeenEntryNow::gone;
    // No entry changes its kind: one of the other kind took the name, perhaps with the freed inode.
    if (static_cast<uint64_t>(es.st_dev) != entry.device || static_cast<uint64_t>(es.st_ino) != entry.inode ||
        S_ISDIR(es.st_mode) != entry.folder)
        return SeenEntryNow::replaced;
    if (ChangedNs(es) != entry.changedNs || !IsStillAsShown(seen.folder + "/" + entry.name, entry.shown))
        return SeenEntryNow::changed;
    return SeenEntryNow::same;
}

const TrashContent::Entry* FindSeenEntry(const TrashContent& seen, const std::string& path) {
    const std::string entry = WithoutTrailingSlash(path);
    if (GetParentFolder(entry) != seen.folder) return nullptr;
    const std::string name = GetFileNameFromPath(entry);
    const auto it = std::find_if(seen.entries.begin(), seen.entries.end(),
                                 [&](const TrashContent::Entry& entry) { return entry.name == name; });
    return it == seen.entries.end() ? nullptr : &*it;
}

EmptyTrashResult EmptyTrash(const TrashContent& seen) {
    EmptyTrashResult result;
    struct stat st {};
    if (!seen.readable || ::lstat(seen.folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        static_cast<uint64_t>(st.st_dev) != seen.device || static_cast<uint64_t>(st.st_ino) != seen.inode) {
        result.refused.emplace_back(seen.folder, ENOTDIR);
        return result;
    }
    std::set<std::string> asked;
    // The items first, then the records: a record goes only when no item of its name is left.
    const auto deleteEntry = [&](const TrashContent::Entry& entry) {
        const std::string path = seen.folder + "/" + entry.name;
        switch (LookAgain(seen, entry)) {
            case SeenEntryNow::gone: return;  // nothing to do
            case SeenEntryNow::changed:
                if (!IsRecordName(entry.name)) ++result.changed;
                return;
            case SeenEntryNow::replaced:
                if (!IsRecordName(entry.name)) ++result.arrived;
                return;
            case SeenEntryNow::same: break;
        }
        const RemovalResult removal = RemoveAsShown(path, entry.shown);
        if (!removal.failed.empty()) result.refused.emplace_back(entry.name, removal.failed.front().second);
        else if (!removal.left.empty()) ++result.changed;  // changed the moment it was looked at again
        else ++result.deleted;
    };
    for (const TrashContent::Entry& entry : seen.entries) {
        asked.insert(entry.name);
        if (!IsRecordName(entry.name)) deleteEntry(entry);
    }
    // The items left: those kept and those that came in meanwhile.
    std::set<std::string> keptRecords;
    if (DIR* dir = ::opendir(seen.folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name(entry->d_name);
            if (name == "." || name == ".." || IsRecordName(name) || IsTrashSettingsName(name)) continue;
            keptRecords.insert(GetFileNameFromPath(GetItemInfoFileName(seen.folder + "/" + name)));
            if (!asked.count(name)) ++result.arrived;
        }
        ::closedir(dir);
    }
    for (const TrashContent::Entry& entry : seen.entries)
        if (IsRecordName(entry.name) && !keptRecords.count(entry.name)) deleteEntry(entry);
    return result;
}

bool IsTrashFull(const std::string& trashFolder) {
    DIR* dir = ::opendir(WithoutTrailingSlash(trashFolder).c_str());
    if (!dir) return false;
    bool full = false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() > 3 && name.substr(name.size() - 3) == ".ii") {
            full = true;
            break;
        }
    }
    ::closedir(dir);
    return full;
}
