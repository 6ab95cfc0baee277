// The editing commands of the library view: import, remove, rename, select, sort, export, and
// the display choices.
#include <QApplication>
#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMenu>
#include <QToolBar>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

#include "settings/AppGlobals.h"
#include "app/WindowArrangement.h"
#include "app/LibrarianBarBase.h"
#include "app/AppPrompts.h"
#include "settings/AppSettings.h"
#include "settings/AppTexts.h"
#include "app/MainFrame.h"
#include "bars/MenuResource.h"
#include "browse/ListedEntries.h"
#include "app/VantrelMDI.h"
#include "cursor/IconGroup.h"
#include "library/AnyFileCursors.h"
#include "library/ui/CompileWizard.h"
#include "library/ui/CursorListCommands.h"
#include "library/ui/FileCulDoc.h"
#include "library/ui/FileCulView.h"
#include "library/ui/FileExeDoc.h"
#include "app/OrvanetApp.h"
#include "bars/PopupMenus.h"
#include "platform/MDIChildWnd.h"
#include "library/ui/LibraryDialogs.h"
#include "library/ui/LibraryPrompts.h"
#include "platform/CmdUI.h"
#include "platform/QtConvert.h"
#include "platform/core/AtomicSave.h"
#include "platform/core/BusyCursor.h"
#include "platform/core/Progress.h"
#include "platform/DocumentNaming.h"
#include "ui/MessageBox.h"
#include "util/FileTypes.h"
#include "util/FileUtils.h"


namespace {
constexpr uint32_t kMsgDroppedWithoutCursors = 64040;
}  // namespace

