#include "browse/web/BrowserView.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolBar>

#include <cerrno>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "app/DocTemplates.h"
#include "app/FrameRouting.h"
#include "settings/Language.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "bars/StatusLayouts.h"
#include "app/VantrelMDI.h"
#include "app/WebBrowserHooks.h"
#include "browse/ExplorerFileOps.h"
#include "browse/ui/ExplorerArrangement.h"
#include "browse/ui/FileOperationRunner.h"
#include "browse/web/BrowserFullScreenWnd.h"
#include "browse/web/LinkDownload.h"
#include "browse/web/WebBrowser.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/StringTable.h"
#include "ui/DrawUtil.h"
#include "ui/MessageBox.h"
#include "ui/OverwriteTarget.h"
#include "ui/WinStyles.h"
#include "librarian/dialogs/AddToLibrarianDialogs.h"
#include "ui/WindowPlacement.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "util/Texts.h"


static void InitBrowseWebResources() { Q_INIT_RESOURCE(browse_web); }

namespace {
enum : int {
    CMD_BROWSER_BACK = 32811,
    CMD_BROWSER_FORWARD = 32925,
    CMD_BROWSER_STOP = 32815,
    CMD_BROWSER_REFRESH = 33115,
    CMD_BROWSER_FULL_SCREEN = 32970,
    CMD_BROWSER_ITEM_FULL_SCREEN = 33036,
    CMD_BROWSER_LOCAL_TOOLBAR = 33259,
    CMD_BROWSER_HIDE_TOOLBAR = 33008,
    CMD_BROWSER_ADD_TO_LIBRARIAN = 32770,
    CMD_BROWSER_PRINT = 32900,
    CMD_BROWSER_COPY = 32833,
    CMD_BROWSER_SAVE = 32901,
};
// Said for an address of a kind the browser does not show.
constexpr uint32_t kAddressRefused = 62771;
// The librarian's tree items that take no files: its top item and Deleted Items.
constexpr int kLibrarianTopItem = 1, kLibrarianDeletedItems = 3;
// The maker's home page, by interface language (2: French).
const char* const kHomePage = "https://www.vantrel.example/orvanet/";
const char* const kHomePageFrench = "https://www.vantrel.example/fr/orvanet/";

QString BrowserText(uint32_t id) { return orv::ToQString(orv::LoadString(id)); }

bool ShiftHeld() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

// Set while a window opens for a page's new window: its view loads nothing and is kept here.
bool g_bOpeningPageWindow = false;
QPointer<CBrowserView> g_pPageWindowView;

BrowserNameQuestion& BrowserNameQuestionStore() {
    static BrowserNameQuestion question;
    return question;
}

// A name the user typed for a file in the librarian: one plain file name.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20; });
}

CBrowserDocMDI* BrowserFrameOf(const QWidget* view) {
    for (QWidget* w = view ? view->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CBrowserDocMDI*>(w)) return frame;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool CBrowserDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    SetTitle(BrowserText(55063));
    return true;
}

bool CBrowserDoc::OnOpenDocument(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        ReportSaveLoadFailure(path, false);
        return false;
    }
    SetPathName(path, false);
    SetModifiedFlag(false);
    return true;
}

void CBrowserDoc::SetPathName(const QString& path, bool) {
    const std::string native = orv::ToStdString(path);
    m_nFileSize = IsExistingFile(native) ? std::max<int64_t>(0, GetFileSizeOfPath(native)) : 0;
    CDocument::SetPathName(path, false);
}

// ---------------------------------------------------------------------------------------------

bool OpenLinkInProgram(const QUrl& url, QObject* leaving, std::function<void()> leave) {
    const int category = GetFileCategory(orv::ToStdString(url.path()));
    if (category == FILECAT_OTHER || category == FILECAT_WEB_PAGE || !g_pApp) return false;
    // A local file by its path; a server's by the address as the server knows it, where a decoded
    // "%20" or "%23" names another file.
    const QString address = url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded);
    // The opening waits for the engine's request to be answered.
    QTimer::singleShot(0, qApp, [leaving = QPointer<QObject>(leaving), leave = std::move(leave), address] {
        // The file opens in a window of the program: a full-screen page would hide it.
        if (leaving && leave) leave();
        if (g_pApp) g_pApp->OpenDocumentFile(address);
    });
    return true;
}

