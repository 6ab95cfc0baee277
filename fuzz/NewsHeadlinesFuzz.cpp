// The headline file reader on arbitrary bytes: every line within its bounds, every number taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "util/NewsHeadlines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> lines = ParseNewsHeadlineLines(text);
    if (lines.size() > kNewsLinesMax) abort();
    for (const std::string& line : lines) {
        if (line.empty() || line.size() > kNewsLineMax) abort();
        (void)NewsHeadlineNumber(SplitNewsHeadline(line).number);
    }
    const NewsUpdateResult r = ApplyNewsHeadlines(lines, 0, {}, size % 2 == 0);
    if (r.unread.size() > kNewsUnreadMax || (size % 2 == 0 && r.unread.size() > 2)) abort();
    return 0;
}
