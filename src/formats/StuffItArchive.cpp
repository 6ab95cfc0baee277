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
constexpr size_t kMaxNameBytes = 63;
constexpr uint32_t kFinderDate = 0xB256493A;
constexpr uint64_t kMaxArchiveBytes = 0xFFFFFFFFu;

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

// Cuts the archive back to `end` (what a failed fork or entry added is dropped).
bool CutBack(orv::AtomicSaveFile& archive, uint64_t end) {
    return ::ftruncate(archive.Fd(), static_cast<off_t>(end)) == 0 &&
           ::lseek(archive.Fd(), static_cast<off_t>(end), SEEK_SET) == static_cast<off_t>(end);
}

// The file's path when it is an existing regular file, else empty.
std::string ExistingFile(const std::string& path) { return !path.empty() && IsExistingFile(path) ? path : std::string(); }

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
    for (size_t i = 0; i < count; ++i) crc = static_cast<uint16_t>(table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8));
    return crc;
}

uint32_t CopyForkWithCrc(orv::AtomicSaveFile& archive, uint64_t forkStart, const std::string& path, uint32_t& length,
                         uint16_t& crc) {
    length = 0;
    crc = 0;
    const int fd = orv::OpenRegularFileForRead(path);
    if (fd < 0) return 0;
    struct stat st;
    // Fork lengths are 32-bit fields: 4 GiB or more cannot be stored.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<uint64_t>(st.st_size) > kMaxArchiveBytes) {
        ::close(fd);
        return 0;
    }
    std::vector<uint8_t> buffer(1 << 16);
    uint64_t copied = 0;
    uint16_t running = 0;
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        copied += static_cast<uint64_t>(n);
        // The file may have grown since it was measured.
        if (copied > kMaxArchiveBytes || !archive.Write(buffer.data(), static_cast<size_t>(n))) {
            ok = false;
            break;
        }
        running = StuffItCrc16(running, buffer.data(), static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok || copied == 0) {
        CutBack(archive, forkStart);
        return 0;
    }
    length = static_cast<uint32_t>(copied);
    crc = running;
    return length;
}

uint64_t WriteStuffItEntryHeader(orv::AtomicSaveFile& archive, uint64_t entryStart, const std::string& entry) {
    std::string dataPath, resourcePath;
    SplitAtChar(entry, '|', dataPath, resourcePath);
    dataPath = ExistingFile(dataPath);
    resourcePath = ExistingFile(resourcePath);
    if (dataPath.empty() && resourcePath.empty()) return 0;

    uint8_t header[kEntryHeaderBytes] = {};
    if (!archive.Write(header, sizeof header)) return 0;
    std::string name = Utf8ToCp1252(GetFileNameFromPath(dataPath.empty() ? resourcePath : dataPath));
    if (name.size() > kMaxNameBytes) name.resize(kMaxNameBytes);
    header[2] = static_cast<uint8_t>(name.size());
    std::memcpy(header + 3, name.data(), name.size());
    std::memcpy(header + 66, "iconVTSL", 8);
    WriteU16BE(0x4000, header + 74);
    WriteU32BE(kFinderDate, header + 76);
    WriteU32BE(kFinderDate, header + 80);

    uint64_t end = entryStart + kEntryHeaderBytes;
    uint32_t length = 0;
    uint16_t crc = 0;
    if (!resourcePath.empty()) {
        end += CopyForkWithCrc(archive, end, resourcePath, length, crc);
        WriteU32BE(length, header + 84);
        WriteU32BE(length, header + 92);
        WriteU16BE(crc, header + 100);
    }
    if (!dataPath.empty()) {
        end += CopyForkWithCrc(archive, end, dataPath, length, crc);
        WriteU32BE(length, header + 88);
        WriteU32BE(length, header + 96);
        WriteU16BE(crc, header + 102);
    }
    WriteU16BE(StuffItCrc16(0, header, 110), header + 110);
    // The archive's total length is a 32-bit field too.
    if (end > kMaxArchiveBytes || !WriteAt(archive, entryStart, header, sizeof header)) {
        CutBack(archive, entryStart);
        return 0;
    }
    return end - entryStart;
}

int WriteStuffItArchive(const std::string& archivePath, const std::vector<std::string>& entries) {
    orv::AtomicSaveFile archive(archivePath);
    if (!archive.IsOpen()) return 0;
    uint8_t header[kArchiveHeaderBytes] = {};
    if (!archive.Write(header, sizeof header)) return 0;
    uint64_t total = kArchiveHeaderBytes;
    unsigned count = 0;
    for (const std::string& entry : entries) {
        // The entry count is a 16-bit field.
        if (count == 0xFFFF) break;
        const uint64_t size = WriteStuffItEntryHeader(archive, total, entry);
        if (size == 0) continue;
        total += size;
        ++count;
    }
    std::memcpy(header, "SIT!", 4);
    WriteU16BE(static_cast<uint16_t>(count), header + 4);
    WriteU32BE(static_cast<uint32_t>(total), header + 6);
    std::memcpy(header + 10, "rLau", 4);
    header[14] = 1;
    if (!WriteAt(archive, 0, header, sizeof header)) return 0;
    return archive.Commit() ? 1 : 0;
}