// Registers each command with its handler and, for most, an update that sets its enabled and
// checked state. CreateContextMenu reads both. The updates look at the list when they are called,
// so they follow the selection without being registered again.
void CFileCulView::AddCommands() {
    auto anySelected = [this](CCmdUI& ui) { ui.Enable(m_wndList->GetSelCount() > 0); };
    auto anyItems = [this](CCmdUI& ui) { ui.Enable(m_wndList->GetCount() > 0); };
    // Commands that change the list exist only for libraries. Select and export below are
    // registered for programs too, as they leave the cursors alone.
    if (!m_bProgram) {
        addCommand(32973, [this] { OnImportCursors(); });
        addCommand(33374, [this] { OnRemoveCursors(); });
        addCommand(32841, [this] { OnRemoveCursors(); });
        addUpdate(33374, anySelected);
        addUpdate(32841, anySelected);
        addCommand(33124, [this] { OnRenameCursors(); });
        addUpdate(33124, anySelected);
        addCommand(33199, [this] { OnSortByName(); });
        addUpdate(33199, anyItems);
    }
    addCommand(33149, [this] { OnSelectAll(); });
    addUpdate(33149, anyItems);
    addCommand(32886, [this] { OnExportAsLibrary(); });
    addUpdate(32886, anySelected);
    addCommand(33136, [this] { OnExportAsCursors(); });
    addUpdate(33136, anySelected);

    // Display: sizes 16, 32, 48, all formats; colours; information.
    static constexpr int sizeIds[] = {33163, 33169, 33171, 33384};
    static constexpr int colorIds[] = {33165, 33173, 33175, 33167};
    // The loop index is both the place in the id arrays and the value stored in the list: 33171 is
    // sizeIds[2] and calls SetDisplay(2, -1, -1). The -1 arguments stand for the choices this
    // command does not set.
    for (int mode = 0; mode < 4; ++mode) {
        addCommand(sizeIds[mode], [this, mode] { SetDisplay(mode, -1, -1); });
        addUpdate(sizeIds[mode], [this, mode](CCmdUI& ui) {
            ui.Enable(true);
            ui.SetCheck(m_wndList->m_nViewMode == mode ? 1 : 0);
        });
        addCommand(colorIds[mode], [this, mode] {
            // With all formats shown (mode 3) there is no colour to choose. The handler tests this
            // itself and does not rely on the command being grey.
            if (m_wndList->m_nViewMode != 3) SetDisplay(-1, mode, -1);
        });
        addUpdate(colorIds[mode], [this, mode](CCmdUI& ui) {
            ui.Enable(m_wndList->m_nViewMode != 3);
            ui.SetCheck(m_wndList->m_nColorClass == mode ? 1 : 0);
        });
    }
    addCommand(33178, [this] { SetDisplay(-1, -1, m_wndList->m_bShowInfo ? 0 : 1); });
    addUpdate(33178, [this](CCmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_wndList->m_bShowInfo ? 1 : 0);
    });
    addCommand(33010, [this] { OnOpenCursor(); });
    addCommand(33011, [this] { OnOpenAsNewCursor(); });
    for (const int id : {33010, 33011})
        addUpdate(id, [this](CCmdUI& ui) { ui.Enable(m_wndList->GetSelCount() > 0); });
    // The handler is missing in a program's view, but the update is registered for both kinds and
    // keeps the command disabled there.
    if (!m_bProgram) addCommand(32824, [this] { OnCompilePackage(); });
    addUpdate(32824, [this](CCmdUI& ui) { ui.Enable(!m_bProgram && m_wndList->GetCount() > 0); });
    addCommand(32770, [this] { OnAddToLibrarian(); });
    addUpdate(32770, [this](CCmdUI& ui) { ui.Enable(CanAddToLibrarian()); });
    addCommand(33372, [this] { OnRevert(); });
    addUpdate(33372, [this](CCmdUI& ui) {
        ui.Enable(GetDocument() && !GetDocument()->GetPathName().isEmpty() && GetDocument()->IsModified());
    });
    AddPrintCommands();
    // The frame's local toolbar, shown or hidden; the choice is the next window's.
    auto toggleToolBar = [this] {
        auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
        QToolBar* bar = frame ? frame->GetToolBar() : nullptr;
        if (!bar) return;
        // isHidden() is the bar's own state, whereas isVisible() would also be false while a
        // parent window is hidden. The bar is flipped first and its new state then stored.
        bar->setVisible(bar->isHidden());
        (m_bProgram ? g_settings.ShowExeToolBar : g_settings.ShowCulToolBar) = bar->isHidden() ? 0 : 1;
    };
    addCommand(33259, toggleToolBar);
    addCommand(33008, toggleToolBar);
    addUpdate(33259, [this](CCmdUI& ui) {
        auto* frame = dynamic_cast<CVantrelMDI*>(GetParentFrame());
        ui.Enable(frame && frame->GetToolBar());
        ui.SetCheck(frame && frame->GetToolBar() && !frame->GetToolBar()->isHidden() ? 1 : 0);
    });
    AddSnapshotCommands();
}

void CFileCulView::DeselectAll() { m_wndList->DeselectAll(); }

void CFileCulView::OnCompilePackage() {
    const int count = m_wndList->GetCount();
    if (count == 0) return;
    // One cursor selected, or none, means the whole library: a package is never made empty.
    if (m_wndList->GetSelCount() <= 1) m_wndList->SelectAll();
    // These pointers belong to the list, so the list must keep its groups until the wizard has
    // returned.
    std::vector<CIconGroup*> cursors;
    for (const int index : m_wndList->GetSelectedIndices()) cursors.push_back(m_wndList->GetGroup(index));
    RunCompileWizard(this, GetDocument() ? GetNamingPath(*GetDocument()) : QString(), cursors);
}

// Gives 0 without asking when no linked cursor window has changes, otherwise the dialog's answer.
// A library never saved has no path and is named by its container title.
int CFileCulView::AskAboutLinkedWindows() {
    QMdiArea* area = GetParentFrame() ? GetParentFrame()->mdiArea() : nullptr;
    if (CountModifiedLinkedWindows(area, this) == 0) return 0;
    QString size, date;
    const QString path = GetDocument() ? GetDocument()->GetPathName() : QString();
    FileSizeAndDateLines(path, size, date);
    return LibraryPrompts().SaveLibraryDocs(path.isEmpty() ? GetContainerTitle() : path, size, date);
}

