#include "librarian/LibraryBar.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "bars/CommandActions.h"
#include "app/FrameRouting.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "app/WindowArrangement.h"
#include "browse/ui/ExplorerDrag.h"
#include "browse/ui/FileOperationRunner.h"
#include "browse/ui/FolderWatch.h"
#include "browse/ui/ListStatusTexts.h"
#include "browse/ui/SearchView.h"
#include "library/ModuleCursors.h"
#include "library/ui/FileCulView.h"
#include "library/ui/IconListBox.h"
#include "librarian/ItemCommands.h"
#include "librarian/ItemPropertySheet.h"
#include "librarian/LibTreeCtrl.h"
#include "librarian/LibrarianTransfer.h"
#include "librarian/LibrarianText.h"
#include "librarian/core/LibrarianPaths.h"
#include "platform/Document.h"
#include "platform/MDIChildWnd.h"
#include "ui/DeferredIcon.h"
#include "ui/MessageBox.h"
#include "ui/ToolBarEx.h"
#include "ui/WinStyles.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"
#include "librarian/LibrarianPrinting.h"

namespace lib = orv::librarian;

namespace {
// Toolbar buttons (0: separator).
const std::vector<int> kFolderToolbar = {33244, 0, 33022, 33023, 33123, 0, 32839, 0, 33110, 32924};
const std::vector<int> kItemToolbarFolder = {33360, 0, 32834, 33066, 0, 33340, 33338, 33341, 0, 32869, 33158, 0, 32842};
const std::vector<int> kItemToolbarLibrary = {32920, 33340, 0, 32825, 0, 32975, 32887, 33137, 0, 32869, 33200, 0, 32842};

// Ticks of the 50 ms heartbeat.
constexpr unsigned kApplyTicks = 10;   // watcher changes applied at most this often

uint32_t SteadyMs() {
    static QElapsedTimer timer;
    if (!timer.isValid()) timer.start();
    return static_cast<uint32_t>(timer.elapsed());
}

// The style's picture, read from the style's files when it is first drawn rather than when the
// bars are built.
QIcon StandardIcon(QStyle::StandardPixmap pixmap) {
    return orv::ui::DeferredIcon([pixmap] { return QApplication::style()->standardIcon(pixmap); });
}

// The style's picture for a command the image strip has none for, so that no button shows its
// bare id.
QIcon FallbackCommandIcon(int id) {
    static const std::pair<int, QStyle::StandardPixmap> kIcons[] = {
        {33244, QStyle::SP_FileDialogToParent},    {33022, QStyle::SP_FileDialogNewFolder},
        {33023, QStyle::SP_FileIcon},              {33123, QStyle::SP_FileDialogDetailedView},
        {32839, QStyle::SP_TrashIcon},             {33110, QStyle::SP_FileDialogInfoView},
        {32924, QStyle::SP_FileDialogContentsView}, {33360, QStyle::SP_ArrowDown},
        {33340, QStyle::SP_FileDialogStart},       {33338, QStyle::SP_FileIcon},
        {33341, QStyle::SP_MediaPlay},             {32869, QStyle::SP_FileDialogListView},
        {33158, QStyle::SP_DialogYesButton},       {32842, QStyle::SP_DialogDiscardButton},
        {32920, QStyle::SP_DialogSaveButton},      {32825, QStyle::SP_DriveFDIcon},
        {32975, QStyle::SP_DialogOpenButton},      {32887, QStyle::SP_DirIcon},
        {33137, QStyle::SP_FileLinkIcon},          {33200, QStyle::SP_ArrowUp},
    };
    for (const auto& [command, pixmap] : kIcons)
        if (command == id) return StandardIcon(pixmap);
    return StandardIcon(QStyle::SP_CommandLink);
}

void FillToolbar(CEmbeddedToolBar* bar, const std::vector<int>& ids, QObject* owner, CCmdTarget* target) {
    bar->clear();
    CCommandActions* actions = GetCommandActions();
    for (int id : ids) {
        if (id == 0) {
            bar->addSeparator();
            continue;
        }
        if (actions) {
            QAction* action = actions->Action(id);
            if (action->icon().isNull()) action->setIcon(FallbackCommandIcon(id));
            bar->AddCommand(action);
        } else {
            // Without a main frame (tests) the buttons go to the bar itself.
            auto* action = new QAction(CommandIcon(id), CommandToolTip(id), owner);
            action->setProperty("commandId", id);
            QObject::connect(action, &QAction::triggered, owner, [target, id] { target->onCommand(id); });
            bar->AddCommand(action);
        }
    }
}

// The dock's title: the word "Librarian" on the bar's band colour and the close button; vertical
// beside side-by-side panes.
class CLibrarianTitle : public QWidget {
public:
    explicit CLibrarianTitle(QDockWidget* dock) : QWidget(dock), m_pDock(dock) {
        m_pClose = new QToolButton(this);
        m_pClose->setAutoRaise(true);
        m_pClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
        m_pClose->setToolTip(CommandToolTip(kCmdCloseLibrarian));
        m_pClose->setFixedSize(17, 16);
        connect(m_pClose, &QToolButton::clicked, this, [] {
            if (g_pMainFrame) g_pMainFrame->onCommand(kCmdCloseLibrarian);
        });
        QFont f = QApplication::font();
        f.setPixelSize(16);
        setFont(f);
    }
    QSize sizeHint() const override { return Vertical() ? QSize(23, 60) : QSize(60, 23); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent*) override {
        if (Vertical()) m_pClose->move((width() - m_pClose->width()) / 2, 4);
        else m_pClose->move(width() - m_pClose->width() - 4, (height() - m_pClose->height()) / 2);
    }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(QColor(0x00, 0x66, 0x99));
        p.setFont(font());
        const QString title = LibStr(55853);
        if (Vertical()) {
            // Reads upwards from the band's foot.
            p.translate(1, height() - 10);
            p.rotate(-90);
            p.drawText(QRect(0, 0, height() - 40, width() - 1), Qt::AlignLeft | Qt::AlignVCenter, title);
        } else {
            p.drawText(rect().adjusted(6, 0, -26, 0), Qt::AlignLeft | Qt::AlignVCenter, title);
        }
    }

private:
    bool Vertical() const { return m_pDock->features().testFlag(QDockWidget::DockWidgetVerticalTitleBar); }
    QDockWidget* m_pDock;
    QToolButton* m_pClose;
};
}  // namespace

