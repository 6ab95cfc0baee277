#include "app/OrvanetApp.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QPrinter>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <set>
#include <utility>

#include "cursor/AniFile.h"
#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "desktop/handover/CommandLine.h"
#include "app/CursorDocumentKinds.h"
#include "network/DelPatch.h"
#include "app/DocTemplates.h"
#include "app/Heartbeat.h"
#include "tools/DrawTool.h"
#include "app/ImageHandover.h"
#include "settings/Language.h"
#include "formats/ImageLoadGlobals.h"
#include "formats/qt/InterfaceReaders.h"
#include "formats/qt/MetafileRead.h"
#include "ui/AppDialogs.h"
#include "ui/MessageBox.h"
#include "ui/VtDialog.h"
#include "ui/VtStatic.h"
#include "ui/WinStyles.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "bars/MruFileManager.h"
#include "desktop/AssociationStore.h"
#include "settings/PrefsPatterns.h"
#include "notices/SplashWindow.h"
#include "notices/WelcomeDialog.h"
#include "filedialogs/FileListIcons.h"
#include "filedialogs/OpenDialog.h"
#include "desktop/ExternalEditors.h"
#include "notices/Notices.h"
#include "devices/AppPrinter.h"
#include "settings/SecretStore.h"
#include "desktop/session/SessionEnd.h"
#include "devices/PrintJob.h"
#include "app/ShellView.h"
#include "desktop/SingleInstance.h"
#include "app/WindowArrangement.h"
#include "app/Templates.h"
#include "formats/FormatHooks.h"
#include "formats/ImageLoading.h"
#include "platform/CommandIds.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/ResourceStoreQt.h"
#include "platform/RunningJob.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/RegularFile.h"
#include "platform/core/StringTable.h"
#include "util/FileUtils.h"
#include "ui/ScreenInfo.h"
#include "util/TempFiles.h"
#include "util/Texts.h"

namespace {

QString WithSlash(QString folder) {
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    return folder;
}

// The busy cursor of the core's BeginBusyCursor / EndBusyCursor.
class CBusyCursorHook : public orv::BusyCursorHook {
public:
    void Begin(bool appStarting) override {
        if (QGuiApplication::instance())
            QGuiApplication::setOverrideCursor(appStarting ? Qt::BusyCursor : Qt::WaitCursor);
    }
    void Restore() override {
        if (QGuiApplication::instance() && QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    }
};
CBusyCursorHook g_busyHook;

// A dialog that comes up while the busy cursor shows (a question while a document opens) takes
// the arrow back until it goes.
class CModalArrowCursor : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show && event->type() != QEvent::Hide) return false;
        auto* window = qobject_cast<QWidget*>(watched);
        if (!window || !window->isWindow() || !(window->isModal() || qobject_cast<QDialog*>(window))) return false;
        const QCursor* current = QGuiApplication::overrideCursor();
        if (event->type() == QEvent::Show) {
            if (current && (current->shape() == Qt::WaitCursor || current->shape() == Qt::BusyCursor) &&
                !m_windows.contains(window)) {
                QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
                m_windows << window;
            }
        } else if (m_windows.removeOne(window) && current && current->shape() == Qt::ArrowCursor) {
            QGuiApplication::restoreOverrideCursor();
        }
        return false;
    }

private:
    QList<QPointer<QWidget>> m_windows;
};

constexpr int kRecentFirstId = 33900;
// What a dialog stores reaches the file within this time.
constexpr int kSettingsWriteMs = 500;

// The files whose failed write was told in this run: each is told once.
QSet<QString> g_settingsFailuresTold;
// The program ends without its main window's close (its event loop was ended): nobody is
// there to answer a message box.
bool g_bEndingWithoutClose = false;
// The main window's close writes the settings: the user is there to be told.
bool g_bSavingForClose = false;
// A user runs the program (not a benchmark that ends it at once): a message box can be answered.
bool g_bUserPresent = false;

// Failed writes to tell once the command that wrote has returned (the settings timer tells them).
QStringList g_astrSettingsFailuresToTell;

