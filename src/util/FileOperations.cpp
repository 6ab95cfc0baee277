#include "util/FileOperations.h"

#include "platform/core/StringTable.h"
#include "util/FileUtils.h"
#include "util/FolderAt.h"
#include "util/PathUtils.h"
#include "util/ShownEntry.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The side of a copy that failed: the message names the file that could not be read or written.
enum class Side { none, source, target };

class Transfer {
public:
    Transfer(bool move, bool renameOnCollision, const NameInUse& alsoInUse, FileOperationUi& ui)
        : m_move(move), m_rename(renameOnCollision), m_alsoInUse(alsoInUse), m_ui(ui) {}

    void Item(const std::string& source, const std::string& target);
    bool Cancelled() const { return m_cancelled; }
    bool Failed() const { return m_failed; }

private:
    void Fail(const std::string& path, int error) {
        m_failed = true;
        m_ui.ReportError(path, error);
    }
    void Fail(Side side, const std::string& source, const std::string& target, int error) {
        Fail(side == Side::source ? source : target, error);
    }
    void Copy(const std::string& source, const struct stat& st, const std::string& target, bool replace);
    // False when the target folder could not be made.
    bool CopyFolder(const std::string& source, const struct stat& st, const std::string& target);
    Side CopyFile(const std::string& source, const struct stat& st, const std::string& target, bool replace);
    Side CopyLink(const std::string& source, const std::string& target, bool replace);
    void MergeInto(const std::string& source, const std::string& target);

    bool m_move;
    bool m_rename;
    const NameInUse& m_alsoInUse;
    FileOperationUi& m_ui;
    bool m_cancelled = false;
    bool m_failed = false;
    int m_wholeFolderCopies = 0;  // folders being copied for a move to another file system
};

std::string Join(const std::string& folder, const std::string& name) {
    return (!folder.empty() && folder.back() == '/') ? folder + name : folder + "/" + name;
}

std::string WithoutFinalSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::vector<std::string> ListNames(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return names;
    while (const dirent* entry = ::readdir(dir))
        if (!IsDotFolderName(entry->d_name))
            names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// "name (2).ext" and up in the target's folder: the first name no entry has and `alsoInUse`
// does not name.
std::string CollisionName(const std::string& target, bool folder, const NameInUse& alsoInUse) {
    std::string dir;
    std::string name;
    SplitPath(target, dir, name);
    const std::string base = folder ? name : GetPathWithoutExtension(name);
    const std::string ext = folder ? std::string() : name.substr(base.size());
    struct stat st {};
    for (int n = 2; n <= 99999; ++n) {
        std::string candidate = Join(dir, base + " (" + std::to_string(n) + ")" + ext);
        if (::lstat(candidate.c_str(), &st) != 0 && !(alsoInUse && alsoInUse(candidate)))
            return candidate;
    }
    return {};
}

// Writes everything or fails.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The mode and the times of the source, on a copy this code just made and owns: only a file
// system that keeps no modes or times (FAT) refuses them, and there the copy is all there is to
// give.
void KeepModeAndTimes(int fd, const struct stat& st) {
    (void)::fchmod(fd, st.st_mode & 07777);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    (void)::futimens(fd, times);
}

// Puts a finished temporary file or link in place: replacing only when asked.
bool PlaceFinished(const std::string& temp, const std::string& target, bool replace) {
    if (replace)
        return ::rename(temp.c_str(), target.c_str()) == 0;
    return MoveFileNoReplace(temp, target);
}

// Whose refusal stopped a rename: the target's folder when it takes no entry, else the source.
Side RefusedRename(const std::string& target, int error) {
    if (error != EACCES && error != EPERM && error != EROFS)
        return Side::source;
    const std::string folder = GetFolderFromPath(target);
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) != 0 ? Side::target : Side::source;
}

