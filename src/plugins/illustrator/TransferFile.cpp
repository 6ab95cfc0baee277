/*
 * Writes an ARGB picture as an RGBA file with a 16-byte header into a private folder under the
 * temporary folder. WriteTransferFile fills a partial file through a descriptor of that folder and
 * renames it to its final name only when all bytes are written and synced, so a reader looking for
 * the final name does not meet a half-written picture. On failure it returns false with a text for
 * the user and leaves the path unset.
 */
#include "plugins/illustrator/TransferFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include "util/BinaryIo.h"
#include "util/TempFiles.h"

namespace {

constexpr const char* kFolderMessage = "Unable to create Temporary File Folder.\nTransfer Aborted.";

// The lowest byte goes first whatever the machine's byte order: 300 (0x12C) becomes 2C 01 00 00.
void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The folder as a descriptor: a real folder of this user that nobody else may enter.
int OpenPrivateFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // The checks and the mode change act on the open descriptor, so they concern the same folder
    // the caller goes on to use. A mode such as 0755 is tightened to 0700, and the folder is
    // refused if that fails. The caller closes the descriptor returned.
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        ((st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

std::string GetTransferFolder() {
    const std::string temp = GetTempFolderPath();
    if (temp.empty()) return {};
    const std::string folder = temp + kTransferFolderName + "/";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    const int fd = OpenPrivateFolder(folder);
    if (fd < 0) return {};
    ::close(fd);
    return folder;
}

bool WriteTransferFile(const uint8_t* argb, uint32_t width, uint32_t height, uint32_t padding, std::string& path,
                       std::string& message) {
    // The sums are made in 64 bits, so a large width plus twice the padding cannot wrap round and
    // pass the limit.
    if (uint64_t{width} + 2ull * padding > kTransferMaxSide || uint64_t{height} + 2ull * padding > kTransferMaxSide) {
        message = kTransferTooLargeMessage;
        return false;
    }
    // Set in advance as the text for every failure from here on; success clears it at the end.
    message = kFolderMessage;
    const std::string folder = GetTransferFolder();
    if (folder.empty()) return false;
    const int folderFd = OpenPrivateFolder(folder);
    if (folderFd < 0) return false;
    // A new transfer replaces an unfinished one; the new file is created exclusively.
    ::unlinkat(folderFd, kTransferPartialName, 0);
    const int fd = ::openat(folderFd, kTransferPartialName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::close(folderFd);
        return false;
    }

    const uint64_t outWidth = uint64_t{width} + 2ull * padding;
    const uint64_t outHeight = uint64_t{height} + 2ull * padding;
    uint8_t header[16] = {'O', 'V', 'P', 'S'};
    bool ok = outWidth <= UINT32_MAX && outHeight <= UINT32_MAX;
    std::vector<uint8_t> pixels;
    bool buffered = false;
    if (ok) {
        try {
            // The zero fill makes the border transparent, since its alpha stays 0; only the inner
            // pixels are written below.
            pixels.assign(static_cast<size_t>(outWidth * outHeight * 4), 0);
            buffered = true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (ok && buffered) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* in = argb + static_cast<size_t>(y) * width * 4;
            // Skips the top border rows and then the left border: with width 2 and padding 1 a
            // padded row has 4 pixels, so the first pixel lands at (1 * 4 + 1) * 4 = byte 20.
            uint8_t* out = pixels.data() + ((y + padding) * outWidth + padding) * 4;
            for (uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[1];
                out[1] = in[2];
                out[2] = in[3];
                out[3] = in[0];
            }
        }
        PutLe32(header + 4, static_cast<uint32_t>(outWidth));
        PutLe32(header + 8, static_cast<uint32_t>(outHeight));
        PutLe32(header + 12, 4);
        ok = WriteFileExact(fd, header, sizeof header) && WriteFileExact(fd, pixels.data(), pixels.size());
    } else if (ok) {
        // No memory for the whole picture: unpadded, one pixel at a time.
        PutLe32(header + 4, width);
        PutLe32(header + 8, height);
        PutLe32(header + 12, 4);
        ok = WriteFileExact(fd, header, sizeof header);
        for (uint64_t i = 0; ok && i < uint64_t{width} * height; ++i) {
            const uint8_t* in = argb + i * 4;
            const uint8_t rgba[4] = {in[1], in[2], in[3], in[0]};
            ok = WriteFileExact(fd, rgba, 4);
        }
    }
    // The system call stands before "&& ok" so that it runs even after a failed write; the
    // descriptor is thus closed on every path.
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) {
        ::unlinkat(folderFd, kTransferFileName, 0);
        // The old file was just removed, so RENAME_NOREPLACE fails only if something has taken the
        // name since, and then the transfer fails rather than overwrite it.
        ok = ::renameat2(folderFd, kTransferPartialName, folderFd, kTransferFileName, RENAME_NOREPLACE) == 0;
    }
    if (!ok) ::unlinkat(folderFd, kTransferPartialName, 0);
    ::close(folderFd);
    if (!ok) return false;
    path = folder + kTransferFileName;
    message.clear();
    return true;
}