// A write that fails is told when it fails, once for each file in a run: while the program runs
// (at the start, what a dialog stored) as soon as the command that wrote has returned, at the end
// at once.
void TellSettingsWriteFailure(const QString& file, const QString& cause) {
    if (g_settingsFailuresTold.contains(file)) return;
    g_settingsFailuresTold.insert(file);
    const QString text =
        QStringLiteral("The settings could not be saved in %1: %2. The settings saved before are kept.").arg(file, cause);
    qWarning("Orvanet: %s", qPrintable(text));
    const bool unattended = IsEndingUnattended() || g_bEndingWithoutClose;
    if (unattended || !g_bUserPresent || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (g_bSavingForClose) {
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    g_astrSettingsFailuresToTell << text;
}

// The configuration files the start could not read (something else bears their names): each is
// told once, and the settings file is not told again when its writes fail.
void TellUnreadConfigurationFiles() {
    QStringList told;
    for (CProfileStore* store : {&GetAppProfile(), &GetMakerProfile()}) {
        if (const QStringList lines = store->LinesLeftOut(); store->ReadRefusal().isEmpty() && !lines.isEmpty()) {
            // Not settings, yet the user's own text: said before the next save leaves it out.
            constexpr qsizetype kShown = 3;
            QStringList shown;
            for (const QString& line : lines.first(std::min(kShown, lines.size())))
                shown << QLatin1Char('"') + (line.size() > 80 ? line.left(80) + QStringLiteral("...") : line) + QLatin1Char('"');
            QString list = shown.join(QStringLiteral(", "));
            if (lines.size() > kShown) list += QStringLiteral(" and %1 more").arg(lines.size() - kShown);
            told << QStringLiteral("The settings file %1 holds lines that are no settings (%2): they are left out when "
                                   "the settings are next saved.")
                        .arg(store->FileName(), list);
        }
        if (store->ReadRefusal().isEmpty()) continue;
        g_settingsFailuresTold.insert(store->FileName());
        told << QStringLiteral("The settings file %1 was not read: %2. The default settings are used, and the file "
                               "is left as it is.")
                    .arg(store->FileName(), store->ReadRefusal());
    }
    const QString mimeApps = CAssociationStore::FromEnvironment({}).MimeAppsPath();
    const std::string why = orv::UnreadableFileWords(orv::QStringToPath(mimeApps), orv::kMaxConfigFileBytes);
    if (!why.empty())
        told << QStringLiteral("The desktop's file associations in %1 were not read: %2.")
                    .arg(mimeApps, QString::fromStdString(why));
    if (!told.isEmpty()) CloseSplashWindow();
    for (const QString& text : told) {
        qWarning("Orvanet: %s", qPrintable(text));
        Prompts().Message(text, MB_OK | MB_ICONEXCLAMATION);
    }
}

}  // namespace

COrvanetApp* g_pApp = nullptr;

COrvanetApp::COrvanetApp() : COrvanetApp(Options{}) {}

COrvanetApp::COrvanetApp(Options options) : m_options(std::move(options)) {
    g_pApp = this;
    g_bShowProgress = true;
    m_pMru = std::make_unique<CMruFileManager>();
    RegisterCommands();
}

COrvanetApp::~COrvanetApp() {
    ExitInstance();
    if (g_pApp == this) g_pApp = nullptr;
}

SettingsEnvironment COrvanetApp::SettingsEnv() const {
    SettingsEnvironment env;
    env.app = &GetAppProfile();
    env.maker = &GetMakerProfile();
    env.secrets = m_options.secrets ? m_options.secrets : &GetSystemSecretStore();
    env.documentsFolder = m_options.documentsFolder.isEmpty()
                              ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                              : m_options.documentsFolder;
    env.cacheFolder = m_options.cacheFolder.isEmpty()
                          ? QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                          : m_options.cacheFolder;
    env.programFolder = g_szProgramFolder;
    return env;
}

bool COrvanetApp::InitInstance(const QStringList& args) {
    g_bAskNewProjectOptions = true;
    // A refusal is told by the message of the command that met it, never by a later one.
    ForgetFileErrorsWhenIdle();
    // A kill or a logout from here on ends the program as a session's end does.
    m_pSessionEnd = std::make_unique<CSessionEnd>([this] { return SaveAllModifiedForExit(); },
                                                  [this]() -> QWidget* { return m_pMainFrame.get(); }, StopPrintJobs);
    g_settingsFailuresTold.clear();
    g_astrSettingsFailuresToTell.clear();
    g_bEndingWithoutClose = false;
    g_bUserPresent = m_options.greetUser;
    SetProfileWriteFailureHandler(TellSettingsWriteFailure);

    // One instance per user: a later start hands its arguments over and ends.
    m_pInstance = std::make_unique<CSingleInstance>(m_options.socketPath);
    const bool listening = m_pInstance->Listen();
    const QString socketPath = m_options.socketPath.isEmpty() ? CSingleInstance::DefaultSocketPath() : m_options.socketPath;
    QString refusal;
    if (!listening) {
        if (CSingleInstance::SendToRunningInstance(socketPath, StartFolder(), args, &refusal)) {
            m_bHandedOver = true;
            m_pInstance.reset();
            return false;
        }
    }
    const bool onlyRunning = !socketPath.isEmpty() && CSingleInstance::MarkRunning(socketPath);
    // Never a silent end: a start that found an instance that does not answer says so.
    const bool alone = !listening || m_pInstance->ReplacedSilentInstance();
    // Something that is no socket in the socket's place stops every hand-over: said in a box below.
    const QString notSocket = listening ? QString() : CSingleInstance::PlaceRefusal(socketPath);
    const QString why = !refusal.isEmpty()   ? refusal
                        : !notSocket.isEmpty() ? QStringLiteral("%1 cannot be its socket: %2").arg(socketPath, notSocket)
                                               : QStringLiteral("the running instance did not answer");
    if (alone) qWarning("Orvanet: %s; starting on its own.", qUtf8Printable(why));
    if (!listening) {
        // Nothing can listen: go on alone, leaving the shared folder alone.
        m_pInstance.reset();
    } else {
        // Only the instance that owns the temporary folder cleans what an earlier run left; one
        // that took the socket from a silent instance, or finds another instance still running
        // (one that was stopped and goes on), leaves that one's files be.
        if (!alone && onlyRunning) {
            SetPrimaryInstance(true);
            CleanTempFolder(GetTempFolderPath());
        }
        QObject::connect(m_pInstance.get(), &CSingleInstance::commandLineReceived,
                         [this](const QString& folder, const QStringList& list, bool exactNames) {
                             if (m_pMainFrame) m_pMainFrame->OnInstanceCommandLine(folder, list, exactNames);
                         });
    }

    // What a killed run left of its saves is settled (a file it was writing in place gets its old
    // content back, working files go); this run's own are noted in the profile's folder while they
    // live.
    for (const orv::OldContentKept& kept : orv::KeepWorkingFileNotesIn(
             orv::QStringToPath(QFileInfo(GetAppProfile().FileName()).absolutePath()) / "saving"))
        TellWhenStarted(QStringLiteral("A save of \"%1\" was cut short when the program ended, and its old content could "
                                       "not be put back: it is kept in \"%2\".")
                            .arg(orv::PathToQString(kept.file), orv::PathToQString(kept.keptAt)),
                        MB_OK | MB_ICONEXCLAMATION);

    g_szProgramFolder =
        WithSlash(m_options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : m_options.programFolder);
    g_bQuickTimeInstalled = false;
    g_szDataFolder = m_options.dataFolder.isEmpty()
                         ? WithSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)) +
                               QStringLiteral("Vantrel/Orvanet/")
                         : WithSlash(m_options.dataFolder);
    orv::InstallProgramResources();
    orv::SetBusyCursorHook(&g_busyHook);
    if (!m_pModalCursor) {
        m_pModalCursor = std::make_unique<CModalArrowCursor>();
        qApp->installEventFilter(m_pModalCursor.get());
    }
    KeepTypedPathsInFileDialogs();
    KeepFileDialogsFromReadingFiles();
    InitScreenDpi();
    RegisterImageFormatReaders();
    RegisterInterfaceImageReaders();
    RegisterMetafileReader([] { return QSize(g_settings.DefaultWmfCX, g_settings.DefaultWmfCY); });
    orv::FormatHooks hooks;
    // The screen is asked here, on the window's thread: format code on a worker reads the answer.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int screenBits = screen ? screen->depth() : 32;
    hooks.screenColorBits = [screenBits] { return screenBits; };
    hooks.askAbortRetryIgnore = [](const std::string& text) {
        // The program's message box, which tests answer through its hook; asked only on the
        // window's thread (work beside the window hands the question back to it).
        const int r = AfxMessageBox(QString::fromStdString(text), MB_ABORTRETRYIGNORE | MB_ICONHAND);
        return r == IDABORT ? orv::RetryAnswer::Abort : r == IDRETRY ? orv::RetryAnswer::Retry : orv::RetryAnswer::Ignore;
    };
    orv::SetFormatHooks(std::move(hooks));
    g_nScreenColorBits = orv::FormatScreenColorBits();

    // A settings file that was not read is told as such once (below); its writes, which fail
    // from the first one on, are not told again.
    for (CProfileStore* store : {&GetAppProfile(), &GetMakerProfile()})
        if (!store->ReadRefusal().isEmpty()) g_settingsFailuresTold.insert(store->FileName());
    LoadLanguage(GetAppProfile().GetProfileInt(QStringLiteral("prefs"), QStringLiteral("AppLanguage"), 0));

    m_pMru->SetStore(&GetAppProfile());
    m_pMru->AddList(kRecentFirstId, QStringLiteral("Vantrel Recent Files"), QStringLiteral("File%d"),
                    [](const QString&) { return true; }, 20, false, 0);
    m_pMru->SetOpener([this](const QString& path) { return OpenDocumentFile(path) != nullptr; });

    // From here on a message waits until the main window is up and the splash gone.
    HoldStartupMessages();
    if (!notSocket.isEmpty())
        TellWhenStarted(QStringLiteral("Later starts of the program cannot hand their files to this window: %1 bears the "
                                       "name of its socket (%2). Each start opens a window of its own until it is "
                                       "removed.")
                            .arg(socketPath, notSocket),
                        MB_OK | MB_ICONEXCLAMATION);
    StartLoadingProgramMediaTypes(g_szDataFolder, QCoreApplication::applicationFilePath());
    LoadSettings(SettingsEnv());
    BuildSettingsPatterns(g_settings);
    m_pSettingsTimer = std::make_unique<QTimer>();
    QObject::connect(m_pSettingsTimer.get(), &QTimer::timeout, [this] {
        if (!m_bSavedForExit && !m_bExited) SaveSettingsIfChanged(SettingsEnv());
        if (m_bSavedForExit || m_bExited) return;
        for (const QString& text : std::exchange(g_astrSettingsFailuresToTell, QStringList()))
            TellWhenStarted(text, MB_OK | MB_ICONEXCLAMATION);
    });
    m_pSettingsTimer->start(kSettingsWriteMs);
    if (m_options.greetUser && g_settings.ShowSplashScreen) {
        g_bShowProgress = false;
        ShowSplashWindow();
        g_bShowProgress = true;
    }
    g_nPhotoCdSize = std::clamp(g_settings.PhotoCDSize, 0, 3);
    g_nAppLanguage = g_settings.AppLanguage;
    g_bSplashShown = false;

    m_pMdiArea = new QMdiArea;
    // A closed window hands the activation to the one used before it.
    m_pMdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    m_pDocManager = std::make_unique<CDocManager>(m_pMdiArea);
    SetHelpTopicHandler(OpenHelpTopicPage);  // "HELP|" links of the dialogs
    SetFileLocationFilter([] { return BuildOpenFileFilter(); });  // "Load Error" Browse
    // "Load Error" Browse: the program's open dialog, "Programs" preselected
    SetOpenFileHandler([this](QWidget*, const QString&, const QString& start, const QString&, const QString&) {
        QString path = start;
        return BrowseForDocumentFile(path, 55638, 4) ? path : QString();
    });
    SetContextHelpHandler([](QWidget* control, uint32_t, bool) { ShowControlHelp(control); });
    RegisterCursorDocumentKinds();
    StartDocumentKinds();
    RegisterDocumentTemplates(*m_pDocManager);
    CDocument::SetRecentFileHook([this](const QString& path) { AddToRecentFileList(path); });
    CDocument::SetSaveAsNameHook([](QString& path) {
        int type = 1;
        return Prompts().SaveFileAs(path, QStringLiteral("Save As"), QStringLiteral("All files (*.*)|*.*||"), type, true);
    });
    SetChangedFileQuestion([](const QString& path) {
        return AfxMessageBox(ChangedFileQuestionText(path), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
    });

    const StartupCommand command = ParseStartupCommand(args);
    if (command.action == StartupCommand::librarian) g_strLibrarianSwitchFolder = command.librarianFolder;

    m_pMainFrame = std::make_unique<CMainFrame>(*m_pDocManager, m_pMdiArea,
                                                [this] { return std::vector<CCmdTarget*>{this}; }, m_options.clock);
    if (!m_pMainFrame->OnCreate()) {
        m_pMainFrame.reset();
        ShowHeldStartupMessages();
        return false;
    }
    g_bMainFrameReady = true;

    m_pMainFrame->RunUpdateOnce();
    if (m_options.startTimer) m_pMainFrame->StartTimer();
    CreateDrawTools();
    m_pMainFrame->RestoreMainWindowPlacement();
    // External image editors for the Open With lists.
    g_astrEditorPaths.clear();
    g_astrEditorNames.clear();
    FindExternalEditors(g_astrEditorPaths, g_astrEditorNames);

    TellUnreadConfigurationFiles();
    if (g_bLanguageModuleRefused) {
        Prompts().LanguageVersion(g_strRefusedLanguageName, AppText(992));
        g_settings.AppLanguage = g_nAppLanguage = 1;
    }
    // Start-up notices: missing components, then the file-association check.
    if (m_options.greetUser) {
        ShowMissingComponentsWarning(m_pMainFrame.get());
        CheckFileAssociationsAtStartup(m_pMainFrame.get());
    }

    switch (command.action) {
        case StartupCommand::delpatch:
            DeletePatchFile(command.delpatchFile, {orv::ToQString(GetTempFolderPath())});
            RunStartupActions();
            break;
        case StartupCommand::none: RunStartupActions(); break;
        case StartupCommand::librarian: break;
        case StartupCommand::open:
            g_bWelcomePending = false;
            for (const QString& path : command.paths) OpenDocumentFile(ResolveCommandPath(path, StartFolder()));
            break;
    }
    if (g_settings.ReorganiseAuto) g_bDocWindowsChanged = true;

    if (command.action == StartupCommand::librarian) {
        QString readme = g_strLibrarianRoot + command.librarianFolder;
        if (!readme.endsWith(QLatin1Char('/'))) readme += QLatin1Char('/');
        readme += QStringLiteral("_Readme.html");
        if (QFileInfo::exists(readme)) OpenDocumentFile(readme);
    }
    CloseSplash();
    ShowHeldStartupMessages();
    if (m_options.greetUser && g_bWelcomePending) ShowWelcomeAtStartup(m_pMainFrame.get());
    // What's New, shown once.
    if (m_options.greetUser) ShowWhatsNewAtStartup(g_szDataFolder, m_pMainFrame.get());
    return true;
}

