// The installer's languages: choice, string ids, dialog names and the passage filter.

#include <gtest/gtest.h>

#include "installer/core/InstallerLanguage.h"

// Tables of inputs and expected results pin down the installer's two language steps. In the first,
// a locale name becomes a primary language id, then an installer language, which picks the string
// id and dialog name. In the second, passages marked for other languages are cut from a text.
TEST(InstallerLanguage, ChoiceIdsAndDialogNames) {
    const struct {
        const char* locale;
        int language;
        int stringId;
        const char* dialog;
    } cases[] = {
        {"en_US.UTF-8", kLangEnglish, 513, "MAINDLG"},
        {"fr_FR.UTF-8", kLangFrench, 613, "MAINDLG_FR"},
        {"fr-CA", kLangFrench, 613, "MAINDLG_FR"},
        {"nl_BE", kLangDutch, 713, "MAINDLG_DU"},
        {"de_CH", kLangGerman, 813, "MAINDLG_GE"},
        {"zh_CN.GB2312", kLangChinese, 913, "MAINDLG_CN"},
        {"sr_RS@latin", kLangSerbian, 1013, "MAINDLG_SR"},
        {"hr_HR", kLangSerbian, 1013, "MAINDLG_SR"},
        {"ru_RU", kLangRussian, 1113, "MAINDLG_RU"},
        {"it_IT", kLangEnglish, 513, "MAINDLG"},
        {"C", kLangEnglish, 513, "MAINDLG"},
        {"", kLangEnglish, 513, "MAINDLG"},
    };
    for (const auto& c : cases) {
        const int language = LanguageFromPrimaryLangId(PrimaryLangIdFromLocaleName(c.locale));
        EXPECT_EQ(language, c.language) << c.locale;
        // Ids step by 100 per language: 513 in English is 613 in French and 1113 in Russian.
        // Locales such as it_IT, C and the empty name fall back to English.
        EXPECT_EQ(GetLocalizedStringId(513, language), c.stringId) << c.locale;
        EXPECT_EQ(GetLocalizedDialogName("MAINDLG", language), c.dialog) << c.locale;
    }
    EXPECT_EQ(LanguageFromPrimaryLangId(0x040C), kLangFrench);  // the sub-language is masked off
}

// Directives match whatever their case and inner spaces, and a passage runs to the next directive
// or the end of the text. In "##iffrench" the first # is plain text, so it alone survives in
// English.
TEST(InstallerLanguage, FilterKeepsCommonAndCurrentPassages) {
    const struct {
        const char* text;
        int language;
        const char* expected;
    } cases[] = {
        {"A\n#IF FRENCH\nB\n#endif\nC\n", kLangEnglish, "A\nC\n"},
        {"A\n#IF FRENCH\nB\n#endif\nC\n", kLangFrench, "A\nB\nC\n"},
        {"#If Def  Eng lish\r\nE\n#ifgerman\nG\n", kLangEnglish, "E\n"},
        {"#ifgerman\nG\n#ifrussian\nR\n", kLangRussian, "R\n"},
        {"#ifukrenian\nU\n#endif\nX", kLangEnglish, "X"},
        {"Text\n#endif", kLangEnglish, "Text\n"},  // a directive on the last line ends the text
        {"No directive at all.\n", kLangDutch, "No directive at all.\n"},
        {"Item #1 and #2\n#ifczech\n", kLangEnglish, "Item #1 and #2\n"},
        {"##iffrench\nF\n", kLangEnglish, "#"},
        {"a #ifgerman\nG\n#endif\nb", kLangEnglish, "a b"},
        {"#\n", kLangEnglish, "#\n"},
        {"", kLangEnglish, ""},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // The filter edits its argument in place, so it gets a copy and the row's text stays whole
        // for the failure message.
        FilterLanguageBlocks(text, c.language);
        EXPECT_EQ(text, c.expected) << c.text;
    }
}
