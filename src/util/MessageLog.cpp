/*
 * Builds log lines from plain text, string-table entries or formats and keeps them in one shared
 * list. The adding functions differ only in where the text comes from and which prefix it gets;
 * each ends in AddLine, the one place that appends. Texts are loaded, filled in and prefixed
 * before AddLine takes the lock, so other threads wait only for the append itself. The reading and
 * clearing functions take the same lock.
 */
#include "util/MessageLog.h"

#include <mutex>

#include "platform/core/StringTable.h"

namespace {

constexpr uint32_t IDS_LOG_ERROR_PREFIX = 55236;
constexpr uint32_t IDS_LOG_WARNING_PREFIX = 55928;

// Guards g_logLines. It is not recursive, so code that holds it must not call AddLine or another
// function here that locks it.
std::mutex g_logMutex;
std::vector<std::string> g_logLines;

void AddLine(std::string line) {
    std::lock_guard lock(g_logMutex);
    g_logLines.push_back(std::move(line));
}

// The prefix goes in front of the filled-in text, so a prefix is never taken for a format.
std::string Prefixed(uint32_t prefixId, std::string_view text) {
    std::string line = orv::LoadString(prefixId);
    line += text;
    return line;
}

}  // namespace

namespace orv {
std::string SubstituteStrings(std::string_view format, std::string_view a, std::string_view b,
                              std::string_view c, std::string_view d) {
    const std::string_view args[4] = {a, b, c, d};
    size_t next = 0;
    std::string out;
    // Each argument is used at most once, so this sum is an upper bound and the loop never has to
    // grow the string.
    out.reserve(format.size() + a.size() + b.size() + c.size() + d.size());
    for (size_t i = 0; i < format.size(); ++i) {
        // A '%' as the last character has no partner to test and is copied like ordinary text.
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == 's') {
                // A fifth or later "%s" is removed from the output and puts nothing in its place.
                if (next < 4) out += args[next];
                ++next;
                ++i;
                continue;
            }
            // Both characters are consumed together, so "%%s" gives the text "%s" and takes no
            // argument.
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}
}  // namespace orv

void AddMessageLogLine(std::string_view text) { AddLine(std::string(text)); }

void AddMessageLogLineId(uint32_t id) { AddLine(orv::LoadString(id)); }

void AddMessageLogFormat(std::string_view format, std::string_view a, std::string_view b,
                         std::string_view c, std::string_view d) {
    AddLine(orv::SubstituteStrings(format, a, b, c, d));
}

void AddMessageLogFormatId(uint32_t id, std::string_view a, std::string_view b, std::string_view c,
                           std::string_view d) {
    AddLine(orv::SubstituteStrings(orv::LoadString(id), a, b, c, d));
}

void AddErrorLine(std::string_view text) { AddLine(Prefixed(IDS_LOG_ERROR_PREFIX, text)); }

void AddErrorLineId(uint32_t id) { AddLine(Prefixed(IDS_LOG_ERROR_PREFIX, orv::LoadString(id))); }

void AddErrorFormat(std::string_view format, std::string_view a, std::string_view b, std::string_view c,
                    std::string_view d) {
    AddLine(Prefixed(IDS_LOG_ERROR_PREFIX, orv::SubstituteStrings(format, a, b, c, d)));
}

void AddErrorFormatId(uint32_t id, std::string_view a, std::string_view b, std::string_view c,
                      std::string_view d) {
    AddLine(Prefixed(IDS_LOG_ERROR_PREFIX, orv::SubstituteStrings(orv::LoadString(id), a, b, c, d)));
}

void AddWarningLine(std::string_view text) { AddLine(Prefixed(IDS_LOG_WARNING_PREFIX, text)); }

void AddWarningLineId(uint32_t id) { AddLine(Prefixed(IDS_LOG_WARNING_PREFIX, orv::LoadString(id))); }

void AddWarningFormat(std::string_view format, std::string_view a, std::string_view b,
                      std::string_view c, std::string_view d) {
    AddLine(Prefixed(IDS_LOG_WARNING_PREFIX, orv::SubstituteStrings(format, a, b, c, d)));
}

void AddWarningFormatId(uint32_t id, std::string_view a, std::string_view b, std::string_view c,
                        std::string_view d) {
    AddLine(Prefixed(IDS_LOG_WARNING_PREFIX, orv::SubstituteStrings(orv::LoadString(id), a, b, c, d)));
}

void ClearMessageLog() {
    std::lock_guard lock(g_logMutex);
    g_logLines.clear();
}

// The answer may be outdated once the lock is released, because another thread can add a line at
// that moment.
bool IsMessageLogEmpty() {
    std::lock_guard lock(g_logMutex);
    return g_logLines.empty();
}

std::vector<std::string> GetMessageLogLines() {
    std::lock_guard lock(g_logMutex);
    return g_logLines;
}

std::vector<std::string> TakeMessageLog() {
    std::lock_guard lock(g_logMutex);
    std::vector<std::string> lines;
    // Swapping under a single lock means a line added by another thread is either in the returned
    // list or in the new, empty one. Separate calls to GetMessageLogLines and ClearMessageLog
    // could lose a line added between them.
    lines.swap(g_logLines);
    return lines;
}
