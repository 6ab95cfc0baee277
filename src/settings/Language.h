#pragma once
// The interface language: English built in, or one of the language packs beside the program
// (ResXxx.rcc), accepted only when its version matches the program's. The help of each language
// is a folder of local HTML pages (help/MainXxx/) chosen the same way.

#include <QLocale>
#include <QString>

class QWidget;

// prefs / AppLanguage: 0 automatic, 1 English, 2 to 26 a language pack.
extern int g_nAppLanguage;
// The language in effect: 1 English or the index of the loaded pack.
extern int g_nCurrentLanguage;
extern bool g_bLanguageModuleRefused;
extern QString g_strRefusedLanguageName;
extern QString g_strContextHelpFile;
extern QString g_strHtmlHelpFile;

inline constexpr int kLanguageCount = 27;  // indexes 0 to 26

// The language index a primary language selects (0x0C French ...); 1 for any other.
int LanguageIndexForPrimary(int primaryLanguage);
// The primary language identifier of a locale language; 0 when it has none in the table.
int PrimaryLanguageOf(QLocale::Language language);

// File names of an index: pack ("ResFra.rcc", empty for 0, 1, 6 and out of range), HTML help
// folder ("MainFra", "Main" for those) and context help ("ContextFra", "Context").
QString LanguagePackName(int index);
QString HtmlHelpName(int index);
QString ContextHelpName(int index);

// Full path of the pack of an index in the program folder; empty when it has none or the file
// does not exist.
QString GetLanguageDllName(int index);

// The help paths of an index (falling back to the English names when the language's are
// missing); they also become g_strContextHelpFile and g_strHtmlHelpFile.
QString GetContextHelpFileName(int index);
QString GetHtmlHelpFileName(int index);

// Chooses and loads the language for an AppLanguage value: 0 takes the user's locale. A pack
// of another version is refused (g_bLanguageModuleRefused), one that is missing or unreadable
// gives English without a word.
void LoadLanguage(int index, QLocale::Language userLanguage = QLocale::system().language());

// Help requests: 4 help on help (nothing here), 997 Getting started, 998 How to, 999 the
// introduction, anything else the contents page. Each opens a local HTML page with the desktop's
// program for it; a page that is missing, or that no program of the desktop shows, is said with
// its path.
void WinHelp(int data, int command);
// One topic page of the HTML help.
void OpenHelpTopicPage(const QString& topic);
// The page a help command opens (empty when the help folder does not exist).
QString HelpPageForCommand(int command);
// The help page of a dialog by its template id, or of a kind of document window
// (ShellViewKind as int); the contents page when the help has no page of its own for it.
QString HelpPageForDialog(int templateId);
QString HelpPageForWindowKind(int shellViewKind);
// Opens the page of a kind of document window.
void ShowWindowHelp(int shellViewKind);
// Context help (F1, the caption's "?", a right click) of a dialog's control: its dialog's page.
void ShowControlHelp(QWidget* control);
