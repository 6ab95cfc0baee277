#pragma once
// What the shell asks of every document view beside CView: its kind (the status-bar layout and
// the colour bar follow it), its time slice on the heartbeat, its status panes and the placement
// of its frame. Views of the document subsystems derive from CView and from this.

#include <QImage>
#include <QString>

#include <cstdint>

#include "platform/View.h"

class CDIB;
class CMainFrame;

enum class ShellViewKind {
    other,
    staticCursor,
    animatedCursor,
    cursorLibrary,
    explorer,
    browser,
    search,
    programFile,
    image,
    imageObject,
};

class PackedDib;

class CShellView {
public:
    virtual ~CShellView() = default;
    virtual ShellViewKind GetShellViewKind() const = 0;
    // Explorer and search views: Auto Preview is on.
    virtual bool IsAutoPreviewOn() const { return false; }
    // Image views: the move tool is active.
    virtual bool IsMoveMode() const { return false; }
    // Writes the view's status panes (the layout of its kind is in place). `layoutChanged`: the
    // layout was just set; `tick`: the heartbeat's count.
    virtual void UpdateStatusBar(CMainFrame& /*frame*/, bool /*layoutChanged*/, unsigned /*tick*/) {}
    // The picture of the 1:1 preview (cursor views: the current format or frame over the
    // preview colour); null for none.
    virtual QImage PreviewPicture() const { return {}; }
    // Plain image views: the picture the 1:1 preview bar shows at actual size (a 32-bit picture
    // through its alpha); null for none.
    virtual const CDIB* PreviewDib() const { return nullptr; }
    // The view's share of the heartbeat (list filling, thumbnails, marquee).
    virtual void IdleStep() {}
    // Places the view's frame in the document area ("Reorganize Desktop Now"); by default the
    // shared rectangle or a grid cell, as WindowOrganizationType says.
    virtual void PlaceFrame(bool activate);
    // Cursor views: this view edits the item of that container (librarian, library, program file);
    // item 0 stands for any item.
    virtual bool IsEditingItemOf(const QWidget* /*container*/, intptr_t /*item*/) const { return false; }
    // Cursor views opened from a container: the document takes its item's name as the container
    // shows it now (renamed there while the window was open).
    virtual void FollowItemName() {}
    // Cursor views: the document holds unsaved changes.
    virtual bool IsModified() const { return false; }
    // Cursor views opened from a container: writes the changes back (or drops them) and closes
    // the window.
    virtual void SaveToSourceAndClose(bool /*write*/) {}
    // Cursor views opened from a container: writes the changes back; the window stays open.
    virtual void SaveToSource() {}
    // Browser views: the address box of the frame's toolbar asks for g_strPendingUrl.
    virtual void OnUrlEntered() {}
    // Cursor views: an outside image (the caller keeps it) goes into the current format or the
    // selected frames.
    virtual void InsertImage(const PackedDib& /*image*/) {}
    // File Browser views: the folder they show; browser views: the address shown. The Recently
    // Used box shows it as a temporary first entry while it is not in the list. Empty for none.
    virtual QString CurrentLocation() const { return {}; }
    // Image-object views keep their place when the desktop is reorganised.
    virtual bool TakesPartInReorganization() const { return GetShellViewKind() != ShellViewKind::imageObject; }
};

// The shell side of a view (null for a view that is not a shell view).
inline CShellView* ShellViewOf(CView* view) { return dynamic_cast<CShellView*>(view); }

// What the frame titles ask of a document beside CDocument (documents of the subsystems derive
// from CDocument and from this; a document without it gives plain titles).
class CShellDocInfo {
public:
    virtual ~CShellDocInfo() = default;
    // The name of the librarian folder the document was opened from; empty when it was not.
    virtual QString LibrarianFolderName() const { return {}; }
    // Program files: opened in the restricted mode.
    virtual bool IsRestrictedMode() const { return false; }
    // Images: width, height and colour depth for the title; false when there is no image.
    virtual bool GetImageTitleInfo(int& /*width*/, int& /*height*/, int& /*bitCount*/) const { return false; }
    // Search results: of the computer search (else of the librarian search).
    virtual bool IsComputerSearch() const { return false; }
};
