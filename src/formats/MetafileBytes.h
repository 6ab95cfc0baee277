#pragma once
// Bounded little-endian reads of metafile records: every read checks the span and answers 0
// outside it, so a parser that forgot a length check still stays inside the data.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orv::meta {

// Windows-1252 text (the 8-bit strings of metafile text records) as UTF-16.
std::u16string Cp1252ToUtf16(std::string_view text);

class Bytes {
public:
    Bytes() = default;
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    size_t Size() const { return m_size; }
    const uint8_t* Data() const { return m_data; }
    bool Has(size_t offset, size_t count) const { return offset <= m_size && count <= m_size - offset; }
    // Whether `count` items of `itemSize` bytes fit at `offset` (no overflow in the product).
    bool HasItems(size_t offset, uint64_t count, size_t itemSize) const {
        return offset <= m_size && itemSize != 0 && count <= (m_size - offset) / itemSize;
    }

    uint8_t U8(size_t at) const { return Has(at, 1) ? m_data[at] : 0; }
    uint16_t U16(size_t at) const {
        return Has(at, 2) ? static_cast<uint16_t>(m_data[at] | (m_data[at + 1] << 8)) : 0;
    }
    int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
    uint32_t U32(size_t at) const {
        if (!Has(at, 4)) return 0;
        return static_cast<uint32_t>(m_data[at]) | (static_cast<uint32_t>(m_data[at + 1]) << 8) |
               (static_cast<uint32_t>(m_data[at + 2]) << 16) | (static_cast<uint32_t>(m_data[at + 3]) << 24);
    }
    int32_t S32(size_t at) const { return static_cast<int32_t>(U32(at)); }
    float F32(size_t at) const { return std::bit_cast<float>(U32(at)); }

    // The bytes from `offset` on, at most `count` of them.
    Bytes Sub(size_t offset, size_t count) const {
        if (offset > m_size) return {};
        const size_t n = count < m_size - offset ? count : m_size - offset;
        return Bytes(m_data + offset, n);
    }

private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

}  // namespace orv::meta
