#include "browse/ui/ExplorerView.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>

#include <algorithm>
#include <iterator>
#include <set>
#include <system_error>
#include <utility>
#include <QUrl>

#include "settings/AppGlobals.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/DocTemplates.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "app/WindowArrangement.h"
#include "browse/ui/ExplorerArrangement.h"
#include "browse/ui/ListStatusTexts.h"
#include "platform/MDIChildWnd.h"
#include "browse/BrowseSettings.h"
#include "formats/ImageLoading.h"
#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "ui/MessageBox.h"
#include "util/FileUtils.h"
#include "util/Texts.h"

namespace {

constexpr qint64 kFillDelayMs = 300;
constexpr int kResyncTicks = 10;

enum : int {
    ID_REFRESH = 33115,
    ID_GO_BACK = 32811,
    ID_GO_FORWARD = 32925,
};


}  // namespace

ExplorerPrintRequest g_explorerPrintRequest;

bool CExplorerDoc::OnOpenDocument(const QString& path) {
    if (!QFileInfo(path).isDir()) return false;
    m_strFolder = path;
    return true;
}

void CExplorerDoc::SetPathName(const QString& path, bool) {
    m_strFolder = path;
    const QString title = QFileInfo(path).fileName();
    if (!title.isEmpty()) SetTitle(title);
    if (g_pApp) g_pApp->AddToRecentlyUsed(path);
}

CExplorerView::CExplorerView()
    : m_pSplitter(new QSplitter(Qt::Horizontal)), m_wndTree(new CExplorerTreeCtrl), m_wndList(new CExplorerListCtrl(this)),
      m_pWatch(std::make_unique<CFolderWatch>()) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_pSplitter);
    m_pSplitter->addWidget(m_wndTree);
    m_pSplitter->addWidget(m_wndList);
    m_pSplitter->setStretchFactor(1, 1);
    // The bar stops 50 pixels from either edge of the view (its margin is 2 of them): neither
    // pane can be dragged away.
    constexpr int kPaneMinWidth = 48;
    m_pSplitter->setChildrenCollapsible(false);
    m_wndTree->setMinimumWidth(kPaneMinWidth);
    m_wndList->setMinimumWidth(kPaneMinWidth);
    m_pSplitter->setSizes({std::max(kPaneMinWidth, g_settings.ExplorerSeparatorPos), 600});
    connect(m_pSplitter, &QSplitter::splitterMoved, this, [](int pos, int) { g_settings.ExplorerSeparatorPos = pos; });
    m_wndTree->onSelectionChanged = [this] { OnTreeSelectionChanged(); };
    m_wndTree->onFocused = [this] { m_nActivePane = 0; };
    // A name left being typed in the list when the user went to another window is saved as the
    // editor closes; on the way back the window would give the keyboard to its first pane (the
    // editor it remembers is gone), and Delete or F6 would then act on the shown folder. The
    // keyboard goes back to the list instead, unless the user clicked elsewhere in the window.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        if (!now || !isAncestorOf(now)) {
            if (old && qobject_cast<QLineEdit*>(old) && m_wndList->isAncestorOf(old)) m_bLeftWhileNaming = true;
            return;
        }
        if (!std::exchange(m_bLeftWhileNaming, false) || m_wndList->isAncestorOf(now) ||
            QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        QMetaObject::invokeMethod(this, [this, now = QPointer<QWidget>(now)] {
            if (now && now->hasFocus()) m_wndList->CurrentView()->setFocus(Qt::OtherFocusReason);
        }, Qt::QueuedConnection);
    });
    m_wndTree->onFilesDropped = [this](const std::vector<std::string>& paths) {
        m_wndList->CurrentView()->setFocus();
        return m_wndList->DropFiles(paths);
    };
    m_fillClock.start();
    setMinimumSize(200, 120);
    if (g_bPrintOnlyFrame) {
        // The librarian's request, taken once; the list sorts as the librarian's does.
        m_bPrintOnly = true;
        ExplorerPrintRequest request = std::exchange(g_explorerPrintRequest, {});
        m_nPrintLayout = request.layout;
        m_bPrintSelection = request.selectionOnly;
        m_astrItemsToSelect = request.names;
        m_strSelFolder = request.folder;
        m_wndList->m_fill.librarian = true;
        m_wndList->m_nSortBy = g_settings.LibrarianSortBy;
        m_wndList->m_nSortOrder = g_settings.LibrarianSortOrder;
    }

    addCommand(ID_REFRESH, [this] { OnRefresh(); });
    addCommand(ID_GO_BACK, [this] { OnGoBack(); });
    addCommand(ID_GO_FORWARD, [this] { OnGoForward(); });
    addUpdate(ID_GO_BACK, [this](CCmdUI& ui) { ui.Enable(m_nHistoryPos > 0); });
    addUpdate(ID_GO_FORWARD, [this](CCmdUI& ui) { ui.Enable(m_nHistoryPos < m_astrHistory.size() - 1); });
    AddCommands();
    AddDisplayCommands();
    AddMoreCommands();
    AddSnapshotCommands();
    AddBatchCommands();
    AddPrintCommands();
    connect(m_wndList->SelectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { CountSelection(); });
    m_pStatusTexts = std::make_unique<CListStatusTexts>(*m_wndList);
}

