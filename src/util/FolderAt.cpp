#include "util/FolderAt.h"

#include "util/PathUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

OwnedFd::~OwnedFd() {
    if (m_fd >= 0) ::close(m_fd);
}

std::vector<std::string> ListFolderAt(int dirFd) {
    std::vector<std::string> names;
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

int OpenSubFolder(int parentFd, const char* name) {
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}
