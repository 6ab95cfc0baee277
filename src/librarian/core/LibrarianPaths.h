#pragma once
// What the librarian's tree labels mean: item kinds and full paths from the chain of labels, the
// start path, the walk that selects a path in the tree, and the rules for the names typed into
// the tree. Paths use '/'; the librarian root is given without a trailing separator.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv::librarian {

// Tree item kinds.
enum TreeKind : int { kKindNone = 0, kKindTop = 1, kKindRoot = 2, kKindTrash = 3, kKindFolder = 4, kKindLibrary = 5 };

// True when the label ends in ".cul" in any letter case.
bool HasLibraryExtension(std::string_view name);

// True for an entry the tree shows beside the list (a folder or a library): adding, renaming,
// moving or removing one changes the tree.
bool ShownInTree(std::string_view name, bool folder);

// The kind of an item from its depth (0 the top item, 1 the root or Deleted Items) and labels:
// `isTrash` marks the Deleted Items item under the top item.
int KindOfItem(int depth, bool isTrash, std::string_view label);

// The full path of an item from the labels below the root item (empty for the root itself).
std::string PathFromLabels(const std::string& root, const std::vector<std::string>& labelsBelowRoot);

// The components of `path` below `root`; nothing when the path is not inside the root (compared
// by whole components). The root itself gives an empty list.
std::optional<std::vector<std::string>> ComponentsBelowRoot(const std::string& root, const std::string& path);

// The path the bar starts on: the last path, except that one inside Deleted Items gives Media
// Files and an empty one Cursors; a start folder from the command line wins, below the root.
std::string StartPath(const std::string& root, const std::string& lastPath, const std::string& startFolder,
                      const std::string& trashName, const std::string& mediaName, const std::string& cursorsName);

// The tree as SelectPath walks it: nodes are opaque numbers.
struct TreeWalk {
    std::function<std::vector<int>(int node)> children;  // expands the node and lists its children
    std::function<std::string(int node)> label;
    std::function<void(int node)> select;
};

// Selects the root, then each component of `path` below it in turn; a component missing from the
// tree stops the walk on the root. Returns the node selected.
int SelectPath(const std::string& root, int rootNode, const std::string& path, const TreeWalk& tree);

// Names typed into the tree. Each answers nothing when the name is refused.
// A label may not be empty, ".", "..", nor hold '/', '\' or NUL.
bool IsAcceptableLabel(std::string_view name);
// A new folder: trimmed; ".cul" at the end is dropped.
std::optional<std::string> NewFolderName(std::string_view typed);
// A new library: trimmed; ".cul" appended unless present; the first letter upper-cased.
std::optional<std::string> NewLibraryName(std::string_view typed);
// A renamed library (the text as typed, untrimmed).
std::optional<std::string> RenamedLibraryName(std::string_view typed);
// A renamed folder (untrimmed; ".cul" at the end dropped).
std::optional<std::string> RenamedFolderName(std::string_view typed);

// Why a typed name was refused by the rules above (given the same text): a "/" or NUL in it, a
// "\", "." or ".." (for a folder, once ".cul" is dropped), or nothing left once the blanks and
// ".cul" are taken off.
enum class LabelRefusal { kEmpty, kSlash, kBackslash, kDots };
LabelRefusal WhyLabelRefused(std::string_view typed, bool library);

// True when both paths name the same existing file (a change of letter case on a file system that
// ignores case); compared by device and inode.
bool IsSameExistingFile(const std::string& first, const std::string& second);

// Whether the ".ii" texts file of another item (one removed outside the program) has the texts
// name of `to`, which the item at `from` would take over; `from` is empty for a new item.
bool OtherItemTextsAt(const std::string& from, const std::string& to);
// The refusal of `name` for an item (`item`: "renamed item", "new item") that would take over
// `texts`, the texts file of another item.
std::string OtherItemTextsRefusal(std::string_view name, std::string_view texts, std::string_view item);

// Moves a file or folder to a new path that must not exist, or that is the same file; never
// replaces another entry. False on failure.
[[nodiscard]] bool RenameEntry(const std::string& from, const std::string& to);

// Whether `folder` is `ancestor` or lies below it (by whole components).
bool IsSameOrBelow(const std::string& folder, const std::string& ancestor);

}  // namespace orv::librarian
