/*
 * Turns tree labels into paths and back, and applies the rules for typed names. Path comparisons
 * split both sides into components, so repeated or trailing slashes do not matter but letter case
 * does. The four typed-name functions share one rule for libraries and one for folders, differing
 * only in whether blanks are trimmed first; WhyLabelRefused explains a refusal afterwards.
 * Renaming is the one operation here that changes the disk, and OtherItemTextsAt lets a caller
 * check beforehand for a texts file that the new name would take over.
 */
#include "librarian/core/LibrarianPaths.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>

#include "browse/ExplorerElement.h"
#include "browse/ExplorerFileOps.h"
#include "platform/core/PathMoves.h"
#include "util/FileUtils.h"

namespace orv::librarian {

namespace {
constexpr std::string_view kLibraryExt = ".cul";

bool EndsWithNoCase(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    const std::string_view end = text.substr(text.size() - tail.size());
    for (size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(end[i])) != std::tolower(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

std::string TrimBlanks(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return std::string(text.substr(first, last - first));
}

// A lone "/" is kept, so the file system root does not turn into an empty path.
std::string StripSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Empty components are skipped: "/a//b/" gives "a" and "b", and "/" gives an empty list.
std::vector<std::string> SplitComponents(std::string_view path) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string_view::npos) next = path.size();
        if (next > pos) parts.emplace_back(path.substr(pos, next - pos));
        pos = next + 1;
    }
    return parts;
}

std::optional<std::string> LibraryNameRule(std::string name) {
    // The extension is added before the checks, so blank input becomes ".cul" and is caught below
    // by its length.
    if (!HasLibraryExtension(name)) name += kLibraryExt;
    // Only a plain ASCII first letter changes; other scripts keep their bytes.
    if (!name.empty() && static_cast<unsigned char>(name[0]) < 0x80)
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if (name.size() == kLibraryExt.size() || !IsAcceptableLabel(name)) return std::nullopt;
    return name;
}

std::optional<std::string> FolderNameRule(std::string name) {
    // Only one extension is dropped: "a.cul.cul" becomes "a.cul", while ".cul" alone becomes empty
    // and is refused.
    if (HasLibraryExtension(name)) name.resize(name.size() - kLibraryExt.size());
    if (!IsAcceptableLabel(name)) return std::nullopt;
    return name;
}
}  // namespace

bool HasLibraryExtension(std::string_view name) { return EndsWithNoCase(name, kLibraryExt); }

bool ShownInTree(std::string_view name, bool folder) { return folder || HasLibraryExtension(name); }

int KindOfItem(int depth, bool isTrash, std::string_view label) {
    if (depth <= 0) return kKindTop;
    // At depth 1 the label is not looked at, so a root whose name ends in ".cul" is still the
    // root.
    if (depth == 1) return isTrash ? kKindTrash : kKindRoot;
    return HasLibraryExtension(label) ? kKindLibrary : kKindFolder;
}

std::string PathFromLabels(const std::string& root, const std::vector<std::string>& labelsBelowRoot) {
    std::string path = StripSlashes(root);
    for (const std::string& label : labelsBelowRoot) path += '/' + label;
    return path;
}

std::optional<std::vector<std::string>> ComponentsBelowRoot(const std::string& root, const std::string& path) {
    const std::vector<std::string> rootParts = SplitComponents(root);
    std::vector<std::string> parts = SplitComponents(path);
    if (parts.size() < rootParts.size()) return std::nullopt;
    // Whole components are compared, so with root "/data/lib" the path "/data/library" is outside,
    // while "/data/lib/A/b.cul" gives "A" and "b.cul".
    for (size_t i = 0; i < rootParts.size(); ++i)
        if (parts[i] != rootParts[i]) return std::nullopt;
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(rootParts.size()));
    return parts;
}

std::string StartPath(const std::string& root, const std::string& lastPath, const std::string& startFolder,
                      const std::string& trashName, const std::string& mediaName, const std::string& cursorsName) {
    const std::string r = StripSlashes(root);
    std::string path = lastPath;
    // An empty last path is not below the trash, so it passes this test and gets the cursors
    // folder on the next line.
    if (IsSameOrBelow(path, r + '/' + trashName)) path = r + '/' + mediaName;
    if (path.empty()) path = r + '/' + cursorsName;
    // Tested last so that it overrides both defaults. Leading slashes of either kind are removed,
    // which keeps "/Images" relative to the root.
    if (!startFolder.empty()) {
        std::string folder = startFolder;
        while (!folder.empty() && (folder.front() == '/' || folder.front() == '\\')) folder.erase(folder.begin());
        path = r + '/' + folder;
    }
    return path;
}

