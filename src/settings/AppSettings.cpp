/*
 * Loads the program's settings from two profile stores into g_settings and the globals, and writes
 * back what changed. LoadSettings must run first: it reads each bound value or its default,
 * corrects values out of range, derives the folders and lists, and ends by recording the result as
 * a snapshot and a fingerprint. SaveSettingsIfChanged compares the fingerprint to see whether a
 * save is needed at all, while SaveSettings compares value by value with the snapshot. Thus
 * several running instances can share the files without undoing each other's changes.
 */
#include "settings/AppSettings.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <memory>
#include <system_error>

#include "settings/AppGlobals.h"
#include "settings/ProxySettings.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/SharedFile.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "ui/ToolBarEx.h"

CAppSettings g_settings;
// The cursor models read their values from here.
[[maybe_unused]] static const bool g_bCursorSettingsBound = (SetCursorModelSettings(&g_settings), true);
// Set near the end of LoadSettings. Until then SaveSettings and SaveSettingsIfChanged do nothing,
// so a run that ends early cannot store the built-in values over the user's.
bool g_bSettingsLoaded = false;
NewProjectRunValues g_newProjectRunValues;

namespace {

// Shared by ReadList, WriteList and the merge, which have to agree: an entry past the 50th would
// be neither written nor read back.
constexpr int kListEntries = 50;
constexpr int kNewsEntries = 20;
// Passed as the default when a colour is read, so that an absent entry can be told from one that
// holds 0 or an empty text. The leading control character keeps it apart from a text somebody
// would type.
const QString kMissing = QStringLiteral("\x01missing");

QString Str(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

// An empty folder stays empty: adding the slash would turn "no folder" into the root of the file
// system.
QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

QString Section(const char* s) { return QString::fromLatin1(s); }

// Entries are stored under the names 1, 2, 3 and so on, and the first empty one ends the list.
// With startWithAll the list begins with "*.*" whether or not it is stored, and a stored "*.*" is
// passed over: "*.png", "*.*", "*.ico" reads as "*.*", "*.png", "*.ico".
QStringList ReadList(const CProfileStore& store, const QString& section, bool startWithAll) {
    QStringList list;
    if (startWithAll) list << QStringLiteral("*.*");
    for (int k = 1; k <= kListEntries; ++k) {
        const QString value = store.GetProfileString(section, QString::number(k));
        if (value.isEmpty()) break;
        if (startWithAll && value == QLatin1String("*.*")) continue;
        list << value;
    }
    return list;
}

// Writes all 50 slots. Those past the end of the list get an empty text, on which ReadList stops;
// without it, a list cut from five entries to three would come back with its old fourth and fifth.
void WriteList(CProfileStore& store, const QString& section, const QStringList& list) {
    for (int k = 1; k <= kListEntries; ++k)
        store.WriteProfileString(section, QString::number(k), k <= list.size() ? list[k - 1] : QString());
}

// What this instance read or last wrote: a value equal to it was not changed here, and another
// instance that wrote the file meanwhile keeps what it wrote.
struct SavedState {
    CAppSettings settings;
    QStringList newsHeadlines, selectFilters, unselectFilters, recentlyUsed, favorites;
};
// Replaced after a load and after a save that reached both files, but kept when a write failed, so
// that the next save still sees those values as changed.
SavedState g_saved;

// Filled by position: the order must be that of SavedState's members. All five lists have the same
// type, so a swapped pair would compile and be compared with the wrong list.
SavedState CurrentState() {
    return {g_settings, g_astrNewsHeadlines, g_astrSelectFilters, g_astrUnselectFilters, g_astrRecentlyUsed,
            g_astrFavorites};
}

}  // namespace

// Three-way merge: what this instance read, what it holds now and what the file holds now. The
// lists are turned into vectors for the shared merge function and back, with the result limited to
// kListEntries.
QStringList MergeStoredList(const QStringList& read, const QStringList& mine, const QStringList& onDisk) {
    const auto vec = [](const QStringList& l) { return std::vector<QString>(l.begin(), l.end()); };
    const std::vector<QString> merged = orv::MergedList(vec(read), vec(mine), vec(onDisk), kListEntries);
    return QStringList(merged.begin(), merged.end());
}

namespace {

// Every value SaveSettings writes, in one block: equal blocks write the same settings.
QByteArray g_savedFingerprint;

// The stream writes each string with its length, so neighbouring texts cannot run together: "ab"
// and "c" give other bytes than "a" and "bc". A value saved but not streamed here would not make
// SaveSettingsIfChanged save when it alone changes.
QByteArray SettingsFingerprint() {
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (const SettingRef& r : BindSettings(g_settings)) {
        switch (r.type) {
            case SettingRef::Int: out << *static_cast<int*>(r.value); break;
            case SettingRef::String: out << *static_cast<QString*>(r.value); break;
            case SettingRef::Colour: out << *static_cast<uint32_t*>(r.value); break;
        }
    }
    const CAppSettings& s = g_settings;
    // The title and the unread ids come from the globals, because their copies in g_settings are
    // only brought up to date during a save.
    out << s.LibrarianLocation << s.PreviewTempDir << s.UseProxyAuthentication << s.ProxyAuthenticationLogin
        << g_strNewProjectTitle << g_adwUnreadNews << g_astrNewsHeadlines << g_astrSelectFilters
        << g_astrUnselectFilters << g_astrRecentlyUsed << g_astrFavorites;
    return bytes;
}

// The header and footer texts: "@" stands for the interface language's default macro.
QString HeaderDefault() { return Str(55658); }
QString FooterDefault() { return Str(55657); }

}  // namespace

// Takes an optional sign and the digits after it, and stops at the first other character; no
// digits give 0. Values too large stay at the 32-bit maximum, so "4294967296" gives 4294967295. A
// negative number wraps around: "-1" gives 0xFFFFFFFF.
uint32_t ParseColourString(const QString& text) {
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) negative = t[i++] == QLatin1Char('-');
    uint64_t n = 0;
    for (; i < t.size() && t[i].unicode() >= '0' && t[i].unicode() <= '9'; ++i)
        n = std::min<uint64_t>(n * 10 + (t[i].unicode() - '0'), UINT32_MAX);
    return static_cast<uint32_t>(negative ? 0u - n : n);
}

