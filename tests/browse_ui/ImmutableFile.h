#pragma once
// A file that cannot be removed, by root either, while the object lives: the file system's
// immutable flag (as `chattr +i` sets it), taken off again at the end.

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>

namespace browsetest {

class ImmutableFile {
public:
    explicit ImmutableFile(std::filesystem::path file) : m_file(std::move(file)) { m_ok = Set(true); }
    ~ImmutableFile() {
        if (m_ok) Set(false);
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    // False where the flag cannot be set (not root, or a file system without it).
    bool ok() const { return m_ok; }

private:
    bool Set(bool on) const {
        const int fd = ::open(m_file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::filesystem::path m_file;
    bool m_ok = false;
};

}  // namespace browsetest
