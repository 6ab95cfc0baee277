/*
 * Finds texts by id, asking an installable override first and a sorted built-in array second. The
 * override is read under a shared lock and replaced under an exclusive one, while the built-in
 * array is constant and needs no lock. The parser is independent of both: it turns table text into
 * a map and hands it back without installing it.
 */
#include "platform/core/StringTable.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

namespace orv {
namespace detail {
extern const BuiltinString kBuiltinStrings[];
extern const unsigned kBuiltinStringCount;
}  // namespace detail

namespace {
std::shared_mutex g_overrideMutex;
StringOverride g_override;

// The binary search needs kBuiltinStrings in ascending id order; an entry out of place could be
// missed.
const char* FindBuiltin(uint32_t id) {
    const auto* begin = detail::kBuiltinStrings;
    const auto* end = begin + detail::kBuiltinStringCount;
    const auto* it = std::lower_bound(begin, end, id,
                                      [](const detail::BuiltinString& s, uint32_t v) { return s.id < v; });
    return (it != end && it->id == id) ? it->text : nullptr;
}

// The lookup runs under the shared lock, so it must not call back into LoadString, HasString or
// SetStringOverride.
std::optional<std::string> FromOverride(uint32_t id) {
    std::shared_lock lock(g_overrideMutex);
    if (!g_override) return std::nullopt;
    return g_override(id);
}
}  // namespace

void SetStringOverride(StringOverride lookup) {
    std::unique_lock lock(g_overrideMutex);
    g_override = std::move(lookup);
}

std::string LoadString(uint32_t id) {
    // Tests for an answer, not for text: an empty string from the override wins over the built-in
    // entry.
    if (auto text = FromOverride(id)) return *text;
    const char* builtin = FindBuiltin(id);
    return builtin ? std::string(builtin) : std::string();
}

std::string LoadMessageText(uint32_t id) {
    std::string text = LoadString(id);
    // Only the first bar counts: "Title|a|b" becomes "a|b", and a text without one is returned
    // whole.
    const size_t bar = text.find('|');
    if (bar != std::string::npos) text.erase(0, bar + 1);
    return text;
}

std::map<uint32_t, std::string> ParseStringTableText(std::string_view text) {
    std::map<uint32_t, std::string> table;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t tab = line.find('\t');
        // The tab's position is the id's length; ten characters are enough for 4294967295 and
        // cannot overflow the 64-bit sum below.
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos || tab == 0 || tab > 10) continue;
        uint64_t id = 0;
        bool digits = true;
        for (char c : line.substr(0, tab)) {
            if (c < '0' || c > '9') digits = false;
            else id = id * 10 + static_cast<uint64_t>(c - '0');
        }
        if (!digits || id > UINT32_MAX) continue;
        std::string value;
        const std::string_view raw = line.substr(tab + 1);
        for (size_t i = 0; i < raw.size(); ++i) {
            // An unknown escape keeps its backslash, and a lone backslash at the end of the line
            // is copied as it is.
            if (raw[i] == '\\' && i + 1 < raw.size()) {
                const char n = raw[++i];
                if (n == 'n') value += '\n';
                else if (n == 't') value += '\t';
                else if (n == '\\') value += '\\';
                else value += '\\', value += n;
            } else {
                value += raw[i];
            }
        }
        table[static_cast<uint32_t>(id)] = std::move(value);
    }
    return table;
}

// Also true for an entry whose text is empty, which LoadString's result cannot tell from a missing
// one.
bool HasString(uint32_t id) {
    return FromOverride(id).has_value() || FindBuiltin(id) != nullptr;
}

}  // namespace orv