// Each id counts only once its ';' or '.' is reached, and the '.' ends the list: "12;15." gives 12
// and 15, but "12;15" only 12. Pieces that are no number are skipped.
QList<uint32_t> ParseUnreadNews(const QString& text) {
    QList<uint32_t> ids;
    QString digits;
    for (const QChar c : text) {
        if (c == QLatin1Char(';') || c == QLatin1Char('.')) {
            bool ok = false;
            const uint32_t id = digits.toUInt(&ok);
            if (ok) ids << id;
            digits.clear();
            if (c == QLatin1Char('.')) break;
        } else {
            digits += c;
        }
    }
    return ids;
}

// The counterpart of ParseUnreadNews: 12 and 15 become "12;15.". An empty list gives an empty
// text, without the full stop.
QString FormatUnreadNews(const QList<uint32_t>& ids) {
    QString text;
    for (qsizetype k = 0; k < ids.size(); ++k)
        text += QString::number(ids[k]) + (k + 1 < ids.size() ? QLatin1Char(';') : QLatin1Char('.'));
    return text;
}

// Makes a folder the program keeps its files in; one that cannot be made (a plain file on its
// path, a drive not mounted) is told once the main window is up.
static void MakeKeptFolder(const QString& folder, const QString& what) {
    // The error code form does not throw on a file system error, so a folder that cannot be made
    // does not stop the start.
    std::error_code error;
    std::filesystem::create_directories(orv::QStringToPath(folder), error);
    if (!error && QFileInfo(folder).isDir()) return;
    // A plain file of its name is said as such ("File exists" would say nothing).
    QString bare = folder;
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/'))) bare.chop(1);
    // The trailing slashes are gone by now because a path ending in one is not found when it names
    // a plain file. The system's own message comes second, and the last text covers the case where
    // no error was given but no folder is there.
    const QString cause = QFileInfo(bare).isFile() ? QStringLiteral("it is a file, not a folder")
                          : error                  ? QString::fromLocal8Bit(error.message())
                                                   : QStringLiteral("something else bears its name");
    TellWhenStarted(QStringLiteral("The %1 %2 could not be made: %3.").arg(what, folder, cause), MB_OK | MB_ICONEXCLAMATION);
}

