/*
 * Reads parts of a regular file by absolute offset into memory. Open stores a descriptor and the
 * size fstat gave at that moment, and both reads check their range against that stored size before
 * ReadUpTo does the work. Since pread moves no shared file position, reads may come in any order.
 */
#include "formats/FormatBytes.h"

#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace orv {

InputFile::~InputFile() {
    if (m_fd >= 0) ::close(m_fd);
}

bool InputFile::Open(const std::filesystem::path& path) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = OpenRegularFileForRead(path);
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = -1;
        return false;
    }
    m_size = static_cast<uint64_t>(st.st_size);
    return true;
}

namespace {
// Bytes read at the offset until `count` or the end of the file.
size_t ReadUpTo(int fd, uint64_t offset, uint8_t* dest, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, dest + done, count - done, static_cast<off_t>(offset + done));
        // A signal can interrupt pread before a byte arrives; the same call is then repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    return done;
}
}  // namespace

bool InputFile::ReadAt(uint64_t offset, uint64_t count, std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (m_fd < 0 || offset > m_size) return false;
    // In a 100-byte file, offset 90 with count 20 asks for 10 bytes, and offset 100 gives an empty
    // success.
    count = std::min(count, m_size - offset);
    if (count > kMaxReadFileBytes) return false;
    try {
        bytes.resize(static_cast<size_t>(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    bytes.resize(ReadUpTo(m_fd, offset, bytes.data(), bytes.size()));
    return true;
}

bool InputFile::ReadExactAt(uint64_t offset, void* dest, size_t count) const {
    // Subtracting from m_size avoids the overflow that offset + count could have.
    if (m_fd < 0 || offset > m_size || count > m_size - offset) return false;
    return ReadUpTo(m_fd, offset, static_cast<uint8_t*>(dest), count) == count;
}

}  // namespace orv