CExplorerView::~CExplorerView() {
    m_bDestroying = true;
    m_wndList->Model()->renameHandler = nullptr;  // an open editor commits while the widgets go
    StopFolderWatch();
}

void CExplorerView::OnInitialUpdate() {
    if (m_bPrintOnly) {
        const QString folder = m_strSelFolder;
        if (CMDIChildWnd* frame = GetParentFrame()) frame->setGeometry(-1000, -1000, 10, 10);
        if (folder.isEmpty() || !m_wndTree->SelectPath(folder)) m_wndTree->setCurrentIndex({});
        OnTreeSelectionChanged();
        if (m_strSelFolder.isEmpty()) m_strSelFolder = folder;
        m_nFillRequest = 1;
        m_strShownFolder = QStringLiteral("@");
        CView::OnInitialUpdate();
        return;
    }
    auto* doc = dynamic_cast<CExplorerDoc*>(GetDocument());
    const QString docFolder = doc ? doc->Folder() : QString();
    if (!docFolder.isEmpty() && m_wndTree->SelectPath(docFolder)) {
        m_nActivePane = 1;
        m_wndList->setFocus();
    } else {
        // The folder shown last, unless it lies on removable or network media.
        const std::string last = orv::ToStdString(g_settings.ActualPath);
        const bool usable = !last.empty() && DirectoryExists(last) && !IsOnRemovableMedia(last) && !IsOnNetworkFileSystem(last);
        if (!usable || !(m_wndTree->SelectTreePath(g_settings.ActualDir, false) || m_wndTree->SelectPath(g_settings.ActualPath)))
            m_wndTree->SelectPath(QDir::homePath());
        m_nActivePane = 0;
    }
    OnTreeSelectionChanged();
    CView::OnInitialUpdate();
}

void CExplorerView::OnTreeSelectionChanged() {
    if (m_bDestroying) return;
    // No node selected (a click on the empty space): the folder shown stays, and its name with it.
    if (!m_wndTree->currentIndex().isValid()) return;
    m_strSelFolder = m_wndTree->SelectedFolder();
    m_strSelTreePath = m_wndTree->SelectedTreePath();
    m_strSelName = m_wndTree->SelectedName();
    m_bSelectedIsTop = m_wndTree->SelectedIsTopLevel();
}

std::string CExplorerView::GetListOwnerFolder() const { return orv::ToStdString(m_strShownFolder); }

