/*
 * Reads file sizes, ranges and whole files into byte vectors. Both readers open through
 * OpenRegularFileForRead, check the size with fstat on that same descriptor before allocating,
 * then loop over partial reads and close. They differ on a short file: ReadFileRange fails, while
 * ReadFileBytes returns what it got.
 */
#include "util/FileBytes.h"

#include "platform/core/AtomicSave.h"
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <system_error>

namespace fs = std::filesystem;

namespace orv {

std::optional<uint64_t> FileSizeOf(const fs::path& path) {
    std::error_code ec;
    // The error_code overloads report failure without throwing; a path that cannot be examined
    // also counts as not regular.
    if (!fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return uint64_t(size);
}

bool ReadFileRange(const fs::path& path, uint64_t offset, uint64_t size, std::vector<uint8_t>& out) {
    out.clear();
    const int fd = OpenRegularFileForRead(path);
    if (fd < 0) return false;
    struct stat st;
    // Testing offset first keeps the subtraction from wrapping: in a file of 100 bytes, offset 40
    // allows a size of at most 60.
    bool ok = ::fstat(fd, &st) == 0 && offset <= uint64_t(st.st_size) && size <= uint64_t(st.st_size) - offset;
    if (ok) {
        try {
            out.resize(size_t(size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    size_t done = 0;
    while (ok && done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, off_t(offset + done));
        if (n < 0 && errno == EINTR) continue;
        // Reaching the end early is a failure here, so out is either the full range or empty.
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    ::close(fd);
    if (!ok) out.clear();
    return ok;
}

bool ReadFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes, uint64_t maxBytes) {
    bytes.clear();
    const int fd = OpenRegularFileForRead(path);
    if (fd < 0) {
        // errno must be read before any other call can change it; EINVAL and EISDIR are returned
        // as failures without being noted.
        if (errno != EINVAL && errno != EISDIR) NoteFileError(errno, path, false);
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maxBytes;
    if (ok) {
        try {
            bytes.resize(static_cast<size_t>(st.st_size));
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    size_t done = 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the file shrank: keep what was read
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (!ok) {
        bytes.clear();
        return false;
    }
    bytes.resize(done);
    return true;
}

}  // namespace orv
