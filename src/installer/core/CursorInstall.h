#pragma once
// The copy of an installation: one .cur or .ani file per cursor in the destination folder, an
// existing file never replaced (the cursor takes the next free numbered name).
//
// Names come from the package, so they are made into plain file names first: separators and
// control characters and leading dots are dropped, the length is bounded. Files are
// created through the destination folder's descriptor, exclusively and never through a link, so
// every file lands directly inside the destination.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/core/PackageData.h"

// Longest file-name base written (bytes of UTF-8), leaving room for " (99999).ani".
inline constexpr size_t kMaxFileBaseBytes = 200;

// The name as one plain file name: without '/', '\\' and control characters, without leading dots
// (no hidden files), cut to kMaxFileBaseBytes at a character boundary; empty for a name with
// nothing left.
std::string MakeSafeFileName(std::string_view utf8Name);

// Removes a trailing " (n)" (n a number, as the numbering of InstallCursorFile writes it) from a
// base name; any other brackets at its end are the name's own and stay.
std::string StripNumberSuffix(std::string base);

// Writes the cursor into the folder (an open descriptor) as <name>.cur / <name>.ani or, when that
// exists, under the first free name of the series <base>.ext, <base> (2).ext ... (99999) where
// <base> is the name without a " (n)" suffix and an empty base is "Untitled". Returns the file
// name written, or empty when no name is free or the file cannot be written completely (a partial
// file is removed).
std::string InstallCursorFile(int folderFd, const CursorEntry& entry);
// The same, telling a failure by its system error in `error` (0 when written) and returning the
// name of the file that could not be written.
std::string InstallCursorFile(int folderFd, const CursorEntry& entry, int* error);

// The folder a typed destination stands for: blanks around it dropped, a leading "~" or "~/" made
// the user's home `home`, "." and ".." parts and a trailing '/' resolved in the text. Empty for an
// empty or relative text: the copy never depends on the working folder.
std::string ResolveDestination(std::string_view typed, const std::string& home);

// The folder itself when it exists, else its nearest existing parent; empty for an empty or
// relative path.
std::string NearestExistingFolder(const std::string& folder);

// Creates the destination (every missing level) and opens it; the folder's descriptor, or -1 when
// the path is too short, cannot be created or opened.
int OpenDestinationFolder(const std::string& destination);
// The same for an absolute destination, noting the folders it made (outermost first) and, on a
// failure, its system error.
int OpenDestinationFolder(const std::string& destination, std::vector<std::string>& made, int& error);

// A file an install wrote that could not be taken back, with the system's reason.
struct KeptFile {
    std::string name;
    int error = 0;
};

// Takes back what an install wrote: the files named (in the open folder), then the folders it made,
// innermost first, each only when it is empty. Returns the files that stay (all of them when the
// folder is not open).
std::vector<KeptFile> RemoveInstalled(int folderFd, const std::vector<std::string>& files,
                                      const std::vector<std::string>& made);

// Creates the destination (every missing level) and writes every cursor in order. `progress` is
// called after each file with its number (from 1) and file name. False when the folder cannot be
// created or opened, or a cursor cannot be written; the files written before stay.
bool InstallCursors(const std::string& destination, const std::vector<CursorEntry>& cursors,
                    const std::function<void(size_t number, const std::string& fileName)>& progress = {});
