#pragma once
// The process-wide message log: a long operation (the package compilation) collects its errors and
// warnings here as lines of text, and the interface shows them once the operation has ended.
//
// Format texts take up to four arguments: each "%s", left to right, takes the next of a, b, c, d
// ("%%" stands for one "%"). Substitution is one pass over the format, so an argument is never
// read as a format itself, and any other "%" sequence is kept as it stands. Every function may be
// called from any thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

void AddMessageLogLine(std::string_view text);
void AddMessageLogLineId(uint32_t id);
void AddMessageLogFormat(std::string_view format, std::string_view a = {}, std::string_view b = {},
                         std::string_view c = {}, std::string_view d = {});
void AddMessageLogFormatId(uint32_t id, std::string_view a = {}, std::string_view b = {},
                           std::string_view c = {}, std::string_view d = {});

// "[ERROR]: " (string 55236) in front.
void AddErrorLine(std::string_view text);
void AddErrorLineId(uint32_t id);
void AddErrorFormat(std::string_view format, std::string_view a = {}, std::string_view b = {},
                    std::string_view c = {}, std::string_view d = {});
void AddErrorFormatId(uint32_t id, std::string_view a = {}, std::string_view b = {},
                      std::string_view c = {}, std::string_view d = {});

// "[WARNING]: " (string 55928) in front.
void AddWarningLine(std::string_view text);
void AddWarningLineId(uint32_t id);
void AddWarningFormat(std::string_view format, std::string_view a = {}, std::string_view b = {},
                      std::string_view c = {}, std::string_view d = {});
void AddWarningFormatId(uint32_t id, std::string_view a = {}, std::string_view b = {},
                        std::string_view c = {}, std::string_view d = {});

void ClearMessageLog();
bool IsMessageLogEmpty();
// A copy of the lines, in the order they were added.
std::vector<std::string> GetMessageLogLines();
// The lines, and the log emptied, in one step (for showing the log once and then forgetting it).
std::vector<std::string> TakeMessageLog();

namespace orv {
// The "%s" substitution of the log's format functions.
std::string SubstituteStrings(std::string_view format, std::string_view a, std::string_view b,
                              std::string_view c, std::string_view d);
}  // namespace orv