CLibraryBar::CLibraryBar(QWidget* parent)
    : CLibrarianBarBase(parent), m_fnClock(SteadyMs), m_pWatch(std::make_unique<CFolderWatch>()) {
    setObjectName(QStringLiteral("LibraryBar"));
    CreatePanes();
    RegisterCommands();
    if ((m_pDock = qobject_cast<QDockWidget*>(parent))) {
        m_pTitle = new CLibrarianTitle(m_pDock);
        m_pDock->setTitleBarWidget(m_pTitle);
    }
    // Start path: the last one, not inside Deleted Items; the command line's folder first.
    const std::string start = lib::StartPath(
        orv::ToStdString(m_pTree->m_strRootFolder), orv::ToStdString(g_settings.LibrarianLastPath),
        orv::ToStdString(g_strLibrarianSwitchFolder), orv::ToStdString(LibStr(55525)),
        orv::ToStdString(LibStr(55528)), orv::ToStdString(LibStr(55536)));
    m_pTree->SelectPath(orv::ToQString(start), true);
    // A quit writes a changed library without asking, before the windows go.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_nLibraryShown == 1 && m_pCursorList->isEnabled()) SaveLibraryChangesQuietly();
    });
}

CLibraryBar::~CLibraryBar() {
    // The frame and its windows may be going already: only the list itself is written.
    m_bClosing = true;
    m_pFileList->Model()->renameHandler = nullptr;  // an open editor commits while the widgets go
    if (m_nLibraryShown == 1 && m_pCursorList->isEnabled()) SaveLibraryChangesQuietly();
    StopFolderWatch();
    NoteSettings();
}

void CLibraryBar::NoteSettings() {
    if (m_pTree) g_settings.LibrarianLastPath = m_pTree->GetSelectedPath();
}

