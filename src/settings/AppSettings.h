#pragma once
// Every preference and remembered state of the program, read all at once at start and written
// all at once at exit. Each member bears the name of its stored value (section in the comment
// of its group); the table in AppSettingsTable.cpp binds names, sections, defaults and clamps.
// Other subsystems read and change g_settings while the program runs.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

#include "cursor/CursorModelSettings.h"

class CProfileStore;
class CSecretStore;

// The values the cursor models convert, paste and compose with are the base part
// (CCursorModelSettings, section "specs"): one copy, read by the models where they use it.
struct CAppSettings : CCursorModelSettings {
    // ----- prefs
    int CoolBarText = 2, ShowCoolBarRss = 1, ShowCoolBarRecents = 1, ShowCoolBarToolbar = 1;
    int ExcludeTempFilesRemovable = 0, ExcludeTempFilesNetwork = 0, UseTempFiles = 1, TempSpace = 11;
    int ShowWarnColor = 1, MultiMonitorFullScreen = 0, JpegQuality = 80, PhotoCDSize = 2;
    int LibrarianAskDeletion = 1, LibrarianConfirmSave = 1, LibrarianItemInformation = 1;
    int DefaultImageSize = 0, DefaultWmfCX = 512, DefaultWmfCY = 512;
    int NewExplorerAtStartup = 0, NewProjectAtStartup = 1, ShowSplashScreen = 1, ShowWarnComponents = 1;
    int ShowWelcome = 1, BrowseExternally = 0;
    int ShowExplorerToolBar = 1, ShowImageToolBar = 1, ShowBrowserToolBar = 1, ShowSearchToolBar = 1;
    int ShowCulToolBar = 1, ShowExeToolBar = 1, ShowIcoToolBar = 1, ShowIcoFormatBar = 1;
    int PosIcoFormatBar = 0, PosDibLayersBar = 0, MaximizeOnOpen = 0, UseGlobalSaveDir = 0;
    int IconOverlayType = 2, ConfirmCulSave = 1;
    int ChooseInitialCursorType = 1, ChooseInitialStaticCursorFormat = 1, ChooseInitialAnimatedCursorFormat = 1;
    int TransparencyStyle = 1, TransparencyColorSheme = 2;
    uint32_t TransparentColor1 = 15461355, TransparentColor2 = 16777215;
    int GridStyle = 1;
    uint32_t GridColor = 10526880;
    int GridStrongerLine = 1, GridStrongerPixelCount = 8;
    int ShowImportImageInfo = 1, ShowNewFromImageInfo = 1, ShowTransferOptions = 1, ShowPaletteOptions = 1;
    int ShowPasteOptions = 1, ShowWarnExeType = 1, ShowWarnTypes = 1;
    int TypesAutoCorrect = 0, TypesTypeCUR = 1, TypesTypeANI = 1, TypesTypeCUL = 1;
    int ShowCoolBarShortcuts = 0, CoolBarRawCount = 2, CoolBarBandCX = 300, ShowCaptureIconInfo = 1;
    int AutoEnableVistaCompression = 1;
    int AppLanguage = 0;

    // ----- specs
    int RenameAddZeros = 1, OpenDlgShowPreview = 1, ReorganiseAuto = 1;
    QString WebSearchString;
    int WebSearchEngine = 0;
    QString ComputerSearchString, ComputerLookIn = QStringLiteral("/");
    int ComputerSearchTypes = 0, PrintHeaderFooter = 1;
    QString HeaderString = QStringLiteral("@"), FooterString = QStringLiteral("@");
    int RebuildNewLibrarianFolders = 1, FullScreenAnimation = 1, IndexOfTheTip = 0;
    int ExplorerAutoPreview = 1, ExplorerAutoFullScreen = 0, ExplorerShowGrid = 1, ExplorerAddDir = 1;
    int ExplorerThumbnailSize = 0, ExplorerSeparatorPos = 250, ExplorerShowToolTips = 1, ExplorerSortBy = 0;
    int ExplorerSortOrder = 0, ExplorerShowImageFiles = 1, ExplorerShowProgramFiles = 1;
    int ExplorerRemoveNoIconFiles = 0;
    int LibrarianSortBy = 0, LibrarianSortOrder = 0, LibrarianVisible = 1, LibrarianAutoPreview = 1;
    int LibrarianThumbnailSize = 0, LibrarianAutoFullScreen = 0, LibrarianShowGrid = 1, LibrarianAddDir = 1;
    int LibrarianShowToolTips = 1, LibrarianSeparatorH = 300, LibrarianSeparatorV = 300;
    int LibBarSizeV = 230, LibBarSizeH = 230, LibBarFloatSizeV = 250, LibBarFloatSizeH = 550;
    int LibrarianDisplaySize = 2, LibrarianShowInfo = 1, LibrarianDisplayColor = 3;
    int CulDisplaySize = 2, CulShowInfo = 1, CulDisplayColor = 3, ExeDisplaySize = 3, ExeShowInfo = 1;
    int ExeDisplayColor = 3;
    int ShowHotSpotInEditor = 1, DefaultZoomAuto = 1, Smooth32BppDraw = 1, ShowGrid = 1;
    QString AddTextFont = QStringLiteral("MS Sans Serif");
    int AddTextBold = 0, AddTextItalic = 0, AddTextSize = 8;
    int CreateFormatFromImage[16] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0};  // 01..16
    int LastLibraryID = 0, LastCompanyID = 0;
    QString NewProjTitre;
    QString AddToLibAsObjectName;
    int AddToLibAsObjectFormat = 0;  // 0 PNG, 1 JPEG 2000, 2 BMP
    int NewCursorType = 0, NewCursorSize = 0, NewCursorColors = 0, NewCursorHeight = 32, NewCursorWidth = 32;
    int NewCursorProportion = 1;
    int NewAniSize = 0, NewAniColors = 0, NewAniHeight = 32, NewAniWidth = 32, NewAniProportion = 1;
    int NewAniFrames = 1, NewAniJiffies = 6;
    QString NewAniAuthor;
    int NewPicPreset = 4, NewPicHeight = 256, NewPicWidth = 256, NewPicTransparentBackground = 1;
    uint32_t NewPicBackgroundColor = 16449791;
    int WindowOrganizationType = 0;
    int EmptyTrashDirIconIndex = 0;
    QString EmptyTrashDirIconFileName;
    int FullTrashDirIconIndex = 0;
    QString FullTrashDirIconFileName;
    int NoCustomMenus = 0, ItemListViewStyle = 0, DefaultAnimationSpeed = 9, DefaultRepeatAnim = 1;
    int DefaultAnimationSize = 1, ShowOpenDlgPreview = 1, WinToMacFormat = 0, WinToMacFilter = 0;
    int WinToMacSelectedFormat[17] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int MacToWinFilter = 0;
    int MacToWinSelectedFormat[17] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    int LastFolderIconIndex = 0, LastDriveIconIndex = 0;
    QString EmailFrom, EmailTo, EmailSubject, EmailMessage, NewProjAuteur, NewProjCopyright;
    QString NewProjDescription, AddTextString, ExeFileName, ExeTitle, ExeCopyright;
    QString LastFolderIconFile, LastDriveIconFile;

    // ----- folders (LibrarianLocation and PreviewTempDir in the maker-wide key)
    QString ActualDir, ActualPath, LibrarianLastPath;
    QString LibrarianLocation, PreviewTempDir;
    QString CurrentOpenDirectory, CurrentSaveDirectory, CurrentImportDirectory, CurrentExportDirectory;

    // ----- rss
    int MostRecentNewsId = 0, RssNewsConfigured = 0, RssNewsEnabled = 1;
    QString UnreadNews;  // kept as read; the parsed ids are g_adwUnreadNews

    // ----- colors
    uint32_t PreviewColor = 14803425, FullScreenColor = 0, BackgroundColor = 14803425;
    uint32_t CustColor[16] = {};
    uint32_t PalColor[48] = {};  // filled with the default colours by the constructor

    // ----- Internet Access (maker-wide); the password never goes to the settings file
    int UseProxyAuthentication = 0;
    QString ProxyAuthenticationLogin;

    CAppSettings();
};