// Cancel returns false and leaves the linked windows open, so callers must stop. Otherwise they
// close, writing back only after Yes; the 0 for "nothing changed" closes them without writing, as
// there is nothing to lose.
bool CFileCulView::SaveLibraryDocsPrompt() {
    const int answer = AskAboutLinkedWindows();
    if (answer == kIdCancel) return false;
    CloseLinkedWindows(GetParentFrame() ? GetParentFrame()->mdiArea() : nullptr, this, answer == kIdYes);
    return true;
}

// Settles the linked cursor windows before the library itself, so that edits they write back are
// in place when the library's own modified state is tested and the file is written.
void CFileCulView::SaveChangesPrompt(bool clear) {
    QMdiArea* area = GetParentFrame() ? GetParentFrame()->mdiArea() : nullptr;
    CDocument* doc = GetDocument();
    const QString title = doc ? doc->GetTitle() : GetContainerTitle();
    // With the confirmation setting off, every question counts as answered Yes.
    const auto ask = [](const QString& text) {
        return !g_settings.ConfirmCulSave || Prompts().Message(text, MB_YESNO | MB_ICONQUESTION) == kIdYes;
    };
    // Without modified windows there is no question and writeBack is simply true.
    const bool writeBack = CountModifiedLinkedWindows(area, this) == 0 || ask(AppFormat(55675, {title}));
    CloseLinkedWindows(area, this, writeBack);
    auto* library = dynamic_cast<CFileCulDoc*>(doc);
    // The order of the conditions matters: the user agrees to save, then to replacing a file that
    // could not be read in full, and only then is it written. The two flags are cleared only after
    // a successful write. A library without a path is not written here.
    if (doc && doc->IsModified() && !doc->GetPathName().isEmpty() && ask(AppFormat(55678, {title})) &&
        (!library || library->ConfirmOverwriteUnreadable()) && WriteLibrary(doc->GetPathName(), nullptr) && library)
        library->m_bUnreadable = library->m_bStale = false;
    // With clear set, the modified mark goes whatever was answered above.
    if (clear && doc) doc->SetModifiedFlag(false);
}

// Needs a librarian bar and a selection. Selected items of kind 1 or 3 are refused, and so is a
// library that is also open in a window.
bool CFileCulView::CanAddToLibrarian() const {
    const CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
    if (!bar || m_wndList->GetSelCount() == 0) return false;
    const int kind = bar->GetSelectedItemKind();
    return kind != 1 && kind != 3 && !bar->IsLibraryOpenInWindow();
}

// Saves the selection as files when the librarian shows a folder, or inserts copies when it shows
// a library. CanAddToLibrarian is asked again here because the code below uses the main frame and
// the bar without testing them for null.
void CFileCulView::OnAddToLibrarian() {
    if (!CanAddToLibrarian() || !SaveLibraryDocsPrompt()) return;
    CLibrarianBarBase* bar = g_pMainFrame->LibrarianBar();
    if (!bar->IsLibraryShown()) {
        // What could not be written is said by the save; the folder is shown again either way.
        m_wndList->SaveSelectionAs(true, bar->CurrentFolder());
        bar->ReloadIfShowing(bar->CurrentFolder());
    } else {
        // The shown library takes copies of the selected cursors through the hand-over record.
        CDragRecord& r = g_dragRecord;
        r.bFromCursorList = true;
        r.pDragSourceList = m_wndList;
        r.dragSelItems = m_wndList->GetSelectedIndices();
        r.nTransferSource = kTransferCursorsToLibrarianList;
        r.bDragCopy = true;
        r.strTransferName = m_bProgram ? TransferNameFromTitle(GetContainerTitle()) : QString();
        // They go in at the librarian list's caret.
        const auto* target = dynamic_cast<const CIconListBox*>(bar->CursorList());
        r.nDropIconIndex = target ? target->GetCaretIndex() : -1;
        bar->AddToLibrarian();
        // The drop place, indices, source kind and copy flag are reset, so that a later transfer
        // does not pick up this one's values.
        r.nDropIconIndex = -1;
        r.dragSelItems.clear();
        r.nTransferSource = kTransferNone;
        r.bDragCopy = false;
    }
    m_wndList->setFocus();
}

