#include "app/MainFrame.h"
#include "notices/Notices.h"
#include "fullscreen/FullScreenWnd.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include "platform/DesktopOpener.h"
#include <QDir>
#include <QDockWidget>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>

#include "settings/AppGlobals.h"
#include "app/AppPrompts.h"
#include "settings/AppTexts.h"
#include "network/HttpDownload.h"
#include "settings/AppSettings.h"
#include "app/FeatureHooks.h"
#include "bars/CommandActions.h"
#include "desktop/handover/CommandLine.h"
#include "app/CoolBar.h"
#include "app/FrameKeys.h"
#include "bars/MainToolbar.h"
#include "bars/MenuBar.h"
#include "bars/PopupMenus.h"
#include "app/WindowSwitcher.h"
#include "desktop/handover/HandOverQueue.h"
#include "desktop/session/SessionEnd.h"
#include "ui/ClosingKeyGuard.h"
#include "ui/DeferredIcon.h"
#include "ui/DibImage.h"
#include "ui/DragRecord.h"
#include "app/DocTemplates.h"
#include "app/LibrarianBarBase.h"
#include "app/MainWindowPlacement.h"
#include "bars/MenuResource.h"
#include "bars/MruFileManager.h"
#include "app/OrvanetApp.h"
#include "devices/OvpsFile.h"
#include "notices/WelcomeDialog.h"
#include "app/ShellView.h"
#include "bars/StatusBarEx.h"
#include "app/VantrelMDI.h"
#include "app/WindowArrangement.h"
// Check for Updates
#include "network/UpdateDialogs.h"
// Configure RSS News
#include "network/RssNewsDialog.h"
// Scanning
#include "devices/ScanAcquirer.h"
// Plug-in installation
#include "devices/PluginInstall.h"
#include "ui/ToolBarEx.h"
#include "platform/DocManager.h"
#include "platform/DocTemplate.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "platform/ProfileStore.h"
#include "platform/QtConvert.h"
#include "platform/RunningJob.h"

#include <filesystem>
#include <system_error>
#include "platform/core/BusyCursor.h"
#include "platform/core/StringTable.h"
#include "tools/ColorBarModel.h"
#include "tools/DrawToolView.h"
#include "tools/ui/ColorModelHost.h"
#include "tools/ui/ColorBar.h"
#include "tools/ui/DrawToolBar.h"
#include "tools/ui/PreviewBar.h"
#include "tools/ui/ColorPickerDlg.h"
#include "cursor/ui/CursorDoc.h"
#include "ui/DrawUtil.h"
#include "ui/MessageBox.h"
#include "ui/UiFonts.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/TempFiles.h"

namespace {

QString Str(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

// The librarian's keys act whenever one of its panes has the focus, also where the window's own
// menus give the key to another command: its items in a merged menu bar draw them all the same.
void DrawLibrarianKeys(const std::vector<MenuEntry>& main, std::vector<MenuEntry>& merged) {
    std::map<int, QString> keys;
    ForEachMenuItem(main, [&](const MenuEntry& e) {
        if (!e.shortcut.isEmpty() && IsBarCommand(e.id)) keys[e.id] = e.shortcut;
    });
    const std::function<void(std::vector<MenuEntry>&)> walk = [&](std::vector<MenuEntry>& entries) {
        for (MenuEntry& e : entries) {
            walk(e.children);
            const auto key = keys.find(e.id);
            if (key != keys.end() && e.shortcut.isEmpty() && e.viewKey.isEmpty()) e.viewKey = key->second;
        }
    };
    walk(merged);
}

}  // namespace

CMainFrame* g_pMainFrame = nullptr;

CMainFrame::CMainFrame(CDocManager& docManager, QMdiArea* area, std::function<std::vector<CCmdTarget*>()> tailRoute,
                       Clock clock)
    : m_docManager(docManager),
      m_pMdiArea(area),
      m_tailRoute(std::move(tailRoute)),
      m_clock(clock ? std::move(clock) : Clock([] { return std::time(nullptr); })),
      m_heartbeat(*this, m_clock) {
    setObjectName(QStringLiteral("VTOrvanetClass"));
    setWindowTitle(AppTitle());
    // Its every size is decoded when it is first drawn.
    setWindowIcon(orv::ui::DeferredIcon([] { return QIcon(QStringLiteral(":/res/GROUP_ICON/1")); }));
    g_pMainFrame = this;
    m_pHandOvers = new CHandOverQueue(
        {[](const QString& path) { if (g_pApp) g_pApp->OpenDocumentFile(path); },
         [](const QString& folder) { if (g_pApp) g_pApp->ShowLibrarianFolder(folder); }},
        this);
    orv::ui::InstallClosingKeyGuard();
    m_router.setRoute([this] {
        std::vector<CCmdTarget*> route;
        if (m_pFrameRouter && m_pFrameRouter->FocusedBar()) route.push_back(&m_pFrameRouter->BarFocusTarget());
        for (CCmdTarget* t : m_docManager.ActiveCommandRoute()) route.push_back(t);
        for (CCmdTarget* t : RouteAfterDocumentWindow()) route.push_back(t);
        return route;
    });
    m_pActions = std::make_unique<CCommandActions>(m_router);
    SetCommandActions(m_pActions.get());

    CFrameRouter::Environment env;
    env.bar = [this] { return m_pLibrarianBar; };
    env.barVisible = [this] { return IsLibrarianVisible(); };
    env.showBar = [this](bool show) { ShowLibrarian(show); };
    env.focus = [this] { return UserFocus(); };
    env.recentEdit = [this]() -> QWidget* { return m_pRecentBox ? m_pRecentBox->lineEdit() : nullptr; };
    env.router = &m_router;
    env.afterToggle = [this] { ReorganizeDesktop(); };
    m_pFrameRouter = std::make_unique<CFrameRouter>(std::move(env));
    // A menu takes the keyboard focus when it is worked from the keyboard; the place the user left
    // is kept for the states shown meanwhile.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (IsMenuFocus(now) && !IsMenuFocus(old)) m_pFocusBeforeMenu = old;
    });
    m_pColorModel = StartColorBarModel(g_szDataFolder);
    // Every "More Colors..." and colour button opens the program's Color Picker.
    InstallColorPickerDialog();

    m_timer.setInterval(CHeartbeatSchedule::kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { OnTimer(); });

    m_pMdiArea->setParent(this);
    m_pMdiArea->setBackground(QColor(0xA0, 0xA6, 0xB4));
    m_pMdiArea->setObjectName(QStringLiteral("MDIClient"));
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);
    RegisterFrameCommands();
    // Favorites
    RegisterFavoritesCommands();
    const std::pair<Qt::Key, int> appKeys[] = {{Qt::Key_Back, 1}, {Qt::Key_Forward, 2}, {Qt::Key_Refresh, 3}};
    for (const auto& [key, command] : appKeys) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this, command = command] { OnAppCommand(command); });
    }
}

