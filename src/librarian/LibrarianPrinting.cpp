#include "librarian/LibrarianPrinting.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "settings/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/OrvanetApp.h"
#include "devices/PrintOptionsDialogs.h"
#include "bars/StatusLayouts.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerView.h"
#include "cursor/IconGroup.h"
#include "librarian/ItemCommands.h"
#include "librarian/core/LibrarianStatus.h"
#include "library/ui/IconListBox.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"

namespace {

// The item size of the last folder print (0.8, 1.6, 2.4 or 3.2 inches), kept for the run.
int s_nPrintItemSize = 1;

// The document window the user works in (none when there is none).
QMdiSubWindow* CurrentDocumentWindow() {
    QMdiArea* area = g_pMainFrame ? g_pMainFrame->MdiArea() : nullptr;
    return area ? area->currentSubWindow() : nullptr;
}

// A window that only prints was just opened, hidden. The MDI area puts every new window first
// in its activation order, hidden or not: when the program is active again it would make the
// hidden window the active one (its menus shown) and its closing would hand the focus on to a
// document window. The window the user worked in takes the first place back.
void KeepWorkedWindowFirst(QMdiSubWindow* worked) {
    QMdiArea* area = g_pMainFrame ? g_pMainFrame->MdiArea() : nullptr;
    if (!area || !worked) return;
    area->setActiveSubWindow(nullptr);
    area->setActiveSubWindow(worked);
}

// Gives the item list the focus when the folder print ends, whichever way it ends. A message box
// of the print that came while the frame's own activation was still on its way hands the
// activation to no window when it closes: the frame is made active again as well.
class ItemListFocusBack {
public:
    explicit ItemListFocusBack(QAbstractItemView* view) : m_view(view) {}
    ~ItemListFocusBack() {
        if (!m_view || !m_view->isVisible() || QApplication::activeModalWidget()) return;
        if (QApplication::activeWindow() != m_view->window()) m_view->window()->activateWindow();
        m_view->setFocus(Qt::ActiveWindowFocusReason);
    }
    ItemListFocusBack(const ItemListFocusBack&) = delete;
    ItemListFocusBack& operator=(const ItemListFocusBack&) = delete;

private:
    QPointer<QAbstractItemView> m_view;
};

}  // namespace

FolderStatusCounts CountFolderStatus(const CExplorerListCtrl& list) {
    const CExplorerListModel* model = list.Model();
    FolderStatusCounts counts;
    for (int row = 0; row < model->rowCount(); ++row) {
        const CExplorerElement* e = model->Element(row);
        if (!e) continue;
        counts.Add(e->IsFile(), list.IsRowSelected(row), e->m_dwSize, e->m_bLoaded != 0);
    }
    return counts;
}

void WriteLibrarianStatus(CMainFrame& frame, const FolderStatusCounts* folder, const CIconListBox* cursors) {
    const int layout = frame.StatusLayout();
    if (layout != kStatusLibrarian && layout != kStatusLibrarianPreview) return;
    LibrarianStatusTexts texts;
    if (cursors) {
        const std::vector<int> selected = cursors->GetSelectedIndices();
        const CIconGroup* one = selected.size() == 1 ? cursors->GetGroup(selected.front()) : nullptr;
        texts = LibraryStatusTexts(cursors->GetCount(), static_cast<int>(selected.size()),
                                   one ? one->GetName() : std::string(), one ? one->GetDescription(0) : std::string());
    } else if (folder) {
        texts = FolderStatusTexts(*folder);
    } else {
        return;
    }
    frame.SetStatusPaneText(1, orv::ToQString(texts.pane1));
    frame.SetStatusPaneText(2, orv::ToQString(texts.pane2));
    frame.SetStatusPaneText(3, orv::ToQString(texts.pane3));
    if (!cursors && layout == kStatusLibrarianPreview) frame.SetStatusPaneText(4, orv::ToQString(texts.pane4));
}

int CountPrintItems(const CExplorerListCtrl& list, bool selectionOnly) {
    int count = 0;
    if (selectionOnly) {
        for (int row : list.SelectedRows())
            if (const CExplorerElement* e = list.Model()->Element(row); e && e->IsFile()) ++count;
        return count;
    }
    for (int row = 0; row < list.Model()->rowCount(); ++row)
        if (const CExplorerElement* e = list.Model()->Element(row); e && e->IsFile()) ++count;
    return count;
}

bool PrintLibrarianFolder(CExplorerListCtrl& list, const QString& folder) {
    // The selected files as they are now: the folder watch may change the list while the
    // options are open.
    std::vector<CExplorerElement> selected = SelectedItemCopies(list);
    const size_t selectedCount = list.SelectedRows().size();
    const QPointer<QMdiSubWindow> worked = CurrentDocumentWindow();
    // Every way out (Cancel, "No item to print.", the hidden print window opened or not) leaves
    // the keys and the status bar with the item list.
    const ItemListFocusBack focusBack(list.CurrentView());
    CDialPrintOptionsList dialog;
    dialog.m_nSelection = selectedCount > 1 ? 1 : 0;
    dialog.m_nItemSize = s_nPrintItemSize;
    dialog.LoadHeaderFooterSettings();
    // The list's own view: the list's frame is no pane of the librarian, so keys and the status
    // bar would go to the active document window.
    list.CurrentView()->setFocus();
    if (dialog.DoModal() != IDOK) return false;
    g_bPrintSelection = dialog.m_nSelection == 1;
    s_nPrintItemSize = dialog.m_nItemSize;
    dialog.StoreHeaderFooterSettings();
    // Selected files that went meanwhile are said gone; files that came are not printed with them.
    std::vector<CExplorerElement> files;
    for (CExplorerElement& e : selected)
        if (e.IsFile()) files.push_back(std::move(e));
    if (g_bPrintSelection) files = KeepItemsStillThere(list, std::move(files));
    std::vector<std::string> names;
    for (const CExplorerElement& e : files)
        if (ItemStillThere(e)) names.push_back(e.m_strName);
    const int count = g_bPrintSelection ? static_cast<int>(names.size()) : CountPrintItems(list, false);
    if (count == 0) {
        AppMessageBoxId(55618, 0);
        return false;
    }
    ExplorerPrintRequest request;
    request.folder = folder;
    request.layout = s_nPrintItemSize;
    request.selectionOnly = g_bPrintSelection;
    for (const std::string& name : names) request.names << orv::ToQString(name);
    g_explorerPrintRequest = request;
    const bool opened = g_pApp && g_pApp->OpenHiddenExplorerDocument();
    if (opened) KeepWorkedWindowFirst(worked);
    return opened;
}

bool PrintLibrarianLibrary(CIconListBox& cursors) {
    if (cursors.GetCount() == 0) {
        AppMessageBoxId(55522, MB_ICONHAND);
        return false;
    }
    CDialPrintOptionsLibrary dialog;
    dialog.m_nSelection = cursors.GetSelectedIndices().size() > 1 ? 1 : 0;
    dialog.LoadHeaderFooterSettings();
    const int answer = dialog.DoModal();
    cursors.setFocus();
    if (answer != IDOK) return false;
    g_bPrintSelection = dialog.m_nSelection == 1;
    dialog.StoreHeaderFooterSettings();
    return g_pApp && g_pApp->OpenHiddenCursorLibraryDocument();
}