void COrvanetApp::CloseSplash() { CloseSplashWindow(); }

void COrvanetApp::RunStartupActions() {
    if (g_settings.NewExplorerAtStartup) OnFileNewFileBrowser();
    if (g_settings.NewProjectAtStartup) {
        g_bAskNewProjectOptions = false;
        OnFileNewCursorProject();
        g_bAskNewProjectOptions = true;
    }
}

void COrvanetApp::SaveSettingsForExit() {
    if (m_bExited || m_bSavedForExit || !m_pDocManager) return;
    m_bSavedForExit = true;
    // A write that fails is told now, once the batch below has written (it goes first).
    g_bSavingForClose = true;
    const struct Told {
        ~Told() { g_bSavingForClose = false; }
    } told;
    const SettingsEnvironment env = SettingsEnv();
    // The settings, with what the frame and the closed windows put into them, go out in one write
    // before the frame and its bars are torn down: nothing going wrong there loses them.
    CProfileStore::Batch batch(*env.app, *env.maker);
    if (m_pMainFrame) {
        m_pMainFrame->OnDestroy();
        m_pDocManager->CloseAllDocuments();
    }
    SaveSettings(env);
    m_pMru->WriteAll();
}

int COrvanetApp::ExitInstance() {
    if (m_bExited || !m_pDocManager) return 0;
    g_bEndingWithoutClose = true;
    SaveSettingsForExit();
    m_bExited = true;
    const SettingsEnvironment env = SettingsEnv();
    {
        // What the frame and the bars note as they go: one more write, when they noted anything new.
        CProfileStore::Batch batch(*env.app, *env.maker);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pMainFrame.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DeleteDrawTools();
        CDocument::SetRecentFileHook({});
        CDocument::SetSaveAsNameHook({});
        SetChangedFileQuestion({});
        // The save above wrote the rest: only settings changed since then go out (all of them
        // again after a write that failed).
        if (env.app->WriteFailed() || env.maker->WriteFailed()) SaveSettings(env);
        else SaveSettingsIfChanged(env);
    }
    WaitForProgramMediaTypes();
    g_arrMediaTypes.clear();
    g_arrMediaTypesOnFile.clear();
    g_dibNewProjectSource.Clear();
    g_dibNewProjectSourceCopy.Clear();
    g_hNewImageDib.Reset();
    orv::SetBusyCursorHook(nullptr);
    m_pModalCursor.reset();
    orv::SetFormatHooks({});
    SetFileLocationFilter({});
    SetOpenFileHandler({});
    SetContextHelpHandler({});
    SetAppPrinter(nullptr);
    m_pPrinter.reset();
    orv::UnloadLanguagePack();
    // The temporary folder is shared with an instance that still runs: its files stay.
    if (IsPrimaryInstance() && !CSingleInstance::RunsAlone()) SetPrimaryInstance(false);
    CleanUpTempFilesAtExit();
    SetPrimaryInstance(false);
    m_pInstance.reset();
    m_pSettingsTimer.reset();
    m_pSessionEnd.reset();
    SetProfileWriteFailureHandler({});
    m_pDocManager.reset();
    g_bMainFrameReady = false;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Commands

void COrvanetApp::RegisterCommands() {
    addCommand(ID_FILE_NEW, [this] { OnFileNewCursorProject(); });
    addCommand(33322, [this] { OnFileNewStaticCursorProject(); });
    addCommand(33323, [this] { OnFileNewAnimatedCursorProject(); });
    addCommand(32905, [this] { OnFileNewFromImage(); });
    addCommand(32904, [this] { OnFileNewFromClipboard(); });
    addUpdate(32904, [](CCmdUI& ui) { ui.Enable(ClipboardHoldsPicture()); });
    addCommand(33346, [this] { OnFileNewImageProject(); });
    addCommand(32909, [this] { OnFileNewCursorLibrary(); });
    addCommand(32908, [this] { OnFileNewFileBrowser(); });
    addCommand(32907, [this] { OnFileNewInternetBrowser(); });
    addCommand(ID_FILE_OPEN, [this] { OnFileOpen(); });
    addCommand(33390, [this] { OnFileDownload(); });
    addCommand(33371, [this] { OnFileCloseAll(); });
    addCommand(32917, [this] { OnFileSaveAll(); });
    // Help (the toolbar's Help button): the page of the active document window's kind, else the
    // contents.
    addCommand(57670, [this] {
        CMDIChildWnd* child = m_pMainFrame ? m_pMainFrame->ActiveChildFrame() : nullptr;
        CShellView* view = child ? ShellViewOf(child->GetActiveView()) : nullptr;
        if (view) ShowWindowHelp(static_cast<int>(view->GetShellViewKind()));
        else WinHelp(0, 0);
    });
    addCommand(57664, [] { Prompts().About(); });
    addCommand(57606, [this] { Prompts().PrinterSettings(Printer()); });
}

QPrinter& COrvanetApp::Printer() {
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        SetAppPrinter(m_pPrinter.get());
    }
    return *m_pPrinter;
}

