// The File Browser's display commands: display modes, sorting, what the list shows, the preview
// request, Open Item and Parent Folder.

#include <QKeySequence>
#include <QShortcut>

#include <utility>

#include "settings/AppSettings.h"
#include "browse/ui/ExplorerChoiceCommands.h"
#include "browse/ui/ExplorerView.h"

namespace {

enum : int {
    ID_AUTO_PREVIEW = 32807,
    ID_SHOW_FOLDERS = 33180,
    ID_SHOW_IMAGE_FILES = 33253,
    ID_SHOW_PROGRAM_FILES = 33256,
    ID_HIDE_NO_CURSOR = 33258,
    ID_PREVIEW = 33096,
    ID_PARENT_FOLDER = 33243,
    ID_OPEN_ITEM = 33035,
};

}  // namespace

// The early return keeps a repeated choice from setting the list's mode again; a real change is
// stored in the settings as well.
void CExplorerView::SetDisplayMode(int mode) {
    if (mode == m_wndList->ViewMode()) return;
    g_settings.ExplorerThumbnailSize = mode;
    m_wndList->SetViewMode(mode);
}

// Leaves a request instead of filling here. "@" is not a folder path: while it stands, OnEditPaste
// returns at once and New Folder is disabled.
void CExplorerView::RequestRefill() {
    m_nFillRequest = 1;
    m_strShownFolder = QStringLiteral("@");
}

void CExplorerView::OnParentFolder() {
    const QModelIndex current = m_wndTree->currentIndex();
    if (!current.isValid() || !current.parent().isValid()) return;
    QString shown = m_strShownFolder;
    // The folder being left becomes the item to select in its parent: "/home/pics/" loses its
    // slash and yields "pics". Without the chop the name would come out empty.
    if (shown.size() > 1 && shown.endsWith('/')) shown.chop(1);
    m_strItemToSelect = shown.mid(shown.lastIndexOf('/') + 1);
    m_wndTree->setCurrentIndex(current.parent());
    OnTreeSelectionChanged();
    // Set after OnTreeSelectionChanged, so the request stands whatever that call did; the new
    // folder handler uses the same order.
    m_nFillRequest = 1;
}

void CExplorerView::OnOpenItem() {
    CountSelection();
    // The parent item is included, so it can be opened when it is the only one selected.
    const std::vector<const CExplorerElement*> items = SelectedElements(true);
    if (items.empty()) return;
    // The focused item decides: a folder (or the parent item) is entered, whatever else is
    // selected; otherwise the selected files open as documents.
    const QModelIndex focused = m_wndList->SelectionModel()->currentIndex();
    const CExplorerElement* current = focused.isValid() ? m_wndList->Model()->Element(focused.row()) : nullptr;
    if (current && (current->IsFolder() || current->IsParentItem())) return OnListItemOpened(*current);
    // Folders in the selection are passed over: with a file focused and two files and a folder
    // selected, two documents are opened.
    for (const CExplorerElement* e : items)
        if (e->IsFile()) OnListItemOpened(*e);
}

void CExplorerView::AddDisplayCommands() {
    // The loop keeps the returned vector alive, so the handlers can be moved out of it. Display
    // modes go through SetDisplayMode and reach the settings; sort commands act on the list
    // directly.
    for (ListChoiceHandler& h : ListChoiceCommands(*m_wndList, [this](int mode) { SetDisplayMode(mode); })) {
        addCommand(h.id, std::move(h.command));
        addUpdate(h.id, std::move(h.update));
    }
    // Toggles of what the list shows: the setting follows, and the list is filled again.
    struct Toggle {
        int id;
        bool* flag;
        int* setting;
    };
    ExplorerFillOptions& fill = m_wndList->m_fill;
    const Toggle toggles[] = {
        {ID_SHOW_FOLDERS, &fill.showFolders, &g_settings.ExplorerAddDir},
        {ID_SHOW_IMAGE_FILES, &fill.showImageFiles, &g_settings.ExplorerShowImageFiles},
        {ID_SHOW_PROGRAM_FILES, &fill.showProgramFiles, &g_settings.ExplorerShowProgramFiles},
    };
    for (const Toggle& t : toggles) {
        // The Toggle is captured by value because the array ends with this function; its pointers
        // lead to the list's fill options and the global settings, which must outlive the command.
        addCommand(t.id, [this, t] {
            *t.flag = !*t.flag;
            *t.setting = *t.flag ? 1 : 0;
            RequestRefill();
        });
        addUpdate(t.id, [t](CCmdUI& ui) { ui.SetCheck(*t.flag ? 1 : 0); });
    }
    // This flag lies in the list itself, not in its fill options, but follows the same steps:
    // flip, store, refill.
    addCommand(ID_HIDE_NO_CURSOR, [this] {
        m_wndList->m_bHideNoCursorPrograms = !m_wndList->m_bHideNoCursorPrograms;
        g_settings.ExplorerRemoveNoIconFiles = m_wndList->m_bHideNoCursorPrograms;
        RequestRefill();
    });
    addUpdate(ID_HIDE_NO_CURSOR, [this](CCmdUI& ui) { ui.SetCheck(m_wndList->m_bHideNoCursorPrograms ? 1 : 0); });
    addCommand(ID_AUTO_PREVIEW, [this] {
        m_wndList->m_bAutoPreview = !m_wndList->m_bAutoPreview;
        g_settings.ExplorerAutoPreview = m_wndList->m_bAutoPreview;
        // No refill is requested here; only the list's mark that its thumbnails are done is taken
        // back.
        m_wndList->m_bThumbnailsDone = 0;
    });
    addUpdate(ID_AUTO_PREVIEW, [this](CCmdUI& ui) { ui.SetCheck(m_wndList->m_bAutoPreview ? 1 : 0); });
    addCommand(ID_PREVIEW, [this] {
        m_wndList->m_bPreviewSelection = 1;
        m_wndList->m_bThumbnailsDone = 0;
    });
    addUpdate(ID_PREVIEW, [this](CCmdUI& ui) { ui.Enable(m_nSelFiles > 0); });
    addCommand(ID_PARENT_FOLDER, [this] { OnParentFolder(); });
    // The same test as in OnParentFolder, which repeats it because Backspace calls it without
    // passing through this update.
    addUpdate(ID_PARENT_FOLDER, [this](CCmdUI& ui) {
        const QModelIndex current = m_wndTree->currentIndex();
        ui.Enable(current.isValid() && current.parent().isValid());
    });
    addCommand(ID_OPEN_ITEM, [this] { OnOpenItem(); });
    addUpdate(ID_OPEN_ITEM, [this](CCmdUI& ui) { ui.Enable(m_nActivePane == 1 && m_nSelFiles + m_nSelFolders + m_nSelParent > 0); });

    auto* back = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    // Backspace acts only while the focus is in this view or one of its child widgets.
    back->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { OnParentFolder(); });
}
