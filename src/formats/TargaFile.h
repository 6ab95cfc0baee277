#pragma once
// Targa reading: colour-mapped and grey pictures as 8-bit palette images, true-colour pictures of
// 16, 24 or 32 bits as 24-bit images (32 bits with alpha when the pixels have 8 attribute bits or
// any alpha byte is set), plain or run-length coded, rows in the file's top/bottom and left/right
// order. Each read keeps its own buffered stream, so pictures are read on several threads at once.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "image/PackedDib.h"
#include "util/CFile.h"

// The picture as a packed bitmap of 8, 24 or 32 bits; null when the file cannot be opened or is not a
// readable Targa picture.
PackedDib ReadTgaFile(const std::string& path);

// The buffered reading of one file, owned by one read: blocks and single bytes from a buffer
// refilled in chunks, and the packet state of a run-length picture.
class TgaReadStream {
public:
    // Opens the file with a buffer of bufferSize bytes (grown when a request needs more), reads
    // of chunkSize bytes and requests of defaultSize bytes by default. False when a size is 0 or
    // the file cannot be opened.
    bool Open(const std::string& path, size_t bufferSize, size_t chunkSize, size_t defaultSize);
    int64_t FileLength();
    // The next byte, or -1 at the end of the file.
    int Byte();
    // Makes up to `count` bytes available (0: the default request size) and returns how many
    // there are (fewer only at the end of the file); `data` points at them until the next read.
    size_t Bytes(size_t count, const uint8_t** data);
    // The next pixel value (bytesPerPixel bytes, little-endian) of a run-length coded picture;
    // the packet state starts empty when the file is opened.
    uint32_t RlePixel(int bytesPerPixel);
    // True once a pixel value or packet header was wanted past the end of the file.
    bool RanOut() const { return m_ranOut; }

private:
    bool Fill(size_t wanted);
    uint32_t Value(int bytesPerPixel);

    CFile m_file;
    std::vector<uint8_t> m_buffer;
    size_t m_chunkSize = 0;
    size_t m_defaultSize = 0;
    size_t m_pos = 0;   // next unread byte
    size_t m_held = 0;  // unread bytes
    int m_packetLeft = 0;
    bool m_packetIsRun = false;
    uint32_t m_runValue = 0;
    bool m_ranOut = false;
};