int SelectPath(const std::string& root, int rootNode, const std::string& path, const TreeWalk& tree) {
    // Selected before the walk, so each early return below leaves the root selected and matches
    // the returned node.
    tree.select(rootNode);
    const std::optional<std::vector<std::string>> parts = ComponentsBelowRoot(root, path);
    if (!parts) return rootNode;
    int node = rootNode;
    for (size_t i = 0; i < parts->size(); ++i) {
        const std::vector<int> children = tree.children(node);
        // A childless node below the root ends the walk but stays the result: for "A/x" with A
        // empty, A is selected. If A has children but no "x", the root is the result.
        if (children.empty() && node != rootNode) break;  // cannot go deeper: it stays selected
        int found = -1;
        for (int child : children)
            if (tree.label(child) == (*parts)[i]) {
                found = child;
                break;
            }
        if (found < 0) return rootNode;  // the path leaves the tree: the root stays selected
        node = found;
    }
    tree.select(node);
    return node;
}

bool IsAcceptableLabel(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // Both separators are refused, and NUL too, because it would cut the name short in C file
    // calls.
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

std::optional<std::string> NewFolderName(std::string_view typed) { return FolderNameRule(TrimBlanks(typed)); }
std::optional<std::string> NewLibraryName(std::string_view typed) { return LibraryNameRule(TrimBlanks(typed)); }
std::optional<std::string> RenamedLibraryName(std::string_view typed) { return LibraryNameRule(std::string(typed)); }
std::optional<std::string> RenamedFolderName(std::string_view typed) { return FolderNameRule(std::string(typed)); }

// Meant for text already refused: a name with nothing wrong also falls through to kEmpty.
// Separators are tested before the extension is removed, so they win over the other reasons.
LabelRefusal WhyLabelRefused(std::string_view typed, bool library) {
    std::string name = TrimBlanks(typed);
    if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos) return LabelRefusal::kSlash;
    if (name.find('\\') != std::string::npos) return LabelRefusal::kBackslash;
    if (HasLibraryExtension(name)) name.resize(name.size() - kLibraryExt.size());
    // Libraries are exempt because the extension is appended to them: ".." becomes "...cul", an
    // acceptable label.
    if (!library && (name == "." || name == "..")) return LabelRefusal::kDots;
    return LabelRefusal::kEmpty;
}

bool IsSameExistingFile(const std::string& first, const std::string& second) {
    // stat follows symbolic links, so a link and its target count as the same file. If either path
    // cannot be read the answer is false.
    struct stat a {}, b {};
    if (::stat(first.c_str(), &a) != 0 || ::stat(second.c_str(), &b) != 0) return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool OtherItemTextsAt(const std::string& from, const std::string& to) {
    if (!ItemTextsThere(to)) return false;
    // A new item has no texts of its own, so whatever is there belongs to another item.
    if (from.empty()) return true;
    // The item's own texts under another letter case, on a file system that ignores case.
    const std::string there = GetItemInfoFileName(to), own = GetItemInfoFileName(from);
    return there != own && !IsSameExistingFile(own, there);
}

std::string OtherItemTextsRefusal(std::string_view name, std::string_view texts, std::string_view item) {
    return "'" + std::string(name) + "' cannot be used as a name: the texts file '" + std::string(texts) +
           "' of another item is there, and the " + std::string(item) +
           " would take them over. Move or delete that file first.";
}

bool RenameEntry(const std::string& from, const std::string& to) {
    // Nothing moves, so this succeeds without a notification and without checking that the entry
    // exists.
    if (from == to) return true;
    // A change of letter case on a file system that ignores case: the target "exists" as the
    // source itself, and a plain rename is the only way.
    const bool renamed =
        IsSameExistingFile(from, to) ? std::rename(from.c_str(), to.c_str()) == 0 : MoveFileNoReplace(from, to);
    // Sent only after the move succeeded, so listeners are not told of a path change that did not
    // happen.
    if (renamed) NotifyPathMoved(from, to);
    return renamed;
}

bool IsSameOrBelow(const std::string& folder, const std::string& ancestor) {
    const std::vector<std::string> a = SplitComponents(ancestor);
    const std::vector<std::string> f = SplitComponents(folder);
    // The empty folder needs its own test: an ancestor without components, such as "/", would
    // otherwise match it.
    if (folder.empty() || f.size() < a.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != f[i]) return false;
    return true;
}

}  // namespace orv::librarian
