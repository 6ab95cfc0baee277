#pragma once
// Working inside an open folder by descriptor, so that a folder renamed or replaced meanwhile is
// never entered by its old name: what the tree deletes and the removal of shown entries share.

#include <string>
#include <vector>

#include <sys/stat.h>

// An open file descriptor, closed when it goes out of scope.
class OwnedFd {
public:
    explicit OwnedFd(int fd) : m_fd(fd) {}
    ~OwnedFd();
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Names in an open folder, "." and ".." left out. Read completely before anything is deleted so
// that removing entries cannot disturb the enumeration.
std::vector<std::string> ListFolderAt(int dirFd);

// Gives the owner full rights on a folder of a tree being deleted, so that its entries can be
// listed and removed (the stand-in for clearing a read-only attribute).
void MakeFolderOpenable(int parentFd, const char* name, const struct stat& st);

// Opens a sub-folder of `parentFd` without following a link.
int OpenSubFolder(int parentFd, const char* name);

// Whether another file system, or a bind mount of any folder or file, is mounted on the entry
// `name` of the open folder (`parentFd` may be AT_FDCWD with a whole path). What is mounted there
// belongs to no folder that holds it: a delete or a move never enters it.
bool IsMountPointAt(int parentFd, const char* name);
