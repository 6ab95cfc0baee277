/*
 * Pins down the pattern language of MatchWildcard with a table of names and patterns, then checks
 * its speed on a hard pattern and the test for wildcard characters in IsWildcardPattern. Matching
 * covers the whole name and counts characters, not bytes.
 */
#include "util/Wildcard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Wildcard, Matching) {
    struct Case {
        const char* name;
        const char* pattern;
        bool ignoreCase;
        bool match;
    };
    // Some rules are easy to break. "*.*" also accepts names without a dot, while "*." accepts
    // only those. An unclosed bracket or a trailing backslash matches nothing, not even itself. A
    // hyphen is literal at the start of a set, but "[a-]" refuses even "a". In "abcbcd" the second
    // star of "*bc*d" has to take the second "bc".
    const Case cases[] = {
        {"readme", "*.*", false, true},
        {"read.me", "*.*", false, true},
        {"readme", "*.", false, true},
        {"read.me", "*.", false, false},
        {"ARROW.CUR", "*.cur", true, true},
        {"ARROW.CUR", "*.cur", false, false},
        {"ARROW.CUR", "[a-c]*", true, true},
        {"ARROW.CUR", "[a-c]*", false, false},
        {"abc", "a?c", false, true},
        {"ac", "a?c", false, false},
        {"x1", "[!0-9]*", false, true},
        {"1x", "[!0-9]*", false, false},
        {"1x", "[^0-9]*", false, false},
        {"*", "\\*", false, true},
        {"a", "\\*", false, false},
        {"a", "[abc", false, false},
        {"[abc", "[abc", false, false},
        {"a", "a\\", false, false},
        {"]", "[\\]]", false, true},
        {"-", "[-a]", false, true},
        {"x", "[a-]", false, false},
        {"-", "[a-]", false, false},
        {"a", "[a-]", false, false},
        {"", "", false, true},
        {"", "*", false, true},
        {"a", "", false, false},
        {"abcbcd", "*bc*d", false, true},
        {"abcbce", "*bc*d", false, false},
        {"aXbXc", "a*b*c", false, true},
        {"ab", "a**b", false, true},
        {"abc", "abc?", false, false},
        {"\xC3\x89t\xC3\xA9.cur", "\xC3\xA9t?.CUR", true, true},  // Été against été: U+00C9 folds
        {"\xC3\x89t\xC3\xA9.cur", "\xC3\xA9t?.CUR", false, false},
        {"\xC3\x97", "\xC3\xB7", true, false},  // multiplication and division signs stay apart
        {"\xC3\xA9", "?", false, true},         // one character, two bytes
        {"\xFF", "?", false, true},             // a stray byte is one character
        {"\xFF", "\xFE", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + c.pattern);
        EXPECT_EQ(MatchWildcard(c.name, c.pattern, c.ignoreCase), c.match);
    }
}

TEST(Wildcard, LongPatternsStayFast) {
    // Many stars against a long name: matching must neither explode nor recurse deeply.
    const std::string name(2000, 'a');
    std::string pattern;
    for (int i = 0; i < 200; ++i)
        pattern += "*a";
    pattern += "*b";
    // The name has no "b", so the match must fail. Trying every way to share 2000 letters among
    // 200 stars would practically never end.
    EXPECT_FALSE(MatchWildcard(name.c_str(), pattern.c_str(), false));
    EXPECT_TRUE(MatchWildcard((name + "b").c_str(), pattern.c_str(), false));
}

TEST(Wildcard, IsWildcardPattern) {
    EXPECT_TRUE(IsWildcardPattern("*.cur"));
    EXPECT_TRUE(IsWildcardPattern("a?"));
    EXPECT_TRUE(IsWildcardPattern("[ab]"));
    // The backslash makes the star an ordinary character, so this is a plain name.
    EXPECT_FALSE(IsWildcardPattern("\\*x"));
    EXPECT_FALSE(IsWildcardPattern("plain.cur"));
    EXPECT_FALSE(IsWildcardPattern(""));
}

}  // namespace
