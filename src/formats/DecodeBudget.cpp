/*
 * Turns a file's length into limits on decoded pixels and frame memory, as saturating 64-bit
 * arithmetic without any stored state.
 */
#include "formats/DecodeBudget.h"

#include <algorithm>

#include "image/PackedDib.h"
#include "platform/core/StringTable.h"
#include "util/Texts.h"

namespace orv {

uint64_t DecodedPixelBudget(uint64_t fileBytes, uint32_t pixelsPerByte) {
    // Saturate rather than wrap for absurd inputs.
    const uint64_t cap = uint64_t{kMaxDibSide} * uint64_t{kMaxDibSide};
    // A rate of 0 is tested first so the division is never by zero; the budget then falls back to
    // kFreeDecodedPixels.
    const uint64_t filled = pixelsPerByte == 0 || fileBytes <= cap / pixelsPerByte ? fileBytes * pixelsPerByte : cap;
    return std::max(kFreeDecodedPixels, std::min(filled, cap));
}

bool PlausibleDecodedSize(int64_t width, int64_t height, uint64_t fileBytes, uint32_t pixelsPerByte) {
    // Zero and negative sides must leave here, before the casts to unsigned would make them huge.
    if (width <= 0 || height <= 0 || width > kMaxDibSide || height > kMaxDibSide) return false;
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    return pixels * 4 <= kMaxDibBytes && pixels <= DecodedPixelBudget(fileBytes, pixelsPerByte);
}

uint64_t DecodedFramesBudget(uint64_t fileBytes) {
    // The floor of 256 MiB holds up to 4 MiB of file; 10 MiB gives 640 MiB.
    return std::max<uint64_t>(uint64_t{256} << 20, uint64_t{64} * fileBytes);
}

std::string FramesReadInPartText(const std::string& path, int read, int held) {
    constexpr uint32_t kMsgFramesReadInPart = 64083;
    return FormatText(LoadString(kMsgFramesReadInPart), {std::to_string(read), std::to_string(held), path});
}

}  // namespace orv