CBrowserView::CBrowserView() : m_pBrowser(new CWebBrowser(this)) {
    setMinimumSize(160, 120);
    setFocusPolicy(Qt::StrongFocus);
    m_pBrowser->Create(QStringLiteral("Browser"), rect().adjusted(2, 2, -2, -2), this, 101);
    // Keys typed into the page stay the page's, except in full screen.
    m_pBrowser->m_fnKeyFilter = [this](int key, Qt::KeyboardModifiers) { return m_bFullScreen && OnBrowserKey(key); };
    connect(m_pBrowser, &CWebBrowser::LocationChanged, this, [this] { OnIdle(); });
    m_pBrowser->m_fnOpenDownload = [this](const QUrl& url) { return OpenLinkInProgram(url, this, [this] { LeaveFullScreen(); }); };
    // A new window of the page's shows in the program's window, not under the full-screen page.
    connect(m_pBrowser, &CWebBrowser::NewWindowOpening, this, [this] {
        if (m_bFullScreen) QTimer::singleShot(0, this, [this] { LeaveFullScreen(); });
    });
    // window.print() prints as File > Print does, in sight.
    connect(m_pBrowser, &CWebBrowser::PrintRequested, this, [this] {
        LeaveFullScreen();
        m_pBrowser->ExecPrint();
    });
    // The page closes its window (window.close()), or agreed to be left.
    connect(m_pBrowser, &CWebBrowser::CloseRequested, this, [this] {
        CMDIChildWnd* frame = GetParentFrame();
        if (!frame) return;
        const QPointer<CBrowserView> self(this);
        m_bPageAgreed = true;
        frame->close();
        if (self) m_bPageAgreed = false;
    });
    connect(m_pBrowser, &CWebBrowser::NavigationRefused, this, [this](const QUrl& url) {
        // Said once the engine's call is over.
        QTimer::singleShot(0, this, [text = orv::ToQString(orv::LoadMessageText(kAddressRefused)).arg(url.toString())] {
            AppMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        });
    });
    AddCommands();
}

CBrowserView::~CBrowserView() {
    if (!m_bFullScreen) return;
    if (g_pMainFrame && g_pMainFrame->FullScreenBrowserView() == this) g_pMainFrame->SetFullScreenBrowserView(nullptr);
    // The full-screen window holds the control: both go with the view.
    delete m_pBrowser->window();
}

void CBrowserView::AddCommands() {
    addCommand(CMD_BROWSER_BACK, [this] { m_pBrowser->GoBack(); });
    addCommand(CMD_BROWSER_FORWARD, [this] { m_pBrowser->GoForward(); });
    // Grey while there is no page to go back or forward to, in the menu and on the toolbar.
    addUpdate(CMD_BROWSER_BACK, [this](CCmdUI& ui) { ui.Enable(m_pBrowser->CanGoBack()); });
    addUpdate(CMD_BROWSER_FORWARD, [this](CCmdUI& ui) { ui.Enable(m_pBrowser->CanGoForward()); });
    addCommand(CMD_BROWSER_STOP, [this] { m_pBrowser->Stop(); });
    // Only a page on its way can be stopped: a page that failed, or was shown, has nothing left.
    addUpdate(CMD_BROWSER_STOP, [this](CCmdUI& ui) { ui.Enable(m_pBrowser->IsLoading()); });
    addCommand(CMD_BROWSER_REFRESH, [this] { m_pBrowser->Refresh(); });
    addCommand(CMD_BROWSER_FULL_SCREEN, [this] { OnViewFullScreen(); });
    addUpdate(CMD_BROWSER_FULL_SCREEN, [this](CCmdUI& ui) { ui.SetCheck(m_bFullScreen ? 1 : 0); });
    addCommand(CMD_BROWSER_ITEM_FULL_SCREEN, [this] { OnViewFullScreen(); });
    addCommand(CMD_BROWSER_LOCAL_TOOLBAR, [this] { OnToggleToolBar(); });
    addCommand(CMD_BROWSER_HIDE_TOOLBAR, [this] { OnToggleToolBar(); });
    addUpdate(CMD_BROWSER_LOCAL_TOOLBAR, [this](CCmdUI& ui) {
        if (m_bFullScreen) return;
        CBrowserDocMDI* frame = BrowserFrameOf(this);
        ui.SetCheck(frame && frame->GetToolBar() && frame->GetToolBar()->isVisible() ? 1 : 0);
    });
    addCommand(CMD_BROWSER_ADD_TO_LIBRARIAN, [this] { OnAddToLibrarian(ShiftHeld()); });
    addUpdate(CMD_BROWSER_ADD_TO_LIBRARIAN, [this](CCmdUI& ui) { ui.Enable(CanAddToLibrarian()); });
    addCommand(CMD_BROWSER_PRINT, [this] {
        if (!m_bFullScreen) m_pBrowser->ExecPrint();
    });
    addCommand(CMD_BROWSER_COPY, [this] {
        if (!m_bFullScreen) m_pBrowser->ExecCopy();
    });
    addUpdate(CMD_BROWSER_COPY, [](CCmdUI& ui) { ui.Enable(true); });
    addCommand(CMD_BROWSER_SAVE, [this] {
        if (!m_bFullScreen) m_pBrowser->ExecSaveAs();
    });
    addUpdate(CMD_BROWSER_SAVE, [](CCmdUI& ui) { ui.Enable(true); });
}

