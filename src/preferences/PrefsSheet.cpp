/*
 * Runs the Preferences sheet as one pass over g_settings. RunPreferencesCommand fills the pages
 * with LoadPrefsSheet and runs the sheet; after OK it saves the media types, copies the pages back
 * with StorePrefsSheet and hands the resulting PrefsChanges to ApplyPrefsChanges. The flags have
 * to be worked out while the settings still hold their old values, and applied once they hold the
 * new ones, because the apply step reads g_settings and not the pages. Effects on windows go
 * through a CPrefsApplyTarget, so the same command can run with the main frame or without one.
 */
#include "preferences/PrefsSheet.h"

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "desktop/AssociationStore.h"
#include "app/FeatureHooks.h"
#include "platform/CmdUI.h"
#include "app/MainFrame.h"
#include "settings/PrefsPatterns.h"
#include "settings/ProxySettings.h"
#include "browse/BrowseSettings.h"
#include "browse/ui/ExplorerListModel.h"
#include "formats/ImageLoadGlobals.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

#include <QCoreApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>
#include <cerrno>

// The constructor passes this index to the base sheet, and OnCommand rewrites it on OK. Zero is
// General, the first page added.
int CPrefsPropertySheet::s_nLastPrefsPage = 0;

namespace {

// A function-local static, so the runner exists from the first use on, whatever the order of
// static initialisation. It is returned by reference because SetPrefsSheetRunner assigns through
// it; while it is empty, RunPreferencesCommand takes the modal path.
PrefsSheetRunner& SheetRunner() {
    static PrefsSheetRunner runner;
    return runner;
}

// The frame's windows that preference changes redraw or show.
class CMainFrameApplyTarget : public CPrefsApplyTarget {
public:
    // The frame is borrowed and may be null: each override tests it, directly or in UpdateDock,
    // and then does nothing.
    explicit CMainFrameApplyTarget(CMainFrame* frame) : m_frame(frame) {}
    void RedrawViews() override {
        if (!m_frame || !m_frame->MdiArea()) return;
        // The File Browser lists keep the overlay kind they were made with.
        for (CExplorerListModel* model : m_frame->MdiArea()->findChildren<CExplorerListModel*>()) {
            // Set before dataChanged goes out, since views answer that signal by asking the model
            // for its cells again.
            model->m_nOverlayType = g_settings.IconOverlayType;
            // An empty model has no corner cells to name. With 5 rows and 3 columns the signal
            // spans (0,0) to (4,2).
            if (model->rowCount() > 0)
                emit model->dataChanged(model->index(0, 0),
                                        model->index(model->rowCount() - 1, model->columnCount() - 1));
        }
        // RedrawViews can run up to three times in one ApplyPrefsChanges. update() only queues a
        // paint, so the repeated calls normally merge into a single repaint.
        for (QMdiSubWindow* sub : m_frame->MdiArea()->subWindowList()) {
            sub->update();
            for (QWidget* w : sub->findChildren<QWidget*>()) w->update();
        }
    }
    void RedrawColorBar() override { UpdateDock("Colors"); }
    void RedrawPreviewBar() override { UpdateDock("Preview"); }
    void ShowBand(int band, bool show) override {
        if (m_frame) m_frame->ShowCoolBarBand(band, show);
    }
    void ApplyCoolBarTextMode() override {
        if (m_frame) m_frame->ApplyCoolBarTextMode();
    }
    void StartTempCacheThread() override {
        // The cast makes the call resolve against CHeartbeatActions, the base that declares it,
        // and not against CMainFrame's own members.
        if (m_frame) static_cast<CHeartbeatActions*>(m_frame)->StartTempCacheThread();
    }

private:
    // Looks the dock up by its objectName, so the names passed in must equal those set where the
    // docks are built. A dock that is not found is passed over silently.
    void UpdateDock(const char* name) {
        if (!m_frame) return;
        if (auto* dock = m_frame->findChild<QDockWidget*>(QString::fromLatin1(name))) {
            dock->update();
            if (dock->widget()) dock->widget()->update();
        }
    }
    CMainFrame* m_frame;
};

}  // namespace

