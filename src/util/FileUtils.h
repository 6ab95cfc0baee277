#pragma once
// Tests on files and folders, sizes, folder creation, free names for new files and folders,
// and deleting files and folder trees. Report by their result only; never throw.

#include <cstdint>
#include <string>
#include <string_view>

// An entry exists at the path and is not a folder (a dangling symbolic link counts as a file).
bool FileExists(const std::string& path);

// A folder exists at the path; one trailing '/' is ignored. "/" is a folder.
bool DirectoryExists(const std::string& path);

// Same as FileExists but false for an empty path.
bool IsExistingFile(const std::string& path);
bool IsExistingFolder(const std::string& path);

// Size in bytes of a file; 0 for a folder or nothing.
int64_t GetFileSizeOfPath(const std::string& path);

// Size of what the path names: a file's size, 0 for a folder (as folder entries carry no size
// of their own) or nothing.
int64_t GetPathSize(const std::string& path);

// The folder holds a sub-folder whose name does not begin with a dot.
bool HasNonDotSubFolder(const std::string& folder);

// The folder holds at least one sub-folder.
bool HasSubfolders(const std::string& folder);

// True when the file is busy: missing, or it cannot be opened for writing, or another program
// holds a lock on it. False when it is read-only (no write permission bit; not opened) or it
// could be opened and was closed again.
[[nodiscard]] bool CheckFileWriteAccess(const std::string& path);

// The local last-write time of the file or folder as MS-DOS date and time. Leaves the outputs
// unchanged when nothing is found or the time has no MS-DOS form (before 1980, after 2107).
void GetFileDosDateTime(const std::string& path, uint32_t& dosDate, uint32_t& dosTime);

// -1, 0 or 1 comparing the two files' local last-write times at MS-DOS precision (2 s).
int CompareFileTimes(const std::string& first, const std::string& second);

// Creates every missing folder of the path from the root down (a final '/' is allowed). False
// when the path is empty, a part of it is an existing file, or a folder cannot be created (the
// folders made before stay).
[[nodiscard]] bool CreateFolderPath(const std::string& path);

// The same for a path that must end with '/'; false for an empty path or one without it.
[[nodiscard]] bool CreateFolderPathMb(const std::string& path);

// First free name (no file, folder or link has it): folder/name.ext, then folder/name (2).ext
// up to (99999); without extension no dot is added. An empty name is "Untitled". Empty when
// every name is taken.
[[nodiscard]] std::string MakeNumberedFileName(std::string_view folder, std::string_view name, std::string_view ext);

// Replaces the path by a free name in the same folder for a copy of that file: a trailing
// " (n)" is dropped from the name and MakeNumberedFileName numbers it again; `newExt`, when not
// empty, replaces the extension. The path becomes empty when no name is free.
void MakeUniqueCopyName(std::string& path, std::string_view newExt);

// First free folder name "New Folder", "New Folder (2)", ... inside the parent folder.
[[nodiscard]] std::string MakeNewFolderName(std::string_view parent);

// Deletes the file (not a folder) when there is one; a symbolic link itself is deleted, never its
// target.
void DeleteFileForce(const std::string& path);

// Deletes the folder with everything in it, also read-only entries. Symbolic links inside are
// removed, never followed. Goes on after entries it cannot delete; returns whether the folder
// itself was removed (when not, errno tells why the first entry that stayed could not be
// deleted). Never changes the current directory.
[[nodiscard]] bool DeleteFolderTree(const std::string& folder);

// Deletes every entry that is not a folder and whose name does not begin with a dot among those
// matching the last part of the pattern ('*' and '?', case-sensitive; a final "*.*" matches
// names with or without a dot) in the folder before its last '/'. Stops at the first file it
// cannot delete and returns false; true otherwise, also when nothing matches.
[[nodiscard]] bool DeleteMatchingFiles(const std::string& pattern);

// Empties the folder: deletes every file and every sub-folder tree, going on past what it cannot
// delete. False when anything stayed (errno tells why the first entry that stayed could not be
// deleted) or the folder cannot be opened. The folder itself stays.
[[nodiscard]] bool DeleteFolderContents(const std::string& folder);

// Renames `from` to `to` but never replaces an existing `to`. False when `to` exists or the
// rename fails (also across file systems).
[[nodiscard]] bool MoveFileNoReplace(const std::string& from, const std::string& to);
