#pragma once
// The explorer's file commands that need no window: renames that never replace, the folders
// that are never deleted, numbered free names, and the file lists of the clipboard.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CExplorerElement;
struct ListedEntry;

enum class ExplorerRenameResult {
    Renamed,
    Exists,  // another file or folder has the new name
    Failed,  // the rename itself failed (errno tells why)
};

// Renames folder/oldName to folder/newName without ever replacing another entry. A new name that
// reaches the same file (only the letter case differs on a file system that ignores case) is
// renamed; any other existing entry is refused.
ExplorerRenameResult RenameExplorerEntry(const std::string& oldPath, const std::string& newPath);

// What a failed rename to `name` says: the system's reason when there is one (errno value
// `error`), else "Unknown error while renaming to '...'. Aborting.".
std::string RenameFailureText(const std::string& name, int error);
// The same naming the entry that kept its name: "Unable to rename '<from>' to '<to>': <reason>.".
std::string RenameFailureText(const std::string& from, const std::string& to, int error);

// folder + "/" + name, with one "/" between them.
std::string JoinEntryPath(const std::string& folder, const std::string& name);

// A name the rename accepts: not empty, no '/', no NUL, not "." or "..".
bool IsValidEntryName(std::string_view name);
// Why a name typed for an entry (or the base of a numbered series) cannot be used, or empty when it
// can: a name holding "/" (or a NUL) would put the entry into another folder.
std::string RefusedNameText(std::string_view name);

// A name typed to rename an entry: a valid entry name with a base name before its extension (an
// extension alone, ".gif", would hide the file).
bool IsValidNewEntryName(std::string_view name);

// Why a typed name breaks the name rules, or empty when it keeps them: empty, "." or "..", or
// RefusedNameText's reason. With `newName`, an extension alone (IsValidNewEntryName) too.
std::string NameRuleText(std::string_view name, bool newName = false);

// Folders never deleted by the explorer: "/", the home folder, and mount points.
bool IsProtectedFromDeletion(const std::string& path, const std::string& home);

// The batch rename's names without a format string (a base name may hold '%'): base + counter,
// zero-padded to `width` digits (0: no padding).
std::string SeriesName(const std::string& base, int width, int counter);
// Digits of a padded series of n names: 2, 3 above 99, 4 above 999, 5 above 9999.
int SeriesWidth(size_t n);
// Whether the item information file (GetItemInfoFileName) of the entry `path` is there: a new
// item of that name would show the texts it holds.
bool ItemTextsThere(const std::string& path);

// The next counter (from counter + 1 on) whose SeriesName (plus "." + ext) names nothing in the folder;
// with `infoFiles`, whose item information file (GetItemInfoFileName) is not there either.
int FindFreeSeriesName(const std::string& folder, const std::string& base, int width, int counter, const std::string& ext,
                       bool infoFiles = false);

// Renames the entries, in order, to base + the next free number (zero-padded to `width`), followed
// for files by "." and their extension in lower case, inside `folder`; never over another entry.
// `renamed` (when given) hears each old and new path. Entries no longer there are skipped and
// added to `gone`; without `gone` such an entry fails like any other. Returns the path of the
// first rename that failed (the entries after it are left alone), or empty; `failedError` (when
// given) receives the system's reason for it (RenameFailureText). A base that RefusedNameText
// refuses renames nothing: the callers say why before they get here. With `infoFiles` each
// entry's item information file goes along and a number whose information file is taken is not
// free; an entry whose information file cannot follow is put back and counts as failed.
std::string RenameEntriesAsSeries(const std::vector<ListedEntry>& entries, const std::string& folder, const std::string& base,
                                  int width,
                                  const std::function<void(const std::string& oldPath, const std::string& newPath)>& renamed,
                                  std::vector<std::string>* gone, int* failedError = nullptr, bool infoFiles = false);
// The same over list elements (the librarian's items, their information files along), which must
// outlive the call: each renamed element takes its new path, and `renamed` (when given) hears its
// old path.
std::string RenameAsSeries(const std::vector<CExplorerElement*>& items, const std::string& folder, const std::string& base,
                           int width, const std::function<void(const std::string& oldPath, CExplorerElement&)>& renamed = {},
                           int* failedError = nullptr);

// The program's file-list clipboard data: one path a line, then "CUT" or "COP". Paths holding a
// line break cannot be written this way and are left out (the URI list carries them).
std::string EncodeFileListText(const std::vector<std::string>& paths, bool cut);
// Lines may end in "\r\n". False for data that is not one: no marker line, a path that is not
// absolute or holds a '\r', more than
// kMaxClipboardPaths paths, or a NUL byte.
constexpr size_t kMaxClipboardPaths = 100000;
bool ParseFileListText(std::string_view text, std::vector<std::string>& paths, bool& cut);