// Returns the root with a final '/'. An empty location is also filled in for the caller, without
// the slash. An absolute path is used as it is; any other text, such as a drive letter path, gives
// the default folder while location keeps its text. With documents in "/home/u/Documents" the
// default root is "/home/u/Documents/Vantrel Librarian/".
QString ComputeLibrarianRoot(QString& location, const QString& documentsFolder) {
    const QString fallback = WithSlash(documentsFolder) + QStringLiteral("Vantrel Librarian");
    if (location.isEmpty()) {
        location = fallback;
        return WithSlash(fallback);
    }
    if (location.startsWith(QLatin1Char('/'))) return WithSlash(location);
    return WithSlash(fallback);
}

void LoadSettings(const SettingsEnvironment& env) {
    CProfileStore& app = *env.app;
    LoadProxySettings(*env.maker, env.secrets);

    CAppSettings defaults;
    // Both lists come from the same function, so entry k of each names the same setting: refs
    // points into the live settings, defs into an untouched object that supplies the default. The
    // type tag decides how the untyped pointer is cast.
    const std::vector<SettingRef> refs = BindSettings(g_settings);
    const std::vector<SettingRef> defs = BindSettings(defaults);
    for (size_t k = 0; k < refs.size(); ++k) {
        const SettingRef& r = refs[k];
        const QString section = Section(r.section);
        switch (r.type) {
            case SettingRef::Int:
                *static_cast<int*>(r.value) = app.GetProfileInt(section, r.name, *static_cast<int*>(defs[k].value));
                break;
            case SettingRef::String:
                *static_cast<QString*>(r.value) =
                    app.GetProfileString(section, r.name, *static_cast<QString*>(defs[k].value));
                break;
            case SettingRef::Colour: {
                const QString text = app.GetProfileString(section, r.name, kMissing);
                *static_cast<uint32_t*>(r.value) =
                    text == kMissing ? *static_cast<uint32_t*>(defs[k].value) : ParseColourString(text);
                break;
            }
        }
    }
    CAppSettings& s = g_settings;

    // A value the Preferences would refuse (a list index past its entries, a count outside its
    // bounds) reads as its default, as if the file did not hold it.
    struct Range {
        int CAppSettings::*value;
        int low, high;
    };
    static constexpr Range kRanges[] = {
        {&CAppSettings::CoolBarText, 0, 2},          {&CAppSettings::IconOverlayType, 0, 2},
        {&CAppSettings::TransparencyStyle, 0, 4},    {&CAppSettings::TransparencyColorSheme, 0, 13},
        {&CAppSettings::GridStyle, 0, 2},            {&CAppSettings::GridStrongerPixelCount, 1, 100},
    };
    for (const Range& r : kRanges)
        if (s.*r.value < r.low || s.*r.value > r.high) s.*r.value = defaults.*r.value;
    // Rows 1 and 6 of the colour schemes are separators the list never keeps as its choice.
    if (s.TransparencyColorSheme == 1 || s.TransparencyColorSheme == 6)
        s.TransparencyColorSheme = defaults.TransparencyColorSheme;

    // Unlike the ranges above, a separator too small is raised to the limit instead of going back
    // to its default: 20 becomes 50.
    s.LibrarianSeparatorH = std::max(s.LibrarianSeparatorH, 50);
    s.LibrarianSeparatorV = std::max(s.LibrarianSeparatorV, 50);

    {
        // The writes of the start go to the file at once.
        CProfileStore::Batch batch(app);
        // One-time marker: the first start of this version rebuilds the librarian's new folders.
        if (app.GetProfileInt(QStringLiteral("specs"), QStringLiteral("LibrarianUpgradeDone"), 0) == 0) {
            app.WriteProfileInt(QStringLiteral("specs"), QStringLiteral("LibrarianUpgradeDone"), 1);
            s.RebuildNewLibrarianFolders = 1;
        }

        // The folders the explorer and the librarian showed last serve one start only.
        for (const char* name : {"ActualDir", "ActualPath", "LibrarianLastPath"})
            app.WriteProfileString(QStringLiteral("folders"), QString::fromLatin1(name), QString());
    }

    // A stored "@" is replaced by the default text of the current language; WriteChangedSettings
    // turns that text back into "@", so an untouched header follows a change of language.
    if (s.HeaderString == QLatin1String("@")) s.HeaderString = HeaderDefault();
    if (s.FooterString == QLatin1String("@")) s.FooterString = FooterDefault();

    // File and index are set together, since an index only has meaning within its own icon file.
    if (s.EmptyTrashDirIconFileName.isEmpty()) {
        s.EmptyTrashDirIconFileName = env.programFolder + QStringLiteral("vtlibico.dll");
        s.EmptyTrashDirIconIndex = 1;
    }
    if (s.FullTrashDirIconFileName.isEmpty()) {
        s.FullTrashDirIconFileName = env.programFolder + QStringLiteral("vtlibico.dll");
        s.FullTrashDirIconIndex = 2;
    }

    s.LibrarianLocation = GetMakerProfileString(*env.maker, QStringLiteral("folders"), QStringLiteral("LibrarianLocation"));
    s.PreviewTempDir = GetMakerProfileString(*env.maker, QStringLiteral("folders"), QStringLiteral("PreviewTempDir"));
    // May also fill in s.LibrarianLocation, which is passed by reference. It has to come before
    // the default icon files and the open and save folders below, which are built on the root.
    g_strLibrarianRoot = ComputeLibrarianRoot(s.LibrarianLocation, env.documentsFolder);
    MakeKeptFolder(g_strLibrarianRoot, QStringLiteral("librarian folder"));
    g_strPreviewTempDir = s.PreviewTempDir.isEmpty()
                              ? WithSlash(env.cacheFolder) + QStringLiteral("Vantrel/Temporary Preview Files/")
                              : WithSlash(s.PreviewTempDir);
    MakeKeptFolder(g_strPreviewTempDir, QStringLiteral("Temporary Preview folder"));

    const QString cursors = g_strLibrarianRoot + Str(55524);
    if (s.LastFolderIconFile.isEmpty()) s.LastFolderIconFile = cursors + QStringLiteral("/folders.icl");
    if (s.LastDriveIconFile.isEmpty()) s.LastDriveIconFile = cursors + QStringLiteral("/drives.icl");
    if (s.CurrentOpenDirectory.isEmpty()) s.CurrentOpenDirectory = cursors;
    if (s.CurrentSaveDirectory.isEmpty()) s.CurrentSaveDirectory = cursors;
    if (s.CurrentImportDirectory.isEmpty()) s.CurrentImportDirectory = QDir::homePath();
    if (s.CurrentExportDirectory.isEmpty()) s.CurrentExportDirectory = QDir::homePath();

    g_adwUnreadNews = ParseUnreadNews(s.UnreadNews);
    g_astrNewsHeadlines.clear();
    // Empty slots are skipped and do not end the reading, unlike in ReadList: with only News1 and
    // News3 filled, the list holds two headlines.
    for (int k = 1; k <= kNewsEntries; ++k) {
        const QString line = app.GetProfileString(QStringLiteral("rss"), QStringLiteral("News%1").arg(k));
        if (!line.isEmpty()) g_astrNewsHeadlines << line;
    }

    g_astrSelectFilters = ReadList(app, QStringLiteral("SelectFilterList"), true);
    g_astrUnselectFilters = ReadList(app, QStringLiteral("UnselectFilterList"), true);
    g_astrRecentlyUsed = ReadList(app, QStringLiteral("CoolBarList"), false);
    g_astrFavorites = ReadList(app, QStringLiteral("FavoriteList"), false);

    g_clrBarHighlight = 0xFFFFFF;
    // Stored as 0x00BBGGRR, so this is RGB(160, 166, 180). The bar colours are fixed here and not
    // read from the profile.
    g_clrBarShadow = 0xB4A6A0;
    g_clrBarFace = 0xFEF6F4;
    g_clrFrameBorder = g_clrBarFace;
    g_clrFace = 0xFEF6F4;  // RGB(244, 246, 254)
    SetToolbarColors({g_clrBarFace, g_clrBarHighlight, g_clrBarShadow, g_clrFrameBorder});

    g_strNewProjectTitle = s.NewProjTitre;
    g_nCurrentCursorType = s.NewCursorType;
    g_newProjectRunValues = {s.NewCursorSize, s.NewCursorColors, s.NewCursorHeight, s.NewCursorWidth,
                             s.NewCursorProportion, s.NewAniSize, s.NewAniColors, s.NewAniHeight,
                             s.NewAniWidth, s.NewAniProportion, s.NewAniFrames, s.NewAniJiffies};
    g_bSettingsLoaded = true;
    // Taken after all the defaults and derived values are in place; taken earlier, those would
    // look like changes made by the user and cause a save.
    g_savedFingerprint = SettingsFingerprint();
    g_saved = CurrentState();
    // Emptied in the file above: the values read serve this start only.
    g_saved.settings.ActualDir.clear();
    g_saved.settings.ActualPath.clear();
    g_saved.settings.LibrarianLastPath.clear();
}