// The order of the AddPage calls fixes the page indexes: General 0, Editor 1, Interface 2, media
// files 3, Librarian 4, Image 5, Temporary 6, Internet 7. s_nLastPrefsPage holds such an index and
// the dialog viewer passes 1, 3 and 6 to SetActivePage, so a page inserted in the middle shifts
// the meaning of both.
CPrefsPropertySheet::CPrefsPropertySheet(QWidget* parent) : CVtPropertySheet(55685u, parent, s_nLastPrefsPage) {
    AddPage(&m_pageGeneral);
    AddPage(&m_pageEditor);
    AddPage(&m_pageInterface);
    AddPage(&m_pageMediaFiles);
    AddPage(&m_pageLibrarian);
    AddPage(&m_pageImage);
    AddPage(&m_pageTemporary);
    AddPage(&m_pageInternet);
    setWindowFlag(Qt::WindowContextHelpButtonHint, true);
}

// Called here because the pages are members: they are destroyed before the base class destructor
// runs. After a runner the command has already called DestroyWindow once, so a second call has to
// be harmless.
CPrefsPropertySheet::~CPrefsPropertySheet() { DestroyWindow(); }

void CPrefsPropertySheet::OnCommand(int id, int code, QWidget* control) {
    // Noted before the base class handles the click and may end the sheet. Only the low byte of
    // the id is compared, so with IDOK being 1 both 1 and 0x101 count as OK. Cancel leaves the
    // remembered page as it was.
    if (code == BN_CLICKED && (id & 0xFF) == IDOK) s_nLastPrefsPage = GetActiveIndex();
    CVtPropertySheet::OnCommand(id, code, control);
}