void CLibraryBar::CreatePanes() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    m_pSplitter = new QSplitter(this);
    m_pSplitter->setChildrenCollapsible(false);
    layout->addWidget(m_pSplitter);

    auto makePane = [this](CEmbeddedToolBar*& bar, QWidget*& pane) {
        pane = new QWidget(m_pSplitter);
        auto* v = new QVBoxLayout(pane);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(1);
        bar = new CEmbeddedToolBar(pane);
        bar->setIconSize(QSize(16, 15));
        v->addWidget(bar);
        return v;
    };
    QWidget* treePane = nullptr;
    QWidget* itemPane = nullptr;
    QVBoxLayout* treeLayout = makePane(m_pToolBar1, treePane);
    QVBoxLayout* itemLayout = makePane(m_pToolBar2, itemPane);
    m_pToolBar1->setObjectName(QStringLiteral("LibrarianFolderBar"));
    m_pToolBar2->setObjectName(QStringLiteral("LibrarianItemBar"));

    m_pTree = new CLibTreeCtrl(this, treePane);
    treeLayout->addWidget(m_pTree);

    m_pFileList = new CExplorerListCtrl(this, itemPane);
    m_pFolderChanges = std::make_unique<CListChanges>(*m_pFileList);
    m_pFileList->setObjectName(QStringLiteral("LibrarianItems"));
    // The stored type key 4 is the list's type column.
    m_pFileList->m_nSortBy = g_settings.LibrarianSortBy == 4 ? 3 : std::clamp(g_settings.LibrarianSortBy, 0, 3);
    m_pFileList->m_nSortOrder = g_settings.LibrarianSortOrder;
    m_pFileList->m_bAutoPreview = g_settings.LibrarianAutoPreview;
    m_pFileList->m_fill.showFolders = g_settings.LibrarianAddDir != 0;
    m_pFileList->m_fill.librarian = true;
    m_pFileList->SetViewMode(std::clamp(g_settings.LibrarianThumbnailSize, 0, 3));
    m_pFileList->SetShowGrid(g_settings.LibrarianShowGrid != 0);
    itemLayout->addWidget(m_pFileList);
    m_pFileList->Model()->renameHandler = [this](int row, const QString& name) { return RenameListItem(row, name); };
    m_pFileList->Model()->m_bShowInfoTips = g_settings.LibrarianShowToolTips != 0;
    m_pFileList->Model()->infoTip = [this](const CExplorerElement& e) {
        QString root = g_strLibrarianRoot;
        if (!root.endsWith('/')) root += '/';
        return orv::ToQString(LibrarianInfoTip(e, m_pFileList->m_fill.trash, orv::ToStdString(root)));
    };

    m_pCursorList = new CIconListBox(itemPane, CIconListBox::kOwnerLibrarian);
    m_pCursorList->setObjectName(QStringLiteral("LibrarianCursors"));
    m_pCursorList->m_nColorClass = std::clamp(g_settings.LibrarianDisplayColor, 0, 3);
    m_pCursorList->m_bShowInfo = g_settings.LibrarianShowInfo != 0;
    m_pCursorList->Create(std::clamp(g_settings.LibrarianDisplaySize, 0, 2));
    m_pCursorList->m_fnCommand = [this](int id) { onCommand(id); };
    m_pCursorList->m_fnOpen = [this](bool shift) {
        if (shift) return (void)onCommand(33012);
        const std::vector<int> selected = m_pCursorList->GetSelectedIndices();
        const CIconGroup* group = selected.empty() ? nullptr : m_pCursorList->GetGroup(selected.front());
        if (!group || !g_pApp) return;
        group->m_bAnimated ? g_pApp->OpenContainerAnimatedCursor(GetSelectedText(), group->m_nId, this)
                           : g_pApp->OpenContainerStaticCursor(GetSelectedText(), group->m_nId, this);
    };
    m_pCursorList->m_fnReceiveDrop = [this] {
        AddListCursors(false);
        return true;
    };
    m_pCursorList->hide();
    itemLayout->addWidget(m_pCursorList);
    // Whatever edits the list (a drag into another window takes cursors out) changes the library.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_pCursorList->model(), signal, this, [this] {
            if (m_nLibraryShown == 1) m_bLibraryModified = true;
        });

    FillToolbar(m_pToolBar1, kFolderToolbar, this, this);
    FillToolbar(m_pToolBar2, kItemToolbarFolder, this, this);

    for (QWidget* pane : {static_cast<QWidget*>(m_pTree), static_cast<QWidget*>(m_pCursorList),
                          static_cast<QWidget*>(m_pFileList->ListView()), static_cast<QWidget*>(m_pFileList->DetailsView())})
        pane->installEventFilter(this);
    // The item list's right click reaches its views through their viewports.
    m_pFileList->ListView()->viewport()->installEventFilter(this);
    m_pFileList->DetailsView()->viewport()->installEventFilter(this);
    connect(m_pSplitter, &QSplitter::splitterMoved, this, [this](int pos) {
        (m_bWideLayout ? g_settings.LibrarianSeparatorV : g_settings.LibrarianSeparatorH) = pos;
    });
}

// ----- layout

int CLibraryBar::ClampSeparator(int position, int extent) {
    return std::max(50, std::min(position, extent - 50));
}

void CLibraryBar::resizeEvent(QResizeEvent* event) {
    CLibrarianBarBase::resizeEvent(event);
    m_bWideLayout = WideLayoutFor(size());
    ApplyLayout();
}

void CLibraryBar::ApplyLayout() {
    m_pSplitter->setOrientation(m_bWideLayout ? Qt::Horizontal : Qt::Vertical);
    const int extent = m_bWideLayout ? m_pSplitter->width() : m_pSplitter->height();
    int& stored = m_bWideLayout ? g_settings.LibrarianSeparatorV : g_settings.LibrarianSeparatorH;
    if (extent > 100) {
        stored = ClampSeparator(stored, extent);
        m_pSplitter->setSizes({stored, extent - stored - m_pSplitter->handleWidth()});
    }
    if (m_pDock) {
        QDockWidget::DockWidgetFeatures features = m_pDock->features();
        features.setFlag(QDockWidget::DockWidgetVerticalTitleBar, m_bWideLayout && !m_pDock->isFloating());
        if (features != m_pDock->features()) m_pDock->setFeatures(features);
    }
}

void CLibraryBar::focusInEvent(QFocusEvent* event) {
    CLibrarianBarBase::focusInEvent(event);
    if (m_nActivePane == 1) FocusItemList();
    else m_pTree->setFocus();
}

