#pragma once
// FLI and FLC animations as 8-bit palette images: the first frame alone, or every frame. Each
// frame of the file changes the image and palette left by the frame before it; one reader object
// keeps that image while the frames are decoded one after the other.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/FormatBytes.h"
#include "image/PackedDib.h"

class CDIB;

// The image after the first frame of the file; null when the file cannot be opened, is not an
// animation of these kinds or its image cannot be made.
PackedDib ReadFliFile(const std::string& path);

// Appends one image per frame, the first one first, at most the header's frame count (a closing
// ring frame, which brings back the first image, is not one of them) and never more than the file
// holds. Returns the number of images appended; 0 on failure. Frames stop at the file's memory
// budget (DecodedFramesBudget): then the header's count is returned, above the images appended.
int ReadFliFrames(const std::string& path, std::vector<std::unique_ptr<CDIB>>& frames);

class CFliReader {
public:
    CFliReader();
    ~CFliReader();
    CFliReader(const CFliReader&) = delete;
    CFliReader& operator=(const CFliReader&) = delete;

    // Reads the header, makes the frame image and decodes the first frame. False for another
    // magic, when the image cannot be made, or when the file is shorter than its header says or
    // ends before the first frame is complete.
    bool ReadHeader(orv::ByteCursor& file);
    // Decodes from the first frame record up to and including frame `last` (counting from 0).
    bool DecodeFramesFromStart(orv::ByteCursor& file, PackedDib& dib, int last);
    // Decodes the next frame record; false when there is none or the file ends inside it.
    // `paletteChanged` tells whether a palette chunk was read.
    bool DecodeNextFrame(orv::ByteCursor& file, PackedDib& dib, bool& paletteChanged);
    // Finds the next frame or prefix record from the current position (bytes between records are
    // passed over) and reads its header.
    bool FindFrame(orv::ByteCursor& file, uint32_t& size, uint16_t& type, uint16_t& chunks);
    // A palette chunk of 8- or 6-bit components.
    bool ReadColorChunk(orv::ByteCursor& file, PackedDib& dib, int componentBits);
    // The image chunks; each reads at most `length` bytes and writes only inside the image.
    int DecodeDeltaFli(orv::ByteCursor& file, size_t length, PackedDib& dib);
    int DecodeDeltaFlc(orv::ByteCursor& file, size_t length, PackedDib& dib);
    int DecodeBlack(orv::ByteCursor& file, size_t length, PackedDib& dib);
    int DecodeByteRun(orv::ByteCursor& file, size_t length, PackedDib& dib);
    int DecodeCopy(orv::ByteCursor& file, size_t length, PackedDib& dib);

    // The frame image; the caller takes it over with TakeDib.
    PackedDib& Dib() { return m_dib; }
    PackedDib TakeDib() { return std::move(m_dib); }
    int FrameCount() const { return m_nFrames; }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    size_t PositionAfterFirstFrame() const { return m_posAfterFirst; }

private:
    bool ProcessChunks(orv::ByteCursor& file, PackedDib& dib, int chunks, bool& paletteChanged);
    // Row of animation line y (0 = top).
    uint8_t* Line(PackedDib& dib, int y);

    uint32_t m_nFileSize = 0;
    uint16_t m_nMagic = 0;
    int m_nFrames = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
    uint16_t m_nFlags = 0;
    uint16_t m_nDepth = 0;
    uint32_t m_nSpeed = 0;
    size_t m_posAfterFirst = 0;
    PackedDib m_dib;
};
