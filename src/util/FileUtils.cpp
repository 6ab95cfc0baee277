/*
 * Wraps POSIX calls for testing, sizing, creating, naming, deleting and moving files and folders.
 * Questions about what a path leads to use stat, which follows links, while the search for free
 * names and the deletes look at the entry itself, so a link counts as an entry of its own. Tree
 * deletes go down by open descriptors with the FolderAt helpers; DeleteContentsAt hands the first
 * error number up and its callers put it in errno. The name makers only look: a name they return
 * was free at that moment, and nothing reserves it.
 */
#include "util/FileUtils.h"

#include "platform/core/StringTable.h"
#include "util/FolderAt.h"
#include "util/PathUtils.h"
#include "util/Wildcard.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kUntitledId = 55762;   // "Untitled"
constexpr uint32_t kNewFolderId = 55591;  // "New Folder"

// Any failure of lstat reads as "no entry", so a path in a missing folder counts as free. A
// dangling link does exist here, where stat would miss it.
bool EntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> ListFolder(const std::string& folder) {
    OwnedFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened looks the same as an empty one to the callers.
    if (fd.get() < 0)
        return {};
    return ListFolderAt(fd.get());
}

// Keeps the first error number of a delete that goes on past failures; an entry that went away
// meanwhile is no failure.
void NoteFirstError(int& first, int error) {
    if (first == 0 && error != ENOENT)
        first = error;
}

// Deletes everything inside the open folder, going on past what it cannot delete. The error
// number of the first entry that stayed, or 0 when everything went.
int DeleteContentsAt(int dirFd) {
    int first = 0;
    for (const std::string& name : ListFolderAt(dirFd)) {
        struct stat st {};
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // Must come before the open: without read and search rights for the owner the
            // sub-folder could not be listed or its entries removed.
            MakeFolderOpenable(dirFd, name.c_str(), st);
            OwnedFd sub(OpenSubFolder(dirFd, name.c_str()));
            // The error from inside the sub-folder is noted before the unlinkat below can add its
            // "not empty", so the cause deepest in the tree is the one reported.
            NoteFirstError(first, sub.get() >= 0 ? DeleteContentsAt(sub.get()) : errno);
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0)
                NoteFirstError(first, errno);
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0) {
            NoteFirstError(first, errno);
        }
    }
    return first;
}

// Local time of a file as MS-DOS date and time; false when missing or out of the DOS range.
bool DosDateTimeOf(const std::string& path, uint32_t& dosDate, uint32_t& dosTime) {
    struct stat st {};
    // The second call serves a dangling link, which has no target to ask and so gives its own
    // time.
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0)
        return false;
    std::tm tm {};
    const time_t t = st.st_mtime;
    if (::localtime_r(&t, &tm) == nullptr)
        return false;
    const int year = tm.tm_year + 1900;
    if (year < 1980 || year > 2107)
        return false;
    // Year since 1980 from bit 9, month from bit 5, day below. 15 March 2024 gives 44 << 9 | 3 <<
    // 5 | 15 = 22639. The year limits above keep the value within 16 bits, which CompareFileTimes
    // relies on.
    dosDate = static_cast<uint32_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Hour from bit 11, minute from bit 5, seconds halved to fit five bits. 14:30:20 gives 28672 +
    // 960 + 10 = 29642, and 14:30:21 gives the same.
    dosTime = static_cast<uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    return true;
}

