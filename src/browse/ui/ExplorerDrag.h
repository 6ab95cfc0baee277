#pragma once
// What a drag of files from a thumbnail list means over each kind of window, and where a drop
// on a folder tree may go. No widgets here: the list asks the window under the cursor and
// fills a probe; these rules decide.

#include <cstdint>
#include <string>

#include "librarian/core/LibrarianPaths.h"
#include "ui/DragRecord.h"

enum class DragSourceKind { explorer, librarian, search };
enum class DropItemKind { none, file, folder, parent };

// Librarian tree node kinds the drag cares about (the kinds the librarian's tree answers).
inline constexpr int kLibTreeTopItem = orv::librarian::kKindTop;
inline constexpr int kLibTreeDeletedItems = orv::librarian::kKindTrash;
inline constexpr int kLibTreeCursorLibrary = orv::librarian::kKindLibrary;

struct DropProbe {
    DragSourceKind source = DragSourceKind::explorer;
    // Answers of the window under the cursor to the identify messages.
    uint32_t fileList = 0, tree = 0, iconList = 0, cursorView = 0, layers = 0, imageView = 0;
    bool targetIsSource = false;    // the list under the cursor is the dragging list
    DropItemKind item = DropItemKind::none;  // item of the list under the cursor
    bool treeNode = false;          // a tree node lies under the cursor
    int librarianSelectedKind = 0;  // kind of the librarian tree's selected node
    int librarianNodeKind = 0;      // kind of the librarian tree node under the cursor
    bool sourceHasFolders = false;  // an explorer source with selected folders
    bool firstSelectedIsFile = false;
    bool libraryWindowList = false; // the cursor list of a cursor library window
    bool ctrl = false;
};

struct DropDecision {
    int state = kDropRefused;     // DropState
    int effect = kEffectMove;     // DropEffect
    int transferSource = kTransferNone;
    bool highlightItem = false;   // the list item under the cursor takes the drop highlight
    bool highlightNode = false;   // the tree node under the cursor takes it
};

DropDecision DecideDrop(const DropProbe& probe);

// A drop on a folder tree node: the folder, or empty when it is refused (too short, missing,
// on a read-only disc, or the folder the source already shows); `why`, when given, gets the
// words that say so.
std::string TreeDropDestination(const std::string& nodePath, const std::string& sourceShownFolder,
                                std::string* why = nullptr);
