/*
 * Serves single bytes out of a block buffer over one file descriptor. ReadByte refills the block
 * once m_pos reaches kBufferSize, and Refill goes through the same Read that callers use directly,
 * so both move one shared descriptor position. Open, Close and Seek set m_pos to kBufferSize so
 * that old bytes are not handed out again.
 */
#include "image/BufFile.h"

#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

CBufFile::CBufFile() : m_buffer(kBufferSize, 0) {}

CBufFile::~CBufFile() { Close(); }

bool CBufFile::Open(const std::filesystem::path& path) {
    Close();
    m_fd = orv::OpenRegularFileForRead(path);
    m_pos = kBufferSize;
    return m_fd >= 0;
}

void CBufFile::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_pos = kBufferSize;
}

void CBufFile::Refill() {
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    m_pos = 0;
    if (m_fd >= 0) Read(m_buffer.data(), kBufferSize);
}

uint8_t CBufFile::ReadByte() {
    if (m_pos >= kBufferSize) Refill();
    return m_buffer[m_pos++];
}

// With current, the offset counts from the descriptor's position, which after a refill lies behind
// the whole buffered block.
int64_t CBufFile::Seek(int64_t offset, SeekPosition from) {
    std::fill(m_buffer.begin(), m_buffer.end(), 0);
    m_pos = kBufferSize;
    if (m_fd < 0) return -1;
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    return ::lseek(m_fd, static_cast<off_t>(offset), whence);
}

size_t CBufFile::Read(void* dest, size_t count) {
    if (m_fd < 0) return 0;
    auto* p = static_cast<uint8_t*>(dest);
    size_t done = 0;
    while (done < count) {
        const ssize_t got = ::read(m_fd, p + done, count - done);
        // A signal can interrupt the call before data arrives, so only that error is retried.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

uint64_t CBufFile::GetLength() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size < 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}
