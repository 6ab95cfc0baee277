/*
 * Unpacks PackBits data with one loop for memory and file sources. Unpack keeps an unfinished run
 * between calls, so a plane can be taken in pieces; EndPlane drops that run, and Pos then gives
 * the next plane's start.
 */
#include "formats/PsdPackBits.h"

#include <algorithm>
#include <cstring>

namespace orv {

PackBitsStream::PackBitsStream(const uint8_t* data, size_t size)
    : m_end(size), m_chunk(data), m_p(data), m_chunkEnd(data + size) {}

PackBitsStream::PackBitsStream(const InputFile& file, uint64_t at, uint64_t end, size_t chunkBytes)
    : m_file(&file), m_buffer(chunkBytes), m_chunkAt(at), m_end(std::min(end, file.Size())) {
    // The empty chunk makes the first Unpack call Refill, while Pos already returns `at`.
    m_chunk = m_p = m_chunkEnd = m_buffer.data();
}

bool PackBitsStream::Refill() {
    if (!m_file) return false;
    const uint64_t at = Pos();
    if (at >= m_end) return false;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(m_buffer.size(), m_end - at));
    if (!m_file->ReadExactAt(at, m_buffer.data(), count)) {
        // A failed read becomes the end of the data, so later calls fail without reading again.
        m_end = at;
        return false;
    }
    m_chunkAt = at;
    m_chunk = m_p = m_buffer.data();
    m_chunkEnd = m_p + count;
    return true;
}

bool PackBitsStream::Unpack(uint8_t* out, size_t n) {
    size_t done = 0;
    while (done < n) {
        // Served before the refill check because a repeat needs no more input, even when its value
        // was the last byte.
        if (m_repeat != 0) {
            const size_t count = std::min(m_repeat, n - done);
            if (out) std::memset(out + done, m_value, count);
            m_repeat -= count;
            done += count;
            continue;
        }
        if (m_p == m_chunkEnd && !Refill()) return false;
        if (m_literal != 0) {
            const size_t count = std::min({m_literal, n - done, static_cast<size_t>(m_chunkEnd - m_p)});
            if (out) std::memcpy(out + done, m_p, count);
            m_p += count;
            m_literal -= count;
            done += count;
            continue;
        }
        const uint8_t h = *m_p++;
        if (h < 128) {
            m_literal = size_t{h} + 1;
        } else if (h > 128) {
            // A chunk may end between a header and its value byte.
            if (m_p == m_chunkEnd && !Refill()) return false;
            m_value = *m_p++;
            m_repeat = 257 - size_t{h};
        }
    }
    return true;
}

void PackBitsStream::EndPlane() {
    // A repeat's value byte is already consumed; only literal bytes remain to be passed over.
    m_repeat = 0;
    while (m_literal != 0) {
        if (m_p == m_chunkEnd && !Refill()) break;
        const size_t count = std::min(m_literal, static_cast<size_t>(m_chunkEnd - m_p));
        m_p += count;
        m_literal -= count;
    }
    m_literal = 0;
}

}  // namespace orv
