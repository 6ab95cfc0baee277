/*
 * Turns the raw text of a headline file into clean lines, and such lines into an updated unread
 * list and highest seen number. ParseNewsHeadlineLines bounds and filters the text;
 * ApplyNewsHeadlines then splits each line and converts its number field. No state is kept here:
 * the caller passes in the previous values and gets the new ones in the result.
 */
#include "util/NewsHeadlines.h"

#include "util/TextFields.h"

#include <algorithm>
#include <charconv>

namespace {

// The length of `s` cut to at most `max` bytes without splitting a UTF-8 sequence.
size_t NewsCutLength(std::string_view s, size_t max) {
    if (s.size() <= max) return s.size();
    // Byte `max` is the first one cut off. While it is a continuation byte, the cut moves back to
    // the start of its character: with a two-byte character at 1023 and 1024 and a `max` of 1024,
    // the result is 1023.
    size_t n = max;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}

}  // namespace

std::vector<std::string> ParseNewsHeadlineLines(std::string_view data) {
    data = data.substr(0, std::min(data.size(), kNewsFileMax));
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < data.size() && lines.size() < kNewsLinesMax) {
        const size_t end = std::min(data.find('\n', pos), data.size());
        std::string line;
        // Carriage returns go with the other control characters, so CR LF files need no special
        // case. The unsigned cast keeps UTF-8 bytes from 0x80 up, which a signed char would make
        // negative.
        for (char ch : data.substr(pos, end - pos))
            if (static_cast<unsigned char>(ch) >= 0x20 && ch != 0x7F) line += ch;
        pos = end + 1;
        line.resize(NewsCutLength(line, kNewsLineMax));
        if (!line.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

NewsHeadlineFields SplitNewsHeadline(std::string_view line) {
    NewsHeadlineFields f;
    SplitFourFields(line, f.number, f.title, f.date, f.other);
    return f;
}

int32_t NewsHeadlineNumber(std::string_view field) {
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    // from_chars accepts a minus sign but not a plus sign, so the plus is removed first.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    int32_t n = 0;
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), n);
    if (field.empty() || ec != std::errc() || end != field.data() + field.size()) return 0;
    return n;
}

NewsUpdateResult ApplyNewsHeadlines(const std::vector<std::string>& lines, int32_t mostRecent,
                                    std::vector<uint32_t> unread, bool firstAfterQuestion) {
    NewsUpdateResult r;
    int32_t largest = 0;
    for (const std::string& line : lines) {
        const int32_t n = NewsHeadlineNumber(SplitNewsHeadline(line).number);
        // The comparison uses the old mostRecent throughout, so the order of lines does not
        // matter: with 10 and the numbers 12, 9, 11, both 12 and 11 become unread and the new
        // mostRecent is 12.
        if (n <= mostRecent) continue;
        // A full list drops the number, but it still counts for `largest` and so is not new again
        // next time.
        if (unread.size() < kNewsUnreadMax) unread.push_back(static_cast<uint32_t>(n));
        if (!r.newHeadlines || n > largest) largest = n;
        r.newHeadlines = true;
    }
    if (firstAfterQuestion && unread.size() > 2) unread.resize(2);
    r.unread = std::move(unread);
    r.mostRecent = r.newHeadlines ? largest : mostRecent;
    return r;
}