// A temporary name beside the target, created exclusively.
int CreateBeside(const std::string& target, std::string& temp) {
    std::string folder = GetFolderFromPath(target);
    temp = Join(folder.empty() ? std::string(".") : folder, ".orv-copy-XXXXXX");
    std::vector<char> buffer(temp.begin(), temp.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    temp.assign(buffer.data());
    return fd;
}

void Transfer::Item(const std::string& source, const std::string& target) {
    if (m_cancelled)
        return;
    struct stat st {};
    if (::lstat(source.c_str(), &st) != 0) {
        Fail(source, errno);
        return;
    }
    // What is mounted in a folder moved stays where it is with all it holds: the source's removal
    // names it. One chosen itself is refused.
    if ((m_move || m_wholeFolderCopies > 0) && IsMountPointAt(AT_FDCWD, source.c_str())) {
        if (m_wholeFolderCopies == 0)
            Fail(source, kMountedThere);
        return;
    }
    const bool isFolder = S_ISDIR(st.st_mode);
    if (isFolder && StartsWithText(target + "/", WithoutFinalSlash(source) + "/")) {
        Fail(source, EINVAL);  // a folder into itself
        return;
    }
    if (!m_ui.Progress(source, target)) {
        m_cancelled = true;
        return;
    }
    std::string to = target;
    bool replace = false;
    struct stat existing {};
    if (::lstat(to.c_str(), &existing) == 0) {
        const bool same = existing.st_dev == st.st_dev && existing.st_ino == st.st_ino;
        if (same && m_move)
            return;  // already there
        if (same || m_rename) {
            to = CollisionName(to, isFolder, m_alsoInUse);
            if (to.empty()) {
                Fail(target, EEXIST);
                return;
            }
        } else if (isFolder && S_ISDIR(existing.st_mode)) {
            MergeInto(source, to);
            return;
        } else {
            switch (m_ui.AskReplace(to)) {
            case FileOperationUi::Clash::Skip:
                return;
            case FileOperationUi::Clash::Cancel:
                m_cancelled = true;
                return;
            case FileOperationUi::Clash::Replace:
                // The answer is about what is there now (the question looks again after it), not
                // about what was found before it was asked.
                if (::lstat(to.c_str(), &existing) != 0) {
                    replace = false;  // gone meanwhile: placed without replacing anything new
                    break;
                }
                if (isFolder || S_ISDIR(existing.st_mode)) {
                    Fail(to, EISDIR);  // a folder and a file never replace each other
                    return;
                }
                replace = true;
                break;
            }
        }
    }
    if (m_move) {
        const bool moved = replace ? ::rename(source.c_str(), to.c_str()) == 0 : MoveFileNoReplace(source, to);
        if (moved) {
            m_ui.Placed(source, to);
            return;
        }
        if (errno != EXDEV) {
            const int error = errno;
            Fail(RefusedRename(to, error), source, to, error);
            return;
        }
        // Another file system: copy, then remove the source when the copy is complete. A folder is
        // copied whole before anything of it is removed, and a copy that fails is removed again:
        // a folder that does not fit stays whole where it was, never split across the two.
        const bool failedBefore = m_failed;
        m_failed = false;
        bool madeFolder = false;
        // What the copy is made of: only that is removed afterwards.
        const ShownEntry copiedSource = LookAtEntry(source);
        if (isFolder) {
            m_move = false;
            ++m_wholeFolderCopies;
            madeFolder = CopyFolder(source, st, to);
            --m_wholeFolderCopies;
            m_move = true;
        } else {
            Copy(source, st, to, replace);
        }
        const bool copied = !m_failed && !m_cancelled;
        m_failed = m_failed || failedBefore;
        if (copied) {
            const RemovalResult removal = RemoveAsShown(source, copiedSource);
            for (const std::string& path : removal.left)
                m_ui.LeftBehind(path);
            // A folder's copy holds what was there when it was made: it is in place, whatever of
            // the source stayed beside it; what stayed for a cause is told with the move.
            if (removal.removed || isFolder) {
                m_ui.Placed(source, to);
                if (!removal.failed.empty()) {
                    m_failed = true;
                    m_ui.PartlyMoved(source, to, removal.failed);
                }
                return;
            }
            // A file that stays makes the move a failure, told as a refused rename is. Its new
            // copy goes again, so that the file is in one place, where the message leaves it (a
            // copy that replaced a file stays: the file it replaced is gone).
            if (!replace)
                (void)::unlink(to.c_str());  // we made it a moment ago in a folder we write
            if (!removal.failed.empty())
                Fail(source, removal.failed.front().second);
        } else if (madeFolder && !DeleteFolderTree(to)) {
            Fail(to, errno);  // the half copy stays: named, with its cause
        }
        return;
    }
    const bool failedBefore = m_failed;
    m_failed = false;
    Copy(source, st, to, replace);
    // Inside a folder's move the folder alone is placed, once it is whole.
    if (!m_failed && !m_cancelled && m_wholeFolderCopies == 0)
        m_ui.Placed(source, to);
    m_failed = m_failed || failedBefore;
}

void Transfer::MergeInto(const std::string& source, const std::string& target) {
    const bool failedBefore = m_failed;
    m_failed = false;
    std::vector<std::string> listed = ListNames(source);
    for (const std::string& name : listed)
        Item(Join(source, name), Join(target, name));
    const bool complete = !m_failed && !m_cancelled;
    m_failed = m_failed || failedBefore;
    if (!m_move || !complete || ::rmdir(source.c_str()) == 0)
        return;
    // Empty unless the user skipped something or something came in meanwhile (that is told); a
    // folder that stays for another cause is told.
    if (errno != ENOTEMPTY && errno != EEXIST) {
        Fail(source, errno);
        return;
    }
    std::sort(listed.begin(), listed.end());
    for (const std::string& name : ListNames(source))
        if (!std::binary_search(listed.begin(), listed.end(), name))
            m_ui.LeftBehind(Join(source, name));
}

void Transfer::Copy(const std::string& source, const struct stat& st, const std::string& target, bool replace) {
    if (S_ISDIR(st.st_mode)) {
        CopyFolder(source, st, target);
    } else if (S_ISLNK(st.st_mode)) {
        if (const Side failed = CopyLink(source, target, replace); failed != Side::none)
            Fail(failed, source, target, errno);
    } else if (S_ISREG(st.st_mode)) {
        if (const Side failed = CopyFile(source, st, target, replace); failed != Side::none)
            Fail(failed, source, target, errno);
    } else {
        Fail(source, ENOTSUP);  // devices, pipes and sockets are not copied
    }
}

bool Transfer::CopyFolder(const std::string& source, const struct stat& st, const std::string& target) {
    if (::mkdir(target.c_str(), 0700) != 0) {
        Fail(target, errno);
        return false;
    }
    for (const std::string& name : ListNames(source)) {
        if (m_cancelled)
            break;
        Item(Join(source, name), Join(target, name));
    }
    const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        KeepModeAndTimes(fd, st);
        ::close(fd);
    }
    return true;
}