bool COrvanetApp::onCommand(int id) {
    if (id >= kRecentFirstId && id < kRecentFirstId + 100 && m_pMru->onCommand(id)) return true;
    return CCmdTarget::onCommand(id);
}

bool COrvanetApp::onUpdateCommand(int id, CCmdUI& ui) {
    if (id >= kRecentFirstId && id < kRecentFirstId + 100 && m_pMru->onUpdateCommand(id, ui)) return true;
    return CCmdTarget::onUpdateCommand(id, ui);
}

bool COrvanetApp::hasCommandHandler(int id) const {
    if (id >= kRecentFirstId && id < kRecentFirstId + 100 && m_pMru->hasCommandHandler(id)) return true;
    return CCmdTarget::hasCommandHandler(id);
}

CDocument* COrvanetApp::OpenTemplate(int position, const QString& path, bool busyCursor) {
    // A cursor file opens in the window of the kind it holds, whatever its name says.
    if ((position == kTplStaticCursor || position == kTplAnimatedCursor) && !path.isEmpty()) {
        const CursorContent content = CursorFileContent(orv::QStringToPath(path));
        if (content != CursorContent::none)
            position = content == CursorContent::animated ? kTplAnimatedCursor : kTplStaticCursor;
    }
    CDocTemplate* tmpl = m_pDocManager ? m_pDocManager->GetTemplate(position) : nullptr;
    if (!tmpl) return nullptr;
    if (busyCursor) BeginBusyCursor(false);
    CDocument* doc = tmpl->OpenDocumentFile(path, true);
    if (busyCursor) EndBusyCursor();
    return doc;
}

