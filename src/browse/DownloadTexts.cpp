/*
 * Turns the numbers of a running download into the texts of its progress window. The caller feeds
 * DownloadProgressTexts::Update the byte count and the clock. Update keeps the last percentage and
 * the last rate sample between calls, and builds a text when its value is due, through the size,
 * time and rate helpers. Wording comes from the string table, numbers from snprintf or to_string.
 */
#include "browse/DownloadTexts.h"

#include <cstdio>

#include "platform/core/StringTable.h"
#include "util/Texts.h"

std::string FillDownloadText(std::string_view format, std::initializer_list<std::string_view> args) {
    return orv::FillNumberedText(format, args);
}

namespace {
std::string DownloadNumber(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}
}  // namespace

std::string DownloadSizeText(int64_t bytes) {
    // The views in the argument list point at temporary strings, which live until the end of this
    // full expression; keeping the list for later would leave them dangling.
    if (bytes < 1024) return FillDownloadText(orv::LoadString(56016), {std::to_string(bytes)});
    if (bytes < 1048576)
        return FillDownloadText(orv::LoadString(56017), {DownloadNumber("%0.1f", static_cast<double>(bytes) / 1024)});
    return FillDownloadText(orv::LoadString(56018), {DownloadNumber("%0.2f", static_cast<double>(bytes) / 1048576)});
}

std::string DownloadTimeLeftText(int64_t seconds) {
    if (seconds < 60) return FillDownloadText(orv::LoadString(56013), {std::to_string(seconds)});
    const int64_t minutes = seconds / 60, rest = seconds % 60;
    if (rest == 0) return FillDownloadText(orv::LoadString(56014), {std::to_string(minutes)});
    return FillDownloadText(orv::LoadString(56015), {std::to_string(minutes), std::to_string(rest)});
}

std::string DownloadRateText(double bytesPerMs) {
    // One byte per millisecond counts as one KB per second, so 0.5 is shown as 512 bytes.
    if (bytesPerMs < 1.0) return FillDownloadText(orv::LoadString(56020), {DownloadNumber("%0.0f", bytesPerMs * 1024)});
    return FillDownloadText(orv::LoadString(56021), {DownloadNumber(bytesPerMs < 10.0 ? "%0.2f" : "%0.0f", bytesPerMs)});
}

std::string DownloadDisplayName(std::string_view object) {
    size_t cut = object.rfind('/');
    // A backslash counts when there is no '/' at all.
    if (cut == std::string_view::npos) cut = object.rfind('\\');
    if (cut == std::string_view::npos || object.size() < 2) return std::string(object);
    return std::string(object.substr(cut + 1));
}

bool DownloadProgressTexts::Update(int64_t received, int64_t nowMs, std::string_view displayName) {
    caption.clear();
    rate.clear();
    timeLeft.clear();
    percent = -1;
    if (total > 0) {
        const int p = static_cast<int>(static_cast<double>(received) * 100.0 / static_cast<double>(total));
        // lastPercent starts at 0, so a caption first appears at 1 percent.
        if (p != lastPercent) {
            lastPercent = percent = p;
            caption = FillDownloadText(orv::LoadString(56010), {std::to_string(p), displayName});
        }
    }
    if (nowMs - lastRateMs > 1000) {
        const double bytesPerMs = static_cast<double>(received - lastRateBytes) / static_cast<double>(nowMs - lastRateMs);
        rate = DownloadRateText(bytesPerMs);
        lastRateMs = nowMs;
        lastRateBytes = received;
        if (total > 0 && received > startBytes) {
            // Average time per byte since the start, times the bytes still to come: 500000 of
            // 2000000 bytes in 2000 ms leaves 6 seconds.
            const int64_t left = static_cast<int64_t>(static_cast<double>(nowMs - startMs) /
                                                      static_cast<double>(received - startBytes) *
                                                      static_cast<double>(total - received) / 1000.0);
            const std::string sizes =
                FillDownloadText(orv::LoadString(56012), {DownloadSizeText(received), DownloadSizeText(total)});
            timeLeft = FillDownloadText(orv::LoadString(56019), {DownloadTimeLeftText(left), sizes});
        }
    }
    return percent >= 0 || !rate.empty();
}