// Writes what changed since `saved` and what the files lack, in one batch.
static void WriteChangedSettings(const SettingsEnvironment& env, const SavedState& saved) {
    CProfileStore& app = *env.app;
    // Begun first: the files are held from their read as they are now to their write.
    CProfileStore::Batch batch(app, *env.maker);
    // What the files hold at this moment, perhaps written by another instance since the load.
    // These copies serve to find missing entries and to merge the lists.
    const std::shared_ptr<const CProfileStore> appNow = app.FileAsItIsNow();
    const std::shared_ptr<const CProfileStore> makerNow = env.maker->FileAsItIsNow();
    // Without a readable copy of the file every entry counts as missing, and so every value is
    // written.
    const auto lacks = [](const std::shared_ptr<const CProfileStore>& now, const QString& section, const QString& name) {
        return !now || !now->HasEntry(section, name);
    };
    SaveProxySettings(*env.maker, env.secrets);

    CAppSettings& s = g_settings;
    s.NewProjTitre = g_strNewProjectTitle;
    s.UnreadNews = FormatUnreadNews(g_adwUnreadNews);
    // A copy, because BindSettings hands out pointers for writing and the saved state is const
    // here.
    CAppSettings before = saved.settings;
    const std::vector<SettingRef> refs = BindSettings(s);
    const std::vector<SettingRef> was = BindSettings(before);
    for (size_t k = 0; k < refs.size(); ++k) {
        const SettingRef& r = refs[k];
        const QString section = Section(r.section);
        const bool missing = lacks(appNow, section, r.name);
        switch (r.type) {
            case SettingRef::Int: {
                const int value = *static_cast<int*>(r.value);
                if (missing || value != *static_cast<int*>(was[k].value)) app.WriteProfileInt(section, r.name, value);
                break;
            }
            case SettingRef::String: {
                // A copy too: it may become "@" for the file, while the live setting must keep the
                // full text. The comparison with the earlier value comes first, while both are
                // still full texts.
                QString text = *static_cast<QString*>(r.value);
                if (!missing && text == *static_cast<QString*>(was[k].value)) break;
                if ((r.name == QLatin1String("HeaderString") && text == HeaderDefault()) ||
                    (r.name == QLatin1String("FooterString") && text == FooterDefault()))
                    text = QStringLiteral("@");
                app.WriteProfileString(section, r.name, text);
                break;
            }
            case SettingRef::Colour: {
                // Written as an unsigned decimal number, which ParseColourString reads back:
                // 0xFEF6F4 is stored as 16709364.
                const uint32_t colour = *static_cast<uint32_t*>(r.value);
                if (missing || colour != *static_cast<uint32_t*>(was[k].value))
                    app.WriteProfileString(section, r.name, QString::number(colour));
                break;
            }
        }
    }
    // The two folders live in the maker's store and not in the program's, so they are compared and
    // written apart from the bound settings.
    const auto writeMaker = [&](const QString& name, const QString& value, const QString& before) {
        if (value != before || lacks(makerNow, QStringLiteral("folders"), name))
            env.maker->WriteProfileString(QStringLiteral("folders"), name, value);
    };
    writeMaker(QStringLiteral("LibrarianLocation"), s.LibrarianLocation, saved.settings.LibrarianLocation);
    writeMaker(QStringLiteral("PreviewTempDir"), s.PreviewTempDir, saved.settings.PreviewTempDir);

    // The headlines are replaced as a whole, not merged like the lists below. All 20 slots are
    // written, so that headlines from a longer list do not remain.
    if (g_astrNewsHeadlines != saved.newsHeadlines || lacks(appNow, QStringLiteral("rss"), QStringLiteral("News1")))
        for (int k = 1; k <= kNewsEntries; ++k)
            app.WriteProfileString(QStringLiteral("rss"), QStringLiteral("News%1").arg(k),
                                   k <= g_astrNewsHeadlines.size() ? g_astrNewsHeadlines[k - 1] : QString());
    // Each list over the file's as it is now, read as the start reads it.
    const auto writeList = [&](const char* name, const QStringList& list, const QStringList& read, bool startWithAll) {
        const QString section = Section(name);
        // An unchanged list is left alone, so additions by another instance stay. Slot 1 stands
        // for the whole list when asking whether the file has it.
        if (list == read && !lacks(appNow, section, QStringLiteral("1"))) return;
        WriteList(app, section, appNow ? MergeStoredList(read, list, ReadList(*appNow, section, startWithAll)) : list);
    };
    writeList("SelectFilterList", g_astrSelectFilters, saved.selectFilters, true);
    writeList("UnselectFilterList", g_astrUnselectFilters, saved.unselectFilters, true);
    writeList("CoolBarList", g_astrRecentlyUsed, saved.recentlyUsed, false);
    writeList("FavoriteList", g_astrFavorites, saved.favorites, false);
}

