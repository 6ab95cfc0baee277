/*
 * Cuts separated text into fields, reads a file into lines, writes bytes as web-address text and
 * reads two hexadecimal digits back. The functions share no state and return or store copies, so
 * results do not depend on the input staying alive.
 */
#include "util/TextFields.h"

#include "platform/core/RegularFile.h"

#include <fstream>

std::string GetTextField(std::string_view text, int index, char separator) {
    if (index < 0) return {};
    size_t start = 0;
    for (int field = 0; field < index; ++field) {
        size_t sep = text.find(separator, start);
        if (sep == std::string_view::npos) return {};
        start = sep + 1;
    }
    size_t end = text.find(separator, start);
    // With "a,b,c", index 1 and ',' the start is 2 and the next separator is at 3, giving "b".
    return std::string(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

void SplitAtChar(std::string_view text, char ch, std::string& left, std::string& right) {
    size_t at = text.find(ch);
    if (at == std::string_view::npos) {
        left = std::string(text);
        right.clear();
        return;
    }
    // Copies first: the text may be a view of one of the outputs.
    std::string l(text.substr(0, at)), r(text.substr(at + 1));
    left = std::move(l);
    right = std::move(r);
}

// Each call splits what the one before left over, so "x;y;z;p;q" gives c = "x", b = "y", a = "z"
// and d = "p;q". When separators run out, the remaining outputs become empty.
void SplitFourFields(std::string_view text, std::string& a, std::string& b, std::string& c, std::string& d) {
    std::string rest1, rest2;
    SplitAtChar(text, ';', c, rest1);
    SplitAtChar(rest1, ';', b, rest2);
    SplitAtChar(rest2, ';', a, d);
}

void ReadTextFileLines(std::vector<std::string>& lines, const std::filesystem::path& path) {
    lines.clear();
    if (!orv::IsRegularFilePath(path)) return;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Only one '\r' goes, and a lone "\r" becomes an empty line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
}

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so that bytes from 128 up give valid indexes into kHex.
        auto b = static_cast<unsigned char>(ch);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9')) {
            out += ch;
        } else if (b == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

uint8_t ParseHexByte(std::string_view text) {
    auto digit = [&](size_t i) -> int {
        if (i >= text.size()) return 0;
        char c = text[i];
        if (c >= '0' && c <= '9') return c - '0';
        // Only upper-case letters are digits: "1F" gives 31, "1f" gives 16.
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return 0;
    };
    return static_cast<uint8_t>(digit(0) * 16 + digit(1));
}
