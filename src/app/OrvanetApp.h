#pragma once
// The application object: brings the program up in a fixed order (hand-over to a running
// instance, folders, language, settings, templates, main frame, heartbeat, command line), takes
// it down again, creates and opens documents, and handles the application's commands.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>

#include "image/PackedDib.h"
#include "platform/CmdTarget.h"

class CDocManager;
class CDocument;
class CMainFrame;
class CMruFileManager;
class CSecretStore;
class CSessionEnd;
class CSlTemplate;
class CSingleInstance;
class QMdiArea;
class QObject;
class QPrinter;
class QTimer;
class QWidget;
struct SettingsEnvironment;

class COrvanetApp : public CCmdTarget {
public:
    struct Options {
        QString socketPath;        // the single-instance socket (empty: the user's default)
        CSecretStore* secrets = nullptr;  // null: the system secret store
        QString programFolder;     // empty: the folder of the program file
        QString dataFolder;        // the per-user data folder (empty: the standard one)
        QString documentsFolder;   // empty: the user's documents folder
        QString cacheFolder;       // empty: the user's cache folder
        std::function<time_t()> clock;  // empty: time()
        bool startTimer = true;    // tests drive the heartbeat by hand
        bool greetUser = false;    // splash and welcome at start (the program turns them on)
    };

    COrvanetApp();
    explicit COrvanetApp(Options options);
    ~COrvanetApp() override;
    COrvanetApp(const COrvanetApp&) = delete;
    COrvanetApp& operator=(const COrvanetApp&) = delete;

    // False when the program is to end at once: handed over to a running instance (see
    // HandedOver()), or the main frame could not be made.
    bool InitInstance(const QStringList& args);
    bool HandedOver() const { return m_bHandedOver; }
    // Takes everything down and writes the settings; returns the exit code.
    int ExitInstance();
    // Closes the documents and writes the settings, with what the main frame keeps, once: the
    // main window's close does it, or the exit; the exit writes what changed since after the teardown.
    void SaveSettingsForExit();

    // ----- documents
    // Opens a path, folder or web address (every opening comes here: command line, File > Open,
    // recent files, transfer files, second starts). Null when nothing was opened here.
    CDocument* OpenDocumentFile(const QString& path);
    // Revert: `agrees` asks the window's question about the edited document's file (true: Yes);
    // that file is then read again into a new document of the same kind, which is returned; the
    // caller then closes the edited window. The answer holds only for the file the question
    // showed: another file put at the name meanwhile is asked about again. Null when not agreed,
    // or when the name no longer holds a readable regular file of that kind (`readInFull`, when
    // given, judges the new document): the edited document keeps its path and its changes, and
    // the user has been told why.
    CDocument* RevertToSavedVersion(CDocument& edited, const std::function<bool(const QString& path)>& agrees,
                                    const std::function<bool(CDocument&)>& readInFull = {});
    // The printer File > Printer Settings chose (the system's default until then); every print
    // and preview starts from it.
    QPrinter& Printer();
    // A new project from template `number` of the program's "Templates" folder and its picture
    // (taken): the template is kept for the next File > New, which is posted; 55979 or 55980
    // tell a missing or unreadable description. Nothing in the program starts one yet.
    bool LoadProjectTemplates(int number, PackedDib image);
    // The template LoadProjectTemplates kept (taken; null when there is none).
    std::unique_ptr<CSlTemplate> TakePendingProjectTemplate();
    // A new document of a template position (path empty) or the template's opening of a path.
    CDocument* OpenTemplate(int position, const QString& path = {}, bool busyCursor = false);
    // A new image document from a packed bitmap (taken over); null for a null bitmap.
    CDocument* NewImageDocumentFromDib(PackedDib dib);
    void OpenWebPage(const QString& address, bool external);

    // A container's cursor (librarian, library, program file) for editing, linked to the
    // container; an editor that already shows it is activated instead.
    CDocument* OpenContainerStaticCursor(const QString& itemName, intptr_t item, QWidget* container);
    CDocument* OpenContainerAnimatedCursor(const QString& itemName, intptr_t item, QWidget* container);
    // The same item as a new, unlinked cursor document.
    CDocument* NewStaticCursorFromContainer(const QString& itemName, intptr_t item, QWidget* container);
    CDocument* NewAnimatedCursorFromContainer(const QString& itemName, intptr_t item, QWidget* container);
    CDocument* OpenLibrarianSearchResults();
    CDocument* OpenComputerSearchResults();
    // Hidden documents for printing only.
    CDocument* OpenHiddenExplorerDocument();
    CDocument* OpenHiddenCursorLibraryDocument();
    void AddToRecentlyUsed(const QString& path);
    void AddToRecentFileList(const QString& path);
    void ShowLibrarianFolder(const QString& folder);

    // Close All and Save All; the main window's close asks the same way.
    bool OnFileCloseAll();
    bool OnFileSaveAll();
    bool SaveAllModifiedForExit();

