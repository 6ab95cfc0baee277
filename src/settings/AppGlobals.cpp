/*
 * Gives the program-wide variables their storage and start values. Code elsewhere reads and sets
 * them directly, with no lock, so they belong to the one interface thread. LoadSettings fills the
 * lists, colours and derived folders from the stored profile, and the saving code reads several of
 * them back. ResetAppGlobals returns the state of a run to its start values, so that another start
 * can follow in the same process.
 */
#include "settings/AppGlobals.h"

QString g_szProgramFolder;
QString g_szDataFolder;

bool g_bMainFrameReady = false;
bool g_bAskNewProjectOptions = true;
bool g_bWelcomePending = true;
bool g_bViewCapture = false;
bool g_bSplashShown = false;
bool g_bFileOperationBusy = false;
bool g_bQuickTimeInstalled = false;
bool g_bThemeActive = true;
QString g_strLibrarianSwitchFolder;
time_t g_timeFrameCreated = 0;

bool g_bDocWindowsChanged = false;

int g_nNewProjectSourceKind = 0;
QString g_strNewProjectSourceName;
bool g_bSourceIsImageSeries = false;
bool g_bSourceIsAnimation = false;
int g_nSourceAnimationFrames = 0;
int g_nSourceAnimationColumns = 0;

QString g_strNewProjectTitle;
int g_nNextProjectNumber = 1;
int g_nCurrentCursorType = 0;
int g_nNewCursorType = 0;
bool g_bCreatingNewProject = false;
QString g_strNewProjectPath;
// Start values come from the member initializers in the header: 32 by 32 pixels at 32 bits, and
// for the animated kind also one frame of 6 jiffies.
NewStaticParams g_newStaticParams;
NewAniParams g_newAniParams;


bool g_bPrintOnlyFrame = false;
// Hidden print windows
bool g_bPrintSelection = false;
bool g_bComputerSearchResults = false;
QString g_strPendingUrl;
bool g_bOpenFromLibrarian = false;
bool g_bOpenFromProgram = false;
bool g_bOpenRestricted = false;
// New library from files
std::vector<std::string> g_astrNewLibraryFiles;

QStringList g_astrRecentlyUsed;
QStringList g_astrFavorites;
QStringList g_astrSelectFilters;
QStringList g_astrUnselectFilters;
QStringList g_astrNewsHeadlines;
QList<uint32_t> g_adwUnreadNews;

uint32_t g_clrBarFace = 0xFEF6F4;
uint32_t g_clrBarShadow = 0xB4A6A0;
uint32_t g_clrBarHighlight = 0xFFFFFF;
uint32_t g_clrFrameBorder = 0xFEF6F4;
uint32_t g_clrFace = 0xE1E1E1;

QString g_strLibrarianRoot;
QString g_strPreviewTempDir;

// A new variable that holds the state of a run needs its line here too, or its value leaks into
// the next start. The program and data folders, the two derived folders, the bar and border
// colours and the QuickTime and theme flags are left as they are; LoadSettings assigns the derived
// folders and those colours anew.
void ResetAppGlobals() {
    g_bMainFrameReady = false;
    g_bAskNewProjectOptions = true;
    g_bWelcomePending = true;
    g_bViewCapture = false;
    g_bSplashShown = false;
    g_bFileOperationBusy = false;
    g_strLibrarianSwitchFolder.clear();
    g_timeFrameCreated = 0;
    g_bDocWindowsChanged = false;
    g_nNewProjectSourceKind = 0;
    g_strNewProjectSourceName.clear();
    g_bSourceIsImageSeries = g_bSourceIsAnimation = false;
    g_nSourceAnimationFrames = g_nSourceAnimationColumns = 0;
    g_strNewProjectTitle.clear();
    g_nNextProjectNumber = 1;
    g_nCurrentCursorType = g_nNewCursorType = 0;
    g_bCreatingNewProject = false;
    g_strNewProjectPath.clear();
    g_newStaticParams = {};
    g_newAniParams = {};
    g_bPrintOnlyFrame = g_bComputerSearchResults = false;
    g_bPrintSelection = false;
    g_strPendingUrl.clear();
    g_bOpenFromLibrarian = false;
    g_bOpenFromProgram = false;
    g_bOpenRestricted = false;
    g_astrNewLibraryFiles.clear();
    g_astrRecentlyUsed.clear();
    g_astrFavorites.clear();
    g_astrSelectFilters.clear();
    g_astrUnselectFilters.clear();
    g_astrNewsHeadlines.clear();
    g_adwUnreadNews.clear();
    // The value before any settings are loaded; LoadSettings replaces it with 0xFEF6F4.
    g_clrFace = 0xE1E1E1;
}