bool IsPrivateTemporaryPath(const QString& path) {
    const QString folder = orv::ToQString(GetTempFolderPath());
    if (folder.isEmpty() || path.isEmpty() || path.contains(QLatin1String("://"))) return false;
    const QFileInfo info(path);
    const QString full = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) root = QDir::cleanPath(folder);
    return full.startsWith(root + QLatin1Char('/'));
}

void COrvanetApp::AddToRecentlyUsed(const QString& path) {
    // The temporary folder is emptied at exit: its files would be dead entries tomorrow.
    if (IsPrivateTemporaryPath(path)) return;
    g_astrRecentlyUsed.removeOne(path);
    g_astrRecentlyUsed.prepend(path);
    if (m_pMainFrame) m_pMainFrame->FillRecentlyUsedCombo();
}

void COrvanetApp::AddToRecentFileList(const QString& path) {
    if (!IsPrivateTemporaryPath(path)) m_pMru->AddFile(path);
}

void COrvanetApp::ShowLibrarianFolder(const QString& folder) {
    if (!m_pMainFrame) return;
    if (!m_pMainFrame->IsLibrarianVisible()) m_pMainFrame->RouteCommand(33254);
    if (CLibrarianBarBase* bar = m_pMainFrame->LibrarianBar()) bar->GoToFolder(RemoveQuotes(folder));
}