void CFileCulView::OnOpenCursor() { OpenFirstSelected(true); }
void CFileCulView::OnOpenAsNewCursor() { OpenFirstSelected(false); }

// Opens only the first selected cursor, whatever the size of the selection. The group is passed on
// by its key m_nId, not by its index, which sorting or removing would change.
void CFileCulView::OpenFirstSelected(bool linked) {
    const std::vector<int> selected = m_wndList->GetSelectedIndices();
    const CIconGroup* group = selected.empty() ? nullptr : m_wndList->GetGroup(selected.front());
    if (!group || !g_pApp) return;
    const QString title = GetContainerTitle();
    const bool animated = group->m_bAnimated;
    if (!linked) {
        animated ? g_pApp->NewAnimatedCursorFromContainer(title, group->m_nId, this)
                 : g_pApp->NewStaticCursorFromContainer(title, group->m_nId, this);
        return;
    }
    // A program's cursor opens restricted unless the program can take new resources as a whole.
    const CFileExeDoc* program = m_bProgram ? dynamic_cast<const CFileExeDoc*>(GetDocument()) : nullptr;
    // The two globals are set just around the call and reset after it, so that they apply to this
    // opening alone. For a library, program is null and both are false.
    g_bOpenFromProgram = program != nullptr;
    g_bOpenRestricted = program && program->m_nFileForm != 2;
    animated ? g_pApp->OpenContainerAnimatedCursor(title, group->m_nId, this)
             : g_pApp->OpenContainerStaticCursor(title, group->m_nId, this);
    g_bOpenFromProgram = false;
    g_bOpenRestricted = false;
}

void CFileCulView::OnImportCursors() {
    QStringList paths;
    if (!g_pApp || !g_pApp->DoOpenImagesDialog(paths, g_settings.CurrentImportDirectory, 55172, 155284)) return;
    // Done only after the dialog was accepted, so cancelling keeps the selection.
    DeselectAll();
    ImportPaths(paths);
}

// Imports the files in order and returns how many cursors were added. index and first are shared
// by all the files, so dropped files go in one after another; the import command passes neither.
int CFileCulView::ImportPaths(const QStringList& paths, int* index, bool* first) {
    int total = 0;
    // The cursor files that gave nothing, each with why; a file of a kind without cursors is none.
    QStringList notRead;
    bool causeKnown = false;
    {
        // The block ends the progress display and the wait cursor before a message is shown.
        CulImportProgress progress(55481);
        m_wndList->setUpdatesEnabled(false);
        for (int i = 0; i < paths.size(); ++i) {
            progress.Step(i + 1, static_cast<int>(paths.size()));
            // Cleared before each file, so that an error left by an earlier one is not taken for
            // this file's cause.
            orv::ClearFileError();
            const int added = ImportFile(paths[i], index, first);
            total += added;
            // A file counts as not read only if its kind can hold cursors and it still gave none.
            if (added > 0 || !IsResourceContainerFile(orv::ToStdString(paths[i]))) continue;
            const QString cause = CursorFileReadCause(paths[i]);
            causeKnown = causeKnown || !cause.isEmpty();
            notRead << FileNotReadLine(paths[i], cause);
        }
        orv::ClearFileError();  // each is named below
        m_wndList->setUpdatesEnabled(true);
    }
    // The general message is used only when nothing was added and no cause is known. Otherwise the
    // failed files are listed: two good files and one bad name just the bad one, and "No cursor
    // added." follows when the total is 0.
    if (total == 0 && !causeKnown) ReportNoCursorsIn(static_cast<int>(paths.size()));
    else if (!notRead.isEmpty())
        Prompts().Message(notRead.join(QLatin1Char('\n')) + (total == 0 ? QStringLiteral("\nNo cursor added.") : QString()),
                          MB_ICONEXCLAMATION);
    m_wndList->setFocus();
    return total;
}

