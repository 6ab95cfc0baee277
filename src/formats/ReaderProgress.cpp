#include "formats/ReaderProgress.h"

#include "platform/core/StringTable.h"

bool g_bShowProgress = true;

namespace orv {
namespace {
ProgressSink& Sink() {
    static ProgressSink sink;
    return sink;
}
}  // namespace

void SetFormatProgressSink(ProgressSink sink) { Sink() = std::move(sink); }

void FormatBeginProgress(const std::string& text) {
    if (g_bShowProgress && Sink().begin) Sink().begin(text);
}

void FormatBeginProgressId(uint32_t stringId) {
    if (g_bShowProgress && Sink().begin) Sink().begin(LoadString(stringId));
}

void FormatSetProgress(uint64_t done, uint64_t total) {
    // The bar computes done x length in 32 bits: scale large counts down first.
    while (total > 0xFFFFFFu / 4) {
        done >>= 1;
        total >>= 1;
    }
    if (g_bShowProgress && Sink().set) Sink().set(static_cast<uint32_t>(done), static_cast<uint32_t>(total));
}

void FormatEndProgress() {
    if (g_bShowProgress && Sink().end) Sink().end();
}

}  // namespace orv