void CBrowserView::OnInitialUpdate() {
    CView::OnInitialUpdate();
    CDocument* doc = GetDocument();
    const QString path = doc ? doc->GetPathName() : QString();
    CBrowserDocMDI* frame = BrowserFrameOf(this);
    if (CMDIChildWnd* window = GetParentFrame()) window->installEventFilter(this);
    if (g_bOpeningPageWindow) {
        // The engine puts the page that asked for the window in it.
        g_pPageWindowView = this;
    } else if (!path.isEmpty()) {
        // A local file: the address box's room stays empty.
        if (frame && frame->AddressBox()) {
            for (QAction* a : frame->GetToolBar()->actions())
                if (frame->GetToolBar()->widgetForAction(a) == frame->AddressBox()) a->setVisible(false);
        }
        m_pBrowser->Navigate(path);
    } else {
        QString address = g_strPendingUrl;
        if (address.isEmpty()) address = QString::fromLatin1(g_nAppLanguage == 2 ? kHomePageFrench : kHomePage);
        m_pBrowser->Navigate(address);
    }
    g_strPendingUrl.clear();
    if (g_pMainFrame) UpdateStatusBar(*g_pMainFrame, true, 0);
}

void CBrowserView::OnUrlEntered() {
    ShowAddress(g_strPendingUrl);
    m_pBrowser->Navigate(g_strPendingUrl);
    g_strPendingUrl.clear();
}

void CBrowserView::ShowAddress(const QString& address) {
    if (CBrowserDocMDI* frame = BrowserFrameOf(this); frame && frame->AddressBox()) frame->AddressBox()->setText(address);
}

void CBrowserView::OnIdle() {
    ++m_nTick;
    if (m_bFullScreen) {
        // A click into the page takes the focus; the control gets it back for its keys.
        if (m_nTick % 10 == 0 && !m_pBrowser->hasFocus()) m_pBrowser->setFocus();
        return;
    }
    const QString location = m_pBrowser->GetLocationURL();
    if (location != m_strLastAddress) {
        m_strLastAddress = location;
        ShowAddress(location);
    }
}

void CBrowserView::UpdateStatusBar(CMainFrame& frame, bool, unsigned) {
    if (frame.StatusLayout() != kStatusBrowser || frame.StatusPaneCount() < 3) return;
    auto* doc = dynamic_cast<CBrowserDoc*>(GetDocument());
    const QString path = doc ? doc->GetPathName() : QString();
    frame.SetStatusPaneText(1, QStringLiteral(" ") + (path.isEmpty() ? m_strLastAddress : path));
    const int64_t size = doc ? doc->FileSize() : 0;
    frame.SetStatusPaneText(2, QStringLiteral(" ") + (size > 0 ? orv::ToQString(FormatKiloBytes(static_cast<uint64_t>(size)))
                                                               : BrowserText(55914)));
}

bool CBrowserView::OnBrowserKey(int key) {
    if (m_bFullScreen) {
        // Any key brings the window back, except F3.
        if (key != Qt::Key_F3) QTimer::singleShot(0, this, [this] { LeaveFullScreen(); });
        return true;
    }
    switch (key) {
        case Qt::Key_F3: {
            const bool shift = ShiftHeld();
            QTimer::singleShot(0, this, [this, shift] { OnAddToLibrarian(shift); });
            return true;
        }
        case Qt::Key_Escape:
            if (g_pMainFrame) g_pMainFrame->PostCommand(kCmdViewLibrarian);
            return false;
        case Qt::Key_Backspace:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (CBrowserDocMDI* frame = BrowserFrameOf(this)) QTimer::singleShot(0, frame, [frame] { frame->close(); });
            return false;
        default: return false;
    }
}

