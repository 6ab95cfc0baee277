#pragma once
// What the main frame needs of the librarian bar: its three focusable lists (for the routing
// rules), its Auto Preview state (for the status layout), its share of the heartbeat, its status
// texts and going to a folder. Its commands are handled as a command target under the bar's own
// ids. Until the librarian is built a placeholder shows the librarian's folder tree.

#include <QString>
#include <QWidget>

#include <functional>

#include "platform/CmdTarget.h"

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
    // Where new items of the librarian go: the folder selected in the tree, ending with '/';
    // empty when there is none.
    virtual QString CurrentFolder() const { return {}; }
    // The kind of the tree's selected item: 1 top item, 2 librarian root, 3 Deleted Items,
    // 4 folder, 5 cursor library; 0 when nothing is selected.
    virtual int SelectedItemKind() const { return 0; }
    // A file was written: the bar shows it anew when its folder is the one shown.
    virtual void ReloadIfShowing(const QString& /*path*/) {}
};

class CLibrarianPlaceholder : public CLibrarianBarBase {
public:
    explicit CLibrarianPlaceholder(QWidget* parent = nullptr);
    QWidget* FolderTree() const override;
    void GoToFolder(const QString& folder) override;
    QString CurrentFolder() const override;
    int SelectedItemKind() const override;

private:
    QTreeView* m_pTree;
    QFileSystemModel* m_pModel;
};

using LibrarianBarFactory = std::function<CLibrarianBarBase*(QWidget* parent)>;
// The librarian subsystem installs its bar here before the main frame is created.
void RegisterLibrarianBar(LibrarianBarFactory factory);
CLibrarianBarBase* CreateLibrarianBar(QWidget* parent);
