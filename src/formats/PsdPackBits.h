#pragma once
// PackBits as Photoshop stores channels: one stream per plane, read from memory or from a file in
// small chunks, so that a composite can be unpacked band by band without holding its planes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/FormatBytes.h"

namespace orv {

class PackBitsStream {
public:
    // Over bytes held elsewhere.
    PackBitsStream(const uint8_t* data, size_t size);
    // Over the file's bytes [at, end), read in chunks of `chunkBytes`.
    PackBitsStream(const InputFile& file, uint64_t at, uint64_t end, size_t chunkBytes = 64 * 1024);
    // The read position points into the buffer, so a stream moves but is not copied.
    PackBitsStream(const PackBitsStream&) = delete;
    PackBitsStream& operator=(const PackBitsStream&) = delete;
    PackBitsStream(PackBitsStream&&) noexcept = default;
    PackBitsStream& operator=(PackBitsStream&&) noexcept = default;

    // The next n unpacked bytes into out (null: passed over). A header h below 128 copies h + 1
    // bytes, above 128 repeats the next byte 257 - h times, 128 does nothing; a run may go on
    // in the next call. False when the data ends before n bytes are done.
    bool Unpack(uint8_t* out, size_t n);
    // Ends a plane: what is left of a run is cut there (its bytes are consumed).
    void EndPlane();
    // Bytes consumed from the start of the data (memory) or the file offset reached (file).
    uint64_t Pos() const { return m_chunkAt + static_cast<uint64_t>(m_p - m_chunk); }

private:
    bool Refill();

    const InputFile* m_file = nullptr;
    std::vector<uint8_t> m_buffer;
    uint64_t m_chunkAt = 0;  // where m_chunk starts (file offset or 0)
    uint64_t m_end = 0;
    const uint8_t* m_chunk = nullptr;
    const uint8_t* m_p = nullptr;
    const uint8_t* m_chunkEnd = nullptr;
    size_t m_literal = 0;  // bytes still to copy of a literal run
    size_t m_repeat = 0;   // bytes still to write of a repeat run
    uint8_t m_value = 0;
};

}  // namespace orv
