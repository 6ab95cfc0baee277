/*
 * Checks the layout a scanner announces for a page and turns the raw lines into a bottom-up
 * bitmap. ScanFrameToDib runs CheckScanFrame itself, which takes the smallest legal line length
 * from ScanLineBytesNeeded, so the copying loops can rely on tested sizes. A refusal yields false
 * or an empty bitmap, with the reason in `why` if given.
 */
#include "devices/ScanFrames.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool ScanRefuse(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

}  // namespace

int64_t ScanLineBytesNeeded(const ScanFrameInfo& f) {
    // One-bit pixels are rounded up to whole bytes: 2481 pixels need (2481 + 7) / 8 = 311. The
    // sums are 64-bit because the width has not been checked yet.
    if (f.format == kScanGray && f.depth == 1) return (int64_t(f.pixelsPerLine) + 7) / 8;
    if (f.format == kScanGray && f.depth == 8) return f.pixelsPerLine;
    if (f.format == kScanRgb && f.depth == 8) return int64_t(f.pixelsPerLine) * 3;
    return -1;
}

bool CheckScanFrame(const ScanFrameInfo& f, std::string* why) {
    if (ScanLineBytesNeeded(f) < 0) return ScanRefuse(why, "unknown format or depth");
    if (f.pixelsPerLine < 1 || f.pixelsPerLine > kScanSideMax) return ScanRefuse(why, "width out of range");
    if (f.lines == 0 || f.lines < -1 || f.lines > kScanSideMax) return ScanRefuse(why, "height out of range");
    // Lines may be longer than the pixels need, since devices pad them, but never shorter.
    if (f.bytesPerLine < ScanLineBytesNeeded(f) || f.bytesPerLine > 4 * kScanSideMax)
        return ScanRefuse(why, "line bytes do not match the pixels");
    return true;
}

PackedDib ScanFrameToDib(const ScanFrameInfo& f, const std::vector<uint8_t>& data, std::string* why) {
    if (!CheckScanFrame(f, why)) return {};
    const size_t lineBytes = size_t(f.bytesPerLine);
    const size_t whole = data.size() / lineBytes;
    // A height of -1 is taken from the data, ignoring an unfinished last line: 10050 bytes at 100
    // a line give 100 lines.
    const int lines = f.lines == -1 ? int(std::min<size_t>(whole, kScanSideMax)) : f.lines;
    if (lines < 1 || whole < size_t(lines)) {
        ScanRefuse(why, "fewer lines than announced");
        return {};
    }
    const int bits = f.format == kScanRgb ? 24 : f.depth;
    PackedDib dib = CreateDib(f.pixelsPerLine, lines, uint16_t(bits));
    if (!dib) {
        ScanRefuse(why, "out of memory");
        return {};
    }
    uint8_t* header = dib.Data();
    // The colour table follows the 40-byte header, four bytes an entry; 24-bit images have none.
    uint8_t* table = header + 40;
    const int colors = bits == 1 ? 2 : bits == 8 ? 256 : 0;
    for (int i = 0; i < colors; ++i) {
        const uint8_t v = uint8_t(bits == 1 ? i * 255 : i);
        table[i * 4] = table[i * 4 + 1] = table[i * 4 + 2] = v;
        table[i * 4 + 3] = 0;
    }
    uint8_t* bitsStart = table + colors * 4;
    const size_t rowBytes = DibRowBytes(f.pixelsPerLine, bits);
    const size_t need = size_t(ScanLineBytesNeeded(f));
    for (int y = 0; y < lines; ++y) {
        const uint8_t* src = data.data() + size_t(y) * lineBytes;
        uint8_t* dst = bitsStart + size_t(lines - 1 - y) * rowBytes;  // bottom-up
        if (bits == 24) {
            for (int x = 0; x < f.pixelsPerLine; ++x) {
                // The scanner sends red first, the bitmap stores blue first.
                dst[x * 3] = src[x * 3 + 2];
                dst[x * 3 + 1] = src[x * 3 + 1];
                dst[x * 3 + 2] = src[x * 3];
            }
        } else if (bits == 1) {
            // The scanner's 1 is black; the bitmap's index 0 is.
            for (size_t i = 0; i < need; ++i) dst[i] = uint8_t(~src[i]);
            // Inverting also set the unused bits at the end of the row. For 2481 pixels one bit is
            // used, and the mask 0x80 clears the other seven.
            if (f.pixelsPerLine % 8) dst[need - 1] &= uint8_t(0xFF << (8 - f.pixelsPerLine % 8));
        } else {
            std::memcpy(dst, src, need);
        }
    }
    return dib;
}

// 16.16 fixed point: 62.5 becomes 4096000.
int32_t ScanFix32(double value) { return int32_t(std::lround(value * 65536.0)); }
