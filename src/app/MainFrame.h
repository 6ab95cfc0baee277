#pragma once
// The one top-level window: the document area, the menu bar with the main toolbar and the
// Recently Used box, the Draw toolbar, the colour and preview bars, the librarian bar and the
// status bar; the 50 ms heartbeat; the status-bar progress; the routing of commands between the
// librarian bar and the documents; the hand-over of a second start's command line; and the
// window's placement, kept across starts.

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

#include "app/FrameRouting.h"
#include "app/Heartbeat.h"
#include "bars/StatusProgress.h"
#include "network/NewsUpdater.h"
#include "desktop/TempCacheTrim.h"
#include "platform/CmdTarget.h"
#include "platform/CommandRouter.h"
#include "platform/core/Progress.h"

class CHandOverQueue;
class CCommandActions;
class ColorBarModel;
class CColorBar;
class CDocManager;
class CDocument;
class CLibrarianBarBase;
class CFullScreenWnd;
class CViewerItemList;
class CShellView;
class CMDIChildWnd;
class CStatusBarEx;
class CMyCoolBar;
class CMenuBar;
class CMainToolBar;
class CNewsBalloon;
class CWindowSwitcher;
class QComboBox;
class QMenu;
class QDockWidget;
class CPreviewBar;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

class CMainFrame : public QMainWindow,
                   public CCmdTarget,
                   public CHeartbeatActions,
                   public orv::ProgressSink {
    Q_OBJECT
public:
    using Clock = std::function<time_t()>;
    // The frame adopts the document area; `route` gives the targets after the frame (the
    // application).
    CMainFrame(CDocManager& docManager, QMdiArea* area, std::function<std::vector<CCmdTarget*>()> tailRoute,
               Clock clock = {});
    ~CMainFrame() override;

    // Creates the bars (OnCreate); false when one cannot be made.
    bool OnCreate();
    // Starts the 50 ms heartbeat.
    void StartTimer();
    void StopTimer();

    // ----- heartbeat (CHeartbeatActions)
    void OnTimer() { m_heartbeat.OnTimer(); }
    void RunUpdateOnce() { m_heartbeat.RunUpdate(); }
    void UpdateUiOnTimer() override;
    void CheckTransferFile() override;
    void RetryTempFileDeletes() override;
    bool IsFrameMinimized() const override { return isMinimized(); }
    // The thumbnail cache trim on its idle worker (stopped when the frame goes).
    void StartTempCacheThread() override;
    void StopTempCacheThread() { m_cacheTrimmer.Stop(); }
    CTempCacheTrimmer& CacheTrimmer() { return m_cacheTrimmer; }
    // The news download on its idle worker; its result arrives in OnNewsDownloaded.
    void StartNewsThread() override;
    void StopNewsThread() { m_newsUpdater.Stop(); }
    CNewsUpdater& NewsUpdater() { return m_newsUpdater; }
    void OnNewsDownloaded(const NewsDownloadResult& result);
    // Update Now (no automatic update follows) and headline i of the news menu (its page opens).
    void OnRssUpdateNow();
    void OnNewsItem(int index);
    void SetNewsBalloonText(uint32_t textId) override;
    // Configure RSS News: no download starts while its question is open
    bool IsNewsConfigDialogOpen() const override;
    NewsBalloon RequestedNewsBalloon() const { return m_newsBalloon; }
    // The next successful download is the first after the news question (it keeps two unread).
    void SetFirstNewsAfterQuestion() { m_bFirstNewsAfterQuestion = true; }

    // ----- the full-screen viewer (at most one; the frame runs it on the heartbeat)
    bool IsFullScreenActive() const override { return IsFullScreenViewerOpen(); }
    bool IsFullScreenViewerOpen() const { return m_pViewer != nullptr; }
    CFullScreenWnd* FullScreenViewer() const { return m_pViewer; }
    // Makes the viewer the current one (closing an earlier one); `list` and `index`: the item
    // it shows, for stepping (none for an image view's picture).
    void SetFullScreenViewer(CFullScreenWnd* viewer, CViewerItemList* list = nullptr, int index = -1);
    // Opens item `index` of the list full screen; false when it is no picture that opens (a
    // picture only QuickTime reads, without it, is refused with its notice: true).
    bool OpenFullScreenViewer(CViewerItemList* list, int index);
    void CloseFullScreenViewer();

    // ----- program-file notices (the program-file view posts them once it is on screen)
    // 0: limited access (1388); 1: extra data after the code (1539), whose full mode posts 33405.
    void OnProgramFileInfo(int notice);
    void PostProgramFileInfo(int notice);
    void PostCommand(int id) override;
    // ----- a browser view shown full screen (the heartbeat runs only its idle step)
    void SetFullScreenBrowserView(CShellView* view) { m_pFullScreenBrowser = view; }
    CShellView* FullScreenBrowserView() const { return m_pFullScreenBrowser; }

    // The window title: the program's name, followed by the current document window's title
    // while that window is maximised. Its frames call it when their title or state changes.
    void UpdateFrameTitle();

    // ----- status bar
    // Sets the layout of a code; false when it already holds.
    bool SetStatusLayout(int code);
    int StatusLayout() const { return m_nStatusLayout; }
    int StatusPaneCount() const;
    void SetStatusPaneText(int index, const QString& text);
    QString StatusPaneText(int index) const;
    CStatusBarEx* StatusBarEx() const { return m_pStatusBar; }

    // ----- status-bar progress (orv::ProgressSink and the frame's own calls)
    void Begin(const std::string& text) override { BeginProgress(QString::fromStdString(text)); }
    void Set(uint32_t done, uint32_t total) override { SetProgress(done, total); }
    void End() override { EndProgress(); }
    void BeginProgress(const QString& text);
    void SetProgress(uint64_t done, uint64_t total);
    void EndProgress();
    // Pane 1's text; pane 0 emptied and repainted at once.
    void SetStatusText1(const QString& text) { SetStatusPaneText(1, text); }
    void RedrawProgressText();
    const CStatusProgress& Progress() const { return m_progress; }
    int ProgressDrawCount() const { return m_nProgressDraws; }

    // ----- command routing
    CCommandRouter& Router() { return m_router; }
    bool RouteCommand(int id) { return m_router.routeCommand(id); }
    // The targets after the document window on every route: this frame, then the application.
    std::vector<CCmdTarget*> RouteAfterDocumentWindow();
    bool onCommand(int id) override;
    bool onUpdateCommand(int id, CCmdUI& ui) override;
    bool hasCommandHandler(int id) const override;
    CFrameRouter& FrameRouter() { return *m_pFrameRouter; }
    // The keyboard's browser keys: 1 back, 2 forward, 3 refresh.
    void OnAppCommand(int command);
    // The focus as the routing rules, the menu states and the status bar see it: the widget the
    // user left, also while an open menu or the menu bar has the keyboard (tests replace it).
    QWidget* UserFocus() const;
    void SetFocusProvider(std::function<QWidget*()> focus) { m_focusProvider = std::move(focus); }

    // ----- bars and documents
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CLibrarianBarBase* LibrarianBar() const { return m_pLibrarianBar; }
    QDockWidget* LibrarianDock() const { return m_pLibrarianDock; }
    bool IsLibrarianVisible() const;
    void ShowLibrarian(bool show);
    QDockWidget* DrawToolBar() const { return m_pDrawDock; }
    // The 1:1 preview bar in its dock "Scale 1:1".
    CPreviewBar* PreviewBar() const { return m_pPreviewBar; }
    // The colour state the drawing tools paint with (the colour bar's model).
    ColorBarModel* ColorModel() const { return m_pColorModel.get(); }
    // The "Colors" bar (null before the docks are made).
    CColorBar* ColorBar() const;
    QComboBox* RecentlyUsedBox() const { return m_pRecentBox; }
    CMDIChildWnd* ActiveChildFrame() const;
    void ReorganizeDesktop();
    void FillRecentlyUsedCombo();
    // The Recently Used box: an entry chosen (a file that has gone is offered for removal) and a
    // location typed (a bare name in the current open folder; relative paths refused).
    void OpenRecentlyUsedEntry(const QString& entry);
    void OpenTypedLocation(const QString& typed);
    void SyncRecentlyUsedBox(bool force);

    // ----- the cool bar: menu bar and news button, main toolbar, Recently Used box
    CMyCoolBar* CoolBar() const { return m_pCoolBar; }
    CMenuBar* MenuBar() const { return m_pMenuBar; }
    CMainToolBar* MainToolBar() const { return m_pMainToolBar; }
    // Pop-up 7 at a global point (a right click on a band).
    void ShowCoolBarContextMenu(const QPoint& global);
    // The drop-down menu of a main toolbar button (pop-up by command, item 0 the default; the
    // favorites appended to Favorites). The caller owns it.
    QMenu* MakeToolbarDropDown(int command, QWidget* parent);
    void FillToolbarDropDown(int command, QMenu* menu);
    // The news button's menu (pop-up 37 filled by BuildNewsMenu), or Configure RSS News.
    void OnNewsDropDown();
    void SetNewsButtonImage(int image) override;
    void ShowNewsBalloon() override;
    void HideNewsBalloon() override;
    CNewsBalloon* NewsBalloonWindow() const { return m_pNewsBalloon; }
    // Called when the news balloon is clicked: the proxy question (1534) when the last news
    // download was refused by the proxy, then the news again; else the news menu or the news
    // configuration.
    void OnNewsBalloonClicked();
    // Band toggles (33261/32831, 33257/32830, 33391) and the text-label modes (33087-33089).
    void ToggleCoolBarBand(int bandId);
    void SetCoolBarTextMode(int mode);
    // A band shown or hidden as its setting now says, and the labels of the setting now in
    // force (Preferences applies them so).
    void ShowCoolBarBand(int bandId, bool show);
    void ApplyCoolBarTextMode();
    // The main toolbar's Customize dialog (33085); its changes are saved at once.
    void CustomizeMainToolbar();
    // Ctrl+Tab order of the document windows.
    CWindowSwitcher& WindowSwitcher() { return *m_pSwitcher; }
    // Paste as a New Image (32896, and 33065 when nothing else takes the paste).
    bool PasteAsNewImage();

    // ----- second start
    // One forwarded argument list (each argument acted on as one forwarded line; `exactNames`:
    // names as the start was given them). While a modal dialog is open the list waits for it to
    // close, so the dialog's document stays the active one under it.
    void OnInstanceCommandLine(const QString& senderFolder, const QStringList& args, bool exactNames = true);

    // ----- placement, kept in mainwin / Pos and Maximized
    void RestoreMainWindowPlacement();
    void SaveMainWindowPlacement();

    // Shut-down of the window (OnDestroy): placement and bar state saved, timer stopped, the
    // swatches saved unless the close did (a failure then goes to the log).
    void OnDestroy();
    // The docked bars' layout read at the start, and written at the end where this run changed it.
    void ReadBarLayout();
    void WriteChangedBarLayout();
    QList<QDockWidget*> LaidOutDocks() const;

signals:
    void closing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // At a close the user asked for, the swatches are saved before the end is decided; a file
    // that cannot take them is asked about. False when the user keeps the program (Cancel).
    bool SaveSwatchesForClose();
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Files dropped from the desktop on the frame, its bars or the document area (windows with a
    // drop target of their own take theirs) open one after the other.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // What later starts hand over, opened in their order once no dialog or question of the end
    // holds them.
    CHandOverQueue* m_pHandOvers = nullptr;

    void CreateMenus(int menuId);
    void CreateMainToolBar();
    void CreateDrawToolBar();
    void CreatePreviewBar();
    void CreateDockBars();
    void UpdateStatusForFocus(unsigned tick);
    void OnSubWindowActivated(QMdiSubWindow* window);
    void RegisterFrameCommands();
    // Favorites (FavoritesCommands.cpp)
    void RegisterFavoritesCommands();
    void OnAddToFavorites();
    void OnModifyFavorites();
    // The document Add to Favorites takes (null for none), its path, and the proposed name.
    CDocument* FavoriteCandidate(QString* path = nullptr, QString* proposedName = nullptr) const;
    void UpdateMenuActions(QMenu* menu);
    void CreateCoolBar();
    void RegisterBarCommands();
    void PrepareMenu(QMenu* menu);

    CDocManager& m_docManager;
    QMdiArea* m_pMdiArea;
    std::function<std::vector<CCmdTarget*>()> m_tailRoute;
    CCommandRouter m_router;
    std::unique_ptr<CCommandActions> m_pActions;
    std::unique_ptr<CFrameRouter> m_pFrameRouter;
    std::function<QWidget*()> m_focusProvider;
    static bool IsMenuFocus(const QWidget* widget);
    QPointer<QWidget> m_pFocusBeforeMenu;  // where the focus was when a menu took it
    Clock m_clock;
    CHeartbeatSchedule m_heartbeat;
    CTempCacheTrimmer m_cacheTrimmer;
    CNewsUpdater m_newsUpdater{[this](const NewsDownloadResult& r) { OnNewsDownloaded(r); }};
    NewsBalloon m_newsBalloon;
    bool m_bNewsProxyRefused = false;  // the last news download met a proxy asking for a login
    bool m_bNewsAskedByUser = false;   // Update Now... waits for its download: a failure is said
    bool m_bFirstNewsAfterQuestion = false;
    QTimer m_timer;

    int m_nStatusLayout = -1;
    bool m_bProgressAllowed = false;
    CStatusProgress m_progress;
    int m_nProgressDraws = 0;

    int m_nMenuId = 0;
    // The menu bar's pop-ups of each menu resource, made on first use.
    std::map<int, QList<QMenu*>> m_menuSets;
    CStatusBarEx* m_pStatusBar = nullptr;
    CMainToolBar* m_pMainToolBar = nullptr;
    CMyCoolBar* m_pCoolBar = nullptr;
    CMenuBar* m_pMenuBar = nullptr;
    CNewsBalloon* m_pNewsBalloon = nullptr;
    std::unique_ptr<CWindowSwitcher> m_pSwitcher;
    QComboBox* m_pRecentBox = nullptr;
    std::unique_ptr<ColorBarModel> m_pColorModel;
    QDockWidget* m_pDrawDock = nullptr;
    QDockWidget* m_pColorDock = nullptr;
    QDockWidget* m_pPreviewDock = nullptr;
    CPreviewBar* m_pPreviewBar = nullptr;
    QDockWidget* m_pLibrarianDock = nullptr;
    CLibrarianBarBase* m_pLibrarianBar = nullptr;
    QString m_strLastSyncedLocation;
    bool m_bTemporaryRecentEntry = false;
    bool m_bRecentListChoice = false;  // the Recently Used list is handling a click or Enter
    bool m_bDestroyed = false;
    // The close saved the swatches, or the user answered for them (No, or a file of their own).
    bool m_bSwatchesSettled = false;
    // The docked bars' layout and each bar's visibility as the start read them: the end writes
    // only what changed in this run (another instance may have written its own meanwhile).
    QByteArray m_barStateRead;
    QList<int> m_barsVisibleRead;

    // The viewer, the list it steps through and its item there.
    void OnViewerClosed(CFullScreenWnd* viewer);  // 0x415
    void OnViewerStep(int which);                 // 0x416: 1 previous, 2 next
    CFullScreenWnd* m_pViewer = nullptr;
    // A browser view shown full screen
    CShellView* m_pFullScreenBrowser = nullptr;
    CViewerItemList* m_pViewerList = nullptr;
    int m_nViewerItem = -1;
    bool m_bReplacingViewer = false;
};

// The main frame (null outside its lifetime).
extern CMainFrame* g_pMainFrame;

// The main window's bar ids.
inline constexpr int kIdCoolBar = 59406;
inline constexpr int kIdDrawToolBar = 1001;
inline constexpr int kIdPreviewBar = 1002;
inline constexpr int kIdColorBar = 1003;
inline constexpr int kIdStatusBar = 59393;
inline constexpr int kIdLibrarianBar = 59407;
