/*
 * Writes an A, R, G, B picture as a complete file in the user's transfer folder. WriteTransferFile
 * checks the size, then takes one TransferFileWriter through Create, WriteHeader, Write and
 * Commit, in that order. The writer names its files relative to an open folder descriptor, so
 * removing, creating and renaming all happen in the folder that was checked. The first failure is
 * kept with its errno for FailureMessage, and failing also discards the partial file.
 */
#include "plugins/transfer/TransferFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "util/BinaryIo.h"
#include "util/TempFiles.h"

namespace {

void PutLe32(uint8_t* p, uint32_t v) {
    // Shifting byte by byte keeps the order the same on every host: 4096 (0x1000) becomes 00 10 00
    // 00.
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The folder as a descriptor: a real folder of this user that nobody else may enter.
int OpenPrivateFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    // The checks look at the opened descriptor, not at the path again. A folder with mode 0755 has
    // 055 left after the mask and is narrowed to 0700; one that is already 0700 needs no change.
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
    // A folder that already exists is accepted here because OpenPrivateFolder checks its owner and
    // mode next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
    const int fd = OpenPrivateFolder(folder);
    if (fd < 0) return {};
    ::close(fd);
    return folder;
}

TransferFileWriter::~TransferFileWriter() { Discard(); }

bool TransferFileWriter::Fail(Failure failure) {
    // Only the first failure counts. errno is read before Discard, whose own calls may change it.
    if (m_failure == Failure::none) {
        m_failure = failure;
        m_error = errno;
    }
    Discard();
    return false;
}

std::string TransferFileWriter::FailureMessage() const {
    switch (m_failure) {
        case Failure::none: return {};
        case Failure::folder: return kTransferFolderMessage;
        case Failure::file: return kTransferCreateMessage;
        case Failure::write: break;
    }
    std::string message = "Unable to write Temporary File";
    // With ENOSPC the system's words follow a colon; with 0 the sentence ends without a reason.
    if (m_error) message += std::string(": ") + std::strerror(m_error);
    return message + ".\nTransfer Aborted.";
}

bool TransferFileWriter::Create() {
    Discard();
    m_failure = Failure::none;
    m_error = 0;
    m_folderPath = GetTransferFolder();
    if (m_folderPath.empty()) return Fail(Failure::folder);
    m_folder = OpenPrivateFolder(m_folderPath);
    if (m_folder < 0) return Fail(Failure::folder);
    // A new transfer replaces an unfinished one; the new file is created exclusively.
    ::unlinkat(m_folder, kTransferPartialName, 0);
    m_file = ::openat(m_folder, kTransferPartialName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (m_file < 0) return Fail(Failure::file);
    return true;
}

bool TransferFileWriter::WriteHeader(uint32_t width, uint32_t height, uint32_t bytesPerPixel) {
    uint8_t header[16] = {'O', 'V', 'P', 'S'};
    PutLe32(header + 4, width);
    PutLe32(header + 8, height);
    PutLe32(header + 12, bytesPerPixel);
    return Write(header, sizeof header);
}

bool TransferFileWriter::Write(const void* data, size_t size) {
    // Cleared so that an error left by an earlier call is not reported as the reason, for example
    // when no file is open.
    errno = 0;
    if (m_file < 0) return Fail(Failure::write);
    return WriteFileExact(m_file, data, size) || Fail(Failure::write);
}

bool TransferFileWriter::Commit(std::string& path) {
    errno = 0;
    if (m_file < 0) return Fail(Failure::write);
    // The data is flushed before the file gets its complete name. The close runs even after a
    // failed flush, and -1 then keeps Discard from closing the descriptor twice.
    bool ok = ::fsync(m_file) == 0;
    ok = ::close(m_file) == 0 && ok;
    m_file = -1;
    if (ok) {
        ::unlinkat(m_folder, kTransferFileName, 0);
        // The old complete file is unlinked first because this rename refuses an existing target.
        ok = ::renameat2(m_folder, kTransferPartialName, m_folder, kTransferFileName, RENAME_NOREPLACE) == 0;
    }
    if (!ok) return Fail(Failure::write);
    ::close(m_folder);
    // With both descriptors at -1 the destructor's Discard has nothing left to remove.
    m_folder = -1;
    path = m_folderPath + kTransferFileName;
    return true;
}

void TransferFileWriter::Discard() {
    if (m_file >= 0) {
        ::close(m_file);
        m_file = -1;
    }
    if (m_folder >= 0) {
        ::unlinkat(m_folder, kTransferPartialName, 0);
        ::close(m_folder);
        m_folder = -1;
    }
}

bool WriteTransferFile(const uint8_t* argb, uint32_t width, uint32_t height, uint32_t padding, std::string& path,
                       std::string& message) {
    // The sums are 64-bit so that a huge padding cannot wrap round to a small side. A width of
    // 4000 passes with padding 48 (4096) and is refused with 49 (4098).
    if (uint64_t{width} + 2ull * padding > kTransferMaxSide || uint64_t{height} + 2ull * padding > kTransferMaxSide) {
        message = kTransferTooLargeMessage;
        return false;
    }
    TransferFileWriter file;
    if (!file.Create()) {
        message = file.FailureMessage();
        return false;
    }

    const uint32_t outWidth = width + 2 * padding;
    const uint32_t outHeight = height + 2 * padding;
    std::vector<uint8_t> pixels;
    // The zero fill makes the frame transparent. A failed allocation leaves the vector empty,
    // which selects the pixel-by-pixel branch below.
    try {
        pixels.assign(size_t{outWidth} * outHeight * 4, 0);
    } catch (const std::bad_alloc&) {
    }
    bool ok = false;
    if (!pixels.empty()) {
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* in = argb + size_t{y} * width * 4;
            // Skips the top frame rows and the left frame: with width 2 and padding 1, outWidth is
            // 4 and row 0 starts at byte (1 * 4 + 1) * 4 = 20.
            uint8_t* out = pixels.data() + (size_t{y + padding} * outWidth + padding) * 4;
            for (uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[1];
                out[1] = in[2];
                out[2] = in[3];
                out[3] = in[0];
            }
        }
        ok = file.WriteHeader(outWidth, outHeight, 4) && file.Write(pixels.data(), pixels.size());
    } else {
        // No memory for the whole picture: unpadded, one pixel at a time.
        ok = file.WriteHeader(width, height, 4);
        for (uint64_t i = 0; ok && i < uint64_t{width} * height; ++i) {
            const uint8_t* in = argb + i * 4;
            const uint8_t rgba[4] = {in[1], in[2], in[3], in[0]};
            ok = file.Write(rgba, 4);
        }
    }
    // Commit is reached only when every write succeeded, so a short file never gets the complete
    // name.
    if (!ok || !file.Commit(path)) {
        message = file.FailureMessage();
        return false;
    }
    message.clear();
    return true;
}