    // New documents.
    void OnFileNewCursorProject();
    void OnFileNewStaticCursorProject();
    void OnFileNewAnimatedCursorProject();
    void OnFileNewFromClipboard();
    // File > New > Cursor Project from Image (Ctrl+J): the image opened, then notice 1373.
    void OnFileNewFromImage();
    void OnFileNewImageProject();
    void OnFileNewCursorLibrary();
    void OnFileNewFileBrowser();
    void OnFileNewInternetBrowser();
    void OnFileOpen();
    void OnFileDownload();

    // ----- file dialogs (every subsystem's open, save-as and browse dialogs)
    // One file to open, with the preview panel. `path` is emptied first and receives the file;
    // `folder` is where the dialog starts (else the path's folder or CurrentOpenDirectory) and
    // receives the folder the user ended in. filterId: a string id, above 100000 the string of
    // id - 100000 followed by "All Files". A chosen name with no (or an overlong) extension that
    // names no file gets defaultExt. owner null: the main frame.
    bool DoOpenImageDialog(QString& path, QString& folder, uint32_t titleId, uint32_t filterId,
                           const QString& defaultExt = {}, QWidget* owner = nullptr);
    // Several files to open; the chosen paths are appended to `paths` in the dialog's order.
    bool DoOpenImagesDialog(QStringList& paths, QString& folder, uint32_t titleId, uint32_t filterId,
                            const QString& defaultExt = {}, QWidget* owner = nullptr);
    // A name to save under: the proposed name in `path`, the chosen path out. flags: kSaveAs*
    // (FileDialogs.h). filterIndex (1-based, in and out) may be null. The type list keeps the
    // name's extension in step; overwriting an existing file is confirmed unless the caller
    // says it asks itself. Every document's Save As goes through it, so every one starts in the
    // same folder and remembers the same one (UseGlobalSaveDir). It needs no running program.
    static bool DoSaveAsDialog(QString& path, uint32_t titleId, uint32_t flags, int reserved, uint32_t filterId,
                               const QString& defaultExt, int* filterIndex);
    // The same with the filter list given as its text ("description|patterns|...").
    static bool DoSaveAsDialog(QString& path, uint32_t titleId, uint32_t flags, const QString& filter,
                               const QString& defaultExt, int* filterIndex);
    // The same with the title given as its text.
    static bool DoSaveAsDialog(QString& path, const QString& title, uint32_t flags, const QString& filter,
                               const QString& defaultExt, int* filterIndex);
    // The load-error dialog's Browse: starts at the path's folder with the open filter's entry
    // `filterIndex` (1-based) selected. titleId 0: the dialog's own title.
    bool BrowseForDocumentFile(QString& path, uint32_t titleId, int filterIndex);

    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }
    CDocManager& DocManager() const { return *m_pDocManager; }
    CMruFileManager& MruManager() const { return *m_pMru; }
    SettingsEnvironment SettingsEnv() const;

    // The transfer action of the last image from a host plug-in (0 new cursor, 1 new image,
    // 2 paste into the active editor).
    int m_nTransferAction = 0;
    // File > Open's file type (1-based), kept while the program runs.
    int m_nOpenTypeIndex = 1;

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CCmdUI& ui) override;
    bool hasCommandHandler(int id) const override;

private:
    void RegisterCommands();
    void RunStartupActions();
    void OpenTransferFile(const QString& path);
    bool RunNewCursorProjectDialog();
    // An icon library (dialog 1515).
    void OpenIconLibrary();
    CDocument* OpenContainerCursor(int type, const QString& itemName, intptr_t item, QWidget* container, bool linked);
    void CloseSplash();
    // Close All's and the exit's questions: every document asked as closing it by itself asks;
    // false when one is cancelled or its save fails.
    bool AskEveryDocument(bool exiting);

    Options m_options;
    std::unique_ptr<CSingleInstance> m_pInstance;
    QMdiArea* m_pMdiArea = nullptr;  // owned by the main frame once it exists
    std::unique_ptr<CDocManager> m_pDocManager;
    std::unique_ptr<CMruFileManager> m_pMru;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<QPrinter> m_pPrinter;  // File > Printer Settings' choice, for this run
    std::unique_ptr<CSlTemplate> m_pPendingTemplate;
    std::unique_ptr<QObject> m_pModalCursor;  // dialogs over the busy cursor show the arrow
    std::unique_ptr<CSessionEnd> m_pSessionEnd;  // ends by a signal, the desktop's logout
    std::unique_ptr<QTimer> m_pSettingsTimer;    // what a dialog stored goes to the file soon
    bool m_bHandedOver = false;
    bool m_bSplashClosedByOpening = false;
    bool m_bExited = false;
    bool m_bSavedForExit = false;
};

// The application object (null outside its lifetime).
extern COrvanetApp* g_pApp;

// The filter list of the open dialogs ("description|patterns|..."), from the string table.
QString BuildOpenFileFilter();

// "Already open": two paths name the same file (links and "." / ".." resolved when the file
// exists; compared exactly otherwise).
bool IsSamePath(const QString& a, const QString& b);

// A file in the program's private temporary folder (emptied at exit).
bool IsPrivateTemporaryPath(const QString& path);
