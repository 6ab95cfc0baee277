#pragma once
// Outside bytes for the readers that parse a whole file in memory: the file read at once, and a
// cursor whose every read is checked against the bytes present.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "util/FileBytes.h"

namespace orv {

// A file open for reading parts of it by offset.
class InputFile {
public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // False when the path is not a readable regular file.
    bool Open(const std::filesystem::path& path);
    uint64_t Size() const { return m_size; }
    // The `count` bytes at `offset` (fewer when the file ends first). False when the range does
    // not lie inside the file, a read fails or memory runs out.
    bool ReadAt(uint64_t offset, uint64_t count, std::vector<uint8_t>& bytes) const;
    // Exactly `count` bytes at `offset` into dest; false when they are not all there.
    bool ReadExactAt(uint64_t offset, void* dest, size_t count) const;

private:
    int m_fd = -1;
    uint64_t m_size = 0;
};

// A read position over bytes held elsewhere. A read that does not fit reads nothing, leaves the
// position where it was and answers false.
class ByteCursor {
public:
    ByteCursor() = default;
    ByteCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit ByteCursor(const std::vector<uint8_t>& bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

    size_t Pos() const { return m_pos; }
    size_t Size() const { return m_size; }
    size_t Remaining() const { return m_size - m_pos; }
    bool Has(uint64_t n) const { return n <= m_size - m_pos; }
    const uint8_t* Data() const { return m_data; }
    const uint8_t* Here() const { return m_data + m_pos; }

    // Positions at or before the end are accepted.
    bool Seek(uint64_t pos) {
        if (pos > m_size) return false;
        m_pos = static_cast<size_t>(pos);
        return true;
    }
    bool Skip(uint64_t n) {
        if (!Has(n)) return false;
        m_pos += static_cast<size_t>(n);
        return true;
    }
    bool Bytes(void* dst, size_t n) {
        if (!Has(n)) return false;
        if (n) std::memcpy(dst, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    bool U8(uint8_t& v) {
        if (!Has(1)) return false;
        v = m_data[m_pos++];
        return true;
    }
    bool BeU16(uint16_t& v) {
        if (!Has(2)) return false;
        v = static_cast<uint16_t>((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool BeU32(uint32_t& v) {
        if (!Has(4)) return false;
        const uint8_t* p = m_data + m_pos;
        v = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
        m_pos += 4;
        return true;
    }
    bool LeU16(uint16_t& v) {
        if (!Has(2)) return false;
        v = static_cast<uint16_t>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool LeU32(uint32_t& v) {
        if (!Has(4)) return false;
        const uint8_t* p = m_data + m_pos;
        v = p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
        m_pos += 4;
        return true;
    }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_pos = 0;
};

inline void PutBe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

}  // namespace orv
