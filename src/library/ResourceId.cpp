/*
 * Implements the number-or-text key of resources, its directory order and the UTF-8/UTF-16
 * conversions behind it. Texts are held as UTF-16 and converted only on the way in and out.
 */
#include "library/ResourceId.h"

namespace orv {

namespace {

// Does not check cp: callers replace surrogates first. U+20AC, for example, becomes E2 82 AC.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

}  // namespace

// Null gives an empty text, which is still a text and differs from the number 0.
ResourceId::ResourceId(const char* text) : ResourceId(std::string_view(text ? text : "")) {}

ResourceId::ResourceId(std::string_view text) : m_bText(true), m_strText(Utf8ToUtf16(text)) {}

// The number stays 0, as in every text id, so the defaulted comparison depends on the text alone.
ResourceId ResourceId::FromUtf16(std::u16string text) {
    ResourceId id;
    id.m_bText = true;
    id.m_strText = std::move(text);
    return id;
}

std::string ResourceId::Text() const { return m_bText ? Utf16ToUtf8(m_strText) : std::string(); }

std::string ResourceId::Describe() const {
    if (!m_bText) return std::to_string(m_nId);
    std::string quoted = Text();
    quoted.insert(0, 1, '"');
    quoted += '"';
    return quoted;
}

// Compares code units, not characters, so case matters and a surrogate pair (D83D) sorts before
// U+FF21.
bool ResourceIdLess(const ResourceId& a, const ResourceId& b) {
    if (a.IsText() != b.IsText()) return a.IsText();
    if (a.IsText()) return a.Utf16() < b.Utf16();
    return a.Id() < b.Id();
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t b = uint8_t(text[i]);
        // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a sequence.
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        uint32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = extra >= 0 && i + extra < text.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const uint8_t t = uint8_t(text[i + k]);
            if ((t & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (t & 0x3F);
        }
        // The smallest value each length may encode, which rejects overlong forms such as C0 80. A
        // negative `extra` never indexes the table, as ok is already false.
        static constexpr uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            // Only one byte is skipped, so decoding resumes at the next one: E2 82 41 gives U+FFFD
            // twice, then "A".
            out += char16_t(0xFFFD);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
        i += size_t(extra) + 1;
    }
    return out;
}

}  // namespace orv