void CLibraryBar::hideEvent(QHideEvent* event) {
    CLibrarianBarBase::hideEvent(event);
    // Hidden with the focus inside (Esc, the menu, the close button): the active document window
    // takes the focus. Left alone, the focus would go on to the next widget of the frame and
    // bring another document window to the front.
    QWidget* focus = QApplication::focusWidget();
    if (event->spontaneous() || !focus || !isAncestorOf(focus) || !g_pMainFrame || !g_pMainFrame->MdiArea()) return;
    if (QMdiSubWindow* active = g_pMainFrame->MdiArea()->activeSubWindow()) active->setFocus();
}

// ----- what the other windows ask

QWidget* CLibraryBar::ThumbnailList() const { return m_pFileList->CurrentView(); }
QWidget* CLibraryBar::FolderTree() const { return m_pTree; }
QWidget* CLibraryBar::CursorList() const { return m_pCursorList; }

int CLibraryBar::GetTreeItemKind(const QModelIndex& node) const { return m_pTree->GetItemKind(m_pTree->ItemOfIndex(node)); }
int CLibraryBar::GetSelectedItemKind() const { return m_pTree->GetSelectedItemKind(); }
QString CLibraryBar::GetTreeItemPath(const QModelIndex& node) const { return m_pTree->GetItemPath(m_pTree->ItemOfIndex(node)); }
void CLibraryBar::SetTreeDropHighlight(const QModelIndex& node) { m_pTree->SetDropHighlight(m_pTree->ItemOfIndex(node)); }
QString CLibraryBar::GetSelectedText() const { return m_pTree->GetSelectedText(); }

QString CLibraryBar::CurrentFolder() const {
    QString folder = m_nLibraryShown == 1 ? QFileInfo(m_strLibraryPath).path() : m_pTree->GetSelectedPath();
    if (folder.isEmpty()) folder = m_pTree->m_strRootFolder;
    if (!folder.endsWith('/')) folder += '/';
    return folder;
}

std::string CLibraryBar::GetListOwnerFolder() const { return orv::ToStdString(m_nLibraryShown == 0 ? m_strCurrentPath : QString()); }

void CLibraryBar::OnFilesAdded() { m_pWatch->RequestCheck(); }

int CLibraryBar::SelectedFolderCount() const {
    int count = 0;
    for (int row : m_pFileList->SelectedRows())
        if (const CExplorerElement* e = m_pFileList->Model()->Element(row); e && !e->IsFile() && !e->IsParentItem()) ++count;
    return count;
}

namespace {
// What a drop into a librarian folder takes: files of the kinds it lists.
void KeepDroppableFiles(std::vector<std::string>& paths) {
    std::erase_if(paths, [](const std::string& path) { return IsExistingFolder(path) || GetFileCategory(path) == 0; });
}
}  // namespace

bool CLibraryBar::FilterDroppedFiles(std::vector<std::string>& paths) {
    const int kind = m_pTree->GetSelectedItemKind();
    if (m_nLibraryShown != 0 || kind == lib::kKindTop || kind == lib::kKindTrash) {
        QApplication::beep();
        return false;
    }
    KeepDroppableFiles(paths);
    return true;
}

bool CLibraryBar::DropFilesOnNode(const QString& nodePath, int kind, const QStringList& paths) {
    if (kind == lib::kKindLibrary && !QFileInfo(nodePath).isDir()) return AddCursorsToLibraryFile(nodePath, paths);
    std::vector<std::string> files;
    for (const QString& path : paths) files.push_back(orv::ToStdString(path));
    std::string why;
    const std::string folder = TreeDropDestination(orv::ToStdString(nodePath), std::string(), &why);
    if (folder.empty()) {
        AppMessageBox(orv::ToQString(why), MB_ICONHAND);
        return false;
    }
    // The folder the list shows: the list's own drop, which shows what came in.
    if (m_nLibraryShown == 0 && QDir::cleanPath(orv::ToQString(folder)) == QDir::cleanPath(orv::ToQString(m_pFileList->m_strCurrentFolder)))
        return m_pFileList->DropFiles(files);
    KeepDroppableFiles(files);
    if (files.empty()) {
        AppMessageBoxId(55607, MB_ICONHAND);
        return false;
    }
    std::vector<std::pair<std::string, std::string>> placed;
    RunExplorerFileOperation(this, files, folder, false, true, &placed);
    return !placed.empty();
}

void CLibraryBar::OnListItemOpened(const CExplorerElement& element) {
    if (m_pFileList->m_fill.trash) {
        onCommand(33114);  // Restore
    } else if (element.IsParentItem()) {
        OnParentFolder();
    } else if (!element.IsFile()) {
        m_pTree->SelectFolderByName(orv::ToQString(element.m_strName));
        m_reload.RequestNow();
    } else if (g_settings.LibrarianAutoFullScreen && onCommand(33037)) {
        // Open Item Full Screen took it.
    } else {
        OpenItemDocument(element);
    }
}

