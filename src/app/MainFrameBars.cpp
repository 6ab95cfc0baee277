// The main frame's cool bar: its bands, their context menu and drop-downs, the news button and
// balloon, the bar commands, the forwarding of the colour and preview bars' commands, and the
// frame's smaller commands (window switching, help links, Paste as a New Image).
#include "app/MainFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolButton>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "bars/CommandActions.h"
#include "app/CoolBar.h"
#include "app/Heartbeat.h"
#include "app/ImageHandover.h"
#include "settings/Language.h"
#include "bars/MainToolbar.h"
#include "bars/MenuBar.h"
#include "app/OrvanetApp.h"
#include "app/OwnerDrawMenu.h"
#include "bars/PopupMenus.h"
#include "bars/ToolbarCustomize.h"
#include "app/WindowSwitcher.h"
#include "image/ClipboardBlocks.h"
#include "image/DepthConversion.h"
#include "image/PackedDib.h"
#include "network/ProxyAuthDialog.h"
#include "platform/CommandRouter.h"
#include "tools/ui/ColorBar.h"
#include "ui/DibImage.h"

namespace {

// Web pages of the Help menu: command, path on the maker's site.
struct WebLink {
    int command;
    const char* path;
};
constexpr WebLink kWebLinks[] = {{32809, "/index.html"},          {32982, "/index.html"},
                                 {33281, "/orvanet/index.html"},  {32984, "/contact/index.html"},
                                 {33286, "/gallery/index.html"},  {33283, "/support/index.html"},
                                 {33284, "/news/news.php"},       {33360, "/objects"}};
// The maker's community site.
constexpr const char* kCommunityPage = "https://community.vantrel.com/forums/main.html";
// The help request for the contents and index.
constexpr int kHelpFinder = 0x000B;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation

void CMainFrame::CreateCoolBar() {
    m_pCoolBar = new CMyCoolBar(this, m_pRecentBox);
    m_pCoolBar->Create();
    m_pMenuBar = m_pCoolBar->MenuBar();
    m_pMenuBar->SetMdiArea(m_pMdiArea);
    m_pMainToolBar = m_pCoolBar->MainToolBar();
    m_pMainToolBar->m_fillDropDown = [this](int command, QMenu* menu) { FillToolbarDropDown(command, menu); };
    m_pCoolBar->m_contextMenu = [this](const QPoint& global) { ShowCoolBarContextMenu(global); };
    m_pCoolBar->NewsButton()->m_dropDown = [this] { OnNewsDropDown(); };
    connect(m_pCoolBar->NewsButton(), &QToolButton::clicked, this, [this] { m_router.routeCommand(56032); });
    setMenuWidget(m_pCoolBar);
    setMinimumSize(200, 100);

    m_pNewsBalloon = new CNewsBalloon(this);
    m_pNewsBalloon->hide();
    m_pNewsBalloon->m_clicked = [this] { OnNewsBalloonClicked(); };

    m_pSwitcher = std::make_unique<CWindowSwitcher>(m_pMdiArea);
    // Ctrl+Tab goes by the order the windows were last active.
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, [this] { m_router.routeCommand(33026); });
    auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);
    connect(previous, &QShortcut::activated, this, [this] { m_router.routeCommand(33095); });
    InstallOwnerDrawMenus(this);
    // A menu manager the frame keeps without hooking it (its menus are owner-drawn by the style).
    new CCoolMenuManager(this);
}

void CMainFrame::PrepareMenu(QMenu* menu) {
    RebuildDynamicMenu(menu);
    ConvertMenuToOwnerDraw(menu);
}

// ---------------------------------------------------------------------------------------------
// Context menu and drop-downs

void CMainFrame::ShowCoolBarContextMenu(const QPoint& global) {
    QMenu* menu = LoadPopupMenu(7, this);
    if (!menu) return;
    ConvertMenuToOwnerDraw(menu);
    menu->exec(global);
    delete menu;
}

QMenu* CMainFrame::MakeToolbarDropDown(int command, QWidget* parent) {
    if (LoadPopupEntries(MainToolbarDropDownPopup(command)).empty()) return nullptr;
    auto* menu = new QMenu(parent);
    FillToolbarDropDown(command, menu);
    return menu;
}

void CMainFrame::FillToolbarDropDown(int command, QMenu* menu) {
    menu->clear();
    BuildMenu(menu, LoadPopupEntries(MainToolbarDropDownPopup(command)),
              [this](int id, const QString& text, const QString& shortcut) { return m_pActions->Action(id, text, shortcut); });
    // Favorites: Add, Modify, then the favorites.
    if (command == 32891) RebuildDynamicMenu(menu);
    if (!menu->actions().isEmpty()) menu->setDefaultAction(menu->actions().first());
    UpdateMenuActions(menu);
    ConvertMenuToOwnerDraw(menu);
}

