#pragma once
// CBufFile: a read-only file with a read-ahead buffer of 32767 bytes, for decoders that consume
// a file one byte at a time. Beyond the end of the file ReadByte gives 0 bytes.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

class CBufFile {
public:
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static constexpr size_t kBufferSize = 32767;

    CBufFile();
    ~CBufFile();
    CBufFile(const CBufFile&) = delete;
    CBufFile& operator=(const CBufFile&) = delete;

    // Opens the file for reading; false when it cannot be opened.
    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // The next byte. When the buffer is used up it is cleared and refilled with the next 32767
    // bytes of the file (fewer at its end; the rest stays 0).
    uint8_t ReadByte();

    // Empties the buffer and moves the file position; returns the new position, or -1.
    int64_t Seek(int64_t offset, SeekPosition from);

    // Unbuffered read at the file position (for headers before the byte-wise part; a Seek must
    // come between this and ReadByte). Returns the bytes read.
    size_t Read(void* dest, size_t count);

    // The file's size in bytes (0 when not open).
    uint64_t GetLength() const;

private:
    void Refill();

    int m_fd = -1;
    std::vector<uint8_t> m_buffer;
    size_t m_pos = kBufferSize;  // kBufferSize: used up
};