Side Transfer::CopyFile(const std::string& source, const struct stat& st, const std::string& target, bool replace) {
    // Not waiting on a fifo that took the file's place since it was looked at.
    const int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (in < 0)
        return Side::source;
    std::string temp;
    const int out = CreateBeside(target, temp);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        errno = error;
        return Side::target;
    }
    std::vector<char> buffer(1 << 16);
    Side failed = Side::none;
    while (failed == Side::none) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            break;
        if (n < 0)
            failed = Side::source;
        else if (!WriteAll(out, buffer.data(), static_cast<size_t>(n)))
            failed = Side::target;
    }
    int error = errno;
    if (failed == Side::none)
        KeepModeAndTimes(out, st);
    if (::close(out) != 0 && failed == Side::none) {
        failed = Side::target;
        error = errno;
    }
    ::close(in);
    if (failed == Side::none && !PlaceFinished(temp, target, replace)) {
        failed = Side::target;
        error = errno;
    }
    if (failed != Side::none) {
        ::unlink(temp.c_str());
        errno = error;
    }
    return failed;
}

Side Transfer::CopyLink(const std::string& source, const std::string& target, bool replace) {
    std::vector<char> buffer(4096);
    const ssize_t n = ::readlink(source.c_str(), buffer.data(), buffer.size());
    if (n < 0 || static_cast<size_t>(n) >= buffer.size()) {
        if (n >= 0)
            errno = ENAMETOOLONG;
        return Side::source;
    }
    const std::string linkText(buffer.data(), static_cast<size_t>(n));
    if (!replace)
        return ::symlink(linkText.c_str(), target.c_str()) == 0 ? Side::none : Side::target;
    std::string temp;
    const int fd = CreateBeside(target, temp);
    if (fd < 0)
        return Side::target;
    ::close(fd);
    ::unlink(temp.c_str());
    if (::symlink(linkText.c_str(), temp.c_str()) != 0)
        return Side::target;
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        return Side::target;
    }
    return Side::none;
}

// A path ending in "." or ".." (another program's list may hold one) stands for a folder whose
// own name the copy must take, never a dot name that hides it: the folder's real path.
std::string FolderItselfNamed(const std::string& path) {
    const std::string_view last = GetLastPathComponent(path);
    if (last != "." && last != "..") return path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        std::string resolved(real);
        std::free(real);
        return resolved;
    }
    // Not there (the item then fails as gone): the same path written without the dots.
    return WithoutFinalSlash(std::filesystem::path(path).lexically_normal().string());
}

}  // namespace

int ShellCopyMoveFiles(const std::vector<std::string>& sources, const std::string& destination, bool move,
                       uint32_t titleId, FileOperationUi* ui, bool renameOnCollision, const NameInUse& alsoInUse) {
    std::vector<std::string> list;
    // A folder pasted into itself stays in the list: the item fails and is named, as a paste into
    // its own sub-folder is.
    for (const std::string& source : sources)
        if (!source.empty())
            list.push_back(source);
    if (list.empty() || destination.empty())
        return 2;
    FileOperationUi silent;
    FileOperationUi& out = ui != nullptr ? *ui : silent;
    if (!DirectoryExists(destination)) {
        errno = 0;
        if (!CreateFolderPath(destination)) {
            out.ReportError(destination, errno != 0 ? errno : ENOTDIR);  // a part of it is a file
            return 1;
        }
    }
    out.Begin(titleId != 0 ? orv::LoadString(titleId) : std::string(), list.size());
    Transfer transfer(move, renameOnCollision, alsoInUse, out);
    for (const std::string& source : list) {
        const std::string from = FolderItselfNamed(WithoutFinalSlash(source));
        const std::string name(GetLastPathComponent(from));
        transfer.Item(from, Join(destination, name));
        if (transfer.Cancelled())
            break;
    }
    out.End();
    if (transfer.Cancelled())
        return 2;
    return transfer.Failed() ? 1 : 0;
}
