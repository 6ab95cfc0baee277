#pragma once
// Writing uncompressed StuffIt 1.x archives: each entry a data fork, a resource fork or both,
// stored as they are with a CRC-16 per fork and per entry header, marked as Macintosh icon files.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {
class AtomicSaveFile;
}

// A file that was asked for and left out of the archive, and why.
struct StuffItLeftOut {
    std::string path;
    bool gone = false;  // it is no longer there
    std::string why;    // else why it was not stored, in words ("Permission denied")
};

// Writes the archive. Each entry is "data fork path|resource fork path" (without '|' the whole
// text is the data fork's path); an empty file is an empty fork, a missing one none. An entry
// whose named files are all missing, or one of whose forks cannot be read whole, is left out (and
// listed in `leftOut`), as are entries past the 65535th; the header counts only the entries stored. The archive replaces an existing file
// of that path only when it is complete. 1 when the archive was written, else 0 (the file layer's
// LastFileError says why).
[[nodiscard]] int WriteStuffItArchive(const std::string& archivePath, const std::vector<std::string>& entries,
                        std::vector<StuffItLeftOut>* leftOut = nullptr);

// Writes one entry at the archive's current end: its 112-byte header followed by the resource
// and data forks. Returns the bytes the entry occupies, or 0 when nothing was written for it
// (`leftOut`, when given, then says which file and why; `*archiveFailed` is set when the archive
// itself took no more bytes). An entry that would take the archive past 4 GiB is left out.
[[nodiscard]] uint64_t WriteStuffItEntryHeader(orv::AtomicSaveFile& archive, uint64_t entryStart, const std::string& entry,
                                 StuffItLeftOut* leftOut = nullptr, bool* archiveFailed = nullptr);

// Appends the file's bytes to the archive, streamed, with their CRC. Returns the bytes copied:
// 0 (length and CRC 0, nothing added) when the file is empty, cannot be read, is 4 GiB or more,
// or the copy fails; `why` (when given) then says why in words (empty for an empty file), and `*archiveFailed` is set when
// the archive's write was what failed.
uint32_t CopyForkWithCrc(orv::AtomicSaveFile& archive, uint64_t forkStart, const std::string& path,
                         uint32_t& length, uint16_t& crc, std::string* why = nullptr, bool* archiveFailed = nullptr);

// CRC-16 with the reflected polynomial 0xA001, least significant bit first, no final inversion.
uint16_t StuffItCrc16(uint16_t crc, const uint8_t* bytes, size_t count);

void WriteU16BE(uint16_t value, uint8_t* dest);
void WriteU32BE(uint32_t value, uint8_t* dest);