// Returns the number of cursors added, 0 for a file of another kind or one without cursors. When
// first is given, index must be given too, since it is used without a test.
int CFileCulView::ImportFile(const QString& path, int* index, bool* first) {
    if (!IsResourceContainerFile(orv::ToStdString(path))) return 0;
    IconGroupArray array;
    LoadCursorsFromFile(array, orv::QStringToPath(path));
    const int n = static_cast<int>(array.size());
    if (n == 0) return 0;
    const QString base = ImportBaseName(path);
    for (int g = 0; g < n; ++g) {
        // An unnamed cursor takes the file's base name, with its place in the file when there are
        // several. In a file of three with only the second named, base name "Arrow" gives "Arrow
        // 1" and "Arrow 3".
        CIconGroup& group = *array[static_cast<size_t>(g)];
        if (group.m_strName.empty())
            group.m_strName = orv::ToStdString(n == 1 ? base : QStringLiteral("%1 %2").arg(base).arg(g + 1));
        // The first cursor of a drop clears the old selection and takes the caret; later ones only
        // join it. An index of -1 becomes the end of the list. The caret at *index - 1 relies on
        // AddCursor having moved the index past the new cursor.
        if (first && *first) {
            DeselectAll();
            if (*index == -1) *index = m_wndList->GetCount();
            AddCursor(group, index);
            m_wndList->SetCaretIndex(*index - 1);
            *first = false;
        } else {
            if (index && *index == -1) *index = m_wndList->GetCount();
            AddCursor(group, index);
        }
    }
    return n;
}

// Cuts the title at its first dot and capitalises it: "shell32.dll" gives "Shell32" and
// "my.tool.exe" gives "My". A dot at position 0 or 1 does not cut, so "a.dll" gives "A.dll".
QString TransferNameFromTitle(const QString& title) {
    QString name = title;
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 1) name.truncate(dot);
    if (!name.isEmpty()) name[0] = name[0].toUpper();
    return name;
}

// The keys in list order; ImportFiles compares them before and after a drop to see whether
// anything changed.
std::vector<int> CFileCulView::ItemKeys() const {
    std::vector<int> keys;
    for (int i = 0; i < m_wndList->GetCount(); ++i) keys.push_back(m_wndList->GetGroup(i)->m_nId);
    return keys;
}

