#include "formats/SafeSave.h"

#include "platform/core/Progress.h"

#include <unistd.h>

#include <cerrno>

namespace orv {

SafeFileWriter::SafeFileWriter(const std::string& target) : m_save(target) {
    if (!m_save.IsOpen()) return;
    // The stream writes through this object, which keeps the cause of a refused write: the
    // codec libraries only see that fwrite fell short.
    const cookie_io_functions_t io{nullptr, &SafeFileWriter::WriteToSave, &SafeFileWriter::SeekInSave, nullptr};
    m_file = ::fopencookie(this, "wb", io);
}

SafeFileWriter::~SafeFileWriter() {
    if (!m_file) return;
    std::fclose(m_file);
    // A writer that gave up after the disk refused a write: the save says why.
    if (m_writeError) {
        errno = m_writeError;
        m_save.MarkFailed();
    }
}

ssize_t SafeFileWriter::WriteToSave(void* self, const char* data, size_t size) {
    auto* writer = static_cast<SafeFileWriter*>(self);
    // A save the user stopped: the codec gives up at its next write and the old file stays.
    if (ReadStopped()) {
        if (!writer->m_writeError) writer->m_writeError = ECANCELED;
        return -1;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(writer->m_save.Fd(), data + done, size - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (!writer->m_writeError) writer->m_writeError = n == 0 ? ENOSPC : errno;
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int SafeFileWriter::SeekInSave(void* self, off64_t* offset, int whence) {
    const off64_t at = ::lseek64(static_cast<SafeFileWriter*>(self)->m_save.Fd(), *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

bool SafeFileWriter::Commit() {
    if (!m_file) return false;
    const bool good = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!good || !closed) {
        if (m_writeError) errno = m_writeError;
        m_save.MarkFailed();
    }
    return m_save.Commit();
}

}  // namespace orv