void CMainFrame::OnNewsDropDown() {
    // The arrow always opens the menu (which turns the automatic update on or off); only the
    // button itself asks about the news first.
    HideNewsBalloon();
    QMenu* menu = LoadPopupMenu(37, this);
    if (!menu) return;
    if (!menu->actions().isEmpty()) menu->setDefaultAction(menu->actions().first());
    BuildNewsMenu(menu);
    ConvertMenuToOwnerDraw(menu);
    // Below the button: by its left edge in the left half of the screen, else by its right edge.
    CNewsButton* button = m_pCoolBar ? m_pCoolBar->NewsButton() : nullptr;
    QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    if (button) {
        const QScreen* screen = button->screen();
        const int half = screen ? screen->geometry().center().x() : at.x() + 1;
        if (at.x() >= half) at.rx() += button->width() - menu->sizeHint().width();
    }
    menu->exec(at);
    delete menu;
}

// ---------------------------------------------------------------------------------------------
// News button and balloon

void CMainFrame::SetNewsButtonImage(int image) {
    if (m_pCoolBar && m_pCoolBar->NewsButton()) m_pCoolBar->NewsButton()->SetImage(image);
}

void CMainFrame::SetNewsBalloonText(uint32_t textId) {
    m_newsBalloon = {textId, 0};
    if (m_pNewsBalloon) m_pNewsBalloon->SetText(AppText(textId));
}

void CMainFrame::ShowNewsBalloon() {
    if (!m_pNewsBalloon || !m_pCoolBar || !m_pCoolBar->IsBandVisible(kBandNews)) return;
    if (m_newsBalloon.text) m_pNewsBalloon->SetText(AppText(m_newsBalloon.text));
    if (m_newsBalloon.title) m_pNewsBalloon->SetTitle(AppText(m_newsBalloon.title));
    CNewsButton* button = m_pCoolBar->NewsButton();
    m_pNewsBalloon->MoveTo(button->mapToGlobal(QPoint(button->width() / 2, button->height())));
    m_pNewsBalloon->show();
    m_pNewsBalloon->raise();
    QApplication::beep();
}

void CMainFrame::HideNewsBalloon() {
    if (m_pNewsBalloon && m_pNewsBalloon->isVisible()) m_pNewsBalloon->hide();
}

void CMainFrame::OnNewsBalloonClicked() {
    if (m_bNewsProxyRefused) {
        m_bNewsProxyRefused = false;
        if (AskProxyAuthentication(this)) PostCommand(33394);
        return;
    }
    if (g_settings.RssNewsConfigured) g_nNewsMenuCountdown = 1;
    else PostCommand(33397);
}

// ---------------------------------------------------------------------------------------------
// Bar commands

void CMainFrame::ToggleCoolBarBand(int bandId) {
    if (!m_pCoolBar || !m_pCoolBar->HasBand(bandId)) return;
    int& setting = bandId == kBandMainToolbar ? g_settings.ShowCoolBarToolbar
                   : bandId == kBandRecentlyUsed ? g_settings.ShowCoolBarRecents
                                                 : g_settings.ShowCoolBarRss;
    setting = setting ? 0 : 1;
    ShowCoolBarBand(bandId, setting != 0);
}

void CMainFrame::ShowCoolBarBand(int bandId, bool show) {
    if (!m_pCoolBar || !m_pCoolBar->HasBand(bandId)) return;
    m_pCoolBar->ShowBand(bandId, show);
    if (bandId == kBandNews && !show) HideNewsBalloon();
    g_bDocWindowsChanged = true;
}

void CMainFrame::ApplyCoolBarTextMode() {
    if (m_pCoolBar) m_pCoolBar->ApplyCoolBarTextMode(g_settings.CoolBarText);
}

void CMainFrame::SetCoolBarTextMode(int mode) {
    if (!g_settings.ShowCoolBarToolbar) return;
    const bool changed = g_settings.CoolBarText != mode;
    g_settings.CoolBarText = mode;
    if (changed && m_pCoolBar) m_pCoolBar->ApplyCoolBarTextMode(mode);
}

void CMainFrame::CustomizeMainToolbar() {
    if (!g_settings.ShowCoolBarToolbar || !m_pMainToolBar || !m_pCoolBar || !m_pCoolBar->isVisible()) return;
    CToolbarCustomizeDialog dialog(m_pMainToolBar->Buttons(), this);
    dialog.m_changed = [this](const std::vector<int>& codes) {
        m_pMainToolBar->SetButtons(codes);
        SaveMainToolbarLayout(codes);
    };
    dialog.exec();
}

bool CMainFrame::PasteAsNewImage() {
    // A picture keeps its alpha, from the program's own 32-bit format or from another program.
    PackedDib dib = ClipboardDib(false);
    if (!dib || !g_pApp) return false;
    return g_pApp->NewImageDocumentFromDib(std::move(dib)) != nullptr;
}