// Takes what the global drag record describes: cursors from another list, or from this one, or
// files. True means that cursors were taken; a record of any other kind is left alone.
bool CFileCulView::ImportFiles() {
    CDragRecord& r = g_dragRecord;
    if (r.bFromCursorList && r.nTransferSource == kTransferCursorsToLibraryWindow) {
        // The cast gives null when the source list is gone or is no cursor list, and the drop is
        // then refused.
        auto* source = dynamic_cast<CIconListBox*>(r.pDragSourceList.data());
        if (!source) return false;
        // Null when the source list does not sit in a library or program window; such cursors are
        // not given names below.
        auto* sourceView = dynamic_cast<CFileCulView*>(source->parentWidget());
        const bool fromProgram = sourceView && sourceView->m_bProgram;
        // Cursors moved out of the librarian's library: its cursor windows are settled first, so
        // that edits saved from them go along and no window stays on a cursor that left.
        CLibrarianBarBase* bar = g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr;
        if (!r.bDragCopy && bar && source == bar->CursorList() && !bar->SaveLibraryDocsPrompt()) return false;
        const QString name = TransferNameFromTitle(GetContainerTitle());
        // The copies are made before anything is deleted, because removing an entry from its list
        // ends the group it is copied from.
        std::vector<std::unique_ptr<CIconGroup>> copies;
        for (const int index : r.dragSelItems) {
            const CIconGroup* group = source->GetGroup(index);
            if (!group) continue;
            auto copy = std::make_unique<CIconGroup>(*group);
            // A move keeps the cursor's identity: a cursor window open on it still finds it.
            if (!r.bDragCopy) copy->m_nId = group->m_nId;
            // Unnamed cursors from a program are named after its title: one gives "Shell32",
            // several give "Shell32 1", "Shell32 2" and so on, counted by place among the copies.
            if (fromProgram && copy->m_strName.empty() && !name.isEmpty())
                copy->m_strName = orv::ToStdString(r.dragSelItems.size() == 1 ? name
                                                   : QStringLiteral("%1 %2").arg(name).arg(copies.size() + 1));
            copies.push_back(std::move(copy));
        }
        if (copies.empty()) return false;
        // Taken before the moved entries are deleted, so that a move back to the same place yields
        // the same sequence and does not mark the library modified.
        const std::vector<int> keysBefore = ItemKeys();
        int insertAt = r.nDropIconIndex;
        if (!r.bDragCopy) {
            // A move: the dragged entries leave their list (the highest first); a drop into the
            // same list keeps the place that was aimed at.
            std::vector<int> indices = r.dragSelItems;
            // Highest index first, so that a deletion does not shift the entries still to be
            // deleted.
            std::sort(indices.rbegin(), indices.rend());
            source->setUpdatesEnabled(false);
            for (const int index : indices) {
                // Each entry removed from before the drop place moves that place down by one.
                // Moving entries 1 and 4 to place 3 of the same list deletes 4, then 1, and
                // inserts at 2, still in front of the cursor aimed at.
                if (source == m_wndList && insertAt > index) --insertAt;
                source->DeleteItem(index);
            }
            source->setUpdatesEnabled(true);
            // Another window that lost cursors is marked at once; this window is marked further
            // down, and only if its keys changed.
            if (sourceView && sourceView != this) sourceView->SetModified(true);
        }
        // A negative place, or one past the end after the deletions, means the end of the list.
        if (insertAt < 0 || insertAt > m_wndList->GetCount()) insertAt = m_wndList->GetCount();
        m_wndList->setUpdatesEnabled(false);
        DeselectAll();
        // Inserted last to first at one fixed place: each new cursor pushes the earlier ones down,
        // so the block ends up in its original order.
        for (auto it = copies.rbegin(); it != copies.rend(); ++it) {
            m_wndList->InsertGroup(insertAt, std::move(*it));
            m_wndList->SetSel(insertAt, true);
        }
        m_wndList->setUpdatesEnabled(true);
        // Cursors dropped back where they were change nothing.
        if (ItemKeys() != keysBefore) SetModified(true);
        return true;
    }
    if (!r.bFromCursorList && r.nTransferSource == kTransferFilesToLibraryWindow) {
        // A file moved or deleted while it was dragged is named as such, not as a file without
        // cursors; the others are still added.
        std::vector<std::string> candidates, gone;
        QStringList noCursors;
        for (const QString& path : r.dragFiles) {
            if (IsResourceContainerFile(orv::ToStdString(path))) candidates.push_back(orv::ToStdString(path));
            else noCursors << QFileInfo(path).fileName();
        }
        // A file of a kind that holds no cursors (a picture) is not taken without a word.
        if (!noCursors.isEmpty())
            Prompts().Message(AppFormat(kMsgDroppedWithoutCursors, {noCursors.join(QLatin1Char('\n'))}), MB_ICONEXCLAMATION);
        QStringList files;
        for (const std::string& path : KeepPathsStillThere(candidates, gone)) files << orv::ToQString(path);
        // The place is copied out and the record reset, so that it does not carry over to the next
        // drop, even if this one ends early.
        int index = r.nDropIconIndex;
        r.nDropIconIndex = -1;
        if (!gone.empty()) Prompts().Message(orv::ToQString(EntriesGoneText(gone)), MB_ICONEXCLAMATION);
        if (files.isEmpty()) return false;
        // Passed by address through all the files, so that only the very first cursor added clears
        // the selection and sets the caret.
        bool first = true;
        const int total = ImportPaths(files, &index, &first);
        if (total > 0) SetModified(true);
        return total > 0;
    }
    return false;
}

