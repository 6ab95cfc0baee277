#include "util/Wildcard.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Bytes that are not part of a valid UTF-8 sequence become code points no real character has,
// so that they still match only themselves.
constexpr char32_t kInvalidByteBase = 0x110000;

std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto b0 = static_cast<uint8_t>(text[i]);
        size_t len = 0;
        char32_t cp = 0;
        char32_t min = 0;
        if (b0 < 0x80) {
            len = 1;
            cp = b0;
        } else if ((b0 & 0xE0) == 0xC0) {
            len = 2;
            cp = b0 & 0x1F;
            min = 0x80;
        } else if ((b0 & 0xF0) == 0xE0) {
            len = 3;
            cp = b0 & 0x0F;
            min = 0x800;
        } else if ((b0 & 0xF8) == 0xF0) {
            len = 4;
            cp = b0 & 0x07;
            min = 0x10000;
        }
        bool valid = len != 0 && i + len <= text.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const auto b = static_cast<uint8_t>(text[i + k]);
            valid = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        valid = valid && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!valid) {
            out.push_back(kInvalidByteBase + b0);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

char32_t FoldChar(char32_t c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return c + 32;
    return c;
}

// Over decoded code points, or straight over the bytes when both texts are ASCII (no copies:
// searches match every file name they meet).
template <class Text>
class Matcher {
public:
    Matcher(Text pattern, Text name, bool ignoreCase)
        : m_pat(std::move(pattern)), m_name(std::move(name)), m_ignoreCase(ignoreCase) {}

    // Glob matching with backtracking to the last "*" only: once the part after a "*" cannot be
    // matched at any later position, no earlier "*" can help either.
    bool Run() const {
        size_t p = 0;
        size_t s = 0;
        size_t starP = npos;
        size_t starS = 0;
        while (true) {
            if (p < m_pat.size() && m_pat[p] == '*') {
                while (p < m_pat.size() && m_pat[p] == '*')
                    ++p;
                if (p == m_pat.size())
                    return true;
                starP = p;
                starS = s;
                continue;
            }
            if (p == m_pat.size() && s == m_name.size())
                return true;
            size_t nextP = 0;
            if (p < m_pat.size() && s < m_name.size() && StepOne(p, s, nextP)) {
                p = nextP;
                ++s;
                continue;
            }
            if (starP == npos || starS >= m_name.size())
                return false;
            p = starP;
            s = ++starS;
        }
    }

private:
    static constexpr size_t npos = static_cast<size_t>(-1);

    char32_t Fold(char32_t c) const { return m_ignoreCase ? FoldChar(c) : c; }

    // Matches the pattern element at p (not "*") against the name character at s; on success
    // sets nextP to the element after it.
    bool StepOne(size_t p, size_t s, size_t& nextP) const {
        const char32_t c = m_name[s];
        switch (m_pat[p]) {
        case '?':
            nextP = p + 1;
            return true;
        case '[':
            return MatchClass(p, c, nextP);
        case '\\':
            if (p + 1 >= m_pat.size())
                return false;
            nextP = p + 2;
            return Fold(m_pat[p + 1]) == Fold(c);
        default:
            nextP = p + 1;
            return Fold(m_pat[p]) == Fold(c);
        }
    }

    bool MatchClass(size_t p, char32_t c, size_t& nextP) const {
        size_t i = p + 1;
        bool negated = false;
        if (i < m_pat.size() && (m_pat[i] == '!' || m_pat[i] == '^')) {
            negated = true;
            ++i;
        }
        // The class ends at the first "]" that no backslash escapes.
        size_t end = i;
        while (end < m_pat.size() && m_pat[end] != ']') {
            if (m_pat[end] == '\\')
                ++end;
            ++end;
        }
        if (end >= m_pat.size())
            return false;
        const char32_t fc = Fold(c);
        bool member = false;
        size_t k = i;
        while (k < end && !member) {
            char32_t first = m_pat[k];
            if (first == '\\' && k + 1 < end)
                first = m_pat[++k];
            ++k;
            if (k < end && m_pat[k] == '-') {
                ++k;
                if (k >= end)
                    break;  // "x-" at the end: neither x nor "-" is a member
                char32_t last = m_pat[k];
                if (last == '\\' && k + 1 < end)
                    last = m_pat[++k];
                ++k;
                member = fc >= Fold(first) && fc <= Fold(last);
            } else {
                member = fc == Fold(first);
            }
        }
        nextP = end + 1;
        return member != negated;
    }

    Text m_pat;
    Text m_name;
    bool m_ignoreCase;
};

}  // namespace

bool MatchWildcard(const char* name, const char* pattern, bool ignoreCase) {
    if (name == nullptr || pattern == nullptr)
        return false;
    std::string_view pat(pattern);
    const std::string_view nm(name);
    if (pat.ends_with("*.*")) {
        pat.remove_suffix(2);
    } else if (pat.ends_with("*.")) {
        if (nm.find('.') != std::string_view::npos)
            return false;
        pat.remove_suffix(1);
    }
    const auto ascii = [](std::string_view t) {
        for (const char c : t)
            if (static_cast<uint8_t>(c) >= 0x80)
                return false;
        return true;
    };
    if (ascii(pat) && ascii(nm))
        return Matcher<std::string_view>(pat, nm, ignoreCase).Run();
    return Matcher<std::vector<char32_t>>(DecodeUtf8(pat), DecodeUtf8(nm), ignoreCase).Run();
}

bool IsWildcardPattern(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\')
            ++i;
        else if (c == '?' || c == '*' || c == '[')
            return true;
    }
    return false;
}
