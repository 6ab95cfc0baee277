/*
 * Builds a StuffIt archive through an atomic save. Room for each header is reserved with zero
 * bytes, the forks are appended behind it uncompressed, and the header is filled in once lengths
 * and checksums are known. Appends go to the current file position while finished headers go to a
 * fixed offset, so dropping data means both shortening the file and moving the position back. A
 * source file that cannot be stored costs only its own entry, but a failure of the archive itself
 * ends the whole save.
 */
#include "formats/StuffItArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/core/AtomicSave.h"
#include "util/Cp1252.h"
#include "util/FileUtils.h"
#include "util/PathUtils.h"
#include "util/TextFields.h"
#include "platform/core/RegularFile.h"

namespace {

constexpr size_t kArchiveHeaderBytes = 22;
constexpr size_t kEntryHeaderBytes = 112;
// The name starts at byte 3 of the entry header and the next field at byte 66, which leaves 63
// bytes.
constexpr size_t kMaxNameBytes = 63;
constexpr uint32_t kFinderDate = 0xB256493A;
constexpr uint64_t kMaxArchiveBytes = 0xFFFFFFFFu;

// Remainders for the reflected CRC-16 polynomial 0xA001, built on the first call; entry 1, for
// example, is 0xC0C1.
const std::array<uint16_t, 256>& CrcTable() {
    static const std::array<uint16_t, 256> table = [] {
        std::array<uint16_t, 256> t{};
        for (unsigned i = 0; i < 256; ++i) {
            unsigned crc = i;
            for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
            t[i] = static_cast<uint16_t>(crc);
        }
        return t;
    }();
    return table;
}

// Writes at a fixed offset, carrying on after short or interrupted writes. pwrite leaves the file
// position alone, so later appends still land at the end.
bool WriteAt(orv::AtomicSaveFile& archive, uint64_t offset, const uint8_t* data, size_t n) {
    while (n > 0) {
        const ssize_t done = ::pwrite(archive.Fd(), data, n, static_cast<off_t>(offset));
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        offset += static_cast<uint64_t>(done);
        n -= static_cast<size_t>(done);
    }
    return true;
}

// Cuts the archive back to `end` (what a failed fork or entry added is dropped); a cut that fails
// marks the archive failed, since it would hold bytes its header does not count.
bool CutBack(orv::AtomicSaveFile& archive, uint64_t end) {
    // Both calls are needed: ftruncate does not move the position, and the next append would
    // otherwise leave a gap of zeros.
    if (::ftruncate(archive.Fd(), static_cast<off_t>(end)) == 0 &&
        ::lseek(archive.Fd(), static_cast<off_t>(end), SEEK_SET) == static_cast<off_t>(end))
        return true;
    archive.MarkFailed();
    return false;
}

// True when nothing bears the name any more (a link bears it even when broken).
bool IsPathGone(const std::string& path) {
    struct stat st;
    // Other errors, such as a directory without search permission, do not count as gone; the file
    // is then reported as unreadable.
    return ::lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// An empty fork is stored with length 0, gone and unreadable drop the entry, and archiveFailed
// stops the save.
enum class ForkResult { copied, empty, gone, unreadable, archiveFailed };

// Appends the file at `path` in 64 KB pieces, summing as it goes. The archive must end, and be
// positioned, at forkStart. Length and crc stay 0 unless the result is copied.
ForkResult CopyFork(orv::AtomicSaveFile& archive, uint64_t forkStart, const std::string& path, uint32_t& length,
                    uint16_t& crc, std::string& why) {
    length = 0;
    crc = 0;
    const int fd = orv::OpenRegularFileForRead(path);
    if (fd < 0) {
        // Kept now because the lstat in IsPathGone can overwrite errno.
        const int error = errno;
        if (IsPathGone(path)) return ForkResult::gone;
        why = orv::UnreadableFileWords(path, UINT64_MAX);
        if (why.empty()) why = orv::FileErrorWords(error);
        return ForkResult::unreadable;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why = orv::FileErrorWords(errno);
        ::close(fd);
        return ForkResult::unreadable;
    }
    // Fork lengths are 32-bit fields: 4 GiB or more cannot be stored.
    if (static_cast<uint64_t>(st.st_size) > kMaxArchiveBytes) {
        why = "it is 4 GB or larger, more than an archive entry holds";
        ::close(fd);
        return ForkResult::unreadable;
    }
    std::vector<uint8_t> buffer(1 << 16);
    uint64_t copied = 0;
    uint16_t running = 0;
    ForkResult result = ForkResult::copied;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = orv::FileErrorWords(errno);
            result = ForkResult::unreadable;
        }
        if (n <= 0) break;
        copied += static_cast<uint64_t>(n);
        // The file may have grown since it was measured.
        if (copied > kMaxArchiveBytes) {
            why = "it is 4 GB or larger, more than an archive entry holds";
            result = ForkResult::unreadable;
            break;
        }
        if (!archive.Write(buffer.data(), static_cast<size_t>(n))) {
            result = ForkResult::archiveFailed;
            break;
        }
        running = StuffItCrc16(running, buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);  // read only: its close has nothing to lose
    if (result == ForkResult::copied && copied == 0) result = ForkResult::empty;
    if (result != ForkResult::copied) {
        // Removes whatever a broken-off copy had appended. If the cut fails too, the result
        // becomes archiveFailed, whatever the first cause was.
        if (!CutBack(archive, forkStart)) return ForkResult::archiveFailed;
        return result;
    }
    length = static_cast<uint32_t>(copied);
    crc = running;
    return result;
}

}  // namespace

