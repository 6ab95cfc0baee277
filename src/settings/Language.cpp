/*
 * Picks the interface language, loads its resource pack, and finds and opens the matching local
 * help pages. LoadLanguage turns the stored choice into a row of kLanguages, whose suffix yields
 * the pack and help names, and leaves its outcome in the globals. It has to run before a help
 * request, because the page functions build their paths from g_strHtmlHelpFile. Requests from a
 * command, a window kind, a dialog control or a topic become a page path and meet in OpenPage,
 * which checks the file and passes it to the desktop.
 */
#include "settings/Language.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <iterator>

#include "settings/AppGlobals.h"
#include "settings/AppTexts.h"
#include "platform/DesktopOpener.h"
#include "platform/QtConvert.h"
#include "platform/ResourceStoreQt.h"
#include "platform/core/StringTable.h"
#include "ui/ColorButton.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "util/Texts.h"

int g_nAppLanguage = 0;
int g_nCurrentLanguage = 1;
bool g_bLanguageModuleRefused = false;
QString g_strRefusedLanguageName;
QString g_strContextHelpFile;
QString g_strHtmlHelpFile;

namespace {

struct LanguageRow {
    int primary;         // -1: never chosen automatically
    const char* suffix;  // pack and help suffix; null: built-in English
};

// Index 0 is automatic, 1 English; 6 has no pack of its own; 15 shares its primary language
// with 23 and is chosen only by hand.
constexpr LanguageRow kLanguages[kLanguageCount] = {
    {-1, nullptr},  {-1, nullptr},  {0x0C, "Fra"}, {0x10, "Ita"}, {0x0A, "Esp"}, {0x07, "Ger"}, {0x05, nullptr},
    {0x13, "Dut"},  {0x14, "Nor"},  {0x0B, "Fin"}, {0x06, "Dan"}, {0x16, "Por"}, {0x19, "Rus"}, {0x1D, "Swe"},
    {0x04, "Chs"},  {-1, "Cro"},    {0x02, "Bul"}, {0x08, "Gre"}, {0x0D, "Heb"}, {0x0E, "Hun"}, {0x11, "Jap"},
    {0x12, "Kor"},  {0x15, "Pol"},  {0x1A, "Ser"}, {0x1B, "Slo"}, {0x24, "Sln"}, {0x22, "Ukr"},
};

// Null stands both for an index out of range and for a row without a pack, so callers need only
// one test.
const char* Suffix(int index) { return index >= 0 && index < kLanguageCount ? kLanguages[index].suffix : nullptr; }

QString ProgramVersion() { return orv::ToQString(orv::LoadString(991)); }

void TellHelpNotShown(uint32_t textId, const QString& page) {
    AppMessageBox(AppFormat(textId, {QDir::toNativeSeparators(page)}), MB_ICONEXCLAMATION);
}

// The desktop's opener shows a page, and a page it did not show is said.
void ShowPageOnDesktop(const QString& page) {
    // The callback holds its own copy of the path and looks at the disk again: text 62881 is for a
    // page that exists, 62882 for one that does not.
    OpenOnDesktop(QUrl::fromLocalFile(page), qApp, [page](const QString&) {
        TellHelpNotShown(QFileInfo::exists(page) ? 62881 : 62882, page);
    });
}

// A help request always ends in the page shown or a word saying why not.
void OpenPage(const QString& page) {
    // An empty page comes from HelpPageForCommand when the help folder is missing; the contents
    // path is put in so that the message has a path to name.
    const QString wanted = page.isEmpty() ? g_strHtmlHelpFile + QStringLiteral("/index.htm") : page;
    // isFile also turns down a folder, which an empty topic would lead to.
    if (!QFileInfo(wanted).isFile()) return TellHelpNotShown(62882, wanted);
    ShowPageOnDesktop(wanted);
}

}  // namespace

