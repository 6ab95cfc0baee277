#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace orv {
namespace {

int ErrorForKind(mode_t mode) { return S_ISDIR(mode) ? EISDIR : EINVAL; }

}  // namespace

bool IsRegularFilePath(const std::filesystem::path& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegularFileForRead(const std::filesystem::path& path) {
    // The kind is looked at before the open, so that no device is opened at all, and again on the
    // descriptor, in case the name was replaced in between.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = ErrorForKind(st.st_mode);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    int error = 0;
    if (::fstat(fd, &st) != 0) error = errno;
    else if (!S_ISREG(st.st_mode)) error = ErrorForKind(st.st_mode);
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    // A regular file never blocks; reads then behave as on any descriptor.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

std::string UnreadableFileWords(const std::filesystem::path& path, uint64_t maxBytes) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    if (S_ISDIR(st.st_mode)) return "it is a folder, not a file";
    if (S_ISFIFO(st.st_mode)) return "it is a pipe, not a file";
    if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
    if (!S_ISREG(st.st_mode)) return "it is not a file";
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return "it is larger than " + std::to_string(maxBytes) + " bytes, more than such a file ever holds";
    return {};
}

std::FILE* OpenRegularFileStream(const std::filesystem::path& path) {
    const int fd = OpenRegularFileForRead(path);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) ::close(fd);
    return stream;
}

}  // namespace orv
