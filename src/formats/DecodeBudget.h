#pragma once
// The one decoded-size budget of the image readers: how large a picture the bytes of a file can
// plausibly fill, and how much memory the decoded frames or layers of one file may take
// together. Readers check a header's sides against it before they allocate anything.

#include <cstdint>
#include <string>

namespace orv {

// Pixels any file may declare whatever its size (2048 x 2048): a small file with a large plain
// picture still opens quickly; beyond this the file's own bytes must be able to fill it.
constexpr uint64_t kFreeDecodedPixels = uint64_t{1} << 22;

// The most pixels one byte of stored data can yield, by kind of coding (best case, with a
// margin): plain 1-bit rows, PackBits-like runs of 128 bytes of 1-bit pixels, LZW with 12-bit
// codes of up to 4096 pixels each, deflate (1032:1 of 1-bit pixels), Huffman-coded JPEG
// (grey, one-bit DC code and end of block for each 64 pixels).
constexpr uint32_t kPixelsPerByteRaw = 8;
constexpr uint32_t kPixelsPerByteRle = 1024;
constexpr uint32_t kPixelsPerByteLzw = 4096;
constexpr uint32_t kPixelsPerByteDeflate = 8 * 1032;
constexpr uint32_t kPixelsPerByteJpeg = 512;

// The pixels a file of `fileBytes` may decode to when a byte yields at most `pixelsPerByte`.
uint64_t DecodedPixelBudget(uint64_t fileBytes, uint32_t pixelsPerByte);

// True when a width x height picture has positive sides within kMaxDibSide, fits a 32-bit
// bitmap within kMaxDibBytes and has no more pixels than DecodedPixelBudget allows. A picture
// refused here is too large, not a bad file: whoever opens it for the user says so, with its size.
bool PlausibleDecodedSize(int64_t width, int64_t height, uint64_t fileBytes, uint32_t pixelsPerByte);

// Memory all decoded frames (or layers) of one file may take together: frame and layer counts
// in headers are not trusted.
uint64_t DecodedFramesBudget(uint64_t fileBytes);

// What the user reads when only the first `read` of the `held` frames of the file at `path` fit
// that budget.
std::string FramesReadInPartText(const std::string& path, int read, int held);

}  // namespace orv