// ---------------------------------------------------------------------------------------------
// Close All, Save All and the questions at exit

namespace {

std::vector<CDocument*> AllDocuments(const CDocManager& manager) {
    std::vector<CDocument*> docs;
    for (int k = 0; k < manager.GetTemplateCount(); ++k)
        for (CDocument* doc : manager.GetTemplate(k)->GetDocuments()) docs.push_back(doc);
    return docs;
}

void ActivateDocumentFrame(CDocument* doc) {
    CView* view = doc->GetFirstView();
    CMDIChildWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (!frame) return;
    if (frame->isMinimized()) frame->showNormal();
    if (QMdiArea* area = frame->mdiArea()) area->setActiveSubWindow(frame);
}

// A cursor window editing an item of another open document's window (a library, a program file)
// is asked about by that document's close, through its question about the linked windows.
bool IsAskedByItsContainer(const CDocument* doc, const std::vector<CDocument*>& docs) {
    const CShellView* view = ShellViewOf(doc->GetFirstView());
    if (!view) return false;
    return std::any_of(docs.begin(), docs.end(), [&](const CDocument* other) {
        return other != doc && other->GetFirstView() && view->IsEditingItemOf(other->GetFirstView(), 0);
    });
}

// The document is modified, or cursor windows linked to its window are.
bool HasChangesToAskAbout(const CDocument* doc) {
    if (doc->IsModified()) return true;
    CView* view = doc->GetFirstView();
    CMDIChildWnd* frame = view ? view->GetParentFrame() : nullptr;
    return frame && CountModifiedLinkedWindows(frame->mdiArea(), view) > 0;
}

// The document's own save, as Ctrl+S does it, with the questions Ctrl+S asks: a file that cannot
// be written is saved under a name the user chooses, a missing one (a name chosen in File > Open)
// is written there. A save that leaves the document modified (one frame of an animation, a
// project exported to a flat picture) has not saved it.
bool SaveDocument(CDocument* doc) { return doc->DoFileSave() && !doc->IsModified(); }

// A cursor window that writes into a container: another document's window or the librarian.
bool WritesIntoAContainer(const CDocument* doc, const std::vector<CDocument*>& docs, const QWidget* bar) {
    const CShellView* view = ShellViewOf(doc->GetFirstView());
    if (!view) return false;
    return (bar && view->IsEditingItemOf(bar, 0)) || IsAskedByItsContainer(doc, docs);
}

}  // namespace

