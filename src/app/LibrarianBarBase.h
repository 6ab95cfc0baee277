#pragma once
// What the main frame needs of the librarian bar: its three focusable lists (for the routing
// rules), its Auto Preview state (for the status layout), its share of the heartbeat, its status
// texts and going to a folder. Its commands are handled as a command target under the bar's own
// ids. Until the librarian is built a placeholder shows the librarian's folder tree.

#include <QModelIndex>
#include <QString>
#include <QWidget>

#include <functional>

#include "platform/CmdTarget.h"

class CCursorContainer;
class CMainFrame;
class QFileSystemModel;
class QTreeView;

class CLibrarianBarBase : public QWidget, public CCmdTarget {
public:
    explicit CLibrarianBarBase(QWidget* parent = nullptr) : QWidget(parent) {}
    virtual QWidget* ThumbnailList() const { return nullptr; }  // L
    virtual QWidget* FolderTree() const { return nullptr; }     // T
    virtual QWidget* CursorList() const { return nullptr; }     // C
    virtual bool IsAutoPreviewOn() const;
    virtual void IdleStep() {}
    virtual void UpdateStatusBar(CMainFrame& /*frame*/, bool /*layoutChanged*/, unsigned /*tick*/) {}
    virtual void GoToFolder(const QString& /*folder*/) {}
    // Puts into g_settings what the bar keeps for the next start (the frame's close saves it).
    virtual void NoteSettings() {}

    // What the file lists' drags and the explorer's commands ask of the librarian. Tree nodes
    // are indexes of FolderTree()'s model.
    virtual int GetTreeItemKind(const QModelIndex& /*node*/) const { return 0; }
    virtual int GetSelectedItemKind() const { return 0; }
    virtual QString GetTreeItemPath(const QModelIndex& /*node*/) const { return {}; }
    virtual void SetTreeDropHighlight(const QModelIndex& /*node*/) {}
    // The folder the librarian's list shows.
    virtual QString CurrentFolder() const { return {}; }
    virtual bool IsLibraryShown() const { return false; }
    // The library file the librarian shows; empty when it shows a folder.
    virtual QString ShownLibraryPath() const { return {}; }
    // Imports the cursors of the files handed over in g_dragRecord (and resets the hand-over).
    virtual void AddToLibrarian() {}
    // Copies (copy) or moves the selected items of its list into a folder.
    virtual void TransferSelectedItems(const QString& /*folder*/, bool /*copy*/, bool /*renameOnCollision*/) {}
    // Sends the selected items to Deleted Items, as its Delete command.
    virtual void DeleteSelectedItems() {}
    // Before cursors leave the shown library: its cursor windows close, asked first whether the
    // edited ones write back; false when the user cancelled.
    virtual bool SaveLibraryDocsPrompt(bool* windowsSaved = nullptr) {
        if (windowsSaved) *windowsSaved = false;
        return true;
    }
    // Close All and Exit, after the documents: the shown library's unsaved changes are asked about
    // as a document's are (Yes writes them, No drops them). False on Cancel or a failed write.
    virtual bool SaveShownLibraryForClose(bool /*exiting*/) { return true; }
    // Save All: writes the shown library's unsaved changes; false when that failed.
    virtual bool SaveShownLibraryChanges() { return true; }
    // A file was written: the bar shows it anew when its folder is the one shown.
    virtual void ReloadIfShowing(const QString& /*path*/) {}
    // A library file was written elsewhere (a library window, an export): the bar reads it again
    // when it shows it with no unsaved work, and otherwise asks before writing its older copy
    // over it.
    virtual void LibraryFileWritten(const QString& /*path*/) {}
    // The text of the tree's selected item; whether the shown library is open in a cursor-library
    // window too.
    virtual QString GetSelectedText() const { return {}; }
    virtual bool IsLibraryOpenInWindow() const { return false; }
    // Whether the librarian's list holds unsaved changes of this library file.
    virtual bool HoldsUnsavedLibrary(const QString& /*path*/) const { return false; }
    // Adds the cursor file to the shown library under `name` at the cursor list's caret (the
    // list's selection cleared first); the container of the library and the new item's key, or
    // null when nothing was added.
    virtual CCursorContainer* AddCursorToShownLibrary(const QString& /*file*/, const QString& /*name*/,
                                                      int& /*item*/) {
        return nullptr;
    }
};

class CLibrarianPlaceholder : public CLibrarianBarBase {
public:
    explicit CLibrarianPlaceholder(QWidget* parent = nullptr);
    QWidget* FolderTree() const override;
    void GoToFolder(const QString& folder) override;
    // The folder selected in the tree (the root when none), ending with '/'; its kind is the
    // root (2) or a folder (4).
    QString CurrentFolder() const override;
    int GetSelectedItemKind() const override;

private:
    QTreeView* m_pTree;
    QFileSystemModel* m_pModel;
};

using LibrarianBarFactory = std::function<CLibrarianBarBase*(QWidget* parent)>;
// The librarian subsystem installs its bar here before the main frame is created.
void RegisterLibrarianBar(LibrarianBarFactory factory);
CLibrarianBarBase* CreateLibrarianBar(QWidget* parent);
