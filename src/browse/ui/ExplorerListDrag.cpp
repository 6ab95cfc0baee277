// The thumbnail list's own drag of its selected items: the list holds the mouse, asks the widget
// under the cursor what it is at every move, highlights the folder item or tree node under it,
// and on release hands the files to the target's owner. Ctrl copies; some targets always copy.

#include <QApplication>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTreeView>

#include "settings/AppGlobals.h"
#include "app/LibrarianBarBase.h"
#include "app/MainFrame.h"
#include "browse/ui/ExplorerListCtrl.h"
#include "browse/ui/ExplorerTreeCtrl.h"
#include "platform/QtConvert.h"
#include "ui/AppCursors.h"
#include "ui/MessageBox.h"

namespace {

// Period of the timer BeginDrag starts, about 14 ticks a second; each tick lets timerEvent try one
// scroll step while the mouse rests.
constexpr int kDragTimerMs = 70;

// Null while there is no main frame, so callers test the result before they use it.
CLibrarianBarBase* DragLibrarianBar() { return g_pMainFrame ? g_pMainFrame->LibrarianBar() : nullptr; }

// Makes the window of a target view the active one (a view inside a document window).
void ActivateTargetWindow(QWidget* target) {
    // The search starts at the target itself and ends at the first document window found; a target
    // outside any document window leaves the active window as it is.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
            if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
            return;
        }
    }
}

// Takes the highlight off the tree noted in the drag record. An explorer tree is unpainted
// directly, another kind of tree through the librarian bar.
void ClearTreeHighlight() {
    CDragRecord& r = g_dragRecord;
    if (auto* tree = dynamic_cast<CExplorerTreeCtrl*>(r.pDropTree.data())) tree->SetDropHighlight({});
    else if (CLibrarianBarBase* bar = DragLibrarianBar(); bar && r.pDropTree) bar->SetTreeDropHighlight({});
    // The node must be forgotten along with its paint: DragMove paints a node only when it differs
    // from hDropHiliteItem, so a stale value would leave it unpainted when the cursor comes back
    // to it.
    r.pDropTree = nullptr;
    r.hDropHiliteItem = QPersistentModelIndex();
}

// Unlike its tree counterpart this keeps pDropList, because DragDrop still reads the target list
// from it after EndDrag has cleared the highlights.
void ClearListHighlight() {
    CDragRecord& r = g_dragRecord;
    if (auto* list = dynamic_cast<CExplorerListCtrl*>(r.pDropList.data())) list->SetDropHighlight(-1);
    r.nDropHiliteItem = -1;
}

// Tells DecideDrop what lies under the cursor. Row -1 (empty space) gives none, and the parent
// item is tested before IsFolder so that it is reported as its own kind.
DropItemKind ItemKindAt(const CExplorerListCtrl& list, int row) {
    const CExplorerElement* e = row >= 0 ? list.Model()->Element(row) : nullptr;
    if (!e) return DropItemKind::none;
    if (e->IsParentItem()) return DropItemKind::parent;
    return e->IsFolder() ? DropItemKind::folder : DropItemKind::file;
}

// Source and target list may be in different view modes, so the point is mapped with the current
// view of the list passed in, as ItemFromPoint expects.
QPoint ViewportPoint(const CExplorerListCtrl& list, const QPoint& globalPos) {
    return list.CurrentView()->viewport()->mapFromGlobal(globalPos);
}

}  // namespace

// Answers a dragging list that probes this one. 0 means "no file list", so a search results list
// can be dragged from but never becomes the target list of a drop.
uint32_t CExplorerListCtrl::identify(int message) const {
    if (message != VTM_IDENTIFYFILELIST || !m_pOwner) return 0;
    switch (m_pOwner->ListOwnerKind()) {
        case DragSourceKind::explorer: return DropAnswer::kExplorerList;
        case DragSourceKind::librarian: return DropAnswer::kLibrarianList;
        case DragSourceKind::search: return 0;
    }
    return 0;
}