bool COrvanetApp::OnFileCloseAll() {
    if (!m_pDocManager || !AskEveryDocument(false)) return false;
    m_pDocManager->CloseAllDocuments();
    g_bDocWindowsChanged = true;
    return true;
}

bool COrvanetApp::OnFileSaveAll() {
    if (!m_pDocManager) return false;
    // The containers after what they hold: the cursor windows write into their library, program
    // file or the librarian first, which are then saved with the others; the librarian's library last.
    const std::vector<CDocument*> all = AllDocuments(*m_pDocManager);
    CLibrarianBarBase* bar = m_pMainFrame ? m_pMainFrame->LibrarianBar() : nullptr;
    // No to writing over another program's change keeps that file as it is, which is no failure.
    // A document left unsaved (a failure told, a question answered No or Cancel, one frame of
    // several written) does not stop the others: Save All goes on, and names it at the end.
    QStringList unsaved;
    const auto save = [&unsaved](CDocument* doc) {
        // A failure is told with the failing document's window in front, naming its file.
        const CFailureContext failure(doc->GetPathName(), [doc] { ActivateDocumentFrame(doc); });
        const bool changedOutside = doc->IsDiskFileChanged(doc->GetPathName());
        if (SaveDocument(doc) || (changedOutside && doc->IsDiskFileChanged(doc->GetPathName()))) return;
        unsaved << (doc->GetPathName().isEmpty() ? doc->GetTitle() : doc->GetPathName());
    };
    // Esc (or a close) during any document's save stops Save All: that save gives up, keeping
    // its old file, and the documents after it keep their changes. The user asked for it: no
    // list of them follows.
    const CCommandStop stop;
    // Each document is saved once: the windows a save opens or closes do not bring it back.
    std::set<const CDocument*> done;
    for (CDocument* doc : all) {
        if (!doc->IsModified() || !WritesIntoAContainer(doc, all, bar)) continue;
        if (stop.Asked()) return false;
        done.insert(doc);
        save(doc);
    }
    for (const bool withFile : {true, false}) {
        for (CDocument* doc : AllDocuments(*m_pDocManager)) {
            if (done.count(doc) || doc->GetPathName().isEmpty() == withFile || !doc->IsModified()) continue;
            if (stop.Asked()) return false;
            done.insert(doc);
            if (!withFile || orv::IsReadOnlyFile(orv::QStringToPath(doc->GetPathName()))) ActivateDocumentFrame(doc);
            save(doc);
        }
    }
    if (stop.Asked()) return false;
    const bool libraryKept = !bar || bar->SaveShownLibraryChanges();
    if (!unsaved.isEmpty())
        AppMessageBox(orv::ToQString(orv::FormatText(orv::LoadString(62895),
                                                     {orv::ToStdString(unsaved.join(QLatin1Char('\n')))})),
                      MB_ICONEXCLAMATION);
    return unsaved.isEmpty() && libraryKept;
}

