#pragma once
// The description files of the new-project templates ("Templates/*.xml"): a small markup read by
// plain text search, not as XML. Only the first 100 KB of a file count.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t kTemplateTextMax = 102400;

// The file's lines joined with CR LF, reading stopped after the line that passes
// kTemplateTextMax; the one-character text "\xFF" when the file cannot be opened.
std::string LoadTemplateText(const std::filesystem::path& path);

// The text between the first "<name>" and the first "</name>" after it; false (and `def`) when
// either is missing or the closing one comes first.
bool GetXmlTag(std::string_view text, std::string_view name, std::string_view def, std::string& out);
// Every such value in order, appended; false when `out` is null.
bool GetXmlTagList(std::string_view text, std::string_view name, std::vector<std::string>* out);

// C atoi without its undefined overflow: blanks, a sign, digits; clamped to 32 bits.
int32_t TemplateNumber(std::string_view text);

struct SlTemplateFormatValues {
    int32_t width = 0, height = 0, bitsPerPixel = 0, compression = 0, x = 0, y = 0;
};
// One FORMAT value: WIDTH, HEIGHT, BPP, COMPRESSION, X_POS, Y_POS in this order; false at the
// first required one missing or empty (the values read before stay).
bool ParseTemplateFormat(std::string_view text, SlTemplateFormatValues& f);

struct SlTemplateValues {
    int32_t number = 0;
    std::string name;
    int32_t type = 0;    // 1 icon, 2 project
    int32_t target = 0;  // 1 Windows, 2 Macintosh, 3 Linux
    std::vector<std::string> formats;  // the FORMAT values
};
// REF, NAME, TYPE, TARGET_OS and the FORMAT values inside TEMPLATE; false for an empty text, a
// required element missing or empty, an unknown type or target, or no format.
bool ParseTemplateText(std::string_view text, SlTemplateValues& t);

// A TEMPLATE element and a non-empty REF (searched in the whole text).
bool IsTemplateFile(const std::filesystem::path& path);
// REF's number; -1 for an empty text, no TEMPLATE, or REF missing or empty.
int32_t GetTemplateRef(const std::filesystem::path& path);
// The first "*.xml" file of `folder` (directory order, folders skipped) whose REF is `number`;
// empty when none.
std::filesystem::path FindTemplateFileByRef(const std::filesystem::path& folder, int32_t number);