// Makes "*" and "?" the only special characters of a file pattern for the wildcard matcher.
std::string EscapeFilePattern(std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size());
    for (char c : pattern) {
        // A file called "a[1].txt" must match itself, so the pattern becomes "a\[1].txt".
        if (c == '[' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

// An empty folder stays empty: a slash there would turn a name relative to the current directory
// into one under the root.
std::string WithSlash(std::string_view folder) {
    std::string out(folder);
    if (!out.empty() && out.back() != '/')
        out += '/';
    return out;
}

}  // namespace

bool FileExists(const std::string& path) {
    if (path.empty())
        return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return !S_ISDIR(st.st_mode);
    return ::lstat(path.c_str(), &st) == 0;  // a dangling link is an entry, not a folder
}

bool DirectoryExists(const std::string& path) {
    if (path.empty())
        return false;
    std::string p = path;
    // The size test keeps "/" from becoming an empty path.
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsExistingFile(const std::string& path) {
    return FileExists(path);
}

bool IsExistingFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t GetFileSizeOfPath(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link gives the size of its target and a dangling one gives 0.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return 0;
    return static_cast<int64_t>(st.st_size);
}

int64_t GetPathSize(const std::string& path) {
    return GetFileSizeOfPath(path);
}

bool HasNonDotSubFolder(const std::string& folder) {
    // A folder that cannot be read lists as empty and so gives false. Links to folders count as
    // sub-folders, since DirectoryExists follows them.
    for (const std::string& name : ListFolder(folder))
        if (name[0] != '.' && DirectoryExists(WithSlash(folder) + name))
            return true;
    return false;
}

bool HasSubfolders(const std::string& folder) {
    for (const std::string& name : ListFolder(folder))
        if (DirectoryExists(WithSlash(folder) + name))
            return true;
    return false;
}

bool CheckFileWriteAccess(const std::string& path) {
    struct stat st {};
    // Anything but a regular file, such as a folder or a device, is answered as busy without being
    // opened.
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true;
    // Tested before the open, because a failed open further down means busy (true) while read-only
    // has to give false.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    // Opens without truncating, so the contents stay. O_NONBLOCK and O_NOCTTY keep the call from
    // waiting or taking over a terminal if the path has become a pipe or terminal since the stat.
    OwnedFd fd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        return true;
    // Another program that holds a lock on the file is what "opened without sharing" means here.
    struct flock probe {};
    // A write lock conflicts with read and write locks alike, so asking for one finds both kinds.
    // The zeroed start and length cover the whole file.
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (::fcntl(fd.get(), F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return true;
    // flock locks are separate from the fcntl locks asked about above and have no query, so one is
    // taken without waiting and given back at once.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return true;
    ::flock(fd.get(), LOCK_UN);
    return false;
}

void GetFileDosDateTime(const std::string& path, uint32_t& dosDate, uint32_t& dosTime) {
    uint32_t date = 0;
    uint32_t time = 0;
    if (DosDateTimeOf(path, date, time)) {
        dosDate = date;
        dosTime = time;
    }
}

int CompareFileTimes(const std::string& first, const std::string& second) {
    uint32_t d1 = 0, t1 = 0, d2 = 0, t2 = 0;
    // The results are ignored on purpose: a missing file or one without a DOS time keeps 0 and
    // sorts before every dated file, and two such files compare equal.
    DosDateTimeOf(first, d1, t1);
    DosDateTimeOf(second, d2, t2);
    // Both halves fit in 16 bits, so with the date in the upper half the time decides only between
    // equal dates.
    const uint32_t a = (d1 << 16) | t1;
    const uint32_t b = (d2 << 16) | t2;
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool CreateFolderPath(const std::string& path) {
    if (path.empty())
        return false;
    std::string p = path;
    if (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // Each pass ends at a slash or at the end of the path. Starting at 1 skips the root slash:
    // "/a/b" is handled as "/a" at i = 2 and "/a/b" at i = 4.
    for (size_t i = 1; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != '/')
            continue;
        const std::string part = p.substr(0, i);
        struct stat st {};
        if (::stat(part.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        // EEXIST is accepted when a folder is there now, as another program may have created it
        // after the stat above. The umask narrows the 0777.
        if (::mkdir(part.c_str(), 0777) != 0 && !(errno == EEXIST && IsExistingFolder(part)))
            return false;
    }
    return true;
}

bool CreateFolderPathMb(const std::string& path) {
    if (path.empty() || path.back() != '/')
        return false;
    return IsExistingFolder(path) || CreateFolderPath(path);
}

std::string MakeNumberedFileName(std::string_view folder, std::string_view name, std::string_view ext) {
    // Any entry of a name (a folder too) keeps a new file from being created there.
    const std::string base = WithSlash(folder) + (name.empty() ? orv::LoadString(kUntitledId) : std::string(name));
    // Appended rather than "." + string: GCC 12 warns falsely of overlapping copies (-Wrestrict)
    // in the inlined insert that operator+ makes at -O3.
    const std::string dotExt = ext.empty() ? std::string() : std::string(".").append(ext);
    std::string candidate = base + dotExt;
    if (!EntryExists(candidate))
        return candidate;
    // The plain name counts as the first, so numbers begin at 2: with "report.txt" and "report
    // (2).txt" taken, the result is "report (3).txt".
    for (int n = 2; n <= 99999; ++n) {
        candidate = base + " (" + std::to_string(n) + ")" + dotExt;
        if (!EntryExists(candidate))
            return candidate;
    }
    return {};
}

void MakeUniqueCopyName(std::string& path, std::string_view newExt) {
    std::string folder;
    std::string name;
    SplitPath(path, folder, name);
    std::string base = GetPathWithoutExtension(name);
    // `newExt` comes without its dot, since MakeNumberedFileName puts one in front.
    const std::string ext = newExt.empty() ? GetFileExtension(name) : std::string(newExt);
    // Drop the " (n)" that MakeNumberedFileName adds, and nothing else ("arrow(3)" stays).
    const size_t open = base.rfind(" (");
    // Needs at least one digit between the brackets and some text before them. In "photo (12)"
    // open is 5 and the size 10, so it passes; "photo ()" has size 8, not more than 5 + 3, and
    // keeps its name.
    if (open != std::string::npos && open > 0 && base.size() > open + 3 && base.back() == ')') {
        bool digits = true;
        for (size_t i = open + 2; i + 1 < base.size(); ++i)
            digits = digits && base[i] >= '0' && base[i] <= '9';
        // Only the last number goes: "a (2) (3)" becomes "a (2)".
        if (digits)
            base.resize(open);
    }
    path = MakeNumberedFileName(folder, base, ext);
}

std::string MakeNewFolderName(std::string_view parent) {
    // Any entry of that name (a file too) makes the folder impossible to create.
    const std::string base = WithSlash(parent) + orv::LoadString(kNewFolderId);
    if (!EntryExists(base))
        return base;
    // Same numbering as MakeNumberedFileName, giving an empty string once 99999 is taken too.
    for (int n = 2; n <= 99999; ++n) {
        std::string candidate = base + " (" + std::to_string(n) + ")";
        if (!EntryExists(candidate))
            return candidate;
    }
    return {};
}

void DeleteFileForce(const std::string& path) {
    struct stat st {};
    if (!path.empty() && ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
        ::unlink(path.c_str());
}

bool DeleteFolderTree(const std::string& folder) {
    if (folder.empty())
        return false;
    std::error_code ec;
    // An absolute path keeps the later calls on the same folder even if the current directory
    // changes in between.
    const std::string full = std::filesystem::absolute(folder, ec).string();
    if (ec)
        return false;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // The owner needs all three rights to list the folder and remove its entries. The mask drops
    // the file type bits, which chmod does not take.
    if ((st.st_mode & S_IRWXU) != S_IRWXU)
        ::chmod(full.c_str(), (st.st_mode & 07777) | S_IRWXU);
    int first = 0;
    {
        // O_NOFOLLOW makes the open fail if the last part of the path has turned into a link since
        // the lstat. The block closes the descriptor before the folder is removed.
        OwnedFd fd(::open(full.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        NoteFirstError(first, fd.get() >= 0 ? DeleteContentsAt(fd.get()) : errno);
    }
    // This call alone decides the result; errors noted earlier matter only if the folder is still
    // there.
    if (::rmdir(full.c_str()) == 0)
        return true;
    // The entry that stayed tells why, not the folder's "not empty".
    NoteFirstError(first, errno);
    errno = first;
    return false;
}

bool DeleteMatchingFiles(const std::string& pattern) {
    const size_t slash = pattern.rfind('/');
    // The slash stays with the folder so that "/a*" searches "/" and not an empty path. A pattern
    // without a slash searches the current directory.
    const std::string folder = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    const std::string namePattern =
        EscapeFilePattern(slash == std::string::npos ? pattern : pattern.substr(slash + 1));
    OwnedFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A folder that cannot be opened counts as one where nothing matches.
    if (dirFd.get() < 0)
        return true;
    for (const std::string& name : ListFolderAt(dirFd.get())) {
        if (name[0] == '.' || !MatchWildcard(name.c_str(), namePattern.c_str(), false))
            continue;
        struct stat st {};
        if (::fstatat(dirFd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(st.st_mode))
            continue;
        if (::unlinkat(dirFd.get(), name.c_str(), 0) != 0)
            return false;
    }
    return true;
}

bool DeleteFolderContents(const std::string& folder) {
    OwnedFd dirFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.get() < 0)
        return false;
    const int first = DeleteContentsAt(dirFd.get());
    if (first == 0)
        return true;
    // Set again here because calls after the failing one may have changed errno.
    errno = first;
    return false;
}

bool MoveFileNoReplace(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty())
        return false;
    // The kernel checks and renames in one step, so a target created at the last moment is not
    // overwritten.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the flag or the call is not supported. Other errors, an existing
    // target (EEXIST) among them, are final.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the no-replace rename: a hard link fails when the target exists.
    if (::link(from.c_str(), to.c_str()) != 0)
        return false;
    // If the old name cannot be removed, the new one is taken away again so that the file does not
    // stay under two names.
    if (::unlink(from.c_str()) != 0) {
        ::unlink(to.c_str());
        return false;
    }
    return true;
}