void SaveSettings(const SettingsEnvironment& env) {
    if (!g_bSettingsLoaded) return;
    // Another instance of the program may have written the files since this one read them: only
    // what changed here is written over what they hold now (a value the file lacks is written too,
    // so that a first start stores every default).
    WriteChangedSettings(env, g_saved);
    // Taken after the write, which itself copies the title and the unread ids into g_settings; an
    // earlier fingerprint could differ from the state now held.
    g_savedFingerprint = SettingsFingerprint();
    // What did not reach the file is written again at the next save.
    if (!env.app->WriteFailed() && !env.maker->WriteFailed()) g_saved = CurrentState();
}

// Cheap enough to call repeatedly: without a change since the last load or save, neither file is
// touched. The result tells that a save was attempted, not that it reached the disk.
bool SaveSettingsIfChanged(const SettingsEnvironment& env) {
    if (!g_bSettingsLoaded || SettingsFingerprint() == g_savedFingerprint) return false;
    SaveSettings(env);
    return true;
}

// Compares the start of the path without regard to case. The test for an empty location is needed
// because an empty beginning would match every path.
bool IsInLibrarianLocation(const QString& path) {
    const QString& location = g_settings.LibrarianLocation;
    return !location.isEmpty() && path.left(location.size()).compare(location, Qt::CaseInsensitive) == 0;
}
