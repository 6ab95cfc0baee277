#pragma once
// What the main frame needs of the librarian bar: its three focusable lists (for the routing
// rules), its Auto Preview state (for the status layout), its share of the heartbeat, its status
// texts and going to a folder. Its commands are handled as a command target under the bar's own
// ids. Until the librarian is built a placeholder shows the librarian's folder tree.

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

    // ---- receiving what the editor adds (Add to the Librarian)
    // The folder the bar shows (empty: none); whether it shows a cursor library instead.
    virtual QString CurrentFolder() const { return {}; }
    virtual bool IsLibraryShown() const { return false; }
    // Kind of the folder tree's selected item (1 the top item, 3 Deleted Items) and its text.
    virtual int GetSelectedItemKind() const { return 0; }
    virtual QString GetSelectedText() const { return {}; }
    // The shown library is open in a cursor-library window too.
    virtual bool IsLibraryOpenInWindow() const { return false; }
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
    QString CurrentFolder() const override;

private:
    QTreeView* m_pTree;
    QFileSystemModel* m_pModel;
};

using LibrarianBarFactory = std::function<CLibrarianBarBase*(QWidget* parent)>;
// The librarian subsystem installs its bar here before the main frame is created.
void RegisterLibrarianBar(LibrarianBarFactory factory);
CLibrarianBarBase* CreateLibrarianBar(QWidget* parent);
