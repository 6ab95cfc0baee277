/*
 * Decides what a drag would do over the target under it, and checks the folder a tree drop would
 * go to. DecideDrop works from the probe alone: it starts with the effect Ctrl asks for, then the
 * first target that answers may change the state, effect, highlight and transfer source.
 * TreeDropDestination does look at the disk, and returns either a usable path or an empty string
 * with the reason. The two share no state.
 */
#include "browse/ui/ExplorerDrag.h"

#include <QStorageInfo>

#include "platform/QtConvert.h"
#include "platform/core/StringTable.h"
#include "util/FileUtils.h"
#include "util/Texts.h"

namespace {

bool IsListItemFolder(DropItemKind item) { return item == DropItemKind::folder || item == DropItemKind::parent; }

// Steps shared by the explorer's list and the librarian's: a folder item is highlighted; a
// file or empty space means the shown folder of another list and nothing in the source itself.
void DecideListItem(const DropProbe& p, DropDecision& d) {
    // A folder item counts even in the source's own list. Callers set d.state before this call,
    // since a refusal here has to overwrite it.
    if (IsListItemFolder(p.item)) d.highlightItem = true;
    else if (p.targetIsSource) d.state = kDropRefused;
}

// Stops at one character, so "/" stays the root while "/a/b//" becomes "/a/b".
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

DropDecision DecideDrop(const DropProbe& p) {
    DropDecision d;
    // This choice lasts only where no branch below replaces it, as in a drag from the explorer to
    // its own list or tree.
    d.effect = p.ctrl ? kEffectCtrlCopy : kEffectMove;
    const bool fromLibrarian = p.source == DragSourceKind::librarian;
    const bool fromSearch = p.source == DragSourceKind::search;
    const bool folderRule = p.source == DragSourceKind::explorer && p.sourceHasFolders;
    if (p.fileList == DropAnswer::kExplorerList) {
        d.state = kDropExplorerList;
        if (fromLibrarian || fromSearch) d.effect = kEffectForcedCopy;
        DecideListItem(p, d);
    } else if (p.tree == DropAnswer::kExplorerTree) {
        if (p.treeNode) {
            d.state = kDropExplorerTree;
            if (fromLibrarian || fromSearch) d.effect = kEffectForcedCopy;
            d.highlightNode = true;
        }
    } else if (p.fileList == DropAnswer::kLibrarianList) {
        // For these cases the state keeps its initial value, and the effect is a move even with
        // Ctrl held.
        if (fromSearch || p.librarianSelectedKind == kLibTreeTopItem || p.librarianSelectedKind == kLibTreeDeletedItems) {
            d.effect = kEffectMove;
        } else {
            d.state = kDropLibrarianList;
            if (!fromLibrarian) d.effect = kEffectForcedCopy;
            DecideListItem(p, d);
            // Folders are not dragged into the librarian.
            if (folderRule) d.state = kDropRefused;
        }
    } else if (p.tree == DropAnswer::kLibrarianTree) {
        if (p.treeNode) {
            const int kind = p.librarianNodeKind;
            // Must come before the next test, which catches the same node for the other sources.
            if (kind == kLibTreeDeletedItems && fromLibrarian) {
                d.state = kDropCursorViewOrDeleted;
                d.effect = kEffectMove;
            } else if (fromSearch || kind == kLibTreeTopItem || kind == kLibTreeDeletedItems) {
                d.effect = kEffectMove;
            } else {
                d.state = kDropLibrarianNode;
                if (!fromLibrarian) d.effect = kEffectForcedCopy;
            }
            // The refusal overrides the state set above, and the highlight is worked out last so
            // that it follows the final state.
            if (folderRule) d.state = kDropRefused;
            d.highlightNode = d.state != kDropRefused;
        }
    } else if (p.cursorView == DropAnswer::kCursorView) {
        if (p.firstSelectedIsFile) {
            d.state = kDropCursorViewOrDeleted;
            d.transferSource = kTransferFilesToCursorView;
        }
    } else if (p.layers == DropAnswer::kLayersList || p.imageView == DropAnswer::kImageView) {
        if (p.firstSelectedIsFile) {
            d.state = kDropImageView;
            d.transferSource = kTransferFilesToImageView;
        }
    } else if (p.iconList == DropAnswer::kLibrarianCursorList) {
        // Unlike the two views above, this list and the library window do not ask whether the
        // first selected item is a file, and their effect ignores Ctrl.
        d.state = kDropLibrarianCursors;
        d.effect = kEffectCursorList;
        d.transferSource = kTransferFilesToLibrarianCursors;
    } else if (p.libraryWindowList) {
        d.state = kDropLibraryWindow;
        d.effect = kEffectCursorList;
        d.transferSource = kTransferFilesToLibraryWindow;
    }
    return d;
}

// An empty result means refused; `why` may be null, otherwise it receives the message naming the
// folder.
std::string TreeDropDestination(const std::string& nodePath, const std::string& sourceShownFolder, std::string* why) {
    const std::string folder = WithoutTrailingSlash(nodePath);
    const auto refuse = [&](uint32_t id) {
        if (why) *why = orv::FormatText(orv::LoadString(id), {folder});
        return std::string();
    };
    // Of the paths shorter than two characters only "/" passes; an empty one is refused here.
    if (folder.size() < 2 && folder != "/") return refuse(62614);
    if (!DirectoryExists(folder)) return refuse(62614);
    // Discs take nothing: the stand-in of the drive-type test.
    const QByteArray type = QStorageInfo(orv::ToQString(folder)).fileSystemType();
    if (type == "iso9660" || type == "udf") return refuse(62782);
    // Both sides lose their trailing slashes first, so "/a/b/" and "/a/b" count as the same
    // folder. An empty source folder skips the test.
    if (!sourceShownFolder.empty() && WithoutTrailingSlash(sourceShownFolder) == folder) return refuse(62783);
    return folder;
}
