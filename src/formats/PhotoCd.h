#pragma once
// Photo CD image packs (.pcd): one image read as a 24-bit bitmap at one of four resolutions.
//
// The file is made of 2048-byte sectors. The three small resolutions are stored as luminance
// and half-size chrominance planes (sectors 4, 23 and 96); the largest is the 768 x 512 image
// doubled plus luminance corrections (PhotoCdHuffman.h). Reading stops at the first read that
// falls short; what was not read stays 0. Faults are numbered and recorded, never shown.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "image/PackedDib.h"

constexpr size_t kPcdSectorSize = 2048;

// One plane of 8-bit samples: `width` x `height` used inside `stride` x `capacity` bytes.
struct PcdPlane {
    size_t stride = 0;
    int capacity = 0;  // rows
    int width = 0;
    int height = 0;
    std::vector<uint8_t> data;

    uint8_t* Row(int y) { return data.data() + stride * static_cast<size_t>(y); }
    const uint8_t* Row(int y) const { return data.data() + stride * static_cast<size_t>(y); }
};

// The part of a resolution that is decoded: always the whole image here.
struct PcdRegion {
    int fullWidth = 0;
    int fullHeight = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Fault numbers.
enum PcdFault {
    PCD_FAULT_NONE = 0,
    PCD_FAULT_READ = 1,         // a read or seek failed
    PCD_FAULT_GEOMETRY = 3,     // inconsistent plane sizes, a seek backwards, a negative skip
    PCD_FAULT_MEMORY = 6,       // no memory for a plane
    PCD_FAULT_CODE_LENGTH = 7,  // a code longer than 16 bits in the code table
    PCD_FAULT_ROW_CODES = 9,    // a row ended with another number of codes than its width
    PCD_FAULT_ROW_NUMBER = 10,  // a row number beyond the image
    PCD_FAULT_PLANE_CODE = 11,  // plane code 1 in a row header
    PCD_FAULT_ROW_OVERRUN = 12, // more codes in a row than its width
    PCD_FAULT_NO_CODE = 13,     // a bit pattern that matches no code
    PCD_FAULT_NO_SYNC = 14,     // no sync marker where one is expected
};

// The open image pack: a buffered stream and the position the positioned reads keep.
class PcdSource {
public:
    PcdSource() = default;
    // Takes an already open stream (closed by the source).
    explicit PcdSource(std::FILE* stream) : m_file(stream) {}
    ~PcdSource() { Close(); }
    PcdSource(const PcdSource&) = delete;
    PcdSource& operator=(const PcdSource&) = delete;

    bool Open(const std::filesystem::path& path);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    uint64_t Position() const { return m_position; }

    std::FILE* m_file = nullptr;
    uint64_t m_position = 0;
};

// Records a fault as the reader's last one and formats its diagnostic line (kept, not shown).
void ReportPcdError(int fault, const char* sourceName, int line);
// The last recorded fault (0 after a read without faults) and its diagnostic line.
int GetPcdLastFault();
const std::string& GetPcdLastDiagnostic();
void ClearPcdFault();

// Positioned reads. Seeking backwards or skipping a negative count is fault 3; a read that
// falls short is fault 1.
bool PcdSeekSector(PcdSource& source, int64_t sector);
int PcdReadBytes(PcdSource& source, uint8_t* buffer, size_t count);
bool PcdSkipBytes(PcdSource& source, int64_t count);

// A plane of stride x rows zero bytes (fault 6 and an empty plane when memory fails), its
// release, and its reset to an empty plane.
bool PcdAllocPlane(PcdPlane& plane, size_t stride, int rows);
void PcdFreePlane(PcdPlane& plane);
void PcdClearPlane(PcdPlane& plane);

// Reads the row pairs of a stored image: scale 1 the region's size, scale -2 half of it. 0
// when every row pair was read, 1 when a read ended early (the rest of the planes untouched).
int PcdReadPlanes(PcdSource& source, const PcdRegion& region, int scale, PcdPlane& y, PcdPlane& c1, PcdPlane& c2);

// Doubles a plane's width and height in place (fault 3 when it does not fit its buffer).
void PcdUpsample2x(PcdPlane& plane);

// Luminance and chrominance to red, green and blue, in place: afterwards the planes hold R, G
// and B. The planes must have the same size.
void PcdYccToRgb(PcdPlane& y, PcdPlane& c1, PcdPlane& c2);

// Rotation recorded in sector 1: 0 none, 1 a quarter turn counter-clockwise, 2 a half turn,
// 3 a quarter turn clockwise (0 when it cannot be read).
int PcdReadOrientation(PcdSource& source);

// Reads the image at the resolution `sizeIndex` selects (0 to 3; other values are taken as the
// nearest of them) as a 24-bit bitmap; null when the file cannot be opened or the bitmap cannot
// be made.
PackedDib ReadPhotoCdFile(const std::filesystem::path& path, int sizeIndex);
// The same at the interface thread's resolution, g_nPhotoCdSize.
PackedDib ReadPhotoCdFile(const std::filesystem::path& path);

namespace orv {
// The planes as a 24-bit bitmap, turned as `rotation` says (progress after each row).
PackedDib PcdPlanesToDib(const PcdPlane& red, const PcdPlane& green, const PcdPlane& blue, int rotation);
}  // namespace orv
