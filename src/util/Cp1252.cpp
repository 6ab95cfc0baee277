#include "util/Cp1252.h"

#include <algorithm>
#include <cstdint>

namespace {

// Code points of the bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

int ToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when the bytes there are not a
// valid, shortest-form sequence of a Unicode scalar value.
size_t DecodeUtf8(std::string_view s, size_t i, char32_t& cp) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    uint8_t b0 = byte(i);
    size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (s.size() - i < len) return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The length of the start of `s` that holds whole characters only, at most `limit` bytes and
// `maxChars` characters; `valid` is false when a byte that cannot start or continue a character
// comes before the end.
size_t WholeCharacters(std::string_view s, size_t limit, size_t maxChars, bool& valid) {
    valid = true;
    size_t i = 0;
    for (size_t chars = 0; i < s.size() && chars < maxChars; ++chars) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(s, i, cp);
        if (len == 0) {
            // Only a sequence cut off by the end of the text is forgiven.
            valid = s.size() - i < 4 && (static_cast<uint8_t>(s[i]) & 0xC0) == 0xC0 &&
                    DecodeUtf8(std::string(s.substr(i)) + "\x80\x80\x80", 0, cp) != 0;
            break;
        }
        if (len > limit - i) break;
        i += len;
    }
    return std::min(i, limit);
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char ch : cp1252) {
        auto b = static_cast<uint8_t>(ch);
        AppendUtf8(out, (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : static_cast<char32_t>(b));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        int b = ToCp1252(cp);
        out += (b < 0) ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

std::string Utf8ToWindowsText(std::string_view utf8, size_t limit) {
    std::string narrow = Utf8ToCp1252(utf8);
    if (Cp1252ToUtf8(narrow) == utf8 && !narrow.starts_with(kUtf8Mark)) {
        if (narrow.size() > limit) narrow.resize(limit);
        return narrow;
    }
    if (limit <= kUtf8Mark.size()) return {};
    std::string wide;
    wide.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(utf8, i, cp);
        wide += len == 0 ? std::string_view("?") : utf8.substr(i, len);
        i += len == 0 ? 1 : len;
    }
    bool valid = true;
    wide.resize(WholeCharacters(wide, limit - kUtf8Mark.size(), std::string_view::npos, valid));
    return std::string(kUtf8Mark) + wide;
}

std::string WindowsTextToUtf8(std::string_view stored, size_t maxChars) {
    if (stored.starts_with(kUtf8Mark)) {
        const std::string_view wide = stored.substr(kUtf8Mark.size());
        bool valid = true;
        const size_t length = WholeCharacters(wide, wide.size(), maxChars, valid);
        if (valid) return std::string(wide.substr(0, length));
    }
    // One byte per character in the code page.
    return Cp1252ToUtf8(stored.substr(0, std::min(stored.size(), maxChars)));
}
