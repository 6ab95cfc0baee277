/*
 * Turns the librarian's current selection into new projects, a new library or a picture for the
 * open cursor editor. The three starters share one order: OnlyFilesSelected must accept the whole
 * selection, then SelectedFilePaths collects the paths, and the hand-over function's result is
 * returned. Adding an image begins at the other end: the target editor is looked up first, and a
 * picture is fetched only when there is one.
 */
#include "librarian/ProjectsFromItems.h"

#include "settings/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ShellView.h"
#include "browse/ExplorerElement.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/NewFromSelection.h"
#include "cursor/FilePreview.h"
#include "image/Cdib.h"
#include "library/ui/IconListBox.h"
#include "librarian/LibrarianTransfer.h"
#include "platform/MDIChildWnd.h"
#include "platform/QtConvert.h"
#include "ui/MessageBox.h"
#include "ui/WinStyles.h"
#include "util/PathUtils.h"

namespace {

// Rows without an element or holding a folder are skipped, so the result can be shorter than the
// selection, or empty. Callers that take front() must have passed OnlyFilesSelected first.
std::vector<std::string> SelectedFilePaths(const CExplorerListCtrl& list) {
    std::vector<std::string> paths;
    for (int row : list.SelectedRows())
        if (const CExplorerElement* e = list.Model()->Element(row); e && e->IsFile()) paths.push_back(e->m_strPath);
    return paths;
}

QString NoPictureText() { return QStringLiteral("it holds no picture that could be read (it is damaged or not a picture)"); }

void SayNoPicture(const std::string& path, const QString& why) {
    AppMessageBox(QStringLiteral("No picture could be taken from \"%1\": %2.").arg(orv::ToQString(GetFileNameFromPath(path)), why),
                  MB_ICONEXCLAMATION);
}

// Gives null when there is no main frame, no active child, no shell view in it, or a view of
// another kind than the two cursor editors.
CShellView* ActiveCursorEditor() {
    CMDIChildWnd* child = g_pMainFrame ? g_pMainFrame->ActiveChildFrame() : nullptr;
    CShellView* view = child ? ShellViewOf(child->GetActiveView()) : nullptr;
    if (!view) return nullptr;
    const ShellViewKind kind = view->GetShellViewKind();
    return kind == ShellViewKind::staticCursor || kind == ShellViewKind::animatedCursor ? view : nullptr;
}

}  // namespace

bool OnlyFilesSelected(const CExplorerListCtrl& list) {
    const std::vector<int> rows = list.SelectedRows();
    if (rows.empty()) return false;
    for (int row : rows) {
        // One folder among ten files refuses the whole selection, so SelectedFilePaths drops
        // nothing for callers that checked here first.
        const CExplorerElement* e = list.Model()->Element(row);
        if (!e || !e->IsFile()) return false;
    }
    return true;
}

bool NewStaticCursorFromItems(const CExplorerListCtrl& list) {
    if (!OnlyFilesSelected(list)) return false;
    const std::string path = SelectedFilePaths(list).front();
    // What cannot be read at all is said before any work starts.
    if (const QString why = FileNotReadWords(orv::ToQString(path), {}); !why.isEmpty()) {
        SayNoPicture(path, why);
        return false;
    }
    // A file that gave no picture is said there.
    return NewStaticProjectFromFile(path);
}

bool NewAnimatedCursorFromItems(const CExplorerListCtrl& list) {
    if (!OnlyFilesSelected(list)) return false;
    // Files that give no picture take no frame of the strip.
    return NewAnimatedProjectFromFiles(SelectedFilePaths(list), true);
}

bool NewLibraryFromItems(const CExplorerListCtrl& list) {
    if (!OnlyFilesSelected(list)) return false;
    return NewLibraryFromFiles(SelectedFilePaths(list));
}

bool IsCursorEditorActive() { return ActiveCursorEditor() != nullptr; }

bool AddImageToActiveProject(const CExplorerListCtrl* list, const CIconListBox* cursors) {
    CShellView* view = ActiveCursorEditor();
    if (!view) return false;
    PackedDib picture;
    // A given cursor list wins even with nothing selected in it: the file list is then not tried
    // and the picture stays empty.
    if (cursors) {
        const std::vector<int> selected = cursors->GetSelectedIndices();
        const CIconGroup* group = selected.empty() ? nullptr : cursors->GetGroup(selected.front());
        if (group) picture = CIconListBox::DropPicture(*group);
    } else if (list && OnlyFilesSelected(*list)) {
        const std::string path = SelectedFilePaths(*list).front();
        CDIB dib;
        if (LoadFilePreviewDib(path, dib) && !dib.IsEmpty()) picture = std::move(dib.m_hDIB);
        else SayNoPicture(path, FileNotReadWords(orv::ToQString(path), NoPictureText()));
    }
    // An empty picture ends here with the editor untouched; a file that failed to load has already
    // been reported above.
    if (!picture) return false;
    view->InsertImage(picture);
    if (auto* widget = dynamic_cast<QWidget*>(view)) widget->setFocus();
    return true;
}
