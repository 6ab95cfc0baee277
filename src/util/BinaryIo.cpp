/*
 * Moves fixed-size values, strings and packed blocks between memory and a file descriptor. The
 * typed functions build on ReadFileExact and WriteFileExact, which repeat the partial transfers of
 * POSIX until the whole count is done. Strings and blocks are read as a length DWORD, then through
 * ReadStoredBytes, then through a conversion or unpacking step. Nothing is rolled back on failure:
 * the descriptor may then stand in the middle of a value, so a caller that wants to go on has to
 * seek.
 */
#include "util/BinaryIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "util/Cp1252.h"
#include "util/Vtzb.h"
#include "platform/core/RegularFile.h"

namespace {

FileHandle OpenWith(const std::filesystem::path& path, int flags) {
    int fd;
    do {
        // The mode 0666 matters only with O_CREAT and is narrowed by the process umask. O_CLOEXEC
        // keeps the descriptor from being inherited by programs started through exec.
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    return fd < 0 ? kInvalidFileHandle : fd;
}

template <size_t N>
bool ReadLe(FileHandle handle, uint64_t& value) {
    uint8_t b[N];
    if (!ReadFileExact(handle, b, N)) return false;
    value = 0;
    // Shifting by position makes the result independent of the machine's byte order: the bytes 34
    // 12 give 0x34 | 0x12 << 8 = 0x1234.
    for (size_t i = 0; i < N; ++i) value |= static_cast<uint64_t>(b[i]) << (8 * i);
    return true;
}

template <size_t N>
bool WriteLe(FileHandle handle, uint64_t value) {
    uint8_t b[N];
    for (size_t i = 0; i < N; ++i) b[i] = static_cast<uint8_t>(value >> (8 * i));
    return WriteFileExact(handle, b, N);
}

// The bytes between the position and the end of a regular file; nullopt for pipes and the like,
// whose length is not known in advance.
std::optional<uint64_t> RemainingBytes(FileHandle handle) {
    struct stat st {};
    if (::fstat(handle, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    off_t pos = ::lseek(handle, 0, SEEK_CUR);
    if (pos < 0) return std::nullopt;
    // A position at or past the end counts as 0; without this test the subtraction could go
    // negative and turn into a huge unsigned count.
    return pos >= st.st_size ? 0 : static_cast<uint64_t>(st.st_size - pos);
}

// Reads n stored bytes. The buffer never grows ahead of the data: a regular file is checked for n
// bytes first, anything else is read in slices, so a forged length cannot force a huge allocation.
bool ReadStoredBytes(FileHandle handle, uint32_t n, std::vector<uint8_t>& out) {
    if (auto remaining = RemainingBytes(handle)) {
        if (n > *remaining) return false;
        out.resize(n);
        return ReadFileExact(handle, out.data(), n);
    }
    constexpr size_t kSlice = 64 * 1024;
    out.clear();
    while (out.size() < n) {
        // The last slice is cut to fit: 150000 bytes arrive as 65536, 65536 and 18928. When the
        // stream ends early, the buffer has been sized at most one slice beyond the data received.
        size_t part = std::min<size_t>(kSlice, n - out.size());
        size_t at = out.size();
        out.resize(at + part);
        if (!ReadFileExact(handle, out.data() + at, part)) return false;
    }
    return true;
}

}  // namespace

FileHandle OpenFileForRead(const std::filesystem::path& path) {
    const int fd = orv::OpenRegularFileForRead(path);
    return fd < 0 ? kInvalidFileHandle : fd;
}

FileHandle CreateFileForWrite(const std::filesystem::path& path) {
    return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC);
}

FileHandle OpenFileForReadWrite(const std::filesystem::path& path) { return OpenWith(path, O_RDWR); }

void CloseFileHandle(FileHandle handle) {
    if (handle != kInvalidFileHandle) ::close(handle);
}

bool ReadFileExact(FileHandle handle, void* buffer, size_t n) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        ssize_t got = ::read(handle, p, n);
        if (got < 0 && errno == EINTR) continue;
        // Zero means the end of the file, which is a failure here because bytes are still wanted.
        // A request for 0 bytes never gets this far and succeeds.
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteFileExact(FileHandle handle, const void* buffer, size_t n) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    while (n > 0) {
        ssize_t put = ::write(handle, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

bool ReadFileDword(FileHandle handle, uint32_t& value) {
    uint64_t v;
    if (!ReadLe<4>(handle, v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool WriteFileDword(FileHandle handle, uint32_t value) { return WriteLe<4>(handle, value); }

bool ReadFileWord(FileHandle handle, uint16_t& value) {
    uint64_t v;
    if (!ReadLe<2>(handle, v)) return false;
    value = static_cast<uint16_t>(v);
    return true;
}

bool WriteFileWord(FileHandle handle, uint16_t value) { return WriteLe<2>(handle, value); }

bool ReadFileByte(FileHandle handle, uint8_t& value) { return ReadFileExact(handle, &value, 1); }

bool WriteFileByte(FileHandle handle, uint8_t value) { return WriteFileExact(handle, &value, 1); }

bool ReadFileBool(FileHandle handle, int& value) {
    uint8_t b;
    if (!ReadFileExact(handle, &b, 1)) return false;
    value = b != 0 ? 1 : 0;
    return true;
}

bool WriteFileBool(FileHandle handle, int value) { return WriteFileByte(handle, value ? 1 : 0); }

bool ReadFileRgb(FileHandle handle, COLORREF& color) {
    uint8_t b[3];
    if (!ReadFileExact(handle, b, 3)) return false;
    color = RGB(b[0], b[1], b[2]);
    return true;
}

bool WriteFileRgb(FileHandle handle, COLORREF color) {
    uint8_t b[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    return WriteFileExact(handle, b, 3);
}

bool ReadSizedString(FileHandle handle, std::string& text) {
    uint32_t n;
    if (!ReadFileDword(handle, n)) return false;
    // Needed before the terminator is set: with n = 0, stored[n - 1] would index outside the
    // vector.
    if (n == 0) {
        text.clear();
        return true;
    }
    std::vector<uint8_t> stored;
    if (!ReadStoredBytes(handle, n, stored)) return false;
    stored[n - 1] = 0;  // the last stored byte is the terminator, whatever the file holds there
    text = Cp1252ToUtf8(reinterpret_cast<const char*>(stored.data()));
    return true;
}

bool WriteSizedString(FileHandle handle, std::string_view text) {
    if (text.empty()) return WriteFileDword(handle, 0);
    std::string stored = Utf8ToCp1252(text);
    // Refuses UINT32_MAX itself too, to leave room in the DWORD for the terminator added next. The
    // length is taken after conversion: an é is two bytes in UTF-8 but one in Windows-1252, so it
    // is stored with n = 2.
    if (stored.size() >= UINT32_MAX) return false;
    stored.push_back('\0');
    return WriteFileDword(handle, static_cast<uint32_t>(stored.size())) &&
           WriteFileExact(handle, stored.data(), stored.size());
}

bool ReadVtzbBlock(FileHandle handle, std::vector<uint8_t>& data) {
    uint32_t n;
    if (!ReadFileDword(handle, n)) return false;
    if (n == 0) {
        data.clear();
        return true;
    }
    std::vector<uint8_t> stored;
    if (!ReadStoredBytes(handle, n, stored)) return false;
    // Unpacks into a temporary, so data keeps its old content when the block does not unpack; the
    // position has by then moved past the block.
    auto unpacked = orv::UncompressVtzbBody(stored.data(), stored.size());
    if (!unpacked) return false;
    data = std::move(*unpacked);
    return true;
}

bool WriteVtzbBlock(FileHandle handle, const void* data, size_t size) {
    if (data == nullptr || size == 0) return WriteFileDword(handle, 0);
    auto block = CompressToVtzb(data, size);
    // The first 4 bytes of the block are the magic, which the file form omits: a block of 104
    // bytes is stored as n = 100 followed by its last 100 bytes.
    if (!block || block->size() - 4 > UINT32_MAX) return false;
    return WriteFileDword(handle, static_cast<uint32_t>(block->size() - 4)) &&
           WriteFileExact(handle, block->data() + 4, block->size() - 4);
}

namespace {
int64_t Seek(FileHandle handle, int64_t offset, int whence) {
    off_t pos = ::lseek(handle, static_cast<off_t>(offset), whence);
    return pos < 0 ? -1 : static_cast<int64_t>(pos);
}
}  // namespace

int64_t SeekFileBegin(FileHandle handle, int64_t position) { return Seek(handle, position, SEEK_SET); }
int64_t SeekFileCurrent(FileHandle handle, int64_t distance) { return Seek(handle, distance, SEEK_CUR); }
// A negative distance counts back from the end, so -4 lands just before a final DWORD, and 0
// returns the file's length.
int64_t SeekFileEnd(FileHandle handle, int64_t distance) { return Seek(handle, distance, SEEK_END); }
int64_t GetFilePosition(FileHandle handle) { return Seek(handle, 0, SEEK_CUR); }
