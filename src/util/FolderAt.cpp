/*
 * Lists, unlocks and opens folders relative to an open parent descriptor, and tells mount points
 * apart. Names from ListFolderAt are passed back with the same descriptor, so renaming the
 * parent's path does not redirect the work.
 */
#include "util/FolderAt.h"

#include "util/PathUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

OwnedFd::~OwnedFd() {
    if (m_fd >= 0) ::close(m_fd);
}

std::vector<std::string> ListFolderAt(int dirFd) {
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so a copy keeps the caller's open. Both share
    // one read position, hence the rewind before reading.
    const int copy = ::dup(dirFd);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (dir == nullptr) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent* entry = ::readdir(dir))
        if (!IsDotFolderName(entry->d_name)) names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

void MakeFolderOpenable(int parentFd, const char* name, const struct stat& st) {
    if ((st.st_mode & S_IRWXU) != S_IRWXU) ::fchmodat(parentFd, name, (st.st_mode & 07777) | S_IRWXU, 0);
}

// The caller owns the result; -1 on failure, with errno set.
int OpenSubFolder(int parentFd, const char* name) {
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool IsMountPointAt(int parentFd, const char* name) {
    struct statx entry {};
    if (::statx(parentFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO, &entry) != 0) return false;
    // The mask says whether the kernel reports this attribute at all.
    if (entry.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) return (entry.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    // A kernel that does not tell: another device than the folder's is another file system (a
    // bind mount of the same one goes unseen).
    struct stat folder {};
    return parentFd != AT_FDCWD && ::fstat(parentFd, &folder) == 0 &&
           makedev(entry.stx_dev_major, entry.stx_dev_minor) != folder.st_dev;
}