bool COrvanetApp::SaveAllModifiedForExit() { return !m_pDocManager || AskEveryDocument(true); }

bool COrvanetApp::AskEveryDocument(bool exiting) {
    // Each document answers as its own close does; the ones with a file first, then the new
    // ones. No window closes before the last answer: a library's cursor windows close as
    // answered only then, and a Cancel anywhere leaves them open with their edits.
    // A close that meets another one still asking (this one came from its question's event loop)
    // is refused whole, before anything is asked: the first close decides about its documents.
    // A kill, or a logout whose questions were answered, closes them as they are.
    if (m_pSessionEnd && m_pSessionEnd->MayCloseWithoutQuestions()) return true;
    const std::vector<CDocument*> all = AllDocuments(*m_pDocManager);
    if (std::any_of(all.begin(), all.end(), [](const CDocument* doc) { return doc->IsCloseRunning(); })) return false;
    CLinkedWindowsCloseLater closeLater;
    std::set<const CDocument*> asked;
    // The documents asked about stay in this close until it ends: answered once, never again.
    std::vector<CDocument::CloseHold> holds;
    for (const bool withFile : {true, false}) {
        for (;;) {
            const std::vector<CDocument*> docs = AllDocuments(*m_pDocManager);
            const auto next = std::find_if(docs.begin(), docs.end(), [&](CDocument* doc) {
                return !asked.count(doc) && doc->GetPathName().isEmpty() != withFile && !IsAskedByItsContainer(doc, docs);
            });
            if (next == docs.end()) break;
            CDocument* doc = *next;
            asked.insert(doc);
            holds.emplace_back(doc);
            if (!HasChangesToAskAbout(doc)) continue;
            ActivateDocumentFrame(doc);
            if (!doc->SaveModified()) return false;
        }
    }
    // The librarian's library last: the cursor windows answered before may have written into it.
    if (CLibrarianBarBase* bar = m_pMainFrame ? m_pMainFrame->LibrarianBar() : nullptr)
        if (!bar->SaveShownLibraryForClose(exiting)) return false;
    return closeLater.Commit();
}

// ---------------------------------------------------------------------------------------------

QString BuildOpenFileFilter() {
    std::string text;
    for (const uint32_t id : {55280u, 55281u, 55283u, 55284u, 55289u, 55286u, 55285u, 55292u, 55298u})
        text += orv::LoadString(id);
    return orv::ToQString(text) + QLatin1Char('|');
}

bool IsSamePath(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) return false;
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty()) return ca == cb;
    return QDir::cleanPath(QDir::current().absoluteFilePath(a)) == QDir::cleanPath(QDir::current().absoluteFilePath(b));
}
