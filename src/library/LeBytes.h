#pragma once
// Little-endian fields of Windows module files. The readers take bytes from outside: every read
// says whether the whole field lies in the data. The writers work on buffers we sized ourselves.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orv {

inline bool FitsIn(std::span<const uint8_t> data, uint64_t offset, uint64_t size) {
    return offset <= data.size() && size <= data.size() - offset;
}

inline bool ReadLe8(std::span<const uint8_t> data, uint64_t offset, uint8_t& value) {
    if (!FitsIn(data, offset, 1)) return false;
    value = data[offset];
    return true;
}

inline bool ReadLe16(std::span<const uint8_t> data, uint64_t offset, uint16_t& value) {
    if (!FitsIn(data, offset, 2)) return false;
    value = uint16_t(data[offset] | (data[offset + 1] << 8));
    return true;
}

inline bool ReadLe32(std::span<const uint8_t> data, uint64_t offset, uint32_t& value) {
    if (!FitsIn(data, offset, 4)) return false;
    value = uint32_t(data[offset]) | (uint32_t(data[offset + 1]) << 8) |
            (uint32_t(data[offset + 2]) << 16) | (uint32_t(data[offset + 3]) << 24);
    return true;
}

inline void PutLe16(std::vector<uint8_t>& data, size_t offset, uint16_t value) {
    data.at(offset + 1);  // the whole field must already exist
    data[offset] = uint8_t(value);
    data[offset + 1] = uint8_t(value >> 8);
}

inline void PutLe32(std::vector<uint8_t>& data, size_t offset, uint32_t value) {
    data.at(offset + 3);
    for (int i = 0; i < 4; ++i) data[offset + i] = uint8_t(value >> (8 * i));
}

inline void AppendLe16(std::vector<uint8_t>& data, uint16_t value) {
    data.push_back(uint8_t(value));
    data.push_back(uint8_t(value >> 8));
}

inline void AppendLe32(std::vector<uint8_t>& data, uint32_t value) {
    for (int i = 0; i < 4; ++i) data.push_back(uint8_t(value >> (8 * i)));
}

// `value` rounded up to a multiple of `alignment` (a power of two).
inline uint64_t AlignUp(uint64_t value, uint64_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

}  // namespace orv