// Both views share one model, so the row means the same in every mode. In the details view any
// column of a row yields that row.
int CExplorerListCtrl::ItemFromPoint(const QPoint& viewportPoint) const {
    const QModelIndex index = CurrentView()->indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

void CExplorerListCtrl::SetDropHighlight(int row) {
    // DragMove calls this at every mouse move; without the test each move inside one item would
    // repaint it.
    if (row == m_nDropHighlightRow) return;
    m_nDropHighlightRow = row;
    m_pModel->SetDropHighlight(row);
}

std::vector<std::string> CExplorerListCtrl::SelectedPaths() const {
    std::vector<std::string> paths;
    for (int row : SelectedRows())
        if (const CExplorerElement* e = m_pModel->Element(row); e && !e->IsParentItem()) paths.push_back(e->m_strPath);
    return paths;
}

// Starts a drag if the selection holds anything besides the parent item. On false neither the drag
// record nor the mouse has been touched; on true the record's targets and highlights from an
// earlier drag are reset, ready for the first DragMove.
bool CExplorerListCtrl::BeginDrag() {
    // A drag is no click on a name: no rename follows it.
    m_bRenameClick = false;
    m_pRenameTimer->stop();
    if (m_fill.trash) return false;  // items of the trash stay where they are
    int count = 0;
    // The count picks the single or the many cursor in ShowDragCursor, so the parent item must not
    // add to it: parent plus one file gives 1, the parent alone gives 0 and no drag.
    for (int row : SelectedRows())
        if (const CExplorerElement* e = m_pModel->Element(row); e && !e->IsParentItem()) ++count;
    if (count == 0) return false;
    CDragRecord& r = g_dragRecord;
    r.nDragCount = count;
    r.pDragSourceList = this;
    r.bFromCursorList = false;
    r.hDropHiliteItem = QPersistentModelIndex();
    r.hDropTreeItem = QPersistentModelIndex();
    r.nDropHiliteItem = -1;
    r.pDropList = nullptr;
    r.pDropTree = nullptr;
    r.nDropTarget = kDropRefused;
    r.dragFiles.clear();
    m_bDragging = true;
    // Grabbing brings mouse events to this viewport even while the cursor is over other windows.
    // The widget is remembered so that EndDrag releases the same one should the shown view change
    // meanwhile.
    m_pGrabber = CurrentView()->viewport();
    m_pGrabber->grabMouse();
    m_nDragTimer = startTimer(kDragTimerMs);
    return true;
}

// Gathers what is under the cursor into a DropProbe, lets DecideDrop judge it and writes the
// outcome to g_dragRecord, from which ShowDragCursor and DragDrop work. It also runs right after
// BeginDrag, so the record holds a decision even if the button is released without another move.
void CExplorerListCtrl::DragMove(const QPoint& globalPos, bool ctrl) {
    CDragRecord& r = g_dragRecord;
    r.nDropTarget = kDropRefused;
    r.pDropIconList = nullptr;
    r.nDropIconIndex = -1;
    // The grab sends all events to the source viewport, so the widget below has to be looked up by
    // its screen position.
    QWidget* under = QApplication::widgetAt(globalPos);
    QWidget* target = DropTargetWidget(under);

    DropProbe probe;
    probe.source = m_pOwner ? m_pOwner->ListOwnerKind() : DragSourceKind::explorer;
    probe.ctrl = ctrl;
    probe.sourceHasFolders = m_pOwner && m_pOwner->SelectedFolderCount() > 0;
    const std::vector<int> rows = SelectedRows();
    // The first selected item that is not the parent stands for the whole drag. With the parent at
    // row 0, a file at row 2 and a folder at row 5, the file's path is noted; were the folder
    // first, the path would be empty.
    for (int row : rows) {
        const CExplorerElement* e = m_pModel->Element(row);
        if (!e || e->IsParentItem()) continue;
        probe.firstSelectedIsFile = e->IsFile();
        r.strDropFilePath = e->IsFile() ? orv::ToQString(e->m_strPath) : QString();
        break;
    }
    CExplorerListCtrl* targetList = nullptr;
    auto* targetTree = qobject_cast<QTreeView*>(target);
    CLibrarianBarBase* bar = DragLibrarianBar();
    int item = -1;
    QModelIndex node;
    if (target) {
        probe.fileList = IdentifyWidget(target, VTM_IDENTIFYFILELIST);
        probe.tree = IdentifyWidget(target, VTM_IDENTIFYTREE);
        probe.iconList = IdentifyWidget(target, VTM_IDENTIFYICONLIST);
        probe.cursorView = IdentifyWidget(target, VTM_IDENTIFYCURSORVIEW);
        probe.layers = IdentifyWidget(target, VTM_IDENTIFYLAYERSLIST);
        probe.imageView = IdentifyWidget(target, VTM_IDENTIFYIMAGEVIEW);
        probe.libraryWindowList = probe.iconList == DropAnswer::kLibraryCursorList;
        if (probe.fileList) {
            targetList = dynamic_cast<CExplorerListCtrl*>(target);
            if (targetList) {
                item = targetList->ItemFromPoint(ViewportPoint(*targetList, globalPos));
                probe.item = ItemKindAt(*targetList, item);
                probe.targetIsSource = targetList == this;
            }
        }
        if (probe.tree && targetTree) {
            node = targetTree->indexAt(targetTree->viewport()->mapFromGlobal(globalPos));
            probe.treeNode = node.isValid();
            // The bar knows the kinds of librarian nodes only, so it is asked only when the tree
            // has identified itself as the librarian's.
            if (bar && probe.tree == DropAnswer::kLibrarianTree) probe.librarianNodeKind = bar->GetTreeItemKind(node);
        }
        if (bar && probe.fileList == DropAnswer::kLibrarianList) probe.librarianSelectedKind = bar->GetSelectedItemKind();
    }
    // A widget may answer as a file list without being a CExplorerListCtrl. Dropping its answer
    // here guarantees that targetList is not null in the highlight branch below.
    if (probe.fileList && !targetList) probe.fileList = 0;
    if (probe.fileList == DropAnswer::kLibrarianList && !bar) probe.fileList = 0;
    const DropDecision d = DecideDrop(probe);
    r.nDropTarget = d.state;
    r.nDropEffect = d.effect;
    // With kTransferNone the record keeps the transfer source it had.
    if (d.transferSource != kTransferNone) r.nTransferSource = d.transferSource;

    // Highlights follow the place under the cursor.
    if (probe.fileList) {
        ClearTreeHighlight();
        r.nDropItem = item;
        // This must come before pDropList changes, since ClearListHighlight unpaints the list
        // named there. Going from row 4 of one list to row 4 of another, the row test below would
        // see no difference, and the first list would stay painted.
        if (r.pDropList != targetList) ClearListHighlight();
        r.pDropList = targetList;
        if (item != r.nDropHiliteItem) ClearListHighlight();
        if (d.highlightItem) {
            targetList->SetDropHighlight(item);
            r.nDropHiliteItem = item;
        }
    } else if (probe.tree) {
        ClearListHighlight();
        r.hDropTreeItem = node;
        // On an unchanged node nothing is repainted. On a new one the old highlight goes first,
        // because ClearTreeHighlight also empties the two fields that are set next.
        if (QPersistentModelIndex(node) != r.hDropHiliteItem) {
            ClearTreeHighlight();
            if (d.highlightNode) {
                r.pDropTree = targetTree;
                r.hDropHiliteItem = node;
                if (auto* tree = dynamic_cast<CExplorerTreeCtrl*>(targetTree)) tree->SetDropHighlight(node);
                else if (bar) bar->SetTreeDropHighlight(node);
            }
        }
        // The node can stay the same while the decision about it changes, so a highlight no longer
        // wanted is removed here. pDropTree is then null as well, and DragDrop finds no explorer
        // tree.
        if (!d.highlightNode) ClearTreeHighlight();
    } else {
        ClearTreeHighlight();
        ClearListHighlight();
    }
    if (d.state == kDropCursorViewOrDeleted && probe.cursorView) {
        r.pDropCursorView = target;
        ActivateTargetWindow(target);
    } else if (d.state == kDropImageView) {
        r.pDropImageView = target;
        ActivateTargetWindow(target);
    } else if (d.state == kDropLibrarianCursors || d.state == kDropLibraryWindow) {
        r.bIconListDrop = true;
        r.pDropIconList = target;
        r.nDropIconIndex = -1;
        // Notes the position in the icon list for the receiver; -1 stands for empty space.
        if (auto* view = qobject_cast<QAbstractItemView*>(target)) {
            const QModelIndex at = view->indexAt(view->viewport()->mapFromGlobal(globalPos));
            r.nDropIconIndex = at.isValid() ? at.row() : -1;
        }
        // For these targets pDropList names the list the files come from, not the one under the
        // cursor; DragDrop does the same before adding to a library node.
        r.pDropList = this;
    }
    ShowDragCursor();
}

// Shows the decision in the record as a cursor, set on the widget that holds the mouse. Accepted
// targets have values above kDropRefused; for the others any highlight DragMove has just painted
// is taken off again.
void CExplorerListCtrl::ShowDragCursor() {
    if (!m_pGrabber) return;
    const CDragRecord& r = g_dragRecord;
    QCursor cursor;
    if (r.nDropTarget <= kDropRefused) {
        ClearTreeHighlight();
        ClearListHighlight();
        cursor = GetStdCursorNo();
    } else if (r.nDragCount == 1) {
        cursor = r.IsCopy() ? GetDragCopyCursor() : GetDragMoveCursor();
    } else {
        cursor = r.IsCopy() ? GetDragCopyManyCursor() : GetDragMoveManyCursor();
    }
    m_pGrabber->setCursor(cursor);
}

// Gives back the mouse, cursor and timer and removes the highlights. The decision, effect and
// target list stay in the record, since DragDrop reads them afterwards.
void CExplorerListCtrl::EndDrag() {
    if (m_pGrabber) {
        m_pGrabber->releaseMouse();
        m_pGrabber->unsetCursor();
    }
    m_pGrabber = nullptr;
    m_bDragging = false;
    if (m_nDragTimer) killTimer(m_nDragTimer);
    m_nDragTimer = 0;
    ClearTreeHighlight();
    ClearListHighlight();
}

// Carries out the last decision. The drag is ended first, so the mouse is free before files are
// copied or a message box opens; then the record tells the target and whether to copy.
void CExplorerListCtrl::DragDrop() {
    CDragRecord& r = g_dragRecord;
    QWidget* const dropTree = r.pDropTree;  // ending the drag removes its highlight
    EndDrag();
    const bool copy = r.IsCopy();
    const DragSourceKind source = m_pOwner ? m_pOwner->ListOwnerKind() : DragSourceKind::explorer;
    CLibrarianBarBase* bar = DragLibrarianBar();
    r.dragFiles.clear();
    for (const std::string& path : SelectedPaths()) r.dragFiles.push_back(orv::ToQString(path));
    const std::string shown = m_pOwner ? m_pOwner->GetListOwnerFolder() : std::string();

    // The files are transferred by the side they come from: the bar for a librarian list,
    // otherwise this list's owner. Search results are copied even without Ctrl.
    auto handToSource = [&](const std::string& folder, bool renameOnCollision) {
        if (source == DragSourceKind::librarian) {
            if (bar) bar->TransferSelectedItems(orv::ToQString(folder), copy, true);
        } else if (m_pOwner) {
            m_pOwner->CopySelectionToFolder(folder, copy || source == DragSourceKind::search, renameOnCollision);
        }
    };
    switch (r.nDropTarget) {
        case kDropExplorerList:
        case kDropLibrarianList: {
            auto* list = dynamic_cast<CExplorerListCtrl*>(r.pDropList.data());
            if (!list) break;
            const CExplorerElement* e = r.nDropItem >= 0 ? list->Model()->Element(r.nDropItem) : nullptr;
            // A folder or the parent item under the cursor receives the files itself; released on
            // a file or on empty space, they go to the folder the target list shows.
            const std::string folder = e && !e->IsFile() ? e->m_strPath : list->m_strCurrentFolder;
            if (source == DragSourceKind::search && r.nDropTarget != kDropExplorerList) break;
            // Only a drop from an explorer list onto an explorer list passes false for renaming on
            // collision.
            handToSource(folder, r.nDropTarget == kDropLibrarianList || source != DragSourceKind::explorer);
            // The target's owner has to look at its folder too; this list's own owner is told at
            // the end of the method.
            if (list != this && list->m_pOwner) list->m_pOwner->OnFilesAdded();
            break;
        }
        case kDropExplorerTree: {
            auto* tree = dynamic_cast<CExplorerTreeCtrl*>(dropTree);
            const QModelIndex node = r.hDropTreeItem;
            if (!tree || !node.isValid()) break;
            std::string why;
            // The shown folder is passed for explorer lists only, because other sources have no
            // single folder the files come from. An empty result is a refusal, with its reason in
            // why.
            const std::string folder = TreeDropDestination(orv::ToStdString(node.data(CExplorerTreeCtrl::PathRole).toString()),
                                                           source == DragSourceKind::explorer ? shown : std::string(), &why);
            if (folder.empty()) {
                AfxMessageBox(orv::ToQString(why), MB_ICONHAND);
                break;
            }
            handToSource(folder, source != DragSourceKind::explorer);
            break;
        }
        case kDropLibrarianNode: {
            if (!bar) break;
            const QModelIndex node = r.hDropTreeItem;
            const QString path = bar->GetTreeItemPath(node);
            // A cursor library that is not a directory cannot take files by a folder copy, so they
            // are added to it instead. AddToLibrarian has no parameters: the source kind, library
            // path and list must be in the record before the call.
            if (!QFileInfo(path).isDir() && bar->GetTreeItemKind(node) == kLibTreeCursorLibrary) {
                r.nTransferSource = kTransferFilesToLibraryNode;
                r.strDropLibraryPath = path;
                r.pDropList = this;
                bar->AddToLibrarian();
                break;
            }
            std::string why;
            const std::string folder =
                TreeDropDestination(orv::ToStdString(path), source == DragSourceKind::explorer ? shown : std::string(), &why);
            if (folder.empty()) {
                AfxMessageBox(orv::ToQString(why), MB_ICONHAND);
                break;
            }
            handToSource(folder, true);
            break;
        }
        case kDropCursorViewOrDeleted:
            if (r.pDropCursorView) {
                // The view gets the focus only when it accepted the drop. If the first dragged
                // item is a folder, strDropFilePath is empty and nothing is handed over.
                if (auto* view = DropTargetOf(r.pDropCursorView); view && !r.strDropFilePath.isEmpty() && view->ReceiveDrop())
                    r.pDropCursorView->setFocus();
            } else if (bar) {
                bar->DeleteSelectedItems();
            }
            r.ResetHandOver();
            break;
        case kDropLibrarianCursors:
            if (bar) bar->AddToLibrarian();
            break;
        case kDropLibraryWindow:
            if (CDropTarget* list = DropTargetOf(r.pDropIconList)) list->ReceiveDrop();
            r.pDropIconList = nullptr;
            r.nDropIconIndex = -1;
            break;
        case kDropImageView:
            if (auto* view = DropTargetOf(r.pDropImageView); view && !r.strDropFilePath.isEmpty() && view->ReceiveDrop())
                r.pDropImageView->setFocus();
            r.ResetHandOver();
            break;
        default:
            break;
    }
    // Reached after refused drops as well, since each break leaves only the switch. A move may
    // have taken files out of the shown folder, so the owner looks again.
    if (m_pOwner) m_pOwner->OnFilesAdded();
}

// Turns the view's mouse and key events into a drag; true means the event has been dealt with
// here. A press remembers its row, a move beyond the start distance begins the drag, and a release
// drops the files or settles the selection.
bool CExplorerListCtrl::FilterDragEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // -1 means that no drag can start from this press, which holds for other buttons and
            // for empty space.
            m_nPressRow = -1;
            if (e->button() != Qt::LeftButton) return false;
            m_pressPoint = e->position().toPoint();
            m_nPressRow = ItemFromPoint(m_pressPoint);
            // A press on a selection keeps it for dragging; the release without a drag decides.
            m_bPressOnSelection = m_nPressRow >= 0 && e->modifiers() == Qt::NoModifier &&
                                  m_pSelection->isRowSelected(m_nPressRow, {}) && SelectedRows().size() > 1;
            if (m_bPressOnSelection) {
                // Only the current item moves; the selection stays whole. With five rows selected,
                // a plain press let through to the view would reduce them to one before the drag
                // could start. As the view misses this press, the focus is set by hand.
                m_pSelection->setCurrentIndex(m_pModel->index(m_nPressRow, 0), QItemSelectionModel::NoUpdate);
                CurrentView()->setFocus();
                return true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint global = e->globalPosition().toPoint();
            if (m_bDragging) {
                DragMove(global, e->modifiers() & Qt::ControlModifier);
                return true;
            }
            if (!(e->buttons() & Qt::LeftButton) || m_nPressRow < 0) return false;
            // Small moves are swallowed so that the view does not start selecting by dragging. A
            // move of 3 right and 4 down counts as 7, which is below Qt's default distance of 10.
            if ((e->position().toPoint() - m_pressPoint).manhattanLength() < QApplication::startDragDistance()) return true;
            // The press is used up, so a drag that BeginDrag refuses is not tried again at every
            // further move.
            m_nPressRow = -1;
            if (BeginDrag()) {
                DragMove(global, e->modifiers() & Qt::ControlModifier);
                return true;
            }
            return false;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (m_bDragging && e->button() == Qt::LeftButton) {
                m_nPressRow = -1;
                DragDrop();
                return true;
            }
            // No drag followed the press on a multiple selection, so it was a plain click after
            // all and now selects its row.
            if (m_bPressOnSelection && m_nPressRow >= 0) {
                SelectRow(m_nPressRow, true);
                m_bPressOnSelection = false;
                m_nPressRow = -1;
                return true;
            }
            m_nPressRow = -1;
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* e = static_cast<QKeyEvent*>(event);
            // A forced copy ignores Ctrl. Otherwise pressing it over an accepted target turns a
            // move into a copy without any mouse move; the next DragMove decides again from the
            // modifiers.
            if (!m_bDragging || e->key() != Qt::Key_Control || g_dragRecord.nDropEffect == kEffectForcedCopy) return false;
            // The copy or move choice follows the key at once.
            if (g_dragRecord.nDropTarget > kDropRefused)
                g_dragRecord.nDropEffect = event->type() == QEvent::KeyPress ? kEffectCtrlCopy : kEffectMove;
            ShowDragCursor();
            return false;
        }
        default:
            return false;
    }
}

// Handles the drag timer and leaves other timers to QWidget. A resting mouse sends no moves, so
// the cursor position is read at each tick.
void CExplorerListCtrl::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_nDragTimer || !m_bDragging) {
        QWidget::timerEvent(event);
        return;
    }
    const QPoint global = QCursor::pos();
    QWidget* target = DropTargetWidget(QApplication::widgetAt(global));
    // The order of the test matters: AutoScrollTick is called at every tick, even over no target,
    // and the null check only guards the scrolling.
    if (AutoScrollTick(target) && target) AutoScrollDropTarget(target, global, g_dragRecord.nAutoScrollTicks);
}
