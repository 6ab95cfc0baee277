#pragma once
// The program's temporary files. They live in a private folder of the user (mode 0700) under
// $XDG_RUNTIME_DIR, else the cache folder, else a per-user folder in the system's temporary
// folder. New names are taken by creating the file exclusively, so two callers (or a planted
// link) can never end up with the same file. Only the primary instance cleans the folder.

#include <string>
#include <string_view>
#include <vector>

// Prefix of temporary names and of the working sub-folder.
inline constexpr std::string_view kTempPrefix = "vtov";

// Finds the first usable private folder (created when missing, checked to be a real folder
// owned by the user, tightened to 0700, and passing a write test); `folder` ends with '/'.
// False when no candidate passes.
bool GetTempFolder(std::string& folder);

// The program's temporary folder (ending with '/'), found with GetTempFolder on first use;
// empty when there is none. The first call also creates the working sub-folder "vtov/" inside.
std::string GetTempFolderPath();

// The working sub-folder: the temporary folder + "vtov/"; empty before GetTempFolderPath ran.
std::string GetTempSubFolder();

// Creates a new empty file (mode 0600) named folder + prefix + four-digit counter (0001 to
// 9999) + "." + extension (lower case) and returns its path; empty when no name is free or the
// folder cannot take files. Empty folder: the temporary folder; empty prefix: "vtov". The
// caller owns the file: it writes it (opening without O_EXCL) and deletes it when done.
std::string MakeUniqueFileName(std::string_view ext = {}, std::string_view folder = {},
                               std::string_view prefix = {});

// MakeUniqueFileName that leaves the new file open for writing: its descriptor, and its path in
// `path` (-1 and an empty path when none was made). What the caller writes goes into the file it
// made, never into whatever may stand at the name by the time it opens it again.
int CreateUniqueFile(std::string& path, std::string_view ext = {}, std::string_view folder = {},
                     std::string_view prefix = {});

// Creates a new empty ".tmp" file in the folder with MakeUniqueFileName and stores its path;
// false when none could be created.
[[nodiscard]] bool CreateTestFile(const std::string& folder, std::string_view prefix, std::string& path);

// Deletes the files "vtov*" in the folder and every file in its "vtov/" sub-folder (no
// folders). Does nothing, and returns false, unless this is the primary instance and the folder
// is the program's own temporary folder.
bool CleanTempFolder(const std::string& folder);

// The shell declares the instance that owns the temporary folder (the first one running).
void SetPrimaryInstance(bool primary);
bool IsPrimaryInstance();

// Files to delete later (still in use now); retried by DeletePendingTempFiles.
void AddTempFileToDelete(std::string path);

// Tries to delete every listed file, last to first; a file that is gone leaves the list.
void DeletePendingTempFiles();

std::vector<std::string> GetPendingTempFiles();

// At exit: cleans the temporary folder (primary instance only) and deletes the listed files.
void CleanUpTempFilesAtExit();

namespace orv {

// Replaces the program's temporary folder (start-up may choose one; tests use their own).
// An empty text makes the next GetTempFolderPath search again.
void SetTempFolder(std::string folder);

}  // namespace orv