bool CBrowserView::eventFilter(QObject* watched, QEvent* event) {
    // The page is asked first (its beforeunload question): the window closes once it agrees. A
    // page that cannot ask (its dialogs stopped by an earlier close, its process gone) is not.
    if (event->type() == QEvent::Close && watched == GetParentFrame() && !m_bPageAgreed && m_pBrowser->CanAskToClose()) {
        event->ignore();
        m_pBrowser->AskPageToClose();
        return true;
    }
    return CView::eventFilter(watched, event);
}

void CBrowserView::keyPressEvent(QKeyEvent* event) {
    if (OnBrowserKey(event->key()) && event->key() == Qt::Key_F3) return;
    CView::keyPressEvent(event);
}

void CBrowserView::resizeEvent(QResizeEvent* event) {
    CView::resizeEvent(event);
    if (!m_bFullScreen) m_pBrowser->setGeometry(rect().adjusted(2, 2, -2, -2));
}

void CBrowserView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor window = palette().window().color();
    const uint32_t panel = static_cast<uint32_t>(window.red() | window.green() << 8 | window.blue() << 16);
    FrameSolidRect(p, rect(), panel);
    FrameSolidRect(p, rect().adjusted(1, 1, -1, -1), panel);
    if (!m_bFullScreen) DrawDoubleFrame(p, m_pBrowser->geometry());
}

void CBrowserView::OnViewFullScreen() {
    if (m_bFullScreen) return;
    QRect area;
    GetDesktopArea(&area, g_settings.MultiMonitorFullScreen != 0);
    // The control alone goes into a frameless window over the area, its border off the screen.
    auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->setGeometry(area);
    m_pSavedParent = this;
    m_pBrowser->setParent(window);
    m_pBrowser->setGeometry(-2, -2, area.width() + 4, area.height() + 4);
    m_bFullScreen = true;
    if (g_pMainFrame) g_pMainFrame->SetFullScreenBrowserView(this);
    window->show();
    m_pBrowser->show();
    window->activateWindow();
    m_pBrowser->setFocus();
}

void CBrowserView::LeaveFullScreen() {
    if (!m_bFullScreen) return;
    QWidget* window = m_pBrowser->window();
    m_pBrowser->setParent(this);
    m_pBrowser->setGeometry(rect().adjusted(2, 2, -2, -2));
    m_pBrowser->show();
    m_bFullScreen = false;
    if (window && window != this->window()) window->deleteLater();
    if (g_pMainFrame) {
        if (g_pMainFrame->FullScreenBrowserView() == this) g_pMainFrame->SetFullScreenBrowserView(nullptr);
        g_pMainFrame->activateWindow();
    }
    if (CBrowserDocMDI* frame = BrowserFrameOf(this); frame && frame->GetToolBar()) frame->GetToolBar()->show();
    update();
}

void CBrowserView::PlaceFrame(bool activate) {
    if (!m_bFullScreen) PlaceInBandCell(*this, activate);
}

void CBrowserView::OnToggleToolBar() {
    CBrowserDocMDI* frame = BrowserFrameOf(this);
    QToolBar* bar = frame ? frame->GetToolBar() : nullptr;
    if (!bar) return;
    bar->setVisible(!bar->isVisible());
    g_settings.ShowBrowserToolBar = bar->isVisible() ? 1 : 0;
}

bool CBrowserView::CanAddToLibrarian() const {
    if (m_bFullScreen || !GetDocument() || GetDocument()->GetPathName().isEmpty()) return false;
    CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
    if (!bar) return false;
    const int kind = bar->GetSelectedItemKind();
    return kind != kLibrarianTopItem && kind != kLibrarianDeletedItems;
}