CMainFrame::~CMainFrame() {
    // Windows closed while the frame goes away report to no one.
    if (m_pMdiArea) disconnect(m_pMdiArea, nullptr, this, nullptr);
    delete m_pViewer;
    m_pViewer = nullptr;
    OnDestroy();  // saves the colour model too
    if (m_pColorDock) delete m_pColorDock->widget();  // it shows the model
    StopColorBarModel(m_pColorModel);
    orv::SetProgressSink(nullptr);
    SetToolbarPopupHandler({});
    if (GetCommandActions() == m_pActions.get()) SetCommandActions(nullptr);
    if (g_pMainFrame == this) g_pMainFrame = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Creation

bool CMainFrame::OnCreate() {
    resize(960, 720);
    g_timeFrameCreated = m_clock();
    m_heartbeat.SetFrameCreated(g_timeFrameCreated);

    CreateMainToolBar();
    setAcceptDrops(true);
    LetDropsWaitForJobs(this);
    // The toolbars' right-click pop-ups (Hide).
    SetToolbarPopupHandler([](int popup, const QPoint& global, bool rightAligned, QWidget* bar) {
        // A document window's bar: its window becomes the active one, so Hide reaches its view.
        for (QWidget* w = bar->parentWidget(); w; w = w->parentWidget())
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                if (sub->mdiArea()) sub->mdiArea()->setActiveSubWindow(sub);
                break;
            }
        std::unique_ptr<QMenu> menu(LoadPopupMenu(popup, bar));
        if (!menu) return;
        QPoint at = global;
        if (rightAligned) at.rx() -= menu->sizeHint().width();
        menu->exec(at);
    });
    // The cool bar holds the menu bar, the main toolbar and the Recently Used box.
    CreateCoolBar();
    CreateMenus(1);
    CreateDrawToolBar();
    CreateDockBars();

    m_pStatusBar = new CStatusBarEx(this);
    SetWidgetUiFont(m_pStatusBar, UiFont::Dialog);
    setStatusBar(m_pStatusBar);
    m_pStatusBar->MessagePane()->SetProgress(&m_progress);

    m_bProgressAllowed = true;
    m_nStatusLayout = -1;
    SetStatusLayout(kStatusNoDocument);
    orv::SetProgressSink(this);

    ReadBarLayout();
    // The librarian's visibility is a setting of its own.
    ShowLibrarian(g_settings.LibrarianVisible != 0);
    FillRecentlyUsedCombo();
    return true;
}

void CMainFrame::CreateMenus(int menuId) {
    const std::vector<MenuEntry> main = LoadMenuResource(1);
    std::vector<MenuEntry> own = menuId == 1 ? main : LoadMenuResource(menuId);
    if (own.empty()) {
        menuId = 1;
        own = main;
    }
    m_nMenuId = menuId;
    // A document window's menu bar is the main one with the window's own menus; its keys come
    // before the main menu's, then the frame's own.
    std::vector<MenuEntry> entries = menuId == 1 ? main : MergeMenuEntries(main, own);
    if (menuId != 1) DrawLibrarianKeys(main, entries);
    auto* keys = findChild<CFrameKeys*>(QString(), Qt::FindDirectChildrenOnly);
    if (!keys)
        keys = new CFrameKeys(this, [this](int id, bool late) {
            // The librarian's plain keys are its panes' own: come back unused from a document
            // window, they would rename or open what the librarian has selected.
            if (late && IsBarCommand(id) &&
                !(m_pLibrarianBar && m_pLibrarianBar->isAncestorOf(QApplication::focusWidget())))
                return;
            CCmdUI ui(id);
            m_router.updateCommand(ui);
            if (ui.m_bEnabled) m_router.routeCommand(id);
        });
    keys->SetTables({{MenuShortcuts(own), menuId != 1},
                     {CFrameKeys::WindowOnlyKeys(menuId), true},
                     {MenuShortcuts(main), false},
                     {CFrameKeys::FrameOnlyKeys(), true}});
    QMenuBar* bar = m_pMenuBar ? static_cast<QMenuBar*>(m_pMenuBar) : menuBar();
    const bool building = m_menuSets.find(menuId) == m_menuSets.end();
    auto firstTexts = std::make_shared<std::map<int, QString>>();
    const ActionForId actionFor = [this, building, firstTexts, keyed = MenuShortcuts(entries)](
                                      int id, const QString& text, const QString& shortcut) -> QAction* {
        // The key shown is the one this menu bar gives (none when it gives none); a view's own key
        // comes drawn in the text (as a shortcut it would fire from the open menu in place of the
        // letters underlined there).
        const bool keyless = text.contains(QLatin1Char('\t')) ||
                             std::none_of(keyed.begin(), keyed.end(), [id](const auto& k) { return k.second == id; });
        // A command the bar shows again under another text gets an item of its own there, so
        // that each place shows its own text and underlined letter.
        const auto [first, isFirst] = firstTexts->emplace(id, text);
        if (!isFirst && first->second != text) {
            if (!building) return nullptr;  // the kept menus hold it already
            QAction* item = NewCommandAction(id, this);
            item->setText(text);
            item->setShortcutContext(Qt::WidgetShortcut);
            if (!keyless) item->setShortcut(MenuKeySequence(shortcut));
            m_router.bindAction(item);
            return item;
        }
        QAction* action = m_pActions->Action(id, text, keyless ? QString() : shortcut);
        if (keyless) action->setShortcut(QKeySequence());
        return action;
    };
    // The pop-ups of each menu kind are made once and live as long as the bar: a command chosen
    // from one may still be running (its dialog up) when the active window changes, and Qt goes
    // on using the pop-up once the command returns. clear() keeps them as the bar's children.
    bar->clear();
    const auto kept = m_menuSets.find(menuId);
    if (kept != m_menuSets.end()) {
        for (QMenu* menu : kept->second) bar->addMenu(menu);
        // The actions are shared: they take this bar's texts and keys again.
        ForEachMenuItem(entries, [&actionFor](const MenuEntry& e) { actionFor(e.id, DrawnItemText(e), e.shortcut); });
        return;
    }
    BuildMenuBar(bar, entries, actionFor, [this](QMenu* menu, int firstId) {
        if (g_pApp && g_pApp->MruManager().FindList(firstId)) {
            // The placeholder item's text of the menu resource stands for an empty list.
            const QString emptyText = menu->actions().isEmpty() ? QString() : menu->actions().first()->text();
            connect(menu, &QMenu::aboutToShow, this, [this, menu, firstId, emptyText] {
                CMruFileList* list = g_pApp->MruManager().FindList(firstId);
                list->UpdateMenu(menu, [this](int id) { return m_pActions->Action(id); }, emptyText);
            });
        } else {
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenuActions(menu); });
        }
        // Rebuilt lists and owner-drawn items each time it opens.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { PrepareMenu(menu); });
    });
    QList<QMenu*>& set = m_menuSets[menuId];
    for (QAction* action : bar->actions())
        if (QMenu* menu = action->menu()) set << menu;
}