void CLibraryBar::TransferSelectedItems(const QString& folder, bool copy, bool renameOnCollision) {
    bool folders = false;
    ::TransferSelectedItems(this, *m_pFileList, orv::ToStdString(folder), copy, renameOnCollision,
                            orv::ToStdString(g_strLibrarianRoot), &folders);
    // A moved or copied folder or library changes the tree.
    if (folders) OnRefresh();
    else m_pWatch->RequestCheck();
}

void CLibraryBar::DeleteSelectedItems() {
    if (m_nLibraryShown != 0 || m_pFileList->m_fill.trash) return;
    m_nActivePane = 1;
    onCommand(32842);
}

void CLibraryBar::OpenItemDocument(const CExplorerElement& element) {
    if (!g_pApp) return;
    g_bOpenFromLibrarian = true;
    g_pApp->OpenDocumentFile(orv::ToQString(element.m_strPath));
    g_bOpenFromLibrarian = false;
}

void CLibraryBar::ReloadIfShowing(const QString& path) {
    const QString shown = m_nLibraryShown == 1 ? m_strLibraryPath : m_strCurrentPath;
    QString folder = path;
    while (folder.endsWith('/')) folder.chop(1);
    if (folder == shown || QFileInfo(path).absolutePath() == shown || path == m_strLibraryPath) m_strCurrentPath = QStringLiteral("@");
}

void CLibraryBar::LibraryFileWritten(const QString& path) {
    if (m_nLibraryShown != 1 || !IsSamePath(path, m_strLibraryPath)) return;
    m_bLibraryStale = true;
    QMdiArea* area = g_pMainFrame ? g_pMainFrame->MdiArea() : nullptr;
    // Nothing of the user's in the list: it is read again (and is stale until then).
    if (!m_bLibraryModified && CountModifiedLinkedWindows(area, this) == 0) m_strCurrentPath = QStringLiteral("@");
}

bool CLibraryBar::HoldsUnsavedLibrary(const QString& path) const {
    return m_nLibraryShown == 1 && m_bLibraryModified && m_pCursorList->isEnabled() && IsSamePath(path, m_strLibraryPath);
}

bool CLibraryBar::IsLibraryOpenInWindow(const QString& path) const {
    const QString library = path.isEmpty() ? m_strLibraryPath : path;
    if (library.isEmpty() || !g_bMainFrameReady || !g_pMainFrame || !g_pMainFrame->MdiArea()) return false;
    for (QMdiSubWindow* sub : g_pMainFrame->MdiArea()->subWindowList()) {
        auto* frame = dynamic_cast<CMDIChildWnd*>(sub);
        auto* view = frame ? dynamic_cast<CFileCulView*>(frame->GetActiveView()) : nullptr;
        if (view && view->GetDocument() && view->GetDocument()->GetPathName() == library) return true;
    }
    return false;
}

// ----- idle work

void CLibraryBar::UpdateStatusBar(CMainFrame& frame, bool /*layoutChanged*/, unsigned /*tick*/) {
    if (m_nLibraryShown == 1) {
        WriteLibrarianStatus(frame, nullptr, m_pCursorList);
        return;
    }
    // Idle, a folder of any size costs nothing here: its rows are counted again only after they
    // or the selection changed.
    if (m_pFolderChanges->Take()) m_folderCounts = CountFolderStatus(*m_pFileList);
    WriteLibrarianStatus(frame, &m_folderCounts, nullptr);
}

void CLibraryBar::IdleStep() {
    if (!isVisible()) return;
    if (m_bRefreshPending) {
        m_bRefreshPending = false;
        OnRefresh();
    }
    m_pFileList->LoadNextThumbnail();
    if (m_pTree->IsNewItemPending()) return;
    const uint32_t now = m_fnClock();
    const QString path = m_pTree->GetSelectedPath();
    const int kind = m_pTree->GetSelectedItemKind();
    if (path != m_strCurrentPath) {
        m_strCurrentPath = path;
        m_reload.Arm(now);
    }
    if (m_reload.IsDue(now)) {
        m_pFileList->m_fill.trash = kind == lib::kKindTrash;
        if (!ShowLibrary(kind == lib::kKindTop ? QString() : path)) {
            // The library stays: so does the tree.
            m_pTree->SelectPath(m_history.Current().empty() ? m_strLibraryPath : orv::ToQString(m_history.Current()), false);
            m_strCurrentPath = m_pTree->GetSelectedPath();
        } else if (kind != lib::kKindTop) {
            RecordHistoryAndWatch();
        }
        m_reload.Clear();
    }
    if (++m_nIdleTicks >= kApplyTicks && !g_bFileOperationBusy) {
        m_nIdleTicks = 0;
        if (m_pWatch->HasChanges() || !m_astrHeldChanges.empty()) ApplyFolderChanges();
    }
}

