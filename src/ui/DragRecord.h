#pragma once
// The program's own drag of items between its windows. The dragging list holds the mouse
// capture, asks the widget under the cursor what it is (identify) and hands the transfer to the
// receiver through one program-wide record. Only one drag exists at a time, so one record
// serves both drags: the file list's (explorer, librarian, search results) and the cursor
// list's; receivers (a cursor library window's ImportFiles, the librarian's AddToLibrarian)
// read it whoever dragged. The row drag of an image project's layers list keeps its state in the
// cursor list's fields (the dragged row in dragSelItems, the target list and row in pDropIconList
// and nDropIconIndex, the marked ones in pPrevDropIconList and nPrevDropIconIndex).

#include <QDropEvent>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <vector>

// Identify messages a drag sends to the widget under the cursor.
enum IdentifyMessage : int {
    VTM_IDENTIFYTREE = 0x50A,        // folder trees
    VTM_IDENTIFYFILELIST = 0x50B,    // thumbnail lists of files
    VTM_IDENTIFYICONLIST = 0x510,    // cursor lists
    VTM_IDENTIFYCURSORVIEW = 0x512,  // cursor editing views
    VTM_IDENTIFYLAYERSLIST = 0x513,  // layers list of an image view
    VTM_IDENTIFYIMAGEVIEW = 0x514,   // image views
};

// Answers; any other widget answers 0.
namespace DropAnswer {
inline constexpr uint32_t kExplorerTree = 0x0AFAFAFA;        // VTM_IDENTIFYTREE
inline constexpr uint32_t kLibrarianTree = 0x0AFAFAFF;       // VTM_IDENTIFYTREE
inline constexpr uint32_t kExplorerList = 0x0BFBFBFB;        // VTM_IDENTIFYFILELIST
inline constexpr uint32_t kLibrarianList = 0x0BFBFBFF;       // VTM_IDENTIFYFILELIST
inline constexpr uint32_t kLibraryCursorList = 0x0BFBFBF0;   // VTM_IDENTIFYICONLIST, cursor library window
inline constexpr uint32_t kProgramCursorList = 0x0BFBFBF1;   // VTM_IDENTIFYICONLIST, program file window
inline constexpr uint32_t kLibrarianCursorList = 0x0BFBFBF2; // VTM_IDENTIFYICONLIST, librarian
inline constexpr uint32_t kCursorView = 0x0BFBFBF3;          // VTM_IDENTIFYCURSORVIEW
inline constexpr uint32_t kLayersList = 0x0BFBFBF4;          // VTM_IDENTIFYLAYERSLIST
inline constexpr uint32_t kImageView = 0x0BFBFBF5;           // VTM_IDENTIFYIMAGEVIEW
}  // namespace DropAnswer

// What a drop means for its receiver (g_nTransferSource). The two drags use their own codes;
// 11 means a different thing in each, so a receiver that cares tells them apart by the source
// (CDragRecord::bFromCursorList).
enum TransferSource : int {
    kTransferNone = -1,
    // The cursor list's drag.
    kTransferCursorsToLibrarianList = 1,    // onto the librarian's cursor list
    kTransferCursorsToLibrarianFolder = 2,  // onto a librarian folder
    kTransferCursorsToLibraryWindow = 4,    // onto a cursor library window's list
    kTransferCursorsToLibrarianFiles = 11,  // onto the librarian's file list
    kTransferCursorsToExplorerList = 12,    // onto an explorer list
    kTransferCursorsToCursorView = 13,      // onto a cursor editing view
    // The file list's drag.
    kTransferFilesToLibrarianCursors = 10,  // onto the librarian's cursor list
    kTransferFilesToLibraryWindow = 11,     // onto a cursor library window's list
    kTransferFilesToLibraryNode = 15,       // onto a cursor library node of the librarian tree
    kTransferFilesToCursorView = 16,        // onto a cursor editing view
    kTransferFilesToImageView = 17,         // onto an image view or its layers list
};

// Drop states of the file list's drag (g_nDropTarget).
enum DropState : int {
    kDropReset = -1,
    kDropRefused = 0,
    kDropExplorerList = 1,
    kDropExplorerTree = 2,
    kDropLibrarianList = 3,
    kDropLibrarianNode = 4,
    kDropCursorViewOrDeleted = 5,  // a cursor view (pDropCursorView set) or Deleted Items
    kDropLibrarianCursors = 6,
    kDropLibraryWindow = 7,
    kDropImageView = 8,
};

// Copy flags of the file list's drag (g_nDropEffect); 0 moves.
enum DropEffect : int {
    kEffectMove = 0,
    kEffectCursorList = 1,
    kEffectForcedCopy = 2,  // the Ctrl key is then ignored
    kEffectCtrlCopy = 0x8000,
};