bool CExplorerView::OnIdle() {
    // A command may keep items of the list across its question: no row changes meanwhile, no
    // fill, no rebuild (the folder's changes wait for the step after it).
    // Before its first fill the list holds no row a command could keep: a window opened under a
    // dialog shows its folder, and names it, as one opened without.
    if (FolderChangesOnHold() && m_bFilledOnce) {
        m_bChangesHeld = m_bChangesHeld || m_pWatch->HasChanges();
        return false;
    }
    m_bChangesHeld = false;
    const QString selFolder = m_strSelFolder;
    if (m_bRecountSelection) {
        CountSelection();
        m_bRecountSelection = false;
    }
    // Only the shown folder's node follows: the list, its selection, focus and scroll, and the
    // tree's open branches stay (a name being typed in the tree holds the node until it ends).
    if (m_bTreeRefreshNeeded) {
        m_wndTree->FolderChanged(ShownFolderPath());
        m_bTreeRefreshNeeded = false;
    }
    QString shown = m_strShownFolder;
    if (shown != QStringLiteral("@") && shown.size() > 1 && shown.endsWith('/')) shown.chop(1);
    const qint64 now = m_fillClock.elapsed();
    if (shown != selFolder || m_strShownTreePath != m_strSelTreePath) {
        m_strShownFolder = selFolder;
        m_strShownTreePath = m_strSelTreePath;
        m_strShownName = m_strSelName;
        if (auto* doc = dynamic_cast<CExplorerDoc*>(GetDocument())) doc->SetFolder(m_strShownFolder);
        const qint64 waited = m_nFillRequest == 1 ? kFillDelayMs : (m_nFillRequest == 2 ? 200 : 0);
        m_nFillDue = now + kFillDelayMs - waited;
        if (m_nFillRequest == 0) m_nFillRequest = 3;
    } else if (m_nFillRequest == 1) {
        m_nFillDue = now;
    }
    bool filled = false;
    if (m_nFillRequest != 0 && m_nFillDue >= 0 && now >= m_nFillDue) {
        if (auto* doc = GetDocument()) doc->SetTitle(AppText(55247) + QStringLiteral(" - ") + m_strShownName);
        const int unreadable = m_wndList->FillFromFolder(orv::ToStdString(selFolder), !m_bSelectedIsTop);
        m_wndList->Resort();
        // An empty list says nothing of why: a folder that cannot be read says so, once the
        // step is over.
        if (unreadable != 0 && !m_bPrintOnly)
            QMetaObject::invokeMethod(this, [folder = selFolder, unreadable] {
                AfxMessageBox(AppFormat(62695, {folder, orv::ToQString(std::generic_category().message(unreadable))}), MB_ICONHAND);
            }, Qt::QueuedConnection);
        if (m_wndList->Model()->rowCount() > 0) {
            const int row = m_strItemToSelect.isEmpty() ? 0 : m_wndList->FindRowByName(orv::ToStdString(m_strItemToSelect));
            if (row >= 0) m_wndList->SelectRow(row, true);
        } else {
            m_bRecountSelection = true;
        }
        m_strItemToSelect.clear();
        if (m_bPrintOnly) {
            m_nFillRequest = 0;
            m_nFillDue = -1;
            SelectListedItems(std::exchange(m_astrItemsToSelect, {}));
            // Printing closes the window; without a print handler it closes at once.
            if (!onCommand(32900))
                QMetaObject::invokeMethod(this, [this] {
                    if (CMDIChildWnd* frame = GetParentFrame()) frame->close();
                }, Qt::QueuedConnection);
            return true;
        }
        g_settings.ActualDir = m_strShownTreePath;
        g_settings.ActualPath = m_strShownFolder;
        if (!m_bHistoryMove) RecordHistory(m_strShownTreePath);
        m_bHistoryMove = false;
        StartFolderWatch(selFolder);
        m_bFilledOnce = true;
        m_nFillRequest = 0;
        m_nFillDue = -1;
        filled = true;
    }
    if (++m_nTick % kResyncTicks == 0 && (m_pWatch->HasChanges() || !m_astrHeldChanges.empty())) ApplyFolderChanges();
    if (filled) return true;
    return m_wndList->LoadNextThumbnail();
}