void CMainFrame::RegisterBarCommands() {
    const auto enabled = [](CCmdUI& ui) { ui.Enable(true); };
    // Band toggles.
    const std::pair<int, int> toggles[] = {{33261, kBandMainToolbar}, {32831, kBandMainToolbar},
                                           {33257, kBandRecentlyUsed}, {32830, kBandRecentlyUsed},
                                           {33391, kBandNews}};
    for (const auto& [id, band] : toggles) {
        addCommand(id, [this, band = band] { ToggleCoolBarBand(band); });
        addUpdate(id, [band = band](CCmdUI& ui) {
            ui.Enable(true);
            ui.SetCheck((band == kBandMainToolbar   ? g_settings.ShowCoolBarToolbar
                         : band == kBandRecentlyUsed ? g_settings.ShowCoolBarRecents
                                                     : g_settings.ShowCoolBarRss)
                            ? 1
                            : 0);
        });
    }
    // Text labels.
    for (const int mode : {0, 1, 2}) {
        const int id = 33087 + mode;
        addCommand(id, [this, mode] { SetCoolBarTextMode(mode); });
        addUpdate(id, [mode](CCmdUI& ui) {
            ui.Enable(g_settings.ShowCoolBarToolbar != 0);
            ui.SetRadio(g_settings.CoolBarText == mode);
        });
    }
    for (const int id : {33085, 33250}) {
        addCommand(id, [this] { CustomizeMainToolbar(); });
        addUpdate(id, [](CCmdUI& ui) { ui.Enable(g_settings.ShowCoolBarToolbar != 0); });
    }
    // The news menu (the button's arrow, or the balloon's countdown ending); the button itself
    // opens the latest news, or asks about the news first.
    addCommand(33398, [this] { OnNewsDropDown(); });
    addUpdate(33398, enabled);
    addCommand(56032, [this] {
        HideNewsBalloon();
        m_router.routeCommand(g_settings.RssNewsConfigured ? 33284 : 33397);
    });
    addUpdate(56032, enabled);
    // The Favorites button adds the active document (its arrow lists the favorites); the Help
    // button opens the help.
    addUpdate(32891, enabled);
    addCommand(32937, [this] { m_router.routeCommand(57670); });
    addUpdate(32937, enabled);
    // Window switching in the order of last activation.
    addCommand(33026, [this] { m_pSwitcher->Next(); });
    addCommand(33095, [this] { m_pSwitcher->Previous(); });
    addUpdate(33026, enabled);
    addUpdate(33095, enabled);
    addCommand(32822, [this] {
        if (QMdiSubWindow* w = m_pMdiArea->activeSubWindow()) QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
    });
    addCommand(32771, [this] { m_router.routeCommand(33127); });
    addUpdate(32771, enabled);
    addCommand(59393, [this] {
        if (QStatusBar* bar = statusBar()) bar->setVisible(bar->isHidden());
        g_bDocWindowsChanged = true;
    });
    addUpdate(59393, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(statusBar() && !statusBar()->isHidden() ? 1 : 0);
    });
    // Help pages and web links.
    addCommand(57667, [] { WinHelp(0, kHelpFinder); });
    addUpdate(57667, enabled);
    addCommand(33293, [] { WinHelp(0, 997); });
    addCommand(33294, [] { WinHelp(0, 998); });
    addUpdate(33293, enabled);
    addUpdate(33294, enabled);
    for (const WebLink& link : kWebLinks) {
        addCommand(link.command, [path = link.path] {
            if (g_pApp) g_pApp->OpenWebPage(MakerSitePage(path), false);
        });
        addUpdate(link.command, enabled);
    }
    addCommand(33032, [] {
        if (g_pApp) g_pApp->OpenWebPage(QString::fromLatin1(kCommunityPage), false);
    });
    addUpdate(33032, enabled);
    // Paste as a New Image, and the view-level Paste nothing else took.
    for (const int id : {32896, 33065}) {
        addCommand(id, [this] { PasteAsNewImage(); });
        addUpdate(id, [](CCmdUI& ui) { ui.Enable(ClipboardHoldsPicture()); });
    }
    // The bar toggles rearrange the document windows when that is automatic.
    const std::pair<int, QDockWidget* CMainFrame::*> barToggles[] = {
        {33249, &CMainFrame::m_pColorDock}, {33252, &CMainFrame::m_pDrawDock}, {33255, &CMainFrame::m_pPreviewDock}};
    for (const auto& [id, member] : barToggles) {
        addCommand(id, [this, member = member] {
            QDockWidget* dock = this->*member;
            if (!dock) return;
            dock->setVisible(dock->isHidden());
            if (g_settings.ReorganiseAuto) m_router.routeCommand(33127);
        });
    }
}