int LanguageIndexForPrimary(int primaryLanguage) {
    // The search starts at 2 because 0 and 1 are not packs; the 0 that PrimaryLanguageOf gives for
    // an unlisted locale matches no row and ends as English.
    for (int k = 2; k < kLanguageCount; ++k)
        if (kLanguages[k].primary == primaryLanguage) return k;
    return 1;
}

int PrimaryLanguageOf(QLocale::Language language) {
    switch (language) {
        case QLocale::French: return 0x0C;
        case QLocale::Italian: return 0x10;
        case QLocale::Spanish: return 0x0A;
        case QLocale::German: return 0x07;
        case QLocale::Czech: return 0x05;
        case QLocale::Dutch: return 0x13;
        case QLocale::NorwegianBokmal:
        case QLocale::NorwegianNynorsk: return 0x14;
        case QLocale::Finnish: return 0x0B;
        case QLocale::Danish: return 0x06;
        case QLocale::Portuguese: return 0x16;
        case QLocale::Russian: return 0x19;
        case QLocale::Swedish: return 0x1D;
        case QLocale::Chinese: return 0x04;
        case QLocale::Bulgarian: return 0x02;
        case QLocale::Greek: return 0x08;
        case QLocale::Hebrew: return 0x0D;
        case QLocale::Hungarian: return 0x0E;
        case QLocale::Japanese: return 0x11;
        case QLocale::Korean: return 0x12;
        case QLocale::Polish: return 0x15;
        // Both give 0x1A, which only row 23 carries, so a Croatian locale gets "Ser" automatically
        // and not row 15.
        case QLocale::Croatian:
        case QLocale::Serbian: return 0x1A;
        case QLocale::Slovak: return 0x1B;
        case QLocale::Slovenian: return 0x24;
        case QLocale::Ukrainian: return 0x22;
        default: return 0;
    }
}

QString LanguagePackName(int index) {
    const char* s = Suffix(index);
    return s ? QStringLiteral("Res%1.rcc").arg(QLatin1String(s)) : QString();
}

QString HtmlHelpName(int index) {
    const char* s = Suffix(index);
    return s ? QStringLiteral("Main%1").arg(QLatin1String(s)) : QStringLiteral("Main");
}

QString ContextHelpName(int index) {
    const char* s = Suffix(index);
    return s ? QStringLiteral("Context%1").arg(QLatin1String(s)) : QStringLiteral("Context");
}

QString GetLanguageDllName(int index) {
    const QString name = LanguagePackName(index);
    if (name.isEmpty()) return {};
    const QString path = g_szProgramFolder + name;
    return QFileInfo::exists(path) ? path : QString();
}

QString GetContextHelpFileName(int index) {
    QString path = g_szProgramFolder + QStringLiteral("help/") + ContextHelpName(index);
    // The fallback path is not checked in turn, so the result may name something that does not
    // exist.
    if (!QFileInfo::exists(path)) path = g_szProgramFolder + QStringLiteral("help/Context");
    g_strContextHelpFile = path;
    return path;
}

QString GetHtmlHelpFileName(int index) {
    QString path = g_szProgramFolder + QStringLiteral("help/") + HtmlHelpName(index);
    if (!QFileInfo::exists(path)) path = g_szProgramFolder + QStringLiteral("help/Main");
    g_strHtmlHelpFile = path;
    return path;
}

