#pragma once
// Matching file names against wildcard patterns ("*", "?", "[a-z]", "[!0-9]", "\" escapes), as
// the File Selection commands and the searches use them. Names and patterns are UTF-8 and are
// matched character by character; invalid bytes stand for themselves.

#include <string>
#include <string_view>

// True when the whole name matches the whole pattern. A pattern ending in "*.*" matches names
// with or without a dot; one ending in "*." only names without a dot. With ignoreCase the
// capital letters A-Z and U+00C0 to U+00DE (except U+00D7) match their small forms.
bool MatchWildcard(const char* name, const char* pattern, bool ignoreCase);

// True when the text holds a "?", "*" or "[" that no backslash makes ordinary.
bool IsWildcardPattern(std::string_view text);