bool CPrefsPropertySheet::OnInitDialog() {
    const bool result = CVtPropertySheet::OnInitDialog();
    // No Apply and no Help: Cancel takes Apply's place, OK Cancel's.
    QWidget* apply = GetDlgItem(ID_APPLY_NOW);
    QWidget* cancel = GetDlgItem(IDCANCEL);
    QWidget* ok = GetDlgItem(IDOK);
    if (apply && cancel && ok) {
        // Both rectangles are read before anything moves. Reading Cancel's after it took Apply's
        // place would put OK on top of Cancel. If one of the three buttons is missing, the layout
        // stays as the base class made it.
        const QRect applyRect = apply->geometry();
        const QRect cancelRect = cancel->geometry();
        apply->hide();
        cancel->setGeometry(applyRect);
        ok->setGeometry(cancelRect);
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// The command

void LoadPrefsSheet(CPrefsPropertySheet& sheet, const CAppSettings& s) {
    // Fills page members and touches no control, so it runs before Create or DoModal. Each
    // assignment needs its counterpart in StorePrefsSheet: a setting loaded only here is shown but
    // not saved, and one stored only there is overwritten with the page member's default on OK.
    CPropPageInterface& ui = sheet.m_pageInterface;
    ui.m_crFullScreenColor = s.FullScreenColor;
    ui.m_crBackgroundColor = s.BackgroundColor;
    ui.m_crPreviewColor = s.PreviewColor;
    ui.m_bShowCoolBarRss = s.ShowCoolBarRss;
    ui.m_nCoolBarText = s.CoolBarText;
    ui.m_bShowCoolBarRecents = s.ShowCoolBarRecents;
    ui.m_bShowCoolBarToolbar = s.ShowCoolBarToolbar;
    ui.m_bShowExplorerToolBar = s.ShowExplorerToolBar;
    ui.m_bShowImageToolBar = s.ShowImageToolBar;
    ui.m_bShowSearchToolBar = s.ShowSearchToolBar;
    ui.m_bShowIcoToolBar = s.ShowIcoToolBar;
    ui.m_bShowCulToolBar = s.ShowCulToolBar;
    ui.m_bShowExeToolBar = s.ShowExeToolBar;

    CPropPageEditor& ed = sheet.m_pageEditor;
    ed.m_nTransparencyStyle = s.TransparencyStyle;
    ed.m_nTransparencyColorScheme = s.TransparencyColorSheme;
    ed.m_crTransparentColor1 = s.TransparentColor1;
    ed.m_crTransparentColor2 = s.TransparentColor2;
    ed.m_nGridStyle = s.GridStyle;
    ed.m_crGridColor = s.GridColor;
    ed.m_bGridStrongerLine = s.GridStrongerLine;
    ed.m_nGridStrongerPixelCount = s.GridStrongerPixelCount;
    ed.m_bShowPasteOptions = s.ShowPasteOptions;
    ed.m_bShowPaletteOptions = s.ShowPaletteOptions;
    ed.m_bShowWarnColor = s.ShowWarnColor;

    CPropPageGeneral& gen = sheet.m_pageGeneral;
    gen.m_bNewExplorerAtStartup = s.NewExplorerAtStartup;
    gen.m_bShowWelcome = s.ShowWelcome;
    gen.m_bShowWarnTypes = s.ShowWarnTypes;
    gen.m_bShowWarnComponents = s.ShowWarnComponents;
    gen.m_nLanguage = s.AppLanguage;
    gen.m_bBrowseExternally = s.BrowseExternally;
    gen.m_bNewProjectAtStartup = s.NewProjectAtStartup;
    gen.m_bChooseInitialCursorType = s.ChooseInitialCursorType;
    gen.m_bChooseInitialStaticCursorFormat = s.ChooseInitialStaticCursorFormat;
    gen.m_bChooseInitialAnimatedCursorFormat = s.ChooseInitialAnimatedCursorFormat;
    gen.m_bShowSplashScreen = s.ShowSplashScreen;
    gen.m_bUseGlobalSaveDir = s.UseGlobalSaveDir;
    gen.m_bMaximizeOnOpen = s.MaximizeOnOpen;
    gen.m_nIconOverlayType = s.IconOverlayType;
    gen.m_bShowTransferOptions = s.ShowTransferOptions;

    CPropPageLibrarian& lib = sheet.m_pageLibrarian;
    lib.m_strLibrarianPath = s.LibrarianLocation;
    lib.m_bLibrarianAskDeletion = s.LibrarianAskDeletion;
    lib.m_bLibrarianConfirmSave = s.LibrarianConfirmSave;
    lib.m_bLibrarianItemInformation = s.LibrarianItemInformation;

    CPropPageImage& img = sheet.m_pageImage;
    img.m_nImageDisplayMode = s.DefaultImageSize;
    img.m_nJpegQuality = s.JpegQuality;
    img.m_nPhotoCDSize = s.PhotoCDSize;
    img.m_nWmfHeight = s.DefaultWmfCY;
    img.m_nWmfWidth = s.DefaultWmfCX;

    CPropPageTemporary& tmp = sheet.m_pageTemporary;
    tmp.m_bUseTempFiles = s.UseTempFiles;
    tmp.m_bExcludeTempFilesRemovable = s.ExcludeTempFilesRemovable;
    tmp.m_bExcludeTempFilesNetwork = s.ExcludeTempFilesNetwork;
    // The setting counts from 1 and the slider from 0: 5 becomes position 4. Values out of range
    // are pulled in first, so 0 gives position 0 and 30 gives 20.
    tmp.m_nCacheSizePos = std::clamp(s.TempSpace, 1, 21) - 1;

    CPropPageInternet& net = sheet.m_pageInternet;
    net.m_bUseProxyAuthentication = s.UseProxyAuthentication;
    net.m_strProxyLogin = s.ProxyAuthenticationLogin;
    // The password is not a field of CAppSettings. StorePrefsSheet compares with this same source
    // to see whether it was edited.
    net.m_strProxyPassword = GetProxyPassword();
}

PrefsChanges StorePrefsSheet(const CPrefsPropertySheet& sheet, CAppSettings& s) {
    // Every flag is computed before the setting it looks at is overwritten; a comparison moved
    // below its assignment would always come out false.
    PrefsChanges c;
    const CPropPageLibrarian& lib = sheet.m_pageLibrarian;
    // The path is compared here but stored further down. It is a plain string comparison, so an
    // added trailing slash already counts as a new location. The rebuild request is only ever set
    // here, so one still pending from before survives an unchanged path.
    if (lib.m_strLibrarianPath != s.LibrarianLocation) {
        c.librarianLocation = true;
        s.RebuildNewLibrarianFolders = 1;
    }

    const CPropPageGeneral& gen = sheet.m_pageGeneral;
    c.iconOverlay = gen.m_nIconOverlayType != s.IconOverlayType;
    c.language = gen.m_nLanguage != s.AppLanguage;
    s.NewExplorerAtStartup = gen.m_bNewExplorerAtStartup;
    s.ShowWelcome = gen.m_bShowWelcome;
    s.ShowWarnTypes = gen.m_bShowWarnTypes;
    s.ShowWarnComponents = gen.m_bShowWarnComponents;
    s.AppLanguage = gen.m_nLanguage;
    s.BrowseExternally = gen.m_bBrowseExternally;
    s.NewProjectAtStartup = gen.m_bNewProjectAtStartup;
    s.ChooseInitialCursorType = gen.m_bChooseInitialCursorType;
    s.ChooseInitialStaticCursorFormat = gen.m_bChooseInitialStaticCursorFormat;
    s.ChooseInitialAnimatedCursorFormat = gen.m_bChooseInitialAnimatedCursorFormat;
    s.ShowSplashScreen = gen.m_bShowSplashScreen;
    s.UseGlobalSaveDir = gen.m_bUseGlobalSaveDir;
    s.MaximizeOnOpen = gen.m_bMaximizeOnOpen;
    s.IconOverlayType = gen.m_nIconOverlayType;
    s.ShowTransferOptions = gen.m_bShowTransferOptions;

    const CPropPageEditor& ed = sheet.m_pageEditor;
    // One flag stands for all eight values that shape the transparency and grid patterns, as they
    // are rebuilt together. The three Show options stored below raise no flag.
    c.editorPatterns = ed.m_nTransparencyStyle != s.TransparencyStyle ||
                       ed.m_nTransparencyColorScheme != s.TransparencyColorSheme ||
                       ed.m_crTransparentColor1 != s.TransparentColor1 ||
                       ed.m_crTransparentColor2 != s.TransparentColor2 || ed.m_nGridStyle != s.GridStyle ||
                       ed.m_crGridColor != s.GridColor || ed.m_bGridStrongerLine != s.GridStrongerLine ||
                       ed.m_nGridStrongerPixelCount != s.GridStrongerPixelCount;
    s.TransparencyStyle = ed.m_nTransparencyStyle;
    s.TransparencyColorSheme = ed.m_nTransparencyColorScheme;
    s.TransparentColor1 = ed.m_crTransparentColor1;
    s.TransparentColor2 = ed.m_crTransparentColor2;
    s.GridStyle = ed.m_nGridStyle;
    s.GridColor = ed.m_crGridColor;
    s.GridStrongerLine = ed.m_bGridStrongerLine;
    s.GridStrongerPixelCount = ed.m_nGridStrongerPixelCount;
    s.ShowPasteOptions = ed.m_bShowPasteOptions;
    s.ShowPaletteOptions = ed.m_bShowPaletteOptions;
    s.ShowWarnColor = ed.m_bShowWarnColor;

    const CPropPageInterface& ui = sheet.m_pageInterface;
    c.backgroundColor = ui.m_crBackgroundColor != s.BackgroundColor;
    c.previewColor = ui.m_crPreviewColor != s.PreviewColor;
    // The full-screen colour raises no flag, and neither do the six toolbar switches from Explorer
    // to Exe below, so ApplyPrefsChanges updates no window for them.
    s.FullScreenColor = ui.m_crFullScreenColor;
    s.BackgroundColor = ui.m_crBackgroundColor;
    s.PreviewColor = ui.m_crPreviewColor;
    c.coolBarText = ui.m_nCoolBarText != s.CoolBarText;
    c.coolBarRecents = ui.m_bShowCoolBarRecents != s.ShowCoolBarRecents;
    c.coolBarRss = ui.m_bShowCoolBarRss != s.ShowCoolBarRss;
    c.coolBarToolbar = ui.m_bShowCoolBarToolbar != s.ShowCoolBarToolbar;
    s.CoolBarText = ui.m_nCoolBarText;
    s.ShowCoolBarRecents = ui.m_bShowCoolBarRecents;
    s.ShowCoolBarRss = ui.m_bShowCoolBarRss;
    s.ShowCoolBarToolbar = ui.m_bShowCoolBarToolbar;
    s.ShowExplorerToolBar = ui.m_bShowExplorerToolBar;
    s.ShowImageToolBar = ui.m_bShowImageToolBar;
    s.ShowSearchToolBar = ui.m_bShowSearchToolBar;
    s.ShowIcoToolBar = ui.m_bShowIcoToolBar;
    s.ShowCulToolBar = ui.m_bShowCulToolBar;
    s.ShowExeToolBar = ui.m_bShowExeToolBar;

    s.LibrarianLocation = lib.m_strLibrarianPath;
    s.LibrarianAskDeletion = lib.m_bLibrarianAskDeletion;
    s.LibrarianConfirmSave = lib.m_bLibrarianConfirmSave;
    s.LibrarianItemInformation = lib.m_bLibrarianItemInformation;

    const CPropPageImage& img = sheet.m_pageImage;
    s.DefaultImageSize = img.m_nImageDisplayMode;
    s.JpegQuality = img.m_nJpegQuality;
    s.PhotoCDSize = img.m_nPhotoCDSize;
    s.DefaultWmfCY = img.m_nWmfHeight;
    s.DefaultWmfCX = img.m_nWmfWidth;

    const CPropPageTemporary& tmp = sheet.m_pageTemporary;
    s.UseTempFiles = tmp.m_bUseTempFiles;
    s.ExcludeTempFilesRemovable = tmp.m_bExcludeTempFilesRemovable;
    s.ExcludeTempFilesNetwork = tmp.m_bExcludeTempFilesNetwork;
    // The cache holds 1 to 21 tens of megabytes whatever the slider reports.
    const int space = std::clamp(tmp.m_nCacheSizePos + 1, 1, 21);
    // Only a smaller limit calls for trimming: going from 10 to 6 sets the flag, from 6 to 10 does
    // not. The old value is taken unclamped, so a stored 30 that comes back as 21 counts as
    // lowered too.
    c.tempSpaceLowered = space < s.TempSpace;
    s.TempSpace = space;

    const CPropPageInternet& net = sheet.m_pageInternet;
    s.UseProxyAuthentication = net.m_bUseProxyAuthentication;
    s.ProxyAuthenticationLogin = net.m_strProxyLogin;
    // Emptying the field counts as a change if a password was held. An unchanged one is not
    // written again, which also keeps ApplyPrefsChanges from confirming the store without need.
    c.proxyPassword = net.m_strProxyPassword != GetProxyPassword();
    if (c.proxyPassword) SetProxyPassword(net.m_strProxyPassword);
    return c;
}

void ApplyPrefsChanges(const PrefsChanges& c, CPrefsApplyTarget& target) {
    // Copies that the readers and the File Browser core read where they work.
    g_nPhotoCdSize = std::clamp(g_settings.PhotoCDSize, 0, 3);
    g_browseSettings.UseTempFiles = g_settings.UseTempFiles;
    g_browseSettings.ExcludeTempFilesRemovable = g_settings.ExcludeTempFilesRemovable;
    g_browseSettings.ExcludeTempFilesNetwork = g_settings.ExcludeTempFilesNetwork;
    g_browseSettings.LibrarianItemInformation = g_settings.LibrarianItemInformation;
    if (c.iconOverlay) target.RedrawViews();
    if (c.editorPatterns) {
        // Rebuilt ahead of the redraws, so that whatever paints in answer to them finds the new
        // patterns.
        BuildSettingsPatterns(g_settings);
        target.RedrawViews();
        target.RedrawColorBar();
    }
    if (c.backgroundColor) target.RedrawViews();
    if (c.previewColor) target.RedrawPreviewBar();
    if (c.coolBarToolbar) target.ShowBand(1001, g_settings.ShowCoolBarToolbar != 0);
    if (c.coolBarRecents) target.ShowBand(1002, g_settings.ShowCoolBarRecents != 0);
    if (c.coolBarRss) target.ShowBand(1005, g_settings.ShowCoolBarRss != 0);
    if (c.coolBarText) target.ApplyCoolBarTextMode();
    if (c.tempSpaceLowered) target.StartTempCacheThread();
    // A new language is only stored and announced; nothing here retranslates the open windows.
    if (c.language) ShowMessageId(55515, 2);
    // Without a secret store the typed password would be gone at the next start: said now.
    if (c.proxyPassword && StoreConfirmedProxyPassword()) ShowMessageId(62000, 3);
}

// Passing an empty function brings the modal loop back.
void SetPrefsSheetRunner(PrefsSheetRunner runner) { SheetRunner() = std::move(runner); }

int RunPreferencesCommand(CPrefsApplyTarget& target, QWidget* parent) {
    // The sheet object outlives its windows: StorePrefsSheet reads the page members after the
    // dialog has ended.
    CPrefsPropertySheet sheet(parent);
    LoadPrefsSheet(sheet, g_settings);
    // Has to come before the refresh and the copy below, which both work on g_arrMediaTypes.
    WaitForProgramMediaTypes();
    // The sheet shows the types as their file holds them now (another instance may have changed
    // them), and OK writes only what was changed in it.
    const QString typesFile = g_szDataFolder + QString::fromLatin1(kMediaTypesFileName);
    // The baseline for SaveChangedMediaTypes: the edited list is compared with it to find what the
    // user changed in the sheet.
    const std::vector<CMediaType> opened =
        RefreshMediaTypesFromFile(orv::QStringToPath(typesFile), g_arrMediaTypes, g_arrMediaTypesOnFile);
    // Goes through the sheet's reference into the media files page. Being a copy, it lets Cancel
    // drop the edits together with the sheet.
    sheet.m_arrMediaTypes = g_arrMediaTypes;
    int result;
    if (SheetRunner()) {
        sheet.Create();
        result = SheetRunner()(sheet);
        sheet.DestroyWindow();
    } else {
        result = sheet.DoModal();
    }
    if (result != IDOK) return result;
    // The media types first: the list takes the sheet's copies, its file is written and the
    // associations of the changed types go to the desktop.
    g_arrMediaTypes = std::move(sheet.m_arrMediaTypes);
    QStringList failed;
    // A file that does not read whole (the start's, or one another instance left) is not replaced.
    if (const orv::SharedSaveResult saved = SaveChangedMediaTypes(orv::QStringToPath(typesFile), opened, g_arrMediaTypes);
        saved) {
        // A successful result can also mean that nothing was written. The on-file copy then stays
        // as the refresh left it.
        if (saved.outcome == orv::SharedSaveResult::written) g_arrMediaTypesOnFile = g_arrMediaTypes;
    } else {
        const QString cause = QString::fromStdString(saved.cause);
        // The two-argument arg() fills both places in one pass, so a "%2" that happens to be in
        // the path is not replaced by the cause.
        failed << (saved.outcome == orv::SharedSaveResult::refused
                       ? QStringLiteral("The file types could not be saved in %1: the file there could not be read (%2) "
                                        "and is left as it is. They are used until the program ends.")
                       : QStringLiteral("The file types could not be saved in %1: %2. They are used until the program ends."))
                      .arg(typesFile, cause);
    }
    // Runs even if the file could not be saved, because the list in memory is in use either way.
    // Its failures join the save error in a single message.
    const std::vector<AssociationFailure> associations = ApplyMediaTypeAssociations(
        g_arrMediaTypes, CAssociationStore::FromEnvironment(QCoreApplication::applicationFilePath()), true);
    if (!associations.empty()) failed << AssociationFailureText(associations);
    if (!failed.isEmpty()) {
        orv::ClearFileError();  // each cause is in the text
        AfxMessageBox(failed.join(QStringLiteral("\n\n")), MB_OK | MB_ICONEXCLAMATION);
    }
    // Trouble with the media types does not stop the other settings from being stored and applied,
    // and the result stays IDOK.
    const PrefsChanges changes = StorePrefsSheet(sheet, g_settings);
    ApplyPrefsChanges(changes, target);
    return result;
}

void OnEditPreferences(CMainFrame* frame) {
    // The target can live on the stack: RunPreferencesCommand is done with it when it returns.
    CMainFrameApplyTarget target(frame);
    RunPreferencesCommand(target, frame);
}

void RegisterPreferencesCommand() {
    // The cast is unchecked, so the widget handed to the command must be the CMainFrame itself.
    RegisterFrameFeatureCommand(33046, {[](QWidget* frame) { OnEditPreferences(static_cast<CMainFrame*>(frame)); },
                                        [](CCmdUI& ui) { ui.Enable(true); }});
}