void LoadLanguage(int index, QLocale::Language userLanguage) {
    g_nAppLanguage = index;
    // The refusal is this load's: a later load (another start, another choice) asks afresh.
    g_bLanguageModuleRefused = false;
    g_strRefusedLanguageName.clear();
    // Only the local index is resolved; g_nAppLanguage keeps 0. A French locale goes from 0 to
    // 0x0C to 2, hence ResFra.rcc, while Czech reaches row 6, which has no pack, and stays
    // English.
    if (index == 0) index = LanguageIndexForPrimary(PrimaryLanguageOf(userLanguage));
    orv::UnloadLanguagePack();
    // English is set first, so a missing, refused or unreadable pack needs no undoing.
    g_nCurrentLanguage = 1;
    if (index != 1) {
        const QString path = GetLanguageDllName(index);
        if (!path.isEmpty()) {
            switch (orv::LoadLanguagePack(path, ProgramVersion())) {
                case orv::LanguagePackResult::loaded: g_nCurrentLanguage = index; break;
                case orv::LanguagePackResult::refused:
                    g_bLanguageModuleRefused = true;
                    g_strRefusedLanguageName = orv::ToQString(orv::LoadString(59800 + static_cast<uint32_t>(index)));
                    break;
                default: break;
            }
        }
    }
    // Help follows the pack that was really loaded: after a refusal both paths are the English
    // ones.
    GetContextHelpFileName(g_nCurrentLanguage);
    GetHtmlHelpFileName(g_nCurrentLanguage);
    // Date styles and the colour names follow the language in effect, not the stored choice.
    orv::SetTextLanguage(g_nCurrentLanguage);
    orv::ui::SetInterfaceLanguage(g_nCurrentLanguage);
}

QString HelpPageForCommand(int command) {
    if (g_strHtmlHelpFile.isEmpty() || !QFileInfo::exists(g_strHtmlHelpFile)) return {};
    switch (command) {
        case 4: return {};
        case 999: return g_strHtmlHelpFile + QStringLiteral("/What_is_Vantrel_Sillaret_.htm");
        case 998: return g_strHtmlHelpFile + QStringLiteral("/How_To.htm");
        case 997: return g_strHtmlHelpFile + QStringLiteral("/Getting_Started.htm");
        default: return g_strHtmlHelpFile + QStringLiteral("/index.htm");
    }
}

void WinHelp(int, int command) {
    // Returning here matters: OpenPage would take the empty page of command 4 for a request for
    // the contents.
    if (command == 4) return;  // help on help: none here
    OpenPage(HelpPageForCommand(command));
}

namespace {
QString PageOrContents(const QString& name) {
    const QString page = g_strHtmlHelpFile + QLatin1Char('/') + name;
    return QFileInfo::exists(page) ? page : HelpPageForCommand(0);
}
}  // namespace

QString HelpPageForDialog(int templateId) { return PageOrContents(QStringLiteral("dialog_%1.htm").arg(templateId)); }

QString HelpPageForWindowKind(int shellViewKind) {
    // Indexed by the window kind, so the order is fixed, and slot 0 is a null that the range test
    // below keeps out; kind 3 gives window_cursor_library.htm.
    static const char* const names[] = {nullptr,    "static_cursor", "animated_cursor", "cursor_library",
                                        "explorer", "browser",       "search",          "program_file",
                                        "image",    "image_project"};
    if (shellViewKind <= 0 || shellViewKind >= static_cast<int>(std::size(names))) return HelpPageForCommand(0);
    return PageOrContents(QStringLiteral("window_%1.htm").arg(QLatin1String(names[shellViewKind])));
}

void ShowWindowHelp(int shellViewKind) { OpenPage(HelpPageForWindowKind(shellViewKind)); }

void ShowControlHelp(QWidget* control) {
    // The walk starts at the control itself and stops at the nearest enclosing dialog; a null
    // control goes straight to the contents page.
    for (QWidget* w = control; w; w = w->parentWidget()) {
        if (auto* dialog = qobject_cast<CVtDialog*>(w)) {
            OpenPage(HelpPageForDialog(dialog->GetTemplateId()));
            return;
        }
    }
    OpenPage(HelpPageForCommand(0));
}

void OpenHelpTopicPage(const QString& topic) {
    // A topic that names another folder is dropped without a message; the test also stops a plain
    // name such as "a..b.htm".
    if (topic.contains(QLatin1String("..")) || topic.contains(QLatin1Char('/'))) return;
    OpenPage(g_strHtmlHelpFile + QLatin1Char('/') + topic);
}
