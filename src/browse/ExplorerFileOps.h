#pragma once
// The explorer's file commands that need no window: renames that never replace, the folders
// that are never deleted, numbered free names, and the file lists of the clipboard.

#include <string>
#include <string_view>
#include <vector>

enum class ExplorerRenameResult {
    Renamed,
    Exists,  // another file or folder has the new name
    Failed,  // the rename itself failed (errno tells why)
};

// Renames folder/oldName to folder/newName without ever replacing another entry. A new name that
// reaches the same file (only the letter case differs on a file system that ignores case) is
// renamed; any other existing entry is refused.
ExplorerRenameResult RenameExplorerEntry(const std::string& oldPath, const std::string& newPath);

// A name the rename accepts: not empty, no '/', no NUL, not "." or "..".
bool IsValidEntryName(std::string_view name);

// Folders never deleted by the explorer: "/", the home folder, and mount points.
bool IsProtectedFromDeletion(const std::string& path, const std::string& home);

// The next counter (from counter + 1 on) whose name format % counter (plus "." + ext when ext is
// not empty) names nothing in the folder. The format holds one "%d" or "%0Nd".
int FindFreeNumberedName(const std::string& folder, const std::string& format, int counter, const std::string& ext);

// The program's file-list clipboard data: one path a line, then "CUT" or "COP". Paths holding a
// line break cannot be written this way and are left out (the URI list carries them).
std::string EncodeFileListText(const std::vector<std::string>& paths, bool cut);
// Lines may end in "\r\n". False for data that is not one: no marker line, a path that is not
// absolute or holds a '\r', more than
// kMaxClipboardPaths paths, or a NUL byte.
constexpr size_t kMaxClipboardPaths = 100000;
bool ParseFileListText(std::string_view text, std::vector<std::string>& paths, bool& cut);