// Asks first, then settles the linked windows; the list is touched only when neither step was
// cancelled.
void CFileCulView::OnRemoveCursors() {
    const std::vector<int> selected = m_wndList->GetSelectedIndices();
    if (selected.empty()) return;
    if (!LibraryPrompts().RemoveCursors(static_cast<int>(selected.size()))) return;
    // The linked cursor windows go first: a later save of one would put its cursor back.
    if (!SaveLibraryDocsPrompt()) return;
    // The indices are in ascending order, so the front is the lowest; deleting from the back keeps
    // the remaining ones valid.
    const int lowest = selected.front();
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) m_wndList->DeleteItem(*it);
    DeselectAll();
    if (m_wndList->GetCount() > 0) {
        // Selects the cursor that moved into the gap, or the last one if the end was removed:
        // taking 8 and 9 out of ten leaves eight, so min(8, 7) selects 7.
        const int at = std::min(lowest, m_wndList->GetCount() - 1);
        m_wndList->SetSel(at, true);
        m_wndList->SetCaretIndex(at);
        m_wndList->SetTopIndex(at);
    }
    SetModified(true);
}

// One cursor gets the name typed; several get a numbered series built from a base name. Cancelling
// either dialog returns before anything is marked modified.
void CFileCulView::OnRenameCursors() {
    const std::vector<int> selected = m_wndList->GetSelectedIndices();
    if (selected.empty()) return;
    if (selected.size() == 1) {
        CIconGroup* group = m_wndList->GetGroup(selected.front());
        QString name = orv::ToQString(group->m_strName);
        if (!LibraryPrompts().RenameCursor(name)) return;
        SetModified(true);
        group->m_strName = orv::ToStdString(name);
        m_wndList->ItemChanged(selected.front());
    } else {
        QString base = AppText(55599);
        bool zeros = g_settings.RenameAddZeros != 0;
        if (!LibraryPrompts().RenameCursors(base, zeros, static_cast<int>(selected.size()))) return;
        g_settings.RenameAddZeros = zeros ? 1 : 0;
        while (!base.isEmpty() && base.front().isSpace()) base.remove(0, 1);
        // Built after the leading spaces are gone, with one name for each selected cursor;
        // names[i] goes to the i-th selection in list order.
        const std::vector<QString> names = SeriesNames(base, static_cast<int>(selected.size()), zeros);
        SetModified(true);
        for (size_t i = 0; i < selected.size(); ++i) {
            m_wndList->GetGroup(selected[i])->m_strName = orv::ToStdString(names[i]);
            m_wndList->ItemChanged(selected[i]);
        }
    }
    m_wndList->viewport()->update();
    // Cursor windows linked to this view may show the old name, so their titles are refreshed
    // after the renaming.
    if (CMDIChildWnd* frame = GetParentFrame()) UpdateLinkedWindowTitles(frame->mdiArea(), this);
}

// Selects everything only when at most one cursor is selected; a larger selection is left as it
// is.
void CFileCulView::OnSelectAll() {
    if (m_wndList->GetCount() > 0 && m_wndList->GetSelCount() <= 1) m_wndList->SelectAll();
}

void CFileCulView::OnSortByName() {
    // The new order is the library's: a close asks before it is lost.
    if (SortCursorSelectionByName(*m_wndList)) SetModified(true);
}

void CFileCulView::OnExportAsLibrary() {
    // The indices limit the file to the selection, whereas SaveChangesPrompt passes null to write
    // the library as a whole.
    ExportCursorSelectionAsLibrary(*m_wndList, [this](const QString& path, const std::vector<int>& selected) {
        return WriteLibrary(path, &selected);
    });
}