void CMainFrame::UpdateMenuActions(QMenu* menu) {
    for (QAction* a : menu->actions()) {
        bool ok = false;
        const int id = a->property(CCommandRouter::kCommandIdProperty).toInt(&ok);
        if (!ok || a->menu()) continue;
        CActionCmdUI ui(id, a);
        m_router.updateCommand(ui);
    }
}

void CMainFrame::CreateMainToolBar() {
    m_pRecentBox = new QComboBox(this);
    m_pRecentBox->setEditable(true);
    m_pRecentBox->setInsertPolicy(QComboBox::NoInsert);
    m_pRecentBox->setMinimumContentsLength(40);
    m_pRecentBox->setObjectName(QStringLiteral("RecentlyUsedBox"));
    // Enter acts on the text as typed: no completion is put into it.
    m_pRecentBox->setCompleter(nullptr);
    // The box also reports an entry as activated when the focus leaves it with that entry's text;
    // only a choice in its drop-down list opens one. The list's click or key is seen here before
    // the list acts on it.
    m_pRecentBox->view()->installEventFilter(this);
    m_pRecentBox->view()->viewport()->installEventFilter(this);
    connect(m_pRecentBox, &QComboBox::activated, this, [this](int index) {
        if (!m_bRecentListChoice) return;
        m_bRecentListChoice = false;
        // Opened once the list has finished with the click: the open may show dialogs and refills
        // the box.
        QTimer::singleShot(0, this, [this, entry = m_pRecentBox->itemText(index)] { OpenRecentlyUsedEntry(entry); });
    });
    // The keyboard reaches the box itself (it hands the keys to its edit directly), so Enter is
    // watched there.
    m_pRecentBox->installEventFilter(this);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (m_pRecentBox && (watched == m_pRecentBox->view() || watched == m_pRecentBox->view()->viewport())) {
        // The list takes Enter as early as its shortcut check.
        const bool key = type == QEvent::KeyPress || type == QEvent::ShortcutOverride;
        const bool choice = type == QEvent::MouseButtonRelease ||
                            (key && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                     static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter));
        if (choice) {
            // Whatever the list makes of this event is a choice in it; it is done with it by the
            // time queued calls run.
            m_bRecentListChoice = true;
            QTimer::singleShot(0, this, [this] { m_bRecentListChoice = false; });
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (m_pRecentBox && watched == m_pRecentBox && (type == QEvent::KeyPress || type == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The typed text is opened once, on the press; the key is kept from the box, which
            // would open an entry of the same text a second time.
            if (type == QEvent::KeyPress && !key->isAutoRepeat()) OpenTypedLocation(m_pRecentBox->lineEdit()->text());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::OpenRecentlyUsedEntry(const QString& entry) {
    if (entry.isEmpty() || !g_pApp) return;
    struct stat st {};
    if (!LooksLikeAddress(entry) && ::stat(orv::ToStdString(entry).c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        // A file that has gone: offer to forget it (one the user may not reach is opened, which
        // says why it cannot be).
        if (Prompts().Message(AppFormat(55068, {entry}), MB_YESNO | MB_ICONQUESTION) == kIdYes) {
            g_astrRecentlyUsed.removeOne(entry);
            FillRecentlyUsedCombo();
        }
        return;
    }
    BeginBusyCursor(false);
    g_pApp->OpenDocumentFile(entry);
    EndBusyCursor();
}

void CMainFrame::OpenTypedLocation(const QString& typed) {
    QString text = typed.trimmed();
    if (text.isEmpty() || !g_pApp) return;
    if (LooksLikeAddress(text)) {
        const int kind = GetFileKind(orv::ToStdString(QUrl(text).path()));
        if (kind == FILEKIND_HTML || kind == FILEKIND_ASP) g_pApp->OpenWebPage(text, false);
        else g_pApp->OpenDocumentFile(text);
        return;
    }
    // A file copied in a file manager pastes as its address: it names that file.
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        if (const QUrl url(text); url.isLocalFile()) text = url.toLocalFile();
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (text.startsWith(QLatin1String("~/"))) text = QDir::homePath() + text.mid(1);
    // A bare name is taken in the current open folder; a relative path is refused.
    if (text.contains(QLatin1Char('/')) && !QDir::isAbsolutePath(text)) {
        Prompts().Message(AppText(55486), MB_ICONEXCLAMATION);
        return;
    }
    if (!text.contains(QLatin1Char('/')) && !g_settings.CurrentOpenDirectory.isEmpty())
        text = QDir(g_settings.CurrentOpenDirectory).filePath(text);
    if (GetFileKind(orv::ToStdString(text)) != FILEKIND_NONE) {
        const QFileInfo info(text);
        if (!info.completeSuffix().isEmpty() || info.isFile())
            g_settings.CurrentOpenDirectory = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
        m_pRecentBox->lineEdit()->setText(text);
    }
    BeginBusyCursor(false);
    g_pApp->OpenDocumentFile(text);
    EndBusyCursor();
}

void CMainFrame::CreateDrawToolBar() {
    m_pDrawDock = CreateDrawToolBarDock(
        this, Str(55852), [this](int id) { return m_pActions->Action(id); },
        [](QWidget* parent) -> QMenu* { return LoadPopupMenu(7, parent); });
}

void CMainFrame::CreateDockBars() {
    m_pColorDock = CreateColorBarDock(
        this, Str(55850), m_pColorModel.get(), g_szDataFolder, [this](int id) { return m_pActions->Action(id); },
        [](int popup, QWidget* parent) -> QMenu* { return LoadPopupMenu(popup, parent); });
    // The Draw toolbar, the colours and the preview in one column on the right, top to bottom.
    addDockWidget(Qt::RightDockWidgetArea, m_pDrawDock);
    addDockWidget(Qt::RightDockWidgetArea, m_pColorDock);

    m_pPreviewDock = new QDockWidget(Str(55849), this);
    m_pPreviewDock->setObjectName(QStringLiteral("Preview"));
    m_pPreviewDock->setProperty("ctrlId", kIdPreviewBar);
    addDockWidget(Qt::RightDockWidgetArea, m_pPreviewDock);
    CreatePreviewBar();

    m_pLibrarianDock = new QDockWidget(Str(55853), this);
    m_pLibrarianDock->setObjectName(QStringLiteral("Librarian"));
    m_pLibrarianDock->setProperty("ctrlId", kIdLibrarianBar);
    m_pLibrarianBar = CreateLibrarianBar(m_pLibrarianDock);
    m_pLibrarianDock->setWidget(m_pLibrarianBar);
    addDockWidget(Qt::LeftDockWidgetArea, m_pLibrarianDock);
    splitDockWidget(m_pDrawDock, m_pColorDock, Qt::Vertical);
    splitDockWidget(m_pColorDock, m_pPreviewDock, Qt::Vertical);
    resizeDocks({m_pLibrarianDock}, {g_settings.LibBarSizeV}, Qt::Horizontal);
}

// The 1:1 preview: what the active view shows, and the bar's commands forwarded to it.
void CMainFrame::CreatePreviewBar() {
    CPreviewBar::Environment env;
    env.target = [this] {
        PreviewTarget target;
        CMDIChildWnd* child = ActiveChildFrame();
        CView* view = child ? child->GetActiveView() : nullptr;
        CShellView* shell = ShellViewOf(view);
        if (!shell) return target;
        auto* toolView = dynamic_cast<CDrawToolView*>(view);
        auto* doc = dynamic_cast<CCursorDoc*>(view->GetDocument());
        if (toolView && doc) {
            const CCursorObject* current = toolView->GetCurrentFormat();
            if (!current) return target;
            target.kind = PreviewTarget::Kind::cursor;
            target.animated = doc->IsAnimatedCursor();
            if (!target.animated) {
                target.SetFrames({current});
                return target;
            }
            // Asked at every tick of the bar: the frames are taken from the document one at a time.
            target.frameCount = doc->GetImageCount();
            target.frameAt = [doc](int i) -> const CCursorObject* { return doc->GetImage(i); };
            target.current = current;
        } else if (const CDIB* picture = shell->PreviewDib()) {
            target.kind = PreviewTarget::Kind::image;
            target.picture = picture;
        }
        return target;
    };
    env.previewColor = &g_settings.PreviewColor;
    // Pop-up 36; its checks and states come from the bar's update handlers.
    env.menu = [](QWidget* parent) -> QMenu* { return LoadPopupMenu(36, parent); };
    m_pPreviewBar = ::CreatePreviewBar(m_pPreviewDock, std::move(env));
    for (const int id : CPreviewBar::kCommands) {
        addCommand(id, [this, id] { m_pPreviewBar->onCommand(id); });
        addUpdate(id, [this, id](CCmdUI& ui) { m_pPreviewBar->onUpdateCommand(id, ui); });
    }
}

// ---------------------------------------------------------------------------------------------
// Commands of the frame

CColorBar* CMainFrame::ColorBar() const { return m_pColorDock ? qobject_cast<CColorBar*>(m_pColorDock->widget()) : nullptr; }

void CMainFrame::RegisterFrameCommands() {
    // News: automatic update on and off, update now, all read, the headlines
    addCommand(33393, [this] {
        g_settings.RssNewsEnabled = 1;
        SetNewsButtonImage(0);
    });
    addCommand(33392, [this] {
        g_settings.RssNewsEnabled = 0;
        SetNewsButtonImage(2);
    });
    addCommand(33394, [this] { OnRssUpdateNow(); });
    addCommand(33395, [this] {
        g_adwUnreadNews.clear();
        if (g_settings.RssNewsEnabled) SetNewsButtonImage(0);
    });
    for (int i = 0; i < kNewsItemCount; ++i) addCommand(kNewsItemFirst + i, [this, i] { OnNewsItem(i); });
    for (const int id : {33392, 33393, 33394, 33395}) addUpdate(id, [](CCmdUI& ui) { ui.Enable(true); });
    for (int i = 0; i < kNewsItemCount; ++i) addUpdate(kNewsItemFirst + i, [](CCmdUI& ui) { ui.Enable(true); });
    // News: Configure RSS News (the automatic update question)
    addCommand(33397, [this] {
        if (RunRssNewsConfigure(this)) {
            SetNewsButtonImage(0);
            m_bFirstNewsAfterQuestion = true;
            OnRssUpdateNow();
        } else {
            SetNewsButtonImage(2);
        }
    });
    addUpdate(33397, [](CCmdUI& ui) { ui.Enable(true); });
    // Help > Check for Updates
    addCommand(33033, [this] {
        RunUpdateCheck(this, [](const QString& page) {
            if (g_pApp) g_pApp->OpenWebPage(page, true);
        });
    });
    addUpdate(33033, [](CCmdUI& ui) { ui.Enable(true); });
    // File > Acquire and Select Source (scanning)
    addCommand(33142, [this] {
        OnFileAcquire(this, [](PackedDib dib) {
            if (g_pApp) g_pApp->NewImageDocumentFromDib(std::move(dib));
        });
    });
    addCommand(33141, [this] { OnFileSelectSource(this); });
    for (const int id : {33141, 33142}) addUpdate(id, [this](CCmdUI& ui) { ui.Enable(CanAcquire(this)); });
    // File > Install Illustrator / Photoshop Plug-in
    addCommand(33367, [this] { OnInstallIllustratorPlugin(this); });
    addCommand(33313, [this] { OnInstallPhotoshopPlugin(this); });
    for (const int id : {33313, 33367}) addUpdate(id, [](CCmdUI& ui) { ui.Enable(true); });
    // The commands the rooms above do: the searches, Preferences
    for (const auto& [id, command] : FrameFeatureCommands()) {
        if (!command.run) continue;
        addCommand(id, [this, run = command.run] { run(this); });
        if (command.update) addUpdate(id, command.update);
    }
    // The welcome window
    addCommand(32938, [this] { OnHelpWelcome(this); });
    // Customize Windows Cursors (F7) and the image notices
    addCommand(33251, [this] { OnCustomizeWindowsCursors(this); });
    addUpdate(33251, [](CCmdUI& ui) { ui.Enable(true); });
    addCommand(33184, [this] { ShowImportImageInfo(this); });
    addCommand(33185, [this] { ShowNewFromImageInfo(this); });
    addCommand(33127, [this] { ReorganizeDesktopNow(m_pMdiArea); });
    addCommand(57649, [this] { ArrangeIcons(m_pMdiArea); });
    addCommand(57650, [this] { CascadeChildFrames(m_pMdiArea); });
    addCommand(57651, [this] { m_pMdiArea->tileSubWindows(); });
    addCommand(33126, [] {
        g_settings.ReorganiseAuto = g_settings.ReorganiseAuto ? 0 : 1;
        g_bDocWindowsChanged = g_settings.ReorganiseAuto != 0;
    });
    addUpdate(33126, [](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(g_settings.ReorganiseAuto ? 1 : 0);
    });
    for (const int type : {0, 1}) {
        const int id = type == 0 ? 33130 : 33131;
        addCommand(id, [type] {
            if (g_settings.WindowOrganizationType != type) g_bDocWindowsChanged = true;
            g_settings.WindowOrganizationType = type;
        });
        addUpdate(id, [type](CCmdUI& ui) {
            ui.Enable(true);
            ui.SetRadio(g_settings.WindowOrganizationType == type);
        });
    }
    addCommand(33373, [this] {
        std::error_code made;
        std::filesystem::create_directories(orv::QStringToPath(g_szDataFolder), made);
        if (made) {
            AfxMessageBox(QStringLiteral("The application data folder %1 could not be made: %2.")
                              .arg(g_szDataFolder, QString::fromLocal8Bit(made.message())),
                          MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        const QString folder = g_szDataFolder;
        OpenOnDesktop(QUrl::fromLocalFile(folder), this, [folder](const QString& cause) {
            AfxMessageBox(AppFormat(62934, {cause, folder}), MB_OK | MB_ICONEXCLAMATION);
        });
    });
    addCommand(57665, [this] { close(); });
    // Cool bar, window switching, help links, Paste as a New Image (MainFrameBars.cpp)
    RegisterBarCommands();
    // The bar toggles: Colors, Drawing Tools, Preview 1:1.
    const std::pair<int, QDockWidget* CMainFrame::*> barToggles[] = {
        {33249, &CMainFrame::m_pColorDock}, {33252, &CMainFrame::m_pDrawDock}, {33255, &CMainFrame::m_pPreviewDock}};
    for (const auto& [id, member] : barToggles) {
        addUpdate(id, [this, member = member](CCmdUI& ui) {
            QDockWidget* dock = this->*member;
            ui.Enable(dock != nullptr);
            ui.SetCheck(dock && !dock->isHidden() ? 1 : 0);
        });
    }
}

std::vector<CCmdTarget*> CMainFrame::RouteAfterDocumentWindow() {
    std::vector<CCmdTarget*> route{this};
    if (m_tailRoute)
        for (CCmdTarget* t : m_tailRoute()) route.push_back(t);
    return route;
}

bool CMainFrame::onCommand(int id) {
    if (m_pFrameRouter && m_pFrameRouter->OnCommand(id)) return true;
    if (CColorBar* bar = ColorBar(); bar && bar->onCommand(id)) return true;
    return CCmdTarget::onCommand(id);
}

bool CMainFrame::onUpdateCommand(int id, CCmdUI& ui) {
    if (m_pFrameRouter && m_pFrameRouter->OnUpdate(id, ui)) return true;
    if (CColorBar* bar = ColorBar(); bar && bar->onUpdateCommand(id, ui)) return true;
    return CCmdTarget::onUpdateCommand(id, ui);
}

bool CMainFrame::hasCommandHandler(int id) const {
    SharedCommandRule scratch;
    if (FindSharedRule(id, scratch)) return true;
    if (CColorBar* bar = ColorBar(); bar && bar->hasCommandHandler(id)) return true;
    return CCmdTarget::hasCommandHandler(id);
}

bool CMainFrame::IsMenuFocus(const QWidget* widget) {
    return widget && (widget->window()->windowType() == Qt::Popup || qobject_cast<const QMenuBar*>(widget));
}

QWidget* CMainFrame::UserFocus() const {
    if (m_focusProvider) return m_focusProvider();
    QWidget* focus = QApplication::focusWidget();
    return IsMenuFocus(focus) ? m_pFocusBeforeMenu.data() : focus;
}

void CMainFrame::OnAppCommand(int command) {
    QWidget* focus = UserFocus();
    const bool inBar = m_pLibrarianBar && IsLibrarianVisible() && focus &&
                       (focus == m_pLibrarianBar->ThumbnailList() || focus == m_pLibrarianBar->FolderTree());
    switch (command) {
        case 1: inBar ? (void)m_pLibrarianBar->onCommand(32812) : (void)m_router.routeCommand(32811); break;
        case 2: inBar ? (void)m_pLibrarianBar->onCommand(32926) : (void)m_router.routeCommand(32925); break;
        case 3: inBar ? (void)m_pLibrarianBar->onCommand(32993) : (void)m_router.routeCommand(33115); break;
        default: break;
    }
}

void CMainFrame::PostCommand(int id) {
    QMetaObject::invokeMethod(this, [this, id] { m_router.routeCommand(id); }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Heartbeat

void CMainFrame::StartTimer() { m_timer.start(); }
void CMainFrame::StopTimer() { m_timer.stop(); }

void CMainFrame::RetryTempFileDeletes() { DeletePendingTempFiles(); }

void CMainFrame::CheckTransferFile() {
    // The transfer opens a window and may ask how: inside long work's loop (or a page's dialog)
    // nothing could answer it. The file stays for the look after that loop's end.
    if (AnswerLoopRuns()) return;
    const std::string folder = GetOvpsTransferFolder();
    if (folder.empty()) return;
    const std::string path = folder + kOvpsTransferName;
    if (IsExistingFile(path) && g_pApp) g_pApp->OpenDocumentFile(orv::ToQString(path));
}

CMDIChildWnd* CMainFrame::ActiveChildFrame() const {
    return m_pMdiArea ? dynamic_cast<CMDIChildWnd*>(m_pMdiArea->activeSubWindow()) : nullptr;
}

void CMainFrame::UpdateUiOnTimer() {
    // A viewer has the screen: its step is the whole tick.
    if (m_pViewer && !m_bReplacingViewer) {
        m_pViewer->OnIdleStep();
        return;
    }
    // A browser view shown full screen: its step is the whole tick too.
    if (m_pFullScreenBrowser) {
        m_pFullScreenBrowser->IdleStep();
        return;
    }
    if (isMinimized()) return;
    if (m_pLibrarianBar) m_pLibrarianBar->IdleStep();
    if (g_bDocWindowsChanged) {
        g_bDocWindowsChanged = false;
        if (g_settings.ReorganiseAuto) ReorganizeDesktop();
        if (!ActiveChildFrame() && IsLibrarianVisible() && m_pLibrarianBar) m_pLibrarianBar->setFocus();
    }
    if (QAction* a = m_pActions->Find(kCmdViewLibrarian)) {
        a->setCheckable(true);
        a->setChecked(IsLibrarianVisible());
    }
    const uint32_t n = g_nTickCount;
    if (n % 5 == 0) {
        SyncRecentlyUsedBox(false);
        m_router.updateActions();
        for (CMDIChildWnd* frame : ChildFramesInOrder(m_pMdiArea))
            if (auto* shellFrame = dynamic_cast<CVantrelMDI*>(frame)) shellFrame->UpdateToolBar();
    }
    UpdateStatusForFocus(n);
    // The maximised document window's icon and buttons on the menu bar.
    if (m_pMenuBar) m_pMenuBar->UpdateMdiButtons();
    // The colour state follows the active cursor view's current format.
    if (m_pColorModel) {
        CMDIChildWnd* active = ActiveChildFrame();
        m_pColorModel->SetActiveView(active ? dynamic_cast<CDrawToolView*>(active->GetActiveView()) : nullptr);
    }
    // Time slices of every document window, from the active one down.
    for (CMDIChildWnd* frame : ChildFramesInOrder(m_pMdiArea)) {
        CShellView* view = ShellViewOf(frame->GetActiveView());
        if (!view) continue;
        const ShellViewKind kind = view->GetShellViewKind();
        if ((kind == ShellViewKind::explorer || kind == ShellViewKind::search) && g_bFileOperationBusy) continue;
        view->IdleStep();
    }
}

void CMainFrame::UpdateStatusForFocus(unsigned tick) {
    QWidget* focus = UserFocus();
    if (m_pLibrarianBar && IsLibrarianVisible() && focus &&
        (focus == m_pLibrarianBar->ThumbnailList() || focus == m_pLibrarianBar->FolderTree() ||
         focus == m_pLibrarianBar->CursorList())) {
        const bool changed = SetStatusLayout(m_pLibrarianBar->IsAutoPreviewOn() ? kStatusLibrarianPreview : kStatusLibrarian);
        if (changed || tick % 10 == 0) m_pLibrarianBar->UpdateStatusBar(*this, changed, tick);
        return;
    }
    CMDIChildWnd* frame = ActiveChildFrame();
    if (!frame) {
        SetStatusLayout(kStatusNoDocument);
        return;
    }
    CShellView* view = ShellViewOf(frame->GetActiveView());
    if (!view) return;
    bool changed = false;
    bool everyTick = false;
    switch (view->GetShellViewKind()) {
        case ShellViewKind::staticCursor: changed = SetStatusLayout(kStatusStaticCursor), everyTick = true; break;
        case ShellViewKind::animatedCursor: changed = SetStatusLayout(kStatusAnimatedCursor), everyTick = true; break;
        case ShellViewKind::programFile: changed = SetStatusLayout(kStatusProgramFile), everyTick = true; break;
        case ShellViewKind::cursorLibrary: changed = SetStatusLayout(kStatusCursorLibrary), everyTick = true; break;
        case ShellViewKind::explorer:
        case ShellViewKind::search:
            changed = SetStatusLayout(view->IsAutoPreviewOn() ? kStatusExplorerPreview : kStatusExplorer);
            break;
        case ShellViewKind::image: changed = SetStatusLayout(view->IsMoveMode() ? kStatusImageMove : kStatusImage); break;
        case ShellViewKind::browser: changed = SetStatusLayout(kStatusBrowser); break;
        default: return;  // layout and colour bar stay as the previous view left them
    }
    if (everyTick || changed || tick % 10 == 0) view->UpdateStatusBar(*this, changed, tick);
}

// ---------------------------------------------------------------------------------------------
// Status bar and progress

bool CMainFrame::SetStatusLayout(int code) {
    if (code == m_nStatusLayout || !m_pStatusBar) return false;
    m_nStatusLayout = code;
    m_pStatusBar->SetPanes(StatusLayoutPanes(code));
    return true;
}

int CMainFrame::StatusPaneCount() const { return m_pStatusBar ? m_pStatusBar->PaneCount() : 0; }

void CMainFrame::SetStatusPaneText(int index, const QString& text) {
    if (m_pStatusBar) m_pStatusBar->SetPaneText(index, text);
}

QString CMainFrame::StatusPaneText(int index) const { return m_pStatusBar ? m_pStatusBar->PaneText(index) : QString(); }

void CMainFrame::BeginProgress(const QString& text) {
    if (!m_bProgressAllowed || !m_pStatusBar) return;
    CStatusPane* pane = m_pStatusBar->MessagePane();
    m_progress.Begin(text, pane->width(), pane->Text(), pane->fontMetrics());
    pane->SetText(m_progress.Text());
    pane->repaint();
    m_progress.MarkDrawn();
    ++m_nProgressDraws;
}

void CMainFrame::SetProgress(uint64_t done, uint64_t total) {
    if (!m_bProgressAllowed || !m_pStatusBar) return;
    if (!m_progress.Set(done, total)) return;
    if (m_progress.IsActive()) {
        m_pStatusBar->MessagePane()->repaint();
        ++m_nProgressDraws;
    }
    m_progress.MarkDrawn();
}

void CMainFrame::RedrawProgressText() {
    if (!m_pStatusBar) return;
    m_pStatusBar->MessagePane()->SetText(QString());
    m_pStatusBar->MessagePane()->repaint();
}

void CMainFrame::EndProgress() {
    // An end with no progress showing has nothing to give back.
    if (!m_bProgressAllowed || !m_pStatusBar || !m_progress.IsActive()) return;
    const QString text = m_progress.End();
    m_pStatusBar->MessagePane()->SetText(text);
    m_pStatusBar->MessagePane()->update();
}

// ---------------------------------------------------------------------------------------------
// Bars, documents, arrangement

bool CMainFrame::IsLibrarianVisible() const { return m_pLibrarianDock && !m_pLibrarianDock->isHidden(); }

void CMainFrame::ShowLibrarian(bool show) {
    if (!m_pLibrarianDock) return;
    m_pLibrarianDock->setVisible(show);
    // The document area takes its new size at once, so that the arrangement that follows fills it.
    if (QLayout* frameLayout = layout()) frameLayout->activate();
}

void CMainFrame::ReorganizeDesktop() { ReorganizeDesktopNow(m_pMdiArea); }

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window) {
    // The windows closing with the frame: no menus, title or preview to follow them.
    if (m_bDestroyed) return;
    // No window is active while the program has lost the focus: the last active one still is
    // the current one, and its menus stay.
    if (!window && m_pMdiArea) window = m_pMdiArea->currentSubWindow();
    int menuId = 1;
    auto* frame = dynamic_cast<CMDIChildWnd*>(window);
    CDocument* doc = frame ? frame->GetActiveDocument() : nullptr;
    if (doc && doc->GetDocTemplate()) {
        const int resourceId = doc->GetDocTemplate()->GetResourceId();
        if (!LoadMenuResource(resourceId).empty()) menuId = resourceId;
    }
    if (menuId != m_nMenuId) CreateMenus(menuId);
    UpdateFrameTitle();
    // The 1:1 preview shows the active window's picture, or nothing once the last one is gone.
    if (m_pPreviewBar) m_pPreviewBar->UpdatePreview();
}

void CMainFrame::UpdateFrameTitle() {
    if (m_bDestroyed) return;
    // The current window is the active one, or the last active one while the program has lost
    // the focus.
    auto* frame = dynamic_cast<CMDIChildWnd*>(m_pMdiArea ? m_pMdiArea->currentSubWindow() : nullptr);
    QString title = AppTitle();
    if (frame && frame->isMaximized() && frame->GetActiveDocument())
        title += QStringLiteral(" - [") + orv::FromWindowTitle(frame->windowTitle()) + ']';
    title = orv::ToWindowTitle(title);
    if (windowTitle() != title) setWindowTitle(title);
}

// ---------------------------------------------------------------------------------------------
// Second start

void CMainFrame::OnInstanceCommandLine(const QString& senderFolder, const QStringList& args, bool exactNames) {
    if (isMinimized()) showNormal();
    // The last active pop-up comes forward: a question or progress window open in this program
    // stays in front of the main window.
    QWidget* front = QApplication::activeModalWidget();
    if (!front) front = this;
    front->raise();
    front->activateWindow();
    m_pHandOvers->Add(senderFolder, args, exactNames);
}

// ---------------------------------------------------------------------------------------------
// Placement and shut-down

void CMainFrame::RestoreMainWindowPlacement() {
    CProfileStore& profile = GetAppProfile();
    const QString pos = profile.GetProfileString(QStringLiteral("mainwin"), QStringLiteral("Pos"));
    const int maximized = profile.GetProfileInt(QStringLiteral("mainwin"), QStringLiteral("Maximized"), 1);
    QScreen* screen = QGuiApplication::primaryScreen();
    const Rect desktop = screen ? orv::ToRect(screen->virtualGeometry()) : Rect(0, 0, 1920, 1080);
    const MainWindowPlacement p = ComputeMainWindowPlacement(pos, maximized, desktop);
    QRect normal = orv::ToQRect(p.normal);
    normal.setWidth(std::max(normal.width(), 200));
    normal.setHeight(std::max(normal.height(), 150));
    setGeometry(normal);
    if (p.maximized) {
        showMaximized();
    } else {
        showNormal();
    }
}

void CMainFrame::SaveMainWindowPlacement() {
    const bool maximized = isMaximized() || (isMinimized() && (windowState() & Qt::WindowMaximized));
    const QRect normal = (isMaximized() || isMinimized()) ? normalGeometry() : geometry();
    CProfileStore& profile = GetAppProfile();
    profile.WriteProfileString(QStringLiteral("mainwin"), QStringLiteral("Pos"), FormatWindowPos(orv::ToRect(normal)));
    profile.WriteProfileInt(QStringLiteral("mainwin"), QStringLiteral("Maximized"), maximized ? 1 : 0);
}

void CMainFrame::StartTempCacheThread() {
    m_cacheTrimmer.Start(orv::ToStdString(g_strPreviewTempDir), g_settings.TempSpace);
}

void CMainFrame::StartNewsThread() {
    const std::string folder = GetTempFolderPath().empty() ? std::string() : GetTempSubFolder();
    if (folder.empty()) {
        if (std::exchange(m_bNewsAskedByUser, false)) AfxMessageBox(AppText(62937), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QString user, password;
    StoredProxyCredentials(user, password);
    m_newsUpdater.Start(NewsFeedAddress(AppText(1004)), QString::fromStdString(folder + "newsheadlines.dat"), user,
                        password);
}

// Configure RSS News
bool CMainFrame::IsNewsConfigDialogOpen() const { return g_bRssNewsDialogOpen; }

void CMainFrame::OnRssUpdateNow() {
    m_bNewsAskedByUser = true;
    StartNewsThread();
    m_heartbeat.NoteNewsStarted();
}

void CMainFrame::OnNewsItem(int index) {
    const QString page = TakeNewsItem(index, AppText(1004));
    if (page.isEmpty()) return;
    if (g_adwUnreadNews.isEmpty() && g_settings.RssNewsEnabled) SetNewsButtonImage(0);
    if (g_pApp) g_pApp->OpenWebPage(page, false);
}

void CMainFrame::OnNewsDownloaded(const NewsDownloadResult& result) {
    m_bNewsProxyRefused = result.code == kDownloadNeedsProxyLogin;
    // The automatic downloads fail in silence; the one the user asked for says why.
    const bool asked = std::exchange(m_bNewsAskedByUser, false);
    if (asked && result.code != kDownloadOk && result.code != kDownloadStopped && !m_bNewsProxyRefused)
        AfxMessageBox(DownloadFailureWithCause(AppText(62936), result.cause), MB_OK | MB_ICONEXCLAMATION);
    const NewsBalloon balloon = ApplyNewsDownload(result, m_bFirstNewsAfterQuestion);
    if (!balloon.text) return;
    m_newsBalloon = balloon;
    g_nNewsBalloonState = 1;
}

namespace {

// Each docked bar's visibility is a value of its own beside the layout: the bars one instance
// hides and the bars another hides are both kept.
const char* const kDockVisibleNames[] = {"DrawBarVisible", "ColorBarVisible", "PreviewBarVisible"};

// Hidden is what the user or the layout hid; a bar of a frame never shown is not.
int DockShown(const QDockWidget* dock) {
    return dock->isHidden() && dock->testAttribute(Qt::WA_WState_ExplicitShowHide) ? 0 : 1;
}

}  // namespace

QList<QDockWidget*> CMainFrame::LaidOutDocks() const { return {m_pDrawDock, m_pColorDock, m_pPreviewDock}; }

void CMainFrame::ReadBarLayout() {
    CProfileStore& profile = GetAppProfile();
    m_barStateRead.clear();
    if (profile.GetProfileBinary(QStringLiteral("General"), QStringLiteral("BarState"), m_barStateRead))
        restoreState(m_barStateRead);
    m_barsVisibleRead.clear();
    const QList<QDockWidget*> docks = LaidOutDocks();
    for (qsizetype k = 0; k < docks.size(); ++k) {
        if (!docks[k]) {
            m_barsVisibleRead << -1;
            continue;
        }
        const int visible = profile.GetProfileInt(QStringLiteral("General"), QString::fromLatin1(kDockVisibleNames[k]), -1);
        if (visible >= 0) docks[k]->setVisible(visible != 0);
        // A value the file lacks is as the layout has it: it is written only when changed here.
        m_barsVisibleRead << (visible >= 0 ? visible : DockShown(docks[k]));
    }
}

void CMainFrame::WriteChangedBarLayout() {
    CProfileStore& profile = GetAppProfile();
    const QByteArray state = saveState();
    if (state != m_barStateRead) profile.WriteProfileBinary(QStringLiteral("General"), QStringLiteral("BarState"), state);
    const QList<QDockWidget*> docks = LaidOutDocks();
    for (qsizetype k = 0; k < docks.size(); ++k) {
        if (!docks[k]) continue;
        const int visible = DockShown(docks[k]);
        if (visible != m_barsVisibleRead.value(k, -1))
            profile.WriteProfileInt(QStringLiteral("General"), QString::fromLatin1(kDockVisibleNames[k]), visible);
    }
}

void CMainFrame::OnDestroy() {
    if (m_bDestroyed) return;
    m_bDestroyed = true;
    m_timer.stop();
    StopTempCacheThread();
    StopNewsThread();
    if (m_pStatusBar) {
        // The placement and the bars' state go to the file in one write.
        CProfileStore::Batch batch(GetAppProfile());
        SaveMainWindowPlacement();
        WriteChangedBarLayout();
    }
    // What the bars would note as they go, noted now: the exit's write takes it. Swatches the
    // close already saved or asked about are not written again; otherwise nobody is there to
    // answer, and a failure goes to the log.
    const QString swatchFailure = SaveColorBarModel(m_pColorModel.get(), m_bSwatchesSettled);
    if (!swatchFailure.isEmpty()) qWarning("Orvanet: %s", qPrintable(swatchFailure));
    if (m_pLibrarianBar) m_pLibrarianBar->NoteSettings();
    m_bProgressAllowed = false;
    orv::SetProgressSink(nullptr);
}

bool CMainFrame::SaveSwatchesForClose() {
    // At an end on a signal the failure goes to the log as the frame goes.
    if (IsEndingUnattended()) return true;
    for (;;) {
        const QString failure = SaveSwatchFileOf(m_pColorModel.get());
        if (failure.isEmpty()) break;
        qWarning("Orvanet: %s", qPrintable(failure));
        // The default keeps everything; only Cancel keeps the program.
        const int answer = AfxMessageBox(failure + QStringLiteral("\n\nSave them in another file with Save Swatches?\n"
                                                                  "No ends the program: the changes to the swatches are lost.\n"
                                                                  "Cancel keeps the program running, with its swatches."),
                                         MB_YESNOCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON3);
        if (answer == kIdCancel) return false;
        if (answer != kIdYes) break;
        // A save that failed or was called off asks again.
        CColorBar* bar = ColorBar();
        if (bar && bar->OnSaveSwatches()) break;
    }
    m_bSwatchesSettled = true;
    return true;
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    m_pHandOvers->Hold();
    const bool answered = !g_pApp || g_pApp->SaveAllModifiedForExit();
    // A start handed its files over while the end asked its questions: they open, and the program
    // stays for them. Nobody is there to see them when the program ends on a signal.
    const bool stay = !answered || !SaveSwatchesForClose() || (!m_pHandOvers->IsEmpty() && !IsEndingUnattended());
    if (stay) {
        // The swatches are saved again by the close that ends the program.
        m_bSwatchesSettled = false;
        m_pHandOvers->Release();
        event->ignore();
        return;
    }
    // The main window's close ends the program: the settings go out now, in one write.
    if (g_pApp && g_pApp->MainFrame() == this) g_pApp->SaveSettingsForExit();
    OnDestroy();
    m_docManager.CloseAllDocuments();
    emit closing();
    event->accept();
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // The balloon would stay where the window was.
    HideNewsBalloon();
    if (g_settings.ReorganiseAuto && !isMinimized()) g_bDocWindowsChanged = true;
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!isMinimized()) HideNewsBalloon();
    // The document area takes its new size in the same layout pass; the next tick arranges.
    if (g_settings.ReorganiseAuto && !isMinimized()) g_bDocWindowsChanged = true;
}

namespace {

// The local files of a drop, in the order the file manager gives them.
QStringList DroppedFiles(const QMimeData* data) {
    QStringList files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url.toLocalFile();
    return files;
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) { AnswerDrop(event, !DroppedFiles(event->mimeData()).isEmpty()); }

void CMainFrame::dragMoveEvent(QDragMoveEvent* event) { AnswerDrop(event, !DroppedFiles(event->mimeData()).isEmpty()); }

void CMainFrame::dropEvent(QDropEvent* event) {
    const QStringList files = DroppedFiles(event->mimeData());
    // Opening reads the files and takes nothing from their source.
    AnswerDrop(event, !files.isEmpty());
    if (files.isEmpty()) return;
    activateWindow();
    // Opened once the drag has ended, and as files a later start hands over: after long work,
    // a dialog or an open menu, never inside them.
    m_pHandOvers->AddDropped(files);
}

// ---------------------------------------------------------------------------------------------
// The frame's program-file notices

void CMainFrame::OnProgramFileInfo(int notice) {
    if (notice == 0) return ShowProgramFileInfo(this);
    // Full mode: the active program-file view leaves its restricted mode.
    if (AskProgramFileExtraDataMode(this) == 0) PostCommand(33405);
}

void CMainFrame::PostProgramFileInfo(int notice) {
    QMetaObject::invokeMethod(this, [this, notice] { OnProgramFileInfo(notice); }, Qt::QueuedConnection);
}