void CExplorerView::ApplyFolderChanges() {
    std::vector<std::string> lines = std::exchange(m_astrHeldChanges, {});
    for (std::string& line : m_pWatch->TakeChanges()) lines.push_back(std::move(line));
    // The row whose name is being typed stays until the name is given: the rename then says what
    // became of its file.
    const CExplorerElement* edited =
        m_wndList->IsEditingName() ? m_wndList->Model()->Element(m_wndList->CurrentView()->currentIndex().row()) : nullptr;
    if (edited) {
        const auto ofEdited = [&](const std::string& line) { return line.size() > 1 && line.compare(1, std::string::npos, edited->m_strName) == 0; };
        std::copy_if(lines.begin(), lines.end(), std::back_inserter(m_astrHeldChanges), ofEdited);
        std::erase_if(lines, ofEdited);
    }
    m_bTreeRefreshNeeded = m_bTreeRefreshNeeded || NamesSubfolder(lines);
    m_wndList->ApplyFolderChanges(lines);
}

bool CExplorerView::NamesSubfolder(const std::vector<std::string>& lines) const {
    const std::string folder = orv::ToStdString(ShownFolderPath()) + '/';
    for (const std::string& line : lines) {
        if (line.size() < 2) continue;
        const std::string path = folder + line.substr(1);
        if (DirectoryExists(path)) return true;
        // Gone, or a file now: its row still tells whether it was a folder.
        const CExplorerElement* listed = m_wndList->Model()->Element(m_wndList->Model()->RowOfPath(path));
        if (listed && listed->IsFolder()) return true;
    }
    return false;
}

