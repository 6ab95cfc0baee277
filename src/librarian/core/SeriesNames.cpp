/*
 * Trims the base name once, then numbers it from 1 through SeriesName.
 */
#include "librarian/core/SeriesNames.h"

#include "browse/ExplorerFileOps.h"

std::vector<std::string> CursorSeriesNames(const std::string& base, bool addZeros, size_t count) {
    const size_t start = base.find_first_not_of(" \t\r\n\f\v");
    const std::string trimmed = start == std::string::npos ? std::string() : base.substr(start);
    std::vector<std::string> names(count);
    // The vector already has its full size, so a blank base still yields count empty names.
    if (trimmed.empty()) return names;
    const int width = addZeros ? SeriesWidth(count) : 0;
    for (size_t k = 0; k < count; ++k) names[k] = SeriesName(trimmed, width, static_cast<int>(k + 1));
    return names;
}