// A widget a drag can drop on: it answers the identify messages and, for the targets that take
// the transfer themselves (cursor lists, cursor and image views), carries out the drop from the
// record. Scroll areas implement it on themselves; IdentifyWidget also asks the scroll area
// whose viewport is under the cursor.
class CDropTarget {
public:
    virtual ~CDropTarget() = default;
    virtual uint32_t identify(int message) const = 0;
    // Carries out a drop described by g_dragRecord; false when it takes nothing.
    virtual bool ReceiveDrop() { return false; }
};

// The drop target a widget belongs to: itself, or the scroll area whose viewport it is (or lies
// in); null for none.
CDropTarget* DropTargetOf(QWidget* widget);
// The widget of that target (the scroll area rather than its viewport); null for none.
QWidget* DropTargetWidget(QWidget* widget);
// Its answer to a message; 0 for widgets that are no target.
uint32_t IdentifyWidget(QWidget* widget, int message);

// A drop from another program answered with what was done, after doing it: Copy when anything
// was taken (files are copied or read, never taken from their source, whatever the source asked),
// else nothing, so that a source that deletes its file after a Move never loses the only copy.
// While the drag is over the target, the same answer tells what a drop would do.
void AnswerDrop(QDropEvent* event, bool taken);

// The one hand-over record. Pointers are guarded: a window closed during a drag reads as null.
struct CDragRecord {
    // Both drags.
    QPointer<QWidget> pDragSourceList;   // the list that drags (thumbnail or cursor list)
    bool bFromCursorList = false;        // the cursor list's drag
    int nTransferSource = kTransferNone; // TransferSource, -1 or 0 for none
    QPointer<QWidget> pDropIconList;     // cursor list under the cursor (cursor list: g_pDropTargetList)
    int nDropIconIndex = -1;             // its item under the cursor (g_nDropTargetItem)
    QPointer<QWidget> pPrevDropIconList; // the list and item that show the drop mark now
    int nPrevDropIconIndex = -1;         // (g_pLastDropTargetList, g_nLastDropTargetItem)
    QPointer<QWidget> pDropCursorView;   // the cursor view that receives an image
    QPersistentModelIndex hDropTreeItem; // the tree node under the cursor
    QPersistentModelIndex hDropHiliteItem;   // the node showing the drop highlight
    QPersistentModelIndex hLastDropTreeItem; // cursor list: the node shown highlighted

    // The file list's drag.
    int nDragCount = 0;                  // dragged items (the parent-folder item not counted)
    int nDropTarget = kDropRefused;      // DropState
    int nDropEffect = kEffectMove;       // DropEffect; not 0 copies
    QPointer<QWidget> pDropList;         // list with the drop highlight, or the list handed over
    int nDropHiliteItem = -1;
    int nDropItem = -1;
    QPointer<QWidget> pDropTree;         // tree showing the drop highlight
    bool bIconListDrop = false;          // a cursor list is the target
    QString strDropFilePath;             // first dragged file, for the cursor and image views
    QPointer<QWidget> pDropImageView;
    QString strDropLibraryPath;          // library file of a librarian tree node
    QStringList dragFiles;               // paths of the dragged files, for the receivers

    // The cursor list's drag.
    int nDragState = 0;                  // 0 idle, 1 armed, 2 dragging
    QPoint ptDragStart;                  // press point, source client pixels
    QPoint ptDragCursor;                 // last move, screen pixels
    std::vector<int> dragSelItems;       // selection snapshot taken at the press
    bool bCtrlClickSelected = false;
    bool bDragCopy = false;
    bool bDropAllowed = false;
    int nDropLibrarianItem = -1;         // item of the librarian's cursor list under the cursor
    int nLastDropLibrarianItem = -1;
    QPointer<QWidget> pDropExplorerList; // explorer list target
    QString strTransferName;             // a name for the receiver (document title)
    QString strLastLibraryName;          // last library name typed in the add/export dialogs

    // Auto-scroll, shared by every list: ticks spent over the same widget.
    int nAutoScrollTicks = 0;
    QPointer<QWidget> pAutoScrollWnd;

    bool IsCopy() const { return nDropEffect != kEffectMove; }
    // After a hand-over to a cursor list or view: no transfer, no target, no mark.
    void ResetHandOver();
};

extern CDragRecord g_dragRecord;

// Counts one auto-scroll tick over the widget under the cursor: the count restarts on another
// widget. True once the cursor rested there for more than 10 ticks.
bool AutoScrollTick(QWidget* underCursor);
// Scroll direction for a point in a target's client area: -1 within the first 10 pixels of the
// axis, +1 within the last 10, else 0.
int AutoScrollDirection(int position, int extent);
// Scrolls a folder tree a line, or a cursor list a column on even ticks, when the cursor rests
// near the edge that leads on.
void AutoScrollDropTarget(QWidget* target, const QPoint& globalPos, int ticks);
