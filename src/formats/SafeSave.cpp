#include "formats/SafeSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace orv {
namespace {

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

SafeFileWriter::SafeFileWriter(std::string target) : m_target(std::move(target)) {
    if (m_target.empty() || m_target.back() == '/') return;
    const std::string folder = FolderOf(m_target);
    std::string name = NameOf(m_target);
    if (name.size() > 200) name.resize(200);

    // The new file gets the old file's permissions, or the usual ones (umask applies).
    mode_t mode = 0666;
    struct stat st{};
    if (::stat(m_target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return;
        mode = st.st_mode & 07777;
    }

    std::random_device rd;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(rd()));
        std::string candidate = folder + "/." + name + "." + suffix + ".tmp";
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return;
        }
        if (mode != 0666) (void)::fchmod(fd, mode);
        m_file = ::fdopen(fd, "wb");
        if (!m_file) {
            ::close(fd);
            ::unlink(candidate.c_str());
            return;
        }
        m_tempPath = std::move(candidate);
        return;
    }
}

SafeFileWriter::~SafeFileWriter() {
    if (!m_done) Abandon();
}

bool SafeFileWriter::Commit() {
    if (!m_file || m_done) return false;
    bool good = std::fflush(m_file) == 0 && !std::ferror(m_file);
    good = (::fsync(::fileno(m_file)) == 0) && good;
    good = (std::fclose(m_file) == 0) && good;
    m_file = nullptr;
    if (good) good = ::rename(m_tempPath.c_str(), m_target.c_str()) == 0;
    if (!good) ::unlink(m_tempPath.c_str());
    m_done = true;
    return good;
}

void SafeFileWriter::Abandon() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_tempPath.empty() && !m_done) ::unlink(m_tempPath.c_str());
    m_done = true;
}

}  // namespace orv