QString CExplorerView::ShownFolderPath() const {
    QString folder = m_strShownFolder;
    if (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    return folder;
}

void CExplorerView::StartFolderWatch(const QString& folder) {
    StopFolderWatch();
    m_astrHeldChanges.clear();
    if (folder.isEmpty()) return;
    m_pWatch->Start(orv::ToStdString(folder));
}

void CExplorerView::StopFolderWatch() {
    if (m_pWatch) m_pWatch->Stop();
}

void CExplorerView::OnRefresh() {
    const bool expanded = m_wndTree->isExpanded(m_wndTree->currentIndex());
    const QString treePath = m_strShownTreePath;
    const QString folder = m_strShownFolder;
    m_wndTree->FillTreeRoot();
    if (!m_wndTree->SelectTreePath(treePath, expanded) && !m_wndTree->SelectPath(folder)) m_wndTree->SelectPath(QDir::homePath());
    OnTreeSelectionChanged();
    m_nFillRequest = 1;
    m_strShownFolder = QStringLiteral("@");
}

void CExplorerView::RecordHistory(const QString& treePath) {
    if (m_nHistoryPos >= 0 && m_astrHistory.value(m_nHistoryPos) == treePath) return;
    ++m_nHistoryPos;
    while (m_astrHistory.size() > m_nHistoryPos) m_astrHistory.removeLast();
    m_astrHistory.push_back(treePath);
    // Capped so that a long session does not grow it without end.
    constexpr int kMaxHistory = 200;
    while (m_astrHistory.size() > kMaxHistory) {
        m_astrHistory.removeFirst();
        --m_nHistoryPos;
    }
}

void CExplorerView::MoveInHistory(int step) {
    const int pos = m_nHistoryPos + step;
    if (pos < 0 || pos >= m_astrHistory.size()) return;
    m_bHistoryMove = true;
    m_nHistoryPos = pos;
    if (m_wndTree->SelectTreePath(m_astrHistory[pos], false)) OnTreeSelectionChanged();
    m_nFillRequest = 1;
}

void CExplorerView::OnGoBack() { MoveInHistory(-1); }
void CExplorerView::OnGoForward() { MoveInHistory(1); }

void CExplorerView::CountSelection() {
    m_nSelFiles = m_nSelFolders = m_nSelParent = 0;
    for (int row : m_wndList->SelectedRowList()) {
        const CExplorerElement* e = m_wndList->Model()->Element(row);
        if (!e) continue;
        if (e->IsParentItem()) m_nSelParent = 1;
        else if (e->IsFolder()) ++m_nSelFolders;
        else ++m_nSelFiles;
    }
}

void CExplorerView::OnListItemOpened(const CExplorerElement& element) {
    if (element.IsFolder() || element.IsParentItem()) {
        if (element.IsParentItem()) {
            QString shown = m_strShownFolder;
            if (shown.endsWith('/') && shown.size() > 1) shown.chop(1);
            m_strItemToSelect = QFileInfo(shown).fileName();
        }
        QString path = orv::ToQString(element.m_strPath);
        if (path.size() > 1 && path.endsWith('/')) path.chop(1);
        if (m_wndTree->SelectPath(path)) OnTreeSelectionChanged();
        m_nFillRequest = 1;
        return;
    }
    if (g_pApp) g_pApp->OpenDocumentFile(orv::ToQString(element.m_strPath));
}

// A double click is Enter in the list: the full-screen viewer with Auto Full Screen, else open.
void CExplorerView::OnListItemActivated(const CExplorerElement&) {
    m_nActivePane = 1;
    OpenSelectionAsEnter();
}

void CExplorerView::OpenSelectionAsEnter() {
    const std::vector<const CExplorerElement*> items = SelectedElements(true);
    if (!items.empty() && items.front()->IsFile() && m_bAutoFullScreen) OnOpenItemFullScreen();
    else OnOpenItem();
}

void CExplorerView::SelectListedItems(const QStringList& names) {
    if (names.isEmpty() || m_wndList->Model()->rowCount() == 0) return;
    std::set<std::string> wanted;
    for (const QString& name : names) wanted.insert(orv::ToStdString(name.toLower()));
    SelectRows([&](const CExplorerElement& e, bool) {
        if (!e.IsFile()) return false;
        return wanted.count(orv::ToStdString(orv::ToQString(e.m_strName).toLower())) > 0;
    });
}

void CExplorerView::PlaceFrame(bool activate) {
    if (m_bPrintOnly) return;  // stays off-screen
    PlaceInBandCell(*this, activate);
}

void CExplorerView::UpdateStatusBar(CMainFrame& frame, bool layoutChanged, unsigned tick) {
    if (!layoutChanged && tick % 10 != 0) return;
    if (frame.StatusPaneCount() < 4) return;
    // The counts of the selection the commands ask follow the rows too (a removed row takes its
    // selection along without a report of it).
    if (m_pStatusTexts->Write(frame, AppText(55247))) CountSelection();
}

static void InitBrowseUiResources() { Q_INIT_RESOURCE(browse_ui); }

// The File Browser's copy of the settings it reads, taken again at each start once they are loaded.
static void TakeBrowseSettings() {
    g_browseSettings.strPreviewTempDir = orv::ToStdString(g_strPreviewTempDir);
    g_browseSettings.UseTempFiles = g_settings.UseTempFiles;
    g_browseSettings.ExcludeTempFilesRemovable = g_settings.ExcludeTempFilesRemovable;
    g_browseSettings.ExcludeTempFilesNetwork = g_settings.ExcludeTempFilesNetwork;
    g_browseSettings.LibrarianItemInformation = g_settings.LibrarianItemInformation;
    g_browseSettings.strLibrarianRoot = orv::ToStdString(g_strLibrarianRoot);
}

void RegisterExplorerKind() {
    InitBrowseUiResources();
    RegisterImageFormatReaders();
    TakeBrowseSettings();
    RegisterDocumentKind(kTplExplorer, {[] { return new CExplorerDoc; }, [] { return new CExplorerView; }, {}},
                         TakeBrowseSettings);
}
