#include "platform/core/AtomicSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>

namespace orv {

AtomicSaveFile::AtomicSaveFile(const std::filesystem::path& target) : m_target(target) {
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::random_device rd;
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
        std::string name = ".";
        name.append(target.filename().string());
        name.append(suffix);
        std::filesystem::path candidate = folder / name;
        // 0666 lets the umask decide, as for any new file.
        int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_tempPath = std::move(candidate);
        } else if (errno != EEXIST) {
            break;
        }
    }
    if (m_fd < 0) return;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(m_fd, st.st_mode & 07777);
}

AtomicSaveFile::~AtomicSaveFile() {
    if (!m_committed) Discard();
}

void AtomicSaveFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_tempPath.empty()) {
        ::unlink(m_tempPath.c_str());
        m_tempPath.clear();
    }
}

bool AtomicSaveFile::Write(const void* data, size_t n) {
    if (m_fd < 0 || m_failed) return false;
    const auto* p = static_cast<const uint8_t*>(data);
    while (n > 0) {
        const ssize_t done = ::write(m_fd, p, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            m_failed = true;
            return false;
        }
        p += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

bool AtomicSaveFile::Commit() {
    if (m_fd < 0 || m_committed) return false;
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0 || m_failed || ::rename(m_tempPath.c_str(), m_target.c_str()) != 0) {
        Discard();
        return false;
    }
    m_committed = true;
    m_tempPath.clear();
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& target, std::span<const uint8_t> bytes) {
    // Through a symbolic link the file it points to is replaced, not the link.
    std::error_code ec;
    std::filesystem::path real = target;
    if (std::filesystem::is_symlink(target, ec)) {
        real = std::filesystem::canonical(target, ec);
        if (ec) return false;
    }
    AtomicSaveFile file(real);
    return file.IsOpen() && file.Write(bytes.data(), bytes.size()) && file.Commit();
}


}  // namespace orv
