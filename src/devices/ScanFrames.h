#pragma once
// Scanner frames into packed bitmaps. Everything the device announces is checked: the sides
// (1..30000), the bytes of a line against the pixels and the depth, and the data against the
// lines; formats other than one-pass grey (1 or 8 bits) and colour (8 bits) are refused.

#include <cstdint>
#include <string>
#include <vector>

#include "image/PackedDib.h"

inline constexpr int kScanSideMax = 30000;

enum ScanFrameFormat : int { kScanGray = 0, kScanRgb = 1 };

struct ScanFrameInfo {
    int format = kScanGray;
    int bytesPerLine = 0;
    int pixelsPerLine = 0;
    int lines = -1;  // -1: not known before the end (hand scanners)
    int depth = 8;
};

// The bytes a line needs at least; -1 for a format or depth that is refused.
int64_t ScanLineBytesNeeded(const ScanFrameInfo& info);
// Checks the announced frame; false with the reason.
bool CheckScanFrame(const ScanFrameInfo& info, std::string* why = nullptr);
// A 1-bit (black and white), 8-bit grey or 24-bit bitmap of the frame's whole lines; null when the
// frame is refused or the data does not hold a whole announced frame.
PackedDib ScanFrameToDib(const ScanFrameInfo& info, const std::vector<uint8_t>& data, std::string* why = nullptr);

// Resolution as a 16.16 fixed value, rounded half away from zero (150.5 → 0x00968000).
int32_t ScanFix32(double value);
