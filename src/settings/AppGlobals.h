#pragma once
// Program-wide values: folders, start-up state, the hand-over values
// through which a caller passes data into a document that a template is about to create, and
// the flag that asks the heartbeat to arrange the document windows. One interface thread sets
// and reads them all.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// The application object and the main frame are the shell's own (g_pApp, g_pMainFrame).

// Folder of the program file and the per-user data folder, each with a final '/'.
extern QString g_szProgramFolder;
extern QString g_szDataFolder;

extern bool g_bMainFrameReady;
extern bool g_bAskNewProjectOptions;  // 0 only while the start-up project is created
extern bool g_bWelcomePending;        // cleared when the command line names a document
extern bool g_bViewCapture;           // a view holds the mouse while dragging
extern bool g_bSplashShown;
extern bool g_bFileOperationBusy;     // a file operation of a browsing view is running
extern bool g_bQuickTimeInstalled;    // never here
extern bool g_bThemeActive;           // windows have styled captions (always here)
extern QString g_strLibrarianSwitchFolder;
extern time_t g_timeFrameCreated;

// Asks the next heartbeat tick to arrange the document windows (when ReorganiseAuto is on).
extern bool g_bDocWindowsChanged;

// ---------------------------------------------------------------------------------------------
// Hand-over into new documents: set just before a template creates its document, cleared right
// after. A new document never receives arguments.

// Cursor projects made from an image (consumed by COrvanetApp::OnFileNewCursorProject); the
// source images themselves are in app/ImageHandover.h.
extern int g_nNewProjectSourceKind;  // 0 static, 1 animated
extern QString g_strNewProjectSourceName;
extern bool g_bSourceIsImageSeries;
extern bool g_bSourceIsAnimation;
// The frames of an animation laid out in rows (more than one row of square frames would make a
// picture wider than a picture may be): the frames and the frames of a row; 0 when the source is
// one row of frames, found from its proportions.
extern int g_nSourceAnimationFrames;
extern int g_nSourceAnimationColumns;

// Naming and parameters of new cursor documents.
extern QString g_strNewProjectTitle;
extern int g_nNextProjectNumber;
extern int g_nCurrentCursorType;
extern int g_nNewCursorType;
extern bool g_bCreatingNewProject;
extern QString g_strNewProjectPath;  // the path a "create new" cursor document takes

struct NewStaticParams {
    int32_t palette = 0;
    int32_t bitsPerPixel = 32;
    int32_t height = 32;
    int32_t width = 32;
};
struct NewAniParams {
    int32_t jiffies = 6;
    int32_t rows = 1;
    int32_t columns = 1;
    int32_t frames = 1;
    int32_t palette = 0;
    int32_t bitsPerPixel = 32;
    int32_t height = 32;
    int32_t width = 32;
};
extern NewStaticParams g_newStaticParams;
extern NewAniParams g_newAniParams;

// A cursor edited inside the librarian, a library or a program file is handed over through
// ContainerHandOver (cursor/ui/CursorContainer.h).

extern bool g_bPrintOnlyFrame;        // the next document frame stays hidden
// Print only the selected items or cursors: the librarian's choice for a hidden print window.
extern bool g_bPrintSelection;
extern bool g_bComputerSearchResults;
extern QString g_strPendingUrl;       // the address the next browser view opens
extern bool g_bOpenFromLibrarian;     // set by the librarian just before it opens a path
// Set around the opening of a program file's cursor: the cursor view made meanwhile reads them
// (restricted: no format may be added or removed).
extern bool g_bOpenFromProgram;
extern bool g_bOpenRestricted;
// New library from files: paths whose cursors the next new cursor library imports when its view
// is first shown (it empties the list).
extern std::vector<std::string> g_astrNewLibraryFiles;

// Temporary files still to delete (retried by the heartbeat, the rest at exit) live in
// util/TempFiles.h (AddTempFileToDelete).

// The recently used paths and addresses of the Recently Used box (most recent first), and the
// favorites ("name|target").
extern QStringList g_astrRecentlyUsed;
extern QStringList g_astrFavorites;
extern QStringList g_astrSelectFilters;
extern QStringList g_astrUnselectFilters;
extern QStringList g_astrNewsHeadlines;
extern QList<uint32_t> g_adwUnreadNews;

// Colours of the bars (COLORREF 0x00BBGGRR), derived when the settings are loaded.
extern uint32_t g_clrBarFace;
extern uint32_t g_clrBarShadow;
extern uint32_t g_clrBarHighlight;
extern uint32_t g_clrFrameBorder;
extern uint32_t g_clrFace;

// Derived folders (each with a final '/').
extern QString g_strLibrarianRoot;
extern QString g_strPreviewTempDir;

// The clipboard formats of the program (MIME types of the formats registered by name).
inline const QString g_cfFileList = QStringLiteral("application/x-vantrel-mb40-file-list");
inline const QString g_cfEmberletData = QStringLiteral("application/x-vantrel-emberlet-data");
inline const QString g_cfDib32 = QStringLiteral("application/x-vantrel-dib32");
inline const QString g_cfPalette = QStringLiteral("application/x-vantrel-pal");

// Back to the values of a fresh start (tests run several starts in one process).
void ResetAppGlobals();