extern CAppSettings g_settings;
extern bool g_bSettingsLoaded;

// The values the new-project dialogs of this run work on: copies of the stored values that the
// dialogs change for the rest of the run while the settings keep theirs.
struct NewProjectRunValues {
    int cursorSize = 0, cursorColors = 0, cursorHeight = 32, cursorWidth = 32, cursorProportion = 1;
    int aniSize = 0, aniColors = 0, aniHeight = 32, aniWidth = 32, aniProportion = 1, aniFrames = 1;
    int aniJiffies = 6;
};
extern NewProjectRunValues g_newProjectRunValues;

// Where the settings live and where the folders derived from them are made.
struct SettingsEnvironment {
    CProfileStore* app = nullptr;
    CProfileStore* maker = nullptr;
    CSecretStore* secrets = nullptr;  // null: the proxy password is neither read nor stored
    QString documentsFolder;          // the librarian root defaults under it
    QString cacheFolder;              // the preview cache defaults under it
    QString programFolder;            // with final '/'
};

// Reads every value into g_settings (the default where a value is missing), applies the clamps,
// computes the derived values and sets g_bSettingsLoaded.
void LoadSettings(const SettingsEnvironment& env);

// Writes back what this run changed since it read or last wrote the values, over what the files
// hold now (another instance of the program may have written them meanwhile), and every value the
// files lack; nothing unless g_bSettingsLoaded is set.
void SaveSettings(const SettingsEnvironment& env);
// The same, when a value changed since the last load or save (a dialog stored it): the program
// calls it often, so that what the user set outlives a crash or a kill. True when it wrote.
bool SaveSettingsIfChanged(const SettingsEnvironment& env);

// One stored value of the table (name and section as stored; tests walk the table).
struct SettingRef {
    enum Type { Int, String, Colour };
    const char* section;
    QString name;
    Type type;
    void* value;  // int*, QString* or uint32_t*
};
// The table bound to one settings object, in load order; maker-wide values and lists are not in it.
std::vector<SettingRef> BindSettings(CAppSettings& s);

// A stored list as this run writes it: `mine` less what another instance removed from the file
// since this run read `read`, with what it added (`onDisk` less `read`) in its place there; at
// most 50 entries.
QStringList MergeStoredList(const QStringList& read, const QStringList& mine, const QStringList& onDisk);

// "12;15;18." <-> {12, 15, 18}: a number is kept only when its separator follows it.
QList<uint32_t> ParseUnreadNews(const QString& text);
QString FormatUnreadNews(const QList<uint32_t>& ids);

// A colour string as the program reads it: leading decimal digits (atol), 0 when none.
uint32_t ParseColourString(const QString& text);

// The librarian root (with final '/') for a stored LibrarianLocation: an absolute location is
// taken as it stands, anything else gives <documents>/Vantrel Librarian/. An empty location is
// replaced by that default path (without the final '/').
QString ComputeLibrarianRoot(QString& location, const QString& documentsFolder);

// True when the path lies under the librarian location (LibrarianLocation, compared without
// regard to case over its length): such files stay out of the recent-file list.
bool IsInLibrarianLocation(const QString& path);