void WriteU16BE(uint16_t value, uint8_t* dest) {
    dest[0] = static_cast<uint8_t>(value >> 8);
    dest[1] = static_cast<uint8_t>(value);
}

void WriteU32BE(uint32_t value, uint8_t* dest) {
    dest[0] = static_cast<uint8_t>(value >> 24);
    dest[1] = static_cast<uint8_t>(value >> 16);
    dest[2] = static_cast<uint8_t>(value >> 8);
    dest[3] = static_cast<uint8_t>(value);
}

uint16_t StuffItCrc16(uint16_t crc, const uint8_t* bytes, size_t count) {
    const auto& table = CrcTable();
    // The result can be passed back in to continue over the next piece, starting from 0. From 0,
    // the single byte 1 gives table[1] ^ 0 = 0xC0C1.
    for (size_t i = 0; i < count; ++i) crc = static_cast<uint16_t>(table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

// A return of 0 can mean an empty, missing or unreadable file or a failed archive; `why` and
// `archiveFailed` help tell these apart.
uint32_t CopyForkWithCrc(orv::AtomicSaveFile& archive, uint64_t forkStart, const std::string& path, uint32_t& length,
                         uint16_t& crc, std::string* why, bool* archiveFailed) {
    std::string words;
    const ForkResult result = CopyFork(archive, forkStart, path, length, crc, words);
    if (result == ForkResult::gone) words = "it is no longer there";
    if (why) *why = words;
    if (archiveFailed) *archiveFailed = result == ForkResult::archiveFailed;
    return length;
}

// Returns the bytes the entry takes, header included, or 0 when nothing was added. entryStart must
// be both the end of the archive and its current position.
uint64_t WriteStuffItEntryHeader(orv::AtomicSaveFile& archive, uint64_t entryStart, const std::string& entry,
                                 StuffItLeftOut* leftOut, bool* archiveFailed) {
    if (archiveFailed) *archiveFailed = false;
    const auto leave = [&](const std::string& path, bool gone, std::string why) -> uint64_t {
        if (leftOut) *leftOut = {path, gone, std::move(why)};
        return 0;
    };
    const auto archiveFails = [&]() -> uint64_t {
        if (archiveFailed) *archiveFailed = true;
        return 0;
    };
    std::string dataPath, resourcePath;
    SplitAtChar(entry, '|', dataPath, resourcePath);
    // A named fork whose file is not there counts as none.
    const std::string named = dataPath.empty() ? resourcePath : dataPath;
    if (!dataPath.empty() && IsPathGone(dataPath)) dataPath.clear();
    if (!resourcePath.empty() && IsPathGone(resourcePath)) resourcePath.clear();
    // An entry that names no path is skipped without a report; one whose named files have all
    // vanished is reported as gone.
    if (dataPath.empty() && resourcePath.empty()) return named.empty() ? 0 : leave(named, true, {});

    uint8_t header[kEntryHeaderBytes] = {};
    // Zeros hold the place, since the forks must follow the header but their lengths and checksums
    // are not known yet.
    if (!archive.Write(header, sizeof header)) return archiveFails();
    std::string name = Utf8ToCp1252(GetFileNameFromPath(dataPath.empty() ? resourcePath : dataPath));
    // Cut after the conversion, when each character is one byte, so no character is split.
    if (name.size() > kMaxNameBytes) name.resize(kMaxNameBytes);
    header[2] = static_cast<uint8_t>(name.size());
    std::memcpy(header + 3, name.data(), name.size());
    std::memcpy(header + 66, "iconVTSL", 8);
    WriteU16BE(0x4000, header + 74);
    WriteU32BE(kFinderDate, header + 76);
    WriteU32BE(kFinderDate, header + 80);

    uint64_t end = entryStart + kEntryHeaderBytes;
    // An empty file is an empty fork; a fork that cannot be read leaves the whole entry out, never
    // an entry that looks whole with nothing in it.
    for (const bool resource : {true, false}) {
        // The resource fork is copied first, so it lies ahead of the data fork in the file.
        const std::string& path = resource ? resourcePath : dataPath;
        if (path.empty()) continue;
        uint32_t length = 0;
        uint16_t crc = 0;
        std::string why;
        const ForkResult result = CopyFork(archive, end, path, length, crc, why);
        if (result == ForkResult::archiveFailed) return archiveFails();
        if (result == ForkResult::gone || result == ForkResult::unreadable) {
            // Cuts to the start of the entry, not of this fork, so a resource fork already copied
            // goes as well.
            if (!CutBack(archive, entryStart)) return archiveFails();
            return leave(path, result == ForkResult::gone, why);
        }
        if (result == ForkResult::empty) continue;
        end += length;
        // The length is written twice because an uncompressed fork has the same packed and
        // unpacked size.
        WriteU32BE(length, header + (resource ? 84 : 88));
        WriteU32BE(length, header + (resource ? 92 : 96));
        WriteU16BE(crc, header + (resource ? 100 : 102));
    }
    // Covers bytes 0 to 109, so it has to follow the last change to any of them.
    WriteU16BE(StuffItCrc16(0, header, 110), header + 110);
    // The archive's total length is a 32-bit field too.
    if (end > kMaxArchiveBytes) {
        if (!CutBack(archive, entryStart)) return archiveFails();
        return leave(named, false, "the archive would be larger than 4 GB");
    }
    if (!WriteAt(archive, entryStart, header, sizeof header)) {
        archive.MarkFailed();
        return archiveFails();
    }
    return end - entryStart;
}

// Returns 1 when the archive was committed, else 0. Entries left out do not make it fail; they
// only show up in `leftOut`.
int WriteStuffItArchive(const std::string& archivePath, const std::vector<std::string>& entries,
                        std::vector<StuffItLeftOut>* leftOut) {
    orv::AtomicSaveFile archive(archivePath);
    if (!archive.IsOpen()) return 0;
    uint8_t header[kArchiveHeaderBytes] = {};
    if (!archive.Write(header, sizeof header)) return 0;
    uint64_t total = kArchiveHeaderBytes;
    unsigned count = 0;
    for (const std::string& entry : entries) {
        StuffItLeftOut left;
        // The entry count is a 16-bit field.
        if (count == 0xFFFF) {
            std::string dataPath, resourcePath;
            SplitAtChar(entry, '|', dataPath, resourcePath);
            if (leftOut) leftOut->push_back({dataPath.empty() ? resourcePath : dataPath, false,
                                             "an archive holds at most 65535 files"});
            continue;
        }
        bool archiveFailed = false;
        const uint64_t size = WriteStuffItEntryHeader(archive, total, entry, &left, &archiveFailed);
        // Returning without Commit leaves the target file as it was.
        if (archiveFailed) return 0;
        if (size == 0) {
            if (leftOut && !left.path.empty()) leftOut->push_back(std::move(left));
            continue;
        }
        // A first entry with a 10-byte data fork takes 112 + 10 = 122 bytes, so the total goes
        // from 22 to 144, where the next entry starts.
        total += size;
        ++count;
    }
    std::memcpy(header, "SIT!", 4);
    // Neither cast loses anything: the loop stops counting at 65535, and an entry that would push
    // the total past 32 bits has been cut off again.
    WriteU16BE(static_cast<uint16_t>(count), header + 4);
    WriteU32BE(static_cast<uint32_t>(total), header + 6);
    std::memcpy(header + 10, "rLau", 4);
    header[14] = 1;
    if (!WriteAt(archive, 0, header, sizeof header)) {
        archive.MarkFailed();
        return 0;
    }
    return archive.Commit() ? 1 : 0;
}