void CLibraryBar::RecordHistoryAndWatch() {
    if (m_nLibraryShown == 0) {
        int row = m_pFileList->Model()->rowCount() > 0 ? 0 : -1;
        if (!m_strSelectAfterFill.isEmpty()) {
            row = m_pFileList->FindRowByName(orv::ToStdString(m_strSelectAfterFill));
            m_strSelectAfterFill.clear();
        }
        if (row >= 0) m_pFileList->SelectRow(row, true);
    }
    m_strLibraryName = m_pTree->GetSelectedText();
    m_history.Record(orv::ToStdString(m_strCurrentPath));
    StartFolderWatch(m_strCurrentPath);
}

void CLibraryBar::ApplyFolderChanges() {
    std::vector<std::string> lines = std::exchange(m_astrHeldChanges, {});
    for (std::string& line : m_pWatch->TakeChanges()) lines.push_back(std::move(line));
    if (lines.empty() || m_nLibraryShown != 0) return;
    // While a name is typed the rows stay as they are, that row's (the rename then says what became
    // of its file) and the others' alike: a row that leaves the list ends the view's editing state
    // under the open name box, and the Enter that ends the edit would then open the item as well.
    if (m_pFileList->IsEditingName()) {
        m_astrHeldChanges = std::move(lines);
        return;
    }
    m_pFileList->ApplyFolderChanges(lines);
    if (AnyChangedTreeEntry(lines)) m_bRefreshPending = true;
}

bool CLibraryBar::AnyChangedTreeEntry(const std::vector<std::string>& lines) const {
    for (const std::string& line : lines) {
        if (line.size() < 2) continue;
        const std::string name = line.substr(1);
        if (QFileInfo(m_strCurrentPath + '/' + orv::ToQString(name)).isDir()) return true;
        // A library that came or went changes the tree; one written in place does not.
        if ((line[0] == 'N' || line[0] == 'D') && lib::ShownInTree(name, false)) return true;
    }
    return false;
}

void CLibraryBar::NoteRenamedEntry(const std::string& oldName, const std::string& newName) {
    m_pWatch->RenameEntry(oldName, newName);
}

void CLibraryBar::StartFolderWatch(const QString& path) {
    StopFolderWatch();
    m_astrHeldChanges.clear();
    if (m_nLibraryShown != 0 || path.isEmpty()) return;
    // The watch compares the folder only when the system reports a change in it (a file written in
    // place included): idle, a shown folder of any size costs nothing.
    m_pWatch->Start(orv::ToStdString(path));
}

void CLibraryBar::StopFolderWatch() {
    if (m_pWatch) m_pWatch->Stop();
}

// ----- filling

void CLibraryBar::SwitchListMode() {
    const bool library = m_nLibraryShown != 0;
    m_pCursorList->setVisible(library);
    m_pFileList->setVisible(!library);
    LoadItemToolbar(library);
}

void CLibraryBar::LoadItemToolbar(bool library) {
    FillToolbar(m_pToolBar2, library ? kItemToolbarLibrary : kItemToolbarFolder, this, this);
}

bool CLibraryBar::ShowLibrary(const QString& path) {
    if (!SaveLibraryChanges(true)) return false;
    if (path.isEmpty()) {
        if (m_nLibraryShown != 0) {
            m_nLibraryShown = 0;
            SwitchListMode();
        }
        m_pFileList->FillFromFileList(nullptr);
        m_bLibraryModified = false;
        m_strLibraryPath.clear();
        m_strLibraryName.clear();
        return true;
    }
    const QFileInfo info(path);
    if (GetFileKind(orv::ToStdString(path)) == FILEKIND_CUL && !info.isDir()) {
        StopFolderWatch();
        m_strLibraryPath = path;
        m_strLibraryName = m_pTree->GetSelectedText();
        m_pCursorList->setEnabled(!IsLibraryOpenInWindow(QString()));
        const bool pendingNew = !m_strNewLibraryPath.isEmpty() && m_strNewLibraryPath == path;
        if (pendingNew) {
            m_libraryStamp = ReadDiskFileStamp(path);
            m_bLibraryReadable = true;
            m_bLibraryStale = false;
            IconGroupArray none;
            m_pCursorList->FillFromArray(none);
        } else {
            ReadShownLibraryList();
        }
        m_nLibraryShown = 1;
        SwitchListMode();
        m_bLibraryModified = false;
        if (pendingNew) {
            m_bLibraryModified = true;
            SaveLibraryChangesQuietly();
            m_strNewLibraryPath.clear();
        }
        return true;
    }
    if (m_nLibraryShown != 0) {
        m_nLibraryShown = 0;
        SwitchListMode();
    }
    m_pFileList->setUpdatesEnabled(false);
    m_pFileList->FillFromFolder(orv::ToStdString(path),
                                m_pTree->GetSelectedItemKind() == lib::kKindFolder && m_pFileList->m_fill.showFolders);
    // Every fill is sorted, a refresh's too: the folder's own order is the file system's.
    m_pFileList->Resort();
    m_pFileList->setUpdatesEnabled(true);
    m_bLibraryModified = false;
    m_strLibraryPath.clear();
    m_strLibraryName.clear();
    return true;
}

