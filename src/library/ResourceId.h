#pragma once
// The type or the name of a resource in a Windows module: a 16-bit number or a text.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

class ResourceId {
public:
    ResourceId() = default;
    // A number: ResourceId(12) is RT_GROUP_CURSOR. Taking int keeps ResourceId(0) unambiguous.
    ResourceId(int id) : m_nId(uint16_t(id)) {}
    // A text given as UTF-8: ResourceId("ANICURSORS").
    ResourceId(const char* text);
    ResourceId(std::string_view text);
    ResourceId(const std::string& text) : ResourceId(std::string_view(text)) {}
    // A text as PE modules store it; kept unit for unit so that rewriting a module keeps it.
    static ResourceId FromUtf16(std::u16string text);

    bool IsText() const { return m_bText; }
    uint16_t Id() const { return m_nId; }                     // 0 for a text
    const std::u16string& Utf16() const { return m_strText; }  // empty for a number
    std::string Text() const;                                  // UTF-8; empty for a number
    // "12" for a number, "\"ANICURSORS\"" for a text: for messages and test output.
    std::string Describe() const;

    friend bool operator==(const ResourceId&, const ResourceId&) = default;

private:
    bool m_bText = false;
    uint16_t m_nId = 0;
    std::u16string m_strText;
};

// The order of a PE resource directory: texts first, ordered by their UTF-16 units (the loader
// searches them by binary search), then numbers ascending.
bool ResourceIdLess(const ResourceId& a, const ResourceId& b);

// Text conversions at the module boundary. Malformed input becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);

}  // namespace orv