void CFileCulView::OnExportAsCursors() { ExportCursorSelectionAsCursors(*m_wndList); }

// Opens the saved file again through the application and then closes this window. The linked
// windows are closed only once the reopening has succeeded, so a refusal or failure loses no
// edits.
void CFileCulView::OnRevert() {
    CDocument* doc = GetDocument();
    if (!doc || doc->GetPathName().isEmpty() || !doc->IsModified() || !g_pApp) return;
    // Shows the saved file's size and date with the question; any answer other than Cancel or No
    // counts as agreement.
    const auto agrees = [](const QString& path) {
        QString size, date;
        FileSizeAndDateLines(path, size, date);
        const int answer = LibraryPrompts().Revert(path, size, date);
        return answer != kIdCancel && answer != kIdNo;
    };
    // A library the readers could not take in full is no saved version to go back to.
    const auto readInFull = [](CDocument& reopened) {
        // The test applies to libraries only; a document of another kind passes.
        auto* cul = dynamic_cast<CFileCulDoc*>(&reopened);
        return !cul || !cul->m_bUnreadable;
    };
    // The saved file did not open again: this window stays as it was.
    if (!g_pApp->RevertToSavedVersion(*doc, agrees, readInFull)) return;
    // The answer dropped every unsaved change, the edits of the cursor windows linked to this
    // window included: they close without writing back, and the closing window asks nothing more.
    CloseLinkedWindows(GetParentFrame() ? GetParentFrame()->mdiArea() : nullptr, this, false);
    // Queued, so that the frame closes only after this handler has returned and the view is not
    // taken away while its own code still runs.
    if (CMDIChildWnd* frame = GetParentFrame()) QMetaObject::invokeMethod(frame, "close", Qt::QueuedConnection);
}

// Builds the menu afresh each time, so its states match the current selection. The caller must
// delete it; the view, as its parent, would otherwise keep it until the view itself goes.
QMenu* CFileCulView::CreateContextMenu() {
    auto* menu = new QMenu(this);
    // The collection's cursor-list pop-up of a program file (3) or a library (25).
    const std::vector<MenuEntry> items = LoadPopupEntries(m_bProgram ? 3 : 25);
    BuildMenu(menu, items, [this, menu](int id, const QString& text, const QString&) {
        auto* action = new QAction(text, menu);
        CCmdUI ui(id);
        // An update handler decides the state if there is one. Without it, the item is enabled
        // when the view or its document has a handler for the command.
        const bool handled = onUpdateCommand(id, ui);
        CDocument* doc = GetDocument();
        action->setEnabled(handled ? ui.m_bEnabled : hasCommandHandler(id) || (doc && doc->hasCommandHandler(id)));
        // A negative m_nCheck means that the update set no check state, so the item stays an
        // ordinary one.
        if (ui.m_nCheck >= 0) {
            action->setCheckable(true);
            action->setChecked(ui.m_nCheck == 1);
        }
        // The view gets the command first and the document only if the view did not handle it,
        // matching the test that enabled the item.
        QObject::connect(action, &QAction::triggered, this, [this, id] {
            if (!onCommand(id) && GetDocument()) GetDocument()->onCommand(id);
        });
        return action;
    });
    // The first item is the default one.
    if (!menu->actions().isEmpty()) menu->setDefaultAction(menu->actions().front());
    return menu;
}

// The window is made the active one before the menu is built, so that the commands act on the
// window that was clicked.
void CFileCulView::contextMenuEvent(QContextMenuEvent* event) {
    if (CMDIChildWnd* frame = GetParentFrame())
        if (frame->mdiArea()) frame->mdiArea()->setActiveSubWindow(frame);
    QMenu* menu = CreateContextMenu();
    // exec() returns only when the menu has closed, so the menu can be deleted right after it.
    menu->exec(event->globalPos());
    delete menu;
}