void CLibraryBar::OnRefresh() {
    QTreeWidgetItem* selected = m_pTree->SelectedItem();
    const bool expanded = selected && selected->isExpanded();
    const QString path = m_pTree->GetSelectedPath();
    g_settings.LibrarianLastPath = path;
    m_pTree->setUpdatesEnabled(false);
    m_pTree->clear();
    m_pTree->BuildTree();
    m_pTree->SelectPath(path, expanded);
    if (m_strCurrentPath != QLatin1String("@")) {
        const QString shown = m_strCurrentPath;
        if (ShowLibrary(shown) && m_nLibraryShown == 0) StartFolderWatch(shown);
    }
    m_pTree->setUpdatesEnabled(true);
}

void CLibraryBar::GoToFolder(const QString& folder) {
    OnRefresh();
    const QString path = QFileInfo(folder).isAbsolute() ? folder : m_pTree->m_strRootFolder + '/' + folder;
    g_settings.LibrarianLastPath = path;
    m_pTree->SelectPath(path, true);
    m_pTree->setFocus();
}

void CLibraryBar::FocusItemList() {
    if (m_nLibraryShown != 0) {
        m_pCursorList->setFocus();
        return;
    }
    if (m_pFileList->Model()->rowCount() > 0) {
        const CExplorerElement* first = m_pFileList->Model()->Element(0);
        if (first && first->IsParentItem())
            m_pFileList->SelectionModel()->select(m_pFileList->Model()->index(0, 0),
                                                  QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
    m_pFileList->CurrentView()->setFocus();
}

void CLibraryBar::SendFrameCommand(int id) {
    // What the frame does not take goes along its whole route: File > Open is the application's.
    if (!g_pMainFrame) onCommand(id);
    else if (!g_pMainFrame->onCommand(id)) g_pMainFrame->RouteCommand(id);
}

// ----- keyboard

bool CLibraryBar::IsPane(const QObject* watched) const {
    return watched == m_pTree || watched == m_pCursorList || watched == m_pFileList->ListView() ||
           watched == m_pFileList->DetailsView();
}

bool CLibraryBar::IsItemListPart(const QObject* watched) const {
    const QAbstractItemView* list = m_pFileList->ListView();
    const QAbstractItemView* details = m_pFileList->DetailsView();
    return watched == list || watched == list->viewport() || watched == details || watched == details->viewport();
}

bool CLibraryBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Every key of the bar's table comes before the frame's menu keys, whatever window is
        // active (Del is the library window's Remove Cursors there); while a label is edited
        // the editor has them. Alt keys stay the menus'.
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsPane(watched) && !(key->modifiers() & Qt::AltModifier) &&
            KeyAction(watched, key->key(), key->modifiers()).consumed)
            event->accept();
    } else if (event->type() == QEvent::KeyPress && IsPane(watched)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // While a label is edited the editor has the keys, also those it passes on to its view
        // (the Enter that ends the edit must not open the item).
        auto* pane = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        const bool editorKey = pane && focus && focus != pane && pane->isAncestorOf(focus);
        if (!editorKey && (watched != m_pTree || !m_pTree->IsEditing()))
            if (HandleKey(watched, key->key(), key->modifiers())) return true;
        // The Enter the name box passed on after it ended the edit goes no further: the view would
        // take it for an open of the current item.
        if (editorKey && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) return true;
    } else if (event->type() == QEvent::FocusIn) {
        if (watched != m_pTree) m_nActivePane = 1;
    } else if (event->type() == QEvent::ContextMenu && IsItemListPart(watched)) {
        // The mouse's menu comes from a viewport, the keyboard's (Shift+F10, the Menu key) to the
        // view with the focus, placed at its current item.
        ShowListMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    return CLibrarianBarBase::eventFilter(watched, event);
}

bool CLibraryBar::HandleKey(QObject* pane, int key, Qt::KeyboardModifiers modifiers) {
    const BarKey action = KeyAction(pane, key, modifiers);
    if (action.run) action.run();
    return action.consumed;
}

