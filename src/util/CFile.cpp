/*
 * Keeps one descriptor in m_hFile: Open replaces it, Close resets it to kInvalidFileHandle, and
 * the transfer and seek methods pass it straight to the system. The object holds no position or
 * error state of its own, so the kernel's file offset links one call to the next. The big-endian
 * helpers are built on Read and Write and advance that offset byte by byte.
 */
#include "util/CFile.h"

#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

CFile::~CFile() { Close(); }

bool CFile::Open(const std::filesystem::path& path, unsigned flags) {
    Close();
    // modeReadWrite is tested first, so it wins when modeWrite is set as well; modeRead is 0 and
    // is simply what remains.
    int access = (flags & modeReadWrite) ? O_RDWR : (flags & modeWrite) ? O_WRONLY : O_RDONLY;
    if (flags & modeCreate) access |= O_CREAT | O_TRUNC;
    int fd;
    if (access == O_RDONLY) {
        fd = orv::OpenRegularFileForRead(path);
    } else {
        do {
            fd = ::open(path.c_str(), access | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
    }
    m_hFile = fd < 0 ? kInvalidFileHandle : fd;
    return fd >= 0;
}

void CFile::Close() {
    // The test lets Close run repeatedly: Open calls it before each new path, and the destructor
    // calls it again.
    if (m_hFile != kInvalidFileHandle) ::close(m_hFile);
    m_hFile = kInvalidFileHandle;
}

size_t CFile::Read(void* buffer, size_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // A single read may deliver less than asked, so the loop goes on until count is met, the file
    // ends or an error other than EINTR occurs.
    while (done < count) {
        ssize_t got = ::read(m_hFile, p + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

bool CFile::Write(const void* buffer, size_t count) { return WriteFileExact(m_hFile, buffer, count); }

bool CFile::Flush() {
    // Writes are unbuffered, so flushing means committing to the disk; descriptors that cannot be
    // synchronised (pipes, sockets) have nothing to commit.
    if (m_hFile == kInvalidFileHandle) return false;
    return ::fsync(m_hFile) == 0 || errno == EINVAL || errno == EROFS;
}

int64_t CFile::Seek(int64_t offset, SeekPosition from) {
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    off_t pos = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int64_t CFile::GetPosition() const {
    off_t pos = ::lseek(m_hFile, 0, SEEK_CUR);
    return pos < 0 ? -1 : static_cast<int64_t>(pos);
}

int64_t CFile::GetLength() const {
    struct stat st {};
    return ::fstat(m_hFile, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

namespace {
uint32_t ReadBigEndian(CFile& file, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        uint8_t b = 0;
        // A byte that cannot be read counts as 0 (see the header).
        (void)file.Read(&b, 1);
        // Earlier bytes move up to make room: 0x12 and then 0x34 give 0x1234.
        value = (value << 8) | b;
    }
    return value;
}

bool WriteBigEndian(CFile& file, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        uint8_t b = static_cast<uint8_t>(value >> (8 * i));
        if (!file.Write(&b, 1)) return false;
    }
    return true;
}
}  // namespace

uint16_t ReadBigEndianWord(CFile& file) { return static_cast<uint16_t>(ReadBigEndian(file, 2)); }
uint32_t ReadBigEndianDword(CFile& file) { return ReadBigEndian(file, 4); }
bool WriteBigEndianWord(CFile& file, uint16_t value) { return WriteBigEndian(file, value, 2); }
bool WriteBigEndianDword(CFile& file, uint32_t value) { return WriteBigEndian(file, value, 4); }
