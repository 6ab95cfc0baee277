#include "formats/SafeSave.h"

#include <unistd.h>

#include <cerrno>

namespace orv {

SafeFileWriter::SafeFileWriter(const std::string& target) : m_save(target) {
    if (!m_save.IsOpen()) return;
    // The stream gets its own descriptor: closing it leaves the save's descriptor to the save.
    const int fd = ::dup(m_save.Fd());
    if (fd < 0) return;
    m_file = ::fdopen(fd, "wb");
    if (!m_file) ::close(fd);
}

SafeFileWriter::~SafeFileWriter() {
    if (m_file) std::fclose(m_file);
}

void SafeFileWriter::MarkFailed(int error) {
    errno = error ? error : EIO;
    m_save.MarkFailed();
}

bool SafeFileWriter::Commit() {
    if (!m_file) return false;
    const bool good = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!good || !closed) m_save.MarkFailed();
    return m_save.Commit();
}

}  // namespace orv