CLibraryBar::BarKey CLibraryBar::KeyAction(QObject* pane, int key, Qt::KeyboardModifiers modifiers) {
    // A key is the bar's only with exactly the modifiers of its command: with any other held it
    // goes on to the frame (Ctrl+Shift+V is Paste as a New Image, Ctrl+F6 Next Window).
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const bool none = held == Qt::NoModifier;
    const bool ctrl = held == Qt::ControlModifier;
    const bool shift = held == Qt::ShiftModifier;
    const bool keypad = modifiers & Qt::KeypadModifier;
    const bool tree = pane == m_pTree;
    const bool library = m_nLibraryShown != 0;
    const BarKey swallowed{{}, true};
    auto command = [this](int id) { return BarKey{[this, id] { onCommand(id); }, true}; };
    auto frameCommand = [this](int id) { return BarKey{[this, id] { SendFrameCommand(id); }, true}; };
    if (held == Qt::AltModifier && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // Alt+Enter: the properties of the item or of the folder, and nothing else (the view
        // would open the item with the same key).
        return command(tree ? 33110 : 32980);
    }
    switch (key) {
        case Qt::Key_Backspace:
            if (!none) return {};
            return {[this] { OnParentFolder(); }, true};
        case Qt::Key_Backtab:
        case Qt::Key_Tab:
            // Tab with Ctrl or Shift does nothing: it neither moves the focus backwards nor
            // switches the document window.
            if (key == Qt::Key_Backtab || !none) return swallowed;
            return {[this, tree, library] {
                        if (!tree) m_pTree->setFocus();
                        else if (library) m_pCursorList->setFocus();
                        else m_pFileList->CurrentView()->setFocus();
                    },
                    true};
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The list: Ctrl+Enter edits a file, Shift+Enter opens a library's cursor as a new
            // cursor; the tree takes Enter alone.
            if (!(none || (!tree && (ctrl || (library && shift))))) return {};
            return {[this, tree, library, ctrl, shift] {
                        if (!tree) {
                            if (library) {
                                if (m_pCursorList->m_fnOpen) m_pCursorList->m_fnOpen(shift);
                            } else {
                                const std::vector<int> rows = m_pFileList->SelectedRows();
                                const CExplorerElement* e =
                                    rows.empty() ? nullptr : m_pFileList->Model()->Element(rows.front());
                                if (m_pFileList->m_fill.trash) onCommand(33114);
                                else if (ctrl) onCommand(32885);
                                else if (e) OnListItemOpened(*e);
                            }
                        } else if (library) {
                            OpenSelectedLibrary();
                        } else if (QTreeWidgetItem* item = m_pTree->SelectedItem()) {
                            if (item->isExpanded()) item->setExpanded(false);
                            else m_pTree->Reexpand(item);
                        }
                    },
                    true};
        case Qt::Key_Escape:
            if (!none) return {};
            // Hides the librarian, and the key goes on.
            return {[this] { SendFrameCommand(kCmdViewLibrarian); }, false};
        case Qt::Key_Space:
            if (!none) return {};
            return {[] {
                        if (g_pMainFrame && g_pMainFrame->MdiArea())
                            if (QMdiSubWindow* active = g_pMainFrame->MdiArea()->activeSubWindow()) active->setFocus();
                    },
                    true};
        case Qt::Key_Insert:
            if (ctrl) return command(32834);
            if (shift) return command(33066);
            if (none) return command(33023);
            return {};
        case Qt::Key_Delete:
            if (shift) return command(32837);
            if (none) return frameCommand(tree ? 32839 : 32842);
            return {};
        case Qt::Key_A:
            // The letter alone types nothing ahead; Ctrl+A selects all.
            if (none || shift) return swallowed;
            if (!ctrl) return {};
            return {[this] {
                        FocusItemList();
                        onCommand(33153);
                    },
                    true};
        case Qt::Key_C:
        case Qt::Key_V:
        case Qt::Key_X:
            if (!ctrl) return {};
            return frameCommand(key == Qt::Key_C ? 32834 : key == Qt::Key_V ? 33066 : 32837);
        case Qt::Key_E:
            if (!ctrl) return {};
            // A new File Browser window is the application's command.
            return {[this] {
                        if (g_pMainFrame) g_pMainFrame->RouteCommand(32908);
                        else onCommand(32908);
                    },
                    true};
        case Qt::Key_O:
            if (!ctrl) return {};
            return frameCommand(57601);
        case Qt::Key_P:
            // Print; Ctrl+Shift+P stays the frame's Create Snapshot.
            if (!ctrl) return {};
            return command(32912);
        case Qt::Key_W:
            if (!ctrl) return {};
            return {[this] {
                        FocusItemList();
                        onCommand(33097);
                    },
                    true};
        case Qt::Key_Asterisk:
        case Qt::Key_Plus:
        case Qt::Key_Minus:
            if (!keypad || tree || !(none || (ctrl && key != Qt::Key_Asterisk))) return {};
            if (key == Qt::Key_Asterisk) return command(33156);
            if (key == Qt::Key_Plus) return command(ctrl ? 33151 : 33148);
            return command(ctrl ? 33242 : 33239);
        case Qt::Key_F6:
            // Shift+F6 renames as F6 does; Ctrl+F6 stays the frame's Next Window.
            if (!none && !shift) return {};
            return command(33125);
        case Qt::Key_F11:
            // Open Item Full Screen and Auto Full Screen, before the active window's own F11.
            if (!none && !ctrl) return {};
            return command(ctrl ? 32806 : 33037);
        default:
            return {};
    }
}

CLibrarianBarBase* NewLibraryBar(QWidget* parent) {
    // Librarian results of a search show the librarian's own item sheet.
    LibrarianItemPropertiesHandler() = ShowItemProperties;
    return new CLibraryBar(parent);
}
