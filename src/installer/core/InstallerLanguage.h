#pragma once
// The installer's seven languages: the choice from the user's language, the string ids and
// dialog names of each language, and the filter that keeps only the current language's passages
// of the information and licence texts.

#include <string>
#include <string_view>

enum InstallerLanguage : int {
    kLangEnglish = 1,
    kLangFrench = 2,
    kLangGerman = 5,
    kLangDutch = 7,
    kLangRussian = 12,
    kLangChinese = 14,
    kLangSerbian = 23,
};

// The language of a Windows primary language id (the language id masked with 0x3FF): 0x04
// Chinese, 0x07 German, 0x0C French, 0x13 Dutch, 0x19 Russian, 0x1A Serbian; English otherwise.
int LanguageFromPrimaryLangId(int primaryLangId);

// The Windows primary language id of a locale name such as "fr_FR.UTF-8", "de-CH" or "sr@latin";
// 0 when the language has none here.
int PrimaryLangIdFromLocaleName(std::string_view localeName);

// The English string id plus the language's offset (French 100, Dutch 200, German 300, Chinese
// 400, Serbian 500, Russian 600).
int GetLocalizedStringId(int englishId, int language);

// The English dialog name with the language's suffix ("_FR", "_DU", "_GE", "_CN", "_SR", "_RU").
std::string GetLocalizedDialogName(std::string_view englishName, int language);

// Keeps the passages of `text` that belong to all languages or to `language`. A line whose
// text, without blanks and without regard to case, begins with "#endif" or "#if<language>" /
// "#ifdef<language>" sets the language of the lines after it and is dropped with its line feed;
// any other "#" is ordinary text.
void FilterLanguageBlocks(std::string& text, int language);
