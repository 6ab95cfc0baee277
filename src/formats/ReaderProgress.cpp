/*
 * Checks g_bShowProgress afresh at each call and narrows 64-bit counts to 32 bits.
 */
#include "formats/ReaderProgress.h"

#include "platform/core/StringTable.h"

namespace orv {

void FormatBeginProgress(const std::string& text) {
    if (g_bShowProgress) BeginProgress(text);
}

void FormatBeginProgressId(uint32_t stringId) {
    if (g_bShowProgress) BeginProgress(LoadString(stringId));
}

void FormatSetProgress(uint64_t done, uint64_t total) {
    // Halving both keeps their ratio: a total of 0x100000000 becomes 0x80000000 after one step.
    while (total > 0xFFFFFFFFu) {
        done >>= 1;
        total >>= 1;
    }
    if (g_bShowProgress) SetProgress(static_cast<uint32_t>(done), static_cast<uint32_t>(total));
}

void FormatEndProgress() {
    if (g_bShowProgress) EndProgress();
}

}  // namespace orv
