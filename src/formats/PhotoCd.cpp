/*
 * Reads one image of a Photo CD pack into a 24-bit bitmap. ReadPhotoCdFile checks the file's
 * length, takes the rotation from sector 1, fills a luminance and two chrominance planes, doubles
 * the smaller ones to full size, converts the three in place to red, green and blue, and lets
 * PcdPlanesToDib turn them into the bitmap. The source only moves forward, so sectors must be
 * visited in rising order. Helpers report trouble through a per-thread last fault, which the
 * reader clears first and tests after the correction steps, as those return nothing.
 */
#include "formats/PhotoCd.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

#include "formats/ImageLoadGlobals.h"
#include "formats/PhotoCdHuffman.h"
#include "formats/ReaderProgress.h"
#include "platform/core/RegularFile.h"

namespace {

// Kept per thread, so reads running on different threads do not overwrite each other's fault. Only
// the latest fault survives; an earlier one is replaced.
thread_local int t_lastFault = PCD_FAULT_NONE;
thread_local std::string t_lastDiagnostic;

// A macro rather than a function, so that __LINE__ gives the line of the check that failed.
#define PCD_FAULT(n) ReportPcdError((n), "PhotoCd.cpp", __LINE__)

// Sectors of the stored images and of the corrections.
constexpr int64_t kSectorOrientation = 1;
// Bytes into sector 1, so the rotation byte lies at 2048 + 1538 = 3586 from the start of the file.
constexpr size_t kOrientationOffset = 1538;
constexpr int64_t kSectorBase16 = 4;   // 192 x 128
constexpr int64_t kSectorBase4 = 23;   // 384 x 256
// The image takes 768 * 512 * 3 / 2 = 589824 bytes, which is 288 sectors, so it ends where sector
// 384 begins, ahead of the code table.
constexpr int64_t kSectorBase = 96;    // 768 x 512
constexpr int64_t kSectorHuffman = 388;
constexpr int64_t kSectorResiduals = 389;
// The end of the largest stored image (luminance and two quarter chrominance planes).
constexpr uint64_t kBaseEnd = static_cast<uint64_t>(kSectorBase) * kPcdSectorSize + 768u * 512u * 3u / 2u;

struct Resolution {
    int width;
    int height;
    int64_t sector;
};
constexpr std::array<Resolution, 3> kStoredResolutions = {{
    {192, 128, kSectorBase16},
    {384, 256, kSectorBase4},
    {768, 512, kSectorBase},
}};

// The colour conversion's products, fixed point with 8 fraction bits. Worked out per pixel
// rather than looked up, so that the compiler can convert several pixels at once.
constexpr int32_t kLuma = 1391;
// The products are on a 10-bit scale once the fraction is dropped. With y = 100, c1 = 156 and c2 =
// 137, red is 139100 + 255505 - 255023 = 139582, and 139582 >> 8 = 545, which ToByte brings to
// 136; green and blue also give 136, a grey.
constexpr int32_t kRedC2 = 1865, kRedBase = -255023;
constexpr int32_t kGreenC1 = -441, kGreenC2 = -949, kGreenBase = 199313;
constexpr int32_t kBlueC1 = 2271, kBlueBase = -353784;

uint8_t ToByte(int32_t v) {
    // Arithmetic shift of a signed value, as the stored tables expect.
    v >>= 8;
    // The clamp comes before the narrowing: a negative sum becomes 0 and anything above 1023
    // becomes 255, where a bare cast would wrap round.
    return static_cast<uint8_t>(std::clamp(v, 0, 1023) >> 2);
}

// Tests a size the caller is about to use, not the plane's own width and height. The buffer length
// is compared too, so a stride and capacity that disagree with the data are refused.
bool PlaneFits(const PcdPlane& plane, int width, int height) {
    return width >= 0 && height >= 0 && static_cast<size_t>(width) <= plane.stride && height <= plane.capacity &&
           plane.data.size() >= plane.stride * static_cast<size_t>(plane.capacity);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Faults

void ReportPcdError(int fault, const char* sourceName, int line) {
    t_lastFault = fault;
    char text[96];
    std::snprintf(text, sizeof text, "VANTREL-Error #%04d in PCD routine : line %d\n", fault, line);
    t_lastDiagnostic = text;
    (void)sourceName;  // the diagnostic names the line only
}

int GetPcdLastFault() { return t_lastFault; }
const std::string& GetPcdLastDiagnostic() { return t_lastDiagnostic; }
void ClearPcdFault() {
    t_lastFault = PCD_FAULT_NONE;
    t_lastDiagnostic.clear();
}

// ---------------------------------------------------------------------------------------------
// The stream

bool PcdSource::Open(const std::filesystem::path& path) {
    // Closing first lets a source be opened again without leaking the earlier stream.
    Close();
    m_file = orv::OpenRegularFileStream(path);
    m_position = 0;
    return m_file != nullptr;
}

void PcdSource::Close() {
    if (m_file) std::fclose(m_file);
    // Clearing the pointer makes a second Close, or the destructor after it, do nothing.
    m_file = nullptr;
    m_position = 0;
}

// Turns the sector into a forward skip from the current position. After the rotation byte the
// position is 3587, so seeking sector 4 (byte 8192) skips 4605 bytes.
bool PcdSeekSector(PcdSource& source, int64_t sector) {
    if (sector < 0) {
        PCD_FAULT(PCD_FAULT_GEOMETRY);
        return false;
    }
    const uint64_t target = static_cast<uint64_t>(sector) * kPcdSectorSize;
    // Must come before the subtraction below, which is unsigned and would wrap to a huge distance.
    if (target < source.m_position) {
        PCD_FAULT(PCD_FAULT_GEOMETRY);
        return false;
    }
    return PcdSkipBytes(source, static_cast<int64_t>(target - source.m_position));
}

int PcdReadBytes(PcdSource& source, uint8_t* buffer, size_t count) {
    if (!source.m_file) {
        PCD_FAULT(PCD_FAULT_READ);
        return 0;
    }
    const size_t got = std::fread(buffer, 1, count, source.m_file);
    // Advances by what really arrived, even on a short read, because PcdSkipBytes works out its
    // absolute target from this position.
    source.m_position += got;
    if (got != count) {
        PCD_FAULT(PCD_FAULT_READ);
        return 0;
    }
    return 1;
}

bool PcdSkipBytes(PcdSource& source, int64_t count) {
    if (count < 0) {
        PCD_FAULT(PCD_FAULT_GEOMETRY);
        return false;
    }
    if (count == 0) return true;
    // Seeking beyond the end of a file normally succeeds, so a skip past the end shows up only as
    // fault 1 at the next read.
    if (!source.m_file ||
        fseeko(source.m_file, static_cast<off_t>(source.m_position + static_cast<uint64_t>(count)), SEEK_SET) != 0) {
        PCD_FAULT(PCD_FAULT_READ);
        return false;
    }
    source.m_position += static_cast<uint64_t>(count);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Planes

bool PcdAllocPlane(PcdPlane& plane, size_t stride, int rows) {
    PcdClearPlane(plane);
    if (rows < 0) {
        PCD_FAULT(PCD_FAULT_GEOMETRY);
        return false;
    }
    try {
        // Zero-filled: a short file leaves black, never old memory.
        plane.data.assign(stride * static_cast<size_t>(rows), 0);
    } catch (const std::bad_alloc&) {
        PCD_FAULT(PCD_FAULT_MEMORY);
        return false;
    }
    // Set only once the buffer exists, so a failed allocation leaves an empty plane that PlaneFits
    // refuses for any real size. Width and height stay 0 until PcdReadPlanes sets them.
    plane.stride = stride;
    plane.capacity = rows;
    return true;
}

void PcdFreePlane(PcdPlane& plane) {
    plane.data.clear();
    plane.data.shrink_to_fit();
    plane.stride = 0;
    plane.capacity = 0;
    plane.width = 0;
    plane.height = 0;
}

void PcdClearPlane(PcdPlane& plane) { PcdFreePlane(plane); }

// Rows are interleaved in the file: two luminance rows, then one half-width row of each
// chrominance plane. At 768 x 512 a group is 2 * 768 + 2 * 384 = 2304 bytes, and there are 256
// groups. Note the result: 0 means success here, unlike in the read helpers.
int PcdReadPlanes(PcdSource& source, const PcdRegion& region, int scale, PcdPlane& y, PcdPlane& c1, PcdPlane& c2) {
    int w = region.width, h = region.height;
    if (scale == -2) {
        w /= 2;
        h /= 2;
    }
    const int cw = w / 2, ch = h / 2;
    if (w <= 0 || h <= 0 || !PlaneFits(y, w, h) || !PlaneFits(c1, cw, ch) || !PlaneFits(c2, cw, ch)) {
        PCD_FAULT(PCD_FAULT_GEOMETRY);
        return 1;
    }
    // The sizes are set before any data arrives, so after a short read the planes still claim full
    // size and the caller has to look at the result.
    y.width = w;
    y.height = h;
    c1.width = c2.width = cw;
    c1.height = c2.height = ch;
    for (int i = 0; i < h / 2; ++i) {
        if (!PcdReadBytes(source, y.Row(2 * i), static_cast<size_t>(w)) ||
            !PcdReadBytes(source, y.Row(2 * i + 1), static_cast<size_t>(w)) ||
            !PcdReadBytes(source, c1.Row(i), static_cast<size_t>(cw)) ||
            !PcdReadBytes(source, c2.Row(i), static_cast<size_t>(cw)))
            return 1;
    }
    return 0;
}

void PcdUpsample2x(PcdPlane& plane) {
    const int n = plane.width, m = plane.height;
    if (n <= 0 || m <= 0) return;
    // The buffer must already have room for the doubled size, as nothing is reallocated here. When
    // it has not, the plane is left as it was.
    if (!PlaneFits(plane, 2 * n, 2 * m)) {
        PCD_FAULT(PCD_FAULT_GEOMETRY);
        return;
    }
    // Rows from the last to the first, so that no source row is overwritten before it is used;
    // each source row goes through a copy, as the doubled row covers it.
    std::vector<uint8_t> s(static_cast<size_t>(n));
    for (int i = m - 1; i >= 0; --i) {
        std::memcpy(s.data(), plane.Row(i), s.size());
        uint8_t* d = plane.Row(2 * i);
        for (int k = 0; k < n - 1; ++k) {
            d[2 * k] = s[k];
            // The odd column is the mean of its two neighbours, halves rounded up: 10 and 13 give
            // (10 + 13 + 1) >> 1 = 12.
            d[2 * k + 1] = static_cast<uint8_t>((s[k] + s[k + 1] + 1) >> 1);
        }
        // The last sample has no right neighbour, so it is repeated.
        d[2 * n - 2] = d[2 * n - 1] = s[n - 1];
    }
    // The even rows are complete now, and each odd row between two of them is filled from both.
    for (int i = 0; i + 1 < m; ++i) {
        const uint8_t* p = plane.Row(2 * i);
        const uint8_t* q = plane.Row(2 * i + 2);
        uint8_t* d = plane.Row(2 * i + 1);
        for (int k = 0; k < n - 1; ++k) {
            d[2 * k] = static_cast<uint8_t>((p[2 * k] + q[2 * k] + 1) >> 1);
            // Averages the four original samples rather than the rounded odd columns, so rounding
            // happens once: 10, 13, 20 and 21 give (64 + 2) >> 2 = 16.
            d[2 * k + 1] = static_cast<uint8_t>((p[2 * k] + p[2 * k + 2] + q[2 * k] + q[2 * k + 2] + 2) >> 2);
        }
        d[2 * n - 2] = static_cast<uint8_t>((p[2 * n - 2] + q[2 * n - 2] + 1) >> 1);
        d[2 * n - 1] = static_cast<uint8_t>((p[2 * n - 1] + q[2 * n - 1] + 1) >> 1);
    }
    // The last row has no row below it to average with, so it repeats the one above. This also
    // covers a plane of a single row.
    std::memcpy(plane.Row(2 * m - 1), plane.Row(2 * m - 2), static_cast<size_t>(2 * n));
    plane.width = 2 * n;
    plane.height = 2 * m;
}

void PcdYccToRgb(PcdPlane& y, PcdPlane& c1, PcdPlane& c2) {
    if (y.width != c1.width || y.width != c2.width || y.height != c1.height || y.height != c2.height) {
        PCD_FAULT(PCD_FAULT_GEOMETRY);
        return;
    }
    // Three planes of their own: no row overlaps another, nor the plane sizes.
    const int width = y.width, height = y.height;
    for (int row = 0; row < height; ++row) {
        uint8_t* __restrict py = y.Row(row);
        uint8_t* __restrict p1 = c1.Row(row);
        uint8_t* __restrict p2 = c2.Row(row);
        for (int x = 0; x < width; ++x) {
            // All three samples are read before any is written, since the results replace them in
            // the same planes.
            const int32_t l = kLuma * py[x], u = p1[x], v = p2[x];
            const int32_t r = l + kRedC2 * v + kRedBase;
            const int32_t g = l + kGreenC1 * u + kGreenC2 * v + kGreenBase;
            const int32_t b = l + kBlueC1 * u + kBlueBase;
            py[x] = ToByte(r);
            p1[x] = ToByte(g);
            p2[x] = ToByte(b);
        }
    }
}

int PcdReadOrientation(PcdSource& source) {
    uint8_t byte = 0;
    if (!PcdSeekSector(source, kSectorOrientation) || !PcdSkipBytes(source, kOrientationOffset) ||
        !PcdReadBytes(source, &byte, 1))
        return 0;
    // Only the low two bits count, so the result is 0 to 3. The source is left just past this
    // byte, still ahead of every stored image.
    return byte & 3;
}

// ---------------------------------------------------------------------------------------------
// The reader

namespace orv {

PackedDib PcdPlanesToDib(const PcdPlane& red, const PcdPlane& green, const PcdPlane& blue, int rotation) {
    const int w = red.width, h = red.height;
    if (w <= 0 || h <= 0 || green.width != w || blue.width != w || green.height != h || blue.height != h ||
        green.stride != red.stride || blue.stride != red.stride || !PlaneFits(red, w, h) || !PlaneFits(green, w, h) ||
        !PlaneFits(blue, w, h))
        return nullptr;
    const bool quarter = rotation == 1 || rotation == 3;
    // A quarter turn swaps the sides: 768 x 512 becomes 512 x 768.
    const int outW = quarter ? h : w, outH = quarter ? w : h;
    PackedDib dib = CreateDib(outW, outH, 24);
    if (!dib) return nullptr;
    uint8_t* bits = GetDibBits(dib.Data());
    const size_t rowBytes = DibRowBytes(outW, 24);
    // Source position of output pixel (ox, oy): sx = x0 + xPerCol * ox + xPerRow * oy, and the
    // same for sy; the three planes share one stride.
    const int64_t stride = int64_t(red.stride);
    int64_t x0 = 0, y0 = 0, xPerCol = 1, yPerCol = 0, xPerRow = 0, yPerRow = 1;
    switch (rotation) {
    case 1:  // a quarter turn counter-clockwise: row oy is column w - 1 - oy, read downwards
        // With w = 768, output pixel (0, 0) comes from source (767, 0) and (1, 0) from (767, 1).
        x0 = w - 1, xPerCol = 0, yPerCol = 1, xPerRow = -1, yPerRow = 0;
        break;
    case 2:
        x0 = w - 1, y0 = h - 1, xPerCol = -1, yPerRow = -1;
        break;
    case 3:  // a quarter turn clockwise: row oy is column oy, read upwards
        y0 = h - 1, xPerCol = 0, yPerCol = -1, xPerRow = 1, yPerRow = 0;
        break;
    default: break;
    }
    // The distance in the planes between neighbouring output pixels: 1 unturned, -1 for a half
    // turn, plus or minus one stride for a quarter turn.
    const int64_t step = yPerCol * stride + xPerCol;
    for (int oy = 0; oy < outH; ++oy) {
        // Bitmap rows are stored bottom-up, so the top output row goes to the end of the buffer.
        uint8_t* out = bits + rowBytes * static_cast<size_t>(outH - 1 - oy);
        // A signed index rather than a moving pointer: after the last pixel of a row read
        // backwards or upwards it may drop below 0, and it is not used then.
        int64_t at = (y0 + yPerRow * oy) * stride + x0 + xPerRow * oy;
        const uint8_t* r = red.data.data();
        const uint8_t* g = green.data.data();
        const uint8_t* b = blue.data.data();
        for (int ox = 0; ox < outW; ++ox, at += step, out += 3) {
            // A 24-bit bitmap stores blue first, then green, then red.
            out[0] = b[at];
            out[1] = g[at];
            out[2] = r[at];
        }
        FormatSetProgress(static_cast<uint64_t>(oy) + 1, static_cast<uint64_t>(outH));
    }
    return dib;
}

}  // namespace orv

PackedDib ReadPhotoCdFile(const std::filesystem::path& path) { return ReadPhotoCdFile(path, g_nPhotoCdSize); }

PackedDib ReadPhotoCdFile(const std::filesystem::path& path, int requestedSize) {
    ClearPcdFault();
    // Read once, so that the begin and end calls stay paired even if the setting changes during
    // the read; the guard below ends the progress on every return.
    const bool progress = g_bShowProgress;
    if (progress) BeginProgress(std::string());
    struct EndProgressOnExit {
        bool active;
        ~EndProgressOnExit() {
            if (active) EndProgress();
        }
    } progressGuard{progress};

    // The preferences store 0 to 3; anything else from a hand-edited setting takes the nearest.
    const int sizeIndex = std::clamp(requestedSize, 0, 3);

    PcdSource source;
    if (!source.Open(path)) return nullptr;
    // Every pack holds the three stored images whichever is read: one that ends before the
    // largest of them is complete was cut short, and no plane is made up for it.
    std::error_code error;
    const uint64_t fileSize = std::filesystem::file_size(path, error);
    if (error || fileSize < kBaseEnd) return nullptr;
    // Has to come before the image is sought, because sector 1 lies ahead of all the stored images
    // and seeking backwards is a fault.
    const int rotation = PcdReadOrientation(source);

    PcdPlane y, c1, c2;
    if (sizeIndex < 3) {
        const Resolution& res = kStoredResolutions[static_cast<size_t>(sizeIndex)];
        const PcdRegion region{res.width, res.height, 0, 0, res.width, res.height};
        // The chrominance planes get the full size although they are read at half of it, because
        // PcdUpsample2x doubles them in place.
        if (!PcdAllocPlane(y, static_cast<size_t>(res.width), res.height) ||
            !PcdAllocPlane(c1, static_cast<size_t>(res.width), res.height) ||
            !PcdAllocPlane(c2, static_cast<size_t>(res.width), res.height))
            return nullptr;
        if (!PcdSeekSector(source, res.sector) || PcdReadPlanes(source, region, 1, y, c1, c2) != 0) return nullptr;
        PcdUpsample2x(c1);
        PcdUpsample2x(c2);
    } else {
        const PcdRegion region{kPcdCorrectedWidth, kPcdCorrectedHeight, 0, 0, kPcdCorrectedWidth, kPcdCorrectedHeight};
        if (!PcdAllocPlane(y, kPcdCorrectedWidth, kPcdCorrectedHeight) ||
            !PcdAllocPlane(c1, kPcdCorrectedWidth, kPcdCorrectedHeight) ||
            !PcdAllocPlane(c2, kPcdCorrectedWidth, kPcdCorrectedHeight))
            return nullptr;
        if (!PcdSeekSector(source, kSectorBase) || PcdReadPlanes(source, region, -2, y, c1, c2) != 0) return nullptr;
        // Luminance goes from 768 to 1536 wide in one doubling, chrominance from 384 in two. The
        // corrections need the doubled luminance, so this precedes PcdDecodeResiduals.
        PcdUpsample2x(y);
        PcdUpsample2x(c1);
        PcdUpsample2x(c1);
        PcdUpsample2x(c2);
        PcdUpsample2x(c2);
        // Packs that end after the stored images have no corrections; once their sector has
        // begun, the table and the stream must be whole.
        if (fileSize > static_cast<uint64_t>(kSectorHuffman) * kPcdSectorSize) {
            PcdCodeTable table;
            if (!PcdSeekSector(source, kSectorHuffman)) return nullptr;
            PcdReadHuffmanTables(source, table);
            // A table cut short by an overlong code is still used if it has at least one entry.
            if (table.empty() || GetPcdLastFault() == PCD_FAULT_READ) return nullptr;
            if (!PcdSeekSector(source, kSectorResiduals)) return nullptr;
            PcdDecodeResiduals(source, table, y);
            // A failed read ends the decoding at once, so it is still the last fault here. Other
            // faults, such as an unknown code, do not reject the picture.
            if (GetPcdLastFault() == PCD_FAULT_READ) return nullptr;
        }
    }

    PcdYccToRgb(y, c1, c2);
    PackedDib dib = orv::PcdPlanesToDib(y, c1, c2, rotation);
    PcdFreePlane(y);
    PcdFreePlane(c1);
    PcdFreePlane(c2);
    return dib;
}

#undef PCD_FAULT
