#include "installer/core/InstallerLanguage.h"

#include <array>
#include <cctype>

namespace {

struct LanguageKeyword {
    const char* name;  // the part after "#if" / "#ifdef"
    int code;
};

// Table order decides between keywords; there is no code 15, and "ukrenian" is spelled so.
constexpr std::array<LanguageKeyword, 25> kLanguageKeywords = {{
    {"english", 1},    {"french", 2},     {"italian", 3},   {"spanish", 4},    {"german", 5},
    {"czech", 6},      {"dutch", 7},      {"norwegian", 8}, {"finnish", 9},    {"danish", 10},
    {"portuguese", 11}, {"russian", 12},  {"swedish", 13},  {"chinese", 14},   {"bulgarian", 16},
    {"greek", 17},     {"hebrew", 18},    {"hungarian", 19}, {"japanese", 20}, {"korean", 21},
    {"polish", 22},    {"serbian", 23},   {"slovak", 24},   {"slovenian", 25}, {"ukrenian", 26},
}};

constexpr size_t kLongestKeyword = 16;  // "#ifdefportuguese"

bool StartsWithNoCase(std::string_view text, std::string_view keyword) {
    if (text.size() < keyword.size()) return false;
    for (size_t i = 0; i < keyword.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != keyword[i]) return false;
    return true;
}

// The code of the first keyword that the directive text begins with, or -1.
int MatchDirective(std::string_view directive) {
    if (StartsWithNoCase(directive, "#endif")) return 0;
    for (std::string_view prefix : {std::string_view("#if"), std::string_view("#ifdef")}) {
        if (!StartsWithNoCase(directive, prefix)) continue;
        for (const LanguageKeyword& k : kLanguageKeywords)
            if (StartsWithNoCase(directive.substr(prefix.size()), k.name)) return k.code;
    }
    return -1;
}

}  // namespace

int LanguageFromPrimaryLangId(int primaryLangId) {
    switch (primaryLangId & 0x3FF) {
    case 0x04: return kLangChinese;
    case 0x07: return kLangGerman;
    case 0x0C: return kLangFrench;
    case 0x13: return kLangDutch;
    case 0x19: return kLangRussian;
    case 0x1A: return kLangSerbian;
    default: return kLangEnglish;
    }
}

int PrimaryLangIdFromLocaleName(std::string_view localeName) {
    std::string language;
    for (char c : localeName) {
        if (!std::isalpha(static_cast<unsigned char>(c))) break;
        language += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    static const struct {
        const char* iso;
        int id;
    } kIds[] = {
        {"zh", 0x04}, {"de", 0x07}, {"en", 0x09}, {"fr", 0x0C}, {"it", 0x10}, {"nl", 0x13}, {"ru", 0x19},
        // Windows gives Serbian, Croatian and Bosnian one primary id.
        {"sr", 0x1A}, {"hr", 0x1A}, {"bs", 0x1A},
    };
    for (const auto& entry : kIds)
        if (language == entry.iso) return entry.id;
    return 0;
}

int GetLocalizedStringId(int englishId, int language) {
    switch (language) {
    case kLangFrench: return englishId + 100;
    case kLangDutch: return englishId + 200;
    case kLangGerman: return englishId + 300;
    case kLangChinese: return englishId + 400;
    case kLangSerbian: return englishId + 500;
    case kLangRussian: return englishId + 600;
    default: return englishId;
    }
}

std::string GetLocalizedDialogName(std::string_view englishName, int language) {
    std::string name(englishName);
    switch (language) {
    case kLangFrench: return name + "_FR";
    case kLangDutch: return name + "_DU";
    case kLangGerman: return name + "_GE";
    case kLangChinese: return name + "_CN";
    case kLangSerbian: return name + "_SR";
    case kLangRussian: return name + "_RU";
    default: return name;
    }
}

void FilterLanguageBlocks(std::string& text, int language) {
    if (text.empty()) return;
    std::string result;
    result.reserve(text.size());
    int passage = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '#') {
            // Only the first characters can match a keyword.
            std::string directive;
            for (size_t k = i; k < text.size() && text[k] != '\n' && directive.size() < kLongestKeyword; ++k)
                if (text[k] != ' ') directive += text[k];
            const int code = MatchDirective(directive);
            if (code >= 0) {
                passage = code;
                const size_t lineEnd = text.find('\n', i);
                i = lineEnd == std::string::npos ? text.size() : lineEnd + 1;
                continue;
            }
        }
        if (passage == 0 || passage == language) result += c;
        ++i;
    }
    text = std::move(result);
}
