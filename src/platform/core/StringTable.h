#pragma once
// The program's string table: id to text. The built-in English table is compiled from
// res/strings/*.txt; an interface-language pack, when loaded, is asked first.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace orv {

namespace detail {
struct BuiltinString {
    uint32_t id;
    const char* text;
};
}  // namespace detail

// Answers a string id from a language pack, or nullopt to fall back to the built-in text.
using StringOverride = std::function<std::optional<std::string>(uint32_t id)>;

// Installs (or, with an empty function, removes) the language pack's lookup.
void SetStringOverride(StringOverride lookup);

// The text of a string id (UTF-8); empty when neither the pack nor the built-in table has it.
std::string LoadString(uint32_t id);

// A message's text: its table entry may begin with a short title and a "|", which is never
// shown. Names go into what this returns, so that a "|" of theirs stays.
std::string LoadMessageText(uint32_t id);

// True when the id exists in the built-in table or the pack.
bool HasString(uint32_t id);

// Parses string-table text as the built-in table is written: one "id<TAB>text" a line, UTF-8,
// escapes \n, \t and \\, blank lines and lines starting with '#' skipped. Malformed lines are
// skipped too (a language pack is outside input); a later duplicate id replaces the earlier one.
std::map<uint32_t, std::string> ParseStringTableText(std::string_view text);

}  // namespace orv