void CBrowserView::OnAddToLibrarian(bool askName) {
    if (!CanAddToLibrarian()) return;
    auto* doc = static_cast<CBrowserDoc*>(GetDocument());
    if (!g_pMainFrame->IsLibrarianVisible()) g_pMainFrame->onCommand(kCmdViewLibrarian);
    const QString source = doc->GetPathName();
    QString folder = g_pMainFrame->LibrarianBar()->CurrentFolder();
    if (folder.isEmpty()) return;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QFileInfo sourceInfo(source);
    const QString extension = sourceInfo.suffix().toLower();
    QString name = sourceInfo.fileName();
    QString proposal = sourceInfo.completeBaseName();
    if (!proposal.isEmpty()) proposal[0] = proposal[0].toUpper();
    const BrowserNameQuestion& question = BrowserNameQuestionStore();
    QString target;
    COverwriteTarget place;
    for (bool ask = askName && question;;) {
        if (ask) {
            QString entered = proposal;
            if (!question(this, entered)) return;
            entered = entered.trimmed();
            if (!IsPlainFileName(entered)) {
                // A desktop may have no bell: a name that would put the file elsewhere says why.
                const std::string refused = RefusedNameText(orv::ToStdString(entered));
                if (refused.empty()) QApplication::beep();
                else AppMessageBox(orv::ToQString(refused), MB_ICONHAND);
                return;
            }
            // The user's name keeps the browsed file's extension.
            name = QFileInfo(entered).completeBaseName();
            if (name.isEmpty()) name = entered;
            if (!extension.isEmpty()) name += QLatin1Char('.') + extension;
        }
        target = folder + name;
        // The librarian's own file (under any spelling of its path) is not copied onto itself.
        const QString canonicalSource = sourceInfo.canonicalFilePath();
        if (!canonicalSource.isEmpty() && canonicalSource == QFileInfo(target).canonicalFilePath()) return;
        place = COverwriteTarget(target);
        const TargetAnswer answer = place.Settle(AskReplaceChosenFile);
        if (answer == TargetAnswer::write) break;
        // Another name, starting from the one that is taken.
        if (answer == TargetAnswer::stop || !question) return;
        proposal = QFileInfo(target).completeBaseName();
        ask = true;
    }
    bool copied = false;
    int error = 0;
    {
        CFileOperationBusy busy;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Written as every save is: a failed copy keeps the old file, and a write the disk takes
        // only in part (full, or past the size limit) fails where it is made.
        QFile in(source);
        errno = 0;
        orv::ClearFileError();
        const bool opened = in.open(QIODevice::ReadOnly);
        if (!opened) error = errno;
        orv::AtomicSaveFile out(orv::QStringToPath(target));
        if (opened && out.IsOpen()) {
            copied = true;
            QByteArray block;
            while (copied && !(block = in.read(1 << 20)).isEmpty())
                copied = out.Write(block.constData(), static_cast<size_t>(block.size()));
            if (copied && in.error() != QFileDevice::NoError) {
                copied = false;
                error = EIO;
            }
        }
        if (!copied && error == 0) error = orv::LastFileError().error;
        QApplication::restoreOverrideCursor();
        // The copy replaces only what the question showed (an unsaved copy goes with `out`).
        if (copied && place.Confirm(AskReplaceChosenFile) != TargetAnswer::write) return;
        if (copied && !out.Commit()) {
            copied = false;
            error = orv::LastFileError().error;
        }
    }
    if (!copied) {
        // Said with the system's reason, as a copy in the File Browser is.
        ReportFailedItems({{orv::ToStdString(source), error ? error : EIO}}, false);
        return;
    }
    doc->SetModifiedFlag(false);
    doc->SetPathName(target, false);
}

void SetBrowserNameQuestion(BrowserNameQuestion question) { BrowserNameQuestionStore() = std::move(question); }

// ---------------------------------------------------------------------------------------------

bool WebEngineCanStart() {
    const QByteArray helper = qgetenv("QTWEBENGINEPROCESS_PATH");
    const QString path = !helper.isEmpty() ? QString::fromLocal8Bit(helper)
                                           : QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
                                                 QStringLiteral("/QtWebEngineProcess");
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

void RegisterBrowserKind() {
    InitBrowseWebResources();
    WebBrowserHooks hooks;
    hooks.available = [] { return WebEngineCanStart(); };
    hooks.openPageFullScreen = [](const QString& path, const QRect& source, QWidget* owner) {
        return OpenBrowserFullScreen(path, source, owner);
    };
    SetWebBrowserHooks(std::move(hooks));
    // A page's pop-up or new window opens in a browser window of its own.
    SetWebBrowserNewWindow([]() -> CWebBrowser* {
        if (!g_pApp || !WebEngineCanStart()) return nullptr;
        g_pPageWindowView = nullptr;
        g_bOpeningPageWindow = true;
        g_pApp->OnFileNewInternetBrowser();
        g_bOpeningPageWindow = false;
        return g_pPageWindowView ? g_pPageWindowView->Browser() : nullptr;
    });
    // The librarian's media-file name question (dialog 1209).
    SetBrowserNameQuestion([](QWidget* parent, QString& name) {
        CDialAddMediaFile dlg(parent);
        dlg.m_strName = name;
        if (dlg.DoModal() != IDOK) return false;
        name = dlg.m_strName;
        return true;
    });
    if (!WebEngineCanStart()) return;
    RegisterDocumentKind(kTplBrowser, {[] { return new CBrowserDoc; }, [] { return new CBrowserView; }, {}});
}
