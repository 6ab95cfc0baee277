#pragma once
// A small binary file object over a POSIX descriptor: open by path with mode flags, read, write,
// seek, flush. Unbuffered, so calls mix freely with the descriptor functions of BinaryIo.h on
// m_hFile. Failures are reported by results (no exceptions).

#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "util/BinaryIo.h"

class CFile {
public:
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,  // create, or truncate an existing file
        typeBinary = 0x8000,  // the only kind there is; accepted for familiarity
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Takes over an open descriptor; it is closed with the object.
    explicit CFile(FileHandle handle) : m_hFile(handle) {}
    ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    [[nodiscard]] bool Open(const std::filesystem::path& path, unsigned flags);
    void Close();
    bool IsOpen() const { return m_hFile != kInvalidFileHandle; }

    // Bytes read: fewer than asked only at the end of the file or on an error.
    [[nodiscard]] size_t Read(void* buffer, size_t count);
    // True when every byte was written.
    [[nodiscard]] bool Write(const void* buffer, size_t count);
    [[nodiscard]] bool Flush();
    // New position, or -1 on failure.
    [[nodiscard]] int64_t Seek(int64_t offset, SeekPosition from);
    int64_t GetPosition() const;
    // Length in bytes, or -1 on failure.
    int64_t GetLength() const;

    FileHandle m_hFile = kInvalidFileHandle;
};

// Big-endian values, most significant byte first, one byte per call. A byte that cannot be read
// counts as 0: callers read only records that the file's length has been checked to hold.
[[nodiscard]] uint16_t ReadBigEndianWord(CFile& file);
[[nodiscard]] uint32_t ReadBigEndianDword(CFile& file);
[[nodiscard]] bool WriteBigEndianWord(CFile& file, uint16_t value);
[[nodiscard]] bool WriteBigEndianDword(CFile& file, uint32_t value);
