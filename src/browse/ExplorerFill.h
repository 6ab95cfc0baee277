#pragma once
// Elements of a folder as the thumbnail lists show them: the filters of the folder fill, one
// element per path, and the change lines of a folder watcher applied to a list of elements.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "browse/ExplorerElement.h"

using ExplorerElementList = std::vector<std::unique_ptr<CExplorerElement>>;

struct ExplorerFillOptions {
    bool showFolders = true;        // sub-folders and the "Parent Folder" item
    bool showImageFiles = true;     // images and web pages
    bool showProgramFiles = true;   // programs, libraries, screen savers, controls
    bool librarian = false;         // librarian list: no "Deleted Items" sub-folder; ".ii" read or made
    bool itemTexts = false;         // ".ii" read (librarian search results, listed with their own columns)
    bool trash = false;             // Deleted Items folder: its ".del" entries only
};

// Focused and selected bits kept in m_nSavedState.
enum : int { EXPLORER_STATE_FOCUSED = 1, EXPLORER_STATE_SELECTED = 2 };

// The element of one path (folder, name, size, date, extension, type), or null when the path
// does not exist or the image and program filters leave it out.
std::unique_ptr<CExplorerElement> CreateExplorerElementForPath(const std::string& path,
                                                               const ExplorerFillOptions& options);

// The "Parent Folder" element of a folder; null for "/" (no parent) or an empty folder.
std::unique_ptr<CExplorerElement> CreateParentElement(const std::string& folder);

// Whether the folder fill lists an entry (the name of a file or sub-folder of the folder).
bool IsListedFolderEntry(const std::string& name, bool isFolder, const ExplorerFillOptions& options);

// The folder's elements in the order the folder gives them, the parent item first when asked
// for and shown. A missing folder gives only that parent item. `entryRead`, when given, hears
// the number of folder entries read so far after each one; `openError`, when given, gets the
// reason a folder could not be read (0 when it was read).
ExplorerElementList ReadFolderElements(const std::string& folder, bool addParent, const ExplorerFillOptions& options,
                                       const std::function<void(size_t entries)>& entryRead = {},
                                       int* openError = nullptr);

// Applies change lines ("N", "D" or "M" followed by a name of `folder`) to the elements:
// deleted entries go, modified ones are read again keeping their saved state, new ones are
// appended. Other letters are ignored. False for no lines.
bool ApplyFolderChangeLines(ExplorerElementList& items, const std::string& folder,
                            const std::vector<std::string>& lines, const ExplorerFillOptions& options);

// The same lines one by one: `change` gets the letter, the entry's path and, for "N" and "M",
// the entry read again (null when it is gone or filtered out).
void ForEachFolderChange(const std::string& folder, const std::vector<std::string>& lines,
                         const ExplorerFillOptions& options,
                         const std::function<void(char letter, const std::string& path,
                                                  std::unique_ptr<CExplorerElement> element)>& change);
