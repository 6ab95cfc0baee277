#pragma once
// The maker's headline file: one headline a line, "date;title;number;other". Every length is
// bounded: the file, each line and the number of lines.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kNewsFileMax = 64 * 1024;
inline constexpr size_t kNewsLineMax = 1024;
inline constexpr size_t kNewsLinesMax = 200;
inline constexpr size_t kNewsUnreadMax = 200;

// The lines of a headline file (at most kNewsFileMax bytes of it are looked at): without their
// line ends, empty ones and control characters dropped, each cut to kNewsLineMax bytes (never
// inside a UTF-8 sequence), at most kNewsLinesMax of them.
std::vector<std::string> ParseNewsHeadlineLines(std::string_view data);

struct NewsHeadlineFields {
    std::string date, title, number, other;
};
// The four fields; a line with fewer has empty ones.
NewsHeadlineFields SplitNewsHeadline(std::string_view line);

// A headline's number: decimal with an optional sign, blanks around allowed; 0 for anything
// else, an empty text or a number outside 32 bits.
int32_t NewsHeadlineNumber(std::string_view field);

struct NewsUpdateResult {
    std::vector<uint32_t> unread;
    int32_t mostRecent = 0;
    bool newHeadlines = false;  // a number above the last seen one
};

// Numbers above `mostRecent` become unread (after the ones already unread, at most
// kNewsUnreadMax in all); the first update after the news question keeps only two unread.
NewsUpdateResult ApplyNewsHeadlines(const std::vector<std::string>& lines, int32_t mostRecent,
                                    std::vector<uint32_t> unread, bool firstAfterQuestion);
